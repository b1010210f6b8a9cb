// One activation of the built module, end to end through the loader.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

using testsupport::meshFrom;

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

TEST(AutoPartsActivate, NumbersPointsInScanOrderAndEndsEditOnce) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Mesh mesh = twoPartsMesh();
  standin::Host host(mesh);
  const standin::ActivationReport report = host.activate(*module);

  EXPECT_EQ(report.returned, 0);
  EXPECT_EQ(report.pointBufferBytes, 4);
  EXPECT_EQ(report.polygonBufferBytes, 4);
  EXPECT_EQ(report.beginSelm, 1);
  EXPECT_EQ(report.calls.begin, 1u);
  EXPECT_EQ(report.doneCalls, 1u);
  EXPECT_EQ(report.doneError, 0);
  EXPECT_EQ(report.doneSelm, 1);
  EXPECT_EQ(report.calls.refused, 0u);
  for (uint32_t p = 0; p < mesh.pointCount(); ++p) EXPECT_EQ(host.pointBuffer(p), p);
}

TEST(AutoPartsActivate, RunsOnePointScanAndThreePolygonScansOnLayerOne) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Mesh mesh = twoPartsMesh();
  standin::Host host(mesh);
  const standin::ActivationReport report = host.activate(*module);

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

TEST(AutoPartsActivate, AnyVersionArgumentGivesTheSameResult) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  for (int32_t version : {0, 1, 3, 7, -1, INT32_MAX}) {
    standin::Mesh mesh = twoPartsMesh();
    standin::Host host(mesh);
    const standin::ActivationReport report = host.activate(*module, version);
    EXPECT_EQ(report.returned, 0) << version;
    EXPECT_EQ(report.doneError, 0) << version;
    EXPECT_EQ(testsupport::polygonBuffers(host, 3), (std::vector<uint32_t>{1, 1, 2})) << version;
    ASSERT_NE(mesh.tag(2), nullptr);
    EXPECT_EQ(*mesh.tag(2), "AutoPart00002") << version;
  }
}

TEST(AutoPartsActivate, SecondActivationStartsAfresh) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Mesh mesh = twoPartsMesh();
  standin::Host host(mesh);
  host.activate(*module);
  const standin::ActivationReport second = host.activate(*module);
  EXPECT_EQ(second.doneCalls, 1u);
  for (uint32_t p = 0; p < mesh.pointCount(); ++p) EXPECT_EQ(host.pointBuffer(p), p);
  EXPECT_EQ(testsupport::polygonBuffers(host, 3), (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(*mesh.tag(0), "AutoPart00001");
}

TEST(AutoPartsActivate, EmptyMeshEndsTheEditWithNoError) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Mesh mesh;
  standin::Host host(mesh);
  const standin::ActivationReport report = host.activate(*module);
  EXPECT_EQ(report.returned, 0);
  EXPECT_EQ(report.doneCalls, 1u);
  EXPECT_EQ(report.doneError, 0);
  EXPECT_EQ(report.doneSelm, 1);
  ASSERT_EQ(report.scans.size(), 4u);
  for (const auto& scan : report.scans) EXPECT_EQ(scan.visited, 0u);
}

TEST(AutoPartsActivate, LayersWithoutPointsStillRunEveryScan) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Mesh mesh = twoPartsMesh();
  standin::Host host(mesh);
  host.setForegroundLayers({2});
  const standin::ActivationReport report = host.activate(*module);
  EXPECT_EQ(report.doneCalls, 1u);
  EXPECT_EQ(report.doneError, 0);
  ASSERT_EQ(report.scans.size(), 4u);
  EXPECT_EQ(report.calls.polTag, 0u);
  EXPECT_EQ(mesh.tag(0), nullptr);
}

TEST(AutoPartsActivate, NoSelectedPolygonNumbersAllAndTagsNone) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Mesh mesh = twoPartsMesh();
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) mesh.setSelected(q, false);
  standin::Host host(mesh);
  const standin::ActivationReport report = host.activate(*module);
  EXPECT_EQ(report.scans.size(), 4u);
  EXPECT_EQ(testsupport::polygonBuffers(host, 3), (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(report.calls.polyTag, 0u);
  EXPECT_EQ(report.calls.polTag, 0u);
  EXPECT_EQ(report.doneError, 0);
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) EXPECT_EQ(mesh.tag(q), nullptr);
}
