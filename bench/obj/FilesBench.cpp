// autoparts-files-bench: the whole autoparts job on six kinds of OBJ file
// beside tinyobjloader's parse of the same file, in one run.
//
// Usage: autoparts-files-bench [--dir DIR] [--pairs N] [--scale F] [--only NAME]
//                              [--threads N] [--tool-env NAME=VALUE]...
//                              [--tool PATH --module PATH] [--help]
//
// Makes (once, in DIR, default /tmp/autoparts-files-bench) six files:
//   sheets    2,097,152 quads in 8,192 separate 16 x 16 sheets
//   grid      1,048,576 quads in one 1024 x 1024 grid
//   tiny      1,048,576 triangles in 262,144 parts of four
//   chain     1,048,576 quads, each sharing one point with the next
//   unwelded  1,048,576 quads of a 1024-wide grid, four points of its own each
//   groups    the sheets in 34 named groups
// (--scale F multiplies every size). For each file it runs, N times in
// turn (default 5), tinyobjloader's LoadObj of the file (no triangulation)
// and the autoparts tool (`-o` to a file beside it, --timings), each in a
// process of its own, and prints per file the medians of the pairs' ratios:
//   whole job / parse      the tool's wall time over tinyobjloader's
//   own work / parse       the same less the activation (--timings' "run")
//   peak / plug-in's own   the tool's peak over the plug-in's own memory by
//                          its design: 32 bytes a point, 24 a polygon corner
// beside the medians of the times and peaks themselves. --tool-env sets a
// variable for the tool's processes only (GLIBC_TUNABLES=..., LD_PRELOAD=...)
// to compare allocators and tunables; --threads is handed to the tool;
// --tool and --module run another build (default: the one built beside).

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/ProcessFigures.h"
#include "bench/ToolRuns.h"
#include "bench/obj/ObjBenchFiles.h"
#include "bench/obj/TinyobjParse.h"

namespace {

constexpr const char* usage =
    "usage: autoparts-files-bench [--dir DIR] [--pairs N] [--scale F] [--only NAME]\n"
    "                             [--threads N] [--tool-env NAME=VALUE]...\n"
    "                             [--tool PATH --module PATH] [--help]\n"
    "Makes six OBJ files in DIR (default /tmp/autoparts-files-bench) once: sheets, grid,\n"
    "tiny, chain, unwelded and groups (--scale F multiplies their sizes), then runs on\n"
    "each, N times in turn (default 5), tinyobjloader's parse and the autoparts tool, and\n"
    "prints the medians of the pairs' ratios: whole job / parse, the tool's own work\n"
    "(less the activation) / parse, and its peak / the plug-in's own memory (32 bytes a\n"
    "point, 24 a polygon corner). --tool-env sets a variable for the tool's runs only;\n"
    "--threads is handed to the tool; --only NAME measures one file; --tool and --module\n"
    "run another build of the tool and the module.\n";

struct Options {
  std::string dir = "/tmp/autoparts-files-bench";
  int pairs = 5;
  double scale = 1;
  std::string only;
  std::string threads;
  std::vector<std::string> toolEnv;
#ifdef AUTOPARTS_TOOL_PATH
  std::string tool = AUTOPARTS_TOOL_PATH;
  std::string module = AUTOPARTS_MODULE_PATH;
#else
  std::string tool, module;  // none built
#endif
};

// The options; false (after printing why, or the usage for --help) when
// the program should stop, with `*status` its exit status.
bool parseOptions(int argc, char** argv, Options* options, int* status) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      *status = 0;
      return false;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "autoparts-files-bench: %s needs a value\n%s", arg.c_str(), usage);
      *status = 2;
      return false;
    }
    const std::string value = argv[++i];
    if (arg == "--dir") {
      options->dir = value;
    } else if (arg == "--pairs") {
      options->pairs = std::max(1, std::atoi(value.c_str()));
    } else if (arg == "--scale") {
      options->scale = std::max(1e-6, std::atof(value.c_str()));
    } else if (arg == "--only") {
      options->only = value;
    } else if (arg == "--threads") {
      options->threads = value;
    } else if (arg == "--tool") {
      options->tool = value;
    } else if (arg == "--module") {
      options->module = value;
    } else if (arg == "--tool-env") {
      options->toolEnv.push_back(value);
    } else {
      std::fprintf(stderr, "autoparts-files-bench: unknown option %s\n%s", arg.c_str(), usage);
      *status = 2;
      return false;
    }
  }
  return true;
}

// One of the six files: its name and how it is written.
struct BenchFile {
  std::string name;
  std::function<bool(const std::string&, ObjBenchFiles::Counts*)> write;
};

std::vector<BenchFile> benchFiles(double scale) {
  const auto scaled = [scale](uint64_t n) {
    return std::max<uint64_t>(1, static_cast<uint64_t>(static_cast<double>(n) * scale));
  };
  const uint64_t million = uint64_t{1} << 20;
  using Counts = ObjBenchFiles::Counts;
  return {
      {"sheets",
       [=](const std::string& p, Counts* c) {
         return ObjBenchFiles::writeGrids(p, scaled(2 * million), 16, false, 0, c);
       }},
      {"grid",
       [=](const std::string& p, Counts* c) {
         return ObjBenchFiles::writeGrids(p, scaled(million), 1024, false, 0, c);
       }},
      {"tiny", [=](const std::string& p,
                   Counts* c) { return ObjBenchFiles::writeTinyParts(p, scaled(million / 4), c); }},
      {"chain", [=](const std::string& p,
                    Counts* c) { return ObjBenchFiles::writeChain(p, scaled(million), c); }},
      {"unwelded",
       [=](const std::string& p, Counts* c) {
         return ObjBenchFiles::writeGrids(p, scaled(million), 1024, true, 0, c);
       }},
      {"groups",
       [=](const std::string& p, Counts* c) {
         return ObjBenchFiles::writeGrids(p, scaled(2 * million), 16, false, 34, c);
       }},
  };
}

// The file at `path`, made unless a stamp beside it holds its counts for
// this scale; false when it cannot be written.
bool ensureFile(const BenchFile& file, const std::string& path, double scale,
                ObjBenchFiles::Counts* counts) {
  const std::string stamp = path + ".counts";
  if (FILE* in = std::fopen(stamp.c_str(), "r")) {
    double made = 0;
    const int read = std::fscanf(in, "%lf %" SCNu64 " %" SCNu64 " %" SCNu64, &made, &counts->points,
                                 &counts->polygons, &counts->corners);
    std::fclose(in);
    if (read == 4 && made == scale) return true;
  }
  std::fprintf(stderr, "making %s...\n", path.c_str());
  if (!file.write(path, counts)) return false;
  if (FILE* out = std::fopen(stamp.c_str(), "w")) {
    std::fprintf(out, "%.17g %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", scale, counts->points,
                 counts->polygons, counts->corners);
    std::fclose(out);
  }
  return true;
}

int parseWithTinyobj(const std::string& path) {
  return TinyobjParse::run(path) ? 0 : 1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The activation's time in a --timings line ("run N.NNN s"), 0 without one.
double runSeconds(const std::string& line) {
  for (const auto& step : ToolRuns::stepsOf(line)) {
    if (step.first == "run") return step.second;
  }
  return 0;
}

// What one file's pairs gave.
struct Row {
  std::vector<double> whole, own, peak;             // the ratios, pair by pair
  std::vector<double> parseSeconds, toolSeconds;    // the times
  std::vector<double> runSeconds, toolMb, parseMb;  // the activation, the peaks
  bool failed = false;
};

Row measureFile(const std::string& path, const ObjBenchFiles::Counts& counts,
                const Options& options) {
  const double pluginMb =
      (32.0 * static_cast<double>(counts.points) + 24.0 * static_cast<double>(counts.corners)) /
      (1024.0 * 1024.0);
  std::vector<std::string> extra;
  if (!options.threads.empty()) extra = {"--threads", options.threads};
  ToolRuns tool("autoparts", path, path + ".out.obj", extra, options.toolEnv);
  Row row;
  for (int pair = 0; pair < options.pairs; ++pair) {
    const ProcessFigures parse = ProcessFigures::measure([&] { return parseWithTinyobj(path); });
    if (options.tool.empty()) break;
    tool.run(options.tool.c_str(), options.module.c_str());
    const ProcessFigures& job = tool.figures().back();
    const double run = runSeconds(tool.lines().back());
    row.failed = row.failed || parse.status != 0 || job.status != 0;
    row.whole.push_back(job.seconds / parse.seconds);
    row.own.push_back((job.seconds - run) / parse.seconds);
    row.peak.push_back(job.peakMb / pluginMb);
    row.parseSeconds.push_back(parse.seconds);
    row.toolSeconds.push_back(job.seconds);
    row.runSeconds.push_back(run);
    row.toolMb.push_back(job.peakMb);
    row.parseMb.push_back(parse.peakMb);
  }
  return row;
}

void printRow(const std::string& name, const Row& row, const ObjBenchFiles::Counts& counts) {
  if (row.whole.empty()) {
    std::printf("%-9s (the tool was not built)\n", name.c_str());
    return;
  }
  const double pluginMb =
      (32.0 * static_cast<double>(counts.points) + 24.0 * static_cast<double>(counts.corners)) /
      (1024.0 * 1024.0);
  std::printf("%-9s %8.2f %8.2f %8.2f   %7.3f %7.3f %7.3f   %7.0f %7.0f %7.0f%s\n", name.c_str(),
              median(row.whole), median(row.own), median(row.peak), median(row.parseSeconds),
              median(row.toolSeconds), median(row.runSeconds), median(row.parseMb),
              median(row.toolMb), pluginMb, row.failed ? "  (a run failed)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int status = 0;
  if (!parseOptions(argc, argv, &options, &status)) return status;
  const std::string mkdir = "mkdir -p '" + options.dir + "'";
  if (std::system(mkdir.c_str()) != 0) {
    std::fprintf(stderr, "autoparts-files-bench: cannot make %s\n", options.dir.c_str());
    return 1;
  }
  std::printf("%d pairs a file (tinyobjloader, then the tool); medians of the pairs\n",
              options.pairs);
  std::printf("%-9s %8s %8s %8s   %7s %7s %7s   %7s %7s %7s\n", "file", "whole", "own", "peak",
              "parse", "job", "run", "parse", "peak", "plug-in");
  std::printf("%-9s %8s %8s %8s   %7s %7s %7s   %7s %7s %7s\n", "", "/parse", "/parse", "/own", "s",
              "s", "s", "MiB", "MiB", "MiB");
  for (const BenchFile& file : benchFiles(options.scale)) {
    if (!options.only.empty() && file.name != options.only) continue;
    const std::string path = options.dir + "/" + file.name + ".obj";
    ObjBenchFiles::Counts counts;
    if (!ensureFile(file, path, options.scale, &counts)) {
      std::fprintf(stderr, "autoparts-files-bench: cannot write %s\n", path.c_str());
      return 1;
    }
    const Row row = measureFile(path, counts, options);
    printRow(file.name, row, counts);
    std::fflush(stdout);
    if (row.failed) status = 1;
  }
  return status;
}
