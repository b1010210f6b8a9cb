// Paths: the calls the tool makes on file names: their parts and letter
// case, whether a file is there and may be read or written, and making,
// removing and renaming files and folders by name. Windows' long and
// UTF-8 names are taken as SystemPath takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tool/files/Failure.h"

namespace tool {

class Paths {
 public:
  // The final component of `path` starts after the returned offset (0 when
  // `path` has no folder part): after the last '/' (or '\\' on Windows).
  static size_t nameStart(const std::string& path);
  // The longest file name the folder `folder` ("" for the working folder)
  // takes, in bytes.
  static size_t nameLimit(const std::string& folder);
  // Whether the system's file names ignore letter case (Windows: "A.obj"
  // and "a.obj" are one file).
  static bool namesIgnoreCase();
  // `name` (UTF-8) in one letter case, as a file system that ignores case
  // compares names: on Windows the system's own upper-casing of each UTF-16
  // unit (CharUpperBuffW: "ä" and "Ä" alike, as NTFS takes them);
  // elsewhere the ASCII letters alone.
  static std::string caseFolded(const std::string& name);

  // The size of the file at `path` in bytes; 0 when it cannot be told.
  static uint64_t sizeOf(const std::string& path);
  // Whether the file at `path` exists and may be read.
  static bool readable(const std::string& path);
  // Whether the user may write the file or folder at `path`; false with
  // errno set otherwise.
  static bool writable(const std::string& path);
  // The file that the symbolic link at `path` finally names, as an absolute
  // path; empty with errno set when it cannot be resolved (a dangling link).
  static std::string resolved(const std::string& path);

  // Makes the folder at `path` and every missing folder above it (an
  // existing folder is fine). A Failure of the run (status 1) whose message
  // is the system's reason alone when one cannot be made or a file is in
  // the way: the caller names the folder.
  static Outcome<void> makeFolders(const std::string& path);
  // Removes the file at `path`; false with errno set when it cannot be.
  static bool remove(const std::string& path);
  // Renames `from` onto `to`, replacing an existing `to`. A Failure of the
  // run (status 1) whose message is the system's reason alone: the caller
  // names the file.
  static Outcome<void> replace(const std::string& from, const std::string& to);
};

}  // namespace tool
