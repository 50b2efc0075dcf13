// The minute chart's drawing, cursor, tips and touches, on a recording bitmap context and in
// PNGs (to KVX_PNG_DIR when set).
#include <gtest/gtest.h>

#include <cmath>

#include "kvxFuctionListObj.h"
#include "kvxThemeColor.h"
#include "kvxTrendTestSupport_test.h"
#include "kvx_test_png.h"

using namespace qvtest;
using namespace trendtest;

namespace {

// Whether a pixel inside r is near the colour; lines one point wide at fractional places
// cover no pixel fully, so the tolerance is wider than the shared probe's.
bool trendPixelNear(const cg::BitmapContext& bmp, const cg::Rect& r, const cg::Color& c) {
  int red = static_cast<int>(c.r * 255 + 0.5), green = static_cast<int>(c.g * 255 + 0.5), blue = static_cast<int>(c.b * 255 + 0.5);
  for (int y = static_cast<int>(std::floor(r.origin.y)); y < static_cast<int>(std::ceil(r.origin.y + r.size.height)); ++y)
    for (int x = static_cast<int>(std::floor(r.origin.x)); x < static_cast<int>(std::ceil(r.origin.x + r.size.width)); ++x) {
      cg::Pixel p = bmp.pixelAtPoint(x + 0.5, y + 0.5);
      if (std::abs(p.r - red) < 64 && std::abs(p.g - green) < 64 && std::abs(p.b - blue) < 64) return true;
    }
  return false;
}

int32_t drawDemoPrice(int i) { return 10000 + static_cast<int32_t>(std::lround(150 * std::sin(i / 15.0))); }

class TrendDrawTest : public SimTest {
 protected:
  void TearDown() override {
    until([] { return kvxTrendView::pendingCacheWork() == 0; });
    SimTest::TearDown();
  }
  // A chart of n minutes: prices around 10.00 (low 9.80, high 10.20 in the head), average
  // 9.88, volumes of 1000 to 1900.
  std::shared_ptr<kvxTrendView> demo(int n = 241, const std::string& code = "600001", int32_t kind = 0x1101, Head h = {}) {
    auto v = show<kvxTrendView>(cg::Rect(0, 0, 375, 300));
    v->setKvxdelegate(owner);
    v->setStockInfo(stock(code, kind), false);
    h.code = code;
    h.low = 9800;
    h.high = h.high == 10100 ? 10200 : h.high;
    h.fresh = 1;
    std::vector<std::array<int32_t, 3>> recs;
    for (int i = 0; i < n; ++i) recs.push_back({drawDemoPrice(i) - h.low, 9880 - h.low, 1000 + (i % 10) * 100});
    v->OnCommNotify(reply(*v, {{"NewMarketNo", std::to_string(kind)}, {"ErrorNo", std::to_string(n)}, {"StartPos", "0"},
                               {"MaxCount", "241"}, {"BeginDate", "09:30|11:30|13:00|15:00|"}, {"BinData", headText(h)},
                               {"Grid", grid(recs)}},
                          1),
                    0);
    EXPECT_EQ(v->ayTrendValues.size(), static_cast<size_t>(n));
    return v;
  }
  static cg::Color lineColour() { return kvxThemeTrendLineColor().value_or(kvxThemeHQBalanceColor()); }
  static cg::Rect around(double x, double y, double r = 1.5) { return cg::Rect(x - r, y - r, 2 * r, 2 * r); }
  // Vertical grid strokes over the trend pane: x positions, dashed or solid.
  static std::vector<double> verticals(const cg::Context& ctx, const kvxTrendView& v, bool dashed) {
    std::vector<double> xs;
    for (const auto& r : ctx.recordsOf("stroke"))
      if (r.bounds.size.width < 2 && r.bounds.size.height > v.TrendDrawRect.size.height / 2 &&
          r.dashes.empty() != dashed && r.lineWidth == 0.5)
        xs.push_back(r.bounds.origin.x + r.bounds.size.width / 2);
    return xs;
  }
  static bool near(const std::vector<double>& xs, double x) {
    for (double a : xs)
      if (std::fabs(a - x) < 1) return true;
    return false;
  }
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

}  // namespace

TEST_F(TrendDrawTest, PaneSplitAndPeriodLines) {
  auto v = demo();
  auto ctx = drawRecorded(*v);
  const cg::Rect& T = v->TrendDrawRect;
  double V = (300 - 21 - 12) / 3.0;
  EXPECT_DOUBLE_EQ(T.origin.x, v->fYAxisWidth);
  EXPECT_DOUBLE_EQ(T.size.width, 375 - v->fYAxisWidth);
  EXPECT_DOUBLE_EQ(T.size.height, 2 * V);
  EXPECT_DOUBLE_EQ(v->VolParamRect.origin.y, 2 * V);
  EXPECT_DOUBLE_EQ(v->VolDrawRect.origin.y, 2 * V + 21);
  EXPECT_DOUBLE_EQ(v->VolDrawRect.size.height, V);
  EXPECT_GT(v->fYAxisWidth, 0);

  auto dashed = verticals(*ctx, *v, true), solid = verticals(*ctx, *v, false);
  EXPECT_TRUE(near(dashed, *v->minuteX(60)));   // 10:30
  EXPECT_TRUE(near(dashed, *v->minuteX(180)));  // 14:00
  EXPECT_TRUE(near(solid, *v->minuteX(120)));   // 11:30 / 13:00
  EXPECT_TRUE(near(solid, T.origin.x + T.size.width));
  EXPECT_FALSE(near(solid, *v->minuteX(60)));

  // The time strip: 09:30 at the left, 11:30/13:00 joined in the middle, 15:00 at the right.
  auto texts = recordedTexts(*ctx);
  for (const char* t : {"09:30", "11:30", "/13:00", "15:00", "分时量"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
  const auto* a = recordedText(*ctx, "11:30");
  const auto* b = recordedText(*ctx, "/13:00");
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(b->bounds.origin.x, a->bounds.origin.x + a->bounds.size.width, 3);
  EXPECT_NEAR(recordedText(*ctx, "09:30")->bounds.origin.x, T.origin.x, 2);
}

TEST_F(TrendDrawTest, ScaleWithoutHighAndLowAndThePercentToggle) {
  Head h;
  h.high = 0;
  h.low = 0;
  auto v = show<kvxTrendView>(cg::Rect(0, 0, 375, 300));
  v->bSupportTrendCursor = false;  // the taps below draw no cursor values
  v->setStockInfo(stock("600001", 0x1101), false);
  h.fresh = 1;
  v->OnCommNotify(reply(*v, {{"ErrorNo", "2"}, {"StartPos", "0"}, {"MaxCount", "241"}, {"BinData", headText(h)},
                             {"Grid", grid({{10000, 10000, 5}, {10001, 10000, 6}})}},
                        1),
                  0);
  EXPECT_EQ(v->maxDiff(), 2);  // the scale
  auto ctx = drawRecorded(*v);
  auto texts = recordedTexts(*ctx);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "10.00"), 5);  // the labels

  // A tap on the price axis strip switches to percentages and back.
  cg::Point axis(v->fYAxisWidth / 2, v->TrendDrawRect.origin.y + 20);
  screen.driver.tapAt(axis);
  EXPECT_TRUE(v->bPercent);
  ctx = drawRecorded(*v);
  texts = recordedTexts(*ctx);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "0.00%"), 5 + 2);  // five labels and the right ratios
  screen.clock.advance(std::chrono::seconds(2));
  screen.driver.tapAt(axis);
  EXPECT_FALSE(v->bPercent);
}

TEST_F(TrendDrawTest, AverageLineByKindAndCode) {
  const cg::Color avg(1, 180 / 255.0, 21 / 255.0);
  auto strokesOf = [&](kvxTrendView& v) {
    auto ctx = drawRecorded(v);
    int n = 0;
    for (const auto& r : ctx->recordsOf("stroke"))
      if (std::fabs(r.color.r - avg.r) < 0.01 && std::fabs(r.color.g - avg.g) < 0.01 && std::fabs(r.color.b - avg.b) < 0.01) ++n;
    return n;
  };
  struct Case {
    const char* code;
    int32_t kind;
    bool line;
  } cases[] = {{"600001", 0x1101, true}, {"000300", 16, false}, {"1A0300", 0x1100, false},
               {"1A0001", 0x1100, true}, {"2A01", 0x1200, true},  {"HSI", 0x5100, false}};
  for (const auto& c : cases) {
    auto v = demo(30, c.code, c.kind);
    v->ayTrendValues[0]->nLead = INT_MAX;
    EXPECT_EQ(strokesOf(*v) > 0, c.line) << c.code;
  }
  // A minute without an average leaves a gap: two pieces of line instead of one.
  auto v = demo(30);
  v->ayTrendValues[10]->ulAvgPrice = 0;
  auto ctx = drawRecorded(*v);
  EXPECT_EQ(strokesOf(*v), 1);  // one stroked path, with a gap inside
}

TEST_F(TrendDrawTest, CursorSnapsAndTheTipBoxChangesSides) {
  auto v = demo(100);
  v->bTrendDrawCursor = true;
  v->TrendCursor = cg::Point(1, 50);  // left of the first minute
  drawRecorded(*v);
  EXPECT_DOUBLE_EQ(v->TrendCursor.x, v->TrendDrawRect.origin.x);
  EXPECT_EQ(v->TrendCurIndex, 0);
  v->TrendCursor = cg::Point(370, 50);  // right of the last
  auto ctx = drawRecorded(*v);
  EXPECT_DOUBLE_EQ(v->TrendCursor.x, *v->minuteX(99));
  EXPECT_EQ(v->TrendCurIndex, 99);

  v = demo();
  v->bTrendDrawCursor = true;
  v->TrendCursor = cg::Point(370, 50);
  ctx = drawRecorded(*v);
  auto tipBox = [&](const cg::Context& c) -> std::optional<cg::Rect> {
    cg::Color tip = kvxThemeHQTipBackColor();
    for (const auto& r : c.recordsOf("fill"))
      if (std::fabs(r.color.r - tip.r) < 0.01 && std::fabs(r.color.g - tip.g) < 0.01 && std::fabs(r.color.b - tip.b) < 0.01 &&
          r.bounds.size.height > 100)
        return r.bounds;
    return std::nullopt;
  };
  const cg::Rect& T = v->TrendDrawRect;
  auto box = tipBox(*ctx);  // cursor in the right half: at the view's left
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->origin.x, 0, 1);
  v->TrendCursor = cg::Point(T.origin.x + 10, 50);
  ctx = drawRecorded(*v);
  box = tipBox(*ctx);  // left half: at the pane's right edge
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->origin.x + box->size.width, T.origin.x + T.size.width, 1);
  for (const char* t : {"时", "新", "均", "昨", "涨", "幅", "高", "低", "现"}) EXPECT_TRUE(recordedText(*ctx, t)) << t;

  // Without the tip box the owner gets the values.
  v->bShowTips = false;
  drawRecorded(*v);
  ASSERT_TRUE(owner->cursorData);
  EXPECT_EQ(owner->cursorData->get("Stock_Time").text(), v->getstrTimeofPos(v->TrendCurIndex));
  EXPECT_EQ(v->getstrTimeofPos(v->TrendCurIndex), "09:37");
  EXPECT_TRUE(owner->cursorData->contains("Stock_HuanShou"));
}

TEST_F(TrendDrawTest, TapsToggleTheCursorAndASecondTapGoesToTheOwner) {
  auto v = demo();
  cg::Point p(v->TrendDrawRect.origin.x + 120, 60);
  drawRecorded(*v);  // lays out
  screen.driver.tapAt(p);
  EXPECT_TRUE(v->bTrendDrawCursor);
  screen.clock.advance(std::chrono::seconds(2));
  // A double tap: the first touch switches the cursor off, the second goes to the owner
  // and switches nothing.
  screen.driver.tapAt(p, 2);
  EXPECT_EQ(owner->clicks, 1);
  EXPECT_FALSE(v->bTrendDrawCursor);
  EXPECT_EQ(owner->tipsOff, 1);
  screen.clock.advance(std::chrono::seconds(2));
  screen.driver.tapAt(p);
  EXPECT_TRUE(v->bTrendDrawCursor);
  screen.clock.advance(std::chrono::seconds(2));
  // A drag leaves the cursor on.
  screen.driver.drag(p, cg::Point(p.x + 40, p.y));
  EXPECT_TRUE(v->bTrendDrawCursor);
}

TEST_F(TrendDrawTest, FewerThanTwoPositionsDrawGridAndLabelsOnly) {
  auto v = demo(30);
  for (int32_t n : {0, 1}) {
    v->nMaxCount = n;
    v->bTrendDrawCursor = true;
    auto ctx = drawRecorded(*v);
    for (const auto& r : ctx->recordsOf("stroke")) EXPECT_EQ(r.lineWidth, 0.5) << n;  // grid only
    EXPECT_TRUE(recordedText(*ctx, "10.00"));
  }
}

TEST_F(TrendDrawTest, TheUsersCostPriceIsADashedLine) {
  auto v = demo();
  kvxFuctionListObj::getShareInstance()->setBShowChiCangLine(true);
  kvxSetUserPriceData(ns::Value(ns::Dictionary{{"Flag", 1}, {"Value", 10.05}}), *v->pStockInfo);
  auto ctx = drawRecorded(*v);
  double y = kvxTrendView::ValueToVertPos(v->TrendDrawRect, 50, 2 * v->maxDiff());
  bool found = false;
  for (const auto& r : ctx->recordsOf("stroke"))
    if (!r.dashes.empty() && r.lineWidth == 1 && std::fabs(r.bounds.origin.y + r.bounds.size.height / 2 - y) < 1 &&
        r.bounds.size.width > v->TrendDrawRect.size.width - 2)
      found = true;
  EXPECT_TRUE(found);
  EXPECT_TRUE(recordedText(*ctx, "10.05"));
  kvxFuctionListObj::resetForTests();
}

TEST_F(TrendDrawTest, PixelsOfADayWithVolume) {
  auto v = demo();
  auto bmp = drawRecorded(*v);
  int64_t md = v->maxDiff();
  const cg::Rect& T = v->TrendDrawRect;
  // The price line at minute 24 (its top) and the average line there.
  double x = *v->minuteX(24);
  EXPECT_TRUE(trendPixelNear(*bmp, around(x, kvxTrendView::ValueToVertPos(T, drawDemoPrice(24) - 10000, 2 * md)), lineColour()));
  EXPECT_TRUE(trendPixelNear(*bmp, around(x, kvxTrendView::ValueToVertPos(T, 9880 - 10000, 2 * md)),
                        cg::Color(1, 180 / 255.0, 21 / 255.0)));
  // Volume bars: rising minutes 5..20 up, falling minutes 30..45 down.
  const cg::Rect& V = v->VolDrawRect;
  double y = V.origin.y + V.size.height - 3;
  EXPECT_TRUE(trendPixelNear(*bmp, around(*v->minuteX(12), y, 1.5), kvxThemeHQKLineUpColor()));
  EXPECT_TRUE(trendPixelNear(*bmp, around(*v->minuteX(38), y, 1.5), kvxThemeHQKLineDownColor()));
  writePng(screen.driver, "trend_day");
  if (auto pngFile = kvx::testing::pngPath("trend_day_bitmap")) bmp->writePNG(*pngFile);

  // After a tap: the cross-hair at the tapped x and the dot on the price.
  cg::Point p(*v->minuteX(100) + 0.3, 40);
  screen.driver.tapAt(p);
  ASSERT_TRUE(v->bTrendDrawCursor);
  bmp = drawRecorded(*v);
  cg::Color cursor = v->nsBackColor == "1" ? cg::Color::gray() : kvxThemeHQCursorColor();
  EXPECT_TRUE(trendPixelNear(*bmp, cg::Rect(p.x - 1, T.origin.y + 5, 2, 3), cursor));
  EXPECT_TRUE(trendPixelNear(*bmp, cg::Rect(p.x - 1, V.origin.y + 5, 2, 3), cursor));
  EXPECT_EQ(v->TrendCurIndex, 100);
  EXPECT_TRUE(trendPixelNear(*bmp, around(p.x, v->TrendCursor.y, 1), cg::Color(44 / 255.0, 155 / 255.0, 218 / 255.0)));
  EXPECT_NEAR(v->TrendCursor.y, kvxTrendView::ValueToVertPos(T, drawDemoPrice(100) - 10000, 2 * md), 0.01);
  EXPECT_TRUE(recordedText(*bmp, " 11:10 "));
  writePng(screen.driver, "trend_day_cursor");
  if (auto pngFile = kvx::testing::pngPath("trend_day_cursor_bitmap")) bmp->writePNG(*pngFile);
}
