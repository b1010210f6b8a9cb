#include "tool/files/OutputTarget.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "tool/files/FileStatus.h"
#include "tool/files/Paths.h"
#include "tool/files/PortableFileName.h"
#include "tool/process/RunningProgram.h"

namespace tool {

namespace {

std::string folderOf(const std::string& file) {
  const size_t start = Paths::nameStart(file);
  return start == 0 ? "." : file.substr(0, start);
}

// A file that does not exist yet: its folder must exist and take new files.
Outcome<void> checkNewFile(const std::string& path) {
  FileStatus folder;
  const std::string where = folderOf(path);
  if (!FileStatus::of(where, true, &folder)) {
    return Failure::ofRun(path + ": cannot create: " + std::strerror(errno));
  }
  if (!folder.folder) {
    return Failure::ofRun(path + ": cannot create: " + where + " is not a folder");
  }
  if (!Paths::writable(where)) {
    return Failure::ofRun(path + ": cannot create a file in its folder: " + std::strerror(errno));
  }
  return {};
}

// In a sticky folder only the file's owner, the folder's owner or root may
// rename a file over it; anyone else's rename fails with EPERM at the end.
bool replaceableInFolder(const FileStatus& file, const std::string& folder) {
  constexpr uint32_t sticky = 01000;
  FileStatus status;
  if (!FileStatus::of(folder, true, &status) || (status.permissions & sticky) == 0) return true;
  const uint32_t user = RunningProgram::userId();
  return user == 0 || file.owner == user || status.owner == user;
}

// An existing regular file, replaced by a new one beside it.
Outcome<void> checkExistingFile(const std::string& path, const std::string& file,
                                const FileStatus& status) {
  if (status.links > 1) {
    return Failure::ofInput(
        path + ": has " + std::to_string(status.links) +
        " hard links, which replacing it would break (the other names would keep the old "
        "bytes); nothing was written: write to another file and copy it over");
  }
  if (!Paths::writable(file)) {
    return Failure::ofRun(path + ": cannot write: " + std::strerror(errno));
  }
  if (!Paths::writable(folderOf(file))) {
    return Failure::ofRun(
        path + ": cannot replace it: its folder does not take new files: " + std::strerror(errno));
  }
  if (!replaceableInFolder(status, folderOf(file))) {
    return Failure::ofRun(
        path +
        ": cannot replace it: it is another user's file in a sticky folder (mode 1777, "
        "such as /tmp), where only its owner may replace it: " +
        std::strerror(EPERM));
  }
  return {};
}

// What is wrong with a symbolic link that resolving failed on with `failure` (errno).
std::string brokenLink(int failure) {
  if (failure == ELOOP) {
    return "is a symbolic link in a loop (following it leads back to a link already passed)";
  }
  if (failure == ENOENT || failure == 0) return "is a symbolic link to a file that does not exist";
  return std::string("is a symbolic link that cannot be followed: ") + std::strerror(failure);
}

}  // namespace

Outcome<std::string> OutputTarget::check(const std::string& path) {
#if defined(_WIN32)
  // Windows opens its device for such a name in any folder (NUL, CON, COM1.png).
  if (PortableFileName::deviceName(std::string_view(path).substr(Paths::nameStart(path)))) {
    return Failure::ofInput(
        path +
        ": is the name of a Windows device, not a regular file; nothing was written (-o - "
        "writes to standard output)");
  }
#endif
  FileStatus status;
  if (!FileStatus::of(path, false, &status)) {
    if (errno != ENOENT) {
      return Failure::ofRun(path + ": cannot write: " + std::strerror(errno));
    }
    Outcome<void> creatable = checkNewFile(path);
    if (!creatable) return std::move(creatable).failure();
    return path;
  }
  std::string file = path;
  if (status.link) {
    // The file the link names is the one to write; the link stays.
    file = Paths::resolved(path);
    if (file.empty() || !FileStatus::of(file, false, &status)) {
      return Failure::ofInput(path + ": " + brokenLink(errno) + "; nothing was written");
    }
  }
  if (!status.regular) {
    return Failure::ofInput(
        path + ": is " + FileStatus::kindOf(file) +
        ", not a regular file; nothing was written (-o - writes to standard output)");
  }
  Outcome<void> replaceable = checkExistingFile(path, file, status);
  if (!replaceable) return std::move(replaceable).failure();
  return file;
}

}  // namespace tool
