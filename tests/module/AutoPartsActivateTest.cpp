// One activation of the built module, end to end through the loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/module/FailingHost.h"
#include "tests/support/ModuleOnHost.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::meshFrom;

using AutoPartsActivate = testsupport::ModuleOnHost;

// Three triangles in two parts, and one unused point:
//
//   0---1   4---5
//    \ / \   \ /
//     2---3   6      7 (unused)
standin::Mesh twoPartsMesh() {
  standin::Mesh mesh = meshFrom("0 1 2; 1 3 2; 4 5 6", 8);
  return mesh;
}

}  // namespace

TEST_F(AutoPartsActivate, NumbersPointsInScanOrderAndEndsEditOnce) {
  standin::Mesh mesh = twoPartsMesh();
  const standin::ActivationReport report = run(mesh);

  EXPECT_EQ(report.returned, 0);
  EXPECT_EQ(report.pointBufferBytes, 4);
  EXPECT_EQ(report.polygonBufferBytes, 4);
  EXPECT_EQ(report.beginSelm, 1);
  EXPECT_EQ(report.calls.begin, 1u);
  EXPECT_EQ(report.doneCalls, 1u);
  EXPECT_EQ(report.doneError, 0);
  EXPECT_EQ(report.doneSelm, 1);
  EXPECT_EQ(report.calls.refused, 0u);
  for (uint32_t p = 0; p < mesh.pointCount(); ++p) EXPECT_EQ(host().pointBuffer(p), p);
}

TEST_F(AutoPartsActivate, RunsOnePointScanAndThreePolygonScansOnLayerOne) {
  standin::Mesh mesh = twoPartsMesh();
  const standin::ActivationReport report = run(mesh);

  ASSERT_EQ(report.scans.size(), 4u);
  EXPECT_TRUE(report.scans[0].points);
  EXPECT_EQ(report.scans[0].visited, 8u);
  for (size_t s = 1; s < 4; ++s) {
    EXPECT_FALSE(report.scans[s].points);
    EXPECT_EQ(report.scans[s].visited, 3u);
  }
  for (const auto& scan : report.scans) {
    EXPECT_EQ(scan.layers, 1);
    EXPECT_EQ(scan.result, 0);
  }
}

TEST_F(AutoPartsActivate, AnyVersionArgumentGivesTheSameResult) {
  for (int32_t version : {0, 1, 3, 7, -1, INT32_MAX}) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    standin::Mesh mesh = twoPartsMesh();
    const standin::ActivationReport report = run(mesh, {}, version);
    EXPECT_EQ(report.returned, 0);
    EXPECT_EQ(report.doneError, 0);
    EXPECT_EQ(testsupport::polygonBuffers(host(), 3), (std::vector<uint32_t>{1, 1, 2}));
    ASSERT_NE(mesh.tag(2), nullptr);
    EXPECT_EQ(*mesh.tag(2), "AutoPart00002");
  }
}

TEST_F(AutoPartsActivate, SecondActivationStartsAfresh) {
  standin::Mesh mesh = twoPartsMesh();
  run(mesh);
  const standin::ActivationReport second = host().activate(module());
  EXPECT_EQ(second.doneCalls, 1u);
  for (uint32_t p = 0; p < mesh.pointCount(); ++p) EXPECT_EQ(host().pointBuffer(p), p);
  EXPECT_EQ(testsupport::polygonBuffers(host(), 3), (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(*mesh.tag(0), "AutoPart00001");
}

TEST_F(AutoPartsActivate, EmptyMeshEndsTheEditWithNoError) {
  standin::Mesh mesh;
  const standin::ActivationReport report = run(mesh);
  EXPECT_EQ(report.returned, 0);
  EXPECT_EQ(report.doneCalls, 1u);
  EXPECT_EQ(report.doneError, 0);
  EXPECT_EQ(report.doneSelm, 1);
  ASSERT_EQ(report.scans.size(), 4u);
  for (const auto& scan : report.scans) EXPECT_EQ(scan.visited, 0u);
}

TEST_F(AutoPartsActivate, LayersWithoutPointsStillRunEveryScan) {
  standin::Mesh mesh = twoPartsMesh();
  const standin::ActivationReport report = run(mesh, {2});
  EXPECT_EQ(report.doneCalls, 1u);
  EXPECT_EQ(report.doneError, 0);
  ASSERT_EQ(report.scans.size(), 4u);
  EXPECT_EQ(report.calls.polTag, 0u);
  EXPECT_EQ(mesh.tag(0), nullptr);
}

TEST_F(AutoPartsActivate, NoSelectedPolygonMeansTheHostSelectsEveryOne) {
  standin::Mesh mesh = twoPartsMesh();
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) mesh.setSelected(q, false);
  const standin::ActivationReport report = run(mesh);
  EXPECT_EQ(report.scans.size(), 4u);
  EXPECT_EQ(testsupport::polygonBuffers(host(), 3), (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(report.calls.polyTag, 3u);
  EXPECT_EQ(report.calls.polTag, 3u);
  EXPECT_EQ(report.doneError, 0);
  EXPECT_EQ(*mesh.tag(0), "AutoPart00001");
  EXPECT_EQ(*mesh.tag(1), "AutoPart00001");
  EXPECT_EQ(*mesh.tag(2), "AutoPart00002");
}

// The host's other flag bits on selected and unselected polygons alike
// (deleted, a curve's continuity at either end, each and all): the plug-in
// names the polygons whose selection bit is set, and no other.
TEST_F(AutoPartsActivate, OtherFlagBitsLeaveTheSelectionAsItsBitSays) {
  const struct {
    const char* name;
    int others;
  } cases[] = {
      {"deleted", EDFLAG_DELETED},
      {"continuity at the start", EDFLAG_CURVE_START},
      {"continuity at the end", EDFLAG_CURVE_END},
      {"every bit", EDFLAG_DELETED | EDFLAG_CURVE_START | EDFLAG_CURVE_END},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh = twoPartsMesh();  // triangle 1 unselected, 0 and 2 selected
    mesh.setFlags(0, EDFLAG_SELECTED | c.others);
    mesh.setFlags(1, c.others);
    mesh.setFlags(2, EDFLAG_SELECTED | c.others);
    const standin::ActivationReport report = run(mesh);
    EXPECT_EQ(report.doneError, 0);
    EXPECT_EQ(testsupport::polygonBuffers(host(), 3), (std::vector<uint32_t>{1, 1, 2}));
    EXPECT_EQ(testsupport::polygonTags(mesh), (std::vector<std::optional<std::string>>{
                                                  "AutoPart00001", std::nullopt, "AutoPart00002"}));
  }
}

namespace {

// A begin that opens no edit, as a host without a mesh to edit answers.
st_MeshEditOp* beginNoEdit(int, int, EltOpSelect) {
  return nullptr;
}

}  // namespace

TEST_F(AutoPartsActivate, BeginOpeningNoEditOrNoBeginIsABadLocalArgument) {
  const ActivateFunc activate = module().server().activate;
  EXPECT_EQ(activate(3, nullptr, reinterpret_cast<void*>(&beginNoEdit), nullptr),
            ACTIVATE_BAD_LOCAL);
  EXPECT_EQ(activate(3, nullptr, nullptr, nullptr), ACTIVATE_BAD_LOCAL);
}

TEST_F(AutoPartsActivate, UsesOnlyBeginScansLookupsTagsAndDone) {
  // Two parts, one polygon with a user's tag, one unselected.
  standin::Mesh mesh = twoPartsMesh();
  mesh.setTag(0, "wheel");
  mesh.setSelected(1, false);
  const standin::ActivationReport report = run(mesh);
  EXPECT_EQ(report.returned, ACTIVATE_OK);
  EXPECT_EQ(report.beginSelm, EDSELECT_USER);
  EXPECT_EQ(report.doneSelm, EDDONE_CLEAR_SELECTION);
  EXPECT_EQ(report.calls.unused, 0u);
  EXPECT_EQ(report.calls.pointCount, 0u);
  EXPECT_EQ(report.calls.polyCount, 0u);
  EXPECT_EQ(report.calls.refused, 0u);
  EXPECT_EQ(*mesh.tag(0), "wheel");
}

namespace {

std::string tagText(const std::string* tag) {
  return tag == nullptr ? "(none)" : *tag;
}

std::vector<std::string> tagsOf(const standin::Mesh& mesh) {
  std::vector<std::string> tags;
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) tags.push_back(tagText(mesh.tag(q)));
  return tags;
}

}  // namespace

// Two separate triangles, the second tagged by an earlier run:
//
//   0---1   3---4
//    \ /     \ /
//     2       5
//
// A scan of the host's that fails part-way, whichever it is, ends the run:
// no later scan, done with the scan's code, the edit discarded. (A point
// scan that stops after the first triangle's points once left the second
// triangle's points without an index, and both triangles were named
// AutoPart00001.)
TEST_F(AutoPartsActivate, AFailingScanIsTheLastAndItsCodeDiscardsTheEdit) {
  const struct {
    const char* scan;
    int failingScan;
    uint64_t visits;
    EDError error;
  } cases[] = {
      {"point scan, at once", 0, 0, EDERR_NOMEMORY},
      {"point scan, part-way", 0, 3, EDERR_USERABORT},
      {"listing scan", 1, 1, EDERR_NOMEMORY},
      {"assignment scan", 2, 1, EDERR_BADLAYER},
      {"naming scan, after one tag", 3, 1, EDERR_USERABORT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scan);
    standin::Mesh mesh = meshFrom("0 1 2; 3 4 5");
    mesh.setTag(1, "AutoPart00009");
    standin::Host host(mesh);
    FailingHost::Faults faults;
    faults.failingScan = c.failingScan;
    faults.scanVisits = c.visits;
    faults.scanError = c.error;
    const standin::ActivationReport report = FailingHost::run(host, module(), faults);

    EXPECT_EQ(report.returned, ACTIVATE_OK);
    EXPECT_EQ(report.doneCalls, 1u);
    EXPECT_EQ(report.doneError, c.error);
    EXPECT_FALSE(report.committed);
    ASSERT_EQ(report.scans.size(), static_cast<size_t>(c.failingScan) + 1);
    EXPECT_EQ(report.scans.back().result, c.error);
    EXPECT_EQ(report.scans.back().visited,
              c.visits + 1);  // the host's own failure counts as a visit
    EXPECT_EQ(tagsOf(mesh), (std::vector<std::string>{"(none)", "AutoPart00009"}));
  }
}

// Three separate triangles, none tagged:
//
//   0---1   3---4   6---7
//    \ /     \ /     \ /
//     2       5       8
//
// A tag the host refuses stops the naming pass at that polygon, and the
// half-named edit is discarded with the host's code.
TEST_F(AutoPartsActivate, ARefusedTagStopsTheNamingPassAndDiscardsTheEdit) {
  const struct {
    uint64_t refusedTag;
    EDError error;
  } cases[] = {{1, EDERR_NOMEMORY}, {2, EDERR_BADARGS}, {3, EDERR_BADSURFACE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tag " << c.refusedTag << " refused with " << c.error);
    standin::Mesh mesh = meshFrom("0 1 2; 3 4 5; 6 7 8");
    standin::Host host(mesh);
    FailingHost::Faults faults;
    faults.refusedTag = c.refusedTag;
    faults.tagError = c.error;
    const standin::ActivationReport report = FailingHost::run(host, module(), faults);

    EXPECT_EQ(report.returned, ACTIVATE_OK);
    EXPECT_EQ(report.doneCalls, 1u);
    EXPECT_EQ(report.doneError, c.error);
    EXPECT_FALSE(report.committed);
    ASSERT_EQ(report.scans.size(), 4u);
    EXPECT_EQ(report.scans[3].result, c.error);
    EXPECT_EQ(report.scans[3].visited, c.refusedTag);
    // The tags before the refused one reached the host; none after it was asked for.
    EXPECT_EQ(report.calls.polTag, c.refusedTag - 1);
    EXPECT_EQ(report.calls.polyTag, c.refusedTag);
    EXPECT_EQ(tagsOf(mesh), std::vector<std::string>(3, "(none)"));
  }
}

// Three parts, the second of three triangles round point 4:
//
//   0---1   3---4---7   8---9
//    \ /     \ / \ /     \ /
//     2       5---6       10
//
// A host need not hand out polygon buffers that read 0. With buffers that
// hold small part numbers and other bytes at begin, every polygon still
// gets its part's name. (Taken for numbered already, polygons 0, 1, 2 and 4
// once kept those bytes as their part numbers, and polygon 3 was named
// AutoPart00001.)
TEST_F(AutoPartsActivate, PolygonBuffersThatDoNotReadZeroAtBeginGiveTheRightNames) {
  standin::Mesh mesh = meshFrom("0 1 2; 3 4 5; 4 6 5; 4 7 6; 8 9 10");
  standin::Host host(mesh);
  FailingHost::Faults faults;
  faults.dirtyPolygonBuffers = true;
  const standin::ActivationReport report = FailingHost::run(host, module(), faults);

  EXPECT_EQ(report.doneError, EDERR_NONE);
  EXPECT_TRUE(report.committed);
  ASSERT_EQ(report.scans.size(), 5u);  // the layer's own, then the module's four
  EXPECT_EQ(testsupport::polygonBuffers(host, 5), (std::vector<uint32_t>{1, 2, 2, 2, 3}));
  const char* const names[] = {"AutoPart00001", "AutoPart00002", "AutoPart00002", "AutoPart00002",
                               "AutoPart00003"};
  EXPECT_EQ(tagsOf(mesh), std::vector<std::string>(std::begin(names), std::end(names)));
}
