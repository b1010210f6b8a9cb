// TaskThread: one thread kept for tasks handed to it one at a time, each
// run beside the caller's own work (the next stretch of a file read while
// the last one is parsed).
//
// start() hands a task over; wait() returns once it is over and throws
// again what it threw. When the system does not start the thread, each
// task runs in wait() on the calling thread instead, so the result never
// depends on the thread. The destructor waits for a task under way (what
// it threw is dropped), then ends the thread. One thread at a time calls
// start() and wait().
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace threads {

class TaskThread {
 public:
  TaskThread() {
    try {
      thread_ = std::thread([this] { serve(); });
    } catch (const std::exception&) {
      // No thread: tasks run in wait().
    }
  }
  ~TaskThread() {
    try {
      wait();
    } catch (...) {
      // Nobody asked for the task's outcome.
    }
    if (!thread_.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  TaskThread(const TaskThread&) = delete;
  TaskThread& operator=(const TaskThread&) = delete;

  // Starts `task`; the task before it must have been waited for.
  void start(std::function<void()> task) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      task_ = std::move(task);
      busy_ = true;
    }
    changed_.notify_all();
  }

  // Returns once the task started last is over (at once when there is none),
  // throwing again what it threw.
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable() && busy_) {
      runTask(lock);
    }
    changed_.wait(lock, [this] { return !busy_; });
    std::exception_ptr thrown = std::exchange(thrown_, nullptr);
    if (thrown) std::rethrow_exception(thrown);
  }

 private:
  // Runs task_ with the lock released, keeping what it throws; then it is over.
  void runTask(std::unique_lock<std::mutex>& lock) {
    std::function<void()> task = std::move(task_);
    task_ = nullptr;
    lock.unlock();
    std::exception_ptr thrown;
    try {
      task();
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    thrown_ = thrown;
    busy_ = false;
  }

  // The thread's loop: each task handed over, until the destructor ends it.
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || (busy_ && task_); });
      if (stopping_) return;
      runTask(lock);
      changed_.notify_all();
    }
  }

  std::thread thread_;               // not joinable when it could not be started
  std::mutex mutex_;                 // guards the members below
  std::condition_variable changed_;  // a task was handed over or is over, or the end
  std::function<void()> task_;       // handed over, not yet begun; empty otherwise
  bool busy_ = false;                // a task was started and is not yet over
  std::exception_ptr thrown_;        // what the last task threw, until wait() takes it
  bool stopping_ = false;            // the destructor ends the thread
};

}  // namespace threads
