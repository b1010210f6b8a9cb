// The records an edit shows: the scan's and the lookup's, whatever fast path
// makes them, against the plain path's, and the plain path against the mesh.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "standin/EditElements.h"
#include "standin/LayerCoverage.h"
#include "tests/support/TestSupport.h"

namespace {

// A polygon record and its point list, copied while the record was valid.
struct Copied {
  explicit Copied(const st_EDPolygonInfo& info)
      : info(info), points(info.points, info.points + info.numPnts) {}
  st_EDPolygonInfo info;
  std::vector<st_GCorePoint*> points;
};

// Every member the same, the point list's entries and the surface's text included.
void expectSame(const Copied& shown, const Copied& plain) {
  EXPECT_EQ(shown.info.pol, plain.info.pol);
  EXPECT_EQ(shown.info.userData, plain.info.userData);
  EXPECT_EQ(shown.info.layer, plain.info.layer);
  EXPECT_EQ(shown.info.flags, plain.info.flags);
  EXPECT_EQ(shown.info.numPnts, plain.info.numPnts);
  EXPECT_EQ(shown.points, plain.points);
  EXPECT_STREQ(shown.info.surface, plain.info.surface);
  EXPECT_EQ(shown.info.type, plain.info.type);
}

// The plain record says what the mesh and the edit's rule say.
void expectAsTheMeshSays(standin::EditElements& elements, const standin::Mesh& mesh,
                         uint32_t polygon, const Copied& plain, bool selected, int bytes) {
  uint32_t number = 0;
  EXPECT_TRUE(elements.polygonNumber(plain.info.pol, &number));
  EXPECT_EQ(number, polygon);
  EXPECT_EQ(plain.info.userData == nullptr, bytes == 0);
  EXPECT_EQ(plain.info.layer, mesh.polygonLayer(polygon));
  EXPECT_EQ(plain.info.flags,
            (mesh.flags(polygon) & ~EDFLAG_SELECTED) | (selected ? EDFLAG_SELECTED : 0));
  EXPECT_EQ(plain.info.surface, mesh.surface(polygon));
  EXPECT_EQ(plain.info.type, mesh.type(polygon));
  ASSERT_EQ(plain.points.size(), mesh.polygonSize(polygon));
  for (uint32_t i = 0; i < mesh.polygonSize(polygon); ++i) {
    ASSERT_TRUE(elements.pointNumber(plain.points[i], &number));
    EXPECT_EQ(number, mesh.polygonPoints(polygon)[i]);
  }
}

}  // namespace

// Every shape of the table, in every selection mode, with buffers of every
// placement (none, in the records, in the spill arrays): the scan's record
// and polyInfo's are the plain path's, member for member.
TEST(EditElements, FastRecordsAreThePlainRecordsOnEveryShape) {
  const EltOpSelect modes[] = {EDSELECT_GLOBAL, EDSELECT_USER, EDSELECT_DIRECT};
  const int polygonBytes[] = {0, 1, 4, 8};
  for (const testsupport::MeshShape& shape : testsupport::meshShapes()) {
    const standin::Mesh& mesh = shape.mesh;
    const standin::LayerCoverage coverage(mesh);
    standin::EditElements elements(mesh, false, nullptr);
    for (const EltOpSelect mode : modes) {
      for (const int bytes : polygonBytes) {
        SCOPED_TRACE(testing::Message()
                     << shape.name << ", mode " << mode << ", " << bytes << " bytes a polygon");
        elements.open(4, bytes, mode, coverage);
        bool anySelected = false;
        for (uint32_t q = 0; q < mesh.polygonCount(); ++q) anySelected |= mesh.selected(q);
        for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
          SCOPED_TRACE(testing::Message() << "polygon " << q);
          const Copied scanned(*elements.scanPolygon(q));
          const Copied looked(*elements.lookUpPolygon(q));
          const Copied plain(*elements.plainPolygon(q));
          expectSame(scanned, plain);
          expectSame(looked, plain);
          const bool selected = mode == EDSELECT_GLOBAL ||
                                (mode == EDSELECT_USER && !anySelected) || mesh.selected(q);
          expectAsTheMeshSays(elements, mesh, q, plain, selected, bytes);
          EXPECT_EQ(elements.selected(q), selected);
        }
        elements.close();
      }
    }
  }
}

// A polygon's buffer is its own, wherever it lies: what the plug-in writes
// through the plain record, the fast ones read back, and no other polygon's.
TEST(EditElements, FastAndPlainRecordsShareEachPolygonsBuffer) {
  for (const testsupport::MeshShape& shape : testsupport::meshShapes()) {
    const standin::Mesh& mesh = shape.mesh;
    const standin::LayerCoverage coverage(mesh);
    standin::EditElements elements(mesh, false, nullptr);
    for (const int bytes : {1, 4, 8}) {
      SCOPED_TRACE(testing::Message() << shape.name << ", " << bytes << " bytes a polygon");
      elements.open(4, bytes, EDSELECT_USER, coverage);
      for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
        const unsigned char mark = static_cast<unsigned char>(q + 1);
        std::memcpy(elements.plainPolygon(q)->userData, &mark, 1);
      }
      for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
        EXPECT_EQ(*static_cast<const unsigned char*>(elements.scanPolygon(q)->userData), q + 1);
        EXPECT_EQ(*static_cast<const unsigned char*>(elements.lookUpPolygon(q)->userData), q + 1);
      }
      elements.close();
    }
  }
}

// A point's record has one path: the scan and pointInfo show the same
// identity, buffer, layer and flags, the layer the mesh's.
TEST(EditElements, PointRecordsOfTheScanAndTheLookupAgree) {
  for (const testsupport::MeshShape& shape : testsupport::meshShapes()) {
    const standin::Mesh& mesh = shape.mesh;
    const standin::LayerCoverage coverage(mesh);
    standin::EditElements elements(mesh, false, nullptr);
    for (const int bytes : {0, 4, 8}) {
      SCOPED_TRACE(testing::Message() << shape.name << ", " << bytes << " bytes a point");
      elements.open(bytes, 4, EDSELECT_DIRECT, coverage);
      for (uint32_t p = 0; p < mesh.pointCount(); ++p) {
        const st_EDPointInfo scanned = *elements.scanPoint(p);
        const st_EDPointInfo looked = *elements.lookUpPoint(scanned.pnt, p);
        uint32_t number = 0;
        EXPECT_TRUE(elements.pointNumber(scanned.pnt, &number));
        EXPECT_EQ(number, p);
        EXPECT_EQ(looked.pnt, scanned.pnt);
        EXPECT_EQ(looked.userData, scanned.userData);
        EXPECT_EQ(scanned.userData == nullptr, bytes == 0);
        EXPECT_EQ(looked.layer, mesh.pointLayer(p));
        EXPECT_EQ(scanned.layer, mesh.pointLayer(p));
        EXPECT_EQ(looked.flags, scanned.flags);
      }
      elements.close();
    }
  }
}
