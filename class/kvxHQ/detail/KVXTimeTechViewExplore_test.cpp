// The day K-line on a detail page explored as a person does: drags through the history,
// the zoom buttons and a long press that shows the bar's values, on a 375 x 667 screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "KVXUserStockDetailTableView.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "SimTrend.h"
#include "kvxDetailTestSupport_test.h"
#include "kvxHandicapView.h"
#include "kvxResourcePath.h"
#include "kvx_testing.h"
#include "kvxTechObj.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "kvxTipsView.h"
#include "ui/Window.h"
#include "kvx_test_png.h"

namespace {

using detailtest::detailStock;
using detailtest::listRow;

struct KLineExploreTest : detailtest::ChartFixture {
  void SetUp() override {
    ChartFixture::SetUp();
    kvxFuctionListObj::getShareInstance()->setBShowFiveTrend(true);
  }
  // A detail page of 600001 on a chart tab, once `loaded` holds.
  template <class Loaded>
  KVXTimeTechView& onTab(int64_t tab, Loaded loaded) {
    auto& area = openDetail(ns::Array{listRow("600001", 0x1101)}, detailStock("600001", 0x1101, "海岳银行"));
    area.kvxSegmentView_didSelectAtIndex(*area.segmentView, tab);
    EXPECT_TRUE(until([&] { return loaded(area); }));
    screen.driver.settle();
    render();
    return area;
  }
  cg::Point onChart(kvxTechView& chart, double x, double y) { return chart.convertPointToView(cg::Point(x, y), nullptr); }
  uint32_t dayAt(kvxTechView& chart, int64_t i) { return chart.ayTechValue.at(static_cast<size_t>(i))->ulTime; }
};

// The value beside a title in the tips strip ("开:" → the open), empty when not shown.
std::string tipValue(kvxTipsView& tips, const std::string& title) {
  tips.layoutIfNeeded();
  const ui::Label* head = nullptr;
  for (const auto& v : tips.subviews())
    if (auto* l = dynamic_cast<ui::Label*>(v.get()); l && l->text() == title) head = l;
  if (!head) return "";
  for (const auto& v : tips.subviews())
    if (auto* l = dynamic_cast<ui::Label*>(v.get());
        l && l != head && l->frame().minX() == head->frame().maxX() && l->frame().minY() == head->frame().minY())
      return l->text();
  return "";
}

TEST_F(KLineExploreTest, DragsScrollBackThroughTheHistoryAndForwardToToday) {
  auto& area = dayChart();
  auto& chart = *area.pTech;
  const int64_t N = static_cast<int64_t>(chart.ayTechValue.size());
  ASSERT_GT(N, 120);
  ASSERT_EQ(chart.TechEndIndex, N);  // today's bar at the right edge
  // Across the candles, above the zoom buttons at the price pane's lower right.
  const cg::Rect r = chart.KLineDrawRect;
  const double y = r.minY() + 60;
  auto before = render();
  // Finger to the right: older bars come in from the left.
  screen.driver.drag(onChart(chart, r.minX() + 40, y), onChart(chart, r.maxX() - 40, y));
  screen.driver.settle();
  auto back = render();
  EXPECT_LT(chart.TechEndIndex, N - 5);
  EXPECT_GE(chart.TechStartIndex, 0);
  EXPECT_FALSE(area.isHorizon);  // a drag is no tap: the landscape chart stays shut
  int changed = 0;
  for (double x = r.minX() + 2; x < r.maxX() - 2; x += 3)
    for (double v = r.minY() + 2; v < r.maxY() - 2; v += 3) {
      const cg::Point at = onChart(chart, x, v);
      changed += back->pixelAtPoint(at.x, at.y) != before->pixelAtPoint(at.x, at.y);
    }
  EXPECT_GT(changed, 200);
  png("detail_kline_dragged_back");
  const int64_t endBack = chart.TechEndIndex;

  // Finger to the left: towards today again, and never past it.
  for (int i = 0; i < 3; ++i) {
    screen.driver.drag(onChart(chart, r.maxX() - 40, y), onChart(chart, r.minX() + 40, y));
    screen.driver.settle();
  }
  EXPECT_GT(chart.TechEndIndex, endBack);
  EXPECT_EQ(chart.TechEndIndex, N);
  render();
  EXPECT_EQ(chart.TechEndIndex, N);

  // A slow drag (about 70 points a second) scrolls by the bars the finger passed over.
  const double cell = chart.KLineCellWidth;
  screen.driver.drag(onChart(chart, r.minX() + 100, y), onChart(chart, r.minX() + 310, y), 3, 60);
  screen.driver.settle();
  EXPECT_NEAR(static_cast<double>(N - chart.TechEndIndex), 210 / cell, 3);
}

TEST_F(KLineExploreTest, ZoomButtonsKeepTodayAtTheRightEdgeAndZoomOutFromTheStart) {
  auto& area = dayChart();
  auto& chart = *area.pTech;
  const int64_t N = static_cast<int64_t>(chart.ayTechValue.size());
  const uint32_t today = dayAt(chart, N - 1);
  ASSERT_TRUE(chart.btnZoomIn && chart.btnZoomOut);
  EXPECT_TRUE(chart.btnZoomOut->isEnabled());
  const double start = chart.KLineCellWidth;
  auto tap = [&](const cg::Rect& rc) {
    ASSERT_FALSE(rc.isEmpty());
    screen.driver.tapAt(onChart(chart, rc.midX(), rc.midY()));
    screen.driver.advance(1);
    screen.driver.settle();
    render();
  };
  // In: wider bars, fewer of them; today's stays the last one drawn.
  double width = start;
  int64_t first = chart.TechStartIndex;
  for (int i = 0; i < 3; ++i) {
    tap(chart.rcZoomIn);
    EXPECT_GT(chart.KLineCellWidth, width) << "press " << i;
    EXPECT_GT(chart.TechStartIndex, first) << "press " << i;  // the oldest give way
    EXPECT_EQ(chart.TechEndIndex, N) << "press " << i;
    EXPECT_EQ(dayAt(chart, chart.TechEndIndex - 1), today);
    width = chart.KLineCellWidth;
    first = chart.TechStartIndex;
  }
  png("detail_kline_zoomed_in");
  // Out again, and past the width the chart started with down to the narrowest bars, where
  // the button is dimmed and further presses change nothing.
  for (int i = 0; i < 3; ++i) tap(chart.rcZoomOut);
  EXPECT_EQ(chart.KLineCellWidth, start);
  for (int i = 0; i < 8 && chart.btnZoomOut->isEnabled(); ++i) {
    tap(chart.rcZoomOut);
    EXPECT_LT(chart.KLineCellWidth, width);
    width = chart.KLineCellWidth;
    EXPECT_EQ(chart.TechEndIndex, N);
  }
  EXPECT_LT(chart.KLineCellWidth, start);
  EXPECT_EQ(chart.KLineCellWidth, kvxTechBarWidthOfLevel(0) + 2);
  EXPECT_FALSE(chart.btnZoomOut->isEnabled());
  EXPECT_TRUE(chart.btnZoomIn->isEnabled());
  tap(chart.rcZoomOut);
  EXPECT_EQ(chart.KLineCellWidth, width);
  png("detail_kline_zoomed_out");
}

TEST_F(KLineExploreTest, ALongPressShowsTheBarsOpenHighLowAndCloseWhileTheFingerIsDown) {
  auto& area = dayChart();
  auto& chart = *area.pTech;
  ASSERT_TRUE(area.tipsView && chart.TechObjPKLine);
  const cg::Rect r = chart.KLineDrawRect;
  auto finger = screen.driver.touchDown(onChart(chart, r.midX() + 40, r.midY()));
  screen.driver.advance(1);
  screen.driver.settle();
  render();
  ASSERT_TRUE(chart.TechCursorDraw);
  ASSERT_GE(chart.TechCurIndex, 0);
  EXPECT_EQ(area.tipsView->alpha(), 1);
  auto expectBar = [&] {
    const auto& bar = *chart.ayTechValue.at(static_cast<size_t>(chart.TechCurIndex));
    const auto& pane = *chart.TechObjPKLine;
    EXPECT_EQ(tipValue(*area.tipsView, "时:"), std::to_string(bar.ulTime));
    EXPECT_EQ(tipValue(*area.tipsView, "开:"), pane.getValueString(bar.nOpenPrice));
    EXPECT_EQ(tipValue(*area.tipsView, "高:"), pane.getValueString(bar.nHighPrice));
    EXPECT_EQ(tipValue(*area.tipsView, "低:"), pane.getValueString(bar.nLowPrice));
    EXPECT_EQ(tipValue(*area.tipsView, "收:"), pane.getValueString(bar.nClosePrice));
    EXPECT_FALSE(tipValue(*area.tipsView, "量:").empty());
    EXPECT_NE(tipValue(*area.tipsView, "幅:").find('%'), std::string::npos);
  };
  expectBar();
  png("detail_kline_cross");
  // Held, the finger moves the cross along the bars; the chart does not scroll.
  const int64_t was = chart.TechCurIndex, startIndex = chart.TechStartIndex;
  screen.driver.touchMove(finger, onChart(chart, r.midX() - 60, r.midY()));
  screen.driver.settle();
  render();
  EXPECT_LT(chart.TechCurIndex, was);
  EXPECT_EQ(chart.TechStartIndex, startIndex);
  expectBar();
  // Lifted, the cross and the values go, and the lift opens nothing.
  screen.driver.touchUp(finger);
  screen.driver.advance(1);
  screen.driver.settle();
  render();
  EXPECT_FALSE(chart.TechCursorDraw);
  EXPECT_EQ(area.tipsView->alpha(), 0);
  EXPECT_FALSE(area.isHorizon);
  // A press again, and a tap below the chart after it: no cross is left behind.
  finger = screen.driver.touchDown(onChart(chart, r.midX(), r.midY()));
  screen.driver.advance(1);
  screen.driver.settle();
  ASSERT_TRUE(chart.TechCursorDraw);
  screen.driver.touchUp(finger);
  screen.driver.settle();
  screen.driver.tapAt(onChart(chart, r.midX(), chart.bounds().size.height - 5));
  screen.driver.advance(1);
  screen.driver.settle();
  EXPECT_FALSE(chart.TechCursorDraw);
  EXPECT_EQ(area.tipsView->alpha(), 0);
}

TEST_F(KLineExploreTest, AFiveDayLongPressShowsTheMinutesValuesInThePanelsStrip) {
  // The shipped detail configuration, with its 盘口 section under the chart.
  std::ifstream in(kvx::testing::sourceDir() / "resources/kvx.bundle/plist/kvxTrendDetailConfigNew.plist", std::ios::binary);
  bundle.write("kvx.bundle/plist/kvxTrendDetailConfigNew.plist",
               std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  kvxResetResourceCachesForTests();
  auto& area = onTab(1, [](KVXTimeTechView& a) { return a.pFiveTrend && !a.pFiveTrend->ayTrendValues.empty(); });
  ASSERT_TRUE(area.pFiveTrend && !area.pFiveTrend->ayTrendValues.empty());
  auto& five = *area.pFiveTrend;
  ASSERT_TRUE(area.tipsView);
  // The 盘口 section under the chart keeps its values on this tab: the five days' own record.
  auto group = page->groupAt(1);
  ASSERT_TRUE(group);
  auto handicap = [&] { return std::dynamic_pointer_cast<kvxHandicapView>(group->dictShowViews.get("0").object()); };
  auto previousClose = [&]() -> std::string {
    auto h = handicap();
    if (!h) return "";
    for (const auto& e : h->ayContent)
      if (e.dictionary().get("kvxTitle").stringValue() == "昨收:") return e.dictionary().get("kvxValue").stringValue();
    return "";
  };
  ASSERT_TRUE(until([&] { return previousClose() == "10.00"; }));
  const cg::Rect r = five.TrendDrawRect;
  // A tap alone shows no cursor: the chart is explored by a held finger.
  screen.driver.tapAt(five.convertPointToView(cg::Point(r.midX(), r.midY()), nullptr));
  screen.driver.settle();
  EXPECT_FALSE(five.bTrendDrawCursor);
  auto finger = screen.driver.touchDown(five.convertPointToView(cg::Point(r.minX() + r.size.width * 0.3, r.midY()), nullptr));
  screen.driver.advance(1);
  screen.driver.settle();
  render();
  ASSERT_TRUE(five.bTrendDrawCursor);
  ASSERT_LT(five.TrendCurIndex, static_cast<int64_t>(five.ayTrendValues.size()));
  EXPECT_EQ(area.tipsView->alpha(), 1);
  auto expectMinute = [&] {
    const auto& minute = *five.ayTrendValues.at(static_cast<size_t>(five.TrendCurIndex));
    EXPECT_EQ(tipValue(*area.tipsView, "价:"), five.getValueString(minute.ulClosePrice));
    EXPECT_FALSE(tipValue(*area.tipsView, "涨:").empty());
    EXPECT_NE(tipValue(*area.tipsView, "幅:").find('%'), std::string::npos);
    EXPECT_FALSE(tipValue(*area.tipsView, "量:").empty());
    EXPECT_FALSE(tipValue(*area.tipsView, "均:").empty());
  };
  expectMinute();
  // The strip lies over the period tabs, the chart below stays clear of a box of its own.
  EXPECT_LE(area.tipsView->frame().maxY(), five.frame().minY());
  png("detail_five_day_press");
  const int64_t was = five.TrendCurIndex;
  screen.driver.touchMove(finger, five.convertPointToView(cg::Point(r.minX() + r.size.width * 0.7, r.midY()), nullptr));
  screen.driver.settle();
  render();
  EXPECT_GT(five.TrendCurIndex, was);
  expectMinute();
  // Lifted, the cursor and its values go.
  screen.driver.touchUp(finger);
  screen.driver.advance(1);
  screen.driver.settle();
  render();
  EXPECT_FALSE(area.isHorizon);
  EXPECT_FALSE(five.bTrendDrawCursor);
  EXPECT_EQ(area.tipsView->alpha(), 0);
  png("detail_five_day_lifted");
}

TEST_F(KLineExploreTest, TheMACDHistogramIsDrawnAtOnePixelAPoint) {
  auto& area = dayChart();
  auto& chart = *area.pTech;
  chart.kvxChangeZhiBiao(1902);
  screen.driver.settle();
  ASSERT_TRUE(chart.TechObjMACD && !chart.TechObjMACD->isHidden());
  // The narrowest bars are the hardest case.
  for (int i = 0; i < 4 && chart.btnZoomOut->isEnabled(); ++i) chart.onClickZoom(chart.btnZoomOut.get());
  auto shot = render();  // scale 1
  const cg::Rect pane = chart.TechObjMACD->KLineDrawRect;
  const cg::Color up = kvxThemeHQKLineUpColor(), down = kvxThemeHQKLineDownColor();
  auto near = [](const cg::Pixel& p, const cg::Color& c) {
    return std::abs(p.r - c.r * 255) + std::abs(p.g - c.g * 255) + std::abs(p.b - c.b * 255) < 40;
  };
  int ups = 0, downs = 0;
  for (double x = pane.minX() + 1; x < pane.maxX() - 1; x += 1)
    for (double y = pane.minY() + 1; y < pane.maxY() - 1; y += 1) {
      const cg::Point at = onChart(chart, x, y);
      const cg::Pixel p = shot->pixelAtPoint(at.x, at.y);
      ups += near(p, up);
      downs += near(p, down);
    }
  EXPECT_GT(ups, 100);
  EXPECT_GT(downs, 100);
  if (auto pngFile = kvx::testing::pngPath("detail_kline_macd_scale1")) shot->writePNG(*pngFile);
}

// A share standing at its previous close while its sector moves: the header's industry row
// reads the sector's change of the moment on the intraday chart, the monthly K-line and a
// minute K-line alike (it read "--%", the share's own flat change).
TEST_F(KLineExploreTest, TheIndustryRowKeepsTheSectorsChangeOnEveryChart) {
  const kvxsim::Instrument* share = nullptr;
  kvxsim::MarketTime at{};
  int32_t sectorChange = 0;
  for (int minute = 9 * 60 + 31; !share && minute < 15 * 60; ++minute) {
    const kvxsim::MarketTime t{20170322, minute / 60, minute % 60};
    for (const auto& i : market.instruments()) {
      const kvxsim::Instrument* sector = i.cls == kvxsim::Class::Share && i.kind == 0x1101 && !i.industryCode.empty()
                                             ? market.find(i.industryCode)
                                             : nullptr;
      if (!sector || market.quoteAt(i, t).change() != 0) continue;
      const int32_t change =
          static_cast<int32_t>(int64_t{market.quoteAt(*sector, t).change()} * 10000 / sector->prevClose);
      if (change == 0) continue;
      share = &i, at = t, sectorChange = change;
      break;
    }
  }
  ASSERT_TRUE(share) << "no flat share beside a moving sector on the day";
  market.setTime(at);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.2f%%", sectorChange / 100.0);
  auto& area =
      openDetail(ns::Array{listRow(share->code, share->kind)}, detailStock(share->code, share->kind, share->name));
  auto shownTexts = [&] {
    std::vector<std::string> texts;
    screen.driver.forEachView(page->pHeaderView.get(), [&](ui::View* v) {
      if (auto* l = dynamic_cast<ui::Label*>(v); l && !l->isHidden()) texts.push_back(l->text());
    });
    return texts;
  };
  const std::string row = share->industryName + "  " + expected;
  auto rowShown = [&] {
    const auto texts = shownTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.starts_with(row); });
  };
  auto showsSector = [&](const char* chart) {
    SCOPED_TRACE(chart);
    screen.driver.settle();
    const auto texts = shownTexts();
    EXPECT_TRUE(rowShown()) << row << " in " << testing::PrintToString(texts);
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                             [](const std::string& t) { return t.find("--%") != std::string::npos; }));
  };
  ASSERT_TRUE(page->pHeaderView);
  // The intraday chart's first answer fills the header.
  EXPECT_TRUE(until(rowShown));
  showsSector("分时");
  area.kvxSegmentView_didSelectAtIndex(*area.segmentView, 4);
  ASSERT_TRUE(until([&] { return area.pTech && !area.pTech->ayTechValue.empty(); }));
  showsSector("月K");
  area.applyMinuteItem(1);
  ASSERT_TRUE(
      until([&] { return area.pTech && area.pTech->KLineCycleStyle == 1 && !area.pTech->ayTechValue.empty(); }));
  showsSector("5分钟");
}

// With the shipped configuration the 盘口 section lies under the chart: at first its lower
// rows are under the bottom bar; a drag up the page brings its last row above the bar, on
// the intraday tab and on 五日.
TEST_F(KLineExploreTest, TheLastHandicapRowIsReachedAboveTheBottomBar) {
  std::ifstream in(kvx::testing::sourceDir() / "resources/kvx.bundle/plist/kvxTrendDetailConfigNew.plist", std::ios::binary);
  bundle.write("kvx.bundle/plist/kvxTrendDetailConfigNew.plist",
               std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  kvxResetResourceCachesForTests();
  for (int64_t tab : {0, 1}) {
    SCOPED_TRACE(tab);
    auto& area = onTab(tab, [](KVXTimeTechView& a) {
      return a.pHoriTrend || (a.pFiveTrend && !a.pFiveTrend->ayTrendValues.empty());
    });
    (void)area;
    auto group = page->groupAt(1);
    ASSERT_TRUE(group);
    auto handicap = [&] { return std::dynamic_pointer_cast<kvxHandicapView>(group->dictShowViews.get("0").object()); };
    ASSERT_TRUE(until([&] { return handicap() && !handicap()->ayContent.empty(); }));
    ASSERT_TRUE(page->pBottomView && !page->pBottomView->isHidden());
    const double barTop = page->pBottomView->convertRectToView(page->pBottomView->bounds(), nullptr).minY();
    // The lowest text of the section, in window points.
    auto lowest = [&] {
      double bottom = 0;
      screen.driver.forEachView(handicap().get(), [&](ui::View* v) {
        if (auto* l = dynamic_cast<ui::Label*>(v); l && !l->text().empty() && !l->isHidden())
          bottom = std::max(bottom, l->convertRectToView(l->bounds(), nullptr).maxY());
      });
      return bottom;
    };
    ASSERT_GT(lowest(), barTop) << "the section starts under the bar";
    for (int i = 0; i < 3; ++i) {
      screen.driver.drag(cg::Point(187, 560), cg::Point(187, 160), 0.3, 10);
      screen.driver.advance(1.5);
    }
    screen.driver.settle();
    EXPECT_LE(lowest(), barTop) << "the last row shows above the bar";
    EXPECT_GT(lowest(), barTop - 120) << "and the page ends with it";
    png(tab == 0 ? "detail_handicap_scrolled" : "detail_handicap_scrolled_five");
    page->removeFromSuperview();
  }
}

}  // namespace
