// ObjStatementReader: splits Wavefront OBJ text into statements.
//
// OBJ files run to tens of millions of lines, and the tool must both read
// them and write them back byte for byte except for their group
// statements. Both passes split the text with this one reader, so they agree
// on every statement boundary. It reads a file in one streaming pass through
// a buffer that holds whole statements only (memory is the buffer, not the
// file), or walks an in-memory byte range without copying it.
//
// A statement is one line, or several when a line ends with a backslash
// (a continuation). A line ends at LF, CR LF or a lone CR (as old Mac
// exporters write), each one line ending. Each statement comes with its
// own bytes, line ending included, exactly as they stand in the input. A
// UTF-8 byte-order mark at the input's start comes as a statement of its
// own (its bytes are no word of the first statement, and are kept).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tool/files/ByteSource.h"
#include "tool/formats/obj/ContentHash.h"

namespace tool {

struct ObjStatement {
  const char* begin = nullptr;  // first byte of its first line
  const char* end = nullptr;    // one past its last line ending (or the input's end)
  const char* eol = nullptr;    // start of the final line ending; == end when there is none
  uint64_t line = 0;            // 1-based number of its first line
  uint64_t offset = 0;          // byte offset of `begin` in the input

  std::string_view bytes() const { return {begin, static_cast<size_t>(end - begin)}; }
  std::string_view lineEnding() const { return {eol, static_cast<size_t>(end - eol)}; }
};

// A fault of an OBJ input: the line it stands on and what is wrong there.
// A reader that parses a stretch from the middle of a file counts lines
// from the stretch's start; the line it stands on in the file is known
// only once the lines before the stretch are counted.
struct ObjFault {
  uint64_t line = 0;  // 1-based, among the lines the reader was given
  std::string what;   // the fault, without the file and the line

  // "NAME:LINE: what", for a reader whose line 1 is line `firstLine` of the file.
  std::string message(const std::string& name, uint64_t firstLine = 1) const {
    return name + ":" + std::to_string(firstLine - 1 + line) + ": " + what;
  }
};

// The whitespace-separated words of a statement. A backslash that ends a
// line, and every line ending, count as whitespace.
class ObjWords {
 public:
  // The words of `statement` from its byte `skip` (at most its size) on.
  explicit ObjWords(const ObjStatement& statement, size_t skip = 0)
      : next_(statement.begin + skip), end_(statement.end) {}
  // The next word, or an empty view when none is left.
  std::string_view next();
  // Where the search for the next word starts.
  const char* rest() const { return next_; }

 private:
  // Length of the separator at `p` (< end): 1 for whitespace, 2 or 3 for a
  // backslash and the line ending after it, 0 if none.
  static size_t separatorAt(const char* p, const char* end);
  // A byte that is never a separator: any above the space but the backslash.
  static bool plainByte(char c) { return static_cast<unsigned char>(c) > ' ' && c != '\\'; }
  // One past the plain bytes from `p` (<= end) on.
  static const char* plainRunEnd(const char* p, const char* end);

  const char* next_;  // where the search for the next word starts; <= end_
  const char* end_;   // the statement's end
};

// Inline, as every reader calls it several times a statement: the plain
// bytes of a word, and single spaces between words, are taken a byte at a
// time; only other bytes ask separatorAt().
inline std::string_view ObjWords::next() {
  const char* p = next_;
  while (p < end_ && !plainByte(*p)) {
    const size_t skip = *p == ' ' ? 1 : separatorAt(p, end_);
    if (skip == 0) break;
    p += skip;
  }
  const char* word = p;
  for (;;) {
    p = plainRunEnd(p, end_);
    // A control byte, or a backslash that ends no line, is part of the word.
    if (p == end_ || *p == ' ' || separatorAt(p, end_) != 0) break;
    ++p;
  }
  next_ = p;
  return {word, static_cast<size_t>(p - word)};
}

inline const char* ObjWords::plainRunEnd(const char* p, const char* end) {
  // Eight bytes at a time: a byte below '!' sets its flag in (word - 0x21
  // repeated) & ~word, a backslash where the word XOR backslashes is zero;
  // the lowest flag marks the first such byte (those above it may be false).
  constexpr uint64_t ones = 0x0101010101010101;
  constexpr uint64_t highs = 0x8080808080808080;
  for (; end - p >= 8; p += 8) {
    uint64_t word = 0;
    std::memcpy(&word, p, 8);
    const uint64_t backslashes = word ^ (ones * '\\');
    const uint64_t flags =
        (((word - ones * 0x21) & ~word) | ((backslashes - ones) & ~backslashes)) & highs;
    if (flags == 0) continue;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return p + __builtin_ctzll(flags) / 8;
#else
    break;
#endif
  }
  while (p < end && plainByte(*p)) ++p;
  return p;
}

class ObjStatementReader {
 public:
  // Reads `source` (not owned; it outlives the reader) from where it
  // stands, `chunk` bytes (> 0) at a time; `name` is used in messages.
  ObjStatementReader(ByteSource& source, std::string name, size_t chunk = defaultChunk);
  // Walks `size` bytes at `data`, which must outlive the reader;
  // `inputStart` false for bytes from the middle of an input, where no
  // byte-order mark is looked for; `offset` is the input offset of
  // data[0], from which statements' offsets and messages count.
  ObjStatementReader(const char* data, size_t size, std::string name, bool inputStart = true,
                     uint64_t offset = 0);

  ObjStatementReader(const ObjStatementReader&) = delete;
  ObjStatementReader& operator=(const ObjStatementReader&) = delete;

  // The next statement; its pointers stay valid until the next call. False
  // at the end of the input, or on a failure with error() set (a read error
  // or a zero byte, which no text file holds).
  // Inline for a line ended within the bytes read and not continued,
  // which most statements are; the rest go to nextAny().
  bool next(ObjStatement* statement);

  // Empty, or "FILE:LINE: what" for the failure that ended next().
  const std::string& error() const { return error_; }
  // The same failure as its line and what; only when error() is set.
  const ObjFault& fault() const { return fault_; }
  // The line number of the next statement: one more than the line endings
  // handed out so far.
  uint64_t nextLine() const { return line_; }
  // Bytes of the input handed out as statements so far.
  uint64_t consumed() const { return consumed_; }
  // The fingerprint of every byte read from the file so far (a file
  // reader's only; 0 for a byte range).
  uint64_t contentHash() const { return source_ == nullptr ? 0 : hash_.value(); }

  static constexpr size_t defaultChunk = size_t{4} << 20;

 private:
  bool nextAny(ObjStatement* statement);  // next() by every rule
  bool fill();  // reads more of the file behind the unconsumed bytes; false at its end
  void noteZero(size_t from, size_t to);  // looks for a zero byte in data_[from, to)
  // The next line break at or after data_[from]: where its bytes start and
  // one past them. False when the bytes read so far hold none (a CR as the
  // last byte read may yet start a CR LF).
  bool findBreak(size_t from, size_t* ending, size_t* after);
  // The first LF or CR in data_[from, fill_), or fill_ when there is none:
  // from the block mask while `from` is in its block, else from the next.
  size_t firstBreakByte(size_t from);
  // The first LF or CR in data_[from, fill_) by a plain scan, for the
  // bytes short of a whole block at the end.
  size_t firstBreakByteInTail(size_t from) const;
  // The mask of the LF and CR bytes among the 64 at `bytes`: bit i for bytes[i].
  static uint64_t breakMask(const char* bytes);
  bool takeByteOrderMark(ObjStatement* statement);  // true when the input starts with one
  bool inputEnds() const { return atEnd_ || source_ == nullptr; }  // nothing follows fill_
  void failAtZero(const ObjStatement& statement);  // sets error_ for the zero byte in it
  void fail(uint64_t line, std::string what);      // sets fault_ and error_

  static constexpr uint64_t noZero = UINT64_MAX;
  static constexpr size_t maskBytes = 64;  // bytes of data_ a block mask covers
  static constexpr size_t noMask = SIZE_MAX;

  ByteSource* source_ = nullptr;  // the file, or null for a byte range
  size_t chunk_ = defaultChunk;   // bytes read at a time; the buffer holds this plus a statement
  std::string name_;              // for messages
  std::vector<char> buffer_;      // file bytes [start_, fill_) not yet handed out
  const char* data_ = nullptr;    // the bytes being split: buffer_ or the caller's range
  size_t start_ = 0;              // first byte of data_ not handed out
  size_t fill_ = 0;               // bytes valid in data_
  bool atEnd_ = false;            // no byte follows data_[fill_ - 1]
  uint64_t consumed_ = 0;         // input offset of data_[start_]
  uint64_t line_ = 1;             // line number at data_[start_]
  uint64_t zeroAt_ = noZero;      // input offset of the first zero byte read, if any
  bool markChecked_ = false;      // the input's start was looked at for a byte-order mark
  size_t maskAt_ = noMask;        // first byte of the block mask_ covers, within fill_; or noMask
  uint64_t mask_ = 0;             // breakMask(data_ + maskAt_): the block's LF and CR bytes
  ContentHash hash_;              // of every byte read from source_
  ObjFault fault_;                // set once next() fails
  std::string error_;             // fault_'s message, set once next() fails
};

inline bool ObjStatementReader::next(ObjStatement* statement) {
  if (!markChecked_ || !error_.empty()) return nextAny(statement);
  // A line ended within the bytes read, after no backslash, and no zero byte in it.
  const size_t at = firstBreakByte(start_);
  if (at == fill_ || (data_[at] == '\r' && at + 1 == fill_) ||
      (at > start_ && data_[at - 1] == '\\')) {
    return nextAny(statement);
  }
  const size_t after = data_[at] == '\r' && data_[at + 1] == '\n' ? at + 2 : at + 1;
  const size_t size = after - start_;
  if (zeroAt_ < consumed_ + size) return nextAny(statement);
  statement->begin = data_ + start_;
  statement->end = data_ + after;
  statement->eol = data_ + at;
  statement->line = line_;
  statement->offset = consumed_;
  start_ += size;
  consumed_ += size;
  ++line_;
  return true;
}

inline size_t ObjStatementReader::firstBreakByte(size_t from) {
  // Each byte is compared once, a block of 64 at a time; the statements
  // within a block are found from its mask.
  for (;;) {
    if (maskAt_ != noMask && from >= maskAt_ && from - maskAt_ < maskBytes) {
      const uint64_t ahead = mask_ >> (from - maskAt_);
      if (ahead != 0) return from + static_cast<size_t>(__builtin_ctzll(ahead));
      from = maskAt_ + maskBytes;
    }
    if (fill_ - from < maskBytes) return firstBreakByteInTail(from);
    maskAt_ = from;
    mask_ = breakMask(data_ + from);
  }
}

inline uint64_t ObjStatementReader::breakMask(const char* bytes) {
#if defined(__SSE2__)
  // Sixteen bytes a compare where the processor has them.
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i crs = _mm_set1_epi8('\r');
  uint64_t mask = 0;
  for (size_t i = 0; i < maskBytes; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const int found =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lfs), _mm_cmpeq_epi8(block, crs)));
    mask |= static_cast<uint64_t>(static_cast<unsigned>(found)) << i;
  }
  return mask;
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // Eight bytes a word: the high bit of each byte equal to LF or CR exactly
  // (no carry between bytes), gathered into eight bits by one multiplication.
  constexpr uint64_t ones = 0x0101010101010101;
  constexpr uint64_t lows = 0x7f7f7f7f7f7f7f7f;
  uint64_t mask = 0;
  for (size_t i = 0; i < maskBytes; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, 8);
    const uint64_t lf = word ^ (ones * '\n');
    const uint64_t cr = word ^ (ones * '\r');
    const uint64_t flags =
        ~(((lf & lows) + lows) | lf | lows) | ~(((cr & lows) + lows) | cr | lows);
    mask |= (((flags >> 7) * 0x0102040810204080) >> 56) << i;
  }
  return mask;
#else
  uint64_t mask = 0;
  for (size_t i = 0; i < maskBytes; ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') mask |= uint64_t{1} << i;
  }
  return mask;
#endif
}

}  // namespace tool
