#include "bench/Floors.h"

#include <memory>

namespace bench {

namespace {

uint32_t findRoot(uint32_t* parent, uint32_t point) {
  // Path halving: every other node on the way up skips to its grandparent.
  while (parent[point] != point) {
    parent[point] = parent[parent[point]];
    point = parent[point];
  }
  return point;
}

}  // namespace

uint32_t unionFindParts(const standin::Mesh& mesh, uint32_t* parts) {
  const uint32_t pointCount = mesh.pointCount();
  const uint32_t polygonCount = mesh.polygonCount();
  const uint32_t* points = mesh.allPolygonPoints();
  std::unique_ptr<uint32_t[]> parent(new uint32_t[pointCount]);
  std::unique_ptr<uint32_t[]> size(new uint32_t[pointCount]);
  std::unique_ptr<uint32_t[]> label(new uint32_t[pointCount]);
  for (uint32_t p = 0; p < pointCount; ++p) parent[p] = p, size[p] = 1, label[p] = 0;

  // Join every polygon's points to its first, the smaller tree under the larger.
  for (uint32_t q = 0; q < polygonCount; ++q) {
    const uint64_t begin = mesh.polygonStart(q);
    const uint64_t end = mesh.polygonStart(q + 1);
    if (begin == end) continue;
    uint32_t a = findRoot(parent.get(), points[begin]);
    for (uint64_t i = begin + 1; i < end; ++i) {
      uint32_t b = findRoot(parent.get(), points[i]);
      if (a == b) continue;
      if (size[a] < size[b]) std::swap(a, b);
      parent[b] = a;
      size[a] += size[b];
    }
  }

  // Number the parts in the order their first polygons come.
  uint32_t partCount = 0;
  for (uint32_t q = 0; q < polygonCount; ++q) {
    if (mesh.polygonStart(q) == mesh.polygonStart(q + 1)) {
      parts[q] = ++partCount;
      continue;
    }
    const uint32_t root = findRoot(parent.get(), points[mesh.polygonStart(q)]);
    if (label[root] == 0) label[root] = ++partCount;
    parts[q] = label[root];
  }
  return partCount;
}

uint64_t readAllPositions(const standin::Mesh& mesh) {
  const uint32_t* points = mesh.allPolygonPoints();
  const uint64_t count = mesh.positionCount();
  uint64_t sum = 0;
  for (uint64_t i = 0; i < count; ++i) sum += points[i];
  return sum;
}

}  // namespace bench
