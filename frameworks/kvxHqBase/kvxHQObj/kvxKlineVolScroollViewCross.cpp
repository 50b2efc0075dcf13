// The hosts' cross-hair: the long press that shows it, the tap that hides it (or opens the
// day's minute chart from the date label, or steps the lower pane's indicator), its lines
// and labels, and the tips dictionary of the bar under it.
#include <algorithm>
#include "kvxTechIds.h"
#include <cmath>
#include <cstdio>

#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxKlineVolScroollView.h"
#include "kvxQuoteFormat.h"
#include "kvxStockInfo.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"
#include "kvxThemeFont.h"

namespace {
// Matches kinds 113 to 116, and kinds whose low 16 bits lie in 0x4600 to 0x460F: the mask drops
// the last four bits, so 0x4601 gives 0x4600 and counts.
bool klineCrossIsFund(int32_t kind) { return (kind >= 113 && kind <= 116) || (kind & 0xFFF0) == 0x4600; }

// Null when there is no owner, when it has no delegate, or when the delegate does not implement
// this interface, so callers test the result before each call.
std::shared_ptr<kvxTrendOwnerDelegate> klineCrossTrendOwner(const std::shared_ptr<kvxTechView>& owner) {
  return owner ? std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(owner->kvxdelegate()) : nullptr;
}
std::shared_ptr<kvxTechOwnerDelegate> klineCrossTechOwner(const std::shared_ptr<kvxTechView>& owner) {
  return owner ? std::dynamic_pointer_cast<kvxTechOwnerDelegate>(owner->kvxdelegate()) : nullptr;
}

void klineCrossBox(cg::Context& ctx, const cg::Rect& box, const std::string& text, const cg::Font& font) {
  ctx.setFillColor(kvxThemeHQCursorBackColor());
  ctx.setStrokeColor(kvxThemeHQCursorBackColor());
  cg::Path rounded;
  rounded.addRoundedRect(box, 2.5);
  ctx.beginPath();
  ctx.addPath(rounded);
  ctx.fillPath();
  ctx.beginPath();
  ctx.addPath(rounded);
  ctx.strokePath();
  cg::drawText(ctx, text, box, font, kvxThemeHQCursorTextColor(), cg::LineBreakMode::Clip, cg::TextAlignment::Center);
}
}  // namespace

// Hands on crossPoint and crossStart as they stand, so a caller that moves the cross-hair must set
// both first. The delegate is told on every call, even when the flag does not change.
void kvxKlineVolScroollView::setShowCross(bool show) {
  bShowCorss = show;
  if (auto d = kvxDelegate(); d && klineVolScrollView) d->kvxKlineClickShowCross(show, crossPoint, crossStart, *klineVolScrollView);
}

// The end of a press is ignored, so the cross-hair stays on screen after the finger lifts, until a
// tap hides it.
void kvxKlineVolScroollView::event_longPressAction(ui::GestureRecognizer& press) {
  if (press.state() != ui::GestureState::Began && press.state() != ui::GestureState::Changed) return;
  longPressAt(press.locationInView(klineVolScrollView.get()));
}

void kvxKlineVolScroollView::longPressAt(cg::Point inScroll) {
  if (!klineVolScrollView) return;
  bShowCorss = true;
  klineVolScrollView->setScrollEnabled(false);
  if (inScroll.x < 0 || inScroll.x > klineVolScrollView->contentSize().width) return;
  // The press arrives in content coordinates, while KLineDrawRect and crossPoint are in host
  // coordinates.
  const cg::Point p = klineVolScrollView->convertPointToView(inScroll, this);
  // The bar is found with whole-point widths: at width 4.8 the cell is 4, so a press 50 points
  // right of the chart's left edge gives bar 12.
  const double cell = std::floor(KLineCellWidth_);
  if (cell <= 0) return;
  const double at = std::floor((p.x - KLineDrawRect.minX()) / cell);
  if (at < 0) return;
  crossPoint = p;
  // Not limited to the number of bars here; the next drawing pulls it back to the last bar of the
  // window.
  crossStart = static_cast<int64_t>(at);
  if (auto d = klineCrossTrendOwner(horiTechObj())) d->kvxHqView_ShowCursorTipsView(*this, true);
  setShowCross(true);
  setNeedsDisplay();
}

void kvxKlineVolScroollView::handleTapPress(ui::GestureRecognizer& tap) { tapAt(tap.locationInView(this)); }

// A tap does at most one extra thing, then always hides the cross-hair, lets the area scroll again
// and closes the tips. With the cross-hair showing it may open the day under the date label;
// without it, it may step the indicator.
void kvxKlineVolScroollView::tapAt(cg::Point p) {
  auto owner = horiTechObj();
  if (bShowCorss && KLineCycleStyle_ == 0 && rcCursorTime.contains(p) && crossStart >= 0 &&
      crossStart < static_cast<int64_t>(ayDrawTechValue.size())) {
    if (auto d = klineCrossTechOwner(owner))
      d->kvxhqView_RequestHisTrend(*this, owner->pStockInfo, std::to_string(ayDrawTechValue[static_cast<size_t>(crossStart)]->ulTime));
  } else if (!bShowCorss && TechObjMACD && TechObjMACD->getDrawRect().contains(p) &&
             KLineZhibiao_ != kvxTechIdPriceMA && owner) {
    const auto& list = owner->GetZhibiaoArray();
    if (!list.empty()) {
      // Steps from the indicator now shown and wraps: in {1901, 1902, 1912}, 1912 is at index 2
      // and (2 + 1) % 3 gives 1901. An indicator outside the list steps from the index held
      // before.
      auto it = std::find(list.begin(), list.end(), static_cast<int32_t>(KLineZhibiao_));
      if (it != list.end()) nZhibiaoObjIndex = it - list.begin();
      nZhibiaoObjIndex = (nZhibiaoObjIndex + 1) % static_cast<int64_t>(list.size());
      const int32_t next = list[static_cast<size_t>(nZhibiaoObjIndex)];
      TechObjMACD->techName = next == kvxTechIdVOL ? "VOL" : kvxIndicatorName(next);
      setZhibiaoChuquanText();
      kvxChangeZhiBiao(next);
      if (auto d = klineCrossTechOwner(owner)) d->kvxChangeZhiBiao(next);
    }
  }
  setShowCross(false);
  setNeedsDisplay();
  if (klineVolScrollView) klineVolScrollView->setScrollEnabled(true);
  if (auto d = klineCrossTrendOwner(owner)) d->kvxHqView_ShowCursorTipsView(*this, false);
}

void kvxKlineVolScroollView::reloadDrawCrossLineWithPoint(cg::Point p, cg::Context* given, int64_t) {
  if (!bShowCorss || !TechObjMACD) return;
  cg::Context* ctx = given ? given : cg::currentContext();
  if (!ctx) return;
  auto& pane = *TechObjMACD;
  // Taken again from the pane at each drawing; longPressAt measures the next press against this
  // copy.
  KLineDrawRect = pane.getKlineDrawRect();
  const cg::Rect& r = KLineDrawRect;
  const double x = std::clamp(p.x, r.minX(), r.maxX());
  const double y = std::clamp(p.y, r.minY(), r.maxY());
  ctx->saveGState();
  ctx->setLineWidth(0.5);
  ctx->setStrokeColor(kvxThemeHQCursorColor());
  ctx->beginPath();
  ctx->moveToPoint(x, r.minY());
  ctx->addLineToPoint(x, r.maxY());
  if (drawsFullCross()) {
    ctx->moveToPoint(r.minX(), y);
    ctx->addLineToPoint(r.maxX(), y);
  }
  ctx->strokePath();
  const auto n = static_cast<int64_t>(ayDrawTechValue.size());
  // Stays -1 for an empty window: the lines are still drawn, but no label is placed.
  int64_t under = -1;
  if (n > 0) {
    // The window may hold fewer bars than when the press was made.
    crossStart = std::min(crossStart, n - 1);
    const double cell = std::max(1.0, std::floor(KLineCellWidth_));
    // At the right edge the division can land one past the last bar, so the result is capped at n
    // - 1.
    under = std::min<int64_t>(static_cast<int64_t>(std::floor((x - r.minX()) / cell)), n - 1);
  }
  if (drawsFullCross() && under >= 0) {
    const kvxTechValue& bar = *ayDrawTechValue[static_cast<size_t>(under)];
    char buf[64];
    // For a daily bar, 20170315 % 10000 is 315, which splits into month 3 and day 15.
    if (KLineCycleStyle_ == 0 && pane.bSupportHisTxt)
      std::snprintf(buf, sizeof buf, " %02u-%02u 分时> ", bar.ulTime % 10000 / 100, bar.ulTime % 100);
    else
      std::snprintf(buf, sizeof buf, " %s ", pane.getTimeString(bar.ulTime).c_str());
    const cg::Font font("HelveticaNeue", 10);
    const cg::Size ts = cg::sizeWithFont(buf, font);
    const double h = std::max(ts.height, 16.0);
    double bx = x - ts.width / 2;
    // Keeps the label between the chart's edges; when it is wider than the chart, the left edge
    // wins.
    bx = std::max(r.minX(), std::min(bx, r.maxX() - 1 - ts.width));
    const cg::Rect box(bx, r.maxY(), ts.width, h);
    klineCrossBox(*ctx, box, buf, font);
    // A negative inset grows the rectangle by 10 points on each side, which gives tapAt a larger
    // target than the label drawn.
    rcCursorTime = box.insetBy(-10, -10);

    const std::string value = pane.getValueString(static_cast<double>(pane.onGetCursorYValue(cg::Point(x, y))));
    const cg::Font vf = kvxThemeHQWudangFont();
    const cg::Size vs = cg::sizeWithFont(value, vf);
    // std::clamp needs an upper bound not below the lower one, so the inner max covers a chart
    // shorter than the label.
    double vy = std::clamp(y - vs.height / 2, r.minY(), std::max(r.minY(), r.maxY() - vs.height));
    const double vw = vs.width + 4;
    const cg::Rect vbox = pane.bShowLeftInSide ? cg::Rect(r.minX(), vy, vw, vs.height)
                                               : cg::Rect(r.minX() - vw, vy, vw, vs.height);
    klineCrossBox(*ctx, vbox, value, vf);
  }
  ctx->restoreGState();
  if (drawsFullCross()) onDrawTips();
}

// An empty result means there is nothing to send, and onDrawTips then stays silent.
ns::Dictionary kvxKlineVolScroollView::cursorTips() {
  ns::Dictionary d;
  auto owner = horiTechObj();
  auto stock = pStockInfo ? pStockInfo : (owner ? owner->pStockInfo : nullptr);
  if (stock && klineCrossIsFund(stock->stockType())) return d;
  if (!bShowCorss || crossStart < 0 || crossStart > TechDrawNum - 1 ||
      crossStart >= static_cast<int64_t>(ayDrawTechValue.size()) || !TechObjMACD)
    return d;
  const auto i = static_cast<size_t>(crossStart);
  const kvxTechValue& bar = *ayDrawTechValue[i];
  // Index 0 has no bar before it in the window, so it is compared with itself and its change is 0,
  // unless the owner gives a first-day price.
  const kvxTechValue& prev = *ayDrawTechValue[i > 0 ? i - 1 : 0];
  if (prev.nClosePrice == 0) return d;
  const auto& pane = *TechObjMACD;
  double base = prev.nClosePrice;
  const int32_t first = owner ? owner->GetFirstDayPrice() : 0;
  if (i == 0 && first > 0) base = first;
  const double change = bar.nClosePrice - base;
  d.set("Stock_Time", kvxTechCursorTimeText(bar.ulTime, KLineCycleStyle_));
  d.set("Stock_StartPrice", pane.getValueString(bar.nOpenPrice));
  d.set("Stock_MaxPrice", pane.getValueString(bar.nHighPrice));
  d.set("Stock_MinPrice", pane.getValueString(bar.nLowPrice));
  d.set("Stock_NewPrice", pane.getValueString(bar.nClosePrice));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f%%", base == 0 ? 0.0 : change * 100 / base);
  d.set("Stock_PriceRange", std::string(buf));
  d.set("Stock_UpDown", pane.getValueString(change));
  // Clamped at 0 first, because converting a negative double to an unsigned integer is undefined.
  d.set("Stock_NowVolume", kvxFormatLongVolume(static_cast<uint64_t>(std::max(bar.ulTotal_h, 0.0))));
  d.set("Stock_TransactionAmount", kvxFormatLongVolume(static_cast<uint64_t>(std::max(bar.nTotalMoney, 0.0))));
  d.set("Stock_HuanShou", owner ? kvxTechTurnoverText(bar.ulTotal_h, owner->GetNewPriceData()) : std::string("-.-%"));
  d.set("kvxKLinePreClose", pane.getValueString(base));
  return d;
}

// Runs after each drawing of the full cross-hair, so the delegate gets the tips again with every
// redraw, not just when the bar changes.
void kvxKlineVolScroollView::onDrawTips() {
  ns::Dictionary tips = cursorTips();
  if (tips.empty()) return;
  if (auto d = klineCrossTrendOwner(horiTechObj())) d->kvxHqView_SetCursorData(*this, tips);
}
