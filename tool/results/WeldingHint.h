// WeldingHint: points at one position that would join parts if merged.
//
// To the plug-in two points are the same only when they are one point: a
// mesh whose polygons each have their own copies of the shared corners (as
// some exporters write it, "unwelded") falls apart into a part per polygon,
// although it looks whole. The hint counts the points of numbered parts
// that lie within a distance of another such point of their layer (0: at
// exactly its position, -0 and 0 alike; coordinates that are not finite
// never match), grouped as a merge by that distance groups them (see
// standin/PointWeld.h), and how many parts would remain if each group
// were one point, so that the tool can warn when merging points in the
// host would give other parts. A polygon uses only points of its own
// layer, so points of different layers never count as one.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace tool {

class WeldingHint {
 public:
  // `pointParts` holds per point the part whose polygons use it (0: none,
  // such points are left out), `positions` three coordinates per point,
  // `layers` one layer per point (empty: all on one), `distance` the merge
  // distance (finite, not negative). Keeps no reference to any of them.
  WeldingHint(const std::vector<uint32_t>& pointParts, const std::vector<double>& positions,
              const std::vector<int32_t>& layers = {}, double distance = 0);

  // The hint for points that a merge by `distance` has already made one
  // (pointParts as above, the parts of the points the merge kept): no two
  // of them lie within the distance, or the merge would have joined them,
  // so nothing is coincident and the parts stay as they are. Reads no
  // positions.
  static WeldingHint afterMerge(const std::vector<uint32_t>& pointParts, double distance);

  // Points that lie within the distance of at least one other point.
  uint64_t coincidentPoints() const { return coincident_; }
  // Distinct parts among the points, and how many would remain if points
  // at one position were merged.
  uint64_t parts() const { return parts_; }
  uint64_t partsIfWelded() const { return partsIfWelded_; }
  // Whether merging the coincident points would join parts.
  bool joinsParts() const { return partsIfWelded_ < parts_; }

  // The warning and what to do, for the user; nothing unless joinsParts().
  void print(std::ostream& out) const;

 private:
  // The parts counted, none joined yet.
  WeldingHint(const std::vector<uint32_t>& pointParts, double distance);

  uint32_t root(uint32_t part);  // the representative of part's welded group; halves paths

  double distance_ = 0;           // the merge distance; 0: one position
  uint64_t coincident_ = 0;       // points in groups of two or more
  uint64_t parts_ = 0;            // distinct part numbers above 0 among the points
  uint64_t partsIfWelded_ = 0;    // at most parts_
  std::vector<uint32_t> joined_;  // per part number, the part it was joined to (itself: a root)
};

}  // namespace tool
