/*
 * Runs the start-up parameter code and its first-run and advertisement stores, then reads the
 * outcome back through the shared singletons, the user defaults, the keychain wrapper and the
 * files on disk. The fixture supplies a test bundle with a known build number, because the
 * first-run flags are compared with it. A later start is imitated by calling resetForTests on the
 * stores concerned and then kvxInitAppParams again, so a value that survives must have come from a
 * file.
 */
#include "kvxInitAppParams.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"
#include "kvxInitTestSupport_test.h"
#include "kvxResourcePath.h"
#include "kvxTechSetting.h"
#include "kvxThemeIndex.h"

namespace {

using namespace inittest;

struct ParamsTest : ::testing::Test {
  kvxRegistryScope registry;
  kvx::testing::TestBundle bundle;
  void SetUp() override {
    bundle.write("Info.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                 "<key>CFBundleVersion</key><string>101</string>"
                 "<key>CFBundleShortVersionString</key><string>3.1.0</string></dict></plist>");
    // Comes after the plist is written, so that the bundle looked up next reports build 101.
    ns::Bundle::resetForTests();
  }
  // Reads in binary and returns an empty string when the file cannot be opened, so callers check
  // for content or existence before relying on a text being absent.
  static std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ParamsTest, TheStartTable) {
  // Theme 0 and tick 5 differ from the 1 and 3 the start sets, so leftovers cannot satisfy the
  // checks below.
  kvxSetCurrentThemeIndex(0);
  g_nRequestTimer.store(5);
  auto switches = kvxInitAppParams();
  EXPECT_NE(switches, nullptr);
  auto params = kvxMobileInitParams::getShareInstance();
  EXPECT_TRUE(params->bDefaultDescrypt());
  EXPECT_EQ(params->g_nsBundlename(), "kvx");  // the framework resources resources/ ships
  EXPECT_EQ(params->g_Http_MAX_AGE(), 0);
  EXPECT_EQ(KVXCSystermConfig::internalVersionText(), "20161208[001]");
  EXPECT_EQ(ns::logFlags(), 1);
  EXPECT_EQ(kvxCurrentThemeIndex(), 1);
  EXPECT_EQ(kvxAutoPushSwitch.load(), 1);
  EXPECT_EQ(g_nRequestTimer.load(), 3);
  EXPECT_EQ(kvxRefreshSetting(), 3);
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxtradestockshow"), "1");
  EXPECT_FALSE(g_bUseChainData.load());
}

TEST_F(ParamsTest, TheHoldingsSwitchKeepsTheUsersChoice) {
  auto saved = kvxUserSaveDataObj::getShareInstance();
  // The start writes "1" only when the value is missing or empty; "0" is neither, so it has to
  // come through unchanged.
  for (const char* choice : {"0", "1"}) {
    saved->setUserDataValue(std::string(choice), "kvxtradestockshow");
    kvxInitAppParams();
    EXPECT_EQ(saved->getUserDataValueForKey("kvxtradestockshow"), choice);
  }
}

TEST_F(ParamsTest, TheSidePanelsEndOffInsideTheApplicationObject) {
  // The hook must be in place before the first getShareInstance, since it runs during the creation
  // of the object.
  KVXAppObj::setCreationHook([] { kvxInitAppParams(); });
  auto app = KVXAppObj::getShareInstance();
  EXPECT_FALSE(app->bLeftPanelEnabled);
  EXPECT_FALSE(app->bRightPanelEnabled);
  // Shows that the hook ran; the two false flags alone could be mere defaults.
  EXPECT_EQ(kvxMobileInitParams::getShareInstance()->g_nsBundlename(), "kvx");
}

TEST_F(ParamsTest, OldCustomChartSettingsGoOncePerInstallation) {
  ns::Dictionary old;
  old.set("RequestTimer", "10");
  // With the change mark not yet "1", the start removes this file before it loads and saves the
  // chart settings.
  ASSERT_TRUE(kvxSaveDictionaryPlist(old, "kvxCustomSetting"));
  kvxInitAppParams();
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxTechSettingChange"), "1");
  // The file left is the one the start saved: the interval back at 3.
  EXPECT_EQ(kvxLoadDictionaryPlist("kvxCustomSetting")->get("RequestTimer").text(), "3");
  // A user's 10 s survives until the next start, which resets it; the file is not deleted again.
  kvxTechSetting::getInstance()->setNRequestTimer(10);
  kvxTechSetting::getInstance()->SaveData();
  // Drops the loaded settings after the save, so the 10 read next comes from the file and not from
  // memory.
  kvxTechSetting::resetForTests();
  EXPECT_EQ(kvxTechSetting::getInstance()->nRequestTimer(), 10);
  kvxInitAppParams();
  EXPECT_EQ(kvxTechSetting::getInstance()->nRequestTimer(), 3);
}

// Damaged preferences (logged and set aside, the store starts empty) are no first run: the
// chart settings kept in their own file stay.
TEST_F(ParamsTest, DamagedPreferencesKeepTheChartSettingsOfTheirOwnFile) {
  kvxInitAppParams();
  // The start never sets this value itself, unlike the refresh interval, so finding it later means
  // the file was not deleted.
  kvxTechSetting::getInstance()->setNKLineChuQuan(1);
  ASSERT_TRUE(kvxTechSetting::getInstance()->SaveData());
  const std::string prefs = ns::UserDefaults::standardUserDefaults()->filePath();
  const std::string whole = fileBytes(prefs);
  ASSERT_FALSE(whole.empty());
  ASSERT_TRUE(ns::writeFile(prefs, whole.substr(0, whole.size() / 2)));
  // Both stores are dropped only now, after the truncated file is written, so the next start meets
  // the damage.
  ns::UserDefaults::resetForTests();
  kvxTechSetting::resetForTests();
  kvxInitAppParams();
  EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->recoveredFromDamage());
  EXPECT_EQ(kvxLoadDictionaryPlist("kvxCustomSetting")->get("KLineChuQuan").text(), "1");
  EXPECT_EQ(kvxTechSetting::getInstance()->nKLineChuQuan(), 1u);
  // The mark is written even though the deletion was skipped. Otherwise the next start, with no
  // damage to report, would take itself for a first run and delete the chart settings.
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxTechSettingChange"), "1");
  // The next start reads the preferences written since: no damage, the setting still there.
  ns::UserDefaults::resetForTests();
  kvxTechSetting::resetForTests();
  kvxInitAppParams();
  EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->recoveredFromDamage());
  EXPECT_EQ(kvxTechSetting::getInstance()->nKLineChuQuan(), 1u);
}

TEST_F(ParamsTest, AFreshInstallationWithoutTheFileStillMarksTheChange) {
  kvxInitAppParams();
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxTechSettingChange"), "1");
}

TEST_F(ParamsTest, OldKeychainItemsAreEmptiedInTheKeychainOnly) {
  ns::Dictionary info;
  info.set("user", "old");
  kvxKeyChain::saveEx("com.kvx.userinfo", ns::Value(info), false);
  kvxKeyChain::saveEx("com.kvx.logmobile", ns::Value("13800000000"), false);
  // The last argument selects the file store. Saves are mirrored there, so this different number
  // goes in last and is the one the store holds.
  kvxKeyChain::saveEx("com.kvx.logmobile", ns::Value("13900000000"), true);
  kvxInitAppParams();
  EXPECT_EQ(kvxKeyChain::loadEx("com.kvx.logmobile", false).stringValue(), "");
  // The item is replaced by an empty dictionary, not removed, which is why ifDictionary can be
  // dereferenced here.
  EXPECT_TRUE(kvxKeyChain::loadEx("com.kvx.userinfo", false).ifDictionary()->empty());
  // The file store keeps its current value, and the plain load now reads it.
  EXPECT_EQ(kvxKeyChain::loadEx("com.kvx.logmobile", true).stringValue(), "13900000000");
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile").stringValue(), "13900000000");
}

TEST_F(ParamsTest, TheFileStoreHoldsNoSecretInClear) {
  // Has to come first: it clears g_bUseChainData, which sends the plain saves below to the file
  // store.
  kvxInitAppParams();
  kvxKeyChain::save("com.kvx.uniqueid", ns::Value("UNIQUE-4711-ID"));
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13812345678"));
  std::string path = kvxKeyChain::mirrorFilePath();
  ASSERT_TRUE(std::filesystem::exists(path));
  std::string bytes = fileBytes(path);
  EXPECT_EQ(bytes.find("UNIQUE-4711-ID"), std::string::npos);
  EXPECT_EQ(bytes.find("13812345678"), std::string::npos);
  auto perms = std::filesystem::status(path).permissions();
  // Masks out the owner's bits: mode 0600 leaves none and passes, while 0640 leaves group read and
  // fails.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
  // Reading the value back shows that it was stored, so its absence from the bytes is not just a
  // lost save.
  EXPECT_EQ(kvxKeyChain::load("com.kvx.uniqueid").stringValue(), "UNIQUE-4711-ID");
}

TEST_F(ParamsTest, FirstRunFlagsAnswerOncePerVersion) {
  struct Case {
    bool (*test)();
    const char* key;
  } cases[] = {{kvxIsFirstLoad, "lastVersion"},
               {kvxIsFirstLoadHome, "lastVersionhome"},
               {kvxIsFirstLoadCustomer, "lastVersioncustomer"},
               {kvxIsFirstLoadFind, "lastVersionFind"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(c.test()) << c.key;
    // The first call stored 101 under its own key, so the second finds an equal version and
    // answers NO.
    EXPECT_FALSE(c.test()) << c.key;
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey(c.key), "101");
  }
  // Only the presence of "lastLaunch" counts; the version stored there is not compared, so an
  // update cannot bring the YES back.
  EXPECT_TRUE(kvxIsFirstLaunch());
  EXPECT_FALSE(kvxIsFirstLaunch());
  // An update: each first-load test answers YES again, the first launch stays NO.
  bundle.write("Info.plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
               "<key>CFBundleVersion</key><string>102</string></dict></plist>");
  ns::Bundle::resetForTests();
  // The stored 101 differs from 102, so this answers YES and stores 102; the next call compares
  // 102 with 102.
  EXPECT_TRUE(kvxIsFirstLoadHome());
  EXPECT_FALSE(kvxIsFirstLoadHome());
  EXPECT_FALSE(kvxIsFirstLaunch());
}

TEST_F(ParamsTest, LaunchStatusAndAdvertisementValues) {
  // "other" is not one of the three copied keys, so four entries go in and three come back.
  kvxLaunchStatus({{"jumpFlag", "1"}, {"title", "活动"}, {"url", "https://a"}, {"other", "x"}});
  auto s = kvxGetLaunchStatus();
  EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(s.get("title").text(), "活动");
  // Removal overwrites the values with empty strings and keeps the keys, so a reader must test the
  // text, not the size of the dictionary.
  kvxRemoveLaunchStatus();
  s = kvxGetLaunchStatus();
  EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(s.get("url").text(), "");
  EXPECT_TRUE(kvxGetLaunchValue().empty());
  // "ad_title" is left out, and keys without a stored value are skipped on reading, hence two
  // entries.
  kvxSaveLaunchValue({{"img_id", "7"}, {"ad_url", "https://b"}});
  EXPECT_EQ(kvxGetLaunchValue().size(), 2u);
  kvxSaveImage(ns::Value("pic"));
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey("launchImage"), "pic");
}

}  // namespace
