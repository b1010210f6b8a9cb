#include "tool/WeldingHint.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace tool {

namespace {

constexpr uint32_t emptySlot = UINT32_MAX;  // a slot of the position table that holds no point

// A point's coordinates as bits, with -0 as 0 so that they compare as numbers do.
struct Key {
  uint32_t bits[3];
  bool operator==(const Key& other) const {
    return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2];
  }
};

Key keyOf(const float* xyz) {
  Key key{};
  for (int axis = 0; axis < 3; ++axis) {
    const float value = xyz[axis] == 0.0f ? 0.0f : xyz[axis];
    std::memcpy(&key.bits[axis], &value, sizeof value);
  }
  return key;
}

uint64_t hashOf(const Key& key) {
  uint64_t hash = 0x9e3779b97f4a7c15ull;
  for (uint32_t bits : key.bits) hash = (hash ^ bits) * 0xff51afd7ed558ccdull;
  return hash ^ (hash >> 29);
}

}  // namespace

WeldingHint::WeldingHint(const std::vector<uint32_t>& pointParts,
                         const std::vector<float>& positions) {
  assert(positions.size() == size_t{3} * pointParts.size() && "three coordinates per point");
  // Each part its own group to begin with.
  const uint32_t largest =
      pointParts.empty() ? 0 : *std::max_element(pointParts.begin(), pointParts.end());
  joined_.resize(static_cast<size_t>(largest) + 1);
  std::vector<uint8_t> present(joined_.size(), 0);
  for (uint32_t part = 0; part <= largest; ++part) joined_[part] = part;
  for (uint32_t part : pointParts) present[part] = 1;
  for (uint32_t part = 1; part <= largest; ++part) parts_ += present[part];
  partsIfWelded_ = parts_;

  // An open-addressed table of the first point met at each position.
  size_t size = 16;
  while (size < pointParts.size() * 2) size *= 2;
  std::vector<uint32_t> slots(size, emptySlot);
  std::vector<uint8_t> grouped(size, 0);  // the slot's position has been met twice
  for (uint32_t point = 0; point < pointParts.size(); ++point) {
    const float* xyz = &positions[size_t{3} * point];
    if (pointParts[point] == 0 || !std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) ||
        !std::isfinite(xyz[2])) {
      continue;
    }
    const Key key = keyOf(xyz);
    size_t slot = hashOf(key) & (size - 1);
    while (slots[slot] != emptySlot && !(keyOf(&positions[size_t{3} * slots[slot]]) == key)) {
      slot = (slot + 1) & (size - 1);
    }
    if (slots[slot] == emptySlot) {
      slots[slot] = point;
      continue;
    }
    // A second point at a known position: both count, and their parts join.
    coincident_ += grouped[slot] != 0 ? 1 : 2;
    grouped[slot] = 1;
    const uint32_t a = root(pointParts[point]);
    const uint32_t b = root(pointParts[slots[slot]]);
    if (a != b) {
      joined_[std::max(a, b)] = std::min(a, b);
      --partsIfWelded_;
    }
  }
}

uint32_t WeldingHint::root(uint32_t part) {
  while (joined_[part] != part) {
    joined_[part] = joined_[joined_[part]];
    part = joined_[part];
  }
  return part;
}

void WeldingHint::print(std::ostream& out) const {
  if (!joinsParts()) return;
  out << "autoparts: warning: " << coincident_ << " points lie exactly where another point is;"
      << " merged, they would join the " << parts_ << " parts into " << partsIfWelded_ << "\n"
      << "autoparts:   the mesh was likely saved without welding its points: merge points in the"
         " host (Modeler: Merge Points) and save it before running\n";
}

}  // namespace tool
