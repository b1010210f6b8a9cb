// defaultThreads: the cores the process may run on.
#include "threads/Cores.h"

#include <gtest/gtest.h>

#include <vector>

#if defined(__linux__)
#include <sched.h>

// The default is the cores the process may run on: narrowed as `taskset`
// narrows it, the count follows the mask, whatever the machine's cores.
TEST(Cores, DefaultThreadsFollowTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(threads::defaultThreads(), static_cast<unsigned>(CPU_COUNT(&original)));
  // The allowed cores, to narrow the mask to the first one, then the first two.
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
  }
  for (const size_t keep : {size_t{1}, size_t{2}}) {
    if (keep > allowed.size()) continue;
    SCOPED_TRACE(testing::Message() << keep << " of " << allowed.size() << " cores");
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (size_t i = 0; i < keep; ++i) CPU_SET(allowed[i], &narrowed);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
    const unsigned threads = threads::defaultThreads();
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(threads, keep);
  }
}
#else
TEST(Cores, DefaultThreadsAreAtLeastOne) {
  EXPECT_GE(threads::defaultThreads(), 1u);
}
#endif
