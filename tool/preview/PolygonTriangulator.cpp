#include "tool/preview/PolygonTriangulator.h"

#include <cassert>
#include <cstddef>

namespace tool::preview {

namespace {

// Twice the signed area of the triangle (a, b, c).
double turn(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
         (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

// Whether p lies inside or on the triangle (a, b, c) of orientation `sign`.
bool inside(const ScreenPoint& p, const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c,
            double sign) {
  return turn(a, b, p) * sign >= 0 && turn(b, c, p) * sign >= 0 && turn(c, a, p) * sign >= 0;
}

// Repeated outline points land on the same spot; they never block an ear.
bool samePlace(const ScreenPoint& a, const ScreenPoint& b) {
  return a.x == b.x && a.y == b.y;
}

}  // namespace

const std::vector<uint32_t>& PolygonTriangulator::triangulate(const ScreenPoint* points,
                                                              uint32_t count) {
  assert(count >= 3 && "a polygon to fill has three points or more");
  triangles_.clear();

  // Signed area and whether every corner turns the same way.
  double area = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const ScreenPoint& a = points[i];
    const ScreenPoint& b = points[(i + 1) % count];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  if (area == 0) return triangles_;
  const double sign = area > 0 ? 1 : -1;
  bool convex = true;
  for (uint32_t i = 0; i < count && convex; ++i) {
    convex = turn(points[i], points[(i + 1) % count], points[(i + 2) % count]) * sign >= 0;
  }

  if (convex || count == 3 || count > maxEarClipped) {
    fan(count);
  } else {
    clipEars(points, count, sign);
  }
  return triangles_;
}

void PolygonTriangulator::fan(uint32_t count) {
  for (uint32_t i = 1; i + 1 < count; ++i) {
    triangles_.push_back(0);
    triangles_.push_back(i);
    triangles_.push_back(i + 1);
  }
}

void PolygonTriangulator::clipEars(const ScreenPoint* points, uint32_t count, double sign) {
  remaining_.resize(count);
  for (uint32_t i = 0; i < count; ++i) remaining_[i] = i;

  // Cut off one ear at a time: a convex corner whose triangle holds no
  // other outline point.
  size_t cursor = 0;
  while (remaining_.size() > 3) {
    const size_t n = remaining_.size();
    bool cut = false;
    for (size_t tried = 0; tried < n && !cut; ++tried) {
      const size_t i = (cursor + tried) % n;
      const uint32_t a = remaining_[(i + n - 1) % n];
      const uint32_t b = remaining_[i];
      const uint32_t c = remaining_[(i + 1) % n];
      if (turn(points[a], points[b], points[c]) * sign <= 0) continue;
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        const uint32_t p = remaining_[j];
        if (p == a || p == b || p == c) continue;
        if (samePlace(points[p], points[a]) || samePlace(points[p], points[b]) ||
            samePlace(points[p], points[c])) {
          continue;
        }
        empty = !inside(points[p], points[a], points[b], points[c], sign);
      }
      if (!empty) continue;
      triangles_.push_back(a);
      triangles_.push_back(b);
      triangles_.push_back(c);
      remaining_.erase(remaining_.begin() + static_cast<std::ptrdiff_t>(i));
      cursor = i % remaining_.size();
      cut = true;
    }
    // A tangled outline with no ear left: fan what remains.
    if (!cut) {
      for (size_t k = 1; k + 1 < remaining_.size(); ++k) {
        triangles_.push_back(remaining_[0]);
        triangles_.push_back(remaining_[k]);
        triangles_.push_back(remaining_[k + 1]);
      }
      return;
    }
  }
  triangles_.push_back(remaining_[0]);
  triangles_.push_back(remaining_[1]);
  triangles_.push_back(remaining_[2]);
}

}  // namespace tool::preview
