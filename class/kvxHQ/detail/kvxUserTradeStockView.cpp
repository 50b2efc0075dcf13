#include "kvxUserTradeStockView.h"

#include <cstdio>

#include "KVXInitReportMarketMenu.h"
#include "KVXPriceData.h"
#include "foundation/NotificationCenter.h"
#include "kvxDetailSupport.h"
#include "kvxJYLoginInfo.h"
#include "kvxSize.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIViewPrivate.h"

namespace {

ui::LabelPtr holdingStripLabel(ui::View& parent, const std::string& text, cg::TextAlignment align, const cg::Color& c) {
  auto l = std::make_shared<ui::Label>();
  l->setBackgroundColor(cg::Color::clear());
  l->setFont(kvxDetailFont(10.5));
  l->setTextAlignment(align);
  l->setTextColor(c);
  l->setText(text);
  parent.addSubview(l);
  return l;
}

}  // namespace

kvxUserTradeStockView::~kvxUserTradeStockView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

void kvxUserTradeStockView::initdata() {
  kvxHqBaseView::initdata();
  auto& nc = ns::NotificationCenter::defaultCenter();
  nc.removeObserver(this);
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  nc.addObserver(
      this,
      [weak](const ns::Notification&) {
        if (auto v = weak.lock()) static_cast<kvxUserTradeStockView&>(*v).DealWithData();
      },
      "kvxRefreshTradeData");
}

void kvxUserTradeStockView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
  layer()->setBorderColor(kvxThemeBorderColor());
  layer()->setBorderWidth(0.5);
}

void kvxUserTradeStockView::setFrame(const cg::Rect& frame) {
  if (frame.isEmpty() || frame.isNull()) return;
  kvxHqBaseView::setFrame(frame);
  ensureParts();
  layoutParts();
}

void kvxUserTradeStockView::ensureParts() {
  if (!pBtnRefresh) {
    pBtnRefresh = ui::Button::buttonWithType(ui::ButtonType::Custom);
    pBtnRefresh->setImage(imageKvxNamed("kvxRefresh.png"), ui::ControlStateNormal);
    pBtnRefresh->showsTouchWhenHighlighted = true;
    pBtnRefresh->addTarget(this, [this](ui::Control&, const ui::Event*) { OnRefreshData(); }, ui::ControlEventTouchUpInside);
    addSubview(pBtnRefresh);
  }
  if (!lbCCTitle) {
    lbCCTitle = holdingStripLabel(*this, "持仓:", cg::TextAlignment::Right, kvxThemeHQFixTextColor());
    lbCCValue = holdingStripLabel(*this, "", cg::TextAlignment::Left, kvxThemeHQBalanceColor());
    lbCBTitle = holdingStripLabel(*this, "成本价:", cg::TextAlignment::Right, kvxThemeHQFixTextColor());
    lbCBValue = holdingStripLabel(*this, "", cg::TextAlignment::Left, kvxThemeHQBalanceColor());
    lbYKTitle = holdingStripLabel(*this, "盈亏:", cg::TextAlignment::Right, kvxThemeHQFixTextColor());
    lbYKValue = holdingStripLabel(*this, "", cg::TextAlignment::Left, kvxThemeHQBalanceColor());
    for (auto* l : {lbCCValue.get(), lbCBValue.get(), lbYKValue.get()}) l->setAdjustsFontSizeToFitWidth(true);
  }
  if (!btnRefresh) {
    btnRefresh = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnRefresh->setBackgroundColor(cg::Color::clear());
    btnRefresh->addTarget(this, [this](ui::Control&, const ui::Event*) { OnRefreshData(); }, ui::ControlEventTouchUpInside);
    addSubview(btnRefresh);
  }
}

void kvxUserTradeStockView::layoutParts() {
  const cg::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y, W = b.size.width, H = b.size.height;
  const cg::Size ab = kvxSizeWithFont("成本价:", kvxDetailFont(10.5));
  const double a = ab.width, bh = ab.height, c = (W - 25 - 40) / 3, ty = y + (H - bh) / 2;
  pBtnRefresh->setFrame(cg::Rect(x, y, 40, H));
  lbCCTitle->setFrame(cg::Rect(x + 45, ty, a - 10, bh));
  lbCCValue->setFrame(cg::Rect(x + a + 40, ty, c - a - 5, bh));
  lbCBTitle->setFrame(cg::Rect(x + 40 + c, ty, a, bh));
  lbCBValue->setFrame(cg::Rect(x + 45 + c + a, ty, c - a - 5, bh));
  lbYKTitle->setFrame(cg::Rect(x + 45 + 2 * c, ty, a - 10, bh));
  lbYKValue->setFrame(cg::Rect(x + 40 + 2 * c + a, ty, c - a + 10, bh));
  btnRefresh->setFrame(cg::Rect(x + 40, y, W - 40, H));
}

void kvxUserTradeStockViewNew::layoutParts() {
  const cg::Rect b = bounds();
  const double x = b.origin.x, y = b.origin.y, W = b.size.width, H = b.size.height;
  const cg::Size ab = kvxSizeWithFont("成本价:", kvxDetailFont(10.5));
  const double a = ab.width, bh = ab.height, third = (W - 25 - 40) / 3, v = third - a - 5, ty = y + (H - bh) / 2;
  const double x0 = x + 45, x1 = x0 + a - 5, x2 = x1 + v + 5, x3 = x2 + a + 5, x4 = x3 + v + 5;
  pBtnRefresh->setFrame(cg::Rect(x, y, 40, H));
  lbCCTitle->setFrame(cg::Rect(x0, ty, a - 10, bh));
  lbCCValue->setFrame(cg::Rect(x1, ty, v, bh));
  lbCBTitle->setFrame(cg::Rect(x2, ty, a, bh));
  lbCBValue->setFrame(cg::Rect(x3, ty, v, bh));
  lbYKTitle->setFrame(cg::Rect(x4, ty, a - 10, bh));
  lbYKValue->setFrame(cg::Rect(x4 + a - 5, ty, third - a + 10, bh));
  btnRefresh->setFrame(cg::Rect(x + 40, y, W - 40, H));
}

void kvxUserTradeStockView::OnRefreshData() {
  if (auto menu = KVXInitReportMarketMenu::getShareInstance()) menu->RequestTradeCCData();
}

void kvxUserTradeStockView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  if (kvxQuoteValueText(q, "Stock_Code").empty()) return;
  fNewPrice = ns::textDoubleValue(kvxQuoteValueText(q, "Stock_NewPrice"));
  DealWithData();
}

void kvxUserTradeStockView::DealWithData() {
  if (!pStockInfo || !lbCCValue) return;
  auto held = kvxJYLoginInfo::GetTradeStockData(pStockInfo->stockCode());
  if (!held) return;
  const std::string volume = held->get("Stock_NowVolume").stringValue();
  const std::string cost = held->get("Stock_NewPrice").stringValue();
  lbCCValue->setText(volume + "股");
  lbCBValue->setText(cost + "元");
  const double costValue = ns::textDoubleValue(cost);
  if (fNewPrice <= 0) {
    // No price yet: the server's own figure, in the neutral colour (its sign is not ours).
    lbYKValue->setText(held->get("Stock_TransactionAmount").stringValue());
    lbYKValue->setTextColor(kvxThemeHQBalanceColor());
    return;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2lf元", (fNewPrice - costValue) * static_cast<double>(ns::textIntegerValue(volume)));
  lbYKValue->setText(buf);
  lbYKValue->setTextColor(fNewPrice < costValue   ? kvxThemeHQDownColor()
                          : fNewPrice > costValue ? kvxThemeHQUpColor()
                                                  : kvxThemeHQBalanceColor());
}
