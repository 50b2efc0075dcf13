// The landscape one-day history chart against the simulator's past days: the day asked with
// "BeginDate", the header's summary, stepping through the opener's bars (the same day again
// at the ends), the opener's refresh stopped and resumed, a new frame asking again, the
// long-press cursor driving the header, and a PNG.
#include "kvxHoriHisTrendView.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "KVXPriceData.h"
#include "SimTrend.h"
#include "kvxQuoteFormat.h"
#include "kvxSelector.h"
#include "kvxTrendTestSupport_test.h"
#include "kvx_test_png.h"

using namespace qvtest;

namespace {

// The landscape K-line screen as opener: its bar dates, its cursor bar, what it was told.
struct HoriHisOpener : ns::Object, kvxHqBaseViewDelegate {
  // The key under which SetUp registers the three selectors; with another name the view's calls
  // would not reach them.
  std::string className() const override { return "kvxHoriHisTestOpener"; }
  std::vector<std::string> dates{"20170316", "20170317", "20170320", "20170321"};
  // Index into dates, so the opener starts on 20170320 with two bars before it and one after.
  int64_t at = 2;
  // The argument of each kvxStopRequest: call, in order.
  std::vector<bool> stops;
  int closes = 0;
};

// Runs the view against the simulator, with an opener that answers by selector as the K-line
// screen would.
class HoriHisTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    kvxRegisterSelector("kvxHoriHisTestOpener", "kvxStopRequest:", [](ns::Object& self, const ns::Array& a) {
      static_cast<HoriHisOpener&>(self).stops.push_back(a.at(0).boolValue());
      return ns::Value();
    });
    // Argument 0 is the opener itself and argument 1 the direction. The index is clamped: at 3,
    // direction 1 gives min(3, 4) = 3 and so 20170321 once more.
    kvxRegisterSelector("kvxHoriHisTestOpener", "GetHisDate:direction:", [](ns::Object& self, const ns::Array& a) {
      auto& k = static_cast<HoriHisOpener&>(self);
      const int64_t d = a.at(1).integerValue();
      if (d == 0) k.at = std::max<int64_t>(0, k.at - 1);
      if (d == 1) k.at = std::min<int64_t>(static_cast<int64_t>(k.dates.size()) - 1, k.at + 1);
      return ns::Value(k.dates[static_cast<size_t>(k.at)]);
    });
    kvxRegisterSelector("kvxHoriHisTestOpener", "kvxTimeTechTitleView:OnCloser:", [](ns::Object& self, const ns::Array&) {
      ++static_cast<HoriHisOpener&>(self).closes;
      return ns::Value();
    });
  }
  // The view goes first, while the opener that its destructor calls is still there. Cache work
  // still pending is then waited for before the base fixture is taken down.
  void TearDown() override {
    if (his) his->removeFromSuperview();
    his.reset();
    until([] { return kvxTrendView::pendingCacheWork() == 0; });
    SimTest::TearDown();
  }
  // The frame is set before the date, so the first layout runs with an empty date and
  // setRequestDate then asks for the real one. Checks therefore look at the last date asked, not
  // at the number of requests.
  void open(const std::string& date) {
    screen.window->setFrame(cg::Rect(0, 0, 667, 375));  // the landscape screen
    his = kvxHqBaseView::create<kvxHoriHisTrendView>();
    his->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(opener));
    screen.window->addSubview(his);
    his->setFrame(cg::Rect(0, 0, 667, 375));
    his->setRequestDate(date, stock("600001", 0x1101));
  }
  std::vector<std::string> askedDates() {
    std::vector<std::string> out;
    for (const auto& r : sim.requests(20109)) out.push_back(r.fields.get("BeginDate").text());
    return out;
  }
  // Waits for both the request and its answer: 241 values is the full simulated day, as the first
  // test asserts.
  bool dayShown(const std::string& date) {
    return until([&] { return !askedDates().empty() && askedDates().back() == date && his->pHisTrendView->ayTrendValues.size() == 241; });
  }
  kvxRegistryScope registry;
  kvxsim::Trend trend{sim, market};
  std::shared_ptr<HoriHisOpener> opener = std::make_shared<HoriHisOpener>();
  std::shared_ptr<kvxHoriHisTrendView> his;
};

}  // namespace

TEST_F(HoriHisTest, ThePastDayIsAskedAndSummedUpInTheHeader) {
  open("20170320");
  ASSERT_TRUE(dayShown("20170320"));
  auto chart = his->pHisTrendView;
  const TNewTrendHead& head = *chart->GetNewTrendHead();
  auto want = trend.dayMinutes(*market.find("600001"), 20170320);
  ASSERT_EQ(want.size(), 241u);
  // The header is waited for separately from the chart's values. Its price is that of the day's
  // last minute, hence want.back().
  ASSERT_TRUE(until([&] { return his->titleView->lbNewPrice->text() == kvxFormatPrice(want.back().price, head.cDecimals, 1000); }));
  EXPECT_EQ(his->titleView->lbMaxValue->text(), kvxFormatPrice(head.lMaxPrice, head.cDecimals, 1000));
  EXPECT_EQ(his->titleView->lbCode->text(), "600001");
  EXPECT_EQ(his->titleView->lbTime->text(), kvxTrendView::getWeekDayByDate("20170320"));
  EXPECT_EQ(his->titleView->lbAvgValue->text(), "15:00");
  EXPECT_TRUE(screen.driver.findByText("上一日"));
  EXPECT_TRUE(screen.driver.findByText("下一日"));
  screen.driver.settle();
  if (auto pngFile = kvx::testing::pngPath("hori_his_trend")) his->renderToBitmap(1)->writePNG(*pngFile);
  // The header's arrows ask the history view, which does not answer: nothing changes.
  const size_t asked = askedDates().size();
  screen.driver.tap(his->titleView->btnRight.get());
  screen.driver.settle();
  EXPECT_EQ(askedDates().size(), asked);
  // The close button reaches the opener.
  screen.driver.tap(his->titleView->btnClose.get());
  // The tap went from the header to the history view and from there, by selector, to the opener.
  EXPECT_EQ(opener->closes, 1);
}

TEST_F(HoriHisTest, StepsThroughTheOpenersBarsAndRepeatsTheDayAtTheEnds) {
  open("20170320");
  ASSERT_TRUE(dayShown("20170320"));
  // The raw button pointers stay valid through all steps, since a layout creates each button only
  // once.
  const struct {
    ui::Button* button;
    const char* date;
  } steps[] = {{his->btnNextDay.get(), "20170321"}, {his->btnNextDay.get(), "20170321"},
               {his->btnPreDay.get(), "20170320"},  {his->btnPreDay.get(), "20170317"},
               {his->btnPreDay.get(), "20170316"},  {his->btnPreDay.get(), "20170316"}};
  for (const auto& s : steps) {
    // The count is needed at the ends, where the same date is asked twice: comparing the last date
    // alone would pass before the second request was made.
    const size_t before = askedDates().size();
    screen.driver.tap(s.button);
    ASSERT_TRUE(until([&] { return askedDates().size() > before; })) << s.date;
    EXPECT_EQ(askedDates().back(), s.date);
    EXPECT_EQ(his->nsHisDate, s.date);
  }
  // One false per tap, and no true as long as the view lives.
  EXPECT_EQ(opener->stops, std::vector<bool>(6, false));
  // A toolbar tag steps too; another does nothing.
  his->OnToolbarMenuClick(6810);
  // The opener stood at index 0 after the last tap, so one step forward gives 20170317.
  EXPECT_EQ(his->nsHisDate, "20170317");
  his->OnToolbarMenuClick(7000);
  EXPECT_EQ(his->nsHisDate, "20170317");
  // Going away resumes the opener's refresh.
  his->removeFromSuperview();
  // The resume call comes from the destructor, so the fixture's own reference has to go as well as
  // the window's.
  his.reset();
  ASSERT_FALSE(opener->stops.empty());
  EXPECT_TRUE(opener->stops.back());
}

TEST_F(HoriHisTest, ANewFrameAsksTheShownDayAgain) {
  open("20170317");
  ASSERT_TRUE(dayShown("20170317"));
  const size_t before = askedDates().size();
  his->setFrame(cg::Rect(0, 0, 736, 414));
  ASSERT_TRUE(until([&] { return askedDates().size() > before; }));
  EXPECT_EQ(askedDates().back(), "20170317");
  EXPECT_EQ(his->nsHisDate, "20170317");
  // The layout insets the header by 4 on each side.
  EXPECT_DOUBLE_EQ(his->titleView->frame().size.width, 736 - 8);
}

TEST_F(HoriHisTest, TheLongPressDrivesTheCursorAndTheHeadersCursorMode) {
  open("20170320");
  ASSERT_TRUE(dayShown("20170320"));
  auto chart = his->pHisTrendView;
  ASSERT_TRUE(until([&] { return his->titleView->lbNewPrice->text() != ""; }));
  // Kept to check at the end that leaving cursor mode brings the summary back.
  const std::string dayPrice = his->titleView->lbNewPrice->text();
  // A cursor report while the chart draws no cursor is ignored.
  his->kvxHqView_SetCursorData(*chart, ns::Dictionary{{"Stock_NewPrice", ns::Value("1.00")}});
  EXPECT_FALSE(his->titleView->bShowCursorData);
  // Converted to window coordinates, in which the driver places its touches.
  cg::Point inside = chart->convertPointToView(cg::Point(chart->bounds().size.width * 0.2, 40), nullptr);
  auto t = screen.driver.touchDown(inside);
  // Longer than the 0.5 seconds the view's recogniser asks for.
  screen.driver.advance(0.6);
  EXPECT_TRUE(chart->bTrendDrawCursor);
  screen.driver.settle();
  drawRecorded(*chart);  // the cursor values are reported while drawing
  EXPECT_TRUE(his->titleView->bShowCursorData);
  const int64_t idx = chart->TrendCurIndex;
  ASSERT_GE(idx, 0);
  EXPECT_EQ(his->titleView->lbNewPrice->text(),
            chart->getValueString(static_cast<int64_t>(chart->ayTrendValues[static_cast<size_t>(idx)]->ulClosePrice)));
  // A report of another view leaves the header alone.
  auto other = kvxHqBaseView::create<kvxTrendView>();
  // The chart still draws its cursor here, so only the check of the sending view can reject this
  // report.
  his->kvxHqView_SetCursorData(*other, ns::Dictionary{{"Stock_NewPrice", ns::Value("1.00")}});
  EXPECT_NE(his->titleView->lbNewPrice->text(), "1.00");
  screen.driver.touchUp(t);
  screen.driver.settle();
  // Called directly, as the chart would call it; false has the same effect on the header as true.
  his->kvxHqView_ShowCursorTipsView(*chart, false);
  EXPECT_FALSE(his->titleView->bShowCursorData);
  EXPECT_EQ(his->titleView->lbNewPrice->text(), dayPrice);
}
