#include "KVXUserStockDetailViewController.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "BDIUtilities.h"
#include <algorithm>
#include "dispatch/Clock.h"
#include "foundation/NotificationCenter.h"
#include "ui/ApplicationDelegate.h"
#include "kvxFuctionListObj.h"
#include "KVXAppObj.h"
#include "SimMarket.h"
#include "SimQuoteViews.h"
#include "SimKLine.h"
#include "SimTrend.h"
#include "kvxAppRoutes.h"
#include "kvxAutoPushObj.h"
#include "kvxTechSetting.h"
#include "kvxSelector.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxQuoteRoutes.h"
#include "kvxLevel2RightManager.h"
#include "kvxLinkDownStrip.h"
#include "kvxMoblieStockComm.h"
#include "kvxUINavigationController.h"
#include "kvxUserStock.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvx_test_queues.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

using detailtest::listRow;

struct StockDetailScreenTest : detailtest::DetailFixture {
  std::shared_ptr<ui::TabBarController> tabs = std::make_shared<ui::TabBarController>();
  kvxUINavigationControllerPtr quoteNav;
  kvxsim::Market market;
  kvxsim::Trend trend{sim, market};
  kvxsim::KLine kline{sim, market};

  void SetUp() override {
    market.setTime({20170322, 10, 31});
    kvxAutoPushObj::resetForTests();
    DetailFixture::SetUp();
    kvxRegisterStockDetailScreens();
    // The detail's numbers are rows of the quote home's folder.
    kvxRegisterQuoteScreenRoutes();
    // Messages are recorded and still handled by the router itself.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      routed.push_back({a.at(0).integerValue(), a.size() > 1 ? a[1] : ns::Value(), a.size() > 2 ? a[2] : ns::Value()});
      return ns::Value(int64_t(0));
    });
    auto root = std::make_shared<KVXUIBaseViewController>();
    setVcShowKind(*root, kvxPageQuote);
    quoteNav = kvxUINavigationController::make(root);
    quoteNav->setNPageID(kvxPageQuote);
    quoteNav->setNavigationBarHidden(true, false);
    tabs->setViewControllers({quoteNav});
    ui::setRootViewController(*screen.window, tabs);
    KVXAppObj::getShareInstance()->setRootTabBarController(tabs);
    kvxSetCurrentNavController(quoteNav);
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"FenShiShowType", ns::Value("2")}});
    screen.driver.settle();
  }
  std::shared_ptr<KVXUserStockDetailViewController> open(const kvxStockInfoPtr& stock, const ns::Value& rows) {
    KVXUIBaseVCMsg::OnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(stock)), rows);
    screen.driver.advance(1);
    return std::dynamic_pointer_cast<KVXUserStockDetailViewController>(quoteNav->topViewController());
  }
  static std::string code(const kvxStockInfoPtr& s) { return s ? s->stockCode() : "nil"; }
  std::vector<std::string> pageCodes(const KVXUserStockDetailViewController& vc) {
    std::vector<std::string> out;
    for (const auto& p : vc.pages()) out.push_back(code(p->pStockInfo));
    return out;
  }
};

TEST_F(StockDetailScreenTest, RouterOpensTheScreenWithHeaderAndMinuteChart) {
  ns::Array rows{listRow("600000", 0x1101, "浦发银行"), listRow("600001", 0x1101, "邯郸钢铁"),
                 listRow("600036", 0x1101, "招商银行")};
  auto vc = open(detailtest::detailStock("600001", 0x1101, "邯郸钢铁"), ns::Value(rows));
  ASSERT_TRUE(vc);
  ASSERT_EQ(vc->pages().size(), 3u);
  EXPECT_EQ(vc->pageIndex, 0);
  // Page 0 current, 1 next, 2 previous.
  EXPECT_EQ(pageCodes(*vc), (std::vector<std::string>{"600001", "600036", "600000"}));
  auto page = vc->currentPage();
  ASSERT_TRUE(page && page->pTrendView && page->pHeaderView);
  EXPECT_TRUE(page->bRequest);
  EXPECT_FALSE(vc->pages()[1]->bRequest);
  ASSERT_TRUE(until([&] { return !page->pTrendView->ayTrendValues.empty(); })) << sim.requestCount(20109);
  // Each page loads its security once; only the current one keeps asking.
  const auto loaded = sim.requestCount(20109);
  screen.driver.advance(10);
  EXPECT_GE(sim.requestCount(20109), loaded);
  EXPECT_GT(page->pHeaderView->frame().size.height, 0);
  // The header shows the chart's price.
  ASSERT_TRUE(until([&] { return page->pHeaderView->PriceView->lbPrice->text() != "--"; }));
  EXPECT_FALSE(page->pHeaderView->PriceView->lbPrice->text().empty());
  EXPECT_GT(page->pTrendView->frame().size.height, 0);
  EXPECT_TRUE(quoteNav->topViewController()->hidesBottomBarWhenPushed);
  png("stock_detail_fenshi");

  // A second opening replaces the first screen on the stack.
  auto again = open(detailtest::detailStock("600036", 0x1101, "招商银行"), ns::Value(rows));
  ASSERT_TRUE(again);
  size_t details = 0;
  for (const auto& s : quoteNav->viewControllers()) details += s->className() == "KVXUserStockDetailViewController";
  EXPECT_EQ(details, 1u);
}

// The receivers of each channel (0 for a channel not made yet).
std::array<size_t, 6> channelReceivers() {
  std::array<size_t, 6> out{};
  const int32_t bits[] = {1, 2, 4, 8, 0x10, 0x20};
  for (size_t i = 0; i < out.size(); ++i)
    if (auto ch = kvxMoblieStockComm::getInstance(bits[i])) out[i] = ch->receiverCount();
  return out;
}

TEST_F(StockDetailScreenTest, ClosingTheScreenTakesItsViewsOffEveryChannelAndFreesIt) {
  ns::Array rows{listRow("600000", 0x1101, "浦发银行"), listRow("600001", 0x1101, "邯郸钢铁"),
                 listRow("600036", 0x1101, "招商银行")};
  // The process-wide receivers a detail screen brings up stay registered: made beforehand.
  kvxLevel2RightManager::getShareInstance();
  kvxAutoPushObj::getShareInstance();
  const auto start = channelReceivers();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::weak_ptr<KVXUserStockDetailViewController> weakScreen;
    std::vector<std::weak_ptr<ui::View>> weakViews;
    {
      auto vc = open(detailtest::detailStock("600001", 0x1101, "邯郸钢铁"), ns::Value(rows));
      ASSERT_TRUE(vc);
      auto panel = vc->currentPage()->pTimeTechView;
      ASSERT_TRUE(panel);
      ASSERT_TRUE(until([&] { return !panel->pTrend->ayTrendValues.empty(); }));
      // The last round also opens the day K-line.
      if (round == 2) {
        panel->setSegment(panel->bFiveDays ? 2 : 1);
        ASSERT_TRUE(panel->pTech);
        ASSERT_TRUE(until([&] { return !panel->pTech->ayTechValue.empty(); }));
        weakViews.push_back(panel->pTech);
      }
      EXPECT_GT(channelReceivers()[0], start[0]);
      weakScreen = vc;
      for (const auto& p : vc->pages()) weakViews.push_back(p);
      weakViews.push_back(panel);
      weakViews.push_back(panel->pTrend);
      auto* back = screen.driver.findByTag(KVXUIBaseTitleView::kTagBack, vc->view().get());
      ASSERT_TRUE(back);
      screen.driver.tap(back);
    }
    screen.driver.advance(1);
    EXPECT_EQ(quoteNav->viewControllers().size(), 1u);
    EXPECT_TRUE(until([&] { return weakScreen.expired(); }));
    for (size_t i = 0; i < weakViews.size(); ++i) EXPECT_TRUE(weakViews[i].expired()) << i;
    EXPECT_EQ(channelReceivers(), start);
  }
}

TEST_F(StockDetailScreenTest, BackAskedForWhileTheScreenSlidesInStillFreesIt) {
  ns::Array rows{listRow("600000", 0x1101, "浦发银行"), listRow("600001", 0x1101, "邯郸钢铁")};
  kvxLevel2RightManager::getShareInstance();
  kvxAutoPushObj::getShareInstance();
  const auto start = channelReceivers();
  std::weak_ptr<KVXUserStockDetailViewController> weakScreen;
  {
    KVXUIBaseVCMsg::OnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(detailtest::detailStock("600001", 0x1101))),
                          ns::Value(rows));
    auto vc = std::dynamic_pointer_cast<KVXUserStockDetailViewController>(quoteNav->topViewController());
    ASSERT_TRUE(vc);
    weakScreen = vc;
    // The push is still sliding in (a finger would go nowhere): the back asked for meanwhile,
    // as a page's own back does, waits for it.
    auto* back = dynamic_cast<ui::Control*>(screen.driver.findByTag(KVXUIBaseTitleView::kTagBack, vc->view().get()));
    ASSERT_TRUE(back);
    ASSERT_TRUE(quoteNav->isTransitioning());
    back->sendActionsForControlEvents(ui::ControlEventTouchUpInside, nullptr);
  }
  screen.driver.advance(1);
  EXPECT_EQ(quoteNav->viewControllers().size(), 1u);
  EXPECT_TRUE(until([&] { return weakScreen.expired(); }));
  EXPECT_EQ(channelReceivers(), start);
}

// The pages beside the shown one get their securities a moment after the screen opens, or
// at a swipe that comes first; then they are as an opening that set them at once leaves them.
TEST_F(StockDetailScreenTest, TheNeighbourPagesAreSetAMomentAfterTheOpening) {
  ns::Array rows{listRow("600000", 0x1101, "A"), listRow("600001", 0x1101, "B"), listRow("600036", 0x1101, "C")};
  for (const bool swipe : {false, true}) {
    SCOPED_TRACE(swipe ? "a swipe first" : "the moment passes");
    KVXUIBaseVCMsg::OnMsg(
        12051, ns::Value(std::static_pointer_cast<ns::Object>(detailtest::detailStock("600001", 0x1101, "B"))),
        ns::Value(rows));
    screen.driver.settle();
    auto vc = std::dynamic_pointer_cast<KVXUserStockDetailViewController>(quoteNav->topViewController());
    ASSERT_TRUE(vc);
    ASSERT_EQ(vc->pages().size(), 3u);
    EXPECT_TRUE(vc->neighboursDue());
    EXPECT_EQ(pageCodes(*vc), (std::vector<std::string>{"600001", "nil", "nil"}));
    EXPECT_TRUE(vc->currentPage()->bRequest);
    if (swipe) {
      vc->kvxMutilPageViewDidAppear(1);
      EXPECT_EQ(code(vc->currentStock()), "600036");
    } else {
      screen.driver.advance(KVXUserStockDetailViewController::kNeighboursAfterSeconds);
    }
    EXPECT_FALSE(vc->neighboursDue());
    // Either way page 0 holds B, page 1 C and page 2 A (the current one moved to C on the swipe).
    const auto codes = pageCodes(*vc);
    EXPECT_EQ(codes, (std::vector<std::string>{"600001", "600036", "600000"}));
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      const auto& page = vc->pages()[k];
      EXPECT_EQ(page->bRequest, static_cast<int64_t>(k) == vc->pageIndex);
      ASSERT_TRUE(page->pTimeTechView);
      EXPECT_EQ(code(page->pTimeTechView->pStockInfo), codes[k]);
    }
    screen.driver.advance(1);
  }
}

TEST_F(StockDetailScreenTest, ListSizesGivePagesAndNeighbours) {
  struct Case {
    const char* what;
    std::vector<std::string> codes;
    std::string current;
    size_t pages;
    std::string pre, next;
  } cases[] = {
      {"one", {"600001"}, "600001", 1, "600001", "600001"},
      {"two", {"600001", "600036"}, "600001", 3, "600036", "600036"},
      {"first of many", {"600000", "600001", "600036"}, "600000", 3, "600036", "600001"},
      {"last of many", {"600000", "600001", "600036"}, "600036", 3, "600001", "600000"},
      {"absent", {"600000", "600001", "600036"}, "000001", 3, "nil", "600000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ns::Array rows;
    for (const auto& k : c.codes) rows.push_back(listRow(k, 0x1101, k));
    auto vc = open(detailtest::detailStock(c.current, 0x1101, c.current), ns::Value(rows));
    ASSERT_TRUE(vc);
    EXPECT_EQ(vc->pages().size(), c.pages);
    EXPECT_EQ(code(vc->preStockInfo), c.pre);
    EXPECT_EQ(code(vc->nextStockInfo), c.next);
  }
}

TEST_F(StockDetailScreenTest, PagingWrapsBothWaysAndKeepsTheListCopy) {
  ns::Array rows{listRow("600000", 0x1101, "A"), listRow("600001", 0x1101, "B"), listRow("600036", 0x1101, "C")};
  auto vc = open(detailtest::detailStock("600000", 0x1101, "A"), ns::Value(rows));
  ASSERT_TRUE(vc);
  rows.clear();  // the opener's array changing moves nothing
  // 0 -> 2 is a step back: from the first to the last.
  vc->kvxMutilPageViewDidAppear(2);
  EXPECT_EQ(code(vc->currentStock()), "600036");
  EXPECT_EQ(pageCodes(*vc), (std::vector<std::string>{"600000", "600001", "600036"}));
  EXPECT_TRUE(vc->pages()[2]->bRequest);
  EXPECT_FALSE(vc->pages()[0]->bRequest);
  // 2 -> 0 is a step forward: from the last to the first.
  vc->kvxMutilPageViewDidAppear(0);
  EXPECT_EQ(code(vc->currentStock()), "600000");
  vc->kvxMutilPageViewDidAppear(1);
  EXPECT_EQ(code(vc->currentStock()), "600001");
  EXPECT_EQ(pageCodes(*vc), (std::vector<std::string>{"600000", "600001", "600036"}));
}

TEST_F(StockDetailScreenTest, KindLearntOnlyForTheSameCodeAndANonZeroKind) {
  auto vc = open(detailtest::detailStock("600001", 0, "B"), ns::Value());
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->pages().size(), 1u);
  // The minute chart's answer tells the kind.
  ASSERT_TRUE(until([&] { return vc->marketType == 0x1101; }));
  EXPECT_EQ(vc->currentStock()->stockType(), 0x1101);
  auto probe = kvxHqBaseView::create<kvxHqBaseView>();
  struct Case {
    std::string code;
    int32_t kind;
    int32_t expected;
  } cases[] = {{"600036", 0x1201, 0x1101}, {"600001", 0, 0x1101}, {"600001", 0x1201, 0x1201}};
  for (const auto& c : cases) {
    probe->pStockInfo = detailtest::detailStock(c.code, c.kind);
    vc->UpdateData(*probe);
    EXPECT_EQ(vc->marketType, c.expected) << c.code << " " << c.kind;
  }
  EXPECT_EQ(vc->currentStock()->stockType(), 0x1201);
}

TEST(StockDetailChartTabs, TitlesAndCyclesWithAndWithoutFiveDays) {
  EXPECT_EQ(KVXTimeTechView::tabTitles(true),
            (std::vector<std::string>{"分时", "五日", "日K", "周K", "月K", "分钟 ▾"}));
  EXPECT_EQ(KVXTimeTechView::tabTitles(false), (std::vector<std::string>{"分时", "日K", "周K", "月K", "分钟 ▾"}));
  struct Case {
    bool five;
    int64_t tab, cycle;
  } cases[] = {{true, 0, -1}, {true, 1, -1}, {true, 2, 0}, {true, 3, 5}, {true, 4, 6}, {true, 5, -2},
               {false, 0, -1}, {false, 1, 0}, {false, 2, 5}, {false, 3, 6}, {false, 4, -2}};
  for (const auto& c : cases) EXPECT_EQ(KVXTimeTechView::tabCycle(c.five, c.tab), c.cycle) << c.five << " " << c.tab;
}

TEST_F(StockDetailScreenTest, DayTabShowsTheKLineAndOnlyTheVisibleChartAsks) {
  ns::Array rows{listRow("600001", 0x1101, "B")};
  auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(rows));
  ASSERT_TRUE(vc);
  auto panel = vc->currentPage()->pTimeTechView;
  ASSERT_TRUE(panel);
  ASSERT_TRUE(until([&] { return !panel->pTrend->ayTrendValues.empty(); }));
  const int64_t dayTab = panel->bFiveDays ? 2 : 1;
  panel->setSegment(dayTab);
  ASSERT_TRUE(panel->pTech);
  ASSERT_TRUE(until([&] { return !panel->pTech->ayTechValue.empty(); }));
  EXPECT_EQ(sim.requests(64).back().fields.get("StockIndex").text(), "0");
  EXPECT_TRUE(panel->pHoriTrend->isHidden());
  EXPECT_FALSE(panel->pTech->isHidden());
  png("stock_detail_dayk");
  // The hidden minute chart stays silent.
  const auto minutes = sim.requestCount(20109);
  screen.driver.advance(12);
  EXPECT_EQ(sim.requestCount(20109), minutes);
  // The minute tab works in five-minute bars until its menu picks another cycle.
  panel->setSegment(panel->bFiveDays ? 5 : 4);
  ASSERT_TRUE(until([&] { return sim.requests(64).back().fields.get("StockIndex").text() == "1"; }));
  // Back to the minute chart: it asks again.
  panel->setSegment(0);
  EXPECT_FALSE(panel->pHoriTrend->isHidden());
  EXPECT_TRUE(panel->pTech->isHidden());
  screen.driver.advance(12);
  ASSERT_TRUE(until([&] { return sim.requestCount(20109) > minutes; }));
}

// The server goes: the strip that says so lies under the title, and the page's list starts
// below it (the price and the day's range in sight); a day K-line asked meanwhile says why
// it has no bars instead of an empty grid. The server back, the strip goes and the list
// starts under the title again.
TEST_F(StockDetailScreenTest, AServerGoneIsSaidOverThePageAndInTheEmptyKLine) {
  ns::Array rows{listRow("600001", 0x1101, "B")};
  auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(rows));
  ASSERT_TRUE(vc);
  auto page = vc->currentPage();
  auto panel = page->pTimeTechView;
  ASSERT_TRUE(panel && page->pTableView && vc->linkDownStrip());
  ASSERT_TRUE(until([&] { return !panel->pTrend->ayTrendValues.empty(); }));
  EXPECT_EQ(page->pTableView->contentInset().top, 0);
  sim.stop();
  ASSERT_TRUE(until([&] { return vc->linkDownStrip()->down(); }));
  const cg::Rect strip = vc->linkDownStrip()->convertRectToView(vc->linkDownStrip()->bounds(), nullptr);
  const cg::Rect list = page->pTableView->convertRectToView(page->pTableView->bounds(), nullptr);
  EXPECT_DOUBLE_EQ(list.minY() + page->pTableView->contentInset().top, strip.maxY());
  EXPECT_DOUBLE_EQ(page->pTableView->contentOffset().y, -kvxLinkDownStrip::kHeight);
  panel->setSegment(panel->bFiveDays ? 2 : 1);
  ASSERT_TRUE(panel->pTech);
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return !panel->pTech->emptyText().empty();
      },
      std::chrono::seconds(40)));
  EXPECT_TRUE(panel->pTech->ayTechValue.empty());
  EXPECT_NE(panel->pTech->emptyText().find("K线数据未能获取"), std::string::npos) << panel->pTech->emptyText();
  screen.driver.settle();
  png("stock_detail_server_gone_dayk");
  ASSERT_TRUE(sim.start()) << sim.lastError();
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return !vc->linkDownStrip()->down();
      },
      std::chrono::seconds(30)));
  EXPECT_EQ(page->pTableView->contentInset().top, 0);
  EXPECT_DOUBLE_EQ(page->pTableView->contentOffset().y, 0);
}

TEST_F(StockDetailScreenTest, BarBuyAndSellGoToTheRouterWithTheShownSecurity) {
  kvxBottomViewConfig::resetForTests();
  ns::Array rows{listRow("600000", 0x1101, "A"), listRow("600001", 0x1101, "B")};
  auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(rows));
  ASSERT_TRUE(vc);
  auto bar = vc->currentPage()->pBottomView;
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->ayButtonView.size(), 2u);
  const cg::Rect page = vc->currentPage()->bounds();
  EXPECT_DOUBLE_EQ(bar->frame().origin.y + bar->frame().size.height, page.size.height);
  for (int64_t tag : {12310, 12311}) {
    SCOPED_TRACE(tag);
    routed.clear();
    ui::Button& button = *bar->ayButtonView[tag == 12310 ? 0 : 1];
    EXPECT_EQ(button.tag(), tag);
    button.sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_FALSE(routed.empty());
    EXPECT_EQ(routed[0].msg, tag);
    auto sent = routed[0].w.objectAs<kvxStockInfo>();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->stockCode(), "600001");
  }
  kvxBottomViewConfig::resetForTests();
}

TEST_F(StockDetailScreenTest, PushFollowsTheShownSecurity) {
  const auto pushWas = kvxAutoPushSwitch.exchange(1);
  ns::Array rows{listRow("600000", 0x1101, "A"), listRow("600001", 0x1101, "B"), listRow("600036", 0x1101, "C")};
  auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(rows));
  ASSERT_TRUE(vc);
  auto lastGrid = [&] {
    auto r = sim.requests(20253);
    return r.empty() ? std::string() : r.back().fields.get("Grid").text();
  };
  EXPECT_TRUE(until([&] { return lastGrid() == "600001|4353;"; })) << lastGrid();
  vc->kvxMutilPageViewDidAppear(1);
  EXPECT_TRUE(until([&] { return lastGrid() == "600036|4353;"; })) << lastGrid();
  // Leaving the screen cancels the subscription.
  vc->viewWillDisappear(false);
  EXPECT_TRUE(until([&] { return lastGrid().empty() && sim.requestCount(20253) >= 3; })) << lastGrid();
  kvxAutoPushSwitch.store(pushWas);
}

// The demo market pushes the shown security at each turn of its minute, and the chart asks
// for its minutes then, not on the channel's refresh tick.
TEST_F(StockDetailScreenTest, EachTradedMinuteOfTheShownSecurityIsPushedAndItsChartAsksAgain) {
  const auto pushWas = kvxAutoPushSwitch.exchange(1);
  screen.clock->setNow(*gcd::parseClockMoment("2026-12-28T10:30"));  // a Monday, Beijing time
  market.followWallClock();
  kvxsim::QuoteViews views{sim, market};
  views.pushEachMinute();
  auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(ns::Array{listRow("600001", 0x1101, "B")}));
  ASSERT_TRUE(vc);
  ASSERT_TRUE(until([&] { return views.lastSubscription() == "600001|4353;" && sim.requestCount(20109) > 0; }));
  // Each jump of the test clock comes with every request answered: one still on its way
  // would be older than the channel's answer deadline after the jump, and its connection ended.
  auto answered = [] { return kvxMoblieStockComm::getSharehqInstance()->sendObjectCount() == 0; };
  ASSERT_TRUE(until(answered));
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  {
    qvtest::SentActions sent;
    screen.clock->advance(std::chrono::seconds(30));  // ten refresh ticks, the same minute
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    EXPECT_EQ(sent.count(20109), 0u);
  }
  for (int minute = 31; minute <= 32; ++minute) {
    SCOPED_TRACE(minute);
    ASSERT_TRUE(until(answered));
    const size_t asked = sim.requestCount(20109);
    screen.clock->advance(std::chrono::seconds(minute == 31 ? 30 : 60));
    EXPECT_TRUE(until([&] { return sim.requestCount(20109) > asked; }));
  }
  vc->viewWillDisappear(false);
  kvxAutoPushSwitch.store(pushWas);
}

TEST_F(StockDetailScreenTest, VisitReportNamesTheSecurityNowShown) {
  std::vector<BDIUtilities::Report> reports;
  auto& bdi = BDIUtilities::shareInstance();
  const bool wasOpen = bdi.openBDI();
  bdi.setOpenBDI(true);
  bdi.setAgent([&](const BDIUtilities::Report& r) { reports.push_back(r); });
  ns::Array rows{listRow("600000", 0x1101, "A"), listRow("600001", 0x1101, "B"), listRow("600036", 0x1101, "C")};
  auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(rows));
  ASSERT_TRUE(vc);
  reports.clear();
  vc->kvxMutilPageViewDidAppear(1);  // forward to C
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().params["id"], ns::Value("visit"));
  EXPECT_EQ(reports.back().params["params"]["iid"], ns::Value("600036"));
  EXPECT_EQ(reports.back().params["params"]["name"], ns::Value("C"));
  EXPECT_TRUE(reports.back().params["params"].dictionary().contains("catgory"));
  bdi.setAgent({});
  bdi.setOpenBDI(wasOpen);
}

// 最近浏览 lists what the detail showed, newest first: each security once, on opening, on a
// page turn and on a return; one opened by its code alone once its market is known.
TEST_F(StockDetailScreenTest, TheSecurityShownGoesFirstOnTheRecentList) {
  ASSERT_EQ(kvxUserStock::GetNSRecentStock(), "");
  auto back = [&] {
    quoteNav->popViewControllerAnimated(false);
    screen.driver.advance(1);
  };
  ns::Array rows{listRow("600000", 0x1101, "A"), listRow("600001", 0x1101, "B"), listRow("600036", 0x1101, "C")};
  {
    auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(rows));
    ASSERT_TRUE(vc);
    EXPECT_EQ(kvxUserStock::GetNSRecentStock(), "600001|4353");
    vc->kvxMutilPageViewDidAppear(1);  // forward to C
    vc->kvxMutilPageViewDidAppear(1);  // forward to A
    EXPECT_EQ(kvxUserStock::GetNSRecentStock(), "600000|4353,600036|4353,600001|4353");
  }
  back();
  ASSERT_TRUE(open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value()));
  EXPECT_EQ(kvxUserStock::GetNSRecentStock(), "600001|4353,600000|4353,600036|4353");
  back();

  // By its code alone: listed with the market the minute chart's answer tells.
  auto bare = open(detailtest::detailStock("600005", 0, "E"), ns::Value());
  ASSERT_TRUE(bare);
  ASSERT_TRUE(until([&] { return bare->marketType == 0x1101; }));
  EXPECT_EQ(kvxUserStock::GetNSRecentStock(), "600005|4353,600001|4353,600000|4353,600036|4353");
  // Shown once more (back from a screen above it): still once, still first.
  bare->viewDidAppear(false);
  EXPECT_EQ(kvxUserStock::GetNSRecentStock(), "600005|4353,600001|4353,600000|4353,600036|4353");
}

// Shown: the quote visit of the list's entry and the appearance, both with its name; left:
// the disappearance. With the orientation switch on the device's turns open and close the
// landscape chart while the screen is shown, not once it went to the background.
TEST_F(StockDetailScreenTest, VisitAppearanceAndOrientationWhileShown) {
  std::vector<BDIUtilities::Report> reports;
  // The header's answer may rename the stock ("B" to the server's name) before or after the
  // screen appears: a report is held to the name the shown stock had when it was made.
  std::vector<std::string> shownNames;
  std::weak_ptr<KVXUserStockDetailViewController> shown;
  auto& bdi = BDIUtilities::shareInstance();
  const bool wasOpen = bdi.openBDI();
  bdi.setOpenBDI(true);
  bdi.setAgent([&](const BDIUtilities::Report& r) {
    if (auto top = std::dynamic_pointer_cast<KVXUserStockDetailViewController>(quoteNav->topViewController())) shown = top;
    auto detail = shown.lock();
    reports.push_back(r);
    shownNames.push_back(detail && detail->currentStock() ? detail->currentStock()->stockName() : std::string());
  });
  auto functions = kvxFuctionListObj::getShareInstance();
  const bool turned = functions->bUserOrientation();
  functions->setBUserOrientation(true);
  ns::Array rows{listRow("600000", 0x1101, "浦发银行"), listRow("600001", 0x1101, "邯郸钢铁")};
  auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(rows));
  ASSERT_TRUE(vc);
  auto visit = std::find_if(reports.begin(), reports.end(), [](const BDIUtilities::Report& r) {
    return r.name == "MEvent" && r.params["id"] == ns::Value("hangqing_visit");
  });
  ASSERT_NE(visit, reports.end());
  EXPECT_EQ(visit->params["params"]["name"], ns::Value("邯郸钢铁"));  // the list's entry
  EXPECT_EQ(visit->params["params"]["iid"], ns::Value("600001"));
  EXPECT_TRUE(visit->params["params"].dictionary().contains("market_id"));
  auto pageReport = [&](int64_t type) {
    for (size_t k = 0; k < reports.size(); ++k) {
      const auto& r = reports[k];
      if (r.kind == BDIUtilities::Report::Kind::PageAppear && r.params == ns::Value(type) && !r.name.empty() &&
          r.name == shownNames[k])
        return true;
    }
    return false;
  };
  EXPECT_TRUE(pageReport(0));

  auto page = vc->currentPage();
  ASSERT_TRUE(page);
  auto turn = [](int64_t o) {
    ns::NotificationCenter::defaultCenter().postNotificationName(KVXUserStockDetailViewController::kDeviceOrientationDidChange,
                                                                 ns::Value(o));
  };
  turn(3);
  screen.driver.settle();
  EXPECT_TRUE(page->bIsHoriViewShow());
  png("detail_turned_landscape");
  turn(1);
  screen.driver.advance(1);
  EXPECT_FALSE(page->bIsHoriViewShow());
  ns::NotificationCenter::defaultCenter().postNotificationName(ui::ApplicationDidEnterBackgroundNotification);
  turn(3);
  screen.driver.settle();
  EXPECT_FALSE(page->bIsHoriViewShow());

  // Left by its back: gone, reported with the name.
  reports.clear();
  shownNames.clear();
  quoteNav->popViewControllerAnimated(false);
  screen.driver.advance(1);
  EXPECT_TRUE(pageReport(1));
  functions->setBUserOrientation(turned);
  bdi.setAgent({});
  bdi.setOpenBDI(wasOpen);
}

// An opening asks once for each page's minutes (the shown one's view loads and appears in
// one go); a return to the screen from one pushed over it asks again.
TEST_F(StockDetailScreenTest, AnOpeningAsksOnceForEachPageAndAReturnAsksAgain) {
  ns::Array rows{listRow("600000", 0x1101, "A"), listRow("600001", 0x1101, "B"), listRow("600036", 0x1101, "C")};
  const size_t before = sim.requests().size();
  auto minutesFor = [&](const std::string& code) {
    const auto all = sim.requests();
    return std::count_if(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(),
                         [&](const kvxsim::Request& r) { return r.action == 20109 && r.field("StockCode") == code; });
  };
  auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(rows));
  ASSERT_TRUE(vc);
  ASSERT_TRUE(until([&] { return !vc->currentPage()->pTrendView->ayTrendValues.empty(); }));
  EXPECT_EQ(minutesFor("600001"), 1);
  EXPECT_EQ(minutesFor("600000"), 1);
  EXPECT_EQ(minutesFor("600036"), 1);
  quoteNav->pushViewController(std::make_shared<KVXUIBaseViewController>(), false);
  screen.driver.settle();
  quoteNav->popViewControllerAnimated(false);
  screen.driver.settle();
  ASSERT_EQ(quoteNav->topViewController(), vc);
  EXPECT_TRUE(until([&] { return minutesFor("600001") >= 2; }));
}

TEST_F(StockDetailScreenTest, LegendLines) {
  auto lines = [](const std::string& t) { return ns::componentsSeparatedByString(t, "\r\n"); };
  EXPECT_EQ(lines(KVXUserStockDetailViewController::legendText(false)).size(), 13u);
  auto with = lines(KVXUserStockDetailViewController::legendText(true));
  ASSERT_EQ(with.size(), 14u);
  EXPECT_EQ(with.front(), "融:  融资融券标的股票");
  EXPECT_EQ(with.back(), "Q:  此品种为面向合格投资者的公司债券");
}

}  // namespace

namespace {

// A sideways drag on a chart is the chart's: its touches keep coming (the K-line's cursor
// index follows the finger) and the security stays; the same drag on the header pages.
TEST_F(StockDetailScreenTest, ASidewaysDragOnAChartStaysWithItAndOnTheHeaderPages) {
  ns::Array rows{listRow("600000", 0x1101, "A"), listRow("600001", 0x1101, "B"), listRow("600036", 0x1101, "C")};
  auto vc = open(detailtest::detailStock("600001", 0x1101, "B"), ns::Value(rows));
  ASSERT_TRUE(vc);
  auto panel = vc->currentPage()->pTimeTechView;
  ASSERT_TRUE(panel);
  ASSERT_TRUE(until([&] { return !panel->pTrend->ayTrendValues.empty(); }));
  cg::Point minute = ui::TestDriver::screenCenter(panel->pHoriTrend.get());
  screen.driver.drag(minute, {minute.x - 150, minute.y + 4}, 0.3, 12);
  screen.driver.advance(1);
  EXPECT_EQ(code(vc->currentStock()), "600001");
  panel->setSegment(panel->bFiveDays ? 2 : 1);
  ASSERT_TRUE(panel->pTech);
  ASSERT_TRUE(until([&] { return !panel->pTech->ayTechValue.empty(); }));
  screen.driver.renderScreen();
  const cg::Rect pane = panel->pTech->TechObjPKLine->getDrawRect();
  const cg::Point c = panel->pTech->convertPointToView({pane.midX(), pane.midY()}, nullptr);
  auto t = screen.driver.touchDown({c.x - 100, c.y});
  for (int i = 1; i <= 10; ++i) {
    screen.driver.advance(0.03);
    screen.driver.touchMove(t, {c.x - 100 + 20 * i, c.y + 0.5 * i});
  }
  EXPECT_TRUE(panel->pTech->bMoved);  // the chart has the moves, nobody cancelled them
  screen.driver.touchUp(t);
  screen.driver.advance(1);
  EXPECT_EQ(code(vc->currentStock()), "600001");
  cg::Point h = ui::TestDriver::screenCenter(vc->currentPage()->pHeaderView.get());
  screen.driver.drag({h.x + 120, h.y}, {h.x - 120, h.y + 5}, 0.3, 12);
  screen.driver.advance(1);
  EXPECT_EQ(code(vc->currentStock()), "600036");
}

}  // namespace
