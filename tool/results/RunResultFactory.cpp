#include "tool/results/RunResultFactory.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

#include "detection/AutomaticName.h"
#include "tool/results/TagMatch.h"

namespace tool {

namespace {

constexpr uint32_t unused = UINT32_MAX;    // a row no part or name has
constexpr uint64_t distinctNames = 99999;  // part numbers beyond it repeat in five digits

using Vector = std::array<double, 3>;

Vector pointAt(const std::vector<double>& positions, uint32_t point) {
  const double* xyz = &positions[size_t{3} * point];
  return {xyz[0], xyz[1], xyz[2]};
}

bool finite(const Vector& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// a x b: twice the area of the triangle (0, a, b), along its facing.
Vector cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Scales `*corners` by the power of two that brings their largest
// coordinate's magnitude to [1, 2), exactly, so that the products of
// coordinates neither overflow nor underflow; returns its exponent, by
// which lengths are scaled back (0, unscaled, when every coordinate is 0
// or one is not finite, as corners whose mean overflows make them).
int scaleToUnitReach(std::vector<Vector>* corners) {
  double reach = 0;
  for (const Vector& corner : *corners) {
    for (int axis = 0; axis < 3; ++axis) reach = std::max(reach, std::fabs(corner[axis]));
  }
  if (!(reach > 0) || !std::isfinite(reach)) return 0;
  const int exponent = std::ilogb(reach);
  for (Vector& corner : *corners) {
    for (int axis = 0; axis < 3; ++axis) corner[axis] = std::ldexp(corner[axis], -exponent);
  }
  return exponent;
}

// The area of polygon `q` and its area-weighted centre in `*centre`. The
// area is the length of the polygon's vector area (Newell's method: half
// the sum of its edges' cross products), so a bent polygon has one area
// whichever of its points comes first, and a flat one its exact area
// whatever its shape. The centre is that of the triangles fanned from the
// mean of its points over each edge, each weighed by its vector area along
// the polygon's (a triangle facing against it, in the notch of a concave
// polygon, counts against it). Points are taken relative to that mean, so
// that large coordinates keep their digits. Corners of no finite position
// are left out; `*corners` holds the others while it works. 0 for fewer
// than three such corners or no area. Adds to `*spread` how far the
// positions' rounding, half a unit in the last place of the largest
// coordinate, may move the area: at most sqrt(3) times that half unit
// times the perimeter, here bounded by twice the half unit times the
// edges' lengths along every axis.
double polygonArea(const standin::Mesh& mesh, uint32_t q, const std::vector<double>& positions,
                   std::vector<Vector>* corners, double centre[3], double* spread) {
  const uint32_t* points = mesh.polygonPoints(q);
  const uint32_t size = mesh.polygonSize(q);
  if (size < 3) return 0;
  // The finite corners and their mean.
  corners->clear();
  Vector mean = {0, 0, 0};
  double largest = 0;  // the largest coordinate's magnitude
  for (uint32_t i = 0; i < size; ++i) {
    const Vector corner = pointAt(positions, points[i]);
    if (!finite(corner)) continue;
    corners->push_back(corner);
    for (int axis = 0; axis < 3; ++axis) {
      mean[axis] += corner[axis];
      largest = std::max(largest, std::fabs(corner[axis]));
    }
  }
  const size_t count = corners->size();
  if (count < 3) return 0;
  for (int axis = 0; axis < 3; ++axis) mean[axis] /= static_cast<double>(count);
  for (Vector& corner : *corners) {
    for (int axis = 0; axis < 3; ++axis) corner[axis] -= mean[axis];
  }
  const int exponent = scaleToUnitReach(corners);
  // The vector area, twice over: the sum of the edges' cross products.
  Vector facing = {0, 0, 0};
  double edges = 0;  // the edges' lengths along every axis
  for (size_t i = 0; i < count; ++i) {
    const Vector& a = (*corners)[i];
    const Vector& b = (*corners)[(i + 1) % count];
    const Vector twice = cross(a, b);
    for (int axis = 0; axis < 3; ++axis) {
      facing[axis] += twice[axis];
      edges += std::fabs(b[axis] - a[axis]);
    }
  }
  *spread += std::ldexp(edges, exponent) * largest * std::numeric_limits<double>::epsilon();
  const double length = std::sqrt(dot(facing, facing));
  const double area = std::ldexp(length / 2, 2 * exponent);
  if (!(area > 0) || !std::isfinite(area)) return 0;
  // Each edge's triangle from the mean, weighed by its share of the area.
  double sum[3] = {0, 0, 0};
  for (size_t i = 0; i < count; ++i) {
    const Vector& a = (*corners)[i];
    const Vector& b = (*corners)[(i + 1) % count];
    const double weight = dot(cross(a, b), facing) / length / 2;
    for (int axis = 0; axis < 3; ++axis) sum[axis] += weight * (a[axis] + b[axis]) / 3;
  }
  for (int axis = 0; axis < 3; ++axis) {
    centre[axis] = mean[axis] + std::ldexp(sum[axis] / (length / 2), exponent);
  }
  return area;
}

}  // namespace

Outcome<RunResult> RunResultFactory::create(const standin::Mesh& mesh, const standin::Host& host,
                                            const standin::ActivationReport& report,
                                            TagsBefore before,
                                            std::optional<std::vector<double>> positions,
                                            bool measure) {
  assert((before.ids.empty() || before.ids.size() == mesh.polygonCount()) &&
         "a tag before the run per polygon, or none for an untagged mesh");
  RunResult result;
  result.tagsBefore_ = std::move(before.ids);
  result.tableBefore_ = std::move(before.table);
  keepTagsAfter(mesh, &result);
  Outcome<void> read = readParts(mesh, host, report, &result);
  if (!read) return std::move(read).failure();
  std::vector<uint32_t> row;
  countParts(mesh, &result, &row);
  finish(mesh, &result, row, std::move(positions), measure);
  return result;
}

RunResult RunResultFactory::fromPartNumbers(const standin::Mesh& mesh, std::vector<uint32_t> parts,
                                            std::optional<std::vector<double>> positions,
                                            std::optional<TagsBefore> before) {
  assert(parts.size() == mesh.polygonCount() && "one part number per polygon");
  RunResult result;
  if (before) {
    result.tagsBefore_ = std::move(before->ids);
    result.tableBefore_ = std::move(before->table);
  } else {
    for (uint32_t q = 0; q < mesh.polygonCount(); ++q) result.tagsBefore_.push_back(mesh.tagId(q));
    result.tableBefore_ = mesh.tags();
  }
  keepTagsAfter(mesh, &result);
  result.flags_.resize(parts.size());
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    assert(parts[q] <= mesh.polygonCount() && "part numbers within the polygon count");
    result.flags_[q] = static_cast<uint8_t>((mesh.selected(q) ? RunResult::selectedFlag : 0) |
                                            (parts[q] != 0 ? RunResult::coveredFlag : 0));
  }
  result.parts_ = std::move(parts);
  std::vector<uint32_t> row;
  countParts(mesh, &result, &row);
  finish(mesh, &result, row, std::move(positions), true);
  return result;
}

void RunResultFactory::keepTagsAfter(const standin::Mesh& mesh, RunResult* result) {
  result->pointCount_ = mesh.pointCount();
  result->tagsAfter_.resize(mesh.polygonCount());
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) result->tagsAfter_[q] = mesh.tagId(q);
  result->tableAfter_ = mesh.tags();
}

Outcome<void> RunResultFactory::readParts(const standin::Mesh& mesh, const standin::Host& host,
                                          const standin::ActivationReport& report,
                                          RunResult* result) {
  // Each covered polygon's number as its buffer holds it (0 when the edit
  // asked for less than a number's four bytes).
  const uint32_t polygons = mesh.polygonCount();
  const bool buffers = report.polygonBufferBytes >= 4;
  result->parts_.assign(polygons, 0);
  result->flags_.assign(polygons, 0);
  uint32_t covered = 0;
  for (uint32_t q = 0; q < polygons; ++q) {
    const bool scanned = host.polygonCovered(q);
    result->flags_[q] =
        static_cast<uint8_t>((host.selectedAtBegin(q) ? RunResult::selectedFlag : 0) |
                             (scanned ? RunResult::coveredFlag : 0));
    if (!scanned) continue;
    ++covered;
    result->parts_[q] = buffers ? host.polygonBuffer(q) : 0;
  }
  // Numbers from 1 to the covered polygons' count; the first other one is told.
  for (uint32_t q = 0; q < polygons; ++q) {
    const uint32_t part = result->parts_[q];
    if (!result->covered(q) || (part >= 1 && part <= covered)) continue;
    return Failure::ofRun("the module left part number " + std::to_string(part) + " on polygon " +
                          std::to_string(uint64_t{q} + 1) +
                          ", but a run numbers the parts of the " + std::to_string(covered) +
                          (covered == 1 ? " polygon" : " polygons") + " it scans from 1 to " +
                          std::to_string(covered) +
                          (buffers ? "" : " in their buffers (its edit asked for none)") +
                          ": the module is faulty; nothing was written");
  }
  return {};
}

void RunResultFactory::finish(const standin::Mesh& mesh, RunResult* result,
                              const std::vector<uint32_t>& row,
                              std::optional<std::vector<double>> positions, bool measure) {
  countPartNames(result, row);
  countNames(result);
  countRun(result);
  if (!positions) return;
  assert(positions->size() == size_t{3} * result->pointCount() && "three coordinates per point");
  result->positions_ = std::move(*positions);
  result->positionsRead_ = true;
  countPoints(mesh, result, row, measure);
  if (measure) measureAreas(mesh, result, row);
}

void RunResultFactory::countParts(const standin::Mesh& mesh, RunResult* result,
                                  std::vector<uint32_t>* row) {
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
  // Polygons, selected ones, and the automatic name the run gave (whether
  // a tag is one told once per tag, not per polygon).
  const standin::TagTable& tags = result->tagsAfter();
  std::vector<uint8_t> automatic(static_cast<size_t>(tags.size()), 0);
  for (int32_t id = 0; id < tags.size(); ++id) {
    automatic[static_cast<size_t>(id)] = isAutomaticName(tags.text(id).c_str()) ? 1 : 0;
  }
  for (uint32_t q = 0; q < result->polygonCount(); ++q) {
    if (result->parts_[q] == 0) continue;
    RunResult::Part& part = result->partList_[(*row)[result->parts_[q]]];
    if (part.polygons == 0) part.layer = mesh.polygonLayer(q);
    ++part.polygons;
    if (!result->selected(q)) continue;
    ++part.selected;
    const int32_t id = result->tagAfter(q);
    if (part.name == standin::TagTable::none && id != standin::TagTable::none &&
        automatic[static_cast<size_t>(id)] != 0) {
      part.name = id;
    }
  }
}

void RunResultFactory::countNames(RunResult* result) {
  // Per tag id after the run: its row among the names, in order of first use.
  const standin::TagTable& tags = result->tagsAfter();
  std::vector<uint32_t> nameRow(static_cast<size_t>(tags.size()), unused);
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
    }
    ++result->names_[row].polygons;
  }
  // The parts a name lies in: each part lists each of its names once.
  for (const RunResult::PartName& name : result->partNames_) {
    ++result->names_[nameRow[static_cast<size_t>(name.tag)]].parts;
  }
}

void RunResultFactory::countPartNames(RunResult* result, const std::vector<uint32_t>& row) {
  // The polygons of each part together, in polygon order within it.
  std::vector<RunResult::Part>& parts = result->partList_;
  std::vector<uint32_t> start(parts.size() + 1, 0);
  for (size_t k = 0; k < parts.size(); ++k) start[k + 1] = start[k] + parts[k].polygons;
  std::vector<uint32_t> order(start.back());
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  for (uint32_t q = 0; q < result->polygonCount(); ++q) {
    if (result->parts_[q] != 0) order[next[row[result->parts_[q]]]++] = q;
  }
  // Each part's distinct names in order of first use, with their polygons.
  const size_t tags = static_cast<size_t>(result->tagsAfter().size());
  std::vector<uint32_t> seenIn(tags, unused);  // per tag id: the last part row it was met in
  std::vector<uint32_t> slot(tags, 0);         // per tag id: its entry in that part's names
  for (uint32_t k = 0; k < parts.size(); ++k) {
    RunResult::Part& part = parts[k];
    part.firstName = static_cast<uint32_t>(result->partNames_.size());
    for (uint32_t at = start[k]; at < start[k + 1]; ++at) {
      const int32_t id = result->tagAfter(order[at]);
      if (id == standin::TagTable::none) {
        ++part.unnamed;
        continue;
      }
      const auto tag = static_cast<size_t>(id);
      if (seenIn[tag] != k) {
        seenIn[tag] = k;
        slot[tag] = static_cast<uint32_t>(result->partNames_.size());
        result->partNames_.push_back(RunResult::PartName{id, 0});
      }
      ++result->partNames_[slot[tag]].polygons;
    }
    part.nameCount = static_cast<uint32_t>(result->partNames_.size()) - part.firstName;
  }
}

void RunResultFactory::countRun(RunResult* result) {
  // Names given and kept among the polygons the run could name: a user's
  // name is kept when the polygon still carries it (--rename-all replaces
  // them too). The texts are compared once per tag, not per polygon: per
  // tag before, whether it is a user's name; per tag after, whether it is
  // automatic.
  const standin::TagTable& before = result->tagsBefore();
  const standin::TagTable& after = result->tagsAfter();
  const TagMatch match(before, after);
  std::vector<uint8_t> userName(static_cast<size_t>(before.size()), 0);
  for (int32_t id = 0; id < before.size(); ++id) {
    userName[static_cast<size_t>(id)] = isAutomaticName(before.text(id).c_str()) ? 0 : 1;
  }
  std::vector<uint8_t> automatic(static_cast<size_t>(after.size()), 0);
  for (int32_t id = 0; id < after.size(); ++id) {
    automatic[static_cast<size_t>(id)] = isAutomaticName(after.text(id).c_str()) ? 1 : 0;
  }
  std::vector<uint8_t> userNameSeen(static_cast<size_t>(before.size()), 0);
  std::vector<uint8_t> partNamed(size_t{result->polygonCount()} + 1, 0);
  for (uint32_t q = 0; q < result->polygonCount(); ++q) {
    const int32_t id = result->tagBefore(q);
    const int32_t now = result->tagAfter(q);
    result->tagsChanged_ = result->tagsChanged_ || match.changed(id, now);
    if (!result->selected(q) || !result->covered(q)) continue;
    ++result->selectedPolygons_;
    if (now == standin::TagTable::none) continue;
    if (id != standin::TagTable::none && userName[static_cast<size_t>(id)] != 0 &&
        match.after(id) == now) {
      ++result->userKept_;
      if (userNameSeen[static_cast<size_t>(id)] == 0) ++result->userNamesKept_;
      userNameSeen[static_cast<size_t>(id)] = 1;
    } else if (automatic[static_cast<size_t>(now)] != 0) {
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

void RunResultFactory::countPoints(const standin::Mesh& mesh, RunResult* result,
                                   const std::vector<uint32_t>& row, bool box) {
  // Each point counts for the first part met that uses it; parts share no point.
  const std::vector<double>& positions = result->positions_;
  result->pointParts_.assign(mesh.pointCount(), 0);
  if (box) result->measures_.assign(result->partList_.size(), RunResult::Measures());
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    const uint32_t number = result->parts_[q];
    if (number == 0) continue;
    RunResult::Part& part = result->partList_[row[number]];
    RunResult::Measures* measures = box ? &result->measures_[row[number]] : nullptr;
    const uint32_t* points = mesh.polygonPoints(q);
    for (uint32_t i = 0; i < mesh.polygonSize(q); ++i) {
      if (result->pointParts_[points[i]] != 0) continue;
      result->pointParts_[points[i]] = number;
      ++part.points;
      // The box grows by the points with finite coordinates.
      if (measures == nullptr) continue;
      const double* xyz = &positions[size_t{3} * points[i]];
      if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2])) continue;
      RunResult::Measures& m = *measures;
      for (int axis = 0; axis < 3; ++axis) {
        m.min[axis] = m.boxed ? std::min(m.min[axis], xyz[axis]) : xyz[axis];
        m.max[axis] = m.boxed ? std::max(m.max[axis], xyz[axis]) : xyz[axis];
      }
      m.boxed = true;
    }
  }
}

void RunResultFactory::measureAreas(const standin::Mesh& mesh, RunResult* result,
                                    const std::vector<uint32_t>& row) {
  // Per part, the sums of its triangles' areas and of their centres weighted
  // by area, the weights scaled by a power of two (exactly) so that a part
  // of any size whose area a double holds keeps its products in range.
  struct Weights {
    std::array<double, 3> centres = {0, 0, 0};  // the centres, each weighted
    double areas = 0;                           // the weights' sum
    int exponent = INT_MIN;                     // the scale's; INT_MIN before the first area
  };
  std::vector<Weights> weighted(result->partList_.size());
  std::vector<Vector> corners;  // one polygon's at a time
  for (uint32_t q = 0; q < result->polygonCount(); ++q) {
    if (result->parts_[q] == 0) continue;
    const size_t k = row[result->parts_[q]];
    double centre[3] = {0, 0, 0};
    double spread = 0;
    const double area = polygonArea(mesh, q, result->positions_, &corners, centre, &spread);
    result->measures_[k].areaSpread += spread;
    if (area <= 0) continue;
    result->measures_[k].area += area;
    Weights& w = weighted[k];
    if (w.exponent == INT_MIN) w.exponent = std::ilogb(area);
    const double weight = std::ldexp(area, -w.exponent);
    w.areas += weight;
    for (int axis = 0; axis < 3; ++axis) w.centres[axis] += weight * centre[axis];
  }
  for (size_t k = 0; k < result->measures_.size(); ++k) {
    RunResult::Measures& part = result->measures_[k];
    // An area within its spread, which a report writes as 0 (a part of
    // denormal points, or one far smaller than its positions' rounding),
    // is no area: such a part has no centroid either; nor has one whose
    // area is beyond a double, which is none to a report, as a polygon's is.
    if (!std::isfinite(part.area)) part.area = 0;
    part.centred = part.area > 0 && part.area > part.areaSpread;
    if (!part.centred) continue;
    for (int axis = 0; axis < 3; ++axis) {
      part.centroid[axis] = weighted[k].centres[axis] / weighted[k].areas;
      part.centred = part.centred && std::isfinite(part.centroid[axis]);
    }
  }
}

}  // namespace tool
