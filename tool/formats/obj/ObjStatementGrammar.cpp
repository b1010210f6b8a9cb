#include "tool/formats/obj/ObjStatementGrammar.h"

#include <cassert>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

namespace tool {

namespace {

using Kind = ObjStatementGrammar::Kind;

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

// Whether `word` (not empty) begins as most coordinates do, with a digit or
// a minus and a digit: a number, told without a call.
bool startsWithDigit(std::string_view word) {
  const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
  return digit(word[0]) || (word[0] == '-' && word.size() > 1 && digit(word[1]));
}

std::string shown(std::string_view word) {
  constexpr size_t longest = 40;
  if (word.size() <= longest) return std::string(word);
  return std::string(word.substr(0, longest)) + "...";
}

}  // namespace

std::optional<std::string_view> ObjStatementGrammar::groupTag(ObjWords words) {
  const std::string_view first = words.next();
  if (first.empty() || first == "default") return std::nullopt;
  return first;
}

std::optional<std::string_view> ObjStatementGrammar::materialName(const ObjStatement& statement) {
  // Most statements tell by their first byte that they are none; blanks
  // and a continuation may stand before the keyword.
  if (statement.begin == statement.end) return std::nullopt;
  const char first = *statement.begin;
  if (first != 'u' && first != '\\' && static_cast<unsigned char>(first) > ' ') {
    return std::nullopt;
  }
  ObjWords words(statement);
  if (words.next() != "usemtl") return std::nullopt;
  return words.next();
}

std::string ObjStatementGrammar::where(uint64_t line) const {
  return name_ + ":" + std::to_string(line) + ": ";
}

bool ObjStatementGrammar::parsePoint(const ObjStatement& statement, ObjWords words) {
  // x, y and z, kept for appendCoordinates(); a weight or colours after them are not read.
  for (int axis = 0; axis < 3; ++axis) {
    const std::string_view word = words.next();
    fields_[axis] = word;
    if (word.empty() || word[0] == '#') {
      return fail(statement, "'v' needs three numbers (x y z), but has " + std::to_string(axis));
    }
    if (!startsWithDigit(word) && !startsWithNumber(word)) {
      return fail(statement,
                  "'v' needs three numbers (x y z), but \"" + shown(word) + "\" is not a number");
    }
  }
  return true;
}

void ObjStatementGrammar::appendCoordinates(std::vector<double>* xyz) const {
  assert(kind_ == Kind::point && "coordinates are those of a point statement");
  for (const std::string_view field : fields_) xyz->push_back(numberAt(field));
}

bool ObjStatementGrammar::pointIndexOf(const ObjStatement& statement, std::string_view word,
                                       int64_t* index) {
  if (!parsePointWord(word, index)) {
    return fail(statement, "malformed point reference \"" + shown(word) + "\" in '" + keyword_ +
                               "' (expected i, i/t, i//n or i/t/n)");
  }
  if (*index == 0) {
    return fail(statement, "point " + shown(word) + " does not exist (point numbers start at 1)");
  }
  if (!possibleIndex(*index)) {
    return fail(statement, "point " + shown(word) + " is out of range: a file holds at most " +
                               std::to_string(largestIndex) + " points");
  }
  return true;
}

bool ObjStatementGrammar::withoutPoints(const ObjStatement& statement) {
  return fail(statement, std::string("'") + keyword_ + "' without points");
}

bool ObjStatementGrammar::fail(const ObjStatement& statement, std::string what) {
  fault_ = {statement.line, std::move(what)};
  return false;
}

// Whether `word` begins with a number, as the common OBJ readers take a
// coordinate: an optional sign, then a digit, a point and a digit, or inf or
// nan in any letter case. The number is the longest such start (`3.1+e2` is
// 3.1); a word beginning otherwise holds none.
bool ObjStatementGrammar::startsWithNumber(std::string_view word) {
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

// The number at the start of `word` (startsWithNumber(word) holds) in
// double precision; beyond its range, an infinity or a zero of the number's
// sign, as strtod gives them.
namespace {

// The number `word` begins with when it is a plain decimal of at most 15
// digits and 22 after the point, with no exponent after it (as exporters
// write coordinates): those digits and ten to that power are exact doubles,
// so one division rounds as from_chars does, correctly. False for every
// other word, which from_chars reads. Where doubles are worked out in a
// wider precision (the x87 unit of a 32-bit x86 build), the division would
// round twice, so every word goes to from_chars there.
bool plainDecimalAt(std::string_view word, double* value) {
  if (FLT_EVAL_METHOD != 0) return false;
  constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  size_t i = 0;
  const bool negative = i < word.size() && word[i] == '-';
  if (negative || (i < word.size() && word[i] == '+')) ++i;
  uint64_t digits = 0;
  int count = 0;     // digits taken
  int fraction = 0;  // of them after the point
  bool point = false;
  for (; i < word.size(); ++i) {
    const char c = word[i];
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      if (++count > 15) return false;
      fraction += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (count == 0 || (i < word.size() && (word[i] == 'e' || word[i] == 'E'))) return false;
  const double magnitude = static_cast<double>(digits) / powersOfTen[fraction];
  *value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

double ObjStatementGrammar::numberAt(std::string_view word) {
  double plain = 0;
  if (plainDecimalAt(word, &plain)) return plain;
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

}  // namespace tool
