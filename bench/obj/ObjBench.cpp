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

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ProcessFigures.h"
#include "bench/ToolRuns.h"
#include "bench/obj/ObjBenchFiles.h"
#include "bench/obj/TinyobjParse.h"

namespace {

constexpr const char* usage =
    "usage: autoparts-obj-bench [--polygons N] [--side S] [--unwelded]\n"
    "                           [--file PATH] [--runs R] [--threads N] [--huge-pages]\n"
    "Makes (once) an OBJ file of N quads (default 2000000) in square grids of S x S quads\n"
    "(default 200) at PATH (default /tmp/autoparts-bench.obj), with --unwelded four points\n"
    "of its own per quad, then times tinyobjloader's parse of it and the whole autoparts\n"
    "run, each in a process of its own, best of R runs (default 3), with the tool's steps.\n";

// Writes the test file: grids of side x side quads until `polygons` are
// written, their points shared or, `unwelded`, four of its own per quad.
bool makeFile(const std::string& path, uint64_t polygons, uint64_t side, bool unwelded) {
  ObjBenchFiles::Counts counts;
  return ObjBenchFiles::writeGrids(path, polygons, side, unwelded, 0, &counts);
}

int parseWithTinyobj(const std::string& path) {
  TinyobjParse::Counts counts;
  const bool ok = TinyobjParse::run(path, &counts);
  std::fprintf(stderr, "  (tinyobjloader: %zu points, %zu faces)\n", counts.points, counts.faces);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const FileBenchOptions options =
      FileBenchOptions::parse(argc, argv, "/tmp/autoparts-bench.obj", usage);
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
