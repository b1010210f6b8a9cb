// autoparts-obj-read-bench: how fast the tool reads an OBJ file into the
// mesh the plug-in sees, in this process, run after run.
//
// Usage: autoparts-obj-read-bench FILE [--threads N] [--runs R]
//
// Reads FILE R times (default 7) as the tool does (ObjDocument::readFile on
// N threads, default 1; no positions kept) and prints, per run and as the
// best and the median, the wall time and the CPU time of the whole process
// during the read (all its threads), and the points and polygons read. The
// file stays in the page cache after the first run, so the figures are
// those of parsing and building the mesh, not of the disk. It makes no file:
// give it one (autoparts-obj-bench --file PATH makes one).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/obj/InProcessClock.h"
#include "threads/ThreadPool.h"
#include "tool/formats/obj/ObjDocument.h"

namespace {

using bench::median;
using bench::processSeconds;

}  // namespace

int main(int argc, char** argv) {
  std::string path;
  unsigned threads = 1;
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: autoparts-obj-read-bench FILE [--threads N] [--runs R]\n"
          "Reads FILE R times (default 7) as the tool does, on N threads (default 1), and\n"
          "prints the wall and CPU time of each read, their best and median.\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] != '-' && path.empty()) {
      path = argv[i];
    } else {
      std::fprintf(stderr, "usage: autoparts-obj-read-bench FILE [--threads N] [--runs R]\n");
      return 2;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: autoparts-obj-read-bench FILE [--threads N] [--runs R]\n");
    return 2;
  }
  threads::ThreadPool pool(threads > 1 ? threads : 0);  // as the tool's for one file
  std::vector<double> walls;
  std::vector<double> cpus;
  for (int run = 0; run < runs; ++run) {
    const double cpuBefore = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto read = tool::ObjDocument::readFile(path, {}, threads, false, &pool);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = processSeconds() - cpuBefore;
    if (!read) {
      std::fprintf(stderr, "autoparts-obj-read-bench: %s\n", read.failure().message.c_str());
      return 1;
    }
    const std::unique_ptr<tool::ObjDocument>& document = *read;
    walls.push_back(wall);
    cpus.push_back(cpu);
    std::printf("run %d: %.3f s, CPU %.3f s (%u points, %u polygons)\n", run + 1, wall, cpu,
                document->mesh().pointCount(), document->mesh().polygonCount());
  }
  std::printf("%s on %u thread(s): best %.3f s (CPU %.3f s), median %.3f s (CPU %.3f s)\n",
              path.c_str(), threads, *std::min_element(walls.begin(), walls.end()),
              *std::min_element(cpus.begin(), cpus.end()), median(walls), median(cpus));
  return 0;
}
