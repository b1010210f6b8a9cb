// Selection: which polygons the run names, from the command line.
//
// The host names only selected polygons; the tool selects every polygon
// unless the user narrows the selection by face numbers or by the part
// names that the polygons carry before the run.
#pragma once

#include <string>
#include <vector>

#include "standin/Mesh.h"
#include "tool/RangeList.h"

namespace tool {

class Selection {
 public:
  // Selects the polygons of `mesh` whose 1-based number is in `faces` (all
  // when empty) and whose tag is one of `groups` (any tag when empty;
  // "default" stands for no tag). False with `*error` set when `faces`
  // names a face the mesh does not have.
  static bool apply(standin::Mesh& mesh, const RangeList& faces,
                    const std::vector<std::string>& groups, std::string* error);
};

}  // namespace tool
