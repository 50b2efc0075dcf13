/*
 * Builds a row of buttons from a menu list and turns taps on them into router events or a pop-up.
 * setItemList only stores and marks the list; build() makes the views at the next layout, and each
 * button's tag is the index by which doAction finds its item. The selected button, held weakly,
 * decides what a further tap does, so doAction and hidePopView keep its selected flag and the
 * pop-up in step.
 */
#include "JQIMMenuBar.h"

#include "JQIMSourceHelper.h"
#include "kvxRouterEvent.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

namespace {
double menuBarPixel() {
  const double s = ui::Screen::mainScreen().scale();
  // At scale 2 this gives 0.5 points; a scale of zero or less falls back to a whole point instead
  // of dividing by it.
  return s > 0 ? 1 / s : 1;
}
}  // namespace

JQIMMenuBar::JQIMMenuBar(const cg::Rect& frame) : ui::View(frame) {}

const std::shared_ptr<ui::Button>& JQIMMenuBar::switchBar() {
  if (!switchBar_) {
    switchBar_ = std::make_shared<ui::Button>();
    switchBar_->setImage(JQIMSourceHelper::getImage("im_but_keyboardUp"), ui::ControlStateNormal);
    switchBar_->addTarget(
        this, [this](ui::Control&, const ui::Event*) { kvxRaiseRouterEvent(*this, "JQIMSwitchTooBarEvent"); },
        ui::ControlEventTouchUpInside);
  }
  return switchBar_;
}

void JQIMMenuBar::setItemList(const Items& items) {
  itemList_ = items;
  needsBuild_ = true;
  setNeedsLayout();
  setNeedsDisplay();
}

void JQIMMenuBar::layoutSubviews() {
  // A layout pass without a new list skips the rebuild, so the buttons keep their selected state.
  if (needsBuild_) build();
}

void JQIMMenuBar::build() {
  needsBuild_ = false;
  for (auto& b : buttons_) b->removeFromSuperview();
  for (auto& l : lines_) l->removeFromSuperview();
  buttons_.clear();
  lines_.clear();
  const double w = bounds().width(), h = bounds().height(), px = menuBarPixel();
  switchBar()->setFrame(cg::Rect(0, 0, kSwitchWidth, h));
  // The keyboard button outlives each rebuild, unlike the item buttons, so it is added only while
  // it has no superview.
  if (!switchBar_->superviewPtr()) addSubview(switchBar_);
  auto first = std::make_shared<ui::View>(cg::Rect(kSwitchWidth, 0, px, h));
  first->setBackgroundColor(cg::Color::lightGray());
  addSubview(first);
  lines_.push_back(first);
  if (itemList_.empty()) return;
  const double n = static_cast<double>(itemList_.size());
  // There are n separators for n buttons, counting the one after the keyboard button. With w 375,
  // px 0.5 and four items: (375 - 50 - 2) / 4 = 80.75, and the last button ends exactly at 375.
  const double bw = (w - kSwitchWidth - n * px) / n;
  double x = kSwitchWidth + px;
  for (size_t i = 0; i < itemList_.size(); ++i) {
    const auto& item = itemList_[i];
    auto b = std::make_shared<ui::Button>(cg::Rect(x, 0, bw, h));
    b->setTitle(item->menu_name, ui::ControlStateNormal);
    b->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
    b->setTitleColor(cg::Color::lightGray(), ui::ControlStateHighlighted);
    if (item->type == "click" && !item->subMenus.empty())
      b->setImage(JQIMSourceHelper::getImage("im_Mode_textmenuicon"), ui::ControlStateNormal);
    b->titleLabel()->setFont(cg::Font::systemFont(15));
    b->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    b->titleLabel()->setMinimumScaleFactor(0.5);
    b->setTag(static_cast<int64_t>(i));
    // The button owns this closure, so it captures a plain pointer; a shared one would keep the
    // button alive through itself.
    ui::Button* raw = b.get();
    b->addTarget(this, [this, raw](ui::Control&, const ui::Event*) { doAction(*raw); }, ui::ControlEventTouchUpInside);
    addSubview(b);
    buttons_.push_back(b);
    x += bw;
    if (i + 1 < itemList_.size()) {
      auto line = std::make_shared<ui::View>(cg::Rect(x, 0, px, h));
      line->setBackgroundColor(cg::Color::lightGray());
      addSubview(line);
      lines_.push_back(line);
      x += px;
    }
  }
}

double JQIMMenuBar::popHeightFor(const ui::Button* button) const {
  if (!button || button->tag() < 0 || button->tag() >= static_cast<int64_t>(itemList_.size())) return 0;
  return JQIMPopView::kRowHeight * static_cast<double>(itemList_[static_cast<size_t>(button->tag())]->subMenus.size());
}

void JQIMMenuBar::doAction(ui::Button& button) {
  // Holds the bar until the end, since an event's receiver may drop it.
  auto keep = shared_from_this();
  auto previous = selectedBtn_.lock();
  // Closing comes before the selection changes, because the slide needs the height of the button
  // that opened the pop-up.
  if (popView_ && popView_->superviewPtr()) popView_->hideSubMenuWithAnimationHeight(popHeightFor(previous.get()));
  if (previous.get() == &button) {
    button.setSelected(!button.isSelected());
  } else {
    if (previous) previous->setSelected(false);
    button.setSelected(true);
  }
  std::shared_ptr<ui::Button> tapped;
  for (auto& b : buttons_)
    if (b.get() == &button) tapped = b;
  selectedBtn_ = tapped;
  if (button.tag() < 0 || button.tag() >= static_cast<int64_t>(itemList_.size())) return;
  const auto item = itemList_[static_cast<size_t>(button.tag())];
  if (item->type == "click" && !item->subMenus.empty()) {
    ui::View* parent = superviewPtr();
    ui::View* chat = parent ? parent->superviewPtr() : nullptr;
    // A second tap has just deselected the button, so it ends here with the old pop-up closing and
    // no new one made.
    if (!button.isSelected() || !chat) return;
    popView_ = std::make_shared<JQIMPopView>(chat->bounds());
    // Weak, because the bar owns the pop-up, which holds the recognizer and this closure.
    std::weak_ptr<JQIMMenuBar> weak = std::static_pointer_cast<JQIMMenuBar>(shared_from_this());
    popView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto self = weak.lock()) self->hidePopView();
    }));
    chat->insertSubviewBelow(popView_, parent);
    popView_->showSubMenuViewWithSelectedButtonFrame(button.convertRectToView(button.bounds(), chat), item->subMenus);
    popView_->setMenuButton(tapped);
    return;
  }
  if (item->type == "link") {
    kvxRaiseRouterEvent(*this, "JQIMSubMenuClickEvent", ns::Value(item));
  } else if (item->type == "click") {
    kvxRaiseRouterEvent(*this, "JQIMMenuBarOnclickEvent", ns::Value(item->key));
  }
}

void JQIMMenuBar::hidePopView() {
  // selectedBtn_ stays set here; the next tap on that button toggles it back to selected and opens
  // the pop-up again.
  auto selected = selectedBtn_.lock();
  if (selected) selected->setSelected(false);
  if (selected && !itemList_.empty() && popView_ && popView_->superviewPtr())
    popView_->hideSubMenuWithAnimationHeight(popHeightFor(selected.get()));
}
