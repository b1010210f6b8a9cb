// autoparts-obj-bench: how a whole autoparts run on a large OBJ file
// compares with merely parsing that file with tinyobjloader.
//
// Usage: autoparts-obj-bench [--polygons N] [--side S] [--unwelded]
//                            [--file PATH] [--runs R] [--threads N] [--huge-pages]
//
// Makes (once) an OBJ file of N quads in square grids of S x S quads
// (default 200; `--side 16 --polygons 2097152` gives 8,192 small sheets),
// each grid one part, a third of them in named groups; with --unwelded
// every quad has four points of its own, each moved by up to 1e-5, so the
// grids fall apart into quads unless --weld merges them (the tool then
// warns of it). Then measures in separate child
// processes, so that each has its own peak memory: tinyobjloader's
// LoadObj of the file (no triangulation), and the autoparts executable
// reading, running the plug-in on and writing the file. Prints wall time
// and peak resident memory (best of R runs) for both, their ratios, and the
// tool's own account of each step (--timings, best of the runs). With
// --huge-pages the tool runs a second way, with --huge-pages; --threads N
// is handed to the tool.
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ProcessFigures.h"
#include "bench/ToolRuns.h"

namespace {

// The place of point (x, y) of grid `grid`.
struct Place {
  double x, y, z;
};
Place placeOf(uint64_t grid, uint64_t x, uint64_t y) {
  return {static_cast<double>(x) * 0.01 + static_cast<double>(grid), static_cast<double>(y) * 0.01,
          std::sin(static_cast<double>(x + y)) * 0.1};
}

// A grid's points, shared by its quads: (side + 1) x (rows + 1) of them.
void writeWeldedPoints(FILE* file, uint64_t grid, uint64_t side, uint64_t rows) {
  for (uint64_t y = 0; y <= rows; ++y) {
    for (uint64_t x = 0; x <= side; ++x) {
      const Place p = placeOf(grid, x, y);
      std::fprintf(file, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
    }
  }
}

// Four points for every quad of the grid, each moved by up to 1e-5 on every
// axis (a fixed sequence), as an exporter that writes faces apart leaves them.
void writeUnweldedPoints(FILE* file, uint64_t grid, uint64_t side, uint64_t quads,
                         uint64_t* noise) {
  const uint64_t corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (uint64_t q = 0; q < quads; ++q) {
    for (const auto& corner : corners) {
      const Place p = placeOf(grid, q % side + corner[0], q / side + corner[1]);
      double moved[3] = {p.x, p.y, p.z};
      for (double& value : moved) {
        *noise = *noise * 6364136223846793005ULL + 1442695040888963407ULL;
        value += (static_cast<double>(*noise >> 11) / 9007199254740992.0 - 0.5) * 2e-5;
      }
      std::fprintf(file, "v %.7f %.7f %.7f\n", moved[0], moved[1], moved[2]);
    }
  }
}

// Writes the test file: grids of side x side quads until `polygons` are
// written, their points shared or, `unwelded`, four of its own per quad.
bool makeFile(const std::string& path, uint64_t polygons, uint64_t side, bool unwelded) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "# %llu quads in square grids, one part per grid%s\n",
               static_cast<unsigned long long>(polygons),
               unwelded ? ", each quad with points of its own" : "");
  uint64_t written = 0;
  uint64_t firstPoint = 1;
  uint64_t noise = 1;
  for (uint64_t grid = 0; written < polygons; ++grid) {
    const uint64_t rows = std::min<uint64_t>(side, (polygons - written + side - 1) / side);
    const uint64_t quads = std::min<uint64_t>(rows * side, polygons - written);
    // Points of the grid, then its faces; every third grid in a named group.
    if (unwelded) {
      writeUnweldedPoints(file, grid, side, quads, &noise);
    } else {
      writeWeldedPoints(file, grid, side, rows);
    }
    if (grid % 3 == 0) std::fprintf(file, "g panel%llu\n", static_cast<unsigned long long>(grid));
    if (grid % 3 == 1) std::fprintf(file, "g default\n");
    for (uint64_t q = 0; q < quads; ++q, ++written) {
      const uint64_t a =
          unwelded ? firstPoint + 4 * q : firstPoint + (q / side) * (side + 1) + q % side;
      const uint64_t b = unwelded ? a + 3 : a + side + 1;
      const uint64_t c = unwelded ? a + 2 : b + 1;
      std::fprintf(file, "f %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", a, a + 1, c, b);
    }
    firstPoint += unwelded ? 4 * quads : (rows + 1) * (side + 1);
  }
  return std::fclose(file) == 0;
}

int parseWithTinyobj(const std::string& path) {
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn;
  std::string err;
  const bool ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr,
                                   /*triangulate=*/false);
  size_t faces = 0;
  for (const auto& shape : shapes) faces += shape.mesh.num_face_vertices.size();
  std::fprintf(stderr, "  (tinyobjloader: %zu points, %zu faces)\n", attrib.vertices.size() / 3,
               faces);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const FileBenchOptions options = FileBenchOptions::parse(argc, argv, "/tmp/autoparts-bench.obj");
  const std::string& path = options.path;
  // The input, made once per size.
  const std::string& input = path;
  uint64_t bytes = 0;
  const auto make = [&](const std::string& file, uint64_t polygons, uint64_t side) {
    return makeFile(file, polygons, side, options.unwelded);
  };
  if (!options.ensureInput(make, &bytes)) return 1;
  std::printf("input: %s, %llu quads, %.1f MB\n", input.c_str(),
              static_cast<unsigned long long>(options.polygons), static_cast<double>(bytes) / 1e6);

  // All, alternately, best of the runs: tinyobjloader, the tool, the tool with huge pages.
  std::vector<ProcessFigures> tinyobj;
  std::vector<ToolRuns> tools = ToolRuns::forOptions(options, input, path + ".out.obj");
  for (int run = 0; run < options.runs; ++run) {
    tinyobj.push_back(ProcessFigures::measure([&] { return parseWithTinyobj(input); }));
#ifdef AUTOPARTS_TOOL_PATH
    for (ToolRuns& tool : tools) tool.run(AUTOPARTS_TOOL_PATH, AUTOPARTS_MODULE_PATH);
#endif
  }
  const ProcessFigures t = ProcessFigures::best(tinyobj);
  std::printf("%-34s %8s %10s\n", "", "seconds", "peak MB");
  std::printf("%-34s %8.3f %10.1f%s\n", "tinyobjloader LoadObj (parse only)", t.seconds, t.peakMb,
              t.status == 0 ? "" : "  (failed)");
  int status = t.status == 0 ? 0 : 1;
  for (const ToolRuns& tool : tools) {
    if (tool.figures().empty()) continue;
    tool.print(34);
    const ProcessFigures a = ProcessFigures::best(tool.figures());
    std::printf("%-34s %8.2f %10.2f\n", "  / tinyobjloader", a.seconds / t.seconds,
                a.peakMb / t.peakMb);
    if (a.status != 0) status = 1;
  }
  std::printf("the tool's steps, run by run:\n");
  for (const ToolRuns& tool : tools) {
    for (const std::string& line : tool.lines()) std::printf("  %s\n", line.c_str());
  }
  return status;
}
