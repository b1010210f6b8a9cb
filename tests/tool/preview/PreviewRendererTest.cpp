// The preview picture of small hand-made meshes, checked at the pixels
// that tell whether the parts came out right.
#include "tool/preview/PreviewRenderer.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/tool/preview/ColourMeasures.h"
#include "tool/preview/PartPalette.h"
#include "tool/results/RunResultFactory.h"

namespace tool {

namespace {

using preview::PartPalette;
using preview::PreviewImage;
using preview::PreviewOptions;
using preview::PreviewRenderer;
using preview::PreviewView;
using preview::Rgb;

using colourmeasures::hueDistance;
using colourmeasures::saturationOf;

// A mesh with coordinates and the part numbers a run gave it.
struct Scene {
  standin::Mesh mesh;
  std::vector<double> positions;
  std::vector<uint32_t> parts;

  uint32_t point(float x, float y, float z) {
    for (const float coordinate : {x, y, z}) positions.push_back(coordinate);
    return mesh.addPoint();
  }
  // An axis-aligned square of side 2*half at depth z, facing the front.
  void square(float cx, float cy, float half, float z, uint32_t part,
              std::optional<std::string> tag = std::nullopt) {
    const uint32_t a = point(cx - half, cy - half, z);
    const uint32_t b = point(cx + half, cy - half, z);
    const uint32_t c = point(cx + half, cy + half, z);
    const uint32_t d = point(cx - half, cy + half, z);
    polygon({a, b, c, d}, part, tag);
  }
  // A welded grid of n x n quads over [x0, x0 + width] x [-2, 2] at z = 0.
  void grid(uint32_t n, float x0, float width, uint32_t part) {
    const uint32_t first = mesh.pointCount();
    for (uint32_t j = 0; j <= n; ++j) {
      for (uint32_t i = 0; i <= n; ++i) point(x0 + width * i / n, 4.0f * j / n - 2, 0);
    }
    for (uint32_t j = 0; j < n; ++j) {
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = first + j * (n + 1) + i;
        polygon({a, a + 1, a + n + 2, a + n + 1}, part);
      }
    }
  }
  void polygon(std::initializer_list<uint32_t> points, uint32_t part,
               std::optional<std::string> tag = std::nullopt) {
    mesh.addPolygon(points, true, tag);
    parts.push_back(part);
  }
};

PreviewImage render(const Scene& scene, int width = 160, int height = 120,
                    PreviewView view = PreviewView::front, int* legendTop = nullptr) {
  PreviewOptions options;
  options.width = width;
  options.height = height;
  options.view = view;
  PreviewRenderer renderer(options);
  PreviewImage image = renderer.render(RunResultFactory::fromPartNumbers(scene.mesh, scene.parts),
                                       scene.mesh, scene.positions);
  if (legendTop != nullptr) *legendTop = renderer.legendTop();
  return image;
}

// Whether `pixel` is `colour` under some shade.
bool shadeOf(Rgb pixel, Rgb colour) {
  return pixel != PartPalette::background() && hueDistance(pixel, colour) < 0.02 &&
         std::fabs(saturationOf(pixel) - saturationOf(colour)) < 0.05;
}

}  // namespace

// Two squares that share no point, so two parts, seen from the front:
//
//    +----+        +----+
//    | p1 |        | p2 |
//    +----+        +----+
//   -4   -1       1    4
TEST(PreviewRenderer, SeparateSquaresComeOutInTheirPartsColours) {
  Scene scene;
  scene.square(-2.5f, 0, 1.5f, 0, 1);
  scene.square(2.5f, 0, 1.5f, 0, 2);
  int legendTop = 0;
  const PreviewImage image = render(scene, 160, 120, PreviewView::front, &legendTop);
  const int midY = legendTop / 2;

  const Rgb left = image.pixel(image.width() * 22 / 100, midY);
  const Rgb right = image.pixel(image.width() * 78 / 100, midY);
  EXPECT_TRUE(shadeOf(left, PartPalette::partColour(1)));
  EXPECT_TRUE(shadeOf(right, PartPalette::partColour(2)));
  EXPECT_GT(hueDistance(left, right), 0.1);
  EXPECT_EQ(image.pixel(image.width() / 2, midY), PartPalette::background());
}

// The two squares at every scale a file's coordinates can take, with a
// third in front of the right one: fitted and depth-tested alike, with no
// coordinate overflowing.
TEST(PreviewRenderer, SeparateSquaresAtAnyScale) {
  for (const float scale : {1e-30f, 1e-6f, 1e6f, 1e30f, 8e37f}) {
    SCOPED_TRACE(scale);
    Scene scene;
    scene.square(-2.5f * scale, 0, 1.5f * scale, 0, 1);
    scene.square(2.5f * scale, 0, 1.5f * scale, 0, 2);
    scene.square(2.5f * scale, 0, 0.5f * scale, -1.0f * scale, 3);
    int legendTop = 0;
    const PreviewImage image = render(scene, 160, 120, PreviewView::front, &legendTop);
    const int midY = legendTop / 2;
    EXPECT_TRUE(shadeOf(image.pixel(image.width() * 17 / 100, midY), PartPalette::partColour(1)));
    EXPECT_TRUE(shadeOf(image.pixel(image.width() * 90 / 100, midY), PartPalette::partColour(2)));
    EXPECT_TRUE(shadeOf(image.pixel(image.width() * 78 / 100, midY), PartPalette::partColour(3)));
  }
}

// A small square of part 1 in front of a large one of part 2, seen from the
// front (looking along +Z), in either polygon order:
//
//   +-----------+  z = 4, part 2
//   |   +---+   |
//   |   |p1 |   |  z = 0
//   |   +---+   |
//   +-----------+
TEST(PreviewRenderer, NearerPartIsNotDrawnOverWhateverTheOrder) {
  for (const bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near square first" : "far square first");
    Scene scene;
    if (nearFirst) scene.square(0, 0, 1, 0, 1);
    scene.square(0, 0, 3, 4, 2);
    if (!nearFirst) scene.square(0, 0, 1, 0, 1);
    int legendTop = 0;
    const PreviewImage image = render(scene, 160, 160, PreviewView::front, &legendTop);

    const int cx = image.width() / 2;
    const int cy = legendTop / 2;
    EXPECT_TRUE(shadeOf(image.pixel(cx, cy), PartPalette::partColour(1)));
    EXPECT_TRUE(shadeOf(image.pixel(cx, cy + legendTop * 35 / 100), PartPalette::partColour(2)));
  }
}

// A mesh without polygons: nothing but the legend, and still a valid PNG.
TEST(PreviewRenderer, EmptyMeshGivesValidPictureWithOnlyTheLegend) {
  Scene scene;
  scene.point(1, 2, 3);  // points alone are never drawn
  int legendTop = 0;
  const PreviewImage image = render(scene, 200, 100, PreviewView::iso, &legendTop);
  ASSERT_GT(legendTop, 0);
  ASSERT_LT(legendTop, image.height());

  const std::vector<unsigned char> png = image.encodePng();
  int w = 0, h = 0, channels = 0;
  stbi_uc* decoded =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 3);
  ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  const Rgb ground = PartPalette::background();
  int stray = 0;
  int ink = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = decoded + (static_cast<size_t>(y) * w + x) * 3;
      const Rgb pixel{p[0], p[1], p[2]};
      if (y < legendTop && pixel != ground) ++stray;
      if (y > legendTop && pixel == PartPalette::text()) ++ink;
    }
  }
  stbi_image_free(decoded);
  EXPECT_EQ(stray, 0);
  EXPECT_GT(ink, 0) << "the legend says how many parts there are";
}

TEST(PreviewRenderer, PictureHasTheAskedSize) {
  struct Case {
    int width;
    int height;
  };
  const Case cases[] = {{16, 16}, {1024, 768}, {37, 501}, {2000, 16}, {17, 1200}};
  Scene scene;
  scene.square(0, 0, 1, 0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const PreviewImage image = render(scene, c.width, c.height, PreviewView::iso);
    EXPECT_EQ(image.width(), c.width);
    EXPECT_EQ(image.height(), c.height);
    const std::vector<unsigned char> png = image.encodePng();
    int w = 0, h = 0, channels = 0;
    ASSERT_EQ(stbi_info_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels),
              1);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

// Three squares of one part: one without a tag, one with a tag from an
// earlier run, one with a tag of the user's that the run kept:
//
//   +----+ +----+ +----+
//   |none| |Auto| |Lid |
//   +----+ +----+ +----+
TEST(PreviewRenderer, KeptUserTagsShowTheirOwnMutedColour) {
  Scene scene;
  scene.square(-3, 0, 0.9f, 0, 1);
  scene.square(0, 0, 0.9f, 0, 1, "AutoPart00007");
  scene.square(3, 0, 0.9f, 0, 1, "Lid");
  int legendTop = 0;
  const PreviewImage image = render(scene, 180, 120, PreviewView::front, &legendTop);
  const int y = legendTop / 2;

  const Rgb untagged = image.pixel(image.width() * 18 / 100, y);
  const Rgb earlier = image.pixel(image.width() / 2, y);
  const Rgb kept = image.pixel(image.width() * 82 / 100, y);
  EXPECT_TRUE(shadeOf(untagged, PartPalette::partColour(1)));
  EXPECT_TRUE(shadeOf(earlier, PartPalette::partColour(1)));
  EXPECT_TRUE(shadeOf(kept, PartPalette::keptTagColour(0)));
  EXPECT_LT(saturationOf(kept), saturationOf(untagged) / 2) << "kept tags are muted";
}

// Polygons of one and two points, and one whose three points lie on a
// line, far apart from each other in the front view:
//
//   *              (dot)
//   o-----------o  (2-point line)
//   o-----o-----o  (3 points on a line)
TEST(PreviewRenderer, DotsAndLinesAreDrawn) {
  Scene scene;
  scene.polygon({scene.point(0, 2, 0)}, 1);
  scene.polygon({scene.point(-3, 0, 0), scene.point(3, 0, 0)}, 2);
  scene.polygon({scene.point(-3, -2, 0), scene.point(0, -2, 0), scene.point(3, -2, 0)}, 3);
  int legendTop = 0;
  const PreviewImage image = render(scene, 160, 160, PreviewView::front, &legendTop);

  // Search each stroke's row band for its colour.
  const auto found = [&](uint32_t part, int x) {
    for (int y = 0; y < legendTop; ++y) {
      if (shadeOf(image.pixel(x, y), PartPalette::partColour(part))) return true;
    }
    return false;
  };
  EXPECT_TRUE(found(1, image.width() / 2));
  EXPECT_TRUE(found(2, image.width() / 4));
  EXPECT_TRUE(found(3, image.width() * 3 / 4));
}

// A square with a point at infinity and a good square beside it: the
// broken one is left out, the framing follows the good one.
TEST(PreviewRenderer, PolygonsWithPointsThatAreNotNumbersAreLeftOut) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const float bad : {inf, -inf, nan}) {
    SCOPED_TRACE(testing::Message() << "coordinate " << bad);
    Scene scene;
    scene.square(0, 0, 1, 0, 1);
    const uint32_t a = scene.point(5, 5, 0);
    const uint32_t b = scene.point(bad, 6, 0);
    const uint32_t c = scene.point(6, 6, 0);
    scene.polygon({a, b, c}, 2);
    int legendTop = 0;
    const PreviewImage image = render(scene, 120, 120, PreviewView::front, &legendTop);
    EXPECT_TRUE(shadeOf(image.pixel(image.width() / 2, legendTop / 2), PartPalette::partColour(1)));
  }
}

// An L-shaped outline seen from the front; its notch (top right) stays
// empty:
//
//   +--+ . .
//   |  | .   <- notch
//   |  +---+
//   |      |
//   +------+
TEST(PreviewRenderer, ConcavePolygonLeavesItsNotchEmpty) {
  Scene scene;
  const uint32_t p0 = scene.point(-2, -2, 0);
  const uint32_t p1 = scene.point(2, -2, 0);
  const uint32_t p2 = scene.point(2, 0, 0);
  const uint32_t p3 = scene.point(0, 0, 0);
  const uint32_t p4 = scene.point(0, 2, 0);
  const uint32_t p5 = scene.point(-2, 2, 0);
  // Start at the notch's top left corner: a plain fan from there crosses the notch.
  scene.polygon({p4, p5, p0, p1, p2, p3}, 1);
  int legendTop = 0;
  const PreviewImage image = render(scene, 160, 160, PreviewView::front, &legendTop);
  const int cx = image.width() / 2;
  const int cy = legendTop / 2;
  const int quarter = legendTop / 4;

  // (1.5, 0.4) in the notch, which a fan from (0, 2) would cover.
  EXPECT_EQ(image.pixel(cx + legendTop * 33 / 100, cy - legendTop * 9 / 100),
            PartPalette::background());
  EXPECT_TRUE(shadeOf(image.pixel(cx - quarter, cy - quarter), PartPalette::partColour(1)));
  EXPECT_TRUE(shadeOf(image.pixel(cx + quarter, cy + quarter), PartPalette::partColour(1)));
  EXPECT_TRUE(shadeOf(image.pixel(cx - quarter, cy + quarter), PartPalette::partColour(1)));
}

// Each view shows the three squares on the faces of a corner where it
// should: the view's own face fills the middle.
//
//         +y (top face, part 3)
//          |
//          +---- +x (side face, part 2)
//         /
//       -z (front face, part 1)
TEST(PreviewRenderer, EachViewLooksAtItsFace) {
  struct Case {
    PreviewView view;
    uint32_t part;
  };
  const Case cases[] = {{PreviewView::front, 1}, {PreviewView::side, 2}, {PreviewView::top, 3}};
  Scene scene;
  // Front face at z = -1, side face at x = +1, top face at y = +1.
  const uint32_t f[4] = {scene.point(-1, -1, -1), scene.point(1, -1, -1), scene.point(1, 1, -1),
                         scene.point(-1, 1, -1)};
  const uint32_t s[4] = {scene.point(1, -1, -1), scene.point(1, -1, 1), scene.point(1, 1, 1),
                         scene.point(1, 1, -1)};
  const uint32_t t[4] = {scene.point(-1, 1, -1), scene.point(1, 1, -1), scene.point(1, 1, 1),
                         scene.point(-1, 1, 1)};
  scene.polygon({f[0], f[1], f[2], f[3]}, 1);
  scene.polygon({s[0], s[1], s[2], s[3]}, 2);
  scene.polygon({t[0], t[1], t[2], t[3]}, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    int legendTop = 0;
    const PreviewImage image = render(scene, 160, 160, c.view, &legendTop);
    EXPECT_TRUE(
        shadeOf(image.pixel(image.width() / 2, legendTop / 2), PartPalette::partColour(c.part)));
  }
  // The three-quarter view shows all three faces.
  int legendTop = 0;
  const PreviewImage iso = render(scene, 240, 240, PreviewView::iso, &legendTop);
  for (uint32_t part = 1; part <= 3; ++part) {
    bool seen = false;
    for (int y = 0; y < legendTop && !seen; ++y) {
      for (int x = 0; x < iso.width() && !seen; ++x) {
        seen = shadeOf(iso.pixel(x, y), PartPalette::partColour(part));
      }
    }
    EXPECT_TRUE(seen) << "part " << part;
  }
}

// Outlines where they help: edges between polygons large on screen, none
// inside a dense grid (where they would be all there is to see), and a
// dark line where two parts meet even when their polygons are tiny.
//
//   coarse, one part     fine or dense        fine, two parts side by side
//   +--+--+--+           +---------+          +----+----+
//   |  |  |  |           |#########|          |####|####|
//   +--+--+--+           |#########|          |####|####|
TEST(PreviewRenderer, OutlinesShowPartsAndLargePolygonsOnly) {
  struct Case {
    const char* name;
    uint32_t cells;      // per side, per part
    uint32_t parts;      // side by side
    bool interiorLines;  // whether a part's inside shows polygon edges
  };
  const Case cases[] = {
      {"coarse, cells of about 36 pixels", 4, 1, true},
      {"fine, cells of about 2 pixels", 60, 1, false},
      {"dense, cells under a pixel", 300, 1, false},
      {"fine pair", 30, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    const float side = 4.0f / static_cast<float>(c.parts);
    for (uint32_t p = 0; p < c.parts; ++p) scene.grid(c.cells, -2 + side * p, side, p + 1);
    int legendTop = 0;
    const PreviewImage image = render(scene, 200, 200, PreviewView::front, &legendTop);
    const int cx = image.width() / 2;
    const int cy = legendTop / 2;
    const int reach = legendTop / 3;

    // The inside of the first part, away from its border and the middle.
    std::vector<uint32_t> colours;
    const int left = cx - reach;
    const int right = c.parts == 1 ? cx + reach : cx - 8;
    for (int y = cy - reach; y <= cy + reach; ++y) {
      for (int x = left; x <= right; ++x) {
        const Rgb p = image.pixel(x, y);
        const uint32_t packed = (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b;
        if (std::find(colours.begin(), colours.end(), packed) == colours.end()) {
          colours.push_back(packed);
        }
      }
    }
    EXPECT_EQ(colours.size() > 1, c.interiorLines) << colours.size() << " colours inside";

    if (c.parts == 2) {
      // Where the parts meet, a pixel much darker than either side.
      const Rgb inside = image.pixel(cx - 20, cy);
      int darkest = 255 * 3;
      for (int x = cx - 3; x <= cx + 3; ++x) {
        const Rgb p = image.pixel(x, cy);
        darkest = std::min(darkest, p.r + p.g + p.b);
      }
      EXPECT_LT(darkest, (inside.r + inside.g + inside.b) / 2);
    }
  }
}

// Parts smaller than a pixel each, seen from the front, still show their
// colours: every part's polygon takes a pixel, and no outline darkens them
// (each pixel a part boundary, they all came out dark, and a square that
// held no pixel's centre was not drawn at all).
//
//   apart:    . . . . . .      60 x 60 squares 0.4 wide, 1 apart: 0.6 pixel each
//             . . . . . .
//   touching: ############     200 x 200 quads 1 wide, each with points of its own
TEST(PreviewRenderer, PartsSmallerThanAPixelShowTheirColours) {
  struct Case {
    const char* what;
    uint32_t side;      // squares a side
    float half;         // half a square's width; they stand 1 apart
    size_t drawnLeast;  // pixels of the mesh at least
  };
  const Case cases[] = {
      {"apart", 60, 0.2f, 3400},
      {"touching", 200, 0.5f, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    for (uint32_t j = 0; j < c.side; ++j) {
      for (uint32_t i = 0; i < c.side; ++i) {
        scene.square(static_cast<float>(i), static_cast<float>(j), c.half, 0, j * c.side + i + 1);
      }
    }
    int legendTop = 0;
    const PreviewImage image = render(scene, 160, 120, PreviewView::front, &legendTop);
    size_t drawn = 0;
    size_t bright = 0;
    for (int y = 0; y < legendTop; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const Rgb pixel = image.pixel(x, y);
        if (pixel == PartPalette::background()) continue;
        ++drawn;
        // Outlines darken to 0.35 of the colour; a lit surface is well above it.
        if (std::max({pixel.r, pixel.g, pixel.b}) > 110 && saturationOf(pixel) > 0.2) ++bright;
      }
    }
    EXPECT_GE(drawn, c.drawnLeast);
    EXPECT_GE(bright, drawn * 95 / 100) << bright << " of " << drawn;
  }
}

}  // namespace tool
