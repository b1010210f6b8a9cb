// A chunk of OBJ text parsed on its own: what it holds for the assembler,
// with lines counted from its own start and indices as written.
#include "tool/formats/obj/ObjChunkParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tool {

namespace {

using Kind = ObjStatementGrammar::Kind;

// The chunk of `text`, which must outlive it.
ObjChunk parsed(const std::string& text, uint64_t offset = 0, bool positions = false) {
  ObjChunk chunk;
  ObjChunkParser::parse(text.data(), text.size(), offset, offset == 0, positions, &chunk);
  return chunk;
}

// From the middle of a file: the points before the chunk are unknown, so
// negative indices stay as written, beside the chunk's points before each
// polygon.
//
//   v . . .        point 1 of the chunk
//   f -1 2 -3      before: 1; -3 reaches before the chunk
//   g wheel        a run from polygon 1
//   v . . .
//   usemtl steel   a run from polygon 1
//   l 4 5/1        drawn as a line
TEST(ObjChunkParser, KeepsIndicesAsWrittenAndTheRunsOfNames) {
  const ObjChunk chunk =
      parsed("v 0 0 0\nf -1 2 -3\ng wheel rim\nv 1 2 3\r\nusemtl steel\nl 4 5/1\n", 1000, true);
  EXPECT_EQ(chunk.points, 2u);
  EXPECT_EQ(chunk.sizes, (std::vector<uint32_t>{3, 2}));
  EXPECT_EQ(chunk.before, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(chunk.indices, (std::vector<int32_t>{-1, 2, -3, 4, 5}));
  ASSERT_EQ(chunk.groups.size(), 1u);
  EXPECT_EQ(chunk.groups[0].polygon, 1u);
  EXPECT_EQ(chunk.groupNames.text(chunk.groups[0].name), "wheel");
  ASSERT_EQ(chunk.surfaces.size(), 1u);
  EXPECT_EQ(chunk.surfaces[0].polygon, 1u);
  EXPECT_EQ(chunk.surfaceNames.text(chunk.surfaces[0].name), "steel");
  EXPECT_EQ(chunk.strokes,
            (std::vector<PolygonStroke>{PolygonStroke::surface, PolygonStroke::line}));
  EXPECT_EQ(chunk.positions, (std::vector<double>{0, 0, 0, 1, 2, 3}));
  EXPECT_EQ(chunk.lines, 6u);
  EXPECT_EQ(chunk.lineEnding, "\n");
  EXPECT_FALSE(chunk.fault);
}

// Indices beyond 32 bits stand aside, a 0 in their place; a polygon that
// fell back from the plain path to the word by word one keeps none twice.
TEST(ObjChunkParser, IndicesBeyondThirtyTwoBitsStandAside) {
  const ObjChunk chunk = parsed("f 1 4294967295 -3000000000 # far\n");
  EXPECT_EQ(chunk.indices, (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(chunk.wide, (std::vector<int64_t>{4294967295, -3000000000}));
}

// Parsing stops at the chunk's first fault, which names its line in the
// chunk; what came before stays, what the faulty statement held does not.
TEST(ObjChunkParser, StopsAtTheFirstFaultWithItsLineInTheChunk) {
  const ObjChunk chunk = parsed("v 0 0 0\n\\\n\nf 1 2 x\nf 1 y\n", 64);
  ASSERT_TRUE(chunk.fault);
  EXPECT_EQ(chunk.fault->line, 4u);
  EXPECT_EQ(chunk.fault->what,
            "malformed point reference \"x\" in 'f' (expected i, i/t, i//n or i/t/n)");
  EXPECT_EQ(chunk.points, 1u);
  EXPECT_TRUE(chunk.sizes.empty());
  EXPECT_TRUE(chunk.indices.empty());
}

// A zero byte is told at its line, with its offset in the whole input.
TEST(ObjChunkParser, ZeroByteNamesItsOffsetInTheInput) {
  const ObjChunk chunk = parsed(std::string("v 0 0 0\nv 0\0 0 0\n", 17), 100);
  ASSERT_TRUE(chunk.fault);
  EXPECT_EQ(chunk.fault->line, 2u);
  EXPECT_EQ(chunk.fault->what, "not a text file (a zero byte at offset 111)");
}

// The lines of the statements asked for, walking the chunk again.
TEST(ObjChunkParser, LinesOfTheStatementsAskedFor) {
  const std::string text = "v 0 0 0\nf 1\n# a\nf 1 \\\n 1\nv 0 0 0\nf 1\n";
  const ObjChunk chunk = parsed(text);
  EXPECT_EQ(ObjChunkParser::linesOf(chunk, Kind::polygon, {0, 1, 2}),
            (std::vector<uint64_t>{2, 4, 7}));
  EXPECT_EQ(ObjChunkParser::linesOf(chunk, Kind::point, {1}), (std::vector<uint64_t>{6}));
}

}  // namespace

}  // namespace tool
