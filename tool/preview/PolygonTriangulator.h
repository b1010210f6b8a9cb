// PolygonTriangulator: splits a projected polygon into triangles.
//
// Mesh polygons may have any number of points and may be concave. A
// convex outline (the common case) is split as a fan from its first
// point; a concave one is cut by ear clipping, so that no triangle covers
// the notch. Outlines too long for ear clipping's quadratic cost, and
// tangled ones in which no ear can be found, fall back to the fan for what
// remains: the picture may then fill a notch, but every point is covered.
// The triangulator keeps its work arrays between polygons, so one object
// serves a whole mesh without allocating per polygon.
#pragma once

#include <cstdint>
#include <vector>

#include "tool/preview/Rasteriser.h"

namespace tool::preview {

class PolygonTriangulator {
 public:
  static constexpr uint32_t maxEarClipped = 1024;  // longer concave outlines get the fan

  // Triangles of the outline `points` (`count` entries, 3 or more) as
  // triples of indices into it, valid until the next call. Empty when the
  // outline has no area on screen.
  const std::vector<uint32_t>& triangulate(const ScreenPoint* points, uint32_t count);

 private:
  void fan(uint32_t count);
  void clipEars(const ScreenPoint* points, uint32_t count, double orientation);

  std::vector<uint32_t> triangles_;  // three indices per triangle
  std::vector<uint32_t> remaining_;  // ear clipping: outline points not yet cut off, in order
};

}  // namespace tool::preview
