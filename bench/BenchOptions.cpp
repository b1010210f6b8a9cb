/*
 * Sorts the command line in one pass from left to right. Options known here are stored in the
 * struct's fields; the rest are packed towards the front of argv in their old order for the
 * benchmark library. argc is lowered only when the whole line parses.
 */
#include "bench/BenchOptions.h"

#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

bool takesValue(const std::string& arg) {
  return arg == "--mesh" || arg == "--write-meshes" || arg == "--module" || arg == "--iterations";
}

// A format other than the console's puts the library's document alone on standard output.
bool machineFormat(const std::string& arg) {
  const std::string prefix = "--benchmark_format=";
  return arg.compare(0, prefix.size(), prefix) == 0 && arg.substr(prefix.size()) != "console";
}

}  // namespace

bool BenchOptions::parse(int* argc, char** argv, std::string* error) {
  int kept = 1;
  for (int a = 1; a < *argc; ++a) {
    const std::string arg = argv[a];
    // An option that ends the line fails here, so the argv[++a] reads below stay inside argc.
    if (takesValue(arg) && a + 1 >= *argc) {
      *error = arg + " needs a value";
      return false;
    }
    if (arg == "--mesh") {
      meshes.push_back(argv[++a]);
    } else if (arg == "--write-meshes") {
      writeDir = argv[++a];
    } else if (arg == "--module") {
      modulePath = argv[++a];
    } else if (arg == "--iterations") {
      iterations = std::atoi(argv[++a]);
      // atoi gives 0 for text that does not begin with a number, so `--iterations abc` ends here
      // too.
      if (iterations < 1) {
        *error = "--iterations needs a number of 1 or more";
        return false;
      }
    } else if (arg == "--write-obj") {
      writeObj = true;
    } else if (arg == "--smoke") {
      smoke = true;
    } else if (arg == "--no-huge-pages") {
      hugePages = false;
    } else if (arg == "--best") {
      best = true;
    } else {
      // The library needs this argument as well, so it is noted and still kept.
      if (machineFormat(arg)) tablesToStdout = false;
      argv[kept++] = argv[a];
    }
  }
  *argc = kept;
  return true;
}

}  // namespace bench
