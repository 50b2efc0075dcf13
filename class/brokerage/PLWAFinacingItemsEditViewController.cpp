/*
 * Shows the chosen and the remaining items as two four-column button grids in table cells, and
 * turns taps, long presses and drags into changes of the view model's lists. The cells lay out the
 * buttons and recognise the touches, and report taps and starting presses to the controller
 * through their delegate. A drag reorders the model's own list, which the cell shares; a tap in
 * edit mode goes through the view model, whose edit block reloads the table and so rebuilds the
 * grids. The controller holds the edit flag and the ids last saved, and compares those with the
 * current ones before it lets the user go back.
 */
#include "PLWAFinacingItemsEditViewController.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "PLWAAppConfigManager.h"
#include "PLWAButtonSetting.h"
#include "PLWALayout.h"
#include "PLWATheme.h"
#include "PLWAUtils.h"
#include "graphics/Image.h"
#include "ui/Bars.h"
#include "ui/Window.h"

namespace {

const cg::Color kPLWAEditGrey = cg::Color::rgb255(240, 240, 240);

// Writes six decimals, for example "{48.750000, 83.500000}". slotCenter parses exactly this shape,
// so the two must change together.
std::string plwaPointText(cg::Point p) { return "{" + std::to_string(p.x) + ", " + std::to_string(p.y) + "}"; }

cg::Font plwaEditTitleFont() { return cg::Font::systemFont(PLWAScreenWidth() * 0.0373); }

}  // namespace

// --- the chosen items' grid ----------------------------------------------------------------

PLWAMyItemCell::PLWAMyItemCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  longPressRecognizer_ = std::make_shared<ui::LongPressGestureRecognizer>([this](ui::GestureRecognizer& g) {
    itemLongPress(g);
  });
  tapRecognizer_ = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& g) { itemTap(g); });
  contentView()->addGestureRecognizer(longPressRecognizer_);
  contentView()->addGestureRecognizer(tapRecognizer_);
  // While the base part is being constructed this runs the version of this class, also for a
  // PLWAMoreItemCell, which then replaces the label in its own constructor.
  createTitleLabel();
}

void PLWAMyItemCell::createTitleLabel() {
  titleLabel_ = PLWALabel::createPLWALabel(cg::Rect(15, PLWAScaledHeight(12, 15), 250, PLWAScaledHeight(17, 20)),
                                           plwaEditTitleFont(), cg::TextAlignment::Left, cg::Color::gray());
  auto text = PLWAUtils::attributeAbleBuyLabelWithString("我的定制  最多可添加9个", 6, 0, cg::Color::gray(),
                                                         cg::Color::red());
  cg::TextAttributes font;
  font.font = plwaEditTitleFont();
  text.addAttributes(font, 0, text.length());
  titleLabel_->setAttributedText(text);
  contentView()->addSubview(titleLabel_);
}

// The list is shared with the caller, not copied, and each call rebuilds the whole grid.
void PLWAMyItemCell::setItems(std::shared_ptr<ItemList> items) {
  items_ = std::move(items);
  createMyView();
}

// Gives the zero point for a slot that does not exist. An index of -1 cast to size_t becomes a
// huge number and is caught by the first check.
cg::Point PLWAMyItemCell::slotCenter(size_t slot) const {
  if (slot >= buttonCenterArray_.size()) return {};
  double x = 0, y = 0;
  if (std::sscanf(buttonCenterArray_[slot].c_str(), "{%lf, %lf}", &x, &y) != 2) return {};
  return cg::Point(x, y);
}

void PLWAMyItemCell::createMyView() {
  for (const auto& b : buttonArray_) b->removeFromSuperview();
  // Anything left of an earlier grid of another owner goes too.
  for (const auto& v : contentView()->subviews())
    if (std::dynamic_pointer_cast<PLWAButton>(v)) v->removeFromSuperview();
  buttonArray_.clear();
  buttonCenterArray_.clear();
  // A rebuild ends a drag in progress, since the held button has just been removed.
  moveItem_.reset();
  selectedItemIndex_ = -1;
  if (!items_ || items_->empty()) return;
  const double W = PLWAScreenWidth();
  // Side margin m, space s between columns and column width c fill the screen width: at 375 they
  // are about 10, 15 and 77.5. Index 5 then stands in column 5 % 4 = 1 and row 5 / 4 = 1.
  const double m = W * 0.026667, s = W * 0.04, c = (W - 2 * m - 3 * s) / 4;
  // These must agree with the view model's gridHeight, which sets the height of the table row;
  // otherwise the last buttons are cut off or space is left over.
  const double top = PLWAScaledHeight(38, 45), row = PLWAScaledHeight(65, 77), gap = PLWAScaledHeight(8, 10);
  const double side = W * 0.10133;
  for (size_t i = 0; i < items_->size(); ++i) {
    const auto& item = (*items_)[i];
    auto b = PLWAButton::buttonWithPLWAType(1, cg::Rect(0, 0, side, side), cg::Font::systemFont(W * 0.04));
    b->setImgTitleInterval(gap);
    b->setFrame(cg::Rect(m + static_cast<double>(i % 4) * (s + c), top + static_cast<double>(i / 4) * (row + gap), c, row));
    // A null item still gets a button, without picture or title, so that buttons, centres and
    // items keep the same indices. The reordering relies on that.
    if (item) {
      PLWAButtonSetting::setNormalImage(*b, cg::Image::named(item->defImg().stringValue()));
      PLWAButtonSetting::setNormalTitle(*b, item->title().stringValue());
      // The tag is the link back from a button to its item: taps are resolved by it.
      b->setTag(item->funcId().integerValue());
    }
    PLWAButtonSetting::setNormalTitleColor(*b, PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
    // The button is disabled below, so its disabled state needs the normal colour too, and its
    // picture must not be dimmed.
    b->setTitleColor(PLWAThemeColorOfType(PLWAColorTypeMainFontColor), ui::ControlStateDisabled);
    b->adjustsImageWhenDisabled = false;
    // Taps and presses reach the cell's recognisers, not the button.
    b->setEnabled(false);
    b->setIsAbleAdd(isAbleAdd());
    contentView()->addSubview(b);
    buttonArray_.push_back(b);
    // These centres describe the slots. They stay as they are while the buttons are reordered over
    // them.
    buttonCenterArray_.push_back(plwaPointText(b->center()));
  }
}

// Changes the look of the buttons present now. A rebuild makes new ones, so this has to be called
// again after setItems.
void PLWAMyItemCell::changeItemStateIsPress(bool isPress) {
  for (const auto& b : buttonArray_) {
    b->setBackgroundColor(isPress ? kPLWAEditGrey : cg::Color::white());
    b->setShowState(isPress);
  }
}

// The point is in content view coordinates, like the button frames. Between the buttons and
// outside the grid the answer is null.
std::shared_ptr<PLWAButton> PLWAMyItemCell::buttonAt(cg::Point point) const {
  for (const auto& b : buttonArray_)
    if (b->frame().contains(point)) return b;
  return nullptr;
}

// Does nothing when the button is no longer in the grid, as after a rebuild.
void PLWAMyItemCell::removeButton(const PLWAButton& button) {
  auto it = std::find_if(buttonArray_.begin(), buttonArray_.end(), [&](const auto& b) { return b.get() == &button; });
  if (it == buttonArray_.end()) return;
  // The centre goes first: erasing the button invalidates the iterator from which the index is
  // computed.
  buttonCenterArray_.erase(buttonCenterArray_.begin() + (it - buttonArray_.begin()));
  buttonArray_.erase(it);
}

void PLWAMyItemCell::itemTap(ui::GestureRecognizer& tap) {
  // Kept while the delegate runs: its change rebuilds the grid.
  auto button = buttonAt(tap.locationInView(contentView()));
  if (!button) return;
  if (auto d = delegate()) d->itemDidTapWithBtn(*button);
}

void PLWAMyItemCell::itemLongPress(ui::GestureRecognizer& press) {
  const cg::Point p = press.locationInView(contentView());
  // In the grid that offers items to add, a press enters edit mode and drags nothing. Reporting
  // just the start gives one call for each press.
  if (isAbleAdd()) {
    if (press.state() == ui::GestureState::Began)
      if (auto d = delegate()) d->itemBeginLongPress(*this);
    return;
  }
  // Runs for later states of the press too, so a finger that dropped its item below the cell can
  // pick up another by moving over it.
  if (!moveItem_) {
    auto b = buttonAt(p);
    if (!b) return;
    moveItem_ = b;
    selectedItemIndex_ = std::find(buttonArray_.begin(), buttonArray_.end(), b) - buttonArray_.begin();
  }
  switch (press.state()) {
    case ui::GestureState::Began:
      // The delegate must not rebuild the grid here: that would empty moveItem_, which the next
      // line uses.
      if (auto d = delegate()) d->itemBeginLongPress(*this);
      contentView()->bringSubviewToFront(moveItem_.get());
      break;
    case ui::GestureState::Changed:
      // Past the lower edge the item returns to its current slot and is let go. The
      // calculateTheMoveLocation call that follows then returns at its first check.
      if (p.y >= contentView()->bounds().size.height) {
        moveItem_->setCenter(slotCenter(static_cast<size_t>(selectedItemIndex_)));
        moveItem_.reset();
      }
      calculateTheMoveLocation(p);
      break;
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled:
      // selectedItemIndex_ has followed the reordering, so the button lands on the last slot it
      // took, not on the one where the drag began.
      if (moveItem_) moveItem_->setCenter(slotCenter(static_cast<size_t>(selectedItemIndex_)));
      moveItem_.reset();
      break;
    default:
      break;
  }
}

void PLWAMyItemCell::calculateTheMoveLocation(cg::Point point) {
  if (!moveItem_ || !items_) return;
  moveItem_->setCenter(point);
  const int64_t j = selectedItemIndex_;
  int64_t k = -1;
  for (size_t i = 0; i < buttonArray_.size(); ++i) {
    // The dragged button is centred under the finger, so without this skip it could be found as
    // its own target.
    if (static_cast<int64_t>(i) == j) continue;
    if (buttonArray_[i]->frame().contains(point)) {
      k = static_cast<int64_t>(i);
      break;
    }
  }
  if (k < 0 || j < 0 || static_cast<size_t>(j) >= buttonArray_.size()) return;
  // Moves the buttons between the two places by one slot towards the gap. With j = 0 and k = 3,
  // buttons 1, 2 and 3 go to slots 0, 1 and 2; with j = 3 and k = 1, buttons 1 and 2 go to slots 2
  // and 3. This uses the old indices and so must come before the array is changed. The dragged
  // button stays with the finger.
  ui::View::animate(0.5, 0, ui::AnimationOptionCurveLinear, [&] {
    if (k < j) {
      for (int64_t i = k; i < j; ++i) buttonArray_[static_cast<size_t>(i)]->setCenter(slotCenter(static_cast<size_t>(i + 1)));
    } else {
      for (int64_t i = j + 1; i <= k; ++i)
        buttonArray_[static_cast<size_t>(i)]->setCenter(slotCenter(static_cast<size_t>(i - 1)));
    }
  });
  auto moving = buttonArray_[static_cast<size_t>(j)];
  // Erasing first and then inserting at k puts the button at index k in both directions: 1, 2, 3,
  // 4, 5 with j = 0 and k = 3 becomes 2, 3, 4, 5 and then 2, 3, 4, 1, 5.
  buttonArray_.erase(buttonArray_.begin() + j);
  buttonArray_.insert(buttonArray_.begin() + k, moving);
  // The same move is made in the model's list. The edit block is not run, so no table reload
  // interrupts the drag.
  if (static_cast<size_t>(j) < items_->size() && static_cast<size_t>(k) < items_->size()) {
    auto item = (*items_)[static_cast<size_t>(j)];
    items_->erase(items_->begin() + j);
    items_->insert(items_->begin() + k, item);
  }
  selectedItemIndex_ = k;
}

// --- the more items' grid ------------------------------------------------------------------

PLWAMoreItemCell::PLWAMoreItemCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : PLWAMyItemCell(style, std::move(reuseIdentifier)) {
  createTitleLabel();
}

void PLWAMoreItemCell::createTitleLabel() {
  // The base constructor has already added the title of the chosen grid; without this both would
  // be drawn over each other.
  if (titleLabel_) titleLabel_->removeFromSuperview();
  titleLabel_ = PLWALabel::createPLWALabel(cg::Rect(15, PLWAScaledHeight(12, 15), 250, PLWAScaledHeight(17, 20)),
                                           plwaEditTitleFont(), cg::TextAlignment::Left, cg::Color::gray());
  titleLabel_->setText("更多服务");
  contentView()->addSubview(titleLabel_);
}

// --- the screen ----------------------------------------------------------------------------

void PLWAFinacingItemsEditViewController::viewDidLoad() {
  PLWABaseViewController::viewDidLoad();
  setTitlename("我要定制");
  auto self = std::static_pointer_cast<PLWAFinacingItemsEditViewController>(shared_from_this());
  std::weak_ptr<PLWAFinacingItemsEditViewController> weak = self;
  viewModel_ = std::make_shared<PLWAFinacingItemEditViewModel>();
  // Taken straight after loading, as the state that a later back is compared with.
  savedIds_ = chosenIds();
  // The controller owns the view model, which owns this block, so a strong reference here would
  // keep all of them alive for good.
  viewModel_->setEditBlock([weak] {
    if (auto s = weak.lock(); s && s->myTableView_) s->myTableView_->reloadData();
  });

  myTableView_ = std::make_shared<ui::TableView>(contentView()->bounds());
  myTableView_->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeBgColor));
  myTableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  myTableView_->setTableFooterView(std::make_shared<ui::View>());
  myTableView_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
  myTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
  contentView()->addSubview(myTableView_);

  const double W = PLWAScreenWidth();
  if (auto right = navBarView()->rightButton()) {
    cg::Rect f = right->frame();
    f.origin.x -= 0.02667 * W;
    right->setFrame(f);
    // The picture is taken off so that the titles show. Selected means edit mode, so setModeButton
    // switches between the two texts.
    right->setImage(nullptr, ui::ControlStateNormal);
    right->setTitle("定制", ui::ControlStateNormal);
    right->setTitle("完成", ui::ControlStateSelected);
    right->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    right->titleLabel()->setFont(cg::Font::systemFont(W * 0.042667));
  }
}

void PLWAFinacingItemsEditViewController::viewWillAppear(bool animated) {
  PLWABaseViewController::viewWillAppear(animated);
  if (auto* tab = tabBarController()) tab->tabBar()->setHidden(true);
}

// Also runs when an opened item's screen covers this one; viewWillAppear hides the bar again on
// return.
void PLWAFinacingItemsEditViewController::viewWillDisappear(bool animated) {
  PLWABaseViewController::viewWillDisappear(animated);
  if (auto* tab = tabBarController()) tab->tabBar()->setHidden(false);
}

ui::TableViewCellPtr PLWAFinacingItemsEditViewController::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  auto self = std::static_pointer_cast<PLWAMyItemCellDelegate>(
      std::static_pointer_cast<PLWAFinacingItemsEditViewController>(shared_from_this()));
  const auto& model = viewModel_->itemModel();
  std::shared_ptr<PLWAMyItemCell> cell;
  if (ip.section == 0) {
    // The two cells are kept as members and reused, because the mode switch and the tap handling
    // need to reach them outside the table's calls.
    if (!myItemcell_) myItemcell_ = std::make_shared<PLWAMyItemCell>();
    // This pointer refers to the list but shares ownership of the model, so the cell edits the
    // real list and the list cannot disappear under it.
    myItemcell_->setItems(std::shared_ptr<PLWAMyItemCell::ItemList>(model, &model->myItems()));
    cell = myItemcell_;
  } else {
    if (!moreItemcell_) moreItemcell_ = std::make_shared<PLWAMoreItemCell>();
    moreItemcell_->setItems(std::shared_ptr<PLWAMyItemCell::ItemList>(model, &model->moreItems()));
    cell = moreItemcell_;
  }
  cell->setDelegate(self);
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  // Must follow setItems: the buttons it made do not have the edit look yet.
  cell->changeItemStateIsPress(isEditing_);
  return cell;
}

std::optional<double> PLWAFinacingItemsEditViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  viewModel_->getCellHeight();
  return ip.section == 0 ? viewModel_->myItemHeight() : viewModel_->moreItemHeight();
}

std::optional<double> PLWAFinacingItemsEditViewController::heightForHeaderInSection(ui::TableView&, int64_t section) {
  return section == 0 ? 0.001 : PLWAScaledHeight(12, 15);
}

void PLWAFinacingItemsEditViewController::setModeButton(bool selected) {
  if (auto right = navBarView()->rightButton()) right->setSelected(selected);
}

void PLWAFinacingItemsEditViewController::editItem(bool isEditing) {
  // A cell exists only once the table has asked for its row, hence the checks.
  if (myItemcell_) myItemcell_->changeItemStateIsPress(isEditing);
  if (moreItemcell_) moreItemcell_->changeItemStateIsPress(isEditing);
}

// Sets the mode instead of toggling it, so a press while already editing keeps it on. Nothing is
// saved here.
void PLWAFinacingItemsEditViewController::itemBeginLongPress(PLWAMyItemCell&) {
  isEditing_ = true;
  editItem(true);
  setModeButton(true);
}

void PLWAFinacingItemsEditViewController::itemDidTapWithBtn(PLWAButton& button) {
  if (isEditing_) {
    // The owner is looked up before the update, since the update's reload replaces the buttons and
    // the tapped one could no longer be found in either grid.
    std::shared_ptr<PLWAMyItemCell> owner;
    for (const auto& cell : {myItemcell_, std::static_pointer_cast<PLWAMyItemCell>(moreItemcell_)})
      if (cell && std::any_of(cell->buttonArray().begin(), cell->buttonArray().end(),
                              [&](const auto& b) { return b.get() == &button; }))
        owner = cell;
    if (viewModel_->updateItemsWithItem(button) && owner) owner->removeButton(button);
    return;
  }
  // Looks through the whole catalogue, so this works for both grids. The first item with the
  // number is opened; a chosen item that the catalogue no longer lists opens nothing.
  for (const auto& item : viewModel_->getAllItems()) {
    if (!item || item->funcId().integerValue() != button.tag()) continue;
    PLWAAppConfigManager::goToLinkTypeWithConfigItem(item);
    return;
  }
}

// Keeps the grid order and counts a null item as 0.
std::vector<int64_t> PLWAFinacingItemsEditViewController::chosenIds() const {
  std::vector<int64_t> ids;
  if (!viewModel_) return ids;
  for (const auto& item : viewModel_->getMyItems()) ids.push_back(item ? item->funcId().integerValue() : 0);
  return ids;
}

// Order counts: 2, 1, 3 differs from a saved 1, 2, 3, while a change undone by hand compares equal
// and raises no question.
bool PLWAFinacingItemsEditViewController::hasUnsavedChanges() const { return chosenIds() != savedIds_; }

void PLWAFinacingItemsEditViewController::saveItems() {
  // When the write fails the old ids stay, so a later back still asks.
  if (viewModel_->cacheSubItems()) savedIds_ = chosenIds();
}

namespace {

// The question of a back with changes not saved: button 1 saves, 0 leaves without.
class PLWALeaveEditDelegate : public ui::AlertViewDelegate {
 public:
  explicit PLWALeaveEditDelegate(std::function<void(int64_t)> done) : done_(std::move(done)) {}
  void clickedButtonAtIndex(ui::AlertView&, int64_t index) override {
    // Emptied before the call, so a second click does nothing. The local copy keeps the callback
    // alive while it drops the alert.
    if (auto done = std::exchange(done_, nullptr)) done(index);
  }

 private:
  std::function<void(int64_t)> done_;
};

}  // namespace

void PLWAFinacingItemsEditViewController::clickedHeaderWithButton(ui::Button& button) {
  if (&button == navBarView()->leftButton().get() && hasUnsavedChanges()) {
    // A second press of back while the question is open is ignored.
    if (leaveAlert_ && leaveAlert_->isVisible()) return;
    std::weak_ptr<PLWAFinacingItemsEditViewController> weak =
        std::static_pointer_cast<PLWAFinacingItemsEditViewController>(shared_from_this());
    auto delegate = std::make_shared<PLWALeaveEditDelegate>([weak](int64_t index) {
      auto self = weak.lock();
      if (!self) return;
      // Saving comes before the pop. Either answer then leaves the screen.
      if (index == 1) self->saveItems();
      self->leaveAlert_.reset();
      if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
    });
    leaveAlert_ = std::make_shared<ui::AlertView>("温馨提示", "定制的功能尚未保存，是否保存？", delegate,
                                                  std::string("不保存"), std::vector<std::string>{"保存"});
    leaveDelegate_ = delegate;
    leaveAlert_->show();
    return;
  }
  // Other buttons, and back when there is nothing to save, get the base behaviour.
  if (&button != navBarView()->rightButton().get()) {
    PLWABaseViewController::clickedHeaderWithButton(button);
    return;
  }
  // After a long press has started edit mode, this press ends it. The list is saved on entering as
  // well as on leaving the mode.
  isEditing_ = !isEditing_;
  setModeButton(isEditing_);
  editItem(isEditing_);
  saveItems();
}
