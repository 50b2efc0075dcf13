#include "kvxNewQuoteView.h"

#include "KVXPriceData.h"
#include "kvxDetailSupport.h"
#include "kvxThemeColor.h"
#include "ui/Controls.h"

namespace {

ui::Button* fieldGridButton(kvxNewQuoteView& grid, int64_t tag, double fontSize, const std::string& title) {
  if (auto* existing = dynamic_cast<ui::Button*>(grid.viewWithTag(tag))) return existing;
  auto b = ui::Button::buttonWithType(ui::ButtonType::Custom);
  b->setTag(tag);
  b->setUserInteractionEnabled(true);
  b->setBackgroundColor(cg::Color::clear());
  b->setTitleColor(kvxHQTextColorOfTitle(-1), ui::ControlStateNormal);
  b->titleLabel()->setFont(kvxDetailFont(fontSize));
  b->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  b->setTitle(title, ui::ControlStateNormal);
  b->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Center;
  b->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
  b->addTarget(&grid, [&grid](ui::Control&, const ui::Event*) { grid.OnTap(); }, ui::ControlEventTouchUpInside);
  grid.addSubview(b);
  return b.get();
}

}  // namespace

void kvxNewQuoteView::layoutSubviews() {
  kvxHqBaseView::layoutSubviews();
  setBackgroundColor(kvxThemeHQDetailHeaderBackgroundcolor(-1));
  initViews();
}

void kvxNewQuoteView::initViews() {
  if (ayKeys_.empty()) return;
  const double W = bounds().size.width, H = bounds().size.height;
  const double h = (H - 28) / 2;
  const double c = static_cast<float>(W / 2);
  const double t = c * 0.2;
  for (size_t i = 0; i < ayKeys_.size(); ++i) {
    const double x = c * static_cast<double>(i % 2), y = 14 + h * static_cast<double>(i / 2);
    fieldGridButton(*this, 4661 + 10 * static_cast<int64_t>(i), 12, "")->setFrame(cg::Rect(x, y, t, h));
    fieldGridButton(*this, 4662 + 1000 * static_cast<int64_t>(i), 14, "--")->setFrame(cg::Rect(x + t, y, c - t - 5, h));
  }
}

void kvxNewQuoteView::setAyKeys(const ns::Array& keys) {
  ayKeys_ = keys;
  initViews();
}

void kvxNewQuoteView::setPStockInfo(const kvxStockInfoPtr& stock) {
  if (!stock) return;
  const bool kindChanged = !pStockInfo || pStockInfo->stockType() != stock->stockType();
  pStockInfo = stock;
  if (kindChanged) {
    auto children = subviews();
    for (auto& v : children) v->removeFromSuperview();
  }
  initViews();
}

void kvxNewQuoteView::updateContent() {
  const ns::Dictionary& q = KVXPriceData::stockDic();
  if (!kvxDetailQuoteIsOf(q, pStockInfo.get()) || ayKeys_.empty()) return;
  for (size_t i = 0; i < ayKeys_.size(); ++i) {
    const ns::Dictionary* entry = ayKeys_[i].ifDictionary();
    if (!entry) continue;
    const std::string keyname = entry->get("keyname").stringValue();
    const std::string name = entry->get("name").stringValue();
    auto* value = dynamic_cast<ui::Button*>(viewWithTag(4662 + 1000 * static_cast<int64_t>(i)));
    auto* title = dynamic_cast<ui::Button*>(viewWithTag(4661 + 10 * static_cast<int64_t>(i)));
    if (value) {
      value->setTitle(kvxQuoteValueText(q, keyname), ui::ControlStateNormal);
      if (auto c = kvxQuoteValueColor(q, keyname)) value->setTitleColor(*c, ui::ControlStateNormal);
    }
    if (!title) continue;
    if (name == "Stock_IndustryName") {
      title->setTitle(kvxQuoteValueText(q, "Stock_IndustryName"), ui::ControlStateNormal);
      if (auto c = kvxQuoteValueColor(q, keyname)) title->setTitleColor(*c, ui::ControlStateNormal);
    } else {
      title->setTitle(name, ui::ControlStateNormal);
    }
  }
}

void kvxNewQuoteView::OnTap() { kvxDetailTellByName(kvxdelegate().get(), "OnTap:", ns::Value()); }
