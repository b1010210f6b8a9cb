// The scan converter: shared edges, clipping, lines and dots.
#include "tool/preview/Rasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tool {

namespace {

using preview::Rasteriser;
using preview::ScreenPoint;

ScreenPoint at(float x, float y) {
  return ScreenPoint{x, y, 1.0f};
}

// How many of `triangles` cover each pixel, each drawn into a frame of its own.
std::vector<int> coverage(int width, int height, const std::vector<ScreenPoint>& triangles) {
  std::vector<int> count(static_cast<size_t>(width) * height, 0);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    Rasteriser frame(width, height);
    frame.triangle(triangles[t], triangles[t + 1], triangles[t + 2], 1, 255);
    for (size_t i = 0; i < count.size(); ++i) count[i] += frame.ids()[i] != 0 ? 1 : 0;
  }
  return count;
}

}  // namespace

// Triangles that tile a square between them cover each pixel inside it
// exactly once, whichever way they turn and wherever their corners fall:
//
//   a-------b      a-------b      a-------b
//   | \     |      |     / |      | \ | / |
//   |   \   |      |   /   |      |---c---|   c off the pixel grid
//   |     \ |      | /     |      | / | \ |
//   d-------c      d-------b      d-------b
TEST(Rasteriser, TrianglesSharingEdgesCoverEachPixelOnce) {
  const ScreenPoint a = at(2, 2), b = at(18, 2), c = at(18, 14), d = at(2, 14);
  const ScreenPoint m = at(9.5f, 7.25f);
  const ScreenPoint ab = at(9.5f, 2), bc = at(18, 7.25f), cd = at(9.5f, 14), da = at(2, 7.25f);
  struct Case {
    const char* name;
    std::vector<ScreenPoint> triangles;
  };
  const Case cases[] = {
      {"diagonal a-c", {a, b, c, a, c, d}},
      {"diagonal b-d, mixed turns", {a, b, d, b, d, c}},
      {"fan of eight round an inner point",
       {m, a, ab, m, ab, b, m, b, bc, m, bc, c, m, c, cd, m, cd, d, m, d, da, m, da, a}},
      {"slivers along a diagonal",
       {a, b, at(10.1f, 8.03f), b, c, at(10.1f, 8.03f), c, d, at(10.1f, 8.03f), d, a,
        at(10.1f, 8.03f)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<int> count = coverage(20, 16, k.triangles);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 20; ++x) {
        const bool inside = x >= 2 && x < 18 && y >= 2 && y < 14;  // centres x+0.5, y+0.5
        EXPECT_EQ(count[static_cast<size_t>(y) * 20 + x], inside ? 1 : 0) << x << "," << y;
      }
    }
  }
}

// Triangles reaching past the sides of an 8x8 frame draw what lies inside:
//
//   a huge one        one whose right edge is x = 4      two wholly outside
//   ########          ####....
//   ########          ####....
TEST(Rasteriser, ClipsToTheFrame) {
  struct Case {
    const char* name;
    ScreenPoint a, b, c;
    bool (*inside)(int x, int y);  // which pixels must be covered
  };
  const Case cases[] = {
      {"covers the frame", at(-100, -100), at(300, -100), at(-100, 300),
       [](int, int) { return true; }},
      {"left half", at(-50, -50), at(4, -50), at(4, 60), [](int x, int) { return x < 4; }},
      {"above and left", at(-30, -30), at(-10, -30), at(-10, -5), [](int, int) { return false; }},
      {"below and right", at(20, 20), at(40, 20), at(20, 40), [](int, int) { return false; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Rasteriser frame(8, 8);
    frame.triangle(k.a, k.b, k.c, 7, 255);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(frame.ids()[static_cast<size_t>(y) * 8 + x] == 7, k.inside(x, y))
            << x << "," << y;
      }
    }
  }
}

// A line reaches both ends without gaps; a nearer line crosses a farther one.
//
//   0 1 2 3 4 5 6 7 8 9
//   a . . . . . . . . .
//   . . . b b b b . . .     (b nearer, drawn first)
//   . . . . . . . . . a
TEST(Rasteriser, LinesAreUnbrokenAndDepthTested) {
  Rasteriser frame(10, 3);
  frame.line(ScreenPoint{3.5f, 1.5f, 2.0f}, ScreenPoint{6.5f, 1.5f, 2.0f}, 0, 2, 255);
  frame.line(ScreenPoint{0.5f, 0.5f, 1.0f}, ScreenPoint{9.5f, 2.5f, 1.0f}, 0, 1, 255);
  for (int x = 0; x < 10; ++x) {
    int inColumn = 0;
    for (int y = 0; y < 3; ++y) inColumn += frame.ids()[y * 10 + x] != 0 ? 1 : 0;
    EXPECT_GE(inColumn, 1) << "column " << x;
  }
  EXPECT_EQ(frame.ids()[0], 1u);
  EXPECT_EQ(frame.ids()[2 * 10 + 9], 1u);
  for (int x = 3; x <= 6; ++x) EXPECT_EQ(frame.ids()[10 + x], 2u) << "column " << x;
}

// Wide lines widen across their run: a flat one in rows, a steep one in columns.
//
//   . . . . . . . .      . . . s s s . .
//   f f f f f f f f      . . . s s s . .
//   f f f f f f f f      . . . s s s . .
//   f f f f f f f f      . . . s s s . .
TEST(Rasteriser, WideLinesSpreadAcrossTheirDirection) {
  Rasteriser flat(8, 4);
  flat.line(ScreenPoint{0.5f, 2.5f, 1.0f}, ScreenPoint{7.5f, 2.5f, 1.0f}, 1, 1, 255);
  Rasteriser steep(8, 4);
  steep.line(ScreenPoint{4.5f, 0.5f, 1.0f}, ScreenPoint{4.5f, 3.5f, 1.0f}, 1, 1, 255);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(flat.ids()[static_cast<size_t>(y) * 8 + x] != 0, y >= 1) << x << "," << y;
      EXPECT_EQ(steep.ids()[static_cast<size_t>(y) * 8 + x] != 0, x >= 3 && x <= 5)
          << x << "," << y;
    }
  }
}

TEST(Rasteriser, DotsAreSquaresOfTheirRadiusClippedAtTheEdge) {
  Rasteriser frame(6, 6);
  frame.dot(ScreenPoint{2.5f, 2.5f, 1.0f}, 1, 3, 255);
  frame.dot(ScreenPoint{0.2f, 5.9f, 1.0f}, 2, 4, 255);
  int three = 0;
  int four = 0;
  for (uint32_t id : frame.ids()) {
    three += id == 3 ? 1 : 0;
    four += id == 4 ? 1 : 0;
  }
  EXPECT_EQ(three, 9);
  EXPECT_EQ(four, 7);  // columns 0..2 of rows 3..5, less the two already under the first dot
  EXPECT_EQ(frame.ids()[1 * 6 + 1], 3u);
  EXPECT_EQ(frame.ids()[3 * 6 + 3], 3u);
}

}  // namespace tool
