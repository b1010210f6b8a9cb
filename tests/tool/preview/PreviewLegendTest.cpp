// What the legend strip says: totals, the biggest parts, the kept tags,
// and how many of each it had no room for.
#include "tool/preview/PreviewLegend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tool/preview/PartCensus.h"
#include "tool/results/RunResultFactory.h"

namespace {

using tool::RunResultFactory;
using tool::preview::PartCensus;
using tool::preview::PreviewLegend;

// `parts` one-point polygons, each its own part: polygon q is part q+1.
standin::Mesh separatePoints(uint32_t parts, std::vector<uint32_t>* numbers) {
  std::string text;
  for (uint32_t q = 0; q < parts; ++q) text += (q == 0 ? "" : "; ") + std::to_string(q);
  numbers->clear();
  for (uint32_t q = 0; q < parts; ++q) numbers->push_back(q + 1);
  return testsupport::meshFrom(text);
}

// How many "part N: M" items a line lists, and the N of its "+N more" (0 without one).
void countItems(const std::string& line, size_t* listed, size_t* more) {
  *listed = 0;
  for (size_t at = line.find("part "); at != std::string::npos; at = line.find("part ", at + 1)) {
    ++*listed;
  }
  const size_t plus = line.find('+');
  *more = plus == std::string::npos ? 0 : std::stoul(line.substr(plus + 1));
}

}  // namespace

// The row of the biggest parts lists a few; "+N more" counts every part
// it does not list, whether it ran out of room or lists only the biggest.
TEST(PreviewLegend, MoreCountsThePartsNotListed) {
  struct Case {
    uint32_t parts;
    int width;
    size_t listed;  // parts the row lists
  };
  const Case cases[] = {
      {3, 1024, 3},    // room for all: no "+N more"
      {5, 1024, 5},    // as many as it lists at most
      {200, 1024, 5},  // the five biggest, 195 more
      {200, 160, 0},   // too narrow for any: "+200 more" alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.parts) + " parts, " + std::to_string(c.width) + " wide");
    std::vector<uint32_t> numbers;
    const standin::Mesh mesh = separatePoints(c.parts, &numbers);
    const PartCensus census(RunResultFactory::fromPartNumbers(mesh, numbers));
    const std::vector<std::string> lines = PreviewLegend(census, c.width).lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("largest:", 0), 0u) << lines[1];
    size_t listed = 0;
    size_t more = 0;
    countItems(lines[1], &listed, &more);
    EXPECT_EQ(listed, c.listed) << lines[1];
    EXPECT_EQ(listed + more, c.parts) << lines[1];
  }
}

// Totals first, their numbers written as everywhere else in the tool:
// plain digits, "1 part" in the singular.
TEST(PreviewLegend, TotalsComeFirst) {
  struct Case {
    uint32_t parts;
    const char* totals;
  };
  const Case cases[] = {{1, "1 part in 1 polygon"}, {1234, "1234 parts in 1234 polygons"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totals);
    std::vector<uint32_t> numbers;
    const standin::Mesh mesh = separatePoints(c.parts, &numbers);
    const std::vector<std::string> lines =
        PreviewLegend(PartCensus(RunResultFactory::fromPartNumbers(mesh, numbers)), 1024).lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.totals);
  }
}
