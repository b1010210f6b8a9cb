// CaseFigures: what autoparts-bench runs a case on and what it measured there.
#pragma once

#include <cstdint>
#include <string>

#include "bench/Shapes.h"

namespace bench {

// What one case is made from: a generated shape or a file.
struct CaseSource {
  std::string name;  // CASE in the benchmark names
  Shape shape;       // the generated shape; unused for a file
  std::string file;  // empty for a generated shape
};

// Figures gathered for one case, for the tables at the end. Times are in
// ns per run (the median or the best of the iterations); 0 when not run.
struct CaseFigures {
  uint64_t polygons = 0, points = 0, positions = 0;
  uint32_t parts = 0;
  double readNs = 0, unionFindNs = 0, activationNs = 0, warmNs = 0;
  double floorNs = 0;     // the module through the ideal host (design_floor)
  double hugeNs = 0;      // the activation with huge pages for the host's records and the module
  double passNs[7] = {};  // point scan, listing, assignment, naming, begin, done, the rest (means)
  double floorPassNs[7] = {};  // the same steps of design_floor's activations (means)
  double faults = 0, warmFaults = 0, hugeFaults = 0;  // minor page faults per activation
  uint64_t pluginBytes = 0, pluginCalls = 0, pluginPeakLive = 0;
  uint64_t recordBytes = 0, frameBytes = 0, stackBytes = 0, unexplainedBytes = 0;
  uint64_t elemFrames = 0, polyFrames = 0;
  bool modelHolds = false;  // the module's allocations are exactly its structures
  uint64_t baseRss = 0, peakRss = 0;
};

}  // namespace bench
