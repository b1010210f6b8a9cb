/*
 * Gathers a mesh's layers into one row per layer number, with a name and a polygon count, and
 * words the result for people. The constructor merges points, polygons and the given names through
 * an ordered map, so the finished rows ascend by number. Both text methods only read those rows:
 * one builds a phrase for a message from the layers that hold polygons, the other prints a list
 * that includes layers without any.
 */
#include "tool/results/LayerTable.h"

#include <algorithm>
#include <iomanip>
#include <map>

#include "tool/terminal/TerminalText.h"

namespace tool {

namespace {

// Layers named in a message one by one, with their names; past this, as ranges.
constexpr size_t namedInText = 8;
// Ranges named in a message before the rest is counted.
constexpr size_t rangesInText = 8;

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return text;
}

// The numbers of `layers` as ranges, "1-4, 7", the first rangesInText of them.
std::string rangesOf(const std::vector<int32_t>& layers) {
  std::vector<std::string> ranges;
  // Counts layers, not ranges: if the ninth range is 20-24, the text ends in "and 5 more".
  size_t more = 0;
  for (size_t first = 0; first < layers.size();) {
    // Ranges grow only over neighbouring entries that differ by one, so the input must ascend
    // without duplicates, as the table's rows do.
    size_t last = first;
    while (last + 1 < layers.size() && layers[last + 1] == layers[last] + 1) ++last;
    if (ranges.size() < rangesInText) {
      ranges.push_back(std::to_string(layers[first]) +
                       (last > first ? "-" + std::to_string(layers[last]) : ""));
    } else {
      more += last - first + 1;
    }
    first = last + 1;
  }
  std::string text;
  for (const std::string& range : ranges) text += (text.empty() ? "" : ", ") + range;
  if (more > 0) text += " and " + std::to_string(more) + " more";
  return text;
}

}  // namespace

LayerTable::LayerTable(const standin::Mesh& mesh,
                       const std::vector<std::pair<int32_t, std::string>>& names) {
  // Elements come in runs of one layer: each run is counted once.
  std::map<int32_t, Layer> byNumber;
  int32_t last = 0;
  for (uint32_t point = 0; point < mesh.pointCount(); ++point) {
    const int32_t layer = mesh.pointLayer(point);
    // Points add no count; they only make sure that a layer holding points but no polygons gets a
    // row.
    if (layer != last) byNumber[last = layer].number = layer;
  }
  Layer* run = nullptr;
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    const int32_t layer = mesh.polygonLayer(polygon);
    // The map is searched only when the layer changes. The pointer stays valid meanwhile because
    // inserting into a std::map does not move its entries.
    if (run == nullptr || run->number != layer) {
      run = &byNumber[layer];
      run->number = layer;
    }
    ++run->polygons;
  }
  for (const auto& [number, name] : names) {
    Layer& layer = byNumber[number];
    if (layer.number == 0) layer.number = number;
    // The first non-empty name given for a number wins; later ones are ignored.
    if (layer.name.empty()) layer.name = name;
  }
  layers_.reserve(byNumber.size());
  for (auto& entry : byNumber) layers_.push_back(std::move(entry.second));
}

std::string LayerTable::polygonLayersText() const {
  std::vector<const Layer*> holding;
  for (const Layer& layer : layers_) {
    if (layer.polygons > 0) holding.push_back(&layer);
  }
  if (holding.empty()) return "the file has no polygon";
  const std::string on =
      holding.size() == 1 ? "its polygons are on layer " : "its polygons are on layers ";
  // With nine or more layers the names are dropped and only numbers appear, which keeps the
  // message short.
  if (holding.size() > namedInText) {
    std::vector<int32_t> numbers;
    for (const Layer* layer : holding) numbers.push_back(layer->number);
    return on + rangesOf(numbers);
  }
  std::vector<std::string> items;
  for (const Layer* layer : holding) {
    items.push_back(std::to_string(layer->number) +
                    (layer->name.empty() ? "" : " (" + layer->name + ")"));
  }
  return on + joined(items);
}

void LayerTable::print(std::ostream& out, bool terminal) const {
  // A single layer distinguishes nothing, so no list is printed.
  if (layers_.size() < 2) return;
  const size_t shown = std::min(layers_.size(), listed);
  for (size_t i = 0; i < shown; ++i) {
    const Layer& layer = layers_[i];
    const std::string name = layer.name.empty() ? "(no name)"
                             : terminal         ? TerminalText::escaped(layer.name)
                                                : layer.name;
    // The width applies to the whole label, since + binds tighter than <<, and lapses after it, so
    // the name is not padded.
    out << "  " << std::left << std::setw(17) << "layer " + std::to_string(layer.number)
        << std::right << name << ", " << layer.polygons
        << (layer.polygons == 1 ? " polygon\n" : " polygons\n");
  }
  if (shown == layers_.size()) return;
  // Sums the rows left out, so the printed counts still add up to the table's total.
  uint64_t polygons = 0;
  for (size_t i = shown; i < layers_.size(); ++i) polygons += layers_[i].polygons;
  out << "  " << std::left << std::setw(17) << "..." << std::right << layers_.size() - shown
      << " more layers, " << polygons << (polygons == 1 ? " polygon\n" : " polygons\n");
}

}  // namespace tool
