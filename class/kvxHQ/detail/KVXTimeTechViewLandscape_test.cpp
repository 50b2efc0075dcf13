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
#include "ui/Window.h"

namespace {

using detailtest::detailStock;

ns::Value row(const std::string& code, int32_t kind) {
  return ns::Value(ns::Dictionary{{"Code", ns::Value(ns::Dictionary{{"value", ns::Value(code)}})},
                                  {"Name", ns::Value(ns::Dictionary{{"value", ns::Value(code)}})},
                                  {"StockType", ns::Value(std::to_string(kind))}});
}

struct ChartAreaTest : detailtest::DetailFixture {
  kvxsim::Market market;
  kvxsim::Trend trend{sim, market};
  kvxsim::KLine kline{sim, market};
  void SetUp() override {
    market.setTime({20170322, 10, 31});
    DetailFixture::SetUp();
    kvxRegisterStockDetailTableView();
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"FenShiShowType", ns::Value("2")}});
  }
  std::shared_ptr<KVXUserStockDetailTableView> page(bool fiveDays) {
    kvxFuctionListObj::getShareInstance()->setBShowFiveTrend(fiveDays);
    auto p = show<KVXUserStockDetailTableView>(cg::Rect(0, 0, 375, 667));
    p->setCurrentStockArray(ns::Array{row("600001", 0x1101), row("600002", 0x1101), row("600003", 0x1101)});
    p->setStockInfo(detailStock("600003", 0x1101), true);
    p->onSetViewRequest(true);
    screen.driver.settle();
    return p;
  }
  static std::string tabTitle(KVXTimeTechView& area, int64_t tab) { return area.segmentView->ayItems.at(static_cast<size_t>(tab)); }
};

TEST_F(ChartAreaTest, MinuteItemsGiveTheirCyclesAndTitleTheTab) {
  auto p = page(true);
  auto& area = *p->pTimeTechView;
  const int64_t expect[] = {9, 1, 2, 3, 4};
  for (int64_t k = 0; k < 5; ++k) {
    area.applyMinuteItem(k);
    EXPECT_EQ(area.nMinuteCycle, expect[k]);
    EXPECT_EQ(area.nPreSelectIndex, 5);
    EXPECT_EQ(tabTitle(area, 5), std::string(KVXTimeTechView::minuteCycles()[static_cast<size_t>(k)].title) + " ▾");
  }
  ASSERT_TRUE(area.pTech);
  EXPECT_EQ(area.pTech->KLineCycleStyle, 4);
  png("detail_chart_minute_60");
  area.kvxSegmentView_didSelectAtIndex(*area.segmentView, 2);
  EXPECT_EQ(tabTitle(area, 5), "分钟 ▾");
  EXPECT_EQ(area.nPopSelectIndex, -1);
}

TEST_F(ChartAreaTest, TheMinuteMenuOpensOnTheKeyWindowAndAnUnchosenCloseGoesBack) {
  auto p = page(true);
  auto& area = *p->pTimeTechView;
  area.setSegment(2);
  area.kvxSegmentView_didSelectAtIndex(*area.segmentView, 5);
  screen.driver.settle();
  ASSERT_TRUE(screen.window->viewWithTag(kvxPopOverTag));
  png("detail_chart_minute_menu");
  kvxPopMenuListView::kvxPopMenuListDisAppear();
  screen.driver.advance(1);
  EXPECT_FALSE(screen.window->viewWithTag(kvxPopOverTag));
  EXPECT_EQ(area.nPreSelectIndex, 2);
}

TEST_F(ChartAreaTest, LandscapeMapsTheMinuteTabBothWays) {
  for (bool five : {true, false}) {
    auto p = page(five);
    auto& area = *p->pTimeTechView;
    area.applyMinuteItem(1);  // "5分钟"
    ASSERT_TRUE(p->DealWithHoriShow(true));
    ASSERT_TRUE(area.blackView);
    ASSERT_TRUE(area.blackView->segmentView);
    EXPECT_EQ(area.blackView->segmentView->getCurrentIndex(), five ? 6 : 5);
    EXPECT_TRUE(p->bIsHoriViewShow());
    EXPECT_FALSE(area.showHorizenView()) << "already open";
    area.kvxHoriViewClosedAtIndex(five ? 8 : 7);
    EXPECT_FALSE(area.isHorizon);
    EXPECT_FALSE(area.blackView);
    EXPECT_EQ(area.nPreSelectIndex, area.minuteTab());
    EXPECT_EQ(area.nPopSelectIndex, 3);
    EXPECT_EQ(tabTitle(area, area.minuteTab()), "30分钟 ▾");
    p->removeFromSuperview();
  }
}

TEST_F(ChartAreaTest, ClosingOnTheDayTabZoomsTheKLineTo3) {
  auto p = page(true);
  auto& area = *p->pTimeTechView;
  kvxSetTechZoomLevel(40);
  ASSERT_TRUE(area.showHorizenView());
  png("detail_chart_landscape");
  area.kvxHoriViewClosedAtIndex(2);
  EXPECT_EQ(area.nPreSelectIndex, 2);
  EXPECT_EQ(kvxTechZoomLevel(), 3);
  EXPECT_TRUE(area.bRequest);
}

TEST_F(ChartAreaTest, LandscapeIsRefusedWhileTheTipsShowAndThePageKeepsRequesting) {
  auto p = page(true);
  auto& area = *p->pTimeTechView;
  area.tipsView = std::make_shared<ui::View>(cg::Rect(0, 0, 100, 20));
  EXPECT_FALSE(area.showHorizenView());
  EXPECT_FALSE(area.isHorizon);
  EXPECT_TRUE(area.bRequest);
  area.tipsView->setAlpha(0);
  EXPECT_TRUE(area.showHorizenView());
}

TEST_F(ChartAreaTest, PagingInLandscapeWrapsAndTheReachedSecurityIsAnnounced) {
  auto p = page(true);
  auto& area = *p->pTimeTechView;
  ASSERT_TRUE(area.showHorizenView());
  area.kvxChangeStockInfo(true);  // from the last to the first
  EXPECT_EQ(area.pStockInfo->stockCode(), "600001");
  EXPECT_EQ(area.blackView->pStockInfo->stockCode(), "600001");
  area.kvxChangeStockInfo(false);  // and back over the start
  EXPECT_EQ(area.pStockInfo->stockCode(), "600003");
  area.kvxChangeStockInfo(true);
  std::string announced;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification& n) {
    if (auto s = n.object.objectAs<kvxStockInfo>()) announced = s->stockCode();
  }, "KVXNotifi_StockInfoChanged");
  area.kvxHoriViewClosedAtIndex(0);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(announced, "600001");
}

TEST_F(ChartAreaTest, OneSecurityDoesNotPage) {
  auto p = page(true);
  auto& area = *p->pTimeTechView;
  area.setCurrentStockArray(ns::Array{row("600003", 0x1101)});
  area.kvxChangeStockInfo(true);
  EXPECT_EQ(area.pStockInfo->stockCode(), "600003");
}

}  // namespace
