#include "JQIMMemoryCacheManager.h"

#include <gtest/gtest.h>

#include <chrono>

#include "dispatch/Clock.h"

namespace {

using namespace std::chrono_literals;

TEST(JQIMMemoryCacheManager, ExpiresADayAfterTheLastStore) {
  gcd::TestClockScope clock;
  auto cache = JQIMMemoryCacheManager::shareInstance();
  cache->setValue("reply", "flow1");
  EXPECT_EQ(cache->valueForKey("flow1"), ns::Value("reply"));
  clock.advance(20h);
  cache->setValue("reply2", "flow1");
  clock.advance(23h);
  EXPECT_EQ(cache->valueForKey("flow1"), ns::Value("reply2"));
  clock.advance(1h);
  EXPECT_TRUE(cache->valueForKey("flow1").isNull());
}

TEST(JQIMMemoryCacheManager, StoresFromAnyQueueExpireAndAreSwept) {
  gcd::TestClockScope clock;
  auto cache = JQIMMemoryCacheManager::shareInstance();
  auto q = gcd::createSerialQueue("store");
  gcd::sync(q, [&] { cache->setValue(ns::Dictionary{{"a", 1}}, "fromQueue"); });
  cache->setValue("later", "second");
  EXPECT_EQ(cache->count(), 2u);
  clock.advance(25h);
  // The sweep ran on the cache's own queue without any read.
  EXPECT_EQ(cache->count(), 0u);
  EXPECT_TRUE(cache->valueForKey("fromQueue").isNull());
}

TEST(JQIMMemoryCacheManager, SweepKeepsLaterEntries) {
  gcd::TestClockScope clock;
  auto cache = JQIMMemoryCacheManager::shareInstance();
  cache->setValue("a", "a");
  clock.advance(12h);
  cache->setValue("b", "b");
  clock.advance(13h);
  EXPECT_EQ(cache->count(), 1u);
  EXPECT_EQ(cache->valueForKey("b"), ns::Value("b"));
  clock.advance(12h);
  EXPECT_EQ(cache->count(), 0u);
  // Sweeping stopped with the last entry and starts again with the next store.
  cache->setValue("c", "c");
  clock.advance(25h);
  EXPECT_EQ(cache->count(), 0u);
}

TEST(JQIMMemoryCacheManager, MissingPartsAndRemoval) {
  gcd::TestClockScope clock;
  auto cache = JQIMMemoryCacheManager::shareInstance();
  cache->setValue(ns::Value(), "k");
  cache->setValue("v", "");
  EXPECT_EQ(cache->count(), 0u);
  cache->setValue("v", "k");
  cache->removeObjectForKey("k");
  EXPECT_TRUE(cache->valueForKey("k").isNull());
  cache->setValue("v", "k");
  cache->cleanCacheForKey("k");
  EXPECT_EQ(cache->count(), 0u);
  EXPECT_EQ(JQIMMemoryCacheManager::shareInstance(), cache);
}

}  // namespace
