// PreviewRenderer: a picture of a mesh with every part in its own colour.
//
// After a run the tool knows each polygon's part number and tag; this turns
// that, with the points' positions, into a picture: a perspective view of
// the mesh's bounding box, polygons filled with their part's (or kept tag's)
// colour and flat-shaded from a fixed light, the nearest surface winning
// at every pixel, and a legend strip along the bottom. Outlines are found
// in the finished frame rather than drawn per edge: part boundaries and
// silhouettes always get a dark line, the edges between polygons a light
// one only where the polygons are large enough on screen for it to help.
// So the picture stays readable when millions of polygons share a few
// hundred thousand pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "standin/Mesh.h"
#include "tool/formats/MeshDocument.h"
#include "tool/preview/PreviewImage.h"
#include "tool/preview/PreviewOptions.h"
#include "tool/results/RunResult.h"

namespace tool::preview {

class PreviewRenderer {
 public:
  explicit PreviewRenderer(const PreviewOptions& options);

  // Renders `topology`, the mesh `result` was made of (its points and
  // polygons as the result found them), with the result's parts.
  // `positions` holds three coordinates per point of the mesh, in point
  // order (the result's, or those turned to another up axis).
  // Points with coordinates that are not finite numbers are left out, and
  // so are the polygons that use them. 1-point polygons are drawn as dots,
  // 2-point polygons and those whose points all lie on one line as lines.
  // `strokes` is empty, or says for each polygon how it is drawn (dots and
  // lines whatever their number of points).
  PreviewImage render(const RunResult& result, const standin::Mesh& topology,
                      const std::vector<double>& positions,
                      const std::vector<PolygonStroke>& strokes = {});

  // The first row of the legend strip in the last picture rendered; the
  // mesh is drawn above it.
  int legendTop() const { return legendTop_; }

 private:
  PreviewOptions options_;  // size within PreviewOptions' limits
  int legendTop_ = 0;       // 0..options_.height
};

}  // namespace tool::preview
