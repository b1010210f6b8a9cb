// FileSystem: the tool's dealings with the operating system's files, in one
// place.
//
// The tool runs on Linux and on Windows (cross-built, and run under wine in
// the tests). Everything that differs between the two, or that every reader
// and writer would otherwise spell out again (opening without handing the
// descriptor to children, reading past EINTR, a file's identity, the
// running program's folder, peak memory), lives here, so that the rest of
// the tool holds no platform test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tool {

class FileSystem {
 public:
  // What fstat tells of an open file.
  struct Status {
    bool regular = false;  // a regular file (not a folder, device, pipe or socket)
    bool folder = false;   // a folder
    uint64_t size = 0;     // bytes, for a regular file; 0 otherwise
    int64_t modified = 0;  // modification time in nanoseconds (whole seconds on Windows)
  };

  // Opens `path` for reading, in binary mode and not inherited by child
  // processes. The descriptor (the caller closes it), or -1 with `*error`
  // set to "PATH: cannot open: REASON".
  static int openForReading(const std::string& path, std::string* error);
  // Status of the open descriptor `fd`; false when fstat fails.
  static bool status(int fd, Status* status);
  // Reads up to `size` bytes into `buffer`, retrying after interruptions and
  // short reads until `size` bytes or the end of the file. The bytes read,
  // or -1 with errno set on a read error.
  static int64_t readFully(int fd, void* buffer, size_t size);

  // Whether `a` and `b` name one existing file (by its identity, not its
  // name: links and different spellings of a path count as the same).
  static bool sameFile(const std::string& a, const std::string& b);
  // The size of the file at `path` in bytes; 0 when it cannot be told.
  static uint64_t sizeOf(const std::string& path);
  // Whether the file at `path` exists and may be read.
  static bool readable(const std::string& path);
  // The folder of the running program ("." when it cannot be told);
  // `argv0` is the fallback where the system does not name the program.
  static std::string programFolder(const char* argv0);
  // The final component of `path` starts after the returned offset (0 when
  // `path` has no folder part): after the last '/' (or '\\' on Windows).
  static size_t nameStart(const std::string& path);
  // Renames `from` onto `to`, replacing an existing `to`. False with
  // `*error` set to the system's reason.
  static bool replace(const std::string& from, const std::string& to, std::string* error);

  // Whether standard error is a terminal.
  static bool standardErrorIsTerminal();
  // The most memory the process has held so far, in megabytes (0 where unknown).
  static double peakMegabytes();
};

}  // namespace tool
