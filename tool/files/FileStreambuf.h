// FileStreambuf: a stream buffer that writes to a file descriptor and keeps
// the system's reason when a write fails.
//
// The document writers write to a std::ostream, which only tells that a
// write failed; a user must be told why ("No space left on device", "File
// too large"). This buffer collects bytes in a buffer of its own, writes
// them with write(2), and remembers the errno of the first failed write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <vector>

namespace tool {

class FileStreambuf : public std::streambuf {
 public:
  // Writes to `fd` (not owned, not closed); -1 until attach().
  explicit FileStreambuf(int fd = -1);
  // Writes to `fd` from now on; the buffer must be empty (after a flush).
  void attach(int fd);
  // From now on, each time another `bytes` (> 0) have been written, asks
  // the system to start putting them on the disk (Descriptors::
  // startWritingToDisk), so that a flush to the disk at the end has little
  // left to wait for. For a file written from its start after attach(): the
  // bytes written are its offsets.
  void writeBehind(uint64_t bytes);

  // The errno of the first failed write; 0 while every write succeeded.
  int failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  bool drain();  // writes the buffered bytes; false once a write failed
  // Writes `size` bytes to fd_, noting them for writeBehind; false on a failure.
  bool put(const char* bytes, size_t size);

  int fd_;                      // where the bytes go; -1: nowhere yet
  std::vector<char> buffer_;    // the put area
  int failure_ = 0;             // errno of the first failed write, 0 if none
  uint64_t written_ = 0;        // bytes written to fd_ since attach()
  uint64_t behindEvery_ = 0;    // writeBehind's step; 0: no write-behind
  uint64_t behindStarted_ = 0;  // bytes [0, behindStarted_) asked to go to the disk
};

}  // namespace tool
