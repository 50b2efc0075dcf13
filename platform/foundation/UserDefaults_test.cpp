#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "foundation/TestSupport.h"
#include "kvx_testing.h"

namespace {

const bool kUserDefaultsReset = kvx::testing::registerReset("foundation", ns::resetFoundationForTests);

TEST(UserDefaults, TypedAccessRegisteredDefaultsAndRemoval) {
  auto d = ns::UserDefaults::standardUserDefaults();
  ASSERT_TRUE(d);
  EXPECT_EQ(d.get(), ns::UserDefaults::standardUserDefaults().get());
  EXPECT_EQ(d->suiteName(), ns::Bundle::mainBundle()->bundleIdentifier());
  EXPECT_TRUE(d->objectForKey("missing").isNull());
  EXPECT_EQ(d->stringForKey("missing"), std::nullopt);
  EXPECT_EQ(d->integerForKey("missing"), 0);
  EXPECT_FALSE(d->boolForKey("missing"));

  d->registerDefaults(ns::Dictionary{{"kvxserver_maxnum", 6}, {"flag", true}});
  EXPECT_EQ(d->integerForKey("kvxserver_maxnum"), 6);
  EXPECT_TRUE(d->boolForKey("flag"));

  EXPECT_TRUE(d->setInteger(20161208, "kvxJHSysDate"));
  EXPECT_TRUE(d->setObject("12ab", "text"));
  EXPECT_TRUE(d->setBool(false, "flag"));
  EXPECT_TRUE(d->setDouble(2.5, "ratio"));
  EXPECT_TRUE(d->setObject(ns::Data{1, 2, 3}, "blob"));
  EXPECT_TRUE(d->setObject(ns::Array{"a", 1}, "list"));
  EXPECT_TRUE(d->setObject(ns::Dictionary{{"k", "v"}}, "dict"));

  EXPECT_EQ(d->integerForKey("kvxJHSysDate"), 20161208);
  EXPECT_EQ(d->stringForKey("kvxJHSysDate"), "20161208");  // a number's text
  EXPECT_EQ(d->integerForKey("text"), 12);                 // lenient text rules
  EXPECT_FALSE(d->boolForKey("flag"));                     // stored beats registered
  EXPECT_DOUBLE_EQ(d->doubleForKey("ratio"), 2.5);
  EXPECT_EQ(d->dataForKey("blob"), (ns::Data{1, 2, 3}));
  EXPECT_EQ(d->arrayForKey("list")->size(), 2u);
  EXPECT_EQ(d->dictionaryForKey("dict")->get("k").text(), "v");
  EXPECT_EQ(d->arrayForKey("dict"), std::nullopt);
  EXPECT_EQ(d->dictionaryRepresentation().get("kvxserver_maxnum").intValue(), 6);

  d->removeObjectForKey("flag");
  EXPECT_TRUE(d->boolForKey("flag"));  // registered value again
  EXPECT_TRUE(d->setObject(nullptr, "text"));
  EXPECT_TRUE(d->objectForKey("text").isNull());

  // Values without a property-list form are refused.
  EXPECT_FALSE(d->setObject(std::make_shared<ns::Object>(), "obj"));
  EXPECT_FALSE(d->setObject(ns::Array{nullptr}, "obj"));
  EXPECT_TRUE(d->objectForKey("obj").isNull());
}

TEST(UserDefaults, SecondInstanceReadsWhatTheFirstWrote) {
  auto first = ns::UserDefaults::suite("group.com.kvx.share");
  ASSERT_TRUE(first);
  first->registerDefaults(ns::Dictionary{{"registered", 1}});
  first->setObject(int64_t{5000000000}, "big");
  first->setObject("行情", "text");
  first->setObject(ns::Date{1506672307}, "when");
  first->setObject(ns::Array{ns::Dictionary{{"code", "600000"}}}, "watch");
  ASSERT_TRUE(first->synchronize());
  EXPECT_EQ(first->filePath(), ns::preferencesDirectory() + "/group.com.kvx.share.plist");
  auto onDisk = ns::readPlistFile(first->filePath());
  ASSERT_TRUE(onDisk);
  EXPECT_FALSE(onDisk->dictionary().contains("registered"));

  // A new instance, as the next run of the program would make it.
  ns::UserDefaults second("group.com.kvx.share");
  EXPECT_EQ(second.integerForKey("big"), 5000000000);
  EXPECT_EQ(second.stringForKey("text"), "行情");
  EXPECT_EQ(second.objectForKey("when").date().secondsSince1970, 1506672307);
  EXPECT_EQ(second.arrayForKey("watch")->at(0)["code"].text(), "600000");
  EXPECT_TRUE(second.objectForKey("registered").isNull());

  // And synchronize() picks up what the other instance wrote since.
  second.setObject("later", "text");
  EXPECT_EQ(first->stringForKey("text"), "行情");
  ASSERT_TRUE(first->synchronize());
  EXPECT_EQ(first->stringForKey("text"), "later");

  // Suites are separate files.
  EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey("big").isNull());
}

TEST(UserDefaults, InvalidSuiteNamesAndUnreadableFiles) {
  EXPECT_FALSE(ns::UserDefaults::suite(""));
  EXPECT_FALSE(ns::UserDefaults::suite("../evil"));
  EXPECT_FALSE(ns::UserDefaults::suite(".."));
  ASSERT_TRUE(ns::writeFile(ns::preferencesDirectory() + "/broken.plist", std::string_view("not a plist")));
  auto d = ns::UserDefaults::suite("broken");
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->dictionaryRepresentation().empty());
  EXPECT_TRUE(d->setObject(1, "k"));
  EXPECT_EQ(ns::UserDefaults("broken").integerForKey("k"), 1);
  EXPECT_TRUE(d->recoveredFromDamage());
  EXPECT_FALSE(ns::UserDefaults("broken").recoveredFromDamage());
  // What the damaged file held is kept beside it.
  auto names = ns::FileManager::contentsOfDirectory(ns::preferencesDirectory());
  ASSERT_TRUE(names);
  size_t aside = 0;
  for (const auto& n : *names)
    if (n.rfind("broken.plist.corrupt-", 0) == 0) {
      ++aside;
      EXPECT_EQ(ns::readFileText(ns::preferencesDirectory() + "/" + n), "not a plist");
    }
  EXPECT_EQ(aside, 1u);
}

// Dates far from the reference date, integers above the signed range and UIDs are saved
// like any other value, and never stop a later preference from being saved.
TEST(UserDefaults, EveryPlistValueIsSavedAndLaterSavesGoOn) {
  auto d = ns::UserDefaults::suite("wide");
  const ns::Value far = ns::Array{ns::Date{-2240524800.0}, ns::Date{4133980799.0}, ns::Date{-62135596800.0},
                                  ns::Date{1e300}, ns::Value::unsignedInteger(UINT64_MAX), ns::Value::uid(9),
                                  std::string("nul\0inside", 10)};
  ASSERT_TRUE(d->setObject(far, "far"));
  for (int i = 0; i < 13; ++i) ASSERT_TRUE(d->setInteger(i, "later" + std::to_string(i)));
  ns::UserDefaults fresh("wide");
  EXPECT_TRUE(ns::plistIdentical(fresh.objectForKey("far"), far));
  EXPECT_EQ(fresh.integerForKey("later12"), 12);
  // A text that is no UTF-8 has no form: refused, and the rest stays saved.
  EXPECT_FALSE(d->setObject(ns::Value("\xFF"), "bad"));
  ASSERT_TRUE(d->setInteger(13, "later13"));
  EXPECT_EQ(ns::UserDefaults("wide").integerForKey("later13"), 13);
}

// A file damaged behind the store's back is set aside at the next synchronize, and the
// store's values are written again.
TEST(UserDefaults, SynchronizeSetsADamagedFileAsideAndWritesItsValues) {
  auto d = ns::UserDefaults::suite("later");
  ASSERT_TRUE(d->setInteger(5, "k"));
  ASSERT_TRUE(ns::writeFile(d->filePath(), std::string_view("bplist00 cut")));
  EXPECT_TRUE(d->synchronize());
  EXPECT_EQ(ns::UserDefaults("later").integerForKey("k"), 5);
  auto names = ns::FileManager::contentsOfDirectory(ns::preferencesDirectory());
  ASSERT_TRUE(names);
  EXPECT_EQ(std::count_if(names->begin(), names->end(), [](const std::string& n) { return n.rfind("later.plist.corrupt-", 0) == 0; }), 1);
}

TEST(UserDefaults, ConcurrentWritersLoseNothing) {
  auto d = ns::UserDefaults::suite("concurrent");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([d, t] {
      for (int i = 0; i < 25; ++i) {
        d->setInteger(i, "k" + std::to_string(t) + "_" + std::to_string(i));
        (void)d->integerForKey("k0_0");
      }
    });
  for (auto& th : threads) th.join();
  ns::UserDefaults reread("concurrent");
  EXPECT_EQ(reread.dictionaryRepresentation().size(), 100u);
  EXPECT_EQ(reread.integerForKey("k3_24"), 24);
}

TEST(UserDefaults, AnotherAppHomeGivesAnotherStore) {
  ns::UserDefaults::standardUserDefaults()->setObject("here", "where");
  const std::string other = kvx::testing::appHome().string() + "/other-home";
  const std::string saved = kvx::testing::appHome().string();
  ::setenv("KVX_APP_HOME", other.c_str(), 1);
  EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey("where").isNull());
  ::setenv("KVX_APP_HOME", saved.c_str(), 1);
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey("where"), "here");
}

}  // namespace
