// WeldJoin: whether a merge by distance joined most of a mesh into one part.
//
// --weld DIST presents points within DIST of each other as one; a DIST as
// large as the model's detail merges the detail away and joins parts that
// only lie near each other. The sign of it is a merge that both joins more
// than half of the mesh's polygons into one part, more than the points at
// one position alone join (so a mesh saved without welding its points,
// which a merge at one position makes whole, does not count), and merges
// corners of one polygon into one point (edges shorter than DIST). The
// tool then warns, with the figures, so that the user may give a smaller
// distance or one relative to the model's size.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "standin/Mesh.h"

namespace tool {

class WeldJoin {
 public:
  // `mesh` holds the file's own corners; `merged` gives per point of it
  // the point the merge presents it as (PointWeld::map()), `positions`
  // three coordinates per point. Keeps no reference to any of them.
  WeldJoin(const standin::Mesh& mesh, const std::vector<uint32_t>& merged,
           const std::vector<double>& positions);

  uint32_t polygons() const { return polygons_; }
  // The polygons of the largest part the merge leaves.
  uint32_t largest() const { return largest_; }
  // Polygons with two corners of their own merged into one point.
  uint64_t collapsed() const { return collapsed_; }
  // The polygons of the largest part a merge at one position leaves; told
  // only when the rest would warn, largest() otherwise.
  uint32_t largestAtOnePosition() const { return largestAtOnePosition_; }
  // Whether the merge joined most of the mesh as described above.
  bool joinsMost() const;

  // The warning and what to do, `distance` as the summary shows it;
  // nothing unless joinsMost().
  void print(std::ostream& out, const std::string& distance) const;

  // The polygons of `mesh`'s largest part when each point is presented as
  // its entry of `map` (one per point, each below the point count).
  static uint32_t largestPart(const standin::Mesh& mesh, const std::vector<uint32_t>& map);

 private:
  uint32_t polygons_ = 0;              // the mesh's polygons
  uint32_t largest_ = 0;               // at most polygons_
  uint64_t collapsed_ = 0;             // at most polygons_
  uint32_t largestAtOnePosition_ = 0;  // at most largest_ when the rest would warn
};

}  // namespace tool
