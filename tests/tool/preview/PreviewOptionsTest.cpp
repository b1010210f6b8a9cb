// Reading the picture's size and view from their command-line texts.
#include "tool/preview/PreviewOptions.h"

#include <gtest/gtest.h>

namespace tool {

namespace {

using preview::PreviewOptions;
using preview::PreviewView;

}  // namespace

// Runs tables of command-line texts through parseSize and parseView, each row on a new
// PreviewOptions so that no earlier row's result carries over. An accepted text must set the
// fields; a rejected one must leave them as they were and give a message that helps the user
// correct it.
TEST(PreviewOptions, SizeTexts) {
  struct Case {
    const char* text;
    bool accepted;
    int width;  // when accepted
    int height;
  };
  // Each side must lie within 16 to 8192: 15x100 fails on its width, 100x8193 on its height.
  // Leading zeros stay decimal, so 0640 gives 640, not octal 416.
  const Case cases[] = {
      {"1024x768", true, 1024, 768},
      {"16x16", true, 16, 16},
      {"8192x8192", true, 8192, 8192},
      {"0640x0480", true, 640, 480},
      {"15x100", false, 0, 0},
      {"100x8193", false, 0, 0},
      {"100", false, 0, 0},
      {"x100", false, 0, 0},
      {"100x", false, 0, 0},
      {"100X100", false, 0, 0},
      {"100x100x1", false, 0, 0},
      {" 100x100", false, 0, 0},
      {"+100x100", false, 0, 0},
      {"99999999999x1", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PreviewOptions options;
    const Outcome<void> parsed = options.parseSize(c.text);
    EXPECT_EQ(parsed.ok(), c.accepted);
    // The failure is read only when parsing failed; accepted rows keep an empty text.
    const std::string error = parsed ? std::string() : parsed.failure().message;
    if (c.accepted) {
      EXPECT_EQ(options.width, c.width);
      EXPECT_EQ(options.height, c.height);
    } else {
      EXPECT_EQ(options.width, 1024) << "left unchanged";
      EXPECT_EQ(options.height, 768);
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
  }
}

// Names match in exact letter case, so "front" is accepted and "Front" is not.
TEST(PreviewOptions, ViewNames) {
  struct Case {
    const char* text;
    bool accepted;
    PreviewView view;  // when accepted
  };
  const Case cases[] = {
      {"front", true, PreviewView::front}, {"side", true, PreviewView::side},
      {"top", true, PreviewView::top},     {"iso", true, PreviewView::iso},
      {"Front", false, PreviewView::iso},  {"back", false, PreviewView::iso},
      {"", false, PreviewView::iso},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PreviewOptions options;
    options.view = PreviewView::iso;
    const Outcome<void> parsed = options.parseView(c.text);
    EXPECT_EQ(parsed.ok(), c.accepted);
    const std::string error = parsed ? std::string() : parsed.failure().message;
    // Checked for rejected rows too: their view is iso, the value set before parsing, so "back"
    // must leave it unchanged.
    EXPECT_EQ(options.view, c.view);
    if (!c.accepted) {
      EXPECT_NE(error.find("front, side, top, iso"), std::string::npos) << error;
    }
  }
}

}  // namespace tool
