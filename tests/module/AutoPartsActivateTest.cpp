// One activation of the built module, end to end through the loader.
#include <gtest/gtest.h>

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
