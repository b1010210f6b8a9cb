/*
 * Narrows the host's foreground to the mesh layers that the wanted ranges hold, then asks the host
 * whether that leaves a polygon to scan. Layers are gathered from points and polygons, sorted, and
 * matched against sorted ranges in one forward pass. If no polygon is covered, the failure lists
 * the ranges and the layers that do have polygons.
 */
#include "tool/run/LayerChoice.h"

#include <algorithm>
#include <utility>

#include "tool/results/LayerTable.h"

namespace tool {

namespace {

// Whether the host's scans visit some polygon: one on the foreground layers.
bool anyPolygonCovered(const standin::Mesh& mesh, const standin::Host& host) {
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (host.polygonCovered(polygon)) return true;
  }
  return false;
}

}  // namespace

Outcome<void> LayerChoice::apply(const RangeList& wanted, const MeshDocument& document,
                                 standin::Host& host, const std::string& input) {
  if (wanted.empty()) return {};
  host.setForegroundLayers(chosen(wanted, document.mesh()));
  // Must follow setForegroundLayers, whose choice it tests. A chosen layer may hold points alone,
  // so a list of layers that isn't empty proves nothing.
  if (!anyPolygonCovered(document.mesh(), host)) return noPolygonOn(wanted, document, input);
  return {};
}

std::vector<int32_t> LayerChoice::layersOf(const standin::Mesh& mesh) {
  std::vector<int32_t> layers;
  int32_t last = 0;  // layers come in runs; note each run once
  for (uint32_t point = 0; point < mesh.pointCount(); ++point) {
    if (mesh.pointLayer(point) != last) layers.push_back(last = mesh.pointLayer(point));
  }
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (mesh.polygonLayer(polygon) != last) layers.push_back(last = mesh.polygonLayer(polygon));
  }
  // A layer can come back in a later run (1, 2, 1), and unique drops only neighbours, so sort
  // first.
  std::sort(layers.begin(), layers.end());
  layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
  return layers;
}

std::vector<int32_t> LayerChoice::chosen(const RangeList& wanted, const standin::Mesh& mesh) {
  std::vector<std::pair<uint64_t, uint64_t>> ranges = wanted.ranges();
  std::sort(ranges.begin(), ranges.end());
  std::vector<int32_t> layers;
  size_t range = 0;
  uint64_t reach = 0;  // the highest number of the ranges that start at or below the layer
  for (const int32_t layer : layersOf(mesh)) {
    // A negative layer would turn into a huge number in the unsigned cast below.
    if (layer < 1) continue;
    const auto number = static_cast<uint64_t>(layer);
    // Layers ascend, so ranges already passed need no second look. With 2-9 and 4-5, layer 7 has
    // passed both starts and reach stays 9, so it is kept; with 1-3 and 8-9, layer 5 finds reach 3
    // and is dropped.
    for (; range < ranges.size() && ranges[range].first <= number; ++range) {
      reach = std::max(reach, ranges[range].second);
    }
    if (number <= reach) layers.push_back(layer);
  }
  return layers;
}

Failure LayerChoice::noPolygonOn(const RangeList& wanted, const MeshDocument& document,
                                 const std::string& input) {
  // The list as ranges, and where the polygons are.
  std::string list;
  for (const auto& [first, last] : wanted.ranges()) {
    list += (list.empty() ? "" : ",") + std::to_string(first) +
            (last > first ? "-" + std::to_string(last) : "");
  }
  const LayerTable layers(document.mesh(), document.layerNames());
  return Failure::ofInput(input + ": --layers " + list + ": no polygon is on these layers; " +
                          layers.polygonLayersText());
}

}  // namespace tool
