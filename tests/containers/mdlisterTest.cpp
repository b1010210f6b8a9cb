// The pooled list: elements come from a shared pool, keep insertion order,
// and are never deleted by the list.
#include "containers/mdlister.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "tests/containers/AllocationWatch.h"

namespace {

using Elements = MultiAllocator<dlisterel<int>, 3>;

// The items the list yields from head along next.
std::vector<int*> walk(const dlister<int>& list) {
  std::vector<int*> items;
  for (const dlisterel<int>* e = list.head; e != nullptr; e = e->next) items.push_back(e->data);
  return items;
}

}  // namespace

TEST(mdlister, AddAppendsAtTheTailInInsertionOrder) {
  int a = 1, b = 2, c = 3;
  struct Case {
    const char* name;
    std::vector<int*> added;
  };
  const Case cases[] = {
      {"one", {&a}},
      {"three", {&a, &b, &c}},
      {"same item twice", {&a, &b, &a}},
      {"across frames of 3", {&a, &b, &c, &c, &b, &a, &a}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Elements pool;
    mdlister<int, 3> list;
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    for (size_t i = 0; i < k.added.size(); ++i) {
      EXPECT_EQ(list.add(k.added[i], &pool), k.added[i]) << k.name << " returns the item";
      // The element is the pool's latest slot, linked last.
      ASSERT_NE(list.tail, nullptr);
      EXPECT_EQ(list.tail, pool.current->slots + pool.current->used - 1);
      EXPECT_EQ(list.tail->next, nullptr);
      EXPECT_EQ(list.tail->data, k.added[i]);
      EXPECT_EQ(pool.count, static_cast<int>(i + 1));
    }
    EXPECT_EQ(walk(list), k.added);
    if (k.added.size() == 1) {
      EXPECT_EQ(list.head, list.tail);
    }
    EXPECT_EQ(a + b + c, 6) << "items untouched";
  }
}

// Two lists drawing on one pool, interleaved:
//
//   pool:   [x0 y0 x1] [y1 x2 .]
//   x: x0 -> x1 -> x2      y: y0 -> y1
TEST(mdlister, ListsSharingOnePoolKeepTheirOwnOrder) {
  int items[5] = {};
  Elements pool;
  mdlister<int, 3> x;
  mdlister<int, 3> y;
  x.add(&items[0], &pool);
  y.add(&items[1], &pool);
  x.add(&items[2], &pool);
  y.add(&items[3], &pool);
  x.add(&items[4], &pool);
  EXPECT_EQ(walk(x), (std::vector<int*>{&items[0], &items[2], &items[4]}));
  EXPECT_EQ(walk(y), (std::vector<int*>{&items[1], &items[3]}));
  EXPECT_EQ(pool.count, 5);
}

TEST(mdlister, DestructionLeavesThePoolAlone) {
  int item = 0;
  for (int count : {0, 1, 3, 7}) {
    SCOPED_TRACE(testing::Message() << count << " elements");
    AllocationWatch watch;
    {
      Elements pool;
      {
        mdlister<int, 3> list;
        for (int i = 0; i < count; ++i) list.add(&item, &pool);
      }
      // Also through the base, whose destructor would otherwise delete pool slots.
      dlister<int>* base = new mdlister<int, 3>;
      static_cast<mdlister<int, 3>*>(base)->add(&item, &pool);
      const uint64_t news = watch.news();
      const int used = pool.current->used;
      delete base;
      EXPECT_EQ(watch.deletes(), 1u) << count << " only the list object itself";
      EXPECT_EQ(watch.news(), news);
      EXPECT_EQ(pool.count, count + 1);
      EXPECT_EQ(pool.current->used, used);
      EXPECT_EQ(watch.strayDeletes(), 0u);
    }
    // The frames go with the pool, once each.
    EXPECT_TRUE(releasedExactly(watch, watch.news()));
  }
}

// A full pool whose next frame cannot be had:
//
//   pool: [e0 e1 e2]  list: e0 -> e1 -> e2   --add--> bad_alloc, both unchanged
TEST(mdlister, FailedElementLeavesListAndPoolAsTheyWere) {
  int items[4] = {};
  for (int before : {0, 3}) {
    SCOPED_TRACE(testing::Message() << before << " elements before");
    AllocationWatch watch;
    {
      Elements pool;
      mdlister<int, 3> list;
      for (int i = 0; i < before; ++i) list.add(&items[i], &pool);
      dlisterel<int>* const head = list.head;
      dlisterel<int>* const tail = list.tail;

      watch.failAfter(0);
      EXPECT_THROW(list.add(&items[3], &pool), std::bad_alloc);
      EXPECT_EQ(list.head, head);
      EXPECT_EQ(list.tail, tail);
      if (tail != nullptr) {
        EXPECT_EQ(tail->next, nullptr);
      }
      EXPECT_EQ(pool.count, before);

      // The next add works and links after the old tail.
      EXPECT_EQ(list.add(&items[3], &pool), &items[3]);
      EXPECT_EQ(list.tail->data, &items[3]);
      if (tail != nullptr) {
        EXPECT_EQ(tail->next, list.tail);
      }
    }
    EXPECT_EQ(watch.failures(), 1u);
    EXPECT_TRUE(releasedExactly(watch, watch.news()));
  }
}
