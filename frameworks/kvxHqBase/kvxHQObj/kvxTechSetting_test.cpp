#include "kvxTechSetting.h"

#include <gtest/gtest.h>

#include "kvxMoblieStockComm.h"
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

}  // namespace
