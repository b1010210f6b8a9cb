// InProcessClock: the figures the in-process OBJ benches take of each run:
// the CPU time of the whole process (all its threads) and the median of
// the runs (the upper middle one of an even count).
#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

namespace bench {

// Seconds of CPU time the process has used, on every thread.
inline double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The median of `values` (not empty): the upper middle one of an even count.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace bench
