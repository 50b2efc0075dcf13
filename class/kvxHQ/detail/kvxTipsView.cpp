#include "kvxTipsView.h"

#include <algorithm>
#include <cmath>

#include "KVXPriceData.h"
#include "graphics/Text.h"
#include "kvxThemeColor.h"
#include "ui/Controls.h"

kvxTipsView::kvxTipsView(const cg::Rect& frame) : ui::View(frame) { initData(); }

void kvxTipsView::initData() {}

void kvxTipsView::setContent(const ns::Array& items) {
  ayDataContent = items;
  setNeedsLayout();
  // The charts hand their cursor values over while they draw: laid out now, the strip is
  // drawn with them in the same pass rather than one frame later (a single screenshot).
  if (window()) layoutIfNeeded();
}

void kvxTipsView::clearViews() {
  for (auto& v : ayViews) v->removeFromSuperview();
  ayViews.clear();
  nNumberOfLines_ = 0;
}

void kvxTipsView::layoutSubviews() {
  ui::View::layoutSubviews();
  setBackgroundColor(kvxThemeHQTipBackColor());
  const cg::Rect B = bounds();
  const int64_t n = static_cast<int64_t>(ayDataContent.size()), L = nNumberOfLines_;
  int64_t rows = 1, perRow = n;
  if (L >= 1) {
    rows = n / L + (n % L ? 1 : 0);
    perRow = std::min(n, L);
  }
  // Two rows in a tab bar's height are shorter than a line of 13 points: a point smaller, and
  // each label as tall as its line around its row's middle, so no line is cut.
  const cg::Font font("HelveticaNeue", rows > 1 ? 12 : 13);
  if (rows >= 1 && perRow >= 1) {
    const double h = (B.size.height - 6 - static_cast<double>(rows + 1)) / static_cast<double>(rows);
    const double u = (B.size.width - 10 - 5 * static_cast<double>(perRow) - 1) / static_cast<double>(perRow);
    const double lh = std::max(h, std::ceil(cg::sizeWithFont("量", font).height));
    // Finds the label of a tag, or makes it once.
    auto labelOf = [this, &font](int64_t tag) {
      if (auto* l = viewWithTagAs<ui::Label>(tag)) {
        l->setFont(font);
        return l;
      }
      auto l = std::make_shared<ui::Label>();
      l->setTag(tag);
      l->setBackgroundColor(cg::Color::clear());
      l->setTextColor(kvxThemeTextColorLabel());
      l->setFont(font);
      l->setTextAlignment(cg::TextAlignment::Center);
      l->setAdjustsFontSizeToFitWidth(true);
      addSubview(l);
      ayViews.push_back(l);
      return l.get();
    };
    int64_t i = 0;
    double y = B.origin.y;
    for (int64_t r = 0; r < rows && i < n; ++r, y += h + 1) {
      double x = B.origin.x + 5;
      for (int64_t c = 0; c < perRow && i < n; ++c, ++i, x += u + 5) {
        const ns::Value& item = ayDataContent[static_cast<size_t>(i)];
        const ns::Dictionary empty;
        const ns::Dictionary& d = item.isDictionary() ? item.dictionary() : empty;
        const std::string title = d.get("kvxTitle").stringValue();
        double tw = 0;
        if (!title.empty()) {
          tw = cg::sizeWithFont(title, font).width + 2;
          auto* t = labelOf(kTitleTag + i);
          t->setFrame(cg::Rect(x, y + (h - lh) / 2, tw, lh));
          t->setText(title);
        }
        auto* v = labelOf(kValueTag + i);
        v->setFrame(cg::Rect(x + tw, y + (h - lh) / 2, u - tw, lh));
        v->setText(d.get(kvxValueKey).stringValue());
        auto colour = d.get(kvxColorKey).objectAs<kvxColorObj>();
        v->setTextColor(colour ? colour->color : kvxThemeTextColorLabel());
      }
    }
  }
  if (!pLineView) {
    pLineView = std::make_shared<ui::View>();
    pLineView->setBackgroundColor(kvxThemeBorderColor());
    addSubview(pLineView);
  }
  pLineView->setFrame(cg::Rect(B.origin.x, B.origin.y + B.size.height - 3, B.size.width, 1));
}
