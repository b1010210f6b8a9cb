// ObjPieceWriter: writes an OBJ document read in pieces on several threads,
// each piece's output formed on a thread of its own and handed on in order.
//
// A piece's output depends on where the writer stands when it enters the
// piece (the polygon, the group in force, the head of the output). Each
// piece is formed at once from where its predecessor most likely leaves the
// writer: after its last polygon, under that polygon's group. Handed on in
// order, a piece entered otherwise than its predecessor left is formed
// again, so the output is byte for byte what one writer over the whole
// input makes. The pieces are read, formed and handed on a run of as many
// as there are threads at a time, each run written to the stream by a
// task of the pool while the next is read and formed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "standin/Mesh.h"
#include "tool/formats/obj/ObjGroupWriter.h"
#include "tool/formats/obj/ObjSource.h"

namespace threads {
class ThreadPool;
}

namespace tool {

class ObjPieceWriter {
 public:
  // Writes `source`, read into `mesh` in the pieces that began at
  // `pieceStarts` (input offset, polygons before; not empty), `threads`
  // (>= 1) pieces at a time on `pool` and the calling thread. Everything
  // must outlive the writer.
  ObjPieceWriter(const standin::Mesh& mesh, const ObjSource& source, const std::string& lineEnding,
                 const std::vector<std::pair<uint64_t, uint32_t>>& pieceStarts,
                 threads::ThreadPool& pool, unsigned threads)
      : mesh_(mesh),
        source_(source),
        lineEnding_(lineEnding),
        pieceStarts_(pieceStarts),
        pool_(pool),
        threads_(threads) {}

  // The output to `out`; false with `*error` set when the input changed or
  // the output failed.
  bool write(std::ostream& out, std::string* error) const;

 private:
  using State = ObjGroupWriter::State;
  // What forming a run of pieces at once produced (see ObjPieceWriter.cpp).
  struct FormedPieces;
  // Reads the bytes of pieces [first, last) into `*buffer`; false with
  // `*error` set when the file holds fewer.
  bool readPieces(size_t first, size_t last, std::vector<char>* buffer, std::string* error) const;
  // The bytes of piece `piece` within `buffer`, which holds the pieces from `first` on.
  std::pair<const char*, const char*> pieceBytes(const std::vector<char>& buffer, size_t first,
                                                 size_t piece) const;
  // Forms the pieces of `*formed`, from `first` on, whose bytes `buffer`
  // holds, on threads_ threads, each from where its predecessor most likely
  // ends (the first from `state`).
  void formAtOnce(size_t first, const std::vector<char>& buffer, FormedPieces* formed,
                  const State& state) const;
  // Makes the outputs of `*formed` follow in order after `*state`, which
  // it updates, forming again each piece entered other than its predecessor
  // left; false with `*error` set on a fault.
  bool handOnInOrder(size_t first, const std::vector<char>& buffer, FormedPieces* formed,
                     State* state, std::string* error) const;
  // Forms the output of input bytes [begin, end) into `*out` from `*state`
  // on, which it updates (`start`: they begin the input); false with
  // `*fault` set when the input has more polygons than the mesh.
  bool writeStretch(const char* begin, const char* end, bool start, State* state, std::string* out,
                    std::string* fault) const;

  const standin::Mesh& mesh_;      // whose tags are written
  const ObjSource& source_;        // the input, read again
  const std::string& lineEnding_;  // of new lines after a face without one
  const std::vector<std::pair<uint64_t, uint32_t>>& pieceStarts_;  // offset, polygons before
  threads::ThreadPool& pool_;  // whose workers form the pieces and write each run
  unsigned threads_;           // pieces formed at once, >= 1
};

}  // namespace tool
