// The minute chart's drawing, cursor, tips and touches (its data half is kvxTrendView.cpp).
#include <algorithm>
#include <cmath>

#include "KVXUIFundFlowsView.h"
#include "foundation/Log.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxPriceView.h"
#include "kvxQuoteFormat.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxThemeIndex.h"
#include "kvxTrendView.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Controls.h"

namespace {

// Three points drawn, three skipped. tvDrawLine is the one user of this pattern.
const std::vector<double> tvDrawDash{3, 3};

cg::Font tvDrawSmallFont() { return cg::Font("HelveticaNeue", 10); }
cg::Font tvDrawTinyFont() { return cg::Font("HelveticaNeue", 9); }

cg::Color tvDrawFixYAxisColour() { return kvxThemeHQFixYAxiColor().value_or(kvxThemeHQAxisTextColor()); }

// Sets the dash pattern on every call, so a solid line can't inherit dashes from the line before
// it. The pattern stays on the context afterwards, which is why code that strokes its own path
// later resets it with setLineDash(0, {}). Colour and width come from whatever the caller has set.
void tvDrawLine(cg::Context& ctx, double x1, double y1, double x2, double y2, bool dashed) {
  ctx.setLineDash(0, dashed ? tvDrawDash : std::vector<double>{});
  ctx.beginPath();
  ctx.moveToPoint(x1, y1);
  ctx.addLineToPoint(x2, y2);
  ctx.strokePath();
}

double tvDrawRight(const cg::Rect& r) { return r.origin.x + r.size.width; }
double tvDrawBottom(const cg::Rect& r) { return r.origin.y + r.size.height; }
double tvDrawMidY(const cg::Rect& r) { return r.origin.y + r.size.height / 2; }

// Text drawn with its top-left at (x, y); returns its size.
cg::Size tvDrawText(cg::Context& ctx, const std::string& t, double x, double y, const cg::Font& f, const cg::Color& c) {
  return cg::drawText(ctx, t, cg::Point(x, y), f, c);
}

}  // namespace

// --- scales -------------------------------------------------------------------------------

double kvxTrendView::ValueToVertPos(const cg::Rect& r, int64_t d, int64_t m) {
  if (m == 0) return tvDrawMidY(r);
  if (d > m) {
    ns::logIf(kvxLogBitTrace,
              "MAXDIFF当前值" + std::to_string(d) + "大于最大值" + std::to_string(m) + ",请查看具体数据");
    return r.origin.y;
  }
  if (d < -m) return tvDrawBottom(r);
  return tvDrawMidY(r) - static_cast<double>(d) * r.size.height / static_cast<double>(m);
}

// Unlike ValueToVertPos, zero sits at the bottom edge and m at the top, which suits volumes. For a
// rect from y 300 to 360 and m = 100, v = 25 gives 360 - 15 = 345. Values out of range are logged
// and pinned to the nearer edge, and m == 0 returns the top.
double kvxTrendView::ValueToVertPosValue(const cg::Rect& r, int64_t v, int64_t m) {
  if (m == 0) return r.origin.y;
  if (v > m) {
    ns::logIf(kvxLogBitTrace, "当前值" + std::to_string(v) + "大于最大值" + std::to_string(m) + ",请查看具体数据");
    return r.origin.y;
  }
  if (v < 0) {
    ns::logIf(kvxLogBitTrace, "当前值" + std::to_string(v) + "小于0,请查看具体数据");
    return tvDrawBottom(r);
  }
  return tvDrawBottom(r) - static_cast<double>(v) * r.size.height / static_cast<double>(m);
}

// Gives the price distance from the middle line to the top or bottom edge. It comes from the
// previous close, high and low, but a scale other than 1 replaces that range: with a previous
// close of 1000 and a scale of 1.25 the result is 250. Callers double it before passing it to
// ValueToVertPos.
int64_t kvxTrendView::maxDiff() const {
  int64_t pc = TrendHead.lPreClosePrice;
  int64_t md = kvxTrueRangeOf3(pc, TrendHead.lMaxPrice, TrendHead.lMinPrice);
  double s = getScalSize().first;
  if (s != 1) md = static_cast<int64_t>(s * static_cast<double>(pc) - static_cast<double>(pc));
  return md;
}

// nMaxCount positions leave nMaxCount - 1 gaps, so position 0 lies on the left edge and the last
// one on the right. With 241 positions over a width of 480, each minute takes 2 points. Fewer than
// two positions would divide by zero, hence the empty result.
std::optional<double> kvxTrendView::minuteX(int64_t i) const {
  if (nMaxCount < 2) return std::nullopt;
  return TrendDrawRect.origin.x + static_cast<double>(i) * TrendDrawRect.size.width / (nMaxCount - 1);
}

// The price is made signed before the subtraction, so a price below the previous close gives a
// negative difference and not a huge unsigned one. md is doubled here, so callers pass the plain
// result of maxDiff().
double kvxTrendView::priceY(uint64_t price, int64_t md) const {
  return ValueToVertPos(TrendDrawRect, static_cast<int64_t>(price) - TrendHead.lPreClosePrice, 2 * md);
}

// --- drawing ------------------------------------------------------------------------------

void kvxTrendView::setBHoriShow(bool on) {
  bHoriShow = on;
  if (kvxPriceView_) kvxPriceView_->setBHoriShow(on);
}

// Style 0 hides the price panel and leaves the panel's own style untouched; any other value is
// passed on and shows it. bHide also decides in drawBackGround whether the chart gives up width
// for the panel, so the change needs a full redraw.
void kvxTrendView::setKvxPriceStyle(int64_t style) {
  if (style == kvxPriceStyle) return;
  kvxPriceStyle = style;
  if (style != 0) {
    if (kvxPriceView_) kvxPriceView_->setKvxPriceStyle(style);
    bHide = false;
  } else {
    bHide = true;
  }
  if (kvxPriceView_) kvxPriceView_->setHidden(bHide);
  setNeedsDisplay();
}

// The order matters. drawBackGround computes fYAxisWidth, TrendDrawRect and VolDrawRect, which all
// later steps read. onDrawCursor brings TrendCurIndex into range before onDrawTips indexes the
// minutes with it. Later steps paint over earlier ones, so the cursor covers the curves and the
// user's price line lies on top of everything.
void kvxTrendView::drawRect(const cg::Rect& rect) {
  if (kvxPriceView_) kvxPriceView_->setBHoriShow(bHoriShow);
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->saveGState();
  ctx->setAlpha(1);
  drawBackGround(*ctx, rect);
  onDrawTrend(*ctx);
  if (!bHideVolume) onDrawVol(*ctx);
  onDrawXAxis(*ctx);
  onDrawYAxis(*ctx);
  // Below two positions a minute has no width: grid and labels only.
  if (bSupportTrendCursor && bTrendDrawCursor && nMaxCount >= 2) {
    onDrawCursor(*ctx);
    onDrawTips(*ctx, rect);
  }
  drawUserPrice(*ctx);
  ctx->restoreGState();
}

// The margin keeps its widest value so far, so the chart doesn't shift sideways when a label gets
// shorter. Eight points are added to the measured text. The volume maximum is measured too,
// because the volume labels share this margin. When labels go inside the chart, the margin drops
// to zero.
void kvxTrendView::fitYAxisWidth() {
  const int64_t pc = TrendHead.lPreClosePrice;
  const int64_t md = maxDiff();
  const cg::Font& txt = kvxTechSetting::getInstance()->drawTxtFont();
  std::string top = bPercent ? getDiffPercent(static_cast<double>(-md) * 100, pc) : getValueString(pc + md);
  fYAxisWidth = std::max(fYAxisWidth, cg::sizeWithFont(top, txt).width + 8);
  fYAxisWidth = std::max(fYAxisWidth, cg::sizeWithFont(kvxFormatVolume(static_cast<uint64_t>(std::max(0, nMaxVol))), txt).width + 8);
  if (bShowLeftPriceInSide) fYAxisWidth = 0;
}

// Runs after the layout, since it reads TrendDrawRect, VolDrawRect and FundFlowsRect. A is the
// width that drawBackGround cut off for the price panel. In a view 400 wide A is 140, the chart
// ends at 260, and the panel covers 261 to 399, which leaves a point free on both sides.
void kvxTrendView::placeSidePanels(double A) {
  const cg::Rect& T = TrendDrawRect;
  if (kvxFundFlows && !kvxFundFlows->isHidden() && !bHideFundFlows) {
    kvxFundFlows->setFrame(FundFlowsRect);
    kvxFundFlows->setNeedsDisplay();
  }
  if (kvxPriceView_) {
    kvxPriceView_->setHidden(bHide);
    if (!bHide) {
      PriceDrawRect = cg::Rect(tvDrawRight(T) + 1, T.origin.y, A - 2, tvDrawBottom(VolDrawRect) - T.origin.y);
      kvxPriceView_->setFrame(PriceDrawRect);
      // Both buttons get the same frame, directly under the price panel.
      cg::Rect below(PriceDrawRect.origin.x, tvDrawBottom(PriceDrawRect) + 3, PriceDrawRect.size.width,
                     bounds().size.height - PriceDrawRect.size.height);
      if (pBtnDetail) pBtnDetail->setFrame(below);
      if (pBtnNoRights) pBtnNoRights->setFrame(below);
    }
  }
}

// Recomputes the whole layout from R on each draw, stores it in the rect members, and then paints
// the background and the grid. The result is true on every path.
bool kvxTrendView::drawBackGround(cg::Context& ctx, const cg::Rect& R) {
  // Layout.
  fitYAxisWidth();
  cg::Rect T(R.origin.x + fYAxisWidth, R.origin.y, std::max(0.0, R.size.width - fYAxisWidth), R.size.height);
  double A = 0;
  // The price panel takes 35% of the width, capped at 200 points on a tablet: a width of 1024
  // would give 358.4 and is cut to 200.
  if (!bHide) {
    A = static_cast<double>(static_cast<float>(R.size.width) * 0.35f);
    if (kvxIsTablet()) A = std::min(A, 200.0);
    T.size.width = std::max(0.0, T.size.width - A);
  }
  const double P = bHiddenParams ? 0 : 21;
  // Has to be computed while T still has the full height; the branches below shrink T. For a
  // height of 300 and P = 21 the rect starts at 200 and is 79 high, which leaves P free beneath
  // it.
  if (!bHideFundFlows)
    FundFlowsRect = cg::Rect(0, tvDrawBottom(T) - T.size.height / 3, T.origin.x + T.size.width, T.size.height / 3 - P);
  // A hidden volume area still gets a rect, with zero height. The grid and cursor code test that
  // height to skip their volume lines.
  if (bHideVolume) {
    T.size.height = T.size.height - P + 8;
    VolDrawRect = cg::Rect(T.origin.x, tvDrawBottom(T), T.size.width, 0);
    VolParamRect = cg::Rect(T.origin.x, tvDrawBottom(T), T.size.width, 0);
  } else if (!bHiddenTime) {
    // Price, parameter row, volume and a 12 point strip for the times share the height as 2V + P +
    // V + 12. With a height of 333 and P = 21, V is 100: the price area gets 200, the row 21 and
    // the volume 100. onDrawXAxis centres its text in the strip.
    double V = (T.size.height - P - 12) / 3;
    T.size.height = 2 * V;
    VolParamRect = cg::Rect(T.origin.x, tvDrawBottom(T), T.size.width, P);
    VolDrawRect = cg::Rect(T.origin.x, tvDrawBottom(T) + P, T.size.width, V);
  } else {
    // Without the time strip the volume area starts directly under the price area, and the
    // parameter row lies over the top of the volume area. With a height of 321 and P = 21, V is
    // 100 and the price area keeps 221. In this layout onDrawVol draws the row only while the
    // cursor is on.
    double V = (T.size.height - P) / 3;
    T.size.height -= V;
    VolDrawRect = cg::Rect(T.origin.x, tvDrawBottom(T), T.size.width, V);
    VolParamRect = cg::Rect(T.origin.x, tvDrawBottom(T), T.size.width, P);
  }
  // Must be stored before placeSidePanels, which reads the member and not the local T.
  TrendDrawRect = T;
  placeSidePanels(A);

  // Background and grid.
  ctx.saveGState();
  ctx.setFillColor(clBackground.value_or(kvxThemeBackgroundColorHQ()));
  ctx.fillRect(R);
  ctx.setStrokeColor(kvxThemeHQGridColor());
  ctx.setLineWidth(0.5);
  const cg::Rect& V = VolDrawRect;
  for (double x : {T.origin.x, tvDrawRight(T)}) {
    tvDrawLine(ctx, x, T.origin.y, x, tvDrawBottom(T), false);
    if (V.size.height > 0) tvDrawLine(ctx, x, V.origin.y, x, tvDrawBottom(V), false);
  }
  if (nMaxCount >= 2) {
    // trendTimes holds start and end times in turn, separated by "|". total counts the minutes of
    // the sessions already passed, so breaks between sessions take no width on the chart.
    auto parts = ns::componentsSeparatedByString(trendTimes, "|");
    int64_t total = 0;
    const double W = T.size.width / (nMaxCount - 1);
    for (size_t k = 0; k + 1 < parts.size(); k += 2) {
      int32_t s = kvxTrendTimeData(parts[k]), e = kvxTrendTimeData(parts[k + 1]);
      int64_t len = e - s;
      // An end at or before the start means that the session runs past midnight. From 21:00 to
      // 02:30 the difference is -1110, and adding a day gives 330 minutes.
      if (e <= s) len += 1440;
      if (len >= 60) {
        // At most two lines per session, spaced by half of its whole hours. A session of 120
        // minutes gives U = 2 and step = 60: a dashed line at 60 and a solid one at 120. One of 60
        // minutes gets a single solid line at 30. Shorter sessions get none but still count
        // towards total.
        int64_t U = len / 60, c = std::min<int64_t>(U, 2), step = U * 60 / 2;
        for (int64_t j = 0; j < c; ++j) {
          double x = T.origin.x + static_cast<double>(total + step * (j + 1)) * W;
          // Sessions may add up to more minutes than the chart has positions. The half point of
          // tolerance keeps a line that rounding pushes just past the right edge.
          if (x > tvDrawRight(T) + 0.5) continue;
          bool dashed = j != c / 2;
          tvDrawLine(ctx, x, T.origin.y, x, tvDrawBottom(T), dashed);
          if (V.size.height > 0) tvDrawLine(ctx, x, V.origin.y, x, tvDrawBottom(V), dashed);
        }
      }
      total += len;
    }
  }
  // The five lines stand at the heights where onDrawYAxis puts its labels; the quarter lines are
  // dashed.
  for (int k = 0; k <= 4; ++k) {
    double y = T.origin.y + k * T.size.height / 4;
    tvDrawLine(ctx, T.origin.x, y, tvDrawRight(T), y, k == 1 || k == 3);
  }
  if (V.size.height > 0) {
    tvDrawLine(ctx, V.origin.x, V.origin.y, tvDrawRight(V), V.origin.y, false);
    tvDrawLine(ctx, V.origin.x, tvDrawMidY(V), tvDrawRight(V), tvDrawMidY(V), true);
    tvDrawLine(ctx, V.origin.x, tvDrawBottom(V), tvDrawRight(V), tvDrawBottom(V), false);
  }
  ctx.restoreGState();
  return true;
}

// Fills the area under the closing prices by using their outline as a clip for a gradient.
// nMaxDiff is the full-height span, already doubled by onDrawTrend, and W is the width of one
// minute. The saved state is restored at the end, as the clip would otherwise cut off everything
// drawn later.
void kvxTrendView::drawTrendPrice(cg::Context& ctx, double W, int64_t nMaxDiff) {
  if (ayTrendValues.empty()) return;
  const cg::Rect& T = TrendDrawRect;
  ctx.saveGState();
  ctx.beginPath();
  bool started = false;
  double lastX = T.origin.x;
  for (size_t i = 0; i < ayTrendValues.size(); ++i) {
    const auto& v = *ayTrendValues[i];
    if (!v.isVaild()) continue;
    double x = T.origin.x + static_cast<double>(i) * W;
    double y = ValueToVertPos(T, static_cast<int64_t>(v.ulClosePrice) - TrendHead.lPreClosePrice, nMaxDiff);
    if (!started) {
      ctx.moveToPoint(x, y);
      started = true;
    } else {
      ctx.addLineToPoint(x, y);
    }
    lastX = x;
  }
  if (started) {
    // Drops straight down from the last valid minute, so the part of the day still to come stays
    // unfilled.
    ctx.addLineToPoint(lastX, tvDrawBottom(T));
    ctx.addLineToPoint(T.origin.x, tvDrawBottom(T));
    ctx.closePath();
    ctx.clip();
    cg::Color a = kvxThemeTrendGradientColor().value_or(cg::Color(140 / 255.0, 193 / 255.0, 238 / 255.0, 0.7));
    cg::Color b = kvxThemeTrendGradientColorEx().value_or(cg::Color(233 / 255.0, 241 / 255.0, 247 / 255.0, 0.7));
    // The gradient spans the whole price area and not the height of the curve, so a given height
    // has the same shade whatever the prices are.
    ctx.drawLinearGradient(cg::Gradient::make({a, b}), cg::Point(T.origin.x, T.origin.y),
                           cg::Point(T.origin.x, tvDrawBottom(T)), cg::DrawsAfterEndLocation);
  }
  ctx.restoreGState();
}

// A linear gradient spreads without limit across its direction, so without the clip it would paint
// to the left and right of r as well.
void kvxTrendView::_drawGradientColor(cg::Context& ctx, const cg::Rect& r, unsigned options,
                                      const std::vector<cg::Color>& colours) {
  if (colours.empty()) return;
  ctx.saveGState();
  ctx.clipToRect(r);
  ctx.drawLinearGradient(cg::Gradient::make(colours), r.origin, cg::Point(r.origin.x, tvDrawBottom(r)), options);
  ctx.restoreGState();
}

// Layers the price area from back to front: gradient, closing line, then the overlay or the lead
// bars, then the average line. Every series places minute i at i * W, which keeps them aligned
// with the grid and the cursor.
void kvxTrendView::onDrawTrend(cg::Context& ctx) {
  if (nMaxCount < 2 || ayTrendValues.empty()) return;
  const cg::Rect& T = TrendDrawRect;
  const double W = T.size.width / (nMaxCount - 1);
  const int64_t md = maxDiff();
  const int64_t pc = TrendHead.lPreClosePrice;
  cg::Color colour = kvxThemeTrendLineColor().value_or(
      bHideVolume ? cg::Color(0xC5 / 255.0, 0xC5 / 255.0, 0xC5 / 255.0)
                  : nsBackColor == "1" ? cg::Color(57 / 255.0, 137 / 255.0, 203 / 255.0) : kvxThemeHQBalanceColor());
  drawTrendPrice(ctx, W, 2 * md);

  // Decides whether minute i may be joined to the point before it. A positive nDayCount acts as
  // the number of positions per day: with 241, minutes 241 and 482 start a new stroke, so no line
  // links one day's close to the next day's opening.
  auto segmentAllowed = [this](size_t i) { return nDayCount > 0 ? i % static_cast<size_t>(nDayCount) != 0 : i != 0; };
  ctx.saveGState();
  ctx.setLineWidth(1);
  ctx.setStrokeColor(colour);
  ctx.setLineDash(0, {});
  ctx.beginPath();
  bool have = false;
  for (size_t i = 0; i < ayTrendValues.size(); ++i) {
    const auto& v = *ayTrendValues[i];
    // An invalid minute is skipped without clearing have, so the closing line bridges the hole.
    if (!v.isVaild()) continue;
    double x = T.origin.x + static_cast<double>(i) * W;
    double y = ValueToVertPos(T, static_cast<int64_t>(v.ulClosePrice) - pc, 2 * md);
    if (have && segmentAllowed(i))
      ctx.addLineToPoint(x, y);
    else
      ctx.moveToPoint(x, y);
    have = true;
  }
  ctx.strokePath();

  // The overlay on its own scale.
  bool overlayDrawn = false;
  // The overlay is measured from its own previous close and its own range, so both curves start
  // from the same middle line even when their prices differ widely. A previous close of zero means
  // there is nothing to measure against, and the overlay is left out.
  if (!ayTrendValuesEx.empty() && TrendHeadAdd.lPreClosePrice != 0) {
    int64_t pcAdd = TrendHeadAdd.lPreClosePrice;
    int64_t mdAdd = kvxTrueRangeOf3(pcAdd, TrendHeadAdd.lMaxPrice, TrendHeadAdd.lMinPrice);
    double s2 = getScalSize().second;
    if (s2 != 1) mdAdd = static_cast<int64_t>(s2 * static_cast<double>(pcAdd) - static_cast<double>(pcAdd));
    ctx.setLineWidth(1.5);
    ctx.setStrokeColor(kvxTHemeTrendLineExternColor(kvxCurrentThemeIndex()).value_or(colour));
    ctx.beginPath();
    have = false;
    for (size_t i = 0; i < ayTrendValuesEx.size(); ++i) {
      const auto& v = *ayTrendValuesEx[i];
      if (!v.isVaild()) continue;
      double x = T.origin.x + static_cast<double>(i) * W;
      double y = ValueToVertPos(T, static_cast<int64_t>(v.ulClosePrice) - pcAdd, 2 * mdAdd);
      if (have && (nDayCount == 0 || segmentAllowed(i)))
        ctx.addLineToPoint(x, y);
      else
        ctx.moveToPoint(x, y);
      // Set only when a valid overlay point exists, so an overlay series of nothing but invalid
      // minutes still lets the lead bars appear.
      have = overlayDrawn = true;
    }
    ctx.strokePath();
  }

  // Lead bars of indexes.
  if (!overlayDrawn && bShowLeadLine) {
    double s = getScalSize().first;
    ctx.setLineWidth(1);
    for (size_t i = 0; i < ayTrendValues.size(); ++i) {
      int32_t lead = ayTrendValues[i]->nLead;
      // INT_MAX marks the end of the lead data, so the loop stops here and doesn't look for later
      // values.
      if (lead == INT_MAX) break;
      double x = T.origin.x + static_cast<double>(i) * W;
      // At scale 1 a lead of 25 on a height of 200 rises 50 points from the middle line, and a
      // lead of 50 reaches the edge. Larger values are clamped below.
      double y = tvDrawMidY(T) - static_cast<double>(lead) * T.size.height / (100 * s);
      y = std::clamp(y, T.origin.y, tvDrawBottom(T));
      ctx.setStrokeColor(lead < 0 ? kvxThemeHQKLineDownColor() : kvxThemeHQKLineUpColor());
      tvDrawLine(ctx, x, tvDrawMidY(T), x, y, false);
    }
  }

  // The average line.
  const std::string code = pStockInfo ? pStockInfo->stockCode() : std::string();
  if (bShowAvgPriceLine && kvxTrendHasAverageLine(pStockInfo ? pStockInfo->stockType() : 0, code)) {
    ctx.setLineWidth(1);
    ctx.setStrokeColor(cg::Color(1, 180 / 255.0, 21 / 255.0));
    ctx.beginPath();
    have = false;
    // Starts one step to the left because the loop advances x before it tests the minute.
    // Advancing first keeps later points in their place when a minute is skipped.
    double x = T.origin.x - W;
    for (size_t i = 0; i < ayTrendValues.size(); ++i) {
      x += W;
      const auto& v = *ayTrendValues[i];
      // An average of 0 and kNone both mean that there is no value. Unlike the closing line, this
      // one breaks at such a minute and restarts at the next valid one.
      if (!v.isVaild() || v.ulAvgPrice == 0 || v.ulAvgPrice == kvxTrendValue::kNone) {
        have = false;  // a gap, not a jump
        continue;
      }
      double y = ValueToVertPos(T, static_cast<int64_t>(v.ulAvgPrice) - pc, 2 * md);
      if (have && segmentAllowed(i))
        ctx.addLineToPoint(x, y);
      else
        ctx.moveToPoint(x, y);
      have = true;
    }
    ctx.strokePath();
  }
  ctx.restoreGState();
}

// Besides the volume bars this draws the switch button, the nChiCangL line, the volume labels and
// the parameter row. The labels and the row don't depend on the width of a minute, so they also
// appear when there are too few positions for bars.
void kvxTrendView::onDrawVol(cg::Context& ctx) {
  const cg::Rect& T = TrendDrawRect;
  const cg::Rect& V = VolDrawRect;
  ctx.saveGState();
  if (bDrawHoriSwtich) {
    // The rect is kept in a member because touchesEnded tests the lifted finger against it.
    HoriSwitchRect = cg::Rect(tvDrawRight(T) - 43, tvDrawBottom(T) + 2, 43, 17);
    ctx.setFillColor(kvxThemeTextColorForSectionSel());
    ctx.fillRect(HoriSwitchRect);
    cg::drawText(ctx, "切换横屏", HoriSwitchRect, tvDrawTinyFont(), cg::Color::white(), cg::LineBreakMode::Clip,
                 cg::TextAlignment::Center);
  }
  const bool minuteWidth = nMaxCount >= 2;
  const double W = minuteWidth ? T.size.width / (nMaxCount - 1) : 0;
  if (nMaxVol > 0 && minuteWidth) {
    ctx.setLineWidth(1);
    ctx.setLineDash(0, {});
    const cg::Color up = kvxThemeHQKLineUpColor(), down = kvxThemeHQKLineDownColor();
    // One path per colour: a frame strokes two paths, not one per minute.
    for (int pass = 0; pass < 2; ++pass) {
      ctx.beginPath();
      for (size_t i = 0; i < ayTrendValues.size(); ++i) {
        const auto& v = *ayTrendValues[i];
        if (!v.isVaild()) continue;
        // A bar takes the down colour only if its close is below that of the minute before. An
        // unchanged close and the first minute count as up.
        bool isDown = i > 0 && v.ulClosePrice < ayTrendValues[i - 1]->ulClosePrice;
        if (isDown != (pass == 1)) continue;
        double x = T.origin.x + static_cast<double>(i) * W;
        ctx.moveToPoint(x, tvDrawBottom(V));
        ctx.addLineToPoint(x, ValueToVertPosValue(V, v.nTotal_h, nMaxVol));
      }
      ctx.setStrokeColor(pass == 1 ? down : up);
      ctx.strokePath();
    }
  }
  // Draws nChiCangL over the bars, stretched between its own lowest and highest value. With limits
  // of 1000 and 1500, a value of 1250 becomes 250 out of 500 and lies at half height. When both
  // limits are equal the span is zero and the line runs along the top. Minutes holding INT_MAX
  // have no value and are bridged.
  if (minuteWidth && nMaxChiCangL >= 0 && nMinChiCangL >= 0 && nMaxChiCangL >= nMinChiCangL) {
    ctx.setStrokeColor(cg::Color(1, 180 / 255.0, 21 / 255.0));
    ctx.beginPath();
    bool have = false;
    for (size_t i = 0; i < ayTrendValues.size(); ++i) {
      const auto& v = *ayTrendValues[i];
      if (!v.isVaild() || v.nChiCangL == INT_MAX) continue;
      double x = T.origin.x + static_cast<double>(i) * W;
      double y = ValueToVertPosValue(V, static_cast<int64_t>(v.nChiCangL) - nMinChiCangL,
                                     static_cast<int64_t>(nMaxChiCangL) - nMinChiCangL);
      if (have)
        ctx.addLineToPoint(x, y);
      else
        ctx.moveToPoint(x, y);
      have = true;
    }
    ctx.strokePath();
  }
  // Volume labels.
  cg::Font f10 = tvDrawSmallFont();
  cg::Color axis = kvxThemeHQAxisTextColor();
  // Raised to zero before the cast, since a negative count would turn into a huge unsigned number.
  std::string maxText = kvxFormatVolume(static_cast<uint64_t>(std::max(0, nMaxVol)));
  std::string midText = kvxFormatVolume(static_cast<uint64_t>(std::max(0, nMaxVol / 2)));
  for (auto [text, y] : {std::pair{maxText, V.origin.y}, std::pair{midText, tvDrawMidY(V)}}) {
    cg::Size s = cg::sizeWithFont(text, f10);
    double x = bShowLeftPriceInSide ? V.origin.x + 1.5 : V.origin.x - 1.5 - s.width;
    tvDrawText(ctx, text, x, y, f10, axis);
  }
  // The parameter row.
  if (nMaxVol > 0 && bSupportTrendCursor && (bTrendDrawCursor || !bHiddenTime) && !bHiddenParams) {
    int64_t n = static_cast<int64_t>(ayTrendValues.size());
    const kvxTrendValue* m = nullptr;
    int64_t idx = 0;
    if (n > 0) {
      if (bTrendDrawCursor) {
        // The stored index may come from an earlier frame with a longer series, so it is limited
        // to the minutes present now.
        idx = std::clamp<int64_t>(TrendCurIndex, 0, n - 1);
      } else {
        idx = n - 1;
        // Without a cursor the row shows the latest minute, and TrendCurIndex is moved there too.
        TrendCurIndex = idx;
      }
      m = ayTrendValues[static_cast<size_t>(idx)].get();
    }
    cg::Color c = tvDrawFixYAxisColour();
    // Coloured by comparison with the close of the minute before. The first minute has none before
    // it and keeps the axis colour.
    if (m && idx > 0 && m->isVaild())
      c = m->ulClosePrice < ayTrendValues[static_cast<size_t>(idx - 1)]->ulClosePrice ? kvxThemeHQDownColor()
                                                                                          : kvxThemeHQUpColor();
    cg::Font f9 = tvDrawTinyFont();
    double boxW = std::floor(cg::sizeWithFont("分时量", f9).width) + 4;
    cg::Rect box(T.origin.x, tvDrawBottom(T) + 2, boxW, 17);
    ctx.saveGState();
    ctx.setAlpha(0.8);
    ctx.setFillColor(kvxThemeHQGridColor());
    ctx.beginPath();
    ctx.addPath(cg::Path::roundedRect(box, 2.5));
    ctx.fillPath();
    ctx.restoreGState();
    double ty = box.origin.y + (17 - cg::sizeWithFont("分时量", f9).height) / 2;
    tvDrawText(ctx, "分时量", box.origin.x + 2, ty, f9, tvDrawFixYAxisColour());
    double x = tvDrawRight(box) + 5;
    x += tvDrawText(ctx, "量:", x, ty, f9, kvxThemeHQBalanceColor()).width;
    std::string vol = m && m->nTotal_h != INT_MAX ? kvxFormatVolume(static_cast<uint64_t>(std::max(0, m->nTotal_h))) : "0";
    tvDrawText(ctx, vol, x, ty, f9, c);
  }
  ctx.restoreGState();
}

// Places the session times from left to right and leaves out those that would collide. lastEnd is
// the right end of the last label drawn. Starts after the first get a leading "/", so a break
// reads as the end of one session, a slash and the start of the next.
void kvxTrendView::onDrawXAxis(cg::Context& ctx) {
  if (bHiddenTime || nMaxCount < 1) return;
  const cg::Rect& V = VolDrawRect;
  const cg::Rect& T = TrendDrawRect;
  cg::Font f = tvDrawSmallFont();
  cg::Color c = tvDrawFixYAxisColour();
  double top = tvDrawBottom(V) + (12 - cg::sizeWithFont("11:00", f).height) / 2;
  auto parts = ns::componentsSeparatedByString(trendTimes, "|");
  double right = tvDrawRight(T);
  double lastEnd = V.origin.x;
  const double W = nMaxCount >= 2 ? T.size.width / (nMaxCount - 1) : 0;
  int64_t total = 0;
  size_t pairs = parts.size() / 2;
  for (size_t k = 0; k + 1 < parts.size() && total <= nMaxCount; k += 2) {
    const std::string& s = parts[k];
    const std::string& e = parts[k + 1];
    if (s.empty() && e.empty()) continue;
    double startX = T.origin.x + static_cast<double>(total) * W;
    if (k == 0) {
      lastEnd = startX + tvDrawText(ctx, s, startX, top, f, c).width;
    } else {
      std::string t = "/" + s;
      double w = cg::sizeWithFont(t, f).width;
      // Besides clearing the previous label, a start time must leave room for two labels of its
      // own width, so that it can't run into the closing time. With right = 300 and w = 30 it may
      // start no further right than 238.
      if (lastEnd <= startX + 1 && startX <= right - 2 * (w + 1))
        lastEnd = startX + 1 + tvDrawText(ctx, t, startX + 1, top, f, c).width;
    }
    int32_t a = kvxTrendTimeData(s), b = kvxTrendTimeData(e);
    int64_t len = b - a;
    if (b <= a) len += 1440;
    total += len;
    // Held at the right edge, since the sessions may add up to more minutes than the chart has
    // positions.
    double endX = std::min(right, T.origin.x + static_cast<double>(total) * W);
    double w = cg::sizeWithFont(e, f).width;
    double x = endX - w;
    bool last = k / 2 + 1 == pairs || total >= nMaxCount;
    // The last end time is drawn even if it doesn't fit, so the axis still shows where the chart
    // ends. Other end times follow the same spacing rule as the starts.
    if ((x >= lastEnd && x <= right - 2 * (w + 1)) || last) {
      tvDrawText(ctx, e, x, top, f, c);
      lastEnd = endX;
    }
  }
}

void kvxTrendView::onDrawYAxis(cg::Context& ctx) {
  const cg::Rect& T = TrendDrawRect;
  const int64_t pc = TrendHead.lPreClosePrice;
  int64_t md = kvxTrueRangeOf3(pc, TrendHead.lMaxPrice, TrendHead.lMinPrice);
  // Cutting the scale to four decimals makes a value such as 1.00004 count as 1, so the labels
  // then keep the range taken from the high and low.
  double s = std::trunc(getScalSize().first * 10000) / 10000;
  if (s != 1) md = static_cast<int64_t>(s * static_cast<double>(pc) - static_cast<double>(pc));
  // With neither a high nor a low there is no range yet, and every price label shows the previous
  // close.
  if (TrendHead.lMaxPrice == 0 && TrendHead.lMinPrice == 0) md = 0;
  cg::Font f = kvxThemeHQWudangFont();
  cg::Color up = kvxThemeHQUpColor(), down = kvxThemeHQDownColor();
  cg::Color balance = nsBackColor == "1" ? cg::Color::black() : kvxThemeHQBalanceColor();
  // anchor says which part of the text lies at y: 0 its top, 1 its middle, 2 its bottom. The top
  // and bottom labels thereby stay inside the price area.
  auto label = [&](const std::string& text, double y, int anchor, const cg::Color& c, bool atRight) {
    cg::Size sz = cg::sizeWithFont(text, f);
    double ty = anchor == 0 ? y : anchor == 1 ? y - sz.height / 2 : y - sz.height;
    double x;
    if (atRight)
      x = tvDrawRight(T) - sz.width - (bShowLeftPriceInSide ? 1.5 : 0);
    else
      x = bShowLeftPriceInSide ? T.origin.x + 1.5 : T.origin.x - 1.5 - sz.width;
    // Labels inside the chart lie over the curves, so they get a half transparent backing. Its
    // alpha is confined to the inner saved state and doesn't fade the text.
    if (bShowLeftPriceInSide) {
      ctx.saveGState();
      ctx.setAlpha(0.5);
      ctx.setFillColor(kvxThemeHQTipBackColor());
      ctx.fillRect(cg::Rect(x - 1, ty - 1, sz.width + 2, sz.height + 2));
      ctx.restoreGState();
    }
    tvDrawText(ctx, text, x, ty, f, c);
  };
  auto price = [&](int64_t v) { return getValueString(v); };
  auto pct = [&](double v) { return getDiffPercent(v, pc); };
  const double mdD = static_cast<double>(md);
  // The percent formatter receives the difference times 100. With a previous close of 1000 and md
  // = 50, the top label passes 5000, which is 5 percent, and the quarter label passes 2500, which
  // is 2.5.
  label(bPercent ? pct(mdD * 100) : price(pc + md), T.origin.y, 0, up, false);
  // The half range is rounded up in whole price units, so md = 5 gives 3 above and 3 below the
  // previous close.
  if (!bShowMaxMinPrice)
    label(bPercent ? pct(mdD * 50) : price(pc + (md + 1) / 2), T.origin.y + T.size.height / 4, 1, up, false);
  label(bPercent ? pct(0) : price(pc), tvDrawMidY(T), 1, balance, false);
  if (!bShowMaxMinPrice)
    label(bPercent ? pct(-mdD * 50) : price(pc - (md + 1) / 2), T.origin.y + T.size.height * 3 / 4, 1, down, false);
  label(bPercent ? pct(-mdD * 100) : price(pc - md), tvDrawBottom(T), 2, down, false);
  // The right side shows percentages whatever bPercent says, so prices and percentages can be read
  // together.
  if (bShowRightRatio) {
    label(pct(mdD * 100), T.origin.y, 0, up, true);
    label(pct(-mdD * 100), tvDrawBottom(T), 2, down, true);
  }
}

// Turns the touch position into a minute, draws the cross with its time and value labels, and
// leaves the result in TrendCurIndex, TrendCursor and TrendCursorValue. onDrawTips depends on that
// index in the same frame.
void kvxTrendView::onDrawCursor(cg::Context& ctx) {
  if (ayTrendValues.empty() || nMaxCount < 2) return;
  const cg::Rect& T = TrendDrawRect;
  const cg::Rect& V = VolDrawRect;
  const int64_t n = static_cast<int64_t>(ayTrendValues.size());
  const int64_t md = maxDiff();
  const int64_t pc = TrendHead.lPreClosePrice;
  // The width is divided into nMaxCount cells. With 241 positions over 480 points, a touch 100
  // points from the left gives 50.2 and selects minute 50.
  int64_t idx = T.size.width > 0 ? static_cast<int64_t>(std::floor((TrendCursor.x - T.origin.x) * nMaxCount / T.size.width)) : 0;
  // At both ends the cursor line snaps to a minute: to the left edge, or to the last minute with
  // data when the finger is beyond it. In between it stays under the finger. minuteX can't be
  // empty here because nMaxCount was checked above.
  if (idx < 1) {
    idx = 0;
    TrendCursor.x = T.origin.x;
  } else if (idx >= n) {
    idx = n - 1;
    TrendCursor.x = *minuteX(idx);
  }
  TrendCurIndex = idx;
  cg::Color colour = nsBackColor == "1" ? cg::Color::gray() : kvxThemeHQCursorColor();
  const double x = TrendCursor.x;
  if (x < T.origin.x || x > tvDrawRight(T)) return;
  ctx.saveGState();
  ctx.setStrokeColor(colour);
  ctx.setLineWidth(1);
  tvDrawLine(ctx, x, T.origin.y, x, tvDrawBottom(T), false);
  if (V.size.height > 0) tvDrawLine(ctx, x, V.origin.y, x, tvDrawBottom(V), false);

  // The time under the cursor.
  cg::Font f = kvxThemeHQWudangFont();
  std::string time = getstrTimeofPos(idx);
  // For this class the text holds a second part after a line break. Cutting it off keeps the label
  // to one line; text without a break stays whole.
  if (className() == "kvxFiveTrendView") time = time.substr(0, time.find("\r\n"));
  std::string label = " " + time + " ";
  cg::Size s = cg::sizeWithFont(label, f);
  double h = std::min(s.height, 12.0);
  // Centred on the minute but kept within the volume area's width. The inner max covers a label
  // wider than that area, because std::clamp needs its upper bound to be no lower than its lower
  // one.
  double lx = std::clamp(*minuteX(idx) - s.width / 2, V.origin.x, std::max(V.origin.x, tvDrawRight(V) - s.width));
  double ly = tvDrawBottom(V) + (12 - h) / 2;
  // With the times hidden there is no strip under the volume area, so the label moves up by its
  // own height. Positive quote rights lift it once more.
  if (bHiddenTime) ly -= h;
  if (kvxHKQuoteRights() > 0) ly -= h;
  cg::Rect box(lx, ly - 2, s.width, h + 2);
  ctx.setFillColor(kvxThemeHQCursorBackColor());
  ctx.beginPath();
  ctx.addPath(cg::Path::roundedRect(box, 2.5));
  ctx.fillPath();
  tvDrawText(ctx, label, lx, ly - 2 + (h + 2 - s.height) / 2, f, kvxThemeHQCursorTextColor());

  // The price line and the dot.
  const auto& v = *ayTrendValues[static_cast<size_t>(idx)];
  // The horizontal line follows the minute's close and not the finger. Where the minute has no
  // price, the touch height is used instead.
  double y = v.isVaild() && v.ulClosePrice != 0 ? priceY(v.ulClosePrice, md) : TrendCursor.y;
  TrendCursor.y = y;
  ctx.setStrokeColor(colour);
  tvDrawLine(ctx, T.origin.x, y, tvDrawRight(T), y, false);
  ctx.setFillColor(cg::Color(44 / 255.0, 155 / 255.0, 218 / 255.0));
  ctx.fillEllipseInRect(cg::Rect(x - 3, y - 3, 6, 6));

  // The value at the cursor's height over the price axis.
  double value = static_cast<double>(pc) +
                 static_cast<double>(md) * (y - tvDrawMidY(T)) * -2.0 / std::max(1.0, T.size.height);
  TrendCursorValue = static_cast<int64_t>(value);
  std::string text = bPercent ? getDiffPercent(static_cast<double>(TrendCursorValue - pc) * 100, pc)
                              : getValueString(TrendCursorValue);
  cg::Size ts = cg::sizeWithFont(text, f);
  cg::Rect vbox;
  // With a left margin the box fills its width and covers the axis labels there. With none, it
  // sits inside the chart and is sized to its text.
  if (fYAxisWidth > 0) {
    vbox = cg::Rect(T.origin.x - fYAxisWidth, y - ts.height / 2, fYAxisWidth, ts.height);
  } else {
    vbox = cg::Rect(T.origin.x, y - ts.height / 2, ts.width + 5, ts.height);
    fYAxisWidth = ts.width + 5;
  }
  vbox.origin.y = std::clamp(vbox.origin.y, T.origin.y, std::max(T.origin.y, tvDrawBottom(T) - vbox.size.height));
  ctx.setFillColor(kvxThemeHQCursorBackColor());
  ctx.beginPath();
  ctx.addPath(cg::Path::roundedRect(vbox, 2.5));
  ctx.fillPath();
  tvDrawText(ctx, text, vbox.origin.x + (vbox.size.width - ts.width) / 2, vbox.origin.y, f, kvxThemeHQCursorTextColor());
  ctx.restoreGState();
}

// Reports the minute under the cursor in one of two ways: with bShowTips off the values go to the
// owner as a dictionary, otherwise a box of nine rows is drawn here. TrendCurIndex must already
// have been limited by onDrawCursor.
void kvxTrendView::onDrawTips(cg::Context& ctx, const cg::Rect& R) {
  if (ayTrendValues.empty() || TrendHead.lPreClosePrice == 0) return;
  auto values = GetCurrentTendData();
  if (!values) return;
  const cg::Rect& T = TrendDrawRect;
  const int64_t pc = TrendHead.lPreClosePrice;
  const auto& v = *ayTrendValues[static_cast<size_t>(TrendCurIndex)];
  // kNone is turned into 0 before the cast to a signed number. A price of 0 then gives a change of
  // 0, not a fall by the whole previous close.
  int64_t price = v.ulClosePrice == kvxTrendValue::kNone ? 0 : static_cast<int64_t>(v.ulClosePrice);
  int64_t avg = v.ulAvgPrice == kvxTrendValue::kNone ? 0 : static_cast<int64_t>(v.ulAvgPrice);
  int64_t change = price ? price - pc : 0;
  std::string percent = getDiffPercent(static_cast<double>(change) * 100, pc);
  // Turnover of the minute against the floating shares.
  std::string turnover = "-.-%";
  // lFloatShares counts in units of 10000 shares. A volume of 500 with a lot size of 100 against
  // lFloatShares = 1000 is 50000 of 10000000 shares, shown as "0.500%". With no share count the
  // placeholder stays.
  if (PriceData.lFloatShares != 0) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f%%",
                  static_cast<double>(v.nTotal_h == INT_MAX ? 0 : v.nTotal_h) * PriceData.lHandSize /
                      (static_cast<double>(PriceData.lFloatShares) * 10000) * 100);
    turnover = buf;
  }
  if (!bShowTips) {
    ns::Dictionary d;
    for (const char* key : {"Stock_Time", "Stock_NewPrice", "Stock_AveragePrice", "Stock_YesTodayPrice",
                            "Stock_StartPrice", "Stock_UpDown", "Stock_PriceRange", "Stock_MaxPrice", "Stock_MinPrice",
                            "Stock_TransactionAmount", "Stock_PriceAdd", "Stock_ClosePriceAdd", "Stock_NameAdd"})
      if (const ns::Value* x = values->find(key)) d.set(key, *x);
    // Written after the copy loop, so the opening price from TrendHead replaces a value copied
    // under the same key.
    d.set("Stock_StartPrice", getValueString(TrendHead.lOpenPrice));
    d.set("Stock_NowVolume", values->find("Stock_TradingVolume") ? *values->find("Stock_TradingVolume") : ns::Value(""));
    d.set("Stock_HuanShou", turnover);
    // Stock_Time may hold a date after the line break. It is exchanged for the weekday; if none
    // can be found, the original text stays.
    if (className() == "kvxFiveTrendView") {
      std::string t = d.find("Stock_Time") ? d.find("Stock_Time")->stringValue() : "";
      size_t at = t.find("\r\n");
      if (at != std::string::npos) {
        std::string w = getWeekDayByDate(t.substr(at + 2));
        if (!w.empty()) d.set("Stock_Time", w);
      }
    }
    if (auto o = ownerDelegate()) o->kvxHqView_SetCursorData(*this, d);
    return;
  }
  const cg::Font& f = kvxTechSetting::getInstance()->drawTxtFont();
  double w = std::min(cg::sizeWithFont("新 99999.999", f).width + 2, T.size.width / 2);
  // Nine rows with gaps need 9 * L + 20 points, so L is chosen to fit the price area: a height of
  // 110 gives L = 10 and a box of exactly 110. Taller areas stop at L = 20.
  double L = std::min((T.size.height - 20) / 9, 20.0);
  double h = (L + 2) * 9 + 2;
  // The box goes to the half without the cursor, so it doesn't hide the point being read. On the
  // left it starts at the view's edge and so covers the axis margin.
  bool leftHalf = TrendCursor.x < T.origin.x + T.size.width / 2;
  cg::Rect box(leftHalf ? tvDrawRight(T) - w : R.origin.x, T.origin.y, w, h);
  ctx.saveGState();
  ctx.setAlpha(0.9);
  ctx.setFillColor(kvxThemeHQTipBackColor());
  ctx.fillRect(box);
  ctx.setStrokeColor(kvxThemeHQHideGridColor());
  ctx.setLineWidth(1);
  ctx.setLineDash(0, {});
  ctx.strokeRect(box);
  auto against = [&](int64_t x) {
    return x > pc ? kvxThemeHQUpColor() : x < pc ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
  };
  // A unit below 1 falls back to 100, which also keeps the division for the last row from dividing
  // by zero.
  int32_t unit = PriceData.lVolumeUnit < 1 ? 100 : PriceData.lVolumeUnit;
  struct Row {
    const char* label;
    std::string value;
    cg::Color colour;
  };
  const Row rows[9] = {
      {"时", values->find("Stock_Time")->stringValue(), kvxThemeHQAxisTextColor()},
      {"新", getValueString(price), against(price)},
      {"均", getValueString(avg), avg ? against(avg) : kvxThemeHQBalanceColor()},
      {"昨", getValueString(pc), kvxThemeHQBalanceColor()},
      {"涨", change == 0 ? std::string("0") : getValueString(change), against(price)},
      {"幅", percent, against(price)},
      {"高", getValueString(TrendHead.lMaxPrice), against(TrendHead.lMaxPrice)},
      {"低", getValueString(TrendHead.lMinPrice), against(TrendHead.lMinPrice)},
      {"现", kvxFormatVolume(static_cast<uint64_t>(std::max(0, TrendHead.lNowVolume / unit))), kvxThemeHQBalanceColor()},
  };
  for (int k = 0; k < 9; ++k) {
    double y = box.origin.y + 2 + k * (L + 2);
    tvDrawText(ctx, rows[k].label, box.origin.x + 1, y, f, kvxThemeHQFixTextColor());
    cg::Size s = cg::sizeWithFont(rows[k].value, f);
    tvDrawText(ctx, rows[k].value, tvDrawRight(box) - 1 - s.width, y + (k == 0 ? 2 : 0), f, rows[k].colour);
  }
  ctx.restoreGState();
}

// Draws a dashed line and a label at the price recorded for this stock. It needs the setting
// switched on and a record with a Flag of at least 1 and a Value; otherwise it draws nothing.
void kvxTrendView::drawUserPrice(cg::Context& ctx) {
  if (!pStockInfo || !kvxFuctionListObj::getShareInstance()->bShowChiCangLine()) return;
  auto record = kvxGetUserPriceDataByStock(*pStockInfo);
  if (!record || !record->isDictionary()) return;
  const ns::Dictionary& d = record->dictionary();
  const ns::Value* flag = d.find("Flag");
  const ns::Value* value = d.find("Value");
  if (!flag || flag->intValue() < 1 || !value) return;
  const cg::Rect& T = TrendDrawRect;
  // Value is a decimal price, while the chart works in whole price units. With a divisor of 100,
  // 12.34 becomes 1234. Rounding instead of truncating matters because the product may come out
  // slightly below the whole number.
  double cost = value->doubleValue() * kvxPriceDivisor(pStockInfo->stockType());
  int64_t md = maxDiff();
  double y = ValueToVertPos(T, static_cast<int64_t>(std::llround(cost)) - TrendHead.lPreClosePrice, 2 * md);
  if (y < T.origin.y || y > tvDrawBottom(T)) return;
  cg::Color c = kvxThemeHQChiCangLienColor(kvxCurrentThemeIndex());
  ctx.saveGState();
  ctx.setStrokeColor(c);
  ctx.setLineWidth(1);
  tvDrawLine(ctx, T.origin.x, y, tvDrawRight(T), y, true);
  ctx.setLineDash(0, {});
  cg::Font f = tvDrawTinyFont();
  std::string text = getValueString(static_cast<int64_t>(std::llround(cost)));
  cg::Size s = cg::sizeWithFont(text, f);
  double ty = y + 2;
  // The label sits under the line unless it would cross the bottom edge. With the bottom at 200, a
  // line at 195 and text 11 high, it would end at 208, so it moves up to 182.
  if (ty + s.height > tvDrawBottom(T)) ty = y - (s.height + 2);
  cg::Rect box(tvDrawRight(T) - s.width - 3, ty, s.width, s.height);
  ctx.saveGState();
  ctx.setAlpha(0.8);
  ctx.setFillColor(c);
  ctx.fillRect(box);
  ctx.restoreGState();
  tvDrawText(ctx, text, box.origin.x, box.origin.y, f, cg::Color::white());
  ctx.restoreGState();
}

// --- touches ------------------------------------------------------------------------------

void kvxTrendView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  const auto& t = touches.front();
  cg::Point p = t->locationInView(this);
  if (t->tapCount > 1 && std::fabs(p.y - lastTouchDown.y) <= 5) {
    if (auto d = ownerDelegate()) d->kvxHqView_clickAction(*this, t->tapCount);
    clickHandled_ = true;  // nor does its lift toggle the cursor
    return;
  }
  lastTouchDown = p;
  TrendCursor = p;
  const cg::Rect& T = TrendDrawRect;
  cg::Rect strip(T.origin.x - fYAxisWidth, T.origin.y, fYAxisWidth, T.size.height);
  if (strip.contains(p)) bPercent = !bPercent;
  setNeedsDisplay();
}

void kvxTrendView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  trendTouchMoved(touches.front()->locationInView(this), 1);
}

// mode says what a move does: above zero shows the cursor, zero hides it, and a negative value
// leaves it as it is but sets bCursorAllowed for the next lift. The owner and the fund flow view
// are told the position in each case, so their lines follow this one.
void kvxTrendView::trendTouchMoved(cg::Point p, int64_t mode) {
  TrendCursor = p;
  if (auto d = ownerDelegate()) d->MoveZJLXCurLine(p);
  if (kvxFundFlows && !bHideFundFlows) {
    kvxFundFlows->pCurPoint.x = p.x;
    kvxFundFlows->setNeedsDisplay();
  }
  if (mode >= 0) {
    bMoved = true;
    bCursorAllowed = false;
    bTrendDrawCursor = mode != 0;
    setNeedsDisplay();
  } else {
    bCursorAllowed = true;
    bMoved = false;
  }
}

// Decides what a finished gesture means, in this order: the rest of a click already handled, the
// switch button, a tap the owner takes for the full-width view, and last the cursor. Each of the
// first three returns early, so they leave the cursor state alone.
void kvxTrendView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  if (clickHandled_) {
    clickHandled_ = false;
    return;
  }
  cg::Point p = touches.front()->locationInView(this);
  TrendCursor = p;
  auto d = ownerDelegate();
  if (bDrawHoriSwtich && HoriSwitchRect.contains(p)) {
    if (d) d->showHorizenView(*this);
    return;
  }
  // The owner gets the cursor state from before the toggle below.
  if (d) d->ShowZJLXCurLine(bTrendDrawCursor, p);
  // Only a plain tap with no cursor showing asks the owner. If the owner answers true, the tap is
  // used up; no answer counts as false.
  if (!bTrendDrawCursor && !bMoved && d && d->showHorizenView(*this).value_or(false)) return;
  // A drag leaves the cursor on, while a tap flips it.
  bTrendDrawCursor = bMoved ? true : !bTrendDrawCursor;
  // With bIgnorTouch set, the cursor survives a lift only if trendTouchMoved was last called with
  // a negative mode.
  if (bIgnorTouch && !bCursorAllowed) bTrendDrawCursor = false;
  if (kvxFundFlows && !bHideFundFlows) {
    kvxFundFlows->setBCursorLine(bTrendDrawCursor);
    kvxFundFlows->pCurPoint.x = TrendCursor.x;
    // A tap below the top of the volume area, but not a drag ending there, shows or hides the fund
    // flow view. The frame is set first so that it appears in the current layout.
    if (!bMoved && p.y > VolDrawRect.origin.y) {
      kvxFundFlows->setFrame(FundFlowsRect);
      kvxFundFlows->setHidden(!kvxFundFlows->isHidden());
    }
  }
  bMoved = false;
  if (!bTrendDrawCursor && d) d->kvxHqView_ShowCursorTipsView(*this, false);
  bCursorAllowed = false;
  setNeedsDisplay();
}

// Sets the cursor and its position directly, without the toggle rules of touchesEnded. The fund
// flow view changes between shown and hidden on each call, whatever the value of cursor.
void kvxTrendView::ShowFenshiCurLine(bool cursor, cg::Point p) {
  bTrendDrawCursor = cursor;
  TrendCursor = p;
  if (kvxFundFlows) kvxFundFlows->setHidden(!kvxFundFlows->isHidden());
  setNeedsDisplay();
}
