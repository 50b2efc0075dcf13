#include "KVXUIFundFlowsView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "graphics/Text.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUIBaseViewDelegate.h"

namespace {

[[maybe_unused]] const bool kFundFlowsViewClass = kvxRegisterClass(
    "KVXUIFundFlowsView", "kvxHqBaseView", [] { return kvxHqBaseView::create<KVXUIFundFlowsView>(); });

cg::Font fundFlowAxisFont() { return cg::Font("HelveticaNeue", 12); }
cg::Font fundFlowLegendFont() { return cg::Font("HelveticaNeue", kvxIsTablet() ? 15 : 10.5); }

}  // namespace

KVXUIFundFlowsView::KVXUIFundFlowsView(const cg::Rect& frame) : kvxHqBaseView(frame) {}

KVXUIFundFlowsView::~KVXUIFundFlowsView() = default;

void KVXUIFundFlowsView::initdata() {
  kvxHqBaseView::initdata();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  ayFundFlowsValues.clear();
  netValues.clear();
  registerOnQuoteChannel();
  bCursorLine = false;
  bMove = false;
}

void KVXUIFundFlowsView::removeFromSuperview() { kvxHqBaseView::removeFromSuperview(); }

void KVXUIFundFlowsView::setHidden(bool hidden) {
  kvxHqBaseView::setHidden(hidden);
  onSetViewRequest(!hidden);
  onRequestData(false);
}

void KVXUIFundFlowsView::onRequestData(bool show) {
  ns::logIf(kvxLogBitTrace, "onRequestData");
  if (!bRequest) return;
  if (!pStockInfo || pStockInfo->stockCode().empty()) return;
  const std::string& code = pStockInfo->stockCode();
  if (code != pPreStockCode) {
    ayFundFlowsValues.clear();
    netValues.clear();
    pPreStockCode = code;
  }
  size_t n = ayFundFlowsValues.size();
  ns::Dictionary d;
  d.set("StockCode", code);
  d.set("StartPos", n ? std::to_string(n - 1) : std::string("0"));
  d.set("MaxCount", n ? std::string("1") : std::string("1000"));
  d.set("Reqno", kvxMakeReqno(kvxReceiverKey(), nextRequestNumber()));
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->onSendDataAction("20118", d, show);
  kvxHqBaseView::onRequestData(show);
}

std::optional<uint64_t> KVXUIFundFlowsView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || answer->GetAction() != 20118 || !isOwnAnswer(answer)) return 0;
  auto rows = answer->GetArrayByName("BinData");
  if (rows && rows->size() >= 2) {
    for (size_t r = 1; r < rows->size(); ++r) {
      const auto& row = (*rows)[r];
      if (row.size() <= 5) continue;
      auto v = std::make_shared<kvxFundFlowsValue>();
      std::string* fields[6] = {&v->pTime, &v->pJing, &v->pZhuLi, &v->pDaHu, &v->pZhongHu, &v->pSanHu};
      for (size_t c = 0; c < 6; ++c)
        if (!row[c].empty()) *fields[c] = row[c];
      float net = NSstringChangFloat(v->pJing);
      // The follow-up request starts at the last row held, which comes again: replace it.
      if (!ayFundFlowsValues.empty() && !v->pTime.empty() && ayFundFlowsValues.back()->pTime == v->pTime) {
        ayFundFlowsValues.back() = v;
        netValues.back() = net;
        continue;
      }
      ayFundFlowsValues.push_back(v);
      netValues.push_back(net);
    }
    setNeedsDisplay();
  }
  if (auto d = kvxdelegate()) d->kvxhqViewNeedsDisplay(*this);
  return 0;
}

std::string KVXUIFundFlowsView::ValueSubstring(std::string_view text) {
  const std::string_view wan = "万";
  if (text.size() > wan.size() && text.ends_with(wan)) {
    std::string number(text.substr(0, text.size() - wan.size()));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d%s", static_cast<int>(std::strtod(number.c_str(), nullptr)), "万");
    return buf;
  }
  return std::string(text);
}

float KVXUIFundFlowsView::NSstringChangFloat(std::string_view text) {
  if (text.empty()) return 0;
  // The last character (one UTF-8 sequence) is the unit.
  size_t last = text.size() - 1;
  while (last > 0 && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
  std::string number(text.substr(0, last));
  std::string_view unit = text.substr(last);
  float v = std::strtof(number.c_str(), nullptr);
  if (!std::isfinite(v)) v = 0;
  return unit == "亿" ? v * 10000 : v;
}

std::string KVXUIFundFlowsView::axisText(float v) {
  char buf[64];
  if (v / 10000 >= -1 && v / 10000 <= 1)
    std::snprintf(buf, sizeof buf, "%.2f万", static_cast<double>(v));
  else
    std::snprintf(buf, sizeof buf, "%.2f亿", static_cast<double>(v) / 10000);
  return buf;
}

void KVXUIFundFlowsView::GetMinAndMax() {
  if (netValues.empty()) {
    fMinValue = fMaxValue = 0;
    return;
  }
  auto [lo, hi] = std::minmax_element(netValues.begin(), netValues.end());
  fMinValue = *lo;
  fMaxValue = *hi;
}

float KVXUIFundFlowsView::ValueToPoint(float v) const {
  float H = static_cast<float>(bounds().size.height);
  if (fMaxValue == fMinValue) return 0;
  float y = H - (v - fMinValue) / (fMaxValue - fMinValue) * (H - 20);
  if (y <= 20) y = 21;
  if (y >= H - 20) y = H - 1;
  return y;
}

float KVXUIFundFlowsView::GetLeftMargin() {
  GetMinAndMax();
  double a = cg::sizeWithFont(axisText(fMinValue), fundFlowAxisFont()).width;
  double b = cg::sizeWithFont(axisText(fMaxValue), fundFlowAxisFont()).width;
  return static_cast<float>(std::max(a, b));
}

void KVXUIFundFlowsView::drawRect(const cg::Rect&) {
  // The base drawRect draws nothing and would mark the view as drawing nothing itself.
  cg::Context* ctx = cg::currentContext();
  if (!ctx) return;
  ctx->saveGState();
  ctx->setAlpha(1);
  DrawMap(*ctx);
  DrawBG(*ctx);
  DrawCurLine(*ctx);
  DrawTop(*ctx);
  ctx->restoreGState();
}

void KVXUIFundFlowsView::DrawMap(cg::Context& ctx) {
  GetMinAndMax();
  double W = bounds().size.width;
  fTwoPointWidth = nMaxCount > 0 ? static_cast<float>((W - fLeftWidth) / nMaxCount) : 0;
  size_t n = netValues.size();
  if (n < 2 || nMaxCount <= 0) return;
  ctx.saveGState();
  ctx.setLineWidth(1);
  cg::Point prev(fLeftWidth + 1, ValueToPoint(netValues[0]));
  double x = prev.x;
  for (size_t k = 1; k < n; ++k) {
    x += fTwoPointWidth;
    cg::Point p(x, ValueToPoint(netValues[k]));
    if (!(p == prev)) {
      ctx.setStrokeColor(netValues[k] > 0 ? kvxThemeHQUpColor() : kvxThemeHQDownColor());
      ctx.beginPath();
      ctx.moveToPoint(prev.x, prev.y);
      ctx.addLineToPoint(p.x, p.y);
      ctx.strokePath();
    }
    prev = p;
  }
  ctx.restoreGState();
}

void KVXUIFundFlowsView::DrawBG(cg::Context& ctx) {
  double H = bounds().size.height;
  ctx.saveGState();
  ctx.setAlpha(0.5);
  ctx.setStrokeColor(cg::Color::white());
  ctx.setLineWidth(1);
  ctx.beginPath();
  ctx.moveToPoint(fLeftWidth, 20);
  ctx.addLineToPoint(fLeftWidth, H);
  ctx.strokePath();
  ctx.setAlpha(1);
  cg::Font f = fundFlowAxisFont();
  auto label = [&](float v, double y, bool bottomAt) {
    std::string t = axisText(v);
    cg::Size s = cg::sizeWithFont(t, f);
    cg::drawText(ctx, t, cg::Point(fLeftWidth - s.width, bottomAt ? y - s.height : y), f, cg::Color::red());
  };
  label(fMinValue, H, true);
  label(fMaxValue, 20, false);
  label(fMinValue + (fMaxValue - fMinValue) / 2, (H - 20) / 2 + 10, false);
  ctx.restoreGState();
}

void KVXUIFundFlowsView::DrawCurLine(cg::Context& ctx) {
  if (!bCursorLine) return;
  double H = bounds().size.height;
  double n = static_cast<double>(netValues.size());
  double x = pCurPoint.x;
  if (x <= fLeftWidth) x = fLeftWidth + 1;
  else if (x >= fLeftWidth + 1 + fTwoPointWidth * n) x = fLeftWidth + fTwoPointWidth * n;
  pCurPoint.x = x;
  ctx.saveGState();
  ctx.setStrokeColor(cg::Color::white());
  ctx.setLineWidth(1);
  ctx.beginPath();
  ctx.moveToPoint(x, 20);
  ctx.addLineToPoint(x, H);
  ctx.strokePath();
  ctx.restoreGState();
}

void KVXUIFundFlowsView::DrawTop(cg::Context& ctx) {
  cg::Font f = fundFlowLegendFont();
  double y = 20 - cg::sizeWithFont("-", f).height;
  double x = fLeftWidth;
  int scheme = kvxCurrentThemeIndex();
  const cg::Color colours[5] = {cg::Color::yellow(), cg::Color::white(), kvxThemeHQKLineUpColor(scheme),
                                kvxThemeHQKLineDownColor(scheme), cg::Color::white()};
  std::string texts[5];
  size_t n = ayFundFlowsValues.size();
  if (n == 0 || fTwoPointWidth <= 0) {
    const char* keys[5] = {"-净", "-主", "-大", "-中", "-散"};
    for (int i = 0; i < 5; ++i) texts[i] = keys[i];
  } else {
    double at = (pCurPoint.x - fLeftWidth) / fTwoPointWidth;
    size_t m = at < 0 || !std::isfinite(at) ? n : static_cast<size_t>(at);
    if (m >= n) m = n - 1;
    const auto& v = *ayFundFlowsValues[m];
    texts[0] = "净" + ValueSubstring(v.pJing);
    texts[1] = "主" + ValueSubstring(v.pZhuLi);
    texts[2] = "大" + ValueSubstring(v.pDaHu);
    texts[3] = "中" + ValueSubstring(v.pZhongHu);
    texts[4] = "散" + ValueSubstring(v.pSanHu);
  }
  for (int i = 0; i < 5; ++i) {
    cg::Size s = cg::drawText(ctx, texts[i], cg::Point(x, y), f, colours[i]);
    x += s.width + 2;
  }
}

void KVXUIFundFlowsView::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  cg::Point p = touches.front()->locationInView(this);
  if (p.x <= 0 || p.y <= 0) return;
  pCurPoint = p;
  if (auto d = std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(kvxdelegate())) d->MoveFenshiCurLine(p);
  bMove = true;
  setNeedsDisplay();
}

void KVXUIFundFlowsView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  pCurPoint = touches.front()->locationInView(this);
  bool tap = !bMove;
  bCursorLine = bMove ? true : !bCursorLine;
  if (kvxIsTablet() || tap)
    if (auto d = std::dynamic_pointer_cast<kvxTrendOwnerDelegate>(kvxdelegate())) d->ShowFenshiCurLine(bCursorLine, pCurPoint);
  bMove = false;
  setNeedsDisplay();
}
