// ObjRescanner: the passes over an OBJ document's input after it was read,
// for what reading did not keep: the points' coordinates (for a run that
// finds it needs them only once the file is read), and the statements
// again for the writer.
//
// Each pass reads the input again from its start, through the descriptor it
// was read from, and fails ("the file changed while it was being worked
// on") unless every byte is the one first read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  // of the input again, in order, until it returns false. False with
  // `*error` set when the input cannot be read again or is no longer as
  // read (not when `visit` stops the pass). A template, so that the visit
  // of each of a file's millions of statements is an inline call.
  template <typename Visit>
  bool rescan(Visit&& visit, std::string* error) const;
  // Three coordinates for each of the `points` `v` statements, in order
  // (as ObjStatementGrammar reads a coordinate). The input is read again a
  // stretch at a time (chunkBytes a thread), each stretch cut into a piece
  // of whole statements per thread, parsed at once on `pool` (null: the
  // calling thread alone) and placed in order, so that the pass takes the
  // threads the read took.
  bool positions(uint32_t points, std::vector<double>* xyz, std::string* error,
                 threads::ThreadPool* pool = nullptr, unsigned threads = 1) const;
  // Whether the input file still has the size and time it was read with,
  // then rewound to its start; false with `*error` set if not.
  bool rewindUnchanged(std::string* error) const;
  // The message of an input that changed since it was read.
  std::string changed() const;

 private:
  // Whether the input can be read again at all; false with `*error` set if not.
  bool readable(std::string* error) const;
  // After a pass over the file that `visit` did not stop: false with
  // `*error` set when `reader` failed or the bytes are not those read.
  bool passEnded(const ObjStatementReader& reader, std::string* error) const;

  static constexpr size_t chunkBytes = size_t{4} << 20;

  // What the positions pass keeps from one stretch to the next.
  struct PositionsPass;
  // Parses data[0, end) (whole statements, at input offset `done`) in
  // pieces on the pass's threads and appends their coordinates in order;
  // false when a point has fewer than three numbers.
  bool stretchPositions(const char* data, size_t end, uint64_t done, PositionsPass* pass) const;
  // The positions pass over the file read again: every stretch parsed, and
  // the bytes' fingerprint checked against the one first read.
  bool filePositions(PositionsPass* pass, std::string* error) const;

  const ObjSource& source_;  // what was read
};

template <typename Visit>
bool ObjRescanner::rescan(Visit&& visit, std::string* error) const {
  if (!readable(error)) return false;
  if (source_.input == nullptr) {
    ObjStatementReader reader(source_.bytes, source_.size, source_.name);
    ObjStatement statement;
    while (reader.next(&statement)) {
      if (!visit(statement)) return false;
    }
    return true;
  }
  // The same open file from its start; it must still hold the bytes read.
  if (!rewindUnchanged(error)) return false;
  ObjStatementReader reader(source_.input->bytes(), source_.name);
  ObjStatement statement;
  while (reader.next(&statement)) {
    if (!visit(statement)) return false;
  }
  return passEnded(reader, error);
}

}  // namespace tool
