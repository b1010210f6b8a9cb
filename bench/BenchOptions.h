// BenchOptions: autoparts-bench's own command-line options.
//
// Every argument it does not know is left for Google Benchmark, which reads
// its own (--benchmark_filter=..., --benchmark_format=json, ...).
#pragma once

#include <string>
#include <vector>

namespace bench {

struct BenchOptions {
  std::vector<std::string> meshes;  // OBJ files to run as cases, in order
  std::string writeDir;             // where to write the generated meshes; empty: nowhere
  bool writeObj = false;            // with writeDir, also write them as OBJ
  std::string modulePath;           // the module to load
  int iterations = 5;               // timed iterations per benchmark, >= 1
  bool smoke = false;               // tiny shapes, two iterations
  bool hugePages = true;            // also time activations with huge pages where offered
  bool best = false;                // figures are the best iteration's, not the median's
  bool tablesToStdout = true;       // false when the benchmark library's output is JSON or CSV

  // Takes this program's options out of argv (argc adjusted), leaving the
  // library's. False with `*error` set on a missing or bad value.
  bool parse(int* argc, char** argv, std::string* error);
};

}  // namespace bench
