// The paired K-line view against the simulator's demo bars over loopback: both hosts fed,
// kept in step by scrolling, zoom, pinch and the cross-hair, the left edge paging older bars,
// line drawing, the cost-price line, neighbouring days and a cycle change.
#include "kvxHoriTechViewView.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "SimKLine.h"
#include "KVXCSystermConfig.h"
#include "foundation/NotificationCenter.h"
#include "kvxFuctionListObj.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteViewsTestSupport_test.h"

namespace {

using namespace std::chrono_literals;
using qvtest::until;

// Plays the owning screen: it counts data updates and keeps each cursor dictionary in order, so a
// case can compare the count before and after or read the latest entry.
struct PairOwnerLog : kvxHqBaseViewDelegate, kvxTrendOwnerDelegate, kvxTechOwnerDelegate {
  std::vector<ns::Dictionary> data;
  int updates = 0;
  std::optional<bool> UpdateData(ui::View&) override {
    ++updates;
    return true;
  }
  std::optional<bool> kvxHqView_SetCursorData(ui::View&, const ns::Dictionary& d) override {
    data.push_back(d);
    return true;
  }
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View&, bool) override { return true; }
};

class KlinePairTest : public qvtest::SimTest {
 protected:
  void SetUp() override {
    qvtest::SimTest::SetUp();
    connectQuoteChannel();
  }
  // Gives a pair that has bars and has been drawn once. Owner and request flag are set before the
  // stock, because setStockInfo with true may start loading at once. It throws instead of using
  // ASSERT, which needs a function returning void.
  std::shared_ptr<kvxHoriTechViewView> pair(const std::string& code = "600001") {
    auto v = show<kvxHoriTechViewView>(cg::Rect(0, 40, 375, 300));
    v->setIsHorizon(true);
    v->setKvxdelegate(log);
    v->onSetViewRequest(true);
    v->setStockInfo(qvtest::stock(code, 0x1101), true);
    v->layoutIfNeeded();
    // Without bars every case's reading of the last one would be undefined: stop the case.
    if (!until([&] { return !v->klineVolScroolView->ayTechValue.empty(); }))
      throw std::runtime_error("the paired K-line got no bars from the demo server");
    draw(*v);
    return v;
  }
  // One display pass of both hosts.
  void draw(kvxHoriTechViewView& v) {
    // Layout comes first so both hosts are recorded at their final frames.
    v.layoutIfNeeded();
    qvtest::drawRecorded(*v.klineScroolView);
    qvtest::drawRecorded(*v.klineVolScroolView);
  }
  static double offsetOf(const kvxKlineVolScroollView& h) { return h.klineVolScrollView->contentOffset().x; }
  // Held by the fixture, so the log outlives the view's use of it whatever kind of reference the
  // view keeps.
  std::shared_ptr<PairOwnerLog> log = std::make_shared<PairOwnerLog>();
  kvxsim::KLine kline{sim, market};
};

TEST_F(KlinePairTest, BothHostsShowTheSameBarsWithOneAxisWidth) {
  auto v = pair();
  auto& up = *v->klineScroolView;
  auto& low = *v->klineVolScroolView;
  // The 300 points split as floor(300 / 3 * 2) = 200 for the price host and the remaining 100 for
  // the lower one.
  EXPECT_EQ(up.frame(), (cg::Rect{0, 0, 375, 200}));
  EXPECT_EQ(low.frame(), (cg::Rect{0, 200, 375, 100}));
  EXPECT_EQ(up.ayTechValue.size(), v->ayTechValue.size());
  EXPECT_EQ(low.ayTechValue.size(), v->ayTechValue.size());
  EXPECT_EQ(up.KLineZhibiao(), 1900);
  // The price host was given a parameter margin of 0 and the lower one 35, yet both plots must
  // start at the same x, or bars of one day would not line up.
  EXPECT_EQ(up.klineVolScrollView->frame().origin.x, low.klineVolScrollView->frame().origin.x);
  EXPECT_GE(low.klineVolScrollView->frame().origin.x, 35);
  EXPECT_EQ(up.klineVolScrollView->contentSize().width, low.klineVolScrollView->contentSize().width);
  EXPECT_EQ(offsetOf(up), offsetOf(low));
  EXPECT_EQ(up.getTechStartIndex(), low.getTechStartIndex());
  // The elements are pointers, so this checks that the newest drawn bar is the very object the
  // view holds, not an equal copy.
  EXPECT_EQ(up.ayDrawTechValue.back(), v->ayTechValue.back());
  qvtest::writePng(screen.driver, "kline_pair");
}

// Laid out once, the pair asks for no further pass: the main loop can go idle while it waits.
TEST_F(KlinePairTest, ALayoutPassLeavesNothingWaiting) {
  auto v = pair();
  // The pair has been laid out already, so this pass finds the hosts on top. If it reordered them
  // anyway, the flags checked below would be set again.
  v->setNeedsLayout();
  screen.window->layoutIfNeeded();
  EXPECT_FALSE(v->needsLayout());
  EXPECT_FALSE(v->klineScroolView->needsLayout());
  EXPECT_FALSE(v->klineVolScroolView->needsLayout());
  const auto& subs = v->subviews();
  // Stops the case before size() - 2 could wrap around.
  ASSERT_GE(subs.size(), 2u);
  EXPECT_EQ(subs[subs.size() - 2], v->klineScroolView);
  EXPECT_EQ(subs.back(), v->klineVolScroolView);
}

TEST_F(KlinePairTest, AScrollOfOneHostMovesTheOther) {
  auto v = pair();
  auto& up = *v->klineScroolView;
  auto& low = *v->klineVolScroolView;
  // Widens the bars until the content is well beyond the visible width; otherwise there would be
  // no room to scroll.
  for (int i = 0; i < 12; ++i) low.OnZoom(false);
  draw(*v);
  ASSERT_GT(low.klineVolScrollView->contentSize().width, low.klineVolScrollView->bounds().size.width + 200);
  // Called by hand, as no finger starts this drag. The price host's flag shows that the report
  // went through the shared owner.
  low.scrollViewWillBeginDragging(*low.klineVolScrollView);
  EXPECT_TRUE(up.bHaveMoved);
  low.klineVolScrollView->setContentOffset(cg::Point(offsetOf(low) - 120, 0));
  // Still off the left edge, so this case tests plain scrolling and not the paging of older bars.
  EXPECT_GT(offsetOf(low), 0);
  // Checked before any drawing: the other host follows within the setContentOffset call itself.
  EXPECT_EQ(offsetOf(up), offsetOf(low));
  draw(*v);
  EXPECT_EQ(up.getTechStartIndex(), low.getTechStartIndex());
}

TEST_F(KlinePairTest, ZoomAndPinchGiveBothTheWidthAndDimTheOthersButtons) {
  auto v = pair();
  auto& up = *v->klineScroolView;
  auto& low = *v->klineVolScroolView;
  low.OnZoom(false);
  EXPECT_EQ(low.KLineCellWidth(), 6);
  EXPECT_EQ(up.KLineCellWidth(), 6);
  EXPECT_EQ(up.nRoominoutObjIndex, low.nRoominoutObjIndex);
  draw(*v);
  EXPECT_EQ(up.getTechStartIndex(), low.getTechStartIndex());

  // Pinching the price host down to the narrowest bars dims the lower zoom-in button.
  up.pinchStep(ui::GestureState::Began, 1.0, 0, 2, 100);
  // The scale runs 0.8, 0.6, 0.4, 0.2, enough to push a width of 6 down to the floor of 4 and hold
  // it there.
  double scale = 1.0;
  for (int i = 0; i < 4; ++i) up.pinchStep(ui::GestureState::Changed, scale -= 0.2, 0, 2, 100);
  EXPECT_EQ(up.KLineCellWidth(), 4);
  EXPECT_EQ(low.KLineCellWidth(), 4);
  // Read on the lower host because the owner sets the buttons of the host that was not pinched.
  EXPECT_FALSE(low.btnZoomIn->isEnabled());
  EXPECT_EQ(low.btnZoomIn->alpha(), 0.5);
  up.pinchStep(ui::GestureState::Changed, scale += 0.2, 0, 2, 100);
  // Equals 4 × 1.2, so turning back widens the bars at once from the floor. Counted from the start
  // of the pinch, 6 × 0.4 = 2.4 would still be stuck at 4. The scale is a sum of inexact steps,
  // hence the tolerant comparison.
  EXPECT_DOUBLE_EQ(low.KLineCellWidth(), 4.8);
  EXPECT_TRUE(low.btnZoomIn->isEnabled());
  EXPECT_TRUE(low.btnZoomOut->isEnabled());
  EXPECT_EQ(low.btnZoomIn->alpha(), 1.0);
  EXPECT_EQ(offsetOf(up), offsetOf(low));
}

TEST_F(KlinePairTest, ALongPressOnTheLowerHostShowsTheCrossHairOnBoth) {
  auto v = pair();
  auto& up = *v->klineScroolView;
  auto& low = *v->klineVolScroolView;
  // The point is in content coordinates: adding the offset puts the press 200 points into the
  // visible part.
  low.longPressAt(cg::Point(offsetOf(low) + 200, 40));
  ASSERT_TRUE(low.bShowCorss);
  EXPECT_TRUE(up.bShowCorss);
  EXPECT_EQ(up.crossStart, low.crossStart);
  EXPECT_EQ(up.crossPoint.x, low.crossPoint.x);
  // A press on the lower host has no height on the price host, so y sits at its bottom edge.
  EXPECT_EQ(up.crossPoint.y, up.frame().maxY());
  EXPECT_FALSE(up.klineVolScrollView->isScrollEnabled());
  EXPECT_FALSE(low.klineVolScrollView->isScrollEnabled());
  draw(*v);
  ASSERT_FALSE(log->data.empty());
  const auto& tips = log->data.back();
  // crossStart indexes the drawn bars, not the full list, so the lookup must use ayDrawTechValue.
  const auto& bar = *up.ayDrawTechValue[static_cast<size_t>(up.crossStart)];
  // The expected text comes from the pane's own formatter, so the check does not depend on the
  // number of decimals.
  EXPECT_EQ(tips.get("Stock_NewPrice").stringValue(), up.TechObjMACD->getValueString(bar.nClosePrice));
  EXPECT_NE(tips.get("Stock_HuanShou").stringValue(), "");
  qvtest::writePng(screen.driver, "kline_pair_cross");
  // Pressed on the price host: the lower host follows with the same point.
  up.tapAt(cg::Point(300, 40));
  // The tap just before cleared the first cross-hair, so this press has to show it afresh.
  up.longPressAt(cg::Point(offsetOf(up) + 150, 90));
  EXPECT_TRUE(low.bShowCorss);
  // In this direction the whole point is copied, y included, unlike a press on the lower host.
  EXPECT_EQ(low.crossPoint, up.crossPoint);
  qvtest::writePng(screen.driver, "kline_pair_cross_price");

  low.tapAt(cg::Point(300, 40));
  EXPECT_FALSE(low.bShowCorss);
  EXPECT_FALSE(up.bShowCorss);
  EXPECT_TRUE(up.klineVolScrollView->isScrollEnabled());
  EXPECT_TRUE(low.klineVolScrollView->isScrollEnabled());
}

TEST_F(KlinePairTest, TheLeftEdgePagesOlderBarsIntoBothHostsInPlace) {
  auto v = pair("600002");
  auto& up = *v->klineScroolView;
  auto& low = *v->klineVolScroolView;
  const size_t held = v->ayTechValue.size();
  // Counted before the drag, so requests sent while the pair was loading are left out below.
  const size_t asked = sim.requestCount(64);
  low.scrollViewWillBeginDragging(*low.klineVolScrollView);
  low.klineVolScrollView->setContentOffset(cg::Point(0, 0));
  EXPECT_TRUE(up.bScroollTop);
  ASSERT_TRUE(sim.waitForRequests(asked + 1, 10s, 64));
  // One of the requests since is the page of bars older than those held.
  ASSERT_TRUE(until([&] {
    // Looks through all requests since then, not just the last, as others may come in between. The
    // wanted one starts where the held bars end: with 300 held, StartPos is "300".
    auto all = sim.requests(64);
    for (size_t i = asked; i < all.size(); ++i)
      if (const ns::Value* start = all[i].fields.find("StartPos"); start && start->stringValue() == std::to_string(held))
        return true;
    return false;
  }));
  // A separate wait, since the server sees the request before the answer reaches the hosts.
  ASSERT_TRUE(until([&] { return low.ayTechValue.size() > held; }));
  const double grown = static_cast<double>(low.ayTechValue.size() - held);
  // The offset grows by the width of the added bars, so the same bar stays at the left edge: 100
  // more bars at width 5 would give 500.
  EXPECT_EQ(offsetOf(low), grown * low.KLineCellWidth());
  EXPECT_EQ(offsetOf(up), offsetOf(low));
}

TEST_F(KlinePairTest, LineDrawingStopsBothScrollViews) {
  // Set before the pair is built, so the host sees the switch on when it makes its buttons.
  kvxFuctionListObj::getShareInstance()->setBTechDrawLine(true);
  auto v = pair();
  auto& up = *v->klineScroolView;
  ASSERT_TRUE(up.btnDrawLine);
  up.onClickDrawLine();
  EXPECT_TRUE(up.btnDrawLine->isSelected());
  EXPECT_FALSE(up.klineVolScrollView->isUserInteractionEnabled());
  EXPECT_FALSE(v->klineVolScroolView->klineVolScrollView->isUserInteractionEnabled());
  // The same handler switches drawing off again, and the lower host must be released too although
  // the press was on the price host.
  up.onClickDrawLine();
  EXPECT_TRUE(v->klineVolScroolView->klineVolScrollView->isUserInteractionEnabled());
}

TEST_F(KlinePairTest, TheCostPriceLineWithinTheRangeOnly) {
  kvxFuctionListObj::getShareInstance()->setBShowChiCangLine(true);
  auto v = pair();
  auto& up = *v->klineScroolView;
  const auto& pane = *up.TechObjMACD;
  const double div = kvxPriceDivisor(0x1101);
  // Pane values are scaled by the divisor and the label shows the plain price: with a divisor of
  // 1000, 12340 would read 12.340.
  auto text = [&](double scaled) {
    char buf[32];
    // Three decimals: no value-axis label reads the same.
    std::snprintf(buf, sizeof buf, "%.3f", scaled / div);
    return std::string(buf);
  };
  const double span = pane.MaxValue - pane.MinValue;
  // The prices are taken from the pane's current range, 37% and 2% of the way up and half as much
  // again as the maximum, so the case holds whatever the demo bars are.
  const std::string mid = text(pane.MinValue + span * 0.37), low = text(pane.MinValue + span * 0.02),
                    high = text(pane.MaxValue * 1.5);
  struct Case {
    std::string value;
    int flag;
    bool drawn;
  } cases[] = {{mid, 1, true}, {mid, 0, false}, {high, 1, false}, {low, 1, true}};
  // Covers both conditions: flag 0 hides a price that is in range, and a price out of range stays
  // hidden with flag 1.
  for (const auto& c : cases) {
    kvxSetUserPriceData(ns::Value(ns::Dictionary{{"Flag", std::to_string(c.flag)}, {"Value", c.value}}), *up.pStockInfo);
    auto ctx = qvtest::drawRecorded(up);
    const cg::DrawRecord* label = qvtest::recordedText(*ctx, c.value);
    EXPECT_EQ(label != nullptr, c.drawn) << c.value << " " << c.flag;
    if (label && c.value == low) {
      // Near the bottom the label sits above the line.
      const double y = pane.ValueToVertPos(pane.KLineDrawRect, div * std::strtod(low.c_str(), nullptr));
      // The position is worked out from the printed text, so it carries the same rounding as the
      // line. y grows downwards, so a smaller maxY means the label ends above it.
      EXPECT_LT(label->bounds.maxY(), y);
    }
  }
}

TEST_F(KlinePairTest, NeighbouringDaysStopAtBothEnds) {
  auto v = pair();
  auto& low = *v->klineVolScroolView;
  const auto N = static_cast<int64_t>(v->ayTechValue.size());
  // Puts the cross-hair on the last bar: crossStart is relative, so the start index is taken off.
  low.crossStart = N - 1 - low.TechStartIndex;
  EXPECT_EQ(v->GetHisDate(*v, 1), std::to_string(v->ayTechValue.back()->ulTime));
  // The call before stayed on N - 1, so one step back gives N - 2, and the next line checks that
  // the cross-hair moved with it.
  EXPECT_EQ(v->GetHisDate(*v, 0), std::to_string(v->ayTechValue[static_cast<size_t>(N - 2)]->ulTime));
  EXPECT_EQ(low.crossStart + low.TechStartIndex, N - 2);
  low.crossStart = -low.TechStartIndex;
  EXPECT_EQ(v->GetHisDate(*v, 0), std::to_string(v->ayTechValue.front()->ulTime));
  // 7 is neither 0 nor 1, so the date is read without a step.
  EXPECT_EQ(v->GetHisDate(*v, 7), std::to_string(v->ayTechValue.front()->ulTime));
  EXPECT_EQ(v->GetHisDate(low, 1), "");
}

TEST_F(KlinePairTest, ACycleChangeResetsBothHostsAndTheIndicatorReachesTheLowerOne) {
  auto v = pair();
  auto& up = *v->klineScroolView;
  auto& low = *v->klineVolScroolView;
  low.longPressAt(cg::Point(offsetOf(low) + 50, 30));
  low.OnZoom(false);
  ASSERT_TRUE(kvxKlineObj::getShareInstance()->bTouchBtnZoomIn);
  // Set by hand, so the check after the reset means something whatever the zoom did to the
  // cross-hair.
  up.bShowCorss = true;
  v->KLineCycleStyle = 5;
  v->changeKLineCycleStyle();
  EXPECT_EQ(up.KLineCycleStyle(), 5);
  EXPECT_EQ(low.KLineCycleStyle(), 5);
  EXPECT_FALSE(up.bShowCorss);
  EXPECT_FALSE(low.bShowCorss);
  EXPECT_FALSE(kvxKlineObj::getShareInstance()->bTouchBtnZoomIn);
  const size_t asked = sim.requestCount(64);
  v->kvxChangeCycle();
  ASSERT_TRUE(sim.waitForRequests(asked + 1, 10s, 64));
  // kvxChangeCycle emptied the hosts before asking, so bars seen here belong to the new request.
  EXPECT_TRUE(until([&] { return !low.ayTechValue.empty(); }));

  v->kvxChangeZhiBiao(1912);
  EXPECT_EQ(low.KLineZhibiao(), 1912);
  EXPECT_EQ(up.KLineZhibiao(), 1900);
  // Another view's pick reaches the lower host through the shared choice.
  kvxUserSaveDataObj::getShareInstance()->setUserDataValue(std::string("1914"), "kvxTechLastZhiBiao");
  // Posted after the value is saved: the notification carries no number, so the host has to read
  // the stored one.
  ns::NotificationCenter::defaultCenter().postNotificationName("kvxTechZhiBiaoChangeNoti");
  EXPECT_EQ(low.KLineZhibiao(), 1914);
}

}  // namespace

namespace {

TEST_F(KlinePairTest, AnAnswerIsComputedOnceByEachHostAndNotByTheChartViewsHiddenPanes) {
  auto v = pair();
  std::vector<kvxTechObj*> own;
  for (auto* p : {v->TechObjPKLine.get(), v->TechObjVol.get(), v->TechObjMACD.get()})
    if (p) own.push_back(p);
  // With no panes the loops below would pass without checking anything.
  ASSERT_FALSE(own.empty());
  std::vector<uint64_t> ownBefore;
  for (auto* p : own) {
    EXPECT_TRUE(p->isHidden());
    ownBefore.push_back(p->indicatorPasses());
  }
  kvxTechObjNew& up = *v->klineScroolView->TechObjMACD;
  kvxTechObjNew& low = *v->klineVolScroolView->TechObjMACD;
  // The counters only matter as differences, because pair() has already drawn once.
  const uint64_t upBefore = up.indicatorPasses(), lowBefore = low.indicatorPasses();
  const int updates = log->updates;
  v->onRequestData(false);  // the refresh
  // The owner's update count tells that the answer has been handled, so the unchanged counters
  // after it are not just a matter of waiting too little.
  ASSERT_TRUE(until([&] { return log->updates > updates; }));
  for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i]->indicatorPasses(), ownBefore[i]);
  // The hosts compute when they draw: their one indicator each, once.
  EXPECT_EQ(up.indicatorPasses(), upBefore);
  EXPECT_EQ(low.indicatorPasses(), lowBefore);
  draw(*v);
  // One drawing adds exactly one pass per host; a second would mean the same indicator is worked
  // out twice for one answer.
  EXPECT_EQ(up.indicatorPasses(), upBefore + 1);
  EXPECT_EQ(low.indicatorPasses(), lowBefore + 1);
  for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(own[i]->indicatorPasses(), ownBefore[i]);
}

}  // namespace
