// The colours of parts and kept tags.
#include "tool/preview/PartPalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/tool/preview/ColourMeasures.h"

namespace tool {

namespace {

using preview::PartPalette;
using preview::Rgb;

using colourmeasures::hueDistance;
using colourmeasures::saturationOf;

}  // namespace

// Part numbers are handed out in scan order, so neighbours in number are
// often neighbours on screen: numbers one, two or three apart must differ
// clearly in hue, however high the numbers go.
TEST(PartPalette, NearbyPartNumbersGetClearlyDifferentHues) {
  const uint32_t starts[] = {1, 1000, 65535, 99999, 100000, 4000000000u};
  for (uint32_t start : starts) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    for (uint32_t part = start; part < start + 200; ++part) {
      for (uint32_t apart = 1; apart <= 3; ++apart) {
        EXPECT_GT(hueDistance(PartPalette::partColour(part), PartPalette::partColour(part + apart)),
                  0.1)
            << part << " and " << part + apart;
      }
    }
  }
}

// Kept tags are muted next to every part colour, and differ from each other.
TEST(PartPalette, KeptTagColoursAreMutedAndDistinct) {
  double leastPartSaturation = 1;
  for (uint32_t part = 1; part <= 1000; ++part) {
    leastPartSaturation =
        std::min(leastPartSaturation, saturationOf(PartPalette::partColour(part)));
  }
  for (uint32_t index = 0; index < 50; ++index) {
    const Rgb colour = PartPalette::keptTagColour(index);
    EXPECT_LT(saturationOf(colour), leastPartSaturation / 2) << index;
    EXPECT_NE(colour, PartPalette::background());
    if (index > 0) {
      EXPECT_GT(hueDistance(colour, PartPalette::keptTagColour(index - 1)), 0.1);
    }
  }
}

TEST(PartPalette, ScalingDarkensEveryChannelAlike) {
  const Rgb c{200, 100, 50};
  EXPECT_EQ(PartPalette::scaled(c, 1.0f), c);
  EXPECT_EQ(PartPalette::scaled(c, 0.5f), (Rgb{100, 50, 25}));
  EXPECT_EQ(PartPalette::scaled(c, 0.0f), (Rgb{0, 0, 0}));
}

}  // namespace tool
