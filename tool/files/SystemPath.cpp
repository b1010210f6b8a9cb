#include "tool/files/SystemPath.h"

#include <unistd.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include "tool/process/Utf16.h"
#endif

namespace tool {

#if defined(_WIN32)
std::wstring SystemPath::full(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

std::wstring SystemPath::longForm(const std::string& path) {
  const std::wstring wide = Utf16::widened(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const std::wstring whole = full(wide);
  if (whole.empty()) return wide;
  if (whole.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + whole.substr(2);  // \\server\share
  return L"\\\\?\\" + whole;
}
#endif

int SystemPath::open(const std::string& path, int flags, int mode) {
#if defined(_WIN32)
  return ::_wopen(longForm(path).c_str(), flags, mode);
#else
  return ::open(path.c_str(), flags, mode);
#endif
}

bool SystemPath::stat(const std::string& path, struct stat* info) {
#if defined(_WIN32)
  // The C runtime's stat finds no folder by a long name that ends in a separator.
  std::wstring name = longForm(path);
  while (name.size() > 7 && name.back() == L'\\' && name[name.size() - 2] != L':') name.pop_back();
  struct _stat64 wide {};
  if (::_wstat64(name.c_str(), &wide) != 0) return false;
  *info = {};
  info->st_mode = static_cast<decltype(info->st_mode)>(wide.st_mode);
  info->st_nlink = static_cast<decltype(info->st_nlink)>(wide.st_nlink);
  info->st_size = static_cast<decltype(info->st_size)>(wide.st_size);
  info->st_mtime = static_cast<decltype(info->st_mtime)>(wide.st_mtime);
  return true;
#else
  return ::stat(path.c_str(), info) == 0;
#endif
}

bool SystemPath::access(const std::string& path, int mode) {
#if defined(_WIN32)
  return ::_waccess(longForm(path).c_str(), mode) == 0;
#else
  return ::access(path.c_str(), mode) == 0;
#endif
}

}  // namespace tool
