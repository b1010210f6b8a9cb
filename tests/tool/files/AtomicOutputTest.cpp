// AtomicOutput replacing a file only while it is still the one read, over
// a folder of its own: a file written since is left as it is, another
// program's lock is waited for a bounded time, a FIFO put in the file's
// place is refused without waiting on it, and nothing is replaced or left
// behind when the commit fails.
#include "tool/files/AtomicOutput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/WorkingFolder.h"
#include "tool/files/Failure.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/FileStatus.h"
#include "tool/files/OutputFolder.h"

namespace tool {

namespace {

namespace fs = std::filesystem;

// The folder each case runs in, holding the file to replace:
//
//   a.obj ("read\n")
class AtomicOutputFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("autoparts-atomic");
    std::ofstream("a.obj") << "read\n";
    ASSERT_TRUE(FileStatus::of("a.obj", true, &read_));
  }
  void TearDown() override { folder_.reset(); }

  // Writes "new\n" for a.obj, replacing it only while it is still the file
  // read, with a wait of 250 ms for a lock: the commit's message, or empty.
  std::string replaced() const {
    AtomicOutput output;
    const Outcome<void> opened = output.open("a.obj");
    EXPECT_TRUE(opened.ok()) << (opened ? "" : opened.failure().message);
    output.replaceOnly(read_, 250);
    output.stream() << "new\n";
    const Outcome<void> committed = output.commit();
    if (committed) return std::string();
    EXPECT_EQ(committed.failure().status, exitFailure);
    return committed.failure().message;
  }

  // The names in the folder, sorted.
  static std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(".")) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  std::optional<testsupport::WorkingFolder> folder_;  // this case's own, entered while it runs
  FileStatus read_;                                   // a.obj as it was read
};

TEST_F(AtomicOutputFolder, ReplacesTheFileReadWhenNoOneHoldsIt) {
  EXPECT_EQ(replaced(), "");
  std::ifstream in("a.obj");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "new");
  EXPECT_EQ(names(), std::vector<std::string>{"a.obj"});
}

TEST_F(AtomicOutputFolder, AFileWrittenSinceItWasReadIsLeftAsTheOtherProgramWroteIt) {
  std::ofstream("a.obj", std::ios::app) << "more\n";
  EXPECT_EQ(replaced(),
            "a.obj: the file changed while it was being worked on (another program replaced or "
            "wrote it); this run's result was not written");
  std::ifstream in("a.obj");
  std::string first;
  std::string second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first + second, "readmore");
  EXPECT_EQ(names(), std::vector<std::string>{"a.obj"});
}

TEST_F(AtomicOutputFolder, AnotherProgramsLockIsWaitedForABoundedTime) {
  // Another open file of a.obj holds the lock throughout, as flock(1) would.
  const int other = ::open("a.obj", O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  EXPECT_EQ(replaced(),
            "a.obj: another program holds a lock on it and did not let go within 0.25 s; this "
            "run's result was not written: run again once that program is done with it");
  ::close(other);
  std::ifstream in("a.obj");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "read");
  EXPECT_EQ(names(), std::vector<std::string>{"a.obj"});
}

TEST_F(AtomicOutputFolder, AFifoPutInTheFilesPlaceIsRefusedWithoutWaitingOnIt) {
  // a.obj swapped for a FIFO, or for a link to one, that no program writes.
  const struct {
    const char* what;
    bool link;
  } cases[] = {{"a FIFO", false}, {"a link to a FIFO", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::unlink("a.obj"), 0);
    ASSERT_EQ(::mkfifo(c.link ? "fifo" : "a.obj", 0600), 0);
    if (c.link) {
      ASSERT_EQ(::symlink("fifo", "a.obj"), 0);
    }
    EXPECT_EQ(replaced(),
              "a.obj: is no longer the regular file that was read: it is now a FIFO or socket; "
              "this run's result was not written");
    FileStatus now;
    ASSERT_TRUE(FileStatus::of("a.obj", true, &now));
    EXPECT_TRUE(now.stream);
    ::unlink("fifo");
  }
}

// A file's text, whole.
std::string textOf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The identity of the file at `path`.
FileIdentity identityOf(const char* path) {
  FileIdentity identity;
  EXPECT_TRUE(FileIdentity::of(std::string(path), &identity)) << path;
  return identity;
}

// Opens `output` for od/a.obj through the folder od, held open, with the
// input src/a.obj ("input\n") to keep off, and writes "result\n" to it:
//
//   od/   src/a.obj
void openInHeldFolder(AtomicOutput* output) {
  fs::create_directories("od");
  fs::create_directories("src");
  std::ofstream("src/a.obj") << "input\n";
  const std::shared_ptr<const OutputFolder> folder = OutputFolder::open("od");
  ASSERT_NE(folder, nullptr);
  const Outcome<void> opened = output->open(folder, "a.obj", "od/a.obj");
  ASSERT_TRUE(opened.ok()) << opened.failure().message;
  output->keepOff({identityOf("src/a.obj")});
  output->stream() << "result\n";
}

// The output folder renamed and the input's folder put in its place while
// the result is written (mv od od.old; mv src od):
//
//   before:  od/          src/a.obj (the input)
//   after:   od.old/      od/a.obj  (the input)
//
// The result goes to the folder that was opened, never over the input.
TEST_F(AtomicOutputFolder, AFolderSwappedDuringTheRunTakesTheResultNotTheInput) {
  AtomicOutput output;
  openInHeldFolder(&output);
  fs::rename("od", "od.old");
  fs::rename("src", "od");
  const Outcome<void> committed = output.commit();
  ASSERT_TRUE(committed.ok()) << committed.failure().message;
  EXPECT_EQ(textOf("od/a.obj"), "input\n");
  EXPECT_EQ(textOf("od.old/a.obj"), "result\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"a.obj", "od", "od.old"}));
}

// An input moved into the target's place during the run is never replaced,
// and the temporary goes from the folder that was opened, even when that
// folder has been renamed meanwhile.
TEST_F(AtomicOutputFolder, AnInputInTheTargetsPlaceIsNeverReplaced) {
  AtomicOutput output;
  openInHeldFolder(&output);
  fs::rename("src/a.obj", "od/a.obj");
  fs::rename("od", "od.old");
  const Outcome<void> committed = output.commit();
  ASSERT_FALSE(committed.ok());
  EXPECT_EQ(committed.failure().message,
            "od/a.obj: is now one of the input files (it, its folder or an input was moved, linked "
            "or replaced during the run); this run's result was not written");
  EXPECT_EQ(textOf("od.old/a.obj"), "input\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator("od.old")) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"a.obj"}) << "the temporary was left behind";
}

}  // namespace

}  // namespace tool
