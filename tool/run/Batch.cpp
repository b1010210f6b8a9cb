#include "tool/run/Batch.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <mutex>
#include <sstream>
#include <utility>

#include "threads/ThreadPool.h"

#include "tool/run/FileMessages.h"

namespace tool {

Batch::Batch(threads::ThreadPool& pool, unsigned jobs, std::ostream& messages, std::ostream& data,
             FileName name)
    : pool_(pool), jobs_(jobs), messages_(messages), data_(data), name_(std::move(name)) {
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
  // The calling thread is one of the workers; a worker the pool cannot
  // give leaves its share to the others.
  const size_t workers = std::min<size_t>(jobs_, count);
  pool_.forEachRange(workers, workers, [&work](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) work();
  });
  if (thrown) std::rethrow_exception(thrown);
  return worst.load();
}

}  // namespace tool
