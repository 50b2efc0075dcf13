/*
 * Shows a one-line quote header with name, price, change, volume and time, plus a close button
 * and, when one is set, a segment view below. initdata creates the labels once, layoutSubviews
 * places them and renews the background colours, and updateContent fills them from the shared
 * quote dictionary if it holds this view's security. A tap on the button goes through closed() to
 * the delegate.
 */
#include "KVXTimeTechTitleView.h"

#include "KVXPriceData.h"
#include "foundation/Text.h"
#include "kvxDetailSupport.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxHoriHisHeadView.h"

namespace {

// Creates the label only while l is null and stores it through the reference; for an existing
// label the other arguments have no effect, so a repeated initdata adds no second one.
ui::LabelPtr compactTitleLabel(ui::View& owner, ui::LabelPtr& l, double size, cg::TextAlignment alignment, bool fit,
                               const std::string& text, const cg::Color& colour) {
  if (!l) {
    l = std::make_shared<ui::Label>();
    l->setFont(cg::Font("HelveticaNeue", size));
    l->setTextAlignment(alignment);
    l->setAdjustsFontSizeToFitWidth(fit);
    l->setBackgroundColor(cg::Color::clear());
    l->setTextColor(colour);
    if (!text.empty()) l->setText(text);
    owner.addSubview(l);
  }
  return l;
}

}  // namespace

void KVXTimeTechTitleView::initdata() {
  kvxHqBaseView::initdata();
  using A = cg::TextAlignment;
  compactTitleLabel(*this, lbStockName, 16, A::Left, true, "", kvxThemeTextColorLabel());
  compactTitleLabel(*this, lbNewPrice, 16, A::Center, true, "", cg::Color::rgb255(255, 0, 0));
  // Added before the labels that lie on it, so that it does not cover them.
  if (!pBackView) {
    pBackView = std::make_shared<ui::View>();
    addSubview(pBackView);
  }
  pBackView->setBackgroundColor(kvxThemeBackgroundColorSection());
  pBackView->layer()->setBorderWidth(0.5);
  pBackView->layer()->setBorderColor(kvxThemeHQTipBackColor());
  compactTitleLabel(*this, lbRatioAndRange, 13, A::Left, true, "", kvxThemeTextColorLabel());
  compactTitleLabel(*this, lbMaxTitle, 16, A::Left, false, "成交:", kvxThemeHQFixTextColor());
  compactTitleLabel(*this, lbMaxValue, 16, A::Left, false, "", kvxThemeHQBalanceColor());
  compactTitleLabel(*this, lbMinTitle, 16, A::Left, false, "时间:", kvxThemeHQFixTextColor());
  compactTitleLabel(*this, lbMinValue, 16, A::Left, false, "", kvxThemeHQBalanceColor());
  if (!btnClose) btnClose = kvxLandscapeCloseButton(*this, [this] { closed(); });
}

void KVXTimeTechTitleView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeBackgroundColorHQ());
  const double W = frame().size.width, H = frame().size.height;
  lbStockName->setFrame(cg::Rect(10, 0, 100, 30));
  lbNewPrice->setFrame(cg::Rect(114, 0, 60, 30));
  pBackView->setFrame(cg::Rect(174, 2, W - 214, 26));
  pBackView->setBackgroundColor(kvxThemeBackgroundColorSection());
  pBackView->layer()->setBorderColor(kvxThemeHQTipBackColor());
  bringSubviewToFront(lbRatioAndRange.get());
  lbRatioAndRange->setFrame(cg::Rect(189, 2, 40, 26));
  // The 120 is the 90 points from the panel's left edge (174) to 264 plus two gaps of 15. At W =
  // 667, c = 166.5 and t = 49.95, so the second pair runs from 445.5 to 612, 15 short of the
  // panel's end at 627.
  const double c = static_cast<float>((W - 214 - 120) * 0.5), t = 0.3 * c;
  const double x2 = 264 + t + (c - t) + 15;
  for (auto* l : {lbMaxTitle.get(), lbMaxValue.get(), lbMinTitle.get(), lbMinValue.get()}) bringSubviewToFront(l);
  lbMaxTitle->setFrame(cg::Rect(264, 2, t, 26));
  lbMaxValue->setFrame(cg::Rect(264 + t, 2, c - t, 26));
  lbMinTitle->setFrame(cg::Rect(x2, 2, t, 26));
  lbMinValue->setFrame(cg::Rect(x2 + t, 2, c - t, 26));
  btnClose->setFrame(cg::Rect(W - 57, 0, 60, 30));
  if (segmentView) {
    segmentView->setFrame(cg::Rect(5, 30, W - 10, H - 30));
    // Selects the current index again once the new frame is set, so the segment chosen stays the
    // same after a resize.
    segmentView->setCurrentSelect(segmentView->getCurrentIndex());
    segmentView->layoutIfNeeded();
  }
}

void KVXTimeTechTitleView::updateContent() {
  const ns::Dictionary& d = KVXPriceData::stockDic();
  // The dictionary is shared and may hold another security's quote; the old texts then stay.
  if (!kvxDetailQuoteIsOf(d, pStockInfo.get())) return;
  lbStockName->setText(ns::trimWhitespaceAndNewlines(kvxQuoteValueText(d, "Stock_Name")));
  auto show = [&d](const ui::LabelPtr& l, const char* key) {
    // initdata does not create lbDeal, so it can be null here.
    if (!l) return;
    l->setText(kvxQuoteValueText(d, key));
    // Without a colour for the key, the label keeps the one it has.
    if (auto c = kvxQuoteValueColor(d, key)) l->setTextColor(*c);
  };
  show(lbNewPrice, "Stock_NewPrice");
  show(lbRatioAndRange, "Stock_PriceRange");
  show(lbDeal, "Stock_TradingVolume");
  show(lbMaxValue, "Stock_TradingVolume");
  show(lbMinValue, "Stock_Time");
}

// Does nothing unless the delegate is also an ns::Object, which a call by selector name needs. The
// two arguments are this view and its button; shared_from_this requires the view to be held by a
// shared_ptr.
void KVXTimeTechTitleView::closed() {
  auto owner = std::dynamic_pointer_cast<ns::Object>(kvxdelegate());
  if (!owner) return;
  kvxperformSelector(owner.get(), ns::Value("kvxTimeTechTitleView:OnCloser:"),
                     ns::Value(ns::ObjectRef(shared_from_this())), ns::Value(ns::ObjectRef(btnClose)));
}
