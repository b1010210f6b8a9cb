// ObjChunkParser: parses one chunk of an OBJ input (whole statements) on
// its own, into an ObjChunk, on whichever thread it is given.
//
// It reads every statement with ObjStatementReader and
// ObjStatementGrammar and keeps what the assembler needs: the points
// counted (their coordinates when asked), each polygon's size and point
// indices as written, the runs of group and material names, how polygons
// are drawn, the line count and the first line ending. It stops at the
// chunk's first fault, which it keeps with its line in the chunk; a rule
// that needs what comes before the chunk (the index rule, the limits) is
// the assembler's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tool/formats/obj/ObjChunk.h"
#include "tool/formats/obj/ObjStatementGrammar.h"

namespace tool {

class ObjChunkParser {
 public:
  // Parses `size` bytes at `data` (whole statements; they must outlive the
  // chunk), at input offset `offset`, into `*chunk`, whatever it held
  // before (its room is kept for the next, so that a read of many chunks
  // asks the system for memory once); `inputStart` when they begin the
  // input; with `positions` the points' coordinates are kept.
  static void parse(const char* data, size_t size, uint64_t offset, bool inputStart, bool positions,
                    ObjChunk* chunk);

  // The lines, in `chunk`, of its statements of `kind` (point or polygon)
  // numbered `numbers` (from 0, in increasing order, each below the count
  // the chunk parsed), found by walking its bytes again.
  static std::vector<uint64_t> linesOf(const ObjChunk& chunk, ObjStatementGrammar::Kind kind,
                                       const std::vector<uint64_t>& numbers);
};

}  // namespace tool
