// ActivationSuite: the benchmarks of autoparts-bench and what they measured.
//
// For every case (generated shapes, and OBJ files given with --mesh) it
// registers, on the same in-memory mesh and in this order:
//   read_floor/CASE        one read of every polygon-point index
//   union_find/CASE        union-find over the same indices, parts numbered
//   design_floor/CASE      the loaded module through IdealHost, from fresh
//                          memory: the module's own cost, the host's left out
//   activation/CASE        the loaded module through the stand-in host, from
//                          fresh memory as a first run in a new process
//   activation_huge/CASE   the same with transparent huge pages behind the
//                          host's records and the module's memory (where
//                          the system offers them)
//   activation_warm/CASE   the same with the allocator keeping its pages
// and checks every activation's parts against union-find's. Benchmarks run
// case by case: one case's mesh and host are held at a time.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchOptions.h"
#include "bench/CaseFigures.h"
#include "standin/Host.h"
#include "standin/Mesh.h"
#include "standin/Module.h"

namespace bench {

class ActivationSuite {
 public:
  // `module` (not null) is the plug-in the activations run; `faultNs` what
  // one first touch of a fresh page costs here.
  ActivationSuite(BenchOptions options, std::unique_ptr<standin::Module> module, double faultNs);

  // Registers every benchmark with the library; the suite must outlive their run.
  void registerBenchmarks();
  // Drops the case held in memory, once the benchmarks have run.
  void releaseCase();

  const std::vector<CaseSource>& sources() const { return sources_; }
  // The figures of a case, all zero when it did not run.
  const CaseFigures& figures(const std::string& name) const;
  const std::vector<std::string>& failures() const { return failures_; }
  double faultNs() const { return faultNs_; }
  const BenchOptions& options() const { return options_; }

 private:
  // The one case held in memory at a time.
  struct LoadedCase {
    std::string name;                         // the case's; empty when none is loaded
    std::shared_ptr<void> owner;              // what holds the mesh: itself, or the file's document
    standin::Mesh* mesh = nullptr;            // the case's mesh, owned by owner
    std::unique_ptr<standin::Host> host;      // over mesh, records in ordinary pages
    std::unique_ptr<standin::Host> hugeHost;  // over mesh, records in huge pages; made when needed
    std::vector<uint32_t> expected;           // union-find's part of every polygon
    std::vector<uint32_t> parts;              // union-find's output buffer
    std::vector<int32_t> tags;      // every polygon's tag id as read, restored before each run
    standin::TagTable tagTable;     // the mesh's tag texts as read, restored with them
    std::vector<uint8_t> selected;  // every polygon's selection as read (a run's end clears it),
                                    // restored with them
  };
  using Body = void (ActivationSuite::*)(benchmark::State&, const CaseSource&);

  void add(const std::string& kind, Body body, const CaseSource& source);
  void readFloor(benchmark::State& state, const CaseSource& source);
  void unionFind(benchmark::State& state, const CaseSource& source);
  void designFloor(benchmark::State& state, const CaseSource& source);
  void activation(benchmark::State& state, const CaseSource& source);
  void activationHuge(benchmark::State& state, const CaseSource& source);
  void activationWarm(benchmark::State& state, const CaseSource& source);

  // The case's mesh and host, made unless it is the one held.
  LoadedCase& load(const CaseSource& source);
  void loadMesh(const CaseSource& source);
  void writeMesh(const CaseSource& source);
  // Times the state's iterations of activations through `host`, each from
  // fresh memory (with hugeHeapBytes > 0: the module's advised for huge
  // pages, the heap that much ahead); the report of the last goes to
  // `*last`, per-pass sums to `passes`.
  void timeActivations(benchmark::State& state, standin::Host& host, size_t hugeHeapBytes,
                       std::vector<double>* times, double* faults, double* passes,
                       standin::ActivationReport* last);
  void checkActivation(const standin::ActivationReport& report, const standin::Host& host,
                       const CaseSource& source);
  // Every polygon's tag, the table of texts and the selection as they were read.
  void restoreTags();
  // The median or, with --best, the least of the times, in ns.
  double figure(std::vector<double> seconds) const;
  void fail(const std::string& what);

  BenchOptions options_;
  std::unique_ptr<standin::Module> module_;  // never null
  double faultNs_;                           // one first touch, measured at start
  std::vector<CaseSource> sources_;  // every case, in run order; never resized once registered
  std::map<std::string, CaseFigures> figures_;  // by case name
  std::vector<std::string> failures_;           // checks that did not hold, one line each
  LoadedCase loaded_;                           // the case whose benchmarks run now
};

}  // namespace bench
