// The scrollable K-line hosts on hand-made bars: the content and windows, the left edge and
// older bars, zoom by button and by pinch, the top buttons, the cross-hair taps and the tips.
#include "kvxKlineVolScroollView.h"

#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "kvxFuctionListObj.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxStockInfo.h"
#include "kvxTechSetting.h"
#include "kvxTechTestSupport_test.h"
#include "kvxTechView.h"

namespace {

// What the owner chart view's delegate hears.
struct HostOwnerLog : kvxHqBaseViewDelegate, kvxTrendOwnerDelegate, kvxTechOwnerDelegate {
  // Each list keeps the calls in order, so a test can check the last one with back() or count the
  // calls between two steps.
  std::vector<bool> tips;
  std::vector<ns::Dictionary> data;
  std::vector<std::string> dates;
  std::vector<int64_t> indicators;
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View&, bool show) override {
    tips.push_back(show);
    return true;
  }
  std::optional<bool> kvxHqView_SetCursorData(ui::View&, const ns::Dictionary& d) override {
    data.push_back(d);
    return true;
  }
  std::optional<bool> kvxhqView_RequestHisTrend(ui::View&, const kvxStockInfoPtr&, const std::string& date) override {
    dates.push_back(date);
    return true;
  }
  std::optional<bool> kvxChangeZhiBiao(int64_t n) override {
    indicators.push_back(n);
    return true;
  }
};

class KlineHostTest : public ::testing::Test {
 protected:
  qvtest::DeviceFactsGuard facts;
  uitest::Screen screen;
  std::shared_ptr<kvxTechView> owner = kvxHqBaseView::create<kvxTechView>(cg::Rect(0, 0, 10, 10));
  // Held by the fixture, so the delegate lives through the test whether or not the owner retains
  // it.
  std::shared_ptr<HostOwnerLog> log = std::make_shared<HostOwnerLog>();

  void SetUp() override { owner->setKvxdelegate(log); }

  // Every call makes a new host, which also puts the shared zoom level back to 4. The owner is set
  // before the bars are handed over, and layout runs last so that the scroll view has its size.
  template <class T = kvxKlineVolScroollView>
  std::shared_ptr<T> host(size_t bars, const cg::Rect& frame = cg::Rect(0, 0, 480, 200)) {
    auto h = T::create(frame);
    screen.window->addSubview(h);
    h->setHoriTechObj(owner);
    h->UpdateData(techtest::walk(bars));
    h->layoutIfNeeded();
    return h;
  }
  // Draws the host once (the pane lays out and fills the window).
  void draw(ui::View& v) { qvtest::drawRecorded(v); }
  static double offset(const kvxKlineVolScroollView& h) { return h.klineVolScrollView->contentOffset().x; }
};

// 20 bars of 4 points need 80 points, far less than the 480 of the host, so the content is widened
// to the visible width and the window holds every bar.
TEST_F(KlineHostTest, FewerBarsThanFitDoNotScroll) {
  auto h = host(20);
  draw(*h);
  EXPECT_EQ(h->klineVolScrollView->contentSize().width, h->klineVolScrollView->bounds().size.width);
  EXPECT_EQ(offset(*h), 0);
  EXPECT_EQ(h->getTechStartIndex(), 0);
  EXPECT_EQ(h->ayDrawTechValue.size(), 20u);
}

TEST_F(KlineHostTest, TheNewestBarsStandAtTheRightUntilTheUserMoves) {
  auto h = host(1000);
  draw(*h);
  const auto& s = *h->klineVolScrollView;
  // 1000 bars of 4 points each.
  EXPECT_EQ(s.contentSize().width, 4000);
  EXPECT_EQ(offset(*h), 4000 - s.bounds().size.width);
  const int64_t D = h->getTechDrawNum();
  ASSERT_GT(D, 10);
  EXPECT_EQ(h->getTechStartIndex(), 1000 - D);
  // Compares the elements held, not their prices: the window must end with the very same bar as
  // the full list.
  EXPECT_EQ(h->ayDrawTechValue.back(), h->ayTechValue.back());

  // Dragged 400 points to the left: 100 bars hidden on the right.
  h->scrollViewWillBeginDragging(*h->klineVolScrollView);
  // The drag must begin before the offset is changed; this flag is what keeps the later UpdateData
  // from jumping back to the newest bars.
  EXPECT_TRUE(h->bHaveMoved);
  h->klineVolScrollView->setContentOffset(cg::Point(offset(*h) - 400, 0));
  draw(*h);
  // Points of content to the right of the visible part. Divided by the bar width of 4 they give
  // the bars hidden there, which the window's start must be moved back by.
  const double hidden = std::floor(s.contentSize().width - offset(*h) - s.bounds().size.width);
  EXPECT_GE(hidden, 400);
  EXPECT_EQ(h->getTechStartIndex(), 1000 - h->getTechDrawNum() - static_cast<int64_t>(hidden / 4));
  // New bars no longer pull the view to the right.
  const double at = offset(*h);
  h->UpdateData(techtest::walk(1001));
  EXPECT_EQ(offset(*h), at);
}

TEST_F(KlineHostTest, TheLeftEdgeAsksForOlderBarsAndKeepsTheSameBarsInView) {
  auto h = host(300);
  draw(*h);
  h->scrollViewWillBeginDragging(*h->klineVolScrollView);
  // Setting the offset to 0 runs the scroll callback, which marks the left edge as reached and
  // remembers the 300 bars held at that moment.
  h->klineVolScrollView->setContentOffset(cg::Point(0, 0));
  EXPECT_TRUE(h->bScroollTop);
  EXPECT_EQ(h->ayPreTechValue.size(), 300u);
  const auto firstShown = h->ayTechValue.front();
  EXPECT_EQ(h->getTechStartIndex(), 0);
  // 100 older bars in front of the same ones.
  auto older = techtest::walk(100, 3);
  // The old bars are reused as the same objects behind the new ones, so that firstShown can be
  // found again by identity.
  kvxTechValues all = older;
  all.insert(all.end(), h->ayTechValue.begin(), h->ayTechValue.end());
  h->UpdateData(all);
  // 100 more bars of 4 points each push the old ones 400 points to the right, and the offset
  // follows by the same amount.
  EXPECT_EQ(offset(*h), 100 * 4);
  draw(*h);
  // The bar that stood at the left edge of the content is at the same place of the view.
  auto at = std::find(h->ayTechValue.begin(), h->ayTechValue.end(), firstShown) - h->ayTechValue.begin();
  EXPECT_EQ(at, 100);
  // Bar 100 begins at 400 in the content; less the offset of 400, it stands at 0 in the view, as
  // before.
  EXPECT_EQ(static_cast<double>(at) * 4 - offset(*h), 0);
  const auto& s = *h->klineVolScrollView;
  const double hidden = std::floor(s.contentSize().width - offset(*h) - s.bounds().size.width);
  EXPECT_EQ(h->getTechStartIndex(), 400 - h->getTechDrawNum() - static_cast<int64_t>(hidden / 4));
  // A page that brought nothing moves nothing.
  h->klineVolScrollView->setContentOffset(cg::Point(0, 0));
  // 400 bars were held at the edge and 400 are given, so the difference, and with it the shift, is
  // 0.
  h->UpdateData(all);
  EXPECT_EQ(offset(*h), 0);
}

TEST_F(KlineHostTest, ZoomButtonsWalkTheWidthTable) {
  auto h = host(2000);
  draw(*h);
  h->OnZoom(false);
  // The host starts at level 4 but 4 points wide, while the table has 5 points at that level. The
  // first press goes to level 5, so the width jumps from 4 to 6.
  EXPECT_EQ(h->KLineCellWidth(), 6);
  // 24 more presses lead from level 5 to level 29, the last one, which is 30 points wide.
  for (int i = 1; i < 25; ++i) h->OnZoom(false);
  EXPECT_EQ(h->KLineCellWidth(), 30);
  EXPECT_EQ(kvxKlineZoomLevel(), 29);
  EXPECT_FALSE(h->btnZoomOut->isEnabled());
  EXPECT_EQ(h->btnZoomOut->alpha(), 0.5);
  // At the end of the table a further press changes nothing, so one press back gives 29 points and
  // not 30 again.
  h->OnZoom(false);
  EXPECT_EQ(h->KLineCellWidth(), 30);
  h->OnZoom(true);
  EXPECT_EQ(h->KLineCellWidth(), 29);
  EXPECT_TRUE(h->btnZoomOut->isEnabled());
  EXPECT_EQ(h->btnZoomOut->alpha(), 1.0);

  // A new host at width 4: zoom-in leaves it.
  auto fresh = host(2000);
  fresh->OnZoom(true);
  EXPECT_EQ(fresh->KLineCellWidth(), 4);
  EXPECT_EQ(kvxKlineZoomLevel(), 3);
}

TEST_F(KlineHostTest, AZoomPressKeepsTheWindowCentred) {
  auto h = host(2000);
  draw(*h);
  h->scrollViewWillBeginDragging(*h->klineVolScrollView);
  // 2000 points are 500 bars, which leaves bars on both sides; at the right edge the window could
  // not stay centred.
  h->klineVolScrollView->setContentOffset(cg::Point(offset(*h) - 2000, 0));
  draw(*h);
  const int64_t D = h->getTechDrawNum(), start = h->getTechStartIndex();
  const int64_t middle = start + D / 2;
  int64_t told = -1;
  h->clickRommInoutAcion = [&](int64_t shift) { told = shift; };
  // The callback gets half the drop in the number of bars drawn, which is how far the start must
  // move for the middle to stay in place.
  h->OnZoom(false);  // 4 -> 6
  draw(*h);
  EXPECT_EQ(told, (D - h->getTechDrawNum()) / 2);
  const int64_t newMiddle = h->getTechStartIndex() + h->getTechDrawNum() / 2;
  // Halving whole numbers and starting the window on a whole bar can move the middle slightly,
  // hence the margin of 2 bars.
  EXPECT_LE(std::abs(newMiddle - middle), 2);
}

TEST_F(KlineHostTest, PinchStepsNeedTheirThreshold) {
  struct Case {
    double scale, velocity, width;
  } cases[] = {
      {1.1, 0.5, 4.0},  // 0.1 slow: nothing
      {1.2, 0.5, 4.8},  // 0.2: one step wider
      {1.3, 5.0, 4.0},  // fast needs 0.5
      {1.5, 5.0, 4.8},
      {0.8, 0.5, 4.0},  // narrower: held at 4
  };
  for (const auto& c : cases) {
    // A new host for each case, so every width starts from 4 and no scale is carried over from the
    // case before.
    auto h = host(2000);
    h->pinchStep(ui::GestureState::Began, 1.0, 0, 2, 100);
    h->pinchStep(ui::GestureState::Changed, c.scale, c.velocity, 2, 100);
    EXPECT_DOUBLE_EQ(h->KLineCellWidth(), c.width) << c.scale << " " << c.velocity;
  }
  // Steps of 0.8 beyond the table, up to 300; the level follows where the table has the width.
  auto h = host(2000);
  h->pinchStep(ui::GestureState::Began, 1.0, 0, 2, 100);
  double scale = 1.0;
  // Each step is measured from the scale of the one before: 1.2, 1.4 and 1.6 are three steps of
  // 0.8, so 4 becomes 6.4.
  for (int i = 0; i < 3; ++i) h->pinchStep(ui::GestureState::Changed, scale += 0.2, 0, 2, 100);
  EXPECT_DOUBLE_EQ(h->KLineCellWidth(), 6.4);
  // Level 5 is 6 points wide, the whole part of 6.4.
  EXPECT_EQ(kvxKlineZoomLevel(), 5);
  // One more step would give 300.7, which is held at the maximum of 300. The table ends at 30
  // points, so the level keeps its last value.
  h->setKLineCellWidth(299.9);
  h->pinchStep(ui::GestureState::Changed, scale += 0.2, 0, 2, 100);
  EXPECT_DOUBLE_EQ(h->KLineCellWidth(), 300);
  EXPECT_EQ(kvxKlineZoomLevel(), 5);
  // One finger moves nothing but counts as a move.
  auto one = host(2000);
  one->pinchStep(ui::GestureState::Began, 1.0, 0, 1, 0);
  one->pinchStep(ui::GestureState::Changed, 1.4, 0, 1, 0);
  EXPECT_EQ(one->KLineCellWidth(), 4);
  EXPECT_TRUE(one->bHaveMoved);
}

TEST_F(KlineHostTest, TopButtonTitlesFollowTheIndicatorAndTheRightsMode) {
  auto h = host(100);
  h->TechObjMACD->techName = "";
  // The title is built from the pane's techName, so it has to be asked for again after each change
  // of that name.
  h->setZhibiaoChuquanText();
  EXPECT_EQ(h->btnZhiBiaoView->currentTitle(), "指标 ▾");
  h->TechObjMACD->techName = "MACD";
  h->setZhibiaoChuquanText();
  EXPECT_EQ(h->btnZhiBiaoView->currentTitle(), "MACD ▾ ");
  EXPECT_GT(h->fLeftZhibiaoTextWith, 2);
  // Indexed by the rights mode, 0 to 2.
  const char* titles[] = {"除权 ▾ ", "前复权 ▾", "后复权 ▾"};
  for (uint64_t mode : {0, 1, 2}) {
    kvxTechSetting::getInstance()->setNKLineChuQuan(mode);
    h->setZhibiaoChuquanText();
    EXPECT_EQ(h->btnChuQuanView->currentTitle(), titles[mode]);
    // The right edge stays 2 points inside the 480-point host however wide the title is; the
    // button grows to the left.
    EXPECT_EQ(h->btnChuQuanView->frame().maxX(), 478);
  }
  // The zoom buttons hang on the rights button in a chain with gaps of 5 points, so they move
  // along when its title changes width.
  EXPECT_EQ(h->btnZoomOut->frame().maxX(), h->btnChuQuanView->frame().minX() - 5);
  EXPECT_EQ(h->btnZoomIn->frame().maxX(), h->btnZoomOut->frame().minX() - 5);
}

TEST_F(KlineHostTest, ThePriceHostsButtonsFollowTheFeatureSwitches) {
  for (bool on : {false, true}) {
    auto f = kvxFuctionListObj::getShareInstance();
    // The switches are set before the host is made, because they decide whether the two optional
    // buttons exist at all.
    f->setBTechDrawLine(on);
    f->setBShowChiCangLine(on);
    auto p = host<kvxKlineScroollView>(100);
    EXPECT_EQ(p->KLineZhibiao(), 1900);
    ASSERT_TRUE(p->btnCycle);
    EXPECT_EQ(p->btnCycle->currentTitle(), "设置");
    EXPECT_EQ(static_cast<bool>(p->btnDrawLine), on);
    EXPECT_EQ(static_cast<bool>(p->btnSetUserPrice), on);
    EXPECT_FALSE(p->btnZoomIn);
    p->layoutIfNeeded();
    // 480 less the margin of 2 and the width of 49 gives 429.
    EXPECT_EQ(p->btnCycle->frame(), (cg::Rect{429, 0, 49, 22}));
    if (on) {
      // To the left of the settings button with a gap of 3: 429 - 3 - 38 = 388.
      EXPECT_EQ(p->btnDrawLine->frame(), (cg::Rect{388, 0, 38, 22}));
      // The switch just creates this button; it stays hidden until setBShowPriceBtn shows it.
      EXPECT_TRUE(p->btnSetUserPrice->isHidden());
      p->setBShowPriceBtn(true);
      p->layoutIfNeeded();
      EXPECT_FALSE(p->btnSetUserPrice->isHidden());
      EXPECT_EQ(p->fLeftMarginOfParam, 49);
    }
  }
}

TEST_F(KlineHostTest, ATapOnTheLowerPaneStepsTheIndicator) {
  owner->ayZhiBiao = {1901, 1902, 1912};
  auto h = host(200);
  // Drawing fills KLineDrawRect and the pane's rectangle; before it there would be no area to tap.
  draw(*h);
  const cg::Point inPane(h->KLineDrawRect.midX(), h->KLineDrawRect.midY());
  struct Case {
    // 1912 is the last in the list and wraps to 1901. 1915 is not in the list, so it steps from
    // index 2, left by the case before, to index 0; the order of the cases therefore matters.
    int64_t from, to;
  } cases[] = {{1912, 1901}, {1901, 1902}, {1902, 1912}, {1915, 1901}};
  for (const auto& c : cases) {
    h->kvxChangeZhiBiao(c.from);
    h->tapAt(inPane);
    EXPECT_EQ(h->KLineZhibiao(), c.to) << c.from;
    EXPECT_EQ(log->indicators.back(), c.to);
  }
  EXPECT_EQ(log->tips.back(), false);
  // The price pane stays on its bars.
  auto p = host<kvxKlineScroollView>(200);
  draw(*p);
  // The log is shared with the lower host above, so the check compares counts rather than
  // expecting an empty list.
  const size_t told = log->indicators.size();
  p->tapAt(cg::Point(p->KLineDrawRect.midX(), p->KLineDrawRect.midY()));
  EXPECT_EQ(p->KLineZhibiao(), 1900);
  EXPECT_EQ(log->indicators.size(), told);
  EXPECT_FALSE(p->bShowCorss);
}

TEST_F(KlineHostTest, TipsTextsByCycleAndTheFirstDaysPrice) {
  auto p = host<kvxKlineScroollView>(0);
  // The arguments run open, high, low, close, volume and time; 3151030 reads as 03-15 10:30.
  kvxTechValues bars = {techtest::bar(1000, 1100, 900, 1050, 5000, 3151030), techtest::bar(1050, 1200, 1000, 1100, 6000, 3151100)};
  p->UpdateData(bars);
  // The tips read the window's bars and their number, so the host is drawn before the cross-hair
  // is set by hand.
  draw(*p);
  p->bShowCorss = true;
  p->crossStart = 0;
  struct Case {
    int64_t cycle;
    const char* time;
  } cases[] = {{1, "03-15\r\n10:30"}, {90, "03-15\r\n10:30"}, {9, "03-15\r\n10:30"}};
  for (const auto& c : cases) {
    p->setKLineCycleStyle(c.cycle);
    EXPECT_EQ(p->cursorTips().get("Stock_Time").stringValue(), c.time) << c.cycle;
  }
  // Without a first-day price the first bar changes by 0; with one, against it.
  EXPECT_EQ(p->cursorTips().get("Stock_UpDown").stringValue(), p->TechObjMACD->getValueString(0));
  EXPECT_EQ(p->cursorTips().get("Stock_PriceRange").stringValue(), "0.00%");
  owner->nFirstDayPrice = 1000;
  // The close of 1050 against a first-day price of 1000 is 50 * 100 / 1000.
  EXPECT_EQ(p->cursorTips().get("Stock_PriceRange").stringValue(), "5.00%");
  EXPECT_EQ(p->cursorTips().get("kvxKLinePreClose").stringValue(), p->TechObjMACD->getValueString(1000));
  p->crossStart = 1;
  // From the second bar on, the close before it counts and not the first-day price: 1100 - 1050 =
  // 50.
  EXPECT_EQ(p->cursorTips().get("Stock_UpDown").stringValue(), p->TechObjMACD->getValueString(50));
  EXPECT_EQ(p->cursorTips().get("Stock_HuanShou").stringValue(), "-.-%");

  p->UpdateData(kvxTechValues{techtest::bar(1000, 1100, 900, 1050, 5000, 20170315)});
  draw(*p);
  p->bShowCorss = true;
  p->crossStart = 0;
  p->setKLineCycleStyle(0);
  EXPECT_EQ(p->cursorTips().get("Stock_Time").stringValue(), "2017\r\n03-15");
  // A previous close of 0 sends nothing; nor does a fund.
  p->UpdateData(kvxTechValues{techtest::bar(0, 0, 0, 0, 0, 20170315)});
  draw(*p);
  p->bShowCorss = true;
  EXPECT_TRUE(p->cursorTips().empty());
  // A bar with a valid close comes back first, so that the empty tips below can be due to the fund
  // kind alone.
  p->UpdateData(kvxTechValues{techtest::bar(1000, 1100, 900, 1050, 5000, 20170315)});
  draw(*p);
  p->bShowCorss = true;
  p->setPStockInfo(qvtest::stock("510050", 0x4601));
  EXPECT_TRUE(p->cursorTips().empty());
}

TEST_F(KlineHostTest, TheDateLabelOfADailyBarAsksForThatDay) {
  for (int64_t cycle : {0, 5}) {
    auto p = host<kvxKlineScroollView>(200);
    p->setKLineCycleStyle(cycle);
    draw(*p);
    // longPressAt takes content coordinates. The area stands at its newest bars, so its offset is
    // not 0 and the host point has to be converted.
    p->longPressAt(p->klineVolScrollView->convertPointFromView(cg::Point(p->KLineDrawRect.midX(), 40), p.get()));
    ASSERT_TRUE(p->bShowCorss);
    EXPECT_FALSE(p->klineVolScrollView->isScrollEnabled());
    draw(*p);  // places the date label
    ASSERT_FALSE(p->rcCursorTime.isEmpty());
    // The log lives through both cycles, so requests are counted from here.
    const size_t asked = log->dates.size();
    const uint32_t day = p->ayDrawTechValue[static_cast<size_t>(p->crossStart)]->ulTime;
    p->tapAt(cg::Point(p->rcCursorTime.midX(), p->rcCursorTime.midY()));
    if (cycle == 0) {
      ASSERT_EQ(log->dates.size(), asked + 1);
      EXPECT_EQ(log->dates.back(), std::to_string(day));
      EXPECT_EQ(log->dates.back().size(), 8u);
    } else {
      // On another cycle the label does nothing. The cross-hair is showing, so the tap does not
      // step an indicator either and simply hides it.
      EXPECT_EQ(log->dates.size(), asked);
    }
    EXPECT_FALSE(p->bShowCorss);
    EXPECT_TRUE(p->klineVolScrollView->isScrollEnabled());
    EXPECT_FALSE(log->data.empty());  // the tips went out while it showed
  }
}

TEST_F(KlineHostTest, TheRecognisersShowAndHideTheCrossHair) {
  auto h = host(300);
  draw(*h);
  screen.driver.longPress(h->klineVolScrollView.get(), 0.5);
  ASSERT_TRUE(h->bShowCorss);
  // One entry for the whole press: it begins once without moving, and its end reports nothing.
  EXPECT_EQ(log->tips, (std::vector<bool>{true}));
  EXPECT_FALSE(h->klineVolScrollView->isScrollEnabled());
  // The lower host draws no date label, so a tap anywhere on it just hides the cross-hair.
  screen.driver.tap(h->klineVolScrollView.get());
  EXPECT_FALSE(h->bShowCorss);
  EXPECT_TRUE(h->klineVolScrollView->isScrollEnabled());
  EXPECT_EQ(log->tips.back(), false);
  // Two fingers spread: wider bars.
  screen.driver.pinch(h.get(), 2.0);
  EXPECT_GT(h->KLineCellWidth(), 4);
  EXPECT_TRUE(h->bHaveMoved);
}

TEST_F(KlineHostTest, APressLeftOfTheChartOrOutsideTheContentLeavesTheCrossHair) {
  auto h = host(20);
  draw(*h);
  // Left of the content, so the press returns before a bar is chosen or the tips are opened.
  h->longPressAt(cg::Point(-5, 40));
  EXPECT_EQ(h->crossStart, 0);
  EXPECT_TRUE(log->tips.empty());
  // One point past the content, which here is as wide as the visible part because 20 bars do not
  // fill it.
  h->longPressAt(cg::Point(h->klineVolScrollView->contentSize().width + 1, 40));
  EXPECT_TRUE(log->tips.empty());
}

// A scroll redraws the window over the lines held; bars handed over, another indicator or
// changed parameters compute them again. The window's range is that of a full pass.
TEST_F(KlineHostTest, AScrollKeepsTheLinesThatNewBarsOrParametersComputeAgain) {
  auto h = host(1000);
  kvxTechObjNew& p = *h->TechObjMACD;
  h->kvxChangeZhiBiao(kvxTechIdMACD);
  draw(*h);
  // The later checks count from here; each change below should add exactly one pass.
  const uint64_t passes = p.indicatorPasses();
  ASSERT_FALSE(p.ayParamsValue.empty());
  const int64_t start = h->getTechStartIndex();

  h->scrollViewWillBeginDragging(*h->klineVolScrollView);
  h->klineVolScrollView->setContentOffset(cg::Point(offset(*h) - 2000, 0));
  draw(*h);
  // 2000 points are 500 bars of 4 points, so the window has clearly moved, yet no new pass may
  // have run.
  ASSERT_LT(h->getTechStartIndex(), start - 400);
  EXPECT_EQ(p.indicatorPasses(), passes);
  const kvxTechLines kept = p.ayParamsValue;
  const double top = p.MaxValue, bottom = p.MinValue;
  p.CalculateValue();  // everything again, for the same window
  // The full pass must give the same lines and the same range as the scrolled redraw, which shows
  // that the lines kept were still right.
  EXPECT_EQ(p.indicatorPasses(), passes + 1);
  EXPECT_EQ(p.ayParamsValue, kept);
  EXPECT_EQ(p.MaxValue, top);
  EXPECT_EQ(p.MinValue, bottom);

  // The same number of bars handed over again, prices of another walk.
  h->UpdateData(techtest::walk(1000, 11));
  draw(*h);
  EXPECT_EQ(p.indicatorPasses(), passes + 2);
  EXPECT_NE(p.ayParamsValue, kept);
  // A redraw with nothing changed adds no pass.
  draw(*h);
  EXPECT_EQ(p.indicatorPasses(), passes + 2);

  // A parameter edited where the settings keep it.
  auto set = kvxTechSetting::getInstance()->techParamSettingFor(kvxTechIdMACD);
  ASSERT_TRUE(set && !set->ayParams.empty());
  const int64_t was = set->ayParams[0];
  // Written straight into the settings object without telling the host, so the pane has to notice
  // it while drawing.
  set->ayParams[0] = was + 3;
  draw(*h);
  // Put back because the settings are shared by the whole process. The pane has not yet drawn with
  // the old value again.
  set->ayParams[0] = was;
  EXPECT_EQ(p.indicatorPasses(), passes + 3);

  h->kvxChangeZhiBiao(kvxTechIdRSI);
  draw(*h);
  // The restored parameter and the new indicator are both picked up by this one drawing, so they
  // cost a single pass.
  EXPECT_EQ(p.indicatorPasses(), passes + 4);
}

}  // namespace
