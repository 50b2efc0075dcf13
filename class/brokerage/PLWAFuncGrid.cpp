/*
 * Builds the icon buttons of both grids with the same two helpers and carries a tap back to its
 * item through the button's tag. The tag holds the item's function number, so each selectItem
 * searches the current list by number and never by position. The cell gets its buttons from
 * PLWAViewButtonsWithTags, which may hand back ones already shown; the item view makes its own.
 */
#include "PLWAFuncGrid.h"

#include <cmath>

#include "PLWAButton.h"
#include "PLWAButtonSetting.h"
#include "PLWALayout.h"
#include "PLWATheme.h"
#include "PLWAViewMethods.h"

namespace {

// The function number's integer value, whether the document gave text or a number.
int64_t plwaGridFuncId(const ns::Value& v) { return v.integerValue(); }

// The side given here stays the icon's size after the caller widens the frame to a whole grid
// place.
std::shared_ptr<PLWAButton> plwaGridButton(double side, const cg::Font& font, double gap, int64_t funcId) {
  auto b = PLWAButton::buttonWithPLWAType(1, cg::Rect(0, 0, side, side), font);
  b->setImgTitleInterval(gap);
  b->setTag(funcId);
  return b;
}

void plwaDressGridButton(ui::Button& b, const std::string& image, const std::string& title) {
  PLWAButtonSetting::setNormalImage(b, cg::Image::named(image));
  PLWAButtonSetting::setNormalTitle(b, title);
  PLWAButtonSetting::setNormalTitleColor(b, PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
}

}  // namespace

void PLWAFinacingSubFlatCell::setItems(const std::vector<PLWAConfigItemDetailPtr>& items) {
  items_ = items;
  // places[k] is the index in items_ of the item behind tags[k]. A null item enters neither list
  // but still uses up its place: with null at index 1, places is {0, 2} and the second spot stays
  // empty.
  std::vector<size_t> places;
  std::vector<int64_t> tags;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]) continue;
    places.push_back(i);
    tags.push_back(plwaGridFuncId(items_[i]->funcId()));
  }
  const double W = PLWAScreenWidth();
  const double side = PLWAScaledHeight(32, 38), gap = PLWAScaledHeight(8, 10), h = PLWAScaledHeight(76, 90);
  // Font, gap and tap target are set only when a button is made; frame, image and title are set
  // again below for kept and new buttons alike.
  const auto buttons = PLWAViewButtonsWithTags(*contentView(), tags, [&]() -> std::shared_ptr<ui::Button> {
    auto b = plwaGridButton(side, cg::Font::systemFont(W * 0.04), gap, 0);
    b->addTarget(this, [this](ui::Control& sender, const ui::Event*) { selectItem(static_cast<ui::Button&>(sender)); },
                 ui::ControlEventTouchUpInside);
    return b;
  });
  for (size_t k = 0; k < places.size(); ++k) {
    const size_t i = places[k];
    const auto& item = items_[i];
    const auto& b = buttons[k];
    b->setFrame(cg::Rect(static_cast<double>(i % 5) * W / 5, static_cast<double>(i / 5) * h, W / 5, h));
    plwaDressGridButton(*b, item->defImg().stringValue(), item->title().stringValue());
  }
}

void PLWAFinacingSubFlatCell::selectItem(ui::Button& button) {
  const int64_t id = button.tag();
  // This searches the list as it is at the tap, which may be newer than the one shown at touch
  // down.
  for (const auto& item : items_) {
    if (!item || plwaGridFuncId(item->funcId()) != id) continue;
    if (selectedBlock_) selectedBlock_(item);
    return;
  }
}

void PLWAFuncItemView::layoutWithRowCount(int64_t rowCount, double itemWidth, double itemHeight, double imageW_H,
                                          double) {
  const double W = PLWAScreenWidth();
  const double gap = PLWAScaledHeight(12, 15);
  for (size_t i = 0; i < theItems_.size(); ++i) {
    const ns::Value& item = theItems_[i];
    auto b = plwaGridButton(imageW_H, cg::Font::systemFont(W * 0.032), gap, plwaGridFuncId(item["funcId"]));
    plwaDressGridButton(*b, item["defImg"].stringValue(), item["title"].stringValue());
    const auto n = static_cast<int64_t>(i);
    const double x = rowCount > 0 ? static_cast<double>(n % rowCount) * itemWidth : static_cast<double>(n) * itemWidth;
    const double y = rowCount > 0 ? static_cast<double>(n / rowCount) * itemHeight : 0;
    b->setFrame(cg::Rect(x, y, itemWidth, itemHeight));
    b->addTarget(this, [this](ui::Control& sender, const ui::Event*) { selectItem(static_cast<ui::Button&>(sender)); },
                 ui::ControlEventTouchUpInside);
    addSubview(b);
  }
}

void PLWAFuncItemView::selectItem(ui::Button& button) {
  const int64_t id = button.tag();
  for (const auto& item : theItems_) {
    if (!item.isDictionary() || plwaGridFuncId(item["funcId"]) != id) continue;
    if (selectedBlock_) selectedBlock_(item.dictionary());
    return;
  }
}
