// defaultThreads: the threads a job may use by default, the cores this
// process may run on. On Linux that is the calling thread's CPU affinity
// mask (as `taskset` or a container's CPU set leave it), not the machine's
// core count; elsewhere, and if the mask cannot be read, the cores the
// system reports; at least 1.
#pragma once

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace threads {

inline unsigned defaultThreads() {
#if defined(__linux__)
  // The kernel's mask may be wider than a cpu_set_t: a set of twice the size until it fits.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const size_t bytes = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(bytes, set);
    const bool read = sched_getaffinity(0, bytes, set) == 0;
    const int allowed = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (allowed > 0) return static_cast<unsigned>(allowed);
    if (read) break;
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace threads
