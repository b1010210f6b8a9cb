// ObjMeshWriter: a mesh and its positions written as a Wavefront OBJ file.
//
// For inputs in formats the tool does not write: the file holds a comment
// naming the input, a `v` statement for every point in order (coordinates
// in the fewest digits that read back to the same doubles), then every
// polygon in order as `f` (three points or more), `l` (two) or `p` (one)
// with 1-based point numbers, each under a `g NAME` statement for its PART
// tag, given where the tag changes (a bare `g` for a polygon without one).
// The tool's OBJ reader reads the file back to the same points, polygons
// and tags. Layers, selection and everything else are not written.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "standin/Mesh.h"
#include "tool/files/Failure.h"

namespace tool {

class ObjMeshWriter {
 public:
  // Writes `mesh` with `positions` (three per point, pointCount()*3 of
  // them) to `out`; `source` names the input in the comment and must not
  // hold a line break. A failure (status 1) when a tag cannot be a group
  // name (it holds a line break) or the stream fails.
  static Outcome<void> write(const standin::Mesh& mesh, const std::vector<double>& positions,
                             const std::string& source, std::ostream& out);

 private:
  // Each step appends to `*text`, handing it on to `out` in large pieces;
  // false when the stream fails, and for the polygons a failure naming the
  // first tag that does not fit.
  static bool writePoints(const std::vector<double>& positions, std::string* text,
                          std::ostream& out);
  static Outcome<void> writePolygons(const standin::Mesh& mesh, std::string* text,
                                     std::ostream& out);
};

}  // namespace tool
