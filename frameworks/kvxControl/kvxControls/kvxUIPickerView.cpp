#include "kvxUIPickerView.h"

#include <algorithm>

#include "kvxThemeColor.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/Controls.h"

namespace {
constexpr int64_t kTopLineTag = 0x200000;
constexpr int64_t kRowLineTag = 0x200001;
}  // namespace

kvxUIPickerView::kvxUIPickerView() : ui::ScrollView(cg::Rect()) {}

std::shared_ptr<kvxUIPickerView> kvxUIPickerView::init() {
  auto p = std::make_shared<kvxUIPickerView>();
  p->layer()->setBorderWidth(0.5);
  p->layer()->setBorderColor(kvxThemeBorderColor());
  return p;
}

void kvxUIPickerView::reloadAllComponents() {
  for (const auto& v : subviews()) v->setHidden(true);
  auto d = delegate_.lock();
  if (!d) return;
  arrayData_.clear();
  rowNumbers_.clear();
  selected_.clear();
  numberOfComponents_ = d->numberOfComponentsInkvxPickerView(*this).value_or(1);
  for (int64_t c = 0; c < numberOfComponents_; ++c) {
    std::vector<std::string> titles;
    std::vector<int64_t> numbers;
    int64_t rows = d->kvxPickerView_numberOfRowsInComponent(*this, c);
    for (int64_t r = 0; r < rows; ++r) {
      auto t = d->kvxPickerView_titleForRow(*this, r, c);
      if (d->kvxPickerView_isSelectForRow(*this, r, c)) selected_.push_back({c, r});
      if (t) {
        titles.push_back(*t);
        numbers.push_back(r);
      }
    }
    arrayData_.push_back(std::move(titles));
    rowNumbers_.push_back(std::move(numbers));
  }
  CreateView();
}

void kvxUIPickerView::CreateView() {
  size_t n = 0;
  for (const auto& c : arrayData_) n += c.size();
  if (arrayData_.empty() || n < 1) return;
  for (const auto& v : subviews()) v->setHidden(true);
  double W = bounds().size.width;
  double Hc = 37.0 * static_cast<double>(n) - 1;
  if (frame().size.height > Hc) {
    cg::Rect f = frame();
    f.size.height = Hc;
    setFrame(f);
    setScrollEnabled(false);
  } else {
    setScrollEnabled(true);
    setContentSize({W, Hc});
  }
  setBackgroundColor(kvxThemeBackgroundColor());
  auto line = [&](int64_t tag, double y) {
    ui::View* v = viewWithTag(tag);
    if (!v || v == this) {
      auto nv = std::make_shared<ui::View>(cg::Rect(5, y, W - 10, 1));
      nv->setTag(tag);
      nv->setBackgroundColor(kvxThemeBorderColorGrid());
      addSubview(nv);
      v = nv.get();
    }
    v->setHidden(false);
  };
  line(kTopLineTag, 1);
  double y = 1;
  int64_t earlier = 0;
  for (size_t c = 0; c < arrayData_.size(); ++c) {
    for (size_t k = 0; k < arrayData_[c].size(); ++k) {
      int64_t tag = static_cast<int64_t>(c + 1) * 100000 + static_cast<int64_t>(k);
      auto* b = dynamic_cast<ui::Button*>(viewWithTag(tag));
      if (!b) {
        auto nb = std::make_shared<ui::Button>(cg::Rect(), ui::ButtonType::Custom);
        nb->titleLabel()->setFont(kvxStandardFont(12));
        nb->setBackgroundColor(cg::Color::clear());
        nb->layer()->setCornerRadius(5);
        nb->setTag(tag);
        nb->addTarget(this, [this, tag](ui::Control&, const ui::Event*) { onButtonPressed(tag); },
                      ui::ControlEventTouchUpInside);
        addSubview(nb);
        b = nb.get();
      }
      int64_t row = rowNumber(static_cast<int64_t>(c), static_cast<int64_t>(k));
      bool sel = std::find(selected_.begin(), selected_.end(),
                           std::pair<int64_t, int64_t>{static_cast<int64_t>(c), row}) != selected_.end();
      b->setBackgroundColor(sel ? kvxThemeBackgroundColorSectionSel() : cg::Color::clear());
      b->setTitleColor(sel ? kvxThemeTextColorForSectionSel() : kvxThemeTextColorForSection(), ui::ControlStateNormal);
      b->setFrame(cg::Rect(5, y, W - 10, 35));
      b->setTitle(arrayData_[c][k], ui::ControlStateNormal);
      b->setHidden(false);
      y += 36;
      line(kRowLineTag + earlier + static_cast<int64_t>(k), y - 1);
    }
    earlier += static_cast<int64_t>(arrayData_[c].size());
  }
}

int64_t kvxUIPickerView::rowNumber(int64_t component, int64_t position) const {
  if (component < 0 || component >= static_cast<int64_t>(rowNumbers_.size())) return position;
  const auto& numbers = rowNumbers_[static_cast<size_t>(component)];
  if (position < 0 || position >= static_cast<int64_t>(numbers.size())) return position;
  return numbers[static_cast<size_t>(position)];
}

void kvxUIPickerView::onButtonPressed(int64_t t) {
  int64_t component = t / 100000 - 1;
  if (auto d = delegate_.lock()) d->kvxPickerView_didSelectRow(*this, rowNumber(component, t % 100000), component);
}
