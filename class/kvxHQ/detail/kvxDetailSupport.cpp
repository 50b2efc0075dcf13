/*
 * Stateless helpers with which the detail views decide whether a quote is theirs, lay out a
 * two-text strip, notify a delegate by name and find a price record. The strips run the quote
 * check before they touch a label, and the strip layout builds on the inset helper. Nothing is
 * cached, so a call depends on its arguments and, for the border, on the current theme.
 */
#include "kvxDetailSupport.h"

#include "KVXTimeTechView.h"
#include "kvxTechView.h"
#include "kvxTrendView.h"

#include "KVXPriceData.h"
#include "foundation/Text.h"
#include "kvxHqBaseView.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUtility.h"
#include "ui/Layer.h"
#include "ui/View.h"

std::string kvxDetailWithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

bool kvxDetailQuoteIsOf(const ns::Dictionary& quote, const kvxStockInfo* stock) {
  if (quote.empty() || !stock) return false;
  std::string code = kvxDetailWithoutBlanks(kvxQuoteValueText(quote, "Stock_Code"));
  // Blanks go from both sides, so "510 001" matches "510001". A code that is empty after that
  // matches nothing, not even a security without a code.
  return !code.empty() && ns::equalsIgnoreCase(code, kvxDetailWithoutBlanks(stock->stockCode()));
}

cg::Font kvxDetailFont(double size) { return cg::Font("HelveticaNeue", size); }

cg::Rect kvxDetailInset(const cg::Rect& r, double dx, double dy) {
  dev::Rect d = kvxCGRectInset(dev::Rect{r.origin.x, r.origin.y, r.size.width, r.size.height}, dx, dy);
  return cg::Rect(d.x, d.y, d.width, d.height);
}

void kvxDetailLayoutTwoTextStrip(const cg::Rect& b, ui::View& back, ui::View& left, ui::View& right) {
  // Empty bounds leave earlier frames and border untouched.
  if (b.isEmpty() || b.isNull()) return;
  back.setFrame(b);
  back.layer()->setBorderColor(kvxThemeHQGridColor());
  back.layer()->setBorderWidth(0.5);
  const cg::Rect i = kvxDetailInset(b, 2, 2);
  // Bounds of 367 by 24 leave 363 by 20, so each text is 181.5 wide and the right one starts at
  // 183.5.
  left.setFrame(cg::Rect(i.origin.x, i.origin.y, i.size.width / 2, i.size.height));
  right.setFrame(cg::Rect(i.origin.x + i.size.width / 2, i.origin.y, i.size.width / 2, i.size.height));
}

void kvxDetailTellByName(kvxHqBaseViewDelegate* owner, const char* selector, const ns::Value& argument) {
  // The cast also yields null for a null owner, so no call is made then.
  if (auto* named = dynamic_cast<ns::Object*>(owner)) kvxperformSelector(named, ns::Value(selector), argument);
}

const TNewPriceData* kvxDetailPriceRecordOf(ui::View& source) {
  if (auto* area = dynamic_cast<KVXTimeTechView*>(&source)) return area->GetNewPriceData();
  if (auto* trend = dynamic_cast<kvxTrendView*>(&source)) return trend->GetNewPriceData();
  if (auto* tech = dynamic_cast<kvxTechView*>(&source)) return &tech->GetNewPriceData();
  return nullptr;
}
