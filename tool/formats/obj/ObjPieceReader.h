// ObjPieceReader: reads a large OBJ file in pieces parsed on several
// threads at once, into the same mesh as the one-thread reader makes.
//
// Its stages, batch after batch of the file:
//   1. read the next stretch of the file (threads x 4 MiB), ended after its
//      last whole statement; a statement longer than the stretch widens it;
//      a task of the pool reads the stretch after it while the pool's
//      workers and the calling thread do the stages below;
//   2. cut the stretch into one piece of whole statements per thread;
//   3. parse every piece on a thread of its own (parsePiece), keeping its
//      point indices as written, its group names in a table of its own
//      (and, when asked, its points' coordinates and polygons' strokes);
//   4. in order, add the pieces' points, polygons and group names to the
//      mesh (and what they kept to the reader's); the polygons' point lists
//      resolved on the threads (addPieces);
//   5. once the file is read, check the points named before they were
//      defined against its last point.
// Anything to tell (a fault of the file, a limit passed) makes read()
// fail without a message: the one-thread reader then reads the file again
// and says what and where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "standin/Mesh.h"
#include "tool/files/ProgressCallback.h"
#include "tool/formats/MeshDocument.h"

namespace threads {
class ThreadPool;
}

namespace tool {

class ObjPieceReader {
 public:
  // Reads a file of `size` bytes named `name` into `*mesh` (empty; not
  // owned, must outlive the reader) in pieces of `threads` (>= 1) at a
  // time, on `pool` and the calling thread; with `keep` the points'
  // coordinates and the polygons' strokes are kept.
  ObjPieceReader(std::string name, uint64_t size, threads::ThreadPool& pool, unsigned threads,
                 standin::Mesh* mesh, bool keep = false)
      : name_(std::move(name)),
        size_(size),
        pool_(pool),
        threads_(threads),
        mesh_(*mesh),
        keep_(keep) {}

  // Reads the regular file `fd` from where it stands (its start). False,
  // with the mesh in any state, on anything the one-thread reader must
  // report or that cannot be read.
  bool read(int fd, const ProgressCallback& progress);

  // After read(): the first line ending of the input ("\n" when none), the
  // ContentHash of its bytes, and where each piece began: its input offset
  // and the polygons before it, in order.
  const std::string& lineEnding() const { return lineEnding_; }
  uint64_t contentHash() const { return contentHash_; }
  std::vector<std::pair<uint64_t, uint32_t>>& pieceStarts() { return pieceStarts_; }
  // With `keep`, after read(): what the one-thread reader keeps
  // (ObjSerialReader::positions, strokes), for the caller to move away.
  std::vector<double>& positions() { return positions_; }
  std::vector<PolygonStroke>& strokes() { return strokes_; }

 private:
  // What parsing a piece of the input found, and a stretch of the file
  // read (see ObjPieceReader.cpp).
  struct Piece;
  struct Stretch;
  // Where a piece goes in the mesh: its first point (the mesh's points
  // before it), its first polygon and point index among those added with
  // it, the group in force where it begins, and per group name of its
  // table that name's id in the mesh's.
  struct Placement {
    uint64_t point = 0;
    uint64_t polygon = 0;
    uint64_t position = 0;
    int32_t groupAtStart = standin::TagTable::none;
    std::vector<int32_t> ids;
  };
  // Cuts the stretch data[0, end), at input offset `done`, into pieces,
  // parses them at once and adds them in order (after the group
  // `*groupId`, raising `*laterPoint`, as addPieces does); false on
  // anything that needs the one-thread reader.
  bool takeStretch(const char* data, size_t end, uint64_t done, int32_t* groupId,
                   int64_t* laterPoint);
  // Parses the piece's bytes on their own (any thread); false on anything
  // that needs the one-thread reader.
  bool parsePiece(Piece* piece) const;
  // Adds the parsed pieces to the mesh in order (their polygons on the
  // pool), after the group `*groupId` in force before them, which
  // they update; false when an index names no point or a limit is passed.
  // `*laterPoint` is raised to the largest index of a point defined after
  // its polygon.
  bool addPieces(const std::vector<Piece>& pieces, int32_t* groupId, int64_t* laterPoint);
  // Where each of `pieces` goes after the mesh's elements, and one entry
  // more with the totals; interns their group names and moves `*groupId`
  // on to the group in force after them.
  std::vector<Placement> place(const std::vector<Piece>& pieces, int32_t* groupId);
  // Writes the point lists, ends and tags of `piece`'s polygons where `at`
  // says into `appended` (whose first point index is `firstPosition`),
  // raising `*highest` to its largest index of a later point; false when
  // an index names no point.
  bool resolve(const Piece& piece, const Placement& at, uint64_t firstPosition,
               const standin::Mesh::Appended& appended, int64_t* highest) const;
  // Appends what `pieces`, about to be added after the mesh's polygons,
  // kept to positions_ and strokes_.
  void keepFrom(const std::vector<Piece>& pieces);
  // Reserves the mesh's room for the whole file, as dense as its first `bytes` in `pieces`.
  void reserveFor(const std::vector<Piece>& pieces, size_t bytes);

  std::string name_;                    // the file, for the grammar's messages
  uint64_t size_;                       // the file's size in bytes
  threads::ThreadPool& pool_;           // whose workers parse and resolve the pieces
  unsigned threads_;                    // pieces parsed at once, >= 1
  standin::Mesh& mesh_;                 // what is read
  bool keep_;                           // coordinates and strokes are kept
  std::vector<double> positions_;       // with keep_, three per point read; else empty
  std::vector<PolygonStroke> strokes_;  // with keep_, per polygon once one is no surface
  std::string lineEnding_ = "\n";       // the first line ending of the input
  bool endingSeen_ = false;             // lineEnding_ is the input's own
  uint64_t contentHash_ = 0;            // of every byte read
  std::vector<std::pair<uint64_t, uint32_t>> pieceStarts_;  // offset, polygons before
};

}  // namespace tool
