// The past-day chart and the history-trend screen: made by name as the router does, against
// the simulator's past days, with a K-line stand-in as the opener, the values, the day
// stepping, the swipes and the long-press cursor, and a PNG of the screen.
#include "kvxUIHisTrendViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "KVXPriceData.h"
#include "KVXStockDetailTittleVeiw.h"
#include "SimTrend.h"
#include "foundation/AppHome.h"
#include "kvxQuoteFormat.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxTrendTestSupport_test.h"

using namespace qvtest;
using trendtest::Head;
using trendtest::headText;
using trendtest::reply;

namespace {

// The opening K-line view: its dates, where its cursor bar is, what it was told.
struct HisTrendKLineStandIn : ns::Object {
  std::string className() const override { return "kvxHisTrendTestKLine"; }
  std::vector<std::string> dates{"20170316", "20170317", "20170320", "20170321", "20170322"};
  int64_t at = 2;
  std::vector<bool> stops;
  std::vector<int64_t> asked;
};

class HisTrendTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    kvxRegisterClass("kvxHisTrendTestKLine", "", [] { return std::make_shared<HisTrendKLineStandIn>(); });
    kvxRegisterSelector("kvxHisTrendTestKLine", "kvxStopRequest:", [](ns::Object& self, const ns::Array& a) {
      static_cast<HisTrendKLineStandIn&>(self).stops.push_back(a.at(0).boolValue());
      return ns::Value();
    });
    kvxRegisterSelector("kvxHisTrendTestKLine", "GetHisDate:direction:", [](ns::Object& self, const ns::Array& a) {
      auto& k = static_cast<HisTrendKLineStandIn&>(self);
      int64_t d = a.at(1).integerValue();
      k.asked.push_back(d);
      if (a.at(0).object().get() != &self) return ns::Value("");
      if (d == 0) k.at = std::max<int64_t>(0, k.at - 1);
      if (d == 1) k.at = std::min<int64_t>(static_cast<int64_t>(k.dates.size()) - 1, k.at + 1);
      return ns::Value(k.dates[static_cast<size_t>(k.at)]);
    });
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*screen.window, nav);
  }
  void TearDown() override {
    nav.reset();
    until([] { return kvxTrendView::pendingCacheWork() == 0; });
    SimTest::TearDown();
  }
  // The router's road: made by name, told by name, pushed, then the day.
  std::shared_ptr<kvxUIHisTrendViewController> open(const std::string& date, const kvxStockInfoPtr& s) {
    auto vc = kvxCreateObjectAs<kvxUIHisTrendViewController>("kvxUIHisTrendViewController");
    EXPECT_TRUE(vc);
    kvxperformSelector(vc, "setNMsgType:", ns::Value(int64_t{3400}));
    kvxperformSelector(vc, "setKvxdelegate:", ns::Value(std::static_pointer_cast<ns::Object>(kline)));
    kvxperformSelector(vc, "setNsHisDate:", ns::Value(date));
    nav->pushViewController(vc, false);
    screen.driver.settle();
    kvxperformSelector(vc, "setRequestDate:pStock_:", ns::Value(date), ns::Value(std::static_pointer_cast<ns::Object>(s)));
    return vc;
  }
  static std::string textOf(const std::shared_ptr<ui::Label>& l) { return l ? l->text() : ""; }
  static bool sameColour(const cg::Color& a, const cg::Color& b) {
    return std::fabs(a.r - b.r) < 0.01 && std::fabs(a.g - b.g) < 0.01 && std::fabs(a.b - b.b) < 0.01;
  }
  kvxRegistryScope registry;
  kvxsim::Trend trend{sim, market};
  std::shared_ptr<HisTrendKLineStandIn> kline = std::make_shared<HisTrendKLineStandIn>();
  std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace

TEST_F(HisTrendTest, APastDayIsAskedOnceAndShownWithItsValues) {
  auto vc = open("20170320", stock("600001", 0x1101));
  ASSERT_TRUE(vc->pHisTrendView);
  auto chart = vc->pHisTrendView;
  ASSERT_TRUE(until([&] { return chart->ayTrendValues.size() == 241; }));
  auto reqs = sim.requests(20109);
  ASSERT_GE(reqs.size(), 1u);
  const auto& r = reqs.back();
  EXPECT_EQ(r.fields.get("BeginDate").text(), "20170320");
  EXPECT_EQ(r.fields.get("StockCode").text(), "600001");
  EXPECT_EQ(r.fields.get("StartPos").text(), "0");
  EXPECT_FALSE(r.fields.contains("level"));
  EXPECT_FALSE(r.fields.contains("EndDate"));
  EXPECT_EQ(kvxNewReqno::reqnoWithString(r.reqno)->getReqdefOne(), 0);
  EXPECT_TRUE(chart->bHisDate);

  // The values from the head and the last minute, coloured against the previous close.
  auto want = trend.dayMinutes(*market.find("600001"), 20170320);
  ASSERT_EQ(want.size(), 241u);
  const TNewTrendHead& head = *chart->GetNewTrendHead();
  EXPECT_EQ(textOf(vc->lbValueNewPrice), kvxFormatPrice(want.back().price, head.cDecimals, 1000));
  EXPECT_EQ(textOf(vc->lbValueMax), kvxFormatPrice(head.lMaxPrice, head.cDecimals, 1000));
  EXPECT_EQ(textOf(vc->lbValueMin), kvxFormatPrice(head.lMinPrice, head.cDecimals, 1000));
  EXPECT_EQ(textOf(vc->lbValueOpen), kvxFormatPrice(head.lOpenPrice, head.cDecimals, 1000));
  int64_t change = want.back().price - head.lPreClosePrice;
  char pct[32];
  std::snprintf(pct, sizeof pct, "%.2f%%", static_cast<double>(change) * 100 / head.lPreClosePrice);
  EXPECT_EQ(textOf(vc->lbValueRange), pct);
  cg::Color dir = change > 0 ? kvxThemeHQUpColor() : change < 0 ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
  EXPECT_TRUE(sameColour(vc->lbValueNewPrice->textColor(), dir));
  EXPECT_TRUE(sameColour(vc->lbValueRatio->textColor(), dir));
  EXPECT_EQ(textOf(vc->lbDate), "2017-03-20  星期一");
  for (const char* t : {"最新", "最高", "涨幅", "开盘", "最低", "涨跌", "上一日", "下一日"})
    EXPECT_TRUE(screen.driver.findByText(t)) << t;
  EXPECT_EQ(vc->titleView->lbState->text(), "600001");

  // Never refreshed, never cached.
  size_t before = sim.requests(20109).size();
  chart->OnRequestData(0, 0);
  screen.driver.settle();
  EXPECT_EQ(sim.requests(20109).size(), before);
  ASSERT_TRUE(until([] { return kvxTrendView::pendingCacheWork() == 0; }));
  EXPECT_FALSE(std::filesystem::exists(ns::homeDirectory() + "/Library/Documents/Trend/600001_4353.data"));
  writePng(screen.driver, "his_trend_screen");
}

TEST_F(HisTrendTest, ButtonsAndSwipesStepThroughTheOpenerAndItRefreshesWhenTheScreenGoes) {
  auto vc = open("20170320", stock("600001", 0x1101));
  auto chart = vc->pHisTrendView;
  ASSERT_TRUE(until([&] { return chart->ayTrendValues.size() == 241; }));
  screen.driver.tap(vc->btnPreDay.get());
  EXPECT_EQ(kline->stops, std::vector<bool>{false});
  EXPECT_EQ(kline->asked, std::vector<int64_t>{0});
  EXPECT_EQ(vc->nsHisDate, "20170317");
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 20109));
  EXPECT_EQ(sim.requests(20109).back().fields.get("BeginDate").text(), "20170317");
  ASSERT_TRUE(until([&] { return textOf(vc->lbDate) == "2017-03-17  星期五"; }));

  // A left swipe is the next day; with the cursor shown a swipe does nothing.
  screen.clock.advance(std::chrono::seconds(1));
  screen.driver.swipe(chart.get(), ui::TestDriver::Direction::Left);
  EXPECT_EQ(kline->asked.back(), 1);
  EXPECT_EQ(vc->nsHisDate, "20170320");
  EXPECT_FALSE(chart->bTrendDrawCursor);
  chart->bTrendDrawCursor = true;  // a cursor shown (by a tap or a long press)
  size_t asked = kline->asked.size();
  screen.clock.advance(std::chrono::seconds(1));
  screen.driver.swipe(chart.get(), ui::TestDriver::Direction::Right);
  EXPECT_EQ(kline->asked.size(), asked);
  // The finger lifted, the cursor gone: the same swipe asks for the previous day.
  chart->bTrendDrawCursor = false;
  screen.clock.advance(std::chrono::seconds(1));
  screen.driver.swipe(chart.get(), ui::TestDriver::Direction::Right);
  EXPECT_EQ(kline->asked.size(), asked + 1);
  EXPECT_EQ(kline->asked.back(), 0);

  // At the first bar the opener stays and the same day is asked again.
  kline->at = 0;
  size_t reqs = sim.requests(20109).size();
  vc->OnPreDayBtn();
  EXPECT_EQ(vc->nsHisDate, "20170316");
  ASSERT_TRUE(sim.waitForRequests(reqs + 1, 10s, 20109));
  vc->OnToolbarMenuClick(6809);
  EXPECT_EQ(vc->nsHisDate, "20170316");
  ASSERT_TRUE(sim.waitForRequests(reqs + 2, 10s, 20109));
  vc->OnToolbarMenuClick(6810);
  EXPECT_EQ(vc->nsHisDate, "20170317");

  // The screen goes: the K-line view refreshes again.
  nav->popViewControllerAnimated(false);
  screen.driver.settle();
  vc.reset();
  chart.reset();
  EXPECT_EQ(kline->stops.back(), true);
}

TEST_F(HisTrendTest, WithoutAnOpenerTheButtonsDoNothing) {
  kline = nullptr;
  auto vc = open("20170320", stock("600001", 0x1101));
  ASSERT_TRUE(until([&] { return vc->pHisTrendView->ayTrendValues.size() == 241; }));
  vc->OnPreDayBtn();
  EXPECT_EQ(vc->nsHisDate, "20170320");
  // A security without a code sends nothing.
  auto none = kvxHqBaseView::create<kvxHisTrendView>(cg::Rect(0, 0, 300, 200));
  none->onSetViewRequest(true);
  none->setStockInfo(stock("", 0x1101), false);
  size_t before = sim.requests(20109).size();
  none->onRequestHisData("20170320", false);
  screen.driver.settle();
  EXPECT_EQ(sim.requests(20109).size(), before);
}

TEST_F(HisTrendTest, ValuesOfDaysWithoutMinutesOrPreviousCloseAndOfAnotherSecurity) {
  auto vc = open("20170320", stock("600001", 0x1101));
  auto chart = vc->pHisTrendView;
  ASSERT_TRUE(until([&] { return chart->ayTrendValues.size() == 241; }));
  const TNewPriceData record = chart->PriceData;  // the day's price record (the security's code)
  auto answerWith = [&](Head h, int n, const std::string& code) {
    h.code = code;
    h.fresh = 1;
    std::vector<std::array<int32_t, 3>> recs;
    for (int i = 0; i < n; ++i) recs.push_back({250, 200, 10});
    ns::Dictionary f{{"NewMarketNo", "4353"}, {"ErrorNo", std::to_string(n)}, {"StartPos", "0"}, {"MaxCount", "241"},
                     {"BinData", headText(h)}};
    if (n) f.set("Grid", trendtest::grid(recs));
    chart->onClearData();
    chart->PriceData = record;
    chart->OnCommNotify(reply(*chart, f, 0), 0);
  };
  Head zero;
  zero.prevClose = 0;
  answerWith(zero, 3, "600001");
  EXPECT_EQ(textOf(vc->lbValueRange), "--");
  EXPECT_TRUE(sameColour(vc->lbValueRange->textColor(), kvxThemeHQBalanceColor()));
  answerWith(Head{}, 0, "600001");
  EXPECT_EQ(textOf(vc->lbValueNewPrice), "--");
  EXPECT_EQ(textOf(vc->lbValueRatio), "--");
  EXPECT_EQ(textOf(vc->lbValueRange), "0.00%");
  EXPECT_EQ(textOf(vc->lbValueMax), "10.10");
  EXPECT_EQ(textOf(vc->lbValueOpen), "10.00");

  // The price record of another security leaves the values.
  vc->lbValueMax->setText("kept");
  KVXPriceData::resetForTests();
  std::memset(&chart->PriceData, 0, sizeof chart->PriceData);
  std::memcpy(chart->PriceData.szCode, "000001", 6);
  vc->UpdateData(*chart);
  EXPECT_EQ(textOf(vc->lbValueMax), "kept");
}

TEST_F(HisTrendTest, TheLongPressCursorFillsTheValuesUntilTheFingerLifts) {
  auto vc = open("20170320", stock("600001", 0x1101));
  auto chart = vc->pHisTrendView;
  ASSERT_TRUE(until([&] { return chart->ayTrendValues.size() == 241; }));
  std::string dayPrice = textOf(vc->lbValueNewPrice);
  cg::Point inside = chart->convertPointToView(cg::Point(chart->bounds().size.width * 0.2, 40), nullptr);
  auto t = screen.driver.touchDown(inside);
  screen.driver.advance(0.6);
  EXPECT_TRUE(chart->bTrendDrawCursor);
  screen.driver.settle();
  auto bmp = drawRecorded(*chart);  // the cursor values go to the screen while drawing
  int64_t idx = chart->TrendCurIndex;
  ASSERT_GE(idx, 0);
  EXPECT_EQ(textOf(vc->lbValueNewPrice), chart->getValueString(static_cast<int64_t>(chart->ayTrendValues[static_cast<size_t>(idx)]->ulClosePrice)));
  writePng(screen.driver, "his_trend_screen_cursor");
  screen.driver.touchUp(t);
  screen.driver.settle();
  EXPECT_FALSE(chart->bTrendDrawCursor);
  EXPECT_EQ(textOf(vc->lbValueNewPrice), dayPrice);
  EXPECT_TRUE(chart->swipeLeftTap->isEnabled());
}
