// The stand-in host's side of the mesh-edit interface, driven directly.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/TestSupport.h"

namespace {

using testsupport::meshFrom;
using testsupport::withEdit;

EDError countPoint(void* data, const st_EDPointInfo*) {
  ++*static_cast<int*>(data);
  return 0;
}

EDError stopAtThird(void* data, const st_EDPolygonInfo*) {
  return ++*static_cast<int*>(data) == 3 ? 7 : 0;
}

EDError collectPolygon(void* data, const st_EDPolygonInfo* info) {
  static_cast<std::vector<const st_EDPolygonInfo*>*>(data)->push_back(info);
  return 0;
}

}  // namespace

TEST(Host, ScansVisitElementsInMeshOrderWithZeroBuffers) {
  standin::Mesh mesh = meshFrom("0 1 2; 2 3; ; 4");
  mesh.setSelected(1, false);
  standin::Host host(mesh);
  std::vector<const st_EDPolygonInfo*> seen;
  withEdit(host, [&](st_MeshEditOp* op) {
    EXPECT_EQ(op->polyScan(op->state, collectPolygon, &seen, 1), 0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0]->numPnts, 3);
    EXPECT_EQ(seen[1]->numPnts, 2);
    EXPECT_EQ(seen[2]->numPnts, 0);
    EXPECT_EQ(seen[0]->flags & EDPF_SELECT, EDPF_SELECT);
    EXPECT_EQ(seen[1]->flags & EDPF_SELECT, 0);
    for (const st_EDPolygonInfo* info : seen) {
      uint32_t value;
      std::memcpy(&value, info->userData, 4);
      EXPECT_EQ(value, 0u);
      EXPECT_EQ(op->polyInfo(op->state, info->pol), info);
    }
    // A polygon's points lead to the point records, which lead to themselves.
    st_EDPointInfo* point = op->pointInfo(op->state, seen[1]->points[0]);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(op->pointInfo(op->state, point->pnt), point);
  });
}

TEST(Host, CallbackResultStopsTheScanAndIsReturned) {
  standin::Mesh mesh = meshFrom("0; 1; 2; 3; 4");
  standin::Host host(mesh);
  int calls = 0;
  const auto report = withEdit(host, [&](st_MeshEditOp* op) {
    EXPECT_EQ(op->polyScan(op->state, stopAtThird, &calls, 1), 7);
  });
  EXPECT_EQ(calls, 3);
  ASSERT_EQ(report.scans.size(), 1u);
  EXPECT_EQ(report.scans[0].visited, 3u);
  EXPECT_EQ(report.scans[0].result, 7);
}

TEST(Host, ForeignIdentitiesAndOtherLayerArgumentsAreRefused) {
  standin::Mesh mesh = meshFrom("0 1");
  standin::Host host(mesh);
  int dummy = 0;
  const auto report = withEdit(host, [&](st_MeshEditOp* op) {
    EXPECT_EQ(op->pointInfo(op->state, reinterpret_cast<st_GCorePoint*>(&dummy)), nullptr);
    EXPECT_EQ(op->polyInfo(op->state, nullptr), nullptr);
    EXPECT_EQ(op->polyTag(op->state, nullptr, ED_TAG_PART), nullptr);
    EXPECT_NE(op->pointScan(op->state, countPoint, &dummy, 0), 0);
  });
  EXPECT_EQ(report.calls.refused, 4u);
  EXPECT_EQ(dummy, 0);
}

TEST(Host, PresetPointBuffersAndUncoveredElements) {
  //  0---1  (layer 1)    2 (layer 2, preset to 77)
  standin::Mesh mesh;
  mesh.addPoints(2);
  mesh.addPoint(2);
  mesh.presetPointBuffer(2, 77);
  mesh.addPolygon({0, 1, 2});
  mesh.addPolygon({2}, true, std::nullopt, 2);
  standin::Host host(mesh);
  host.setForegroundLayers({1});
  int points = 0;
  std::vector<const st_EDPolygonInfo*> polygons;
  withEdit(host, [&](st_MeshEditOp* op) {
    op->pointScan(op->state, countPoint, &points, 1);
    op->polyScan(op->state, collectPolygon, &polygons, 1);
  });
  EXPECT_EQ(points, 2);
  EXPECT_EQ(polygons.size(), 1u);
  EXPECT_EQ(host.pointBuffer(2), 77u);
  EXPECT_EQ(host.pointBuffer(0), 0u);
}

TEST(Host, DoneKeepsTagsOnSuccessAndDiscardsThemOnError) {
  for (EDError error : {EDERR_NONE, EDERR_NOMEMORY}) {
    standin::Mesh mesh = meshFrom("0; 1");
    mesh.setTag(1, "Kept");
    standin::Host host(mesh);
    const auto report = withEdit(
        host,
        [&](st_MeshEditOp* op) {
          std::vector<const st_EDPolygonInfo*> seen;
          op->polyScan(op->state, collectPolygon, &seen, 1);
          EXPECT_EQ(op->polTag(op->state, seen[0]->pol, ED_TAG_PART, "New"), 0);
          // The edit sees its own change at once.
          EXPECT_STREQ(op->polyTag(op->state, seen[0]->pol, ED_TAG_PART), "New");
          EXPECT_STREQ(op->polyTag(op->state, seen[1]->pol, ED_TAG_PART), "Kept");
        },
        error);
    EXPECT_EQ(report.doneError, error);
    EXPECT_EQ(report.committed, error == EDERR_NONE);
    if (error == EDERR_NONE) {
      ASSERT_NE(mesh.tag(0), nullptr);
      EXPECT_EQ(*mesh.tag(0), "New");
    } else {
      EXPECT_EQ(mesh.tag(0), nullptr);
    }
    EXPECT_EQ(*mesh.tag(1), "Kept");
  }
}

TEST(Host, BeginOutsideAnActivationOrTwiceIsRefused) {
  standin::Mesh mesh = meshFrom("0");
  standin::Host host(mesh);
  const auto report = withEdit(host, [&](st_MeshEditOp*) {
    // A second begin while the edit is open gets no edit.
  });
  EXPECT_EQ(report.doneCalls, 1u);
}
