// Selection: which polygons the run names, from the command line.
//
// The host names only selected polygons; the tool selects every polygon
// unless the user narrows the selection by face numbers or by the part
// names that the polygons carry before the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/Host.h"
#include "standin/Mesh.h"
#include "tool/cli/RangeList.h"
#include "tool/files/Failure.h"

namespace tool {

class Selection {
 public:
  // Selects the polygons of `mesh` whose 1-based number is in `faces` (all
  // when empty) and whose tag is one of `groups` (any tag when empty;
  // "default" stands for no tag). False with `*error` set when `faces`
  // names a face the mesh does not have, or when the options select no face
  // at all: the host counts every polygon as selected when none is, so such
  // a run would name them all.
  static Outcome<void> apply(standin::Mesh& mesh, const RangeList& faces,
                             const std::vector<std::string>& groups);
  // For a run whose options narrowed the selection: a failure (status 2)
  // when the host's scans cover faces but none of the selected ones (those
  // lie outside the foreground layers), which the host would take for all.
  static Outcome<void> covered(const standin::Mesh& mesh, const standin::Host& host);

 private:
  // The message for groups that match none of the faces `chosen` (1 per chosen face).
  static std::string noFaceMatches(const RangeList& faces, const std::vector<std::string>& groups,
                                   const std::vector<uint8_t>& chosen);
};

}  // namespace tool
