// BitmapText: short lines of text painted into a picture.
//
// The legend needs a few words and numbers and the tool must run without
// fonts installed, so text is drawn from the small stroke font of Debian's
// stb (stb_easy_font), enlarged by whole pixels. Only printable ASCII has
// glyphs; any other byte is drawn as '?'.
#pragma once

#include <string>

#include "tool/preview/PreviewImage.h"

namespace tool::preview {

class BitmapText {
 public:
  // Pixels from one line's top to the next at `scale` (1 or more).
  static int lineHeight(int scale) { return 11 * scale; }
  // Pixels from a line's top to the bottom of its capitals.
  static int capHeight(int scale) { return 7 * scale; }
  // Width in pixels of `text` on one line at `scale`.
  static int width(const std::string& text, int scale);
  // Paints `text` with its top left corner at (x, y); what falls outside
  // the picture is clipped.
  static void draw(PreviewImage& image, int x, int y, const std::string& text, int scale,
                   Rgb colour);
};

}  // namespace tool::preview
