#include "foundation/Bundle.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "kvx_testing.h"

namespace {

const std::string kTestBundle = std::string(KVX_TEST_DATA_DIR) + "/TestBundle";

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KVX_BUNDLE_DIR", kTestBundle.c_str(), 1);
    ns::Bundle::resetForTests();
  }
  void TearDown() override {
    ::unsetenv("KVX_BUNDLE_DIR");
    ns::Bundle::resetForTests();
  }
};

TEST_F(BundleTest, MainBundleFromEnvironmentAndInfoValues) {
  auto b = ns::Bundle::mainBundle();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->bundlePath(), kTestBundle);
  EXPECT_EQ(b->bundleIdentifier(), "com.kvx.test");
  EXPECT_EQ(b->shortVersionString(), "2.5.1");
  EXPECT_EQ(b->bundleVersion(), "2051");
  EXPECT_EQ(b->usageDescription("NSCameraUsageDescription"), "用于扫描二维码");
  EXPECT_EQ(b->usageDescription("NSMicrophoneUsageDescription"), "");
  EXPECT_EQ(b->bundleName(), "TestBundle");
}

TEST_F(BundleTest, DefaultsWhenInfoIsAbsent) {
  auto b = ns::Bundle::bundleWithPath(kvx::testing::appHome().string());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->bundleIdentifier(), "com.kvx.kvxapp");
  EXPECT_EQ(b->shortVersionString(), "1.0.0");
  EXPECT_EQ(b->bundleVersion(), "1");
  EXPECT_FALSE(ns::Bundle::bundleWithPath(kTestBundle + "/nope"));
}

TEST_F(BundleTest, ResourcePaths) {
  auto b = ns::Bundle::mainBundle();
  EXPECT_EQ(b->pathForResource("kvxSystermSetting", "plist", "plist"), kTestBundle + "/plist/kvxSystermSetting.plist");
  EXPECT_EQ(b->pathForResource("kvxSystermSetting.plist", "", "plist"), kTestBundle + "/plist/kvxSystermSetting.plist");
  EXPECT_FALSE(b->pathForResource("kvxSystermSetting", "plist"));  // not at the top
  EXPECT_EQ(b->pathForResource("Localizable", "strings"), kTestBundle + "/zh-Hans.lproj/Localizable.strings");
  EXPECT_FALSE(b->pathForResource("", "plist"));
  // Names from outside cannot leave the bundle.
  EXPECT_FALSE(b->pathForResource("../TestBundle/Info", "plist"));
  EXPECT_FALSE(b->pathForResource("Info", "plist", "../TestBundle"));
  auto v = ns::readPlistFile(*b->pathForResource("kvxSystermSetting", "plist", "plist"));
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["theme"].text(), "black");
  EXPECT_EQ(b->pathsForResources("strings").size(), 2u);
}

TEST_F(BundleTest, SubBundleAndItsUtf16BigEndianTable) {
  auto sub = ns::Bundle::mainBundle()->subBundle("kvx");
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->bundlePath(), kTestBundle + "/kvx.bundle");
  EXPECT_EQ(sub->localizedStringForKey("inner", "", "inner"), "from the sub-bundle");
  EXPECT_FALSE(ns::Bundle::mainBundle()->subBundle("missing"));
}

TEST_F(BundleTest, StringsLookupInNamedTables) {
  auto b = ns::Bundle::mainBundle();
  EXPECT_EQ(b->localizedStringForKey("title", "", "kvxappsys"), "行情\n交易");
  EXPECT_EQ(b->localizedStringForKey("quoted", "", "kvxappsys"), "say \"hi\" \\ done");
  EXPECT_EQ(b->localizedStringForKey("emoji", "", "kvxappsys"), "😀 and 中");
  EXPECT_EQ(b->localizedStringForKey("plainKey", "", "kvxappsys"), "plain_value");
  EXPECT_EQ(b->localizedStringForKey("kvxserver_maxnum", "6", "kvxappserver"), "12ab");
  // Missing key: the value, or the key itself when the value is empty.
  EXPECT_EQ(b->localizedStringForKey("absent", "dflt", "kvxappsys"), "dflt");
  EXPECT_EQ(b->localizedStringForKey("absent", "", "kvxappsys"), "absent");
  EXPECT_EQ(b->localizedStringForKey("x", "", "noTable"), "x");
  EXPECT_EQ(b->localizedStringForKey("empty", "dflt", "kvxappsys"), "");
  EXPECT_EQ(b->localizedStringForKey("OK", ""), "确定");
  EXPECT_EQ(b->stringForKey("absent", "kvxappsys"), std::nullopt);
  EXPECT_EQ(b->stringsTable("kvxappsys").get(), b->stringsTable("kvxappsys").get());
}

TEST_F(BundleTest, ChangedBundleFolderSelectsANewMainBundle) {
  std::string other = kvx::testing::appHome().string() + "/Other";
  ASSERT_TRUE(ns::FileManager::createDirectory(other));
  ASSERT_TRUE(ns::writePlistFile(other + "/Info.plist", ns::Dictionary{{"CFBundleIdentifier", "com.kvx.other"}}));
  ::setenv("KVX_BUNDLE_DIR", other.c_str(), 1);
  EXPECT_EQ(ns::Bundle::mainBundle()->bundleIdentifier(), "com.kvx.other");
}

TEST(AppHome, FoldersUnderTheConfiguredRoot) {
  const std::string root = kvx::testing::appHome().string();
  EXPECT_EQ(ns::homeDirectory(), root);
  EXPECT_EQ(ns::documentsDirectory(), root + "/Documents");
  EXPECT_EQ(ns::libraryDirectory(), root + "/Library");
  EXPECT_EQ(ns::cachesDirectory(), root + "/Library/Caches");
  EXPECT_EQ(ns::preferencesDirectory(), root + "/Library/Preferences");
  EXPECT_EQ(ns::temporaryDirectory(), root + "/tmp");
  for (const auto& d : {ns::documentsDirectory(), ns::cachesDirectory(), ns::preferencesDirectory(),
                        ns::temporaryDirectory()})
    EXPECT_TRUE(ns::FileManager::isDirectory(d)) << d;
  EXPECT_EQ(ns::appGroupDirectory("group.com.kvx"), root + "/AppGroups/group.com.kvx");
  EXPECT_EQ(ns::appGroupDirectory("../x"), "");
  EXPECT_EQ(ns::appGroupDirectory(".."), "");
}

TEST(FileManager, Operations) {
  namespace fm = ns::FileManager;
  const std::string root = kvx::testing::appHome().string();
  const std::string dir = root + "/a/b";
  EXPECT_TRUE(fm::createDirectory(dir));
  EXPECT_TRUE(fm::createDirectory(dir));  // existing, with intermediates
  EXPECT_FALSE(fm::createDirectory(root + "/x/y", false));
  bool isDir = false;
  EXPECT_TRUE(fm::fileExists(dir, &isDir));
  EXPECT_TRUE(isDir);
  ASSERT_TRUE(fm::createFile(dir + "/f.txt", "hello"));
  EXPECT_TRUE(fm::fileExists(dir + "/f.txt", &isDir));
  EXPECT_FALSE(isDir);
  auto attrs = fm::attributesOfItem(dir + "/f.txt");
  ASSERT_TRUE(attrs);
  EXPECT_EQ(attrs->size, 5u);
  EXPECT_GT(attrs->modificationDate.secondsSince1970, 1.6e9);
  EXPECT_TRUE(fm::copyItem(dir + "/f.txt", dir + "/g.txt"));
  EXPECT_FALSE(fm::copyItem(dir + "/f.txt", dir + "/g.txt"));  // destination exists
  EXPECT_TRUE(fm::moveItem(dir + "/g.txt", dir + "/h.txt"));
  EXPECT_FALSE(fm::moveItem(dir + "/g.txt", dir + "/i.txt"));
  EXPECT_EQ(*fm::contentsOfDirectory(dir), (std::vector<std::string>{"f.txt", "h.txt"}));
  EXPECT_EQ(*ns::readFileText(dir + "/h.txt"), "hello");
  EXPECT_TRUE(fm::copyItem(root + "/a", root + "/c"));
  EXPECT_TRUE(fm::fileExists(root + "/c/b/f.txt"));
  EXPECT_TRUE(fm::removeItem(root + "/a"));
  EXPECT_FALSE(fm::fileExists(dir));
  EXPECT_FALSE(fm::removeItem(root + "/a"));
  EXPECT_FALSE(fm::contentsOfDirectory(root + "/a"));
  EXPECT_FALSE(fm::attributesOfItem(root + "/a"));
}

TEST(FileManager, PathText) {
  EXPECT_EQ(ns::appendingPathComponent("/a/", "/b"), "/a/b");
  EXPECT_EQ(ns::appendingPathComponent("", "b"), "b");
  EXPECT_EQ(ns::lastPathComponent("/a/b.plist"), "b.plist");
  EXPECT_EQ(ns::lastPathComponent("/a/b/"), "b");
  EXPECT_EQ(ns::deletingLastPathComponent("/a/b"), "/a");
  EXPECT_EQ(ns::deletingLastPathComponent("/a"), "/");
  EXPECT_EQ(ns::pathExtension("/a/b.tar.gz"), "gz");
  EXPECT_EQ(ns::pathExtension("/a/.hidden"), "");
  EXPECT_EQ(ns::deletingPathExtension("/a/b.plist"), "/a/b");
  EXPECT_EQ(ns::deletingPathExtension("x.kvxMobStats.plist"), "x.kvxMobStats");
}

}  // namespace
