// ThreadPool: a set of worker threads, made once for a whole call of the
// tool, that run a job cut into ranges at once (forEachRange) and tasks
// beside their caller (start).
//
// The pool is a queue of entries and at most `workers` threads that take
// them in turn. A worker is started only when an entry is queued and every
// worker started so far is busy, so that a pool made for the most a call
// could ever run at once starts no more threads than its work keeps busy
// together; a worker, once started, serves until the pool ends. forEachRange(count, runs, work)
// cuts [0, count) into at most `runs` nearly equal ranges and calls work(begin, end) once per range
// (begin < end), from several threads at once: it must touch nothing the other ranges touch. The
// calling thread takes ranges too, and takes every range no worker has taken, so a call never waits
// for a worker to be free: a forEachRange inside a range or a task of the same pool is safe, and
// with no worker at all (or none started: the system refused them) every range runs on the caller.
// Once every range is over, the exception of the first range that threw (the lowest) is thrown
// again on the calling thread; the others are dropped. start(task) hands a task to a worker and
// gives its handle: Task::wait() returns once it is over and throws again what it threw; a task no
// worker has taken yet runs in wait() on the calling thread. The result of either never depends on
// the number of workers. Any thread may call forEachRange and start; the destructor, called once no
// call is under way and every task was waited for, ends the workers.
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace threads {

class ThreadPool {
 private:
  // What a started task shares between its handle and the worker that runs it.
  struct TaskState {
    // Runs the task here unless a thread took it first; then it is over.
    void runUnlessTaken() {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        if (taken) return;
        taken = true;
      }
      std::exception_ptr caught;
      try {
        task();
      } catch (...) {
        caught = std::current_exception();
      }
      task = nullptr;
      const std::lock_guard<std::mutex> lock(mutex);
      thrown = caught;
      over = true;
      changed.notify_all();
    }
    std::function<void()> task;       // the work; empty once run
    std::mutex mutex;                 // guards the members below
    std::condition_variable changed;  // the task is over
    bool taken = false;               // a thread runs it or ran it
    bool over = false;                // it ran, and `thrown` holds what it threw
    std::exception_ptr thrown;        // null when it returned
  };

 public:
  // A task handed to the pool: waited for once, by the thread that started it.
  class Task {
   public:
    Task() = default;
    // Waits for a task still under way; what it threw is dropped.
    ~Task() { waitQuietly(); }
    Task(Task&&) noexcept = default;
    Task& operator=(Task&& other) noexcept {
      waitQuietly();
      state_ = std::move(other.state_);
      return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Returns once the task is over (at once when there is none, or it was
    // waited for), throwing again what it threw.
    void wait() {
      if (state_ == nullptr) return;
      const std::shared_ptr<TaskState> state = std::move(state_);
      state->runUnlessTaken();
      std::unique_lock<std::mutex> lock(state->mutex);
      state->changed.wait(lock, [&state] { return state->over; });
      // Taken out, so that whichever thread lets the state go last never frees the exception.
      const std::exception_ptr thrown = std::exchange(state->thrown, nullptr);
      lock.unlock();
      if (thrown) std::rethrow_exception(thrown);
    }

   private:
    friend class ThreadPool;
    explicit Task(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}
    void waitQuietly() noexcept {
      try {
        wait();
      } catch (...) {
        // Nobody asked for the task's outcome.
      }
    }
    std::shared_ptr<TaskState> state_;  // null once waited for, or when there is no task
  };

  // A pool of at most `workers` threads (0: everything runs on its
  // callers), none started yet; once the system refuses to start one, no
  // more are started.
  explicit ThreadPool(unsigned workers) : limit_(workers) {}
  ~ThreadPool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The most workers the pool starts: what it was made with, or fewer once the system refused one.
  unsigned workers() const { return limit_.load(); }
  // The workers started so far, at most workers().
  unsigned started() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<unsigned>(workers_.size());
  }

  // Calls work(begin, end) over [0, count) cut into at most `runs` (>= 1)
  // ranges, as the header says; returns once every range is over.
  template <typename Work>
  void forEachRange(size_t count, size_t runs, Work work) {
    assert(runs > 0 && "a job runs in at least one range");
    if (count == 0) return;
    const size_t ranges = std::min(runs, count);
    auto bound = [count, ranges](size_t range) {
      return count / ranges * range + std::min(range, count % ranges);
    };
    auto job = std::make_shared<RangeJob>(ranges);
    const std::function<void(size_t)> runOne = [&work, &bound, &job](size_t range) {
      try {
        work(bound(range), bound(range + 1));
      } catch (...) {
        job->thrown[range] = std::current_exception();
      }
    };
    job->run = &runOne;
    // Helpers for the ranges beyond the caller's, as many as there are workers.
    const size_t helpers = std::min<size_t>(ranges - 1, limit_.load());
    for (size_t h = 0; h < helpers; ++h) post([job] { job->takeRanges(); });
    job->takeRanges();
    job->waitUntilOver();
    // Taken out, so that whichever thread lets the job go last never frees an exception.
    std::exception_ptr first;
    for (std::exception_ptr& exception : job->thrown) {
      std::exception_ptr taken = std::exchange(exception, nullptr);
      if (first == nullptr) first = std::move(taken);
    }
    if (first) std::rethrow_exception(first);
  }

  // Hands `task` to a worker; its handle tells when it is over.
  Task start(std::function<void()> task) {
    auto state = std::make_shared<TaskState>();
    state->task = std::move(task);
    if (limit_.load() > 0) post([state] { state->runUnlessTaken(); });
    return Task(state);
  }

 private:
  // A job's ranges, taken one at a time by the caller and the helpers. An
  // entry that comes after every range was taken takes none: the job (and
  // the work `run` points to) may be gone but for this record.
  struct RangeJob {
    explicit RangeJob(size_t count) : ranges(count), thrown(count) {}
    // Runs ranges not yet taken, until none is left.
    void takeRanges() {
      for (size_t range = next++; range < ranges; range = next++) {
        (*run)(range);
        const std::lock_guard<std::mutex> lock(mutex);
        if (++over == ranges) changed.notify_all();
      }
    }
    void waitUntilOver() {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [this] { return over == ranges; });
    }
    const size_t ranges;                               // >= 1
    const std::function<void(size_t)>* run = nullptr;  // runs one range, catching what it throws
    std::vector<std::exception_ptr> thrown;            // per range, what it threw
    std::atomic<size_t> next{0};                       // the next range to take; >= ranges: none
    std::mutex mutex;                                  // guards `over`
    std::condition_variable changed;                   // the last range is over
    size_t over = 0;                                   // ranges over, at most ranges
  };

  // Queues `entry` for a worker, started now if every one is busy; a queue
  // that cannot grow, or an entry that cannot be made, leaves the work to the
  // caller. Never throws: a job whose caller left while helpers had its
  // ranges would run work that is gone.
  template <typename Entry>
  void post(Entry entry) noexcept {
    try {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.emplace_back(std::move(entry));
      if (queue_.size() > idle_ && workers_.size() < limit_.load()) startWorker();
    } catch (const std::exception&) {
      return;
    }
    wake_.notify_one();
  }

  // One more worker, with mutex_ held; a thread the system does not start
  // lowers the limit to the workers there are.
  void startWorker() {
    try {
      workers_.emplace_back([this] { serve(); });
    } catch (const std::exception&) {
      limit_ = static_cast<unsigned>(workers_.size());
    }
  }

  // A worker's loop: each entry in turn, until the pool ends.
  void serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (stopping_) return;
      std::function<void()> entry = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      entry();  // catches what the work throws
      entry = nullptr;
      lock.lock();
    }
  }

  std::atomic<unsigned> limit_;              // the most workers started; lowered once refused
  std::vector<std::thread> workers_;         // started as needed, at most limit_, each serving
                                             // the queue until the pool ends
  std::mutex mutex_;                         // guards the members below
  std::condition_variable wake_;             // an entry was queued, or the pool ends
  std::deque<std::function<void()>> queue_;  // entries not yet taken, first in first out
  size_t idle_ = 0;                          // workers waiting for an entry
  bool stopping_ = false;                    // the pool is ending
};

}  // namespace threads
