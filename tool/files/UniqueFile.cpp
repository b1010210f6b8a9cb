#include "tool/files/UniqueFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tool/files/SystemPath.h"

namespace tool {

namespace {

// mkstemp's work: the last six characters of `*pattern` become letters and
// digits (from `seed` and a count of the calls) until `create` of that name
// makes a new file; its descriptor, `*pattern` the name, or -1 with errno set.
template <typename Create>
int createWithUniqueName(std::string* pattern, uint64_t seed, Create create) {
  static const char characters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<uint64_t> calls{0};
  uint64_t state = seed ^ (calls++ << 48);
  const size_t first = pattern->size() - 6;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = *pattern;
    for (size_t at = first; at < name.size(); ++at) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      name[at] = characters[(state >> 33) % (sizeof characters - 1)];
    }
    const int fd = create(name);
    if (fd >= 0) {
      *pattern = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

#if defined(_WIN32)
// mkstemp's work with the wide call on the long path: the six X's become
// letters and digits until a file of that name can be made.
int UniqueFile::create(std::string* pattern) {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const uint64_t seed =
      static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32);
  return createWithUniqueName(pattern, seed, [](const std::string& name) {
    return SystemPath::open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
  });
}

int UniqueFile::createIn(int, std::string*) {
  errno = ENOSYS;
  return -1;
}
#else
int UniqueFile::create(std::string* pattern) {
  std::vector<char> name(pattern->begin(), pattern->end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd >= 0) pattern->assign(name.data());
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

int UniqueFile::createIn(int folder, std::string* pattern) {
  const uint64_t seed =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<uint64_t>(::getpid()) << 32);
  return createWithUniqueName(pattern, seed, [folder](const std::string& name) {
    return ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  });
}
#endif

}  // namespace tool
