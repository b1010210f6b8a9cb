// forEachRange: one job split into contiguous ranges run on several threads.
//
// The stand-in host and the tool build arrays of millions of independent
// entries (records, parsed pieces); the work on each entry depends on no
// other, so the range [0, count) is cut into `threads` nearly equal runs,
// each run by a thread of its own, the first on the calling thread. `work`
// is called once per run as work(begin, end) with begin < end, from
// several threads at once: it must touch nothing the other runs touch. It
// must not throw. When a thread cannot be started, its run is done on the
// calling thread instead, so the result never depends on the threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace standin {

template <typename Work>
void forEachRange(size_t count, unsigned threads, Work work) {
  // No more runs than entries, nor than asked for; at least one.
  const size_t runs = std::max<size_t>(1, std::min<size_t>(threads, count));
  if (count == 0) return;
  auto bound = [count, runs](size_t run) {
    return count / runs * run + std::min(run, count % runs);
  };
  std::vector<std::thread> started;
  std::vector<size_t> inline_;  // runs no thread could be started for
  for (size_t run = 1; run < runs; ++run) {
    try {
      started.emplace_back([&work, &bound, run] { work(bound(run), bound(run + 1)); });
    } catch (const std::system_error&) {
      inline_.push_back(run);
    }
  }
  work(bound(0), bound(1));
  for (size_t run : inline_) work(bound(run), bound(run + 1));
  for (std::thread& thread : started) thread.join();
}

// The threads a job may use by default: the cores this process may run on.
inline unsigned defaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace standin
