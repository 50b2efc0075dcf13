/*
 * Adjusts the parts that the platform's search bar builds for itself, finding them by type among
 * its sub-views. The field can be restyled, and after each loss of the keyboard the buttons are
 * set up again so that a tap reaches doAction and through it the delegate.
 */
#include "JQIMSearchBar.h"

#include <vector>

#include "JQViewTheme.h"
#include "ui/Controls.h"
#include "ui/TextInput.h"

namespace {
// True tells the caller that the view itself takes text, so its sub-views need no look.
bool jqimSetReturnKey(ui::View& v, ui::ReturnKeyType type) {
  if (auto* f = dynamic_cast<ui::TextField*>(&v)) {
    f->returnKeyType = type;
    return true;
  }
  return dynamic_cast<ui::TextView*>(&v) != nullptr;
}
}  // namespace

JQIMSearchBar::JQIMSearchBar(const cg::Rect& frame) : ui::SearchBar(frame) {}

void JQIMSearchBar::setTextFieldBackgroudColor(const cg::Color& color) {
  setBarBackgroundColor(std::nullopt);
  ui::TextField* field = textField();
  field->borderStyle = ui::TextBorderStyle::None;
  cg::Rect b = bounds();
  // Worked out from the bounds at the time of the call, so size the bar first: 320 by 44 gives a
  // field of 304 by 28.
  field->setFrame(cg::Rect(8, 8, b.width() - 16, b.height() - 16));
  field->layer()->setCornerRadius(6);
  field->setClipsToBounds(true);
  field->setBackgroundColor(color);
}

void JQIMSearchBar::setCancelReturnKeyType(ui::ReturnKeyType type) {
  textField();  // the bar makes its parts on first use
  for (const auto& v : subviews()) {
    if (jqimSetReturnKey(*v, type)) continue;
    for (const auto& inner : v->subviews()) jqimSetReturnKey(*inner, type);
  }
}

void JQIMSearchBar::followSkin() {
  addCssClass(std::static_pointer_cast<ui::View>(shared_from_this()), ".IMSearchBground");
  if (auto* field = textField())
    addCssClass(std::static_pointer_cast<ui::View>(field->shared_from_this()), ".IMSearchField");
}

bool JQIMSearchBar::resignFirstResponder() {
  // The platform's part runs first, since it would undo the button's state set below.
  bool done = ui::SearchBar::resignFirstResponder();
  const auto& direct = subviews();
  // A single sub-view is taken as a container and its children are searched instead. The list is a
  // copy, so changes to the buttons can't disturb the loop.
  std::vector<ui::ViewPtr> parts = direct.size() == 1 ? direct.front()->subviews() : direct;
  for (const auto& v : parts) {
    auto* button = dynamic_cast<ui::Button*>(v.get());
    if (!button) continue;
    button->setTitle(std::string("取消"), ui::ControlStateNormal);
    button->setEnabled(true);
    // One action, however often the keyboard went: this replaces the bar's own.
    button->removeTarget(this, ui::ControlEventTouchUpInside);
    button->addTarget(this, [this](ui::Control&, const ui::Event*) { doAction(); }, ui::ControlEventTouchUpInside);
  }
  return done;
}

void JQIMSearchBar::doAction() {
  if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
}
