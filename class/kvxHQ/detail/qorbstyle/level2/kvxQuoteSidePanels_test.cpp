// The tabbed side panels on a detail page against the simulator: the vertical panel under
// the chart, the pop panel its tap opens, the pages' requests, titles and kind changes.
#include "kvxQuoteSidePanels.h"

#include <gtest/gtest.h>

#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "KVXUserStockDetailTableView.h"
#include "SimQuoteViews.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxLevel2RightObj.h"
#include "kvxSelector.h"
#include "kvxStockFenJiaView.h"
#include "kvxStockPriceViewNew.h"
#include "kvxStockWuDangView.h"
#include "kvxDetailViewQorb.h"
#include "kvxFenJiaViewNew.h"
#include "StockDetailPopViewQorb.h"
#include "ui/Controls.h"

namespace {

using detailtest::detailStock;
using namespace std::chrono_literals;

struct SidePanelsTest : detailtest::DetailFixture {
  std::shared_ptr<KVXUserStockDetailTableView> pageView;
  kvxsim::Market market;
  std::unique_ptr<kvxsim::QuoteViews> views;
  void SetUp() override {
    market.setTime({20170322, 10, 31});
    DetailFixture::SetUp();
    views = std::make_unique<kvxsim::QuoteViews>(sim, market);
    kvxFuctionListObj::resetForTests();
    kvxRegisterQuoteSidePanels();
    kvxRegisterStockDetailTableView();
  }
  void TearDown() override {
    pageView.reset();
    views.reset();
    kvxFuctionListObj::resetForTests();
    kvxResetHKQuoteLevelCountForTests();
    kvxLevel2RightObj::kvxChangeLevel2Rights("0");
    DetailFixture::TearDown();
  }
  // A detail page of the security, requesting, with the vertical panel built.
  kvxVerticalGroupView* open(const kvxStockInfoPtr& s) {
    kvxFuctionListObj::getShareInstance()->setNWuDangPosition(1);
    pageView = kvxHqBaseView::create<KVXUserStockDetailTableView>(cg::Rect(0, 0, 375, 667));
    screen.window->addSubview(pageView);
    pageView->setStockInfo(s, true);
    pageView->onSetViewRequest(true);
    until([&] { return pageView->pTimeTechView->kvxVerticalGroupView != nullptr; }, 2s);
    screen.window->layoutIfNeeded();
    return dynamic_cast<kvxVerticalGroupView*>(pageView->pTimeTechView->kvxVerticalGroupView.get());
  }
  kvxStockQuotePopView* pop() { return dynamic_cast<kvxStockQuotePopView*>(pageView->kvxStockPopView.get()); }
  size_t count(int fn) const { return sim.requests(fn).size(); }
  // Settles the channel: every answer in, so the next counts are this step's.
  void settle() {
    screen.driver.advance(0.5);
    ASSERT_TRUE(apptest::channelsCaughtUp());
  }
};

TEST_F(SidePanelsTest, VerticalPanelUnderTheChartOnlyWithTheSwitch) {
  // Switch off: the chart panel makes no side panel and nothing opens the pop panel.
  pageView = kvxHqBaseView::create<KVXUserStockDetailTableView>(cg::Rect(0, 0, 375, 667));
  screen.window->addSubview(pageView);
  pageView->setStockInfo(detailStock("600001", 0x1101), true);
  ASSERT_TRUE(apptest::channelsCaughtUp());  // what the page asked has been answered and handled
  EXPECT_EQ(pageView->pTimeTechView->kvxVerticalGroupView, nullptr);
  pageView->kvxShowVerticalDetal(1);
  EXPECT_EQ(pageView->kvxStockPopView, nullptr);
  pageView.reset();

  auto* v = open(detailStock("600001", 0x1101));
  ASSERT_NE(v, nullptr);
  // The trend where the panel lies (the chart sits inside the today's-trend pane).
  const auto& trend = pageView->pTimeTechView->pTrend;
  const cg::Rect chart = trend->convertRectToView(trend->bounds(), v->superview().get());
  const cg::Rect panel = v->frame();
  EXPECT_DOUBLE_EQ(panel.origin.y, chart.origin.y + chart.size.height);
  EXPECT_DOUBLE_EQ(panel.size.height, KVXUserStockDetailTableView::kDefaultVerticalPriceHeight);
  ASSERT_EQ(v->pAyViews.size(), 3u);
  EXPECT_NE(dynamic_cast<kvxStockPriceViewNew*>(v->pAyViews[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<kvxDetailViewQorb*>(v->pAyViews[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<kvxFenJiaViewNew*>(v->pAyViews[2].get()), nullptr);
  EXPECT_TRUE(v->kvxTitleSegment->isHidden());
  EXPECT_EQ(v->kvxTitleSegment->frame().size.height, 0);
  EXPECT_TRUE(v->kvxScrollView->sysPageControl && !v->kvxScrollView->sysPageControl->isHidden());
  until([&] { return pageView->pTimeTechView->pTrend->GetNewPriceData()->lPreClosePrice != 0; }, 5s);
  settle();
  png("side_vertical_panel");
}

TEST_F(SidePanelsTest, OnlyTheVisiblePageRequests) {
  auto* v = open(detailStock("600001", 0x1101));
  ASSERT_NE(v, nullptr);
  settle();
  // The book page asks nothing of its own.
  EXPECT_EQ(count(44), 0u);
  EXPECT_EQ(count(35), 0u);
  struct Step {
    int64_t page;
    int wanted, silent;
  };
  for (const Step& s : {Step{1, 44, 35}, Step{2, 35, 44}}) {
    const size_t silentBefore = count(s.silent), wantedBefore = count(s.wanted);
    // A swipe to the left brings the next page.
    screen.driver.swipe(v->kvxScrollView.get(), ui::TestDriver::Direction::Left, 200);
    settle();
    ASSERT_TRUE(sim.waitForRequests(wantedBefore + 1, 5s, s.wanted)) << s.page;
    settle();
    EXPECT_EQ(count(s.silent), silentBefore) << s.page;
    EXPECT_EQ(v->nCurrentPageIndex, s.page);
    EXPECT_EQ(v->kvxTitleSegment->getCurrentIndex(), s.page);
  }
  // A tab without a page changes nothing.
  v->kvxSegmentView_didSelectAtIndex(*v, 7);
  EXPECT_EQ(v->nCurrentPageIndex, 2);
}

TEST_F(SidePanelsTest, TapOpensThePopPanelAtThePageAndCloseGivesRequestsBack) {
  auto* v = open(detailStock("600001", 0x1101));
  ASSERT_NE(v, nullptr);
  v->kvxScrollView->scrollToIndex(1, false);
  settle();
  v->singleTap();
  auto* p = pop();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->nCurrentIndex, 1);
  EXPECT_EQ(p->carouselPage(), 1);
  EXPECT_FALSE(v->bRequest);
  // The animation of 0.35 s moves it over the chart.
  screen.driver.advance(0.4);
  // Just above the chart area, which sits under the page's title in the table's first section.
  EXPECT_DOUBLE_EQ(p->frame().origin.y,
                   pageView->pTableView->frame().origin.y + pageView->pTimeTechView->frame().origin.y - 10);
  ASSERT_EQ(p->pAyViews.size(), 3u);
  EXPECT_NE(dynamic_cast<kvxStockWuDangView*>(p->pAyViews[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<StockDetailPopViewQorb*>(p->pAyViews[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<kvxStockFenJiaView*>(p->pAyViews[2].get()), nullptr);
  EXPECT_EQ(p->btnClose->frame(), cg::Rect(375 - 39, 1, 39, 33));
  EXPECT_EQ(p->kvxTitleSegment->frame().size.height, 35);

  // Only the pop panel's tick page asks for ticks now.
  settle();
  const size_t ticks = count(44);
  p->onRequestData(true);
  ASSERT_TRUE(sim.waitForRequests(ticks + 1, 5s, 44));
  settle();
  EXPECT_EQ(count(44), ticks + 1);
  for (int64_t tab : {0, 1, 2}) {
    p->kvxSegmentView_didSelectAtIndex(*p->kvxTitleSegment, tab);
    EXPECT_EQ(p->nCurrentIndex, tab);
    screen.driver.advance(0.4);
    if (tab == 1) until([&] { return !dynamic_cast<StockDetailPopViewQorb&>(*p->pAyViews[1]).ayReortData().empty(); }, 5s);
    if (tab == 2) until([&] { return !dynamic_cast<kvxStockFenJiaView&>(*p->pAyViews[2]).ayData().empty(); }, 5s);
    screen.window->layoutIfNeeded();
    png("side_pop_panel_tab" + std::to_string(tab));
  }

  // Close: the host forgets it, it leaves the screen and the vertical panel requests again.
  std::weak_ptr<kvxHqBaseView> gone = pageView->kvxStockPopView;
  screen.driver.tap(p->btnClose.get());
  EXPECT_EQ(pageView->kvxStockPopView, nullptr);
  EXPECT_TRUE(gone.expired() || gone.lock()->superview() == nullptr);
  EXPECT_TRUE(v->bRequest);
}

TEST_F(SidePanelsTest, TabTitlesByKind) {
  kvxSetHKQuoteLevelCount(10);
  struct Case {
    int32_t kind;
    bool fenJia, level2, pop;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases{
      {0x5F41, true, false, false, {"一档", "明细", "分价"}},
      {0x2001, true, false, false, {"十档", "明细", "分价"}},
      {0x1101, true, false, true, {"五档", "明细", "分价"}},
      {0x1101, true, true, true, {"五档", "明细", "分价", "资金"}},
      {0x1101, true, true, false, {"五档", "明细", "分价"}},
      {0x1101, false, true, true, {"五档", "明细"}},
  };
  for (const auto& c : cases) {
    kvxFuctionListObj::getShareInstance()->setBSupportFenJia(c.fenJia);
    kvxLevel2RightObj::kvxChangeLevel2Rights(c.level2 ? "1" : "0");
    EXPECT_EQ(kvxQuoteSideTitles(c.kind, c.pop), c.titles) << std::hex << c.kind;
  }
  // Two tabs over three pages; the money tab changes nothing.
  kvxFuctionListObj::getShareInstance()->setBSupportFenJia(false);
  auto p = kvxCreateObjectAs<kvxStockQuotePopView>("kvxStockQuotePopView");
  p->setPStockInfo(detailStock("600001", 0x1101));
  p->setFrame(cg::Rect(0, 0, 375, 300));
  EXPECT_EQ(p->pAyViews.size(), 3u);
  kvxFuctionListObj::getShareInstance()->setBSupportFenJia(true);
  p->setFrame(cg::Rect(0, 0, 375, 301));
  p->kvxSegmentView_didSelectAtIndex(*p, 3);
  EXPECT_EQ(p->carouselPage(), 0);
}

TEST_F(SidePanelsTest, KindChangesRebuildOnlyBetweenLevel2Kinds) {
  auto stock = detailStock("600001", 0x1101);
  auto* v = open(stock);
  ASSERT_NE(v, nullptr);
  v->kvxScrollView->scrollToIndex(2, false);
  auto firstPage = v->pAyViews[0];
  stock->setStockType(0x1102);  // another level-2 kind: rebuilt on page 0
  until([&] { return v->pAyViews.empty() || v->pAyViews[0] != firstPage; }, 1s);
  ASSERT_EQ(v->pAyViews.size(), 3u);
  EXPECT_NE(v->pAyViews[0], firstPage);
  EXPECT_EQ(v->nCurrentPageIndex, 0);
  EXPECT_EQ(v->carouselPage(), 0);
  EXPECT_EQ(v->nMarketType, 0x1102);

  // From a kind that is not level-2: the pages stay.
  auto other = detailStock("00700", 0x2001);
  v->setPStockInfo(other);
  auto kept = v->pAyViews[0];
  other->setStockType(0x2002);
  // A rebuild goes through the main queue (and what it asks, the channel).
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(v->pAyViews[0], kept);
  // Another key or a non-matching object is ignored: only "_stockType" is observed.
}

TEST_F(SidePanelsTest, UpdateDataSetsTheConnectMarkAndLoginKeepsTheLevel2Switch) {
  auto* v = open(detailStock("600001", 0x1101));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->nGGTStock, -1);
  kvxperformSelector(v, ns::Value("UpdateData:"), ns::Value(std::static_pointer_cast<ns::Object>(pageView->pTimeTechView->pTrend)));
  EXPECT_EQ(v->nGGTStock, -1);  // a Shanghai share is no Hong Kong kind

  kvxLevel2RightObj::kvxChangeLevel2Rights("1");
  auto p = kvxCreateObjectAs<kvxStockQuotePopView>("kvxStockQuotePopView");
  kvxperformSelector(p.get(), ns::Value("OnLevel2Login:"), ns::Value());
  // A cancelled login must leave the right as the rights object set it.
  EXPECT_EQ(kvxLevel2RightObj::kvxIsLevel2Right(), 1);
}

}  // namespace
