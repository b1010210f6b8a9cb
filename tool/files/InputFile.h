// InputFile: the mesh file the tool reads, opened once and read through
// that one descriptor.
//
// A file is told by its first bytes and then read whole; an OBJ file is
// read again when it is written. Reopening it by name could meet another
// file (one renamed over it meanwhile), and a pipe cannot be read twice at
// all, so every read goes through the descriptor opened here. A regular
// file can be rewound and read again; a pipe, a FIFO or a socket (and
// standard input when it is one of them) is a stream, read once, whose
// bytes the reader keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tool/files/FileStatus.h"
#include "tool/files/ProgressCallback.h"

namespace tool {

class InputFile {
 public:
  // The name that stands for standard input on the command line.
  static constexpr const char* standardInputName = "-";

  // Opens `path` for reading ("-": standard input, which is not closed).
  // Null with `*error` set ("PATH: cannot open: REASON") when it cannot be.
  static std::shared_ptr<InputFile> open(const std::string& path, std::string* error);
  ~InputFile();

  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The file as messages name it: the path, or "standard input".
  const std::string& name() const { return name_; }
  int fd() const { return fd_; }
  // What fstat told when the file was opened.
  const FileStatus& status() const { return status_; }
  // Whether rewind() gives the same file's bytes again (a regular file).
  bool rereadable() const { return status_.regular; }
  // Whether this is standard input.
  bool standardInput() const { return standardInput_; }

  // Back to the file's start; false with `*error` set when the system
  // refuses (always for a stream).
  bool rewind(std::string* error) const;
  // Appends everything from the current position to the end to `*bytes`,
  // calling `progress` now and then. False with `*error` set
  // ("NAME: cannot read: REASON") on a read error.
  bool readRest(std::string* bytes, std::string* error, const ProgressCallback& progress) const;

 private:
  InputFile() = default;

  std::string name_;            // for messages
  int fd_ = -1;                 // open for reading; owned unless standardInput_
  bool standardInput_ = false;  // fd_ is standard input
  FileStatus status_;           // as opened
};

}  // namespace tool
