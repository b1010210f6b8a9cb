/*
 * Wraps the system's calls on a file descriptor so that callers need not deal with interruptions,
 * partial transfers or platform differences. No state is kept and no descriptor is closed here.
 * AtomicOutput settles permissions and owner first, then calls flushToDisk, then closes, so the
 * flush comes after the last change to the file.
 */
#include "tool/files/Descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <cerrno>
#include <cstring>

#include "tool/files/SystemPath.h"

namespace tool {

Outcome<int> Descriptors::openForReading(const std::string& path) {
  const int fd = SystemPath::open(path, SystemPath::readFlags);
  if (fd < 0) return Failure::ofInput(path + ": cannot open: " + std::strerror(errno));
  return fd;
}

int64_t Descriptors::readFully(int fd, void* buffer, size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  size_t done = 0;
  // A short read only moves `done` on: for 10 bytes arriving as 4 and then 6, the second call asks
  // for 6 at offset 4. Only a read of 0, the end of the file, stops early.
  while (done < size) {
    const auto got = ::read(fd, bytes + done, static_cast<unsigned>(size - done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool Descriptors::writeFully(int fd, const void* bytes, size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const auto put = ::write(fd, at, static_cast<unsigned>(size));
    if (put < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so one is supplied for the caller's message;
    // looping on it instead might never end.
    if (put == 0) errno = EIO;
    if (put <= 0) return false;
    at += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool Descriptors::rewind(int fd) {
  return ::lseek(fd, 0, SEEK_SET) == 0;
}

void Descriptors::takeOver(int fd, const FileStatus& replaced) {
  setPermissions(fd, replaced.permissions);
#if !defined(_WIN32)
  // The replaced file's owner and group where the user may give them
  // (root may; others keep their own user but may keep a group of theirs).
  if (::fchown(fd, replaced.owner, replaced.group) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), replaced.group);
  }
  // Set again: changing the owner clears the set-user-id and set-group-id bits.
  setPermissions(fd, replaced.permissions);
#else
  (void)fd;
#endif
}

void Descriptors::setPermissions(int fd, uint32_t permissions) {
#if defined(_WIN32)
  (void)fd;
  (void)permissions;
#else
  (void)::fchmod(fd, static_cast<mode_t>(permissions));
#endif
}

uint32_t Descriptors::newFilePermissions() {
#if defined(_WIN32)
  return 0666;
#else
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~static_cast<uint32_t>(mask);
#endif
}

bool Descriptors::flushToDisk(int fd) {
#if defined(_WIN32)
  return _commit(fd) == 0;
#else
  // EINVAL and EROFS mean that this kind of file cannot be synced, not that data was lost, so they
  // count as success.
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
#endif
}

void Descriptors::startWritingToDisk(int fd, uint64_t offset, uint64_t size) {
#if defined(__linux__)
  ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(size),
                    SYNC_FILE_RANGE_WRITE);
#else
  static_cast<void>(fd);
  static_cast<void>(offset);
  static_cast<void>(size);
#endif
}

}  // namespace tool
