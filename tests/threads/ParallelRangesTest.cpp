// forEachRange: every entry is worked on once whatever the threads, and what
// a run throws reaches the caller once every run is over, instead of ending
// the process (a run out of memory on a reading thread used to abort the
// tool).
#include "threads/ParallelRanges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace threads {

TEST(ParallelRanges, EveryEntryIsWorkedOnOnce) {
  for (const unsigned threads : {1u, 3u, 8u, 64u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    std::vector<std::atomic<int>> visits(1000);
    forEachRange(visits.size(), threads, [&visits](size_t begin, size_t end) {
      for (size_t k = begin; k < end; ++k) ++visits[k];
    });
    for (const std::atomic<int>& count : visits) EXPECT_EQ(count.load(), 1);
  }
}

TEST(ParallelRanges, WhatARunThrowsReachesTheCallerAfterEveryRun) {
  struct Case {
    const char* name;
    size_t throwingRun;  // the run whose work throws: 0 is the caller's own
  };
  for (const Case& c : {Case{"OnAThreadOfItsOwn", 2}, Case{"OnTheCallingThread", 0}}) {
    SCOPED_TRACE(c.name);
    std::atomic<int> finished{0};
    const auto work = [&finished, &c](size_t begin, size_t /*end*/) {
      if (begin == c.throwingRun * 10) throw std::bad_alloc();
      ++finished;
    };
    EXPECT_THROW(forEachRange(40, 4, work), std::bad_alloc);
    EXPECT_EQ(finished.load(), 3) << "every other run ended before the exception came back";
  }
}

TEST(ParallelRanges, TheFirstRunsExceptionIsThrown) {
  const auto work = [](size_t begin, size_t /*end*/) {
    if (begin == 10) throw std::runtime_error("run 1");
    if (begin == 30) throw std::bad_alloc();
  };
  try {
    forEachRange(40, 4, work);
    FAIL() << "nothing thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "run 1");
  }
}

}  // namespace threads

#if defined(__linux__)
// The default is the cores the process may run on: narrowed as `taskset`
// narrows it, the count follows the mask, whatever the machine's cores.
TEST(ParallelRanges, DefaultThreadsFollowTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(threads::defaultThreads(), static_cast<unsigned>(CPU_COUNT(&original)));
  // The allowed cores, to narrow the mask to the first one, then the first two.
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
  }
  for (const size_t keep : {size_t{1}, size_t{2}}) {
    if (keep > allowed.size()) continue;
    SCOPED_TRACE(testing::Message() << keep << " of " << allowed.size() << " cores");
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (size_t i = 0; i < keep; ++i) CPU_SET(allowed[i], &narrowed);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    const unsigned threads = threads::defaultThreads();
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(threads, keep);
  }
}
#endif
