// FileLock: an exclusive advisory lock (flock) on the file an output
// replaces, so that two runs writing one file take turns.
#pragma once

#include <string>

#include "tool/files/FileStatus.h"

namespace tool {

class FileLock {
 public:
  // Holds an exclusive advisory lock on the existing file at `path` until
  // unlock(), trying again for up to `waitMilliseconds` while another
  // process holds one; `*held` is what fstat tells of the file. The file is
  // opened without blocking (a FIFO put in its place waits for no writer)
  // and only a regular file is locked: anything else gives true with
  // `*lock` -1 and `*held` telling what it is. False with errno set when it
  // cannot be opened or told, EWOULDBLOCK when the other lock is still held
  // after the wait. On Windows, which refuses to replace a file that is
  // open, nothing is held and `*held` is its stat.
  static bool lock(const std::string& path, int waitMilliseconds, FileStatus* held, int* lock);
  // Lets go of the lock of lock() (`lock` -1: none is held).
  static void unlock(int lock);
};

}  // namespace tool
