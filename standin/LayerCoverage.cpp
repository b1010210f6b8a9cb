/*
 * Turns a choice of layers into one byte per point and per polygon. Both setters store the layers
 * and call update(), which rebuilds the tables; the constructor does not, relying on every element
 * starting out covered.
 */
#include "standin/LayerCoverage.h"

#include <unordered_set>

namespace standin {

LayerCoverage::LayerCoverage(const Mesh& mesh) : mesh_(mesh) {}

void LayerCoverage::setLayers(const std::vector<int32_t>& layers) {
  layers_ = layers;
  // An empty layers_ means every layer to update(), so layer 0, which no 1-based element has,
  // stands in for none.
  if (layers_.empty()) layers_.push_back(0);  // no layer: nothing covered
  update();
}

void LayerCoverage::setAllLayers() {
  layers_.clear();
  update();
}

uint64_t LayerCoverage::coveredPoints() const {
  if (all_) return mesh_.pointCount();
  uint64_t counted = 0;
  for (const uint8_t covered : points_) counted += covered;
  return counted;
}

void LayerCoverage::update() {
  // One hash lookup per element, whatever the number of foreground layers.
  const std::unordered_set<int32_t> foreground(layers_.begin(), layers_.end());
  auto covered = [this, &foreground](int32_t layer) {
    return layers_.empty() || foreground.count(layer) != 0;
  };
  points_.assign(mesh_.pointCount(), 1);
  polygons_.assign(mesh_.polygonCount(), 1);
  all_ = true;
  for (uint32_t p = 0; p < mesh_.pointCount(); ++p) {
    if (!covered(mesh_.pointLayer(p))) points_[p] = 0, all_ = false;
  }
  for (uint32_t q = 0; q < mesh_.polygonCount(); ++q) {
    if (!covered(mesh_.polygonLayer(q))) polygons_[q] = 0, all_ = false;
  }
  // Every element covered: the tables are not needed.
  if (all_) {
    // Assigning a new vector gives up the storage, which clear() would keep.
    points_ = std::vector<uint8_t>();
    polygons_ = std::vector<uint8_t>();
  }
}

}  // namespace standin
