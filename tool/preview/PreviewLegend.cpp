#include "tool/preview/PreviewLegend.h"

#include <algorithm>
#include <cassert>

#include "tool/preview/BitmapText.h"
#include "tool/preview/PartPalette.h"

namespace tool::preview {

namespace {

constexpr size_t tagTextLimit = 24;  // longer tag texts are cut, ending in "..."

// 1234567 as "1,234,567".
std::string grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<size_t>(i), ",");
  }
  return digits;
}

std::string counted(uint64_t value, const char* one, const char* many) {
  return grouped(value) + " " + (value == 1 ? one : many);
}

std::string more(size_t count) {
  return "+" + grouped(count) + " more";
}

std::string shortened(const std::string& text) {
  if (text.size() <= tagTextLimit) return text;
  return text.substr(0, tagTextLimit - 3) + "...";
}

}  // namespace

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
                          "not numbered: " + grouped(census.unnumbered())});
  }
  rows_.push_back(std::move(totals));

  // The biggest parts.
  if (!census.largest().empty()) {
    std::vector<Item> largest;
    largest.push_back(Item{false, Rgb{}, "largest:"});
    for (const PartCensus::PartCount& p : census.largest()) {
      largest.push_back(Item{true, PartPalette::partColour(p.part),
                             "part " + std::to_string(p.part) + ": " + grouped(p.polygons)});
    }
    rows_.push_back(std::move(largest));
  }

  // The kept user tags.
  if (!census.keptTags().empty()) {
    std::vector<Item> kept;
    kept.push_back(Item{false, Rgb{}, "kept tags:"});
    for (const PartCensus::KeptTag& tag : census.keptTags()) {
      kept.push_back(
          Item{true, tag.colour, "\"" + shortened(tag.text) + "\": " + grouped(tag.polygons)});
    }
    rows_.push_back(std::move(kept));
  }
}

int PreviewLegend::height() const {
  const int padding = 6 * scale_;
  return 2 * padding + static_cast<int>(rows_.size()) * BitmapText::lineHeight(scale_);
}

int PreviewLegend::itemWidth(const Item& item) const {
  const int swatch = item.swatch ? BitmapText::capHeight(scale_) + 4 * scale_ : 0;
  return swatch + BitmapText::width(item.text, scale_);
}

void PreviewLegend::draw(PreviewImage& image, int top) const {
  // The strip's ground and the rule above it.
  image.fillRect(0, top, image.width(), image.height(), PartPalette::legendBackground());
  image.fillRect(0, top, image.width(), top + std::max(1, scale_ / 2), PartPalette::legendRule());

  const int padding = 6 * scale_;
  const int gap = 14 * scale_;
  const int right = width_ - padding;
  int y = top + padding;
  for (const std::vector<Item>& row : rows_) {
    if (y + BitmapText::lineHeight(scale_) > image.height()) break;
    int x = padding;
    for (size_t i = 0; i < row.size(); ++i) {
      const Item& item = row[i];
      // Each item after the first leaves room for saying how many follow
      // it; when it does not fit so, that is said in its place.
      const size_t after = row.size() - i - 1;
      const int need =
          itemWidth(item) + (after == 0 ? 0 : gap + BitmapText::width(more(after), scale_));
      if (i > 0 && x + need > right) {
        BitmapText::draw(image, x, y, more(after + 1), scale_, PartPalette::text());
        break;
      }
      int textX = x;
      if (item.swatch) {
        const int side = BitmapText::capHeight(scale_);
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
