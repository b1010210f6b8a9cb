#include "tool/formats/obj/ObjPieceReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "threads/ThreadPool.h"
#include "tool/files/Descriptors.h"
#include "tool/formats/obj/ContentHash.h"
#include "tool/formats/obj/ObjStatementGrammar.h"
#include "tool/formats/obj/ObjStatementReader.h"
#include "tool/process/ProcessMemory.h"

namespace tool {

namespace {

// A piece's point indices as written, 32 bits each (half the memory of the
// grammar's 64, and half the bytes to resolve); an index beyond them marks
// the piece as one the one-thread reader must read, which takes any.
struct StagedIndices {
  std::vector<int32_t> values;  // as written, never 0
  bool wide = false;            // an index did not fit in 32 bits

  void push_back(int64_t index) {
    wide = wide || index > std::numeric_limits<int32_t>::max() ||
           index < std::numeric_limits<int32_t>::min();
    values.push_back(static_cast<int32_t>(index));
  }
  size_t size() const { return values.size(); }
  void resize(size_t count) { values.resize(count); }
};

}  // namespace

// One piece of the input: whole statements, parsed on their own. Point
// indices stay as written until the points before the piece are known.
struct ObjPieceReader::Piece {
  const char* data = nullptr;    // its first byte
  size_t size = 0;               // its bytes
  uint32_t points = 0;           // `v` statements in it
  std::vector<uint32_t> sizes;   // per polygon, its number of points
  std::vector<uint32_t> before;  // per polygon, the piece's points before it
  StagedIndices indices;         // every polygon's point indices as written (never 0)
  std::vector<int32_t> groups;   // per polygon, its group: an id of `texts`, none or inherited
  standin::TagTable texts;       // the group names of its group statements, first seen first
  bool grouped = false;          // it holds a group statement
  int32_t lastGroup = standin::TagTable::none;  // the group of its last group statement
  std::string lineEnding;                       // its first line ending; empty when none
  bool inputStart = false;                      // it begins the input (a byte-order mark may stand)
  std::vector<double> positions;                // when kept, three per point in it; else empty
  std::vector<PolygonStroke> strokes;           // when kept, per polygon once one is no surface
};

// A stretch of the file: whole statements, then the start of the next one.
struct ObjPieceReader::Stretch {
  std::vector<char> bytes;  // the buffer, a batch or more
  size_t filled = 0;        // bytes of it read
  bool atEnd = false;       // the file ends after them
  bool failed = false;      // reading failed
};

namespace {

using Kind = ObjStatementGrammar::Kind;

constexpr int32_t inheritedGroup = -2;  // a face under the group in force where its piece begins
constexpr uint64_t limit = std::numeric_limits<uint32_t>::max() - 1;  // of points and polygons
constexpr int64_t pointNumberLimit = limit;                           // no point number reaches it

// Whether the LF at data[i] ends a statement: a backslash before it (or
// before its CR) continues the statement instead.
bool endsStatement(const char* data, size_t i) {
  if (i >= 1 && data[i - 1] == '\\') return false;
  return !(i >= 2 && data[i - 1] == '\r' && data[i - 2] == '\\');
}

// One past the first statement end at or after `from` in data[0, size), or 0 when none.
size_t statementEndAfter(const char* data, size_t from, size_t size) {
  for (size_t i = from; i < size;) {
    const void* found = std::memchr(data + i, '\n', size - i);
    if (found == nullptr) return 0;
    const auto at = static_cast<size_t>(static_cast<const char*>(found) - data);
    if (endsStatement(data, at)) return at + 1;
    i = at + 1;
  }
  return 0;
}

// One past the last statement end in data[0, size), or 0 when none.
size_t lastStatementEnd(const char* data, size_t size) {
  for (size_t i = size; i > 0; --i) {
    if (data[i - 1] == '\n' && endsStatement(data, i - 1)) return i;
  }
  return 0;
}

// Cuts data[0, end) into about `count` pieces of whole statements.
std::vector<std::pair<size_t, size_t>> cutPieces(const char* data, size_t end, size_t count) {
  std::vector<std::pair<size_t, size_t>> cuts;
  size_t begin = 0;
  for (size_t k = 1; k < count && begin < end; ++k) {
    const size_t at = statementEndAfter(data, std::max(begin, end / count * k), end);
    if (at == 0) break;
    cuts.emplace_back(begin, at);
    begin = at;
  }
  if (begin < end) cuts.emplace_back(begin, end);
  return cuts;
}

}  // namespace

bool ObjPieceReader::read(int fd, const ProgressCallback& progress) {
  // 1. A stretch of a piece per thread, or the whole file when it is smaller.
  const size_t batch =
      std::min<size_t>(threads_ * ObjStatementReader::defaultChunk, static_cast<size_t>(size_) + 1);
  ContentHash hash;  // of every byte read, as the writer's pass will see them
  Stretch current;   // the stretch being parsed
  Stretch next;      // the one after it, read meanwhile
  // Reads the file on into `stretch` behind its first `kept` bytes, a batch or more.
  auto readOn = [fd, batch, &hash](Stretch* stretch, size_t kept) {
    if (stretch->bytes.size() < kept + batch) stretch->bytes.resize(kept + batch);
    const int64_t got =
        Descriptors::readFully(fd, stretch->bytes.data() + kept, stretch->bytes.size() - kept);
    stretch->failed = got < 0;
    if (got < 0) return;
    stretch->filled = kept + static_cast<size_t>(got);
    stretch->atEnd = stretch->filled < stretch->bytes.size();
    hash.add(stretch->bytes.data() + kept, static_cast<size_t>(got));
  };
  int32_t groupId = standin::TagTable::none;
  uint64_t done = 0;
  int64_t laterPoint = 0;  // the largest index of a point defined after its polygon
  // The pool parses and resolves every stretch; a task of it reads the
  // next one meanwhile (declared last, it is waited for first).
  threads::ThreadPool::Task reading;
  readOn(&current, 0);
  for (;;) {
    if (current.failed) return false;
    // Whole statements of the stretch; a statement longer than it widens it.
    const size_t end =
        current.atEnd ? current.filled : lastStatementEnd(current.bytes.data(), current.filled);
    if (end == 0 && !current.atEnd) {
      current.bytes.resize(2 * current.bytes.size());
      readOn(&current, current.filled);
      continue;
    }
    // The next stretch begins with the statement this one ends in.
    const bool last = current.atEnd;
    if (!last) {
      reading = pool_.start([&current, &next, &readOn, batch, end] {
        const size_t kept = current.filled - end;
        if (next.bytes.size() < kept + batch) next.bytes.resize(kept + batch);
        std::memcpy(next.bytes.data(), current.bytes.data() + end, kept);
        readOn(&next, kept);
      });
    }
    // 2. Cut into pieces, 3. parsed at once, 4. added in order.
    if (!takeStretch(current.bytes.data(), end, done, &groupId, &laterPoint)) return false;
    done += end;
    if (progress) progress(done, size_);
    if (last) break;
    reading.wait();
    std::swap(current, next);
  }
  // 5. A point named before it is defined must be in the file; the
  // one-thread reader says which is not.
  if (laterPoint > mesh_.pointCount()) return false;
  contentHash_ = hash.value();
  // The pieces were parsed into the worker threads' memory, freed now.
  ProcessMemory::releaseFree();
  return true;
}

bool ObjPieceReader::takeStretch(const char* data, size_t end, uint64_t done, int32_t* groupId,
                                 int64_t* laterPoint) {
  const auto cuts = cutPieces(data, end, threads_);
  std::vector<Piece> pieces(cuts.size());
  std::vector<uint8_t> parsed(cuts.size(), 0);
  for (size_t k = 0; k < cuts.size(); ++k) {
    pieces[k].data = data + cuts[k].first;
    pieces[k].size = cuts[k].second - cuts[k].first;
    pieces[k].inputStart = done == 0 && cuts[k].first == 0;
  }
  pool_.forEachRange(pieces.size(), threads_, [&](size_t begin, size_t stop) {
    for (size_t k = begin; k < stop; ++k) parsed[k] = parsePiece(&pieces[k]) ? 1 : 0;
  });
  if (std::find(parsed.begin(), parsed.end(), 0) != parsed.end()) return false;
  if (done == 0) reserveFor(pieces, end);
  uint32_t polygon = mesh_.polygonCount();
  for (size_t k = 0; k < pieces.size(); ++k) {
    pieceStarts_.emplace_back(done + cuts[k].first, polygon);
    polygon += static_cast<uint32_t>(pieces[k].sizes.size());
  }
  if (!addPieces(pieces, groupId, laterPoint)) return false;
  // The input's first line ending, from the first piece that has one.
  for (const Piece& piece : pieces) {
    if (!endingSeen_ && !piece.lineEnding.empty()) {
      lineEnding_ = piece.lineEnding;
      endingSeen_ = true;
    }
  }
  return true;
}

void ObjPieceReader::keepFrom(const std::vector<Piece>& pieces) {
  for (const Piece& piece : pieces) {
    positions_.insert(positions_.end(), piece.positions.begin(), piece.positions.end());
  }
  // The strokes after those of the polygons before, once any polygon is not a surface.
  const bool any =
      !strokes_.empty() ||
      std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.strokes.empty(); });
  if (!any) return;
  strokes_.resize(mesh_.polygonCount(), PolygonStroke::surface);
  for (const Piece& piece : pieces) {
    strokes_.insert(strokes_.end(), piece.strokes.begin(), piece.strokes.end());
    strokes_.resize(strokes_.size() + piece.sizes.size() - piece.strokes.size(),
                    PolygonStroke::surface);
  }
}

void ObjPieceReader::reserveFor(const std::vector<Piece>& pieces, size_t bytes) {
  // The whole file as dense as its first stretch, and a tenth more.
  uint64_t points = 0, polygons = 0, positions = 0;
  for (const Piece& piece : pieces) {
    points += piece.points;
    polygons += piece.sizes.size();
    positions += piece.indices.size();
  }
  const double scale =
      bytes == 0 ? 1 : 1.1 * static_cast<double>(size_) / static_cast<double>(bytes);
  auto scaled = [scale](uint64_t n) {
    return static_cast<uint32_t>(std::min<double>(static_cast<double>(n) * scale, limit));
  };
  mesh_.reserve(scaled(points), scaled(polygons),
                static_cast<uint64_t>(static_cast<double>(positions) * scale));
  if (keep_) positions_.reserve(size_t{3} * scaled(points));
}

bool ObjPieceReader::parsePiece(Piece* piece) const {
  ObjStatementReader reader(piece->data, piece->size, name_, piece->inputStart);
  ObjStatementGrammar grammar(name_);
  ObjStatement statement;
  int32_t group = inheritedGroup;
  while (reader.next(&statement)) {
    if (piece->lineEnding.empty() && statement.eol != statement.end) {
      piece->lineEnding = std::string(statement.lineEnding());
    }
    const size_t first = piece->indices.size();
    if (!grammar.parse(statement, &piece->indices)) return false;
    switch (grammar.kind()) {
      case Kind::point:
        if (keep_) grammar.appendCoordinates(&piece->positions);
        ++piece->points;
        break;
      case Kind::group:
        group = grammar.tag() ? piece->texts.intern(*grammar.tag()) : standin::TagTable::none;
        piece->grouped = true;
        piece->lastGroup = group;
        break;
      case Kind::polygon:
        piece->sizes.push_back(static_cast<uint32_t>(piece->indices.size() - first));
        piece->before.push_back(piece->points);
        piece->groups.push_back(group);
        if (keep_ && (!piece->strokes.empty() || grammar.stroke() != PolygonStroke::surface)) {
          piece->strokes.resize(piece->sizes.size(), PolygonStroke::surface);
          piece->strokes.back() = grammar.stroke();
        }
        break;
      case Kind::other:
        break;
    }
  }
  return reader.error().empty() && !piece->indices.wide;
}

std::vector<ObjPieceReader::Placement> ObjPieceReader::place(const std::vector<Piece>& pieces,
                                                             int32_t* groupId) {
  // Each piece after the ones before it; its group names in the order the file gives them.
  std::vector<Placement> placed(pieces.size() + 1);
  placed[0].point = mesh_.pointCount();
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& piece = pieces[k];
    Placement& at = placed[k];
    placed[k + 1].point = at.point + piece.points;
    placed[k + 1].polygon = at.polygon + piece.sizes.size();
    placed[k + 1].position = at.position + piece.indices.size();
    for (int32_t t = 0; t < piece.texts.size(); ++t) {
      at.ids.push_back(mesh_.tags().intern(piece.texts.text(t)));
    }
    at.groupAtStart = *groupId;
    if (piece.grouped) {
      *groupId = piece.lastGroup == standin::TagTable::none
                     ? standin::TagTable::none
                     : at.ids[static_cast<size_t>(piece.lastGroup)];
    }
  }
  return placed;
}

bool ObjPieceReader::addPieces(const std::vector<Piece>& pieces, int32_t* groupId,
                               int64_t* laterPoint) {
  const size_t count = pieces.size();
  const std::vector<Placement> placed = place(pieces, groupId);
  const Placement& total = placed[count];
  if (total.point >= limit || mesh_.polygonCount() + total.polygon >= limit) return false;
  if (keep_) keepFrom(pieces);
  // Room for all of them, then each piece's polygons written on a thread of their own.
  const uint64_t firstPosition = mesh_.positionCount();
  mesh_.addPoints(static_cast<uint32_t>(total.point - placed[0].point));
  standin::Mesh::Appended appended{};
  mesh_.appendPolygons(static_cast<uint32_t>(total.polygon), total.position, &appended);
  std::vector<uint8_t> resolved(count, 0);
  std::vector<int64_t> highest(count, 0);  // per piece, its largest index of a later point
  pool_.forEachRange(count, threads_, [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      resolved[k] = resolve(pieces[k], placed[k], firstPosition, appended, &highest[k]) ? 1 : 0;
    }
  });
  mesh_.endAppend();
  for (const int64_t index : highest) *laterPoint = std::max(*laterPoint, index);
  return std::find(resolved.begin(), resolved.end(), 0) == resolved.end();
}

bool ObjPieceReader::resolve(const Piece& piece, const Placement& at, uint64_t firstPosition,
                             const standin::Mesh::Appended& appended, int64_t* highest) const {
  const int32_t* index = piece.indices.values.data();
  uint32_t* point = appended.points + at.position;
  uint64_t position = firstPosition + at.position;
  bool ok = true;
  for (size_t q = 0; q < piece.sizes.size() && ok; ++q) {
    // Each index resolved: a negative one against the points defined
    // before its polygon, a positive one perhaps to a point defined later.
    const int64_t defined = static_cast<int64_t>(at.point) + piece.before[q];
    for (uint32_t i = 0; i < piece.sizes[q]; ++i, ++index, ++point) {
      const int64_t number = *index > 0 ? int64_t{*index} - 1 : defined + *index;
      ok = ok && number >= 0 && number < pointNumberLimit;
      if (number >= defined) *highest = std::max<int64_t>(*highest, *index);
      *point = static_cast<uint32_t>(number);
    }
    position += piece.sizes[q];
    appended.ends[at.polygon + q] = position;
    const int32_t group = piece.groups[q];
    appended.tags[at.polygon + q] = group == inheritedGroup ? at.groupAtStart
                                    : group == standin::TagTable::none
                                        ? group
                                        : at.ids[static_cast<size_t>(group)];
  }
  return ok;
}

}  // namespace tool
