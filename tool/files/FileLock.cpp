#include "tool/files/FileLock.h"

#include <fcntl.h>
#include <unistd.h>
#if !defined(_WIN32)
#include <sys/file.h>
#endif

#include <cerrno>
#include <chrono>
#include <thread>

#include "tool/files/SystemPath.h"

namespace tool {

namespace {

#if !defined(_WIN32)
// Closes `fd` after a failure, keeping the failure's errno.
bool closedAfterFailure(int fd) {
  const int reason = errno;
  ::close(fd);
  errno = reason;
  return false;
}
#endif

}  // namespace

bool FileLock::lock(const std::string& path, int waitMilliseconds, FileStatus* held, int* lock) {
  *lock = -1;
#if defined(_WIN32)
  static_cast<void>(waitMilliseconds);
  return FileStatus::of(path, true, held);
#else
  // Opened without blocking, and told before anything waits on it.
  const int fd = ::open(path.c_str(), SystemPath::readFlags | O_NONBLOCK);
  if (fd < 0) return false;
  if (!FileStatus::of(fd, held)) return closedAfterFailure(fd);
  if (!held->regular) {
    ::close(fd);
    return true;
  }
  // Tried again now and then while another holds it, up to the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 &&
         (errno == EINTR || (errno == EWOULDBLOCK && std::chrono::steady_clock::now() < until))) {
    if (errno == EWOULDBLOCK) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (locked != 0) return closedAfterFailure(fd);
  *lock = fd;
  return true;
#endif
}

void FileLock::unlock(int lock) {
  if (lock >= 0) ::close(lock);
}

}  // namespace tool
