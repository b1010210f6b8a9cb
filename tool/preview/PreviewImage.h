// PreviewImage: an RGB picture in memory, eight bits a channel.
//
// The renderer paints into it, the tool saves it as PNG and tests read its
// pixels back, so it is a plain pixel array with no colour management and
// no alpha. Rows run top to bottom, pixels left to right, three bytes each
// (red, green, blue) with no padding between rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tool/files/AtomicOutput.h"
#include "tool/files/Failure.h"

namespace tool::preview {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;

  bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
  bool operator!=(const Rgb& other) const { return !(*this == other); }
};

class PreviewImage {
 public:
  PreviewImage() = default;
  // A picture of `width` x `height` pixels (both at least 1), all `fill`.
  PreviewImage(int width, int height, Rgb fill);

  int width() const { return width_; }
  int height() const { return height_; }

  // The pixel at column `x` below width() and row `y` below height().
  Rgb pixel(int x, int y) const;
  void setPixel(int x, int y, Rgb colour);
  // Paints the pixels of columns [x0, x1) and rows [y0, y1) that lie in the
  // picture; any part outside it is ignored.
  void fillRect(int x0, int y0, int x1, int y1, Rgb colour);

  // width() * height() * 3 bytes, row after row.
  const uint8_t* data() const { return pixels_.data(); }
  uint8_t* data() { return pixels_.data(); }

  // The picture as the bytes of a PNG file; empty when the encoder fails
  // (its own memory ran out) or the picture is empty. std::bad_alloc when
  // memory for the bytes runs out, raised after the encoder has returned.
  std::vector<unsigned char> encodePng() const;
  // Saves the picture as a PNG file at `path`, under a temporary name
  // renamed at the end (AtomicOutput). A failure (status 1) naming the
  // file and the reason when it cannot be written; nothing is left behind then.
  Outcome<void> writePng(const std::string& path) const;
  // The same into `out`, opened for the file `path` names (its folder held,
  // the files it must not replace given): encoded, written and committed.
  Outcome<void> writePng(AtomicOutput* out, const std::string& path) const;

 private:
  int width_ = 0;                // columns; 0 only for a default-constructed picture
  int height_ = 0;               // rows; 0 only for a default-constructed picture
  std::vector<uint8_t> pixels_;  // width_ * height_ * 3 bytes
};

}  // namespace tool::preview
