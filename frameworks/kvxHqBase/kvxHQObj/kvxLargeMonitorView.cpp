/*
 * Requests function 20119 for the current stock, keeps the answer as rows of text and draws them
 * as a table, a pie and, off tablets, a side table. An accepted answer replaces the stored rows
 * and asks for a redraw. Each draw pass relies on a fixed order: the background step computes the
 * rectangles and bHave, the table step collects the shares, and only then can the pie and the side
 * table be drawn.
 */
#include "kvxLargeMonitorView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "device/Device.h"
#include "foundation/Log.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxBase64.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxTechSetting.h"
#include "kvxThemeColor.h"
#include "kvxUIColorPrivate.h"

namespace {

bool largeMonitorIsPad() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

// A column the row lacks reads as empty text instead of running past the end. The empty string is
// static because a reference to it is returned.
const std::string& largeMonitorCell(const std::vector<std::string>& row, size_t i) {
  static const std::string kEmpty;
  return i < row.size() ? row[i] : kEmpty;
}

}  // namespace

kvxLargeMonitorView::kvxLargeMonitorView(const cg::Rect& frame) : kvxHqBaseView(frame) {
  bHave = false;
  // Indices 0 to 3 colour the buy classes and 4 to 7 the sell classes, so the order must follow
  // the table's rows.
  const int rgb[8][3] = {{80, 15, 42},  {129, 28, 64},  {181, 48, 104}, {216, 67, 131},
                         {8, 53, 49},   {21, 106, 102}, {33, 168, 157}, {45, 206, 186}};
  for (const auto& c : rgb) _ayRGB.push_back(std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]));
}

void kvxLargeMonitorView::initdata() {
  kvxHqBaseView::initdata();
  registerOnQuoteChannel();
}

void kvxLargeMonitorView::onRequestData(bool show) {
  // Both early returns come before nextRequestNumber, so a call that sends nothing uses up no
  // number. They skip the base class request as well.
  if (!bRequest) return;
  if (!pStockInfo || pStockInfo->stockCode().empty()) {
    ns::logIf(kvxLogBitTrace, "大单监控请求---股票代码有误!!!");
    return;
  }
  ns::Dictionary d;
  d.set("StockCode", pStockInfo->stockCode());
  d.set("DeviceType", "0");
  d.set("MaxCount", "8");
  d.set("NewMarketNo", std::to_string(pStockInfo->stockType()));
  d.set("Reqno", kvxMakeReqno(kvxReceiverKey(), nextRequestNumber()));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20119", d, show);
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> kvxLargeMonitorView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || answer->GetAction() != 20119 || !isOwnAnswer(answer)) return 0;
  // Clearing first means that an array missing from the answer leaves its table empty instead of
  // showing the previous one. A rejected answer has already returned and changes nothing.
  onClearData();
  if (auto grid = answer->GetArrayByName("Grid"); grid && !grid->empty())
    for (const auto& row : *grid) _ayGridData.emplace_back(row.begin(), row.end());
  if (auto other = answer->GetArrayByName("Level2Bin"); other && !other->empty())
    for (const auto& row : *other) _ayOtherData.emplace_back(row.begin(), row.end());
  // The first two decoded bytes are skipped, so row i takes its colour from byte i + 2. Four bytes
  // colour two rows; if there are three rows, drawOther then draws none.
  if (auto bin = answer->GetByName("BinData"); bin && !_ayOtherData.empty()) {
    auto bytes = kvxdataFromBase64String(*bin);
    if (bytes && !bytes->empty())
      for (size_t i = 0; i < _ayOtherData.size() && i + 2 < bytes->size(); ++i)
        _ayBinData.push_back(colorWithChar(static_cast<int8_t>((*bytes)[i + 2])));
  }
  setNeedsDisplay();
  return 0;
}

void kvxLargeMonitorView::onClearData() {
  kvxHqBaseView::onClearData();
  _ayGridData.clear();
  _ayOtherData.clear();
  _ayBinData.clear();
  _ayPieData.clear();
}

void kvxLargeMonitorView::drawRect(const cg::Rect& rect) {
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->setAlpha(1);
  onDrawView(*ctx, rect);
}

void kvxLargeMonitorView::onDrawView(cg::Context& ctx, const cg::Rect& rect) {
  drawBackGroundRect(ctx, rect);
  // Has to precede the pie test: this call refills _ayPieData from the grid, so the pie matches
  // the table of the same pass.
  drawLargeInfo(ctx, rcInfo);
  if (!_ayPieData.empty()) {
    double px = rcPie.x(), py = rcPie.y(), pw = rcPie.width(), ph = rcPie.height();
    // For the phone rectangle (1, 1, 187.5, 150) this is min(91.25, 72.5) = 72.5; the centre is
    // then 75.5 and the circle spans 3 to 148 both ways.
    float r = static_cast<float>(std::min((pw - px) / 2 - 2, (ph - py) / 2 - 2));
    std::vector<std::string> shares(_ayPieData.begin(), _ayPieData.begin() + std::min<size_t>(8, _ayPieData.size()));
    auto values = pieValues(shares);
    std::vector<std::pair<double, cg::Color>> slices;
    for (size_t i = 0; i < values.size(); ++i)
      slices.emplace_back(values[i], i < _ayRGB.size() ? colorWithKvxRGBStr(_ayRGB[i]) : kvxThemeHQBalanceColor());
    DrawPie(ctx, cg::Point(px + r + 2, py + r + 2), r, slices);
  }
  if (bHave) drawOther(ctx, rcOhter);
}

// Also sets the layout for the rest of the pass. On a tablet rcOhter keeps its old value, and
// bHave = false stops it from being used.
void kvxLargeMonitorView::drawBackGroundRect(cg::Context& ctx, const cg::Rect& rect) {
  double y = rect.y(), w = rect.width(), h = rect.height();
  cg::Color outline = kvxThemeHQHideGridColor();
  ctx.setFillColor(kvxThemeBackgroundColorHQ());
  ctx.fillRect(rect);
  ctx.setStrokeColor(outline);
  ctx.setLineWidth(1);
  ctx.strokeRect(rect);
  if (largeMonitorIsPad()) {
    rcPie = cg::Rect(1, 1, w / 3, h);
    rcInfo = cg::Rect(1 + w / 3, y, 2 * w / 3, h);
    bHave = false;
  } else {
    rcInfo = cg::Rect(1, h / 2, w, h / 2);
    rcPie = cg::Rect(1, 1, w / 2, h / 2);
    rcOhter = cg::Rect(w / 2 + 2, 1, w / 2, h / 2);
    bHave = true;
  }
  double xi = rcInfo.x(), yi = rcInfo.y(), wi = rcInfo.width(), hi = rcInfo.height();
  ctx.beginPath();
  for (int k = 0; k < 3; ++k) {
    // The step is one less than half the width, which keeps the last line inside the view: width
    // 375 gives x = 1, 187.5 and 374.
    double lx = xi + k * (wi / 2 - 1);
    ctx.moveToPoint(lx, yi);
    ctx.addLineToPoint(lx, yi + hi);
  }
  // Seven lines enclose six rows of the same height as K in drawLargeInfo, so both divisors must
  // change together.
  for (int k = 0; k <= 6; ++k) {
    ctx.moveToPoint(xi, yi + k * hi / 6);
    ctx.addLineToPoint(xi + wi, yi + k * hi / 6);
  }
  ctx.strokePath();
}

// Rows 0 to 5 fill the left half and 6 to 11 the right; later rows are ignored. Within a half come
// the title, the column heads and four classes.
void kvxLargeMonitorView::drawLargeInfo(cg::Context& ctx, const cg::Rect& rect) {
  if (_ayGridData.empty()) return;
  cg::Font font = kvxTechSetting::getInstance()->drawTxtFont();
  double half = rect.width() / 2, o = half / 3, s = cg::sizeWithFont("■ ", font).width, K = rect.height() / 6;
  double top = rect.y() + (largeMonitorIsPad() ? 8 : 3);
  double y[2] = {top, top};
  cg::Color fixed = kvxThemeHQFixTextColor(), balance = kvxThemeHQBalanceColor();
  auto text = [&](const std::string& t, const cg::Rect& r, const cg::Color& c, bool centred) {
    cg::drawText(ctx, t, r, font, c, cg::LineBreakMode::CharWrap, centred ? cg::TextAlignment::Center : cg::TextAlignment::Left);
  };
  std::vector<std::string> pie;
  // Counts class rows across both halves: row 2 gets 0, row 8 gets 4, row 11 gets 7. It equals the
  // share's position in pie, so a square and its slice use the same _ayRGB entry.
  int j = 0;
  for (size_t r = 0; r < _ayGridData.size() && r < 12; ++r) {
    const auto& row = _ayGridData[r];
    int side = r < 6 ? 0 : 1;
    size_t inHalf = r % 6;
    double x = rect.x() + side * half, yy = y[side];
    std::optional<cg::Color> jc;
    if (j < static_cast<int>(_ayRGB.size())) jc = colorWithKvxRGBStr(_ayRGB[j]);
    ctx.setStrokeColor(jc.value_or(balance));
    ctx.setFillColor(fixed);
    if (inHalf == 0) {
      std::string title = row.size() >= 2 ? row[1] : std::string(side ? "主动卖出(手)" : "主动买入(手)");
      text(title, cg::Rect(x, yy, half, K), fixed, true);
    } else if (inHalf == 1) {
      text(largeMonitorCell(row, 0), cg::Rect(x, yy, o, K), balance, false);
      text(largeMonitorCell(row, 1), cg::Rect(x + o, yy, o, K), fixed, false);
      text(largeMonitorCell(row, 2), cg::Rect(x + 2 * o, yy, o, K), fixed, true);
    } else {
      text("■ ", cg::Rect(x, yy, s, K), jc.value_or(balance), false);
      text(largeMonitorCell(row, 0), cg::Rect(x + s, yy, o - s, K), balance, false);
      text(largeMonitorCell(row, 1), cg::Rect(x + o, yy, o, K), fixed, false);
      text(largeMonitorCell(row, 2), cg::Rect(x + 2 * o, yy, o, K), fixed, true);
      // An empty share is kept too, since dropping it would shift the colours of the slices after
      // it.
      pie.push_back(largeMonitorCell(row, 2));
      ++j;
    }
    y[side] += K;
  }
  _ayPieData = std::move(pie);
}

// Reads the leading number of each text: "0.25" gives 25, "0.5x" gives 50, "abc" gives 1. Only
// zero, negative or non-finite results become 1; a positive 0.001 stays near 0.1.
std::vector<double> kvxLargeMonitorView::pieValues(const std::vector<std::string>& shares) {
  std::vector<double> out;
  for (const auto& s : shares) {
    double v = std::strtod(s.c_str(), nullptr) * 100;
    out.push_back(v <= 0 || !std::isfinite(v) ? 1 : v);
  }
  return out;
}

void kvxLargeMonitorView::DrawPie(cg::Context& ctx, cg::Point centre, float radius,
                                  const std::vector<std::pair<double, cg::Color>>& values) {
  double sum = 0;
  for (const auto& v : values) sum += v.first;
  // An empty list sums to 0 and must stop here, before the divisions by sum.
  if (sum <= 0.000001) {
    ns::logIf(kvxLogBitTrace, "没有相关数据");
    return;
  }
  ctx.saveGState();
  ctx.setShouldAntialias(true);
  ctx.setStrokeColor(cg::Color::white(1, 0.8));
  double before = 0;
  for (const auto& [value, colour] : values) {
    // Each wedge starts at the running total where the last one ended, leaving no gap. With a sum
    // of 104, a first value of 25 ends at about 1.51 radians.
    double a0 = 2 * M_PI * before / sum;
    before += value;
    double a1 = 2 * M_PI * before / sum;
    ctx.setFillColor(colour);
    ctx.beginPath();
    ctx.moveToPoint(centre.x, centre.y);
    ctx.addArc(centre.x, centre.y, radius, a0, a1, false);
    ctx.closePath();
    ctx.fillPath();
  }
  ctx.restoreGState();
}

void kvxLargeMonitorView::drawOther(cg::Context& ctx, const cg::Rect& rect) {
  // Guarantees that _ayBinData[i] exists for each row below.
  if (_ayOtherData.empty() || _ayBinData.size() < _ayOtherData.size()) return;
  cg::Font font = kvxTechSetting::getInstance()->drawTxtFont();
  double ox = rect.x(), ow = rect.width(), line = rect.height() / 8, y = rect.y();
  for (size_t i = 0; i < _ayOtherData.size(); ++i) {
    const auto& row = _ayOtherData[i];
    // A skipped row leaves y alone, so the next one closes the gap, while i still advances and
    // keeps colours tied to their rows.
    if (row.size() < 3) continue;
    cg::drawText(ctx, row[0], cg::Rect(ox + 1, y, ow / 3, line), font, kvxThemeHQBalanceColor(),
                 cg::LineBreakMode::CharWrap, cg::TextAlignment::Left);
    cg::drawText(ctx, row[1], cg::Rect(ox + 1 + ow / 3, y, ow / 3, line), font, _ayBinData[i],
                 cg::LineBreakMode::CharWrap, cg::TextAlignment::Center);
    cg::drawText(ctx, row[2], cg::Rect(ox + 1 + 2 * ow / 3, y, ow / 3, line), font, _ayBinData[i],
                 cg::LineBreakMode::CharWrap, cg::TextAlignment::Center);
    y += line;
  }
}
