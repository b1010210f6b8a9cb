#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "standin/MachOImage.h"

namespace testsupport {

namespace {

// Arguments of the withEdit() call under way on this thread. editBody points at the caller's
// function object and does not own it, so it is cleared after the activation.
thread_local const std::function<void(st_MeshEditOp*)>* editBody = nullptr;
thread_local EDError editDoneError = EDERR_NONE;
thread_local EltOpSelect editSelect = EDSELECT_USER;
thread_local int editDoneSelm = EDDONE_CLEAR_SELECTION;

int editActivation(int, GlobalFunc*, void* local, void*) {
  const auto begin = reinterpret_cast<MeshEditBegin>(local);
  st_MeshEditOp* op = begin(4, 4, editSelect);
  // Without an edit there is nothing to run the body on or to end, so the failure goes back as a
  // nonzero activation result.
  if (op == nullptr) return 1;
  (*editBody)(op);
  op->done(op->state, editDoneError, editDoneSelm);
  return 0;
}

}  // namespace

const char* builtModulePath() {
  const char* other = std::getenv("AUTOPARTS_TEST_MODULE");
  return other != nullptr && *other != '\0' ? other : AUTOPARTS_MODULE_PATH;
}

uint32_t builtModuleMachine() {
  return standin::MachOImage::isMachO(builtModulePath()) ? MOD_MACHINE_MACOSX_I386
                                                         : MOD_MACHINE_NATIVE;
}

std::unique_ptr<standin::Module> loadBuiltModule() {
  std::string error;
  auto module = standin::Module::load(builtModulePath(), &error);
  // An EXPECT, since a function that returns a value cannot use ASSERT; the caller still gets the
  // null pointer.
  EXPECT_NE(module, nullptr) << error;
  return module;
}

standin::ActivationReport withEdit(standin::Host& host,
                                   const std::function<void(st_MeshEditOp*)>& body,
                                   EDError doneError, EltOpSelect select, int doneSelm) {
  editBody = &body;
  editDoneError = doneError;
  editSelect = select;
  editDoneSelm = doneSelm;
  // editActivation() runs inside this call, so all four variables must be set before it.
  standin::ActivationReport report = host.activate(&editActivation);
  editBody = nullptr;
  return report;
}

standin::Mesh meshFrom(const std::string& polygons, uint32_t pointCount) {
  std::vector<std::vector<uint32_t>> lists;
  std::stringstream all(polygons);
  std::string group;
  uint32_t points = pointCount;
  // A text with no characters gives no group, so "" makes no polygon, and a ';' at the very end
  // adds none; nothing between two ';' makes a polygon of no points.
  while (std::getline(all, group, ';')) {
    std::stringstream numbers(group);
    std::vector<uint32_t> list;
    uint32_t number;
    while (numbers >> number) {
      list.push_back(number);
      // Point numbers start at 0, so the highest one needs a mesh of one more: "0 3 4 1" gives 5
      // points, unless pointCount is larger.
      if (number + 1 > points) points = number + 1;
    }
    lists.push_back(list);
  }
  standin::Mesh mesh;
  mesh.addPoints(points);
  for (const auto& list : lists) {
    mesh.addPolygon(list.data(), static_cast<uint32_t>(list.size()));
  }
  return mesh;
}

namespace {

//   0---1---2
//   | 0 | 1 |     quads 0-3 over a 3 x 3 lattice, row by row
//   3---4---5
//   | 2 | 3 |
//   6---7---8
standin::Mesh quads() {
  return meshFrom("0 3 4 1; 1 4 5 2; 3 6 7 4; 4 7 8 5");
}

//   0---1---2
//   | / | / |     each quad of quads() cut into two triangles
//   3---4---5
//   | / | / |
//   6---7---8
standin::Mesh triangles() {
  return meshFrom("0 3 1; 1 3 4; 1 4 2; 2 4 5; 3 6 4; 4 6 7; 4 7 5; 5 7 8");
}

// quads() with quad 1 on layer 2.
standin::Mesh quadsOnTwoLayers() {
  standin::Mesh mesh;
  mesh.addPoints(9);
  for (const auto& quad :
       {std::vector<uint32_t>{0, 3, 4, 1}, {1, 4, 5, 2}, {3, 6, 7, 4}, {4, 7, 8, 5}}) {
    // The quads start at points 0, 1, 3 and 4, so the first point alone tells quad 1.
    mesh.addPolygon(quad.data(), 4, true, std::nullopt, quad[0] == 1 ? 2 : 1);
  }
  return mesh;
}

// quads() with its points and polygons on layer `top` from row `row` of the lattice on.
standin::Mesh quadsFromLayer(uint32_t row, int32_t top) {
  standin::Mesh mesh;
  for (uint32_t r = 0; r < 3; ++r) mesh.addPoints(3, r >= row ? top : 1);
  for (const auto& quad :
       {std::vector<uint32_t>{0, 3, 4, 1}, {1, 4, 5, 2}, {3, 6, 7, 4}, {4, 7, 8, 5}}) {
    // The first point is the quad's top left corner, and dividing it by 3 gives the lattice row:
    // 0, 0, 1, 1. With `row` 1, quads 2 and 3 and points 3 to 8 go to `top`.
    mesh.addPolygon(quad.data(), 4, true, std::nullopt, quad[0] / 3 >= row ? top : 1);
  }
  return mesh;
}

//   0---1---2
//   | 0 | 1 |     quads 0 and 1 added one by one, quad 2 and triangle 3 appended
//   3---4---5     for a reader: the triangle's size the only one that differs
//   | 2 |3/       (`last` 4: a quad, all of one size)
//   6---7---8
standin::Mesh appendedQuadsThen(uint32_t last) {
  // These two quads use points 0 to 5 only; the 9 makes room for the appended polygons, which
  // reach point 8.
  standin::Mesh mesh = meshFrom("0 3 4 1; 1 4 5 2", 9);
  standin::Mesh::Appended appended{};
  mesh.appendPolygons(2, 4 + last, &appended);
  // With `last` 3 the copy below takes 7 of these 8 values, ending in 4 7 5; with 4 it takes all,
  // ending in 4 7 8 5.
  const uint32_t points[] = {3, 6, 7, 4, 4, 7, last == 4 ? 8u : 5u, 5};
  std::copy(points, points + 4 + last, appended.points);
  // Ends count from the start of the whole mesh's point list, where the first two quads hold 8
  // places: 12, then 15 for a triangle or 16 for a quad.
  appended.ends[0] = 8 + 4;
  appended.ends[1] = 8 + 4 + last;
  mesh.endAppend();
  return mesh;
}

// Polygons of `sizes` points each over 300 points, the lists spread and repeating.
standin::Mesh sizes(std::initializer_list<uint32_t> sizes) {
  standin::Mesh mesh;
  mesh.addPoints(300);
  for (const uint32_t size : sizes) {
    std::vector<uint32_t> points;
    // 7 and 300 share no factor, so a polygon of up to 300 points names none twice; size 3 gives
    // 39, 46, 53. Equal sizes give equal lists.
    for (uint32_t i = 0; i < size; ++i) points.push_back((i * 7 + size * 13) % 300);
    mesh.addPolygon(points.data(), size);
  }
  return mesh;
}

standin::Mesh with(standin::Mesh mesh, const std::function<void(standin::Mesh&)>& change) {
  change(mesh);
  return mesh;
}

constexpr EDTagType curve = ED_TAG_ID('C', 'U', 'R', 'V');

}  // namespace

std::vector<MeshShape> meshShapes() {
  std::vector<MeshShape> shapes;
  shapes.push_back({"no polygon", meshFrom("", 3)});
  shapes.push_back({"quads alone", quads()});
  shapes.push_back({"triangles alone", triangles()});
  shapes.push_back(
      {"quads, one unselected", with(quads(), [](standin::Mesh& m) { m.setSelected(2, false); })});
  shapes.push_back({"triangles, none selected", with(triangles(), [](standin::Mesh& m) {
                      for (uint32_t q = 0; q < m.polygonCount(); ++q) m.setSelected(q, false);
                    })});
  shapes.push_back({"quads, one on layer 2", quadsOnTwoLayers()});
  shapes.push_back({"quads and triangles", meshFrom("0 3 4 1; 1 4 2; 3 6 7 4; 4 7 5")});
  shapes.push_back({"quads on layer 3 alone, points too", quadsFromLayer(0, 3)});
  shapes.push_back({"quads, points and polygons on two layers", quadsFromLayer(1, 2)});
  shapes.push_back({"quads, then a triangle last", meshFrom("0 3 4 1; 1 4 5 2; 3 6 7 4; 4 7 5")});
  shapes.push_back({"quads appended for a reader", appendedQuadsThen(4)});
  shapes.push_back({"quads appended for a reader, a triangle last", appendedQuadsThen(3)});
  shapes.push_back(
      {"every size, long lists among them", sizes({0, 1, 2, 3, 4, 5, 63, 64, 65, 200})});
  shapes.push_back({"long lists alone", sizes({70, 70, 70})});
  shapes.push_back({"quads, every flag bit on each", with(quads(), [](standin::Mesh& m) {
                      for (uint32_t q = 0; q < m.polygonCount(); ++q) {
                        m.setFlags(q, standin::Mesh::polygonFlagBits);
                      }
                    })});
  shapes.push_back({"triangles, flags differing", with(triangles(), [](standin::Mesh& m) {
                      for (uint32_t q = 0; q < m.polygonCount(); ++q) {
                        m.setFlags(q, static_cast<int>(q) & standin::Mesh::polygonFlagBits);
                      }
                    })});
  shapes.push_back({"quads, one deleted", with(quads(), [](standin::Mesh& m) {
                      m.setFlags(1, EDFLAG_SELECTED | EDFLAG_DELETED);
                    })});
  shapes.push_back({"quads of one named surface", with(quads(), [](standin::Mesh& m) {
                      for (uint32_t q = 0; q < m.polygonCount(); ++q) m.setSurface(q, "Body");
                    })});
  shapes.push_back({"triangles of two surfaces",
                    with(triangles(), [](standin::Mesh& m) { m.setSurface(3, "Glass"); })});
  shapes.push_back({"curves with their continuity", with(quads(), [](standin::Mesh& m) {
                      for (uint32_t q = 0; q < m.polygonCount(); ++q) {
                        m.setType(q, curve);
                        // q << 2 is 0, 4, 8 and 12 for the four quads, so each pairing of those
                        // two bits occurs once.
                        m.setFlags(q, EDFLAG_SELECTED | (static_cast<int>(q) << 2));
                      }
                    })});
  shapes.push_back({"a quad among curves", with(quads(), [](standin::Mesh& m) {
                      m.setType(0, curve);
                      m.setType(1, curve);
                      m.setFlags(1, EDFLAG_SELECTED | EDFLAG_CURVE_END);
                    })});
  return shapes;
}

std::vector<uint32_t> polygonBuffers(const standin::Host& host, uint32_t polygonCount) {
  std::vector<uint32_t> parts(polygonCount);
  for (uint32_t q = 0; q < polygonCount; ++q) parts[q] = host.polygonBuffer(q);
  return parts;
}

std::vector<std::optional<std::string>> polygonTags(const standin::Mesh& mesh) {
  std::vector<std::optional<std::string>> tags(mesh.polygonCount());
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    // A polygon with no tag stays nullopt, which keeps it apart from one tagged with the empty
    // text.
    if (mesh.tag(q) != nullptr) tags[q] = *mesh.tag(q);
  }
  return tags;
}

}  // namespace testsupport
