#include "tool/process/RunningProgram.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "tool/process/Utf16.h"
#else
#include <unistd.h>

#include <climits>
#endif

namespace tool {

namespace {

#if defined(_WIN32)
// `path` without the \\?\ prefix of the long form, as messages and the
// narrow calls take it (\\?\UNC\server\share: \\server\share).
std::wstring withoutLongPrefix(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}
#endif

// The running program's path as the system names it; empty when it does not.
std::string programPath() {
#if defined(_WIN32)
  // The name may be longer than MAX_PATH: the buffer grows until it holds it.
  std::wstring buffer(MAX_PATH, L'\0');
  while (buffer.size() <= 65536) {
    const DWORD length = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (length == 0) break;
    if (length < buffer.size()) return Utf16::narrowed(withoutLongPrefix(buffer.substr(0, length)));
    buffer.resize(buffer.size() * 2);
  }
#else
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0) return std::string(buffer, static_cast<size_t>(length));
#endif
  return {};
}

}  // namespace

uint32_t RunningProgram::userId() {
#if defined(_WIN32)
  return 0;
#else
  return static_cast<uint32_t>(::geteuid());
#endif
}

std::string RunningProgram::path(const char* argv0) {
  std::string self = programPath();
  if (self.empty() && argv0 != nullptr) self = argv0;
  return self;
}

}  // namespace tool
