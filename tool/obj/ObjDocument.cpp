#include "tool/obj/ObjDocument.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

#include "standin/ParallelRanges.h"
#include "tool/FileSystem.h"
#include "tool/InputFile.h"

namespace tool {

namespace {

enum class Kind { point, polygon, group, other };

// No group statement is dropped from the first bytes of an output that
// begins with "FORM": the bytes by which formats are told stay as read.
constexpr uint64_t headGuardBytes = 16;

bool startsWithForm(const ObjStatement& statement) {
  return statement.end - statement.begin >= 4 && std::memcmp(statement.begin, "FORM", 4) == 0;
}

// A UTF-8 byte-order mark, which a reader skips only at the very start.
bool startsWithByteOrderMark(const ObjStatement& statement) {
  return statement.end - statement.begin >= 3 &&
         std::memcmp(statement.begin, "\xEF\xBB\xBF", 3) == 0;
}

Kind kindOf(std::string_view keyword) {
  if (keyword.size() != 1) return Kind::other;
  switch (keyword[0]) {
    case 'v':
      return Kind::point;
    case 'f':
    case 'p':
    case 'l':
      return Kind::polygon;
    case 'g':
      return Kind::group;
    default:
      return Kind::other;
  }
}

// The kind of a statement, from its first word. Most statements start with
// their keyword and a space; only the others need the word splitter.
Kind kindAt(const ObjStatement& statement, ObjWords* words) {
  const char* p = statement.begin;
  if (statement.end - p >= 2 && (p[1] == ' ' || p[1] == '\t')) {
    const Kind kind = kindOf(std::string_view(p, 1));
    if (kind != Kind::other || (p[0] != ' ' && p[0] != '\t')) {
      *words = ObjWords(statement, 1);
      return kind;
    }
  }
  return kindOf(words->next());
}

// Points and polygons a file may hold: their numbers must fit below the
// largest 32-bit number, which means none.
constexpr int64_t pointNumberLimit = std::numeric_limits<uint32_t>::max() - 1;

// The point indices of a polygon written the common way, as written:
// decimal indices, each optionally followed by /t, //n or /t/n, separated by
// spaces or tabs; `take(index)` gets each (never 0) and may refuse it. False
// for anything else (continuations, comments, faults, a refused index), which
// the general path then reads or reports.
template <typename Take>
bool readPlainIndices(const char* p, const char* end, Take take) {
  for (bool any = false;;) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end) return any;
    // The point index.
    const bool negative = *p == '-';
    if (negative) ++p;
    int64_t index = 0;
    const char* digits = p;
    while (p < end && *p >= '0' && *p <= '9' && p - digits < 12) index = index * 10 + (*p++ - '0');
    if (p == digits || p - digits >= 12 || index == 0) return false;
    if (negative) index = -index;
    // Texture and normal indices are only checked for form.
    if (p < end && *p == '/') {
      ++p;
      const char* texture = p;
      if (p < end && *p == '-') ++p;
      while (p < end && *p >= '0' && *p <= '9') ++p;
      const bool hasTexture = p > texture && p[-1] != '-';
      if (p < end && *p == '/') {
        ++p;
        if (p < end && *p == '-') ++p;
        const char* normal = p;
        while (p < end && *p >= '0' && *p <= '9') ++p;
        if (p == normal) return false;
      } else if (!hasTexture) {
        return false;
      }
    }
    if (p < end && *p != ' ' && *p != '\t') return false;
    if (!take(index)) return false;
    any = true;
  }
}

// The same resolved against the `defined` points before the polygon: a
// negative index counts back from them, a positive one may name a point the
// file defines later (`*highest` gets the largest such index written, or
// stays). False also when an index names no point there can be.
bool readPlainPolygon(const char* p, const char* end, int64_t defined, int64_t* highest,
                      std::vector<uint32_t>* points) {
  return readPlainIndices(p, end, [defined, highest, points](int64_t index) {
    const int64_t point = index > 0 ? index - 1 : defined + index;
    if (point < 0 || point >= pointNumberLimit) return false;
    if (point >= defined) *highest = std::max(*highest, index);
    points->push_back(static_cast<uint32_t>(point));
    return true;
  });
}

std::string where(const std::string& name, uint64_t line) {
  return name + ":" + std::to_string(line) + ": ";
}

// A signed decimal at the front of `text`, consumed; false when there is
// none. Values beyond 64 bits saturate (they are out of range anyway).
bool takeInteger(std::string_view* text, int64_t* value) {
  size_t i = 0;
  const bool negative = i < text->size() && (*text)[i] == '-';
  if (negative || (i < text->size() && (*text)[i] == '+')) ++i;
  const size_t digits = i;
  int64_t magnitude = 0;
  constexpr int64_t limit = std::numeric_limits<int64_t>::max() / 10 - 10;
  while (i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9') {
    if (magnitude < limit) magnitude = magnitude * 10 + ((*text)[i] - '0');
    ++i;
  }
  if (i == digits) return false;
  *value = negative ? -magnitude : magnitude;
  text->remove_prefix(i);
  return true;
}

// The point index of a polygon's word: "i", "i/t", "i//n" or "i/t/n".
bool parsePointWord(std::string_view word, int64_t* index) {
  int64_t ignored = 0;
  if (!takeInteger(&word, index)) return false;
  if (word.empty()) return true;
  if (word[0] != '/') return false;
  word.remove_prefix(1);
  const bool texture = takeInteger(&word, &ignored);
  if (word.empty()) return texture;
  if (word[0] != '/') return false;
  word.remove_prefix(1);
  return takeInteger(&word, &ignored) && word.empty();
}

// Whether `word` begins with a number, as the common OBJ readers take a
// coordinate: an optional sign, then a digit, a point and a digit, or inf or
// nan in any letter case. The number is the longest such start (`3.1+e2` is
// 3.1); a word beginning otherwise holds none.
bool startsWithNumber(std::string_view word) {
  size_t i = 0;
  if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
  if (i < word.size() && word[i] >= '0' && word[i] <= '9') return true;
  if (i + 1 < word.size() && word[i] == '.') return word[i + 1] >= '0' && word[i + 1] <= '9';
  if (word.size() - i < 3) return false;
  const char a = static_cast<char>(word[i] | 0x20);
  const char b = static_cast<char>(word[i + 1] | 0x20);
  const char c = static_cast<char>(word[i + 2] | 0x20);
  return (a == 'i' && b == 'n' && c == 'f') || (a == 'n' && b == 'a' && c == 'n');
}

// Whether the decimal `number` (no sign; as from_chars took it) lies beyond
// the largest double rather than below the smallest: the power of ten of
// its first significant digit, with its exponent, is positive.
bool beyondLargest(std::string_view number) {
  size_t i = 0;
  int64_t power = 0;  // of ten, of the digit after the first significant one
  while (i < number.size() && number[i] == '0') ++i;
  const size_t integer = i;
  while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i;
  power = static_cast<int64_t>(i - integer);
  if (i < number.size() && number[i] == '.') {
    ++i;
    if (power == 0) {
      while (i < number.size() && number[i] == '0') ++i, --power;
    }
    while (i < number.size() && number[i] >= '0' && number[i] <= '9') ++i;
  }
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    std::string_view exponent = number.substr(i + 1);
    int64_t value = 0;
    if (takeInteger(&exponent, &value)) power += value;
  }
  return power > 0;
}

// The number at the start of `word` (startsWithNumber(word) holds) in
// double precision; beyond its range, an infinity or a zero of the number's
// sign, as strtod gives them.
double numberAt(std::string_view word) {
  const bool negative = !word.empty() && word[0] == '-';
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);  // from_chars takes no '+'
  double value = 0;
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  if (result.ec != std::errc::result_out_of_range) return value;
  const std::string_view magnitude(
      word.data() + (negative ? 1 : 0),
      static_cast<size_t>(result.ptr - word.data()) - (negative ? 1 : 0));
  const double saturated = beyondLargest(magnitude) ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -saturated : saturated;
}

// `value` as a single-precision coordinate: beyond its range an infinity of
// the value's sign (which boxes and the welding check leave out).
float coordinate(double value) {
  constexpr double largest = std::numeric_limits<float>::max();
  if (value > largest) return std::numeric_limits<float>::infinity();
  if (value < -largest) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::string shown(std::string_view word) {
  constexpr size_t longest = 40;
  if (word.size() <= longest) return std::string(word);
  return std::string(word.substr(0, longest)) + "...";
}

}  // namespace

std::optional<std::string_view> ObjDocument::groupTag(ObjWords words) {
  const std::string_view first = words.next();
  if (first.empty() || first == "default") return std::nullopt;
  return first;
}

std::string ObjDocument::groupStatement(const std::string* tag, std::string_view lineEnding) {
  std::string statement = tag == nullptr ? "g" : "g " + *tag;
  statement += lineEnding;
  return statement;
}

std::unique_ptr<ObjDocument> ObjDocument::readFile(const std::string& path, std::string* error,
                                                   const ProgressCallback& progress,
                                                   unsigned threads) {
  const std::shared_ptr<InputFile> input = InputFile::open(path, error);
  if (input == nullptr) return nullptr;
  if (!input->rereadable()) {
    *error = input->name() + ": not a regular file";
    return nullptr;
  }
  return readOpened(input, error, progress, threads);
}

std::unique_ptr<ObjDocument> ObjDocument::readOpened(const std::shared_ptr<InputFile>& input,
                                                     std::string* error,
                                                     const ProgressCallback& progress,
                                                     unsigned threads) {
  assert(input->rereadable() && "a stream is read into bytes first");
  // Note what the file is, so that writing can tell if it changed.
  std::unique_ptr<ObjDocument> document(new ObjDocument());
  document->name_ = input->name();
  document->input_ = input;
  document->size_ = static_cast<size_t>(input->status().size);
  document->modified_ = input->status().modified;
  document->threads_ = std::max(1u, threads);
  // In pieces on several threads; anything to report is found again by one pass.
  bool ok = document->threads_ > 1 && input->rewind(error) &&
            document->readInPieces(input->fd(), progress);
  if (!ok) {
    document->mesh_ = standin::Mesh();
    document->lineEnding_ = "\n";
    document->pieceStarts_.clear();
    error->clear();
    if (!input->rewind(error)) return nullptr;
    ObjStatementReader reader(input->fd(), document->name_);
    if (!document->read(reader, error, progress, document->size_)) return nullptr;
    document->contentHash_ = reader.contentHash();
  }
  return document;
}

std::unique_ptr<ObjDocument> ObjDocument::readBytes(const char* data, size_t size,
                                                    const std::string& name, std::string* error) {
  std::unique_ptr<ObjDocument> document(new ObjDocument());
  document->name_ = name;
  document->bytes_ = data;
  document->size_ = size;
  ObjStatementReader reader(data, size, name);
  if (!document->read(reader, error, {}, size)) return nullptr;
  return document;
}

std::unique_ptr<ObjDocument> ObjDocument::readOwnedBytes(std::string bytes, const std::string& name,
                                                         std::string* error) {
  std::unique_ptr<ObjDocument> document(new ObjDocument());
  document->owned_ = std::move(bytes);
  document->name_ = name;
  document->bytes_ = document->owned_.data();
  document->size_ = document->owned_.size();
  ObjStatementReader reader(document->bytes_, document->size_, name);
  if (!document->read(reader, error, {}, document->size_)) return nullptr;
  return document;
}

bool ObjDocument::read(ObjStatementReader& reader, std::string* error,
                       const ProgressCallback& progress, uint64_t total) {
  int32_t groupId = standin::TagTable::none;  // the tag of faces read now
  std::vector<uint32_t> points;               // the polygon being read
  uint32_t pendingPoints = 0;                 // points read but not yet added to the mesh
  uint64_t statements = 0;
  bool endingSeen = false;
  ForwardReferences forward;
  ObjStatement statement;
  while (reader.next(&statement)) {
    // Report progress every so many statements.
    if (progress && (++statements & 0xffff) == 0) progress(reader.consumed(), total);
    if (!endingSeen && statement.eol != statement.end) {
      lineEnding_ = std::string(statement.lineEnding());
      endingSeen = true;
    }
    ObjWords words(statement);
    switch (kindAt(statement, &words)) {
      case Kind::point:
        if (!readPoint(statement, words, pendingPoints, error)) return false;
        ++pendingPoints;
        break;
      case Kind::group: {
        const std::optional<std::string_view> tag = groupTag(words);
        groupId = tag ? mesh_.tags().intern(*tag) : standin::TagTable::none;
        break;
      }
      case Kind::polygon:
        if (pendingPoints > 0) mesh_.addPoints(pendingPoints);
        pendingPoints = 0;
        if (!readPolygon(statement, words, &points, &forward, error)) return false;
        addPolygon(points, groupId);
        break;
      case Kind::other:
        break;
    }
  }
  if (pendingPoints > 0) mesh_.addPoints(pendingPoints);
  if (!reader.error().empty()) {
    *error = reader.error();
    return false;
  }
  if (!checkForwardReferences(forward, error)) return false;
  if (progress) progress(total, total);
  return true;
}

void ObjDocument::addPolygon(const std::vector<uint32_t>& points, int32_t groupId) {
  // A polygon that names points defined later goes in unchecked; the
  // points are there by the end of the file, or the file is refused.
  const auto count = static_cast<uint32_t>(points.size());
  const uint32_t defined = mesh_.pointCount();
  if (std::all_of(points.begin(), points.end(), [defined](uint32_t p) { return p < defined; })) {
    mesh_.setTagId(mesh_.addPolygon(points.data(), count), groupId);
    return;
  }
  standin::Mesh::Appended appended{};
  mesh_.appendPolygons(1, count, &appended);
  std::copy(points.begin(), points.end(), appended.points);
  *appended.tags = groupId;
}

bool ObjDocument::checkForwardReferences(const ForwardReferences& forward,
                                         std::string* error) const {
  // The first polygon that names a point past the last is the first whose
  // largest such index passes every one before it.
  const int64_t points = mesh_.pointCount();
  for (const auto& [index, line] : forward) {
    if (index <= points) continue;
    *error = where(name_, line) + "point " + std::to_string(index) +
             " is out of range: the file has " + std::to_string(points) +
             (points == 1 ? " point" : " points");
    return false;
  }
  return true;
}

bool ObjDocument::readPoint(const ObjStatement& statement, ObjWords words, uint32_t pending,
                            std::string* error) const {
  // Coordinates are kept by copying the statement; here they are only checked.
  constexpr uint64_t pointLimit = std::numeric_limits<uint32_t>::max() - 1;
  if (!checkPoint(words, statement.line, error)) return false;
  if (mesh_.pointCount() + pending < pointLimit) return true;
  *error = where(name_, statement.line) + "too many points (the limit is " +
           std::to_string(pointLimit) + ")";
  return false;
}

bool ObjDocument::readPolygon(const ObjStatement& statement, ObjWords words,
                              std::vector<uint32_t>* points, ForwardReferences* forward,
                              std::string* error) const {
  // Each word resolved: the common form at once, anything else word by word.
  constexpr uint64_t polygonLimit = std::numeric_limits<uint32_t>::max() - 1;
  points->clear();
  const int64_t defined = mesh_.pointCount();
  int64_t highest = 0;  // the largest index of a point not yet defined
  const std::string_view keyword = ObjWords(statement).next();
  if (!readPlainPolygon(words.rest(), statement.eol, defined, &highest, points)) {
    points->clear();
    highest = 0;
    words = ObjWords(statement);
    words.next();
    for (std::string_view word = words.next(); !word.empty() && word[0] != '#';
         word = words.next()) {
      if (!resolvePointWord(word, keyword, defined, statement.line, &highest, points, error)) {
        return false;
      }
    }
  }
  if (points->empty()) {
    *error = where(name_, statement.line) + "'" + std::string(keyword) + "' without points";
    return false;
  }
  // Only an index past every earlier one can be the first past the last point.
  if (highest > 0 && (forward->empty() || highest > forward->back().first)) {
    forward->emplace_back(highest, statement.line);
  }
  if (mesh_.polygonCount() < polygonLimit) return true;
  *error = where(name_, statement.line) + "too many polygons";
  return false;
}

bool ObjDocument::resolvePointWord(std::string_view word, std::string_view keyword, int64_t defined,
                                   uint64_t line, int64_t* highest, std::vector<uint32_t>* points,
                                   std::string* error) const {
  int64_t index = 0;
  if (!parsePointWord(word, &index)) {
    *error = where(name_, line) + "malformed point reference \"" + shown(word) + "\" in '" +
             std::string(keyword) + "' (expected i, i/t, i//n or i/t/n)";
    return false;
  }
  // A negative index counts back from the points before the polygon; a
  // positive one may name a point defined later in the file.
  const int64_t point = index > 0 ? index - 1 : defined + index;
  if (index == 0 || point < 0 || point >= pointNumberLimit) {
    *error = where(name_, line) + "point " + shown(word) +
             (index == 0 ? " does not exist (point numbers start at 1)"
              : index > 0
                  ? " is out of range: a file holds at most " + std::to_string(pointNumberLimit) +
                        " points"
                  : " is out of range: " + std::to_string(defined) +
                        (defined == 1 ? " point is" : " points are") + " defined before this line");
    return false;
  }
  if (point >= defined) *highest = std::max(*highest, index);
  points->push_back(static_cast<uint32_t>(point));
  return true;
}

// One piece of the input: whole statements, parsed on their own. Point
// indices stay as written until the points before the piece are known.
struct ObjDocument::Piece {
  const char* data = nullptr;    // its first byte
  size_t size = 0;               // its bytes
  uint32_t points = 0;           // `v` statements in it
  std::vector<uint32_t> sizes;   // per polygon, its number of points
  std::vector<uint32_t> before;  // per polygon, the piece's points before it
  std::vector<int64_t> indices;  // every polygon's point indices as written (never 0)
  std::vector<int32_t> groups;   // per polygon, its group: an id of `texts`, none or inherited
  standin::TagTable texts;       // the group names of its group statements, first seen first
  bool grouped = false;          // it holds a group statement
  int32_t lastGroup = standin::TagTable::none;  // the group of its last group statement
  std::string lineEnding;                       // its first line ending; empty when none
  bool inputStart = false;                      // it begins the input (a byte-order mark may stand)
};

namespace {

constexpr int32_t inheritedGroup = -2;  // a face under the group in force where its piece begins
constexpr uint64_t limit = std::numeric_limits<uint32_t>::max() - 1;  // of points and polygons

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

// Reads from `fd` until `buffer` is full from `filled` on, or the file ends.
// Returns the bytes now in it, or SIZE_MAX on a read error.
size_t fillBuffer(int fd, std::vector<char>* buffer, size_t filled, bool* atEnd) {
  while (filled < buffer->size()) {
    const ssize_t got = ::read(fd, buffer->data() + filled, buffer->size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SIZE_MAX;
    if (got == 0) {
      *atEnd = true;
      break;
    }
    filled += static_cast<size_t>(got);
  }
  return filled;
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

bool ObjDocument::readInPieces(int fd, const ProgressCallback& progress) {
  // A stretch of a piece per thread, or the whole file when it is smaller.
  const size_t batch = std::min<size_t>(threads_ * ObjStatementReader::defaultChunk, size_ + 1);
  std::vector<char> buffer(batch);
  size_t kept = 0;  // bytes of a statement begun in the last batch, at the buffer's front
  bool atEnd = false;
  int32_t groupId = standin::TagTable::none;
  uint64_t done = 0;
  bool endingSeen = false;
  ContentHash hash;        // of every byte read, as the writer's pass will see them
  int64_t laterPoint = 0;  // the largest index of a point defined after its polygon
  while (!atEnd || kept > 0) {
    // Whole statements of the next stretch; a statement longer than it widens it.
    if (buffer.size() < kept + batch) buffer.resize(kept + batch);
    const size_t filled = fillBuffer(fd, &buffer, kept, &atEnd);
    if (filled == SIZE_MAX) return false;
    hash.add(buffer.data() + kept, filled - kept);
    const size_t end = atEnd ? filled : lastStatementEnd(buffer.data(), filled);
    if (end == 0 && !atEnd) {
      kept = filled;
      buffer.resize(2 * buffer.size());
      continue;
    }
    // Parsed at once, then added in order.
    const auto cuts = cutPieces(buffer.data(), end, threads_);
    std::vector<Piece> pieces(cuts.size());
    std::vector<uint8_t> parsed(cuts.size(), 0);
    for (size_t k = 0; k < cuts.size(); ++k) {
      pieces[k].data = buffer.data() + cuts[k].first;
      pieces[k].size = cuts[k].second - cuts[k].first;
      pieces[k].inputStart = done == 0 && cuts[k].first == 0;
    }
    standin::forEachRange(pieces.size(), threads_, [&](size_t begin, size_t stop) {
      for (size_t k = begin; k < stop; ++k) parsed[k] = parsePiece(&pieces[k]) ? 1 : 0;
    });
    if (std::find(parsed.begin(), parsed.end(), 0) != parsed.end()) return false;
    if (done == 0) reserveFor(pieces, end);
    uint32_t polygon = mesh_.polygonCount();
    for (size_t k = 0; k < pieces.size(); ++k) {
      pieceStarts_.emplace_back(done + cuts[k].first, polygon);
      polygon += static_cast<uint32_t>(pieces[k].sizes.size());
    }
    if (!addPieces(pieces, &groupId, &laterPoint)) return false;
    for (const Piece& piece : pieces) {
      if (!endingSeen && !piece.lineEnding.empty()) {
        lineEnding_ = piece.lineEnding;
        endingSeen = true;
      }
    }
    done += end;
    if (progress) progress(done, size_);
    kept = filled - end;
    std::memmove(buffer.data(), buffer.data() + end, kept);
    if (atEnd && kept == 0) break;
  }
  // A point named before it is defined must be in the file; the one-thread reader says which not.
  if (laterPoint > mesh_.pointCount()) return false;
  contentHash_ = hash.value();
  // The pieces were parsed into the worker threads' memory, freed now.
  FileSystem::releaseFreeMemory();
  return true;
}

void ObjDocument::reserveFor(const std::vector<Piece>& pieces, size_t bytes) {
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
}

bool ObjDocument::parsePiece(Piece* piece) const {
  ObjStatementReader reader(piece->data, piece->size, name_, piece->inputStart);
  ObjStatement statement;
  int32_t group = inheritedGroup;
  std::string ignored;
  while (reader.next(&statement)) {
    if (piece->lineEnding.empty() && statement.eol != statement.end) {
      piece->lineEnding = std::string(statement.lineEnding());
    }
    ObjWords words(statement);
    switch (kindAt(statement, &words)) {
      case Kind::point:
        if (!checkPoint(words, statement.line, &ignored)) return false;
        ++piece->points;
        break;
      case Kind::group: {
        const std::optional<std::string_view> tag = groupTag(words);
        group = tag ? piece->texts.intern(*tag) : standin::TagTable::none;
        piece->grouped = true;
        piece->lastGroup = group;
        break;
      }
      case Kind::polygon: {
        // The indices as written: the common form, or word by word to a comment.
        const size_t first = piece->indices.size();
        auto take = [piece](int64_t index) {
          piece->indices.push_back(index);
          return true;
        };
        if (!readPlainIndices(words.rest(), statement.eol, take)) {
          piece->indices.resize(first);
          for (std::string_view word = words.next(); !word.empty() && word[0] != '#';
               word = words.next()) {
            int64_t index = 0;
            if (!parsePointWord(word, &index) || index == 0) return false;
            piece->indices.push_back(index);
          }
        }
        if (piece->indices.size() == first) return false;
        piece->sizes.push_back(static_cast<uint32_t>(piece->indices.size() - first));
        piece->before.push_back(piece->points);
        piece->groups.push_back(group);
        break;
      }
      case Kind::other:
        break;
    }
  }
  return reader.error().empty();
}

bool ObjDocument::addPieces(const std::vector<Piece>& pieces, int32_t* groupId,
                            int64_t* laterPoint) {
  // Where each piece's points, polygons and positions go, and the group in
  // force where it begins; its group names in the order the file gives them.
  const size_t count = pieces.size();
  std::vector<uint64_t> pointAt(count + 1, mesh_.pointCount()), polygonAt(count + 1, 0),
      positionAt(count + 1, 0);
  std::vector<int32_t> groupAtStart(count);
  std::vector<std::vector<int32_t>> ids(count);
  for (size_t k = 0; k < count; ++k) {
    const Piece& piece = pieces[k];
    pointAt[k + 1] = pointAt[k] + piece.points;
    polygonAt[k + 1] = polygonAt[k] + piece.sizes.size();
    positionAt[k + 1] = positionAt[k] + piece.indices.size();
    for (int32_t t = 0; t < piece.texts.size(); ++t) {
      ids[k].push_back(mesh_.tags().intern(piece.texts.text(t)));
    }
    groupAtStart[k] = *groupId;
    if (piece.grouped) {
      *groupId = piece.lastGroup == standin::TagTable::none
                     ? standin::TagTable::none
                     : ids[k][static_cast<size_t>(piece.lastGroup)];
    }
  }
  if (pointAt[count] >= limit || mesh_.polygonCount() + polygonAt[count] >= limit) return false;
  // Room for all of them, then each piece's polygons written on a thread of their own.
  const uint64_t firstPosition = mesh_.positionCount();
  mesh_.addPoints(static_cast<uint32_t>(pointAt[count] - pointAt[0]));
  standin::Mesh::Appended appended{};
  mesh_.appendPolygons(static_cast<uint32_t>(polygonAt[count]), positionAt[count], &appended);
  std::vector<uint8_t> resolved(count, 0);
  std::vector<int64_t> highest(count, 0);  // per piece, its largest index of a later point
  standin::forEachRange(count, threads_, [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      const Piece& piece = pieces[k];
      const int64_t* index = piece.indices.data();
      uint32_t* point = appended.points + positionAt[k];
      uint64_t position = firstPosition + positionAt[k];
      bool ok = true;
      for (size_t q = 0; q < piece.sizes.size() && ok; ++q) {
        // Each index resolved: a negative one against the points defined
        // before its polygon, a positive one perhaps to a point defined later.
        const int64_t defined = static_cast<int64_t>(pointAt[k]) + piece.before[q];
        for (uint32_t i = 0; i < piece.sizes[q]; ++i, ++index, ++point) {
          const int64_t number = *index > 0 ? *index - 1 : defined + *index;
          ok = ok && number >= 0 && number < pointNumberLimit;
          if (number >= defined) highest[k] = std::max(highest[k], *index);
          *point = static_cast<uint32_t>(number);
        }
        position += piece.sizes[q];
        appended.ends[polygonAt[k] + q] = position;
        const int32_t group = piece.groups[q];
        appended.tags[polygonAt[k] + q] = group == inheritedGroup ? groupAtStart[k]
                                          : group == standin::TagTable::none
                                              ? group
                                              : ids[k][static_cast<size_t>(group)];
      }
      resolved[k] = ok ? 1 : 0;
    }
  });
  for (const int64_t index : highest) *laterPoint = std::max(*laterPoint, index);
  return std::find(resolved.begin(), resolved.end(), 0) == resolved.end();
}

bool ObjDocument::checkPoint(ObjWords words, uint64_t line, std::string* error) const {
  // x, y and z; a weight or colours after them are not read.
  for (int axis = 0; axis < 3; ++axis) {
    const std::string_view word = words.next();
    if (word.empty() || word[0] == '#') {
      *error =
          where(name_, line) + "'v' needs three numbers (x y z), but has " + std::to_string(axis);
      return false;
    }
    if (!startsWithNumber(word)) {
      *error = where(name_, line) + "'v' needs three numbers (x y z), but \"" + shown(word) +
               "\" is not a number";
      return false;
    }
  }
  return true;
}

void ObjDocument::releaseInput() {
  released_ = input_ != nullptr;
  input_.reset();
}

bool ObjDocument::rescan(const std::function<bool(const ObjStatement&)>& visit,
                         std::string* error) const {
  if (released_) {
    *error = name_ + ": cannot read it again: the file was let go";
    return false;
  }
  if (input_ == nullptr) {
    ObjStatementReader reader(bytes_, size_, name_);
    ObjStatement statement;
    while (reader.next(&statement)) {
      if (!visit(statement)) return false;
    }
    return true;
  }
  // The same open file from its start; it must still hold the bytes read.
  FileSystem::Status status;
  if (!FileSystem::status(input_->fd(), &status) || static_cast<size_t>(status.size) != size_ ||
      status.modified != modified_) {
    *error = name_ + ": the file changed while it was being worked on";
    return false;
  }
  if (!input_->rewind(error)) return false;
  ObjStatementReader reader(input_->fd(), name_);
  ObjStatement statement;
  bool ok = true;
  while (ok && reader.next(&statement)) ok = visit(statement);
  if (ok && !reader.error().empty()) {
    *error = reader.error();
    ok = false;
  }
  // Whatever was written from changed bytes is discarded with the failure.
  if (ok && reader.contentHash() != contentHash_) {
    *error = name_ + ": the file changed while it was being worked on";
    ok = false;
  }
  return ok;
}

bool ObjDocument::pointPositions(std::vector<float>* xyz, std::string* error) const {
  xyz->clear();
  xyz->reserve(size_t{3} * mesh_.pointCount());
  std::string fault;
  const bool ok = rescan(
      [&](const ObjStatement& statement) {
        ObjWords words(statement);
        if (kindAt(statement, &words) != Kind::point) return true;
        // Three numbers; a fourth (the weight) and colours are not needed.
        for (int axis = 0; axis < 3; ++axis) {
          const std::string_view word = words.next();
          if (!startsWithNumber(word)) {
            // Reading found three numbers on every point: the bytes changed since.
            fault = name_ + ": the file changed while it was being worked on";
            return false;
          }
          xyz->push_back(coordinate(numberAt(word)));
        }
        return true;
      },
      error);
  if (!fault.empty()) *error = fault;
  return ok;
}

bool ObjDocument::polygonStrokes(std::vector<PolygonStroke>* strokes, std::string* error) const {
  // `p` statements are points and `l` statements lines; `f` faces are surfaces.
  strokes->clear();
  uint32_t polygon = 0;
  bool any = false;
  const bool ok = rescan(
      [&](const ObjStatement& statement) {
        ObjWords words(statement);
        if (kindAt(statement, &words) != Kind::polygon || polygon >= mesh_.polygonCount()) {
          return true;
        }
        const char keyword = ObjWords(statement).next()[0];
        const PolygonStroke stroke = keyword == 'p'   ? PolygonStroke::dots
                                     : keyword == 'l' ? PolygonStroke::line
                                                      : PolygonStroke::surface;
        if (stroke != PolygonStroke::surface && !any) {
          strokes->assign(mesh_.polygonCount(), PolygonStroke::surface);
          any = true;
        }
        if (any) (*strokes)[polygon] = stroke;
        ++polygon;
        return true;
      },
      error);
  if (!ok) strokes->clear();
  return ok;
}

// The writer's pass: every statement of the input in order, group
// statements kept, dropped or added so that each face stands under the
// group that names its tag after the run.
class ObjDocument::Writer {
 public:
  // Hands its output on to `out` in large pieces; with `out` null it keeps
  // it all (output()), for a piece formed on its own from state `from`.
  Writer(const ObjDocument& document, std::ostream* out, const WriteState& from = {})
      : document_(document), out_(out), state_(from) {
    if (out_ != nullptr) pending_.reserve(flushBytes + (1 << 16));
  }

  // Takes the input's next statement; false with `*fault` set when the
  // input no longer matches the mesh.
  bool take(const ObjStatement& statement, std::string* fault) {
    ObjWords words(statement);
    switch (kindAt(statement, &words)) {
      case Kind::group:
        if (!keepGroup(groupTag(words), statement)) return true;
        break;
      case Kind::polygon:
        if (!groupFace(statement, fault)) return false;
        break;
      default:
        keepHeldGroupBeforeForm(statement);
        keepGroupBeforeBlankLine(statement);
        break;
    }
    append(statement);
    return true;
  }

  // Hands on the rest; false with `*error` set when faces are missing or
  // the output failed.
  bool finish(std::string* error) {
    out_->write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    if (state_.polygon != document_.mesh_.polygonCount()) {
      *error = document_.name_ + ": the file changed while it was being worked on";
      return false;
    }
    if (!*out_) {
      *error = "cannot write the output";
      return false;
    }
    return true;
  }

  // Where the output stands: what the next statement's choices depend on.
  WriteState state() const {
    WriteState now = state_;
    now.written = written();
    return now;
  }
  // The output kept when there is no stream to hand it to.
  std::string& output() { return pending_; }

 private:
  static constexpr int32_t unknownTag = -2;      // a group no polygon's tag names
  static constexpr size_t flushBytes = 1 << 20;  // output handed on in pieces of about this size

  uint64_t written() const { return state_.written + pending_.size(); }

  // A group statement is kept only where it names the tag of the face that
  // follows and that tag is not in force already. False when dropped.
  bool keepGroup(const std::optional<std::string_view>& name, const ObjStatement& statement) {
    const standin::Mesh& mesh = document_.mesh_;
    int32_t id = standin::TagTable::none;
    if (name) {
      id = mesh.tags().find(*name);
      if (id == standin::TagTable::none) id = unknownTag;
    }
    const bool drop = state_.polygon >= mesh.polygonCount() || id != mesh.tagId(state_.polygon) ||
                      (state_.stated && id == state_.current);
    if (drop && !formHeadGuarded()) {
      holdFirstGroup(statement, id);
      holdGroupAfterLoneCr(statement, id);
      return false;
    }
    state_.current = id;
    state_.stated = true;
    return true;
  }

  // A new group statement before a face whose tag is not the one in force.
  bool groupFace(const ObjStatement& statement, std::string* fault) {
    const standin::Mesh& mesh = document_.mesh_;
    if (state_.polygon >= mesh.polygonCount()) {
      *fault = document_.name_ + ": the file changed while it was being worked on";
      return false;
    }
    const int32_t id = mesh.tagId(state_.polygon);
    if (id != state_.current) {
      const std::string_view ending =
          statement.eol != statement.end ? statement.lineEnding() : document_.lineEnding_;
      pending_ += groupStatement(mesh.tag(state_.polygon), ending);
      state_.endsInLoneCr = ending == "\r";
      state_.afterLoneCr.clear();
      state_.current = id;
      state_.stated = true;
    }
    ++state_.polygon;
    return true;
  }

  // The FORM guard. A file's format is told from its first bytes, and an
  // IFF file (LWO2) begins with "FORM"; an OBJ text that begins so must not
  // be made to look like one, nor stop looking like itself, by dropping a
  // group statement near its head. True while no group may be dropped: the
  // output begins with "FORM" and its first bytes are not yet all written.
  bool formHeadGuarded() const { return state_.formHead && written() < headGuardBytes; }
  // A group dropped before anything was written, for keepHeldGroupBeforeForm.
  void holdFirstGroup(const ObjStatement& statement, int32_t id) {
    if (written() != 0 || !state_.held.empty()) return;
    state_.held.assign(statement.begin, statement.end);
    state_.heldId = id;
  }
  // A first line beginning with "FORM", or with a byte-order mark that was
  // not the input's first bytes, gets back the group dropped before it.
  void keepHeldGroupBeforeForm(const ObjStatement& statement) {
    if (written() != 0 || state_.held.empty()) return;
    if (!startsWithForm(statement) && !startsWithByteOrderMark(statement)) return;
    pending_ += state_.held;
    state_.current = state_.heldId;
    state_.stated = true;
  }

  // A line that ends in a lone CR and a blank line after it must not meet
  // where a group between them is dropped: they would read as one CR LF.
  // The group dropped there is held until the next line shows whether it
  // is blank.
  void holdGroupAfterLoneCr(const ObjStatement& statement, int32_t id) {
    if (!state_.endsInLoneCr || !state_.afterLoneCr.empty()) return;
    state_.afterLoneCr.assign(statement.begin, statement.end);
    state_.afterLoneCrId = id;
  }
  // A blank line after the held group gets a group line back in its
  // place: one that repeats the group in force (so it changes no face's
  // tag), with the held line's ending; the held line as written when the
  // group in force is not a tag.
  void keepGroupBeforeBlankLine(const ObjStatement& statement) {
    if (state_.afterLoneCr.empty() || statement.begin == statement.end ||
        *statement.begin != '\n') {
      return;
    }
    const std::string& held = state_.afterLoneCr;
    const standin::TagTable& tags = document_.mesh_.tags();
    if (state_.current == standin::TagTable::none ||
        (state_.current >= 0 && state_.current < tags.size())) {
      const bool crLf = held.size() >= 2 && held.compare(held.size() - 2, 2, "\r\n") == 0;
      const std::string* tag =
          state_.current == standin::TagTable::none ? nullptr : &tags.text(state_.current);
      pending_ += groupStatement(tag, crLf ? "\r\n" : "\n");
    } else {
      pending_ += held;
      state_.current = state_.afterLoneCrId;
    }
    state_.stated = true;
  }

  // The statement's bytes as read, handed on in large pieces.
  void append(const ObjStatement& statement) {
    if (written() == 0) state_.formHead = startsWithForm(statement);
    state_.endsInLoneCr = statement.lineEnding() == "\r";
    state_.afterLoneCr.clear();
    pending_.append(statement.begin, statement.end);
    if (out_ == nullptr || pending_.size() < flushBytes) return;
    out_->write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    state_.written += pending_.size();
    pending_.clear();
  }

  const ObjDocument& document_;  // what is written
  std::ostream* out_;            // where; null: the output stays in pending_
  WriteState state_;             // where the output stands; written: bytes handed to out_ or
                                 // before this writer
  std::string pending_;          // output not yet handed to out_
};

bool ObjDocument::write(std::ostream& out, std::string* error) const {
  if (threads_ > 1 && input_ != nullptr && !pieceStarts_.empty()) return writeInPieces(out, error);
  Writer writer(*this, &out);
  std::string fault;
  const bool ok = rescan(
      [&writer, &fault](const ObjStatement& statement) { return writer.take(statement, &fault); },
      error);
  if (!fault.empty()) *error = fault;
  return ok && writer.finish(error);
}

bool ObjDocument::writeStretch(const char* begin, const char* end, bool start, WriteState* state,
                               std::string* out, std::string* fault) const {
  Writer writer(*this, nullptr, *state);
  writer.output().reserve(static_cast<size_t>(end - begin) + (1 << 16));
  ObjStatementReader reader(begin, static_cast<size_t>(end - begin), name_, start);
  ObjStatement statement;
  while (reader.next(&statement)) {
    if (!writer.take(statement, fault)) return false;
  }
  *state = writer.state();
  out->swap(writer.output());
  return true;
}

bool ObjDocument::sameChoices(const WriteState& a, const WriteState& b) {
  if (a.polygon != b.polygon || a.current != b.current || a.stated != b.stated ||
      a.endsInLoneCr != b.endsInLoneCr || a.afterLoneCr != b.afterLoneCr ||
      a.afterLoneCrId != b.afterLoneCrId) {
    return false;
  }
  if (a.written >= headGuardBytes && b.written >= headGuardBytes) return true;
  return a.written == b.written && a.formHead == b.formHead && a.held == b.held &&
         a.heldId == b.heldId;
}

// What forming a run of pieces at once produced, one entry per piece of the run.
struct ObjDocument::FormedPieces {
  explicit FormedPieces(size_t count)
      : outputs(count), entered(count), left(count), formed(count, 0) {}
  std::vector<std::string> outputs;  // the piece's output
  std::vector<WriteState> entered;   // the state it was formed from
  std::vector<WriteState> left;      // the state after it
  std::vector<uint8_t> formed;       // 1: formed from `entered` without a fault
};

bool ObjDocument::writeInPieces(std::ostream& out, std::string* error) const {
  // The same file, from its start; its pieces as read.
  if (!rewindUnchanged(error)) return false;
  // The pieces look tags up on several threads: the table indexed first.
  mesh_.tags().indexForReaders();
  ContentHash hash;
  WriteState state;  // where the output stands after the pieces written
  std::vector<char> buffer;
  for (size_t first = 0; first < pieceStarts_.size(); first += threads_) {
    // Up to threads_ pieces at a time.
    const size_t last = std::min(pieceStarts_.size(), first + threads_);
    if (!readPieces(first, last, &buffer, error)) return false;
    hash.add(buffer.data(), buffer.size());
    FormedPieces formed(last - first);
    formAtOnce(first, buffer, &formed, state);
    if (!handOnInOrder(first, buffer, &formed, &state, out, error)) return false;
  }
  // Every byte as first read, every polygon written.
  if (hash.value() != contentHash_ || state.polygon != mesh_.polygonCount()) {
    *error = name_ + ": the file changed while it was being worked on";
    return false;
  }
  if (!out) {
    *error = "cannot write the output";
    return false;
  }
  return true;
}

bool ObjDocument::rewindUnchanged(std::string* error) const {
  FileSystem::Status status;
  if (!FileSystem::status(input_->fd(), &status) || static_cast<size_t>(status.size) != size_ ||
      status.modified != modified_) {
    *error = name_ + ": the file changed while it was being worked on";
    return false;
  }
  return input_->rewind(error);
}

bool ObjDocument::readPieces(size_t first, size_t last, std::vector<char>* buffer,
                             std::string* error) const {
  const uint64_t from = pieceStarts_[first].first;
  const uint64_t to = last < pieceStarts_.size() ? pieceStarts_[last].first : size_;
  buffer->resize(static_cast<size_t>(to - from));
  bool atEnd = false;
  if (fillBuffer(input_->fd(), buffer, 0, &atEnd) != buffer->size()) {
    *error = name_ + ": the file changed while it was being worked on";
    return false;
  }
  return true;
}

std::pair<const char*, const char*> ObjDocument::pieceBytes(const std::vector<char>& buffer,
                                                            size_t first, size_t piece) const {
  const uint64_t from = pieceStarts_[first].first;
  const uint64_t begin = pieceStarts_[piece].first - from;
  const uint64_t end =
      (piece + 1 < pieceStarts_.size() ? pieceStarts_[piece + 1].first : size_) - from;
  return std::make_pair(buffer.data() + begin, buffer.data() + end);
}

void ObjDocument::formAtOnce(size_t first, const std::vector<char>& buffer, FormedPieces* formed,
                             const WriteState& state) const {
  // Each piece entered where the one before it most likely ends: after its
  // last polygon, under that polygon's group; the first where `state` stands.
  const size_t count = formed->outputs.size();
  for (size_t k = 0; k < count; ++k) {
    const uint32_t polygon = pieceStarts_[first + k].second;
    WriteState& entered = formed->entered[k];
    if (k == 0) {
      entered = state;
    } else {
      entered.polygon = polygon;
      entered.stated = polygon > 0;
      entered.current = polygon > 0 && polygon <= mesh_.polygonCount() ? mesh_.tagId(polygon - 1)
                                                                       : standin::TagTable::none;
      entered.written = headGuardBytes;
    }
  }
  // Every piece formed on a thread of its own; a fault leaves it unformed.
  standin::forEachRange(count, threads_, [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      formed->left[k] = formed->entered[k];
      std::string ignored;
      const auto piece = pieceBytes(buffer, first, first + k);
      formed->formed[k] = writeStretch(piece.first, piece.second, first + k == 0, &formed->left[k],
                                       &formed->outputs[k], &ignored)
                              ? 1
                              : 0;
    }
  });
}

bool ObjDocument::handOnInOrder(size_t first, const std::vector<char>& buffer, FormedPieces* formed,
                                WriteState* state, std::ostream& out, std::string* error) const {
  // A piece entered other than its predecessor left is formed again.
  const size_t count = formed->outputs.size();
  for (size_t k = 0; k < count; ++k) {
    std::string& output = formed->outputs[k];
    WriteState& left = formed->left[k];
    if (k > 0 && !sameChoices(formed->entered[k], *state)) formed->formed[k] = 0;
    if (formed->formed[k] == 0) {
      output.clear();
      left = *state;
      const auto piece = pieceBytes(buffer, first, first + k);
      std::string fault;
      if (!writeStretch(piece.first, piece.second, first + k == 0, &left, &output, &fault)) {
        *error = fault;
        return false;
      }
    } else if (k > 0) {
      left.written = state->written + output.size();
    }
    *state = left;
    out.write(output.data(), static_cast<std::streamsize>(output.size()));
  }
  return true;
}

}  // namespace tool
