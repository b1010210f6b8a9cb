// StepTimer: how long one step of a run took, and the memory held after it
// (--timings).
#pragma once

#include <chrono>

#include "tool/process/ProcessMemory.h"

namespace tool {

// How long a step took, and the most memory held once it was done.
struct StepFigures {
  double seconds = 0;
  double peakMegabytes = 0;
};

// Measures one step from its construction to finish().
class StepTimer {
 public:
  StepTimer() : start_(Clock::now()) {}
  StepFigures finish() const {
    return {std::chrono::duration<double>(Clock::now() - start_).count(),
            ProcessMemory::peakMegabytes()};
  }

 private:
  using Clock = std::chrono::steady_clock;

  Clock::time_point start_;  // when the step began
};

}  // namespace tool
