// The frame pool: where slots come from, when frames are made and deleted,
// and what a failed frame allocation leaves behind.
#include "containers/MultiAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "containers/dlisterel.h"
#include "tests/containers/AllocationWatch.h"

namespace {

template <typename T, int N>
struct Pool {
  using Slot = T;
  using Allocator = MultiAllocator<T, N>;
  using Frame = _MAFrame_const<T, N>;
  static constexpr int frameSize = N;
};

// Gives slot `i` a value that tells it apart from every other slot.
void mark(int* slot, int i) {
  *slot = 1000 + i;
}
bool marked(const int* slot, int i) {
  return *slot == 1000 + i;
}
int items[8];
void mark(dlisterel<int>* slot, int i) {
  slot->data = &items[i % 8];
  slot->next = reinterpret_cast<dlisterel<int>*>(static_cast<uintptr_t>(i) * 16);
}
bool marked(const dlisterel<int>* slot, int i) {
  return slot->data == &items[i % 8] &&
         slot->next == reinterpret_cast<dlisterel<int>*>(static_cast<uintptr_t>(i) * 16);
}

// Whether `slot` lies inside the block of `frame`.
template <typename P>
bool inside(const _MAFrame<typename P::Slot>* frame, const typename P::Slot* slot) {
  const auto* begin = reinterpret_cast<const unsigned char*>(frame);
  const auto* at = reinterpret_cast<const unsigned char*>(slot);
  return at >= begin && at + sizeof(typename P::Slot) <= begin + sizeof(typename P::Frame);
}

template <typename P>
class MultiAllocatorFrames : public ::testing::Test {};

using Pools = ::testing::Types<Pool<int, 1>, Pool<int, 3>, Pool<dlisterel<int>, 3>, Pool<int, 4096>,
                               Pool<dlisterel<int>, 4096>>;
// Names the cases after slot type and frame size, e.g. "element_4096".
struct PoolNames {
  template <typename P>
  static std::string GetName(int) {
    const char* slot = std::is_same<typename P::Slot, int>::value ? "int" : "element";
    return std::string(slot) + "_" + std::to_string(P::frameSize);
  }
};
TYPED_TEST_SUITE(MultiAllocatorFrames, Pools, PoolNames);

}  // namespace

// Three frames' worth of slots and one more, N = 3:
//
//   first            second           current
//   [s0 s1 s2] <---- [s3 s4 s5] <---- [s6 . .]
//   next = null      next = first     next = second
TYPED_TEST(MultiAllocatorFrames, SlotsFillFramesInOrderAndStayPut) {
  using P = TypeParam;
  constexpr int n = P::frameSize;
  constexpr int total = 2 * n + 1;
  AllocationWatch watch;
  {
    typename P::Allocator pool;
    EXPECT_EQ(watch.news(), 0u);
    EXPECT_EQ(pool.count, 0);
    EXPECT_EQ(pool.first, nullptr);
    EXPECT_EQ(pool.current, nullptr);

    typename P::Slot* firstSlot = nullptr;
    typename P::Slot* secondFrameSlot = nullptr;
    for (int i = 0; i < total; ++i) {
      typename P::Slot* slot = pool.alloc();
      ASSERT_NE(slot, nullptr) << i;
      // A new frame is one block, bookkeeping and slots together.
      const uint64_t frames = static_cast<uint64_t>(i / n) + 1;
      ASSERT_EQ(watch.news(), frames) << i;
      EXPECT_EQ(watch.lastSize(), sizeof(typename P::Frame)) << i;
      EXPECT_EQ(pool.count, i + 1) << i;
      EXPECT_TRUE(inside<P>(pool.current, slot)) << i;
      EXPECT_EQ(slot, pool.current->slots + i % n) << i;
      EXPECT_EQ(pool.current->used, i % n + 1) << i;
      EXPECT_EQ(pool.current->capacity, n) << i;
      if (i == 0) firstSlot = slot;
      if (i == n) secondFrameSlot = slot;
      if (i < n) {
        EXPECT_EQ(slot, firstSlot + i) << "adjacent slots are one T apart";
      }
      mark(slot, i);
    }
    // Newest to oldest along next, every older frame full, first kept.
    EXPECT_EQ(pool.first->slots, firstSlot);
    EXPECT_EQ(pool.first->next, nullptr);
    EXPECT_EQ(pool.first->used, n);
    EXPECT_EQ(pool.current->next->next, pool.first);
    EXPECT_EQ(pool.current->next->slots, secondFrameSlot);
    EXPECT_EQ(pool.current->next->used, n);
    // Later frames leave the slots handed out earlier untouched.
    for (int i = 0; i < n; ++i) EXPECT_TRUE(marked(firstSlot + i, i)) << i;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(marked(secondFrameSlot + i, n + i)) << i;
    EXPECT_EQ(watch.deletes(), 0u);
  }
  // Destruction deletes every frame once.
  EXPECT_TRUE(releasedExactly(watch, 3u));
}

TYPED_TEST(MultiAllocatorFrames, FreeKeepsTheOldestFrameForTheNextAlloc) {
  using P = TypeParam;
  constexpr int n = P::frameSize;
  struct Case {
    int slots;   // handed out before free()
    int frames;  // frames they take
  };
  const Case cases[] = {{1, 1}, {n, 1}, {n + 1, 2}, {3 * n, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slots << " slots");
    AllocationWatch watch;
    {
      typename P::Allocator pool;
      typename P::Slot* veryFirst = pool.alloc();
      for (int i = 1; i < c.slots; ++i) pool.alloc();
      _MAFrame<typename P::Slot>* oldest = pool.first;
      ASSERT_EQ(watch.news(), static_cast<uint64_t>(c.frames));

      pool.free();
      EXPECT_EQ(watch.deletes(), static_cast<uint64_t>(c.frames - 1));
      EXPECT_TRUE(watch.isAlive(oldest));
      EXPECT_EQ(pool.first, oldest);
      EXPECT_EQ(pool.current, oldest);
      EXPECT_EQ(oldest->next, nullptr);
      EXPECT_EQ(oldest->used, 0);
      EXPECT_EQ(pool.count, 0);

      // The pool's very first slot comes back without a new frame.
      EXPECT_EQ(pool.alloc(), veryFirst);
      EXPECT_EQ(watch.news(), static_cast<uint64_t>(c.frames));
      EXPECT_EQ(pool.count, 1);
    }
    EXPECT_TRUE(releasedExactly(watch, static_cast<uint64_t>(c.frames)));
  }
}

TYPED_TEST(MultiAllocatorFrames, KillEmptiesThePoolForGoodAndAgain) {
  using P = TypeParam;
  constexpr int n = P::frameSize;
  AllocationWatch watch;
  {
    typename P::Allocator pool;
    // Nothing to free or kill on a new pool.
    pool.free();
    pool.kill();
    EXPECT_EQ(pool.first, nullptr);
    EXPECT_EQ(pool.current, nullptr);
    EXPECT_EQ(pool.count, 0);
    EXPECT_EQ(watch.news() + watch.deletes(), 0u);

    for (int i = 0; i < 2 * n; ++i) pool.alloc();
    pool.kill();
    EXPECT_EQ(watch.deletes(), 2u);
    EXPECT_EQ(pool.first, nullptr);
    EXPECT_EQ(pool.current, nullptr);
    EXPECT_EQ(pool.count, 0);
    // A second kill finds nothing.
    pool.kill();
    EXPECT_EQ(watch.deletes(), 2u);

    // The killed pool starts over with a new first frame.
    typename P::Slot* slot = pool.alloc();
    EXPECT_EQ(watch.news(), 3u);
    ASSERT_NE(pool.first, nullptr);
    EXPECT_EQ(pool.first, pool.current);
    EXPECT_EQ(slot, pool.first->slots);
    EXPECT_EQ(pool.count, 1);
  }
  EXPECT_TRUE(releasedExactly(watch, 3u));
}

// A frame that cannot be had, on an empty pool and on a full frame:
//
//   empty:  (none)         --alloc--> bad_alloc, still (none)
//   full:   [s0 s1 s2]     --alloc--> bad_alloc, still [s0 s1 s2], count 3
TYPED_TEST(MultiAllocatorFrames, FailedFrameLeavesThePoolAsItWas) {
  using P = TypeParam;
  constexpr int n = P::frameSize;
  for (int before : {0, n, 2 * n}) {
    SCOPED_TRACE(testing::Message() << before << " slots before");
    AllocationWatch watch;
    {
      typename P::Allocator pool;
      for (int i = 0; i < before; ++i) mark(pool.alloc(), i);
      _MAFrame<typename P::Slot>* const first = pool.first;
      _MAFrame<typename P::Slot>* const current = pool.current;
      const uint64_t news = watch.news();

      watch.failAfter(0);
      EXPECT_THROW(pool.alloc(), std::bad_alloc);
      EXPECT_EQ(watch.failures(), 1u);
      EXPECT_EQ(watch.news(), news);
      EXPECT_EQ(pool.count, before);
      EXPECT_EQ(pool.first, first);
      EXPECT_EQ(pool.current, current);
      if (current != nullptr) {
        EXPECT_EQ(current->used, n);
        EXPECT_TRUE(marked(current->slots + n - 1, before - 1));
      }

      // The pool goes on as if the failure had not happened.
      typename P::Slot* slot = pool.alloc();
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(slot, pool.current->slots);
      EXPECT_EQ(pool.current->next, current);
      EXPECT_EQ(pool.count, before + 1);
    }
    EXPECT_TRUE(releasedExactly(watch, watch.news()));
  }
}
