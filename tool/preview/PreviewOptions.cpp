/*
 * Turns the text of the size, view and up-axis settings into fields of PreviewOptions. Each parser
 * stores its result only once the whole text has passed, so a failure, which quotes the text,
 * leaves the earlier values standing.
 */
#include "tool/preview/PreviewOptions.h"

#include <cstddef>

namespace tool::preview {

namespace {

// A run of decimal digits as a number, or -1 when empty, not all digits or
// beyond any accepted side.
int readSide(const std::string& digits) {
  // Six digits keep the value at 999999 or less, so the sum below cannot overflow; leading zeros
  // count towards the six.
  if (digits.empty() || digits.size() > 6) return -1;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

Outcome<void> PreviewOptions::parseSize(const std::string& text) {
  // Split at the one 'x' and read both sides.
  const size_t cross = text.find('x');
  const int w = cross == std::string::npos ? -1 : readSide(text.substr(0, cross));
  // A second 'x' stays in this half: "10x20x30" leaves "20x30", which readSide turns into -1.
  const int h = cross == std::string::npos ? -1 : readSide(text.substr(cross + 1));
  if (w < 0 || h < 0) {
    return Failure::ofInput("preview size '" + text + "' is not WIDTHxHEIGHT, such as 1024x768");
  }
  if (w < minSide || h < minSide || w > maxSide || h > maxSide) {
    return Failure::ofInput("preview size '" + text + "' is out of range: each side must be " +
                            std::to_string(minSide) + " to " + std::to_string(maxSide) + " pixels");
  }
  width = w;
  height = h;
  return {};
}

// Names must match whole and in lower case, so "Front" is refused.
Outcome<void> PreviewOptions::parseView(const std::string& text) {
  if (text == "front") {
    view = PreviewView::front;
  } else if (text == "side") {
    view = PreviewView::side;
  } else if (text == "top") {
    view = PreviewView::top;
  } else if (text == "iso") {
    view = PreviewView::iso;
  } else {
    return Failure::ofInput("preview view '" + text + "' is not one of front, side, top, iso");
  }
  return {};
}

// A sign or capital, as in "-z" or "Z", is refused too.
Outcome<void> PreviewOptions::parseUp(const std::string& text) {
  if (text == "y") {
    up = PreviewUp::y;
  } else if (text == "z") {
    up = PreviewUp::z;
  } else {
    return Failure::ofInput("up axis '" + text + "' is not y or z");
  }
  return {};
}

}  // namespace tool::preview
