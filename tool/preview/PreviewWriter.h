// PreviewWriter: the tool's --preview, from a finished run to a PNG file.
//
// The tool calls it only when a picture was asked for, after the run: it
// draws the run's result (the part numbers, the tags as the run left them
// and the points' positions, read with the mesh for it) with the document's
// strokes, and saves.
#pragma once

#include <string>

#include "tool/files/AtomicOutput.h"
#include "tool/formats/MeshDocument.h"
#include "tool/preview/PreviewOptions.h"
#include "tool/results/RunResult.h"

namespace tool::preview {

class PreviewWriter {
 public:
  // Renders `result`, which holds the positions of `document`'s mesh, and
  // writes the picture to `path`, or into `out` when given (opened for
  // `path`, through its folder held open). False with `*error` set (naming
  // the file) when the strokes cannot be read or the file cannot be written.
  static bool write(const RunResult& result, const MeshDocument& document,
                    const PreviewOptions& options, const std::string& path, std::string* error,
                    AtomicOutput* out = nullptr);
};

}  // namespace tool::preview
