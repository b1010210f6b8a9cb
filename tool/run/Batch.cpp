#include "tool/run/Batch.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "tool/run/FileMessages.h"

namespace tool {

Batch::Batch(unsigned jobs, std::ostream& messages, std::ostream& data, FileName name)
    : jobs_(jobs), messages_(messages), data_(data), name_(std::move(name)) {
  assert(jobs > 0 && "at least one file at a time");
}

int Batch::runOne(size_t index, size_t count, const FileRun& file, std::ostream& messages,
                  std::ostream& data) const {
  if (count <= 1 || !name_) return file(index, messages, data);
  FileMessages named(messages, name_(index));
  std::ostream lines(&named);
  return file(index, lines, data);
}

int Batch::run(size_t count, const FileRun& file) {
  return jobs_ == 1 || count <= 1 ? runInTurn(count, file) : runAtOnce(count, file);
}

int Batch::runInTurn(size_t count, const FileRun& file) {
  int worst = 0;
  for (size_t index = 0; index < count; ++index) {
    worst = std::max(worst, runOne(index, count, file, messages_, data_));
  }
  return worst;
}

int Batch::runAtOnce(size_t count, const FileRun& file) {
  // Workers take the next file in order until none is left.
  std::atomic<size_t> next{0};
  std::atomic<int> worst{0};
  std::mutex printing;        // one file's texts at a time, and `thrown`
  std::exception_ptr thrown;  // the first thing a worker threw; the others stop taking files
  const auto work = [&] {
    try {
      for (size_t index = next++; index < count; index = next++) {
        std::ostringstream messages;
        std::ostringstream data;
        const int status = runOne(index, count, file, messages, data);
        int seen = worst.load();
        while (status > seen && !worst.compare_exchange_weak(seen, status)) {
        }
        const std::lock_guard<std::mutex> lock(printing);
        data_ << data.str() << std::flush;
        messages_ << messages.str() << std::flush;
      }
    } catch (...) {
      next = count;
      const std::lock_guard<std::mutex> lock(printing);
      if (!thrown) thrown = std::current_exception();
    }
  };
  // The calling thread is one of the workers; a thread the system will not
  // start (a limit on threads or on memory) leaves its share to the others.
  std::vector<std::thread> workers;
  const size_t threads = std::min<size_t>(jobs_, count);
  try {
    workers.reserve(threads - 1);
    for (size_t k = 1; k < threads; ++k) workers.emplace_back(work);
  } catch (const std::exception&) {
  }
  work();
  for (std::thread& worker : workers) worker.join();
  if (thrown) std::rethrow_exception(thrown);
  return worst.load();
}

}  // namespace tool
