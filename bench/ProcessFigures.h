// ProcessFigures: wall time, peak memory and exit status of work run in a
// child process, for the benchmarks that compare whole programs.
//
// Each measured piece of work runs in a fork of its own, so that its peak
// resident set is its own and not the largest of everything before it.
// POSIX only.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct ProcessFigures {
  double seconds = 0;  // wall time of the child
  double peakMb = 0;   // its peak resident set
  int status = 0;      // its exit status; 128 when it did not exit

  // Runs `work` (returning an exit status) in a child process and measures it.
  template <typename Work>
  static ProcessFigures measure(Work work);
  // The best time and memory of several runs, and the worst status.
  static ProcessFigures best(const std::vector<ProcessFigures>& runs);
};

// What the file benchmarks take on their command line.
struct FileBenchOptions {
  uint64_t polygons = 2000000;  // quads in the generated input
  uint64_t side = 200;          // quads along each side of its square grids, > 0
  bool unwelded = false;        // every quad with four points of its own (the OBJ bench)
  int runs = 3;                 // runs of each measurement, best kept
  std::string path;             // the generated input
  std::string threads;          // --threads for the tool; empty: its default
  bool hugePages = false;       // also run the tool with --huge-pages

  // Reads --polygons N, --side S, --unwelded, --file PATH (`defaultPath`
  // without it), --runs R, --threads N and --huge-pages; --help (or -h)
  // prints `usage` on standard output and ends the program, doing nothing.
  static FileBenchOptions parse(int argc, char** argv, const char* defaultPath, const char* usage);
  // The tool's arguments for these options, with --huge-pages when `huge`.
  std::vector<std::string> toolArguments(bool huge) const;
  // Makes the input with `make(path, polygons, side)` unless one of this shape is
  // there already; false when it cannot be written. `*bytes` gets its size.
  template <typename Make>
  bool ensureInput(Make make, uint64_t* bytes) const;
};

// Replaces the calling (child) process with `args` (no terminating null
// needed); returns 127 only when that fails.
inline int execProgram(std::vector<const char*> args) {
  args.push_back(nullptr);
  ::execvp(args[0], const_cast<char* const*>(args.data()));
  return 127;
}

template <typename Work>
ProcessFigures ProcessFigures::measure(Work work) {
  ProcessFigures figures;
  std::fflush(nullptr);  // the child must not repeat what is buffered
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) _exit(work());
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return figures;
}

inline ProcessFigures ProcessFigures::best(const std::vector<ProcessFigures>& runs) {
  ProcessFigures result = runs.front();
  for (const ProcessFigures& run : runs) {
    result.seconds = std::min(result.seconds, run.seconds);
    result.peakMb = std::min(result.peakMb, run.peakMb);
    result.status = std::max(result.status, run.status);
  }
  return result;
}

inline FileBenchOptions FileBenchOptions::parse(int argc, char** argv, const char* defaultPath,
                                                const char* usage) {
  FileBenchOptions options;
  options.path = defaultPath;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      std::exit(0);
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--huge-pages") == 0) {
      options.hugePages = true;
      continue;
    }
    if (std::strcmp(argv[i], "--unwelded") == 0) {
      options.unwelded = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (std::strcmp(argv[i], "--polygons") == 0)
      options.polygons = std::strtoull(argv[++i], nullptr, 10);
    else if (std::strcmp(argv[i], "--side") == 0)
      options.side = std::max<uint64_t>(1, std::strtoull(argv[++i], nullptr, 10));
    else if (std::strcmp(argv[i], "--file") == 0)
      options.path = argv[++i];
    else if (std::strcmp(argv[i], "--runs") == 0)
      options.runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--threads") == 0)
      options.threads = argv[++i];
  }
  return options;
}

inline std::vector<std::string> FileBenchOptions::toolArguments(bool huge) const {
  std::vector<std::string> arguments;
  if (!threads.empty()) arguments = {"--threads", threads};
  if (huge) arguments.push_back("--huge-pages");
  return arguments;
}

template <typename Make>
bool FileBenchOptions::ensureInput(Make make, uint64_t* bytes) const {
  // A stamp file names the size and shape the input was made for.
  struct stat status {};
  const std::string stamp =
      path + "." + std::to_string(polygons) + "x" + std::to_string(side) + (unwelded ? "u" : "");
  if (::stat(stamp.c_str(), &status) != 0 || ::stat(path.c_str(), &status) != 0) {
    std::fprintf(stderr, "making %s (%llu quads, grids of side %llu)...\n", path.c_str(),
                 static_cast<unsigned long long>(polygons), static_cast<unsigned long long>(side));
    if (!make(path, polygons, side)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return false;
    }
    if (FILE* mark = std::fopen(stamp.c_str(), "w")) std::fclose(mark);
    ::stat(path.c_str(), &status);
  }
  *bytes = static_cast<uint64_t>(status.st_size);
  return true;
}
