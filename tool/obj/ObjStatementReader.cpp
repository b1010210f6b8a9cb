#include "tool/obj/ObjStatementReader.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tool {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Length of the separator at `p` (whitespace or a line-ending backslash), 0 if none.
size_t separatorAt(const char* p, const char* end) {
  if (isBlank(*p)) return 1;
  if (*p != '\\') return 0;
  if (p + 1 < end && p[1] == '\n') return 2;
  if (p + 2 < end && p[1] == '\r' && p[2] == '\n') return 3;
  return 0;
}

}  // namespace

std::string_view ObjWords::next() {
  // Skip separators, then take everything up to the next one.
  while (next_ < end_) {
    const size_t skip = separatorAt(next_, end_);
    if (skip == 0) break;
    next_ += skip;
  }
  const char* word = next_;
  while (next_ < end_ && separatorAt(next_, end_) == 0) ++next_;
  return {word, static_cast<size_t>(next_ - word)};
}

ObjStatementReader::ObjStatementReader(int fd, std::string name, size_t chunk)
    : fd_(fd), chunk_(chunk), name_(std::move(name)) {
  assert(chunk > 0 && "a reader reads at least one byte at a time");
}

ObjStatementReader::ObjStatementReader(const char* data, size_t size, std::string name)
    : name_(std::move(name)), data_(data), fill_(size), atEnd_(true) {
  noteZero(0, size);
}

void ObjStatementReader::noteZero(size_t from, size_t to) {
  // The first zero byte of the input, as an input offset.
  if (zeroAt_ != noZero || from >= to) return;
  if (const void* zero = std::memchr(data_ + from, '\0', to - from)) {
    zeroAt_ = consumed_ + static_cast<uint64_t>(static_cast<const char*>(zero) - data_ - start_);
  }
}

bool ObjStatementReader::fill() {
  if (atEnd_) return false;
  // Keep the unconsumed bytes at the front and make room for one chunk behind them.
  const size_t kept = fill_ - start_;
  if (kept > 0 && start_ > 0) std::memmove(buffer_.data(), buffer_.data() + start_, kept);
  start_ = 0;
  fill_ = kept;
  if (buffer_.size() < kept + chunk_) buffer_.resize(kept + chunk_);
  data_ = buffer_.data();
  // Read until the chunk is full or the file ends.
  while (fill_ < buffer_.size()) {
    const ssize_t got = ::read(fd_, buffer_.data() + fill_, buffer_.size() - fill_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error_ = name_ + ":" + std::to_string(line_) + ": cannot read: " + std::strerror(errno);
      return false;
    }
    if (got == 0) {
      atEnd_ = true;
      break;
    }
    noteZero(fill_, fill_ + static_cast<size_t>(got));
    fill_ += static_cast<size_t>(got);
  }
  return true;
}

bool ObjStatementReader::next(ObjStatement* statement) {
  if (!error_.empty()) return false;
  size_t searched = 0;                    // bytes after start_ known to hold no statement end
  size_t lastEnding = std::string::npos;  // where the last continued line's ending starts
  uint64_t lines = 0;                     // line endings inside the statement so far
  for (;;) {
    const size_t from = start_ + searched;
    const void* found = from < fill_ ? std::memchr(data_ + from, '\n', fill_ - from) : nullptr;
    if (found != nullptr) {
      // A line ends here; a backslash before its ending continues the statement.
      const size_t newline = static_cast<size_t>(static_cast<const char*>(found) - data_);
      ++lines;
      size_t ending = newline;
      if (ending > start_ && data_[ending - 1] == '\r') --ending;
      const bool continued = ending > start_ && data_[ending - 1] == '\\';
      searched = newline + 1 - start_;
      if (!continued || (newline + 1 == fill_ && atEnd_)) {
        statement->eol = data_ + ending;
        break;
      }
      lastEnding = ending - start_;
      continue;
    }
    if (atEnd_ || fd_ < 0) {
      // The input ends: after a continued line, or in a last line without ending.
      if (start_ == fill_) return false;
      const bool afterEnding = lastEnding != std::string::npos && start_ + searched == fill_;
      statement->eol = data_ + (afterEnding ? start_ + lastEnding : fill_);
      searched = fill_ - start_;
      break;
    }
    // Need more of the file; the offsets are relative to start_, which fill() moves.
    if (!fill() && !error_.empty()) return false;
  }
  statement->begin = data_ + start_;
  statement->end = data_ + start_ + searched;
  statement->line = line_;
  statement->offset = consumed_;
  // No text file holds a zero byte.
  if (zeroAt_ < consumed_ + searched) {
    const char* at = statement->begin + (zeroAt_ - consumed_);
    uint64_t line = line_;
    for (const char* p = statement->begin; p < at; ++p) line += *p == '\n' ? 1 : 0;
    error_ = name_ + ":" + std::to_string(line) + ": not a text file (a zero byte at offset " +
             std::to_string(zeroAt_) + ")";
    return false;
  }
  start_ += searched;
  consumed_ += searched;
  line_ += lines;
  return true;
}

}  // namespace tool
