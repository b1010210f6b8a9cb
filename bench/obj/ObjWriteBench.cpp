// autoparts-obj-write-bench: how fast the tool writes an OBJ document, its
// input copied through with the group statements rewritten, in this
// process, run after run.
//
// Usage: autoparts-obj-write-bench FILE [--threads N] [--runs R] [--block B]
//
// Reads FILE once (on N threads, default 1), gives every polygon the tag
// "AutoPartNNNNN" of its block of B polygons (default 256, the sheets of
// autoparts-files-bench), as a run would name its parts, then writes the
// document R times (default 7) to a stream that counts and discards the
// bytes, and prints per run and as the best and the median the wall and
// CPU time of the write and the bytes written. The file stays in the page
// cache, so the figures are those of reading it again and forming the
// output, not of the disk.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/obj/InProcessClock.h"
#include "threads/ThreadPool.h"
#include "tool/formats/obj/ObjDocument.h"

namespace {

using bench::median;
using bench::processSeconds;

constexpr const char* usage =
    "usage: autoparts-obj-write-bench FILE [--threads N] [--runs R] [--block B]\n"
    "Reads FILE once on N threads (default 1), names its polygons in blocks of B\n"
    "(default 256) as a run would, writes it R times (default 7) to a stream that\n"
    "discards the bytes, and prints the wall and CPU time of each write, their best\n"
    "and median.\n";

// Counts what it is given and keeps none of it.
class DiscardingStreambuf : public std::streambuf {
 public:
  uint64_t bytes() const { return bytes_; }

 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    bytes_ += static_cast<uint64_t>(count);
    return count;
  }
  int_type overflow(int_type c) override {
    ++bytes_;
    return traits_type::not_eof(c);
  }

 private:
  uint64_t bytes_ = 0;  // bytes written so far
};

struct Options {
  std::string path;
  unsigned threads = 1;
  int runs = 7;
  uint32_t block = 256;
};

// The options; false with `*status` set when the program should stop.
bool parseOptions(int argc, char** argv, Options* options, int* status) {
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      *status = 0;
      return false;
    }
    if (std::strcmp(argv[i], "--threads") == 0 && value) {
      options->threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    } else if (std::strcmp(argv[i], "--runs") == 0 && value) {
      options->runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--block") == 0 && value) {
      options->block = static_cast<uint32_t>(std::max(1, std::atoi(argv[++i])));
    } else if (argv[i][0] != '-' && options->path.empty()) {
      options->path = argv[i];
    } else {
      options->path.clear();
      break;
    }
  }
  if (!options->path.empty()) return true;
  std::fputs(usage, stderr);
  *status = 2;
  return false;
}

// Every polygon named after its block, as the plug-in names parts.
void nameInBlocks(standin::Mesh& mesh, uint32_t block) {
  char name[32];
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    std::snprintf(name, sizeof name, "AutoPart%05u", q / block + 1);
    mesh.setTag(q, std::string_view(name));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int status = 0;
  if (!parseOptions(argc, argv, &options, &status)) return status;
  threads::ThreadPool pool(options.threads > 1 ? options.threads : 0);  // as the tool's
  tool::Outcome<std::unique_ptr<tool::ObjDocument>> read =
      tool::ObjDocument::readFile(options.path, {}, options.threads, false, &pool);
  if (!read) {
    std::fprintf(stderr, "autoparts-obj-write-bench: %s\n", read.failure().message.c_str());
    return 1;
  }
  const std::unique_ptr<tool::ObjDocument> document = std::move(read).value();
  nameInBlocks(document->mesh(), options.block);
  std::vector<double> walls;
  std::vector<double> cpus;
  for (int run = 0; run < options.runs; ++run) {
    DiscardingStreambuf discard;
    std::ostream out(&discard);
    const double cpuBefore = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    const tool::Outcome<void> written = document->write(out);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = processSeconds() - cpuBefore;
    if (!written) {
      std::fprintf(stderr, "autoparts-obj-write-bench: %s\n", written.failure().message.c_str());
      return 1;
    }
    walls.push_back(wall);
    cpus.push_back(cpu);
    std::printf("run %d: %.3f s, CPU %.3f s (%llu bytes)\n", run + 1, wall, cpu,
                static_cast<unsigned long long>(discard.bytes()));
  }
  std::printf(
      "%s read on %u thread(s), written: best %.3f s (CPU %.3f s), median %.3f s "
      "(CPU %.3f s)\n",
      options.path.c_str(), options.threads, *std::min_element(walls.begin(), walls.end()),
      *std::min_element(cpus.begin(), cpus.end()), median(walls), median(cpus));
  return 0;
}
