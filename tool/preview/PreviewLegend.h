// PreviewLegend: the strip under the picture that says what the colours mean.
//
// It reads, top to bottom: how many parts and polygons there are (and how
// many polygons no scan numbered, if any), the biggest few parts with their
// polygon counts, and the colours of the user tags that the run kept. Each
// counted thing has a colour swatch before it. Rows hold what fits the
// width; the rest, and the parts beyond the biggest few, are summed up as
// "+N more".
#pragma once

#include <string>
#include <vector>

#include "tool/preview/PartCensus.h"
#include "tool/preview/PreviewImage.h"

namespace tool::preview {

class PreviewLegend {
 public:
  // The legend of `census` for a picture `width` pixels wide (at least 1).
  // Keeps no reference to the census.
  PreviewLegend(const PartCensus& census, int width);

  // Rows of pixels the strip needs.
  int height() const;
  // Paints the strip from row `top` to the bottom of `image`; rows of text
  // that do not fit above the bottom are left out.
  void draw(PreviewImage& image, int top) const;
  // What each row says as drawn, its items joined by two blanks, top to
  // bottom: the picture's legend as text.
  std::vector<std::string> lines() const;

 private:
  struct Item {
    bool swatch = false;  // whether a colour box comes before the text
    Rgb colour;           // the box's colour
    std::string text;
  };

  struct Row {
    std::vector<Item> items;  // left to right; never empty
    size_t unlisted = 0;  // things of the row's kind that have no item (parts beyond the biggest)
  };

  int itemWidth(const Item& item) const;
  // The items of `row` that fit the width, the last of them "+N more"
  // when some are left out.
  std::vector<Item> fitted(const Row& row) const;

  int width_;              // picture width, at least 1
  int scale_;              // text enlargement, at least 1
  std::vector<Row> rows_;  // top to bottom, at least one
};

}  // namespace tool::preview
