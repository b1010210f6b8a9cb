// ObjStatementGrammar: what each Wavefront OBJ statement the tool reads
// says, in one place for every reader and writer of the format.
//
// The tool reads four kinds of statement and copies every other one:
//   - `v x y z ...`: a point; its first three fields must begin with a
//     number, as the common OBJ readers take a coordinate (the longest
//     number a field begins with: `3.1+e2` is 3.1);
//   - `f`, `p` and `l`: a polygon, its point indices as written (`i`,
//     `i/t`, `i//n`, `i/t/n`, never 0) up to a comment, drawn as its
//     keyword says (a surface, dots, a line);
//   - `g NAME ...`: the group of the faces after it, its first name the
//     faces' PART tag (none for a bare `g` or `g default`);
//   - `usemtl NAME`: the material of the faces after it, their surface in
//     the host (read by materialName(); to the other passes a statement
//     they copy).
// parse() is the one keyword dispatch, over a small parse function per
// kind, which the readers share: it says what a statement is and holds its
// fields until the next call; resolving indices to points is the readers'.
// A point's coordinates are converted to numbers only when a reader asks
// for them (coordinates()), so that a run that needs no positions pays
// nothing for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/formats/MeshDocument.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace tool {

class ObjStatementGrammar {
 public:
  enum class Kind { point, polygon, group, other };

  // Messages name the file `name` and the statement's line.
  explicit ObjStatementGrammar(std::string name) : name_(std::move(name)) {}

  // Parses `statement`: its kind, and for a polygon its point indices as
  // written (never 0, within +-largestIndex) appended to `*indices`; for a
  // group its tag(). False, with fault() set, on a
  // malformed point or polygon; nothing is then promised of `*indices`.
  // `Indices` is a std::vector<int64_t>, or any type with its push_back,
  // size and resize (a reader's own, which resolves each index it gets).
  template <typename Indices>
  bool parse(const ObjStatement& statement, Indices* indices);
  Kind kind() const { return kind_; }
  // The group's tag after parse() of a group statement: its first name, or none.
  const std::optional<std::string_view>& tag() const { return tag_; }
  // The polygon's keyword after parse() of a polygon: 'f', 'p' or 'l'.
  char keyword() const { return keyword_; }
  // How the polygon is drawn, after parse() of a polygon.
  PolygonStroke stroke() const { return strokeOf(keyword_); }
  // The point's x, y and z after parse() of a point, the numbers its first
  // three fields begin with (numberAt), appended to `*xyz`.
  void appendCoordinates(std::vector<double>* xyz) const;
  // "FILE:LINE: what" of the fault that failed parse(), and the same as its line and what.
  std::string error() const { return fault_.message(name_); }
  const ObjFault& fault() const { return fault_; }

  // "FILE:LINE: " of this grammar's file.
  std::string where(uint64_t line) const;

  // The kind of a statement by its keyword only, with `*words` left after
  // it (for passes that need no fields: the writer, the strokes).
  static Kind kindAt(const ObjStatement& statement, ObjWords* words);
  // The surface name a material statement (`usemtl NAME ...`) gives the
  // faces after it: its first name, empty when it names none; none when
  // `statement` is no material statement.
  static std::optional<std::string_view> materialName(const ObjStatement& statement);
  // The tag a group statement gives the faces after it (`words` is
  // positioned after the `g`): its first name, or none.
  static std::optional<std::string_view> groupTag(ObjWords words);
  // Whether `word` begins with a number: an optional sign, then a digit, a
  // point and a digit, or inf or nan in any letter case.
  static bool startsWithNumber(std::string_view word);
  // The number `word` begins with (startsWithNumber holds) in double
  // precision; beyond its range an infinity or a zero of the number's sign.
  static double numberAt(std::string_view word);
  // How a polygon of the keyword `keyword` ('f', 'p' or 'l') is drawn:
  // `p` as dots, `l` as a line, `f` as a surface.
  static PolygonStroke strokeOf(char keyword) {
    return keyword == 'p'   ? PolygonStroke::dots
           : keyword == 'l' ? PolygonStroke::line
                            : PolygonStroke::surface;
  }

  // No index names a point past this: point numbers stay below the largest
  // 32-bit number, which means none.
  static constexpr int64_t largestIndex = 4294967294;  // UINT32_MAX - 1

 private:
  bool parsePoint(const ObjStatement& statement, ObjWords words);
  template <typename Indices>
  bool parsePolygon(const ObjStatement& statement, ObjWords words, Indices* indices);
  // The indices word by word, up to a comment, with a message on a fault.
  template <typename Indices>
  bool parsePointWords(const ObjStatement& statement, Indices* indices);
  // The point index of one word of a polygon ("i", "i/t", "i//n" or
  // "i/t/n"); false with fault_ set when it is none or cannot be one.
  bool pointIndexOf(const ObjStatement& statement, std::string_view word, int64_t* index);
  // Sets fault_ for a polygon without points; false.
  bool withoutPoints(const ObjStatement& statement);
  // Sets fault_ to `what` at the statement's line; false.
  bool fail(const ObjStatement& statement, std::string what);
  // The kind a statement of the keyword `keyword` is.
  static Kind kindOf(std::string_view keyword);
  static bool possibleIndex(int64_t index) {
    return index <= largestIndex + 1 && index >= -largestIndex - 1;
  }
  // The point indices of a polygon written the common way (see the end of
  // this header); false for anything else.
  template <typename Take>
  static bool readPlainIndices(const char* p, const char* end, Take take);
  // The decimal digits the eight bytes at `p` begin with: 0 to 7, or 8 when
  // they are all digits or this machine's words are not little-endian.
  static size_t leadingDigits(const char* p);
  // The number the `count` (1 to 7) digits at `p` write; eight bytes are at `p`.
  static int64_t digitsValue(const char* p, size_t count);

  std::string name_;                     // the file, for messages
  Kind kind_ = Kind::other;              // of the statement parsed last
  std::optional<std::string_view> tag_;  // its tag, for a group; into the statement's bytes
  char keyword_ = 0;                     // its keyword's letter, for a polygon
  std::string_view fields_[3];           // its x, y and z, for a point; into the statement's bytes
  ObjFault fault_;                       // set when parse() fails
};

inline ObjStatementGrammar::Kind ObjStatementGrammar::kindOf(std::string_view keyword) {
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

// Inline, as every reader asks it of every statement. Most statements start
// with their keyword and a space; only the others need the word splitter.
inline ObjStatementGrammar::Kind ObjStatementGrammar::kindAt(const ObjStatement& statement,
                                                             ObjWords* words) {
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

template <typename Indices>
bool ObjStatementGrammar::parse(const ObjStatement& statement, Indices* indices) {
  ObjWords words(statement);
  kind_ = kindAt(statement, &words);
  switch (kind_) {
    case Kind::point:
      return parsePoint(statement, words);
    case Kind::group:
      tag_ = groupTag(words);
      return true;
    case Kind::polygon:
      return parsePolygon(statement, words, indices);
    case Kind::other:
      return true;
  }
  return true;
}

template <typename Indices>
bool ObjStatementGrammar::parsePolygon(const ObjStatement& statement, ObjWords words,
                                       Indices* indices) {
  // The common form at once, anything else word by word up to a comment.
  keyword_ = *ObjWords(statement).next().data();
  const size_t first = indices->size();
  const bool plain = readPlainIndices(words.rest(), statement.eol, [indices](int64_t index) {
    if (!possibleIndex(index)) return false;
    indices->push_back(index);
    return true;
  });
  if (!plain) {
    indices->resize(first);
    if (!parsePointWords(statement, indices)) return false;
  }
  return indices->size() > first || withoutPoints(statement);
}

template <typename Indices>
bool ObjStatementGrammar::parsePointWords(const ObjStatement& statement, Indices* indices) {
  ObjWords words(statement);
  words.next();
  for (std::string_view word = words.next(); !word.empty() && word[0] != '#'; word = words.next()) {
    int64_t index = 0;
    if (!pointIndexOf(statement, word, &index)) return false;
    indices->push_back(index);
  }
  return true;
}

// The point indices of a polygon written the common way, as written:
// decimal indices, each optionally followed by /t, //n or /t/n, separated by
// spaces or tabs; `take(index)` gets each (never 0) and may refuse it. False
// for anything else (continuations, comments, faults, a refused index), which
// the general path then reads or reports.
template <typename Take>
bool ObjStatementGrammar::readPlainIndices(const char* p, const char* end, Take take) {
  for (bool any = false;;) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end) return any;
    // The point index.
    const bool negative = *p == '-';
    if (negative) ++p;
    int64_t index = 0;
    const char* digits = p;
    // Up to seven digits at once where eight bytes are at hand, else one at a time.
    const size_t atOnce = end - p >= 8 ? leadingDigits(p) : 8;
    if (atOnce == 0) return false;
    if (atOnce < 8) {
      index = digitsValue(p, atOnce);
      p += atOnce;
    } else {
      const char* longest = end - p > 12 ? p + 12 : end;  // 12 digits are more than any index
      while (p < longest && static_cast<unsigned char>(*p - '0') < 10) {
        index = index * 10 + (*p++ - '0');
      }
    }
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

inline size_t ObjStatementGrammar::leadingDigits(const char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // A byte is a digit when its high half is 3 both as it is and with 6
  // added ('9' + 6 is '?'); a carry out of a byte comes only from one
  // above 0xF9, no digit, so the lowest byte that is none is found exactly.
  uint64_t word = 0;
  std::memcpy(&word, p, 8);
  constexpr uint64_t highHalves = 0xF0F0F0F0F0F0F0F0;
  constexpr uint64_t threes = 0x3030303030303030;
  const uint64_t other =
      ((word & highHalves) ^ threes) | (((word + 0x0606060606060606) & highHalves) ^ threes);
  return other == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(other)) / 8;
#else
  (void)p;
  return 8;
#endif
}

inline int64_t ObjStatementGrammar::digitsValue(const char* p, size_t count) {
  // The digits moved to the word's top, the bytes below them zeros (leading
  // zero digits), then pairs, fours and eights of digits joined by multiplying.
  uint64_t word = 0;
  std::memcpy(&word, p, 8);
  word <<= (8 - count) * 8;
  word = (word & 0x0F0F0F0F0F0F0F0F) * 2561 >> 8;
  word = (word & 0x00FF00FF00FF00FF) * 6553601 >> 16;
  return static_cast<int64_t>((word & 0x0000FFFF0000FFFF) * 42949672960001 >> 32);
}

}  // namespace tool
