#include "tool/preview/PreviewWriter.h"

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

#include "tool/preview/PreviewImage.h"
#include "tool/preview/PreviewRenderer.h"

namespace tool::preview {

Outcome<void> PreviewWriter::write(const RunResult& result, const standin::Mesh& topology,
                                   const std::vector<PolygonStroke>& strokes,
                                   const PreviewOptions& options, const std::string& path,
                                   AtomicOutput* out) {
  assert(result.hasPositions() && "the picture needs the points' positions");

  // The picture is drawn with +Y up and +Z away from the front. A Z-up mesh
  // has +Z up and +Y away (so its front view is the one Z-up modellers show).
  std::vector<double> turned;
  if (options.up == PreviewUp::z) {
    turned = result.positions();
    for (size_t at = 0; at + 2 < turned.size(); at += 3) std::swap(turned[at + 1], turned[at + 2]);
  }

  PreviewRenderer renderer(options);
  const std::vector<double>& positions = options.up == PreviewUp::z ? turned : result.positions();
  const PreviewImage image = renderer.render(result, topology, positions, strokes);
  return out != nullptr ? image.writePng(out, path) : image.writePng(path);
}

}  // namespace tool::preview
