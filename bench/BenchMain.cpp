// autoparts-bench: how fast a whole activation is, what it allocates and how
// both grow, beside the practical floors for the same job.
//
// The benchmarks are ActivationSuite's (read_floor, union_find, activation,
// activation_huge, activation_warm for every case); after them it prints
// tables of times, ratios, memory and scaling. Options of its own:
//   --mesh FILE            an OBJ file to run as a case (repeatable)
//   --write-meshes DIR     write each generated mesh as DIR/CASE.bin and the
//                          times as DIR/times.tsv (for bench/scipy_components.py)
//   --write-obj            with --write-meshes, also write each as DIR/CASE.obj
//   --iterations N         timed iterations per benchmark (default 5)
//   --best                 figures from the best iteration instead of the median
//   --no-huge-pages        leave out activation_huge
//   --module PATH          the module to load (default: the one built beside)
//   --smoke                tiny shapes, two iterations; exit 1 on any mismatch
// Every other argument goes to Google Benchmark (--benchmark_filter=...).
// With --benchmark_format=json (or csv) standard output holds the library's
// document alone and the tables go to standard error; otherwise both go to
// standard output. Mismatches and messages always go to standard error.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/ActivationSuite.h"
#include "bench/AllocationCounter.h"
#include "bench/BenchOptions.h"
#include "bench/FigureTables.h"
#include "standin/Module.h"

int main(int argc, char** argv) {
  bench::BenchOptions options;
  options.modulePath = AUTOPARTS_MODULE_PATH;
  std::string error;
  if (!options.parse(&argc, argv, &error)) {
    std::fprintf(stderr, "autoparts-bench: %s\n", error.c_str());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

  // The module, with its allocations told apart from everyone else's.
  std::unique_ptr<standin::Module> module = standin::Module::load(options.modulePath, &error);
  if (module == nullptr) {
    std::fprintf(stderr, "autoparts-bench: %s\n", error.c_str());
    return 2;
  }
  if (!bench::AllocationCounter::watchModule(
          reinterpret_cast<const void*>(module->server().activate), &error)) {
    std::fprintf(stderr, "autoparts-bench: %s: %s\n", options.modulePath.c_str(), error.c_str());
    return 2;
  }
  const double faultNs = bench::firstTouchNsPerPage();

  bench::ActivationSuite suite(options, std::move(module), faultNs);
  suite.registerBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  suite.releaseCase();

  std::fflush(stdout);
  bench::printTables(suite, options.tablesToStdout ? stdout : stderr);
  if (!options.writeDir.empty() && !bench::writeTimes(suite, options.writeDir, &error)) {
    std::fprintf(stderr, "autoparts-bench: %s\n", error.c_str());
    return 1;
  }
  if (!suite.failures().empty()) {
    std::fprintf(stderr, "\n%zu check(s) failed\n", suite.failures().size());
    return 1;
  }
  return 0;
}
