// PreviewOptions: what picture the tool is asked for.
//
// The command line gives the size as "WxH" and the view by name; the
// parsers here turn those texts into options and say what is wrong with
// a text they cannot take, so the tool can report it as the user wrote it.
#pragma once

#include <string>

#include "tool/files/Failure.h"

namespace tool::preview {

// Where the camera looks from. Front looks along +Z with +X to the right,
// side along -X with +Z to the right, top down along -Y with +Z up the
// picture, iso from the front, right and above at a three-quarter angle.
enum class PreviewView { front, side, top, iso };

// Which of the mesh's axes points up: Y, as Modeler and most OBJ files
// have it, or Z, as many CAD and some modelling programs write.
enum class PreviewUp { y, z };

struct PreviewOptions {
  static constexpr int minSide = 16;    // smallest width or height accepted
  static constexpr int maxSide = 8192;  // largest width or height accepted

  int width = 1024;                     // pixels, minSide..maxSide
  int height = 768;                     // pixels, minSide..maxSide
  PreviewView view = PreviewView::iso;  // camera
  PreviewUp up = PreviewUp::y;          // the mesh's up axis

  // Reads "WxH" (decimal, e.g. "1024x768") into width and height. A
  // failure (status 2), the options unchanged, for anything else or a side
  // outside minSide..maxSide.
  Outcome<void> parseSize(const std::string& text);
  // Reads "front", "side", "top" or "iso" into view. A failure (status 2),
  // the options unchanged, for anything else.
  Outcome<void> parseView(const std::string& text);
  // Reads "y" or "z" into up. A failure (status 2), the options unchanged,
  // for anything else.
  Outcome<void> parseUp(const std::string& text);
};

}  // namespace tool::preview
