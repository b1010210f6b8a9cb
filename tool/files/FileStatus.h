// FileStatus: what the system tells of a file (fstat, stat, lstat or
// fstatat), the same on Linux and on Windows. Where Windows lacks a notion
// (symbolic links as POSIX has them, owners, inodes) it answers as for a
// plain file.
#pragma once

#include <cstdint>
#include <string>

namespace tool {

struct FileStatus {
  bool regular = false;      // a regular file (not a folder, device, pipe or socket)
  bool folder = false;       // a folder
  bool stream = false;       // a pipe, FIFO or socket: read once, never again
  bool link = false;         // a symbolic link (only when asked not to follow links)
  uint64_t size = 0;         // bytes, for a regular file; 0 otherwise
  uint64_t links = 1;        // hard links to the file
  int64_t modified = 0;      // modification time in nanoseconds (whole seconds on Windows)
  uint64_t device = 0;       // with `inode`, the file's identity (0 on Windows)
  uint64_t inode = 0;        // see `device`
  uint32_t owner = 0;        // user id (0 on Windows)
  uint32_t group = 0;        // group id (0 on Windows)
  uint32_t permissions = 0;  // the mode's permission bits (07777)

  // Status of the open descriptor `fd`; false when fstat fails.
  static bool of(int fd, FileStatus* status);
  // Status of the file at `path`, through symbolic links when `follow`.
  // False with errno set when there is no such file or it cannot be told.
  static bool of(const std::string& path, bool follow, FileStatus* status);
  // Status of `name` in the folder open at `folder` (FolderDescriptor),
  // as of(path); POSIX only: on Windows it fails with ENOSYS.
  static bool in(int folder, const std::string& name, bool follow, FileStatus* status);
  // A short name of what a file that is not regular is ("a folder", "a
  // character device", "a FIFO", ...), for messages.
  static std::string kindOf(const std::string& path);
};

}  // namespace tool
