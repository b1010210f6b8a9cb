/*
 * Gathers stream output in a put area and sends it to a descriptor through put(). drain() empties
 * the area when it is full or flushed; xsputn() drains first and then passes large pieces straight
 * on, which keeps the bytes in order. After a failure drain() refuses until attach() clears it, so
 * nothing is written past a gap. Destruction flushes nothing: the user must flush last.
 */
#include "tool/files/FileStreambuf.h"

#include <cassert>
#include <cerrno>

#include "tool/files/Descriptors.h"

namespace tool {

namespace {

constexpr size_t bufferBytes = size_t{1} << 16;  // small writes are gathered up to this size

}  // namespace

FileStreambuf::FileStreambuf(int fd) : fd_(fd), buffer_(bufferBytes) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void FileStreambuf::attach(int fd) {
  assert(pptr() == pbase() && "attach a buffer only when it holds nothing");
  fd_ = fd;
  failure_ = 0;
  written_ = 0;
  behindEvery_ = 0;
  behindStarted_ = 0;
}

void FileStreambuf::writeBehind(uint64_t bytes) {
  assert(bytes > 0 && "write behind in steps of at least a byte");
  behindEvery_ = bytes;
}

bool FileStreambuf::put(const char* bytes, size_t size) {
  if (fd_ < 0) errno = EBADF;
  if (fd_ < 0 || !Descriptors::writeFully(fd_, bytes, size)) {
    // An errno of 0 would read as no failure, so EIO takes its place.
    failure_ = errno != 0 ? errno : EIO;
    return false;
  }
  written_ += size;
  // The bytes of the last steps on their way to the disk while more are written.
  if (behindEvery_ > 0 && written_ - behindStarted_ >= behindEvery_) {
    // With a step of 100, two writes of 60 start nothing at 60, then bytes 0 to 120 together.
    Descriptors::startWritingToDisk(fd_, behindStarted_, written_ - behindStarted_);
    behindStarted_ = written_;
  }
  return true;
}

bool FileStreambuf::drain() {
  if (failure_ != 0) return false;
  const size_t size = static_cast<size_t>(pptr() - pbase());
  // Only the pointers are reset; the bytes stay in buffer_ for put() below.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (size == 0) return true;
  return put(buffer_.data(), size);
}

FileStreambuf::int_type FileStreambuf::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // An eof argument asks only for the flush; not_eof() returns something other than eof, meaning
  // success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FileStreambuf::xsputn(const char* bytes, std::streamsize count) {
  // Small pieces into the buffer; large ones straight to the file after it.
  const auto room = static_cast<std::streamsize>(epptr() - pptr());
  if (count <= room) {
    traits_type::copy(pptr(), bytes, static_cast<size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  if (!drain()) return 0;
  // The whole buffer is free now: 65535 bytes still go into it, 65536 are written directly.
  if (count < static_cast<std::streamsize>(buffer_.size())) {
    traits_type::copy(pptr(), bytes, static_cast<size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  return put(bytes, static_cast<size_t>(count)) ? count : 0;
}

int FileStreambuf::sync() {
  return drain() ? 0 : -1;
}

}  // namespace tool
