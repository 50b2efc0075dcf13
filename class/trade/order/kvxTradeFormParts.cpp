#include "kvxTradeFormParts.h"

#include "KVXCSystermConfig.h"
#include "foundation/Text.h"
#include "kvxSelector.h"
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
