// Which points count as lying at one position, and which parts merging
// them would join.
#include "tool/WeldingHint.h"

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
  std::vector<float> positions;      // three per point
  uint64_t coincident;
  uint64_t parts;
  uint64_t partsIfWelded;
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
};

class WeldingHintCounts : public testing::TestWithParam<HintCase> {};

TEST_P(WeldingHintCounts, CoincidentPointsAndTheParts) {
  const HintCase& c = GetParam();
  const WeldingHint hint(c.pointParts, c.positions);
  EXPECT_EQ(hint.coincidentPoints(), c.coincident);
  EXPECT_EQ(hint.parts(), c.parts);
  EXPECT_EQ(hint.partsIfWelded(), c.partsIfWelded);
  // The warning only when merging would join parts.
  std::ostringstream said;
  hint.print(said);
  EXPECT_EQ(said.str().empty(), c.partsIfWelded == c.parts) << said.str();
}

INSTANTIATE_TEST_SUITE_P(Tool, WeldingHintCounts, testing::ValuesIn(hintCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
