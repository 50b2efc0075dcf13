// The chart area's minute menu and its landscape switch, on a detail page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KVXCSystermConfig.h"
#include "KVXUserStockDetailTableView.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "SimTrend.h"
#include "foundation/NotificationCenter.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxHoriView.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "ui/Window.h"

namespace {

using detailtest::detailStock;
using detailtest::listRow;

// Works on the page's chart area directly: tests call the handlers that the tab control, the chart
// and the landscape view report to, then read the area's fields. FenShiShowType is set after the
// base SetUp and before a page opens, so every page here is built with it in place.
struct ChartAreaTest : detailtest::ChartFixture {
  void SetUp() override {
    ChartFixture::SetUp();
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"FenShiShowType", ns::Value("2")}});
  }
  // The opened security is the last of the three rows, so one step forward in paging has to wrap.
  // The five-day flag lives on a shared instance and is set before the page is opened, because it
  // decides how many tabs precede the minute tab: that tab is 5 with five days on.
  std::shared_ptr<KVXUserStockDetailTableView> threeRowPage(bool fiveDays) {
    kvxFuctionListObj::getShareInstance()->setBShowFiveTrend(fiveDays);
    openDetail(ns::Array{listRow("600001", 0x1101), listRow("600002", 0x1101), listRow("600003", 0x1101)},
               detailStock("600003", 0x1101));
    return page;
  }
  static std::string tabTitle(KVXTimeTechView& area, int64_t tab) { return area.segmentView->ayItems.at(static_cast<size_t>(tab)); }
};

TEST_F(ChartAreaTest, MinuteItemsGiveTheirCyclesAndTitleTheTab) {
  auto p = threeRowPage(true);
  auto& area = *p->pTimeTechView;
  // A cycle is not the item's place in the menu: item 0 gives 9, while items 1 to 4 give their own
  // number.
  const int64_t expect[] = {9, 1, 2, 3, 4};
  for (int64_t k = 0; k < 5; ++k) {
    area.applyMinuteItem(k);
    EXPECT_EQ(area.nMinuteCycle, expect[k]);
    EXPECT_EQ(area.nPreSelectIndex, 5);
    EXPECT_EQ(tabTitle(area, 5), std::string(KVXTimeTechView::minuteCycles()[static_cast<size_t>(k)].title) + " ▾");
  }
  ASSERT_TRUE(area.pTech);
  // The loop ends on item 4, so the K-line chart must hold cycle 4.
  EXPECT_EQ(area.pTech->KLineCycleStyle, 4);
  png("detail_chart_minute_60");
  // Leaving for another tab drops the chosen item: the title falls back to the plain one and the
  // pop index to -1, which stands for no choice.
  area.kvxSegmentView_didSelectAtIndex(*area.segmentView, 2);
  EXPECT_EQ(tabTitle(area, 5), "分钟 ▾");
  EXPECT_EQ(area.nPopSelectIndex, -1);
}

TEST_F(ChartAreaTest, TheMinuteMenuOpensOnTheKeyWindowAndAnUnchosenCloseGoesBack) {
  auto p = threeRowPage(true);
  auto& area = *p->pTimeTechView;
  // Tab 2 is selected first so that there is a tab to return to. Tapping tab 5 opens the menu
  // without choosing an item, so closing it must put the selected index back to 2.
  area.setSegment(2);
  area.kvxSegmentView_didSelectAtIndex(*area.segmentView, 5);
  screen.driver.settle();
  ASSERT_TRUE(screen.window->viewWithTag(kvxPopOverTag));
  png("detail_chart_minute_menu");
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  // The clock has to run on after the dismissal before the menu's tag is looked up again.
  screen.driver.advance(1);
  EXPECT_FALSE(screen.window->viewWithTag(kvxPopOverTag));
  EXPECT_EQ(area.nPreSelectIndex, 2);
}

TEST_F(ChartAreaTest, LandscapeMapsTheMinuteTabBothWays) {
  // Landscape has no menu: each minute item is a tab of its own, counted from the portrait minute
  // tab. With five days on, item 1 is 5 + 1 = 6 and item 3 is 5 + 3 = 8; without them the base is
  // 4, giving 5 and 7.
  for (bool five : {true, false}) {
    auto p = threeRowPage(five);
    auto& area = *p->pTimeTechView;
    area.applyMinuteItem(1);  // "5分钟"
    ASSERT_TRUE(p->DealWithHoriShow(true));
    ASSERT_TRUE(area.blackView);
    ASSERT_TRUE(area.blackView->segmentView);
    EXPECT_EQ(area.blackView->segmentView->getCurrentIndex(), five ? 6 : 5);
    EXPECT_TRUE(p->bIsHoriViewShow());
    EXPECT_FALSE(area.showHorizenView()) << "already open";
    // The way back subtracts the base again: 8 - 5, or 7 - 4, is item 3, whose title the portrait
    // tab then takes.
    area.kvxHoriViewClosedAtIndex(five ? 8 : 7);
    EXPECT_FALSE(area.isHorizon);
    EXPECT_FALSE(area.blackView);
    EXPECT_EQ(area.nPreSelectIndex, area.minuteTab());
    EXPECT_EQ(area.nPopSelectIndex, 3);
    EXPECT_EQ(tabTitle(area, area.minuteTab()), "30分钟 ▾");
    // The page leaves its parent before the next pass opens another with the flag changed.
    p->removeFromSuperview();
  }
}

TEST_F(ChartAreaTest, ClosingOnTheDayTabZoomsTheKLineToThePanelsLevel) {
  auto p = threeRowPage(true);
  auto& area = *p->pTimeTechView;
  // A level of 40 is stored beforehand, so the value read after closing shows whether the close
  // replaced it.
  kvxSetTechZoomLevel(40);
  ASSERT_TRUE(area.showHorizenView());
  png("detail_chart_landscape");
  area.kvxHoriViewClosedAtIndex(2);
  EXPECT_EQ(area.nPreSelectIndex, 2);
  EXPECT_EQ(kvxTechZoomLevel(), KVXTimeTechView::kPanelZoomLevel);
  EXPECT_TRUE(area.bRequest);
}

TEST_F(ChartAreaTest, LandscapeIsRefusedWhileTheTipsShowAndThePageKeepsRequesting) {
  auto p = threeRowPage(true);
  auto& area = *p->pTimeTechView;
  // The strip's alpha decides: at 1 the switch is refused and must leave isHorizon and bRequest
  // untouched, at 0 the same call succeeds.
  area.tipsView->setAlpha(1);
  EXPECT_FALSE(area.showHorizenView());
  EXPECT_FALSE(area.isHorizon);
  EXPECT_TRUE(area.bRequest);
  area.tipsView->setAlpha(0);
  EXPECT_TRUE(area.showHorizenView());
}

TEST_F(ChartAreaTest, PagingInLandscapeWrapsAndTheReachedSecurityIsAnnounced) {
  auto p = threeRowPage(true);
  auto& area = *p->pTimeTechView;
  ASSERT_TRUE(area.showHorizenView());
  area.kvxChangeStockInfo(true);  // from the last to the first
  EXPECT_EQ(area.pStockInfo->stockCode(), "600001");
  // The area and the landscape view each hold the current security, and paging must move both.
  EXPECT_EQ(area.blackView->pStockInfo->stockCode(), "600001");
  area.kvxChangeStockInfo(false);  // and back over the start
  EXPECT_EQ(area.pStockInfo->stockCode(), "600003");
  // Pages once more so that the security at closing, 600001, differs from the one the page opened
  // with.
  area.kvxChangeStockInfo(true);
  std::string announced;
  // Registered after the last paging step, so what it records comes from the close. The callback
  // writes to a local by reference and must be removed before the test returns.
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification& n) {
    if (auto s = n.object.objectAs<kvxStockInfo>()) announced = s->stockCode();
  }, "KVXNotifi_StockInfoChanged");
  area.kvxHoriViewClosedAtIndex(0);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(announced, "600001");
}

TEST_F(ChartAreaTest, TipsRowsFollowTheChartAndItsColourRules) {
  auto index = detailStock("1A0001", 0x1100);
  // The price 3250 lies above the previous close 3241 and the average 3230 below it, so one set of
  // values gives both an up and a down colour.
  const ns::Dictionary trendValues{{"Stock_Time", ns::Value("03-22\r\n10:31")}, {"Stock_NewPrice", ns::Value("3250")},
                                   {"Stock_YesTodayPrice", ns::Value("3241")}, {"Stock_UpDown", ns::Value("9")},
                                   {"Stock_PriceRange", ns::Value("0.28%")}, {"Stock_NowVolume", ns::Value("100")},
                                   {"Stock_AveragePrice", ns::Value("3230")}};
  auto titles = [](const ns::Array& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.dictionary().get("kvxTitle").stringValue());
    return out;
  };
  auto colour = [](const ns::Array& rows, size_t i) { return rows.at(i).dictionary().get("kvxColor").objectAs<kvxColorObj>()->color; };
  // The first argument picks the layout: 0 gives today's five rows, 2 the five-day rows and 1 the
  // K-line's eight.
  auto today = KVXTimeTechView::cursorTipRows(0, trendValues, index.get());
  EXPECT_EQ(titles(today), (std::vector<std::string>{"", "价:", "涨跌", "涨幅:", "量:"}));
  EXPECT_EQ(colour(today, 1), kvxThemeHQUpColor());
  auto five = KVXTimeTechView::cursorTipRows(2, trendValues, index.get());
  EXPECT_EQ(titles(five), (std::vector<std::string>{"", "价:", "涨:", "幅:", "量:", "领:"}));
  // The trend's time row keeps the part after the line break, the clock, and drops the date.
  EXPECT_EQ(five[0].dictionary().get("kvxValue").stringValue(), "10:31");
  EXPECT_EQ(colour(five, 5), kvxThemeHQDownColor()) << "the lead below the previous close";
  // The five-day layout's last row depends on the security: a lead for the index, an average for
  // the stock, and neither for the option, which ends at the volume.
  auto stock = KVXTimeTechView::cursorTipRows(2, trendValues, detailStock("600001", 0x1101).get());
  EXPECT_EQ(titles(stock).back(), "均:");
  auto option = KVXTimeTechView::cursorTipRows(2, trendValues, detailStock("10000873", 0x6101).get());
  EXPECT_EQ(titles(option).back(), "量:");
  // High and low both equal the previous close of 10 and so have no direction themselves; the open
  // at 10.5 is up and the close at 9.8 is down.
  const ns::Dictionary bar{{"Stock_Time", ns::Value("2017-03-22")}, {"kvxKLinePreClose", ns::Value("10")},
                           {"Stock_StartPrice", ns::Value("10.5")}, {"Stock_MaxPrice", ns::Value("10")},
                           {"Stock_NewPrice", ns::Value("9.8")}, {"Stock_MinPrice", ns::Value("10")}};
  auto kline = KVXTimeTechView::cursorTipRows(1, bar, index.get());
  EXPECT_EQ(titles(kline), (std::vector<std::string>{"时:", "开:", "高:", "涨:", "量:", "收:", "低:", "幅:"}));
  // A plain date loses its hyphens, whereas a bar time with a clock keeps them and has its line
  // break turned into a space.
  EXPECT_EQ(kline[0].dictionary().get("kvxValue").stringValue(), "20170322");
  // A minute bar's date and clock stay apart ("122813:40" read as one number).
  ns::Dictionary minute = bar;
  minute.set("Stock_Time", ns::Value("12-28\r\n13:40"));
  EXPECT_EQ(KVXTimeTechView::cursorTipRows(1, minute, index.get())[0].dictionary().get("kvxValue").stringValue(),
            "12-28 13:40");
  // The bar's volume with its unit on every cycle: "42456" read as nothing.
  struct {
    const char* code;
    int32_t kind;
    // The unit follows the security's kind and is appended to the text as it stands, after 万 too.
    // An empty volume stays empty instead of showing a bare unit.
    const char* volume;
    const char* shown;
  } units[] = {{"600001", 0x1101, "42456", "42456手"},
               {"600001", 0x1101, "179.41万", "179.41万手"},
               {"00801", 0x2101, "1200", "1200股"},
               {"10000873", 0x6101, "35", "35张"},
               {"600001", 0x1101, "", ""}};
  for (const auto& u : units) {
    ns::Dictionary v = minute;
    v.set("Stock_NowVolume", ns::Value(u.volume));
    // Row 4 is the volume in the K-line's row order.
    EXPECT_EQ(KVXTimeTechView::cursorTipRows(1, v, detailStock(u.code, u.kind).get())[4]
                  .dictionary()
                  .get("kvxValue")
                  .stringValue(),
              u.shown)
        << u.code << " " << u.volume;
  }
  EXPECT_EQ(colour(kline, 2), kvxThemeHQUpColor()) << "a high at the previous close takes the open's colour";
  EXPECT_EQ(colour(kline, 6), kvxThemeHQDownColor()) << "a low at the previous close takes the close's colour";
}

TEST_F(ChartAreaTest, TheTipsStripFillsFromTheChartAndClearsOnASecurityChange) {
  auto p = threeRowPage(true);
  auto& area = *p->pTimeTechView;
  // The dictionary holds just a price, yet the strip must still have all five rows: a missing
  // value does not remove its row.
  area.kvxHqView_SetCursorData(*area.pTrend, ns::Dictionary{{"Stock_NewPrice", ns::Value("23.5")}});
  area.kvxHqView_ShowCursorTipsView(*area.pTrend, true);
  screen.driver.advance(1);
  EXPECT_DOUBLE_EQ(area.tipsView->alpha(), 1);
  EXPECT_EQ(area.tipsView->ayDataContent.size(), 5u);
  png("detail_chart_tips");
  // The clock is not advanced after this call, so the strip must be gone at once and not fade out
  // over time.
  area.setStockInfo(detailStock("600002", 0x1101), true);
  EXPECT_DOUBLE_EQ(area.tipsView->alpha(), 0);
}

TEST_F(ChartAreaTest, OneSecurityDoesNotPage) {
  auto p = threeRowPage(true);
  auto& area = *p->pTimeTechView;
  // With a single row left in the list, a step forward must stay on the same security.
  area.setCurrentStockArray(ns::Array{listRow("600003", 0x1101)});
  area.kvxChangeStockInfo(true);
  EXPECT_EQ(area.pStockInfo->stockCode(), "600003");
}

}  // namespace
