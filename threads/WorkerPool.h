// WorkerPool: threads kept for a job of many steps, each step one range
// cut into runs as forEachRange cuts it.
//
// forEachRange starts its threads anew at every call: a reader that parses
// a file stretch after stretch, twice a stretch, would start dozens. A pool
// starts `threads - 1` workers once; each forEachRange() call then runs its
// first run on the calling thread and the others on the workers, with
// forEachRange's contract: the range [0, count) cut into at most threads()
// nearly equal runs, `work(begin, end)` called once per run (begin < end)
// from several threads at once, and the exception of the first run that
// threw thrown again on the calling thread once every run is over. A worker
// the system does not start is simply not there: its share goes to the
// others, so the result never depends on the threads. One thread at a time
// calls forEachRange(); the destructor ends the workers.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace threads {

class WorkerPool {
 public:
  // Starts up to `threads - 1` workers (`threads` >= 1).
  explicit WorkerPool(unsigned threads) {
    workers_.reserve(threads > 0 ? threads - 1 : 0);
    for (unsigned w = 1; w < threads; ++w) {
      try {
        workers_.emplace_back([this, w] { serve(w); });
      } catch (const std::exception&) {
        break;
      }
    }
  }
  ~WorkerPool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The calling thread and the workers started.
  unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // As threads::forEachRange(count, threads(), work), on the pool.
  template <typename Work>
  void forEachRange(size_t count, Work work) {
    if (count == 0) return;
    const size_t runs = std::min<size_t>(threads(), count);
    auto bound = [count, runs](size_t run) {
      return count / runs * run + std::min(run, count % runs);
    };
    std::vector<std::exception_ptr> thrown(runs);
    const std::function<void(size_t)> runOne = [&work, &bound, &thrown](size_t run) {
      try {
        work(bound(run), bound(run + 1));
      } catch (...) {
        thrown[run] = std::current_exception();
      }
    };
    runAll(runs, runOne);
    for (const std::exception_ptr& exception : thrown) {
      if (exception) std::rethrow_exception(exception);
    }
  }

 private:
  // Runs run(0) here and run(1) .. run(runs - 1) on the workers; returns once all are over.
  void runAll(size_t runs, const std::function<void(size_t)>& run) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      job_ = &run;
      runs_ = runs;
      pending_ = runs - 1;
      ++step_;
    }
    if (runs > 1) wake_.notify_all();
    run(0);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
  }

  // Worker `w`'s loop: run `w` of every step that has one, until the pool ends.
  void serve(size_t w) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this, seen] { return stopping_ || step_ != seen; });
      if (stopping_) return;
      seen = step_;
      if (w >= runs_) continue;
      const std::function<void(size_t)>& run = *job_;
      lock.unlock();
      run(w);  // catches what the work throws
      lock.lock();
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> workers_;                  // started once; worker w runs run w of a step
  std::mutex mutex_;                                  // guards the members below
  std::condition_variable wake_;                      // a step began, or the pool ends
  std::condition_variable done_;                      // the last worker's run of a step is over
  const std::function<void(size_t)>* job_ = nullptr;  // the step's runs; null between steps
  size_t runs_ = 0;                                   // runs of the current step, >= 1
  size_t pending_ = 0;                                // workers' runs of it not yet over
  uint64_t step_ = 0;                                 // steps begun so far
  bool stopping_ = false;                             // the pool is ending
};

}  // namespace threads
