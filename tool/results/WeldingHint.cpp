/*
 * Counts the distinct parts, then runs a union-find over part numbers in which every merged point
 * ties its part to the part of the point it went into. Each union of two different roots lowers
 * the remaining count by one, and the warning prints only if that count has dropped. The counting
 * constructor has to run first, as it sets up the groups and both counts.
 */
#include "tool/results/WeldingHint.h"

#include <algorithm>
#include <cassert>

#include "standin/PointWeld.h"

namespace tool {

WeldingHint::WeldingHint(const std::vector<uint32_t>& pointParts, double distance)
    : distance_(distance) {
  // Each part its own group to begin with.
  const uint32_t largest =
      pointParts.empty() ? 0 : *std::max_element(pointParts.begin(), pointParts.end());
  // Indexed by part number, so slot 0 (no part) exists too, even for empty input.
  joined_.resize(static_cast<size_t>(largest) + 1);
  std::vector<uint8_t> present(joined_.size(), 0);
  for (uint32_t part = 0; part <= largest; ++part) joined_[part] = part;
  for (uint32_t part : pointParts) present[part] = 1;
  // Starts at 1 because 0 means no part: points of parts 1, 1 and 3 give 2, as number 2 is absent.
  for (uint32_t part = 1; part <= largest; ++part) parts_ += present[part];
  partsIfWelded_ = parts_;
}

WeldingHint WeldingHint::afterMerge(const std::vector<uint32_t>& pointParts, double distance) {
  return WeldingHint(pointParts, distance);
}

WeldingHint::WeldingHint(const std::vector<uint32_t>& pointParts,
                         const std::vector<double>& positions, const std::vector<int32_t>& layers,
                         double distance)
    : WeldingHint(pointParts, distance) {
  assert(positions.size() == size_t{3} * pointParts.size() && "three coordinates per point");
  // The points of numbered parts grouped as a merge by the distance would group them.
  std::vector<uint8_t> numbered(pointParts.size());
  for (size_t point = 0; point < pointParts.size(); ++point)
    numbered[point] = pointParts[point] != 0;
  const standin::PointWeld weld(positions, layers, distance, &numbered);
  coincident_ = weld.weldedPoints();
  // A point merged into another joins their parts.
  for (uint32_t point = 0; point < weld.pointCount(); ++point) {
    if (weld.to(point) == point) continue;
    const uint32_t a = root(pointParts[point]);
    const uint32_t b = root(pointParts[weld.to(point)]);
    // Parts already in one group must not lower the count again. Linking the larger root to the
    // smaller keeps links descending, so root() ends.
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
  out << "autoparts: warning: " << coincident_ << " points lie ";
  if (distance_ > 0) {
    out << "within " << distance_ << " of another point of their layer;";
  } else {
    out << "exactly where another point is;";
  }
  out << " merged, they would join the " << parts_ << " parts into " << partsIfWelded_ << "\n"
      << "autoparts:   the mesh was likely saved without welding its points: merge points in the"
         " host (Modeler: Merge Points) and save it before running, or run with --weld\n";
}

}  // namespace tool
