/*
 * Turns a line of text into filled rectangles in a picture. Measuring and painting both start from
 * the same printable copy, so a reported width belongs to the characters painted. The font library
 * works at its own size, and the scale is applied to its results.
 */
#include "tool/preview/BitmapText.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cassert>
#include <vector>

namespace tool::preview {

namespace {

// The font's own text form: one line of printable ASCII, zero-terminated.
std::vector<char> printable(const std::string& text) {
  std::vector<char> out;
  out.reserve(text.size() + 1);
  for (char c : text) out.push_back(c >= 32 && c <= 126 ? c : '?');
  out.push_back('\0');
  return out;
}

}  // namespace

int BitmapText::width(const std::string& text, int scale) {
  assert(scale >= 1 && "text scale is a whole number of pixels");
  std::vector<char> line = printable(text);
  return stb_easy_font_width(line.data()) * scale;
}

void BitmapText::draw(PreviewImage& image, int x, int y, const std::string& text, int scale,
                      Rgb colour) {
  assert(scale >= 1 && "text scale is a whole number of pixels");
  std::vector<char> line = printable(text);

  // The font gives each glyph as quads of four vertices, 16 bytes each.
  struct Vertex {
    float x, y, z;
    unsigned char rgba[4];
  };
  static_assert(sizeof(Vertex) == 16, "the font writes 16-byte vertices");
  // Room for 64 quads per character and one character to spare, so empty text still has a buffer:
  // "AB" gets 3 * 4 * 64 = 768 vertices.
  std::vector<Vertex> quads((text.size() + 1) * 4 * 64);
  const int count = stb_easy_font_print(0, 0, line.data(), nullptr, quads.data(),
                                        static_cast<int>(quads.size() * sizeof(Vertex)));

  // Each quad is an axis-aligned box in font pixels.
  for (int q = 0; q < count; ++q) {
    const Vertex* v = &quads[static_cast<size_t>(q) * 4];
    const float x0 = std::min({v[0].x, v[1].x, v[2].x, v[3].x});
    const float x1 = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
    const float y0 = std::min({v[0].y, v[1].y, v[2].y, v[3].y});
    const float y1 = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
    // At scale 2 and x = 10, a box from 1 to 3 runs from 12 to 16.
    image.fillRect(x + static_cast<int>(x0 * scale), y + static_cast<int>(y0 * scale),
                   x + static_cast<int>(x1 * scale), y + static_cast<int>(y1 * scale), colour);
  }
}

}  // namespace tool::preview
