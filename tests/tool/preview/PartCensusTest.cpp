// Which polygons show their part and which a kept tag, and the counts.
#include "tool/preview/PartCensus.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tool/preview/PartPalette.h"
#include "tool/results/RunResultFactory.h"

namespace tool {

namespace {

using preview::PartCensus;
using preview::PartPalette;

// The biggest parts as the census lists them: part number, then polygons.
std::vector<std::pair<uint32_t, uint32_t>> largestOf(const PartCensus& census) {
  std::vector<std::pair<uint32_t, uint32_t>> largest;
  for (const PartCensus::PartCount& count : census.largest()) {
    largest.emplace_back(count.part, count.polygons);
  }
  return largest;
}

}  // namespace

// Seven triangles after a run, each with its own tag (or none):
//
//   polygon  part  tag               shows
//   0        1     (none)            part 1
//   1        1     "AutoPart00003"   part 1 (named by an earlier run)
//   2        2     "AutoPart"        part 2 (the prefix alone still counts)
//   3        2     "autopart00001"   kept (letter case matters)
//   4        3     "Wheel"           kept
//   5        3     ""                kept (an empty tag is a user's tag)
//   6        3     "Wheel"           kept, the same colour as polygon 4
TEST(PartCensus, KeptTagsAreThoseNotBeginningWithAutoPart) {
  standin::Mesh mesh = testsupport::meshFrom("0 1 2; 0 1 2; 0 1 2; 0 1 2; 0 1 2; 0 1 2; 0 1 2");
  mesh.setTag(1, "AutoPart00003");
  mesh.setTag(2, "AutoPart");
  mesh.setTag(3, "autopart00001");
  mesh.setTag(4, "Wheel");
  mesh.setTag(5, "");
  mesh.setTag(6, "Wheel");
  const PartCensus census(RunResultFactory::fromPartNumbers(mesh, {1, 1, 2, 2, 3, 3, 3}));

  ASSERT_EQ(census.keptTags().size(), 3u);
  EXPECT_EQ(census.keptTags()[0].text, "autopart00001");
  EXPECT_EQ(census.keptTags()[0].polygons, 1u);
  EXPECT_EQ(census.keptTags()[1].text, "Wheel");
  EXPECT_EQ(census.keptTags()[1].polygons, 2u);
  EXPECT_EQ(census.keptTags()[2].text, "");
  EXPECT_EQ(census.keptTags()[2].polygons, 1u);

  EXPECT_EQ(census.colour(0), PartPalette::partColour(1));
  EXPECT_EQ(census.colour(1), PartPalette::partColour(1));
  EXPECT_EQ(census.colour(2), PartPalette::partColour(2));
  EXPECT_EQ(census.colour(3), PartPalette::keptTagColour(0));
  EXPECT_EQ(census.colour(4), PartPalette::keptTagColour(1));
  EXPECT_EQ(census.colour(5), PartPalette::keptTagColour(2));
  EXPECT_EQ(census.key(4), census.key(6));
  EXPECT_NE(census.key(3), census.key(4));
  EXPECT_EQ(census.key(0), census.key(1));
  EXPECT_NE(census.key(1), census.key(2));

  // Three parts; the legend lists those whose colour shows (part 3's
  // polygons all keep a tag), each with all its polygons: part 2 has two,
  // although one of them shows a kept tag.
  EXPECT_EQ(census.partCount(), 3u);
  EXPECT_EQ(largestOf(census), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {2, 2}}));
}

// Part sizes 2, 3, 3, 1 and two polygons no scan numbered: the biggest
// first, equal sizes by lower number, at most as many as asked for.
TEST(PartCensus, CountsPartsAndListsTheBiggest) {
  standin::Mesh mesh = testsupport::meshFrom("0; 0; 0; 0; 0; 0; 0; 0; 0; 0; 0");
  const std::vector<uint32_t> parts = {1, 3, 2, 3, 2, 1, 0, 3, 2, 4, 0};
  const PartCensus census(RunResultFactory::fromPartNumbers(mesh, parts), 3);

  EXPECT_EQ(census.polygonCount(), 11u);
  EXPECT_EQ(census.partCount(), 4u);
  EXPECT_EQ(census.unnumbered(), 2u);
  EXPECT_EQ(largestOf(census),
            (std::vector<std::pair<uint32_t, uint32_t>>{{2, 3}, {3, 3}, {1, 2}}));
  EXPECT_EQ(census.colour(6), PartPalette::unnumberedColour());
}

TEST(PartCensus, EmptyMeshHasNothingToCount) {
  const standin::Mesh mesh;
  const PartCensus census(RunResultFactory::fromPartNumbers(mesh, {}));
  EXPECT_EQ(census.polygonCount(), 0u);
  EXPECT_EQ(census.partCount(), 0u);
  EXPECT_TRUE(census.largest().empty());
  EXPECT_TRUE(census.keptTags().empty());
}

}  // namespace tool
