/*
 * Judges a line end from its neighbouring bytes alone, so a search can start at any offset:
 * forward to cut pieces, backward for the last end.
 */
#include "tool/formats/obj/ObjStatementCuts.h"

#include <algorithm>
#include <cassert>

namespace tool {

bool ObjStatementCuts::endsStatement(const char* data, size_t i, size_t size) {
  if (data[i] == '\r') {
    // In CR LF the LF is the end; a CR as last byte stays undecided, as an LF may follow.
    if (i + 1 == size || data[i + 1] == '\n') return false;
  } else if (data[i] != '\n') {
    return false;
  }
  if (i >= 1 && data[i - 1] == '\\') return false;
  return !(data[i] == '\n' && i >= 2 && data[i - 1] == '\r' && data[i - 2] == '\\');
}

size_t ObjStatementCuts::endAfter(const char* data, size_t from, size_t size) {
  for (size_t i = from; i < size; ++i) {
    if (endsStatement(data, i, size)) return i + 1;
  }
  return 0;
}

size_t ObjStatementCuts::lastEnd(const char* data, size_t size) {
  for (size_t i = size; i > 0; --i) {
    if (endsStatement(data, i - 1, size)) return i;
  }
  return 0;
}

std::vector<std::pair<size_t, size_t>> ObjStatementCuts::pieces(const char* data, size_t end,
                                                                size_t count) {
  assert(count > 0 && "a stretch is cut into one piece or more");
  std::vector<std::pair<size_t, size_t>> cuts;
  size_t begin = 0;
  for (size_t k = 1; k < count && begin < end; ++k) {
    // Dividing first keeps the product within `end`: 10 bytes in 3 pieces aim at 3 and 6. A long
    // statement may pass the next aim, hence the max.
    const size_t at = endAfter(data, std::max(begin, end / count * k), end);
    if (at == 0) break;
    cuts.emplace_back(begin, at);
    begin = at;
  }
  // Also takes a tail whose closing lone CR is the last byte, which endAfter() does not count.
  if (begin < end) cuts.emplace_back(begin, end);
  return cuts;
}

}  // namespace tool
