// The history query screen: the period ranges with and without today, the page address,
// the picker's spans, the order check, the script on OK, swipes cycling the periods, the
// page title; a PNG of the range bar.
#include <gtest/gtest.h>

#include "KVXUIBaseTitleView.h"
#include "KVXUIMessageBox.h"
#include "kvxSelector.h"
#include "kvxTradeHisSearchViewController.h"
#include "kvxTradeTestSupport_test.h"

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

TEST_F(TradeHistoryTest, PickedDatesKeepTheSpanAndOkAsksThePage) {
  auto vc = open({});
  size_t loads = web(*vc).urls.size();
  // 1 March as the begin of the week: the end is 7 March.
  vc->OnBeginDate();
  EXPECT_FALSE(vc->pAlphaView->isHidden());
  vc->shouldDatePickerChanged(kHisNow - 9 * 86400);
  EXPECT_EQ(vc->pBtnEndDate->currentTitle(), "2026-03-07");
  // 8 March: 14 March lies after now, the end is now.
  vc->shouldDatePickerChanged(kHisNow - 2 * 86400);
  EXPECT_EQ(vc->pBtnEndDate->currentTitle(), "2026-03-10");
  EXPECT_EQ(web(*vc).urls.size(), loads);  // picking does not reload
  vc->OnSearch();
  EXPECT_TRUE(vc->pAlphaView->isHidden());
  ASSERT_EQ(web(*vc).scripts.size(), 1u);
  EXPECT_EQ(web(*vc).scripts[0], "refreshhistorydata('20260308','20260310')");
  // An end before the begin: the message, no script.
  vc->OnEndDate();
  vc->pBeginDate = kHisNow;
  vc->pEndDate = kHisNow - 86400;
  vc->OnSearch();
  EXPECT_EQ(lastBox(), "开始日期不能大于结束日期!\r\n请重新选择日期!");
  EXPECT_EQ(web(*vc).scripts.size(), 1u);
}

}  // namespace
