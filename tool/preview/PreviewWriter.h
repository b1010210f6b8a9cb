// PreviewWriter: the tool's --preview, from a finished run to a PNG file.
//
// The tool calls it only when a picture was asked for, after the run: it
// draws the run's result (the part numbers, the tags as the run left them
// and the points' positions, read with the mesh for it) on the topology it
// is handed, with the strokes the document gives, and saves.
#pragma once

#include <string>
#include <vector>

#include "standin/Mesh.h"
#include "tool/files/AtomicOutput.h"
#include "tool/files/Failure.h"
#include "tool/formats/MeshDocument.h"
#include "tool/preview/PreviewOptions.h"
#include "tool/results/RunResult.h"

namespace tool::preview {

class PreviewWriter {
 public:
  // Renders `result`, which holds the positions of the points of
  // `topology` (the mesh it was made of, its polygons as the file has
  // them), each polygon drawn as `strokes` says (empty: all surfaces), and
  // writes the picture to `path`, or into `out` when given (opened for
  // `path`, through its folder held open). A failure (status 1, naming
  // the file) when the file cannot be written.
  static Outcome<void> write(const RunResult& result, const standin::Mesh& topology,
                             const std::vector<PolygonStroke>& strokes,
                             const PreviewOptions& options, const std::string& path,
                             AtomicOutput* out = nullptr);
};

}  // namespace tool::preview
