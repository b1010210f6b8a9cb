// PartTable: every connected part of a finished run, for reports.
//
// After the run each polygon on a foreground layer carries its part number
// in its buffer. The table gathers per part what a script wants to know:
// how many polygons it has and how many of them were selected, the name
// the run gave it, how many points it uses and where they lie; and every
// part name of the user's own that the mesh holds, with the polygons and
// parts that carry it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/Host.h"
#include "standin/Mesh.h"

namespace tool {

class PartTable {
 public:
  struct Part {
    uint32_t number = 0;              // 1 or more, as the plug-in numbered it
    std::optional<std::string> name;  // the automatic name the run gave it; none when none got one
    uint32_t polygons = 0;            // polygons in the part, at least 1
    uint32_t selected = 0;            // of them, those selected, at most polygons
    uint32_t points = 0;              // distinct points its polygons use
    bool boxed = false;               // min and max hold: some point has finite coordinates
    float min[3] = {0, 0, 0};         // the box around those points, when boxed
    float max[3] = {0, 0, 0};
  };
  struct UserName {
    std::string name;       // a PART tag that does not begin with "AutoPart"
    uint32_t polygons = 0;  // polygons carrying it after the run, at least 1
    uint32_t parts = 0;     // distinct parts those polygons lie in (0 for other layers only)
  };

  // Each polygon's part number as `host`'s last activation left it: 0 for a
  // polygon no scan visited, and for numbers no plug-in gives (above the
  // polygon count, as a module given with --module may leave).
  static std::vector<uint32_t> partNumbers(const standin::Mesh& mesh, const standin::Host& host);

  // The table of `mesh` after a run that gave `partNumbers` (one per
  // polygon). `positions` holds three coordinates per point, or nothing:
  // then no part is boxed. Keeps no reference to its arguments.
  PartTable(const standin::Mesh& mesh, const std::vector<uint32_t>& partNumbers,
            const std::vector<float>& positions);

  // One entry per part number in use, in part order.
  const std::vector<Part>& parts() const { return parts_; }
  // The user's names in order of first use in the polygon order.
  const std::vector<UserName>& userNames() const { return userNames_; }
  // Per point, the part whose polygons use it (0: none does), so that
  // points of one part can be told from those of another.
  const std::vector<uint32_t>& pointParts() const { return pointParts_; }

 private:
  void countPolygons(const standin::Mesh& mesh, const std::vector<uint32_t>& partNumbers);
  void countPoints(const standin::Mesh& mesh, const std::vector<uint32_t>& partNumbers,
                   const std::vector<float>& positions);
  void countUserNames(const standin::Mesh& mesh, const std::vector<uint32_t>& partNumbers);

  std::vector<Part> parts_;           // by part number in use, ascending
  std::vector<uint32_t> row_;         // part number -> index in parts_ (UINT32_MAX: unused)
  std::vector<UserName> userNames_;   // first use order
  std::vector<uint32_t> pointParts_;  // per point, a part number or 0
};

}  // namespace tool
