// forEachRange: one job split into contiguous ranges run on several threads.
//
// The stand-in host and the tool build arrays of millions of independent
// entries (records, parsed pieces); the work on each entry depends on no
// other, so the range [0, count) is cut into `threads` nearly equal runs,
// each run by a thread of its own, the first on the calling thread. `work`
// is called once per run as work(begin, end) with begin < end, from
// several threads at once: it must touch nothing the other runs touch. What
// a run throws (std::bad_alloc as its memory runs out) never ends the
// process: once every run is over, the exception of the first run that threw
// is thrown again on the calling thread. When a thread cannot be started,
// its run is done on the calling thread instead, so the result never depends
// on the threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace threads {

template <typename Work>
void forEachRange(size_t count, unsigned threads, Work work) {
  // No more runs than entries, nor than asked for; at least one.
  const size_t runs = std::max<size_t>(1, std::min<size_t>(threads, count));
  if (count == 0) return;
  auto bound = [count, runs](size_t run) {
    return count / runs * run + std::min(run, count % runs);
  };
  // Each run's exception is kept for the calling thread, which joins every thread first.
  std::vector<std::exception_ptr> thrown(runs);
  auto runOne = [&work, &bound, &thrown](size_t run) {
    try {
      work(bound(run), bound(run + 1));
    } catch (...) {
      thrown[run] = std::current_exception();
    }
  };
  std::vector<std::thread> started;
  std::vector<size_t> inline_;  // runs no thread could be started for
  started.reserve(runs);
  inline_.reserve(runs);
  for (size_t run = 1; run < runs; ++run) {
    try {
      started.emplace_back(runOne, run);
    } catch (const std::exception&) {
      inline_.push_back(run);
    }
  }
  runOne(0);
  for (size_t run : inline_) runOne(run);
  for (std::thread& thread : started) thread.join();
  for (const std::exception_ptr& exception : thrown) {
    if (exception) std::rethrow_exception(exception);
  }
}

// The threads a job may use by default: the cores this process may run on.
// On Linux that is the calling thread's CPU affinity mask (as `taskset` or
// a container's CPU set leave it), not the machine's core count; elsewhere,
// and if the mask cannot be read, the cores the system reports; at least 1.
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
