/*
 * Opens a folder and then removes or renames names relative to its descriptor, so the folder's own
 * path is looked up only in open(). On failure open() and remove() leave the reason in errno,
 * while replace() puts it in the message of its Failure.
 */
#include "tool/files/FolderDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tool {

#if defined(_WIN32)
int FolderDescriptor::open(const std::string&) {
  errno = ENOSYS;
  return -1;
}

bool FolderDescriptor::remove(int, const std::string&) {
  errno = ENOSYS;
  return false;
}

Outcome<void> FolderDescriptor::replace(int, const std::string&, const std::string&) {
  return Failure::ofRun(std::strerror(ENOSYS));
}
#else
int FolderDescriptor::open(const std::string& path) {
#if defined(O_PATH)
  // A path descriptor names the folder without the right to list it.
  return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  // O_RDONLY, unlike O_PATH, needs the right to read the folder.
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

bool FolderDescriptor::remove(int folder, const std::string& name) {
  // With flags 0 unlinkat refuses a folder, and takes away a symbolic link itself rather than its
  // target.
  return ::unlinkat(folder, name.c_str(), 0) == 0;
}

Outcome<void> FolderDescriptor::replace(int folder, const std::string& from,
                                        const std::string& to) {
  if (::renameat(folder, from.c_str(), folder, to.c_str()) == 0) return {};
  return Failure::ofRun(std::strerror(errno));
}
#endif

}  // namespace tool
