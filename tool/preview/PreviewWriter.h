// PreviewWriter: the tool's --preview, from a finished run to a PNG file.
//
// The tool calls it only when a picture was asked for, after the run: it
// reads the points' positions from the document (which the run itself
// never needs), the part numbers the plug-in left in the last edit's
// polygon buffers and the tags as the run left them, renders, and saves.
#pragma once

#include <string>

#include "standin/Host.h"
#include "tool/MeshDocument.h"
#include "tool/preview/PreviewOptions.h"

namespace tool::preview {

class PreviewWriter {
 public:
  // Renders `document`'s mesh after the activation that `host` ran on it
  // and writes the picture to `path`. False with `*error` set (naming the
  // file) when the positions cannot be read or the file cannot be written.
  static bool write(const MeshDocument& document, const standin::Host& host,
                    const PreviewOptions& options, const std::string& path, std::string* error);
};

}  // namespace tool::preview
