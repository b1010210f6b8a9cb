/*
 * Carries out each step on an output file either through the folder's descriptor or, when fd_ is
 * -1, by a path joined from the folder's name and the file's. open() is the only way to get a
 * folder, and it returns one only after the folder was opened or, on Windows, found to be there.
 */
#include "tool/files/OutputFolder.h"

#include <unistd.h>

#include <cerrno>

#include "tool/files/FolderDescriptor.h"
#include "tool/files/Paths.h"
#include "tool/files/PendingFiles.h"

namespace tool {

std::shared_ptr<const OutputFolder> OutputFolder::open(const std::string& path) {
  // The constructor is private, which std::make_shared could not call.
  std::shared_ptr<OutputFolder> folder(new OutputFolder());
  folder->path_ = path.empty() ? "." : path;
#if defined(_WIN32)
  // No descriptor: the folder must be there, and is named by its path.
  FileStatus status;
  if (!FileStatus::of(folder->path_, true, &status)) return nullptr;
  if (!status.folder) {
    errno = ENOTDIR;
    return nullptr;
  }
#else
  folder->fd_ = FolderDescriptor::open(folder->path_);
  if (folder->fd_ < 0) return nullptr;
#endif
  return folder;
}

OutputFolder::~OutputFolder() {
  if (fd_ >= 0) ::close(fd_);
}

// A name that now leads nowhere counts as moved; a held folder whose identity cannot be told does
// not.
bool OutputFolder::moved() const {
  // The folder held, against the one its name gives now.
  FileIdentity held;
  FileIdentity named;
  if (fd_ < 0 || !FileIdentity::of(fd_, &held)) return false;
  return !FileIdentity::of(path_, &named) || !(named == held);
}

std::string OutputFolder::pathOf(const std::string& name) const {
  // path_ is never empty, as open() turns "" into ".", so back() has a character to give. "out"
  // and "a.obj" join to "out/a.obj", while "/" gives "/a.obj" without a second slash.
  const char last = path_.back();
  return path_ + (last == '/' || last == '\\' ? "" : "/") + name;
}

int OutputFolder::createWatched(std::string* pattern, int* slot) const {
  if (fd_ < 0) {
    // The unique name is as long as the pattern and ends the path, so its tail is what goes back:
    // for "aXXXXXX" in "out" the path has 11 characters, the pattern 7, and the copy starts at 4.
    std::string path = pathOf(*pattern);
    const int fd = PendingFiles::createWatched(&path, slot);
    // The name made, in the pattern's own room: no allocation once the file is there.
    if (fd >= 0) pattern->assign(path, path.size() - pattern->size(), std::string::npos);
    return fd;
  }
  return PendingFiles::createWatchedIn(fd_, pattern, slot);
}

bool OutputFolder::remove(const std::string& name) const {
  return fd_ < 0 ? Paths::remove(pathOf(name)) : FolderDescriptor::remove(fd_, name);
}

Outcome<void> OutputFolder::replace(const std::string& from, const std::string& to) const {
  return fd_ < 0 ? Paths::replace(pathOf(from), pathOf(to))
                 : FolderDescriptor::replace(fd_, from, to);
}

bool OutputFolder::status(const std::string& name, bool follow, FileStatus* status) const {
  return fd_ < 0 ? FileStatus::of(pathOf(name), follow, status)
                 : FileStatus::in(fd_, name, follow, status);
}

bool OutputFolder::identity(const std::string& name, FileIdentity* identity) const {
  if (fd_ < 0) return FileIdentity::of(pathOf(name), identity);
  FileStatus status;
  // Not following links makes a link answer with its own inode rather than its target's.
  if (!FileStatus::in(fd_, name, false, &status)) return false;
  *identity = {status.device, status.inode};
  return true;
}

}  // namespace tool
