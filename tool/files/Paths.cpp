#include "tool/files/Paths.h"

#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tool/process/Utf16.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tool/files/SystemPath.h"

namespace tool {

size_t Paths::nameStart(const std::string& path) {
#if defined(_WIN32)
  const size_t slash = path.find_last_of("/\\");
#else
  const size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? 0 : slash + 1;
}

size_t Paths::nameLimit(const std::string& folder) {
#if defined(_WIN32)
  (void)folder;
  return 255;
#else
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : 255;
#endif
}

bool Paths::namesIgnoreCase() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

std::string Paths::caseFolded(const std::string& name) {
#if defined(_WIN32)
  std::wstring wide = Utf16::widened(name);
  if (!wide.empty()) CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
  return Utf16::narrowed(wide);
#else
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
#endif
}

uint64_t Paths::sizeOf(const std::string& path) {
  struct stat info {};
  return SystemPath::stat(path, &info) ? static_cast<uint64_t>(info.st_size) : 0;
}

bool Paths::readable(const std::string& path) {
  return SystemPath::access(path, R_OK);
}

bool Paths::writable(const std::string& path) {
  return SystemPath::access(path, W_OK);
}

std::string Paths::resolved(const std::string& path) {
#if defined(_WIN32)
  return Utf16::narrowed(SystemPath::full(Utf16::widened(path)));
#else
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string result(real);
  std::free(real);
  return result;
#endif
}

Outcome<void> Paths::makeFolders(const std::string& path) {
  std::error_code failure;
#if defined(_WIN32)
  // std::filesystem calls the wide functions on the path as given, which
  // stop at MAX_PATH: it gets the long form.
  std::filesystem::create_directories(std::filesystem::path(SystemPath::longForm(path)), failure);
#else
  std::filesystem::create_directories(path, failure);
#endif
  if (!failure) return {};
  return Failure::ofRun(failure.message());
}

bool Paths::remove(const std::string& path) {
#if defined(_WIN32)
  return ::_wunlink(SystemPath::longForm(path).c_str()) == 0;
#else
  return ::unlink(path.c_str()) == 0;
#endif
}

Outcome<void> Paths::replace(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  // Windows' rename refuses an existing target; MoveFileEx replaces it.
  if (MoveFileExW(SystemPath::longForm(from).c_str(), SystemPath::longForm(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING) != 0) {
    return {};
  }
  return Failure::ofRun("Windows error " + std::to_string(GetLastError()));
#else
  if (std::rename(from.c_str(), to.c_str()) == 0) return {};
  return Failure::ofRun(std::strerror(errno));
#endif
}

}  // namespace tool
