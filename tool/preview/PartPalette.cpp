/*
 * Turns numbers into colours by plain arithmetic, with no stored state, so equal input gives equal
 * output. partColour and keptTagColour choose a hue, a saturation and a value and hand them to
 * fromHsv, which wraps the hue and rounds the channels to bytes through toByte. scaled works on
 * finished bytes instead and clamps them again.
 */
#include "tool/preview/PartPalette.h"

#include <algorithm>
#include <cmath>

namespace tool::preview {

namespace {

constexpr double goldenStep = 0.6180339887498949;  // hue step between consecutive numbers

uint8_t toByte(double channel) {
  return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255.0));
}

}  // namespace

Rgb PartPalette::fromHsv(double hue, double saturation, double value) {
  // Standard six-sector conversion.
  double h = hue - std::floor(hue);
  h *= 6.0;
  // A tiny negative hue can round to exactly 1 after the wrap and so reach 6.0 here; the remainder
  // sends it back to sector 0.
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - saturation * f);
  const double t = value * (1.0 - saturation * (1.0 - f));
  switch (sector) {
    case 0:
      return Rgb{toByte(value), toByte(t), toByte(p)};
    case 1:
      return Rgb{toByte(q), toByte(value), toByte(p)};
    case 2:
      return Rgb{toByte(p), toByte(value), toByte(t)};
    case 3:
      return Rgb{toByte(p), toByte(q), toByte(value)};
    case 4:
      return Rgb{toByte(t), toByte(p), toByte(value)};
    default:
      return Rgb{toByte(value), toByte(p), toByte(q)};
  }
}

Rgb PartPalette::partColour(uint32_t part) {
  // Hue walks by the golden ratio; saturation and value alternate a little
  // so that the rare near-equal hues of distant numbers still differ.
  const double hue = 0.02 + static_cast<double>(part) * goldenStep;
  // Part 1 gets hue 0.638, saturation 0.72 and value 0.98, which falls in sector 3 and gives (70,
  // 101, 250). The pair of saturation and value repeats every 6 parts.
  const double saturation = (part % 3 == 0) ? 0.55 : 0.72;
  const double value = (part % 2 == 0) ? 0.92 : 0.98;
  return fromHsv(hue, saturation, value);
}

Rgb PartPalette::keptTagColour(uint32_t index) {
  const double hue = 0.35 + static_cast<double>(index) * goldenStep;
  return fromHsv(hue, 0.22, 0.70);
}

Rgb PartPalette::scaled(Rgb colour, float factor) {
  const auto scale = [factor](uint8_t c) {
    return static_cast<uint8_t>(std::lround(std::clamp(c * factor, 0.0f, 255.0f)));
  };
  return Rgb{scale(colour.r), scale(colour.g), scale(colour.b)};
}

}  // namespace tool::preview
