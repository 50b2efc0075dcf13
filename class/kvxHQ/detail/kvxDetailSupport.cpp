#include "kvxDetailSupport.h"

#include "KVXPriceData.h"
#include "foundation/Text.h"
#include "kvxHqBaseView.h"
#include "kvxSelector.h"
#include "kvxUtility.h"

std::string kvxDetailWithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

bool kvxDetailQuoteIsOf(const ns::Dictionary& quote, const kvxStockInfo* stock) {
  if (quote.empty() || !stock) return false;
  std::string code = kvxDetailWithoutBlanks(kvxQuoteValueText(quote, "Stock_Code"));
  return !code.empty() && ns::equalsIgnoreCase(code, kvxDetailWithoutBlanks(stock->stockCode()));
}

cg::Font kvxDetailFont(double size) { return cg::Font("HelveticaNeue", size); }

cg::Rect kvxDetailInset(const cg::Rect& r, double dx, double dy) {
  dev::Rect d = kvxCGRectInset(dev::Rect{r.origin.x, r.origin.y, r.size.width, r.size.height}, dx, dy);
  return cg::Rect(d.x, d.y, d.width, d.height);
}

void kvxDetailTellByName(kvxHqBaseViewDelegate* owner, const char* selector, const ns::Value& argument) {
  if (auto* named = dynamic_cast<ns::Object*>(owner)) kvxperformSelector(named, ns::Value(selector), argument);
}
