/*
 * Turns the system's stat record into a FileStatus. Each supported lookup, by descriptor, path or
 * name in an open folder, fills a zeroed record with one call and hands it to fill(), so they
 * agree on every field. When that call fails they return before fill(), leaving the caller's
 * status untouched. kindOf() reads the mode itself and answers in words.
 */
#include "tool/files/FileStatus.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "tool/files/SystemPath.h"

namespace tool {

namespace {

int64_t modificationTime(const struct stat& status) {
#if defined(_WIN32)
  return static_cast<int64_t>(status.st_mtime) * 1000000000;
#else
  // Cast before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give 2000000005.
  return static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
#endif
}

void fill(const struct stat& info, FileStatus* status) {
  const auto mode = info.st_mode;
  status->regular = S_ISREG(mode);
  status->folder = S_ISDIR(mode);
  status->stream = S_ISFIFO(mode);
  // Cleared for the Windows build, which has no later line setting it; the caller's status may be
  // a reused one.
  status->link = false;
#if !defined(_WIN32)
  status->stream = status->stream || S_ISSOCK(mode);
  status->link = S_ISLNK(mode);
  status->device = static_cast<uint64_t>(info.st_dev);
  status->inode = static_cast<uint64_t>(info.st_ino);
  status->owner = static_cast<uint32_t>(info.st_uid);
  status->group = static_cast<uint32_t>(info.st_gid);
#endif
  status->size = status->regular ? static_cast<uint64_t>(info.st_size) : 0;
  status->links = static_cast<uint64_t>(info.st_nlink);
  status->modified = modificationTime(info);
  // Drops the file type bits: mode 0100644 gives 0644.
  status->permissions = static_cast<uint32_t>(mode & 07777);
}

}  // namespace

bool FileStatus::of(int fd, FileStatus* status) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  fill(info, status);
  return true;
}

bool FileStatus::of(const std::string& path, bool follow, FileStatus* status) {
  struct stat info {};
#if defined(_WIN32)
  (void)follow;
  if (!SystemPath::stat(path, &info)) return false;
#else
  if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return false;
#endif
  fill(info, status);
  return true;
}

#if defined(_WIN32)
bool FileStatus::in(int, const std::string&, bool, FileStatus*) {
  errno = ENOSYS;
  return false;
}
#else
bool FileStatus::in(int folder, const std::string& name, bool follow, FileStatus* status) {
  struct stat info {};
  // An absolute `name` makes fstatat ignore `folder`.
  if (::fstatat(folder, name.c_str(), &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return false;
  fill(info, status);
  return true;
}
#endif

std::string FileStatus::kindOf(const std::string& path) {
  struct stat info {};
  // Every failed stat ends here, whatever its cause, so this answer does not prove that the name
  // is free.
  if (!SystemPath::stat(path, &info)) return "not a file";
  const auto mode = info.st_mode;
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
#if !defined(_WIN32)
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
#endif
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  return "not a regular file";
}

}  // namespace tool
