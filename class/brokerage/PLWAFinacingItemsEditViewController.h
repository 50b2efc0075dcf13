#pragma once
// "我要定制": the editor of the home page's customisable function grid, pushed by the grid's
// "定制" item. Two grids of four columns: the chosen items ("我的定制  最多可添加9个") and the
// catalogue's others ("更多服务"). In normal mode a tap opens the item; in edit mode a tap
// moves it to the other grid and a long press on a chosen item drags it to another slot
// (the buttons between slide along in 0.5 seconds; below the grid's bottom edge it goes
// back to its slot). The title-bar button ("定制", selected "完成") switches the mode and
// saves the chosen list on every press; a long press enters edit mode without saving. Back
// with a chosen list other than the one last saved asks first ("保存" saves and leaves,
// "不保存" leaves the file as it was); back without changes just leaves.
//
// Promises: main queue only; the lists and rules are the view model's
// (PLWAFinacingItemEditModel.h); each cell is made once and serves only its own section.
//
//   nav->pushViewController(std::make_shared<PLWAFinacingItemsEditViewController>(), true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PLWABaseViewController.h"
#include "PLWAButton.h"
#include "PLWAFinacingItemEditModel.h"
#include "PLWALabel.h"
#include "ui/Alert.h"
#include "ui/Gesture.h"
#include "ui/TableView.h"

class PLWAMyItemCell;

class PLWAMyItemCellDelegate {
 public:
  virtual ~PLWAMyItemCellDelegate() = default;
  virtual void itemBeginLongPress(PLWAMyItemCell& /*cell*/) {}
  virtual void itemDidTapWithBtn(PLWAButton& /*button*/) {}
};

// The chosen items' grid; it reorders the very list it is given.
class PLWAMyItemCell : public ui::TableViewCell {
 public:
  using ItemList = std::vector<PLWAConfigItemDetailPtr>;
  explicit PLWAMyItemCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = "PLWAMyItemCell");
  std::string className() const override { return "PLWAMyItemCell"; }

  // Keeps the list (shared with its owner) and rebuilds the grid.
  void setItems(std::shared_ptr<ItemList> items);
  void createMyView();
  void changeItemStateIsPress(bool isPress);
  virtual bool isAbleAdd() const { return false; }

  // Gesture handling.
  void itemLongPress(ui::GestureRecognizer& press);
  void itemTap(ui::GestureRecognizer& tap);
  void calculateTheMoveLocation(cg::Point point);

  const std::shared_ptr<ItemList>& items() const { return items_; }
  const std::vector<std::shared_ptr<PLWAButton>>& buttonArray() const { return buttonArray_; }
  const std::vector<std::string>& buttonCenterArray() const { return buttonCenterArray_; }
  std::shared_ptr<PLWAMyItemCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PLWAMyItemCellDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<PLWAButton>& moveItem() const { return moveItem_; }
  int64_t selectedItemIndex() const { return selectedItemIndex_; }
  const std::shared_ptr<PLWALabel>& titleLabel() const { return titleLabel_; }
  // Removes the button from buttonArray (the view stays until the next rebuild).
  void removeButton(const PLWAButton& button);

 protected:
  // Builds the title label; the more cell puts its own in its place.
  virtual void createTitleLabel();
  std::shared_ptr<PLWALabel> titleLabel_;

 private:
  cg::Point slotCenter(size_t slot) const;
  std::shared_ptr<PLWAButton> buttonAt(cg::Point point) const;
  std::shared_ptr<ItemList> items_;
  std::vector<std::shared_ptr<PLWAButton>> buttonArray_;
  std::vector<std::string> buttonCenterArray_;
  std::weak_ptr<PLWAMyItemCellDelegate> delegate_;
  std::shared_ptr<ui::LongPressGestureRecognizer> longPressRecognizer_;
  std::shared_ptr<ui::TapGestureRecognizer> tapRecognizer_;
  std::shared_ptr<PLWAButton> moveItem_;
  int64_t selectedItemIndex_ = -1;
};

// The catalogue's other items: addable marks, no dragging.
class PLWAMoreItemCell : public PLWAMyItemCell {
 public:
  explicit PLWAMoreItemCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            std::string reuseIdentifier = "PLWAMoreItemCell");
  std::string className() const override { return "PLWAMoreItemCell"; }
  bool isAbleAdd() const override { return true; }

 protected:
  void createTitleLabel() override;
};

class PLWAFinacingItemsEditViewController : public PLWABaseViewController,
                                            public ui::TableViewDataSource,
                                            public ui::TableViewDelegate,
                                            public PLWAMyItemCellDelegate {
 public:
  // The bottom bar is hidden while it is shown.
  PLWAFinacingItemsEditViewController() { hidesBottomBarWhenPushed = true; }
  std::string className() const override { return "PLWAFinacingItemsEditViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 1; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView& table, int64_t section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t) override { return 0.001; }

  void itemBeginLongPress(PLWAMyItemCell& cell) override;
  void itemDidTapWithBtn(PLWAButton& button) override;
  void clickedHeaderWithButton(ui::Button& button) override;
  // Applies a mode to both cells.
  void editItem(bool isEditing);

  bool isEditing() const { return isEditing_; }
  // The chosen list differs from the one last saved (or read when the screen opened).
  bool hasUnsavedChanges() const;
  const std::shared_ptr<ui::TableView>& myTableView() const { return myTableView_; }
  const std::shared_ptr<PLWAFinacingItemEditViewModel>& viewModel() const { return viewModel_; }
  const std::shared_ptr<PLWAMyItemCell>& myItemcell() const { return myItemcell_; }
  const std::shared_ptr<PLWAMoreItemCell>& moreItemcell() const { return moreItemcell_; }

 private:
  void setModeButton(bool selected);
  void saveItems();
  std::vector<int64_t> chosenIds() const;
  bool isEditing_ = false;
  std::vector<int64_t> savedIds_;
  std::shared_ptr<ui::AlertView> leaveAlert_;
  std::shared_ptr<ui::AlertViewDelegate> leaveDelegate_;
  std::shared_ptr<ui::TableView> myTableView_;
  std::shared_ptr<PLWAFinacingItemEditViewModel> viewModel_;
  std::shared_ptr<PLWAMyItemCell> myItemcell_;
  std::shared_ptr<PLWAMoreItemCell> moreItemcell_;
};
