// ObjGroupWriter: writes an OBJ document, its input copied as read with the
// group statements rewritten from the mesh's tags (ObjGroupStep).
//
// One pass over the input again (ObjRescanner, so that a file that changed
// since it was read fails), each statement stepped in order, the bytes
// handed on to the stream in pieces of about a mebibyte.
#pragma once

#include <ostream>
#include <string>

#include "standin/Mesh.h"
#include "tool/files/Failure.h"
#include "tool/formats/obj/ObjSource.h"

namespace tool {

class ObjGroupWriter {
 public:
  // Writes `source`, read into `mesh`; new lines end with `lineEnding` (the
  // input's first) where the face after them has none. Each must outlive
  // the writer.
  ObjGroupWriter(const standin::Mesh& mesh, const ObjSource& source, const std::string& lineEnding)
      : mesh_(mesh), source_(source), lineEnding_(lineEnding) {}

  // The output to `out`; a failure when the input cannot be read again or
  // changed since it was read, or when the stream fails.
  Outcome<void> write(std::ostream& out) const;

 private:
  static constexpr size_t flushBytes = size_t{1} << 20;  // output handed on in pieces of this size

  const standin::Mesh& mesh_;      // whose tags are written
  const ObjSource& source_;        // the input, read again
  const std::string& lineEnding_;  // of new lines after a face without one
};

}  // namespace tool
