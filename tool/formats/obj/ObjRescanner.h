// ObjRescanner: the passes over an OBJ document's input after it was read,
// for what reading did not keep: the points' coordinates (for a run that
// finds it needs them only once the file is read), and the statements
// again for the writer.
//
// Each pass reads the input again from its start, through the descriptor it
// was read from, and fails ("the file changed while it was being worked
// on") unless every byte is the one first read. Every failure of a pass is
// one of the run (status 1): the file was fine when it was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool/files/Failure.h"
#include "tool/formats/MeshDocument.h"
#include "tool/formats/obj/ObjSource.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace threads {
class ThreadPool;
}

namespace tool {

class ObjRescanner {
 public:
  // Passes over `source` (not owned; must outlive the rescanner).
  explicit ObjRescanner(const ObjSource& source) : source_(source) {}

  // Runs `visit` (callable as bool(const ObjStatement&)) on every statement
  // of the input again, in order, until it returns false. A Failure when
  // the input cannot be read again or is no longer as read; `visit`
  // stopping the pass is none. A template, so that the visit of each of a
  // file's millions of statements is an inline call.
  template <typename Visit>
  Outcome<void> rescan(Visit&& visit) const;
  // Three coordinates for each of the `points` `v` statements, in order
  // (as ObjStatementGrammar reads a coordinate). The input is read again a
  // stretch at a time (chunkBytes a thread), each stretch cut into a piece
  // of whole statements per thread, parsed at once on `pool` (null: the
  // calling thread alone) and placed in order, so that the pass takes the
  // threads the read took.
  Outcome<std::vector<double>> positions(uint32_t points, threads::ThreadPool* pool = nullptr,
                                         unsigned threads = 1) const;
  // Whether the input file still has the size and time it was read with,
  // then rewound to its start; a Failure if not.
  Outcome<void> rewindUnchanged() const;
  // The message of an input that changed since it was read.
  std::string changed() const;

 private:
  // Whether the input can be read again at all; a Failure if not.
  Outcome<void> readable() const;
  // After a pass over the file that `visit` did not stop: a Failure when
  // `reader` failed or the bytes are not those read.
  Outcome<void> passEnded(const ObjStatementReader& reader) const;

  static constexpr size_t chunkBytes = size_t{4} << 20;

  // What the positions pass keeps from one stretch to the next.
  struct PositionsPass;
  // Parses data[0, end) (whole statements, at input offset `done`) in
  // pieces on the pass's threads and appends their coordinates in order;
  // false when a point has fewer than three numbers.
  bool stretchPositions(const char* data, size_t end, uint64_t done, PositionsPass* pass) const;
  // The positions pass over the file read again: every stretch parsed, and
  // the bytes' fingerprint checked against the one first read.
  Outcome<void> filePositions(PositionsPass* pass) const;

  const ObjSource& source_;  // what was read
};

template <typename Visit>
Outcome<void> ObjRescanner::rescan(Visit&& visit) const {
  Outcome<void> ready = readable();
  if (!ready) return ready;
  if (source_.input == nullptr) {
    ObjStatementReader reader(source_.bytes, source_.size, source_.name);
    ObjStatement statement;
    while (reader.next(&statement)) {
      if (!visit(statement)) return {};
    }
    return {};
  }
  // The same open file from its start; it must still hold the bytes read.
  ready = rewindUnchanged();
  if (!ready) return ready;
  ObjStatementReader reader(source_.input->bytes(), source_.name);
  ObjStatement statement;
  while (reader.next(&statement)) {
    if (!visit(statement)) return {};
  }
  return passEnded(reader);
}

}  // namespace tool
