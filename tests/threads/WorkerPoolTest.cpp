// WorkerPool: the same threads for step after step; every entry of every
// step is worked on once, each step is over when forEachRange returns, and
// what a run throws reaches the caller once every run of its step is over.
#include "threads/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace threads {

TEST(WorkerPool, EveryEntryOfEveryStepIsWorkedOnOnceBeforeTheCallReturns) {
  for (const unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    WorkerPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    // Steps of every size, fewer entries than threads too, and none.
    for (const size_t count : {size_t{1000}, size_t{2}, size_t{0}, size_t{7}, size_t{1}}) {
      SCOPED_TRACE(testing::Message() << count << " entries");
      for (int step = 0; step < 50; ++step) {
        std::vector<int> visits(count, 0);  // plain ints: the call returns after every run
        pool.forEachRange(count, [&visits](size_t begin, size_t end) {
          EXPECT_LT(begin, end);
          for (size_t k = begin; k < end; ++k) ++visits[k];
        });
        for (const int seen : visits) ASSERT_EQ(seen, 1);
      }
    }
  }
}

TEST(WorkerPool, StepsRunOnTheSameThreads) {
  WorkerPool pool(4);
  std::mutex mutex;
  std::set<std::thread::id> seen;
  for (int step = 0; step < 100; ++step) {
    pool.forEachRange(4, [&](size_t, size_t) {
      const std::lock_guard<std::mutex> lock(mutex);
      seen.insert(std::this_thread::get_id());
    });
  }
  EXPECT_LE(seen.size(), 4u) << "a hundred steps on the four threads started once";
  EXPECT_EQ(seen.count(std::this_thread::get_id()), 1u);
}

TEST(WorkerPool, WhatARunThrowsReachesTheCallerAfterEveryRunOfItsStep) {
  struct Case {
    const char* name;
    size_t throwingRun;  // the run whose work throws: 0 is the caller's own
  };
  WorkerPool pool(4);
  for (const Case& c : {Case{"OnAWorker", 2}, Case{"OnTheCallingThread", 0}}) {
    SCOPED_TRACE(c.name);
    std::atomic<int> finished{0};
    const auto work = [&finished, &c](size_t begin, size_t /*end*/) {
      if (begin == c.throwingRun * 10) throw std::bad_alloc();
      ++finished;
    };
    EXPECT_THROW(pool.forEachRange(40, work), std::bad_alloc);
    EXPECT_EQ(finished.load(), 3) << "every other run ended before the exception came back";
    // The pool goes on after a step that threw.
    std::atomic<int> entries{0};
    pool.forEachRange(
        40, [&entries](size_t begin, size_t end) { entries += static_cast<int>(end - begin); });
    EXPECT_EQ(entries.load(), 40);
  }
}

TEST(WorkerPool, TheFirstRunsExceptionIsThrown) {
  WorkerPool pool(4);
  const auto work = [](size_t begin, size_t /*end*/) {
    if (begin == 10) throw std::runtime_error("run 1");
    if (begin == 30) throw std::bad_alloc();
  };
  try {
    pool.forEachRange(40, work);
    FAIL() << "nothing thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "run 1");
  }
}

}  // namespace threads
