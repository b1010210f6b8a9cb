// PointWeld: which points a merge by distance makes one, from their positions.
//
// Merging points in the host joins every two points of one layer that lie
// at most `distance` apart (Euclidean, inclusive); a merge does not stop at
// the first pair, so it is transitive: a chain of points, each within the
// distance of the next, becomes one point however far its ends lie apart.
// Distance 0 joins points at exactly one position (-0 and 0 alike). A point
// with a coordinate that is not finite (NaN, an infinity) joins none, nor do
// points of different layers. Each group is presented as its lowest-numbered
// point, so the map depends on the positions alone, not on the order of the
// work or the number of threads.
//
// Time in proportion to the points (but for one sort of them): the points
// are put into a grid of cells a little less than distance/sqrt(3) wide, so
// that the points of one cell all lie within the distance of each other and
// are joined at once. The cells are sorted by their place, not hashed, so
// that walking them in order finds the cells up to two apart on each axis
// with reads in order rather than a lookup each; cells already joined are
// not compared again. Two small cells are compared point by point until
// one pair lies within the distance; two larger ones through a small tree
// of boxes of each (made once per cell), box against box, in about m log m
// for cells of m points: clusters of many points at one place and dense
// sheets just farther apart than the distance cost as ordinary meshes do,
// in proportion to their points. Only points that mostly lie within a
// hair of the distance of the other cell's (two sheets a hair farther
// apart than it) are compared more often. Distance 0 takes no grid: points
// meet the first point of their exact place in a hash table of the
// coordinates' bits, one small table per bucket of points (by the hash's
// highest bits) that stays in the cache, in time in proportion to the
// points. It runs on one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "standin/Mesh.h"

namespace standin {

class PointWeld {
 public:
  // Whether `distance` is one a merge takes: finite and not negative.
  static bool validDistance(double distance);

  // The groups of the points at `positions` (three coordinates per point)
  // on `layers` (one per point; empty: all on one layer) within `distance`
  // (validDistance). `takesPart` (null: every point) holds per point 0 for
  // a point left alone. Keeps no reference to any of them.
  PointWeld(const std::vector<double>& positions, const std::vector<int32_t>& layers,
            double distance, const std::vector<uint8_t>* takesPart = nullptr);

  uint32_t pointCount() const { return static_cast<uint32_t>(to_.size()); }
  // The point that `point` is presented as: the lowest-numbered point of
  // its group (itself when it joins none).
  uint32_t to(uint32_t point) const { return to_[point]; }
  const std::vector<uint32_t>& map() const { return to_; }
  // Points that lie in a group of two or more, and the groups those make.
  uint64_t weldedPoints() const { return weldedPoints_; }
  uint64_t groups() const { return groups_; }
  // Pairs of points of neighbouring cells whose distance was computed: the
  // merge's work beyond its sort, about in proportion to the points.
  uint64_t pairsCompared() const { return pairsCompared_; }

  // `mesh`'s polygon corners as the merged mesh has them: every point
  // number replaced by the point it is presented as (positionCount()
  // entries, in the order of Mesh::allPolygonPoints()). The mesh must have
  // pointCount() points.
  std::vector<uint32_t> weldedCorners(const Mesh& mesh) const;

 private:
  // Distance above 0: to_ (each point its own) joined cell by cell.
  void joinByGrid(const std::vector<double>& positions, const std::vector<int32_t>& layers,
                  double distance, const std::vector<uint8_t>* takesPart);
  // Every point straight to its group's lowest point; weldedPoints_ and groups_ counted.
  void countGroups();

  std::vector<uint32_t> to_;    // per point, the lowest point of its group, at most the point
  uint64_t weldedPoints_ = 0;   // points p with some other point q such that to_[q] == to_[p]
  uint64_t groups_ = 0;         // distinct to_ values among those points
  uint64_t pairsCompared_ = 0;  // point pairs of two cells tested against the distance
};

}  // namespace standin
