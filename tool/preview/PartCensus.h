// PartCensus: what colour each polygon is drawn in, and what the legend counts.
//
// After a run every polygon carries a part number (0 when no scan reached
// it) and perhaps a PART tag. A tag that does not begin with "AutoPart" is
// one the run kept, and such polygons show their tag's colour rather than
// their part's, so the picture shows what the run left alone. The census
// makes that decision once per polygon and gathers the counts: parts,
// polygons per part, polygons per kept tag. Polygons outside the selection
// were not the run's to name: they are all drawn in one grey, whatever
// their part or tag, as are polygons on layers the run did not cover.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool/preview/PreviewImage.h"
#include "tool/results/RunResult.h"

namespace tool::preview {

class PartCensus {
 public:
  struct PartCount {
    uint32_t part = 0;      // part number, 1 or more
    uint32_t polygons = 0;  // polygons in the part, those drawn in a kept tag's colour too
  };
  struct KeptTag {
    std::string text;       // the tag as the mesh holds it
    uint32_t polygons = 0;  // polygons carrying it
    Rgb colour;             // what they are drawn in
  };

  // The census of `result`, to which it keeps no reference. `largestShown`
  // is how many of the biggest parts largest() lists.
  explicit PartCensus(const RunResult& result, size_t largestShown = 5);

  uint32_t polygonCount() const { return static_cast<uint32_t>(keys_.size()); }
  // Distinct part numbers above 0.
  uint32_t partCount() const { return partCount_; }
  // Polygons drawn as not numbered: selected, part number 0 and no kept tag.
  uint32_t unnumbered() const { return unnumbered_; }
  // Polygons outside the selection.
  uint32_t unselected() const { return unselected_; }
  // The parts with the most polygons, most first, ties by lower number,
  // among those with a polygon drawn in their own colour (a part whose
  // polygons all show a kept tag or the grey of the unselected is left out:
  // its colour is nowhere in the picture).
  const std::vector<PartCount>& largest() const { return largest_; }
  // Every kept tag, in order of first appearance in the polygon order.
  const std::vector<KeptTag>& keptTags() const { return keptTags_; }

  // The colour polygon `polygon` (below polygonCount()) is drawn in, and a
  // key that is equal for two polygons exactly when they share that colour's
  // meaning (same part, same kept tag, or both outside the selection).
  uint32_t key(uint32_t polygon) const { return keys_[polygon]; }
  // How many keys there are: every key is below it.
  uint32_t keyCount() const { return static_cast<uint32_t>(colours_.size()); }
  Rgb colour(uint32_t polygon) const { return colours_[keys_[polygon]]; }

 private:
  // The steps of the census, in order: parts counted (the highest part
  // number returned), every polygon's key, the biggest parts, the colours.
  uint32_t countParts(const RunResult& result);
  void giveKeys(const RunResult& result, uint32_t maxPart);
  void listLargest(const RunResult& result, uint32_t maxPart, size_t largestShown);
  void colourKeys(uint32_t maxPart);
  // Keys after the part numbers 0..maxPart: the unselected, then the kept tags.
  static uint32_t unselectedKey(uint32_t maxPart) { return maxPart + 1; }
  static uint32_t firstTagKey(uint32_t maxPart) { return maxPart + 2; }

  uint32_t partCount_ = 0;          // distinct part numbers above 0
  uint32_t unnumbered_ = 0;         // selected polygons with part number 0 and no kept tag
  uint32_t unselected_ = 0;         // polygons outside the selection
  std::vector<PartCount> largest_;  // at most largestShown entries, biggest first
  std::vector<KeptTag> keptTags_;   // first appearance order
  std::vector<uint32_t> keys_;      // per polygon: 0 unnumbered, 1..max part, unselected, kept tags
  std::vector<Rgb> colours_;        // per key
};

}  // namespace tool::preview
