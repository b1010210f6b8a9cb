// Descriptors: the calls the tool makes on an open file's descriptor:
// opening an input, reading and writing past interruptions, going back to
// the start, the permissions and owner an output takes over, and putting
// it on the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tool/files/Failure.h"
#include "tool/files/FileStatus.h"

namespace tool {

class Descriptors {
 public:
  // Opens `path` for reading, in binary mode and not inherited by child
  // processes. The descriptor (the caller closes it), or a Failure of the
  // input (status 2): "PATH: cannot open: REASON".
  static Outcome<int> openForReading(const std::string& path);
  // Reads up to `size` bytes into `buffer`, retrying after interruptions and
  // short reads until `size` bytes or the end of the file. The bytes read,
  // or -1 with errno set on a read error.
  static int64_t readFully(int fd, void* buffer, size_t size);
  // Writes `size` bytes, retrying after interruptions and short writes.
  // False with errno set when the system refuses (disk full, file too large).
  static bool writeFully(int fd, const void* bytes, size_t size);
  // Moves the descriptor back to the file's start; false with errno set.
  static bool rewind(int fd);

  // Gives the file open at `fd` the permission bits `permissions` and, where
  // the user may, the owner and group of the file it replaces.
  static void takeOver(int fd, const FileStatus& replaced);
  static void setPermissions(int fd, uint32_t permissions);
  // The permission bits a new file gets (0666 less the umask).
  static uint32_t newFilePermissions();
  // Writes what the system holds of the file at `fd` to the disk; false
  // with errno set when the disk refuses.
  static bool flushToDisk(int fd);
  // Asks the system to start writing bytes [offset, offset + size) of the
  // file at `fd` to the disk now, without waiting for them, so that a
  // flushToDisk() later has less left to wait for. Where the system offers
  // no such request it does nothing; it never fails (flushToDisk tells).
  static void startWritingToDisk(int fd, uint64_t offset, uint64_t size);
};

}  // namespace tool
