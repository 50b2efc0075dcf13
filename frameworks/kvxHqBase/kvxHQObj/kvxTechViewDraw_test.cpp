// The K-line chart view as a person meets it: day bars from the simulator drawn with MACD,
// the cross-hair with its tips, a fund and gap marks (PNGs to KVX_PNG_DIR when set); the
// indicator and cycle switching, the window, zoom and touches, the cursor data and the
// cost-price line.
#include <gtest/gtest.h>

#include <cmath>

#include "KVXCSystermConfig.h"
#include "SimKLine.h"
#include "foundation/NotificationCenter.h"
#include "kvxFuctionListObj.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxSelector.h"
#include "kvxTechTestSupport_test.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/Window.h"
#include "kvx_test_png.h"
#include "kvx_test_queues.h"

namespace {

using namespace std::chrono_literals;
using qvtest::stock;
using qvtest::until;

// Stands in for the host. Each callback only records what it was given, so tests read counters and
// lists instead of watching a real screen. A callback that returns std::nullopt counts as not
// answered, and for the indicator change the view then does the work itself.
struct TechViewOwner : ns::Object, kvxHqBaseViewDelegate, kvxTrendOwnerDelegate, kvxTechOwnerDelegate {
  std::string className() const override { return "TechViewOwner"; }
  std::vector<int64_t> indicators, clicks;
  std::vector<std::string> hisDates;
  int horizon = 0, tipsHidden = 0;
  std::optional<ns::Dictionary> cursor;
  bool answerIndicators = true;
  // With answerIndicators false the call is not even recorded, so the indicators list holds only
  // requests the owner accepted.
  std::optional<bool> kvxChangeZhiBiao(int64_t n) override {
    if (!answerIndicators) return std::nullopt;
    indicators.push_back(n);
    return true;
  }
  std::optional<bool> kvxHqView_clickAction(ui::View&, int64_t taps) override {
    clicks.push_back(taps);
    return true;
  }
  std::optional<bool> showHorizenView(ui::View&) override {
    ++horizon;
    return false;
  }
  // The flag is ignored: tipsHidden goes up whether it is true or false.
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View&, bool) override {
    ++tipsHidden;
    return true;
  }
  // Keeps its own copy, so a test can look at the dictionary after the draw that delivered it has
  // ended.
  std::optional<bool> kvxHqView_SetCursorData(ui::View&, const ns::Dictionary& d) override {
    cursor = d;
    return true;
  }
  std::optional<bool> kvxhqView_RequestHisTrend(ui::View&, const kvxStockInfoPtr&, const std::string& date) override {
    hisDates.push_back(date);
    return true;
  }
};

// Compares the three colour channels with a tolerance of 0.01, which absorbs rounding between the
// theme's value and the recorded one. Alpha is not compared, so a translucent fill matches its
// opaque colour.
bool techViewSame(const cg::Color& a, const cg::Color& b) {
  return std::fabs(a.r - b.r) < 0.01 && std::fabs(a.g - b.g) < 0.01 && std::fabs(a.b - b.b) < 0.01;
}

// Shared fixture. Tests take a view from live() when requests matter, or from local() when the
// bars must be known exactly, then draw it into a recording context and search the records by
// operation and colour.
class TechViewTest : public qvtest::SimTest {
 protected:
  // The base set-up has to run first. The configuration dictionary is then set again for each
  // test, so a switch such as kvxTechHollow set by one test does not reach the next.
  void SetUp() override {
    qvtest::SimTest::SetUp();
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxHQDataCache", ns::Value("0")}});
  }
  // The indicator is kept as text under this key. Call it before building a view that should start
  // with it; a view that already exists picks it up through the change notice.
  void storeIndicator(const std::string& n) {
    kvxUserSaveDataObj::getShareInstance()->setUserDataValue(n, "kvxTechLastZhiBiao");
  }
  // A chart fed by the simulator over loopback.
  std::shared_ptr<kvxTechView> live(const std::string& code = "600001", int32_t kind = 0x1101) {
    // The order matters: the channel is connected and the delegate and request flag are set before
    // setStockInfo, whose true argument starts the loading. The wait uses EXPECT because ASSERT
    // cannot be used in a function that returns a value, so a timeout still hands back a view with
    // too few bars.
    connectQuoteChannel();
    auto v = show<kvxTechView>(cg::Rect(0, 0, 375, 300));
    v->setKvxdelegate(owner);
    v->onSetViewRequest(true);
    v->setStockInfo(stock(code, kind), true);
    EXPECT_TRUE(until([&] { return v->ayTechValue.size() >= 60; }));
    return v;
  }
  // A chart with bars made here, no requests.
  std::shared_ptr<kvxTechView> local(kvxTechValues bars, int32_t kind = 0x1101, cg::Rect frame = cg::Rect(0, 0, 375, 300)) {
    // The stock is set with false so nothing is requested, and the bars are put in afterwards.
    // onCacluteTechArray then has to run before CalculateValue, because the bars were placed in
    // the array directly and not through the view's own loading.
    auto v = show<kvxTechView>(frame);
    v->setKvxdelegate(owner);
    v->setStockInfo(stock("600001", kind), false);
    v->ayTechValue = std::move(bars);
    v->onCacluteTechArray();
    v->CalculateValue();
    return v;
  }
  // Filters the records by drawing operation and by colour, keeping drawing order, so front() on
  // the result is the first such shape drawn.
  std::vector<cg::DrawRecord> of(const cg::Context& ctx, const std::string& op, const cg::Color& c) {
    std::vector<cg::DrawRecord> out;
    for (const auto& r : ctx.recordsOf(op))
      if (techViewSame(r.color, c)) out.push_back(r);
    return out;
  }
  static bool hasText(const cg::Context& ctx, const std::string& t) { return qvtest::recordedText(ctx, t) != nullptr; }
  static bool hasTextPrefix(const cg::Context& ctx, const std::string& t) {
    for (const auto& r : ctx.recordsOf("text"))
      if (r.text.rfind(t, 0) == 0) return true;
    return false;
  }
  void png(const std::string& name) {
    // Layout is brought up to date first so the picture shows the subviews in their current
    // places.
    screen.window->layoutIfNeeded();
    qvtest::writePng(screen.driver, name);
  }

  // One owner serves each view a test makes, so its counters add up across views within that test
  // and start from zero in the next.
  std::shared_ptr<TechViewOwner> owner = std::make_shared<TechViewOwner>();
  kvxsim::KLine kline{sim, market};
};

// --- pictures -----------------------------------------------------------------------------

TEST_F(TechViewTest, DayChartWithMACDAndItsCrossHair) {
  // Stored before the view is built, because a new view takes its first indicator from the saved
  // value.
  storeIndicator("1902");
  auto v = live();
  ASSERT_EQ(v->KLineZhibiao(), 1902);
  auto ctx = qvtest::drawRecorded(*v);
  EXPECT_FALSE(of(*ctx, "fill", kvxThemeHQKLineUpColor()).empty());
  EXPECT_FALSE(of(*ctx, "fill", kvxThemeHQKLineDownColor()).empty());
  std::vector<cg::Color> colours = kvxThemeHQParamColors();
  EXPECT_FALSE(of(*ctx, "stroke", colours[0]).empty());
  EXPECT_FALSE(of(*ctx, "stroke", colours[1]).empty());
  EXPECT_TRUE(hasText(*ctx, "MA5: "));
  EXPECT_TRUE(hasText(*ctx, "MACD(12,26,9): "));
  EXPECT_TRUE(hasText(*ctx, "DIF: "));
  // The axis label is formatted by the pane itself, so the test follows whatever range the
  // simulator's bars produce instead of fixing a number.
  EXPECT_TRUE(hasText(*ctx, v->TechObjPKLine->getValueString(v->TechObjPKLine->MaxValue)));
  const auto& bars = v->ayTechValue;
  EXPECT_TRUE(hasText(*ctx, v->TechObjMACD->getTimeString(bars[static_cast<size_t>(v->TechStartIndex)]->ulTime)));
  EXPECT_TRUE(hasText(*ctx, "MACD ▾ ") || v->btnZhiBiao->currentTitle() == "MACD ▾ ");
  // TechEndIndex is one past the last bar shown, so equality with the size means the newest bar is
  // on screen.
  EXPECT_EQ(v->TechEndIndex, static_cast<int64_t>(bars.size()));
  png("kline_day_macd");

  // Hollow rising bodies: the up colour outlines only.
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxTechHollow", ns::Value("1")}});
  ctx = qvtest::drawRecorded(*v);
  EXPECT_TRUE(of(*ctx, "fill", kvxThemeHQKLineUpColor()).size() < 3);  // MACD bars are strokes
  EXPECT_FALSE(of(*ctx, "fill", kvxThemeHQKLineDownColor()).empty());
  v->setNeedsDisplay();
  png("kline_day_macd_hollow");
  // Clearing the dictionary brings back filled bodies for the cross-hair pictures below.
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{});

  // A long press of a host shows the cross-hair in the right half: tips on the left.
  v->trendTouchMoved(cg::Point(300, 120), 1);
  ctx = qvtest::drawRecorded(*v);
  auto boxes = of(*ctx, "fill", kvxThemeHQTipBackColor());
  ASSERT_FALSE(boxes.empty());
  // The view is 375 wide, so x = 300 lies in the right half and the box must start at the left
  // edge. The later press at x = 100 reverses this, and the box starts beyond 200, where it does
  // not cover the bars under the cross-hair.
  EXPECT_LT(boxes.front().bounds.minX(), 5);
  for (const char* label : {"时 ", "开", "高", "低", "收", "涨", "幅", "量"}) EXPECT_TRUE(hasText(*ctx, label)) << label;
  EXPECT_FALSE(of(*ctx, "stroke", kvxThemeHQCursorColor()).empty());
  EXPECT_FALSE(of(*ctx, "fill", cg::Color::red()).empty());  // the history button of day bars
  png("kline_day_cursor");
  v->trendTouchMoved(cg::Point(100, 120), 1);
  ctx = qvtest::drawRecorded(*v);
  boxes = of(*ctx, "fill", kvxThemeHQTipBackColor());
  ASSERT_FALSE(boxes.empty());
  EXPECT_GT(boxes.front().bounds.minX(), 200);
}

TEST_F(TechViewTest, FundShowsThePricePaneAloneWithItsNetValueLine) {
  auto v = live("510001", 0x1106);
  // The demo market's fund answers with its exchange kind; the open-end kind is the host's.
  v->setStockInfo(stock("510001", 114), false);
  EXPECT_EQ(v->KLineMapNum(), 1);
  EXPECT_EQ(v->TechObjPKLine->kLineOutFund, 1);
  EXPECT_TRUE(v->TechObjMACD->isHidden());
  auto ctx = qvtest::drawRecorded(*v);
  EXPECT_TRUE(v->btnZhiBiao->isHidden());
  EXPECT_TRUE(v->btnCycle->isHidden());
  // With a single pane the drawing rectangle ends at 284, and the remaining 16 points bring it to
  // the view's height of 300.
  EXPECT_DOUBLE_EQ(v->TechObjPKLine->KLineDrawRect.maxY() + 16, 300);  // the whole height
  EXPECT_TRUE(hasText(*ctx, "净值"));
  // Exactly one stroke: the net value is one continuous path, not a piece for each bar.
  EXPECT_EQ(of(*ctx, "stroke", kvxThemeHQBalanceColor()).size(), 1u);
  v->trendTouchMoved(cg::Point(300, 120), 1);
  ctx = qvtest::drawRecorded(*v);
  EXPECT_TRUE(of(*ctx, "fill", kvxThemeHQTipBackColor()).empty());  // no tips for funds
  png("kline_fund");
  v->setStockInfo(stock("511001", 116), false);
  EXPECT_EQ(v->TechObjPKLine->kLineOutFund, 2);
}

TEST_F(TechViewTest, GapMarksOfTheNewerPane) {
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxTechGapMaxNum", ns::Value("3")}});
  // Feeds the pane directly, without a chart view around it. The bars are returned by reference,
  // so this object has to stay alive while the pane draws; the shared pointer held by the test
  // sees to that.
  struct Owner : kvxTechObjNewDelegate {
    kvxTechValues bars;
    const kvxTechValues& kvxTechObjNewAyValue(kvxTechObjNew&) override { return bars; }
    ns::Value kvxTechObjNewAyValueTime(kvxTechObjNew&) override { return ns::Value(); }
  };
  auto o = std::make_shared<Owner>();
  o->bars = techtest::walk(50, 3);
  // Two jumps up and one down that nothing later trades back into.
  auto shift = [&](size_t from, int32_t by) {
    // Moves bar `from` and each later one, so the jump lies between from - 1 and from. The shifts
    // add up: bars 0 to 14 stay put, 15 to 29 rise by 900, 30 to 41 by 1800, and from 42 on the
    // net change is 1800 - 3000 = -1200.
    for (size_t i = from; i < o->bars.size(); ++i) {
      auto& b = *o->bars[i];
      // Moving the four prices by the same amount keeps each bar's shape and changes only its
      // level.
      b.nOpenPrice += by, b.nHighPrice += by, b.nLowPrice += by, b.nClosePrice += by;
    }
  };
  shift(15, 900);
  shift(30, 900);
  shift(42, -3000);
  auto p = kvxHqBaseView::create<kvxTechObjNew>();
  p->setTechView(o);
  p->setKLineZhibiao(1900);
  p->setKLineCellWidth(7);
  p->KLineWidth = 5;
  p->YAxisWidth = 45;
  cg::BitmapContext bmp(cg::Size(375, 240), 1);
  // Recording has to be on before the first drawing call, since the check below searches the
  // recorded fills.
  bmp.setRecording(true);
  bmp.setFillColor(kvxThemeBackgroundColorHQ());
  bmp.fillRect(cg::Rect(0, 0, 375, 240));
  p->drawBackGround(cg::Rect(0, 0, 375, 240), 1, &bmp);
  kvxTechValues shown;
  // Places the 50 bars in the pane and must succeed before drawKLine, which draws from that
  // placement.
  ASSERT_TRUE(p->resetKlineStartLocationStartIndex(0, 50, shown));
  p->drawKLine(1, &bmp);
  EXPECT_FALSE(of(bmp, "fill", kvxThemeKLineGapBgColor(-1)).empty());
  if (auto pngFile = kvx::testing::pngPath("kline_gaps")) bmp.writePNG(*pngFile);
}

// --- the view -----------------------------------------------------------------------------

TEST_F(TechViewTest, StoredIndicatorElseVolumeStored) {
  auto v = local(techtest::walk(10));
  // With nothing stored the view falls back to 1901 and also writes it back, so the next view
  // finds a saved value.
  EXPECT_EQ(v->KLineZhibiao(), 1901);
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxTechLastZhiBiao"), "1901");
  EXPECT_EQ(v->KLineMapNum(), 5);
  storeIndicator("1914");
  auto w = local(techtest::walk(10));
  EXPECT_EQ(w->KLineZhibiao(), 1914);
  EXPECT_EQ(w->TechObjMACD->KLineZhibiao(), 1914);
}

TEST_F(TechViewTest, IndicatorCyclesThroughTheOwnerAndWraps) {
  auto v = local(techtest::walk(60));
  const auto& order = v->GetZhibiaoArray();
  ASSERT_GE(order.size(), 2u);
  // Starting from the last entry makes the next step wrap to the first.
  v->kvxChangeZhiBiao(order.back());
  v->onNextZhiBiao();
  ASSERT_EQ(owner->indicators.size(), 1u);
  EXPECT_EQ(owner->indicators[0], order.front());
  // An owner that answers takes over the change completely: the view has only asked and still
  // shows the old indicator.
  EXPECT_EQ(v->KLineZhibiao(), order.back());  // the owner applies it
  owner->answerIndicators = false;
  v->onNextZhiBiao();
  EXPECT_EQ(v->KLineZhibiao(), order.front());  // without the owner's answer the view does
  // A tap on the indicator pane cycles too.
  qvtest::drawRecorded(*v);
  cg::Point in(v->TechObjMACD->getDrawRect().midX(), v->TechObjMACD->getDrawRect().midY());
  screen.driver.tapAt(in);
  EXPECT_EQ(v->KLineZhibiao(), order[1]);
}

TEST_F(TechViewTest, IndicatorNoticeFromAnotherSenderAndMovingAverageNotice) {
  auto v = local(techtest::walk(60));
  // The notice carries no indicator number. The receiver reads the stored one, so it has to be
  // saved before posting.
  storeIndicator("1912");
  // With the view itself as sender the notice is ignored; otherwise a view announcing its own
  // change would react to it again.
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxTechZhiBiaoChangeNoti", ns::Value(ns::ObjectRef(v)));
  EXPECT_NE(v->KLineZhibiao(), 1912);  // its own notice
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxTechZhiBiaoChangeNoti");
  EXPECT_EQ(v->KLineZhibiao(), 1912);
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxTechMAChangeNoti");
  EXPECT_TRUE(v->layer()->needsDisplay());
}

TEST_F(TechViewTest, CycleChanges) {
  auto v = live();
  // The baseline is taken after live() has loaded its bars, so that loading is not counted as a
  // cycle change. Later checks are relative to it.
  size_t before = sim.requestCount(64);
  qvtest::SentActions sent;  // counts as the view sends
  v->kvxChangeCycle(0, nullptr);  // the current cycle
  // Lets work already queued on the main queue run first. Without this wait a count of zero could
  // simply mean that the request had not gone out yet.
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(sent.count(64), 0u);
  EXPECT_EQ(sim.requestCount(64), before);
  auto picker = std::make_shared<ui::View>();
  v->kvxChangeCycle(200, picker.get());
  ASSERT_TRUE(sim.waitForRequests(before + 1, 10s, 64));
  EXPECT_TRUE(picker->isHidden());
  // The cycle number is not always sent as it stands: 200 goes out as StockIndex 0, while 1 goes
  // out as 1.
  EXPECT_EQ(sim.requests(64).back().fields.get("StockIndex").stringValue(), "0");
  v->kvxChangeCycle(1, nullptr);
  ASSERT_TRUE(sim.waitForRequests(before + 2, 10s, 64));
  EXPECT_EQ(sim.requests(64).back().fields.get("StockIndex").stringValue(), "1");
  EXPECT_EQ(v->TechObjPKLine->KLineCycleStyle, 1);
}

TEST_F(TechViewTest, CustomCycleAsksForItsCount) {
  auto v = live();
  size_t before = sim.requestCount(64);
  qvtest::SentActions sent;  // counts as the view sends
  // Cycle 7 needs a bar count from the user, so the request waits for the alert. Cancelling sends
  // nothing and leaves the cycle at 0.
  v->kvxChangeCycle(7, nullptr);
  auto alerts = ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title, kvxCycleName(7));
  alerts[0]->pressButtonAtIndex(alerts[0]->cancelButtonIndex());
  ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  EXPECT_EQ(sent.count(64), 0u);
  EXPECT_EQ(sim.requestCount(64), before);
  EXPECT_EQ(v->KLineCycleStyle, 0);

  // The accepted text has to come last: the rejected rows expect that nothing has been sent so
  // far, and the accepted one sends a request and raises the count for good.
  struct Row {
    const char* text;
    bool taken;
  } rows[] = {{"0", false}, {"abc", false}, {"-3", false}, {"5", true}};
  for (const auto& row : rows) {
    v->kvxChangeCycle(7, nullptr);
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    alerts.back()->textFieldAtIndex(0)->setText(row.text);
    alerts.back()->pressButtonAtIndex(alerts.back()->firstOtherButtonIndex());
    if (row.taken) {
      ASSERT_TRUE(sim.waitForRequests(before + 1, 10s, 64)) << row.text;
      // The typed count travels in the Volume field and is also kept in the shared settings, so 5
      // must appear in both places.
      EXPECT_EQ(sim.requests(64).back().fields.get("Volume").stringValue(), "5");
      EXPECT_EQ(kvxTechSetting::getInstance()->nTechCustomDay(), 5u);
      EXPECT_EQ(v->KLineCycleStyle, 7);
    } else {
      ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
      EXPECT_EQ(sent.count(64), 0u) << row.text;
      EXPECT_EQ(sim.requestCount(64), before) << row.text;
    }
  }
}

TEST_F(TechViewTest, ButtonsCallTheOwnerByNameOnlyWhenItHasTheOperation) {
  auto v = local(techtest::walk(60));
  qvtest::drawRecorded(*v);
  // rcObjEx is read after a draw, which is what lays it out.
  cg::Point tap(v->rcObjEx.midX(), v->rcObjEx.midY());
  screen.driver.tapAt(tap);  // no such operation: nothing
  // Lets a second pass so the next tap counts as a new single tap and not as the second half of a
  // double tap.
  screen.driver.advance(1);
  int calls = 0;
  // The selector is found through the name that className() returns, so both strings must match.
  // The lambda refers to the local counter, and the registration therefore has to be removed
  // before the test returns.
  kvxRegisterSelector("TechViewOwner", "kvxDealTechZhiBiao:", [&](ns::Object&, const ns::Array& a) {
    ++calls;
    EXPECT_EQ(a.size(), 1u);
    return ns::Value();
  });
  screen.driver.tapAt(tap);
  EXPECT_EQ(calls, 1);
  kvxUnregisterSelector("TechViewOwner", "kvxDealTechZhiBiao:");
}

// --- window, zoom and touch ---------------------------------------------------------------

class TechWindowTest : public TechViewTest {
 protected:
  // The drawing rectangle that fits `fit` cells of 4 points (zoom level 3).
  void layout(kvxTechView& v, int64_t fit) {
    v.YAxisWidth = 0;
    // Two points are added beyond the cells: for 80 cells the width is 80 * 4 + 2 = 322. The axis
    // width is set to zero so that the bars get this whole width.
    v.KLineDrawRect = cg::Rect(0, 24, static_cast<double>(fit * 4 + 2), 300);
  }
};

TEST_F(TechWindowTest, NewestBarsShownAndShortListsFromTheStart) {
  EXPECT_EQ(kvxTechZoomLevel(), 3);
  struct Row {
    size_t bars;
    // With room for 80 bars, 120 bars start at 120 - 80 = 40, while 60 bars fit entirely and start
    // at 0. The end is exclusive.
    int64_t start, end;
  } rows[] = {{120, 40, 120}, {60, 0, 60}};
  for (const auto& row : rows) {
    auto v = local(techtest::walk(row.bars));
    EXPECT_EQ(v->KLineCellWidth, 4);
    layout(*v, 80);
    v->TechCount = 0;
    ASSERT_TRUE(v->CalculateDrawIndex(0));
    EXPECT_EQ(v->TechStartIndex, row.start);
    EXPECT_EQ(v->TechEndIndex, row.end);
  }
}

// A chart of fewer bars than the pane holds at the zoom (a monthly chart of a few years)
// widens them to fill the pane; once there are enough, or the zoom is wider, the zoom's
// width is back. The panes draw at the same width.
TEST_F(TechWindowTest, FewBarsWidenToFillThePane) {
  const struct {
    size_t bars;
    // The room is 320 points, divided by the number of bars and rounded down: 320 / 30 gives 10
    // and 320 / 60 gives 5. From 80 bars on the zoom's own 4 applies. A single bar stops at 78,
    // the cell width of the widest zoom level.
    double cell;
  } rows[] = {{30, 10}, {60, 5}, {80, 4}, {120, 4}, {1, 78}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bars);
    auto v = local(techtest::walk(row.bars));
    layout(*v, 80);  // room for 80 bars of 4 points
    v->TechCount = 0;
    ASSERT_TRUE(v->CalculateDrawIndex(0));
    EXPECT_EQ(v->KLineCellWidth, row.cell);
    EXPECT_EQ(v->TechObjPKLine->KLineCellWidth(), row.cell);
    EXPECT_EQ(v->TechEndIndex - v->TechStartIndex, static_cast<int64_t>(std::min<size_t>(row.bars, 80)));
    // A single bar is left out because its width is capped and cannot fill the pane. For the
    // others the loss from rounding down stays within a tenth, for example 60 * 5 = 300 against a
    // limit of 288.
    if (row.bars > 1) {
      EXPECT_GE(static_cast<double>(std::min<size_t>(row.bars, 80)) * v->KLineCellWidth, 320 * 0.9);
    }
  }
  // Zooming in past the filled width takes the zoom's width; more bars give it back too.
  auto v = local(techtest::walk(30));
  layout(*v, 80);
  v->TechCount = 0;
  v->CalculateDrawIndex(0);
  ASSERT_EQ(v->KLineCellWidth, 10);
  // The wider of the two widths wins. Level 60 gives 60 / 4 + 4 = 19, more than the 10 that fills
  // the pane; level 3 gives only 4, so the filling width returns.
  EXPECT_TRUE(v->onSetTechZoom(60));  // bar 17, cell 19
  EXPECT_EQ(v->KLineCellWidth, 19);
  v->onSetTechZoom(3);
  EXPECT_EQ(v->KLineCellWidth, 10);
  auto more = techtest::walk(200);
  v->ayTechValue = more;
  // The array was replaced directly, so the derived data has to be rebuilt before the window and
  // the cell width are worked out again.
  v->onCacluteTechArray();
  v->CalculateDrawIndex(0);
  EXPECT_EQ(v->KLineCellWidth, 4);
}

// The mouse wheel over the chart is the desktop's pinch: away from the user wider bars, back
// narrower; over a chart that neither pinches nor has zoom buttons it zooms nothing.
TEST_F(TechWindowTest, TheMouseWheelZoomsAboutThePointer) {
  auto v = local(techtest::walk(400));
  qvtest::drawRecorded(*v);
  const double was = v->KLineCellWidth;
  // Wheel events are sent in window coordinates, so the middle of the drawing area is converted
  // from the view's own.
  const cg::Point over = v->convertPointToView(cg::Point(v->KLineDrawRect.midX(), v->KLineDrawRect.midY()), nullptr);
  EXPECT_TRUE(ui::Application::shared().sendScrollWheel(over, 2));
  EXPECT_GT(v->KLineCellWidth, was);
  // Each wheel unit is worth four zoom levels. Two units go from 3 to 11, and the cell grows from
  // 4 to 11 / 4 + 4 = 6; the opposite turn lands exactly on 3 again.
  EXPECT_EQ(kvxTechZoomLevel(), 3 + 8);
  EXPECT_TRUE(ui::Application::shared().sendScrollWheel(over, -2));
  EXPECT_EQ(v->KLineCellWidth, was);
  // Both ways of zooming have to be off before the wheel is refused; the false result says that
  // the event was not used.
  v->bSupportScale = false;
  v->btnZoomIn->setHidden(true);
  EXPECT_FALSE(ui::Application::shared().sendScrollWheel(over, 2));
  EXPECT_EQ(v->KLineCellWidth, was);
}

// The panes lie under the buttons: bars reaching the zoom icons are drawn beneath them.
TEST_F(TechWindowTest, TheButtonsStayOverThePanes) {
  auto v = local(techtest::walk(120));
  v->setTechMapNum(7);
  const auto& views = v->subviews();
  // Gives a view's position among the subviews. Earlier ones lie beneath later ones, so a smaller
  // position means drawn underneath.
  auto at = [&](const ui::View* x) {
    return std::find_if(views.begin(), views.end(), [&](const auto& s) { return s.get() == x; }) - views.begin();
  };
  for (const ui::View* pane :
       {static_cast<ui::View*>(v->TechObjPKLine.get()), static_cast<ui::View*>(v->TechObjVol.get()),
        static_cast<ui::View*>(v->TechObjMACD.get())}) {
    ASSERT_TRUE(pane);
    EXPECT_LT(at(pane), at(v->btnZoomIn.get()));
    EXPECT_LT(at(pane), at(v->btnZoomOut.get()));
  }
}

TEST_F(TechWindowTest, OlderPagesKeepTheirPlace) {
  auto all = techtest::walk(140);
  // The 140 bars are split into the 100 newest, loaded first, and the 40 before them, which arrive
  // as the older page.
  kvxTechValues newest(all.begin() + 40, all.end()), older(all.begin(), all.begin() + 40);
  for (bool drawnBetween : {false, true}) {
    SCOPED_TRACE(drawnBetween);
    auto v = local(newest);
    layout(*v, 80);
    v->TechCount = 0;
    v->CalculateDrawIndex(0);
    v->TechStartIndex = 100;  // a drag past the oldest bar asked for the page
    if (drawnBetween) {
      v->CalculateDrawIndex(1);
      EXPECT_EQ(v->TechStartIndex, 0);
    }
    // The older page is added behind the bars already held, so onCacluteTechArray has to run
    // before the window is calculated.
    v->ayTechValue.insert(v->ayTechValue.end(), older.begin(), older.end());
    v->onCacluteTechArray();
    v->CalculateDrawIndex(1);
    // After a draw in between, the start was pulled back to 0, and the 40 added bars move it to
    // 40, so the same bars stay in view. Without that draw the window ends up at 0, on the page
    // just received.
    EXPECT_EQ(v->TechStartIndex, drawnBetween ? 40 : 0);
    EXPECT_EQ(v->TechEndIndex, v->TechStartIndex + 80);
  }
}

TEST_F(TechWindowTest, DragRightAtTheOldestBarAsksForTheNextPage) {
  auto v = live();
  v->bTechMoved = true;
  qvtest::drawRecorded(*v);
  int64_t n = static_cast<int64_t>(v->ayTechValue.size());
  // Set after the draw, because drawing works out the window and would place it on the newest
  // bars.
  v->TechStartIndex = 0;
  size_t before = sim.requestCount(64);
  auto t = screen.driver.touchDown(cg::Point(100, 100));
  // The pause gives the drag a measurable duration; a move with no time between its events scrolls
  // nothing, as the next test shows.
  screen.driver.advance(0.05);
  screen.driver.touchMove(t, cg::Point(140, 100));
  ASSERT_TRUE(sim.waitForRequests(before + 1, 10s, 64));
  // The next page starts at the number of bars already held, so it neither repeats nor skips a
  // bar.
  EXPECT_EQ(sim.requests(64).back().fields.get("StartPos").stringValue(), std::to_string(n));
  screen.driver.touchUp(t);
  // The lift drew the oldest bars; when the older page arrives they stay in view.
  EXPECT_EQ(v->TechStartIndex, 0);
  EXPECT_TRUE(until([&] { return static_cast<int64_t>(v->ayTechValue.size()) > n; }));
  qvtest::drawRecorded(*v);
  // The start moves on by the number of bars that arrived, which keeps the same bars on screen.
  EXPECT_EQ(v->TechStartIndex, static_cast<int64_t>(v->ayTechValue.size()) - n);
}

TEST_F(TechWindowTest, DragsWithoutTimeMoveNothing) {
  auto v = local(techtest::walk(300));
  v->bTechMoved = true;
  qvtest::drawRecorded(*v);
  int64_t start = v->TechStartIndex;
  ui::Event e;
  e.timestamp = 5;
  // Equal to the event's timestamp, so the elapsed time is 5 - 5 = 0 and gives no speed to scroll
  // by, although the finger moved 50 points.
  v->nPrevious = 5;
  auto t = std::make_shared<ui::Touch>();
  t->window = screen.window;
  t->windowLocation = cg::Point(50, 100);
  t->previousWindowLocation = cg::Point(100, 100);
  // touchesMoved is called directly, without a touch-down before it, so the points it measures
  // from are set by hand.
  v->beginPoint = v->lastPoint = cg::Point(100, 100);
  v->touchesMoved({t}, e);  // towards newer bars, with no time between the events
  EXPECT_EQ(v->TechStartIndex, start);
}

TEST_F(TechWindowTest, ZoomLevelsButtonsAndPinch) {
  auto v = local(techtest::walk(200));
  qvtest::drawRecorded(*v);
  EXPECT_TRUE(v->onSetTechZoom(4));
  // The result tells whether the cell width changed, not the level: 4 / 4 + 4 and 5 / 4 + 4 are
  // both 5 in whole numbers.
  EXPECT_FALSE(v->onSetTechZoom(5));  // bar 3, cell 5 both times
  EXPECT_EQ(v->KLineCellWidth, 5);

  // The narrowest level dims zoom-out, the widest zoom-in.
  kvxSetTechZoomLevel(1);
  // true zooms out, false zooms in. From level 1 the second call must stop at 0, and from 298
  // further down it must stop at 299.
  v->OnZoom(true);
  v->OnZoom(true);
  EXPECT_EQ(kvxTechZoomLevel(), 0);
  EXPECT_DOUBLE_EQ(v->btnZoomOut->alpha(), 0.5);
  EXPECT_FALSE(v->btnZoomOut->isEnabled());
  EXPECT_TRUE(v->btnZoomIn->isEnabled());
  v->OnZoom(false);
  EXPECT_TRUE(v->btnZoomOut->isEnabled());
  kvxSetTechZoomLevel(298);
  v->OnZoom(false);
  v->OnZoom(false);
  EXPECT_EQ(kvxTechZoomLevel(), 299);
  EXPECT_FALSE(v->btnZoomIn->isEnabled());
  EXPECT_TRUE(v->btnZoomOut->isEnabled());
  EXPECT_EQ(v->KLineCellWidth, 299 / 4 + 4);

  // Zoom-in widens the bars (fewer shown), zoom-out narrows them; from the start level
  // zoom-in changes the width.
  kvxSetTechZoomLevel(20);
  // kvxSetTechZoomLevel only stores the level; this call applies it to the view's bars, so both
  // are needed to start from a known state.
  v->onSetTechZoom(20);
  v->onClickZoom(v->btnZoomIn.get());
  // One click moves four levels, which is exactly one point of cell width: level 20 gives 9 and
  // level 24 gives 10.
  EXPECT_EQ(kvxTechZoomLevel(), 24);
  v->onClickZoom(v->btnZoomOut.get());
  EXPECT_EQ(kvxTechZoomLevel(), 20);
  kvxSetTechZoomLevel(3);
  v->onSetTechZoom(3);
  const double start = v->KLineCellWidth;
  v->onClickZoom(v->btnZoomIn.get());
  EXPECT_GT(v->KLineCellWidth, start);
  // A zoom near the newest bars keeps them in view.
  v->zoomMiddlePoint = 370;
  // The zoom is centred at x = 370, close to the right edge of the 375 point view, so the bars
  // that drop out are the oldest ones and the end stays at 200.
  v->TechCount = 0;
  v->CalculateDrawIndex(0);
  v->OnZoom(false);
  EXPECT_GT(v->TechStartIndex, 0);
  EXPECT_EQ(v->TechEndIndex, 200);

  qvtest::drawRecorded(*v);
  int16_t level = kvxTechZoomLevel();
  screen.driver.pinch(v.get(), 2.0);
  EXPECT_GT(kvxTechZoomLevel(), level);
  level = kvxTechZoomLevel();
  screen.driver.pinch(v.get(), 0.5);
  EXPECT_LT(kvxTechZoomLevel(), level);
}

TEST_F(TechWindowTest, FirstZoomWithoutPreviousWidthKeepsThePosition) {
  auto v = local(techtest::walk(200));
  layout(*v, 80);
  v->TechCount = 0;
  v->CalculateDrawIndex(0);
  // Zero is the state before any earlier width is known. There is no old width to compare with, so
  // the window must keep its start at 200 - 80 = 120.
  v->lastKLineCellWidth = 0;
  EXPECT_TRUE(v->CalculateDrawIndex(2));
  EXPECT_EQ(v->TechStartIndex, 120);
}

TEST_F(TechWindowTest, TapsReachTheirTargets) {
  auto v = local(techtest::walk(120));
  qvtest::drawRecorded(*v);
  cg::Point p(150, 100);
  screen.driver.tapAt(p);
  EXPECT_EQ(owner->horizon, 1);  // a plain tap on the price pane
  screen.driver.advance(1);
  screen.driver.tapAt(p, 2);
  // A double tap arrives as one call with the count 2; its first tap is not reported to this
  // callback separately.
  EXPECT_EQ(owner->clicks, (std::vector<int64_t>{2}));
  screen.driver.advance(1);
  screen.driver.tapAt(cg::Point(150, 110));
  screen.driver.tapAt(cg::Point(150, 120));  // the second tap, 10 points lower
  // Still the one entry from before, so two quick taps at different heights are not reported as a
  // double tap.
  EXPECT_EQ(owner->clicks.size(), 1u);
  screen.driver.advance(1);

  // The time box under the cross-hair asks for that day's minute chart (a host that gives
  // the price pane its time axis).
  v->PKLineAxisStyle = 3;
  v->trendTouchMoved(cg::Point(150, 100), 1);
  qvtest::drawRecorded(*v);
  // The rectangle is known only after a draw with the cross-hair showing, hence the draw just
  // before.
  cg::Rect box = v->TechObjPKLine->getTimeDrawRect();
  ASSERT_FALSE(box.isEmpty());
  screen.driver.tapAt(cg::Point(box.midX(), box.midY()));
  ASSERT_EQ(owner->hisDates.size(), 1u);
  EXPECT_EQ(owner->hisDates[0], std::to_string(v->ayTechValue[static_cast<size_t>(v->TechCurIndex)]->ulTime));
}

// --- tips ---------------------------------------------------------------------------------

TEST_F(TechViewTest, CursorDataTexts) {
  auto v = local({techtest::bar(1000, 1100, 900, 1000, 1000, 12311500), techtest::bar(1000, 1200, 1000, 1100, 1000, 12311505)});
  // With no float shares the turnover cannot be calculated, and the text must be the placeholder
  // instead of a division by zero.
  v->PriceData.lFloatShares = 0;
  v->KLineCycleStyle = 1;
  v->TechCurIndex = 0;
  auto d = v->cursorData();
  // Minute bars carry their time as month, day, hour and minute, so 12311500 reads 12-31 15:00.
  // Day bars carry year, month and day, so 20160503 reads 2016 and 05-03 further down.
  EXPECT_EQ(d.get("Stock_Time").stringValue(), "12-31\r\n15:00");
  EXPECT_EQ(d.get("Stock_PriceRange").stringValue(), "0.00%");
  EXPECT_EQ(d.get("Stock_HuanShou").stringValue(), "-.-%");
  v->TechCurIndex = 1;
  d = v->cursorData();
  // Measured against the close of the bar before: (1100 - 1000) / 1000 is 10%.
  EXPECT_EQ(d.get("Stock_PriceRange").stringValue(), "10.00%");
  EXPECT_EQ(d.get("kvxKLinePreClose").stringValue(), v->TechObjPKLine->getValueString(1000));
  v->KLineCycleStyle = 90;
  EXPECT_EQ(v->cursorTimeText(12311500), "12-31\r\n15:00");
  v->KLineCycleStyle = 0;
  EXPECT_EQ(v->cursorTimeText(20160503), "2016\r\n05-03");

  // Shares in units of 10,000: 1000 shares of 100 per unit over 100,000 shares.
  TNewPriceData q{};
  q.lFloatShares = 10;
  q.lHandSize = 100;
  EXPECT_EQ(kvxTechTurnoverText(1000, q), "100.000%");

  // Without the tips box the host gets the dictionary.
  v->setTipsShow(false);
  qvtest::drawRecorded(*v);
  // YAxisWidth is settled by the draw before, and 5 points past it lands on the first bars.
  v->trendTouchMoved(cg::Point(v->YAxisWidth + 5, 100), 1);
  qvtest::drawRecorded(*v);
  ASSERT_TRUE(owner->cursor.has_value());
  EXPECT_TRUE(owner->cursor->contains("Stock_NewPrice"));
}

TEST_F(TechViewTest, HistoryButtonOnlyOnDayBars) {
  auto v = local(techtest::walk(60));
  v->trendTouchMoved(cg::Point(200, 100), 1);
  auto ctx = qvtest::drawRecorded(*v);
  EXPECT_FALSE(of(*ctx, "fill", cg::Color::red()).empty());
  // Only the cycle is changed and the bars stay, so the missing button depends on the cycle alone.
  v->KLineCycleStyle = 1;
  ctx = qvtest::drawRecorded(*v);
  EXPECT_TRUE(of(*ctx, "fill", cg::Color::red()).empty());
}

TEST_F(TechViewTest, CostPriceLineOnlyInsideTheRange) {
  kvxFuctionListObj::getShareInstance()->setBShowChiCangLine(true);
  auto v = local(techtest::walk(60));
  // This first draw settles MaxValue and MinValue, which the three test prices are derived from.
  auto ctx = qvtest::drawRecorded(*v);
  // The pane keeps prices in thousandths, so they are divided by 1000 to get the price a user
  // would enter.
  double mid = (v->TechObjPKLine->MaxValue + v->TechObjPKLine->MinValue) / 2 / 1000;
  cg::Color line = kvxThemeHQChiCangLienColor(-1);
  struct Row {
    double price;
    // The middle of the range is drawn; one unit above the top or below the bottom must give
    // neither line nor label.
    bool drawn;
  } rows[] = {{mid, true}, {v->TechObjPKLine->MaxValue / 1000 + 1, false}, {v->TechObjPKLine->MinValue / 1000 - 1, false}};
  for (const auto& row : rows) {
    char text[32];
    // The same three-decimal text is stored as the cost price and then looked for as the label, so
    // the two cannot differ by rounding.
    std::snprintf(text, sizeof text, "%.3f", row.price);
    kvxSetUserPriceData(ns::Value(ns::Dictionary{{"Flag", ns::Value(1)}, {"Value", ns::Value(std::string(text))}}),
                        *v->GetCurrentStock());
    ctx = qvtest::drawRecorded(*v);
    bool dashed = false;
    // Only a dashed stroke counts as the cost line; a solid one in the same colour is passed over.
    for (const auto& r : of(*ctx, "stroke", line))
      if (!r.dashes.empty()) dashed = true;
    EXPECT_EQ(dashed, row.drawn) << row.price;
    EXPECT_EQ(hasText(*ctx, text), row.drawn);
  }
  // The switch belongs to a shared instance that outlives the test, so it is turned off again for
  // the tests that follow.
  kvxFuctionListObj::getShareInstance()->setBShowChiCangLine(false);
}

}  // namespace

namespace {

TEST_F(TechViewTest, OptionalButtonsByFeatureSwitchAndTheViewByName) {
  // The switches are read when a view is built: this one is made while they are off and has
  // neither button, and the one made after turning them on has both.
  auto plain = local(techtest::walk(10));
  EXPECT_FALSE(plain->btnDrawLine);
  EXPECT_FALSE(plain->btnSetUserPrice);
  auto f = kvxFuctionListObj::getShareInstance();
  f->setBTechDrawLine(true);
  f->setBShowChiCangLine(true);
  auto full = local(techtest::walk(10));
  ASSERT_TRUE(full->btnDrawLine && full->btnSetUserPrice);
  EXPECT_EQ(full->btnSetUserPrice->currentTitle(), "成本价");
  qvtest::drawRecorded(*full);
  EXPECT_FALSE(full->btnDrawLine->isHidden());
  full->onClickDrawLine(full->btnDrawLine.get());
  EXPECT_TRUE(full->btnDrawLine->isSelected());
  f->setBTechDrawLine(false);
  f->setBShowChiCangLine(false);

  // Hosts can create the view and call it purely by text, so the class name and the selector must
  // stay registered under these exact strings.
  auto byName = kvxCreateObjectAs<kvxTechView>("kvxTechView");
  ASSERT_TRUE(byName);
  kvxperformSelector(byName.get(), "kvxChangeZhiBiao:", ns::Value(1914));
  EXPECT_EQ(byName->KLineZhibiao(), 1914);
}

}  // namespace
