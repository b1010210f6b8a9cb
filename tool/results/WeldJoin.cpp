#include "tool/results/WeldJoin.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "standin/PointWeld.h"

namespace tool {

namespace {

// The representative of `point`'s group; halves the paths it walks.
uint32_t root(std::vector<uint32_t>& parent, uint32_t point) {
  while (parent[point] != point) {
    parent[point] = parent[parent[point]];
    point = parent[point];
  }
  return point;
}

// Whether two of the polygon's corners differ in the file but are one
// point as merged.
bool cornersMerged(const standin::Mesh& mesh, uint32_t polygon,
                   const std::vector<uint32_t>& merged) {
  const uint32_t* corners = mesh.polygonPoints(polygon);
  const uint32_t size = mesh.polygonSize(polygon);
  if (size <= 16) {
    for (uint32_t a = 0; a < size; ++a) {
      for (uint32_t b = a + 1; b < size; ++b) {
        if (corners[a] != corners[b] && merged[corners[a]] == merged[corners[b]]) return true;
      }
    }
    return false;
  }
  // A long polygon's corners sorted by the point they are merged into.
  std::vector<std::pair<uint32_t, uint32_t>> pairs(size);
  for (uint32_t k = 0; k < size; ++k) pairs[k] = {merged[corners[k]], corners[k]};
  std::sort(pairs.begin(), pairs.end());
  for (uint32_t k = 1; k < size; ++k) {
    if (pairs[k].first == pairs[k - 1].first && pairs[k].second != pairs[k - 1].second) return true;
  }
  return false;
}

}  // namespace

WeldJoin::WeldJoin(const standin::Mesh& mesh, const std::vector<uint32_t>& merged,
                   const std::vector<double>& positions)
    : polygons_(mesh.polygonCount()), largest_(largestPart(mesh, merged)) {
  largestAtOnePosition_ = largest_;
  if (largest_ <= polygons_ / 2) return;
  for (uint32_t polygon = 0; polygon < polygons_; ++polygon) {
    if (cornersMerged(mesh, polygon, merged)) ++collapsed_;
  }
  // Only then the merge at one position, to compare with.
  if (collapsed_ == 0) return;
  const standin::PointWeld exact(positions, mesh.pointLayers(), 0);
  largestAtOnePosition_ = largestPart(mesh, exact.map());
}

bool WeldJoin::joinsMost() const {
  return largest_ > polygons_ / 2 && collapsed_ > 0 && largestAtOnePosition_ < largest_;
}

void WeldJoin::print(std::ostream& out, const std::string& distance) const {
  if (!joinsMost()) return;
  out << "autoparts: warning: --weld " << distance << " joined " << largest_ << " of the "
      << polygons_ << " polygons into one part (points at one position alone join "
      << largestAtOnePosition_ << ") and merged corners of " << collapsed_
      << (collapsed_ == 1 ? " polygon" : " polygons")
      << " into one point: the distance reaches the model's own detail\n"
      << "autoparts:   give a smaller distance, or one relative to the model's size (such as "
         "--weld=0.01%, of its bounding box's diagonal)\n";
}

uint32_t WeldJoin::largestPart(const standin::Mesh& mesh, const std::vector<uint32_t>& map) {
  // The points each polygon uses joined into one group.
  std::vector<uint32_t> parent(mesh.pointCount());
  std::iota(parent.begin(), parent.end(), 0u);
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    const uint32_t* corners = mesh.polygonPoints(polygon);
    const uint32_t size = mesh.polygonSize(polygon);
    for (uint32_t k = 1; k < size; ++k) {
      const uint32_t a = root(parent, map[corners[0]]);
      const uint32_t b = root(parent, map[corners[k]]);
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
  }
  // The polygons of each group, by the group of their first corner.
  std::vector<uint32_t> count(mesh.pointCount(), 0);
  uint32_t largest = 0;
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (mesh.polygonSize(polygon) == 0) {
      largest = std::max(largest, 1u);
      continue;
    }
    const uint32_t group = root(parent, map[mesh.polygonPoints(polygon)[0]]);
    largest = std::max(largest, ++count[group]);
  }
  return largest;
}

}  // namespace tool
