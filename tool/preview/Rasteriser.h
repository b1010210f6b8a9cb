// Rasteriser: fills triangles, lines and dots into a depth-tested frame.
//
// The preview must render without a display or GPU, and meshes of millions
// of polygons must take about a second, so this is a small scan converter
// of its own: triangles are filled by edge functions in fixed point (1/256
// pixel), which covers every pixel centre of a tiled surface exactly once,
// and every write is tested against a depth buffer. What is kept per pixel
// is not a colour but the id of the nearest element and its shade, so that
// colours and outlines can be worked out afterwards from whole neighbourhoods.
#pragma once

#include <cstdint>
#include <vector>

namespace tool::preview {

// A projected point: pixel coordinates (x right, y down, pixel centres at
// +0.5) and the reciprocal of its view depth, which is linear across a
// projected triangle; larger is nearer, and it must be above 0.
struct ScreenPoint {
  float x = 0;
  float y = 0;
  float invDepth = 0;
};

class Rasteriser {
 public:
  // A frame of `width` x `height` pixels (both at least 1), all empty.
  Rasteriser(int width, int height);

  // Draws one element with `id` (not 0, which marks empty pixels) and
  // `shade` wherever it is nearer than what the pixel holds. Coordinates
  // must lie within a million pixels of the frame; what falls outside the
  // frame is clipped.
  void triangle(const ScreenPoint& a, const ScreenPoint& b, const ScreenPoint& c, uint32_t id,
                uint8_t shade);
  // A line from `a` to `b`, both ends included, 2 * radius + 1 pixels wide.
  void line(const ScreenPoint& a, const ScreenPoint& b, int radius, uint32_t id, uint8_t shade);
  // A square of (2 * radius + 1) pixels a side centred on the pixel of `a`.
  void dot(const ScreenPoint& a, int radius, uint32_t id, uint8_t shade);

  int width() const { return width_; }
  int height() const { return height_; }
  // Per pixel, row after row: the nearest element's id (0 where empty), its
  // reciprocal depth (0 where empty) and its shade.
  const std::vector<uint32_t>& ids() const { return ids_; }
  const std::vector<float>& invDepths() const { return invDepths_; }
  const std::vector<uint8_t>& shades() const { return shades_; }

 private:
  void plot(int x, int y, float invDepth, uint32_t id, uint8_t shade);

  int width_;                     // columns, at least 1
  int height_;                    // rows, at least 1
  std::vector<uint32_t> ids_;     // width_ * height_; 0 where nothing was drawn
  std::vector<float> invDepths_;  // width_ * height_; 0 where nothing was drawn, else > 0
  std::vector<uint8_t> shades_;   // width_ * height_; shade of the element in ids_
};

}  // namespace tool::preview
