// Rendering speed of the preview on large meshes.
//
// Builds a mesh of many welded spheres (one part each) made of quads,
// numbers the parts as a run would, and times each stage of the preview:
// census, rendering and PNG encoding. Prints one line of figures per mesh
// size. Usage: autoparts_bench_preview [POLYGONS [OUT.png]]; the default
// measures 100k, 1M and 4M polygons.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standin/Mesh.h"
#include "tool/preview/PreviewRenderer.h"
#include "tool/results/RunResultFactory.h"

namespace {

struct Scene {
  standin::Mesh mesh;
  std::vector<double> positions;
  std::vector<uint32_t> parts;
};

// `spheres` UV spheres on a grid, each of rings x segments quads.
Scene spheresOf(uint32_t spheres, uint32_t rings, uint32_t segments) {
  Scene scene;
  const uint32_t side = static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(spheres))));
  const uint32_t perSphere = (rings + 1) * segments;
  scene.mesh.reserve(spheres * perSphere, spheres * rings * segments,
                     static_cast<uint64_t>(spheres) * rings * segments * 4);
  scene.positions.reserve(static_cast<size_t>(spheres) * perSphere * 3);
  for (uint32_t s = 0; s < spheres; ++s) {
    const float cx = static_cast<float>(s % side) * 2.5f;
    const float cz = static_cast<float>(s / side) * 2.5f;
    const uint32_t first = scene.mesh.addPoints(perSphere);
    for (uint32_t r = 0; r <= rings; ++r) {
      const double theta = M_PI * r / rings;
      for (uint32_t g = 0; g < segments; ++g) {
        const double phi = 2 * M_PI * g / segments;
        scene.positions.push_back(cx + static_cast<float>(std::sin(theta) * std::cos(phi)));
        scene.positions.push_back(static_cast<float>(std::cos(theta)));
        scene.positions.push_back(cz + static_cast<float>(std::sin(theta) * std::sin(phi)));
      }
    }
    for (uint32_t r = 0; r < rings; ++r) {
      for (uint32_t g = 0; g < segments; ++g) {
        const uint32_t a = first + r * segments + g;
        const uint32_t b = first + r * segments + (g + 1) % segments;
        scene.mesh.addPolygon({a, b, b + segments, a + segments});
        scene.parts.push_back(s + 1);
      }
    }
  }
  return scene;
}

// Peak resident memory of the process so far, in MiB.
double peakMebibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measure(uint32_t polygons, const char* out) {
  // About 64 spheres of equal size make up the polygon count.
  const uint32_t spheres = 64;
  const auto segments = static_cast<uint32_t>(
      std::max(8.0, std::sqrt(2.0 * polygons / static_cast<double>(spheres))));
  const uint32_t rings = std::max(4u, segments / 2);
  const Scene scene = spheresOf(spheres, rings, segments);

  tool::preview::PreviewOptions options;
  tool::preview::PreviewRenderer renderer(options);
  const double meshPeak = peakMebibytes();
  const auto start = std::chrono::steady_clock::now();
  const tool::RunResult result = tool::RunResultFactory::fromPartNumbers(scene.mesh, scene.parts);
  const tool::preview::PreviewImage image = renderer.render(result, scene.mesh, scene.positions);
  const double render = secondsSince(start);
  const auto encodeStart = std::chrono::steady_clock::now();
  const std::vector<unsigned char> png = image.encodePng();
  const double encode = secondsSince(encodeStart);
  const double renderPeak = peakMebibytes();

  std::printf(
      "%9u polygons %9u points  %dx%d  render %6.1f ms (%5.1f ns/polygon)  png %5.1f ms "
      "%6.1f KiB  peak memory %6.1f MiB with the mesh, %6.1f MiB after rendering\n",
      scene.mesh.polygonCount(), scene.mesh.pointCount(), image.width(), image.height(),
      render * 1e3, render * 1e9 / scene.mesh.polygonCount(), encode * 1e3,
      static_cast<double>(png.size()) / 1024.0, meshPeak, renderPeak);
  if (out != nullptr) {
    const tool::Outcome<void> written = image.writePng(out);
    if (!written) std::fprintf(stderr, "%s\n", written.failure().message.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: autoparts_bench_preview [POLYGONS [OUT.png]]\n"
        "Times the preview's census, rendering and PNG encoding on a mesh of welded spheres\n"
        "of POLYGONS quads (default: 100k, 1M and 4M), writing the picture to OUT.png.\n");
    return 0;
  }
  if (argc > 1) {
    measure(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)),
            argc > 2 ? argv[2] : nullptr);
    return 0;
  }
  for (uint32_t polygons : {100000u, 1000000u, 4000000u}) measure(polygons, nullptr);
  return 0;
}
