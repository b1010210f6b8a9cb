#include "tool/files/OutputTarget.h"

#include <cerrno>
#include <cstring>

#include "tool/files/FileStatus.h"
#include "tool/files/Paths.h"
#include "tool/files/PortableFileName.h"
#include "tool/process/RunningProgram.h"

namespace tool {

namespace {

using Verdict = OutputTarget::Verdict;

std::string folderOf(const std::string& file) {
  const size_t start = Paths::nameStart(file);
  return start == 0 ? "." : file.substr(0, start);
}

// A file that does not exist yet: its folder must exist and take new files.
Verdict checkNewFile(const std::string& path, std::string* error) {
  FileStatus folder;
  const std::string where = folderOf(path);
  if (!FileStatus::of(where, true, &folder)) {
    *error = path + ": cannot create: " + std::strerror(errno);
    return Verdict::unwritable;
  }
  if (!folder.folder) {
    *error = path + ": cannot create: " + where + " is not a folder";
    return Verdict::unwritable;
  }
  if (!Paths::writable(where)) {
    *error = path + ": cannot create a file in its folder: " + std::strerror(errno);
    return Verdict::unwritable;
  }
  return Verdict::writable;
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
Verdict checkExistingFile(const std::string& path, const std::string& file,
                          const FileStatus& status, std::string* error) {
  if (status.links > 1) {
    *error = path + ": has " + std::to_string(status.links) +
             " hard links, which replacing it would break (the other names would keep the old "
             "bytes); nothing was written: write to another file and copy it over";
    return Verdict::refused;
  }
  if (!Paths::writable(file)) {
    *error = path + ": cannot write: " + std::strerror(errno);
    return Verdict::unwritable;
  }
  if (!Paths::writable(folderOf(file))) {
    *error =
        path + ": cannot replace it: its folder does not take new files: " + std::strerror(errno);
    return Verdict::unwritable;
  }
  if (!replaceableInFolder(status, folderOf(file))) {
    *error = path +
             ": cannot replace it: it is another user's file in a sticky folder (mode 1777, "
             "such as /tmp), where only its owner may replace it: " +
             std::strerror(EPERM);
    return Verdict::unwritable;
  }
  return Verdict::writable;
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

Verdict OutputTarget::check(const std::string& path, std::string* file, std::string* error) {
#if defined(_WIN32)
  // Windows opens its device for such a name in any folder (NUL, CON, COM1.png).
  if (PortableFileName::deviceName(std::string_view(path).substr(Paths::nameStart(path)))) {
    *error = path +
             ": is the name of a Windows device, not a regular file; nothing was written (-o - "
             "writes to standard output)";
    return Verdict::refused;
  }
#endif
  FileStatus status;
  if (!FileStatus::of(path, false, &status)) {
    if (errno != ENOENT) {
      *error = path + ": cannot write: " + std::strerror(errno);
      return Verdict::unwritable;
    }
    *file = path;
    return checkNewFile(path, error);
  }
  *file = path;
  if (status.link) {
    // The file the link names is the one to write; the link stays.
    *file = Paths::resolved(path);
    if (file->empty() || !FileStatus::of(*file, false, &status)) {
      *error = path + ": " + brokenLink(errno) + "; nothing was written";
      return Verdict::refused;
    }
  }
  if (!status.regular) {
    *error = path + ": is " + FileStatus::kindOf(*file) +
             ", not a regular file; nothing was written (-o - writes to standard output)";
    return Verdict::refused;
  }
  return checkExistingFile(path, *file, status, error);
}

}  // namespace tool
