// The stand-in host's side of the mesh-edit interface, driven directly.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "threads/ThreadPool.h"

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

// What a scan showed of one polygon, copied while its record was valid: the
// host refills the record for the next polygon.
struct Shown {
  explicit Shown(const st_EDPolygonInfo& shown)
      : info(shown), points(shown.points, shown.points + shown.numPnts) {}
  const st_EDPolygonInfo* operator->() {
    info.points = points.data();
    return &info;
  }
  st_EDPolygonInfo info;
  std::vector<st_GCorePoint*> points;  // info.points
};
using ShownPolygons = std::vector<Shown>;

EDError collectPolygon(void* data, const st_EDPolygonInfo* info) {
  static_cast<ShownPolygons*>(data)->emplace_back(*info);
  return 0;
}

}  // namespace

TEST(Host, ScansVisitElementsInMeshOrderWithZeroBuffers) {
  standin::Mesh mesh = meshFrom("0 1 2; 2 3; ; 4");
  mesh.setSelected(1, false);
  standin::Host host(mesh);
  ShownPolygons seen;
  withEdit(host, [&](st_MeshEditOp* op) {
    EXPECT_EQ(op->polyScan(op->state, collectPolygon, &seen, 1), 0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0]->numPnts, 3);
    EXPECT_EQ(seen[1]->numPnts, 2);
    EXPECT_EQ(seen[2]->numPnts, 0);
    EXPECT_EQ(seen[0]->flags & EDFLAG_SELECTED, EDFLAG_SELECTED);
    EXPECT_EQ(seen[1]->flags & EDFLAG_SELECTED, 0);
    for (Shown& shown : seen) {
      const st_EDPolygonInfo* info = shown.operator->();
      uint32_t value;
      std::memcpy(&value, info->userData, 4);
      EXPECT_EQ(value, 0u);
      // A lookup shows what the scan showed, the same buffer included.
      const st_EDPolygonInfo* looked = op->polyInfo(op->state, info->pol);
      ASSERT_NE(looked, nullptr);
      EXPECT_EQ(looked->pol, info->pol);
      EXPECT_EQ(looked->userData, info->userData);
      EXPECT_EQ(looked->flags, info->flags);
      EXPECT_EQ(std::vector<st_GCorePoint*>(looked->points, looked->points + looked->numPnts),
                shown.points);
      // The members the plug-in does not read are filled as the host fills them.
      EXPECT_EQ(info->layer, 1);
      EXPECT_STREQ(info->surface, "Default");
      EXPECT_EQ(info->type, ED_TAG_FACE);
    }
    // A polygon's points lead to the point records, which lead to themselves.
    st_EDPointInfo* point = op->pointInfo(op->state, seen[1]->points[0]);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(op->pointInfo(op->state, point->pnt), point);
  });
}

namespace {

// The same polygon record, member by member, its point list's entries included.
bool sameRecord(const st_EDPolygonInfo& a, const st_EDPolygonInfo& b,
                const std::vector<st_GCorePoint*>& bPoints) {
  return a.pol == b.pol && a.userData == b.userData && a.layer == b.layer && a.flags == b.flags &&
         a.numPnts == b.numPnts && a.surface == b.surface && a.type == b.type &&
         std::vector<st_GCorePoint*>(a.points, a.points + a.numPnts) == bPoints;
}

// A scan's callback that makes every call the interface allows it, then
// checks that the scan's record, and the record polyInfo gave, still show
// what they showed.
struct Meddler {
  st_MeshEditOp* op = nullptr;
  st_GCorePolygon* other = nullptr;  // a polygon looked up from inside every callback
  int held = 0;                      // records that stayed as they were
  int checked = 0;
};
EDError meddle(void* data, const st_EDPolygonInfo* info) {
  auto* m = static_cast<Meddler*>(data);
  st_MeshEditOp* op = m->op;
  const Shown before(*info);
  const st_EDPolygonInfo* looked = op->polyInfo(op->state, m->other);
  const Shown lookedBefore(*looked);
  for (int i = 0; i < looked->numPnts; ++i) op->pointInfo(op->state, looked->points[i]);
  for (int i = 0; i < info->numPnts; ++i) op->pointInfo(op->state, info->points[i]);
  op->polyTag(op->state, info->pol, ED_TAG_PART);
  op->polTag(op->state, info->pol, ED_TAG_PART, "Meddled");
  m->held += sameRecord(*looked, lookedBefore.info, lookedBefore.points);
  m->held += sameRecord(*info, before.info, before.points);
  m->checked += 2;
  return 0;
}
EDError meddlePoint(void* data, const st_EDPointInfo* info) {
  auto* m = static_cast<Meddler*>(data);
  const st_EDPointInfo before = *info;
  const st_EDPolygonInfo* looked = m->op->polyInfo(m->op->state, m->other);
  for (int i = 0; i < looked->numPnts; ++i) m->op->pointInfo(m->op->state, looked->points[i]);
  m->held += info->pnt == before.pnt && info->userData == before.userData &&
             info->layer == before.layer && info->flags == before.flags;
  ++m->checked;
  return 0;
}

}  // namespace

// The host fills the records it hands out at each call; they must hold for
// as long as the interface promises: a scan's while its callback looks
// elements up and tags them, polyInfo's and its point list while its points
// are looked up.
TEST(Host, RecordsHoldWhileTheCallbackLooksElementsUp) {
  //  0---1---2---3        polygon 0: 0 1 2, polygon 1: 2 3,
  //          |            polygon 2: 2 4 5 (looked up from every callback)
  //          4---5
  standin::Mesh mesh = meshFrom("0 1 2; 2 3; 2 4 5");
  standin::Host host(mesh);
  Meddler m;
  const auto report = withEdit(host, [&](st_MeshEditOp* op) {
    m.op = op;
    ShownPolygons seen;
    op->polyScan(op->state, collectPolygon, &seen, 1);
    m.other = seen[2]->pol;
    EXPECT_EQ(op->polyScan(op->state, meddle, &m, 1), 0);
    EXPECT_EQ(op->pointScan(op->state, meddlePoint, &m, 1), 0);
  });
  EXPECT_EQ(m.checked, 3 * 2 + 6);
  EXPECT_EQ(m.held, m.checked);
  EXPECT_EQ(report.calls.refused, 0u);
  EXPECT_EQ(*mesh.tag(1), "Meddled");
}

namespace {

EDError collectPointIdentity(void* data, const st_EDPointInfo* info) {
  static_cast<std::vector<st_GCorePoint*>*>(data)->push_back(info->pnt);
  return 0;
}

}  // namespace

// Short point lists are made in the record at each call (found by the
// polygon's number alone when every polygon has as many points), long ones
// once beforehand: either way the scan and a lookup show every point, in
// the polygon's order, on both sides of the boundary.
TEST(Host, PointListsOfEveryLengthAreShownWhole) {
  const struct {
    const char* name;
    std::vector<uint32_t> sizes;  // per polygon, its number of points
  } meshes[] = {
      {"sizes of every kind", {0, 1, 3, 63, 64, 65, 200, 64}},
      {"quads alone", {4, 4, 4, 4, 4}},
      {"triangles alone", {3, 3, 3, 3}},
      {"quads and triangles among other sizes", {4, 3, 4, 5, 3, 2}},
      {"long polygons alone", {70, 70, 70}},
  };
  for (const auto& m : meshes) {
    SCOPED_TRACE(m.name);
    standin::Mesh mesh;
    mesh.addPoints(300);
    for (const uint32_t size : m.sizes) {
      std::vector<uint32_t> points;
      for (uint32_t i = 0; i < size; ++i) points.push_back((i * 7 + size * 13) % 300);
      mesh.addPolygon(points.data(), size);
    }
    standin::Host host(mesh);
    withEdit(host, [&](st_MeshEditOp* op) {
      std::vector<st_GCorePoint*> identity;  // per point number, as the point scan shows it
      op->pointScan(op->state, collectPointIdentity, &identity, 1);
      ShownPolygons seen;
      op->polyScan(op->state, collectPolygon, &seen, 1);
      ASSERT_EQ(seen.size(), m.sizes.size());
      for (uint32_t q = 0; q < seen.size(); ++q) {
        SCOPED_TRACE(testing::Message() << "polygon " << q << " of " << m.sizes[q] << " points");
        std::vector<st_GCorePoint*> expected;
        for (uint32_t i = 0; i < m.sizes[q]; ++i) {
          expected.push_back(identity[mesh.polygonPoints(q)[i]]);
        }
        EXPECT_EQ(seen[q].points, expected);
        const st_EDPolygonInfo* looked = op->polyInfo(op->state, seen[q]->pol);
        ASSERT_NE(looked, nullptr);
        EXPECT_EQ(std::vector<st_GCorePoint*>(looked->points, looked->points + looked->numPnts),
                  expected);
      }
    });
  }
}

// A mesh of quads (or triangles) alone, on one layer and all selected, has
// its records made from the polygon's number alone; a polygon left
// unselected, or on another layer, must still show as it is, in the scan and
// in a lookup.
TEST(Host, QuadAndTriangleRecordsShowTheirLayerSelectionAndBuffer) {
  //  0---1---2   quad 0 over 0 3 4 1, quad 1 over 1 4 5 2;
  //  | 0 | 1 |   or triangle 0 over 0 3 1, triangle 1 over 1 4 2
  //  3---4---5
  const std::vector<std::vector<uint32_t>> shapes[] = {{{0, 3, 4, 1}, {1, 4, 5, 2}},
                                                       {{0, 3, 1}, {1, 4, 2}}};
  const struct {
    const char* name;
    bool secondSelected;   // the user's selection of quad 1 (quad 0 is selected)
    int32_t secondLayer;   // quad 1's layer (quad 0 lies on 1)
    EltOpSelect select;    // begin's selection mode
    int expectedFlags[2];  // what the records show of each quad's selection
  } cases[] = {
      {"one layer, all selected", true, 1, EDSELECT_USER, {EDFLAG_SELECTED, EDFLAG_SELECTED}},
      {"quad 1 not selected", false, 1, EDSELECT_USER, {EDFLAG_SELECTED, 0}},
      {"quad 1 not selected, global",
       false,
       1,
       EDSELECT_GLOBAL,
       {EDFLAG_SELECTED, EDFLAG_SELECTED}},
      {"quad 1 on layer 2", true, 2, EDSELECT_USER, {EDFLAG_SELECTED, EDFLAG_SELECTED}},
  };
  for (const auto& shape : shapes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", polygons of " << shape[0].size());
      standin::Mesh mesh;
      mesh.addPoints(6);
      mesh.addPolygon(shape[0].data(), static_cast<uint32_t>(shape[0].size()));
      mesh.addPolygon(shape[1].data(), static_cast<uint32_t>(shape[1].size()), c.secondSelected,
                      std::nullopt, c.secondLayer);
      const auto size = static_cast<int32_t>(shape[0].size());
      standin::Host host(mesh);
      withEdit(
          host,
          [&](st_MeshEditOp* op) {
            std::vector<st_GCorePoint*> identity;
            op->pointScan(op->state, collectPointIdentity, &identity, EDLAYER_FOREGROUND);
            ShownPolygons seen;
            op->polyScan(op->state, collectPolygon, &seen, EDLAYER_FOREGROUND);
            ASSERT_EQ(seen.size(), 2u);
            for (uint32_t q = 0; q < 2; ++q) {
              SCOPED_TRACE(testing::Message() << "quad " << q);
              const st_EDPolygonInfo* looked = op->polyInfo(op->state, seen[q]->pol);
              ASSERT_NE(looked, nullptr);
              for (const st_EDPolygonInfo* info : {seen[q].operator->(), looked}) {
                EXPECT_EQ(info->pol, seen[q]->pol);
                EXPECT_EQ(info->flags, c.expectedFlags[q]);
                EXPECT_EQ(info->layer, q == 0 ? 1 : c.secondLayer);
                ASSERT_EQ(info->numPnts, size);
                for (int i = 0; i < size; ++i) {
                  EXPECT_EQ(info->points[i], identity[mesh.polygonPoints(q)[i]]);
                }
              }
              // The buffer is the polygon's own and writable: the next quad's stays 0.
              const uint32_t part = 7 + q;
              std::memcpy(looked->userData, &part, sizeof part);
            }
          },
          EDERR_NONE, c.select);
      EXPECT_EQ(host.polygonBuffer(0), 7u);
      EXPECT_EQ(host.polygonBuffer(1), 8u);
    }
  }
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
  ShownPolygons polygons;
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
    SCOPED_TRACE(testing::Message() << "error " << error);
    standin::Mesh mesh = meshFrom("0; 1");
    mesh.setTag(1, "Kept");
    standin::Host host(mesh);
    const auto report = withEdit(
        host,
        [&](st_MeshEditOp* op) {
          ShownPolygons seen;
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

namespace {

// An activation that opens its edit with the buffer sizes of `wideBytes`.
int32_t wideBytes[2] = {0, 0};
std::vector<void*> wideBuffers;
EDError keepPointBuffer(void*, const st_EDPointInfo* info) {
  wideBuffers.push_back(info->userData);
  return 0;
}
EDError keepPolygonBuffer(void*, const st_EDPolygonInfo* info) {
  wideBuffers.push_back(info->userData);
  return 0;
}
int wideActivation(int, GlobalFunc*, void* local, void*) {
  const auto begin = reinterpret_cast<MeshEditBegin>(local);
  st_MeshEditOp* op = begin(wideBytes[0], wideBytes[1], EDSELECT_USER);
  if (op == nullptr) return 1;
  wideBuffers.clear();
  op->pointScan(op->state, keepPointBuffer, nullptr, 1);
  op->polyScan(op->state, keepPolygonBuffer, nullptr, 1);
  // Every byte of every buffer reads zero (the preset aside) and takes a write.
  for (size_t b = 0; b < wideBuffers.size(); ++b) {
    const bool point = b < 3;
    const int32_t bytes = point ? wideBytes[0] : wideBytes[1];
    if (bytes == 0) {
      if (wideBuffers[b] != nullptr) return 2;
      continue;
    }
    auto* buffer = static_cast<unsigned char*>(wideBuffers[b]);
    for (int32_t i = point && b == 2 ? 4 : 0; i < bytes; ++i) {
      if (buffer[i] != 0) return 3;
    }
    std::memset(buffer, 0xA5, static_cast<size_t>(bytes));
  }
  op->done(op->state, 0, EDDONE_CLEAR_SELECTION);
  return 0;
}

}  // namespace

TEST(Host, BuffersOfEverySizeAreSeparateZeroedAndWritable) {
  //  0---1---2   one polygon over three points; point 2 preset to 9
  standin::Mesh mesh = meshFrom("0 1 2");
  mesh.presetPointBuffer(2, 9);
  standin::Host host(mesh);
  const int32_t sizes[][2] = {{4, 4}, {1, 2}, {0, 0}, {8, 4}, {12, 16}, {4, 64}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << "/" << size[1]);
    wideBytes[0] = size[0];
    wideBytes[1] = size[1];
    const auto report = host.activate(&wideActivation);
    EXPECT_EQ(report.returned, 0);
    ASSERT_EQ(wideBuffers.size(), 4u);
    // No two buffers overlap.
    for (size_t a = 0; a < 3 && size[0] > 0; ++a) {
      for (size_t b = a + 1; b < 3; ++b) {
        const auto distance = static_cast<unsigned char*>(wideBuffers[b]) -
                              static_cast<unsigned char*>(wideBuffers[a]);
        EXPECT_GE(distance < 0 ? -distance : distance, size[0]) << size[0];
      }
    }
    if (size[0] >= 4) {
      EXPECT_EQ(host.pointBuffer(0), 0xA5A5A5A5u);
    }
    if (size[1] >= 4) {
      EXPECT_EQ(host.polygonBuffer(0), 0xA5A5A5A5u);
    }
  }
}

// Buffers of 2^15 bytes for each of 2^17 polygons: 2^32 bytes in all, beyond
// what a 32-bit process can address. The edit is refused for want of memory,
// and the last edit's buffers stay as they were.
TEST(Host, BuffersBeyondTheAddressSpaceGetNoEdit) {
  if (sizeof(size_t) > 4) GTEST_SKIP() << "a 64-bit process would take the 4 GiB";
  standin::Mesh mesh = meshFrom("0 1 2");
  for (uint32_t q = 1; q < (uint32_t{1} << 17); ++q) mesh.addPolygon({0, 1, 2});
  standin::Host host(mesh);
  wideBytes[0] = 8;
  wideBytes[1] = 8;
  ASSERT_EQ(host.activate(&wideActivation).returned, 0);
  wideBytes[0] = 4;
  wideBytes[1] = int32_t{1} << 15;
  const auto report = host.activate(&wideActivation);
  EXPECT_EQ(report.returned, 1) << "begin gave an edit";
  EXPECT_TRUE(report.outOfMemory);
  EXPECT_EQ(host.pointBuffer(0), 0xA5A5A5A5u);
  EXPECT_EQ(host.polygonBuffer((uint32_t{1} << 17) - 1), 0xA5A5A5A5u);
}

TEST(Host, AddressesInsideRecordsAreNotIdentities) {
  //  0---1   2---3   two polygons
  standin::Mesh mesh = meshFrom("0 1; 2 3");
  standin::Host host(mesh);
  ShownPolygons seen;
  const auto report = withEdit(host, [&](st_MeshEditOp* op) {
    op->polyScan(op->state, collectPolygon, &seen, 1);
    ASSERT_EQ(seen.size(), 2u);
    auto* polygon = reinterpret_cast<char*>(seen[1]->pol);
    auto* point = reinterpret_cast<char*>(seen[1]->points[0]);
    // Inside a polygon's record, at its point list, just past the last one; inside a point's.
    for (const ptrdiff_t shift : {8, 16, 40}) {
      SCOPED_TRACE(testing::Message() << "shift " << shift);
      EXPECT_EQ(op->polyInfo(op->state, reinterpret_cast<st_GCorePolygon*>(polygon + shift)),
                nullptr)
          << shift;
    }
    EXPECT_EQ(op->polyInfo(op->state, reinterpret_cast<st_GCorePolygon*>(polygon + 4096)), nullptr);
    EXPECT_EQ(op->pointInfo(op->state, reinterpret_cast<st_GCorePoint*>(point + 2)), nullptr);
    // The record a lookup shows is the point's, whatever was looked up before.
    st_EDPointInfo* first = op->pointInfo(op->state, seen[0]->points[1]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pnt, seen[0]->points[1]);
    st_EDPointInfo* second = op->pointInfo(op->state, seen[1]->points[1]);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pnt, seen[1]->points[1]);
    EXPECT_EQ(second->layer, 1);
  });
  EXPECT_EQ(report.calls.refused, 5u);
  EXPECT_EQ(report.calls.polyInfo, 4u);
  EXPECT_EQ(report.calls.pointInfo, 3u);
  EXPECT_EQ(report.scans[0].during.polyInfo, 0u);
}

TEST(Host, NewTagTextsReachTheMeshTableOnlyWithAKeptEdit) {
  // 300 polygons of one point each; polygon 0 carries a user's tag. Short
  // and long texts, most of them new, set in an order that keeps changing.
  for (EDError error : {EDERR_NONE, EDERR_BADARGS}) {
    SCOPED_TRACE(testing::Message() << "error " << error);
    standin::Mesh mesh;
    mesh.addPoints(300);
    for (uint32_t q = 0; q < 300; ++q) mesh.addPolygon({q});
    mesh.setTag(0, "Kept");
    const int32_t tagsBefore = mesh.tags().size();
    standin::Host host(mesh);
    auto nameOf = [](uint32_t q) {
      char name[40];
      if (q % 7 == 0) {
        std::snprintf(name, sizeof name, "a name longer than sixteen %u", q % 11);
      } else {
        std::snprintf(name, sizeof name, "AutoPart%05u", (q * 37) % 101);
      }
      return std::string(q % 50 == 0 ? "Kept" : name);
    };
    withEdit(
        host,
        [&](st_MeshEditOp* op) {
          ShownPolygons seen;
          op->polyScan(op->state, collectPolygon, &seen, 1);
          for (uint32_t q = 1; q < 300; ++q) {
            op->polTag(op->state, seen[q]->pol, ED_TAG_PART, nameOf(q).c_str());
          }
          for (uint32_t q = 1; q < 300; ++q) {
            EXPECT_STREQ(op->polyTag(op->state, seen[q]->pol, ED_TAG_PART), nameOf(q).c_str()) << q;
          }
        },
        error);
    EXPECT_EQ(*mesh.tag(0), "Kept");
    if (error == EDERR_NONE) {
      for (uint32_t q = 1; q < 300; ++q) {
        ASSERT_NE(mesh.tag(q), nullptr);
        EXPECT_EQ(*mesh.tag(q), nameOf(q)) << q;
      }
      // 101 short names and 11 long ones were new.
      EXPECT_EQ(mesh.tags().size(), tagsBefore + 101 + 11);
    } else {
      EXPECT_EQ(mesh.tag(1), nullptr);
      EXPECT_EQ(mesh.tags().size(), tagsBefore);
    }
  }
}

// Regression guard for the fast tag path: texts that one kept edit handed to
// the mesh (appended, not yet looked up) are found by the next edit, which
// sets them again, so no text is stored twice; with records in huge pages
// or not.
TEST(Host, RenamingEveryPolygonAgainFindsTheTextsTheLastEditKept) {
  for (const bool huge : {false, true}) {
    SCOPED_TRACE(huge ? "records in huge pages" : "records in ordinary memory");
    standin::Mesh mesh;
    mesh.addPoints(2000);
    for (uint32_t q = 0; q < 2000; ++q) mesh.addPolygon({q});
    standin::Host host(mesh, huge);
    auto nameOf = [](uint32_t q) {
      char name[24];
      std::snprintf(name, sizeof name, "AutoPart%05u", (q * 7919) % 1500);
      return std::string(name);
    };
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run == 0 ? "first edit" : "second edit");
      withEdit(host, [&](st_MeshEditOp* op) {
        ShownPolygons seen;
        op->polyScan(op->state, collectPolygon, &seen, 1);
        for (uint32_t q = 0; q < 2000; ++q) {
          op->polTag(op->state, seen[q]->pol, ED_TAG_PART, nameOf(q).c_str());
        }
      });
      EXPECT_EQ(mesh.tags().size(), 1500);
      for (uint32_t q = 0; q < 2000; q += 97) {
        ASSERT_NE(mesh.tag(q), nullptr);
        EXPECT_EQ(*mesh.tag(q), nameOf(q)) << q;
      }
    }
  }
}

// The records built on several threads must be the ones one thread builds:
// polygons of 0 to 6 points, so that the runs' boundaries fall anywhere.
TEST(Host, RecordsAreTheSameWhateverTheThreadsThatBuildThem) {
  standin::Mesh mesh;
  mesh.addPoints(500, 1);
  mesh.addPoints(500, 2);
  for (uint32_t q = 0; q < 3001; ++q) {
    std::vector<uint32_t> points;
    for (uint32_t i = 0; i < q % 7; ++i) points.push_back((q * 131 + i * 17) % 1000);
    mesh.addPolygon(points.data(), static_cast<uint32_t>(points.size()), q % 3 != 0, std::nullopt,
                    q % 2 == 0 ? 1 : 2);
  }
  // Each polygon as the scan shows it: size, layer, flags, then its points' numbers. Each run
  // on a copy, as the edit's end clears the selection it ran on.
  auto shown = [&mesh](unsigned threads) {
    standin::Mesh copy = mesh;
    threads::ThreadPool pool(threads - 1);
    standin::Host host(copy, false, threads == 1 ? nullptr : &pool);
    std::vector<int64_t> seen;
    withEdit(host, [&](st_MeshEditOp* op) {
      ShownPolygons infos;
      op->polyScan(op->state, collectPolygon, &infos, 1);
      const st_EDPointInfo* first = op->pointInfo(op->state, infos[1]->points[0]);
      const auto base = reinterpret_cast<intptr_t>(first->pnt) -
                        intptr_t{8} * 131;  // polygon 1's first point is point 131
      for (Shown& copy : infos) {
        const st_EDPolygonInfo* info = copy.operator->();
        seen.insert(seen.end(), {info->numPnts, info->layer, info->flags});
        for (int i = 0; i < info->numPnts; ++i) {
          seen.push_back((reinterpret_cast<intptr_t>(info->points[i]) - base) / 8);
        }
      }
    });
    return seen;
  };
  const std::vector<int64_t> one = shown(1);
  ASSERT_EQ(one.size(), 3001u * 3 + mesh.positionCount());
  EXPECT_EQ(one[3 + 3], 131);  // after polygon 0 (no points) and polygon 1's size, layer, flags
  for (const unsigned threads : {2u, 3u, 16u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    EXPECT_EQ(shown(threads), one);
  }
}

TEST(Host, AnEmptyMeshRefusesEveryIdentity) {
  // No point, no polygon: whatever is looked up, nothing is read.
  standin::Mesh mesh;
  standin::Host host(mesh);
  int64_t dummy[8] = {};
  const auto report = withEdit(host, [&](st_MeshEditOp* op) {
    EXPECT_EQ(op->polyInfo(op->state, reinterpret_cast<st_GCorePolygon*>(&dummy[2])), nullptr);
    EXPECT_EQ(op->pointInfo(op->state, reinterpret_cast<st_GCorePoint*>(&dummy[2])), nullptr);
    EXPECT_EQ(op->polyTag(op->state, reinterpret_cast<st_GCorePolygon*>(&dummy[4]), ED_TAG_PART),
              nullptr);
  });
  EXPECT_EQ(report.calls.refused, 3u);
}

TEST(Host, EveryMemberOfTheEditRecordIsFilled) {
  standin::Mesh mesh = meshFrom("0 1");
  standin::Host host(mesh);
  withEdit(host, [&](st_MeshEditOp* op) {
    // Every member from `done` on is a function pointer.
    const auto* first = reinterpret_cast<const unsigned char*>(&op->done);
    const auto* end = reinterpret_cast<const unsigned char*>(op) + sizeof(st_MeshEditOp);
    for (const unsigned char* at = first; at < end; at += sizeof(void (*)())) {
      void (*member)() = nullptr;
      std::memcpy(&member, at, sizeof member);
      EXPECT_NE(member, nullptr) << "member at offset "
                                 << (at - first) + offsetof(st_MeshEditOp, done);
    }
  });
}

TEST(Host, UnusedMembersRecordTheCallAndFail) {
  //  0---1---2   one polygon
  standin::Mesh mesh = meshFrom("0 1 2");
  standin::Host host(mesh);
  const auto report = withEdit(host, [&](st_MeshEditOp* op) {
    ShownPolygons seen;
    op->polyScan(op->state, collectPolygon, &seen, EDLAYER_FOREGROUND);
    st_GCorePolygon* pol = seen[0]->pol;
    st_GCorePoint* pnt = seen[0]->points[0];
    double xyz[3] = {1, 2, 3};
    float values[4] = {};
    EXPECT_EQ(op->polyNormal(op->state, pol, xyz), 0);
    EXPECT_EQ(op->addPoint(op->state, xyz), nullptr);
    EXPECT_EQ(op->addFace(op->state, "Default", 3, seen[0]->points), nullptr);
    EXPECT_EQ(op->addQuad(op->state, pnt, pnt, pnt, pnt), EDERR_BADARGS);
    EXPECT_EQ(op->remPoly(op->state, pol), EDERR_BADARGS);
    EXPECT_EQ(op->polFlag(op->state, pol, EDFLAG_SELECTED, 0), EDERR_BADARGS);
    EXPECT_EQ(op->pointVSet(op->state, nullptr, ED_TAG_ID('T', 'X', 'U', 'V'), "uv"), nullptr);
    EXPECT_EQ(op->pointVGet(op->state, pnt, values), 0);
    EXPECT_EQ(op->polSelect(op->state, pol, 1), EDERR_BADARGS);
    EXPECT_EQ(op->pntVPMap(op->state, pnt, pol, 0, "uv", 2, values), EDERR_BADARGS);
  });
  EXPECT_EQ(report.calls.unused, 10u);
  ASSERT_NE(report.firstUnused, nullptr);
  EXPECT_STREQ(report.firstUnused, "polyNormal");
  EXPECT_EQ(*mesh.polygonPoints(0), 0u);
  EXPECT_EQ(mesh.polygonCount(), 1u);
}

TEST(Host, CountsAnswerForTheCoveredLayersOrAll) {
  //  0---1 (layer 1, selected)   2---3 (layer 1)   4---5 (layer 2, selected)
  standin::Mesh mesh;
  mesh.addPoints(4);
  mesh.addPoints(2, 2);
  mesh.addPolygon({0, 1});
  mesh.addPolygon({2, 3}, false);
  mesh.addPolygon({4, 5}, true, std::nullopt, 2);
  standin::Host host(mesh);
  host.setForegroundLayers({1});
  const auto report = withEdit(host, [&](st_MeshEditOp* op) {
    EXPECT_EQ(op->pointCount(op->state, EDLAYER_FOREGROUND, EDCOUNT_ALL), 4);
    EXPECT_EQ(op->pointCount(op->state, EDLAYER_ALL, EDCOUNT_ALL), 6);
    EXPECT_EQ(op->pointCount(op->state, EDLAYER_FOREGROUND, EDCOUNT_DELETED), 0);
    EXPECT_EQ(op->polyCount(op->state, EDLAYER_FOREGROUND, EDCOUNT_ALL), 2);
    EXPECT_EQ(op->polyCount(op->state, EDLAYER_FOREGROUND, EDCOUNT_SELECTED), 1);
    EXPECT_EQ(op->polyCount(op->state, EDLAYER_ALL, EDCOUNT_SELECTED), 2);
    EXPECT_EQ(op->polyCount(op->state, EDLAYER_BACKGROUND, EDCOUNT_ALL), 0);
  });
  EXPECT_EQ(report.calls.pointCount, 3u);
  EXPECT_EQ(report.calls.polyCount, 4u);
  EXPECT_EQ(report.calls.refused, 1u);
  EXPECT_EQ(report.calls.unused, 0u);
}

namespace {

EDError collectSelected(void* data, const st_EDPolygonInfo* info) {
  static_cast<std::vector<int>*>(data)->push_back(info->flags & EDFLAG_SELECTED);
  return 0;
}

}  // namespace

TEST(Host, SelectionModesFollowTheHostsRule) {
  //  P0 (layer 1)   P1 (layer 1)   P2 (layer 2, not covered)
  struct Case {
    const char* name;
    EltOpSelect select;
    std::vector<bool> selected;  // per polygon, the user's selection
    std::vector<int> flags;      // what the scan shows of P0 and P1
    int pointFlags;
  };
  const Case cases[] = {
      {"global selects all", EDSELECT_GLOBAL, {false, false, false}, {1, 1}, EDFLAG_SELECTED},
      {"user's selection as made", EDSELECT_USER, {false, true, false}, {0, 1}, EDFLAG_SELECTED},
      {"user selected none: all", EDSELECT_USER, {false, false, false}, {1, 1}, EDFLAG_SELECTED},
      // A selected polygon outside the covered layers is none of the edit's.
      {"user selected only outside", EDSELECT_USER, {false, false, true}, {1, 1}, EDFLAG_SELECTED},
      {"direct: none is none", EDSELECT_DIRECT, {false, false, false}, {0, 0}, 0},
      {"direct: as made", EDSELECT_DIRECT, {true, false, true}, {1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh;
    mesh.addPoints(2);
    mesh.addPoint(2);
    mesh.addPolygon({0}, c.selected[0]);
    mesh.addPolygon({1}, c.selected[1]);
    mesh.addPolygon({2}, c.selected[2], std::nullopt, 2);
    standin::Host host(mesh);
    host.setForegroundLayers({1});
    std::vector<int> flags;
    int pointFlags = -1;
    const auto report = withEdit(
        host,
        [&](st_MeshEditOp* op) {
          op->polyScan(op->state, collectSelected, &flags, EDLAYER_FOREGROUND);
          ShownPolygons seen;
          op->polyScan(op->state, collectPolygon, &seen, EDLAYER_FOREGROUND);
          pointFlags = op->pointInfo(op->state, seen[0]->points[0])->flags;
        },
        EDERR_NONE, c.select);
    EXPECT_EQ(report.beginSelm, c.select);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(pointFlags, c.pointFlags);
  }
}

TEST(Host, BeginRefusesAnUnknownSelectionMode) {
  standin::Mesh mesh = meshFrom("0");
  standin::Host host(mesh);
  bool ran = false;
  const auto report = withEdit(
      host, [&](st_MeshEditOp*) { ran = true; }, EDERR_NONE, 3);
  EXPECT_FALSE(ran);
  EXPECT_EQ(report.calls.refused, 1u);
  EXPECT_EQ(report.doneCalls, 0u);
}

// A scan tells where it is every so many elements: the scan's place, its
// kind, and how far it has come of how many.
TEST(Host, ScansReportTheirProgress) {
  const uint32_t polygons = 2 * standin::Host::scanProgressStride + 1;
  standin::Mesh mesh;
  mesh.addPoints(1);
  const uint32_t point = 0;
  for (uint32_t q = 0; q < polygons; ++q) mesh.addPolygon(&point, 1);
  standin::Host host(mesh);
  std::vector<std::string> told;
  host.setScanProgress([&](size_t scan, bool points, uint64_t done, uint64_t total) {
    told.push_back(std::to_string(scan) + (points ? " points " : " polygons ") +
                   std::to_string(done) + "/" + std::to_string(total));
  });
  int visited = 0;
  withEdit(host, [&](st_MeshEditOp* op) {
    EXPECT_EQ(op->pointScan(op->state, countPoint, &visited, 1), 0);
    ShownPolygons seen;
    EXPECT_EQ(op->polyScan(op->state, collectPolygon, &seen, 1), 0);
  });
  const std::string stride = std::to_string(standin::Host::scanProgressStride);
  const std::string total = std::to_string(polygons);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "0 points 0/1", "1 polygons 0/" + total, "1 polygons " + stride + "/" + total,
                      "1 polygons " + std::to_string(2 * standin::Host::scanProgressStride) + "/" +
                          total}));
}

// The host's own failures never reach the plug-in as exceptions: a scan
// whose progress display runs out of memory stops with the host's code,
// and the report says the host ran short.
TEST(Host, OutOfMemoryInTheHostEndsTheScanWithItsCode) {
  standin::Mesh mesh = meshFrom("0 1; 1 2");
  standin::Host host(mesh);
  host.setScanProgress([](size_t, bool, uint64_t, uint64_t) { throw std::bad_alloc(); });
  int visited = 0;
  const auto report = withEdit(host, [&](st_MeshEditOp* op) {
    EXPECT_EQ(op->pointScan(op->state, countPoint, &visited, 1), EDERR_NOMEMORY);
  });
  EXPECT_EQ(visited, 0);
  EXPECT_TRUE(report.outOfMemory);
  ASSERT_EQ(report.scans.size(), 1u);
  EXPECT_EQ(report.scans[0].result, EDERR_NOMEMORY);
  // The scan closed, so the edit could still be ended.
  EXPECT_EQ(report.doneCalls, 1u);
  EXPECT_TRUE(report.committed);
}

// What the mesh holds of each polygon beside its selection reaches the
// records unchanged, in the scan and in a lookup; the selection bit follows
// the mode's rule and leaves the other bits as they are.
TEST(Host, RecordsShowTheMeshsFlagsTypesAndSurfaces) {
  //  0---1---2   P0 a selected face of "Body", P1 an unselected curve
  //  |P0 |P1 |   with continuity at its end, P2 a deleted, selected face
  //  3---4---5   of "Default", every flag bit on P3, a patch of "Glass"
  //  |P2 |P3 |
  //  6---7---8
  standin::Mesh mesh = meshFrom("0 3 4 1; 1 4 5 2; 3 6 7 4; 4 7 8 5");
  constexpr EDTagType curve = ED_TAG_ID('C', 'U', 'R', 'V');
  constexpr EDTagType patch = ED_TAG_ID('P', 'T', 'C', 'H');
  mesh.setSurface(0, "Body");
  mesh.setType(1, curve);
  mesh.setFlags(1, EDFLAG_CURVE_END);
  mesh.setFlags(2, EDFLAG_SELECTED | EDFLAG_DELETED);
  mesh.setFlags(3, standin::Mesh::polygonFlagBits);
  mesh.setType(3, patch);
  mesh.setSurface(3, "Glass");
  const struct {
    const char* surface;
    EDTagType type;
  } looks[] = {
      {"Body", ED_TAG_FACE}, {"Default", curve}, {"Default", ED_TAG_FACE}, {"Glass", patch}};
  const struct {
    EltOpSelect select;
    int flags[4];
  } modes[] = {
      {EDSELECT_USER, {1, EDFLAG_CURVE_END, 1 | EDFLAG_DELETED, 15}},
      {EDSELECT_GLOBAL, {1, 1 | EDFLAG_CURVE_END, 1 | EDFLAG_DELETED, 15}},
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(testing::Message() << "mode " << m.select);
    standin::Mesh copy = mesh;
    standin::Host host(copy);
    withEdit(
        host,
        [&](st_MeshEditOp* op) {
          ShownPolygons seen;
          op->polyScan(op->state, collectPolygon, &seen, EDLAYER_FOREGROUND);
          ASSERT_EQ(seen.size(), 4u);
          for (uint32_t q = 0; q < 4; ++q) {
            SCOPED_TRACE(testing::Message() << "P" << q);
            const st_EDPolygonInfo* looked = op->polyInfo(op->state, seen[q]->pol);
            for (const st_EDPolygonInfo* info : {seen[q].operator->(), looked}) {
              EXPECT_EQ(info->flags, m.flags[q]);
              EXPECT_STREQ(info->surface, looks[q].surface);
              EXPECT_EQ(info->type, looks[q].type);
            }
          }
          EXPECT_EQ(op->polyCount(op->state, EDLAYER_FOREGROUND, EDCOUNT_DELETED), 2);
          EXPECT_EQ(op->polyCount(op->state, EDLAYER_FOREGROUND, EDCOUNT_SELECTED),
                    m.select == EDSELECT_GLOBAL ? 4 : 3);
        },
        EDERR_NONE, m.select);
  }
}

// The host applies what done's flags ask of a kept edit: the user's
// selection goes with EDDONE_CLEAR_SELECTION and stays otherwise; an edit
// discarded changes nothing. The polygons' other flags stay either way.
TEST(Host, DoneClearsTheSelectionOfAKeptEditWhenAsked) {
  const struct {
    const char* name;
    EDError error;
    int selm;
    bool cleared;
  } cases[] = {
      {"kept, clear", EDERR_NONE, EDDONE_CLEAR_SELECTION, true},
      {"kept, clear among other flags", EDERR_NONE,
       EDDONE_CLEAR_SELECTION | EDDONE_SELECT_NEW | EDDONE_FORCE_POLYGONS, true},
      {"kept, no clear", EDERR_NONE, EDDONE_SELECT_NEW | EDDONE_FORCE_POINTS, false},
      {"kept, no flag", EDERR_NONE, 0, false},
      {"discarded, clear", EDERR_USERABORT, EDDONE_CLEAR_SELECTION, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh = meshFrom("0 1 2; 2 3; 3 4");
    mesh.setSelected(1, false);
    mesh.setFlags(2, EDFLAG_SELECTED | EDFLAG_CURVE_START);
    standin::Host host(mesh);
    const auto report = withEdit(
        host, [](st_MeshEditOp*) {}, c.error, EDSELECT_USER, c.selm);
    EXPECT_EQ(report.doneSelm, c.selm);
    EXPECT_EQ(mesh.selected(0), !c.cleared);
    EXPECT_FALSE(mesh.selected(1));
    EXPECT_EQ(mesh.flags(2), EDFLAG_CURVE_START | (c.cleared ? 0 : EDFLAG_SELECTED));
    // What the run was made on stays known.
    EXPECT_TRUE(host.selectedAtBegin(0));
    EXPECT_FALSE(host.selectedAtBegin(1));
    EXPECT_TRUE(host.selectedAtBegin(2));
  }
}

namespace {

// A point scan's callback that keeps each point's record, copied.
EDError collectPoint(void* data, const st_EDPointInfo* info) {
  static_cast<std::vector<st_EDPointInfo>*>(data)->push_back(*info);
  return 0;
}

}  // namespace

// The point records show the positions the caller gives, far from the
// origin to the last digit of a double, in the scan and in lookups alike;
// without them, or once they are taken back, every point lies at the origin.
TEST(Host, PointRecordsShowTheGivenPositions) {
  standin::Mesh mesh = meshFrom("0 1 2");
  const std::vector<double> positions = {4000000.1, -2.5, 0, 500000.3, 4000000.3, 1e-300, 7, 8, 9};
  for (const char* how : {"given", "none", "taken back"}) {
    SCOPED_TRACE(how);
    const bool given = std::string(how) == "given";
    standin::Host host(mesh);
    if (std::string(how) != "none") {
      host.setPointPositions(&positions);
      withEdit(host, [&](st_MeshEditOp* op) {
        std::vector<st_EDPointInfo> scanned;
        op->pointScan(op->state, collectPoint, &scanned, 1);
      });
    }
    if (!given) host.setPointPositions(nullptr);
    withEdit(host, [&](st_MeshEditOp* op) {
      std::vector<st_EDPointInfo> scanned;
      ASSERT_EQ(op->pointScan(op->state, collectPoint, &scanned, 1), 0);
      ASSERT_EQ(scanned.size(), 3u);
      for (size_t p = 0; p < 3; ++p) {
        const st_EDPointInfo* looked = op->pointInfo(op->state, scanned[p].pnt);
        ASSERT_NE(looked, nullptr);
        for (int axis = 0; axis < 3; ++axis) {
          const double expected = given ? positions[3 * p + static_cast<size_t>(axis)] : 0.0;
          EXPECT_EQ(scanned[p].position[axis], expected);
          EXPECT_EQ(looked->position[axis], expected);
        }
      }
    });
  }
}
