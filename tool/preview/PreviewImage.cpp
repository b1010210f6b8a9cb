#include "tool/preview/PreviewImage.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cassert>
#include <new>
#include <utility>

#include "tool/files/AtomicOutput.h"

namespace tool::preview {

namespace {

// The encoder's output, which it hands over in pieces, and whether memory
// for a piece ran out: the encoder is C, so no exception may leave the
// callback through it (its own buffers would be lost); it is raised again
// once the encoder has returned.
struct EncodedBytes {
  std::vector<unsigned char> bytes;
  bool outOfMemory = false;
};

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<EncodedBytes*>(context);
  if (out->outOfMemory) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  try {
    out->bytes.insert(out->bytes.end(), bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    out->outOfMemory = true;
  }
}

}  // namespace

PreviewImage::PreviewImage(int width, int height, Rgb fill) : width_(width), height_(height) {
  assert(width > 0 && height > 0 && "a picture needs at least one pixel");
  // Widened before multiplying, so that the byte count of a large picture does not overflow int.
  pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
  }
}

Rgb PreviewImage::pixel(int x, int y) const {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_ && "pixel outside the picture");
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
  return Rgb{p[0], p[1], p[2]};
}

void PreviewImage::setPixel(int x, int y, Rgb colour) {
  assert(x >= 0 && x < width_ && y >= 0 && y < height_ && "pixel outside the picture");
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
}

void PreviewImage::fillRect(int x0, int y0, int x1, int y1, Rgb colour) {
  // Clip to the picture, then paint row by row.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  // The end bounds are exclusive. A rectangle wholly outside the picture ends up with a start at
  // or past its end, and the loops paint nothing.
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) setPixel(x, y, colour);
  }
}

std::vector<unsigned char> PreviewImage::encodePng() const {
  EncodedBytes png;
  if (pixels_.empty()) return {};
  const int encoded =
      stbi_write_png_to_func(appendBytes, &png, width_, height_, 3, pixels_.data(), width_ * 3);
  if (png.outOfMemory) throw std::bad_alloc();
  if (encoded == 0) return {};
  return std::move(png.bytes);
}

Outcome<void> PreviewImage::writePng(const std::string& path) const {
  // Whole or not at all, as the mesh is written.
  AtomicOutput out;
  Outcome<void> opened = out.open(path);
  if (!opened) return opened;
  return writePng(&out, path);
}

Outcome<void> PreviewImage::writePng(AtomicOutput* out, const std::string& path) const {
  // A picture that cannot be encoded is never committed: the temporary goes.
  const std::vector<unsigned char> png = encodePng();
  if (png.empty()) return Failure::ofRun("cannot encode the preview picture for '" + path + "'");
  out->stream().write(reinterpret_cast<const char*>(png.data()),
                      static_cast<std::streamsize>(png.size()));
  return out->commit();
}

}  // namespace tool::preview
