// Which points a merge by distance makes one.
#include "standin/PointWeld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using standin::PointWeld;

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

struct WeldCase {
  const char* name;
  std::vector<double> positions;  // three per point
  std::vector<int32_t> layers;    // per point; empty: one layer
  double distance;
  std::vector<uint32_t> to;  // per point, the point it is presented as
  uint64_t welded;
  uint64_t groups;
};

const WeldCase weldCases[] = {
    // Two triangles whose corners 2 and 3 lie 0.125 apart:
    //
    //   1           4
    //   | \       / |
    //   0--2 . 3---5      2 at x=1, 3 at x=1.125
    {"TrianglesTouchingWithinTheDistance",
     {0, 0, 0, 0, 1, 0, 1, 0, 0, 1.125f, 0, 0, 2, 1, 0, 2, 0, 0},
     {},
     0.25,
     {0, 1, 2, 2, 4, 5},
     2,
     1},
    {"TrianglesTouchingBeyondTheDistance",
     {0, 0, 0, 0, 1, 0, 1, 0, 0, 1.125f, 0, 0, 2, 1, 0, 2, 0, 0},
     {},
     0.0625,
     {0, 1, 2, 3, 4, 5},
     0,
     0},
    // A chain, each point 0.75 from the next: 0 . 1 . 2 . 3, ends 2.25 apart.
    {"ChainIsOnePoint", {0, 0, 0, 0.75f, 0, 0, 1.5f, 0, 0, 2.25f, 0, 0}, {}, 1, {0, 0, 0, 0}, 4, 1},
    // The same chain given from its far end: still under the lowest point.
    {"ChainUnderItsLowestPointWhateverTheOrder",
     {2.25f, 0, 0, 0, 0, 0, 1.5f, 0, 0, 0.75f, 0, 0},
     {},
     1,
     {0, 0, 0, 0},
     4,
     1},
    {"ExactlyTheDistanceApartWelds", {0, 0, 0, 0.5f, 0, 0}, {}, 0.5, {0, 0}, 2, 1},
    {"JustBeyondTheDistanceDoesNot", {0, 0, 0, 0.5f, 0, 0}, {}, 0.4375, {0, 1}, 0, 0},
    // 3-4-5: within the distance on each axis, not together.
    {"DistanceIsEuclideanAndInclusive", {0, 0, 0, 3, 4, 0}, {}, 5, {0, 0}, 2, 1},
    {"WithinOnEachAxisIsNotEnough", {0, 0, 0, 3, 4, 0}, {}, 4.75, {0, 1}, 0, 0},
    {"NotANumberJoinsNothing", {nan, 0, 0, nan, 0, 0, 0, 0, 0}, {}, 1, {0, 1, 2}, 0, 0},
    {"InfinityJoinsNothing", {inf, 0, 0, inf, 0, 0, 0, -inf, 0}, {}, 1e30, {0, 1, 2}, 0, 0},
    {"ZeroDistanceJoinsOnePositionOnly",
     {1, 2, 3, 1, 2, 3, 1, 2, 3.0000005f, 0, -0.0f, 0, -0.0f, 0, 0},
     {},
     0,
     {0, 0, 2, 3, 3},
     4,
     2},
    // Distance 0: one position on one layer only; the first point of a
    // place leads however far its copies come after it.
    {"ZeroDistanceKeepsLayersApart",
     {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3},
     {4, 5, 4, -1},
     0,
     {0, 1, 0, 3},
     2,
     1},
    {"ZeroDistanceNotFiniteJoinsNothing",
     {nan, 0, 0, nan, 0, 0, inf, 1, 1, inf, 1, 1, 5, 5, 5, 5, 5, 5},
     {},
     0,
     {0, 1, 2, 3, 4, 4},
     2,
     1},
    {"ZeroDistanceOneCoordinateApartIsApart",
     {1, 2, 3, 1, 2, 4, 1, 3, 3, 2, 2, 3, 1, 2, 3},
     {},
     0,
     {0, 1, 2, 3, 0},
     2,
     1},
    {"OtherLayersNeverWeld", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 1}, 0.5, {0, 1, 0}, 2, 1},
    // Far from the origin, a tiny distance: only equal coordinates match.
    {"BeyondTheGridsRange",
     {1e30f, 0, 0, 1e30f, 0, 0, 1e30f, 1e-30f, 0},
     {},
     1e-35,
     {0, 0, 2},
     2,
     1},
    // Two points 0.1 apart at x = 4000000, beyond single precision's reach.
    {"TenthApartFarFromTheOriginExact", {4e6, 0, 0, 4000000.1, 0, 0}, {}, 0, {0, 1}, 0, 0},
    {"TenthApartFarFromTheOriginBeyond", {4e6, 0, 0, 4000000.1, 0, 0}, {}, 0.0625, {0, 1}, 0, 0},
    {"TenthApartFarFromTheOriginWithin", {4e6, 0, 0, 4000000.1, 0, 0}, {}, 0.125, {0, 0}, 2, 1},
    // Neighbouring doubles beyond the grid's range stay apart; equal ones join.
    {"NeighbouringDoublesBeyondTheGridsRange",
     {1e300, 0, 0, std::nextafter(1e300, 2e300), 0, 0, 1e300, 0, 0},
     {},
     1e-300,
     {0, 1, 0},
     2,
     1},
    {"HugeDistanceJoinsAll", {-3e38f, 0, 0, 3e38f, 0, 0, 0, 0, 0}, {}, 1e300, {0, 0, 0}, 3, 1},
};

class PointWeldGroups : public testing::TestWithParam<WeldCase> {};

TEST_P(PointWeldGroups, EachPointPresentedAsItsGroupsLowest) {
  const WeldCase& c = GetParam();
  const PointWeld weld(c.positions, c.layers, c.distance);
  EXPECT_EQ(weld.map(), c.to);
  EXPECT_EQ(weld.weldedPoints(), c.welded);
  EXPECT_EQ(weld.groups(), c.groups);
}

INSTANTIATE_TEST_SUITE_P(Standin, PointWeldGroups, testing::ValuesIn(weldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PointWeld, DistancesTakenAreFiniteAndNotNegative) {
  const struct {
    double distance;
    bool valid;
  } cases[] = {
      {0, true},      {1e-4, true},          {1e300, true},
      {-1e-9, false}, {std::nan(""), false}, {std::numeric_limits<double>::infinity(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(PointWeld::validDistance(c.distance), c.valid);
  }
}

TEST(PointWeld, PointsLeftOutStayAlone) {
  // Three points at one place; the middle one takes no part.
  const std::vector<double> positions = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> takesPart = {1, 0, 1};
  const PointWeld weld(positions, {}, 0, &takesPart);
  EXPECT_EQ(weld.map(), (std::vector<uint32_t>{0, 1, 0}));
  EXPECT_EQ(weld.weldedPoints(), 2u);
}

// Per point, the lowest point it is linked to through pairs within the
// distance: every pair compared.
std::vector<uint32_t> everyPairCompared(const std::vector<double>& xyz, double distance) {
  const size_t n = xyz.size() / 3;
  std::vector<uint32_t> to(n);
  for (size_t p = 0; p < n; ++p) to[p] = static_cast<uint32_t>(p);
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t p = 0; p < n; ++p) {
      for (size_t q = 0; q < n; ++q) {
        double sum = 0;
        for (int a = 0; a < 3; ++a) {
          const double d = double(xyz[3 * p + a]) - double(xyz[3 * q + a]);
          sum += d * d;
        }
        if (sum <= distance * distance && to[q] < to[p]) to[p] = to[q], changed = true;
      }
    }
  }
  return to;
}

TEST(PointWeld, GroupsAsEveryPairComparedWouldGiveThem) {
  // Random clouds, dense and sparse for the distance, some points snapped
  // onto others: the grid must find every pair within reach of its cells.
  std::mt19937 random(7);
  for (const double distance : {0.0, 0.01, 0.05, 0.2, 0.5, 3.0}) {
    SCOPED_TRACE(distance);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<double> xyz;
    for (int p = 0; p < 400; ++p) {
      for (int a = 0; a < 3; ++a) xyz.push_back(coordinate(random));
      if (p % 5 == 4) std::copy_n(xyz.end() - 6, 3, xyz.end() - 3);  // a copy of the point before
    }
    const PointWeld weld(xyz, {}, distance);
    EXPECT_EQ(weld.map(), everyPairCompared(xyz, distance));
  }
}

TEST(PointWeld, ExactGroupsAsEveryPairComparedWouldGiveThem) {
  // Coordinates from a few values (-0 among them), so that most points
  // share their place with others, in groups large and small.
  std::mt19937 random(11);
  const float values[] = {-1.0f, -0.0f, 0.0f, 0.5f, 1e-30f, 3e38f};
  for (const int spread : {1, 3, 6}) {
    SCOPED_TRACE(spread);
    std::uniform_int_distribution<int> pick(0, spread - 1);
    std::vector<double> xyz;
    for (int p = 0; p < 600; ++p) {
      for (int a = 0; a < 3; ++a) xyz.push_back(values[pick(random)]);
    }
    const PointWeld weld(xyz, {}, 0);
    EXPECT_EQ(weld.map(), everyPairCompared(xyz, 0));
  }
}

// Per point, the lowest point of its place and layer (-0 as 0), from an
// ordered map of places: the plain join of points at one position.
std::vector<uint32_t> lowestOfEachPlace(const std::vector<double>& xyz,
                                        const std::vector<int32_t>& layers) {
  std::map<std::tuple<int32_t, double, double, double>, uint32_t> first;
  std::vector<uint32_t> to(xyz.size() / 3);
  for (uint32_t p = 0; p < to.size(); ++p) {
    const auto place =
        std::make_tuple(layers[p], xyz[3 * p] + 0.0, xyz[3 * p + 1] + 0.0, xyz[3 * p + 2] + 0.0);
    to[p] = first.emplace(place, p).first->second;
  }
  return to;
}

TEST(PointWeld, ExactGroupsOfManyPointsAsAMapOfPlacesGivesThem) {
  // Enough points for the exact join's many buckets: places drawn from a
  // grid of values (so that many are shared, some by many points), -0 for
  // 0 here and there, on two layers.
  std::mt19937 random(5);
  for (const int values : {4, 40, 4000}) {
    SCOPED_TRACE(values);
    std::uniform_int_distribution<int> pick(0, values - 1);
    std::vector<double> xyz;
    std::vector<int32_t> layers;
    for (int p = 0; p < 60000; ++p) {
      for (int a = 0; a < 3; ++a) {
        const int value = a == 0 ? pick(random) : pick(random) % 7;
        xyz.push_back(value == 0 && p % 3 == 0 ? -0.0 : value * 0.25);
      }
      layers.push_back(p % 5 == 0 ? 1 : 0);
    }
    const PointWeld weld(xyz, layers, 0);
    EXPECT_EQ(weld.map(), lowestOfEachPlace(xyz, layers));
  }
}

// Two sheets of side x side points `spacing` apart, the second `gap` from
// the first along their normal, both tilted `tilt` radians about y; with
// `jitter`, each point moved by up to that along each axis.
std::vector<double> twoSheets(int side, float spacing, float gap, float tilt, float jitter,
                              std::mt19937* random) {
  std::uniform_real_distribution<float> move(-jitter, jitter);
  std::vector<double> xyz;
  for (int sheet = 0; sheet < 2; ++sheet) {
    for (int p = 0; p < side * side; ++p) {
      const float u = static_cast<float>(p % side) * spacing + move(*random);
      const float v = static_cast<float>(p / side) * spacing + move(*random);
      const float w = (sheet == 0 ? 0.0f : gap) + move(*random);
      xyz.insert(xyz.end(), {u * std::cos(tilt) + w * std::sin(tilt), v,
                             -u * std::sin(tilt) + w * std::cos(tilt)});
    }
  }
  return xyz;
}

TEST(PointWeld, LargeCellsGroupAsEveryPairComparedWould) {
  // Cells of many points, compared through their trees: sheets a little
  // nearer and a little farther than the distance, tilted so that the
  // cells' boxes overlap, and clouds dense for the distance.
  std::mt19937 random(3);
  const struct {
    const char* what;
    float gap, tilt, jitter;
    double distance;
  } cases[] = {
      {"sheets just beyond the distance, tilted", 1.02f, 0.5f, 0.0f, 1.0},
      {"sheets just within the distance, tilted", 0.98f, 0.5f, 0.0f, 1.0},
      {"rough sheets about the distance apart", 1.0f, 0.3f, 0.02f, 1.0},
      {"rough sheets, a small distance", 0.3f, 0.0f, 0.05f, 0.06},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> xyz = twoSheets(24, 0.04f, c.gap, c.tilt, c.jitter, &random);
    const PointWeld weld(xyz, {}, c.distance);
    EXPECT_EQ(weld.map(), everyPairCompared(xyz, c.distance));
  }
}

TEST(PointWeld, PairsComparedGrowWithThePointsNotTheirSquare) {
  // Two neighbouring cells of n points each and no pair within the
  // distance: box against box they are told apart without comparing
  // each point of one with each of the other.
  //
  //   cluster of n at x=0     cluster of n at x=1.05     (distance 1)
  std::mt19937 random(9);
  const int n = 3000;
  const struct {
    const char* what;
    std::vector<double> xyz;
  } cases[] = {
      {"two clusters of one place each",
       [&] {
         std::vector<double> xyz;
         for (int p = 0; p < 2 * n; ++p) xyz.insert(xyz.end(), {p < n ? 0.0f : 1.05f, 0, 0});
         return xyz;
       }()},
      {"two dense sheets 1.2 apart", twoSheets(60, 0.009f, 1.2f, 0.0f, 0.0f, &random)},
      {"two dense sheets 1.2 apart, tilted", twoSheets(60, 0.009f, 1.2f, 0.5f, 0.0f, &random)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PointWeld weld(c.xyz, {}, 1.0);
    EXPECT_EQ(weld.weldedPoints(), c.xyz.size() / 3);
    EXPECT_EQ(weld.groups(), 2u);
    EXPECT_LE(weld.pairsCompared(), 16 * c.xyz.size() / 3);
  }
}

TEST(PointWeld, WeldedCornersUseThePresentedPoints) {
  // The two triangles touching within the distance: corner 3 becomes 2.
  standin::Mesh mesh;
  mesh.addPoints(6);
  mesh.addPolygon({0, 1, 2});
  mesh.addPolygon({3, 4, 5});
  const std::vector<double> xyz = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1.125f, 0, 0, 2, 1, 0, 2, 0, 0};
  const PointWeld weld(xyz, mesh.pointLayers(), 0.25);
  std::vector<uint32_t> corners = weld.weldedCorners(mesh);
  EXPECT_EQ(corners, (std::vector<uint32_t>{0, 1, 2, 2, 4, 5}));
  mesh.swapPolygonPoints(&corners);
  EXPECT_EQ(mesh.polygonPoints(1)[0], 2u);
  EXPECT_EQ(corners[3], 3u);  // the mesh's own numbers, to swap back
}

}  // namespace
