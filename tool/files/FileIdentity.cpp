/*
 * Tells whether two names or descriptors lead to the same file, by a pair of numbers from the
 * system instead of by comparing paths. Windows uses the volume's serial number and the file's
 * index, other systems the device and inode. Each lookup returns false and leaves `*identity`
 * untouched when the system cannot tell.
 */
#include "tool/files/FileIdentity.h"

#include <sys/stat.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include "tool/files/SystemPath.h"
#endif

namespace tool {

#if defined(_WIN32)
namespace {

// Windows' stat has no inode numbers; a file is known by its volume and index.
bool fileInformation(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  // Access 0 asks only for information, so no right to read the contents is needed. Sharing
  // everything allows for programs that have the file open, and the backup flag lets folders be
  // opened too.
  const HANDLE file = CreateFileW(SystemPath::longForm(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, info) != 0;
  CloseHandle(file);
  return known;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  // The two 32-bit halves make one index: high 1 and low 2 give 0x100000002. The cast comes before
  // the shift, which would otherwise overflow 32 bits.
  return {info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

bool FileIdentity::of(const std::string& path, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!fileInformation(path, &info)) return false;
  *identity = identityOf(info);
  return true;
}

bool FileIdentity::of(int fd, FileIdentity* identity) {
  // The handle still belongs to `fd`, so it is not closed here.
  const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info{};
  if (file == INVALID_HANDLE_VALUE || GetFileInformationByHandle(file, &info) == 0) return false;
  *identity = identityOf(info);
  return true;
}
#else
bool FileIdentity::of(const std::string& path, FileIdentity* identity) {
  struct stat info {};
  // stat follows symbolic links, so a link has the identity of the file it leads to.
  if (::stat(path.c_str(), &info) != 0) return false;
  *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
}

bool FileIdentity::of(int fd, FileIdentity* identity) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
}
#endif

}  // namespace tool
