#include "kvxKeyChain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/FileManager.h"
#include "foundation/Plist.h"
#include "kvxResourcePath.h"
#include "kvx_testing.h"
#include "security/Keychain.h"

namespace {

const bool kKeyChainReset = kvx::testing::registerReset("kvxKeyChain", [] {
  kvxKeyChain::resetForTests();
  sec::Keychain::resetSharedForTests();
  kvxResetResourceCachesForTests();
});

std::string fileBytes(const std::string& path) {
  auto d = ns::FileManager::contentsAtPath(path);
  return d ? std::string(d->begin(), d->end()) : std::string();
}

std::optional<sec::Bytes> rawChainItem(std::string_view key) {
  sec::Bytes data;
  if (sec::itemCopyMatching(kvxKeyChain::getKeychainQuery(kvxKeyChain::itemName(key)), &data) != sec::errSecSuccess)
    return std::nullopt;
  return data;
}

TEST(kvxKeyChain, ItemNameIsKeyHyphenBundleIdentifier) {
  EXPECT_EQ(kvxKeyChain::itemName("com.kvx.logmobile"), "com.kvx.logmobile-com.kvx.kvxapp");
  auto q = kvxKeyChain::getKeychainQuery("n");
  EXPECT_EQ(q.service, "n");
  EXPECT_EQ(q.account, "n");
}

TEST(kvxKeyChain, SaveWithSwitchOnWritesKeychainAndMirror) {
  ASSERT_TRUE(g_bUseChainData);
  kvxKeyChain::save("com.kvx.logmobile", "13800138000");
  auto raw = rawChainItem("com.kvx.logmobile");
  ASSERT_TRUE(raw);
  EXPECT_EQ(kvxKeyChain::unarchive(*raw)->text(), "13800138000");
  EXPECT_EQ(kvxKeyChain::loadEx("com.kvx.logmobile", true).text(), "13800138000");
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile").text(), "13800138000");
  EXPECT_EQ(kvxKeyChain::loadFromChain("com.kvx.logmobile").text(), "13800138000");
}

TEST(kvxKeyChain, SwitchOffUsesOnlyTheMirror) {
  kvxKeyChain::saveEx("k", "chain", false);
  kvxKeyChain::saveEx("k", "file", true);
  g_bUseChainData = false;
  EXPECT_EQ(kvxKeyChain::load("k").text(), "file");
  kvxKeyChain::save("k", "file2");
  EXPECT_EQ(kvxKeyChain::loadFromChain("k").text(), "chain");
  EXPECT_EQ(kvxKeyChain::loadEx("k", false).text(), "chain");
  EXPECT_EQ(kvxKeyChain::load("k").text(), "file2");
}

TEST(kvxKeyChain, MissingKeychainItemFallsBackToMirror) {
  kvxKeyChain::saveEx("com.kvx.userinfo", ns::Dictionary{{"name", "x"}, {"n", 3}}, true);
  ns::Value v = kvxKeyChain::loadEx("com.kvx.userinfo", false);
  ASSERT_TRUE(v.isDictionary());
  EXPECT_EQ(v["n"].integerValue(), 3);
  EXPECT_TRUE(kvxKeyChain::loadFromChain("com.kvx.userinfo").isNull());
}

TEST(kvxKeyChain, SavingNilRemovesMirrorEntryAndArchivesNothing) {
  kvxKeyChain::save("k", ns::Array{"a", 1});
  kvxKeyChain::save("k", ns::Value());
  EXPECT_TRUE(kvxKeyChain::loadEx("k", true).isNull());
  ASSERT_TRUE(rawChainItem("k"));
  EXPECT_TRUE(kvxKeyChain::loadFromChain("k").isNull());
  EXPECT_TRUE(kvxKeyChain::load("k").isNull());
}

TEST(kvxKeyChain, KeysDifferingInCaseAreSeparate) {
  kvxKeyChain::save("Key", "upper");
  kvxKeyChain::save("key", "lower");
  EXPECT_EQ(kvxKeyChain::load("Key").text(), "upper");
  EXPECT_EQ(kvxKeyChain::load("key").text(), "lower");
}

TEST(kvxKeyChain, DeleteRemovesChainItemOrMirrorEntry) {
  kvxKeyChain::save("k", "v");
  kvxKeyChain::delete_("k");
  EXPECT_FALSE(rawChainItem("k"));
  EXPECT_EQ(kvxKeyChain::loadEx("k", true).text(), "v");
  kvxKeyChain::deleteEx("k", true);
  EXPECT_TRUE(kvxKeyChain::loadEx("k", true).isNull());
  kvxKeyChain::save("j", "v");
  kvxKeyChain::deleteEx("j", false);
  EXPECT_FALSE(rawChainItem("j"));
}

TEST(kvxKeyChain, MirrorIsSealedAndOwnerOnly) {
  kvxKeyChain::save("com.kvx.logmobile", "13800138000");
  kvxKeyChain::save("com.kvx.uniqueid", "DEVICE-ID-1");
  std::string path = kvxKeyChain::mirrorFilePath();
  std::string bytes = fileBytes(path);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("13800138000"), std::string::npos);
  EXPECT_EQ(bytes.find("DEVICE-ID-1"), std::string::npos);
  EXPECT_EQ(bytes.find("logmobile"), std::string::npos);
  EXPECT_FALSE(ns::plistFromBytes(bytes));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Its key is in the keychain, not beside the file.
  sec::Bytes key;
  EXPECT_EQ(sec::itemCopyMatching(kvxKeyChain::mirrorKeyQuery(), &key), sec::errSecSuccess);
  EXPECT_EQ(key.size(), 32u);
}

TEST(kvxKeyChain, PlainMirrorOfAnOlderInstallationIsReadAndSealed) {
  std::string path = kvxKeyChain::mirrorFilePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(ns::writePlistFile(path, ns::Value(ns::Dictionary{{kvxKeyChain::itemName("old"), "kept"}})));
  EXPECT_EQ(kvxKeyChain::loadEx("old", true).text(), "kept");
  kvxKeyChain::saveEx("new", "v", true);
  EXPECT_EQ(fileBytes(path).find("kept"), std::string::npos);
  EXPECT_EQ(kvxKeyChain::loadEx("old", true).text(), "kept");
}

TEST(kvxKeyChain, UnreadableMirrorIsSetAsideNotOverwritten) {
  kvxKeyChain::saveEx("a", "1", true);
  std::string path = kvxKeyChain::mirrorFilePath();
  std::string sealed = fileBytes(path);
  // The key is gone (a restored backup on another device): the mirror cannot be opened.
  ASSERT_EQ(sec::itemDelete(kvxKeyChain::mirrorKeyQuery()), sec::errSecSuccess);
  EXPECT_TRUE(kvxKeyChain::loadEx("a", true).isNull());
  kvxKeyChain::saveEx("b", "2", true);
  EXPECT_EQ(kvxKeyChain::loadEx("b", true).text(), "2");
  EXPECT_EQ(fileBytes(path + ".unreadable-1"), sealed);
}

TEST(kvxKeyChain, ArchiveRoundTripsValues) {
  for (const ns::Value& v : {ns::Value("text"), ns::Value(42), ns::Value(1.25), ns::Value(ns::Array{"a", 2}),
                             ns::Value(ns::Dictionary{{"k", ns::Dictionary{{"x", true}}}}), ns::Value()}) {
    auto back = kvxKeyChain::unarchive(kvxKeyChain::archive(v));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v) << v.description();
  }
  EXPECT_FALSE(kvxKeyChain::unarchive(sec::Bytes{1, 2, 3}));
}

}  // namespace
