// PendingFiles: every signal that ends a process by default takes the
// watched temporary file with it; a file-size limit does not end it. Each
// case runs in a child process of its own, which the signal ends.
#include "tool/files/PendingFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "tool/files/FolderDescriptor.h"
#include "tool/files/UniqueFile.h"

namespace tool {

namespace {

namespace fs = std::filesystem;

// In a child: makes a watched file from `pattern`, then raises `signal`;
// exits 0 if it lives on, 4 if the signal already had a handler. The
// child's wait status.
int raiseWithPendingFile(const std::string& pattern, int signal) {
  const pid_t child = ::fork();
  if (child == 0) {
    // A handler of someone else's (a sanitizer's) stays, and is not tested.
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler != SIG_DFL) ::_exit(4);
    std::string name = pattern;
    int slot = PendingFiles::none;
    const int fd = PendingFiles::createWatched(&name, &slot);
    if (fd < 0 || slot == PendingFiles::none) ::_exit(3);
    ::raise(signal);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(PendingFiles, EveryFatalSignalRemovesTheFileAndStillEndsTheProcess) {
  const fs::path folder =
      fs::path(testing::TempDir()) / ("autoparts-pending-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  int fatal[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,  SIGBUS,
                 SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,  SIGTERM,
                 SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGRTMIN, SIGRTMAX};
  for (const int signal : fatal) {
    SCOPED_TRACE(strsignal(signal));
    const int status = raiseWithPendingFile((folder / ".out.autoparts-XXXXXX").string(), signal);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 4) continue;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator()) << "the file was left";
  }
  // SIGXFSZ is ignored, so that the write that passed the limit fails with EFBIG.
  const int status = raiseWithPendingFile((folder / ".out.autoparts-XXXXXX").string(), SIGXFSZ);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  fs::remove_all(folder);
}

// A file watched in a folder held open is removed from that folder when a
// signal ends the process, though the folder was renamed meanwhile and
// another took its name:
//
//   held/ (the temporary)  ->  renamed/ (the temporary)   held/ (another, empty)
TEST(PendingFiles, AFileInAHeldFolderIsRemovedThroughItWhereverTheFolderWent) {
  const fs::path root =
      fs::path(testing::TempDir()) / ("autoparts-pending-held-" + std::to_string(::getpid()));
  fs::create_directories(root / "held");
  const pid_t child = ::fork();
  if (child == 0) {
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    if (current.sa_handler != SIG_DFL) ::_exit(4);
    const int folder = FolderDescriptor::open((root / "held").string());
    std::string name = ".out.autoparts-XXXXXX";
    int slot = PendingFiles::none;
    if (folder < 0 || PendingFiles::createWatchedIn(folder, &name, &slot) < 0 ||
        slot == PendingFiles::none) {
      ::_exit(3);
    }
    std::error_code failed;
    fs::rename(root / "held", root / "renamed", failed);
    fs::create_directories(root / "held", failed);
    if (failed) ::_exit(5);
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 4)) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(fs::directory_iterator(root / "renamed"), fs::directory_iterator())
        << "the file was left";
    EXPECT_EQ(fs::directory_iterator(root / "held"), fs::directory_iterator());
  }
  fs::remove_all(root);
}

// A signal handled on one thread while another thread has made its file
// but not yet armed its slot waits for the slot, and the file still goes:
//
//   maker:    take slot -- create file ........ (200 ms) ........ arm
//   signaled:                  file seen -- SIGTERM: handler waits -- removes
TEST(PendingFiles, ASignalOnAnotherThreadWaitsForAFileBeingMade) {
  const fs::path folder =
      fs::path(testing::TempDir()) / ("autoparts-pending-made-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const pid_t child = ::fork();
  if (child == 0) {
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    if (current.sa_handler != SIG_DFL) ::_exit(4);
    PendingFiles::installHandlers();
    std::string name = (folder / ".out.autoparts-XXXXXX").string();
    std::thread maker([&name] {
      int slot = PendingFiles::none;
      PendingFiles::createInSlot(-1, &name, &slot, [](std::string* pattern) {
        const int fd = UniqueFile::create(pattern);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return fd;
      });
    });
    while (fs::directory_iterator(folder) == fs::directory_iterator()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::raise(SIGTERM);
    maker.join();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 4)) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator()) << "the file was left";
  }
  fs::remove_all(folder);
}

}  // namespace

}  // namespace tool
