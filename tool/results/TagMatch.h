// TagMatch: which tag after a run carries the text of each tag before it,
// so that a polygon's part name is told changed or kept by its text.
//
// The tables before and after a run number their texts independently (the
// run may add names, and a table may drop those no polygon carries any
// more), so a tag id before means nothing after. The match is made once per
// tag, not per polygon: each text before is looked up once among those after.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "standin/TagTable.h"

namespace tool {

class TagMatch {
 public:
  TagMatch(const standin::TagTable& before, const standin::TagTable& after);

  // The id after the run of the text of tag `before` (an id of the table
  // before, not none); none when no tag after holds it.
  int32_t after(int32_t before) const {
    assert(before >= 0 && static_cast<size_t>(before) < now_.size() &&
           "a tag id of the table before the run");
    return now_[static_cast<size_t>(before)];
  }
  // Whether a polygon tagged `before` (none: untagged) before the run and
  // `after` after it carries another part name, or lost or gained one.
  bool changed(int32_t before, int32_t after) const {
    if (before == standin::TagTable::none) return after != standin::TagTable::none;
    return after == standin::TagTable::none || after != this->after(before);
  }

 private:
  std::vector<int32_t> now_;  // per tag id before: the id of its text after, or none
};

}  // namespace tool
