// The K-line panes' drawing rules on a recording context: candles and wicks, price labels,
// trade marks, bar gaps, line joins, odd widths, axes, parameter lines and their fitting,
// the value box, fund lines and summary, and the unfilled gap marks.
#include <gtest/gtest.h>

#include <cmath>

#include "KVXCSystermConfig.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxQuoteValues.h"
#include "kvxTechObj.h"
#include "kvxTechSetting.h"
#include "kvxTechTestSupport_test.h"
#include "kvxThemeColor.h"

namespace {

using techtest::bar;

// One owner serves both pane kinds: each pair of callbacks returns the same bars and marks, so a
// test sets its data once whichever pane it builds. The bars go out by reference to this member,
// so the owner has to outlive the call that reads them.
struct TechDrawOwner : ns::Object, kvxTechObjDelegate, kvxTechObjNewDelegate {
  kvxTechValues bars;
  ns::Value marks;
  const kvxTechValues& kvxTechObjAyValue(kvxTechObj&) override { return bars; }
  ns::Value kvxTechObjAyValueTime(kvxTechObj&) override { return marks; }
  const kvxTechValues& kvxTechObjNewAyValue(kvxTechObjNew&) override { return bars; }
  ns::Value kvxTechObjNewAyValueTime(kvxTechObjNew&) override { return marks; }
};

// Alpha is left out of the comparison on purpose: a translucent disc and a solid candle of the
// same hue both match, and a test that must tell them apart looks at the record's own alpha.
bool techDrawSameColour(const cg::Color& a, const cg::Color& b) {
  return std::fabs(a.r - b.r) < 0.01 && std::fabs(a.g - b.g) < 0.01 && std::fabs(a.b - b.b) < 0.01;
}

// Tests follow one pattern: fill owner->bars, build a pane, call draw() for the layout and window,
// then read the records. Many then overwrite values or the range, clear the records and call a
// single onDraw method, so that only its output is counted against known numbers.
class TechObjDrawTest : public ::testing::Test {
 protected:
  // The configuration is a shared object that outlives a test, so it is emptied here; otherwise a
  // hollow, label or gap setting from one test would change the drawing in the next.
  void SetUp() override { KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{}); }
  // Replaces the whole dictionary rather than merging, so a call leaves just the keys it passes.
  void settings(ns::Dictionary d) { KVXCSystermConfig::getShareClass()->setPDict(std::move(d)); }

  // A pane over the owner's bars: band (0, 0, 300, 200), cell 10, body 8, axis column 40.
  template <class Pane = kvxTechObj>
  std::shared_ptr<Pane> pane(int64_t number, double cell = 10, double body = 8) {
    auto p = kvxHqBaseView::create<Pane>();
    p->setTechView(owner);
    p->setKLineZhibiao(number);
    p->setKLineCellWidth(cell);
    p->KLineWidth = body;
    p->YAxisWidth = 40;
    p->KLineAxisStyle = 3;
    return p;
  }
  // Lays the pane out, sets the window to every bar and draws it recorded.
  template <class Pane>
  void draw(Pane& p, bool cursor = false, cg::Point at = cg::Point(), int64_t index = 0) {
    // Each draw starts a new context, which discards the previous one with its records. Anything
    // needed from an earlier draw must be copied out first, as of() and texts() do.
    ctx = std::make_unique<cg::BitmapContext>(cg::Size(300, 200), 1);
    ctx->setRecording(true);
    p.drawBackGround(cg::Rect(0, 0, 300, 200), 1, ctx.get());
    // The two pane kinds take their window differently: the older one gets cursor, point, index
    // and range in one call, the newer one gets the range first and the cursor afterwards.
    if constexpr (std::is_same_v<Pane, kvxTechObj>) {
      // A failed ASSERT leaves only this helper, not the calling test, which is also why the
      // helper has to return void.
      ASSERT_TRUE(p.setDrawcursor(cursor, at, index, 0, static_cast<int64_t>(owner->bars.size())));
    } else {
      kvxTechValues shown;
      ASSERT_TRUE(p.resetKlineStartLocationStartIndex(0, static_cast<int64_t>(owner->bars.size()), shown));
      p.KLineCursor = at;
      p.setDrawCursor(cursor, index);
    }
    // Drops whatever the background and window steps recorded, so the counts in the tests cover
    // drawKLine alone.
    ctx->clearRecords();
    p.drawKLine(1, ctx.get());
  }
  // Returns copies, so a result stays usable after clearRecords() or another draw().
  std::vector<cg::DrawRecord> of(const std::string& op, const cg::Color& c) const {
    std::vector<cg::DrawRecord> out;
    for (const auto& r : ctx->recordsOf(op))
      if (techDrawSameColour(r.color, c)) out.push_back(r);
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& r : ctx->recordsOf("text")) out.push_back(r.text);
    return out;
  }
  // Compares the whole string, so callers must spell out padding: a drawn caption is "MA5: " with
  // its trailing space, not "MA5:".
  bool hasText(const std::string& t) const {
    for (const auto& s : texts())
      if (s == t) return true;
    return false;
  }

  std::shared_ptr<TechDrawOwner> owner = std::make_shared<TechDrawOwner>();
  // Null until the first draw(); helpers that read records may only be called after it.
  std::unique_ptr<cg::BitmapContext> ctx;
};

TEST_F(TechObjDrawTest, CandlesByDirectionWicksAndHollowSetting) {
  // The flat rows take their direction from the reference close of 10200: a bar flat at 10300
  // counts as rising, one flat at 10100 as falling. The other rows go by close against open.
  struct Row {
    const char* name;
    int32_t o, h, l, c;
    bool hollow;
    bool rising;
    bool filled;
    bool wick;
  } rows[] = {
      {"rising", 10000, 10500, 9900, 10400, false, true, true, true},
      {"rising hollow", 10000, 10500, 9900, 10400, true, true, false, true},
      {"falling", 10400, 10500, 9900, 10000, false, false, true, true},
      {"falling stays filled when hollow", 10400, 10500, 9900, 10000, true, false, true, true},
      // Flat bodies have no height to fill: only their outline shows.
      {"flat above previous close", 10300, 10500, 9900, 10300, false, true, false, true},
      {"flat below previous close", 10100, 10500, 9900, 10100, false, false, false, true},
      {"flat without range has no wick", 10300, 10300, 10300, 10300, false, true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    settings(ns::Dictionary{{"kvxTechHollow", ns::Value(row.hollow ? "1" : "0")}});
    // A reference bar closing at 10200 first.
    owner->bars = {bar(10200, 10600, 9800, 10200, 100, 20260105), bar(row.o, row.h, row.l, row.c, 100, 20260106)};
    auto p = pane(1900);
    draw(*p);
    cg::Color colour = row.rising ? kvxThemeHQKLineUpColor() : kvxThemeHQKLineDownColor();
    // The reference bar fills the first cell and leaves strokes of its own, so the loops below
    // keep only records lying within the second cell, with one point of slack on the left for line
    // width.
    double x0 = p->KLineDrawRect.minX() + 10;  // the second cell
    int fills = 0, outlines = 0, wicks = 0;
    for (const auto& r : of("fill", colour))
      if (r.bounds.minX() >= x0 - 1 && r.bounds.maxX() <= x0 + 10) ++fills;
    for (const auto& r : of("stroke", colour)) {
      if (r.bounds.minX() < x0 - 1 || r.bounds.maxX() > x0 + 10) continue;
      // A wick is a vertical line, so its bounds are hardly wider than the pen, while a body
      // outline is about 8 wide; 3 separates the two.
      if (r.bounds.size.width < 3) ++wicks;
      else ++outlines;
      if (row.hollow && row.rising && r.bounds.size.width >= 3) {
        EXPECT_DOUBLE_EQ(r.lineWidth, 0.8);
      }
    }
    // Only presence is compared, so a body may be painted in more than one fill or stroke without
    // breaking the test.
    EXPECT_EQ(fills > 0, row.filled);
    EXPECT_GT(outlines, 0);
    EXPECT_EQ(wicks > 0, row.wick);
  }
}

TEST_F(TechObjDrawTest, HighestAndLowestLabelsOnlyWhenTheyDifferAndKeptInside) {
  settings(ns::Dictionary{{"kvxTechMaxMinPrice", ns::Value("1")}});
  owner->bars = {bar(10000, 10100, 9950, 10050, 1, 20260105), bar(10050, 10400, 10000, 10300, 1, 20260106)};
  // These fillers range from 10050 to 10200, so they reach neither extreme: the lowest stays 9950
  // in the first bar and the highest 10600 in the bar added next, at index 22.
  for (int i = 0; i < 20; ++i) owner->bars.push_back(bar(10100, 10200, 10050, 10150, 1, 20260107 + i));
  owner->bars.push_back(bar(10150, 10600, 10100, 10500, 1, 20260130));  // the highest, last cell
  auto p = pane(1900);
  draw(*p);
  // The window's own extremes are the range: no label.
  EXPECT_FALSE(hasText(" " + p->getValueString(10600) + " "));

  // A wider range (as moving averages make it) shows both labels.
  ctx->clearRecords();
  // Set after draw(), with only the candle pass repeated, so the pass works with this range. Now
  // 10600 differs from 10800 and 9950 from 9800, which is the condition for both labels.
  p->MaxValue = 10800;
  p->MinValue = 9800;
  p->onDrawPKLineStyle(*ctx);
  const cg::DrawRecord* high = nullptr;
  const cg::DrawRecord* low = nullptr;
  // Kept in a named vector because high and low point at its elements and are used after the loop.
  const std::vector<cg::DrawRecord> labels = ctx->recordsOf("text");
  for (const auto& r : labels) {
    if (r.text == " " + p->getValueString(10600) + " ") high = &r;
    if (r.text == " " + p->getValueString(9950) + " ") low = &r;
  }
  ASSERT_TRUE(high && low);
  // Index 22 at 10 points a cell, plus 4 for half of the 8-point body.
  double lastCentre = p->KLineDrawRect.minX() + 22 * 10 + 4;
  EXPECT_LT(high->bounds.maxX(), lastCentre + 10);  // left of the bar near the right edge
  EXPECT_LE(high->bounds.maxX(), p->KLineDrawRect.maxX() + 1);
}

TEST_F(TechObjDrawTest, LowestLabelNearTheBottomIsLifted) {
  settings(ns::Dictionary{{"kvxTechMaxMinPrice", ns::Value("1")}});
  owner->bars = {bar(10000, 10100, 9000, 10050, 1, 20260105), bar(10050, 10400, 10000, 10300, 1, 20260106)};
  auto p = pane(1900);
  draw(*p);
  ctx->clearRecords();
  p->MaxValue = 10800;
  // One unit below the low of 9000: different enough for the label to be wanted, yet the bar ends
  // almost at the bottom edge, where a label beneath it would run out of the pane.
  p->MinValue = 8999;
  p->onDrawPKLineStyle(*ctx);
  for (const auto& r : ctx->recordsOf("text"))
    if (r.text == " " + p->getValueString(9000) + " ") {
      EXPECT_LE(r.bounds.maxY(), p->KLineDrawRect.maxY() + 1);
    }
}

TEST_F(TechObjDrawTest, TradeMarksByTypeAtTheirPriceInTheKindsScale) {
  // A cancelled order (撤单) gets its two rings but no disc, and disappears altogether when
  // bIsShowCheDan is off. The up flag selects the colour in which the disc is looked for.
  struct Row {
    const char* type;
    bool showOthers;
    int discs;  // filled discs
    int rings;
    bool up;
  } rows[] = {{"委买", true, 1, 2, true}, {"卖出", true, 1, 2, false}, {"撤单", true, 0, 2, true}, {"撤单", false, 0, 0, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    owner->bars = {bar(10000, 10500, 10000, 10400, 1, 20260105)};
    auto rec = std::make_shared<kvxShareData>();
    rec->nsPrice = "10.25";
    rec->nsWTType = row.type;
    // Marks are looked up by the bar's date written as text, so the key must equal the date given
    // to bar(); each date holds an array of records.
    owner->marks = ns::Value(ns::Dictionary{{"20260105", ns::Value(ns::Array{ns::Value(rec)})}});
    auto p = pane(1900);
    p->bIsShowCheDan = row.showOthers;
    // Ties the price text to the bars' integers: "10.25" times 1000 is 10250, midway between the
    // low of 10000 and the high of 10500.
    p->lPriceDivisor = 1000;
    draw(*p);
    auto rings = of("stroke", cg::Color::yellow());
    ASSERT_EQ(static_cast<int>(rings.size()), row.rings);
    auto discs = of("fill", row.up ? kvxThemeHQUpColor() : kvxThemeHQDownColor());
    // The candle body may be filled in the same hue as the disc, and of() ignores alpha, so only
    // translucent fills are counted as discs.
    int n = 0;
    for (const auto& d : discs)
      if (d.alpha < 0.9) ++n;
    EXPECT_EQ(n, row.discs);
    // The hidden cancellation leaves no rings, and indexing the empty list would be undefined.
    if (!rings.empty()) {
      double mid = (p->ValueToVertPos(p->KLineDrawRect, 10500) + p->ValueToVertPos(p->KLineDrawRect, 10000)) / 2;
      EXPECT_NEAR(rings[1].bounds.midY(), mid, 1.5);  // 10.25 halfway between 10.00 and 10.50
    }
  }
  // A price in ten-thousandths for a kind with that divisor sits at the same place.
  owner->bars = {bar(100000, 105000, 100000, 104000, 1, 20260105)};
  auto rec = std::make_shared<kvxShareData>();
  rec->nsPrice = "10.25";
  rec->nsWTType = "买入";
  owner->marks = ns::Value(ns::Dictionary{{"20260105", ns::Value(ns::Array{ns::Value(rec)})}});
  auto p = pane(1900);
  // With this divisor "10.25" becomes 102500, again midway between 100000 and 105000, so the ring
  // must land on the middle of the bar as before.
  p->lPriceDivisor = 10000;
  draw(*p);
  auto rings = of("stroke", cg::Color::yellow());
  ASSERT_EQ(rings.size(), 2u);
  double mid = (p->ValueToVertPos(p->KLineDrawRect, 105000) + p->ValueToVertPos(p->KLineDrawRect, 100000)) / 2;
  EXPECT_NEAR(rings[1].bounds.midY(), mid, 1.5);
}

TEST_F(TechObjDrawTest, TradeMarksOfABarWithoutRangeSitAtItsHigh) {
  // A limit-up day opens, closes and trades at one price: high and low are equal.
  owner->bars = {bar(10000, 10500, 10000, 10400, 1, 20260105), bar(11000, 11000, 11000, 11000, 1, 20260106)};
  auto rec = std::make_shared<kvxShareData>();
  rec->nsPrice = "11.00";
  // The type carries a suffix in brackets here, and the mark's two rings are still expected.
  rec->nsWTType = "委买(模拟)";
  owner->marks = ns::Value(ns::Dictionary{{"20260106", ns::Value(ns::Array{ns::Value(rec)})}});
  auto p = pane(1900);
  p->lPriceDivisor = 1000;
  draw(*p);
  auto rings = of("stroke", cg::Color::yellow());
  ASSERT_EQ(rings.size(), 2u);
  for (const auto& r : rings) {
    // High minus low is 11000 - 11000 = 0 for this bar, so placing the mark by its share of the
    // range would divide by zero; the result must be a finite position at the bar's price.
    EXPECT_TRUE(std::isfinite(r.bounds.midY()));
    EXPECT_NEAR(r.bounds.midY(), p->ValueToVertPos(p->KLineDrawRect, 11000), 1.5);
  }
}

TEST_F(TechObjDrawTest, MACDBarsSkipZeroAndNoValueButKeepTheirCells) {
  owner->bars = techtest::walk(4);
  auto p = pane(1902);
  draw(*p);
  // The first list holds the bars: one up in cell 0, a zero, a missing value, one down in cell 3.
  // The other two lists are lines and get plain values. Replacing the lists after draw() keeps the
  // pane's own calculation out of the check.
  p->ayParamsValue = {{50, 0, techtest::kNo, -30}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  p->MaxValue = 60;
  p->MinValue = -60;
  ctx->clearRecords();
  p->onDrawKLineValues(*ctx);
  auto up = of("stroke", kvxThemeHQKLineUpColor()), down = of("stroke", kvxThemeHQKLineDownColor());
  ASSERT_EQ(up.size(), 1u);
  ASSERT_EQ(down.size(), 1u);
  // If skipped entries closed up, the two bars would be 10 points apart instead of 3 * 10 = 30.
  EXPECT_NEAR(down[0].bounds.midX() - up[0].bounds.midX(), 30, 0.6);  // three cells on

  // DDX bars of the newer pane follow the same rule, as rectangles.
  auto q = pane<kvxTechObjNew>(1925);
  draw(*q);
  q->ayParamsValue = {{50, 0, techtest::kNo, -30}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  q->MaxValue = 60;
  q->MinValue = -60;
  ctx->clearRecords();
  q->onDrawKLineValues(*ctx);
  auto upBars = of("fill", kvxThemeHQKLineUpColor()), downBars = of("fill", kvxThemeHQKLineDownColor());
  ASSERT_EQ(upBars.size(), 1u);
  ASSERT_EQ(downBars.size(), 1u);
  EXPECT_NEAR(downBars[0].bounds.minX() - upBars[0].bounds.minX(), 30, 0.6);
}

TEST_F(TechObjDrawTest, LinesJoinOverMissingValuesAndStartAtTheFirst) {
  owner->bars = techtest::walk(6);
  auto p = pane(1914);
  draw(*p);
  // Values exist at indices 2, 4 and 5. The leading gap must delay the start and the hole at 3
  // must be bridged, giving a single stroke from 2 * 10 + 4 = 24 to 5 * 10 + 4 = 54 points from
  // the left edge.
  p->ayParamsValue = {{techtest::kNo, techtest::kNo, 5000, techtest::kNo, 6000, 7000}};
  p->MaxValue = 10000;
  p->MinValue = 0;
  ctx->clearRecords();
  p->onDrawParamLines(*ctx);
  auto strokes = ctx->recordsOf("stroke");
  ASSERT_EQ(strokes.size(), 1u);
  double left = p->KLineDrawRect.minX();
  EXPECT_NEAR(strokes[0].bounds.minX(), left + 2 * 10 + 4, 1.0);
  EXPECT_NEAR(strokes[0].bounds.maxX(), left + 5 * 10 + 4, 1.0);
}

TEST_F(TechObjDrawTest, OddBodyWidthInTheNewerPane) {
  owner->bars = {bar(10000, 10500, 9900, 10400, 1, 20260105)};
  auto p = pane<kvxTechObjNew>(1900, 7, 5);
  draw(*p);
  double left = p->KLineDrawRect.minX();
  // Half of the 5-point body is 2.5, and the wick has to stand there, while barCentre() below
  // answers with the whole number 2. The two positions differ for odd widths and can't be swapped
  // for each other.
  bool wickAt2_5 = false;
  for (const auto& r : of("stroke", kvxThemeHQKLineUpColor()))
    if (r.bounds.size.width < 2 && std::fabs(r.bounds.midX() - (left + 2.5)) < 0.3) wickAt2_5 = true;
  EXPECT_TRUE(wickAt2_5);
  EXPECT_DOUBLE_EQ(p->barCentre(0), left + 2);
}

TEST_F(TechObjDrawTest, ValueAxisLabelsAndGridLines) {
  owner->bars = techtest::walk(20);
  auto p = pane(1900);
  draw(*p);
  // Counts horizontal grid lines only: a vertical dashed line has narrow bounds and fails the
  // width test.
  auto dashed = [&] {
    int n = 0;
    for (const auto& r : ctx->recordsOf("stroke"))
      if (!r.dashes.empty() && r.bounds.size.width > 100) ++n;
    return n;
  };
  ctx->clearRecords();
  p->onDrawYAxis(*ctx, 3);
  // Three inner grid lines plus the top and bottom of the range make five labels.
  EXPECT_EQ(ctx->recordsOf("text").size(), 5u);
  EXPECT_EQ(dashed(), 3);
  // Leaves only the labels of the two ends; the three grid lines must remain.
  p->bShowMaxMin = true;
  ctx->clearRecords();
  p->onDrawYAxis(*ctx, 3);
  EXPECT_EQ(ctx->recordsOf("text").size(), 2u);
  EXPECT_EQ(dashed(), 3);

  // The newer pane draws no axis before a range exists, and keeps its axis width.
  auto q = pane<kvxTechObjNew>(1914);
  // This value, the smallest 32-bit integer, marks a range that has not been worked out. The pane
  // is never laid out here and merely borrows the context of the pane drawn above.
  q->MaxValue = -2147483648.0;
  // Different from the 40 that pane() sets, so a reset to the helper's width would show.
  q->YAxisWidth = 33;
  ctx->clearRecords();
  q->onDrawYAxis(*ctx, 0);
  EXPECT_TRUE(ctx->records().empty());
  EXPECT_EQ(q->YAxisWidth, 33);
}

TEST_F(TechObjDrawTest, TimeAxisLabelsByTheirWidth) {
  owner->bars = techtest::walk(60);
  // Cell widths are derived from the measured label, so the expected counts don't depend on the
  // font's actual metrics. In the first row 60 cells span 60 * (w0 / 10 + 0.01) points, just over
  // six labels; the extra 0.01 stops rounding from dropping the quotient to 5. Three labels are
  // then the two ends and one date between them, which has the single tick.
  double w0 = cg::sizeWithFont("2020/01/01", cg::Font("HelveticaNeue", 10)).width;
  struct Row {
    double cell;
    size_t labels;
    int ticks;
  } rows[] = {{w0 / 10 + 0.01, 3, 1},  // q = 6, m = 2
              {w0 / 20, 2, 0}};        // q = 3: m stays 1
  for (const auto& row : rows) {
    // The body is 1 point wide so that it fits the narrow cells used here.
    auto p = pane(1901, row.cell, 1);
    draw(*p);
    ctx->clearRecords();
    p->onDrawXAxis(*ctx);
    EXPECT_EQ(ctx->recordsOf("text").size(), row.labels) << row.cell;
    int ticks = 0;
    for (const auto& r : ctx->recordsOf("stroke"))
      if (!r.dashes.empty()) ++ticks;
    EXPECT_EQ(ticks, row.ticks);
  }
  // The time box of the cross-hair in the day cycle offers the minute chart.
  owner->bars = {bar(1, 1, 1, 1, 1, 20261214), bar(1, 1, 1, 1, 1, 20261215)};
  auto p = pane(1900);
  p->bSupportHisTxt = true;
  // The cursor index 0 decides the date in the box: the first bar, 20261214, reads 12-14.
  draw(*p, true, cg::Point(60, 50), 0);
  EXPECT_TRUE(hasText(" 12-14 分时> "));
  EXPECT_FALSE(p->getTimeDrawRect().isEmpty());

  // A chip at the right end leaves the end date out rather than cover half of it; without the
  // cursor the date is drawn.
  owner->bars.clear();
  // Gives 20261201 to 20261228, all real dates, with the end date at index 27.
  for (int i = 0; i < 28; ++i) owner->bars.push_back(bar(1, 1, 1, 1, 1, 20261201 + i));
  auto e = pane(1900, 10);
  e->bSupportHisTxt = true;
  // Taken from the pane itself so that the check follows its date format.
  const std::string endDate = e->getTimeString(20261228);
  draw(*e);
  // Only the axis pass is repeated, so the label count below contains no text from other parts of
  // the pane.
  ctx->clearRecords();
  e->onDrawXAxis(*ctx);
  ASSERT_TRUE(hasText(endDate));
  const size_t labels = ctx->recordsOf("text").size();
  draw(*e, true, cg::Point(295, 50), 27);
  ctx->clearRecords();
  e->onDrawXAxis(*ctx);
  EXPECT_TRUE(hasText(" 12-28 分时> "));
  EXPECT_FALSE(hasText(endDate));
  // The count balances because one date goes and one chip comes; a second date lost to the chip
  // would make it one lower.
  EXPECT_EQ(ctx->recordsOf("text").size(), labels);  // the dates the chip misses, and the chip
}

TEST_F(TechObjDrawTest, FactoryParameterLines) {
  owner->bars = techtest::walk(60);
  struct Row {
    int64_t number;
    std::vector<std::string> items;  // every second item is a value
  } rows[] = {{1900, {"MA5:", "", "MA10:", "", "MA20:", "", "MA60:", "", "MA120:", ""}},
              {1902, {"MACD(12,26,9):", "", "DIF:", "", "DEA:", ""}},
              {1914, {"KDJ(9,3,3)", "K:", "", "D:", "", "J:", ""}},
              {1912, {"RSI(6,12,24)", "6:", "", "12:", "", "24:", ""}},
              {1913, {"WR(10):", ""}}};
  for (const auto& row : rows) {
    auto p = pane(row.number);
    draw(*p);
    auto items = p->paramItems();
    ASSERT_EQ(items.size(), row.items.size()) << row.number;
    // Only captions are compared, since the values depend on the generated bars; an empty entry in
    // the row still counts towards the size checked above.
    for (size_t i = 0; i < items.size(); ++i)
      if (!row.items[i].empty()) {
        EXPECT_EQ(items[i].text, row.items[i]) << row.number;
      }
    EXPECT_TRUE(hasText(row.items[0] + " ")) << row.number;
  }
  // Colours follow the theme's list, taken round when it is shorter.
  std::vector<cg::Color> two{cg::Color::red(), cg::Color::blue()};
  // With two colours, index 2 wraps to 2 % 2 = 0 and index 3 to 3 % 2 = 1.
  EXPECT_EQ(kvxTechObjBase::paramColor(two, 2), cg::Color::red());
  EXPECT_EQ(kvxTechObjBase::paramColor(two, 3), cg::Color::blue());
}

TEST_F(TechObjDrawTest, ParameterLineShrinksToFitItsStrip) {
  owner->bars = techtest::walk(60);
  auto p = pane(1920);
  draw(*p);
  double wide = 0, narrow = 0;
  // The height of the text bounds stands in for the font size, which the loop reads from the
  // caption beginning with "CR(".
  for (const auto& r : ctx->recordsOf("text"))
    if (r.text.rfind("CR(", 0) == 0) wide = r.bounds.size.height;
  // Narrowed after the layout, and only the parameter pass is run again, so the new width is the
  // one the text must fit.
  p->KLineParamRect.size.width = 80;
  ctx->clearRecords();
  p->onDrawParams(*ctx);
  for (const auto& r : ctx->recordsOf("text"))
    if (r.text.rfind("CR(", 0) == 0) narrow = r.bounds.size.height;
  EXPECT_GT(wide, 0);
  EXPECT_LT(narrow, wide);
}

TEST_F(TechObjDrawTest, BigOrderValuesCarryTheirTrend) {
  owner->bars = techtest::walk(4);
  auto p = pane<kvxTechObjNew>(1925);
  draw(*p);
  // At index 1 the first value rises from 100 to 200 and the second goes from missing to 10, which
  // also counts as a rise. At 2 the first falls from 200 to 150 while the second rises from 10 to
  // 20, and at 3 both are unchanged and show a dash.
  p->ayParamsValue = {{100, 200, 150, 150}, {techtest::kNo, 10, 20, 20}, {}, {}};
  p->KLineDrawCursor = true;
  struct Row {
    int64_t at;
    std::string first, second;
  } rows[] = {{1, "↑", "↑"}, {2, "↓", "↑"}, {3, "-", "-"}};
  for (const auto& row : rows) {
    p->KLineCurIndex = row.at;
    auto items = p->paramItems();
    ASSERT_GE(items.size(), 4u);
    // Captions and values alternate, so the two values sit at items 1 and 3.
    EXPECT_TRUE(items[1].text.ends_with(row.first)) << items[1].text;
    EXPECT_TRUE(items[3].text.ends_with(row.second)) << items[3].text;
  }
}

TEST_F(TechObjDrawTest, CursorValueBoxStaysInsideAndCursorClampsToLastValue) {
  owner->bars = techtest::walk(10);
  auto p = pane(1914);
  draw(*p, true, cg::Point(100, 26), 50);  // near the top; an index past the values
  // Index 50 is far past the ten values, so it is pulled back to the last one, 9.
  EXPECT_EQ(p->KLineCurIndex, 9);
  auto boxes = of("fill", kvxThemeHQCursorBackColor());
  ASSERT_FALSE(boxes.empty());
  EXPECT_GE(boxes.back().bounds.minY(), p->KLineDrawRect.minY() - 1.5);
}

TEST_F(TechObjDrawTest, FundLinesAndSummary) {
  owner->bars = techtest::walk(20);
  // The bars are shared pointers, so this changes the owner's own bars. The figure has four
  // decimals: 25000 / 10000 is 2.5, shown below as "2.50%".
  for (auto& b : owner->bars) b->ulTotal_h = 25000;  // a yield of 2.5000%
  auto p = pane(1900);
  p->kLineOutFund = 2;
  draw(*p);
  // The whole line is one path, so twenty bars still give a single stroke.
  EXPECT_EQ(of("stroke", kvxThemeHQBalanceColor()).size(), 1u);
  EXPECT_FALSE(of("stroke", kvxThemeHQAxisTextColor()).empty());
  EXPECT_TRUE(hasText("万份"));
  EXPECT_TRUE(hasText("七日"));
  EXPECT_TRUE(hasText("2.50%"));

  TNewPriceData q{};
  q.lPreClosePrice = 10000;
  q.lNewPrice = 10100;
  q.cDecimals = 4;
  // Cleared by the braces, as only some fields are filled in. The change figures carry two
  // decimals (125 is 1.25%), while the yield carries four (25000 is 2.50%).
  TNewKLineHead k{};
  k.lWord34 = 125;     // weekly 1.25%
  k.lWord38 = -230;    // monthly -2.30%
  k.lWord42 = 12345;   // income
  k.lWord46 = 25000;   // yield 2.50%
  k.cDecimals = 4;
  // The pane's own drawing already produced a "2.50%", so without this the check after the summary
  // would pass on the old text.
  ctx->clearRecords();
  p->onDrawOutFundParams_ipadAdd(&q, k, true, *ctx);
  EXPECT_TRUE(hasText("七日年化"));
  EXPECT_TRUE(hasText("万份收益"));
  EXPECT_TRUE(hasText("2.50%"));
  ctx->clearRecords();
  // The flag chooses the summary: true shows yield and income, false the net value with the weekly
  // and monthly changes.
  p->onDrawOutFundParams_ipadAdd(&q, k, false, *ctx);
  EXPECT_TRUE(hasText("基金净值"));
  EXPECT_TRUE(hasText("月涨幅"));
  EXPECT_TRUE(hasText("-2.30%"));
  EXPECT_TRUE(hasText("1.25%"));
  // The first item ends 10 points inside the strip.
  double right = 0;
  for (const auto& r : ctx->recordsOf("text")) right = std::max(right, r.bounds.maxX());
  EXPECT_LE(right, p->KLineParamRect.maxX() - 9);
}

TEST_F(TechObjDrawTest, UnfilledGapsNewestFirst) {
  struct Row {
    const char* name;
    // Each pair is low, high, in thousands of price units. A gap is reported at the bar after it:
    // with 10-11, 12-13, 14-15, the low 12 clears the high 11 at index 1 and 14 clears 13 at index
    // 2, listed newest first as 2, 1. In the second row the last bar's low of 11 touches the old
    // high of 11, which is enough to fill the gap.
    std::vector<std::array<int32_t, 2>> lowHigh;
    std::vector<int64_t> indices;
    std::vector<bool> up;
  } rows[] = {
      {"two gaps up", {{10, 11}, {12, 13}, {14, 15}}, {2, 1}, {true, true}},
      {"a later low equal to the high before the gap fills it", {{10, 11}, {12, 13}, {11, 14}}, {}, {}},
      {"gap down", {{14, 15}, {10, 12}}, {1}, {false}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    owner->bars.clear();
    uint32_t t = 20260105;
    // Opens at the low and closes at the high; the rising dates only keep the bars distinct.
    for (auto [l, h] : row.lowHigh) owner->bars.push_back(bar(l * 1000, h * 1000, l * 1000, h * 1000, 1, t++));
    auto p = pane<kvxTechObjNew>(1900);
    draw(*p);
    auto gaps = p->findGaps();
    ASSERT_EQ(gaps.size(), row.indices.size());
    for (size_t i = 0; i < gaps.size(); ++i) {
      EXPECT_EQ(gaps[i].index, row.indices[i]);
      EXPECT_EQ(gaps[i].up, row.up[i]);
    }
  }
  // A gap between the bar before the window and the first visible bar does not count.
  owner->bars = {bar(10000, 11000, 10000, 11000, 1, 1), bar(12000, 13000, 12000, 13000, 1, 2), bar(12500, 12900, 12500, 12900, 1, 3)};
  auto p = pane<kvxTechObjNew>(1900);
  // The window is set directly, without drawing. Bar 0 lies outside it, so the jump from 11000 to
  // 12000 is ignored, and bar 2 lies inside bar 1's range and opens no gap.
  p->KLineStart = 1;
  p->KLineCount = 2;
  EXPECT_TRUE(p->findGaps().empty());

  // Drawn: with at most one, only the newer band; a gap up is labelled under its band.
  settings(ns::Dictionary{{"kvxTechGapMaxNum", ns::Value("1")}});
  owner->bars = {bar(10000, 11000, 10000, 11000, 1, 1), bar(12000, 13000, 12000, 13000, 1, 2), bar(14000, 15000, 14000, 15000, 1, 3)};
  auto q = pane<kvxTechObjNew>(1900);
  draw(*q);
  auto bands = of("fill", kvxThemeKLineGapBgColor(-1));
  ASSERT_EQ(bands.size(), 1u);
  // The band starts at the middle of bar 2, the bar after the newer gap: two cells of 10 plus half
  // a body.
  EXPECT_NEAR(bands[0].bounds.minX(), q->KLineDrawRect.minX() + 4 + 2 * 10, 0.6);
  const cg::DrawRecord* label = nullptr;
  // A named copy again, because label points into it after the loop.
  const std::vector<cg::DrawRecord> labels = ctx->recordsOf("text");
  for (const auto& r : labels)
    if (r.text == q->getValueString(13000) + "~" + q->getValueString(14000)) label = &r;
  ASSERT_TRUE(label);
  // Vertical positions grow downwards, so below the band means a minimum y at or past the band's
  // maximum.
  EXPECT_GE(label->bounds.minY(), bands[0].bounds.maxY() - 1);

  // A gap down is labelled above its band.
  owner->bars = {bar(14000, 15000, 14000, 15000, 1, 1), bar(10000, 12000, 10000, 12000, 1, 2)};
  auto d = pane<kvxTechObjNew>(1900);
  draw(*d);
  bands = of("fill", kvxThemeKLineGapBgColor(-1));
  ASSERT_EQ(bands.size(), 1u);
  // The label still reads from the lower price to the higher, 12000 to 14000, although the market
  // fell through the gap.
  for (const auto& r : ctx->recordsOf("text"))
    if (r.text == d->getValueString(12000) + "~" + d->getValueString(14000)) {
      EXPECT_LE(r.bounds.maxY(), bands[0].bounds.minY() + 1);
    }
}

}  // namespace
