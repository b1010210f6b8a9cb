// PreviewCamera: a perspective view that frames a bounding box.
//
// The camera stands far enough from the box's centre that the whole box
// lies in front of it, looks at the centre from the asked view, and then
// scales and shifts the projection so that the box's eight corners fill
// the picture area with a small margin. Every point inside the box thus
// projects inside the area, in front of the camera, so nothing needs
// clipping against the view.
#pragma once

#include "tool/preview/PreviewOptions.h"
#include "tool/preview/Rasteriser.h"

namespace preview {

class PreviewCamera {
 public:
  // Frames the box from `lo` to `hi` (three coordinates each, lo <= hi,
  // finite) for an area of `width` x `height` pixels (both at least 1).
  PreviewCamera(PreviewView view, const double lo[3], const double hi[3], int width, int height);

  // Where a point inside the framed box lands in the picture area.
  ScreenPoint project(const float point[3]) const;
  // A unit vector in the mesh's coordinates pointing towards the light,
  // which sits above and to the left of the camera.
  const double* light() const { return light_; }
  // The half-diagonal of the framed box (at least a small positive length).
  double radius() const { return radius_; }

 private:
  double eye_[3] = {};     // camera position
  float rows_[3][3] = {};  // scaled right, up and forward axes: screen x, y and depth
  float offsetX_ = 0;      // screen position of the view axis
  float offsetY_ = 0;
  double light_[3] = {};  // unit length
  double radius_ = 1;     // > 0
};

}  // namespace preview
