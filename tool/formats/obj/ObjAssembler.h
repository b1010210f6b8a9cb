// ObjAssembler: adds the chunks of an OBJ input, parsed on their own
// (ObjChunkParser), to the mesh in file order, and holds every rule of the
// format that needs what came before a chunk, each in one place:
//   - the index rule: a negative index counts back from the points before
//     its polygon and must reach no further than the first; a positive one
//     may name a point defined later, which the whole file must then hold;
//   - the count limits of points and polygons;
//   - which names are in force (groups as PART tags, materials as
//     surfaces) and how each polygon is drawn, kept as the file goes;
//   - the first line ending of the input;
//   - and the message of every fault, told for the first fault in file
//     order ("FILE:LINE: what"), from the chunk that found it.
// Chunks come in batches (the chunks of a stretch of the input); the
// polygons of a batch are resolved on the pool, a chunk per range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standin/Mesh.h"
#include "tool/files/Failure.h"
#include "tool/formats/MeshDocument.h"
#include "tool/formats/obj/ObjChunk.h"

namespace threads {
class ThreadPool;
}

namespace tool {

class ObjAssembler {
 public:
  // Points and polygons a file may hold: their numbers stay below the
  // largest 32-bit number, which means none.
  static constexpr uint64_t countLimit = std::numeric_limits<uint32_t>::max() - 1;

  struct Options {
    bool positions = false;               // keep the points' coordinates
    uint64_t limit = countLimit;          // of points and of polygons each, <= countLimit
    uint64_t expectedBytes = 0;           // the input's size, for reserving room; 0: unknown
    threads::ThreadPool* pool = nullptr;  // resolves a batch's chunks; null: the calling thread
    unsigned threads = 1;                 // ranges a batch is resolved in, >= 1
  };

  // Adds to `*mesh` (empty; not owned, must outlive the assembler), naming
  // `name` in messages.
  ObjAssembler(std::string name, standin::Mesh* mesh, const Options& options);

  // Adds `chunks`, the input's next ones in order (their bytes alive until
  // it returns). A Failure of the input at the first fault in file order,
  // the mesh then in any state and nothing more to be added.
  Outcome<void> add(const std::vector<ObjChunk>& chunks);
  // After the last chunk: a Failure at the first polygon that names a
  // point past the file's last one.
  Outcome<void> finish() const;

  // The first line ending of the input ("\n" while none was seen).
  const std::string& lineEnding() const { return lineEnding_; }
  // The line the next chunk begins on.
  uint64_t nextLine() const { return line_; }
  // When asked, three coordinates per point; per polygon how it is drawn
  // (empty while every one is a surface); for the caller to move away.
  std::vector<double>& positions() { return positions_; }
  std::vector<PolygonStroke>& strokes() { return strokes_; }
  // Where each chunk began: its input offset and the polygons before it.
  std::vector<std::pair<uint64_t, uint32_t>>& chunkStarts() { return chunkStarts_; }

 private:
  // Where a chunk goes: its first point, polygon and point index after
  // those of the mesh, its first line, the names in force where it
  // begins, and its group names' ids in the mesh's tags.
  struct Placement {
    uint64_t point = 0;                                // the mesh's points before it
    uint64_t polygon = 0;                              // among the batch's polygons
    uint64_t position = 0;                             // among the batch's point indices
    uint64_t line = 1;                                 // its first line in the input
    int32_t groupAtStart = standin::TagTable::none;    // a tag id of the mesh
    int32_t surfaceAtStart = standin::TagTable::none;  // an id of surfaceNames_
    std::vector<int32_t> groupIds;                     // per name of its groupNames
    std::vector<int32_t> surfaceIds;                   // per name of its surfaceNames, in ours
  };
  // What resolving a chunk's indices found: the first polygon with an
  // index before the first point (and that index), and the polygons that
  // name a point defined after them, each with a larger index than those
  // before it in the chunk.
  struct Resolution {
    std::optional<std::pair<uint32_t, int64_t>> beforeFirst;
    std::vector<std::pair<int64_t, uint32_t>> forward;  // (largest later index, polygon)
  };
  // A polygon that names a point defined after it: the largest such index and its line.
  struct Forward {
    int64_t index = 0;
    uint64_t line = 0;
  };

  // Where each chunk goes, one entry more with the totals; moves the names
  // in force on past the batch.
  std::vector<Placement> place(const std::vector<ObjChunk>& chunks);
  // Resolves `chunk`'s indices placed at `at`, writing the point numbers,
  // ends and tags into `appended` (from `firstPosition`) when not null.
  Resolution resolve(const ObjChunk& chunk, const Placement& at, uint64_t firstPosition,
                     const standin::Mesh::Appended* appended) const;
  // Appends the batch's polygons to the mesh, resolved on the pool.
  std::vector<Resolution> append(const std::vector<ObjChunk>& chunks,
                                 const std::vector<Placement>& placed);
  // The first fault of the batch, given what resolving found, or none.
  std::optional<Failure> firstFault(const std::vector<ObjChunk>& chunks,
                                    const std::vector<Placement>& placed,
                                    const std::vector<Resolution>& resolved) const;
  // The first fault of a batch that passes a count limit (always one).
  Failure firstFaultPastLimit(const std::vector<ObjChunk>& chunks,
                              const std::vector<Placement>& placed) const;
  // The first of `chunk`'s faults: an index before the first point, a
  // limit passed or its own, or none.
  std::optional<Failure> chunkFault(const ObjChunk& chunk, const Placement& at,
                                    const Resolution& resolution) const;
  // The message of an index before the first point in polygon `polygon` of `chunk`.
  Failure beforeFirstFault(const ObjChunk& chunk, const Placement& at, uint32_t polygon,
                           int64_t index, uint64_t line) const;
  // Notes the polygons naming later points that pass every one before.
  void keepForward(const ObjChunk& chunk, const Placement& at, const Resolution& resolution);
  // Sets the surfaces the batch's materials give its polygons, from `first` on.
  void setSurfaces(const std::vector<ObjChunk>& chunks, const std::vector<Placement>& placed,
                   uint32_t first);
  // Appends the batch's coordinates and strokes to positions_ and strokes_.
  void keepDrawing(const std::vector<ObjChunk>& chunks, uint32_t polygonsBefore);
  // Reserves room for the whole input, as dense as its first batch.
  void reserveFor(const std::vector<ObjChunk>& chunks);
  // "FILE:LINE: what" as a failure of the input.
  Failure fault(uint64_t line, const std::string& what) const;

  std::string name_;                           // the file, for messages
  standin::Mesh& mesh_;                        // what is read
  Options options_;                            // as given
  std::string lineEnding_ = "\n";              // the input's first line ending
  bool endingSeen_ = false;                    // lineEnding_ is the input's own
  uint64_t line_ = 1;                          // the line the next chunk begins on
  int32_t group_ = standin::TagTable::none;    // the tag in force after the chunks added
  int32_t surface_ = standin::TagTable::none;  // the surface in force, an id of surfaceNames_
  standin::TagTable surfaceNames_;             // the materials named so far
  std::vector<Forward> forward_;               // increasing indices, in file order
  std::vector<double> positions_;              // when kept, three per point added
  std::vector<PolygonStroke> strokes_;         // per polygon once one is no surface
  std::vector<std::pair<uint64_t, uint32_t>> chunkStarts_;  // offset, polygons before
};

}  // namespace tool
