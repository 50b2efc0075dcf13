#include "kvxTechSetting.h"

#include <gtest/gtest.h>

#include "device/Device.h"
#include "kvxControlsTestSupport.h"
#include "kvxMoblieStockComm.h"
#include "kvxThemeFont.h"
#include "kvxResourcePath.h"

namespace {

TEST(kvxTechSetting, SavesAndReadsBackWithDefaults) {
  ns::Dictionary stored{{"RequestTimer", "7"}, {"TechCustomDay", "0"}, {"TechCustomMin", "5"}, {"DateMargin", "0"}};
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
  for (const char* k : {"RequestTimer", "AutoTestServer", "AutoUseFastServer", "DateMargin", "MenuType", "KLineChuQuan",
                        "TechCustomDay", "TechCustomMin"})
    EXPECT_TRUE(saved->contains(k)) << k;
  EXPECT_EQ(saved->get("RequestTimer").text(), "3");
}

TEST(kvxTechSetting, TheKeyPathReachesTheChannels) {
  auto t = kvxTechSetting::getInstance();
  EXPECT_TRUE(t->setValueForKeyPath(ns::Value("4"), "_nRequestTimer"));
  EXPECT_EQ(t->nRequestTimer(), 4);
  EXPECT_EQ(kvxRefreshSetting(), 4);
  EXPECT_FALSE(t->setValueForKeyPath(ns::Value("1"), "_other"));
}

TEST(kvxTechSetting, ChartFontSizeFollowsTheScreen) {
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
    kvxTechSetting::resetForTests();
    auto t = kvxTechSetting::getInstance();
    EXPECT_EQ(t->drawTxtSize(), c.size) << c.w;
    EXPECT_EQ(t->drawTxtFont().pointSize(), c.size) << c.w;
    EXPECT_EQ(t->drawTxtFont().fontName(), "HelveticaNeue");
    // The order-book font without a theme size is the chart font.
    EXPECT_EQ(kvxThemeHQWudangFont().pointSize(), c.size) << c.w;
  }
  auto t = kvxTechSetting::getInstance();
  t->setDrawTxtSize(0);
  EXPECT_EQ(t->drawTxtFont().pointSize(), 15);
  EXPECT_EQ(kvxThemeHQWudangFont().pointSize(), 15);
}

}  // namespace
