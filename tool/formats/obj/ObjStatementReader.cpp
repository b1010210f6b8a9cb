#include "tool/formats/obj/ObjStatementReader.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace tool {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The line breaks in [p, end): LF, CR LF and lone CR count one each.
uint64_t lineBreaks(const char* p, const char* end) {
  uint64_t breaks = 0;
  for (; p < end; ++p) {
    if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) ++breaks;
  }
  return breaks;
}

constexpr char byteOrderMark[] = "\xEF\xBB\xBF";  // UTF-8's, as some editors begin a file
constexpr size_t byteOrderMarkSize = sizeof byteOrderMark - 1;

}  // namespace

size_t ObjWords::separatorAt(const char* p, const char* end) {
  if (isBlank(*p)) return 1;
  if (*p != '\\') return 0;
  if (p + 1 < end && p[1] == '\n') return 2;
  if (p + 1 < end && p[1] == '\r') return p + 2 < end && p[2] == '\n' ? 3 : 2;
  return 0;
}

ObjStatementReader::ObjStatementReader(ByteSource& source, std::string name, size_t chunk)
    : source_(&source), chunk_(chunk), name_(std::move(name)) {
  assert(chunk > 0 && "a reader reads at least one byte at a time");
}

ObjStatementReader::ObjStatementReader(const char* data, size_t size, std::string name,
                                       bool inputStart, uint64_t offset)
    : name_(std::move(name)),
      data_(data),
      fill_(size),
      atEnd_(true),
      consumed_(offset),
      markChecked_(!inputStart) {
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
  maskAt_ = noMask;
  if (buffer_.size() < kept + chunk_) buffer_.resize(kept + chunk_);
  data_ = buffer_.data();
  // Read until the chunk is full or the file ends.
  const size_t room = buffer_.size() - fill_;
  const Outcome<size_t> got = source_->read(buffer_.data() + fill_, room);
  if (!got) {
    fail(line_, "cannot read: " + got.failure().message);
    return false;
  }
  noteZero(fill_, fill_ + *got);
  hash_.add(buffer_.data() + fill_, *got);
  fill_ += *got;
  atEnd_ = *got < room;
  return true;
}

size_t ObjStatementReader::firstBreakByteInTail(size_t from) const {
  for (size_t i = from; i < fill_; ++i) {
    if (data_[i] == '\n' || data_[i] == '\r') return i;
  }
  return fill_;
}

bool ObjStatementReader::findBreak(size_t from, size_t* ending, size_t* after) {
  const size_t at = firstBreakByte(from);
  if (at == fill_) return false;
  // A CR ends the line itself, alone or as the start of CR LF.
  if (data_[at] == '\r') {
    if (at + 1 == fill_ && !inputEnds()) return false;
    *ending = at;
    *after = at + 1 < fill_ && data_[at + 1] == '\n' ? at + 2 : at + 1;
    return true;
  }
  *ending = at;
  *after = at + 1;
  return true;
}

bool ObjStatementReader::takeByteOrderMark(ObjStatement* statement) {
  markChecked_ = true;
  while (fill_ - start_ < byteOrderMarkSize && !inputEnds()) {
    if (!fill() && !error_.empty()) return false;
  }
  if (fill_ - start_ < byteOrderMarkSize ||
      std::memcmp(data_ + start_, byteOrderMark, byteOrderMarkSize) != 0) {
    return false;
  }
  statement->begin = data_ + start_;
  statement->end = statement->begin + byteOrderMarkSize;
  statement->eol = statement->end;
  statement->line = line_;
  statement->offset = consumed_;
  start_ += byteOrderMarkSize;
  consumed_ += byteOrderMarkSize;
  return true;
}

void ObjStatementReader::failAtZero(const ObjStatement& statement) {
  const char* at = statement.begin + (zeroAt_ - consumed_);
  fail(line_ + lineBreaks(statement.begin, at),
       "not a text file (a zero byte at offset " + std::to_string(zeroAt_) + ")");
}

void ObjStatementReader::fail(uint64_t line, std::string what) {
  maskAt_ = noMask;
  fault_ = {line, std::move(what)};
  error_ = fault_.message(name_);
}

bool ObjStatementReader::nextAny(ObjStatement* statement) {
  if (!error_.empty()) return false;
  if (!markChecked_ && takeByteOrderMark(statement)) return true;
  if (!error_.empty()) return false;
  size_t searched = 0;                    // bytes after start_ known to hold no statement end
  size_t lastEnding = std::string::npos;  // where the last continued line's ending starts
  uint64_t lines = 0;                     // line endings inside the statement so far
  for (;;) {
    size_t ending = 0;
    size_t after = 0;
    if (findBreak(start_ + searched, &ending, &after)) {
      // A line ends here; a backslash before its ending continues the statement.
      ++lines;
      const bool continued = ending > start_ && data_[ending - 1] == '\\';
      searched = after - start_;
      if (!continued || (after == fill_ && atEnd_)) {
        statement->eol = data_ + ending;
        break;
      }
      lastEnding = ending - start_;
      continue;
    }
    if (inputEnds()) {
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
    failAtZero(*statement);
    return false;
  }
  start_ += searched;
  consumed_ += searched;
  line_ += lines;
  return true;
}

}  // namespace tool
