// Splitting projected outlines into triangles that cover them exactly.
#include "tool/preview/PolygonTriangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tool {

namespace {

using preview::PolygonTriangulator;
using preview::ScreenPoint;

double signedArea(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c) {
  return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
}

double outlineArea(const std::vector<ScreenPoint>& points) {
  double twice = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const ScreenPoint& a = points[i];
    const ScreenPoint& b = points[(i + 1) % points.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return twice / 2;
}

std::vector<ScreenPoint> outline(std::initializer_list<std::pair<float, float>> xy) {
  std::vector<ScreenPoint> points;
  for (const auto& p : xy) points.push_back(ScreenPoint{p.first, p.second, 1});
  return points;
}

}  // namespace

// Outlines that a fan from their first point would get wrong, and some it
// gets right. The triangles must turn the outline's way and their areas
// add up to the outline's: a triangle reaching out over a notch breaks one
// or the other.
//
//   L, first point at the notch's corner     comb (teeth down into it)
//   1-----0 . . .                            0   2   4
//   |     | (notch)                           \ / \ / |
//   |     5-----4                              1   3  |
//   |           |                             .       |
//   2-----------3                             6-------5
TEST(PolygonTriangulator, TrianglesCoverTheOutlineExactly) {
  struct Case {
    const char* name;
    std::vector<ScreenPoint> points;
  };
  const Case cases[] = {
      {"square", outline({{0, 0}, {4, 0}, {4, 4}, {0, 4}})},
      {"convex hexagon, turning the other way",
       outline({{2, 0}, {0, 1}, {0, 3}, {2, 4}, {4, 3}, {4, 1}})},
      {"L from its notch corner", outline({{2, 0}, {0, 0}, {0, 4}, {4, 4}, {4, 2}, {2, 2}})},
      {"arrow", outline({{2, 0}, {4, 4}, {2, 2}, {0, 4}})},
      {"comb", outline({{0, 0}, {1, 2}, {2, 0}, {3, 2}, {4, 0}, {4, 4}, {0, 4}})},
      {"star",
       outline(
           {{5, 0}, {6, 4}, {10, 4}, {7, 6}, {8, 10}, {5, 7}, {2, 10}, {3, 6}, {0, 4}, {4, 4}})},
      {"concave with a point repeated", outline({{2, 0}, {4, 4}, {4, 4}, {2, 2}, {0, 4}})},
  };
  PolygonTriangulator triangulator;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint32_t>& triangles =
        triangulator.triangulate(c.points.data(), static_cast<uint32_t>(c.points.size()));
    ASSERT_EQ(triangles.size(), (c.points.size() - 2) * 3);
    const double whole = outlineArea(c.points);
    double sum = 0;
    for (size_t t = 0; t < triangles.size(); t += 3) {
      ASSERT_LT(triangles[t], c.points.size());
      ASSERT_LT(triangles[t + 1], c.points.size());
      ASSERT_LT(triangles[t + 2], c.points.size());
      const double area = signedArea(c.points[triangles[t]], c.points[triangles[t + 1]],
                                     c.points[triangles[t + 2]]);
      EXPECT_GE(area * whole, 0) << "triangle " << t / 3 << " turns against the outline";
      sum += std::fabs(area);
    }
    EXPECT_NEAR(sum, std::fabs(whole), 1e-9);
  }
}

// Outlines with no area on screen (seen edge on) give no triangles.
TEST(PolygonTriangulator, OutlineWithoutAreaGivesNothing) {
  PolygonTriangulator triangulator;
  const std::vector<ScreenPoint> line = outline({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  EXPECT_TRUE(triangulator.triangulate(line.data(), 4).empty());
  const std::vector<ScreenPoint> same = outline({{1, 1}, {1, 1}, {1, 1}});
  EXPECT_TRUE(triangulator.triangulate(same.data(), 3).empty());
}

}  // namespace tool
