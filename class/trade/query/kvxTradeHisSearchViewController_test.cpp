// The history query screen: the period ranges with and without today, the page address,
// the picker's spans, the order check, the script on OK, swipes cycling the periods, the
// page title; a PNG of the range bar. Without a page: the past lists of the demo account,
// reached by taps on the trade home's query menu, by range, empty, and with the server gone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "KVXUIReportGridView.h"
#include "SimTradeAccounts.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxTradeBankTestSupport_test.h"
#include "kvxTradeHisSearchViewController.h"
#include "kvxTradeSearchView.h"
#include "kvxTradeTabListView.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUITradeWithDrawViewController.h"

namespace {

// 2026-03-10 12:00 China Standard Time.
constexpr double kHisNow = 1773115200;

TEST(TradeHistoryRanges, PeriodsAddressesAndDates) {
  using H = kvxTradeHisSearchViewController;
  EXPECT_EQ(H::StringWithNSDate(kHisNow, true), "2026-03-10");
  EXPECT_EQ(H::StringWithNSDate(kHisNow, false), "20260310");
  struct Case {
    int64_t index;
    bool today;
    const char *begin, *end;
  };
  const Case cases[] = {{0, false, "20260307", "20260309"}, {1, false, "20260303", "20260309"},
                        {2, false, "20260207", "20260309"}, {0, true, "20260308", "20260310"},
                        {1, true, "20260304", "20260310"},  {2, true, "20260208", "20260310"},
                        {7, false, "20260303", "20260309"}};
  for (const auto& c : cases) {
    auto [b, e] = H::PeriodRange(c.index, c.today, kHisNow);
    EXPECT_EQ(H::StringWithNSDate(b, false), c.begin) << c.index << c.today;
    EXPECT_EQ(H::StringWithNSDate(e, false), c.end) << c.index << c.today;
  }
  EXPECT_EQ(H::PageAddress("his/wt.html", "1", "2"), "his/wt.html?begindate=1&enddate=2");
  EXPECT_EQ(H::PageAddress("his/wt.html?a=b", "1", "2"), "his/wt.html?a=b&begindate=1&enddate=2");
}

class HisProbeWeb : public ui::View {
 public:
  std::string className() const override { return "kvxWebView"; }
  std::vector<std::string> urls, scripts;
};

struct TradeHistoryTest : tradetest::TradeFixture {
  void SetUp() override {
    TradeFixture::SetUp();
    kvxRegisterTradeHistoryScreen();
    kvxRegisterClass("kvxWebView", "UIView", [] { return std::make_shared<HisProbeWeb>(); });
    kvxRegisterSelector("kvxWebView", "setWebURL:", [](ns::Object& o, const ns::Array& a) {
      static_cast<HisProbeWeb&>(o).urls.push_back(a.empty() ? "" : a[0].stringValue());
      return ns::Value();
    });
    kvxRegisterSelector("kvxWebView", "kvxStringByEvaluatingJavaScriptFromString:", [](ns::Object& o, const ns::Array& a) {
      static_cast<HisProbeWeb&>(o).scripts.push_back(a.empty() ? "" : a[0].stringValue());
      return ns::Value("");
    });
  }
  void TearDown() override {
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    TradeFixture::TearDown();
  }
  std::shared_ptr<kvxTradeHisSearchViewController> open(const ns::Dictionary& option) {
    auto vc = std::make_shared<kvxTradeHisSearchViewController>();
    vc->now = [] { return kHisNow; };
    vc->setNMsgType(12383);
    vc->strURL = "his/cj.html";
    vc->setDictOption(option);
    nav->pushViewController(vc, false);
    screen.driver.settle();
    return vc;
  }
  HisProbeWeb& web(kvxTradeHisSearchViewController& vc) { return static_cast<HisProbeWeb&>(*vc.pWebView); }
  static bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
};

TEST_F(TradeHistoryTest, TheWeekEndsYesterdayOrTodayAndPeriodsReload) {
  auto vc = open({});
  ASSERT_EQ(web(*vc).urls.size(), 1u);
  EXPECT_TRUE(endsWith(web(*vc).urls[0], "his/cj.html?begindate=20260303&enddate=20260309")) << web(*vc).urls[0];
  EXPECT_EQ(vc->pBtnBeginDate->currentTitle(), "2026-03-03");
  screen.driver.settle();
  png("trade_history_bar");
  // 一月: 31 days back, reloaded.
  vc->kvxTagView_OnButtonClick(*vc->kvxTagView, nullptr, 2);
  ASSERT_EQ(web(*vc).urls.size(), 2u);
  EXPECT_TRUE(endsWith(web(*vc).urls[1], "?begindate=20260207&enddate=20260309"));
  // Swipes cycle: left after the month is three days; right before three days is the month.
  vc->kvxOnSwipe(1);
  EXPECT_EQ(vc->nCurrentTagIndex, 0);
  vc->kvxOnSwipe(2);
  EXPECT_EQ(vc->nCurrentTagIndex, 2);
  EXPECT_TRUE(endsWith(web(*vc).urls.back(), "?begindate=20260207&enddate=20260309"));

  auto withToday = open(ns::Dictionary{{"includetoday", "1"}, {"title", "历史成交查询"}});
  EXPECT_TRUE(endsWith(web(*withToday).urls[0], "?begindate=20260304&enddate=20260310"));
  EXPECT_EQ(withToday->kvxTitleView()->nsTitle(), "历史成交查询");
  withToday->kvxWebView_withTitle("成交");
  EXPECT_EQ(withToday->kvxTitleView()->nsTitle(), "成交");
  withToday->kvxWebView_withTitle("");
  EXPECT_EQ(withToday->kvxTitleView()->nsTitle(), "成交");
}

// Each date is the user's: picking one never moves the other, a day after the latest one
// offered is that day, and a begin after the end is refused on 确定 with the dates kept.
TEST_F(TradeHistoryTest, PickedDatesAreTheUsersAndOkAsksThePage) {
  auto vc = open({});
  size_t loads = web(*vc).urls.size();
  ASSERT_EQ(vc->pBtnEndDate->currentTitle(), "2026-03-09");
  vc->OnBeginDate();
  EXPECT_FALSE(vc->pAlphaView->isHidden());
  auto selected = [&] {
    std::vector<bool> on;
    for (auto& b : vc->kvxTagView->ayButton) on.push_back(b->isSelected());
    return on;
  };
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));  // 一周
  vc->shouldDatePickerChanged(kHisNow - 40 * 86400);               // a free range of forty days
  EXPECT_EQ(vc->pBtnBeginDate->currentTitle(), "2026-01-29");
  EXPECT_EQ(vc->pBtnEndDate->currentTitle(), "2026-03-09");
  // No period names that range: the bar marks none, and a new layout keeps the dates.
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(vc->nCurrentTagIndex, -1);
  EXPECT_TRUE(vc->kvxTagView->selectedSegmentLayer->isHidden());
  vc->LoadLayoutView();
  EXPECT_EQ(vc->pBtnBeginDate->currentTitle(), "2026-01-29");
  // Back to the week's first day: 一周 again.
  vc->shouldDatePickerChanged(kHisNow - 7 * 86400);
  EXPECT_EQ(vc->pBtnBeginDate->currentTitle(), "2026-03-03");
  EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(vc->kvxTagView->selectedSegmentLayer->isHidden());
  vc->shouldDatePickerChanged(kHisNow - 40 * 86400);
  vc->OnEndDate();
  vc->shouldDatePickerChanged(kHisNow - 20 * 86400);
  EXPECT_EQ(vc->pBtnBeginDate->currentTitle(), "2026-01-29");
  EXPECT_EQ(vc->pBtnEndDate->currentTitle(), "2026-02-18");
  vc->shouldDatePickerChanged(kHisNow + 5 * 86400);  // beyond yesterday: yesterday
  EXPECT_EQ(vc->pBtnEndDate->currentTitle(), "2026-03-09");
  EXPECT_EQ(web(*vc).urls.size(), loads);  // picking does not reload
  vc->OnSearch();
  EXPECT_TRUE(vc->pAlphaView->isHidden());
  ASSERT_EQ(web(*vc).scripts.size(), 1u);
  EXPECT_EQ(web(*vc).scripts[0], "refreshhistorydata('20260129','20260309')");
  // A begin after the end: the message, no script, and both dates stay as chosen.
  vc->OnBeginDate();
  vc->shouldDatePickerChanged(kHisNow - 86400);
  vc->OnEndDate();
  vc->shouldDatePickerChanged(kHisNow - 3 * 86400);
  EXPECT_EQ(vc->pBtnBeginDate->currentTitle(), "2026-03-09");
  EXPECT_EQ(vc->pBtnEndDate->currentTitle(), "2026-03-07");
  vc->OnSearch();
  EXPECT_EQ(lastBox(), "开始日期不能大于结束日期!\r\n请重新选择日期!");
  EXPECT_EQ(web(*vc).scripts.size(), 1u);
  EXPECT_EQ(vc->pBtnBeginDate->currentTitle(), "2026-03-09");
  EXPECT_EQ(vc->pBtnEndDate->currentTitle(), "2026-03-07");
  // The same day at both ends is a range.
  vc->OnEndDate();
  vc->shouldDatePickerChanged(kHisNow - 86400);
  vc->OnSearch();
  ASSERT_EQ(web(*vc).scripts.size(), 2u);
  EXPECT_EQ(web(*vc).scripts[1], "refreshhistorydata('20260309','20260309')");
}

struct TradeHistoryListTest : tradetest::TradeBankFixture {
  std::shared_ptr<kvxTradeTabListView> menu;
  void SetUp() override {
    TradeBankFixture::SetUp();
    shipForms({"kvxUITradeQueryListSetting"});
    kvxRegisterTradeQueryScreens();
    kvxRegisterTradeTabListView();
  }
  void TearDown() override {
    if (menu) menu->removeFromSuperview();
    menu.reset();
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    TradeBankFixture::TearDown();
  }
  // The trade home's query menu; a tapped entry goes through the router to its screen.
  std::shared_ptr<kvxTradeHisSearchViewController> tapMenu(const char* entry, int64_t msg) {
    menu = std::dynamic_pointer_cast<kvxTradeTabListView>(kvxCreateObject("kvxTradeTabListView"));
    if (!menu) return nullptr;
    menu->nMsgType = kvxTradeTabListView::kQueryMenu;
    screen.window->addSubview(menu);
    menu->setFrame(cg::Rect(0, 64, 375, 560));
    screen.driver.settle();
    routed.clear();
    ui::View* cell = screen.driver.findByText(entry, menu.get());
    if (!cell) return nullptr;
    screen.driver.tap(cell);
    screen.driver.settle();
    if (numbers() != std::vector<int64_t>{msg}) return nullptr;
    menu->removeFromSuperview();
    KVXUIBaseVCMsg::OnTradeMsg(msg, routed[0].w, routed[0].l);
    screen.driver.advance(1);  // the push slides in
    return std::dynamic_pointer_cast<kvxTradeHisSearchViewController>(nav->topViewController());
  }
  static size_t rows(const kvxTradeSearchView& l) {
    return l.pGridView ? l.pGridView->ayData().value_or(KVXGridRows{}).size() : 0;
  }
  static std::string cell(const kvxTradeSearchView& l, size_t row, size_t column) {
    return kvxTradeSearchView::CellText(l.pGridView->ayData()->at(row), static_cast<int64_t>(column));
  }
};

// 历史成交 by taps: the week shows the latest past buy, the month every holding's buy; a
// range long ago says there are no records; the server gone is told.
TEST_F(TradeHistoryListTest, PastTradesByRangeEmptyAndServerGone) {
  using namespace std::chrono_literals;
  loginOrdinary();
  auto vc = tapMenu("历史成交", 12383);
  ASSERT_TRUE(vc);
  ASSERT_TRUE(vc->pListView);
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "历史成交");
  auto& list = *vc->pListView;
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 115));
  ASSERT_TRUE(until([&] { return rows(list) == 1; }));
  EXPECT_EQ(cell(list, 0, 2), "600001");
  EXPECT_EQ(cell(list, 0, 3), "海岳银行");
  EXPECT_TRUE(vc->pEmptyLabel->isHidden());
  screen.driver.settle();
  png("trade_history_week");

  screen.driver.tap(vc->kvxTagView->ayButton.at(2).get());  // 一月
  screen.driver.advance(0.5);
  ASSERT_TRUE(until([&] { return rows(list) == 3; }));
  screen.driver.settle();
  png("trade_history_month");

  // A range of a year back, both dates picked: no trading then.
  const double yearBack = vc->pBeginDate - 365 * 86400.0;
  screen.driver.tap(vc->pBtnEndDate.get());
  vc->shouldDatePickerChanged(yearBack + 10 * 86400.0);
  screen.driver.tap(vc->pBtnBeginDate.get());
  vc->shouldDatePickerChanged(yearBack);
  screen.driver.tap(vc->pBtnSearch.get());
  ASSERT_TRUE(until([&] { return !vc->pEmptyLabel->isHidden(); }));
  EXPECT_EQ(sim.requests(115).back().field("BeginDate"),
            kvxTradeHisSearchViewController::StringWithNSDate(yearBack, false));
  EXPECT_EQ(sim.requests(115).back().field("EndDate"),
            kvxTradeHisSearchViewController::StringWithNSDate(yearBack + 10 * 86400.0, false));
  EXPECT_EQ(rows(list), 0u);
  EXPECT_EQ(vc->pEmptyLabel->text(), "查无记录!");
  screen.driver.settle();
  png("trade_history_empty");

  // The begin moved after the end: refused on 确定, nothing asked.
  const size_t asked = sim.requestCount(115);
  screen.driver.tap(vc->pBtnBeginDate.get());
  vc->shouldDatePickerChanged(yearBack + 20 * 86400.0);
  screen.driver.tap(vc->pBtnSearch.get());
  ASSERT_TRUE(until([&] { return lastBox() == "开始日期不能大于结束日期!\r\n请重新选择日期!"; }));
  screen.driver.advance(0.5);
  png("trade_history_begin_after_end");
  screen.driver.advance(1);
  EXPECT_EQ(sim.requestCount(115), asked);
  closeBoxes();

  size_t boxes = KVXUIMessageBox::shownBoxes().size();
  sim.stop();
  screen.driver.tap(vc->kvxTagView->ayButton.at(1).get());  // 一周 again
  ASSERT_TRUE(until([&] {
    secondOfTradeChannel();
    return KVXUIMessageBox::shownBoxes().size() > boxes;
  }, 60s));
  // The channel's words for a dropped link, or its time-out when the drop is noticed late.
  EXPECT_TRUE(lastBox() == "网络连接断开!" || lastBox() == "网络请求超时!") << lastBox();
  screen.driver.settle();
  png("trade_history_server_gone");
}

// The other past lists open from the same menu and show the account's records.
TEST_F(TradeHistoryListTest, PastOrdersFundFlowAndDeliveries) {
  using namespace std::chrono_literals;
  // The shipped titles: each screen is named as the menu entry that opened it.
  std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/kvxLocalizable.strings",
                             bundle.root() / "kvx.bundle/kvxLocalizable.strings",
                             std::filesystem::copy_options::overwrite_existing);
  kvxResetResourceCachesForTests();
  loginOrdinary();
  struct Case {
    const char* entry;
    int64_t msg, action;
    size_t monthRows;
    const char* png;
  } cases[] = {{"历史委托", 12385, 5018, 4, "trade_history_orders"},
               {"资金流水", 12382, 125, 3, "trade_history_fund_flow"},
               {"交割单", 12380, 121, 3, "trade_history_delivery"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    auto vc = tapMenu(c.entry, c.msg);
    ASSERT_TRUE(vc && vc->pListView);
    EXPECT_EQ(vc->kvxTitleView()->nsTitle(), c.entry);
    ASSERT_TRUE(sim.waitForRequests(1, 5s, c.action));
    screen.driver.tap(vc->kvxTagView->ayButton.at(2).get());  // 一月
    screen.driver.advance(0.5);
    ASSERT_TRUE(until([&] { return rows(*vc->pListView) == c.monthRows; }));
    EXPECT_TRUE(vc->pEmptyLabel->isHidden());
    screen.driver.settle();
    png(c.png);
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
  }
}

}  // namespace
