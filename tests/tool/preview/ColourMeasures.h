// Hue and saturation of a colour, for the preview's tests: they tell the
// palette's colours apart from one another and from their shaded pixels,
// since shading scales all channels alike, which keeps both.
#pragma once

#include <algorithm>
#include <cmath>

#include "tool/preview/PartPalette.h"

namespace colourmeasures {

// Hue in turns, 0 to 1 (red 0, green 1/3, blue 2/3); 0 for greys.
inline double hueOf(tool::preview::Rgb c) {
  const double r = c.r, g = c.g, b = c.b;
  const double top = std::max({r, g, b});
  const double span = top - std::min({r, g, b});
  if (span == 0) return 0;
  double h = 0;
  if (top == r) {
    h = (g - b) / span;
  } else if (top == g) {
    h = 2 + (b - r) / span;
  } else {
    h = 4 + (r - g) / span;
  }
  h /= 6;
  return h < 0 ? h + 1 : h;
}

// Saturation, 0 (grey) to 1 (a pure colour); 0 for black.
inline double saturationOf(tool::preview::Rgb c) {
  const double top = std::max({c.r, c.g, c.b});
  return top == 0 ? 0 : (top - std::min({c.r, c.g, c.b})) / top;
}

// How far apart two hues lie round the circle, 0 to 1/2 turn.
inline double hueDistance(tool::preview::Rgb a, tool::preview::Rgb b) {
  const double d = std::fabs(hueOf(a) - hueOf(b));
  return std::min(d, 1 - d);
}

}  // namespace colourmeasures
