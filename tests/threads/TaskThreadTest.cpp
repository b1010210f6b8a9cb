// TaskThread: a task runs beside the caller, wait() returns once it is
// over with what it threw, and the thread serves task after task.
#include "threads/TaskThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace threads {

TEST(TaskThread, TasksRunOneAfterAnotherOnTheirOwnThread) {
  TaskThread thread;
  std::vector<int> done;  // written by the tasks, read only after wait()
  std::thread::id ran;
  for (int task = 0; task < 100; ++task) {
    thread.start([&done, &ran, task] {
      done.push_back(task);
      ran = std::this_thread::get_id();
    });
    thread.wait();
    ASSERT_EQ(done.size(), static_cast<size_t>(task) + 1);
    EXPECT_EQ(done.back(), task);
  }
  EXPECT_NE(ran, std::this_thread::get_id());
}

TEST(TaskThread, TheTaskRunsBesideTheCaller) {
  // The task waits for the caller, which waits for the task: one thread alone would never end.
  TaskThread thread;
  std::atomic<bool> callerReady{false};
  std::atomic<bool> taskDone{false};
  thread.start([&] {
    while (!callerReady) std::this_thread::yield();
    taskDone = true;
  });
  callerReady = true;
  thread.wait();
  EXPECT_TRUE(taskDone.load());
}

TEST(TaskThread, WaitThrowsWhatTheTaskThrewOnce) {
  TaskThread thread;
  thread.start([] { throw std::runtime_error("task"); });
  try {
    thread.wait();
    FAIL() << "nothing thrown";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "task");
  }
  EXPECT_NO_THROW(thread.wait());
  // The thread serves the next task.
  bool ran = false;
  thread.start([&ran] { ran = true; });
  thread.wait();
  EXPECT_TRUE(ran);
}

TEST(TaskThread, EndsAfterTheTaskUnderWayWithoutAWait) {
  std::atomic<bool> taskDone{false};
  {
    TaskThread thread;
    thread.start([&taskDone] {
      std::this_thread::yield();
      taskDone = true;
    });
    // Destroyed here: it waits for the task, then ends its thread.
  }
  EXPECT_TRUE(taskDone.load());
  {
    TaskThread thread;
    thread.start([] { throw std::runtime_error("nobody waits"); });
  }
  TaskThread unused;  // ends without any task
}

}  // namespace threads
