// ObjStatementCuts: where a stretch of an OBJ input may be cut so that
// each piece holds whole statements, for the passes that parse pieces of
// it on several threads.
//
// A statement ends at an LF, or at a CR the byte after which is read and
// no LF (a lone CR, as old Mac exporters end lines), that no backslash
// before it (or before its CR) continues onto the next line.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace tool {

class ObjStatementCuts {
 public:
  // One past the last statement end in data[0, size), or 0 when none.
  static size_t lastEnd(const char* data, size_t size);
  // data[0, end) (whole statements) cut into about `count` (> 0) pieces of
  // whole statements, as [begin, end) offsets in order, none empty.
  static std::vector<std::pair<size_t, size_t>> pieces(const char* data, size_t end, size_t count);

 private:
  // Whether data[i], of data[0, size), ends a statement.
  static bool endsStatement(const char* data, size_t i, size_t size);
  // One past the first statement end at or after `from` in data[0, size), or 0 when none.
  static size_t endAfter(const char* data, size_t from, size_t size);
};

}  // namespace tool
