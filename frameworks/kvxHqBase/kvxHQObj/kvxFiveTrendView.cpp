/*
 * Draws the minute charts of several days side by side, built on kvxTrendView. The nMaxCount slots
 * are shared evenly among the days, and the separators, the dates below and the text for a
 * position all work from that split. Requests and answers are checked here and then passed to the
 * base, while the cache has a path of its own. drawBackGround sets the rectangles that onDrawXAxis
 * reads, so it has to run first.
 */
#include "kvxFiveTrendView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "KVXCSystermConfig.h"
#include "foundation/AppHome.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxNewMSParse.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Controls.h"
#include "ui/Window.h"

namespace {

// Nothing reads the constant; its initialiser registers the class under its name, with the base's
// name and a way to create it, when the program loads.
[[maybe_unused]] const bool kFiveTrendViewClass =
    kvxRegisterClass("kvxFiveTrendView", "kvxTrendView", [] { return kvxHqBaseView::create<kvxFiveTrendView>(); });

void fiveTrendLine(cg::Context& ctx, double x1, double y1, double x2, double y2) {
  // A new path for every line, so that earlier segments are not stroked again.
  ctx.beginPath();
  ctx.moveToPoint(x1, y1);
  ctx.addLineToPoint(x2, y2);
  ctx.strokePath();
}

}  // namespace

void kvxFiveTrendView::initdata() {
  kvxTrendView::initdata();
  // Set after the base's initdata, so a day count set there does not remain.
  nDays_ = 5;
}

// At least 1, because getstrTimeofPos divides by it and nMaxCount may be smaller than the number
// of days. 1205 slots over 5 days give 241.
int64_t kvxFiveTrendView::slotsPerDay() const {
  return std::max<int64_t>(1, nMaxCount / daysAsked());
}

void kvxFiveTrendView::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  // The base shows the cache through the virtual readParse: this chart's own file.
  kvxTrendView::setStockInfo(stock, request);
}

// The day count goes out as a negative "begindate", "-5" for five days. Without a stock code
// nothing is sent and the base is not called; with bRequest off only the base runs.
void kvxFiveTrendView::onRequestData(bool show) {
  if (!bRequest) {
    kvxHqBaseView::onRequestData(show);
    return;
  }
  if (!pStockInfo || pStockInfo->stockCode().empty()) return;
  // "stockcode" in lower case, unlike the day chart's "StockCode".
  sendMinuteRequest(show, "stockcode", ns::Dictionary{{"begindate", "-" + std::to_string(nDays_)}});
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxFiveTrendView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) {
  if (!answer || answer->GetAction() != 20109 || !isOwnAnswer(answer)) return 0;
  // Has to come before the base call, which would otherwise get to handle the answer.
  if (answerReqdef(*answer) >= 4660) return 0;  // never an overlay
  return kvxTrendView::OnCommNotify(answer, lParam);
}

// The code becomes part of a file name, so one that fails the check gives an empty path. Day count
// and kind are in the path as well, which keeps charts of the same code apart: 600001 of kind
// 0x1101 over five days ends in "Trend/5/600001_4353.data".
std::string kvxFiveTrendView::getTrendPath() const {
  if (!pStockInfo || !kvxTrendSafeCacheCode(pStockInfo->stockCode())) return "";
  return ns::homeDirectory() + "/Library/Documents/Trend/" + std::to_string(nDays_) + "/" + pStockInfo->stockCode() +
         "_" + std::to_string(pStockInfo->stockType()) + ".data";
}

void kvxFiveTrendView::readParse() {
  if (!pStockInfo || !kvxTrendCacheKind(pStockInfo->stockType())) return;
  // Read unless the loaded settings say 0: a missing or empty setting lets it be read.
  if (auto config = KVXCSystermConfig::currentShareClass(); config && config->pDict()) {
    if (const ns::Value* v = config->pDict()->find("kvxHQDataCache")) {
      std::string text = v->stringValue();
      if (!text.empty() && ns::textIntValue(text) == 0) return;
    }
  }
  readCacheFile(getTrendPath());
}

// The quotient picks the date and the remainder the time: with 241 slots a day, position 250 is
// slot 9 of the second day. A missing date leaves the time alone, but a missing time gives an
// empty text even if the date is known.
std::string kvxFiveTrendView::getstrTimeofPos(int64_t pos) const {
  if (pos < 0) return "";
  const int64_t d = slotsPerDay();
  auto dates = ns::componentsSeparatedByString(trendEndDate, "|");
  std::string date;
  if (trendEndDate.size() > 0 && static_cast<size_t>(pos / d) < dates.size()) date = dates[static_cast<size_t>(pos / d)];
  std::string time = kvxTrendTimeOfPos(trendTimes, d, pos % d);
  if (time.empty()) return "";
  return date.empty() ? time : time + "\r\n" + date;
}

bool kvxFiveTrendView::drawBackGround(cg::Context& ctx, const cg::Rect& R) {
  // Must come first, since the width read on the next line is what it adjusts.
  fitYAxisWidth();
  const double w = fYAxisWidth;
  // Inset by the axis on both sides and 2 vertically, then widened again to the right.
  cg::Rect T(R.origin.x + w, R.origin.y + 2, std::max(0.0, R.size.width - w), std::max(0.0, R.size.height - 4));
  double A = 0;
  if (!bHide) {
    A = 0.35 * R.size.width;
    if (kvxIsTablet()) A = std::min(A, 200.0);
    T.size.width = std::max(0.0, T.size.width - A);
  }
  const double P = bHiddenParams ? 0 : 21;
  // Taken from the full height, before the volume part below shortens T.
  if (!bHideFundFlows)
    FundFlowsRect = cg::Rect(0, T.origin.y + T.size.height - T.size.height / 3, T.origin.x + T.size.width, T.size.height / 3 - P);
  // Without volume the rectangle has no height but still marks the chart's lower edge, which is
  // where onDrawXAxis puts the dates.
  if (bHideVolume) {
    T.size.height -= P;
    VolDrawRect = cg::Rect(T.origin.x, T.origin.y + T.size.height, T.size.width, 0);
    VolParamRect = VolDrawRect;
  } else {
    // The price chart gets two thirds and the volume one. A height of 331 with 21 for the
    // parameters and 10 for the time gives V = 100: 200 + 21 + 100, and 10 left below.
    double V = (T.size.height - P - (bHiddenTime ? 0 : 10)) / 3;
    T.size.height = 2 * V;
    VolParamRect = cg::Rect(T.origin.x, T.origin.y + 2 * V, T.size.width, P);
    VolDrawRect = cg::Rect(T.origin.x, T.origin.y + 2 * V + P, T.size.width, V);
  }
  TrendDrawRect = T;
  const cg::Rect& V = VolDrawRect;
  placeSidePanels(A);

  ctx.saveGState();
  ctx.setFillColor(kvxThemeBackgroundColorHQ());  // this chart ignores clBackground
  ctx.fillRect(R);
  const double scale = ui::Screen::mainScreen().scale();
  // One device pixel: half a point at a scale of 2. A scale of 0 counts as 1 to avoid dividing by
  // it.
  ctx.setLineWidth(1 / (scale > 0 ? scale : 1));
  ctx.setStrokeColor(kvxThemeHQGridColor());
  ctx.setLineDash(0, {});
  ctx.strokeRect(T);
  if (V.size.height > 0) ctx.strokeRect(V);
  // Day separators.
  const int32_t days = daysAsked();
  const int64_t per = nMaxCount / days;
  // The x below divides by nMaxCount - 1, the number of gaps between slots, so at least two slots
  // are needed.
  if (per > 0 && nMaxCount >= 2) {
    for (int64_t k = 1; k <= days && k * per <= nMaxCount; ++k) {
      double x = V.origin.x + static_cast<double>(k * per) * T.size.width / (nMaxCount - 1);
      fiveTrendLine(ctx, x, T.origin.y, x, T.origin.y + T.size.height);
      if (V.size.height > 0) fiveTrendLine(ctx, x, V.origin.y, x, V.origin.y + V.size.height);
    }
  }
  for (int j = 0; j <= 4; ++j) {
    double y = T.origin.y + j * T.size.height / 4;
    if (j == 2) {
      // Saved and restored around the middle line so that its dashes and grey do not carry over to
      // the lines after it.
      ctx.saveGState();
      ctx.setStrokeColor(cg::Color::gray());
      ctx.setLineDash(0, {3, 3});
      fiveTrendLine(ctx, T.origin.x, y, T.origin.x + T.size.width, y);
      ctx.restoreGState();
    } else {
      fiveTrendLine(ctx, T.origin.x, y, T.origin.x + T.size.width, y);
    }
  }
  if (V.size.height > 0)
    for (double y : {V.origin.y, V.origin.y + V.size.height / 2, V.origin.y + V.size.height})
      fiveTrendLine(ctx, V.origin.x, y, V.origin.x + V.size.width, y);
  ctx.restoreGState();
  return true;
}

void kvxFiveTrendView::onDrawXAxis(cg::Context& ctx) {
  if (trendEndDate.empty() || nMaxCount < 2) return;
  const cg::Rect& V = VolDrawRect;
  const int64_t per = nMaxCount / daysAsked();
  const double step = V.size.width / (nMaxCount - 1);
  cg::Font f("HelveticaNeue", 10);
  cg::Color c = kvxThemeHQFixYAxiColor().value_or(kvxThemeHQAxisTextColor());
  // Counts the dates written, not the elements read: if the first element is empty, the second one
  // takes the first block.
  int64_t k = 0;
  for (const auto& e : ns::componentsSeparatedByString(trendEndDate, "|")) {
    if (k * per > nMaxCount) break;
    if (e.empty() || ns::textIntegerValue(e) <= 0) continue;  // no block for an empty element
    // Each box spans one day's slots, so the centred date stands under the middle of its day.
    cg::Rect box(V.origin.x + static_cast<double>(k * per) * step, V.origin.y + V.size.height,
                 static_cast<double>(per) * step, 24);
    cg::drawText(ctx, e, box, f, c, cg::LineBreakMode::Clip, cg::TextAlignment::Center);
    ++k;
  }
}
