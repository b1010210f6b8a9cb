// The assignment pass: the explicit stack, the part numbers it floods into
// the polygon buffers, and the host calls it makes.
#include "detection/PolyPartAssigner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "detection/PointIndexer.h"
#include "detection/ScanFuncs.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::meshFrom;
using testsupport::withEdit;

// What the assigner left, read before it and the lister go.
struct Assigned {
  uint32_t partCount = 0;
  uint32_t stackTop = 0;
  uint32_t stackCapacity = 0;
  bool hasStack = false;
  std::vector<bool> stacked;  // per point index
};

// Numbers the points (scan 0), lists (scan 1) and assigns (scan 2) in one edit.
Assigned assign(standin::Host& host, standin::ActivationReport* report = nullptr) {
  Assigned out;
  const standin::ActivationReport r = withEdit(host, [&](st_MeshEditOp* op) {
    PointIndexer indexer;
    op->pointScan(op->state, PointScanFunc, static_cast<PointScanner*>(&indexer), 1);
    PolyPointLister lister(indexer.pointCount, op);
    op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&lister), 1);
    PolyPartAssigner assigner(&lister);
    EXPECT_EQ(assigner.op, op);
    op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&assigner), 1);
    out.partCount = assigner.partCount;
    out.stackTop = assigner.stackTop;
    out.stackCapacity = assigner.stackCapacity;
    out.hasStack = assigner.stack != nullptr;
    for (uint32_t p = 0; p < lister.pointCount; ++p) {
      out.stacked.push_back(lister.pointInfos[p].stacked);
    }
  });
  if (report != nullptr) *report = r;
  return out;
}

std::vector<uint32_t> entries(const PolyPartAssigner& assigner) {
  return std::vector<uint32_t>(assigner.stack, assigner.stack + assigner.stackTop);
}

}  // namespace

// A lister of 600 points and no host: 256 indices fill the first array, then
// one more push arrives.
//
//   stack: [0 1 2 ... 255] (full)  + push(x)
TEST(PolyPartAssigner, FullStackDoublesBeforeTheStackedTestAndKeepsItsOrder) {
  struct Case {
    const char* name;
    uint32_t pushed;
    uint32_t capacity;  // after the push
    uint32_t top;
  };
  const Case cases[] = {
      {"new index", 256, 512, 257},
      {"index already stacked", 5, 512, 256},
      {"last stacked index", 255, 512, 256},
      {"index not below the point count", 600, 256, 256},
      {"largest index", 0xFFFFFFFFu, 256, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolyPointLister lister(600, nullptr);
    PolyPartAssigner assigner(&lister);
    // Out-of-range indices make no array at all.
    assigner.putStack(600);
    EXPECT_EQ(assigner.stack, nullptr);
    EXPECT_EQ(assigner.stackCapacity, 0u);
    for (uint32_t p = 0; p < 256; ++p) assigner.putStack(p);
    ASSERT_EQ(assigner.stackCapacity, 256u) << c.name << ": the first array holds 256";
    ASSERT_EQ(assigner.stackTop, 256u);

    assigner.putStack(c.pushed);
    EXPECT_EQ(assigner.stackCapacity, c.capacity);
    EXPECT_EQ(assigner.stackTop, c.top);
    std::vector<uint32_t> expected;
    for (uint32_t p = 0; p < c.top; ++p) expected.push_back(p);
    EXPECT_EQ(entries(assigner), expected);
    for (uint32_t p = 0; p < 600; ++p) {
      EXPECT_EQ(lister.pointInfos[p].stacked, p < c.top) << c.name << " point " << p;
    }
  }
}

TEST(PolyPartAssigner, EachIndexGoesOnTheStackOnceAndTheArrayOnlyGrows) {
  PolyPointLister lister(2000, nullptr);
  PolyPartAssigner assigner(&lister);
  for (uint32_t round = 0; round < 2; ++round) {
    for (uint32_t p = 0; p < 1500; ++p) assigner.putStack(p);
  }
  EXPECT_EQ(assigner.stackTop, 1500u);
  EXPECT_EQ(assigner.stackCapacity, 2048u);
  // Emptied by popping, the stack keeps its array; pushes then reuse it.
  assigner.stackTop = 0;
  assigner.putStack(1999);
  EXPECT_EQ(assigner.stackCapacity, 2048u);
  EXPECT_EQ(entries(assigner), std::vector<uint32_t>{1999});
}

// Parts, buffers and the assigner's host calls for small meshes. polyInfo:
// one per part's first polygon plus one per element of each processed
// point's list; pointInfo: one per point position of every numbered polygon.
//
//   "0 1 2; 2 3"     0---1         "0; 1; 0 1"   0 . 1      "0 0 1"   0==1
//                     \ /                         \ /
//                      2---3                       P2
TEST(PolyPartAssigner, FloodsEachPartAndCallsTheHostAsPromised) {
  struct Case {
    const char* name;
    const char* polygons;
    std::vector<uint32_t> parts;  // per polygon
    uint64_t polyInfo;
    uint64_t pointInfo;
    std::vector<bool> stacked;  // per point index
  };
  const Case cases[] = {
      {"shared point", "0 1 2; 2 3", {1, 1}, 1 + 5, 5, {true, true, true, true}},
      {"joined by a later polygon", "0; 1; 0 1", {1, 1, 1}, 1 + 4, 4, {true, true}},
      {"repeated point pushed once", "0 0 1", {1}, 1 + 3, 3, {true, true}},
      {"disjoint parts in scan order",
       "0 1; 2; 1 3; 4 2",
       {1, 2, 1, 2},
       2 + 7,
       7,
       {true, true, true, true, true}},
      {"polygons without points", "; 0; ", {1, 2, 3}, 3 + 1, 1, {true}},
      {"no point at all", "; ", {1, 2}, 2, 0, {}},
      {"no polygon", "", {}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh = meshFrom(c.polygons);
    standin::Host host(mesh);
    standin::ActivationReport report;
    const Assigned assigned = assign(host, &report);

    EXPECT_EQ(testsupport::polygonBuffers(host, mesh.polygonCount()), c.parts);
    uint32_t highest = 0;
    for (uint32_t part : c.parts) highest = part > highest ? part : highest;
    EXPECT_EQ(assigned.partCount, highest);
    EXPECT_EQ(assigned.stackTop, 0u);
    EXPECT_EQ(assigned.stacked, c.stacked);
    // Nothing to push, no array.
    EXPECT_EQ(assigned.hasStack, mesh.positionCount() > 0);
    EXPECT_EQ(assigned.stackCapacity, mesh.positionCount() > 0 ? 256u : 0u);
    ASSERT_EQ(report.scans.size(), 3u);
    const standin::CallCounts& during = report.scans[2].during;
    EXPECT_EQ(during.polyInfo, c.polyInfo);
    EXPECT_EQ(during.pointInfo, c.pointInfo);
    EXPECT_EQ(during.polyTag + during.polTag, 0u);
    EXPECT_EQ(report.calls.refused, 0u);
  }
}

// Parts far deeper than any call stack would hold if the flood recursed:
//
//   chain:  P0=(0 1)  P1=(1 2)  P2=(2 3) ... one part a million polygons long
//   fan:    P0=(0 1 2 ... n-1), then Pi=(i-1) for each point: n pushes at once
TEST(PolyPartAssigner, DeepPartsAreNumberedWithoutRecursion) {
  struct Case {
    const char* name;
    bool fan;
    uint32_t size;
    uint32_t capacity;  // of the stack afterwards
  };
  const Case cases[] = {
      {"chain of a million polygons", false, 1000000, 256},
      {"fan over 300000 points", true, 300000, 524288},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh;
    if (c.fan) {
      mesh.reserve(c.size, c.size + 1, 2 * uint64_t{c.size});
      mesh.addPoints(c.size);
      std::vector<uint32_t> all(c.size);
      for (uint32_t p = 0; p < c.size; ++p) all[p] = p;
      mesh.addPolygon(all.data(), c.size);
      for (uint32_t p = 0; p < c.size; ++p) mesh.addPolygon(&p, 1);
    } else {
      mesh.reserve(c.size + 1, c.size, 2 * uint64_t{c.size});
      mesh.addPoints(c.size + 1);
      for (uint32_t q = 0; q < c.size; ++q) {
        const uint32_t points[2] = {q, q + 1};
        mesh.addPolygon(points, 2);
      }
    }
    standin::Host host(mesh);
    const Assigned assigned = assign(host);

    EXPECT_EQ(assigned.partCount, 1u);
    EXPECT_EQ(assigned.stackCapacity, c.capacity);
    uint32_t wrong = 0;
    for (uint32_t q = 0; q < mesh.polygonCount(); ++q) wrong += host.polygonBuffer(q) != 1;
    EXPECT_EQ(wrong, 0u);
  }
}
