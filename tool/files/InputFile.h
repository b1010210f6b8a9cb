// InputFile: the mesh file the tool reads, opened once by a Disk and read
// through that one opening.
//
// A file is told by its first bytes and then read whole; an OBJ file is
// read again when it is written. Reopening it by name could meet another
// file (one renamed over it meanwhile), and a pipe cannot be read twice at
// all, so every read goes through the opening. A regular file can be
// rewound and read again; a pipe, a FIFO or a socket (and standard input
// when it is one of them) is a stream, read once, whose bytes the reader
// keeps. Where the bytes come from (a descriptor of the system's disk, or
// bytes in memory for a test) is the Disk's; an input is used from one
// thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tool/files/ByteSource.h"
#include "tool/files/Failure.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/FileStatus.h"
#include "tool/files/ProgressCallback.h"

namespace tool {

class InputFile {
 public:
  // The name that stands for standard input on the command line.
  static constexpr const char* standardInputName = "-";

  virtual ~InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The file as messages name it: the path, or "standard input".
  const std::string& name() const { return name_; }
  // What the system told when the file was opened.
  const FileStatus& status() const { return status_; }
  // Which file was opened; empty when the system cannot tell.
  const std::optional<FileIdentity>& identity() const { return identity_; }
  // Whether rewind() gives the same file's bytes again (a regular file).
  bool rereadable() const { return status_.regular; }
  // Whether this is standard input.
  bool standardInput() const { return standardInput_; }

  // The input's bytes from the current position on; the same source for
  // the input's life, its failures the system's reason alone.
  virtual ByteSource& bytes() = 0;
  // What the system tells of the file now, to see whether it changed since
  // it was opened; a failure whose message is the system's reason alone.
  virtual Outcome<FileStatus> statusNow() const = 0;

  // Back to the file's start. A failure of the input ("NAME: cannot read it
  // again: REASON") when the system refuses, always for a stream.
  Outcome<void> rewind();
  // Appends everything from the current position to the end to `*bytes`,
  // calling `progress` now and then. A failure of the input ("NAME: cannot
  // read: REASON") on a read error; what was read stays in `*bytes`.
  Outcome<void> readRest(std::string* bytes, const ProgressCallback& progress);

 protected:
  InputFile(std::string name, const FileStatus& status, std::optional<FileIdentity> identity,
            bool standardInput);
  // Moves bytes() back to the start of a rereadable file; a failure whose
  // message is the system's reason alone.
  virtual Outcome<void> rewindBytes() = 0;

 private:
  std::string name_;                      // for messages
  FileStatus status_;                     // as opened
  std::optional<FileIdentity> identity_;  // as opened; empty: not told
  bool standardInput_ = false;            // opened as "-"
};

}  // namespace tool
