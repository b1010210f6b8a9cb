// The listing pass on the stand-in host: which polygons every point index
// lists, in which order, from which pools, at what cost in host calls.
#include "detection/PolyPointLister.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "detection/PointIndexer.h"
#include "detection/ScanFuncs.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::meshFrom;
using testsupport::withEdit;
using Lists = std::vector<std::vector<int>>;

EDError collect(void* data, const st_EDPolygonInfo* info) {
  static_cast<std::vector<st_GCorePolygon*>*>(data)->push_back(info->pol);
  return 0;
}

// What one listing pass left, read before the lister goes.
struct Listed {
  uint32_t pointCount = 0;
  bool recordsExist = false;
  Lists lists;              // per point index, the polygon numbers of its list, head to tail
  int polySlots = 0;        // polyPool.count
  int elements = 0;         // elemPool.count
  bool slotsOwn = true;     // no two elements share a slot, no two listings an element
  bool anyStacked = false;  // a record's flag was set
  bool tailsEnd = true;     // every tail is the last element, its next null
  bool polyPoolHasFrames = false;
  bool elemPoolHasFrames = false;
  bool secondFrames = false;  // each pool has moved on to a second frame
};

// Numbers the points (scan 0), collects polygon identities (scan 1) and runs
// the listing pass (scan 2) inside one edit.
Listed list(standin::Host& host, standin::ActivationReport* report = nullptr) {
  Listed out;
  const standin::ActivationReport r = withEdit(host, [&](st_MeshEditOp* op) {
    PointIndexer indexer;
    op->pointScan(op->state, PointScanFunc, static_cast<PointScanner*>(&indexer), 1);
    std::vector<st_GCorePolygon*> polygons;
    op->polyScan(op->state, collect, &polygons, 1);
    std::map<st_GCorePolygon*, int> number;
    for (size_t q = 0; q < polygons.size(); ++q) number[polygons[q]] = static_cast<int>(q);

    PolyPointLister lister(indexer.pointCount, op);
    op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&lister), 1);

    out.pointCount = lister.pointCount;
    out.recordsExist = lister.pointInfos != nullptr;
    if (!out.recordsExist) return;
    out.lists.resize(lister.pointCount);
    std::set<const void*> seen;
    for (uint32_t p = 0; p < lister.pointCount; ++p) {
      const PolyPointLister::PointInfo& record = lister.pointInfos[p];
      out.anyStacked = out.anyStacked || record.stacked;
      const dlisterel<st_GCorePolygon*>* last = nullptr;
      for (const auto* e = record.polys.head; e != nullptr; e = e->next) {
        out.lists[p].push_back(number.count(*e->data) != 0 ? number[*e->data] : -1);
        out.slotsOwn = out.slotsOwn && seen.insert(e).second && seen.insert(e->data).second;
        last = e;
      }
      out.tailsEnd = out.tailsEnd && record.polys.tail == last;
    }
    out.polySlots = lister.polyPool.count;
    out.elements = lister.elemPool.count;
    out.polyPoolHasFrames = lister.polyPool.first != nullptr;
    out.elemPoolHasFrames = lister.elemPool.first != nullptr;
    out.secondFrames = out.polyPoolHasFrames && lister.polyPool.current != lister.polyPool.first &&
                       out.elemPoolHasFrames && lister.elemPool.current != lister.elemPool.first;
  });
  if (report != nullptr) *report = r;
  return out;
}

int total(const Lists& lists) {
  int n = 0;
  for (const auto& l : lists) n += static_cast<int>(l.size());
  return n;
}

}  // namespace

// Every case lists polygons by number; "a; b" is polygon 0 over points a,
// polygon 1 over points b. For example "0 1 2; 2 3":
//
//   0---1        point 2 lists polygons 0 and 1,
//    \ /         points 0 and 1 polygon 0 only,
//     2---3      point 3 polygon 1 only
TEST(PolyPointLister, ListsEveryPolygonUnderEachOfItsPointsInScanOrder) {
  struct Case {
    const char* name;
    const char* polygons;
    uint32_t points;  // at least; more leaves unused points
    std::vector<uint32_t> unselected;
    Lists expected;
  };
  const Case cases[] = {
      {"shared point", "0 1 2; 2 3", 0, {}, {{0}, {0}, {0, 1}, {1}}},
      {"repeated point", "0 0 1; 1", 0, {}, {{0, 0}, {0, 1}}},
      {"polygon without points", "; 0; ", 0, {}, {{1}}},
      {"unused point", "0; 2", 4, {}, {{0}, {}, {1}, {}}},
      {"scan order kept", "0 1; 1 2; 0 2; 2", 0, {}, {{0, 2}, {0, 1}, {1, 2, 3}}},
      {"unselected listed alike", "0 1; 1 2; 2", 0, {0, 2}, {{0}, {0, 1}, {1, 2}}},
      {"no points at all", "; ", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh = meshFrom(c.polygons, c.points);
    for (uint32_t q : c.unselected) mesh.setSelected(q, false);
    standin::Host host(mesh);
    standin::ActivationReport report;
    const Listed listed = list(host, &report);

    EXPECT_EQ(listed.lists, c.expected);
    EXPECT_TRUE(listed.recordsExist);
    EXPECT_TRUE(listed.tailsEnd);
    EXPECT_FALSE(listed.anyStacked);
    // One slot and one element of its own per listing.
    EXPECT_TRUE(listed.slotsOwn);
    EXPECT_EQ(listed.polySlots, total(c.expected));
    EXPECT_EQ(listed.elements, total(c.expected));
    EXPECT_EQ(listed.polyPoolHasFrames, total(c.expected) > 0);
    EXPECT_EQ(listed.elemPoolHasFrames, total(c.expected) > 0);
    // One pointInfo per point position, and nothing else.
    ASSERT_EQ(report.scans.size(), 3u);
    const standin::CallCounts& during = report.scans[2].during;
    EXPECT_EQ(during.pointInfo, mesh.positionCount());
    EXPECT_EQ(during.polyInfo + during.polyTag + during.polTag, 0u);
    EXPECT_EQ(report.calls.refused, 0u);
  }
}

// Point 3 lies on layer 2, which the scans do not cover, so the indexer
// never writes its buffer; polygon 0 still uses it:
//
//   0---1      layer 1: points 0 1 2, polygon 0 = (0 3 1)
//    \ /       layer 2: point 3, buffer preset to `preset`
//     3   2
TEST(PolyPointLister, PassesOverPointsWhoseBufferHoldsNoIndexBelowTheCount) {
  struct Case {
    uint32_t preset;
    Lists expected;
  };
  const Case cases[] = {
      {3, {{0}, {0}, {}}},            // the point count itself: not an index
      {0xFFFFFFFFu, {{0}, {0}, {}}},  // largest value
      {1000, {{0}, {0}, {}}},
      {1, {{0}, {0, 0}, {}}},  // below the count: read as point 1's index
      {2, {{0}, {0}, {0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "preset " << c.preset);
    standin::Mesh mesh;
    mesh.addPoints(3, 1);
    mesh.addPoint(2);
    mesh.addPolygon({0, 3, 1});
    mesh.presetPointBuffer(3, c.preset);
    standin::Host host(mesh);
    host.setForegroundLayers({1});
    standin::ActivationReport report;
    const Listed listed = list(host, &report);

    EXPECT_EQ(listed.pointCount, 3u);
    EXPECT_EQ(listed.lists, c.expected);
    EXPECT_EQ(listed.elements, total(c.expected));
    ASSERT_EQ(report.scans.size(), 3u);
    EXPECT_EQ(report.scans[2].during.pointInfo, 3u) << c.preset << " every position looked up";
  }
}

// 4097 one-point polygons on point 0 fill the first frame of each pool and
// open a second; the list still runs 0, 1, ..., 4096 through both frames.
TEST(PolyPointLister, ListingPastOneFrameOpensASecondAndKeepsTheFirst) {
  standin::Mesh mesh;
  mesh.addPoint();
  const uint32_t point = 0;
  for (int q = 0; q < 4097; ++q) mesh.addPolygon(&point, 1);
  standin::Host host(mesh);
  const Listed listed = list(host);

  ASSERT_EQ(listed.lists.size(), 1u);
  ASSERT_EQ(listed.lists[0].size(), 4097u);
  for (int q = 0; q < 4097; ++q) ASSERT_EQ(listed.lists[0][q], q);
  EXPECT_EQ(listed.polySlots, 4097);
  EXPECT_EQ(listed.elements, 4097);
  EXPECT_TRUE(listed.secondFrames);
  EXPECT_TRUE(listed.slotsOwn);
}

namespace {

// Writes bytes other than 0 into every scanned polygon's buffer.
EDError dirtyBuffer(void*, const st_EDPolygonInfo* info) {
  const uint32_t dirty = 0xA5A5A5A5u;
  std::memcpy(info->userData, &dirty, sizeof dirty);
  return 0;
}

}  // namespace

// A polygon without points between two others:
//
//   0---1   (polygon 1: no points)   3---4
//    \ /                              \ /
//     2                                5
//
// The pass leaves every scanned polygon's buffer reading 0, whatever it
// held and whether or not the polygon has points to list.
TEST(PolyPointLister, ClearsEveryScannedPolygonsBuffer) {
  standin::Mesh mesh = meshFrom("0 1 2; ; 3 4 5");
  standin::Host host(mesh);
  withEdit(host, [&](st_MeshEditOp* op) {
    op->polyScan(op->state, dirtyBuffer, nullptr, 1);
    PointIndexer indexer;
    op->pointScan(op->state, PointScanFunc, static_cast<PointScanner*>(&indexer), 1);
    PolyPointLister lister(indexer.pointCount, op);
    EXPECT_EQ(op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&lister), 1),
              EDERR_NONE);
  });
  EXPECT_EQ(testsupport::polygonBuffers(host, 3), (std::vector<uint32_t>{0, 0, 0}));
}
