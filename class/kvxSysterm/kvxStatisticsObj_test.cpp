/*
 * Checks the page list, the plist lookups and the event filter, through the shared instance and
 * the report observer. The tests count on starting with no open page and no loaded plist, since
 * both live in an instance shared by the whole program.
 */
#include "kvxStatisticsObj.h"

#include <gtest/gtest.h>

#include "kvxResourcePath.h"
#include "kvxTestBundle.h"

namespace {

TEST(StatisticsObj, APageIsBegunOnceAndEndedOnlyWhenOpen) {
  std::vector<std::string> reports;
  kvxStatisticsObj::setReportObserverForTests([&](const std::string& r) { reports.push_back(r); });
  auto s = kvxStatisticsObj::getShareInstance();
  s->kvxRemoveBeginPage("quote");  // not open: nothing
  s->kvxAddBeginPage("quote");
  s->kvxAddBeginPage("quote");
  s->kvxAddBeginPage("trade");
  // The second begin of quote adds no entry, and the list keeps the order in which pages were
  // opened.
  EXPECT_EQ(s->ayStatistics(), (std::vector<std::string>{"quote", "trade"}));
  s->kvxRemoveBeginPage("quote");
  s->kvxRemoveBeginPage("quote");
  EXPECT_EQ(reports, (std::vector<std::string>{"begin:quote", "begin:trade", "end:quote"}));
}

TEST(StatisticsObj, NamesComeFromTheConfiguredTables) {
  kvx::testing::TestBundle bundle;
  bundle.write("kvx.bundle/plist/kvxStatisticsObj.plist",
               R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>kvxTracePageName</key><dict><key>quote</key><string>行情</string></dict>
<key>kvxTraceEvent</key><dict><key>buy</key><string>买入</string></dict></dict></plist>)");
  kvxResetResourceCachesForTests();
  // The plist is read when the instance is made, so the file must be written and the caches reset
  // before this call.
  auto s = kvxStatisticsObj::getShareInstance();
  EXPECT_EQ(s->GetPageNameWithKey(std::string("quote")).value_or(ns::Value()).stringValue(), "行情");
  EXPECT_FALSE(s->GetPageNameWithKey(std::string("none")));
  EXPECT_FALSE(s->GetPageNameWithKey(std::nullopt));
  EXPECT_EQ(s->GetEventDataWithKey(std::string("buy")).value_or(ns::Value()).stringValue(), "买入");
}

TEST(StatisticsObj, AnEventNeedsItsNameAndKeepsItsOwnParameters) {
  EXPECT_FALSE(kvxStatisticsObj::kvxTrackEvent(ns::Dictionary{{"eventlabel", "x"}}));
  // Both spellings of the name and the upper-case label go, so one of four parameters is left.
  auto p = kvxStatisticsObj::kvxTrackEvent(ns::Dictionary{{"EventName", "buy"}, {"eventname", "buy"},
                                                          {"EVENTLABEL", "l"}, {"code", "600000"}});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->size(), 1u);
  EXPECT_EQ(p->get("code").stringValue(), "600000");
}

}  // namespace
