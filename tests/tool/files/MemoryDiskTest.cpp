// Files in memory opened as inputs: what a file of the system's disk
// gives (status, identity, its bytes again), a stream read once, and a file
// that changes or fails while it is open.
#include "tool/files/MemoryDisk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tool {

namespace {

// The input opened at `path`, which the case needs.
std::shared_ptr<InputFile> opened(MemoryDisk& disk, const std::string& path) {
  Outcome<std::shared_ptr<InputFile>> input = disk.open(path);
  // An ASSERT returns without a value, so it cannot stand in a function that returns one. A failed
  // opening is recorded here and comes back as null, which each caller checks before using the
  // input.
  EXPECT_TRUE(input.ok()) << path;
  return input.ok() ? std::move(input).value() : nullptr;
}

TEST(MemoryDisk, FileIsReadWholeAndAgainFromItsStart) {
  MemoryDisk disk;
  disk.put("a.obj", "v 0 0 0\n");
  const std::shared_ptr<InputFile> input = opened(disk, "a.obj");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->name(), "a.obj");
  EXPECT_TRUE(input->rereadable());
  EXPECT_FALSE(input->standardInput());
  EXPECT_EQ(input->status().size, 8u);
  // Each report is a pair of the bytes done and the total; this file of 8 bytes gives the single
  // report {8, 8}.
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  std::string first;
  ASSERT_TRUE(input
                  ->readRest(&first, [&](uint64_t done,
                                         uint64_t total) { progress.emplace_back(done, total); })
                  .ok());
  EXPECT_EQ(first, "v 0 0 0\n");
  EXPECT_EQ(progress, (std::vector<std::pair<uint64_t, uint64_t>>{{8, 8}}));
  // The first read left the input at its end, so only the rewind brings the same bytes back.
  ASSERT_TRUE(input->rewind().ok());
  std::string second;
  // Empty braces pass no progress callback, which readRest accepts.
  ASSERT_TRUE(input->readRest(&second, {}).ok());
  EXPECT_EQ(second, first);
}

TEST(MemoryDisk, FilesHaveIdentitiesOfTheirOwnThatLastAcrossOpenings) {
  MemoryDisk disk;
  disk.put("a.obj", "a");
  disk.put("b.obj", "b");
  const std::shared_ptr<InputFile> a = opened(disk, "a.obj");
  const std::shared_ptr<InputFile> b = opened(disk, "b.obj");
  const std::shared_ptr<InputFile> again = opened(disk, "a.obj");
  ASSERT_TRUE(a && b && again);
  // identity() may hold nothing, so both are checked before the next line dereferences them.
  ASSERT_TRUE(a->identity() && b->identity());
  EXPECT_FALSE(*a->identity() == *b->identity());
  // The optionals are compared whole: as a's is known to hold a value, an empty one from the
  // second opening would fail here.
  EXPECT_EQ(a->identity(), again->identity());
}

TEST(MemoryDisk, StreamOnStandardInputIsReadOnceAndNotAgain) {
  MemoryDisk disk;
  disk.putStream("-", "f 1 2 3\n");
  const std::shared_ptr<InputFile> input = opened(disk, "-");
  ASSERT_NE(input, nullptr);
  // The path "-" is replaced by a readable name, and the rewind's failure below begins with that
  // same name.
  EXPECT_EQ(input->name(), "standard input");
  EXPECT_TRUE(input->standardInput());
  EXPECT_FALSE(input->rereadable());
  std::string bytes;
  ASSERT_TRUE(input->readRest(&bytes, {}).ok());
  EXPECT_EQ(bytes, "f 1 2 3\n");
  // Rewinding a stream must fail, since a silent success would let a second read pass for an empty
  // file.
  const Outcome<void> rewound = input->rewind();
  ASSERT_FALSE(rewound.ok());
  EXPECT_EQ(rewound.failure().message, "standard input: cannot read it again: a stream");
}

// A file written over while it is open: its status now tells it, and a
// read from its start meets the new bytes, as a descriptor would.
TEST(MemoryDisk, FileWrittenOverWhileOpenIsSeenChanged) {
  MemoryDisk disk;
  disk.put("a.obj", "v 0 0 0\n");
  const std::shared_ptr<InputFile> input = opened(disk, "a.obj");
  ASSERT_NE(input, nullptr);
  // The second put replaces the 8 bytes with 16 under the same path, while input stays open and
  // unread.
  disk.put("a.obj", "v 1 1 1\nv 2 2 2\n");
  const Outcome<FileStatus> now = input->statusNow();
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(now->size, 16u);
  // status() keeps what was true at the opening and statusNow() asks again. The time must differ
  // as well, because a rewrite of equal length would not show in the size.
  EXPECT_NE(now->modified, input->status().modified);
  std::string bytes;
  // No rewind is needed: nothing was read before, so the input still stands at its start.
  ASSERT_TRUE(input->readRest(&bytes, {}).ok());
  EXPECT_EQ(bytes, "v 1 1 1\nv 2 2 2\n");
}

TEST(MemoryDisk, ReadsOfAFailingFileTellTheReasonAndRewindingStillWorks) {
  MemoryDisk disk;
  disk.put("a.obj", "v 0 0 0\n");
  const std::shared_ptr<InputFile> input = opened(disk, "a.obj");
  ASSERT_NE(input, nullptr);
  // The failure is set after the opening, so it has to reach an input that is already open.
  disk.failReads("a.obj", "Input/output error");
  EXPECT_TRUE(input->rewind().ok());
  // The string starts with text of its own to show that a failed read leaves the caller's bytes as
  // they were.
  std::string bytes = "kept";
  const Outcome<void> read = input->readRest(&bytes, {});
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.failure().status, exitBadInput);
  EXPECT_EQ(read.failure().message, "a.obj: cannot read: Input/output error");
  EXPECT_EQ(bytes, "kept");
}

TEST(MemoryDisk, PathWithoutAFileCannotBeOpened) {
  MemoryDisk disk;
  // The disk is asked directly because opened() would record the expected failure as a failed
  // test.
  const Outcome<std::shared_ptr<InputFile>> input = disk.open("none.obj");
  ASSERT_FALSE(input.ok());
  EXPECT_EQ(input.failure().status, exitBadInput);
  EXPECT_EQ(input.failure().message, "none.obj: cannot open: No such file or directory");
}

}  // namespace

}  // namespace tool
