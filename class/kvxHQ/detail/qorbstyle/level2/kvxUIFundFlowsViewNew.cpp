/*
 * Requests a security's money flows, parses the answer and draws three lines under a strip of
 * figures. onRequestData goes ahead only while requests are on and the view is visible; the answer
 * comes back through OnCommNotify, where dealParseForDDJEData fills the summary texts, the three
 * series and the vertical scale. drawRect reads that state and the bands laid out by setFrame, so
 * a frame must be set first. When the answer holds usable series rows, the delegate is told and
 * the view redrawn.
 */
#include "kvxUIFundFlowsViewNew.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIFundFlowsPopView.h"

namespace {

// Empty parts are kept: "a|b|" gives "a", "b" and "", and empty text gives one empty part. The
// result therefore has at least one element, and text ending in a separator yields an extra empty
// one.
std::vector<std::string> kvxFundSplit(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

// The number a text starts with (0 when none), as the whole-number and float readings do.
double kvxFundNumber(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  return end == s || !std::isfinite(v) ? 0 : v;
}

// A leading number is enough, so "12.5x" passes while "--" and empty text fail.
bool kvxFundIsNumber(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  std::strtod(s, &end);
  return end != s;
}

std::string kvxFundCutParen(const std::string& s) { return s.substr(0, s.find('(')); }

}  // namespace

void kvxUIFundFlowsViewNew::initdata() {
  kvxHqBaseView::initdata();
  UnitsStr.clear();
  drawYAxisInRect = false;
}

void kvxUIFundFlowsViewNew::onClearData() {
  // The previous security's flows must not stay under the new one's name.
  summaryZL.clear(), summaryJH.clear(), summaryDH.clear(), summarySH.clear(), summaryPOP.clear();
  bHasSummary = false;
  seriesJH.clear(), seriesDH.clear(), seriesSH.clear();
  UnitsStr.clear();
  fMaxValue = fMinValue = 0;
  maxCountValue = 0;
  setNeedsDisplay();
}

// Swaps the security without clearing or requesting, which setStockInfo does. A null one or one
// without a code is ignored and the current one stays.
void kvxUIFundFlowsViewNew::setPStockInfo(const kvxStockInfoPtr& stock) {
  if (!stock || stock->stockCode().empty()) return;
  pStockInfo = stock;
}

void kvxUIFundFlowsViewNew::setStockInfo(const kvxStockInfoPtr& stock, bool request) {
  if (stock && !stock->stockCode().empty()) {
    // The comparison is with the code recorded at the last answer, since setPStockInfo may already
    // have replaced pStockInfo and the change would go unseen. An empty shownCode_ means no answer
    // has been taken yet, so there is nothing to drop.
    if (!shownCode_.empty() && stock->stockCode() != shownCode_) onClearData();
    pStockInfo = stock;
  }
  bRequest = request;
  if (request) {
    bRequest = true;
    onRequestData(true);
  }
}

void kvxUIFundFlowsViewNew::onRequestData(bool show) {
  if (bRequest && !isHidden()) onRequestDDJZData(show);
}

void kvxUIFundFlowsViewNew::onRequestDDJZData(bool show) {
  if (!bRequest || !pStockInfo || pStockInfo->stockCode().empty()) return;
  ns::Dictionary d;
  d.set("StockCode", ns::Value(pStockInfo->stockCode()));
  d.set("NewMarketNo", ns::Value(std::to_string(pStockInfo->stockType())));
  d.set("StartPos", ns::Value("0"));
  d.set("Reqno", ns::Value(kvxMakeReqnoWithToken(kvxReceiverKey(), 0, 0, 0, static_cast<int32_t>(kReqDef))));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20131", d, show);
}

// Returns 1 for a null answer or one with another receiver's key, and 0 for its own, even when
// failed or of another action. A failed answer returns before parsing, so the flows already held
// stay.
std::optional<uint64_t> kvxUIFundFlowsViewNew::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), 0)) return 1;
  if (answer->GetErrorNo() < 0) {
    if (kvxLogEnabled(kvxLogBitErrorRecord))
      kvxWriteErrorRecord(__FILE__, __func__, __LINE__, answer->GetByName("ErrorInfo").value_or(""));
    return 0;
  }
  if (answer->GetAction() != 20131) return 0;
  if (pStockInfo) shownCode_ = pStockInfo->stockCode();
  const bool drawn = dealParseForDDJEData(answer->GetByName("grid").value_or(""), answer->GetByName("grid2").value_or(""),
                                          answer->GetByName("MaxCount").value_or(""));
  if (drawn) {
    if (auto d = kvxdelegate()) d->UpdateData(*this);
    setNeedsDisplay();
  }
  return 0;
}

// Replaces the summary and the series, and returns whether grid2 gave at least one usable row. The
// summary is read independently, so it can be filled even when the result is false.
bool kvxUIFundFlowsViewNew::dealParseForDDJEData(const std::string& grid, const std::string& grid2,
                                                 const std::string& maxCount) {
  // Summary.
  const auto lines = kvxFundSplit(grid, '\n');
  summaryZL.clear(), summaryJH.clear(), summaryDH.clear(), summarySH.clear(), summaryPOP.clear();
  bHasSummary = false;
  if (lines.size() >= 2) {
    const auto head = kvxFundSplit(lines[0], '|');
    if (head.size() > 1) {
      const std::string& part = head[1];
      const size_t open = part.find('('), close = open == std::string::npos ? open : part.find(')', open + 1);
      // Takes the unit from the second heading: "A(x)" yields x, and a heading without a closed
      // parenthesis leaves UnitsStr as it was.
      if (open != std::string::npos && close != std::string::npos) UnitsStr = "单位: " + part.substr(open + 1, close - open - 1);
    }
    std::vector<std::vector<std::string>> columns(4);
    // The last line follows the closing "\n" and is not read.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      const auto parts = kvxFundSplit(lines[i], '|');
      if (i == 0) {
        columns[0].push_back(UnitsStr);
        if (parts.size() >= 4)
          for (size_t k = 1; k <= 3; ++k) columns[k].push_back(kvxFundCutParen(parts[k]));
        continue;
      }
      if (i == 1) {
        summaryZL = parts;
        continue;
      }
      if (i == 2) summaryJH = parts;
      if (i == 3) summaryDH = parts;
      if (i == 4) summarySH = parts;
      if (parts.size() >= 4)
        for (size_t k = 0; k < 4; ++k) columns[k].push_back(parts[k]);
      else
        kvxLogIf(kvxLogBitTrace, "money flow: summary line with too few parts");
    }
    summaryPOP = std::move(columns);
    bHasSummary = true;
  }

  // Series.
  const auto rows = kvxFundSplit(grid2, '\n');
  // The x axis spans the full count whatever MaxCount says, so a shorter series ends part of the
  // way across. MaxCount only decides whether an answer with too many rows is logged; the rows are
  // parsed all the same.
  maxCountValue = kFullDay;
  if (static_cast<int64_t>(rows.size()) - 1 > static_cast<int64_t>(kvxFundNumber(maxCount)) &&
      kvxLogEnabled(kvxLogBitErrorRecord))
    kvxWriteErrorRecord(__FILE__, __func__, __LINE__, "资金流向净流入分时数据列表 -- 数据错误");
  seriesJH.clear(), seriesDH.clear(), seriesSH.clear();
  for (const auto& row : rows) {
    const auto parts = kvxFundSplit(row, '|');
    if (parts.size() <= 2) continue;
    // Figures that do not parse are left out and logged; the rest still draws.
    if (!kvxFundIsNumber(parts[0]) || !kvxFundIsNumber(parts[1]) || !kvxFundIsNumber(parts[2])) {
      kvxLogIf(kvxLogBitTrace, "money flow: series line that is not numbers: " + row);
      continue;
    }
    // A row adds to all three series or to none, so index i stands for the same row in each.
    seriesJH.push_back(parts[0]);
    seriesDH.push_back(parts[1]);
    seriesSH.push_back(parts[2]);
  }
  if (seriesJH.empty()) return false;
  auto byWhole = [](const std::string& a, const std::string& b) {
    return std::trunc(kvxFundNumber(a)) < std::trunc(kvxFundNumber(b));
  };
  std::vector<std::string> tops, bottoms;
  for (const auto* s : {&seriesJH, &seriesDH, &seriesSH}) {
    if (s->empty()) continue;
    auto sorted = *s;
    std::stable_sort(sorted.begin(), sorted.end(), byWhole);
    tops.push_back(sorted.back());
    bottoms.push_back(sorted.front());
  }
  std::stable_sort(tops.begin(), tops.end(), byWhole);
  std::stable_sort(bottoms.begin(), bottoms.end(), byWhole);
  const float top = static_cast<float>(kvxFundNumber(tops.back()));
  const float bottom = static_cast<float>(kvxFundNumber(bottoms.front()));
  // The scale is symmetric about zero: a highest value of 300 and a lowest of -500 give 500, and
  // the axis runs from 500 to -500.
  fMaxValue = std::max(std::fabs(top), std::fabs(bottom));
  fMinValue = 0;
  return true;
}

// Splits the frame into a tip band on top, a time band at the bottom and the chart between. The
// tip band's font size depends on drawYAxisInRect, so that flag has to be set before the frame. A
// very low frame gives the chart height 0, not a negative one.
void kvxUIFundFlowsViewNew::setFrame(const cg::Rect& frame) {
  kvxHqBaseView::setFrame(frame);
  const double W = frame.size.width, H = frame.size.height;
  const double t = std::floor(cg::sizeWithFont("11:30", cg::Font("HelveticaNeue", 10)).height + 2);
  const double p = std::floor(cg::sizeWithFont("超大户", cg::Font("HelveticaNeue", drawYAxisInRect ? 13 : 10)).height + 2);
  timeDrawRect = cg::Rect(0, H - t, W, t);
  FundTipDrawRect = cg::Rect(0, 0, W, p);
  FundFlowsDrawRect = cg::Rect(0, p, W, std::max(0.0, H - t - p));
  setNeedsDisplay();
}

// Zero lies on the middle of the chart area. With height 100 and fMaxValue 500, a value of 250
// lands 25 above the middle and -500 lands 50 below, on the bottom edge. With width 200 and
// maxCountValue 5, points are 50 apart. A zero scale puts each point on the middle line.
cg::Point kvxUIFundFlowsViewNew::pointAt(size_t i, const std::string& value) const {
  const cg::Rect& a = FundFlowsDrawRect;
  const double x = a.origin.x + static_cast<double>(i) * a.size.width / static_cast<double>(std::max<int64_t>(maxCountValue - 1, 1));
  const double mid = a.origin.y + a.size.height / 2;
  const double y = fMaxValue == 0 ? mid : mid - a.size.height * kvxFundNumber(value) / fMaxValue * 0.5;
  return cg::Point(x, y);
}

// Joins the first part with the next-to-last one: {"J", "1", "2", "3"} gives "J 2". One or two
// parts give just the first and a space.
std::string kvxUIFundFlowsViewNew::figureOf(const std::vector<std::string>& line) {
  if (line.empty()) return "";
  std::string out = line[0] + " ";
  if (line.size() > 2) out += line[line.size() - 2];
  return out;
}

void kvxUIFundFlowsViewNew::drawRect(const cg::Rect&) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  const cg::Rect a = FundFlowsDrawRect;
  const double W = bounds().size.width;
  ctx->setLineWidth(1);
  ctx->setStrokeColor(kvxThemeBorderColor());
  const int hLines = drawYAxisInRect ? 5 : 3;
  for (int k = 0; k < hLines; ++k) {
    const double y = a.origin.y + 1 + k * a.size.height / (hLines - 1);
    ctx->beginPath();
    ctx->moveToPoint(a.origin.x, y);
    ctx->addLineToPoint(a.origin.x + a.size.width, y);
    ctx->strokePath();
  }
  const double q = std::floor(a.size.width / 4);
  for (int k = 0; k < 5; ++k) {
    // The last line goes on the right edge itself, since rounded quarters can fall short: at width
    // 365, q is 91 and 4 * q only 364.
    const double x = k < 4 ? a.origin.x + k * q : a.origin.x + a.size.width;
    ctx->beginPath();
    ctx->moveToPoint(x, a.origin.y + 1);
    ctx->addLineToPoint(x, a.origin.y + a.size.height + 1);
    ctx->strokePath();
  }
  const cg::Font f10("HelveticaNeue", 10);
  const cg::Color timeColour = kvxThemeHQFixYAxiColor().value_or(cg::Color::gray());
  const double b = std::floor(cg::sizeWithFont("09:30", f10).width);
  const double ty = std::floor(timeDrawRect.origin.y);
  cg::drawText(*ctx, "9:30", cg::Point(timeDrawRect.origin.x, ty), f10, timeColour);
  cg::drawText(*ctx, "11:00/13:00", cg::Point(timeDrawRect.origin.x + W / 2 - (b - 2), ty), f10, timeColour);
  cg::drawText(*ctx, "15:00", cg::Point(timeDrawRect.origin.x + W - (b + 2), ty), f10, timeColour);

  if (drawYAxisInRect) {
    const cg::Font f7("HelveticaNeue", 7);
    char buf[5][32];
    std::snprintf(buf[0], sizeof buf[0], "%.2f", fMaxValue);
    std::snprintf(buf[1], sizeof buf[1], "%.2f", fMaxValue / 2);
    std::snprintf(buf[2], sizeof buf[2], "0.0");
    std::snprintf(buf[3], sizeof buf[3], "%.2f", -fMaxValue / 2);
    std::snprintf(buf[4], sizeof buf[4], "%.2f", -fMaxValue);
    for (int k = 0; k < 5; ++k) {
      const double line = a.origin.y + k * (a.size.height / 4);
      const cg::Size s = cg::sizeWithFont(buf[k], f7);
      // The upper two labels hang below their lines, the middle one is centred and the lower two
      // stand above theirs, which keeps the outer ones inside the chart area.
      const double y = k < 2 ? line : k == 2 ? line - std::floor(s.height / 2) : line - s.height;
      cg::drawText(*ctx, buf[k], cg::Point(a.origin.x + 1, y), f7, kvxHQFundFlowZLColor());
    }
  }

  // The lines stay inside the area: a longer series than a day is clipped, not drawn past it.
  ctx->saveGState();
  ctx->clipToRect(cg::Rect(a.origin.x, a.origin.y - 1, a.size.width + 1, a.size.height + 2));
  ctx->setLineJoin(cg::LineJoin::Round);
  const std::pair<const std::vector<std::string>*, cg::Color> series[] = {
      {&seriesJH, kvxHQFundFlowZLColor()}, {&seriesDH, kvxHQFundFlowDHColor()}, {&seriesSH, kvxHQFundFlowSHColor()}};
  // A negative count must not reach the cast to size_t below, where it would become a huge limit.
  if (maxCountValue > 0)
    for (const auto& [values, colour] : series) {
      ctx->setStrokeColor(colour);
      const size_t n = std::min<size_t>(values->size(), static_cast<size_t>(maxCountValue));
      for (size_t i = 1; i < n; ++i) {
        const cg::Point p0 = pointAt(i - 1, (*values)[i - 1]), p1 = pointAt(i, (*values)[i]);
        ctx->beginPath();
        ctx->moveToPoint(p0.x, p0.y);
        ctx->addLineToPoint(p1.x, p1.y);
        ctx->strokePath();
      }
    }
  ctx->restoreGState();

  const double sw = FundTipDrawRect.size.width;
  if (drawYAxisInRect) {
    const cg::Color title = kvxCurrentThemeIndex() == 1 ? cg::Color::black() : cg::Color::white();
    cg::drawText(*ctx, "资金流向", cg::Point(0.5, 0.5), cg::Font("HelveticaNeue", 13), title);
  }
  if (bHasSummary) {
    const std::string jh = figureOf(summaryJH), dh = figureOf(summaryDH), sh = figureOf(summarySH);
    cg::drawText(*ctx, jh, cg::Point(drawYAxisInRect ? 0.5 + sw / 4 : 0.5, 1.5), f10, kvxHQFundFlowZLColor());
    cg::drawText(*ctx, dh, cg::Point(drawYAxisInRect ? sw / 2 : sw / 4, 1.5), f10, kvxHQFundFlowDHColor());
    // Both modes fill four places. Panel mode starts with the title and leaves the unit to the
    // table's first cell; otherwise the figures begin at the left edge and the unit takes the
    // right one.
    if (drawYAxisInRect) {
      cg::drawText(*ctx, sh, cg::Point(sw - std::floor(cg::sizeWithFont(sh, f10).width), 1.5), f10, kvxHQFundFlowSHColor());
    } else {
      cg::drawText(*ctx, sh, cg::Point(sw / 2, 1.5), f10, kvxHQFundFlowSHColor());
      cg::drawText(*ctx, UnitsStr, cg::Point(sw - std::floor(cg::sizeWithFont(UnitsStr, f10).width), 1.5), f10,
                   kvxHQFundFlowDWColor());
    }
  }
}

void kvxUIFundFlowsViewNew::touchesBegan(const ui::TouchSet&, const ui::Event&) {
  // Stays 0 unless the view two levels up is a KVXTimeTechView holding a kvxVerticalGroupView that
  // answers pAyViewsCount. Both are matched by exact className text, so renaming either class
  // would leave the count at 0. The delegate is messaged in both cases.
  int64_t count = 0;
  if (auto parent = superview())
    if (auto grand = parent->superview(); grand && grand->className() == "KVXTimeTechView")
      for (const auto& sub : grand->subviews())
        if (sub->className() == "kvxVerticalGroupView") {
          auto n = kvxperformSelector(sub.get(), ns::Value("pAyViewsCount"));
          count = n ? n->integerValue() : 0;
          break;
        }
  kvxperformSelector(dynamic_cast<ns::Object*>(kvxdelegate().get()), ns::Value("kvxShowVerticalDetal:"), ns::Value(count));
}

// Ties each class name, as text, to a factory that builds the view through kvxHqBaseView::create,
// the same way the panel builds its chart.
void kvxRegisterFundFlowsViews() {
  kvxRegisterClass("kvxUIFundFlowsViewNew", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxUIFundFlowsViewNew>());
  });
  kvxRegisterClass("kvxUIFundFlowsPopView", "kvxHqBaseView", [] {
    return std::static_pointer_cast<ns::Object>(kvxHqBaseView::create<kvxUIFundFlowsPopView>());
  });
}
