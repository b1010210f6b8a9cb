// Which points count as lying at one position, and which parts merging
// them would join.
#include "tool/results/WeldingHint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tool::WeldingHint;

struct HintCase {
  const char* name;
  std::vector<uint32_t> pointParts;  // per point
  std::vector<double> positions;     // three per point
  uint64_t coincident;
  uint64_t parts;
  uint64_t partsIfWelded;
  std::vector<int32_t> layers = {};  // per point; empty: one layer
  double distance = 0;               // the merge distance
};

const float nan = std::nanf("");

// Two points per case unless said: point 0 of part 1, point 1 of part 2.
const HintCase hintCases[] = {
    {"ApartNothingToJoin", {1, 2}, {0, 0, 0, 1, 0, 0}, 0, 2, 2},
    {"OnePositionJoinsTheirParts", {1, 2}, {1, 2, 3, 1, 2, 3}, 2, 2, 1},
    {"MinusZeroIsZero", {1, 2}, {0, -0.0f, 0, 0, 0, -0.0f}, 2, 2, 1},
    {"NotANumberNeverMatches", {1, 2}, {nan, 0, 0, nan, 0, 0}, 0, 2, 2},
    {"WithinOnePartJoinsNothing", {1, 1, 2}, {0, 0, 0, 0, 0, 0, 5, 5, 5}, 2, 2, 2},
    // A point no part uses (0) is left out, wherever it lies.
    {"UnusedPointsLeftOut", {1, 0, 2}, {0, 0, 0, 0, 0, 0, 5, 5, 5}, 0, 2, 2},
    // Three parts at one corner, and a fourth apart: one group of three.
    {"ThreePartsAtOneCorner", {1, 2, 3, 4}, {7, 7, 7, 7, 7, 7, 7, 7, 7, 0, 0, 0}, 3, 4, 2},
    // A polygon uses only points of its own layer.
    {"OtherLayersNeverCoincide", {1, 2}, {1, 2, 3, 1, 2, 3}, 0, 2, 2, {1, 2}},
    {"OneLayerOfSeveral", {1, 2, 3}, {1, 2, 3, 1, 2, 3, 1, 2, 3}, 2, 3, 2, {2, 1, 2}},
    // With a distance: points within it count, as merging by it groups them.
    {"WithinTheDistance", {1, 2}, {0, 0, 0, 0.25f, 0, 0}, 2, 2, 1, {}, 0.25},
    {"BeyondTheDistance", {1, 2}, {0, 0, 0, 0.25f, 0, 0}, 0, 2, 2, {}, 0.125},
    // 0 . 1 . 2, each 0.75 from the next: the chain joins all three parts.
    {"ChainJoinsEveryPartOnIt", {1, 2, 3}, {0, 0, 0, 0.75f, 0, 0, 1.5f, 0, 0}, 3, 3, 1, {}, 1},
};

class WeldingHintCounts : public testing::TestWithParam<HintCase> {};

TEST_P(WeldingHintCounts, CoincidentPointsAndTheParts) {
  const HintCase& c = GetParam();
  const WeldingHint hint(c.pointParts, c.positions, c.layers, c.distance);
  EXPECT_EQ(hint.coincidentPoints(), c.coincident);
  EXPECT_EQ(hint.parts(), c.parts);
  EXPECT_EQ(hint.partsIfWelded(), c.partsIfWelded);
  // The warning only when merging would join parts.
  std::ostringstream said;
  hint.print(said);
  EXPECT_EQ(said.str().empty(), c.partsIfWelded == c.parts) << said.str();
}

TEST(WeldingHint, WarningSaysWithinWhatDistance) {
  const std::vector<uint32_t> parts = {1, 2};
  const std::vector<double> positions = {0, 0, 0, 0.25f, 0, 0};
  std::ostringstream said;
  WeldingHint(parts, positions, {}, 0.5).print(said);
  EXPECT_EQ(said.str().find("autoparts: warning: 2 points lie within 0.5 of another point of "
                            "their layer; merged, they would join the 2 parts into 1\n"),
            0u)
      << said.str();
}

TEST(WeldingHint, AfterMergeAgreesWithCheckingTheMergedPoints) {
  // Points 0 and 1 were merged by 0.25 into 0 (1 is now used by no part),
  // 2 and 3 lie apart: the check finds nothing to join, as after the merge.
  //
  //   0=1 . . . 2 . . . 3      x = 0, 0.125, 1, 2
  const std::vector<uint32_t> parts = {1, 0, 2, 3};
  const std::vector<double> positions = {0, 0, 0, 0.125f, 0, 0, 1, 0, 0, 2, 0, 0};
  for (const double distance : {0.0, 0.25}) {
    SCOPED_TRACE(distance);
    const WeldingHint checked(parts, positions, {}, distance);
    const WeldingHint known = WeldingHint::afterMerge(parts, distance);
    EXPECT_EQ(known.coincidentPoints(), checked.coincidentPoints());
    EXPECT_EQ(known.parts(), checked.parts());
    EXPECT_EQ(known.partsIfWelded(), checked.partsIfWelded());
    EXPECT_FALSE(known.joinsParts());
  }
}

INSTANTIATE_TEST_SUITE_P(Tool, WeldingHintCounts, testing::ValuesIn(hintCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
