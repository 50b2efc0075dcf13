/*
 * Checks the settings singleton against the kvxCustomSetting plist and the device facts. Several
 * tests prepare one or both of these inputs, call resetForTests so that the next getInstance
 * builds the settings anew, and then compare getters, saved keys and parameter sets with expected
 * values. The singleton, the plist and the device facts are shared by the whole process, so tests
 * that change the facts put them back through a guard object.
 */
#include "kvxTechSetting.h"

#include <gtest/gtest.h>

#include "device/Device.h"
#include "kvxControlsTestSupport.h"
#include "kvxMoblieStockComm.h"
#include "kvxThemeFont.h"
#include "kvxResourcePath.h"
#include "kvx_test_process.h"

namespace {

TEST(kvxTechSetting, SavesAndReadsBackWithDefaults) {
  ns::Dictionary stored{{"RequestTimer", "7"}, {"TechCustomDay", "0"}, {"TechCustomMin", "5"}, {"DateMargin", "0"}};
  // Written before getInstance is called, because this test makes no reset: an instance built
  // earlier would still hold its older values.
  ASSERT_TRUE(kvxSaveDictionaryPlist(stored, "kvxCustomSetting"));
  auto t = kvxTechSetting::getInstance();
  EXPECT_EQ(t->nRequestTimer(), 7);
  EXPECT_EQ(t->nTechCustomDay(), 2u);  // a stored 0 is the default
  EXPECT_EQ(t->nTechCustomMin(), 5u);
  EXPECT_EQ(t->nDateMargin(), 30);     // below 1 when read
  t->setNRequestTimer(3);
  ASSERT_TRUE(t->SaveData());
  auto saved = kvxLoadDictionaryPlist("kvxCustomSetting");
  ASSERT_TRUE(saved);
  // The stored dictionary had four keys, yet SaveData must write all eight, so that settings still
  // at their defaults reach the file too.
  for (const char* k : {"RequestTimer", "AutoTestServer", "AutoUseFastServer", "DateMargin", "MenuType", "KLineChuQuan",
                        "TechCustomDay", "TechCustomMin"})
    EXPECT_TRUE(saved->contains(k)) << k;
  EXPECT_EQ(saved->get("RequestTimer").text(), "3");
}

TEST(kvxTechSetting, TheKeyPathReachesTheChannels) {
  auto t = kvxTechSetting::getInstance();
  // The key carries a leading underscore and the value arrives as text. The write must also move
  // what kvxRefreshSetting reports, not just the getter, and an unknown key must return false.
  EXPECT_TRUE(t->setValueForKeyPath(ns::Value("4"), "_nRequestTimer"));
  EXPECT_EQ(t->nRequestTimer(), 4);
  EXPECT_EQ(kvxRefreshSetting(), 4);
  EXPECT_FALSE(t->setValueForKeyPath(ns::Value("1"), "_other"));
}

TEST(kvxTechSetting, ChartFontSizeFollowsTheScreen) {
  // The destructor puts the facts back however the test ends, so the screens set below do not leak
  // into later tests.
  struct Restore {
    dev::DeviceFacts saved = dev::facts();
    ~Restore() { dev::setFacts(saved); }
  } restore;
  kvxtest::Bundle bundle;  // a theme without an order-book size
  struct Case {
    dev::InterfaceIdiom idiom;
    double w, h, size;
  } cases[] = {{dev::InterfaceIdiom::Phone, 375, 667, 12.5},
               {dev::InterfaceIdiom::Phone, 414, 736, 12.5},
               {dev::InterfaceIdiom::Phone, 320, 568, 11},
               {dev::InterfaceIdiom::Pad, 768, 1024, 15}};
  for (const auto& c : cases) {
    dev::modifyFacts([&](dev::DeviceFacts& f) {
      f.idiom = c.idiom;
      f.screenSize = {c.w, c.h};
    });
    // The size follows the screen the instance was built for, so each case needs a new instance.
    // Without the reset the 320-wide case could still see 12.5 instead of 11.
    kvxTechSetting::resetForTests();
    auto t = kvxTechSetting::getInstance();
    EXPECT_EQ(t->drawTxtSize(), c.size) << c.w;
    EXPECT_EQ(t->drawTxtFont().pointSize(), c.size) << c.w;
    EXPECT_EQ(t->drawTxtFont().fontName(), "HelveticaNeue");
    // The order-book font without a theme size is the chart font.
    EXPECT_EQ(kvxThemeHQWudangFont().pointSize(), c.size) << c.w;
  }
  auto t = kvxTechSetting::getInstance();
  // The instance of the last case, the tablet, is still in use. A size of 0 must not reach the
  // fonts: both come out at 15.
  t->setDrawTxtSize(0);
  EXPECT_EQ(t->drawTxtFont().pointSize(), 15);
  EXPECT_EQ(kvxThemeHQWudangFont().pointSize(), 15);
}

// --- chart settings and parameter sets ------------------------------------------------

struct TechSettingDevice {
  // This initializer runs before the constructor body, so it holds the facts as they were before
  // modifyFacts.
  dev::DeviceFacts saved = dev::facts();
  explicit TechSettingDevice(bool tablet) {
    dev::modifyFacts([&](dev::DeviceFacts& f) {
      f.idiom = tablet ? dev::InterfaceIdiom::Pad : dev::InterfaceIdiom::Phone;
      if (tablet)
        f.screenSize = {768, 1024};
      else
        f.screenSize = {375, 667};
    });
  }
  ~TechSettingDevice() { dev::setFacts(saved); }
};

// Runs a python3 script with the settings file path as its argument; its first output line.
std::string techSettingPython(const std::string& script) {
  auto path = kvxDocumentsPlistPath("kvxCustomSetting", true);
  // With -c, python hands the script the next argument as sys.argv[1]. An absent path becomes an
  // empty string, which the script cannot open, so the expected output line does not come.
  kvx::testing::ChildProcess py({"python3", "-c", script, path.value_or("")});
  return py.firstLine();
}

TEST(kvxTechSetting, FreshInstallDefaultsOnPhoneAndTablet) {
  for (bool tablet : {false, true}) {
    TechSettingDevice device(tablet);
    kvxTechSetting::resetForTests();
    auto t = kvxTechSetting::getInstance();
    EXPECT_EQ(t->techParamSetting().size(), 21u);
    EXPECT_EQ(t->nRequestTimer(), 3);
    EXPECT_EQ(t->nKLineChuQuan(), 0u);
    EXPECT_EQ(t->nTechCustomDay(), 2u);
    EXPECT_EQ(t->nTechCustomMin(), 3u);
    // Without a stored value the margin is 6, whereas a stored value below 1 is read as 30; the
    // two fallbacks are separate.
    EXPECT_EQ(t->nDateMargin(), 6);
    EXPECT_EQ(t->nMenuType(), 0);
    EXPECT_EQ(t->nAutoTestServer(), 1);
    EXPECT_EQ(t->nAutoUseFastServer(), 1);
    auto ma = t->techParamSettingFor(1900);
    ASSERT_TRUE(ma);
    // The name must hold one %d for each line, so valueNums and kindName have to change together:
    // 3 on the phone, 5 on the tablet.
    EXPECT_EQ(ma->valueNums, tablet ? 5 : 3);
    EXPECT_EQ(ma->kindName, tablet ? "MA(%d,%d,%d,%d,%d)" : "MA(%d,%d,%d)");
    EXPECT_EQ(t->getTechParamSettingMAnum(), tablet ? 5 : 3);
    EXPECT_EQ(t->drawTxtSize(), tablet ? 15 : 12.5);
    EXPECT_GT(t->chinaTxtSize().width, 0);
    auto brar = t->techParamSettingFor(1906);
    // The current list is shorter than the default list here, and the formatter must cope: the
    // place without a parameter prints as 0.
    EXPECT_EQ(brar->ayParams, (std::vector<int64_t>{26}));
    EXPECT_EQ(brar->ayDefaultParams, (std::vector<int64_t>{10, 50}));
    EXPECT_EQ(kvxTechFormatParams(brar->kindName, brar->ayParams), "BRAR(26,0)");
    EXPECT_FALSE(t->techParamSettingFor(1901));
    EXPECT_FALSE(t->techParamSettingFor(1922));
  }
}

TEST(kvxTechSetting, StoredFileWrittenByAnotherProgramLoadsWithRepairsAndChecks) {
  if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  TechSettingDevice device(true);
  // Each stored set tries another repair. 1912 is empty, 1914 claims 3 values but holds one, 1910
  // holds a 0, 1900 is a hidden three-line set, and 1918 is sound but has its numbers as text. The
  // first key is in lower case on purpose.
  std::string wrote = techSettingPython(R"py(
import plistlib, sys
d = {"requesttimer": "7", "DateMargin": "-3", "TechCustomDay": "0", "TechCustomMin": "0",
     "KLineChuQuan": "2", "MenuType": "1", "AutoTestServer": "0",
     "TechParamSetting": {
       "1912": {},
       "1914": {"kindName": "KDJ(%d)", "valueNums": "3", "ayNames": ["K", "D", "J"], "ayParams": ["9"], "ayDefault": [9]},
       "1910": {"kindName": "EMV(%d,%d)", "valueNums": "2", "ayNames": ["EMV", "EMVA"], "ayParams": [14, 0], "ayDefault": [14, 9]},
       "1900": {"kindName": "MA(%d,%d,%d)", "valueNums": "3", "ayNames": ["%d", "%d", "%d"], "ayParams": [5, 10, 30], "ayDefault": [5, 10, 20], "HiddenParam": "1"},
       "1918": {"kindName": "BIAS(%d,%d,%d)", "valueNums": "3", "ayNames": ["%d", "%d", "%d"], "ayParams": ["3", "6", "9"], "ayDefault": [6, 12, 24]}}}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(d, f)
print("ok")
)py");
  ASSERT_EQ(wrote, "ok");
  kvxTechSetting::resetForTests();
  auto t = kvxTechSetting::getInstance();
  EXPECT_EQ(t->nRequestTimer(), 7);  // keys without regard to case
  // Loading must also fill the global that is read apart from the instance.
  EXPECT_EQ(g_nRequestTimer.load(), 7);
  EXPECT_EQ(t->nDateMargin(), 30);
  EXPECT_EQ(t->nTechCustomDay(), 2u);
  EXPECT_EQ(t->nTechCustomMin(), 3u);
  EXPECT_EQ(t->nKLineChuQuan(), 2u);
  EXPECT_EQ(t->nMenuType(), 1);
  EXPECT_EQ(t->nAutoTestServer(), 0);
  EXPECT_EQ(t->techParamSettingFor(1912)->ayParams, (std::vector<int64_t>{6, 12, 24}));  // empty: skipped
  // The fallback comes from the built-in set, not from the file: the stored ayDefault is just [9],
  // yet 9, 3, 3 is expected.
  EXPECT_EQ(t->techParamSettingFor(1914)->ayParams, (std::vector<int64_t>{9, 3, 3}));    // too few: factory
  EXPECT_EQ(t->techParamSettingFor(1910)->ayParams, (std::vector<int64_t>{14, 9}));      // 0 divides: factory
  EXPECT_EQ(t->techParamSettingFor(1918)->ayParams, (std::vector<int64_t>{3, 6, 9}));
  auto ma = t->techParamSettingFor(1900);
  EXPECT_EQ(ma->kindName, "MA(%d,%d,%d)");  // the phone's set on a tablet
  EXPECT_EQ(ma->valueNums, 3);
  // A hidden set reports 0 lines although its valueNums is still 3, so hiding does not lose the
  // line count.
  EXPECT_EQ(t->getTechParamSettingMAnum(), 0);  // hidden

  t->setNKLineChuQuan(2);
  // The returned pointer refers to the held set, so this edit needs no setter and SaveData below
  // must write it.
  t->techParamSettingFor(1914)->ayParams = {5, 2, 4};
  ASSERT_TRUE(t->SaveData());
  std::string read = techSettingPython(R"py(
import plistlib, sys, json
d = plistlib.load(open(sys.argv[1], "rb"))
s = d["TechParamSetting"]
print(json.dumps([d["KLineChuQuan"], d["DateMargin"], d["TechCustomDay"], d["RequestTimer"],
                  s["1914"]["ayParams"], s["1914"]["valueNums"], s["1900"]["HiddenParam"], len(s),
                  "kindName" in s["1913"], s["1906"]["ayDefault"]]))
)py");
  // Scalars, valueNums and HiddenParam go out as text, parameter lists as integers. The repaired
  // margin 30 is saved in place of -3, and all 21 sets are written although the file listed five.
  EXPECT_EQ(read, R"(["2", "30", "2", "7", [5, 2, 4], "3", "1", 21, false, [10, 50]])");
  // Drops the instance in memory, so the two checks below read what was saved.
  kvxTechSetting::resetForTests();
  EXPECT_EQ(kvxTechSetting::getInstance()->nKLineChuQuan(), 2u);
  EXPECT_EQ(kvxTechSetting::getInstance()->techParamSettingFor(1914)->ayParams, (std::vector<int64_t>{5, 2, 4}));
}

TEST(kvxTechSetting, MovingAverageLineCount) {
  TechSettingDevice device(false);
  kvxTechSetting::resetForTests();
  auto t = kvxTechSetting::getInstance();
  auto ma = t->techParamSettingFor(1900);
  // Both 6 and -1 are out of range and must leave the set at its 3 lines.
  t->setTechParamSettingMAnum(6);
  t->setTechParamSettingMAnum(-1);
  EXPECT_EQ(ma->valueNums, 3);
  t->setTechParamSettingMAnum(4);
  EXPECT_EQ(ma->kindName, "MA(%d,%d,%d,%d)");
  EXPECT_EQ(t->getTechParamSettingMAnum(), 4);
  // Zero hides the averages but keeps a set of one line, so kindName is MA(%d) while the getter
  // gives 0.
  t->setTechParamSettingMAnum(0);
  EXPECT_EQ(ma->kindName, "MA(%d)");
  EXPECT_EQ(t->getTechParamSettingMAnum(), 0);
  t->techParamSetting().erase("1900");
  // Without a set the getter falls back to 3 on this phone, which differs from the 0 of a hidden
  // set.
  EXPECT_EQ(t->getTechParamSettingMAnum(), 3);
  t->setTechParamSettingMAnum(2);  // no set: ignored
  EXPECT_FALSE(t->techParamSettingFor(1900));
}

}  // namespace
