/*
 * Reads lists such as "1-100,250" into inclusive pairs and answers questions about them without
 * expanding them. The pairs stay as typed, neither sorted nor merged, so lookups scan them all and
 * overlaps do no harm.
 */
#include "tool/cli/RangeList.h"

#include <algorithm>

namespace tool {

namespace {

void skipSpaces(const std::string& text, size_t* at) {
  while (*at < text.size() && (text[*at] == ' ' || text[*at] == '\t')) ++*at;
}

// A decimal number at `*at`; false when there is none or it exceeds `largest`.
bool takeNumber(const std::string& text, size_t* at, uint64_t largest, uint64_t* value,
                bool* tooLarge) {
  const size_t first = *at;
  uint64_t number = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
    // Past `largest` the digits are still skipped but no longer added, so a long number cannot
    // wrap around: with a largest of 100, "12345" stops growing at 123. This needs `largest` to be
    // well below the type's limit, as one more digit must fit.
    if (number <= largest) number = number * 10 + static_cast<uint64_t>(text[*at] - '0');
    ++*at;
  }
  if (*at == first) return false;
  *tooLarge = number > largest;
  *value = number;
  return true;
}

}  // namespace

Outcome<void> RangeList::parse(const std::string& text, uint64_t largest) {
  ranges_.clear();
  size_t at = 0;
  // Items separated by commas.
  for (;;) {
    skipSpaces(text, &at);
    const size_t itemStart = at;
    uint64_t first = 0;
    uint64_t last = 0;
    bool tooLarge = false;
    bool ok = takeNumber(text, &at, largest, &first, &tooLarge);
    last = first;
    // The '-' must touch the first number: "1 - 5" is refused, though spaces around a whole item
    // are fine.
    if (ok && at < text.size() && text[at] == '-') {
      ++at;
      bool lastTooLarge = false;
      ok = takeNumber(text, &at, largest, &last, &lastTooLarge);
      tooLarge = tooLarge || lastTooLarge;
    }
    skipSpaces(text, &at);
    const bool itemEnds = at == text.size() || text[at] == ',';
    const std::string item = text.substr(itemStart, at - itemStart);
    // Empty text and a trailing comma fail here too, since an item without a number follows.
    if (!ok || !itemEnds) {
      return Failure::ofInput("\"" + text +
                              "\" is not a list of numbers and ranges such as 1-100,250");
    }
    // A zero as the second number, as in "5-0", is caught by the backwards check instead.
    if (first == 0 || tooLarge) {
      return Failure::ofInput("\"" + item + "\": numbers run from 1 to " + std::to_string(largest));
    }
    if (last < first) return Failure::ofInput("\"" + item + "\" runs backwards");
    ranges_.emplace_back(first, last);
    if (at == text.size()) return {};
    ++at;  // the comma
  }
}

bool RangeList::contains(uint64_t number) const {
  return std::any_of(ranges_.begin(), ranges_.end(), [number](const auto& range) {
    return number >= range.first && number <= range.second;
  });
}

uint64_t RangeList::highest() const {
  uint64_t highest = 0;
  for (const auto& range : ranges_) highest = std::max(highest, range.second);
  return highest;
}

void RangeList::append(const RangeList& other) {
  ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end());
}

}  // namespace tool
