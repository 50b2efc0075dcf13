/*
 * Exercises configuration loading, caching and app facts against a small bundle whose files each
 * test supplies. A first lookup loads the bundle and queues a cache file, so a test that looks at
 * the file flushes the queue first. Two resets play different parts: JQSystemHelper::resetForTests
 * forgets the maps but leaves files, as a new process would find them, and
 * ns::Bundle::resetForTests makes a changed Info.plist count.
 */
#include "JQSystemHelper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "JQFileHelper.h"
#include "JQTestBundle.h"
#include "foundation/Plist.h"

namespace {

// Covers padded names and values, plus an element called other that must be left out because it is
// not a catalog.
const char* kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<config>
  <catalog name="system">
    <item name=" theme " value="  theme1  "/>
    <item name="lang" value="zh"/>
  </catalog>
  <catalog name="theme"><item name="theme1" value="a.css|b.css"/></catalog>
  <other name="x"><item name="y" value="z"/></other>
</config>
)";

const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>update</key><dict><key>version</key><string>1.2</string></dict>
  <key>top</key><string>t</string>
</dict></plist>
)";

TEST(JQSystemHelper, ReadsCatalogItemsTrimmed) {
  JQTestBundle bundle({{"Info.plist", jqInfoPlist("1.0")}, {"Configuration.xml", kXml}});
  // The file holds the name and the value with spaces around them; both are trimmed before the key
  // system.theme is looked up.
  EXPECT_EQ(JQSystemHelper::getConfigByKey("system.theme"), ns::Value("theme1"));
  EXPECT_EQ(JQSystemHelper::getConfigByKey("theme.theme1"), ns::Value("a.css|b.css"));
  EXPECT_EQ(JQSystemHelper::getConfigByKey("other.y"), std::nullopt);
  EXPECT_EQ(JQSystemHelper::getEnvironment(), "");
}

TEST(JQSystemHelper, EnvironmentSelectsFiles) {
  JQTestBundle bundle({{"Info.plist", jqInfoPlist("1.0")},
                       {"env.plist", "<plist><dict><key>environment</key><string>test</string></dict></plist>"},
                       {"Configuration.xml", kXml},
                       {"Configuration_test.plist", kPlist}});
  EXPECT_EQ(JQSystemHelper::getEnvironment(), "_test");
  // No Configuration_test.xml: the property list, flattened one level.
  EXPECT_EQ(JQSystemHelper::getConfigByKey("update.version"), ns::Value("1.2"));
  EXPECT_EQ(JQSystemHelper::getConfigByKey("top"), ns::Value("t"));
  // Configuration.xml is present, yet with an environment set it is not used as a fallback.
  EXPECT_EQ(JQSystemHelper::getConfigByKey("system.theme"), std::nullopt);
}

// The file lies in Res.bundle, not at the top of the main bundle, and is still found by its plain
// name.
TEST(JQSystemHelper, XmlInsideSubBundle) {
  JQTestBundle bundle({{"Info.plist", jqInfoPlist("1.0")}, {"Res.bundle/Configuration.xml", kXml}});
  EXPECT_EQ(JQSystemHelper::getConfigByKey("system.lang"), ns::Value("zh"));
}

TEST(JQSystemHelper, CacheWinsUntilRefreshAndOnlyForItsVersion) {
  JQTestBundle bundle({{"Info.plist", jqInfoPlist("1.0")}, {"Configuration.xml", kXml}});
  EXPECT_EQ(JQSystemHelper::getConfigByKey("system.lang"), ns::Value("zh"));
  JQSystemHelper::flushConfigWrites();
  ASSERT_TRUE(std::filesystem::exists(JQSystemHelper::configCachePath()));

  bundle.put("Configuration.xml", R"(<c><catalog name="system"><item name="lang" value="en"/></catalog></c>)");
  JQSystemHelper::resetForTests();  // a new process
  // The bundle now says en, but the cache file written under 1.0 is read first and still says zh.
  EXPECT_EQ(JQSystemHelper::getConfigByKey("system.lang"), ns::Value("zh"));

  // A new app version reads its own bundle configuration.
  bundle.put("Info.plist", jqInfoPlist("2.0"));
  // Makes the new Info.plist count: with 2.0 reported, the cache file's 1.0 no longer matches, so
  // en comes from the bundle.
  ns::Bundle::resetForTests();
  JQSystemHelper::resetForTests();
  EXPECT_EQ(JQSystemHelper::getConfigByKey("system.lang"), ns::Value("en"));

  bundle.put("Configuration.xml", R"(<c><catalog name="system"><item name="lang" value="fr"/></catalog></c>)");
  // The version is unchanged and a map is loaded, so without the refresh en would remain.
  JQSystemHelper::refreshConfig();
  EXPECT_EQ(JQSystemHelper::getConfigByKey("system.lang"), ns::Value("fr"));
}

TEST(JQSystemHelper, NoSourceWritesNoEmptyCache) {
  JQTestBundle bundle({{"Info.plist", jqInfoPlist("1.0")}});
  EXPECT_EQ(JQSystemHelper::config(), std::nullopt);
  JQSystemHelper::flushConfigWrites();
  EXPECT_FALSE(std::filesystem::exists(JQSystemHelper::configCachePath()));
  // The configuration shipped later is found at once, not hidden by a cache.
  bundle.put("Configuration.xml", kXml);
  // The failed load left the map absent, so this call reads the bundle again with no reset in
  // between.
  EXPECT_EQ(JQSystemHelper::getConfigByKey("system.lang"), ns::Value("zh"));
}

TEST(JQSystemHelper, SetterIsOrderedWithTheCacheWrite) {
  JQTestBundle bundle({{"Info.plist", jqInfoPlist("1.0")}, {"Configuration.xml", kXml}});
  // Neither update key is in the XML, so both getters store their defaults: 0 for update.versionSn
  // and the app version 1.0 for update.version.
  EXPECT_EQ(JQSystemHelper::getVersionSn(), "0");
  EXPECT_EQ(JQSystemHelper::getConfigByKey("update.versionSn"), ns::Value("0"));
  EXPECT_EQ(JQSystemHelper::getVersion(), "1.0");
  // A null value removes the key. With the first load and the two defaults, this makes four queued
  // writes, and the file must show the last.
  EXPECT_TRUE(JQSystemHelper::setConfigWithKey("system.lang", ns::Value()));
  JQSystemHelper::flushConfigWrites();
  auto file = ns::readPlistFile(JQSystemHelper::configCachePath());
  ASSERT_TRUE(file);
  const auto& map = (*file)["JQConfig"].dictionary();
  EXPECT_FALSE(map.contains("system.lang"));
  EXPECT_EQ(map.get("update.version"), ns::Value("1.0"));
  EXPECT_EQ((*file)["JQConfigVersion"], ns::Value("1.0"));
}

TEST(JQSystemHelper, AppFacts) {
  JQTestBundle bundle({{"Info.plist",
                        jqInfoPlist("3.1", "<key>CFBundleName</key><string>kvx</string>"
                                           "<key>CFBundleURLTypes</key><array><dict>"
                                           "<key>CFBundleURLName</key><string>com.kvx</string>"
                                           "<key>CFBundleURLSchemes</key><array><string>kvx</string></array>"
                                           "</dict></array>")}});
  EXPECT_EQ(JQSystemHelper::getAppVersion(), "3.1");
  EXPECT_EQ(JQSystemHelper::getAppName(), "kvx");
  EXPECT_EQ(JQSystemHelper::getAppURLName(), "com.kvx");
  EXPECT_EQ(JQSystemHelper::getAppURLScheme(), "kvx");
}

TEST(JQSystemHelper, NoUrlTypes) {
  JQTestBundle bundle({{"Info.plist", jqInfoPlist("1.0")}});
  EXPECT_EQ(JQSystemHelper::getAppURLName(), "");
  EXPECT_EQ(JQSystemHelper::getAppURLScheme(), "");
}

TEST(JQFileHelperXml, MissingOrBrokenFiles) {
  JQTestBundle bundle({{"broken.xml", "not xml"},
                       {"plugins.xml", R"(<p><item name=" a " value=" 1 "/><item value="2"/></p>)"}});
  EXPECT_FALSE(JQFileHelper::readSystemConfigXml("missing.xml"));
  EXPECT_FALSE(JQFileHelper::readSystemConfigXml("broken.xml"));
  auto p = JQFileHelper::readPlugnConfigXml("plugins.xml");
  ASSERT_TRUE(p);
  // Names and values are trimmed, and an item without a name goes under the empty key.
  EXPECT_EQ(*p, (ns::Dictionary{{"a", "1"}, {"", "2"}}));
  // A name that climbs out of the bundle folder gives no result.
  EXPECT_FALSE(JQFileHelper::readSystemConfigXml("../outside.xml"));
}

}  // namespace
