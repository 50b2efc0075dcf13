#include "kvxTradeFormCommon.h"

#include <algorithm>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseViewController.h"
#include "kvxBuyTrendView.h"
#include "kvxMoblieStockComm.h"
#include "foundation/Text.h"
#include "kvxSelector.h"
#include "kvxStockBuySellViewNew.h"
#include "kvxThemeColor.h"
#include "ui/View.h"

std::string kvxTradeField(kvxNewMSParse& a, const char* name) { return a.GetByName(name).value_or(""); }

bool kvxTradeSameText(const std::string& a, const std::string& b) {
  return ns::lowercaseString(a) == ns::lowercaseString(b);
}

bool kvxTradeWithTrend() {
  auto c = KVXCSystermConfig::currentShareClass();
  return c && c->bBuySellWithTrend();
}

cg::Color kvxTradeFlatColour() { return kvxThemeIsWhite() ? cg::Color::black() : cg::Color::white(); }

std::shared_ptr<ui::View> kvxTradePageView() {
  if (auto v = std::dynamic_pointer_cast<ui::View>(kvxCreateObject("kvxWebView"))) return v;
  return std::make_shared<ui::View>();
}

kvxTradeFormPages kvxTradeMakeFormPages(bool withTrend) {
  kvxTradeFormPages p;
  if (withTrend) {
    p.trend = kvxHqBaseView::create<kvxBuyTrendView>(cg::Rect(0, 0, 320, 200));
    p.all.push_back(p.trend);
  }
  p.positions = kvxTradePageView();
  p.all.push_back(p.positions);
  if (withTrend) {
    p.withdraws = kvxTradePageView();
    p.all.push_back(p.withdraws);
  }
  return p;
}

void kvxTradeFormJoinChannel(const std::shared_ptr<kvxSocketDataDelegate>& form, bool request, bool& joined) {
  auto trade = kvxMoblieStockComm::getShareInstance();
  if (request) {
    if (trade && !joined) trade->addObj(form);
    joined = true;
  } else {
    if (trade && joined) trade->removeObj(form);
    joined = false;
  }
}

// --- hosts of order forms -------------------------------------------------------------------

void kvxOrderFormTakeHost(kvxStockBuySellViewNew& form, const KVXUIBaseViewController& host,
                          const std::string& code, bool withCode) {
  form.setNMsgType(host.nMsgType());
  const ns::Dictionary& o = host.dictOption();
  if (!o.empty()) {
    auto value = [&](const char* k) {
      const ns::Value* v = o.find(k);
      return v ? v->stringValue() : std::string();
    };
    form.setWTAccount(value("wtaccount"), value("wtaccounttype"));
  }
  if (withCode || !code.empty()) form.setStockCode(code);
}

cg::Rect kvxOrderHostFormFrame(const KVXUIBaseViewController& host) {
  cg::Rect bounds = host.kvxBounds();
  double titleH = host.kvxTitleView() ? host.kvxTitleView()->frame().size.height : 0;
  auto config = KVXCSystermConfig::currentShareClass();
  double toolH = config && config->bShowbottomTool() ? 44 : 0;
  return cg::Rect(0, titleH, bounds.size.width, std::max(0.0, bounds.size.height - titleH - toolH));
}

void kvxOrderHostRaiseTitle(KVXUIBaseViewController& host) {
  auto base = host.kvxBaseView();
  auto t = host.kvxTitleView();
  if (!base || !t) return;
  auto config = KVXCSystermConfig::currentShareClass();
  if (config && config->bNSearchFuncJY())
    if (auto& b = t->fourthBtn()) b->setHidden(true);
  base->bringSubviewToFront(t.get());
}
