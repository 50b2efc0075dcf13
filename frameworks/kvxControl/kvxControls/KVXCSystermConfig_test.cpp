/*
 * Checks how the settings class loads its property list, fills in defaults and answers lookups by
 * key, and that the small user store writes through to the user defaults. Tests that need a file
 * write it into a kvxtest::Bundle and then ask for the shared instance, because a loaded
 * dictionary is kept and later changes on disk go unseen. The internal version text is set through
 * a static call apart from the file, so tests that depend on it set it themselves.
 */
#include "KVXCSystermConfig.h"

#include <gtest/gtest.h>

#include "foundation/UserDefaults.h"
#include "kvxControlsTestSupport.h"
#include "kvxMobileInitParams.h"

namespace {

// The property list has to be written before getShareClass, which reads it while making the
// instance. Call this before anything else in a test asks for the shared instance, or the settings
// given here may not be the ones in use.
std::shared_ptr<KVXCSystermConfig> load(const kvxtest::Bundle& bundle, const ns::Dictionary& settings) {
  bundle.plist("kvxSystermSetting", settings);
  return KVXCSystermConfig::getShareClass();
}

}  // namespace

TEST(KVXCSystermConfig, DefaultsWithoutFile) {
  kvxtest::Bundle bundle;
  // currentShareClass reports an existing instance without making one, so it must be asked before
  // getShareClass below.
  EXPECT_FALSE(KVXCSystermConfig::currentShareClass());
  EXPECT_FALSE(KVXCSystermConfig::getBoolWithKey("MarketIcon"));
  auto c = KVXCSystermConfig::getShareClass();
  ASSERT_TRUE(c);
  // Without a file the dictionary stays null, and the getters below answer with built-in defaults
  // rather than zeros: the tool bar height is 49 and several switches are on.
  EXPECT_EQ(c->pDict(), nullptr);
  EXPECT_EQ(c->nToolBarHeight(), 49);
  EXPECT_TRUE(c->bShowbottomTool());
  EXPECT_TRUE(c->bRZRQHZLogin());
  EXPECT_TRUE(c->bSupportChangeFundPW());
  EXPECT_FALSE(c->bSupportChangeTXPW());
  EXPECT_EQ(c->nsOrderIconString(), "⋮");
  EXPECT_EQ(c->strSysFrom(), "");
  EXPECT_EQ(c->nSecLength(), 0);
}

TEST(KVXCSystermConfig, TypedFieldsFromFile) {
  kvxtest::Bundle bundle;
  // Clears the version text so that the about text below shows the fallback whatever ran earlier.
  KVXCSystermConfig::setInternalVersionText("");
  auto c = load(bundle, ns::Dictionary{{"DefaultIndex", 2},
                                       {"MainTitle", "Kvx"},
                                       {"ToolBarHeight", "0"},
                                       {"NeedRegist", 257},
                                       {"UserStockNeedLogin", "1"},
                                       {"ShowbottomTool", ""},
                                       {"SupportChangeFundPW", "NO"},
                                       {"GPAndZJ", true},
                                       {"kvxShowOrderIcon", "^"},
                                       {"SecLength", "4"},
                                       {"AboutCopyright", "v[-SysVersion-] ([-InVersion-])"},
                                       {"kvxiniturl", "http://%@:%@/%@"}});
  EXPECT_EQ(c->nDefaultIndex(), 2);
  EXPECT_EQ(c->strMainTitle(), "Kvx");
  // The file has no "CFrom", and a loaded file then gives "kvx.iphone"; with no file at all the
  // same getter gives "".
  EXPECT_EQ(c->strSysFrom(), "kvx.iphone");
  // A height of "0" counts as not set, so the default 49 stays.
  EXPECT_EQ(c->nToolBarHeight(), 49);
  EXPECT_EQ(c->bNeedRegist(), 1);  // the low byte of 257
  EXPECT_EQ(c->bUserStockNeedLogin(), 1);
  EXPECT_TRUE(c->bShowbottomTool());  // empty keeps the default
  // The text "NO" reads as false and overrides a default of true, unlike the empty text above.
  EXPECT_FALSE(c->bSupportChangeFundPW());
  EXPECT_TRUE(c->bGPAndZJ());
  EXPECT_EQ(c->nsOrderIconString(), "^");
  EXPECT_EQ(c->nSecLength(), 4);
  EXPECT_EQ(c->strAboutCopyright(), "v1.0.0 (未指定内部版本号)");
  // The "%@" marks come back unfilled; loading does not treat them as placeholders.
  EXPECT_EQ(c->kvxiniturl(), "http://%@:%@/%@");
  ASSERT_TRUE(c->pDict());
  // The default is put into the dictionary itself, so code that reads pDict directly finds it too.
  EXPECT_EQ(c->pDict()->get("Registnumber").text(), KVXCSystermConfig::defaultRegistNumber());
  // Loading also sets the upgrade version on another shared object; without "SysFromVer" it is
  // 1.0.0, and the next test shows the key overriding it.
  EXPECT_EQ(kvxMobileInitParams::getShareInstance()->g_nsUpVersion(), "1.0.0");
}

TEST(KVXCSystermConfig, InternalVersionAndUpgradeVersion) {
  kvxtest::Bundle bundle;
  KVXCSystermConfig::setInternalVersionText("20261215[7]");
  auto c = load(bundle, ns::Dictionary{{"AboutCopyright", "[-InVersion-]"}, {"SysFromVer", "9.9"},
                                       {"CFrom", "kvx.test"}, {"Registnumber", "123"}});
  EXPECT_EQ(c->strAboutCopyright(), "20261215[7]");
  EXPECT_EQ(c->strSysFrom(), "kvx.test");
  EXPECT_EQ(kvxMobileInitParams::getShareInstance()->g_nsUpVersion(), "9.9");
  EXPECT_EQ(c->pDict()->get("Registnumber").text(), "123");
}

// Start-up may read the settings before it names the internal version; the about text
// follows the version named last.
TEST(KVXCSystermConfig, AboutTextFollowsAVersionNamedAfterTheLoad) {
  kvxtest::Bundle bundle;
  auto c = load(bundle, ns::Dictionary{{"AboutCopyright", "v[-SysVersion-] 内部版本 [-InVersion-]"}});
  EXPECT_EQ(c->strAboutCopyright(), "v1.0.0 内部版本 未指定内部版本号");
  KVXCSystermConfig::setInternalVersionText("20161208[001]");
  EXPECT_EQ(c->strAboutCopyright(), "v1.0.0 内部版本 20161208[001]");
  // Going back to the fallback works only if the placeholder outlives the earlier replacement, so
  // the template must not be overwritten with its filled-in text.
  KVXCSystermConfig::setInternalVersionText("");
  EXPECT_EQ(c->strAboutCopyright(), "v1.0.0 内部版本 未指定内部版本号");
}

TEST(KVXCSystermConfig, DocumentsCopyWinsAndSecondLoadDoesNotReload) {
  kvxtest::Bundle bundle;
  bundle.plist("kvxSystermSetting", ns::Dictionary{{"MainTitle", "bundle"}});
  auto docs = kvxDocumentsPlistPath("kvxSystermSetting", true);
  ASSERT_TRUE(docs);
  ASSERT_TRUE(ns::writePlistFile(*docs, ns::Dictionary{{"MainTitle", "documents"}}));
  // Both files exist with different titles, so the title tells which one was read.
  auto c = KVXCSystermConfig::getShareClass();
  EXPECT_EQ(c->strMainTitle(), "documents");
  ASSERT_TRUE(ns::writePlistFile(*docs, ns::Dictionary{{"MainTitle", "changed"}}));
  // The instance already holds a dictionary, so InitPath leaves it alone although the file has
  // changed.
  c->InitPath("kvxSystermSetting");
  EXPECT_EQ(c->strMainTitle(), "documents");
  // A new instance after freeing has no dictionary and loads again.
  KVXCSystermConfig::freeShareClass();
  EXPECT_EQ(KVXCSystermConfig::getShareClass()->strMainTitle(), "changed");
}

TEST(KVXCSystermConfig, OnDemandKeys) {
  kvxtest::Bundle bundle;
  load(bundle, ns::Dictionary{{"Zero", 0},
                              {"Two", 2},
                              {"TwoText", "2"},
                              {"MixedCase", "x"},
                              {"Offset", "12.5"},
                              {"Empty", ""},
                              {"KVXToolbarDefault", ns::Array{"行情|3300"}},
                              {"kvxReportOrder", ns::Dictionary{{"a", "b"}}}});
  EXPECT_FALSE(KVXCSystermConfig::getBoolWithKey("Zero"));
  EXPECT_TRUE(KVXCSystermConfig::getBoolWithKey("Two"));
  EXPECT_TRUE(KVXCSystermConfig::getBoolWithKey("TwoText"));
  EXPECT_FALSE(KVXCSystermConfig::getBoolWithKey(""));
  EXPECT_FALSE(KVXCSystermConfig::getBoolWithKey("two"));  // exact key only
  // Text lookup ignores case, so "mixedcase" finds "MixedCase", while the boolean lookup above
  // does not.
  EXPECT_EQ(KVXCSystermConfig::getStringWithKey("mixedcase"), "x");
  // An empty key gives no value at all, which callers can tell from an empty text.
  EXPECT_EQ(KVXCSystermConfig::getStringWithKey(""), std::nullopt);
  EXPECT_EQ(KVXCSystermConfig::getFloatWithKey("Offset"), 12.5);
  EXPECT_EQ(KVXCSystermConfig::getFloatWithKey("Empty"), 0);
  EXPECT_EQ(KVXCSystermConfig::getIntValueWithKey("Two"), 2);
  ASSERT_TRUE(KVXCSystermConfig::getArrayWithKey("KVXToolbarDefault"));
  EXPECT_EQ(KVXCSystermConfig::getArrayWithKey("KVXToolbarDefault")->at(0).text(), "行情|3300");
  // A value of another type counts as missing and is not converted: this key holds a dictionary.
  EXPECT_FALSE(KVXCSystermConfig::getArrayWithKey("kvxReportOrder"));
  EXPECT_TRUE(KVXCSystermConfig::getDictionaryWithKey("kvxreportorder"));
}

TEST(KVXCSystermConfig, IsFundCodeAndCheckValidRow) {
  kvxtest::Bundle bundle;
  // A separate instance keeps the prefixes set below out of the shared one.
  KVXCSystermConfig c;
  EXPECT_FALSE(c.IsFundCode(""));
  EXPECT_TRUE(c.IsFundCode("600000"));  // no prefixes: every code
  // "&&" separates the prefixes: 150001 matches 15 and 160002 matches 16, while "1" is shorter
  // than either and matches none.
  c.setNsFundCode("15&&16");
  struct Case {
    const char* code;
    bool fund;
  } cases[] = {{"150001", true}, {"160002", true}, {"600000", false}, {"1", false}};
  for (const auto& k : cases) EXPECT_EQ(c.IsFundCode(k.code), k.fund) << k.code;

  ns::Array row{"x", "150001", ""};
  EXPECT_EQ(c.CheckValidRow(&row, 0, 1, 50122, true), 1);
  EXPECT_EQ(c.CheckValidRow(&row, 1, 1, 50000, true), 1);
  EXPECT_EQ(c.CheckValidRow(&row, 1, 1, 50127, true), 1);
  // Column 5 lies outside the three cells; like the null row below, it is accepted and not
  // rejected.
  EXPECT_EQ(c.CheckValidRow(&row, 1, 5, 50122, true), 1);
  EXPECT_EQ(c.CheckValidRow(nullptr, 1, 1, 50122, true), 1);
  // From here the cell in the given column decides. 150001 is a fund code, so it passes with true
  // and fails with false; "x" in column 0 and the empty cell in column 2 are not, so they fail
  // with true.
  EXPECT_EQ(c.CheckValidRow(&row, 1, 1, 50122, true), 1);
  EXPECT_EQ(c.CheckValidRow(&row, 1, 1, 50122, false), 0);
  EXPECT_EQ(c.CheckValidRow(&row, 1, 0, 50122, true), 0);
  EXPECT_EQ(c.CheckValidRow(&row, 1, 2, 50137, true), 0);
}

TEST(kvxUserSaveDataObj, StoresTextsInUserDefaults) {
  auto store = kvxUserSaveDataObj::getShareInstance();
  EXPECT_EQ(store, kvxUserSaveDataObj::getShareInstance());
  // Needs user defaults that hold no "k" yet, since the store reads what earlier runs wrote.
  EXPECT_EQ(store->getUserDataValueForKey("k"), std::nullopt);
  store->setUserDataValue(std::string("v"), "k");
  // A missing value does not erase the stored one: "k" still reads "v" below.
  store->setUserDataValue(std::nullopt, "k");  // nothing
  store->setUserDataValue(std::string("w"), "");
  EXPECT_EQ(store->getUserDataValueForKey("k"), "v");
  // Written through: what the next run reads.
  ns::UserDefaults fresh(ns::UserDefaults::standardUserDefaults()->suiteName());
  EXPECT_EQ(fresh.stringForKey("k"), "v");
}
