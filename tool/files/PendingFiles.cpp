#include "tool/files/PendingFiles.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>

#include "tool/files/UniqueFile.h"

namespace tool {

namespace {

#if !defined(_WIN32)
constexpr size_t pathBytes = 4352;  // PATH_MAX and a name beyond it
constexpr int slotFree = 0;
constexpr int slotBusy = 1;   // being filled in or emptied
constexpr int slotArmed = 2;  // `path` is a file to remove

// One watched file. Only constant-size data, read by the signal handler.
struct Slot {
  std::atomic<int> state{slotFree};  // slotFree, slotBusy or slotArmed
  int folder = -1;                   // the descriptor `path` is within; -1: a path of its own
  char path[pathBytes];              // zero-terminated while armed
};

Slot slots[PendingFiles::capacity];
std::once_flag handlersInstalled;

// Waits, a millisecond at a time and a second at most, for a slot that
// another thread is filling in: its file may already be on the disk.
void awaitFilled(const Slot& slot) {
  struct timespec millisecond {};
  millisecond.tv_nsec = 1000000;
  for (int waited = 0; waited < 1000 && slot.state.load() == slotBusy; ++waited) {
    ::nanosleep(&millisecond, nullptr);
  }
}

extern "C" void removePendingAndDie(int signal) {
  for (Slot& slot : slots) {
    awaitFilled(slot);
    if (slot.state.load() != slotArmed) continue;
    if (slot.folder >= 0) {
      ::unlinkat(slot.folder, slot.path, 0);
    } else {
      ::unlink(slot.path);
    }
  }
  // End as the signal would have ended the process.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

// The signals whose default action ends the process, SIGKILL and SIGXFSZ aside.
void installAllHandlers() {
  static const int fatal[] = {
    SIGHUP,
    SIGINT,
    SIGQUIT,
    SIGILL,
    SIGTRAP,
    SIGABRT,
    SIGBUS,
    SIGFPE,
    SIGUSR1,
    SIGSEGV,
    SIGUSR2,
    SIGPIPE,
    SIGALRM,
    SIGTERM,
    SIGXCPU,
    SIGVTALRM,
    SIGPROF,
    SIGIO,
    SIGSYS,
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#if defined(SIGPWR)
    SIGPWR,
#endif
  };
  struct sigaction removal {};
  removal.sa_handler = &removePendingAndDie;
  sigfillset(&removal.sa_mask);  // one handler at a time
  auto install = [&removal](int signal) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    if (current.sa_handler != SIG_DFL) return;  // someone else's handler stays
    ::sigaction(signal, &removal, nullptr);
  };
  for (const int signal : fatal) install(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) install(signal);
  // A file-size limit is a write error to report, not a way to die.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}
#endif

}  // namespace

void PendingFiles::installHandlers() {
#if !defined(_WIN32)
  std::call_once(handlersInstalled, installAllHandlers);
#endif
}

int PendingFiles::createWatched(std::string* pattern, int* slot) {
#if defined(_WIN32)
  *slot = none;
  return UniqueFile::create(pattern);
#else
  return createInSlot(-1, pattern, slot,
                      [](std::string* name) { return UniqueFile::create(name); });
#endif
}

int PendingFiles::createWatchedIn(int folder, std::string* pattern, int* slot) {
#if defined(_WIN32)
  *slot = none;
  return UniqueFile::createIn(folder, pattern);
#else
  return createInSlot(folder, pattern, slot,
                      [folder](std::string* name) { return UniqueFile::createIn(folder, name); });
#endif
}

int PendingFiles::watch(const std::string& path) {
  return watchIn(-1, path);
}

int PendingFiles::watchIn(int folder, const std::string& path) {
#if defined(_WIN32)
  (void)folder;
  (void)path;
  return none;
#else
  if (path.size() >= pathBytes) return none;
  std::call_once(handlersInstalled, installAllHandlers);
  const int i = takeSlot();
  if (i != none) arm(i, folder, path);
  return i;
#endif
}

#if !defined(_WIN32)
int PendingFiles::createInSlot(int folder, std::string* pattern, int* slot,
                               const std::function<int(std::string*)>& create) {
  std::call_once(handlersInstalled, installAllHandlers);
  // The slot is taken before the file is made, so that a signal handled on
  // any other thread meanwhile waits for it to be filled in.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  *slot = pattern->size() < pathBytes ? takeSlot() : none;
  const int fd = create(pattern);
  const int made = errno;
  if (*slot != none && fd >= 0) {
    arm(*slot, folder, *pattern);
  } else if (*slot != none) {
    forget(*slot);
    *slot = none;
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = made;
  return fd;
}

int PendingFiles::takeSlot() {
  for (int i = 0; i < capacity; ++i) {
    int expected = slotFree;
    if (slots[i].state.compare_exchange_strong(expected, slotBusy)) return i;
  }
  return none;
}

void PendingFiles::arm(int slot, int folder, const std::string& path) {
  std::memcpy(slots[slot].path, path.c_str(), path.size() + 1);
  slots[slot].folder = folder;
  slots[slot].state.store(slotArmed);
}
#endif

void PendingFiles::forget(int slot) {
#if defined(_WIN32)
  (void)slot;
#else
  if (slot < 0 || slot >= capacity) return;
  slots[slot].state.store(slotFree);
#endif
}

}  // namespace tool
