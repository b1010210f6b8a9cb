#include "tests/reliability/ReferenceActivation.h"

#include <cstring>
#include <numeric>

namespace {

// Union-find over point indices; halving keeps the paths short without recursion.
class PointSets {
 public:
  explicit PointSets(uint32_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), 0u);
  }
  uint32_t find(uint32_t point) {
    while (parent_[point] != point) {
      parent_[point] = parent_[parent_[point]];
      point = parent_[point];
    }
    return point;
  }
  void join(uint32_t a, uint32_t b) {
    a = find(a);
    b = find(b);
    if (a != b) parent_[a > b ? a : b] = a > b ? b : a;
  }

 private:
  std::vector<uint32_t>
      parent_;  // per point index, a point of the same set; roots point at themselves
};

}  // namespace

bool ReferenceActivation::takesName(const std::string* text) {
  // The host shows the text up to its first zero character.
  if (text == nullptr) return true;
  return std::strlen(text->c_str()) >= 8 && text->compare(0, 8, "AutoPart") == 0;
}

std::string ReferenceActivation::nameOf(uint32_t part) {
  const std::string digits = std::to_string(part % 100000);
  return "AutoPart" + std::string(5 - digits.size(), '0') + digits;
}

ReferenceActivation::ReferenceActivation(const standin::Mesh& mesh, const standin::Host& host) {
  const uint32_t meshPoints = mesh.pointCount();
  const uint32_t meshPolygons = mesh.polygonCount();

  // Point buffers: covered points numbered in mesh order, the others keep their preset.
  pointBuffers.resize(meshPoints);
  for (uint32_t p = 0; p < meshPoints; ++p) {
    pointBuffers[p] = host.pointCovered(p) ? pointCount++ : mesh.pointBufferPreset(p);
  }

  // Join the valid point indices of every covered polygon.
  PointSets sets(pointCount);
  std::vector<uint32_t> firstIndex(meshPolygons, UINT32_MAX);  // a valid index of the polygon
  for (uint32_t q = 0; q < meshPolygons; ++q) {
    if (!host.polygonCovered(q)) continue;
    const uint32_t* points = mesh.polygonPoints(q);
    for (uint32_t i = 0; i < mesh.polygonSize(q); ++i) {
      const uint32_t index = pointBuffers[points[i]];
      if (index >= pointCount) continue;
      if (firstIndex[q] == UINT32_MAX) {
        firstIndex[q] = index;
      } else {
        sets.join(firstIndex[q], index);
      }
    }
  }

  // Number the sets in scan order of their first polygon; a polygon without a valid index is alone.
  std::vector<uint32_t> setPart(pointCount, 0);
  parts.assign(meshPolygons, 0);
  for (uint32_t q = 0; q < meshPolygons; ++q) {
    if (!host.polygonCovered(q)) continue;
    if (firstIndex[q] == UINT32_MAX) {
      parts[q] = ++partCount;
      continue;
    }
    uint32_t& part = setPart[sets.find(firstIndex[q])];
    if (part == 0) part = ++partCount;
    parts[q] = part;
  }

  // Tags: only covered, selected polygons change; with none of them
  // selected the host counts every covered polygon as selected.
  bool anySelected = false;
  for (uint32_t q = 0; q < meshPolygons && !anySelected; ++q) {
    anySelected = host.polygonCovered(q) && mesh.selected(q);
  }
  tags.resize(meshPolygons);
  for (uint32_t q = 0; q < meshPolygons; ++q) {
    const std::string* before = mesh.tag(q);
    if (!host.polygonCovered(q) || (anySelected && !mesh.selected(q))) {
      if (before != nullptr) tags[q] = *before;
      continue;
    }
    if (takesName(before)) {
      tags[q] = nameOf(parts[q]);
      ++named;
    } else {
      tags[q] = *before;
    }
  }
}
