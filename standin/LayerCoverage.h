// LayerCoverage: which points and polygons of a mesh the host's scans visit.
//
// A scan with layer argument EDLAYER_FOREGROUND visits the elements of the
// foreground layers, by default every layer. The answer per element is
// worked out when the layers are set, so that a scan tests one byte per
// element, and none at all when every element is covered. The mesh's
// points and polygons must not change while the coverage exists.
#pragma once

#include <cstdint>
#include <vector>

#include "standin/Mesh.h"

namespace standin {

class LayerCoverage {
 public:
  // Every layer of `mesh` covered.
  explicit LayerCoverage(const Mesh& mesh);

  // Covers the elements of `layers` alone (none when it is empty), or of every layer.
  void setLayers(const std::vector<int32_t>& layers);
  void setAllLayers();

  // Whether every element is covered: scans need test nothing.
  bool all() const { return all_; }
  bool point(uint32_t point) const { return all_ || points_[point] != 0; }
  bool polygon(uint32_t polygon) const { return all_ || polygons_[polygon] != 0; }
  // Per element, 1 when covered: pointCount() (polygonCount()) entries, or
  // empty when all() holds.
  const std::vector<uint8_t>& points() const { return points_; }
  const std::vector<uint8_t>& polygons() const { return polygons_; }
  // How many points are covered.
  uint64_t coveredPoints() const;

 private:
  void update();

  const Mesh& mesh_;
  std::vector<int32_t> layers_;    // covered layers; empty means all
  std::vector<uint8_t> points_;    // per point, 1 when covered; empty when all_
  std::vector<uint8_t> polygons_;  // per polygon, 1 when covered; empty when all_
  bool all_ = true;                // every element is covered
};

}  // namespace standin
