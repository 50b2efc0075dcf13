/*
 * Checks the layout and counter of message ids, the counter under concurrent callers, and the
 * separation of settings by login user. The id tests work on the shared instance, while the
 * settings test uses a local one and switches users through the helper, calling initConfig after
 * each switch.
 */
#include "JQIMSDKUserSet.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "JQIMSDKHelper.h"
#include "dispatch/Clock.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"

namespace {

TEST(JQIMSDKUserSet, IdsCountFromOneToNineThousandNineHundredNinetyNine) {
  gcd::TestClockScope clock(1765000000.123);
  auto set = JQIMSDKUserSet::shareInstance();
  const std::regex form("[0-9a-zA-Z]{5}2[0-9a-f]{11}[0-9]{4}");
  std::string first = set->generateMsgId();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  // Five random characters and the "2" fill offsets 0 to 5, so the time starts at 6 and, with 11
  // digits, the counter at 17.
  EXPECT_EQ(first.substr(6, 11), "19af232b27b");  // 1765000000123 ms
  EXPECT_EQ(first.substr(17), "0001");
  EXPECT_EQ(first.substr(0, 5), set->msgIdRandom());
  for (int i = 2; i <= 9999; ++i) {
    std::string id = set->generateMsgId();
    if (i == 7) {
      EXPECT_EQ(id.substr(17), "0007");
    }
    if (i == 123) {
      EXPECT_EQ(id.substr(17), "0123");
    }
    if (i == 4567) {
      EXPECT_EQ(id.substr(17), "4567");
    }
    if (i == 9999) {
      EXPECT_EQ(id.substr(17), "9999");
    }
  }
  // This is the 10000th call, where the counter wraps to 1 and skips 0.
  EXPECT_EQ(set->generateMsgId().substr(17), "0001");
  std::set<std::string> randoms;
  for (int i = 0; i < 20; ++i) {
    set->initConfig();
    EXPECT_EQ(set->msgIdCount(), 0u);
    EXPECT_EQ(set->generateMsgId().substr(17), "0001");
    randoms.insert(set->msgIdRandom());
  }
  // The 62 distinct characters give over 900 million strings of five, so more than four repeats in
  // 20 loads would mean that initConfig is not redrawing them.
  EXPECT_GT(randoms.size(), 15u);
}

TEST(JQIMSDKUserSet, ConcurrentCallersNeverShareACounter) {
  auto set = JQIMSDKUserSet::shareInstance();
  // Each thread fills its own vector, so the test needs no lock; they are read only after the
  // joins.
  std::vector<std::string> ids[4];
  std::vector<std::thread> threads;
  for (auto& out : ids)
    threads.emplace_back([&set, &out] {
      for (int i = 0; i < 1000; ++i) out.push_back(set->generateMsgId().substr(17));
    });
  for (auto& t : threads) t.join();
  std::set<std::string> all;
  for (const auto& v : ids) all.insert(v.begin(), v.end());
  // 4000 consecutive counters fit in one cycle of 9999, so a smaller set can only come from a
  // counter handed out twice.
  EXPECT_EQ(all.size(), 4000u);
}

TEST(JQIMSDKUserSet, SettingsLiveInTheUsersFolder) {
  JQIMSDKUserSet set;
  set.initConfig();
  EXPECT_FALSE(set.hasConfigs());  // nobody logged in
  // Dropped, since there is neither a dictionary nor a path to save to.
  set.setIsOpenSound(true);
  EXPECT_FALSE(set.isOpenSound);

  JQIMSDKHelper::setLoginUserName("alice");
  set.initConfig();
  ASSERT_TRUE(set.settingsPath());
  EXPECT_EQ(*set.settingsPath(), *JQIMSDKHelper::imCacheUrl() + "/JQIMSDKUserSet.plist");
  // The shipped defaults were copied.
  EXPECT_TRUE(set.isShowNotifyContent);
  EXPECT_FALSE(set.IsOpenHarassMode());
  set.setIsOpenHarassMode(true);
  set.modifyConfig("nested", ns::Value(ns::Dictionary{{"inner", ns::Value(true)}}));
  EXPECT_TRUE(set.getSetting("nested.inner").boolValue());
  EXPECT_TRUE(set.getSetting("nested.absent").isNull());
  auto onDisk = ns::readPlistFile(*set.settingsPath());
  ASSERT_TRUE(onDisk);
  EXPECT_TRUE(onDisk->dictionary().get("isOpenHarassMode").boolValue());

  // Another user starts from the defaults; the first keeps theirs.
  JQIMSDKHelper::setLoginUserName("bob");
  set.initConfig();
  EXPECT_FALSE(set.IsOpenHarassMode);
  JQIMSDKHelper::setLoginUserName("alice");
  // The file for this user already exists, so it is read back instead of being overwritten with
  // the defaults.
  set.initConfig();
  EXPECT_TRUE(set.IsOpenHarassMode);
}

}  // namespace
