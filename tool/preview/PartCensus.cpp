/*
 * Gives every polygon one key that stands for its colour, then derives the counts and the colour
 * table from the keys. Part numbers serve as their own keys, with the unselected and the kept tags
 * numbered after them. The steps depend on their order: the highest part number fixes the key
 * ranges, listing the largest parts reads the finished keys, and colouring needs the complete list
 * of kept tags.
 */
#include "tool/preview/PartCensus.h"

#include <algorithm>
#include <cassert>

#include "detection/AutomaticName.h"
#include "tool/preview/PartPalette.h"

namespace tool::preview {

PartCensus::PartCensus(const RunResult& result, size_t largestShown) {
  const uint32_t maxPart = countParts(result);
  giveKeys(result, maxPart);
  listLargest(result, maxPart, largestShown);
  colourKeys(maxPart);
}

uint32_t PartCensus::countParts(const RunResult& result) {
  // The parts as the run found them; the last has the highest number.
  partCount_ = static_cast<uint32_t>(result.parts().size());
  // Differs from the count when numbers have gaps: parts 1, 2 and 5 count 3 but return 5, and keys
  // must reach 5.
  return result.parts().empty() ? 0 : result.parts().back().number;
}

void PartCensus::giveKeys(const RunResult& result, uint32_t maxPart) {
  // Which tag ids are kept ones; their census index is given on first use.
  const standin::TagTable& tags = result.tagsAfter();
  std::vector<int32_t> keptIndex(static_cast<size_t>(tags.size()), -1);
  std::vector<uint8_t> automatic(static_cast<size_t>(tags.size()), 0);
  for (int32_t id = 0; id < tags.size(); ++id)
    automatic[id] = isAutomaticName(tags.text(id).c_str()) ? 1 : 0;

  // Each polygon's key: grey outside the selection, else its kept tag's,
  // else its part's.
  const uint32_t polygons = result.polygonCount();
  keys_.resize(polygons);
  for (uint32_t q = 0; q < polygons; ++q) {
    if (!result.selected(q)) {
      keys_[q] = unselectedKey(maxPart);
      ++unselected_;
      continue;
    }
    const int32_t tag = result.tagAfter(q);
    // The test for no tag comes first because that value must not index the table. A polygon
    // without a part gets key 0 here.
    if (tag == standin::TagTable::none || automatic[tag] != 0) {
      keys_[q] = result.part(q);
      continue;
    }
    if (keptIndex[tag] < 0) {
      keptIndex[tag] = static_cast<int32_t>(keptTags_.size());
      const auto index = static_cast<uint32_t>(keptTags_.size());
      keptTags_.push_back(KeptTag{tags.text(tag), 0, PartPalette::keptTagColour(index)});
    }
    ++keptTags_[keptIndex[tag]].polygons;
    // With a highest part of 5, the second kept tag has key 7 + 1 = 8.
    keys_[q] = firstTagKey(maxPart) + static_cast<uint32_t>(keptIndex[tag]);
  }
}

void PartCensus::listLargest(const RunResult& result, uint32_t maxPart, size_t largestShown) {
  // The biggest few parts by their polygons, of those whose colour shows.
  std::vector<uint32_t> shown(static_cast<size_t>(maxPart) + 1, 0);
  for (uint32_t key : keys_) {
    if (key <= maxPart) ++shown[key];
  }
  unnumbered_ = shown[0];
  std::vector<PartCount> all;
  for (const RunResult::Part& part : result.parts()) {
    // The colour count only decides whether a part is listed; the number given is its full size. A
    // part of 10 polygons with 9 under kept tags is listed with 10.
    if (shown[part.number] != 0) all.push_back(PartCount{part.number, part.polygons});
  }
  // Clamped so that the sort's middle never passes the end when there are fewer parts than asked
  // for.
  const size_t listed = std::min(largestShown, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(listed), all.end(),
                    [](const PartCount& a, const PartCount& b) {
                      return a.polygons != b.polygons ? a.polygons > b.polygons : a.part < b.part;
                    });
  largest_.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(listed));
}

void PartCensus::colourKeys(uint32_t maxPart) {
  // The colour of every key.
  const uint32_t tagKeys = firstTagKey(maxPart);
  // One entry per key: a highest part of 5 and two kept tags need 7 + 2 = 9.
  colours_.resize(static_cast<size_t>(tagKeys) + keptTags_.size());
  colours_[0] = PartPalette::unnumberedColour();
  for (uint32_t part = 1; part <= maxPart; ++part) colours_[part] = PartPalette::partColour(part);
  colours_[unselectedKey(maxPart)] = PartPalette::unselectedColour();
  for (size_t k = 0; k < keptTags_.size(); ++k) colours_[tagKeys + k] = keptTags_[k].colour;
}

}  // namespace tool::preview
