// The short-text cache: it answers only with ids it was given, for the
// same text, and never holds a text of 16 characters or more.
#include "standin/ShortTextCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace standin {

TEST(ShortTextCache, FindsWhatWasPutForTheSameTextOnly) {
  struct Case {
    const char* put;
    const char* looked;
    bool found;
  };
  const Case cases[] = {
      {"AutoPart00001", "AutoPart00001", true},
      {"AutoPart00001", "AutoPart00002", false},
      {"wheel", "wheel\0", true},  // the zero padding is not part of the text
      {"", "", true},              // the empty text is a text like any other
      {"fifteen chars..", "fifteen chars..", true},
      {"a", "b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.put) + " / " + c.looked);
    ShortTextCache cache;
    const ShortTextCache::Probe first = cache.find(c.put, std::strlen(c.put));
    ASSERT_EQ(first.id, ShortTextCache::none);
    ASSERT_TRUE(first.open);
    cache.put(first, 7);
    const ShortTextCache::Probe again = cache.find(c.looked, std::strlen(c.looked));
    EXPECT_EQ(again.id, c.found ? 7 : ShortTextCache::none);
  }
}

TEST(ShortTextCache, LongTextsAreNeverHeldAndClearForgetsAll) {
  ShortTextCache cache;
  const char* const sixteen = "sixteen chars...";
  const ShortTextCache::Probe longProbe = cache.find(sixteen, std::strlen(sixteen));
  EXPECT_EQ(longProbe.id, ShortTextCache::none);
  EXPECT_FALSE(longProbe.open);

  const ShortTextCache::Probe probe = cache.find("rim", 3);
  cache.put(probe, 3);
  EXPECT_EQ(cache.find("rim", 3).id, 3);
  cache.clear();
  EXPECT_EQ(cache.find("rim", 3).id, ShortTextCache::none);
  EXPECT_TRUE(cache.find("rim", 3).open);
}

TEST(ShortTextCache, AFullNeighbourhoodLeavesNoSlotButKeepsEveryId) {
  // 2^8 slots, 2000 texts: many probes meet eight filled slots.
  ShortTextCache cache;
  int withoutSlot = 0;
  for (int k = 0; k < 2000; ++k) {
    const std::string text = "AutoPart" + std::to_string(10000 + k);
    const ShortTextCache::Probe probe = cache.find(text.c_str(), text.size());
    ASSERT_EQ(probe.id, ShortTextCache::none) << text;
    if (probe.open) {
      cache.put(probe, k);
    } else {
      ++withoutSlot;
    }
  }
  EXPECT_GT(withoutSlot, 0);
  for (int k = 0; k < 2000; ++k) {
    const std::string text = "AutoPart" + std::to_string(10000 + k);
    const int32_t id = cache.find(text.c_str(), text.size()).id;
    EXPECT_TRUE(id == k || id == ShortTextCache::none) << text;
  }
}

}  // namespace standin
