// Part detection end to end: the built module, loaded the way the host
// loads it, run on small meshes; the part number of every polygon, the tag
// it ends with, and the host calls each pass makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ModuleOnHost.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::meshFrom;

using PartTable = testsupport::ModuleOnHost;

std::string tagOf(const standin::Mesh& mesh, uint32_t q) {
  return mesh.tag(q) == nullptr ? "(none)" : *mesh.tag(q);
}

std::vector<std::string> tagsOf(const standin::Mesh& mesh) {
  std::vector<std::string> tags;
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) tags.push_back(tagOf(mesh, q));
  return tags;
}

}  // namespace

// Each mesh drawn beside its case; P<n> is polygon n, digits are points.
TEST_F(PartTable, EveryPolygonGetsThePartOfItsConnectedGroup) {
  struct Case {
    const char* name;
    const char* polygons;
    std::vector<uint32_t> unselected;
    std::vector<std::pair<uint32_t, std::string>> tags;  // before the run
    std::vector<uint32_t> parts;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      // P0=(0 1 2) and P1=(2 3 4) meet in point 2.
      {"two polygons sharing one point",
       "0 1 2; 2 3 4",
       {},
       {},
       {1, 1},
       {"AutoPart00001", "AutoPart00001"}},
      // 0-1 . 2-3, joined by P2=(1 2), which comes last in the scan.
      {"chain through a third",
       "0 1; 2 3; 1 2",
       {},
       {},
       {1, 1, 1},
       {"AutoPart00001", "AutoPart00001", "AutoPart00001"}},
      // {P0 P2} {P1 P4} {P3}: numbered by their first polygons' order.
      {"disjoint groups in scan order",
       "0 1; 5 6; 1 2; 7; 6 9",
       {},
       {},
       {1, 2, 1, 3, 2},
       {"AutoPart00001", "AutoPart00002", "AutoPart00001", "AutoPart00003", "AutoPart00002"}},
      // P1 has no points and is a part of its own.
      {"polygon with no points",
       "0 1; ; 1 2",
       {},
       {},
       {1, 2, 1},
       {"AutoPart00001", "AutoPart00002", "AutoPart00001"}},
      // P0 names point 0 three times, P1 twice through (0 1 1).
      {"repeated points",
       "0 0 0; 0 1 1; 2 2",
       {},
       {},
       {1, 1, 2},
       {"AutoPart00001", "AutoPart00001", "AutoPart00002"}},
      // P1 and P3 are not selected, yet carry the flood from P0 to P2 and P4.
      {"unselected polygons connect and keep their tags",
       "0 1; 1 2; 2 3; 3 4; 4 5",
       {1, 3},
       {{1, "AutoPart00042"}},
       {1, 1, 1, 1, 1},
       {"AutoPart00001", "AutoPart00042", "AutoPart00001", "(none)", "AutoPart00001"}},
      // No polygon selected: the host counts every polygon as selected.
      {"nothing selected",
       "0; 0 1; 2",
       {0, 1, 2},
       {},
       {1, 1, 2},
       {"AutoPart00001", "AutoPart00001", "AutoPart00002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh = meshFrom(c.polygons);
    for (uint32_t q : c.unselected) mesh.setSelected(q, false);
    for (const auto& [q, tag] : c.tags) mesh.setTag(q, tag);
    const standin::ActivationReport report = run(mesh);

    EXPECT_EQ(report.returned, 0);
    EXPECT_EQ(report.doneError, 0);
    EXPECT_TRUE(report.committed);
    EXPECT_EQ(testsupport::polygonBuffers(host(), mesh.polygonCount()), c.parts);
    EXPECT_EQ(tagsOf(mesh), c.after);
  }
}

// Points 0-3 on layer 1, which the scans cover; point 4 on layer 2, which
// they do not, so its buffer keeps the preset value. P0 and P1 meet only
// there; P2 lies on layer 2 and is never scanned.
//
//   0---1        2---3
//     \            /
//      +---- 4 ---+        P0 = (0 1 4), P1 = (2 3 4), P2 = (4) on layer 2
TEST_F(PartTable, APointWithoutAValidIndexLinksNothing) {
  struct Case {
    uint32_t preset;
    std::vector<uint32_t> parts;
  };
  const Case cases[] = {
      {4, {1, 2, 0}},            // the point count: not an index
      {0xFFFFFFFFu, {1, 2, 0}},  // far out of range
      {3, {1, 1, 0}},            // below the count it reads as point 3's index and links
      {0, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "preset " << c.preset);
    standin::Mesh mesh;
    mesh.addPoints(4, 1);
    mesh.addPoint(2);
    mesh.addPolygon({0, 1, 4});
    mesh.addPolygon({2, 3, 4});
    mesh.addPolygon({4}, true, "AutoPart00077", 2);
    mesh.presetPointBuffer(4, c.preset);
    const standin::ActivationReport report = run(mesh, {1});

    EXPECT_EQ(report.doneError, 0);
    EXPECT_EQ(testsupport::polygonBuffers(host(), 3), c.parts);
    EXPECT_EQ(tagOf(mesh, 0), "AutoPart00001");
    EXPECT_EQ(tagOf(mesh, 1), c.parts[1] == 1 ? "AutoPart00001" : "AutoPart00002");
    EXPECT_EQ(tagOf(mesh, 2), "AutoPart00077") << c.preset << " not scanned, not touched";
    EXPECT_EQ(host().pointBuffer(4), c.preset);
  }
}

// One selected, isolated one-point polygon per tag, so polygon k is part k+1.
TEST_F(PartTable, OnlyMissingAndAutomaticTagsAreRenamed) {
  struct Case {
    std::optional<std::string> before;
    bool renamed;
  };
  const Case cases[] = {
      {std::nullopt, true},
      {"AutoPart", true},             // the prefix alone
      {"AutoPart00042", true},        // an earlier run's name
      {"AutoPart00001", true},        // the same name it gets anyway
      {"AutoPart123456789", true},    // longer than a name
      {"AutoPart-left wheel", true},  // the prefix and anything
      {"", false},                    // empty text
      {"A", false},
      {"AutoPar", false},  // seven characters of the prefix
      {"autopart00001", false},
      {"AUTOPART", false},
      {"AutoPArt00001", false},
      {"AutoParT", false},  // differs in the eighth character only
      {" AutoPart", false},
      {"Wheel", false},
      {"Left door", false},
  };
  standin::Mesh mesh;
  const auto count = static_cast<uint32_t>(std::size(cases));
  mesh.addPoints(count);
  for (uint32_t q = 0; q < count; ++q) {
    mesh.addPolygon(&q, 1, true);
    if (cases[q].before) mesh.setTag(q, *cases[q].before);
  }
  const standin::ActivationReport report = run(mesh);

  uint64_t renamed = 0;
  for (uint32_t q = 0; q < count; ++q) {
    const Case& c = cases[q];
    const std::string number = std::to_string(q + 1);
    const std::string name = "AutoPart" + std::string(5 - number.size(), '0') + number;
    const std::string expected = c.renamed ? name : *c.before;
    EXPECT_EQ(tagOf(mesh, q), expected) << "tag before: " << c.before.value_or("(none)");
    renamed += c.renamed;
  }
  ASSERT_EQ(report.scans.size(), 4u);
  EXPECT_EQ(report.scans[3].during.polyTag, count);
  EXPECT_EQ(report.scans[3].during.polTag, renamed);
}

// 123456 isolated one-point polygons: part k is polygon k-1.
TEST_F(PartTable, PartNumbersPastFiveDigitsKeepTheirLowestFive) {
  constexpr uint32_t count = 123456;
  standin::Mesh mesh;
  mesh.reserve(count, count, count);
  mesh.addPoints(count);
  for (uint32_t q = 0; q < count; ++q) mesh.addPolygon(&q, 1);
  const standin::ActivationReport report = run(mesh);
  ASSERT_EQ(report.doneError, 0);

  struct Case {
    uint32_t part;
    const char* name;
  };
  const Case cases[] = {
      {1, "AutoPart00001"},      {99999, "AutoPart99999"},  {100000, "AutoPart00000"},
      {100001, "AutoPart00001"}, {123456, "AutoPart23456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "part " << c.part);
    EXPECT_EQ(host().polygonBuffer(c.part - 1), c.part);
    EXPECT_EQ(tagOf(mesh, c.part - 1), c.name);
  }
}

// The calls each scan makes, on a mesh that has a bit of everything:
//
//   P0 = (0 1 2) selected          P3 = (3 4)   unselected, "Door"
//   P1 = (2 2 3) selected, "Hood"  P4 = ()      selected
//   P2 = (5)     unselected        P5 = (5 6)   selected, "AutoPart00009"
//
//   positions 11; parts {P0 P1 P3} {P2 P5} {P4}; listings 11
TEST_F(PartTable, EachPassCallsTheHostAsPromised) {
  standin::Mesh mesh = meshFrom("0 1 2; 2 2 3; 5; 3 4; ; 5 6");
  mesh.setTag(1, "Hood");
  mesh.setSelected(2, false);
  mesh.setSelected(3, false);
  mesh.setTag(3, "Door");
  mesh.setTag(5, "AutoPart00009");
  const standin::ActivationReport report = run(mesh);

  EXPECT_EQ(testsupport::polygonBuffers(host(), 6), (std::vector<uint32_t>{1, 1, 2, 1, 3, 2}));
  EXPECT_EQ(tagsOf(mesh), (std::vector<std::string>{"AutoPart00001", "Hood", "(none)", "Door",
                                                    "AutoPart00003", "AutoPart00002"}));
  ASSERT_EQ(report.scans.size(), 4u);
  struct Expected {
    const char* pass;
    uint64_t pointInfo, polyInfo, polyTag, polTag;
  };
  const Expected expected[] = {
      {"point indexing", 0, 0, 0, 0},
      {"listing: one pointInfo per position", 11, 0, 0, 0},
      {"assignment: polyInfo per part and per listing, pointInfo per position", 11, 3 + 11, 0, 0},
      {"naming: polyTag per selected, polTag per named", 0, 0, 4, 3},
  };
  for (size_t s = 0; s < 4; ++s) {
    const standin::CallCounts& during = report.scans[s].during;
    EXPECT_EQ(during.pointInfo, expected[s].pointInfo) << expected[s].pass;
    EXPECT_EQ(during.polyInfo, expected[s].polyInfo) << expected[s].pass;
    EXPECT_EQ(during.polyTag, expected[s].polyTag) << expected[s].pass;
    EXPECT_EQ(during.polTag, expected[s].polTag) << expected[s].pass;
  }
  EXPECT_EQ(report.calls.refused, 0u);
}
