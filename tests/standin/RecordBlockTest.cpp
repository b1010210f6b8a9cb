// The stand-in host's record memory, in ordinary and in huge pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "standin/HugePages.h"
#include "standin/RecordArray.h"
#include "standin/RecordBlock.h"

TEST(RecordBlock, BlocksAreZeroedAlignedAndMovedWhole) {
  // Sizes below, at and above one huge page, in both kinds of memory.
  for (const bool huge : {false, true}) {
    for (const size_t bytes :
         {size_t{1}, size_t{4096}, standin::hugePageBytes, standin::hugePageBytes * 3 + 5}) {
      SCOPED_TRACE(std::string(huge ? "huge pages, " : "ordinary, ") + std::to_string(bytes));
      standin::RecordBlock block(bytes, huge);
      ASSERT_NE(block.data(), nullptr);
      EXPECT_EQ(block.size(), bytes);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data()) % 64, 0u);
      const auto* bytesAt = static_cast<const unsigned char*>(block.data());
      EXPECT_EQ(bytesAt[0], 0);
      EXPECT_EQ(bytesAt[bytes - 1], 0);
      EXPECT_EQ(bytesAt[bytes / 2], 0);
      static_cast<unsigned char*>(block.data())[bytes - 1] = 7;  // the whole block is writable
      // Huge pages only where they were asked for and the system offers them.
      if (!huge || !standin::hugePagesOffered()) {
        EXPECT_FALSE(block.huge());
      }
      void* const data = block.data();
      standin::RecordBlock moved = std::move(block);
      EXPECT_EQ(moved.data(), data);
      EXPECT_EQ(moved.size(), bytes);
    }
  }
}

TEST(RecordBlock, NoBytesIsNoMemory) {
  standin::RecordBlock block(0, true);
  EXPECT_EQ(block.data(), nullptr);
  EXPECT_FALSE(block.huge());
}

// Sizes whose rounding to huge pages, alignment or bytes would wrap past
// the address space are memory the system cannot give: nothing is taken.
TEST(RecordBlock, BytesBeyondTheAddressSpaceAreRefused) {
  for (const bool huge : {false, true}) {
    SCOPED_TRACE(huge ? "huge pages" : "ordinary");
    for (const size_t bytes : {SIZE_MAX, SIZE_MAX - 8, SIZE_MAX - standin::hugePageBytes + 2}) {
      SCOPED_TRACE(bytes);
      EXPECT_THROW(standin::RecordBlock(bytes, huge), std::bad_alloc);
    }
  }
}

// On 32 bits a mesh of 2^30 points asks for 2^32 bytes of 4-byte records.
TEST(RecordArray, RecordsBeyondTheAddressSpaceAreRefused) {
  EXPECT_THROW(standin::RecordArray<uint32_t>(SIZE_MAX / 4 + 1, false), std::bad_alloc);
  EXPECT_THROW(standin::RecordArray<uint32_t>(SIZE_MAX / 2, false), std::bad_alloc);
}

TEST(RecordArray, RecordsStartZeroedAndKeepTheirValues) {
  struct Pair {
    uint32_t a;
    uint32_t b;
  };
  standin::RecordArray<Pair> records(100000, true);
  ASSERT_EQ(records.size(), 100000u);
  EXPECT_EQ(records[99999].a, 0u);
  records[5].b = 9;
  EXPECT_EQ(records.data()[5].b, 9u);
}
