// Which tag after a run carries each text before it, and which polygons'
// part names the run changed.
#include "tool/results/TagMatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tool {

namespace {

constexpr int32_t none = standin::TagTable::none;

standin::TagTable tableOf(const std::vector<std::string>& texts) {
  standin::TagTable table;
  for (const std::string& text : texts) table.add(text);
  return table;
}

}  // namespace

// The tables number their texts apart: "rim" is 1 before and 0 after, and
// "wheel" is gone after the run.
TEST(TagMatch, FindsEachTextBeforeAmongThoseAfterByItsText) {
  const TagMatch match(tableOf({"wheel", "rim"}), tableOf({"rim", "AutoPart00001"}));
  EXPECT_EQ(match.after(0), none);
  EXPECT_EQ(match.after(1), 0);
}

TEST(TagMatch, TellsAPolygonChangedWhenItsTextDiffersOrItLostOrGainedOne) {
  const TagMatch match(tableOf({"wheel", "rim"}), tableOf({"rim", "AutoPart00001"}));
  struct Case {
    const char* what;
    int32_t before;  // an id of the table before, or none
    int32_t after;   // an id of the table after, or none
    bool changed;
  };
  const Case cases[] = {
      {"untagged before and after", none, none, false},
      {"named by the run", none, 1, true},
      {"its name taken away", 1, none, true},
      {"the same text under another id", 1, 0, false},
      {"another text", 1, 1, true},
      {"a text the table after lacks", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(match.changed(c.before, c.after), c.changed);
  }
}

}  // namespace tool
