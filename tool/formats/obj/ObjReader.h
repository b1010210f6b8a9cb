// ObjReader: reads an OBJ input from a byte source into the mesh the
// plug-in sees, on one thread or several, by one path.
//
// The input is read a stretch at a time (chunkBytes for each thread),
// ended after its last whole statement; a statement longer than the
// stretch widens it. The stretch is cut into a chunk of whole statements
// per thread, the chunks are parsed at once on the pool (ObjChunkParser)
// and added in file order (ObjAssembler); meanwhile a task of the pool
// reads the next stretch. On one thread the same steps run one chunk at a
// time on the calling thread. What the mesh holds, and the message of a
// fault, never depend on the threads or the chunk size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "standin/Mesh.h"
#include "tool/files/ByteSource.h"
#include "tool/files/Failure.h"
#include "tool/files/ProgressCallback.h"
#include "tool/formats/MeshDocument.h"
#include "tool/formats/obj/ContentHash.h"
#include "tool/formats/obj/ObjAssembler.h"
#include "tool/formats/obj/ObjChunk.h"

namespace threads {
class ThreadPool;
}

namespace tool {

class ObjReader {
 public:
  static constexpr size_t defaultChunkBytes = size_t{4} << 20;

  struct Options {
    bool positions = false;                     // keep the points' coordinates
    unsigned threads = 1;                       // chunks parsed at once, >= 1
    threads::ThreadPool* pool = nullptr;        // their workers; null: the calling thread alone
    size_t chunkBytes = defaultChunkBytes;      // bytes of the input a chunk takes, > 0
    uint64_t limit = ObjAssembler::countLimit;  // of points and of polygons each
    uint64_t size = 0;                          // the input's size when known (0: unknown)
  };

  // Reads into `*mesh` (empty; not owned, must outlive the reader), naming
  // `name` in messages.
  ObjReader(std::string name, standin::Mesh* mesh, const Options& options);

  // Reads every byte of `source` from where it stands, calling `progress`
  // after each stretch with the bytes read of the input's size. A Failure
  // of the input ("FILE:LINE: what") on the first fault of the file or a
  // read that fails; the mesh is then in any state.
  Outcome<void> read(ByteSource& source, const ProgressCallback& progress = {});

  // After read(): the input's first line ending ("\n" when it has none),
  // the ContentHash of every byte read, and where each chunk began (its
  // input offset and the polygons before it).
  const std::string& lineEnding() const { return assembler_.lineEnding(); }
  uint64_t contentHash() const { return hash_.value(); }
  std::vector<std::pair<uint64_t, uint32_t>>& chunkStarts() { return assembler_.chunkStarts(); }
  // With `positions`, three coordinates per point; per polygon how it is
  // drawn (empty while every one is a surface); for the caller to move away.
  std::vector<double>& positions() { return assembler_.positions(); }
  std::vector<PolygonStroke>& strokes() { return assembler_.strokes(); }

 private:
  // A stretch of the input: whole statements, then the start of the next one.
  struct Stretch {
    std::vector<char> bytes;  // the buffer
    size_t filled = 0;        // bytes of it read
    bool atEnd = false;       // the input ends after them
    std::string failed;       // the system's reason when reading failed
  };

  // The room of a stretch of `size` bytes (all read, at input offset
  // `done`) that holds no whole statement: twice as much, or the input's
  // rest when its size is known and that is less.
  size_t widened(size_t size, uint64_t done) const;
  // Reads the input on into `*stretch` behind its first `kept` bytes, a stretch or more.
  void readOn(ByteSource& source, Stretch* stretch, size_t kept);
  // Reads the stretch after `current`'s whole statements (its first `end`
  // bytes) into `*next`, beginning with the rest of `current`.
  void readNext(ByteSource& source, const Stretch& current, size_t end, Stretch* next);
  // Parses the first `end` bytes of `stretch` (at input offset `done`)
  // as chunks and adds them in order.
  Outcome<void> take(const Stretch& stretch, size_t end, uint64_t done);

  std::string name_;              // the input, for messages
  Options options_;               // as given
  size_t stretchBytes_;           // read at a time: a chunk per thread, or the whole input
  ObjAssembler assembler_;        // what the chunks add up to
  ContentHash hash_;              // of every byte read so far
  std::vector<ObjChunk> chunks_;  // the stretch's chunks, their room kept for the next
};

}  // namespace tool
