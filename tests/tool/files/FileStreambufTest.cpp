// FileStreambuf over a file of its own: every byte reaches the file in
// order however the writes are cut (small ones gathered, large ones past the
// buffer), with or without the steps that send them on to the disk, and a
// failed write keeps the system's reason.
#include "tool/files/FileStreambuf.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/WorkingFolder.h"

namespace tool {

namespace {

// The bytes of `size` writes' worth, each byte telling its place.
std::string patterned(size_t size) {
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>('a' + k * 7 % 26);
  return bytes;
}

std::string contentsOf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder each case runs in, empty at the start.
class FileStreambufFile : public testing::Test {
 protected:
  void SetUp() override { folder_.emplace("autoparts-streambuf"); }
  void TearDown() override { folder_.reset(); }

  std::optional<testsupport::WorkingFolder> folder_;  // this case's own, entered while it runs
};

}  // namespace

TEST_F(FileStreambufFile, WritesEveryByteInOrderHoweverTheWritesAreCut) {
  constexpr size_t buffered = size_t{1} << 16;  // the buffer's size, as FileStreambuf has it
  struct Case {
    const char* name;
    std::vector<size_t> writes;  // the sizes of the writes, in order
    uint64_t behind;             // writeBehind's step; 0: none
  };
  const Case cases[] = {
      {"small writes, gathered", {1, 10, 100, 1000}, 0},
      {"small writes sent on in steps of 3 bytes", {1, 10, 100, 1000}, 3},
      {"writes that fill the buffer exactly", {buffered, buffered}, 0},
      {"a write past the buffer after a small one", {5, 3 * buffered + 1, 7}, 0},
      {"the same sent on in steps of a buffer", {5, 3 * buffered + 1, 7}, buffered},
      {"a step larger than the whole file", {5, 3 * buffered + 1, 7}, uint64_t{1} << 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t total = 0;
    for (const size_t size : c.writes) total += size;
    const std::string bytes = patterned(total);
    const int fd = ::open("out.bin", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
      FileStreambuf buffer(fd);
      if (c.behind > 0) buffer.writeBehind(c.behind);
      std::ostream out(&buffer);
      size_t at = 0;
      for (const size_t size : c.writes) {
        out.write(bytes.data() + at, static_cast<std::streamsize>(size));
        at += size;
      }
      EXPECT_TRUE(out.flush());
      EXPECT_EQ(buffer.failure(), 0);
    }
    ::close(fd);
    EXPECT_EQ(contentsOf("out.bin"), bytes);
  }
}

// A descriptor open for reading only refuses every write: the reason is kept.
TEST_F(FileStreambufFile, KeepsTheReasonOfAFailedWrite) {
  std::ofstream("in.txt") << "text\n";
  const int fd = ::open("in.txt", O_RDONLY);
  ASSERT_GE(fd, 0);
  for (const size_t size : {size_t{10}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    FileStreambuf buffer(fd);
    buffer.writeBehind(1);
    std::ostream out(&buffer);
    const std::string bytes = patterned(size);
    out.write(bytes.data(), static_cast<std::streamsize>(size));
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(buffer.failure(), EBADF);
  }
  ::close(fd);
  EXPECT_EQ(contentsOf("in.txt"), "text\n");
}

}  // namespace tool
