// PartPalette: the colours of the preview.
//
// Part numbers are handed out in scan order, so parts that lie next to
// each other often have neighbouring numbers; their colours must differ
// clearly. Each part's hue is a golden-ratio step around the hue circle
// from the previous one, which keeps any run of neighbouring numbers far
// apart in hue and gives every part the same colour on every run. Kept user
// tags get a muted (greyish) colour of their own per tag, so what the run
// left alone stands out from what it named.
#pragma once

#include <cstdint>

#include "tool/preview/PreviewImage.h"

namespace tool::preview {

class PartPalette {
 public:
  // The colour of part number `part` (1 or more).
  static Rgb partColour(uint32_t part);
  // The muted colour of the `index`-th kept tag (0, 1, 2, ... in order of
  // first appearance in the mesh).
  static Rgb keptTagColour(uint32_t index);
  // Polygons that no scan numbered (on layers the run did not cover).
  static Rgb unnumberedColour() { return Rgb{150, 150, 150}; }
  // Polygons outside the selection: a lighter grey, so that they still
  // read apart from the layers the run did not cover.
  static Rgb unselectedColour() { return Rgb{196, 196, 192}; }

  static Rgb background() { return Rgb{238, 238, 234}; }
  static Rgb legendBackground() { return Rgb{252, 252, 250}; }
  static Rgb legendRule() { return Rgb{200, 200, 196}; }
  static Rgb text() { return Rgb{40, 40, 44}; }

  // `colour` with every channel scaled by `factor` (0 to 1).
  static Rgb scaled(Rgb colour, float factor);
  // A colour from hue (0 to 1, wrapping), saturation and value (0 to 1).
  static Rgb fromHsv(double hue, double saturation, double value);
};

}  // namespace tool::preview
