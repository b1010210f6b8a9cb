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
  // Parses the piece's bytes on their own (any thread); false on anything
  // that needs the one-thread reader.
  bool parsePiece(Piece* piece) const;
  // Adds the parsed pieces to the mesh in order (their polygons on the
  // pool), after the group `*groupId` in force before them, which
  // they update; false when an index names no point or a limit is passed.
  // `*laterPoint` is raised to the largest index of a point defined after
  // its polygon.
  bool addPieces(const std::vector<Piece>& pieces, int32_t* groupId, int64_t* laterPoint);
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
  uint64_t contentHash_ = 0;            // of every byte read
  std::vector<std::pair<uint64_t, uint32_t>> pieceStarts_;  // offset, polygons before
};

}  // namespace tool
