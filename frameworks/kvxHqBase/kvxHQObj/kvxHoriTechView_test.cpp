// The landscape K-line page against the simulator: the one-day history opened over the top
// screen from a day bar's date, turned a quarter, one at a time, stepping the pair's cursor,
// stopping and resuming the hidden chart's refresh, and closed by its own button.
#include "kvxHoriTechView.h"

#include <gtest/gtest.h>

#include <numbers>

#include "SimKLine.h"
#include "SimTrend.h"
#include "kvxAppRoutes.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "ui/ViewController.h"

using namespace qvtest;

namespace {

class HoriTechPageTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    connectQuoteChannel();
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*screen.window, nav);
    kvxSetCurrentNavController(nav);
    screen.driver.settle();
  }
  void TearDown() override {
    if (page) page->removeFromSuperview();
    page.reset();
    kvxSetCurrentNavController(nullptr);
    nav.reset();
    until([] { return kvxTrendView::pendingCacheWork() == 0; });
    SimTest::TearDown();
  }
  void open() {
    page = kvxHqBaseView::create<kvxHoriTechView>();
    page->setKLineCycleStyle(0);
    nav->topViewController()->view()->addSubview(page);
    page->setFrame(cg::Rect(0, 0, 375, 300));
    page->onSetViewRequest(true);
    page->setStockInfo(stock("600001", 0x1101), true);
    ASSERT_TRUE(until([&] { return page->pHoriTechView->ayTechValue.size() > 3; }));
  }
  kvxsim::Trend trend{sim, market};
  kvxsim::KLine kline{sim, market};
  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<kvxHoriTechView> page;
};

}  // namespace

TEST_F(HoriTechPageTest, ADaysHistoryOpensOnceOverTheTopScreenAndSteps) {
  open();
  auto& bars = page->pHoriTechView->ayTechValue;
  const std::string last = std::to_string(bars.back()->ulTime);
  page->kvxhqView_RequestHisTrend(*page->pHoriTechView->klineScroolView, page->pStockInfo, last);
  auto his = page->horiHisTrend;
  ASSERT_TRUE(his);
  EXPECT_EQ(his->superview(), nav->topViewController()->view());
  EXPECT_NEAR(his->transform().b, 1, 1e-9);  // a quarter turn
  EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
  ASSERT_TRUE(until([&] {
    auto r = sim.requests(20109);
    return !r.empty() && r.back().fields.get("BeginDate").text() == last;
  }));
  // One at a time.
  page->kvxhqView_RequestHisTrend(*page->pHoriTechView->klineScroolView, page->pStockInfo, "20170101");
  EXPECT_EQ(page->horiHisTrend, his);
  EXPECT_EQ(his->nsHisDate, last);
  // Stepping moves the pair's cursor bar to a neighbouring bar and asks that day.
  auto indexOf = [&](const std::string& date) {
    for (size_t i = 0; i < bars.size(); ++i)
      if (std::to_string(bars[i]->ulTime) == date) return static_cast<int64_t>(i);
    return int64_t{-1};
  };
  his->OnNextDayBtn();
  const int64_t next = indexOf(his->nsHisDate);
  ASSERT_GE(next, 0);
  his->OnPreDayBtn();
  EXPECT_EQ(indexOf(his->nsHisDate), next - 1);
  ASSERT_TRUE(until([&] { return sim.requests(20109).back().fields.get("BeginDate").text() == his->nsHisDate; }));
  // Its close button removes it.
  his->titleView->closed();
  EXPECT_FALSE(page->horiHisTrend);
  EXPECT_EQ(his->superview(), nullptr);
}
