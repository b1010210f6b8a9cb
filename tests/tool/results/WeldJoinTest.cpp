// The warning of a merge by distance that joins most of a mesh into one
// part: it takes a join of more than half the polygons that points at one
// position would not make, with corners of a polygon merged into one point.
#include "tool/results/WeldJoin.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "standin/Mesh.h"
#include "standin/PointWeld.h"

namespace tool {

namespace {

struct Shape {
  const char* what;
  std::vector<double> positions;               // x y z per point
  std::vector<std::vector<uint32_t>> corners;  // per polygon
  double distance;                             // the merge's
  uint32_t largest;                            // polygons of its largest part
  bool warns;
};

standin::Mesh meshOf(const Shape& shape) {
  standin::Mesh mesh;
  mesh.addPoints(static_cast<uint32_t>(shape.positions.size() / 3));
  for (const std::vector<uint32_t>& polygon : shape.corners) {
    mesh.addPolygon(polygon.data(), static_cast<uint32_t>(polygon.size()));
  }
  return mesh;
}

// A sliver 0.1 high, 0.2 from a square of side 0.8:
//          7----6
//   3--2   |    |    merged by 0.25: the sliver's corners meet each
//   0--1   4----5    other, and 1 meets the square's 4.
const std::vector<double> sliverAndSquare = {
    0,   0, 0, 1, 0, 0, 1, 0.1, 0, 0,   0.1, 0,   // the sliver, 0 to 3
    1.2, 0, 0, 2, 0, 0, 2, 1,   0, 1.2, 1,   0};  // the square, 4 to 7

// Two squares saved unwelded, their shared edge in two copies:
//   3---2 6---7
//   |   | |   |      points 1, 2 and 5, 6 at one position: merging
//   0---1 4---5      them at one position joins the squares as well.
const std::vector<double> unweldedSquares = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0,
                                             1, 0, 0, 2, 0, 0, 1, 1, 0, 2, 1, 0};

// `positions` with the x of the points `moved` shifted by `by`.
std::vector<double> shifted(std::vector<double> positions, std::initializer_list<uint32_t> moved,
                            double by) {
  for (const uint32_t point : moved) positions[3 * point] += by;
  return positions;
}

// `positions` and three triangles far away after them.
std::vector<double> withThreeTriangles(std::vector<double> positions) {
  for (const double x : {9.0, 19.0, 29.0}) {
    positions.insert(positions.end(), {x, 0, 0, x + 1, 0, 0, x, 1, 0});
  }
  return positions;
}

const Shape shapes[] = {
    {"a sliver near a square, merged by more than its height",
     sliverAndSquare,
     {{0, 1, 2, 3}, {4, 5, 6, 7}},
     0.25,
     2,
     true},
    {"a sliver near a square, merged by less than the gap",
     sliverAndSquare,
     {{0, 1, 2, 3}, {4, 5, 6, 7}},
     0.05,
     1,
     false},
    {"two squares saved unwelded, merged by their side",
     unweldedSquares,
     {{0, 1, 2, 3}, {4, 5, 7, 6}},
     1,
     2,
     false},
    // The copies moved by 0.001, merged by 0.01: joined, no corner merged.
    {"two squares with noisy copies, merged by more than the noise",
     shifted(unweldedSquares, {4, 6}, 0.001),
     {{0, 1, 2, 3}, {4, 5, 7, 6}},
     0.01,
     2,
     false},
    // Two of five polygons joined: not most of the mesh.
    {"the sliver and the square among three triangles",
     withThreeTriangles(sliverAndSquare),
     {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}, {11, 12, 13}, {14, 15, 16}},
     0.25,
     2,
     false},
};

}  // namespace

TEST(WeldJoin, WarnsOnlyWhenTheDistanceJoinsMostOfTheMeshThroughItsDetail) {
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    const standin::Mesh mesh = meshOf(shape);
    const standin::PointWeld weld(shape.positions, {}, shape.distance);
    const WeldJoin join(mesh, weld.map(), shape.positions);
    EXPECT_EQ(join.polygons(), shape.corners.size());
    EXPECT_EQ(join.largest(), shape.largest);
    EXPECT_EQ(join.joinsMost(), shape.warns);
    std::ostringstream out;
    join.print(out, "0.25");
    EXPECT_EQ(out.str().empty(), !shape.warns) << out.str();
  }
}

TEST(WeldJoin, WarningGivesTheFiguresAndTheWayOut) {
  const Shape& shape = shapes[0];
  const standin::Mesh mesh = meshOf(shape);
  const standin::PointWeld weld(shape.positions, {}, shape.distance);
  const WeldJoin join(mesh, weld.map(), shape.positions);
  EXPECT_EQ(join.collapsed(), 1u);
  EXPECT_EQ(join.largestAtOnePosition(), 1u);
  std::ostringstream out;
  join.print(out, "0.25");
  EXPECT_EQ(out.str(),
            "autoparts: warning: --weld 0.25 joined 2 of the 2 polygons into one part (points at "
            "one position alone join 1) and merged corners of 1 polygon into one point: the "
            "distance reaches the model's own detail\n"
            "autoparts:   give a smaller distance, or one relative to the model's size (such as "
            "--weld=0.01%, of its bounding box's diagonal)\n");
}

// A polygon of many corners is checked by sorting them: two of its 40
// corners merged are found as among 4.
TEST(WeldJoin, CornersOfALongPolygonMergedAreFound) {
  std::vector<double> positions;
  std::vector<uint32_t> ring;
  for (uint32_t k = 0; k < 40; ++k) {
    positions.insert(positions.end(), {static_cast<double>(k), k % 2 == 0 ? 0.0 : 5.0, 0});
    ring.push_back(k);
  }
  positions[3 * 39] = 38.01;  // point 39 within 0.1 of point 38
  positions[3 * 39 + 1] = 0;
  standin::Mesh mesh;
  mesh.addPoints(40);
  mesh.addPolygon(ring.data(), 40);
  const standin::PointWeld weld(positions, {}, 0.1);
  EXPECT_EQ(WeldJoin(mesh, weld.map(), positions).collapsed(), 1u);
  const standin::PointWeld none(positions, {}, 0.001);
  EXPECT_EQ(WeldJoin(mesh, none.map(), positions).collapsed(), 0u);
}

}  // namespace tool
