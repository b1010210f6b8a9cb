// The plain list: it owns separately allocated elements and deletes each
// one once, never the items.
#include "containers/dlister.h"

#include <gtest/gtest.h>

#include "tests/containers/AllocationWatch.h"

namespace {

// Links `count` elements, each its own block, over items[0..count-1]:
//
//   head -> [&items[0]] -> [&items[1]] -> ... -> [&items[count-1]] <- tail
void fill(dlister<int>& list, int* items, int count) {
  for (int i = 0; i < count; ++i) {
    auto* element = new dlisterel<int>;
    element->data = &items[i];
    element->next = nullptr;
    if (list.head == nullptr) {
      list.head = element;
    } else {
      list.tail->next = element;
    }
    list.tail = element;
  }
}

}  // namespace

TEST(dlister, SubAllDeletesEveryElementOnceAndLeavesTheItems) {
  for (int count : {0, 1, 3, 200}) {
    SCOPED_TRACE(testing::Message() << count << " items");
    int items[200];
    for (int i = 0; i < count; ++i) items[i] = i;
    AllocationWatch watch;
    {
      dlister<int> list;
      EXPECT_EQ(list.head, nullptr);
      EXPECT_EQ(list.tail, nullptr);
      fill(list, items, count);
      ASSERT_EQ(watch.news(), static_cast<uint64_t>(count));

      list.suball();
      EXPECT_EQ(watch.deletes(), static_cast<uint64_t>(count));
      EXPECT_EQ(watch.alive(), 0);
      EXPECT_EQ(list.head, nullptr);
      EXPECT_EQ(list.tail, nullptr);
      // A second suball, and then the destructor, find nothing.
      list.suball();
      EXPECT_EQ(watch.deletes(), static_cast<uint64_t>(count));
    }
    EXPECT_EQ(watch.deletes(), static_cast<uint64_t>(count));
    EXPECT_EQ(watch.strayDeletes(), 0u);
    for (int i = 0; i < count; ++i) EXPECT_EQ(items[i], i);
  }
}

TEST(dlister, DestructionDeletesWhatIsLeft) {
  int items[3] = {};
  AllocationWatch watch;
  {
    dlister<int> list;
    fill(list, items, 3);
  }
  EXPECT_EQ(watch.news(), 3u);
  EXPECT_TRUE(releasedExactly(watch, 3u));
}
