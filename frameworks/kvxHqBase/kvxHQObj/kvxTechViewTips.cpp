// What the K-line chart view draws over its panes while the cursor shows (the tips box, or
// the cursor data for the host), the history-trend button, and the user's cost-price line.
// Nothing of it for funds.
#include <cmath>
#include <cstdio>

#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxPrivate.h"
#include "kvxQuoteFormat.h"
#include "kvxTechSetting.h"
#include "kvxTechView.h"
#include "kvxThemeColor.h"

namespace {

// Cycles whose bar time is laid out as month, day, hour and minute. A cycle not listed here is
// read as year, month and day by kvxTechCursorTimeText.
bool techTipsMinuteCycle(int64_t c) { return c == 1 || c == 2 || c == 3 || c == 4 || c == 8 || c == 9 || c == 90; }

// A zero reference gives "0.00%" instead of a division by zero. A change of 1.5 on a reference of
// 30 gives "5.00%".
std::string techTipsPercent(double change, double reference) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f%%", reference == 0 ? 0.0 : change * 100 / reference);
  return buf;
}

}  // namespace

std::string kvxTechTurnoverText(double volume, const TNewPriceData& price) {
  // The record keeps circulating shares in units of 10,000.
  double shares = static_cast<double>(price.lFloatShares) * 10000;
  // Without a positive share count there is nothing to divide by, so a placeholder is returned.
  // With lFloatShares 1000, lHandSize 100 and a volume of 5000, 500,000 of 10,000,000 shares were
  // traded: "5.000%".
  if (!(shares > 0)) return "-.-%";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f%%", volume * static_cast<double>(price.lHandSize) / shares * 100);
  return buf;
}

std::string kvxTechView::cursorTimeText(uint32_t t) const { return kvxTechCursorTimeText(t, KLineCycleStyle); }

// Splits the packed decimal time into two lines. For a minute cycle 3151030 becomes "03-15" over
// "10:30"; for the others 20240315 becomes "2024" over "03-15".
std::string kvxTechCursorTimeText(uint32_t t, int64_t cycle) {
  char buf[48];
  // Cycle-90 bars carry MMDDhhmm like the other minute cycles.
  if (techTipsMinuteCycle(cycle))
    std::snprintf(buf, sizeof buf, "%02u-%02u\r\n%02u:%02u", t / 1000000 % 100, t % 1000000 / 10000, t % 10000 / 100,
                  t % 100);
  else
    std::snprintf(buf, sizeof buf, "%4u\r\n%02u-%02u", t / 10000, t % 10000 / 100, t % 100);
  return buf;
}

// Values of the bar under the cursor as display text, for the host. The dictionary is empty when
// there is no price pane, no bar at TechCurIndex or no usable reference price, so a reader must
// expect missing keys.
ns::Dictionary kvxTechView::cursorData() {
  ns::Dictionary d;
  int64_t n = static_cast<int64_t>(ayTechValue.size());
  if (!TechObjPKLine || TechCurIndex < 0 || TechCurIndex >= n) return d;
  const kvxTechValue& bar = *ayTechValue[static_cast<size_t>(TechCurIndex)];
  // Changes are measured from the previous bar's close. The first bar has none: it uses
  // nFirstDayPrice if that is at least 1, otherwise its own close, which makes its change zero.
  double ref = TechCurIndex > 0 ? ayTechValue[static_cast<size_t>(TechCurIndex - 1)]->nClosePrice
               : nFirstDayPrice >= 1 ? nFirstDayPrice
                                     : bar.nClosePrice;
  if (ref == 0) return d;
  const kvxTechObj& p = *TechObjPKLine;
  d.set("Stock_Time", cursorTimeText(bar.ulTime));
  d.set("Stock_StartPrice", p.getValueString(bar.nOpenPrice));
  d.set("Stock_MaxPrice", p.getValueString(bar.nHighPrice));
  d.set("Stock_MinPrice", p.getValueString(bar.nLowPrice));
  d.set("Stock_NewPrice", p.getValueString(bar.nClosePrice));
  d.set("Stock_PriceRange", techTipsPercent(bar.nClosePrice - ref, ref));
  d.set("Stock_UpDown", p.getValueString(bar.nClosePrice - ref));
  // Negative totals are raised to 0 first, because converting a negative double to an unsigned
  // integer is undefined.
  d.set("Stock_NowVolume", kvxFormatLongVolume(static_cast<uint64_t>(std::max(bar.ulTotal_h, 0.0))));
  d.set("Stock_HuanShou", kvxTechTurnoverText(bar.ulTotal_h, PriceData));
  d.set("Stock_TransactionAmount", kvxFormatLongVolume(static_cast<uint64_t>(std::max(bar.nTotalMoney, 0.0))));
  d.set("kvxKLinePreClose", p.getValueString(ref));
  return d;
}

// Either hands the cursor's bar to the host (bShowTips off) or draws the box itself (bShowTips
// on), never both in one call.
void kvxTechView::onDrawTips(const cg::Rect&) {
  if (isFund()) return;
  int64_t n = static_cast<int64_t>(ayTechValue.size());
  if (!bShowTips) {
    // TechCount is the count at the last window calculation and n the present one; the index has
    // to lie within both.
    if (TechCurIndex < 0 || TechCurIndex >= TechCount || TechCurIndex >= n) return;
    const kvxTechValue& prev = *ayTechValue[static_cast<size_t>(TechCurIndex > 0 ? TechCurIndex - 1 : 0)];
    if (prev.nClosePrice == 0) return;
    auto owner = std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(kvxdelegate());
    if (owner) owner->kvxHqView_SetCursorData(*this, cursorData());
    return;
  }
  TechCount = n;
  if (n == 0 || !TechObjPKLine || TechCurIndex < 0 || TechCurIndex >= n) return;
  const kvxTechValue& bar = *ayTechValue[static_cast<size_t>(TechCurIndex)];
  // For the first bar prev is the bar itself, so its change and percentage rows show zero.
  const kvxTechValue& prev = *ayTechValue[static_cast<size_t>(TechCurIndex > 0 ? TechCurIndex - 1 : 0)];
  if (prev.nClosePrice == 0) return;
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  const cg::Font& font = kvxTechSetting::getInstance()->drawTxtFont();
  const kvxTechObj& pane = *TechObjPKLine;
  double tw = cg::sizeWithFont("时 " + std::to_string(prev.ulTime), font).width;
  double h = pane.KLineDrawRect.size.height;
  // Text height of one row: an eighth of the pane height less 18, at most 20. A height of 138
  // gives 15, and 178 or more gives 20.
  float step = static_cast<float>(std::min((h - 18) * 0.125, 20.0));
  const cg::Rect& K = KLineDrawRect;
  // The box takes the side away from the cursor, so that it does not cover the bar being read.
  double bx = TechCursorPoint.x > K.midX() ? K.minX() : K.maxX() - tw - 2;
  // The 8 is the number of row calls below, each advancing by step + 2. A new row needs this
  // factor changed as well.
  cg::Rect box(bx, K.minY() - 1, tw + 2, (step + 2) * 8 + 3);
  ctx->saveGState();
  ctx->setFillColor(kvxThemeHQTipBackColor());
  ctx->fillRect(box);
  ctx->setStrokeColor(kvxThemeHQHideGridColor().withAlpha(0.8));
  ctx->setLineWidth(0.5);
  ctx->strokeRect(box);

  // Prices are coloured against the previous close, not against the bar's own open.
  auto colourOf = [&](double v) {
    return v > prev.nClosePrice ? kvxThemeHQUpColor() : v < prev.nClosePrice ? kvxThemeHQDownColor() : kvxThemeHQBalanceColor();
  };
  cg::Color label = kvxThemeHQFixTextColor(), closeColour = colourOf(bar.nClosePrice);
  double y = box.minY() + 2;
  // Draws one line and moves y down, so the order of the calls is the order on screen. The value
  // follows its label directly or is aligned to the right edge.
  auto row = [&](const std::string& name, const std::string& value, const cg::Color& c, bool afterLabel) {
    double lw = cg::drawText(*ctx, name, cg::Point(box.minX() + 1, y), font, label).width;
    double vx = afterLabel ? box.minX() + 1 + lw : box.maxX() - 1 - cg::sizeWithFont(value, font).width;
    cg::drawText(*ctx, value, cg::Point(vx, y), font, c);
    y += step + 2;
  };
  row("时 ", std::to_string(bar.ulTime), kvxThemeHQAxisTextColor(), true);
  row("开", pane.getValueString(bar.nOpenPrice), colourOf(bar.nOpenPrice), false);
  row("高", pane.getValueString(bar.nHighPrice), colourOf(bar.nHighPrice), false);
  row("低", pane.getValueString(bar.nLowPrice), colourOf(bar.nLowPrice), false);
  row("收", pane.getValueString(bar.nClosePrice), closeColour, false);
  row("涨", pane.getValueString(bar.nClosePrice - prev.nClosePrice), closeColour, false);
  row("幅", techTipsPercent(bar.nClosePrice - prev.nClosePrice, prev.nClosePrice), closeColour, false);
  row("量", kvxFormatLongVolume(static_cast<uint64_t>(std::max(bar.ulTotal_h, 0.0))), closeColour, false);
  ctx->restoreGState();
}

void kvxTechView::onDrawHisBtn(const cg::Rect& p, cg::Context* given) {
  // Cleared before the checks, so that no button area from an earlier draw survives when the
  // button is not drawn.
  rcHisTrend = cg::Rect();
  if (!bSupportHisTrend || KLineCycleStyle != 0 || isFund() || !TechObjPKLine) return;
  cg::Context* ctx = given ? given : cg::currentContext();
  if (!ctx) return;
  cg::Point c = TechObjPKLine->KLineCursor;
  if (!TechObjPKLine->getDrawRect().contains(c)) return;
  // Centred on the cursor and resting on the bottom edge: a cursor x of 120 and a height of 200
  // give 105 to 135 across and 185 to 200 down.
  rcHisTrend = cg::Rect(c.x - 15, p.size.height - 15, 30, 15);
  ctx->saveGState();
  ctx->setAlpha(0.8);
  ctx->setFillColor(cg::Color::red());
  ctx->setStrokeColor(cg::Color::red());
  ctx->fillRect(rcHisTrend);
  ctx->strokeRect(rcHisTrend);
  // Back to full opacity, so that only the button's background is translucent, not its label.
  ctx->setAlpha(1);
  const cg::Font& font = kvxTechSetting::getInstance()->drawTxtFont();
  cg::Size s = cg::sizeWithFont("分时", font);
  cg::drawText(*ctx, "分时", cg::Point(rcHisTrend.midX() - s.width / 2, rcHisTrend.midY() - s.height / 2), font,
               cg::Color::white());
  ctx->restoreGState();
}

void kvxTechView::drawUserPrice(cg::Context& ctx) {
  if (!pStockInfo || !TechObjPKLine || isFund()) return;
  kvxDrawUserPriceLine(ctx, *pStockInfo, *TechObjPKLine);
}

// Draws a dashed line with a price label when the setting is on and the stock has a record with a
// Flag of 1 or more. A missing or empty record draws nothing.
void kvxDrawUserPriceLine(cg::Context& ctx, const kvxStockInfo& stock, const kvxTechObjBase& pane) {
  auto f = kvxFuctionListObj::getShareInstance();
  if (!f || !f->bShowChiCangLine()) return;
  std::optional<ns::Value> record = kvxGetUserPriceDataByStock(stock);
  const ns::Dictionary* d = record ? record->ifDictionary() : nullptr;
  if (!d || d->empty()) return;
  const ns::Value* flag = kvxObjectForKey(*d, "Flag");
  if (!flag || flag->integerValue() < 1) return;
  std::string text = kvxStringForKey(*d, "Value");
  // The pane's values are scaled by the stock type's divisor, so the stored price is scaled too
  // before comparing: with a divisor of 1000, "12.5" becomes 12500. The label keeps the unscaled
  // text.
  float v = static_cast<float>(kvxPriceDivisor(stock.stockType())) * std::strtof(text.c_str(), nullptr);
  // A price outside the pane's range is skipped rather than pinned to an edge.
  if (v > pane.MaxValue || v < pane.MinValue) return;
  const cg::Rect& r = pane.KLineDrawRect;
  double y = pane.ValueToVertPos(r, v);
  if (!r.contains(cg::Point(r.minX(), y))) return;
  cg::Color colour = kvxThemeHQChiCangLienColor(-1);
  ctx.saveGState();
  ctx.setStrokeColor(colour);
  ctx.setLineWidth(1);
  ctx.setLineDash(0, {3, 3});
  ctx.beginPath();
  ctx.moveToPoint(r.minX(), y);
  ctx.addLineToPoint(r.maxX(), y);
  ctx.strokePath();
  ctx.setLineDash(0, {});
  cg::Font font("HelveticaNeue", 12);
  cg::Size s = cg::sizeWithFont(text, font);
  // The label sits under the line unless it would reach the bottom, then above it. With a bottom
  // of 200 and a text height of 14, a line at 150 puts it at 152 and a line at 190 puts it at 174.
  double ly = y + s.height < r.maxY() ? y + 2 : y - s.height - 2;
  cg::Rect box(r.maxX() - s.width - 4, ly, s.width + 4, s.height);
  ctx.setFillColor(colour.withAlpha(0.8));
  ctx.fillRect(box);
  cg::drawText(ctx, text, box, font, cg::Color::white(), cg::LineBreakMode::Clip, cg::TextAlignment::Center);
  ctx.restoreGState();
}
