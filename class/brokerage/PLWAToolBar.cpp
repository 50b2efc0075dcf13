/*
 * Builds a row of equal buttons from item dictionaries and keeps one of them selected. A tap goes
 * through selectItem to the virtual setSelectIndex, where the base class stores the index and the
 * derived bar then updates its look and reports. Replacing the items rebuilds the buttons and
 * marks a selection that is still valid, but reports nothing. Buttons and items are tied together
 * only by the tag, which is the item index plus one.
 */
#include "PLWAToolBar.h"

#include <algorithm>

#include "PLWAButtonSetting.h"
#include "PLWALayout.h"
#include "PLWATheme.h"
#include "PLWAUtils.h"
#include "PLWAViewMethods.h"

// --- base ---

PLWABaseToolBar::PLWABaseToolBar(const cg::Rect& frame) : ui::View(frame) {}

// Kept out of the constructor because shared_from_this needs an object that a shared_ptr already
// owns; makeBar calls this right after make_shared.
void PLWABaseToolBar::initBar(SelectedBlock block) {
  selectedBlock_ = std::move(block);
  selectIndex_ = -1;
  backgroundScrollView_ = std::make_shared<ui::ScrollView>(bounds());
  backgroundScrollView_->setBackgroundColor(cg::Color::clear());
  backgroundScrollView_->showsHorizontalScrollIndicator = false;
  backgroundScrollView_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(shared_from_this()));
  addSubview(backgroundScrollView_);
}

double PLWABaseToolBar::itemWidth() const {
  // The check avoids a division by zero; a bar 300 wide with three items gives 100 each.
  return toolItems_.empty() ? 0 : bounds().size.width / static_cast<double>(toolItems_.size());
}

std::shared_ptr<ui::Button> PLWABaseToolBar::addItemButton(size_t i) {
  const double s = itemWidth();
  auto b = std::make_shared<ui::Button>(cg::Rect(static_cast<double>(i) * s, 0, s, bounds().size.height));
  b->setTag(static_cast<int64_t>(i) + 1);
  // The cast to ui::Button holds because this handler is attached to buttons alone.
  b->addTarget(this, [this](ui::Control& sender, const ui::Event*) { selectItem(static_cast<ui::Button&>(sender)); },
               ui::ControlEventTouchUpInside);
  if (backgroundScrollView_) backgroundScrollView_->addSubview(b);
  return b;
}

std::vector<std::shared_ptr<ui::Button>> PLWABaseToolBar::buttons() const {
  std::vector<std::shared_ptr<ui::Button>> out;
  if (!backgroundScrollView_) return out;
  // The top bar's line lies on the same scroll view, so the cast picks out the buttons and the
  // sort puts them in item order.
  for (const auto& v : backgroundScrollView_->subviews())
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) out.push_back(b);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->tag() < b->tag(); });
  return out;
}

void PLWABaseToolBar::setToolItems(const ns::Array& items) {
  // Clears everything on the scroll view, the top bar's line included, which is why that bar makes
  // a new line each time.
  if (backgroundScrollView_) PLWAViewRemoveSubviews(*backgroundScrollView_);
  toolItems_ = items;
  // With item 3 selected and a new list of two the selection is dropped; an index that still fits
  // stays selected, whatever item it now names.
  if (selectIndex_ >= static_cast<int64_t>(toolItems_.size())) selectIndex_ = -1;
}

void PLWABaseToolBar::selectItem(ui::Button& button) { setSelectIndex(button.tag() - 1); }

void PLWABaseToolBar::setSelectIndex(int64_t index) {
  // Returning here ends only the base step; the derived bars go on to refresh and report.
  if (index < 0 || index >= static_cast<int64_t>(toolItems_.size()) || index == selectIndex_) return;
  selectIndex_ = index;
}

int64_t PLWABaseToolBar::itemFuncId() const {
  if (selectIndex_ < 0 || selectIndex_ >= static_cast<int64_t>(toolItems_.size())) return 0;
  return toolItems_[static_cast<size_t>(selectIndex_)]["funcid"].integerValue();
}

void PLWABaseToolBar::markSelectedButton() {
  // With no selection this compares against tag 0, which no button has, so all are unselected.
  for (const auto& b : buttons()) b->setSelected(b->tag() == selectIndex_ + 1);
}

void PLWABaseToolBar::report() {
  if (selectedBlock_) selectedBlock_(selectIndex_, itemFuncId());
}

// --- top ---

void PLWATopToolBar::setToolItems(const ns::Array& items) {
  PLWABaseToolBar::setToolItems(items);
  const double W = PLWAScreenWidth();
  for (size_t i = 0; i < toolItems_.size(); ++i) {
    auto b = addItemButton(i);
    b->titleLabel()->setFont(cg::Font::systemFont(W * 14 / 375));
    b->setTitleColor(itemNormalColor_, ui::ControlStateNormal);
    b->setTitleColor(itemSelectedColor_, ui::ControlStateSelected);
    b->setTitle(toolItems_[i]["title"].stringValue(), ui::ControlStateNormal);
  }
  const double h = backgroundScrollView_ ? backgroundScrollView_->bounds().size.height : bounds().size.height;
  // Starts at the left edge with the full item width; changeShowLineViewLocation later gives the
  // line its place and its text width.
  showLineView_ = std::make_shared<ui::View>(cg::Rect(0, h - 2, itemWidth(), 2));
  // The line in the selected title's colour.
  showLineView_->setBackgroundColor(itemSelectedColor_.value_or(PLWAThemeColorOfType(PLWAColorTypeToolBarSelectedColor)));
  if (backgroundScrollView_) backgroundScrollView_->addSubview(showLineView_);
  markSelectedButton();
}

void PLWATopToolBar::selectItem(ui::Button& button) { setSelectIndex(button.tag() - 1); }

void PLWATopToolBar::setSelectIndex(int64_t index) {
  PLWABaseToolBar::setSelectIndex(index);
  // Runs even if the base kept the old index. That is how a second tap on the same item is
  // reported again, and an index out of range likewise repeats the current selection.
  changeShowLineViewLocation();
}

void PLWATopToolBar::changeShowLineViewLocation() {
  if (selectIndex_ < 0 || selectIndex_ >= static_cast<int64_t>(toolItems_.size())) return;
  const double W = PLWAScreenWidth(), s = itemWidth();
  const std::string title = toolItems_[static_cast<size_t>(selectIndex_)]["title"].stringValue();
  // Measured in a larger bold font than the titles use, with a minimum width: on a screen 375
  // wide, size 20 against 14, and at least 35.
  const double width =
      std::max(PLWAUtils::getSizeWithString(title, cg::Font::boldSystemFont(W * 20 / 375)).width, W * 35 / 375);
  if (showLineView_) {
    const cg::Rect f = showLineView_->frame();
    ui::View::animate(0.3, [&] {
      // Centres the line in its item: with items 100 wide, a line of 40 and index 2, x is (100 -
      // 40) / 2 + 200 = 230.
      showLineView_->setFrame(cg::Rect((s - width) / 2 + s * static_cast<double>(selectIndex_), f.origin.y, width, 2));
    });
  }
  markSelectedButton();
  report();
}

// --- bottom ---

void PLWABottomToolBar::setToolItems(const ns::Array& items) {
  PLWABaseToolBar::setToolItems(items);
  for (size_t i = 0; i < toolItems_.size(); ++i) {
    auto b = addItemButton(i);
    const ns::Value& item = toolItems_[i];
    PLWAButtonSetting::setNormalImage(*b, cg::Image::named(item["normalImage"].stringValue()));
    PLWAButtonSetting::setSelectedImage(*b, cg::Image::named(item["selectedImage"].stringValue()));
    PLWAButtonSetting::setNormalTitleColor(*b, PLWAThemeColorOfType(PLWAColorTypeTabBarNormalColor));
    PLWAButtonSetting::setSelectedTitleColor(*b, PLWAThemeColorOfType(PLWAColorTypeTabBarSelectedColor));
    PLWAButtonSetting::setNormalTitle(*b, item["title"].stringValue());
  }
  // Shows a selection that survived the change of items, without calling the block or the
  // delegate.
  markSelectedButton();
}

void PLWABottomToolBar::selectItem(ui::Button& button) { setSelectIndex(button.tag() - 1); }

void PLWABottomToolBar::setSelectIndex(int64_t index) {
  PLWABaseToolBar::setSelectIndex(index);
  changeSelectedIndex();
}

void PLWABottomToolBar::changeSelectedIndex() {
  if (selectIndex_ < 0 || selectIndex_ >= static_cast<int64_t>(toolItems_.size())) return;
  markSelectedButton();
  report();
  // The index is read again after the block has run, so a block that changes the selection also
  // changes what the delegate is told.
  if (auto d = delegate(); d && d->respondsToDidSelectItemAtIndex()) d->didSelectItemAtIndex(selectIndex_, ns::Value());
}
