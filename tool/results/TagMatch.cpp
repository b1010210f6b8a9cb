/*
 * Resolves every old id up front by text, so that later queries are plain array reads.
 */
#include "tool/results/TagMatch.h"

namespace tool {

TagMatch::TagMatch(const standin::TagTable& before, const standin::TagTable& after)
    : now_(static_cast<size_t>(before.size()), standin::TagTable::none) {
  for (int32_t id = 0; id < before.size(); ++id) {
    now_[static_cast<size_t>(id)] = after.find(before.text(id));
  }
}

}  // namespace tool
