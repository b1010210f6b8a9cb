// ThreadPool: every entry of every job is worked on once whatever the
// workers (none, one, several, fewer than the ranges), each job is over
// when forEachRange returns, what a range or a task throws reaches the
// caller once the rest is over, the same threads serve job after job, a
// job inside a job of the same pool ends, a task runs beside its caller,
// and workers start only as the work needs them, never beyond the limit.
#include "threads/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace threads {

namespace {

// Collects the threads that ran something.
struct SeenThreads {
  void add() {
    const std::lock_guard<std::mutex> lock(mutex);
    ids.insert(std::this_thread::get_id());
  }
  std::mutex mutex;
  std::set<std::thread::id> ids;
};

}  // namespace

TEST(ThreadPool, EveryEntryOfEveryJobIsWorkedOnOnceBeforeTheCallReturns) {
  for (const unsigned workers : {0u, 1u, 2u, 7u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    ThreadPool pool(workers);
    EXPECT_EQ(pool.workers(), workers);
    // Jobs of every size, fewer entries than ranges too, and none; cut
    // into fewer ranges than workers, as many, and more.
    for (const size_t count : {size_t{1000}, size_t{2}, size_t{0}, size_t{7}, size_t{1}}) {
      for (const size_t runs : {size_t{1}, size_t{3}, size_t{8}, size_t{64}}) {
        SCOPED_TRACE(testing::Message() << count << " entries in " << runs << " ranges");
        for (int job = 0; job < 20; ++job) {
          std::vector<int> visits(count, 0);  // plain ints: the call returns after every range
          std::atomic<size_t> ranges{0};
          pool.forEachRange(count, runs, [&visits, &ranges](size_t begin, size_t end) {
            EXPECT_LT(begin, end);
            ++ranges;
            for (size_t k = begin; k < end; ++k) ++visits[k];
          });
          for (const int seen : visits) ASSERT_EQ(seen, 1);
          EXPECT_EQ(ranges.load(), std::min(count, runs));
        }
      }
    }
  }
}

TEST(ThreadPool, JobsRunOnTheThreadsStartedOnce) {
  ThreadPool pool(3);
  SeenThreads seen;
  for (int job = 0; job < 100; ++job) {
    pool.forEachRange(4, 4, [&seen](size_t, size_t) { seen.add(); });
  }
  EXPECT_LE(seen.ids.size(), 4u) << "a hundred jobs on the caller and the three workers";
  EXPECT_EQ(seen.ids.count(std::this_thread::get_id()), 1u);
}

// A pool made for a thousand workers, as a call of many files on many
// threads asks for, starts only those its work keeps busy together.
TEST(ThreadPool, WorkersStartOnlyAsTheWorkNeedsThem) {
  ThreadPool pool(1000);
  EXPECT_EQ(pool.workers(), 1000u);
  EXPECT_EQ(pool.started(), 0u) << "no work, no worker";
  // One range: the caller's alone.
  pool.forEachRange(10, 1, [](size_t, size_t) {});
  EXPECT_EQ(pool.started(), 0u);
  // Four ranges that each wait for all four to be under way: three workers beside the caller.
  std::atomic<int> underWay{0};
  pool.forEachRange(4, 4, [&underWay](size_t, size_t) {
    ++underWay;
    while (underWay.load() < 4) std::this_thread::yield();
  });
  EXPECT_EQ(pool.started(), 3u);
  // A task that waits for its caller: one worker more at most.
  std::atomic<bool> released{false};
  ThreadPool::Task task = pool.start([&released] {
    while (!released) std::this_thread::yield();
  });
  released = true;
  task.wait();
  EXPECT_LE(pool.started(), 4u);
}

TEST(ThreadPool, NoMoreWorkersStartThanThePoolIsMadeFor) {
  for (const unsigned workers : {1u, 2u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    ThreadPool pool(workers);
    std::atomic<int> ranges{0};
    for (int job = 0; job < 20; ++job) {
      pool.forEachRange(64, 64, [&ranges](size_t, size_t) { ++ranges; });
    }
    EXPECT_EQ(ranges.load(), 20 * 64);
    EXPECT_LE(pool.started(), workers);
  }
}

TEST(ThreadPool, WithoutWorkersEverythingRunsOnTheCaller) {
  ThreadPool pool(0);
  SeenThreads seen;
  pool.forEachRange(40, 4, [&seen](size_t, size_t) { seen.add(); });
  ThreadPool::Task task = pool.start([&seen] { seen.add(); });
  task.wait();
  ASSERT_EQ(seen.ids.size(), 1u);
  EXPECT_EQ(seen.ids.count(std::this_thread::get_id()), 1u);
}

TEST(ThreadPool, WhatARangeThrowsReachesTheCallerAfterEveryOtherRange) {
  struct Case {
    const char* name;
    unsigned workers;
    size_t throwingRange;  // 0 is the caller's own
  };
  const Case cases[] = {
      {"OnAWorker", 3, 2},
      {"OnTheCallingThread", 3, 0},
      {"WithoutWorkers", 0, 1},
      {"WithFewerWorkersThanRanges", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadPool pool(c.workers);
    std::atomic<int> finished{0};
    const auto work = [&finished, &c](size_t begin, size_t /*end*/) {
      if (begin == c.throwingRange * 10) throw std::bad_alloc();
      ++finished;
    };
    EXPECT_THROW(pool.forEachRange(40, 4, work), std::bad_alloc);
    EXPECT_EQ(finished.load(), 3) << "every other range ended before the exception came back";
    // The pool goes on after a job that threw.
    std::atomic<int> entries{0};
    pool.forEachRange(
        40, 4, [&entries](size_t begin, size_t end) { entries += static_cast<int>(end - begin); });
    EXPECT_EQ(entries.load(), 40);
  }
}

TEST(ThreadPool, TheFirstRangesExceptionIsThrown) {
  for (const unsigned workers : {0u, 3u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    ThreadPool pool(workers);
    const auto work = [](size_t begin, size_t /*end*/) {
      if (begin == 10) throw std::runtime_error("range 1");
      if (begin == 30) throw std::bad_alloc();
    };
    try {
      pool.forEachRange(40, 4, work);
      FAIL() << "nothing thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "range 1");
    }
  }
}

// Each range of a job starts a job of its own on the same pool, as a file
// of the batch does when it reads: every worker may be busy in the outer
// job, and the inner ones still end, on their callers if need be.
TEST(ThreadPool, AJobInsideAJobOfTheSamePoolEnds) {
  for (const unsigned workers : {0u, 1u, 3u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    ThreadPool pool(workers);
    std::vector<std::atomic<int>> visits(4 * 100);
    pool.forEachRange(4, 4, [&pool, &visits](size_t begin, size_t end) {
      for (size_t outer = begin; outer < end; ++outer) {
        pool.forEachRange(100, 4, [&visits, outer](size_t from, size_t to) {
          for (size_t k = from; k < to; ++k) ++visits[outer * 100 + k];
        });
        ThreadPool::Task task = pool.start([&visits, outer] { ++visits[outer * 100]; });
        task.wait();
      }
    });
    for (size_t k = 0; k < visits.size(); ++k) {
      ASSERT_EQ(visits[k].load(), k % 100 == 0 ? 2 : 1) << "entry " << k;
    }
  }
}

TEST(ThreadPool, TasksRunOneAfterAnother) {
  ThreadPool pool(1);
  std::vector<int> done;  // written by the tasks, read only after wait()
  for (int task = 0; task < 100; ++task) {
    ThreadPool::Task handle = pool.start([&done, task] { done.push_back(task); });
    handle.wait();
    ASSERT_EQ(done.size(), static_cast<size_t>(task) + 1);
    EXPECT_EQ(done.back(), task);
  }
}

TEST(ThreadPool, ATaskRunsBesideTheCallersJob) {
  // The task waits for the caller's job, which waits for the task: one thread alone would never
  // end.
  ThreadPool pool(2);
  std::atomic<bool> jobStarted{false};
  std::atomic<bool> taskStarted{false};
  ThreadPool::Task task = pool.start([&] {
    taskStarted = true;
    while (!jobStarted) std::this_thread::yield();
  });
  while (!taskStarted) std::this_thread::yield();
  pool.forEachRange(2, 2, [&jobStarted](size_t, size_t) { jobStarted = true; });
  task.wait();
  EXPECT_TRUE(jobStarted.load());
}

TEST(ThreadPool, WaitThrowsWhatTheTaskThrewOnce) {
  for (const unsigned workers : {0u, 1u}) {
    SCOPED_TRACE(std::to_string(workers) + " workers");
    ThreadPool pool(workers);
    ThreadPool::Task task = pool.start([] { throw std::runtime_error("task"); });
    try {
      task.wait();
      FAIL() << "nothing thrown";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "task");
    }
    EXPECT_NO_THROW(task.wait());
    // The pool serves the next task.
    bool ran = false;
    task = pool.start([&ran] { ran = true; });
    task.wait();
    EXPECT_TRUE(ran);
  }
}

TEST(ThreadPool, AHandleEndsAfterItsTaskWithoutAWait) {
  ThreadPool pool(1);
  std::atomic<bool> taskDone{false};
  {
    ThreadPool::Task task = pool.start([&taskDone] {
      std::this_thread::yield();
      taskDone = true;
    });
    // Destroyed here: it waits for the task.
  }
  EXPECT_TRUE(taskDone.load());
  {
    ThreadPool::Task task = pool.start([] { throw std::runtime_error("nobody waits"); });
  }
  // A handle given another task waits for the one it held first.
  std::atomic<int> over{0};
  ThreadPool::Task task = pool.start([&over] { ++over; });
  task = pool.start([&over] { ++over; });
  EXPECT_GE(over.load(), 1);
  task.wait();
  EXPECT_EQ(over.load(), 2);
  ThreadPool::Task none;  // ends without any task
}

}  // namespace threads
