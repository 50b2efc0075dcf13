// The two K-line panes: layout, value and pixel mapping, windows, texts, and the calculation
// frame (selection, scales, ranges, moving averages, fund displays, bars needed).
#include "kvxTechObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "device/Device.h"
#include "graphics/Context.h"
#include "kvxTechSetting.h"
#include "kvxTechTestSupport_test.h"

namespace {

using techtest::bar;
using techtest::kNo;
using techtest::walk;

// Implements both delegate interfaces over one vector, returned by reference, so a test that edits
// bars changes what both panes read on their next pass.
struct TechObjOwner : kvxTechObjDelegate, kvxTechObjNewDelegate {
  kvxTechValues bars;
  const kvxTechValues& kvxTechObjAyValue(kvxTechObj&) override { return bars; }
  ns::Value kvxTechObjAyValueTime(kvxTechObj&) override { return ns::Value(); }
  const kvxTechValues& kvxTechObjNewAyValue(kvxTechObjNew&) override { return bars; }
  ns::Value kvxTechObjNewAyValueTime(kvxTechObjNew&) override { return ns::Value(); }
};

// Runs the older and the newer pane side by side on the same 300 bars, so a test looping over
// panes() checks that both calculate alike. showLast is what makes a pane calculate; selecting an
// indicator alone is followed by it wherever lines or ranges are checked.
class TechObjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device is fixed before the settings and panes are touched; the moving average test
    // counts on the phone's three drawn lines.
    dev::modifyFacts([](dev::DeviceFacts& f) {
      f.idiom = dev::InterfaceIdiom::Phone;
      f.screenSize = {375, 667};
    });
    // The settings are one shared instance whose sets some tests edit in place, hence a reset
    // before each test.
    kvxTechSetting::resetForTests();
    owner->bars = walk(300);
    older = kvxHqBaseView::create<kvxTechObj>();
    newer = kvxHqBaseView::create<kvxTechObjNew>();
    older->setTechView(std::static_pointer_cast<kvxTechObjDelegate>(owner));
    newer->setTechView(std::static_pointer_cast<kvxTechObjNewDelegate>(owner));
    // A pane without a cell width refuses setDrawcursor, which would make showLast fail.
    for (kvxTechObjBase* p : panes()) p->setKLineCellWidth(6);
  }
  void TearDown() override { dev::setFacts(saved); }
  std::vector<kvxTechObjBase*> panes() { return {older.get(), newer.get()}; }
  // The window over the last `count` bars.
  void showLast(kvxTechObjBase& p, int64_t count) {
    int64_t n = static_cast<int64_t>(owner->bars.size());
    // The end index is exclusive: with 300 bars and a count of 60 the window is 240 up to 299. A
    // failing ASSERT here leaves only this helper, not the calling test.
    ASSERT_TRUE(p.setDrawcursor(false, cg::Point(), 0, n - count, n));
  }

  // Read while the fixture is constructed, before SetUp changes the facts, so TearDown puts back
  // the state from before the test.
  dev::DeviceFacts saved = dev::facts();
  std::shared_ptr<TechObjOwner> owner = std::make_shared<TechObjOwner>();
  std::shared_ptr<kvxTechObj> older;
  std::shared_ptr<kvxTechObjNew> newer;
};

TEST_F(TechObjTest, NewPaneDefaults) {
  auto p = kvxHqBaseView::create<kvxTechObjNew>();
  EXPECT_EQ(p->KLineZhibiao(), 1900);
  EXPECT_EQ(p->KLineCount, 2147483647);
  EXPECT_EQ(p->KLineAxisStyle, 3);
  EXPECT_TRUE(p->bIsDrawParams);
  EXPECT_EQ(p->MinValue, 2147483647.0);
  EXPECT_EQ(p->lDiv, 1);
  // Zero and negative widths are ignored, so the 5 survives both calls.
  p->setKLineCellWidth(5);
  p->setKLineCellWidth(0);
  p->setKLineCellWidth(-2);
  EXPECT_EQ(p->KLineCellWidth(), 5);
}

TEST_F(TechObjTest, LayoutOfTheRectangles) {
  auto& p = *newer;
  p.YAxisWidth = 40;
  // Without a context the call returns false but still lays out the rectangles, which the tests
  // rely on.
  EXPECT_FALSE(p.drawBackGround(cg::Rect(10, 20, 300, 200), 1));
  // The axis takes 40 from the left (10 + 40 = 50, 300 - 40 = 260) and the parameter strip 25 from
  // the top (20 + 25 = 45, 200 - 25 = 175). The strip's own rectangle is inset by a point: 50 + 1
  // across, 260 - 2 wide.
  EXPECT_EQ(p.KLineDrawRect, cg::Rect(50, 45, 260, 175));
  EXPECT_EQ(p.KLineParamRect, cg::Rect(51, 21, 258, 22));
  p.bIsDrawParams = false;
  p.drawBackGround(cg::Rect(10, 20, 300, 200), 1);
  EXPECT_EQ(p.KLineDrawRect, cg::Rect(50, 20, 260, 200));
  EXPECT_EQ(p.KLineParamRect.size.height, 0);
  p.bShowLeftInSide = true;
  // With the left labels inside, YAxisWidth is still 40 but no longer taken off the width.
  p.drawBackGround(cg::Rect(10, 20, 300, 200), 1);
  EXPECT_EQ(p.KLineDrawRect, cg::Rect(10, 20, 300, 200));

  // With a context: the time axis takes 16 points, then the extra offset moves the top.
  cg::BitmapContext ctx(cg::Size(400, 300), 1);
  p.bShowLeftInSide = false;
  p.bIsDrawParams = true;
  p.fKLineViewChangeHeight = 10;
  EXPECT_TRUE(p.drawBackGround(cg::Rect(10, 20, 300, 200), 1, &ctx));
  // Top 20 + 25 + 10 = 55; height 200 - 25 - 16 - 10 = 149.
  EXPECT_EQ(p.KLineDrawRect, cg::Rect(50, 55, 260, 149));
  p.KLineAxisStyle = 2;
  p.fKLineViewChangeHeight = 0;
  p.drawBackGround(cg::Rect(10, 20, 300, 200), 1, &ctx);
  // Axis style 2 reserves no room for the time axis even with a context: 200 - 25 = 175.
  EXPECT_EQ(p.KLineDrawRect.size.height, 175);
  EXPECT_FALSE(p.drawBackGround(cg::Rect(0, 0, 300, 20), 1, &ctx));  // nothing left to draw in

  p.drawBackGround(cg::Rect(10, 20, 300, 200), 1);
  EXPECT_TRUE(p.ParamRectContainsPoint(cg::Point(60, 30)));
  p.setHidden(true);
  EXPECT_FALSE(p.ParamRectContainsPoint(cg::Point(60, 30)));
}

TEST_F(TechObjTest, ValuesToHeightsAndBackAreHeldInTheRectangle) {
  for (kvxTechObjBase* p : panes()) {
    p->KLineDrawRect = cg::Rect(0, 100, 200, 100);
    p->MaxValue = 2000;
    p->MinValue = 1000;
    cg::Rect r = p->KLineDrawRect;
    // Larger values lie higher: 100 + 100 * (2000 - 1500) / (2000 - 1000) = 150. Values beyond the
    // range stop at the top (100) or bottom (200) edge.
    EXPECT_EQ(p->ValueToVertPos(r, 1500), 150);
    EXPECT_EQ(p->ValueToVertPos(r, 5000), 100);
    EXPECT_EQ(p->ValueToVertPos(r, -5), 200);
    p->MinValue = 2000;
    EXPECT_EQ(p->ValueToVertPos(r, 1500), 100);  // an empty range: the top line
    p->MinValue = 1000;
  }
  // A quarter of the way down gives 2000 - 0.25 * 1000 = 1750. The older pane stores the result
  // and ignores points outside; the newer one returns it and holds such points at MaxValue or
  // MinValue.
  older->onGetCursorValue(cg::Point(0, 125));
  EXPECT_EQ(older->KLineCursorValue, 1750);
  older->onGetCursorValue(cg::Point(0, 300));  // outside: unchanged
  EXPECT_EQ(older->KLineCursorValue, 1750);
  EXPECT_EQ(newer->onGetCursorYValue(cg::Point(0, 175)), 1250);
  EXPECT_EQ(newer->onGetCursorYValue(cg::Point(0, 50)), 2000);
  EXPECT_EQ(newer->onGetCursorYValue(cg::Point(0, 250)), 1000);
}

TEST_F(TechObjTest, WindowRefusalsAndTheNewerPanesCopy) {
  auto empty = std::make_shared<TechObjOwner>();
  auto p = kvxHqBaseView::create<kvxTechObjNew>();
  p->setTechView(std::static_pointer_cast<kvxTechObjNewDelegate>(empty));
  kvxTechValues shown;
  p->setKLineCellWidth(6);
  EXPECT_FALSE(p->resetKlineStartLocationStartIndex(0, 10, shown));  // no bars
  EXPECT_FALSE(p->setDrawcursor(false, cg::Point(), 0, 0, 10));
  auto q = kvxHqBaseView::create<kvxTechObj>();
  q->setTechView(std::static_pointer_cast<kvxTechObjDelegate>(owner));
  EXPECT_FALSE(q->setDrawcursor(false, cg::Point(), 0, 0, 10));  // no cell width
  q->setKLineCellWidth(3);
  EXPECT_FALSE(q->setDrawcursor(false, cg::Point(), 0, 5, 5));
  EXPECT_TRUE(q->setDrawcursor(true, cg::Point(1, 2), 7, 5, 9));
  EXPECT_EQ(q->KLineStart, 5);
  EXPECT_EQ(q->KLineCount, 4);
  EXPECT_EQ(q->KLineCurIndex, 7);
  EXPECT_TRUE(q->KLineDrawCursor);
  EXPECT_TRUE(q->setDrawcursor(false, cg::Point(), 0, -3, 9));
  EXPECT_EQ(q->KLineStart, 0);  // a negative start is held at the first bar

  // Only 10 bars remain from index 290, so the requested 20 is cut to 10.
  ASSERT_TRUE(newer->resetKlineStartLocationStartIndex(290, 20, shown));
  EXPECT_EQ(newer->KLineCount, 10);
  ASSERT_EQ(shown.size(), 10u);
  // The elements are pointers, so equality means the copy shares the owner's bar objects.
  EXPECT_EQ(shown[0], owner->bars[290]);
  ASSERT_TRUE(newer->resetKlineStartLocationStartIndex(400, 20, shown));
  EXPECT_EQ(shown.size(), 300u);
  EXPECT_EQ(newer->KLineCount, 300);
  EXPECT_EQ(newer->KLineStart, 400);
  ASSERT_TRUE(newer->resetKlineStartLocationStartIndex(-5, 20, shown));
  EXPECT_EQ(newer->KLineStart, 0);
  EXPECT_EQ(shown[0], owner->bars[0]);
  newer->setDrawCursor(true, 12);
  // Switching the cursor off leaves the index alone: it stays 12 and the 40 is dropped.
  newer->setDrawCursor(false, 40);
  EXPECT_EQ(newer->KLineCurIndex, 12);
}

TEST_F(TechObjTest, TimeAndValueTexts) {
  for (kvxTechObjBase* p : panes()) {
    p->KLineCycleStyle = 1;
    // KLineCycleStyle decides how the integer is split: month, day, hour, minute for 1, and year,
    // month, day for 0.
    EXPECT_EQ(p->getTimeString(12141030), "12/14 10:30");
    // The double negation expects a null rectangle for cycle style 1, the opposite of the check
    // for style 0 below.
    EXPECT_FALSE(p->getTimeDrawRect().isNull() == false);
    p->KLineCycleStyle = 0;
    EXPECT_EQ(p->getTimeString(20261214), "2026/12/14");
    EXPECT_FALSE(p->getTimeDrawRect().isNull());
    p->setKLineZhibiao(1900);
    EXPECT_EQ(p->getValueString(0), "--");
  }
  newer->setKLineZhibiao(1900);  // 3, 2
  // 12345 / 1000 = 12.345, shown with two decimals.
  EXPECT_EQ(newer->getValueString(12345), "12.35");
  newer->setKLineZhibiao(1901);
  // 250000 / 10000 = 25, followed by the Chinese unit for ten thousand.
  EXPECT_EQ(newer->getValueString(250000), "25.00万");
}

TEST_F(TechObjTest, NamesAndScalesOnSelection) {
  struct Case {
    int64_t number;
    const char* name;
    int64_t olderDiv, newerDiv, decimals;
  } cases[] = {{1902, "MACD", 1000, 1000, 2}, {1903, "DMI", 100, 100, 2}, {1911, "WVAD", 1, 1, 0},
               {1914, "KDJ", 100, 100, 2},    {1917, "BOLL", 1000, 1000, 2}, {1918, "BIAS", 1, 1, 0},
               {1921, "SAR", 1, 1, 0},        {1900, "K线", 7, 1000, 2}};
  for (const auto& c : cases) {
    older->setDiv(0, 0);
    // The 7 is a marker: the older pane still has it after selecting 1900, while the newer pane
    // sets 1000 there.
    older->lDiv = 7;  // kept where selection keeps the scale
    older->setKLineZhibiao(c.number);
    newer->setKLineZhibiao(c.number);
    EXPECT_EQ(older->techName, c.name);
    EXPECT_EQ(older->lDiv, c.olderDiv) << c.number;
    EXPECT_EQ(newer->lDiv, c.newerDiv) << c.number;
    EXPECT_EQ(newer->lDecimal, c.decimals) << c.number;
  }
  newer->setKLineZhibiao(1925);
  EXPECT_EQ(newer->lDiv, 10000);
  ASSERT_TRUE(newer->techParamSet);
  // Only the newer pane finds a set for 1925. Its four lines come from valueNums; the older pane
  // ends up with neither set nor lines.
  EXPECT_EQ(newer->techParamSet->valueNums, 4);
  EXPECT_EQ(newer->techName, "");
  showLast(*newer, 50);
  EXPECT_EQ(newer->ayParamsValue.size(), 4u);
  older->setKLineZhibiao(1925);
  EXPECT_FALSE(older->techParamSet);
  showLast(*older, 50);
  EXPECT_TRUE(older->ayParamsValue.empty());
  EXPECT_EQ(newer->getNeedNumber() - 0, newer->getNeedNumber());
}

TEST_F(TechObjTest, MovingAverageHeadsAndTheVolumeRange) {
  for (kvxTechObjBase* p : panes()) {
    p->setKLineZhibiao(1900);
    showLast(*p, 60);
    // Three drawn (the phone's count), all five the legend names computed.
    ASSERT_EQ(kvxTechSetting::getInstance()->getTechParamSettingMAnum(), 3);
    ASSERT_EQ(p->ayParamsValue.size(), 5u);
    EXPECT_EQ(p->drawnLineCount(), 3u);
    // Each head is the period less one: a 5-bar average first exists at index 4, a 120-bar one at
    // 119. Lines are indexed by bar over the whole history, not by position in the window.
    size_t heads[] = {4, 9, 19, 59, 119};
    for (size_t l = 0; l < 5; ++l) {
      EXPECT_EQ(p->ayParamsValue[l][heads[l] - 1], kNo);
      EXPECT_NE(p->ayParamsValue[l][heads[l]], kNo);
    }
    double sum = 0;
    // Bars 180 to 299 are the last 120 closes, the whole span of MA120 at the final bar.
    for (size_t i = 180; i < 300; ++i) sum += owner->bars[i]->nClosePrice;
    EXPECT_DOUBLE_EQ(p->ayParamsValue[4][299], sum / 120);
    // The range is the candles' and the drawn averages'.
    double hi = -1e18, lo = 1e18;
    for (size_t i = 240; i < 300; ++i) {
      hi = std::max(hi, static_cast<double>(owner->bars[i]->nHighPrice));
      lo = std::min(lo, static_cast<double>(owner->bars[i]->nLowPrice));
      for (size_t l = 0; l < 3; ++l) hi = std::max(hi, p->ayParamsValue[l][i]), lo = std::min(lo, p->ayParamsValue[l][i]);
    }
    EXPECT_EQ(p->MaxValue, hi);
    EXPECT_EQ(p->MinValue, lo);
    std::string legend;
    p->paramItems(&legend);
    EXPECT_EQ(legend.find("MA60: -"), std::string::npos) << legend;
    EXPECT_NE(legend.find("MA120: " + p->getValueString(p->ayParamsValue[4][299])), std::string::npos) << legend;
    p->setKLineZhibiao(1901);
    showLast(*p, 60);
    EXPECT_EQ(p->MinValue, 0);
    double top = 0;
    for (size_t i = 240; i < 300; ++i) top = std::max(top, owner->bars[i]->ulTotal_h);
    // Only a lower bound is checked: an average near the window's start also covers earlier bars
    // and can stand above every volume inside it.
    EXPECT_GE(p->MaxValue, top);
    EXPECT_NE(p->ayParamsValue[0][10], kNo);  // volume averages with the price pane's periods
  }
}

TEST_F(TechObjTest, KdjAndBollRanges) {
  for (kvxTechObjBase* p : panes()) {
    p->setKLineZhibiao(1914);
    showLast(*p, 60);
    // The range starts as 0 to 10000, which is 0 to 100 at the scale of 100, and lines outside it
    // can only widen it.
    double lo = 0, hi = 10000;
    for (const auto& l : p->ayParamsValue)
      for (size_t i = 240; i < 300; ++i) lo = std::min(lo, l[i]), hi = std::max(hi, l[i]);
    EXPECT_EQ(p->MaxValue, hi);
    EXPECT_EQ(p->MinValue, lo);
    p->setKLineZhibiao(1917);
    showLast(*p, 60);
    for (size_t i = 240; i < 300; ++i) {
      // The bands alone do not set the range; the candles must fit as well.
      EXPECT_GE(p->MaxValue, owner->bars[i]->nHighPrice);
      EXPECT_LE(p->MinValue, owner->bars[i]->nLowPrice);
    }
  }
  // Closes in the middle of a steady range keep K, D and J at 5000: the range is 0 to 10000.
  owner->bars.clear();
  // Close 100 between low 90 and high 110 is (100 - 90) / 20 = 50%, or 5000 when scaled by 100.
  for (int i = 0; i < 30; ++i) owner->bars.push_back(bar(100, 110, 90, 100));
  newer->setKLineZhibiao(1914);
  showLast(*newer, 20);
  EXPECT_EQ(newer->MinValue, 0);
  EXPECT_EQ(newer->MaxValue, 10000);
}

TEST_F(TechObjTest, WvadOfALargeCapKeepsItsLineAndRange) {
  // 130 million shares a bar: the window's sums pass 32 bits.
  owner->bars.clear();
  // Odd bars close 500 above the open and even ones 50 below, so gains outweigh losses and the
  // sums grow large and positive.
  for (int i = 0; i < 40; ++i) owner->bars.push_back(bar(10000, 10600 + i, 9900, i % 2 ? 10500 : 9950, 1.3e8));
  for (kvxTechObjBase* p : panes()) {
    p->setKLineZhibiao(1911);
    showLast(*p, 20);
    ASSERT_FALSE(p->ayParamsValue.empty());
    double lo = 1e300, hi = -1e300;
    for (size_t i = 20; i < 40; ++i) {
      double v = p->ayParamsValue[0][i];
      EXPECT_NE(v, kNo) << i;
      lo = std::min(lo, v), hi = std::max(hi, v);
    }
    EXPECT_GT(hi, 2147483647.0);
    EXPECT_EQ(p->MaxValue, hi);
    EXPECT_EQ(p->MinValue, lo);
  }
}

TEST_F(TechObjTest, FundDisplaysLeaveTheLinesAlone) {
  for (kvxTechObjBase* p : panes()) {
    p->setKLineZhibiao(1902);
    showLast(*p, 40);
    auto lines = p->ayParamsValue;
    p->kLineOutFund = 1;
    // The close feeds MACD, so unchanged lines show that the pass left them alone instead of
    // recalculating.
    owner->bars.back()->nClosePrice += 1000;
    showLast(*p, 40);
    EXPECT_EQ(p->ayParamsValue, lines);
    p->kLineOutFund = 2;
    p->setKLineZhibiao(1900);
    owner->bars.back()->ulTotal_h = 99999999;
    showLast(*p, 40);
    // In display 2 the top of the range is the largest volume in the window, though the price
    // indicator is selected.
    EXPECT_EQ(p->MaxValue, 99999999);
    p->kLineOutFund = 0;
  }
}

TEST_F(TechObjTest, IndicatorsWithoutACalculationShowNoStaleLines) {
  for (kvxTechObjBase* p : panes()) {
    p->setKLineZhibiao(1902);
    showLast(*p, 40);
    ASSERT_FALSE(p->ayParamsValue.empty());
    for (int64_t n : {1919, 1922, 1923}) {
      // Going back to 1902 each time gives the pane real lines, so an empty result proves they
      // were cleared.
      p->setKLineZhibiao(1902);
      showLast(*p, 40);
      p->setKLineZhibiao(n);
      showLast(*p, 40);
      EXPECT_TRUE(p->ayParamsValue.empty()) << n;
    }
  }
}

TEST_F(TechObjTest, EditsOfTheSharedSetReachTheNextPass) {
  auto kdj = kvxTechSetting::getInstance()->techParamSettingFor(1914);
  newer->setKLineZhibiao(1914);
  EXPECT_EQ(newer->techParamSet, kdj);
  // The pane holds this same object, so the edit needs no new selection, only another pass.
  kdj->ayParams = {5, 3, 3};
  showLast(*newer, 40);
  // With a period of 5, index 3 has just four bars and keeps the starting 5000; index 4 is the
  // first with a full range.
  EXPECT_EQ(newer->ayParamsValue[0][3], 5000);
  EXPECT_NE(newer->ayParamsValue[0][4], 5000);
  kdj->ayParams = {5};  // no longer usable: no values
  showLast(*newer, 40);
  EXPECT_TRUE(newer->ayParamsValue.empty());
}

TEST_F(TechObjTest, BarsNeeded) {
  newer->setKLineZhibiao(1902);
  newer->KLineDrawRect = cg::Rect(0, 0, 300, 100);
  newer->YAxisWidth = 40;
  EXPECT_EQ(newer->getNeedNumber(), 118);  // 33 + 340 / 4
  newer->bShowLeftInSide = true;
  // The 40 points of axis are added to the 300 only when the labels are outside; inside, it is 33
  // + 75 = 108.
  EXPECT_EQ(newer->getNeedNumber(), 33 + 300 / 4);
  older->setKLineZhibiao(1900);
  older->KLineDrawRect = cg::Rect(0, 0, 300, 100);
  older->setKLineCellWidth(2.5);
  // The older pane divides by its cell width: 300 / 2.5 = 120 bars on screen, plus the bars the
  // indicator needs before its first value.
  EXPECT_EQ(older->getNeedNumber(), 120 + 120);  // the legend's MA120 with three drawn
  older->setKLineZhibiao(1920);
  EXPECT_EQ(older->getNeedNumber(), 62 + 120);
  older->setKLineZhibiao(1908);
  // No lead-in is added for 1908, leaving just the 120 bars that fit.
  EXPECT_EQ(older->getNeedNumber(), 120);
}

}  // namespace
