/*
 * Lays out a row of item views in the tool bar, and wraps a text field and a cancel button as the
 * search bar. The tool bar builds its views when the items are set and only places them during
 * layout. The search bar builds its two subviews on first need, acts as the field's delegate, and
 * passes editing events on to its own delegate, which may be gone by then. Edits by the user and
 * texts set by code share lastText_, which keeps one change from being reported twice.
 */
#include "Bars.h"

#include <algorithm>

namespace ui {

using cg::Rect;

namespace detail {
ViewPtr viewForItem(const BarButtonItemPtr& item, const std::optional<cg::Color>& barTint);
void drawBarBackground(cg::Context& ctx, const Rect& b, const cg::ImagePtr& background,
                       const std::optional<cg::Color>& tint, const cg::ImagePtr& shadow, double lineY);
}  // namespace detail

Toolbar::Toolbar(const Rect& frame) : View(frame) {}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool) {
  for (auto& v : views_)
    if (v) v->removeFromSuperview();
  views_.clear();
  items_ = std::move(items);
  for (auto& item : items_) {
    if (!item || item->isSpace()) {
      // The empty slot keeps views_ and items_ at the same indexes, which layout and
      // viewForItem(i) rely on.
      views_.push_back(nullptr);
      continue;
    }
    ViewPtr v = detail::viewForItem(item, tintColor());
    views_.push_back(v);
    addSubview(v);
  }
  setNeedsLayout();
}

void Toolbar::layoutSubviews() {
  Rect b = bounds();
  const double margin = 8, gap = 8;
  // Fixed widths first; flexible spaces share what is left.
  double used = 2 * margin + (items_.empty() ? 0 : gap * static_cast<double>(items_.size() - 1));
  int flexible = 0;
  std::vector<double> widths(items_.size(), 0);
  for (size_t i = 0; i < items_.size(); ++i) {
    auto& item = items_[i];
    if (!item) continue;
    if (item->systemItem == BarButtonSystemItem::FlexibleSpace) {
      ++flexible;
      continue;
    }
    // An item's own width wins, then the width its view already has, and only then the size the
    // view asks for.
    if (item->systemItem == BarButtonSystemItem::FixedSpace) widths[i] = item->width;
    else if (item->width > 0) widths[i] = item->width;
    else if (views_[i]) widths[i] = views_[i]->frame().width() > 0 ? views_[i]->frame().width() : views_[i]->sizeThatFits({b.width(), b.height()}).width;
    used += widths[i];
  }
  // In a bar 320 wide, two items of 50 around one flexible space use 2 * 8 + 2 * 8 + 100 = 132,
  // which leaves 188 for the space. The items then start at 8 and 262, and the last ends at 312,
  // one margin from the edge. When the items need more than the bar has, flexible spaces shrink to
  // 0 and the row runs past the edge.
  double flex = flexible > 0 ? std::max(0.0, (b.width() - used) / flexible) : 0;
  double x = margin;
  for (size_t i = 0; i < items_.size(); ++i) {
    auto& item = items_[i];
    double w = item && item->systemItem == BarButtonSystemItem::FlexibleSpace ? flex : widths[i];
    if (views_[i]) {
      // A view without a height gets 30, and none is made taller than the bar: in a bar of 44 it
      // sits at y = (44 - 30) / 2 = 7.
      double h = std::min(b.height(), views_[i]->frame().height() > 0 ? views_[i]->frame().height() : 30.0);
      views_[i]->setFrame(Rect(x, (b.height() - h) / 2, w, h));
    }
    x += w + gap;
  }
}

void Toolbar::drawRect(const Rect&) {
  auto* ctx = cg::currentContext();
  if (!ctx) return;
  detail::drawBarBackground(*ctx, bounds(), nullptr, barTintColor, nullptr, 0);
}

SearchBar::SearchBar(const Rect& frame) : View(frame) { setBackgroundColor(cg::Color::rgb255(201, 201, 206)); }

// Cannot run from the constructor, because shared_from_this() needs a shared_ptr that already owns
// the bar. Field and button are made together, so after this call both can be used without a null
// check.
void SearchBar::ensureField() {
  if (field_) return;
  field_ = std::make_shared<TextField>();
  field_->setBackgroundColor(cg::Color::white());
  field_->layer()->setCornerRadius(5);
  field_->setDelegate(std::static_pointer_cast<SearchBar>(shared_from_this()));
  field_->addTarget(this, [this](Control&, const Event*) {
    std::string now = field_->text();
    if (now == lastText_) return;
    // Recorded before the delegate is told, so a delegate that sets the text from inside the call
    // is compared with the new text.
    lastText_ = now;
    if (auto d = delegate_.lock()) d->textDidChange(*this, now);
  }, ControlEventEditingChanged);
  addSubview(field_);
  cancel_ = std::make_shared<Button>();
  cancel_->setTitle("取消", ControlStateNormal);
  cancel_->setTitleColor(cg::Color::rgb255(0, 122, 255), ControlStateNormal);
  cancel_->addTarget(this, [this](Control&, const Event*) { pressCancel(); }, ControlEventTouchUpInside);
  addSubview(cancel_);
}

TextField* SearchBar::textField() {
  ensureField();
  return field_.get();
}

std::string SearchBar::text() const { return field_ ? field_->text() : std::string(); }

void SearchBar::setText(const std::string& t) {
  ensureField();
  field_->setText(t);
  // The delegate hears about texts set by code too, but setting the same text again stays silent.
  if (t != lastText_) {
    lastText_ = t;
    if (auto d = delegate_.lock()) d->textDidChange(*this, t);
  }
}

std::string SearchBar::placeholder() const { return field_ ? field_->placeholder() : std::string(); }

void SearchBar::setPlaceholder(const std::string& p) {
  ensureField();
  field_->setPlaceholder(p);
}

void SearchBar::pressCancel() {
  if (auto d = delegate_.lock()) d->searchBarCancelButtonClicked(*this);
}

void SearchBar::layoutSubviews() {
  ensureField();
  Rect b = bounds();
  // At the default 320 by 44 the field is 304 by 28. With the button shown it narrows to 252 and
  // ends at 260, 8 short of the button at 268.
  double cancelW = showsCancelButton ? 52 : 0;
  cancel_->setHidden(!showsCancelButton);
  cancel_->setFrame(Rect(b.width() - cancelW, 0, cancelW, b.height()));
  field_->setFrame(Rect(8, 8, std::max(0.0, b.width() - 16 - cancelW), std::max(0.0, b.height() - 16)));
}

bool SearchBar::becomeFirstResponder() {
  ensureField();
  return field_->becomeFirstResponder();
}

// A bar whose field was never built has nothing to resign, so it answers true without building
// one.
bool SearchBar::resignFirstResponder() { return field_ ? field_->resignFirstResponder() : true; }

bool SearchBar::textFieldShouldBeginEditing(TextField&) {
  auto d = delegate_.lock();
  return !d || d->searchBarShouldBeginEditing(*this);
}
void SearchBar::textFieldDidBeginEditing(TextField&) {
  if (auto d = delegate_.lock()) d->searchBarTextDidBeginEditing(*this);
}
void SearchBar::textFieldDidEndEditing(TextField&) {
  if (auto d = delegate_.lock()) d->searchBarTextDidEndEditing(*this);
}
bool SearchBar::textFieldShouldReturn(TextField&) {
  if (auto d = delegate_.lock()) d->searchBarSearchButtonClicked(*this);
  return true;
}

}  // namespace ui
