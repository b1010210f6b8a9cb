// FileStreambuf: a stream buffer that writes to a file descriptor and keeps
// the system's reason when a write fails.
//
// The document writers write to a std::ostream, which only tells that a
// write failed; a user must be told why ("No space left on device", "File
// too large"). This buffer collects bytes in a buffer of its own, writes
// them with write(2), and remembers the errno of the first failed write.
#pragma once

#include <streambuf>
#include <vector>

namespace tool {

class FileStreambuf : public std::streambuf {
 public:
  // Writes to `fd` (not owned, not closed); -1 until attach().
  explicit FileStreambuf(int fd = -1);
  // Writes to `fd` from now on; the buffer must be empty (after a flush).
  void attach(int fd);

  // The errno of the first failed write; 0 while every write succeeded.
  int failure() const { return failure_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  bool drain();  // writes the buffered bytes; false once a write failed

  int fd_;                    // where the bytes go; -1: nowhere yet
  std::vector<char> buffer_;  // the put area
  int failure_ = 0;           // errno of the first failed write, 0 if none
};

}  // namespace tool
