#include "tool/RunResultFactory.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "detection/AutomaticName.h"

namespace tool {

namespace {

constexpr uint32_t unused = UINT32_MAX;    // a row no part or name has
constexpr uint64_t distinctNames = 99999;  // part numbers beyond it repeat in five digits

}  // namespace

std::unique_ptr<RunResult> RunResultFactory::create(
    const standin::Mesh& mesh, const standin::Host& host, const standin::ActivationReport& report,
    TagsBefore before, std::optional<std::vector<float>> positions,
    const PositionReader& readPositions, std::string* error) {
  assert(before.ids.size() == mesh.polygonCount() && "a tag before the run per polygon");
  std::unique_ptr<RunResult> result(new RunResult());
  result->mesh_ = &mesh;
  result->tagsBefore_ = std::move(before.ids);
  result->tableBefore_ = std::move(before.table);
  if (!readParts(mesh, host, report, result.get(), error)) return nullptr;
  std::vector<uint32_t> row;
  countParts(result.get(), &row);
  // The positions, read now only when an unwelded mesh is likely.
  if (!positions && readPositions && partsAreSmall(*result)) {
    positions.emplace();
    if (!readPositions(&*positions, error)) return nullptr;
  }
  finish(result.get(), row, std::move(positions));
  return result;
}

RunResult RunResultFactory::fromPartNumbers(const standin::Mesh& mesh, std::vector<uint32_t> parts,
                                            std::optional<std::vector<float>> positions,
                                            std::optional<TagsBefore> before) {
  assert(parts.size() == mesh.polygonCount() && "one part number per polygon");
  RunResult result;
  result.mesh_ = &mesh;
  if (before) {
    result.tagsBefore_ = std::move(before->ids);
    result.tableBefore_ = std::move(before->table);
  } else {
    for (uint32_t q = 0; q < mesh.polygonCount(); ++q) result.tagsBefore_.push_back(mesh.tagId(q));
    result.tableBefore_ = mesh.tags();
  }
  result.flags_.resize(parts.size());
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    assert(parts[q] <= mesh.polygonCount() && "part numbers within the polygon count");
    result.flags_[q] = static_cast<uint8_t>((mesh.selected(q) ? RunResult::selectedFlag : 0) |
                                            (parts[q] != 0 ? RunResult::coveredFlag : 0));
  }
  result.parts_ = std::move(parts);
  std::vector<uint32_t> row;
  countParts(&result, &row);
  finish(&result, row, std::move(positions));
  return result;
}

bool RunResultFactory::readParts(const standin::Mesh& mesh, const standin::Host& host,
                                 const standin::ActivationReport& report, RunResult* result,
                                 std::string* error) {
  // Each covered polygon's number as its buffer holds it (0 when the edit
  // asked for less than a number's four bytes).
  const uint32_t polygons = mesh.polygonCount();
  const bool buffers = report.polygonBufferBytes >= 4;
  result->parts_.assign(polygons, 0);
  result->flags_.assign(polygons, 0);
  uint32_t covered = 0;
  for (uint32_t q = 0; q < polygons; ++q) {
    const bool scanned = host.polygonCovered(q);
    result->flags_[q] = static_cast<uint8_t>((mesh.selected(q) ? RunResult::selectedFlag : 0) |
                                             (scanned ? RunResult::coveredFlag : 0));
    if (!scanned) continue;
    ++covered;
    result->parts_[q] = buffers ? host.polygonBuffer(q) : 0;
  }
  // Numbers from 1 to the covered polygons' count; the first other one is told.
  for (uint32_t q = 0; q < polygons; ++q) {
    const uint32_t part = result->parts_[q];
    if (!result->covered(q) || (part >= 1 && part <= covered)) continue;
    *error = "the module left part number " + std::to_string(part) + " on polygon " +
             std::to_string(uint64_t{q} + 1) + ", but a run numbers the parts of the " +
             std::to_string(covered) + (covered == 1 ? " polygon" : " polygons") +
             " it scans from 1 to " + std::to_string(covered) +
             (buffers ? "" : " in their buffers (its edit asked for none)") +
             ": the module is faulty; nothing was written";
    return false;
  }
  return true;
}

void RunResultFactory::finish(RunResult* result, const std::vector<uint32_t>& row,
                              std::optional<std::vector<float>> positions) {
  countNames(result);
  countRun(result);
  if (!positions) return;
  assert(positions->size() == size_t{3} * result->pointCount() && "three coordinates per point");
  result->positions_ = std::move(*positions);
  result->positionsRead_ = true;
  countPoints(result, row);
}

void RunResultFactory::countParts(RunResult* result, std::vector<uint32_t>* row) {
  // A row per part number in use, in order; numbers are at most the polygon count.
  row->assign(size_t{result->polygonCount()} + 1, unused);
  for (uint32_t part : result->parts_) {
    if (part != 0) (*row)[part] = 0;
  }
  for (uint32_t part = 1; part < row->size(); ++part) {
    if ((*row)[part] == unused) continue;
    (*row)[part] = static_cast<uint32_t>(result->partList_.size());
    result->partList_.emplace_back();
    result->partList_.back().number = part;
  }
  // Polygons, selected ones, and the automatic name the run gave.
  const standin::Mesh& mesh = result->mesh();
  for (uint32_t q = 0; q < result->polygonCount(); ++q) {
    if (result->parts_[q] == 0) continue;
    RunResult::Part& part = result->partList_[(*row)[result->parts_[q]]];
    ++part.polygons;
    if (!result->selected(q)) continue;
    ++part.selected;
    const std::string* tag = mesh.tag(q);
    if (!part.name && tag != nullptr && isAutomaticName(tag->c_str())) part.name = *tag;
  }
}

void RunResultFactory::countNames(RunResult* result) {
  // Per tag id after the run: its row among the names, and the parts its polygons lie in.
  const standin::TagTable& tags = result->tagsAfter();
  std::vector<uint32_t> nameRow(static_cast<size_t>(tags.size()), unused);
  std::vector<std::vector<uint32_t>> partsOf;
  for (uint32_t q = 0; q < result->polygonCount(); ++q) {
    const int32_t id = result->tagAfter(q);
    if (id == standin::TagTable::none) {
      ++result->untagged_;
      continue;
    }
    uint32_t& row = nameRow[static_cast<size_t>(id)];
    if (row == unused) {
      row = static_cast<uint32_t>(result->names_.size());
      const std::string& text = tags.text(id);
      result->names_.push_back(RunResult::Name{text, isAutomaticName(text.c_str()), 0, 0});
      partsOf.emplace_back();
    }
    ++result->names_[row].polygons;
    if (result->parts_[q] != 0) partsOf[row].push_back(result->parts_[q]);
  }
  for (size_t row = 0; row < result->names_.size(); ++row) {
    std::vector<uint32_t>& parts = partsOf[row];
    std::sort(parts.begin(), parts.end());
    result->names_[row].parts =
        static_cast<uint32_t>(std::unique(parts.begin(), parts.end()) - parts.begin());
  }
}

void RunResultFactory::countRun(RunResult* result) {
  // Names given and kept among the polygons the run could name: a user's
  // name is kept when the polygon still carries it (--rename-all replaces
  // them too).
  const standin::TagTable& before = result->tagsBefore();
  std::vector<uint8_t> userNameSeen(static_cast<size_t>(before.size()), 0);
  std::vector<uint8_t> partNamed(size_t{result->polygonCount()} + 1, 0);
  for (uint32_t q = 0; q < result->polygonCount(); ++q) {
    if (!result->selected(q) || !result->covered(q)) continue;
    ++result->selectedPolygons_;
    const int32_t id = result->tagBefore(q);
    const std::string* after = result->mesh().tag(q);
    if (id != standin::TagTable::none && !isAutomaticName(before.text(id).c_str()) &&
        after != nullptr && *after == before.text(id)) {
      ++result->userKept_;
      if (userNameSeen[static_cast<size_t>(id)] == 0) ++result->userNamesKept_;
      userNameSeen[static_cast<size_t>(id)] = 1;
    } else if (after != nullptr && isAutomaticName(after->c_str())) {
      ++result->named_;
      partNamed[result->part(q)] = 1;
    }
  }
  // Part numbers that differ by a multiple of 100000 are given one name.
  std::vector<uint8_t> nameGiven(distinctNames + 1, 0);
  for (uint64_t part = 1; part < partNamed.size(); ++part) {
    if (partNamed[part] == 0) continue;
    uint8_t& given = nameGiven[part % (distinctNames + 1)];
    if (given == 1) ++result->repeatedNames_;
    given = given == 0 ? 1 : 2;
  }
}

void RunResultFactory::countPoints(RunResult* result, const std::vector<uint32_t>& row) {
  // Each point counts for the first part met that uses it; parts share no point.
  const standin::Mesh& mesh = result->mesh();
  const std::vector<float>& positions = result->positions_;
  result->pointParts_.assign(mesh.pointCount(), 0);
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    const uint32_t number = result->parts_[q];
    if (number == 0) continue;
    RunResult::Part& part = result->partList_[row[number]];
    const uint32_t* points = mesh.polygonPoints(q);
    for (uint32_t i = 0; i < mesh.polygonSize(q); ++i) {
      if (result->pointParts_[points[i]] != 0) continue;
      result->pointParts_[points[i]] = number;
      ++part.points;
      // The box grows by the points with finite coordinates.
      const float* xyz = &positions[size_t{3} * points[i]];
      if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) continue;
      for (int axis = 0; axis < 3; ++axis) {
        part.min[axis] = part.boxed ? std::min(part.min[axis], xyz[axis]) : xyz[axis];
        part.max[axis] = part.boxed ? std::max(part.max[axis], xyz[axis]) : xyz[axis];
      }
      part.boxed = true;
    }
  }
}

bool RunResultFactory::partsAreSmall(const RunResult& result) {
  // More than one part, and few polygons to a part on average.
  uint64_t numbered = 0;
  for (const RunResult::Part& part : result.parts()) numbered += part.polygons;
  const uint64_t parts = result.parts().size();
  return parts > 1 && numbered <= parts * unweldedPolygonsPerPart;
}

}  // namespace tool
