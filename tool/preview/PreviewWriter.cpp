#include "tool/preview/PreviewWriter.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "tool/preview/PreviewImage.h"
#include "tool/preview/PreviewRenderer.h"

namespace tool::preview {

bool PreviewWriter::write(const MeshDocument& document, const standin::Host& host,
                          const PreviewOptions& options, const std::string& path,
                          std::string* error) {
  // The positions, which only the picture needs.
  const standin::Mesh& mesh = document.mesh();
  std::vector<float> positions;
  std::string problem;
  if (!document.pointPositions(&positions, &problem)) {
    *error = "preview " + path + ": " + problem;
    return false;
  }
  if (positions.size() != static_cast<size_t>(mesh.pointCount()) * 3) {
    *error = "preview " + path + ": the " + document.formatName() + " reader gave " +
             std::to_string(positions.size()) + " coordinates for " +
             std::to_string(mesh.pointCount()) + " points";
    return false;
  }

  std::vector<PolygonStroke> strokes;
  if (!document.polygonStrokes(&strokes, &problem)) {
    *error = "preview " + path + ": " + problem;
    return false;
  }

  // The picture is drawn with +Y up and +Z away from the front. A Z-up mesh
  // has +Z up and +Y away (so its front view is the one Z-up modellers show).
  if (options.up == PreviewUp::z) {
    for (size_t at = 0; at + 2 < positions.size(); at += 3) {
      std::swap(positions[at + 1], positions[at + 2]);
    }
  }

  // Each polygon's part number as the plug-in left it; a module given
  // with --module may leave anything there, so wild numbers count as none.
  std::vector<uint32_t> parts(mesh.polygonCount());
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    const uint32_t part = host.polygonBuffer(q);
    parts[q] = part <= mesh.polygonCount() ? part : 0;
  }

  PreviewRenderer renderer(options);
  return renderer.render(mesh, positions, parts, strokes).writePng(path, error);
}

}  // namespace tool::preview
