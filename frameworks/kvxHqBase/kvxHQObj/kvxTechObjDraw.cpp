// The K-line panes' drawing: values (candles, bars, lines), axes, the parameter line, the
// cross-hair and, in the newer pane, the unfilled gap marks. Every step visits the visible
// bars once; values stay scaled integers until they become text.
#include <algorithm>
#include "kvxTechIds.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "KVXCSystermConfig.h"
#include "foundation/Log.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxPrivate.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteValues.h"
#include "kvxTechObj.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"
#include "kvxUIColorPrivate.h"

namespace {

// Three points drawn and three skipped: the pattern of the grid lines and the time ticks, both
// drawn through techDrawDashed.
const std::vector<double> kTechDrawDash{3, 3};

// The size comes from the setting; a size of 0 or below falls back to 15, so the parameter line
// stays readable.
cg::Font techDrawParamFont() {
  double s = kvxTechSetting::getInstance()->drawTxtSize();
  return cg::Font("HelveticaNeue", s > 0 ? s : 15);
}
cg::Font techDrawTimeFont() { return cg::Font("HelveticaNeue", 10); }
// The theme may leave the fixed axis colour unset; the axis text colour then takes its place.
cg::Color techDrawAxisColour() { return kvxThemeHQFixYAxiColor().value_or(kvxThemeHQAxisTextColor()); }

// Begins a fresh path, so nothing left on the current one is stroked again. Colour, line width and
// antialiasing are those the caller has set.
void techDrawSegment(cg::Context& ctx, double x1, double y1, double x2, double y2) {
  ctx.beginPath();
  ctx.moveToPoint(x1, y1);
  ctx.addLineToPoint(x2, y2);
  ctx.strokePath();
}

// The dash and the half-point width live inside the saved state; without it every later stroke in
// the pass would come out dashed. The colour is inherited, so the caller sets it first.
void techDrawDashed(cg::Context& ctx, double x1, double y1, double x2, double y2) {
  ctx.saveGState();
  ctx.setLineWidth(0.5);
  ctx.setLineDash(0, kTechDrawDash);
  techDrawSegment(ctx, x1, y1, x2, y2);
  ctx.restoreGState();
}

// A rectangle from two heights, whichever is higher on screen.
cg::Rect techDrawSpan(double x, double y1, double y2, double w) {
  // Screen heights grow downward: heights 120 and 100 give a rectangle with its top at 100 and a
  // height of 20. Equal heights give a flat rectangle, which shows when stroked but not when
  // filled.
  return cg::Rect(x, std::min(y1, y2), w, std::fabs(y2 - y1));
}

// The mark type of a trade record: 0 buy, 1 sell, 2 other.
int techDrawMarkType(const std::string& type) {
  // The buy character is looked for first, so a text holding both characters counts as a buy.
  if (type.find("买") != std::string::npos) return 0;
  if (type.find("卖") != std::string::npos) return 1;
  return 2;
}

// The cross-hair's boxes: rounded, filled and outlined in the box colour at full alpha.
void techDrawCursorBox(cg::Context& ctx, const cg::Rect& box) {
  // The pane may be fading in at a lower alpha; the box sets 1 so the text on it stays readable.
  // Alpha and colours stay changed afterwards, so the callers wrap the call in a saved state.
  ctx.setAlpha(1);
  ctx.setFillColor(kvxThemeHQCursorBackColor());
  ctx.setStrokeColor(kvxThemeHQCursorBackColor());
  ctx.beginPath();
  ctx.addPath(cg::Path::roundedRect(box, 2.5));
  ctx.drawPath(cg::PathDrawingMode::FillStroke);
}

std::string techDrawWithoutSlashes(std::string t) {
  // "a/b/c" becomes "abc", the form the owner's mark dictionary uses for its keys.
  t.erase(std::remove(t.begin(), t.end(), '/'), t.end());
  return t;
}

}  // namespace

// onDrawLinesStyle and paramItems both ask here with the index of the value line, which keeps a
// line and its text in the parameter strip in the same colour.
cg::Color kvxTechObjBase::paramColor(const std::vector<cg::Color>& colors, size_t i) {
  // A theme with fewer colours than lines would index past its list: take it round.
  if (colors.empty()) return kvxThemeHQAxisTextColor();
  return colors[i % colors.size()];
}

// k counts from the first visible bar, not from the start of the bar list. For a width of 5 the
// older pane gives 2.5 points from the bar's left edge and the newer one 2; the candles and the
// fund lines of the newer pane add the missing half themselves.
double kvxTechObjBase::barCentre(int64_t k) const {
  double x = KLineDrawRect.origin.x + static_cast<double>(k) * KLineCellWidth_;
  if (newer_) return x + std::floor(KLineWidth / 2);
  return x + KLineWidth / 2;
}

// --- entry ------------------------------------------------------------------------------

void kvxTechObjBase::drawKLine(double alpha, cg::Context* given) {
  cg::Context* ctx = given ? given : cg::currentContext();
  // Without a given context and outside a drawing pass there is nothing to draw on.
  if (!ctx) return;
  ctx->saveGState();
  ctx->setAlpha(alpha);
  onDrawKLineValues(*ctx);
  // A fund display has no indicator lines; its own summary replaces the parameter line.
  if (kLineOutFund != 0) {
    onDrawOutFundParams(*ctx);
  } else {
    onDrawParamLines(*ctx, alpha);
    onDrawParams(*ctx);
  }
  onDrawAxis(*ctx);
  onDrawCursor(*ctx);
  // onDrawCursor tests each of its two lines by itself; the value box belongs to the horizontal
  // one, so it is left out when the cursor's height lies outside this pane.
  if (KLineDrawCursor && KLineCursor.y >= KLineDrawRect.minY() && KLineCursor.y <= KLineDrawRect.maxY())
    onDrawCursorValue(*ctx);
  ctx->restoreGState();
}

void kvxTechObjBase::onDrawKLineValues(cg::Context& ctx) {
  // Keeps the bars one point off the frame. The volume bars use the inset for position and height;
  // MACD and DDX take just their left edge from it, since eachSignedValue measures heights in
  // KLineDrawRect.
  cg::Rect inset = KLineDrawRect.insetBy(1, 1);
  switch (KLineZhibiao_) {
    case kvxTechIdPriceMA:
      if (kLineOutFund != 0)
        onDrawOutFundLineStyle(ctx);
      else
        onDrawPKLineStyle(ctx);
      break;
    case kvxTechIdVOL: onDrawVolStyle(ctx, inset, MaxValue); break;
    case kvxTechIdMACD:
      if (ayParamsValue.size() >= 3) onDrawMACDStyle(ctx, inset, ayParamsValue[0]);
      break;
    case kvxTechIdBOLL: onDrawAmericaLineStyle(ctx); break;
    case kvxTechIdDDX:
    case kvxTechIdDDY:
      // The older pane draws no bars for these two indicators.
      if (newer_ && ayParamsValue.size() >= 3) onDrawDDXStyle(ctx, inset, ayParamsValue[0]);
      break;
    // The remaining indicators consist of lines alone, which drawKLine draws afterwards through
    // onDrawParamLines.
    default: break;
  }
}

// --- candles ----------------------------------------------------------------------------

void kvxTechObjBase::onDrawPKLineStyle(cg::Context& ctx) {
  const auto& b = bars();
  size_t first, end;
  visibleRange(b.size(), first, end);
  if (first >= end) return;
  const cg::Rect& r = KLineDrawRect;
  bool hollow = KVXCSystermConfig::getBoolWithKey("kvxTechHollow");
  cg::Color up = kvxThemeHQKLineUpColor(), down = kvxThemeHQKLineDownColor();
  // barCentre rounds the half width down in the newer pane. For a width of 5 it gives 2, and the
  // extra 0.5 puts the wick at 2.5, the true middle of the body.
  double wickShift = newer_ && kvxTechObjNew::checkUnevenMark(static_cast<int64_t>(KLineWidth)) ? 0.5 : 0;

  // Trade marks: the owner's dictionary by bar time without "/".
  ns::Value marks;
  // newer_ is fixed by the constructors, true in kvxTechObjNew and false in kvxTechObj, so it
  // tells which class this object is and which cast applies.
  if (newer_) {
    if (auto d = static_cast<kvxTechObjNew*>(this)->techView()) marks = d->kvxTechObjNewAyValueTime(*static_cast<kvxTechObjNew*>(this));
  } else {
    if (auto d = static_cast<kvxTechObj*>(this)->techView()) marks = d->kvxTechObjAyValueTime(*static_cast<kvxTechObj*>(this));
  }
  // Points into marks, which therefore has to live until the loop ends.
  const ns::Dictionary* markDict = marks.ifDictionary();
  // An empty dictionary is treated like none, which saves building a time text for each bar.
  if (markDict && markDict->empty()) markDict = nullptr;

  // The indices decide whether a bar has been seen: while they are -1 the first bar is taken
  // whatever its prices, so the starting prices do not matter.
  double maxHigh = -1, minLow = -1;
  int64_t maxK = -1, minK = -1;
  ctx.saveGState();
  ctx.setLineWidth(0.5);
  for (size_t i = first; i < end; ++i) {
    const kvxTechValue& v = *b[i];
    int64_t k = static_cast<int64_t>(i - first);
    double x = r.origin.x + static_cast<double>(k) * KLineCellWidth_;
    double c = barCentre(k) + wickShift;
    double hHigh = ValueToVertPos(r, v.nHighPrice), hLow = ValueToVertPos(r, v.nLowPrice);
    double hOpen = ValueToVertPos(r, v.nOpenPrice), hClose = ValueToVertPos(r, v.nClosePrice);
    bool rising, wicks = true;
    // Equal open and close give no direction, so the close before decides: 1050 after 1040 is
    // rising, and so is 1050 after 1050. The first visible bar has no neighbour inside the window
    // and goes to the last branch instead.
    if (k > 0 && v.nOpenPrice == v.nClosePrice) {
      rising = v.nOpenPrice >= b[i - 1]->nClosePrice;
      // When high and low are equal too, the bar is a single flat stroke and has no wicks.
      wicks = v.nHighPrice != v.nLowPrice;
    } else if (v.nClosePrice > v.nOpenPrice) {
      rising = true;
    } else if (v.nClosePrice < v.nOpenPrice) {
      // A falling first candle stays falling, whatever the close before it.
      rising = false;
    } else {
      // For the first visible bar nFirstDayPrice stands in for the close before. At 0 or below it
      // is ignored, and a bar with equal open and close is then drawn as falling.
      rising = nFirstDayPrice > 0 && v.nOpenPrice > nFirstDayPrice;
      wicks = v.nHighPrice != v.nLowPrice;
    }
    // Flat when open and close are equal; the strokeRect in both branches is what makes such a bar
    // visible.
    cg::Rect body = techDrawSpan(x, hOpen, hClose, KLineWidth);
    // Keeps the thin upright and level edges sharp. It is switched on again below, before the
    // round trade marks are drawn.
    ctx.setShouldAntialias(false);
    if (rising) {
      ctx.setStrokeColor(up);
      if (wicks) {
        // The wick is drawn in two pieces, above and below the body, so it does not cross the
        // inside of a hollow candle. Each piece is left out when the body already reaches that
        // far.
        if (hHigh < body.minY()) techDrawSegment(ctx, c, hHigh, c, body.minY());
        if (hLow > body.maxY()) techDrawSegment(ctx, c, body.maxY(), c, hLow);
      }
      if (hollow) {
        ctx.setLineWidth(0.8);
        ctx.strokeRect(body);
      } else {
        ctx.setFillColor(up);
        ctx.fillRect(body);
        ctx.strokeRect(body);
      }
      // Undoes the 0.8 of the hollow outline, so the next bar's wick is thin again.
      ctx.setLineWidth(0.5);
    } else {
      ctx.setStrokeColor(down);
      // One stroke from high to low is enough here, because the filled body is painted over its
      // middle.
      if (wicks) techDrawSegment(ctx, c, hHigh, c, hLow);
      ctx.setFillColor(down);
      ctx.fillRect(body);
      ctx.strokeRect(body);
    }
    ctx.setShouldAntialias(true);

    if (markDict) {
      // The key is the bar's time text without slashes, so a change to the format of getTimeString
      // also changes which marks are found.
      const ns::Value* list = kvxObjectForKey(*markDict, techDrawWithoutSlashes(getTimeString(v.ulTime)));
      if (list && list->isArray()) {
        double half = newer_ ? std::floor(KLineCellWidth_ / 2) : KLineCellWidth_ / 2;
        for (const ns::Value& rec : list->array()) {
          auto share = rec.objectAs<kvxShareData>();
          // Entries of another type are passed over.
          if (!share) continue;
          int type = techDrawMarkType(share->nsWTType);
          // Records that are neither a buy nor a sell are shown when bIsShowCheDan is set.
          if (type == 2 && !bIsShowCheDan) continue;
          // Brings the price text to the scaled integers of the bars: "10.5" with a divisor of
          // 1000 becomes 10500. Text that is not a number reads as 0.
          double price = std::trunc(std::strtod(share->nsPrice.c_str(), nullptr) * lPriceDivisor);
          // A bar whose high equals its low has no range to place the price in: at its high.
          double range = v.nHighPrice - v.nLowPrice;
          // Places the price in proportion between the bar's high and low. With high 10800 at
          // height 100, low 10400 at height 140 and price 10500, y is 100 + 300 * 40 / 400 = 130.
          // A price outside the bar's range lands beyond its wick, as y is not held in.
          double y = range == 0 ? hHigh : hHigh + (v.nHighPrice - price) * (hLow - hHigh) / range;
          // Centred on half the cell, not half the body; drawCircle takes the same half as its
          // radius, so the ring starts at the cell's left edge.
          drawCircle(ctx, cg::Point(x + half, y), type);
        }
      }
    }
    // The comparisons are strict, so of several bars with the same extreme the leftmost gets the
    // label.
    if (maxK < 0 || v.nHighPrice > maxHigh) maxHigh = v.nHighPrice, maxK = k;
    if (minK < 0 || v.nLowPrice < minLow) minLow = v.nLowPrice, minK = k;
  }
  ctx.restoreGState();

  if (KVXCSystermConfig::getBoolWithKey("kvxTechMaxMinPrice")) {
    const cg::Font& font = kvxTechSetting::getInstance()->drawTxtFont();
    cg::Color colour = kvxThemeKLineMaxMinTextColor(-1);
    // Draws box, dot and text in that order, so the text lies on top. The label normally starts
    // two points right of the bar's centre with its top at the price.
    auto label = [&](double price, int64_t k, bool high) {
      std::string text = " " + getValueString(price) + " ";
      cg::Size sz = cg::sizeWithFont(text, font);
      double c = barCentre(k);
      double y = ValueToVertPos(r, price);
      double lx;
      if (c <= r.minX())
        lx = r.minX() + KLineCellWidth_ - 2;
      else if (c + sz.width >= r.maxX())
        lx = c - sz.width + KLineCellWidth_ / 2 - 4;
      else
        lx = c + 2;
      double ly = y;
      // A low near the bottom would push its text out of the rectangle, so it is moved up to end
      // at the edge. The label of the high hangs down from its price and needs no such step.
      if (!high && y + sz.height >= r.maxY()) ly = r.maxY() - sz.height;
      drawRoundRect(cg::Rect(lx, ly, sz.width, sz.height), ctx);
      // The 2 added here is taken off again in drawMaxMinPriceCircle, so the dot sits on the bar's
      // centre line.
      drawMaxMinPriceCircle(ctx, cg::Point(c + 2, y));
      cg::drawText(ctx, text, cg::Point(lx, ly), font, colour);
    };
    auto differs = [&](double a, double bound) {
      // The newer pane compares the texts, so two values that differ below the shown decimals
      // count as equal; the older pane compares the numbers.
      return newer_ ? getValueString(a) != getValueString(bound) : a != bound;
    };
    // When a candle extreme is itself the end of the value range, the axis already prints it at
    // that height and the label is left out. It appears when something else, such as an average
    // line, has widened the range.
    if (maxK >= 0 && differs(maxHigh, MaxValue)) label(maxHigh, maxK, true);
    if (minK >= 0 && differs(minLow, MinValue)) label(minLow, minK, false);
  }

  if (newer_) {
    int64_t most = KVXCSystermConfig::getIntValueWithKey("kvxTechGapMaxNum");
    // The gaps come after the candles and labels and so lie over them. A setting of 0 or below
    // turns them off.
    if (most > 0) static_cast<kvxTechObjNew*>(this)->onDrawGapContext(ctx, most);
  }
}

void kvxTechObjBase::drawRoundRect(const cg::Rect& rc, cg::Context& ctx) {
  double x = rc.origin.x, y = rc.origin.y, w = rc.size.width, h = rc.size.height;
  // The corner radius follows the size of the box: 60 by 20 gives (60 + 20) * 0.05 = 4.
  double r = (w + h) * 0.05;
  ctx.saveGState();
  ctx.beginPath();
  // Starts just right of the top left corner and goes round clockwise on screen, each arc taking
  // up where the side before it ended.
  ctx.moveToPoint(x + r, y);
  ctx.addLineToPoint(x + w - r, y);
  ctx.addArc(x + w - r, y + r, r, -M_PI / 2, 0, false);
  ctx.addArc(x + w - r, y + h - r, r, 0, M_PI / 2, false);
  ctx.addArc(x + r, y + h - r, r, M_PI / 2, M_PI, false);
  ctx.addArc(x + r, y + r, r, M_PI, 3 * M_PI / 2, false);
  ctx.closePath();
  // At 0.4 the candles behind the label still show through.
  ctx.setFillColor(kvxThemeBackgroundColorHQ().withAlpha(0.4));
  ctx.setStrokeColor(kvxThemeKLineMaxMinTextColor(-1));
  ctx.drawPath(cg::PathDrawingMode::FillStroke);
  ctx.restoreGState();
}

void kvxTechObjBase::drawMaxMinPriceCircle(cg::Context& ctx, cg::Point p) {
  ctx.saveGState();
  ctx.setFillColor(kvxThemeKLineMaxMinTextColor(-1));
  // The dot is 4 points across and its centre is 2 points left of p; the caller adds those 2
  // points beforehand.
  ctx.fillEllipseInRect(cg::Rect(p.x - 2 - 2, p.y - 2, 4, 4));
  ctx.restoreGState();
}

void kvxTechObjBase::drawCircle(cg::Context& ctx, cg::Point p, int type) {
  // Has to stay equal to the half cell by which onDrawPKLineStyle shifts the centre, or the ring
  // would no longer fit its cell.
  double radius = newer_ ? std::floor(KLineCellWidth_ / 2) : KLineCellWidth_ / 2;
  ctx.saveGState();
  ctx.setStrokeColor(cg::Color::yellow());
  ctx.setLineWidth(1);
  ctx.strokeEllipseInRect(cg::Rect(p.x - radius, p.y - radius, 2 * radius, 2 * radius));
  // The small inner ring marks the exact height of the price.
  ctx.strokeEllipseInRect(cg::Rect(p.x - 1, p.y - 1, 2, 2));
  if (type == 0 || type == 1) {
    // Half a point less than the ring, so the tint ends at the inner edge of its one-point stroke:
    // a cell of 8 gives a ring of radius 4 and a tint of 3.5. In very narrow cells nothing is left
    // and the tint is skipped. Marks of type 2 keep the bare rings.
    double d = radius - 0.5;
    if (d > 0) {
      ctx.setAlpha(0.5);
      ctx.setFillColor(type == 0 ? kvxThemeHQUpColor() : kvxThemeHQDownColor());
      ctx.fillEllipseInRect(cg::Rect(p.x - d, p.y - d, 2 * d, 2 * d));
      ctx.setAlpha(1);
    }
  }
  ctx.restoreGState();
}

// --- other value styles ------------------------------------------------------------------

void kvxTechObjBase::onDrawAmericaLineStyle(cg::Context& ctx) {
  const auto& b = bars();
  size_t first, end;
  visibleRange(b.size(), first, end);
  const cg::Rect& r = KLineDrawRect;
  cg::Color up = kvxThemeHQKLineUpColor(), down = kvxThemeHQKLineDownColor();
  ctx.saveGState();
  ctx.setShouldAntialias(false);
  for (size_t i = first; i < end; ++i) {
    const kvxTechValue& v = *b[i];
    int64_t k = static_cast<int64_t>(i - first);
    // Equal open and close are settled by the close before, as for candles. The first visible bar
    // has none in the window and counts as falling here, while onDrawVolStyle counts it as rising.
    bool rising = (k > 0 && v.nOpenPrice == v.nClosePrice) ? v.nOpenPrice >= b[i - 1]->nClosePrice
                                                            : v.nOpenPrice < v.nClosePrice;
    ctx.setStrokeColor(rising ? up : down);
    double x = r.origin.x + static_cast<double>(k) * KLineCellWidth_, c = barCentre(k);
    techDrawSegment(ctx, c, ValueToVertPos(r, v.nHighPrice), c, ValueToVertPos(r, v.nLowPrice));
    double yo = ValueToVertPos(r, v.nOpenPrice), yc = ValueToVertPos(r, v.nClosePrice);
    // The open tick runs from the bar's left edge to the centre, the close tick from the centre to
    // the right edge.
    techDrawSegment(ctx, x, yo, c, yo);
    techDrawSegment(ctx, c, yc, x + KLineWidth, yc);
  }
  ctx.restoreGState();
}

void kvxTechObjBase::onDrawOutFundLineStyle(cg::Context& ctx) {
  const auto& b = bars();
  size_t first, end;
  visibleRange(b.size(), first, end);
  if (first >= end) return;
  const cg::Rect& r = KLineDrawRect;
  // The same half point as for the wicks, needed when the newer pane has an odd bar width.
  double shift = newer_ && kvxTechObjNew::checkUnevenMark(static_cast<int64_t>(KLineWidth)) ? 0.5 : 0;
  // Builds one path through all visible bars and strokes it once. valueOf picks the field to plot,
  // so both curves share this code and the pane's value range.
  auto line = [&](const cg::Color& colour, auto valueOf) {
    ctx.saveGState();
    ctx.setShouldAntialias(true);
    ctx.setStrokeColor(colour);
    ctx.beginPath();
    for (size_t i = first; i < end; ++i) {
      double x = barCentre(static_cast<int64_t>(i - first)) + shift, y = ValueToVertPos(r, valueOf(*b[i]));
      if (i == first)
        ctx.moveToPoint(x, y);
      else
        ctx.addLineToPoint(x, y);
    }
    ctx.strokePath();
    ctx.setShouldAntialias(false);
    ctx.restoreGState();
  };
  line(kvxThemeHQBalanceColor(), [](const kvxTechValue& v) { return static_cast<double>(v.nClosePrice); });
  // A money-market fund gets a second curve from ulTotal_h, cut to a whole number like the scaled
  // prices.
  if (kLineOutFund == 2)
    line(kvxThemeHQAxisTextColor(), [](const kvxTechValue& v) { return std::trunc(v.ulTotal_h); });
}

namespace {
// Outlined or filled bars of the volume and DDX styles.
void techDrawBar(cg::Context& ctx, const cg::Rect& bar, bool rising, bool hollow, const cg::Color& up,
                 const cg::Color& down) {
  // Hollow mode outlines rising bars and fills falling ones; otherwise both are filled. Line width
  // and antialiasing are left changed on return, which is why the callers hold a saved state
  // around their loops.
  const cg::Color& c = rising ? up : down;
  ctx.setStrokeColor(c);
  ctx.setShouldAntialias(false);
  if (hollow) {
    ctx.setLineWidth(0.8);
    if (!rising) {
      ctx.setFillColor(c);
      ctx.fillRect(bar);
    }
    ctx.strokeRect(bar);
  } else {
    ctx.setFillColor(c);
    ctx.fillRect(bar);
    ctx.strokeRect(bar);
  }
  ctx.setLineWidth(0.5);
  ctx.setShouldAntialias(true);
}
}  // namespace

void kvxTechObjBase::onDrawVolStyle(cg::Context& ctx, const cg::Rect& R, double maxValue) {
  // maxValue serves this test alone. The heights below come from ValueToVertPos, which uses the
  // pane's own range.
  if (maxValue == 0) return;
  const auto& b = bars();
  size_t first, end;
  visibleRange(b.size(), first, end);
  bool hollow = KVXCSystermConfig::getBoolWithKey("kvxTechHollow");
  cg::Color up = kvxThemeHQKLineUpColor(), down = kvxThemeHQKLineDownColor();
  ctx.saveGState();
  for (size_t i = first; i < end; ++i) {
    const kvxTechValue& v = *b[i];
    int64_t k = static_cast<int64_t>(i - first);
    // Volume bars take their direction from the prices, as the candles do, so the two panes agree
    // for bars with a neighbour in the window.
    bool rising = (k > 0 && v.nOpenPrice == v.nClosePrice) ? v.nOpenPrice >= b[i - 1]->nClosePrice
                                                            : v.nClosePrice >= v.nOpenPrice;
    double y = ValueToVertPos(R, v.ulTotal_h);
    // Each bar stands on the bottom of R and reaches up to the height of its volume.
    cg::Rect bar(R.origin.x + static_cast<double>(k) * KLineCellWidth_, y, KLineWidth, R.maxY() - y);
    techDrawBar(ctx, bar, rising, hollow, up, down);
  }
  ctx.restoreGState();
}

// The shared walk behind the MACD and DDX bars: it works out the zero line and the scale once and
// gives fn a place and two heights per value. The callers differ in what they draw between y0 and
// y.
void kvxTechObjBase::eachSignedValue(const kvxTechLine& values,
                                     const std::function<void(int64_t k, double v, double y0, double y)>& fn) {
  const cg::Rect& r = KLineDrawRect;
  double span = std::fabs(MaxValue - MinValue);
  // An empty range has no scale, and the division below would be by zero.
  if (span == 0) return;
  // s is points per unit of value. In a rectangle from 0 to 100 with values from -20 to 30 it is
  // 100 / 50 = 2 and zero lies at 60, so a value of 10 ends at 40 and one of -10 at 80.
  double y0 = ValueToVertPos(r, 0), s = r.size.height / span;
  size_t first, end;
  // A value line can be shorter or longer than the bar list; the smaller count keeps the index
  // valid in both.
  visibleRange(std::min(values.size(), bars().size()), first, end);
  for (size_t i = first; i < end; ++i) {
    double v = values[i];
    if (v == kvxTechNoValue || v == 0) continue;
    // Holds the end of the bar inside the rectangle when a value exceeds the range.
    fn(static_cast<int64_t>(i - first), v, y0, std::clamp(y0 - s * v, r.minY(), r.maxY()));
  }
}

void kvxTechObjBase::onDrawMACDStyle(cg::Context& ctx, const cg::Rect& R, const kvxTechLine& values) {
  // The same half as in barCentre, measured from the inset rectangle's left edge.
  double half = newer_ ? std::floor(KLineWidth / 2) : KLineWidth / 2;
  cg::Color up = kvxThemeHQKLineUpColor(), down = kvxThemeHQKLineDownColor();
  ctx.saveGState();
  ctx.setShouldAntialias(false);
  // Without antialiasing a half-point stroke on a one-pixel-per-point screen covers no pixel:
  // at least one device pixel.
  const cg::AffineTransform m = ctx.getCTM();
  // The length of the transformed unit x vector, that is, device pixels per point, which also
  // holds under rotation. At scale 1 the width becomes 1, at scale 3 it stays 0.5. A length of 0
  // would divide by zero and falls back to 0.5.
  const double device = std::hypot(m.a, m.b);
  ctx.setLineWidth(device > 0 ? std::max(0.5, 1 / device) : 0.5);
  eachSignedValue(values, [&](int64_t k, double v, double y0, double y) {
    double x = R.origin.x + half + static_cast<double>(k) * KLineCellWidth_;
    ctx.setStrokeColor(v > 0 ? up : down);
    techDrawSegment(ctx, x, y0, x, y);
  });
  ctx.restoreGState();
}

void kvxTechObjBase::onDrawDDXStyle(cg::Context& ctx, const cg::Rect& R, const kvxTechLine& values) {
  bool hollow = KVXCSystermConfig::getBoolWithKey("kvxTechHollow");
  cg::Color up = kvxThemeHQKLineUpColor(), down = kvxThemeHQKLineDownColor();
  ctx.saveGState();
  eachSignedValue(values, [&](int64_t k, double v, double y0, double y) {
    // Positive values rise from the zero line and negative ones hang from it; techDrawSpan accepts
    // the two heights in either order.
    cg::Rect bar = techDrawSpan(R.origin.x + static_cast<double>(k) * KLineCellWidth_, y0, y, KLineWidth);
    techDrawBar(ctx, bar, v > 0, hollow, up, down);
  });
  ctx.restoreGState();
}

void kvxTechObjBase::onDrawParamLines(cg::Context& ctx, double alpha) {
  size_t from = KLineZhibiao_ == kvxTechIdMACD ? 1 : 0, to = drawnLineCount();
  for (size_t i = from; i < to; ++i) onDrawLinesStyle(ctx, static_cast<int64_t>(i), alpha);
}

void kvxTechObjBase::onDrawLinesStyle(cg::Context& ctx, int64_t index, double alpha) {
  if (index < 0 || index >= static_cast<int64_t>(ayParamsValue.size())) return;
  const kvxTechLine& line = ayParamsValue[static_cast<size_t>(index)];
  size_t first, end;
  // The smaller of both counts, so a value line that does not match the bars in length is not read
  // past its end.
  visibleRange(std::min(line.size(), bars().size()), first, end);
  if (first >= end) return;
  const cg::Rect& r = KLineDrawRect;
  cg::Color colour = paramColor(kvxThemeHQParamColors(), static_cast<size_t>(index));
  // The newer pane fades the colour itself, in addition to the alpha drawKLine sets on the
  // context; the older pane relies on the context alone.
  if (newer_) colour = alpha == 0 ? cg::Color::clear() : colour.withAlpha(colour.a * alpha);
  ctx.saveGState();
  ctx.setLineWidth(1);
  ctx.setStrokeColor(colour);
  ctx.beginPath();
  bool started = false;
  for (size_t i = first; i < end; ++i) {
    double v = line[i];
    // Bars without a value, such as those before an average has enough bars behind it, add no
    // point. If such a bar lies between two values, the line runs straight from one to the other.
    if (v == kvxTechNoValue) continue;
    double x = barCentre(static_cast<int64_t>(i - first)), y = ValueToVertPos(r, v);
    // The first point found opens the path, which need not be the first visible bar.
    if (!started)
      ctx.moveToPoint(x, y);
    else
      ctx.addLineToPoint(x, y);
    started = true;
  }
  // A window without a single value leaves the path empty, and nothing is stroked.
  if (started) ctx.strokePath();
  ctx.restoreGState();
}

// --- axes ---------------------------------------------------------------------------------

void kvxTechObjBase::onDrawAxis(cg::Context& ctx) {
  // The two bits are independent: style 3 draws both axes, 2 the value axis and 1 the time axis.
  // Three middle levels cut the price pane into quarters; the other indicators show just the top
  // and bottom values.
  if (KLineAxisStyle & 2) onDrawYAxis(ctx, KLineZhibiao_ == kvxTechIdPriceMA ? 3 : 0);
  if (KLineAxisStyle & 1) onDrawXAxis(ctx);
}

void kvxTechObjBase::onDrawYAxis(cg::Context& ctx, int n) {
  // A maximum still at the lowest 32-bit integer gives no usable axis. YAxisWidth then keeps the
  // value it had.
  if (newer_ && MaxValue == -2147483648.0) return;
  const cg::Rect& r = KLineDrawRect;
  const cg::Font& font = kvxTechSetting::getInstance()->drawTxtFont();
  cg::Color colour = techDrawAxisColour(), backing = kvxThemeHQTipBackColor().withAlpha(0.5);
  double left = r.minX(), top = r.minY(), bottom = r.maxY();

  std::string topText = getValueString(MaxValue);
  cg::Size ts = cg::sizeWithFont(topText, font);
  cg::Size drawn;
  if (bShowLeftInSide) {
    ctx.setFillColor(backing);
    // Labels inside the pane lie over the bars, so a half-clear backing goes under the text.
    // Outside labels stand left of the rectangle and need none.
    ctx.fillRect(cg::Rect(left + 2, top + 1, ts.width, ts.height));
    drawn = cg::drawText(ctx, topText, cg::Point(left + 2, top), font, colour);
  } else {
    drawn = cg::drawText(ctx, topText, cg::Point(left - ts.width, top), font, colour);
  }
  // The height of the top text is used for the rows below as well; all of them share one font.
  double H = drawn.height;
  // Measured from the top value. The value box of the cross-hair uses it later in the same pass;
  // the gap marks are drawn before the axes and so work with the width held until now.
  if (newer_) YAxisWidth = drawn.width;

  for (int i = 1; i <= n; ++i) {
    // Value and height are divided in the same way, so they match. From 1000 to 1400 with three
    // levels the texts read 1100, 1200 and 1300, at a quarter, half and three quarters of the
    // height.
    double value = MinValue + i * (MaxValue - MinValue) / (n + 1);
    double yi = bottom - i * r.size.height / (n + 1);
    // bShowMaxMin drops the texts of the middle levels; their dashed lines stay.
    if (!bShowMaxMin) {
      std::string t = getValueString(value);
      double x = bShowLeftInSide ? left + 2 : left - cg::sizeWithFont(t, font).width;
      cg::drawText(ctx, t, cg::Point(x, yi - H / 2), font, colour);
    }
    ctx.setStrokeColor(kvxThemeHQGridColor());
    techDrawDashed(ctx, left, yi, r.maxX(), yi);
  }

  std::string bottomText = getValueString(MinValue);
  cg::Size bs = cg::sizeWithFont(bottomText, font);
  if (bShowLeftInSide) {
    ctx.setFillColor(backing);
    ctx.fillRect(cg::Rect(left + 2, bottom - H - 1, bs.width, bs.height));
    // Raised by its own height, so the text ends at the bottom edge and does not run into the time
    // axis.
    cg::drawText(ctx, bottomText, cg::Point(left + 2, bottom - H), font, colour);
  } else {
    cg::drawText(ctx, bottomText, cg::Point(left - bs.width, bottom - H), font, colour);
  }
  if (!newer_ && ns::logEnabled(8)) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "onDrawYAxis drawsize=%f,%f,%f", drawn.width, drawn.height, H);
    ns::logLine(buf);
  }
}

void kvxTechObjBase::onDrawXAxis(cg::Context& ctx) {
  const auto& b = bars();
  const cg::Rect& r = KLineDrawRect;
  int64_t n = static_cast<int64_t>(b.size()), S = KLineStart;
  // Cleared before the early return, so a pass without a cross-hair or without bars leaves no chip
  // area from an earlier one.
  if (!newer_) rcCursorTime = cg::Rect();
  if (S < 0 || S >= n) return;
  cg::Font font = techDrawTimeFont();
  cg::Color colour = techDrawAxisColour();
  std::string t0 = getTimeString(b[static_cast<size_t>(S)]->ulTime);
  cg::Size s0 = cg::sizeWithFont(t0, font);
  double w0 = s0.width, h0 = s0.height;
  // The bars really in the window: KLineCount may be far larger than the list, as its default is.
  int64_t d = std::min(n - S, KLineCount);
  // q is how many date texts fit side by side. Cells of 6, 100 bars and a text 60 wide give q =
  // 10.
  int64_t q = w0 > 0 ? static_cast<int64_t>(KLineCellWidth_ * static_cast<double>(d) / w0) : 0;
  // The number of intervals, with labels at both ends: q = 10 gives 4 intervals and five labels.
  // Below q = 5 the product is 0 and the floor of 1 leaves the first and last date.
  int64_t m = std::max<int64_t>(1, 2 * (q / 5));
  // Puts the bottom of the text 14 points under the rectangle, moved by the owner's height change.
  double y = r.maxY() + fKLineViewChangeHeight + 14 - h0;

  // The cursor's date chip, placed first: an axis date it would cover is left out rather
  // than shown cut.
  std::string chipText;
  cg::Rect chip;
  const bool cursor = !newer_ && KLineDrawCursor;
  if (cursor) {
    // The list may have become shorter since the cross-hair was placed. The corrected index is
    // written back, so later readers see it too.
    KLineCurIndex = std::clamp<int64_t>(KLineCurIndex, 0, n - 1);
    uint32_t t = b[static_cast<size_t>(KLineCurIndex)]->ulTime;
    if (KLineCycleStyle == 0 && bSupportHisTxt) {
      char buf[48];
      // Takes month and day from the last four digits of the time: a value ending in 1231 shows as
      // 12-31.
      std::snprintf(buf, sizeof buf, " %02d-%02d 分时> ", static_cast<int>(t % 10000 / 100), static_cast<int>(t % 100));
      chipText = buf;
    } else {
      chipText = " " + getTimeString(t) + " ";
    }
    cg::Size ws = cg::sizeWithFont(chipText, font);
    // Centred on the cursor, then held inside the rectangle. The right edge is tested last, so it
    // wins if the chip is wider than the rectangle.
    double bx = KLineCursor.x - ws.width / 2;
    if (bx <= r.minX()) bx = r.minX();
    if (bx + ws.width >= r.maxX()) bx = r.maxX() - ws.width;
    chip = cg::Rect(bx, r.maxY(), ws.width, std::max(ws.height, 16.0));
  }

  for (int64_t i = 0; i <= m; ++i) {
    // Multiplying before dividing keeps the ends exact. With S = 20, d = 101 and m = 4 the labels
    // fall on bars 20, 45, 70, 95 and 120.
    int64_t idx = S + i * (d - 1) / m;
    if (idx >= n) idx = n - 1;
    // An empty window makes d - 1 negative, which can bring the index below 0.
    if (idx < 0) continue;
    // The first label starts at the left edge and the last ends at the right edge, so neither is
    // cut; those between are centred on their tick. The width of the first date stands for all of
    // them.
    double x = i == 0 ? r.minX() : i == m ? r.maxX() - w0 : r.minX() + static_cast<double>(i) * r.size.width / m - w0 / 2;
    const std::string label = getTimeString(b[static_cast<size_t>(idx)]->ulTime);
    const double lw = cg::sizeWithFont(label, font).width;
    if (!cursor || x + lw <= chip.minX() || x >= chip.maxX()) cg::drawText(ctx, label, cg::Point(x, y), font, colour);
    if (i > 0 && i < m) {
      ctx.setStrokeColor(kvxThemeHQGridColor());
      // Adding half the text width leads back to the label's centre. The tick crosses the bottom
      // edge by two points each way and is drawn even where the chip has displaced the text.
      techDrawDashed(ctx, x + w0 / 2, r.maxY() + 2, x + w0 / 2, r.maxY() - 2);
    }
  }

  if (!cursor) return;
  cg::Size ws = cg::sizeWithFont(chipText, font);
  ctx.saveGState();
  techDrawCursorBox(ctx, chip);
  cg::drawText(ctx, chipText, cg::Point(chip.minX(), r.maxY() + (chip.size.height - ws.height) / 2), font,
               kvxThemeHQCursorTextColor());
  ctx.restoreGState();
  // A negative inset enlarges: the area kept is the chip grown by 10 points on each side.
  rcCursorTime = chip.insetBy(-10, -10);
}

// --- parameter line -----------------------------------------------------------------------

std::vector<kvxTechObjBase::ParamItem> kvxTechObjBase::paramItems(std::string* lineText) {
  std::vector<ParamItem> items;
  std::string line;
  const kvxtechParamSet* P = techParamSet.get();
  // Without a parameter set the result is empty, and a text passed in is emptied too, so the
  // caller keeps no old line.
  if (!P) {
    if (lineText) lineText->clear();
    return items;
  }
  std::vector<int64_t> p{P->param(0), P->param(1), P->param(2), P->param(3), P->param(4)};
  std::string title = P->ayParams.empty() ? P->kindName : kvxTechFormatParams(P->kindName, p);
  // The two average panes go without a title; their items carry an MA prefix instead.
  if (!title.empty() && KLineZhibiao_ != kvxTechIdPriceMA && KLineZhibiao_ != kvxTechIdVOL) {
    items.push_back({title, kvxThemeHQFixTextColor()});
    line = title + " ";
  }
  std::vector<cg::Color> colours = kvxThemeHQParamColors();
  bool big = newer_ && (KLineZhibiao_ == kvxTechIdDDX || KLineZhibiao_ == kvxTechIdDDY);
  for (size_t i = 0; i < P->ayNames.size(); ++i) {
    // Every name is filled with the parameter of its own index, except MACD's first, which takes
    // several in the order second, third, first.
    std::string label = kvxTechFormatParams(P->ayNames[i], (KLineZhibiao_ == kvxTechIdMACD && i == 0)
                                                               ? std::vector<int64_t>{p[1], p[2], p[0], p[3], p[4]}
                                                               : std::vector<int64_t>{P->param(i)});
    // An unnamed line is not listed, yet i still moves on, so the following names keep their own
    // values and colours.
    if (label.empty()) continue;
    std::string value = "-";
    if (i < ayParamsValue.size() && !ayParamsValue[i].empty()) {
      kvxTechLine& arr = ayParamsValue[i];
      // Without a cross-hair the value shown is that of the newest bar in the list, even when the
      // window is scrolled away from it.
      int64_t at = static_cast<int64_t>(arr.size()) - 1;
      if (KLineDrawCursor) {
        // Held to the length of this value line, which may differ from the bar list, and stored
        // back into the shared index.
        KLineCurIndex = std::clamp<int64_t>(KLineCurIndex, 0, at);
        at = KLineCurIndex;
      }
      double v = arr[static_cast<size_t>(at)];
      // "--" means the line has no value at this bar; the single "-" set above means the line
      // itself is absent or empty.
      value = v == kvxTechNoValue ? "--" : getValueString(v);
      if (big) {
        // The arrow compares with the bar before, and a missing value counts as 0 on both sides. A
        // 3 after a 5 gives a down arrow; a 3 on the first bar gives an up arrow.
        double shown = v == kvxTechNoValue ? 0 : v;
        double before = at > 0 && arr[static_cast<size_t>(at - 1)] != kvxTechNoValue ? arr[static_cast<size_t>(at - 1)] : 0;
        value += shown > before ? "↑" : shown < before ? "↓" : "-";
      }
    }
    cg::Color c = paramColor(colours, i);
    std::string head = (KLineZhibiao_ == kvxTechIdPriceMA || KLineZhibiao_ == kvxTechIdVOL ? "MA" : "") + label + ":";
    items.push_back({head, c});
    items.push_back({value, c});
    line += " " + head + " " + value;
  }
  if (lineText) *lineText = line;
  return items;
}

void kvxTechObjBase::onDrawParams(cg::Context& ctx) {
  if (!bIsDrawParams) return;
  const cg::Rect& strip = KLineParamRect;
  cg::Font font = techDrawParamFont();
  // A full-height character gives the line height, so the text stays centred whatever the items
  // contain.
  double h = cg::sizeWithFont("新", font).height;
  double x = strip.origin.x + fLeftMarginOfParam;
  // With bShowObj set, the older pane leaves 50 points free at the start of the line.
  if (!newer_ && bShowObj) x = std::max(x + 50, 50.0);
  double y = strip.origin.y + (strip.size.height - h) / 2;
  std::vector<ParamItem> items = paramItems();
  if (items.empty()) return;
  // The items as drawn, each with its space, from where the line starts.
  double width = 0;
  // Measured with the same trailing space the drawing loop adds; the two must stay alike or the
  // fit below would be wrong.
  for (const ParamItem& it : items) width += cg::sizeWithFont(it.text.empty() ? it.text : it.text + " ", font).width;
  double room = strip.maxX() - fRightMarginOfParam - x;
  if (width > room && width > 0 && room > 0) {
    // Shrinks the font by the share that is missing: 400 points of text in 300 of room give 0.75,
    // and size 15 becomes 11.25.
    double ratio = room / width;
    double size = font.pointSize() > 0 ? font.pointSize() : 15;
    font = font.withSize(ratio * size);
    // Smaller text has to start lower to stay near the middle: in a strip 20 high the ratio 0.75
    // moves it down by 2.5.
    y += (strip.size.height - ratio * strip.size.height) / 2;
  }
  for (const ParamItem& it : items) {
    std::string t = it.text.empty() ? it.text : it.text + " ";
    x += cg::drawText(ctx, t, cg::Point(x, y), font, it.color).width;
  }
}

void kvxTechObjBase::onDrawOutFundParams(cg::Context& ctx) {
  const auto& b = bars();
  if (b.empty()) return;
  int64_t n = static_cast<int64_t>(b.size());
  // An index outside the list falls back to the newest bar. The index counts whether or not the
  // cross-hair is shown.
  const kvxTechValue& v = *b[static_cast<size_t>(KLineCurIndex >= 0 && KLineCurIndex < n ? KLineCurIndex : n - 1)];
  cg::Font font = techDrawParamFont();
  ctx.saveGState();
  ctx.setShouldAntialias(true);
  const cg::Rect& strip = KLineParamRect;
  double y = strip.origin.y + (strip.size.height - cg::sizeWithFont("新", font).height) / 2;
  double x = 50;
  x += cg::drawText(ctx, getTimeString(v.ulTime), cg::Point(x, y), font, colorWithKvxRGBStr("212,0,156")).width;
  cg::Color balance = kvxThemeHQBalanceColor(), axis = kvxThemeHQAxisTextColor();
  // For a money-market fund the close holds the income per ten thousand units and ulTotal_h the
  // seven-day yield; for other funds the close is the net value.
  if (kLineOutFund == 2) {
    x += cg::drawText(ctx, "万份", cg::Point(x, y), font, balance).width + 3;
    x += cg::drawText(ctx, getValueString(v.nClosePrice), cg::Point(x, y), font, balance).width + 5;
    x += cg::drawText(ctx, "七日", cg::Point(x, y), font, axis).width + 3;
    // A yield of 0 or below is shown as 0.00.
    std::string yield = v.ulTotal_h <= 0 ? "0.00" : kvxFormatPrice(static_cast<int64_t>(v.ulTotal_h), 2, 10000);
    cg::drawText(ctx, yield + "%", cg::Point(x, y), font, axis);
  } else {
    x += cg::drawText(ctx, "净值", cg::Point(x, y), font, balance).width + 3;
    cg::drawText(ctx, getValueString(v.nClosePrice), cg::Point(x, y), font, balance);
  }
  ctx.setShouldAntialias(false);
  ctx.restoreGState();
}

void kvxTechObjBase::onDrawOutFundParams_ipadAdd(const TNewPriceData* Q, const TNewKLineHead& K, bool hb,
                                                 cg::Context& ctx) {
  if (!Q) return;
  ctx.saveGState();
  ctx.setAlpha(1);
  // One comparison, the newest price with the previous close, colours all the values in the
  // summary.
  cg::Color value = Q->lNewPrice > Q->lPreClosePrice   ? kvxThemeHQUpColor()
                    : Q->lNewPrice < Q->lPreClosePrice ? kvxThemeHQDownColor()
                                                       : kvxThemeHQBalanceColor();
  cg::Font font = techDrawParamFont();
  const cg::Rect& strip = KLineParamRect;
  double y = strip.origin.y + (strip.size.height - cg::sizeWithFont("-", font).height) / 2;
  double right = strip.maxX() - 10;
  // Places items from the right edge inward, each call moving right by the text width and a gap of
  // 5. The calls below therefore run against the reading order: a value first, then the caption
  // that stands left of it.
  auto item = [&](const std::string& t, const cg::Color& c) {
    double w = cg::sizeWithFont(t, font).width;
    cg::drawText(ctx, t, cg::Point(right - w, y), font, c);
    right -= w + 5;
  };
  if (hb) {
    item(kvxFormatPrice(K.lWord46, 2, 10000) + "%", value);
    item("七日年化", cg::Color::white());
    item(kvxFormatPrice(K.lWord42, K.cDecimals, 10000), value);
    item("万份收益", cg::Color::white());
  } else {
    item(kvxFormatPrice(K.lWord38, 2, 100) + "%", value);
    item("月涨幅", cg::Color::white());
    item(kvxFormatPrice(K.lWord34, 2, 100) + "%", value);
    item("周涨幅", cg::Color::white());
    item(kvxFormatPrice(Q->lNewPrice, Q->cDecimals, 10000), value);
    item("基金净值", cg::Color::white());
  }
  ctx.restoreGState();
}

// --- cross-hair ---------------------------------------------------------------------------

void kvxTechObjBase::onDrawCursor(cg::Context& ctx) {
  if (!KLineDrawCursor) return;
  const cg::Rect& r = KLineDrawRect;
  if (!newer_) {
    // The cursor may go left of the rectangle by the parameter margin. The inner max keeps the
    // upper bound from falling below the lower one, which std::clamp does not allow.
    KLineCursor.x = std::clamp(KLineCursor.x, r.minX() - fLeftMarginOfParam, std::max(r.maxX(), r.minX() - fLeftMarginOfParam));
  }
  ctx.saveGState();
  ctx.setStrokeColor(kvxThemeHQCursorColor());
  double x = KLineCursor.x, y = KLineCursor.y;
  // Each line is tested by itself: a cursor whose height lies outside this pane still gives it the
  // upright line.
  if (x >= r.minX() && x <= r.maxX()) techDrawSegment(ctx, x, r.minY(), x, r.maxY());
  if (y >= r.minY() && y <= r.maxY()) techDrawSegment(ctx, r.minX(), y, r.maxX(), y);
  ctx.restoreGState();
}

void kvxTechObjBase::onDrawCursorValue(cg::Context& ctx) {
  const cg::Rect& r = KLineDrawRect;
  cg::Font font = kvxThemeHQWudangFont();
  // Shows the value stored when the cursor was moved, not one worked out here; whoever moves the
  // cursor has to update KLineCursorValue as well.
  std::string text = getValueString(static_cast<double>(KLineCursorValue));
  cg::Size s = cg::sizeWithFont(text, font);
  double f = KLineCursor.y - s.height / 2;
  // The box is centred on the cursor but stops at the top and bottom edges.
  if (f <= r.minY()) f = r.minY();
  if (f + s.height >= r.maxY()) f = r.maxY() - s.height;
  // Inside, the box is as wide as its text plus two points on either side; outside, it fills the
  // axis column left of the rectangle.
  cg::Rect box = bShowLeftInSide ? cg::Rect(r.minX(), f, s.width + 4, s.height)
                                 : cg::Rect(r.minX() - YAxisWidth, f, YAxisWidth, s.height);
  box = box.insetBy(0, -1);
  ctx.saveGState();
  techDrawCursorBox(ctx, box);
  // Right-aligns the text to the rectangle, then moves it left by half of the spare room, which
  // centres it. With the rectangle at 60, an axis 50 wide and a text 30 wide, tx is 30 - 10 = 20,
  // ten points inside the box on each side.
  double tx = bShowLeftInSide ? r.minX() + 2 : std::max(box.minX(), r.minX() - s.width) - (YAxisWidth - s.width) / 2;
  cg::drawTextFitting(ctx, text, cg::Point(tx, f), box.size.width, font, 8, kvxThemeHQCursorTextColor(),
                      cg::LineBreakMode::TruncateMiddle);
  ctx.restoreGState();
}

// --- gaps ---------------------------------------------------------------------------------

std::vector<kvxTechObjNew::Gap> kvxTechObjNew::findGaps() {
  std::vector<Gap> gaps;
  const auto& b = bars();
  int64_t n = static_cast<int64_t>(b.size());
  int64_t S = std::max<int64_t>(KLineStart, 0);
  int64_t N = std::min(n - S, KLineCount);
  // A gap lies between two neighbours, so fewer than two bars have none.
  if (N < 2) return gaps;
  double hmax = b[static_cast<size_t>(S + N - 1)]->nHighPrice, lmin = b[static_cast<size_t>(S + N - 1)]->nLowPrice;
  for (int64_t j = N - 1; j >= 1; --j) {
    const kvxTechValue& after = *b[static_cast<size_t>(S + j)];
    const kvxTechValue& before = *b[static_cast<size_t>(S + j - 1)];
    hmax = std::max<double>(hmax, after.nHighPrice);
    lmin = std::min<double>(lmin, after.nLowPrice);
    // Upward gap: the bar before ends below the next one and no later low has reached its high.
    // With a high of 1000 followed by a low of 1050, a later low of 1020 leaves it open from 1000
    // to 1020; a later low of 1000 closes it. The other branch mirrors this for a fall.
    if (before.nHighPrice < after.nLowPrice && lmin > before.nHighPrice)
      gaps.push_back({S + j, hmax, lmin, true});
    else if (after.nHighPrice < before.nLowPrice && hmax < before.nLowPrice)
      gaps.push_back({S + j, hmax, lmin, false});
  }
  return gaps;
}

void kvxTechObjNew::onDrawGapContext(cg::Context& ctx, int64_t most) {
  if (most <= 0) return;
  std::vector<Gap> gaps = findGaps();
  // findGaps lists the newest first, so the limit drops the oldest.
  for (size_t i = 0; i < gaps.size() && static_cast<int64_t>(i) < most; ++i)
    onDrawGapValue(ctx, gaps[i].index, gaps[i].up, gaps[i].hmin, gaps[i].hmax);
}

void kvxTechObjNew::onDrawGapValue(cg::Context& ctx, int64_t g, bool up, double lmin, double hmax) {
  const auto& b = bars();
  int64_t S = std::max<int64_t>(KLineStart, 0);
  int64_t k = g - S;
  // The bar before the gap is read next, so g has to be at least 1 and g - 1 inside the list.
  if (k < 0 || k > KLineCount || g < 1 || g - 1 >= static_cast<int64_t>(b.size())) return;
  const kvxTechValue& a = *b[static_cast<size_t>(g - 1)];
  const cg::Rect& r = KLineDrawRect;
  // Just the part still open is marked: from the old high up to the lowest low since, or from the
  // highest high since up to the old low.
  double low = up ? a.nHighPrice : hmax, high = up ? lmin : a.nLowPrice;
  double top = ValueToVertPos(r, high), bottom = ValueToVertPos(r, low);
  double h = bottom - top;
  // Heights are held inside the rectangle, so a gap outside the value range shrinks to nothing and
  // is skipped.
  if (h <= 0) return;
  double x = r.origin.x + std::floor(KLineWidth / 2) + static_cast<double>(k) * KLineCellWidth_;
  // The cells from the gap's bar to the end of the window: a start of 100, a count of 60 and a gap
  // at 150 leave 10 cells.
  double width = static_cast<double>(KLineCount + S - g) * KLineCellWidth_ + std::floor(KLineWidth / 2);
  double toEdge = r.size.width - x + (bShowLeftInSide ? 0 : YAxisWidth);
  width = std::max(width, toEdge);
  ctx.saveGState();
  ctx.setFillColor(kvxThemeKLineGapBgColor(-1));
  ctx.fillRect(cg::Rect(x, top, width, h));
  cg::Font font("HelveticaNeue", 9);
  std::string text = getValueString(low) + "~" + getValueString(high);
  cg::Size s = cg::sizeWithFont(text, font);
  // The text stands outside the band, on the side the price came from: under an upward gap, above
  // a downward one.
  cg::drawText(ctx, text, cg::Point(x, up ? bottom : top - s.height), font, kvxThemeKLineGapTextColor(-1));
  ctx.restoreGState();
}
