#include "tool/files/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Whether a sanitizer's allocator stands in for glibc's (GCC and clang spell it apart).
#if defined(__SANITIZE_ADDRESS__)
#define AUTOPARTS_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define AUTOPARTS_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace tool {

namespace {

#if defined(_WIN32)
// Windows' C runtime spells close-on-exec "not inherited", and opens files
// in text mode (CR LF turned into LF) unless told binary.
constexpr int readFlags = O_RDONLY | _O_NOINHERIT | _O_BINARY;

// A narrow path (UTF-8, as the tool holds every text) as a wide one.
std::wstring widened(const std::string& text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
  }
  return wide;
}

// A wide path back in UTF-8.
std::string narrowed(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], size,
                        nullptr, nullptr);
  }
  return text;
}

// The console's output code page before the tool set UTF-8; 0 while unset.
std::atomic<UINT> consoleCodePageBefore{0};

void restoreConsoleCodePage() {
  const UINT before = consoleCodePageBefore.exchange(0);
  if (before != 0) SetConsoleOutputCP(before);
}

// Ctrl+C, Ctrl+Break or the console closing end the process without its
// exit handlers: the code page goes back here, and the next handler (the
// system's) then ends the process as it would have.
BOOL WINAPI restoreConsoleCodePageOnControl(DWORD) {
  restoreConsoleCodePage();
  return FALSE;
}

// The absolute form of `path` (backslashes, no "." or ".."), of any length;
// empty when the system cannot tell it.
std::wstring fullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

// `path` as the wide file calls take it whatever its length: absolute, with
// the \\?\ prefix that lifts the 260-character limit (MAX_PATH) of the
// ANSI calls and of plain wide paths.
std::wstring longPath(const std::string& path) {
  const std::wstring wide = widened(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const std::wstring full = fullPath(wide);
  if (full.empty()) return wide;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
  return L"\\\\?\\" + full;
}

// Windows' stat has no inode numbers; a file is known by its volume and index.
bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
  const HANDLE file =
      CreateFileW(longPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(file, info) != 0;
  CloseHandle(file);
  return known;
}

FileSystem::Identity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
#else
constexpr int readFlags = O_RDONLY | O_CLOEXEC;
#endif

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

// The file calls on a path: on Windows the wide ones on its long form.
int openPath(const std::string& path, int flags, int mode = 0) {
#if defined(_WIN32)
  return ::_wopen(longPath(path).c_str(), flags, mode);
#else
  return ::open(path.c_str(), flags, mode);
#endif
}

bool statPath(const std::string& path, struct stat* info) {
#if defined(_WIN32)
  // The C runtime's stat finds no folder by a long name that ends in a separator.
  std::wstring name = longPath(path);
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

bool accessPath(const std::string& path, int mode) {
#if defined(_WIN32)
  return ::_waccess(longPath(path).c_str(), mode) == 0;
#else
  return ::access(path.c_str(), mode) == 0;
#endif
}

int64_t modificationTime(const struct stat& status) {
#if defined(_WIN32)
  return static_cast<int64_t>(status.st_mtime) * 1000000000;
#else
  return static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
#endif
}

void fill(const struct stat& info, FileSystem::Status* status) {
  const auto mode = info.st_mode;
  status->regular = S_ISREG(mode);
  status->folder = S_ISDIR(mode);
  status->stream = S_ISFIFO(mode);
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
  status->permissions = static_cast<uint32_t>(mode & 07777);
}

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
    if (length < buffer.size()) return narrowed(withoutLongPrefix(buffer.substr(0, length)));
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

int FileSystem::openForReading(const std::string& path, std::string* error) {
  const int fd = openPath(path, readFlags);
  if (fd < 0) *error = path + ": cannot open: " + std::strerror(errno);
  return fd;
}

bool FileSystem::status(int fd, Status* status) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  fill(info, status);
  return true;
}

bool FileSystem::status(const std::string& path, bool follow, Status* status) {
  struct stat info {};
#if defined(_WIN32)
  (void)follow;
  if (!statPath(path, &info)) return false;
#else
  if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return false;
#endif
  fill(info, status);
  return true;
}

std::string FileSystem::kindOf(const std::string& path) {
  struct stat info {};
  if (!statPath(path, &info)) return "not a file";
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

int64_t FileSystem::readFully(int fd, void* buffer, size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    const auto got = ::read(fd, bytes + done, static_cast<unsigned>(size - done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool FileSystem::writeFully(int fd, const void* bytes, size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const auto put = ::write(fd, at, static_cast<unsigned>(size));
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = EIO;
    if (put <= 0) return false;
    at += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool FileSystem::rewind(int fd) {
  return ::lseek(fd, 0, SEEK_SET) == 0;
}

void FileSystem::binaryStandardStreams() {
#if defined(_WIN32)
  _setmode(STDIN_FILENO, _O_BINARY);
  _setmode(STDOUT_FILENO, _O_BINARY);
#endif
}

bool FileSystem::identity(const std::string& path, Identity* identity) {
#if defined(_WIN32)
  BY_HANDLE_FILE_INFORMATION info{};
  if (!fileIdentity(path, &info)) return false;
  *identity = identityOf(info);
  return true;
#else
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
#endif
}

bool FileSystem::identity(int fd, Identity* identity) {
#if defined(_WIN32)
  const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  BY_HANDLE_FILE_INFORMATION info{};
  if (file == INVALID_HANDLE_VALUE || GetFileInformationByHandle(file, &info) == 0) return false;
  *identity = identityOf(info);
  return true;
#else
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
#endif
}

uint64_t FileSystem::sizeOf(const std::string& path) {
  struct stat info {};
  return statPath(path, &info) ? static_cast<uint64_t>(info.st_size) : 0;
}

bool FileSystem::readable(const std::string& path) {
  return accessPath(path, R_OK);
}

bool FileSystem::writable(const std::string& path) {
  return accessPath(path, W_OK);
}

std::string FileSystem::resolved(const std::string& path) {
#if defined(_WIN32)
  return narrowed(fullPath(widened(path)));
#else
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string result(real);
  std::free(real);
  return result;
#endif
}

std::string FileSystem::programFolder(const char* argv0) {
  std::string self = programPath();
  if (self.empty() && argv0 != nullptr) self = argv0;
  const size_t start = nameStart(self);
  return start == 0 ? "." : self.substr(0, start - 1);
}

std::string FileSystem::caseFolded(const std::string& name) {
#if defined(_WIN32)
  std::wstring wide = widened(name);
  if (!wide.empty()) CharUpperBuffW(&wide[0], static_cast<DWORD>(wide.size()));
  return narrowed(wide);
#else
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
#endif
}

bool FileSystem::namesIgnoreCase() {
#if defined(_WIN32)
  return true;
#else
  return false;
#endif
}

size_t FileSystem::nameStart(const std::string& path) {
#if defined(_WIN32)
  const size_t slash = path.find_last_of("/\\");
#else
  const size_t slash = path.rfind('/');
#endif
  return slash == std::string::npos ? 0 : slash + 1;
}

size_t FileSystem::nameLimit(const std::string& folder) {
#if defined(_WIN32)
  (void)folder;
  return 255;
#else
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : 255;
#endif
}

#if defined(_WIN32)
// mkstemp's work with the wide call on the long path: the six X's become
// letters and digits until a file of that name can be made.
int FileSystem::createUnique(std::string* pattern) {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const uint64_t seed =
      static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32);
  return createWithUniqueName(pattern, seed, [](const std::string& name) {
    return openPath(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
  });
}
#else
int FileSystem::createUnique(std::string* pattern) {
  std::vector<char> name(pattern->begin(), pattern->end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd >= 0) pattern->assign(name.data());
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}
#endif

bool FileSystem::makeFolders(const std::string& path, std::string* reason) {
  std::error_code failure;
#if defined(_WIN32)
  // std::filesystem calls the wide functions on the path as given, which
  // stop at MAX_PATH: it gets the long form.
  std::filesystem::create_directories(std::filesystem::path(longPath(path)), failure);
#else
  std::filesystem::create_directories(path, failure);
#endif
  if (!failure) return true;
  *reason = failure.message();
  return false;
}

bool FileSystem::remove(const std::string& path) {
#if defined(_WIN32)
  return ::_wunlink(longPath(path).c_str()) == 0;
#else
  return ::unlink(path.c_str()) == 0;
#endif
}

void FileSystem::takeOver(int fd, const Status& replaced) {
  setPermissions(fd, replaced.permissions);
#if !defined(_WIN32)
  // The replaced file's owner and group where the user may give them
  // (root may; others keep their own user but may keep a group of theirs).
  if (::fchown(fd, replaced.owner, replaced.group) != 0) {
    (void)::fchown(fd, static_cast<uid_t>(-1), replaced.group);
  }
  // Set again: changing the owner clears the set-user-id and set-group-id bits.
  setPermissions(fd, replaced.permissions);
#else
  (void)fd;
#endif
}

void FileSystem::setPermissions(int fd, uint32_t permissions) {
#if defined(_WIN32)
  (void)fd;
  (void)permissions;
#else
  (void)::fchmod(fd, static_cast<mode_t>(permissions));
#endif
}

uint32_t FileSystem::newFilePermissions() {
#if defined(_WIN32)
  return 0666;
#else
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~static_cast<uint32_t>(mask);
#endif
}

bool FileSystem::flushToDisk(int fd) {
#if defined(_WIN32)
  return _commit(fd) == 0;
#else
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
#endif
}

void FileSystem::startWritingToDisk(int fd, uint64_t offset, uint64_t size) {
#if defined(__linux__)
  ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(size),
                    SYNC_FILE_RANGE_WRITE);
#else
  static_cast<void>(fd);
  static_cast<void>(offset);
  static_cast<void>(size);
#endif
}

bool FileSystem::lock(const std::string& path, int waitMilliseconds, Status* held, int* lock) {
  *lock = -1;
#if defined(_WIN32)
  static_cast<void>(waitMilliseconds);
  return status(path, true, held);
#else
  // Opened without blocking, and told before anything waits on it.
  const int fd = ::open(path.c_str(), readFlags | O_NONBLOCK);
  if (fd < 0) return false;
  if (!status(fd, held)) {
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return false;
  }
  if (!held->regular) {
    ::close(fd);
    return true;
  }
  // Tried again now and then while another holds it, up to the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  int locked;
  while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 &&
         (errno == EINTR || (errno == EWOULDBLOCK && std::chrono::steady_clock::now() < until))) {
    if (errno == EWOULDBLOCK) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (locked != 0) {
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return false;
  }
  *lock = fd;
  return true;
#endif
}

void FileSystem::unlock(int lock) {
  if (lock >= 0) ::close(lock);
}

bool FileSystem::replace(const std::string& from, const std::string& to, std::string* error) {
#if defined(_WIN32)
  // Windows' rename refuses an existing target; MoveFileEx replaces it.
  if (MoveFileExW(longPath(from).c_str(), longPath(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
    return true;
  }
  *error = "Windows error " + std::to_string(GetLastError());
#else
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  *error = std::strerror(errno);
#endif
  return false;
}

#if defined(_WIN32)
int FileSystem::openFolder(const std::string&) {
  errno = ENOSYS;
  return -1;
}

bool FileSystem::statusIn(int, const std::string&, bool, Status*) {
  errno = ENOSYS;
  return false;
}

int FileSystem::createUniqueIn(int, std::string*) {
  errno = ENOSYS;
  return -1;
}

bool FileSystem::removeIn(int, const std::string&) {
  errno = ENOSYS;
  return false;
}

bool FileSystem::replaceIn(int, const std::string&, const std::string&, std::string* error) {
  *error = std::strerror(ENOSYS);
  return false;
}
#else
int FileSystem::openFolder(const std::string& path) {
#if defined(O_PATH)
  // A path descriptor names the folder without the right to list it.
  return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

bool FileSystem::statusIn(int folder, const std::string& name, bool follow, Status* status) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return false;
  fill(info, status);
  return true;
}

int FileSystem::createUniqueIn(int folder, std::string* pattern) {
  const uint64_t seed =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<uint64_t>(::getpid()) << 32);
  return createWithUniqueName(pattern, seed, [folder](const std::string& name) {
    return ::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  });
}

bool FileSystem::removeIn(int folder, const std::string& name) {
  return ::unlinkat(folder, name.c_str(), 0) == 0;
}

bool FileSystem::replaceIn(int folder, const std::string& from, const std::string& to,
                           std::string* error) {
  if (::renameat(folder, from.c_str(), folder, to.c_str()) == 0) return true;
  *error = std::strerror(errno);
  return false;
}
#endif

#if defined(_WIN32)
std::vector<std::string> FileSystem::utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(narrowed(argv[i]));
  return arguments;
}
#endif

void FileSystem::showUtf8OnConsole() {
#if defined(_WIN32)
  // Only a console shows text by its code page; a file or pipe gets the bytes as they are.
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0 ||
                       GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  const UINT before = console ? GetConsoleOutputCP() : 0;
  if (before == 0 || before == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  consoleCodePageBefore = before;
  std::atexit(restoreConsoleCodePage);
  SetConsoleCtrlHandler(restoreConsoleCodePageOnControl, TRUE);
#endif
}

void FileSystem::holdClosedStandardStreams() {
#if !defined(_WIN32)
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one: the streams below it are open.
    const int held = ::open("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != stream) {
      ::dup2(held, stream);
      ::close(held);
    }
  }
#endif
}

uint32_t FileSystem::userId() {
#if defined(_WIN32)
  return 0;
#else
  return static_cast<uint32_t>(::geteuid());
#endif
}

bool FileSystem::standardErrorIsTerminal() {
  return ::isatty(STDERR_FILENO) != 0;
}

bool FileSystem::standardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) != 0;
}

double FileSystem::peakMegabytes() {
#if defined(_WIN32)
  return 0;
#else
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
#endif
}

void FileSystem::shareOneAllocatorArena() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

void FileSystem::releaseFreeMemory() {
  // Only glibc's own allocator may be trimmed: under a sanitizer, which
  // replaces malloc, glibc's arenas were never set up.
#if defined(__GLIBC__) && !defined(AUTOPARTS_SANITIZER_ALLOCATOR)
  malloc_trim(0);
#endif
}

}  // namespace tool
