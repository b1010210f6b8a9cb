#include "tool/formats/obj/ObjAssembler.h"

#include <algorithm>
#include <cassert>

#include "threads/ThreadPool.h"
#include "tool/formats/obj/ObjChunkParser.h"

namespace tool {

namespace {

using Kind = ObjStatementGrammar::Kind;

// The id in `ids` of a chunk's name `name`, or none.
int32_t idOf(const std::vector<int32_t>& ids, int32_t name) {
  return name == standin::TagTable::none ? name : ids[static_cast<size_t>(name)];
}

// The one line of `chunk`'s statement of `kind` numbered `number`.
uint64_t lineOf(const ObjChunk& chunk, Kind kind, uint64_t number) {
  return ObjChunkParser::linesOf(chunk, kind, {number}).front();
}

}  // namespace

ObjAssembler::ObjAssembler(std::string name, standin::Mesh* mesh, const Options& options)
    : name_(std::move(name)), mesh_(*mesh), options_(options) {
  assert(options.limit <= countLimit && "no number of a point or polygon means none");
  assert(options.threads > 0 && "a batch is resolved in at least one range");
}

Outcome<void> ObjAssembler::add(const std::vector<ObjChunk>& chunks) {
  if (chunks.empty()) return {};
  if (chunkStarts_.empty()) reserveFor(chunks);
  const std::vector<Placement> placed = place(chunks);
  // A batch past a limit is refused before any of it is added.
  const Placement& total = placed.back();
  if (total.point > options_.limit || mesh_.polygonCount() + total.polygon > options_.limit) {
    return firstFaultPastLimit(chunks, placed);
  }
  const uint32_t polygonsBefore = mesh_.polygonCount();
  const std::vector<Resolution> resolved = append(chunks, placed);
  if (std::optional<Failure> failure = firstFault(chunks, placed, resolved)) return *failure;
  // What the batch leaves for the chunks after it and for the document.
  for (size_t k = 0; k < chunks.size(); ++k) {
    chunkStarts_.emplace_back(chunks[k].offset, polygonsBefore + placed[k].polygon);
    keepForward(chunks[k], placed[k], resolved[k]);
    if (!endingSeen_ && !chunks[k].lineEnding.empty()) {
      lineEnding_ = chunks[k].lineEnding;
      endingSeen_ = true;
    }
  }
  setSurfaces(chunks, placed, polygonsBefore);
  keepDrawing(chunks, polygonsBefore);
  line_ = total.line;
  return {};
}

Outcome<void> ObjAssembler::finish() const {
  // The first polygon naming a point past the last is the first whose
  // largest later index passes every one before it.
  const int64_t points = mesh_.pointCount();
  for (const Forward& forward : forward_) {
    if (forward.index <= points) continue;
    return fault(forward.line, "point " + std::to_string(forward.index) +
                                   " is out of range: the file has " + std::to_string(points) +
                                   (points == 1 ? " point" : " points"));
  }
  return {};
}

std::vector<ObjAssembler::Placement> ObjAssembler::place(const std::vector<ObjChunk>& chunks) {
  // Each chunk after the ones before it; its names in the order the file gives them.
  std::vector<Placement> placed(chunks.size() + 1);
  placed[0].point = mesh_.pointCount();
  placed[0].line = line_;
  for (size_t k = 0; k < chunks.size(); ++k) {
    const ObjChunk& chunk = chunks[k];
    Placement& at = placed[k];
    Placement& next = placed[k + 1];
    next.point = at.point + chunk.points;
    next.polygon = at.polygon + chunk.sizes.size();
    next.position = at.position + chunk.indices.size();
    next.line = at.line + chunk.lines;
    at.groupAtStart = group_;
    at.surfaceAtStart = surface_;
    for (int32_t t = 0; t < chunk.groupNames.size(); ++t) {
      at.groupIds.push_back(mesh_.tags().intern(chunk.groupNames.text(t)));
    }
    for (int32_t t = 0; t < chunk.surfaceNames.size(); ++t) {
      at.surfaceIds.push_back(surfaceNames_.intern(chunk.surfaceNames.text(t)));
    }
    if (!chunk.groups.empty()) group_ = idOf(at.groupIds, chunk.groups.back().name);
    if (!chunk.surfaces.empty()) surface_ = idOf(at.surfaceIds, chunk.surfaces.back().name);
  }
  return placed;
}

ObjAssembler::Resolution ObjAssembler::resolve(const ObjChunk& chunk, const Placement& at,
                                               uint64_t firstPosition,
                                               const standin::Mesh::Appended* appended) const {
  Resolution resolution;
  const int32_t* index = chunk.indices.data();
  size_t wide = 0;  // the next of chunk.wide
  uint32_t* point = appended == nullptr ? nullptr : appended->points + at.position;
  uint64_t position = firstPosition + at.position;
  size_t run = 0;  // the next of chunk.groups
  int32_t tag = at.groupAtStart;
  int64_t largest = 0;  // the largest later index of the chunk so far
  for (uint32_t q = 0; q < chunk.sizes.size(); ++q) {
    // A negative index counts back from the points before the polygon; a
    // positive one may name a later point.
    const int64_t defined = static_cast<int64_t>(at.point) + chunk.before[q];
    int64_t later = 0;
    for (uint32_t i = 0; i < chunk.sizes[q]; ++i) {
      const int64_t raw = *index != 0 ? *index : chunk.wide[wide++];
      ++index;
      int64_t number = raw > 0 ? raw - 1 : defined + raw;
      // The first index before the first point is the fault; the mesh is
      // still written whole, to be let go.
      if (number < 0) {
        if (!resolution.beforeFirst) resolution.beforeFirst.emplace(q, raw);
        number = 0;
      }
      if (number >= defined) later = std::max(later, raw);
      if (point != nullptr) *point++ = static_cast<uint32_t>(number);
    }
    if (later > largest) {
      resolution.forward.emplace_back(later, q);
      largest = later;
    }
    if (appended == nullptr) continue;
    // Its end, and the tag of the group in force.
    position += chunk.sizes[q];
    appended->ends[at.polygon + q] = position;
    if (run < chunk.groups.size() && chunk.groups[run].polygon == q) {
      tag = idOf(at.groupIds, chunk.groups[run++].name);
    }
    appended->tags[at.polygon + q] = tag;
  }
  return resolution;
}

std::vector<ObjAssembler::Resolution> ObjAssembler::append(const std::vector<ObjChunk>& chunks,
                                                           const std::vector<Placement>& placed) {
  // Room for the whole batch, then each chunk's polygons written in a range of their own.
  const Placement& total = placed.back();
  const uint64_t firstPosition = mesh_.positionCount();
  mesh_.addPoints(static_cast<uint32_t>(total.point - placed[0].point));
  standin::Mesh::Appended appended{};
  mesh_.appendPolygons(static_cast<uint32_t>(total.polygon), total.position, &appended);
  std::vector<Resolution> resolved(chunks.size());
  const auto work = [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      resolved[k] = resolve(chunks[k], placed[k], firstPosition, &appended);
    }
  };
  if (options_.pool != nullptr && options_.threads > 1) {
    options_.pool->forEachRange(chunks.size(), options_.threads, work);
  } else {
    work(0, chunks.size());
  }
  mesh_.endAppend();
  return resolved;
}

std::optional<Failure> ObjAssembler::firstFault(const std::vector<ObjChunk>& chunks,
                                                const std::vector<Placement>& placed,
                                                const std::vector<Resolution>& resolved) const {
  for (size_t k = 0; k < chunks.size(); ++k) {
    if (std::optional<Failure> failure = chunkFault(chunks[k], placed[k], resolved[k])) {
      return failure;
    }
  }
  return std::nullopt;
}

std::optional<Failure> ObjAssembler::chunkFault(const ObjChunk& chunk, const Placement& at,
                                                const Resolution& resolution) const {
  // Parsing stopped at the chunk's own fault: every polygon resolved stands before it.
  if (resolution.beforeFirst) {
    const auto [polygon, index] = *resolution.beforeFirst;
    return beforeFirstFault(chunk, at, polygon, index, lineOf(chunk, Kind::polygon, polygon));
  }
  if (chunk.fault) return Failure::ofInput(chunk.fault->message(name_, at.line));
  return std::nullopt;
}

Failure ObjAssembler::firstFaultPastLimit(const std::vector<ObjChunk>& chunks,
                                          const std::vector<Placement>& placed) const {
  // Chunk by chunk, the first of its faults by line: an index before the
  // first point comes before the limit at the same polygon.
  const uint64_t polygonsBefore = mesh_.polygonCount();
  for (size_t k = 0; k < chunks.size(); ++k) {
    const ObjChunk& chunk = chunks[k];
    const Placement& at = placed[k];
    std::optional<std::pair<uint64_t, Failure>> first;  // its line in the chunk, and the fault
    const auto consider = [&first](uint64_t line, Failure failure) {
      if (!first || line < first->first) first.emplace(line, std::move(failure));
    };
    const Resolution resolution = resolve(chunk, at, 0, nullptr);
    if (resolution.beforeFirst) {
      const auto [polygon, index] = *resolution.beforeFirst;
      const uint64_t line = lineOf(chunk, Kind::polygon, polygon);
      consider(line, beforeFirstFault(chunk, at, polygon, index, line));
    }
    if (at.point + chunk.points > options_.limit) {
      const uint64_t line = lineOf(chunk, Kind::point, options_.limit - at.point);
      consider(line, Failure::ofInput(ObjFault{line, "too many points (the limit is " +
                                                         std::to_string(options_.limit) + ")"}
                                          .message(name_, at.line)));
    }
    const uint64_t polygons = polygonsBefore + at.polygon;
    if (polygons + chunk.sizes.size() > options_.limit) {
      const uint64_t line = lineOf(chunk, Kind::polygon, options_.limit - polygons);
      consider(line, Failure::ofInput(ObjFault{line, "too many polygons"}.message(name_, at.line)));
    }
    if (first) return std::move(first->second);
    if (chunk.fault) return Failure::ofInput(chunk.fault->message(name_, at.line));
  }
  assert(false && "a batch past a limit holds a fault");
  return Failure::ofInput(name_ + ": too many points or polygons");
}

Failure ObjAssembler::beforeFirstFault(const ObjChunk& chunk, const Placement& at, uint32_t polygon,
                                       int64_t index, uint64_t line) const {
  const uint64_t defined = at.point + chunk.before[polygon];
  return Failure::ofInput(ObjFault{
      line, "point " + std::to_string(index) + " is out of range: " + std::to_string(defined) +
                (defined == 1 ? " point is" : " points are") + " defined before this line"}
                              .message(name_, at.line));
}

void ObjAssembler::keepForward(const ObjChunk& chunk, const Placement& at,
                               const Resolution& resolution) {
  // Only an index past every earlier one can be the first past the last point.
  std::vector<uint64_t> polygons;
  std::vector<int64_t> indices;
  const int64_t passed = forward_.empty() ? 0 : forward_.back().index;
  for (const auto& [index, polygon] : resolution.forward) {
    if (index <= passed) continue;
    polygons.push_back(polygon);
    indices.push_back(index);
  }
  if (polygons.empty()) return;
  const std::vector<uint64_t> lines = ObjChunkParser::linesOf(chunk, Kind::polygon, polygons);
  for (size_t i = 0; i < lines.size(); ++i)
    forward_.push_back({indices[i], at.line - 1 + lines[i]});
}

void ObjAssembler::setSurfaces(const std::vector<ObjChunk>& chunks,
                               const std::vector<Placement>& placed, uint32_t first) {
  // Each stretch of polygons under one material, where it names a surface.
  for (size_t k = 0; k < chunks.size(); ++k) {
    const ObjChunk& chunk = chunks[k];
    const Placement& at = placed[k];
    const auto polygons = static_cast<uint32_t>(chunk.sizes.size());
    int32_t surface = at.surfaceAtStart;
    uint32_t from = 0;
    for (size_t run = 0; run <= chunk.surfaces.size(); ++run) {
      const uint32_t to = run < chunk.surfaces.size() ? chunk.surfaces[run].polygon : polygons;
      if (surface != standin::TagTable::none && to > from) {
        mesh_.setSurfaces(first + static_cast<uint32_t>(at.polygon) + from, to - from,
                          surfaceNames_.text(surface));
      }
      if (run < chunk.surfaces.size()) surface = idOf(at.surfaceIds, chunk.surfaces[run].name);
      from = to;
    }
  }
}

void ObjAssembler::keepDrawing(const std::vector<ObjChunk>& chunks, uint32_t polygonsBefore) {
  if (options_.positions) {
    for (const ObjChunk& chunk : chunks) {
      positions_.insert(positions_.end(), chunk.positions.begin(), chunk.positions.end());
    }
  }
  // The strokes after those of the polygons before, once any polygon is no surface.
  const bool any =
      !strokes_.empty() || std::any_of(chunks.begin(), chunks.end(),
                                       [](const ObjChunk& c) { return !c.strokes.empty(); });
  if (!any) return;
  strokes_.resize(polygonsBefore, PolygonStroke::surface);
  for (const ObjChunk& chunk : chunks) {
    strokes_.insert(strokes_.end(), chunk.strokes.begin(), chunk.strokes.end());
    strokes_.resize(strokes_.size() + chunk.sizes.size() - chunk.strokes.size(),
                    PolygonStroke::surface);
  }
}

void ObjAssembler::reserveFor(const std::vector<ObjChunk>& chunks) {
  // The whole input as dense as its first batch, and a tenth more.
  uint64_t points = 0, polygons = 0, positions = 0, bytes = 0;
  for (const ObjChunk& chunk : chunks) {
    points += chunk.points;
    polygons += chunk.sizes.size();
    positions += chunk.indices.size();
    bytes += chunk.size;
  }
  if (options_.expectedBytes == 0 || bytes == 0) return;
  const double scale =
      1.1 * static_cast<double>(options_.expectedBytes) / static_cast<double>(bytes);
  const auto scaled = [scale, this](uint64_t n) {
    return static_cast<uint32_t>(
        std::min<double>(static_cast<double>(n) * scale, static_cast<double>(options_.limit)));
  };
  mesh_.reserve(scaled(points), scaled(polygons),
                static_cast<uint64_t>(static_cast<double>(positions) * scale));
  if (options_.positions) positions_.reserve(size_t{3} * scaled(points));
}

Failure ObjAssembler::fault(uint64_t line, const std::string& what) const {
  return Failure::ofInput(ObjFault{line, what}.message(name_));
}

}  // namespace tool
