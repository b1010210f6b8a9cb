#include "tool/preview/Rasteriser.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace tool::preview {

namespace {

constexpr float subpixels = 256.0f;      // fixed-point steps per pixel
constexpr int64_t fixedPixel = 256;      // one pixel in fixed point
constexpr int64_t fixedHalfPixel = 128;  // a pixel centre's offset in fixed point
constexpr float reach = 1.0e6f;          // farthest a coordinate may lie from the frame

struct Fixed {
  int64_t x;
  int64_t y;
};

Fixed toFixed(const ScreenPoint& p) {
  return Fixed{static_cast<int64_t>(std::lround(p.x * subpixels)),
               static_cast<int64_t>(std::lround(p.y * subpixels))};
}

bool withinReach(const ScreenPoint& p) {
  return std::fabs(p.x) < reach && std::fabs(p.y) < reach;
}

// Twice the signed area of (a, b, p): which side of the edge a->b p lies on.
int64_t edge(const Fixed& a, const Fixed& b, int64_t px, int64_t py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Pixel centres exactly on an edge belong to the triangle only for edges
// running one way, so that two triangles sharing the edge never both draw them.
int64_t edgeBias(const Fixed& a, const Fixed& b) {
  const int64_t dy = b.y - a.y;
  const int64_t dx = b.x - a.x;
  return (dy < 0 || (dy == 0 && dx > 0)) ? 0 : -1;
}

// A triangle in fixed point, turned so that its area is positive (0: none).
struct Snapped {
  Fixed v0, v1, v2;  // corners
  float z0, z1, z2;  // their reciprocal depths
  int64_t area;      // twice the area, >= 0
};

inline Snapped snap(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c) {
  Snapped t{toFixed(a), toFixed(b), toFixed(c), a.invDepth, b.invDepth, c.invDepth, 0};
  t.area = edge(t.v0, t.v1, t.v2.x, t.v2.y);
  if (t.area < 0) {
    std::swap(t.v1, t.v2);
    std::swap(t.z1, t.z2);
    t.area = -t.area;
  }
  return t;
}

// The pixels whose centres the triangle may cover, clipped to a frame of
// `width` x `height`; empty when x0 > x1 or y0 > y1.
struct PixelBox {
  int x0, y0, x1, y1;  // first and last column and row, included
};

inline PixelBox coveredPixels(const Snapped& t, int width, int height) {
  const int64_t minX = std::min({t.v0.x, t.v1.x, t.v2.x});
  const int64_t maxX = std::max({t.v0.x, t.v1.x, t.v2.x});
  const int64_t minY = std::min({t.v0.y, t.v1.y, t.v2.y});
  const int64_t maxY = std::max({t.v0.y, t.v1.y, t.v2.y});
  return PixelBox{
      static_cast<int>(std::max<int64_t>(0, (minX - fixedHalfPixel) / fixedPixel)),
      static_cast<int>(std::max<int64_t>(0, (minY - fixedHalfPixel) / fixedPixel)),
      static_cast<int>(std::min<int64_t>(width - 1, (maxX - fixedHalfPixel) / fixedPixel + 1)),
      static_cast<int>(std::min<int64_t>(height - 1, (maxY - fixedHalfPixel) / fixedPixel + 1))};
}

// The three edge functions at the centre of pixel (x0, y0) and their steps per pixel.
struct EdgeWalk {
  int64_t row0, row1, row2;        // at the first pixel centre, biased for shared edges
  int64_t stepX0, stepX1, stepX2;  // one pixel right
  int64_t stepY0, stepY1, stepY2;  // one pixel down
};

inline EdgeWalk edgeWalk(const Snapped& t, int x0, int y0) {
  const int64_t px = x0 * fixedPixel + fixedHalfPixel;
  const int64_t py = y0 * fixedPixel + fixedHalfPixel;
  return EdgeWalk{edge(t.v1, t.v2, px, py) + edgeBias(t.v1, t.v2),
                  edge(t.v2, t.v0, px, py) + edgeBias(t.v2, t.v0),
                  edge(t.v0, t.v1, px, py) + edgeBias(t.v0, t.v1),
                  -(t.v2.y - t.v1.y) * fixedPixel,
                  -(t.v0.y - t.v2.y) * fixedPixel,
                  -(t.v1.y - t.v0.y) * fixedPixel,
                  (t.v2.x - t.v1.x) * fixedPixel,
                  (t.v0.x - t.v2.x) * fixedPixel,
                  (t.v1.x - t.v0.x) * fixedPixel};
}

}  // namespace

Rasteriser::Rasteriser(int width, int height) : width_(width), height_(height) {
  assert(width > 0 && height > 0 && "a frame needs at least one pixel");
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  ids_.assign(pixels, 0);
  invDepths_.assign(pixels, 0.0f);
  shades_.assign(pixels, 0);
}

void Rasteriser::plot(int x, int y, float invDepth, uint32_t id, uint8_t shade) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const size_t i = static_cast<size_t>(y) * width_ + x;
  if (invDepth <= invDepths_[i]) return;
  invDepths_[i] = invDepth;
  ids_[i] = id;
  shades_[i] = shade;
}

void Rasteriser::triangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c,
                          uint32_t id, uint8_t shade) {
  assert(id != 0 && "id 0 marks empty pixels");
  assert(withinReach(a) && withinReach(b) && withinReach(c) && "triangle far outside the frame");
  if (!withinReach(a) || !withinReach(b) || !withinReach(c)) return;

  // Snap to fixed point and turn the triangle so that its area is positive.
  const Snapped t = snap(a, b, c);
  if (t.area == 0) return;

  // The pixels whose centres may be covered, clipped to the frame.
  const auto [x0, y0, x1, y1] = coveredPixels(t, width_, height_);
  if (x0 > x1 || y0 > y1) return;

  // Edge functions at the first pixel centre and their steps per pixel.
  auto [row0, row1, row2, stepX0, stepX1, stepX2, stepY0, stepY1, stepY2] = edgeWalk(t, x0, y0);

  // Reciprocal depth from the weights of v1 and v2.
  const float z0 = t.z0;
  const float areaF = static_cast<float>(t.area);
  const float k1 = (t.z1 - z0) / areaF;
  const float k2 = (t.z2 - z0) / areaF;

  for (int y = y0; y <= y1; ++y) {
    int64_t w0 = row0;
    int64_t w1 = row1;
    int64_t w2 = row2;
    size_t i = static_cast<size_t>(y) * width_ + x0;
    for (int x = x0; x <= x1; ++x, ++i) {
      if ((w0 | w1 | w2) >= 0) {
        const float z = z0 + static_cast<float>(w1) * k1 + static_cast<float>(w2) * k2;
        if (z > invDepths_[i]) {
          invDepths_[i] = z;
          ids_[i] = id;
          shades_[i] = shade;
        }
      }
      w0 += stepX0;
      w1 += stepX1;
      w2 += stepX2;
    }
    row0 += stepY0;
    row1 += stepY1;
    row2 += stepY2;
  }
}

void Rasteriser::line(const ScreenPoint& a, const ScreenPoint& b, int radius, uint32_t id,
                      uint8_t shade) {
  assert(id != 0 && "id 0 marks empty pixels");
  assert(radius >= 0 && "a line's radius cannot be negative");
  assert(withinReach(a) && withinReach(b) && "line far outside the frame");
  if (!withinReach(a) || !withinReach(b)) return;

  // One step per pixel along the longer axis, depth interpolated on the
  // way, widened across the shorter axis.
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const bool steep = std::fabs(dy) > std::fabs(dx);
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
  for (int s = 0; s <= steps; ++s) {
    const float t = steps == 0 ? 0.0f : static_cast<float>(s) / static_cast<float>(steps);
    const int x = static_cast<int>(std::floor(a.x + dx * t));
    const int y = static_cast<int>(std::floor(a.y + dy * t));
    const float z = a.invDepth + (b.invDepth - a.invDepth) * t;
    for (int w = -radius; w <= radius; ++w)
      plot(steep ? x + w : x, steep ? y : y + w, z, id, shade);
  }
}

void Rasteriser::dot(const ScreenPoint& a, int radius, uint32_t id, uint8_t shade) {
  assert(id != 0 && "id 0 marks empty pixels");
  assert(radius >= 0 && "a dot's radius cannot be negative");
  if (!withinReach(a)) return;
  const int cx = static_cast<int>(std::floor(a.x));
  const int cy = static_cast<int>(std::floor(a.y));
  for (int y = cy - radius; y <= cy + radius; ++y) {
    for (int x = cx - radius; x <= cx + radius; ++x) plot(x, y, a.invDepth, id, shade);
  }
}

}  // namespace tool::preview
