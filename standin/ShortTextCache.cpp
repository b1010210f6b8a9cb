/*
 * A lookup and a store share one walk: find() hashes the text's two words, steps through
 * neighbouring slots and hands put() the free slot it met, so put() searches nothing.
 */
#include "standin/ShortTextCache.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace standin {

// For 1000 polygons bits_ stops at 11, as 2048 is the first power of two not below 2000.
ShortTextCache::ShortTextCache(uint32_t polygons) {
  // Room for about as many short tag texts as there are polygons, twice over.
  while (bits_ < maxBits && (uint64_t{1} << bits_) < 2 * uint64_t{polygons}) ++bits_;
}

ShortTextCache::Probe ShortTextCache::find(const char* text, size_t length) {
  Probe probe;
  if (length >= sizeof probe.words) return probe;
  std::memcpy(probe.words, text, length);
  if (slots_.empty()) slots_.resize(size_t{1} << bits_, Slot{{0, 0}, none});
  // The text's own slot, then the next few.
  const uint64_t mixed =
      (probe.words[0] ^ (probe.words[1] * 0x9e3779b97f4a7c15u)) * 0xff51afd7ed558ccdu;
  const size_t mask = (size_t{1} << bits_) - 1;
  // The product's high bits mix in the most input bits, so they choose the slot.
  size_t at = static_cast<size_t>(mixed >> (64 - bits_));
  for (int tried = 0; tried < probes; ++tried, at = (at + 1) & mask) {
    const Slot& candidate = slots_[at];
    // Slots are emptied only all together, so the text cannot lie beyond the first free one.
    if (candidate.id == none) {
      probe.slot = at;
      probe.open = true;
      return probe;
    }
    if (candidate.words[0] == probe.words[0] && candidate.words[1] == probe.words[1]) {
      probe.id = candidate.id;
      return probe;
    }
  }
  return probe;
}

// A probe goes stale once another put fills its slot: using it then would overwrite that entry.
void ShortTextCache::put(const Probe& probe, int32_t id) {
  assert(probe.open && id != none && "put goes into the free slot a lookup found");
  slots_[probe.slot] = Slot{{probe.words[0], probe.words[1]}, id};
  used_ = true;
}

void ShortTextCache::clear() {
  if (!used_) return;
  std::fill(slots_.begin(), slots_.end(), Slot{{0, 0}, none});
  used_ = false;
}

}  // namespace standin
