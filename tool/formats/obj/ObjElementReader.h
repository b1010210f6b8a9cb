// ObjElementReader: an OBJ document's statements as ObjElements, for
// writing its parts as OBJ files of their own.
//
// One pass over the input again (ObjRescanner, so that a file that changed
// since it was read fails): the `v`, `vt` and `vn` statements and the
// material libraries are kept as written, every polygon's corners get the
// texture point and normal they name, and the materials and smoothing
// groups in force. The corners' points are the mesh's, which reading
// resolved and checked; texture points and normals are checked here as
// points are on reading: a negative number reaches back only to the first
// one, a positive one may name one defined later in the file.
// Memory is the text of those statements plus 12 bytes a corner.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "standin/Mesh.h"
#include "tool/files/Failure.h"
#include "tool/formats/ObjElements.h"
#include "tool/formats/obj/ObjSource.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace tool {

class ObjElementReader {
 public:
  // Reads `source` (not owned), whose polygons are those of `mesh` (with
  // the file's own points), its new lines ended by `lineEnding`. Both must
  // outlive the reader.
  ObjElementReader(const ObjSource& source, const standin::Mesh& mesh,
                   const std::string& lineEnding)
      : source_(source), mesh_(mesh), lineEnding_(lineEnding) {}

  // The elements, or a Failure of the run (status 1): "FILE:LINE: what"
  // for a texture point or normal that names none, or the file that
  // cannot be read again or changed.
  Outcome<ObjElements> read() const;

 private:
  // What the pass has found so far of the elements each corner names.
  struct Pass {
    ObjElements* elements = nullptr;         // what is read; never null once the pass starts
    uint32_t polygon = 0;                    // polygons taken so far
    uint32_t material = ObjElements::none;   // the `usemtl` in force
    uint32_t smoothing = ObjElements::none;  // the `s` in force
    // Per kind (texture points, normals): each number named past every
    // earlier one, with its line, in file order.
    std::vector<std::pair<int64_t, uint64_t>> forward[2];
    std::string fault;  // the pass's own failure; empty: none
  };

  bool take(const ObjStatement& statement, Pass* pass) const;
  bool takePolygon(const ObjStatement& statement, Pass* pass) const;
  // The number (from 0) that corner field `value` of kind `kind` (0:
  // texture point, 1: normal) names; false with pass->fault set if none.
  bool resolve(const ObjStatement& statement, int kind, int64_t value, uint32_t* number,
               Pass* pass) const;
  // Whether every texture point and normal named is in the file: fails
  // with the first one that is not.
  Outcome<void> checkHighest(const Pass& pass) const;

  const ObjSource& source_;        // the input
  const standin::Mesh& mesh_;      // its polygons, with the file's points
  const std::string& lineEnding_;  // for the elements' new lines
};

}  // namespace tool
