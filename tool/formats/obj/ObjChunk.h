// ObjChunk: what parsing one chunk of an OBJ input found, on its own.
//
// A chunk is whole statements cut from the input; it is parsed without
// knowing what comes before it (ObjChunkParser), so that chunks are parsed
// on several threads at once, and its value is added to the mesh in file
// order by ObjAssembler, which knows the points and polygons before it and
// holds every rule that needs them. Point indices stay as written; lines
// count from the chunk's first line (1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/TagTable.h"
#include "tool/formats/MeshDocument.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace tool {

struct ObjChunk {
  // From the chunk's polygon `polygon` on, the name `name` is in force: an
  // id of the chunk's own table, or TagTable::none for no name.
  struct Run {
    uint32_t polygon = 0;
    int32_t name = standin::TagTable::none;
  };

  // Where it stands in the input (the bytes stay the reader's while the
  // chunk is added).
  const char* data = nullptr;  // its first byte
  size_t size = 0;             // its bytes, whole statements
  uint64_t offset = 0;         // the input offset of data[0]
  bool inputStart = false;     // it begins the input (a byte-order mark may stand there)

  uint32_t points = 0;           // `v` statements parsed
  std::vector<uint32_t> sizes;   // per polygon, its number of point indices
  std::vector<uint32_t> before;  // per polygon, the chunk's points before it
  // Every polygon's point indices back to back, as written (never 0 but
  // where an index does not fit in 32 bits: then 0, and the index is the
  // next entry of `wide`).
  std::vector<int32_t> indices;
  std::vector<int64_t> wide;           // the indices beyond 32 bits, in order
  std::vector<Run> groups;             // a run per group statement (`g`), in order
  standin::TagTable groupNames;        // the group names of `groups`, first seen first
  std::vector<Run> surfaces;           // a run per material statement (`usemtl`), in order
  standin::TagTable surfaceNames;      // the surface names of `surfaces`
  std::vector<double> positions;       // when asked, three coordinates per point; else empty
  std::vector<PolygonStroke> strokes;  // per polygon once one is no surface; else empty
  uint64_t lines = 0;                  // line endings parsed
  std::string lineEnding;              // the first line ending, empty when none
  std::optional<ObjFault> fault;       // the first fault: parsing stopped at its statement
};

}  // namespace tool
