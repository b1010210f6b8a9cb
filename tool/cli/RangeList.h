// RangeList: a list of 1-based numbers and ranges as a user types them.
//
// Face selections ("1-100,250") and layer lists ("1,3-4") are written the
// same way on the command line; this parses and answers them. Numbers are
// kept as ranges, so "1-4000000" costs one entry.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tool/files/Failure.h"

namespace tool {

class RangeList {
 public:
  // Parses "N", "N-M" items separated by commas (spaces allowed around
  // them). A failure (status 2) when `text` is not such a list or holds a
  // number below 1 or above `largest`, or a range that runs backwards.
  Outcome<void> parse(const std::string& text, uint64_t largest);

  // Adds the ranges of `other` after these.
  void append(const RangeList& other);

  bool empty() const { return ranges_.empty(); }
  bool contains(uint64_t number) const;
  // The highest number in the list; 0 when empty.
  uint64_t highest() const;
  // The inclusive ranges in the order given.
  const std::vector<std::pair<uint64_t, uint64_t>>& ranges() const { return ranges_; }

 private:
  std::vector<std::pair<uint64_t, uint64_t>> ranges_;  // first <= second, both >= 1
};

}  // namespace tool
