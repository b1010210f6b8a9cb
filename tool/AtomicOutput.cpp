/*
 * Writes an output through a temporary file beside the target and renames it onto the target once
 * the data has been flushed and closed. open() first discards what an earlier use left, and
 * failures after the file exists go through discard(). A successful commit() empties temporary_,
 * which tells the destructor that nothing is left to remove. Outside Windows, state shared by all
 * objects lets a signal handler unlink the same file.
 */
#include "tool/AtomicOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tool/FileSystem.h"

namespace tool {

namespace {

#if !defined(_WIN32)
// The temporary file being written, so that Ctrl-C or a kill removes it too.
char pendingPath[4096];  // valid while pendingSet
// Raised once the path has been copied, lowered before discard() removes the file and after
// commit() has renamed it.
volatile std::sig_atomic_t pendingSet = 0;

// Restoring the default action and raising the signal again makes the process die of the signal
// itself, so its parent sees the true cause rather than an ordinary exit.
extern "C" void removePendingAndDie(int signal) {
  if (pendingSet != 0) ::unlink(pendingPath);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void watchSignals(const std::string& path) {
  // The longest path watched has 4095 characters, as the closing zero needs a place; a longer one
  // is still removed by discard().
  if (path.size() >= sizeof pendingPath) return;
  std::memcpy(pendingPath, path.c_str(), path.size() + 1);
  pendingSet = 1;
  // Signals that end the program, unless the user's shell ignores them.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    // Under nohup, for example, SIGHUP is ignored and has to stay so.
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction removal {};
    removal.sa_handler = &removePendingAndDie;
    sigemptyset(&removal.sa_mask);
    ::sigaction(signal, &removal, nullptr);
  }
}

void forgetSignals() {
  pendingSet = 0;
}
#else
void watchSignals(const std::string& /*path*/) {}
void forgetSignals() {}
#endif

}  // namespace

AtomicOutput::~AtomicOutput() {
  discard();
}

void AtomicOutput::discard() {
  // Closed before the removal, since Windows does not delete a file that is open.
  if (stream_.is_open()) stream_.close();
  forgetSignals();
  if (!temporary_.empty()) std::remove(temporary_.c_str());
  temporary_.clear();
}

bool AtomicOutput::open(const std::string& target, std::string* error) {
  discard();
  target_ = target;
  // A hidden name beside the target, made unique by mkstemp.
  const size_t nameStart = FileSystem::nameStart(target);
  const std::string folder = target.substr(0, nameStart);
  const std::string base = target.substr(nameStart);
  // For "out/a.obj" this gives "out/.a.obj.autoparts-" and six characters for mkstemp to fill in;
  // without a folder part the file lands in the current directory.
  std::string pattern = folder + "." + base + ".autoparts-XXXXXX";
  // mkstemp writes the final name into its argument, so it needs a writable buffer ending in a
  // zero.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    *error = target + ": cannot create a file in its folder: " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  temporary_ = name.data();
  watchSignals(temporary_);
  stream_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_) {
    *error = temporary_ + ": cannot open for writing";
    discard();
    return false;
  }
  return true;
}

bool AtomicOutput::commit(std::string* error) {
  // Everything on disk first.
  stream_.flush();
  // A failed write leaves its mark in the stream's state, so this one test covers everything the
  // caller wrote since open().
  const bool written = static_cast<bool>(stream_);
  stream_.close();
  if (!written || stream_.fail()) {
    *error = target_ + ": cannot write (is the disk full?)";
    discard();
    return false;
  }
  // The replaced file's permissions, or those a new file gets.
  struct stat status {};
  mode_t mode = 0;
  if (::stat(target_.c_str(), &status) == 0) {
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
    mode = status.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so it is put back at once. With mask 022 a new file
    // gets 0644; mkstemp's own 0600 would shut out other users.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::chmod(temporary_.c_str(), mode);
  std::string reason;
  if (!FileSystem::replace(temporary_, target_, &reason)) {
    *error = target_ + ": cannot replace: " + reason;
    discard();
    return false;
  }
  forgetSignals();
  temporary_.clear();
  return true;
}

}  // namespace tool
