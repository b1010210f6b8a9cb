// PreviewCamera: a perspective view that frames a bounding box.
//
// The camera stands far enough from the box's centre that the whole box
// lies in front of it, looks at the centre from the asked view, and then
// scales and shifts the projection so that the box's eight corners fill
// the picture area with a small margin. Every point inside the box thus
// projects inside the area, in front of the camera, so nothing needs
// clipping against the view. Fitting to the points themselves instead of
// the corners then fills the area more tightly, still with every point of
// the box in front of the camera.
#pragma once

#include <cstdint>
#include <vector>

#include "tool/preview/PreviewOptions.h"
#include "tool/preview/Rasteriser.h"

namespace tool::preview {

class PreviewCamera {
 public:
  // Frames the box from `lo` to `hi` (three coordinates each, lo <= hi,
  // finite) for an area of `width` x `height` pixels (both at least 1).
  PreviewCamera(PreviewView view, const double lo[3], const double hi[3], int width, int height);

  // Narrows the framing to the points whose `used` entry is not 0 (all of
  // them inside the framed box; `positions` three coordinates per point),
  // so that their own extent fills the area. Without such points nothing
  // changes.
  void fitPoints(const std::vector<double>& positions, const std::vector<uint8_t>& used);

  // Where a point inside the framed box lands in the picture area. Its
  // depth is measured in radii of the box (the half-diagonal), so depths
  // compare alike whatever the mesh's scale, from 1e-30 to 1e38.
  ScreenPoint project(const double point[3]) const;
  // A unit vector in the mesh's coordinates pointing towards the light,
  // which sits above and to the left of the camera.
  const double* light() const { return light_; }

 private:
  // Scales and shifts the projection so that the extent [minU, maxU] x
  // [minV, maxV] on the unit image plane fills the area less its margins.
  void fit(double minU, double maxU, double minV, double maxV);

  int width_;               // picture area, at least 1
  int height_;              // picture area, at least 1
  double axes_[3][3] = {};  // unit right, up and forward
  double eye_[3] = {};      // camera position
  double rows_[3][3] = {};  // right, up and forward scaled to screen x, y and depth in radii
  float offsetX_ = 0;       // screen position of the view axis
  float offsetY_ = 0;
  double light_[3] = {};  // unit length
  double radius_ = 1;     // the box's half-diagonal, > 0
};

}  // namespace tool::preview
