#include "JQCacheHelper.h"

#include <gtest/gtest.h>

#include "JQKeyedArchiver.h"
#include "JQSystemHelper.h"
#include "dispatch/Clock.h"
#include "foundation/UserDefaults.h"

namespace {

std::shared_ptr<JQCacheVo> item(const ns::Value& data, int64_t life, double begin) {
  auto vo = std::make_shared<JQCacheVo>();
  vo->setData(data);
  vo->setCacheTime(life);
  vo->setBeginTime(begin);
  return vo;
}

TEST(JQCacheHelper, ExpiryRule) {
  gcd::TestClockScope clock;
  double now = gcd::now();
  EXPECT_EQ(JQCacheHelper::getDataFromCacheVo(item("x", 0, 0).get()), ns::Value("x"));
  EXPECT_EQ(JQCacheHelper::getDataFromCacheVo(item("x", 60, now - 60).get()), ns::Value("x"));
  EXPECT_EQ(JQCacheHelper::getDataFromCacheVo(item("x", 60, now - 61).get()), std::nullopt);
}

TEST(JQCacheHelper, ExpiredItemsVanishOnRead) {
  gcd::TestClockScope clock;
  JQCacheHelper::setCustomItem(ns::Value(item("v", 60, gcd::now())), "k");
  EXPECT_EQ(JQCacheHelper::getItemWithKey("k"), ns::Value("v"));
  clock.advance(std::chrono::seconds(60));
  EXPECT_EQ(JQCacheHelper::getCustomItemWithKey("k"), ns::Value("v"));
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(JQCacheHelper::getItemWithKey("k"), std::nullopt);
  EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey("k").isNull());
}

TEST(JQCacheHelper, OtherArchivesAndPlainBytes) {
  JQCacheHelper::setCustomItem(ns::Value(ns::Dictionary{{"a", 1}}), "arch");
  auto raw = JQCacheHelper::getItemWithKey("arch");
  ASSERT_TRUE(raw);
  EXPECT_TRUE(raw->isData());
  EXPECT_EQ(JQCacheHelper::getCustomItemWithKey("arch"), ns::Value(ns::Dictionary{{"a", 1}}));
  JQCacheHelper::setItem(ns::Value(ns::Data{1, 2, 3}), "bytes");
  EXPECT_EQ(JQCacheHelper::getItemWithKey("bytes"), ns::Value(ns::Data{1, 2, 3}));
  EXPECT_EQ(JQCacheHelper::getCustomItemWithKey("bytes"), ns::Value(ns::Data{1, 2, 3}));
}

TEST(JQCacheHelper, BooleansKeysAndClearing) {
  JQCacheHelper::setItem("true", "t");
  JQCacheHelper::setItem(1, "one");
  JQCacheHelper::setItem("0", "zero");
  EXPECT_TRUE(JQCacheHelper::getBoolItemWithKey("t"));
  EXPECT_TRUE(JQCacheHelper::getBoolItemWithKey("one"));
  EXPECT_FALSE(JQCacheHelper::getBoolItemWithKey("zero"));
  EXPECT_FALSE(JQCacheHelper::getBoolItemWithKey("missing"));
  JQCacheHelper::setItem("x", "   ");
  EXPECT_EQ(JQCacheHelper::getItemWithKey("   "), std::nullopt);
  EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey("   ").isNull());
  JQCacheHelper::setItem("theme2", "system_theme");
  JQCacheHelper::clearAll();
  EXPECT_TRUE(JQCacheHelper::getAllKeys().empty());
  // Written through: a fresh reader of the file sees the state.
  JQCacheHelper::setBoolItem(true, "b");
  ns::UserDefaults other(ns::UserDefaults::standardUserDefaults()->suiteName());
  EXPECT_TRUE(other.boolForKey("b"));
}

TEST(JQSystemMemcache, KeysExpiryAndAbsentLists) {
  gcd::TestClockScope clock;
  EXPECT_EQ(JQSystemHelper::getAllMemecacheKeys(), std::nullopt);
  JQSystemHelper::setMemcache("v", "plain");
  JQSystemHelper::setMemcache(ns::Value(item("d", 10, gcd::now())), "vo");
  EXPECT_EQ(JQSystemHelper::getAllMemecacheKeys()->size(), 2u);
  EXPECT_EQ(JQSystemHelper::getMemcacheWithKey("vo"), ns::Value("d"));
  clock.advance(std::chrono::seconds(11));
  EXPECT_EQ(JQSystemHelper::getMemcacheWithKey("vo"), std::nullopt);
  EXPECT_EQ(JQSystemHelper::getAllMemecacheKeys()->size(), 1u);
  JQSystemHelper::removeAllMemecache();
  EXPECT_EQ(JQSystemHelper::getAllMemecacheKeys(), std::nullopt);
  JQSystemHelper::setMemcache("v", " ");
  EXPECT_EQ(JQSystemHelper::getMemcacheWithKey(" "), std::nullopt);
}

}  // namespace
