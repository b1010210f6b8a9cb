// ProgressStreambuf: a stream buffer that reports how much went through it.
//
// Document writers take a plain std::ostream and know nothing of progress;
// placed between a writer and its file, this buffer passes every byte on
// unchanged and tells a Progress how many bytes have been written.
#pragma once

#include <cstdint>
#include <streambuf>

#include "tool/terminal/Progress.h"

namespace tool {

class ProgressStreambuf : public std::streambuf {
 public:
  // Passes everything on to `target`; both must outlive this buffer.
  // `total` is the expected size (0: unknown).
  ProgressStreambuf(std::streambuf* target, Progress* progress, uint64_t total);

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  std::streambuf* target_;  // where the bytes go; not owned
  Progress* progress_;      // told after every piece; not owned
  uint64_t total_;          // the expected size, 0 when unknown
  uint64_t written_ = 0;    // bytes passed on so far
};

}  // namespace tool
