// autoparts-obj-bench: how a whole autoparts run on a large OBJ file
// compares with merely parsing that file with tinyobjloader.
//
// Usage: autoparts-obj-bench [--polygons N] [--file PATH] [--runs R]
//
// Makes (once) an OBJ file of N quads in square grids, each grid one part,
// a third of them in named groups, then measures in separate child
// processes, so that each has its own peak memory: tinyobjloader's
// LoadObj of the file (no triangulation), and the autoparts executable
// reading, running the plug-in on and writing the file. Prints wall time
// and peak resident memory (best of R runs) for both, their ratios, and the
// tool's own account of each step (--timings).
#include <fcntl.h>
#include <tiny_obj_loader.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ProcessFigures.h"

namespace {

// Writes the test file: grids of side x side quads until `polygons` are written.
bool makeFile(const std::string& path, uint64_t polygons) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "# %llu quads in square grids, one part per grid\n",
               static_cast<unsigned long long>(polygons));
  const uint64_t side = 200;
  uint64_t written = 0;
  uint64_t firstPoint = 1;
  for (uint64_t grid = 0; written < polygons; ++grid) {
    const uint64_t rows = std::min<uint64_t>(side, (polygons - written + side - 1) / side);
    // Points of the grid, then its faces; every third grid in a named group.
    for (uint64_t y = 0; y <= rows; ++y) {
      for (uint64_t x = 0; x <= side; ++x) {
        std::fprintf(file, "v %.4f %.4f %.4f\n", static_cast<double>(x) * 0.01 + grid,
                     static_cast<double>(y) * 0.01, std::sin(static_cast<double>(x + y)) * 0.1);
      }
    }
    if (grid % 3 == 0) std::fprintf(file, "g panel%llu\n", static_cast<unsigned long long>(grid));
    if (grid % 3 == 1) std::fprintf(file, "g default\n");
    for (uint64_t y = 0; y < rows && written < polygons; ++y) {
      for (uint64_t x = 0; x < side && written < polygons; ++x, ++written) {
        const uint64_t a = firstPoint + y * (side + 1) + x;
        const uint64_t b = a + side + 1;
        std::fprintf(file, "f %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", a, a + 1, b + 1,
                     b);
      }
    }
    firstPoint += (rows + 1) * (side + 1);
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

// The last line of a text file, without its ending.
std::string lastLine(const std::string& path) {
  std::string last;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, file) != nullptr) last = line;
    std::fclose(file);
  }
  while (!last.empty() && last.back() == '\n') last.pop_back();
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  FileBenchOptions options;
  options.path = "/tmp/autoparts-bench.obj";
  options.parse(argc, argv);
  const std::string& path = options.path;
  // The input, made once per size.
  const std::string& input = path;
  const std::string output = path + ".out.obj";
  uint64_t bytes = 0;
  if (!options.ensureInput(makeFile, &bytes)) return 1;
  std::printf("input: %s, %llu quads, %.1f MB\n", input.c_str(),
              static_cast<unsigned long long>(options.polygons), static_cast<double>(bytes) / 1e6);

  // Both, alternately, best of the runs.
  std::vector<ProcessFigures> tinyobj;
  std::vector<ProcessFigures> tool;
  std::vector<std::string> steps;  // the tool's --timings line of each run
  const std::string toolLog = path + ".log";
  for (int run = 0; run < options.runs; ++run) {
    tinyobj.push_back(ProcessFigures::measure([&] { return parseWithTinyobj(input); }));
#ifdef AUTOPARTS_TOOL_PATH
    tool.push_back(ProcessFigures::measure([&] {
      // The tool's own account of its steps goes to a file, read below.
      const int log = ::open(toolLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) ::dup2(log, STDERR_FILENO);
      return execProgram({AUTOPARTS_TOOL_PATH, "--module", AUTOPARTS_MODULE_PATH, input.c_str(),
                          "-o", output.c_str(), "--timings"});
    }));
    steps.push_back(lastLine(toolLog));
#endif
  }
  const ProcessFigures t = ProcessFigures::best(tinyobj);
  std::printf("%-34s %8s %12s\n", "", "seconds", "peak MB");
  std::printf("%-34s %8.3f %12.1f%s\n", "tinyobjloader LoadObj (parse only)", t.seconds, t.peakMb,
              t.status == 0 ? "" : "  (failed)");
  if (!tool.empty()) {
    const ProcessFigures a = ProcessFigures::best(tool);
    std::printf("%-34s %8.3f %12.1f%s\n", "autoparts (read, run, write)", a.seconds, a.peakMb,
                a.status == 0 ? "" : "  (failed)");
    std::printf("%-34s %8.2f %12.2f\n", "autoparts / tinyobjloader", a.seconds / t.seconds,
                a.peakMb / t.peakMb);
    std::printf("the tool's steps, run by run:\n");
    for (const std::string& line : steps) std::printf("  %s\n", line.c_str());
    std::remove(output.c_str());
    std::remove(toolLog.c_str());
    return a.status == 0 && t.status == 0 ? 0 : 1;
  }
  return t.status == 0 ? 0 : 1;
}
