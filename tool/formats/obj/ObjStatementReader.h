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

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  const char* next_;  // where the search for the next word starts; <= end_
  const char* end_;   // the statement's end
};

class ObjStatementReader {
 public:
  // Reads the open file descriptor `fd` (not owned, not closed) from its
  // current position, `chunk` bytes (> 0) at a time; `name` is used in
  // messages.
  ObjStatementReader(int fd, std::string name, size_t chunk = defaultChunk);
  // Walks `size` bytes at `data`, which must outlive the reader;
  // `inputStart` false for bytes from the middle of an input, where no
  // byte-order mark is looked for.
  ObjStatementReader(const char* data, size_t size, std::string name, bool inputStart = true);

  ObjStatementReader(const ObjStatementReader&) = delete;
  ObjStatementReader& operator=(const ObjStatementReader&) = delete;

  // The next statement; its pointers stay valid until the next call. False
  // at the end of the input, or on a failure with error() set (a read error
  // or a zero byte, which no text file holds).
  bool next(ObjStatement* statement);

  // Empty, or "FILE:LINE: what" for the failure that ended next().
  const std::string& error() const { return error_; }
  // Bytes of the input handed out as statements so far.
  uint64_t consumed() const { return consumed_; }
  // The fingerprint of every byte read from the file so far (a file
  // reader's only; 0 for a byte range).
  uint64_t contentHash() const { return fd_ < 0 ? 0 : hash_.value(); }

  static constexpr size_t defaultChunk = size_t{4} << 20;

 private:
  bool fill();  // reads more of the file behind the unconsumed bytes; false at its end
  void noteZero(size_t from, size_t to);  // looks for a zero byte in data_[from, to)
  // The next line break at or after data_[from]: where its bytes start and
  // one past them. False when the bytes read so far hold none (a CR as the
  // last byte read may yet start a CR LF).
  bool findBreak(size_t from, size_t* ending, size_t* after) const;
  bool takeByteOrderMark(ObjStatement* statement);      // true when the input starts with one
  bool inputEnds() const { return atEnd_ || fd_ < 0; }  // no byte follows data_[fill_ - 1]
  void failAtZero(const ObjStatement& statement);       // sets error_ for the zero byte in it

  static constexpr uint64_t noZero = UINT64_MAX;

  int fd_ = -1;                  // the file, or -1 for a byte range
  size_t chunk_ = defaultChunk;  // bytes read at a time; the buffer holds this plus a statement
  std::string name_;             // for messages
  std::vector<char> buffer_;     // file bytes [start_, fill_) not yet handed out
  const char* data_ = nullptr;   // the bytes being split: buffer_ or the caller's range
  size_t start_ = 0;             // first byte of data_ not handed out
  size_t fill_ = 0;              // bytes valid in data_
  bool atEnd_ = false;           // no byte follows data_[fill_ - 1]
  uint64_t consumed_ = 0;        // input offset of data_[start_]
  uint64_t line_ = 1;            // line number at data_[start_]
  uint64_t zeroAt_ = noZero;     // input offset of the first zero byte read, if any
  bool markChecked_ = false;     // the input's start was looked at for a byte-order mark
  ContentHash hash_;             // of every byte read from fd_
  std::string error_;            // set once next() fails
};

}  // namespace tool
