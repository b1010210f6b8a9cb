// A descriptor's bytes handed out as a source, and its failure as the
// system's reason.
#include "tool/files/DescriptorSource.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tool {

namespace {

// Through a buffer of 4096 bytes the 10000 bytes come as 4096, 4096 and 1808. The fourth read
// succeeds with 0, so the end of the file is told by an empty read, not by a failure.
TEST(DescriptorSource, FillsEachBufferUntilTheFileEnds) {
  char name[] = "/tmp/autoparts-source-XXXXXX";
  // mkstemp writes the name it chose over the X's, so name must be a writable array; the remove at
  // the end relies on it.
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::string text(10000, 'x');
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::lseek(fd, 0, SEEK_SET);
  // The write left the descriptor's offset at 10000; the seek back to 0 lets the source start at
  // the first byte.
  DescriptorSource source(fd);
  std::string buffer(4096, '\0');
  size_t total = 0;
  for (const size_t expected : {4096, 4096, 1808, 0}) {
    const Outcome<size_t> got = source.read(&buffer[0], buffer.size());
    ASSERT_TRUE(got.ok()) << got.failure().message;
    EXPECT_EQ(*got, expected);
    total += *got;
  }
  EXPECT_EQ(total, text.size());
  ::close(fd);
  std::remove(name);
}

TEST(DescriptorSource, ReadThatFailsGivesTheSystemsReason) {
  // Opening for writing only succeeds, so the failure comes from the read itself.
  const int writeOnly = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(writeOnly, 0);
  DescriptorSource source(writeOnly);
  char buffer[16];
  const Outcome<size_t> got = source.read(buffer, sizeof buffer);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.failure().status, exitBadInput);
  EXPECT_EQ(got.failure().message, "Bad file descriptor");
  ::close(writeOnly);
}

}  // namespace

}  // namespace tool
