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
  // (as ObjStatementGrammar reads a coordinate).
  bool positions(uint32_t points, std::vector<double>* xyz, std::string* error) const;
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
