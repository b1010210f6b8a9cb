/*
 * Turns one part number per polygon into totals per part, per point and per user name. The numbers
 * come from partNumbers, which reads them from the host's buffers, and the constructor then makes
 * three passes over the mesh. countPolygons has to run before countPoints, because it builds the
 * rows that countPoints looks up. Number 0 means no part: such a polygon adds to no part's totals,
 * yet still counts toward the user name it carries.
 */
#include "tool/PartTable.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "detection/AutomaticName.h"

namespace tool {

namespace {

constexpr uint32_t unused = UINT32_MAX;  // a part number no polygon has

}  // namespace

std::vector<uint32_t> PartTable::partNumbers(const standin::Mesh& mesh, const standin::Host& host) {
  std::vector<uint32_t> numbers(mesh.polygonCount(), 0);
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (!host.polygonCovered(polygon)) continue;
    const uint32_t part = host.polygonBuffer(polygon);
    // The cap also bounds row_, which is as long as the largest number: with 8 polygons, 8 is kept
    // and 9 becomes 0.
    numbers[polygon] = part <= mesh.polygonCount() ? part : 0;
  }
  return numbers;
}

PartTable::PartTable(const standin::Mesh& mesh, const std::vector<uint32_t>& partNumbers,
                     const std::vector<float>& positions) {
  assert(partNumbers.size() == mesh.polygonCount() && "one part number per polygon");
  assert((positions.empty() || positions.size() == size_t{3} * mesh.pointCount()) &&
         "no positions or three per point");
  countPolygons(mesh, partNumbers);
  countPoints(mesh, partNumbers, positions);
  countUserNames(mesh, partNumbers);
}

void PartTable::countPolygons(const standin::Mesh& mesh, const std::vector<uint32_t>& partNumbers) {
  // A row per part number in use, in order.
  uint32_t largest = 0;
  for (uint32_t part : partNumbers) largest = std::max(largest, part);
  row_.assign(static_cast<size_t>(largest) + 1, unused);
  for (uint32_t part : partNumbers) {
    // Only marks the number as in use; the next loop replaces the mark with the real index.
    // Numbers 3, 1, 0, 3 end as row_ = {unused, 0, unused, 1}, with parts 1 and 3 in parts_.
    if (part != 0) row_[part] = 0;
  }
  for (uint32_t part = 1; part <= largest; ++part) {
    if (row_[part] == unused) continue;
    row_[part] = static_cast<uint32_t>(parts_.size());
    parts_.push_back(Part{});
    parts_.back().number = part;
  }
  // Polygons, selected ones, and the name the run gave.
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (partNumbers[polygon] == 0) continue;
    Part& part = parts_[row_[partNumbers[polygon]]];
    ++part.polygons;
    if (!mesh.selected(polygon)) continue;
    ++part.selected;
    const std::string* tag = mesh.tag(polygon);
    // The first selected polygon with an automatic name decides; such names on unselected polygons
    // are passed over.
    if (!part.name && tag != nullptr && isAutomaticName(tag->c_str())) part.name = *tag;
  }
}

void PartTable::countPoints(const standin::Mesh& mesh, const std::vector<uint32_t>& partNumbers,
                            const std::vector<float>& positions) {
  // Each point counts for the first part met that uses it; parts share no point.
  pointParts_.assign(mesh.pointCount(), 0);
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    const uint32_t number = partNumbers[polygon];
    if (number == 0) continue;
    Part& part = parts_[row_[number]];
    const uint32_t* points = mesh.polygonPoints(polygon);
    for (uint32_t i = 0; i < mesh.polygonSize(polygon); ++i) {
      // Corners shared within a part count once: two quads joined along an edge give 6 points, not
      // 8.
      if (pointParts_[points[i]] != 0) continue;
      pointParts_[points[i]] = number;
      ++part.points;
      // Comes after the counting, so points and pointParts_ are filled even without positions.
      if (positions.empty()) continue;
      // The box grows by the points with finite coordinates.
      const float* xyz = &positions[size_t{3} * points[i]];
      if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) continue;
      for (int axis = 0; axis < 3; ++axis) {
        // The first finite point sets both ends. Starting from the zeros instead would stretch a
        // part spanning 5 to 7 down to 0.
        part.min[axis] = part.boxed ? std::min(part.min[axis], xyz[axis]) : xyz[axis];
        part.max[axis] = part.boxed ? std::max(part.max[axis], xyz[axis]) : xyz[axis];
      }
      part.boxed = true;
    }
  }
}

void PartTable::countUserNames(const standin::Mesh& mesh,
                               const std::vector<uint32_t>& partNumbers) {
  // Per tag id: its row among the user's names, and the parts its polygons lie in.
  const standin::TagTable& tags = mesh.tags();
  std::vector<uint32_t> nameRow(static_cast<size_t>(tags.size()), unused);
  std::vector<std::vector<uint32_t>> partsOf;
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    const int32_t id = mesh.tagId(polygon);
    // Untagged polygons must leave here, before the id is used as an index.
    if (id == standin::TagTable::none || isAutomaticName(tags.text(id).c_str())) continue;
    uint32_t& row = nameRow[static_cast<size_t>(id)];
    if (row == unused) {
      row = static_cast<uint32_t>(userNames_.size());
      userNames_.push_back(UserName{tags.text(id), 0, 0});
      partsOf.emplace_back();
    }
    ++userNames_[row].polygons;
    if (partNumbers[polygon] != 0) partsOf[row].push_back(partNumbers[polygon]);
  }
  for (size_t row = 0; row < userNames_.size(); ++row) {
    std::vector<uint32_t>& parts = partsOf[row];
    std::sort(parts.begin(), parts.end());
    // Sorting brings equal numbers together for unique: 2, 1, 2 becomes 1, 2, 2 and counts as 2
    // parts.
    userNames_[row].parts =
        static_cast<uint32_t>(std::unique(parts.begin(), parts.end()) - parts.begin());
  }
}

}  // namespace tool
