// The run's result as the factory makes it from the host's polygon buffers:
// numbers no run of the plug-in gives are refused, and the counts that
// every listing reads.
#include "tool/results/RunResultFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"

namespace tool {

namespace {

using testsupport::meshFrom;

// The numbers an activation leaves in the buffers of the polygons it scans, in scan order.
struct Numbers {
  std::vector<uint32_t> parts;
  size_t next = 0;
};

EDError leaveNumber(void* data, const st_EDPolygonInfo* info) {
  auto* numbers = static_cast<Numbers*>(data);
  const uint32_t part = numbers->parts[numbers->next++];
  std::memcpy(info->userData, &part, sizeof part);
  return 0;
}

RunResultFactory::TagsBefore tagsOf(const standin::Mesh& mesh) {
  RunResultFactory::TagsBefore before;
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) before.ids.push_back(mesh.tagId(q));
  before.table = mesh.tags();
  return before;
}

// The result of an activation that leaves `parts` in the buffers of the
// polygons of `mesh` on the foreground `layers` (empty: all).
std::unique_ptr<RunResult> resultOf(standin::Mesh& mesh, std::vector<uint32_t> parts,
                                    std::string* error, const std::vector<int32_t>& layers = {},
                                    std::optional<std::vector<double>> positions = std::nullopt,
                                    bool measure = false) {
  RunResultFactory::TagsBefore before = tagsOf(mesh);
  standin::Host host(mesh);
  if (!layers.empty()) host.setForegroundLayers(layers);
  Numbers numbers{std::move(parts)};
  const standin::ActivationReport report = testsupport::withEdit(host, [&](st_MeshEditOp* op) {
    op->polyScan(op->state, leaveNumber, &numbers, EDLAYER_FOREGROUND);
  });
  Outcome<RunResult> result = RunResultFactory::create(mesh, host, report, std::move(before),
                                                       std::move(positions), measure);
  if (!result) {
    *error = result.failure().message;
    return nullptr;
  }
  return std::make_unique<RunResult>(std::move(*result));
}

}  // namespace

// Three triangles in a row, 1-2-3 sharing points with their neighbours:
//
//   1---3---5
//    \ / \ / \        the plug-in would number them all part 1
//     0---2---4
TEST(RunResultFactory, RefusesNumbersNoRunGives) {
  struct Case {
    const char* name;
    std::vector<uint32_t> parts;
    const char* said;  // what the message says of the first wrong number
  };
  const Case cases[] = {
      {"every number 0xFFFFFFFF",
       {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
       "part number 4294967295 on polygon 1"},
      {"a polygon left at 0", {1, 0, 1}, "part number 0 on polygon 2"},
      {"above the polygons scanned", {1, 1, 4}, "part number 4 on polygon 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh = meshFrom("0 2 1; 1 2 3; 2 4 3");
    std::string error;
    EXPECT_EQ(resultOf(mesh, c.parts, &error), nullptr);
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_NE(error.find("numbers the parts of the 3 polygons it scans from 1 to 3"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("the module is faulty"), std::string::npos) << error;
  }
}

// Polygons on a layer the run does not cover have no part, whatever their
// buffers hold; the covered ones are numbered up to their own count.
//
//   layer 1: P0 (0 1), P1 (2 3)      layer 2: P2 (4 5)
TEST(RunResultFactory, UncoveredPolygonsHaveNoPart) {
  standin::Mesh mesh;
  mesh.addPoints(4, 1);
  mesh.addPoints(2, 2);
  mesh.addPolygon({0, 1});
  mesh.addPolygon({2, 3});
  mesh.addPolygon({4, 5}, true, std::nullopt, 2);
  std::string error;
  const std::unique_ptr<RunResult> result = resultOf(mesh, {2, 1}, &error, {1});
  ASSERT_NE(result, nullptr) << error;
  EXPECT_EQ(result->part(0), 2u);
  EXPECT_EQ(result->part(1), 1u);
  EXPECT_EQ(result->part(2), 0u);
  EXPECT_FALSE(result->covered(2));
  EXPECT_EQ(result->parts().size(), 2u);
  EXPECT_EQ(result->selectedPolygons(), 2u);

  // Covering both layers, a number for the third polygon above 3 is refused.
  standin::Mesh all = meshFrom("0 1; 2 3; 4 5");
  EXPECT_EQ(resultOf(all, {1, 2, 4}, &error), nullptr);
  EXPECT_NE(error.find("part number 4 on polygon 3"), std::string::npos) << error;
}

// Two parts after a run; the lid keeps its user's name:
//
//   P0 (0 1 2) "AutoPart00001"   P1 (2 3 4) "lid"     part 1
//   P2 (5 6)   "AutoPart00002"                        part 2
TEST(RunResultFactory, CountsPartsNamesAndPositions) {
  standin::Mesh mesh = meshFrom("0 1 2; 2 3 4; 5 6");
  mesh.setTag(1, "lid");
  RunResultFactory::TagsBefore before = tagsOf(mesh);
  mesh.setTag(0, "AutoPart00001");
  mesh.setTag(2, "AutoPart00002");
  std::vector<double> positions;
  for (uint32_t point = 0; point < 7; ++point) {
    positions.insert(positions.end(), {static_cast<float>(point), 0, -static_cast<float>(point)});
  }
  const RunResult result =
      RunResultFactory::fromPartNumbers(mesh, {1, 1, 2}, positions, std::move(before));

  ASSERT_EQ(result.parts().size(), 2u);
  const RunResult::Part& first = result.parts()[0];
  EXPECT_EQ(first.polygons, 2u);
  EXPECT_EQ(first.points, 5u);
  EXPECT_EQ(result.nameOf(first), std::optional<std::string>("AutoPart00001"));
  ASSERT_EQ(result.measures().size(), 2u);
  const RunResult::Measures& box = result.measures()[0];
  EXPECT_TRUE(box.boxed);
  EXPECT_EQ(box.max[0], 4.0f);
  EXPECT_EQ(box.min[2], -4.0f);
  EXPECT_EQ(result.parts()[1].points, 2u);
  EXPECT_EQ(result.pointParts(), (std::vector<uint32_t>{1, 1, 1, 1, 1, 2, 2}));

  ASSERT_EQ(result.names().size(), 3u);
  EXPECT_EQ(result.names()[1].text, "lid");
  EXPECT_FALSE(result.names()[1].automatic);
  EXPECT_EQ(result.names()[1].parts, 1u);
  EXPECT_EQ(result.named(), 2u);
  EXPECT_EQ(result.userKept(), 1u);
  EXPECT_EQ(result.userNamesKept(), 1u);
  EXPECT_EQ(result.repeatedNames(), 0u);
}

// The run's counts of names given and kept, and each name's parts, with a
// table before the run whose ids differ from the mesh's (a name kept is
// the same text, whatever its id):
//
//   P0 (0 1) "lid" -> "lid"            P1 (1 2) "lid" -> "AutoPart00001"   part 1
//   P2 (2 3) "AutoPart00007" -> "AutoPart00001"                            part 1
//   P3 (4 5) none -> "AutoPart00002"   P4 (5 6) "cap" -> "cap"             part 2
//   P5 (7 8) "lid", not selected                                           part 3
TEST(RunResultFactory, CountsNamesGivenAndKeptByTheirTexts) {
  standin::Mesh mesh = meshFrom("0 1; 1 2; 2 3; 4 5; 5 6; 7 8");
  RunResultFactory::TagsBefore before;
  const int32_t cap = before.table.intern("cap");
  const int32_t automatic = before.table.intern("AutoPart00007");
  const int32_t lid = before.table.intern("lid");
  before.ids = {lid, lid, automatic, standin::TagTable::none, cap, lid};
  const char* after[] = {"lid", "AutoPart00001", "AutoPart00001", "AutoPart00002", "cap", "lid"};
  for (uint32_t q = 0; q < 6; ++q) mesh.setTag(q, after[q]);
  mesh.setSelected(5, false);
  ASSERT_NE(mesh.tags().find("lid"), lid);

  const RunResult result =
      RunResultFactory::fromPartNumbers(mesh, {1, 1, 1, 2, 2, 3}, std::nullopt, std::move(before));
  EXPECT_EQ(result.selectedPolygons(), 5u);
  EXPECT_EQ(result.named(), 3u);
  EXPECT_EQ(result.userKept(), 2u);
  EXPECT_EQ(result.userNamesKept(), 2u);
  struct Counted {
    const char* text;
    uint32_t polygons;
    uint32_t parts;
  };
  const Counted names[] = {
      {"lid", 2, 2}, {"AutoPart00001", 2, 1}, {"AutoPart00002", 1, 1}, {"cap", 1, 1}};
  ASSERT_EQ(result.names().size(), std::size(names));
  for (size_t k = 0; k < std::size(names); ++k) {
    SCOPED_TRACE(names[k].text);
    EXPECT_EQ(result.names()[k].text, names[k].text);
    EXPECT_EQ(result.names()[k].polygons, names[k].polygons);
    EXPECT_EQ(result.names()[k].parts, names[k].parts);
  }
}

// Each part's names after the run, in order of first use, with the
// polygons carrying each and those carrying none; and its layer:
//
//   layer 3: P0 (0 1) "lid", P1 (1 2) none, P2 (2 3) "AutoPart00001",
//            P3 (3 4) "lid"                                       part 1
//   layer 5: P4 (5 6) "lid"                                       part 2
TEST(RunResultFactory, GivesEachPartItsNamesAndLayer) {
  standin::Mesh mesh;
  mesh.addPoints(5, 3);
  mesh.addPoints(2, 5);
  for (uint32_t first = 0; first < 4; ++first) {
    mesh.addPolygon({first, first + 1}, true, std::nullopt, 3);
  }
  mesh.addPolygon({5, 6}, true, std::nullopt, 5);
  for (uint32_t polygon : {0u, 3u, 4u}) mesh.setTag(polygon, "lid");
  mesh.setTag(2, "AutoPart00001");
  const RunResult result = RunResultFactory::fromPartNumbers(mesh, {1, 1, 1, 1, 2});

  struct Listed {
    std::string name;
    uint32_t polygons;
    bool operator==(const Listed& other) const {
      return name == other.name && polygons == other.polygons;
    }
  };
  const auto namesOf = [&result](const RunResult::Part& part) {
    std::vector<Listed> names;
    for (uint32_t k = 0; k < part.nameCount; ++k) {
      const RunResult::PartName& name = result.partNames()[part.firstName + k];
      names.push_back({result.tagsAfter().text(name.tag), name.polygons});
    }
    return names;
  };
  ASSERT_EQ(result.parts().size(), 2u);
  const RunResult::Part& first = result.parts()[0];
  EXPECT_EQ(namesOf(first), (std::vector<Listed>{{"lid", 2}, {"AutoPart00001", 1}}));
  EXPECT_EQ(first.unnamed, 1u);
  EXPECT_EQ(first.layer, 3);
  const RunResult::Part& second = result.parts()[1];
  EXPECT_EQ(namesOf(second), (std::vector<Listed>{{"lid", 1}}));
  EXPECT_EQ(second.unnamed, 0u);
  EXPECT_EQ(second.layer, 5);
}

// A part's area is the length of its polygons' vector areas, its centroid
// the centres of their triangles weighted by their areas. One polygon per case, alone
// in its part; positions x y z per point, in the polygon's order.
TEST(RunResultFactory, MeasuresEachPartsAreaAndCentroid) {
  const double inf = INFINITY;
  struct Case {
    const char* name;
    std::vector<double> xyz;
    double area;
    bool centred;
    double centroid[3];
  };
  const Case cases[] = {
      // 5---4        An L, fanned from 0: triangle 0 3 4 lies outside it
      // |   |        and counts against it (added whole it would give 4).
      // |   3---2
      // |       |
      // 0-------1    drawn from 0 = (1, 2) round to 5 = (1, 1):
      {"concave, fanned from a corner that sees out of it",
       {1, 2, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0},
       3,
       true,
       {5.0 / 6, 5.0 / 6, 0}},
      // A quad with one corner lifted: its vector area is (-1/2, -1/2, 1).
      {"bent quad",
       {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0},
       std::sqrt(1.5),
       true,
       {19.0 / 36, 19.0 / 36, 5.0 / 18}},
      {"square facing away", {0, 0, 0, 0, 2, 0, 2, 2, 0, 2, 0, 0}, 4, true, {1, 1, 0}},
      {"line", {0, 0, 0, 3, 0, 0}, 0, false, {0, 0, 0}},
      {"all on one line", {0, 0, 0, 1, 0, 0, 2, 0, 0}, 0, false, {0, 0, 0}},
      // Areas a report writes as 0, so no centroid: of denormal corners (it
      // underflows), and one of 1e-31 within the spread of its positions' rounding.
      {"a triangle of denormal points", {0, 0, 0, 1e-310, 0, 0, 0, 1e-310, 0}, 0, false, {0, 0, 0}},
      {"a triangle of two units in the last place at 1",
       {1, 0, 0, 1 + 0x1p-51, 0, 0, 1, 0x1p-51, 0},
       0,
       false,
       {0, 0, 0}},
      // The triangles with the infinite corner are left out: 0 1 2 stays.
      {"a corner at infinity",
       {0, 0, 0, 2, 0, 0, 2, 2, 0, inf, 5, 0},
       2,
       true,
       {4.0 / 3, 2.0 / 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto points = static_cast<uint32_t>(c.xyz.size() / 3);
    standin::Mesh mesh;
    mesh.addPoints(points);
    std::vector<uint32_t> polygon;
    for (uint32_t point = 0; point < points; ++point) polygon.push_back(point);
    mesh.addPolygon(polygon.data(), points);
    const std::vector<double> positions(c.xyz.begin(), c.xyz.end());
    const RunResult result = RunResultFactory::fromPartNumbers(mesh, {1}, positions);
    ASSERT_EQ(result.parts().size(), 1u);
    ASSERT_EQ(result.measures().size(), 1u);
    const RunResult::Measures& part = result.measures()[0];
    EXPECT_NEAR(part.area, c.area, 1e-9);
    ASSERT_EQ(part.centred, c.centred);
    if (!c.centred) continue;
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(part.centroid[axis], c.centroid[axis], 1e-9);
  }
}

// A triangle's area and centroid at any scale whose area a double holds,
// however small or large its sides, which their squares would not hold:
//
//   (0, s)
//     | \        area s * s / 2, centroid (s / 3, s / 3, 0)
//   (0, 0)--(s, 0)
TEST(RunResultFactory, MeasuresPolygonsOfAnyScaleWhoseAreaADoubleHolds) {
  const struct {
    const char* what;
    double side;
  } cases[] = {{"1e-150", 1e-150}, {"1e-100", 1e-100}, {"1e-80", 1e-80}, {"1", 1},
               {"1e80", 1e80},     {"1e100", 1e100},   {"1e150", 1e150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("side ") + c.what);
    const double side = c.side;
    standin::Mesh mesh = meshFrom("0 1 2");
    const std::vector<double> positions = {0, 0, 0, side, 0, 0, 0, side, 0};
    const RunResult result = RunResultFactory::fromPartNumbers(mesh, {1}, positions);
    ASSERT_EQ(result.measures().size(), 1u);
    const RunResult::Measures& part = result.measures()[0];
    const double area = side * (side / 2);
    EXPECT_NEAR(part.area / area, 1, 1e-12) << part.area;
    ASSERT_TRUE(part.centred);
    EXPECT_NEAR(part.centroid[0] / (side / 3), 1, 1e-12);
    EXPECT_NEAR(part.centroid[1] / (side / 3), 1, 1e-12);
    EXPECT_EQ(part.centroid[2], 0);
  }
  // A triangle whose corners' mean is beyond a double is measured without
  // scaling by an infinite reach (no area, as before the scale).
  {
    standin::Mesh far = meshFrom("0 1 2");
    const std::vector<double> at = {1e308, 0, 0, 1e308, 1, 0, 1e308, 0, 1};
    const RunResult measured = RunResultFactory::fromPartNumbers(far, {1}, at);
    ASSERT_EQ(measured.measures().size(), 1u);
    EXPECT_FALSE(measured.measures()[0].centred);
  }
  // Two such triangles whose areas add up beyond a double: no area to give.
  standin::Mesh mesh = meshFrom("0 1 2; 3 4 5");
  const double side = 1.5e154;
  const std::vector<double> positions = {0, 0, 0, side, 0, 0, 0, side, 0,
                                         0, 0, 1, side, 0, 1, 0, side, 1};
  const RunResult result = RunResultFactory::fromPartNumbers(mesh, {1, 1}, positions);
  ASSERT_EQ(result.measures().size(), 1u);
  EXPECT_EQ(result.measures()[0].area, 0);
  EXPECT_FALSE(result.measures()[0].centred);
}

// A bent quad has one area and centroid whichever of its corners the file
// gives first (fanned from its first corner it gave 5.657 or 5.464):
//
//        3 (0,2,0) ------- 2 (2,2,2)       corner 2 lifted by 2
//        |                 |
//        0 (0,0,0) ------- 1 (2,0,0)
TEST(RunResultFactory, BentPolygonMeasuresTheSameFromAnyFirstPoint) {
  const float corners[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 2}, {0, 2, 0}};
  for (uint32_t first = 0; first < 4; ++first) {
    SCOPED_TRACE("first point " + std::to_string(first));
    standin::Mesh mesh;
    mesh.addPoints(4);
    std::vector<double> positions;
    for (uint32_t k = 0; k < 4; ++k) {
      positions.insert(positions.end(), std::begin(corners[(first + k) % 4]),
                       std::end(corners[(first + k) % 4]));
    }
    const uint32_t polygon[] = {0, 1, 2, 3};
    mesh.addPolygon(polygon, 4);
    const RunResult result = RunResultFactory::fromPartNumbers(mesh, {1}, positions);
    ASSERT_EQ(result.measures().size(), 1u);
    const RunResult::Measures& part = result.measures()[0];
    EXPECT_NEAR(part.area, std::sqrt(24.0), 1e-9);
    ASSERT_TRUE(part.centred);
    EXPECT_NEAR(part.centroid[0], 19.0 / 18, 1e-9);
    EXPECT_NEAR(part.centroid[1], 19.0 / 18, 1e-9);
    EXPECT_NEAR(part.centroid[2], 5.0 / 9, 1e-9);
  }
}

// Two triangles of one part: the centroid weighs each by its area.
//
//   2           5
//   | \         | \        triangle 0 1 2: area 2, centre (2/3, 2/3)
//   0--1        3----4    triangle 3 4 5: area 8, centre (10 + 2/3 ..)
TEST(RunResultFactory, WeighsAPartsPolygonsByTheirAreas) {
  standin::Mesh mesh = meshFrom("0 1 2; 3 4 5");
  const std::vector<double> positions = {0, 0, 0, 2, 0, 0, 0, 2, 0, 10, 0, 0, 14, 0, 0, 10, 4, 0};
  const RunResult result = RunResultFactory::fromPartNumbers(mesh, {1, 1}, positions);
  ASSERT_EQ(result.parts().size(), 1u);
  ASSERT_EQ(result.measures().size(), 1u);
  const RunResult::Measures& part = result.measures()[0];
  EXPECT_NEAR(part.area, 10, 1e-9);
  EXPECT_NEAR(part.centroid[0], (2 * (2.0 / 3) + 8 * (10 + 4.0 / 3)) / 10, 1e-9);
  EXPECT_NEAR(part.centroid[1], (2 * (2.0 / 3) + 8 * (4.0 / 3)) / 10, 1e-9);
}

// The positions give each point its part whatever the call prints; the
// boxes and areas are measured only when asked for (the report).
TEST(RunResultFactory, MeasuresOnlyWhenAsked) {
  for (const bool measure : {false, true}) {
    SCOPED_TRACE(measure ? "measured" : "not measured");
    standin::Mesh mesh = meshFrom("0 1 2; 3 4 5");
    const std::vector<double> positions = {0, 0, 0, 2, 0, 0, 0, 2, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0};
    std::string error;
    const auto result = resultOf(mesh, {1, 2}, &error, {}, positions, measure);
    ASSERT_NE(result, nullptr) << error;
    EXPECT_EQ(result->pointParts(), (std::vector<uint32_t>{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(result->parts()[1].points, 3u);
    ASSERT_EQ(result->measures().size(), measure ? 2u : 0u);
    if (measure) {
      EXPECT_EQ(result->measures()[1].min[0], 5);
      EXPECT_NEAR(result->measures()[0].area, 2, 1e-12);
    }
  }
}

// The result holds the tags the run left: what becomes of the mesh after
// it changes nothing the result reports.
//
//   0---1    2---3     polygon 0 "wheel", polygon 1 untagged; the run
//                      names polygon 1 AutoPart00002
TEST(RunResultFactory, KeepsTheTagsAfterTheRunWhateverBecomesOfTheMesh) {
  standin::Mesh mesh = meshFrom("0 1; 2 3");
  mesh.setTag(0, "wheel");
  RunResultFactory::TagsBefore before = tagsOf(mesh);
  mesh.setTag(1, "AutoPart00002");
  const RunResult result =
      RunResultFactory::fromPartNumbers(mesh, {1, 2}, std::nullopt, std::move(before));
  mesh.setTag(0, "rim");
  mesh.setTag(1, std::nullopt);
  ASSERT_NE(result.tagAfter(0), standin::TagTable::none);
  ASSERT_NE(result.tagAfter(1), standin::TagTable::none);
  EXPECT_EQ(result.tagsAfter().text(result.tagAfter(0)), "wheel");
  EXPECT_EQ(result.tagsAfter().text(result.tagAfter(1)), "AutoPart00002");
  ASSERT_EQ(result.names().size(), 2u);
  EXPECT_EQ(result.names()[0].text, "wheel");
}

// Whether the run changed some polygon's part name (TagMatch tells it by
// the texts).
//
//   0---1    2---3     polygon 0 "wheel", polygon 1 "rim" before the run
TEST(RunResultFactory, TellsWhetherTheRunChangedSomePartName) {
  struct Case {
    const char* what;
    const char* first;   // polygon 0's tag after the run; null: none
    const char* second;  // polygon 1's
    bool changed;
  };
  const Case cases[] = {
      {"both kept", "wheel", "rim", false},
      {"one renamed", "wheel", "AutoPart00001", true},
      {"one taken away", "wheel", nullptr, true},
      {"swapped", "rim", "wheel", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::Mesh mesh = meshFrom("0 1; 2 3");
    mesh.setTag(0, "wheel");
    mesh.setTag(1, "rim");
    RunResultFactory::TagsBefore before = tagsOf(mesh);
    mesh.setTag(1, c.second ? std::optional<std::string_view>(c.second) : std::nullopt);
    mesh.setTag(0, c.first ? std::optional<std::string_view>(c.first) : std::nullopt);
    const RunResult result =
        RunResultFactory::fromPartNumbers(mesh, {1, 2}, std::nullopt, std::move(before));
    EXPECT_EQ(result.tagsChanged(), c.changed);
  }
}

// A mesh without a tag before the run hands the result no list of ids: it
// counts as every polygon untagged, as the full list of none does.
//
//   0---1---2    3---4     P0 (0 1) and P1 (1 2) part 1, P2 (3 4) part 2
TEST(RunResultFactory, AnUntaggedMeshNeedsNoListOfTagsBefore) {
  standin::Mesh mesh = meshFrom("0 1; 1 2; 3 4");
  RunResultFactory::TagsBefore listed = tagsOf(mesh);
  RunResultFactory::TagsBefore none;
  none.table = mesh.tags();
  mesh.setTag(0, "AutoPart00001");
  mesh.setTag(1, "AutoPart00001");
  const RunResult full =
      RunResultFactory::fromPartNumbers(mesh, {1, 1, 2}, std::nullopt, std::move(listed));
  const RunResult compact =
      RunResultFactory::fromPartNumbers(mesh, {1, 1, 2}, std::nullopt, std::move(none));
  for (uint32_t q = 0; q < 3; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(compact.tagBefore(q), standin::TagTable::none);
    EXPECT_EQ(compact.tagAfter(q), full.tagAfter(q));
  }
  EXPECT_TRUE(compact.tagsChanged());
  EXPECT_EQ(compact.tagsChanged(), full.tagsChanged());
  EXPECT_EQ(compact.named(), full.named());
  EXPECT_EQ(compact.userKept(), full.userKept());
  EXPECT_EQ(compact.untagged(), full.untagged());
}

}  // namespace tool
