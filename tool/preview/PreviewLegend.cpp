/*
 * Turns a census into rows of swatches and text, then measures and paints them. The constructor
 * fixes the rows and the text scale once. fitted later decides from width_ which items of a row
 * are shown, and both lines and draw go through it, so that text and picture agree. Padding and
 * gaps are worked out afresh in the methods that use them, so a change in one must be made in the
 * others.
 */
#include "tool/preview/PreviewLegend.h"

#include <algorithm>
#include <cassert>

#include "tool/preview/BitmapText.h"
#include "tool/preview/PartPalette.h"

namespace tool::preview {

namespace {

constexpr size_t tagTextLimit = 24;  // longer tag texts are cut, ending in "..."

std::string counted(uint64_t value, const char* one, const char* many) {
  return std::to_string(value) + " " + (value == 1 ? one : many);
}

std::string more(size_t count) {
  return "+" + std::to_string(count) + " more";
}

std::string shortened(const std::string& text) {
  if (text.size() <= tagTextLimit) return text;
  return text.substr(0, tagTextLimit - 3) + "...";
}

}  // namespace

// The scale grows in whole steps of 512 pixels: a width of 1024 gives 2, 1535 still gives 2, and
// below 512 the division yields 0, which is lifted to 1.
PreviewLegend::PreviewLegend(const PartCensus& census, int width)
    : width_(width), scale_(std::max(1, width / 512)) {
  assert(width > 0 && "the legend needs a width");

  // Totals, and the polygons no scan numbered.
  std::vector<Item> totals;
  totals.push_back(Item{false, Rgb{},
                        counted(census.partCount(), "part", "parts") + " in " +
                            counted(census.polygonCount(), "polygon", "polygons")});
  if (census.unnumbered() != 0) {
    totals.push_back(Item{true, PartPalette::unnumberedColour(),
                          "not numbered: " + std::to_string(census.unnumbered())});
  }
  if (census.unselected() != 0) {
    totals.push_back(Item{true, PartPalette::unselectedColour(),
                          "not selected: " + std::to_string(census.unselected())});
  }
  rows_.push_back(Row{std::move(totals), 0});

  // The biggest parts.
  if (!census.largest().empty()) {
    // With 40 parts of which 5 are listed, unlisted becomes 35. The subtraction is unsigned, so it
    // needs largest() to hold no more entries than partCount() says.
    std::vector<Item> largest;
    largest.push_back(Item{false, Rgb{}, "largest:"});
    for (const PartCensus::PartCount& p : census.largest()) {
      largest.push_back(Item{true, PartPalette::partColour(p.part),
                             "part " + std::to_string(p.part) + ": " + std::to_string(p.polygons)});
    }
    // Every part beyond the listed ones.
    rows_.push_back(Row{std::move(largest), census.partCount() - census.largest().size()});
  }

  // The kept user tags.
  if (!census.keptTags().empty()) {
    std::vector<Item> kept;
    kept.push_back(Item{false, Rgb{}, "kept tags:"});
    for (const PartCensus::KeptTag& tag : census.keptTags()) {
      kept.push_back(Item{true, tag.colour,
                          "\"" + shortened(tag.text) + "\": " + std::to_string(tag.polygons)});
    }
    rows_.push_back(Row{std::move(kept), 0});
  }
}

int PreviewLegend::height() const {
  const int padding = 6 * scale_;
  return 2 * padding + static_cast<int>(rows_.size()) * BitmapText::lineHeight(scale_);
}

// Must match what draw paints: a swatch as wide as the cap height, then 4 * scale_ of space before
// the text.
int PreviewLegend::itemWidth(const Item& item) const {
  const int swatch = item.swatch ? BitmapText::capHeight(scale_) + 4 * scale_ : 0;
  return swatch + BitmapText::width(item.text, scale_);
}

std::vector<PreviewLegend::Item> PreviewLegend::fitted(const Row& row) const {
  // Each item after the first leaves room for saying how many follow it;
  // when it does not fit so, that is said in its place.
  const int padding = 6 * scale_;
  const int gap = 14 * scale_;
  const int right = width_ - padding;
  std::vector<Item> shown;
  int x = padding;
  for (size_t i = 0; i < row.items.size(); ++i) {
    const Item& item = row.items[i];
    // In a row of a label and 5 parts with 35 unlisted, the item at index 2 has 3 + 35 = 38 things
    // after it.
    const size_t after = row.items.size() - i - 1 + row.unlisted;
    const int need =
        itemWidth(item) + (after == 0 ? 0 : gap + BitmapText::width(more(after), scale_));
    // The first item is shown even when it is too wide, so no row comes out blank. The count below
    // includes the item that did not fit, which makes it the same text that the item before was
    // measured with.
    if (i > 0 && x + need > right) {
      shown.push_back(Item{false, Rgb{}, more(after + 1)});
      return shown;
    }
    shown.push_back(item);
    x += itemWidth(item) + gap;
  }
  if (row.unlisted > 0) shown.push_back(Item{false, Rgb{}, more(row.unlisted)});
  return shown;
}

// Rows are cut to the width but not to an image height, so this can return rows that draw leaves
// out of a short picture.
std::vector<std::string> PreviewLegend::lines() const {
  std::vector<std::string> texts;
  for (const Row& row : rows_) {
    std::string line;
    for (const Item& item : fitted(row)) line += (line.empty() ? "" : "  ") + item.text;
    texts.push_back(line);
  }
  return texts;
}

// Items are fitted to the width given to the constructor while the ground spans image.width(), so
// the two widths should be equal.
void PreviewLegend::draw(PreviewImage& image, int top) const {
  // The strip's ground and the rule above it.
  image.fillRect(0, top, image.width(), image.height(), PartPalette::legendBackground());
  image.fillRect(0, top, image.width(), top + std::max(1, scale_ / 2), PartPalette::legendRule());

  // The rows that fit above the bottom, each with the items that fit its width.
  const int padding = 6 * scale_;
  const int gap = 14 * scale_;
  int y = top + padding;
  for (const Row& row : rows_) {
    if (y + BitmapText::lineHeight(scale_) > image.height()) break;
    int x = padding;
    for (const Item& item : fitted(row)) {
      int textX = x;
      if (item.swatch) {
        const int side = BitmapText::capHeight(scale_);
        // The darker square goes first; the item's own colour then covers all of it but a frame
        // scale_ pixels thick.
        image.fillRect(x, y, x + side, y + side, PartPalette::scaled(item.colour, 0.6f));
        image.fillRect(x + scale_, y + scale_, x + side - scale_, y + side - scale_, item.colour);
        textX += side + 4 * scale_;
      }
      BitmapText::draw(image, textX, y, item.text, scale_, PartPalette::text());
      x += itemWidth(item) + gap;
    }
    y += BitmapText::lineHeight(scale_);
  }
}

}  // namespace tool::preview
