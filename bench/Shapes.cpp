#include "bench/Shapes.h"

#include <cassert>
#include <random>
#include <utility>

namespace bench {

std::vector<Shape> generatedShapes(bool tiny) {
  std::vector<Shape> shapes;
  const std::vector<std::pair<std::string, uint32_t>> sizes =
      tiny ? std::vector<std::pair<std::string, uint32_t>>{{"tiny", 1}}
           : std::vector<std::pair<std::string, uint32_t>>{{"1M", 1}, {"4M", 4}};
  for (const char* name : {"grid", "sheets", "chain", "random"}) {
    for (const auto& size : sizes) shapes.push_back(Shape{name, size.first, size.second, tiny});
  }
  return shapes;
}

void buildShape(const Shape& shape, standin::Mesh* mesh) {
  // Polygons: scale * 2^20, or scale * 2^12 when tiny.
  const uint32_t polygons = shape.scale << (shape.tiny ? 12 : 20);
  if (shape.name == "grid") {
    // A square of quads: 1024 x 1024 for 1M, 2048 x 2048 for 4M.
    uint32_t side = 1;
    while (side * side < polygons) side *= 2;
    addGrid(mesh, side, polygons / side);
  } else if (shape.name == "sheets") {
    addSheets(mesh, polygons / 256, 16);
  } else if (shape.name == "chain") {
    addChain(mesh, polygons);
  } else {
    addShuffledPatches(mesh, polygons / 4, 20261218);
  }
}

void addGrid(standin::Mesh* mesh, uint32_t w, uint32_t h) {
  //   0---1---2      row r, column c: point first + r*(w+1) + c
  //   | 0 | 1 |      quad (r, c): its corners counter-clockwise
  //   3---4---5
  const uint32_t first = mesh->addPoints((w + 1) * (h + 1));
  mesh->reserve(mesh->pointCount(), mesh->polygonCount() + w * h,
                mesh->positionCount() + uint64_t{4} * w * h);
  for (uint32_t r = 0; r < h; ++r) {
    for (uint32_t c = 0; c < w; ++c) {
      const uint32_t a = first + r * (w + 1) + c;
      const uint32_t quad[4] = {a, a + w + 1, a + w + 2, a + 1};
      mesh->addPolygon(quad, 4);
    }
  }
}

void addSheets(standin::Mesh* mesh, uint32_t count, uint32_t side) {
  // Room for all sheets at once: each grid's own reservation then finds it.
  const uint64_t quads = uint64_t{count} * side * side;
  mesh->reserve(
      static_cast<uint32_t>(mesh->pointCount() + uint64_t{count} * (side + 1) * (side + 1)),
      static_cast<uint32_t>(mesh->polygonCount() + quads), mesh->positionCount() + 4 * quads);
  for (uint32_t s = 0; s < count; ++s) addGrid(mesh, side, side);
}

void addChain(standin::Mesh* mesh, uint32_t count) {
  //   1   3   5
  //  / \ / \ / \      triangle i: 2i, 2i+1, 2i+2
  // 0---2---4---6
  const uint32_t first = mesh->addPoints(2 * count + 1);
  mesh->reserve(mesh->pointCount(), mesh->polygonCount() + count,
                mesh->positionCount() + uint64_t{3} * count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t triangle[3] = {first + 2 * i, first + 2 * i + 1, first + 2 * i + 2};
    mesh->addPolygon(triangle, 3);
  }
}

void addShuffledPatches(standin::Mesh* mesh, uint32_t count, uint64_t seed) {
  // Every patch is a 3 x 3 lattice of points with four quads around its
  // middle point; the quads of all patches are then dealt in random order.
  const uint32_t first = mesh->addPoints(9 * count);
  std::vector<uint32_t> order(4 * size_t{count});
  for (uint32_t q = 0; q < order.size(); ++q) order[q] = q;
  std::mt19937_64 random(seed);
  for (size_t q = order.size(); q > 1; --q) {
    std::uniform_int_distribution<size_t> pick(0, q - 1);
    std::swap(order[q - 1], order[pick(random)]);
  }
  mesh->reserve(mesh->pointCount(), mesh->polygonCount() + 4 * count,
                mesh->positionCount() + uint64_t{16} * count);
  for (const uint32_t q : order) {
    const uint32_t a = first + 9 * (q / 4) + (q % 4 / 2) * 3 + q % 2;
    const uint32_t quad[4] = {a, a + 3, a + 4, a + 1};
    mesh->addPolygon(quad, 4);
  }
  assert(mesh->polygonCount() >= 4 * count && "every patch got its four quads");
}

}  // namespace bench
