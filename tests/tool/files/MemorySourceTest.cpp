// Bytes in memory handed out as a source: whole buffers, the rest at the end.
#include "tool/files/MemorySource.h"

#include <gtest/gtest.h>

#include <string>

namespace tool {

namespace {

TEST(MemorySource, HandsOutFullBuffersThenTheRestThenNothing) {
  MemorySource source("abcdefg");
  char buffer[3];
  const struct {
    const char* bytes;  // what the next read gives
  } reads[] = {{"abc"}, {"def"}, {"g"}, {""}, {""}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.bytes);
    const Outcome<size_t> got = source.read(buffer, sizeof buffer);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(std::string(buffer, *got), r.bytes);
  }
  EXPECT_EQ(source.left(), 0u);
}

}  // namespace

}  // namespace tool
