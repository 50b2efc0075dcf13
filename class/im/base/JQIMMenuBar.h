#pragma once
// A service account's menu bar, shown by the chat input bar in place of its text row: a
// keyboard button at the left ("JQIMSwitchTooBarEvent": back to the text row), then one
// button per top-level menu item sharing the rest of the width, one-pixel separators
// between. A "link" item raises "JQIMSubMenuClickEvent" with the item, a "click" item
// "JQIMMenuBarOnclickEvent" with its key; a "click" item with sub-items opens their pop-up
// (JQIMPopView) over the chat view, the bar's superview's superview, just below the bar's
// superview, and a second tap on it, a tap on another button or a tap beside the box closes
// it; an item of any other type only highlights. Titles are grey system 15 (light grey
// while pressed), shrunk to fit. The buttons are rebuilt from the list at the next layout
// pass after setItemList. Main thread.
//
//   auto menu = std::make_shared<JQIMMenuBar>(cg::Rect(0, 0, width, 50));
//   menu->setItemList(items);          // from the service account's menu request
//   inputBar->addSubview(menu);        // the input bar lies in the chat view
//   menu->hidePopView();               // before the input bar swaps the rows
#include <memory>
#include <string>
#include <vector>

#include "JQIMPopView.h"
#include "JQIMScreenRecords.h"
#include "ui/Controls.h"
#include "ui/View.h"

class JQIMMenuBar : public ui::View {
 public:
  using Items = std::vector<std::shared_ptr<JQIMMenuBarItem>>;
  static constexpr double kSwitchWidth = 50;
  explicit JQIMMenuBar(const cg::Rect& frame);
  std::string className() const override { return "JQIMMenuBar"; }

  const Items& itemList() const { return itemList_; }
  void setItemList(const Items& items);
  // The keyboard button, made on first use.
  const std::shared_ptr<ui::Button>& switchBar();
  // The item buttons of the last build, in list order.
  const std::vector<std::shared_ptr<ui::Button>>& itemButtons() const { return buttons_; }
  // The pop-up made for the last opened sub-menu (it may have closed since).
  const std::shared_ptr<JQIMPopView>& popView() const { return popView_; }
  std::shared_ptr<ui::Button> selectedBtn() const { return selectedBtn_.lock(); }

  void doAction(ui::Button& button);
  // Deselects the selected button and closes its pop-up.
  void hidePopView();
  void layoutSubviews() override;

 private:
  void build();
  // 40 points for each sub-item of the button's item (0 for none).
  double popHeightFor(const ui::Button* button) const;
  Items itemList_;
  bool needsBuild_ = false;
  std::shared_ptr<ui::Button> switchBar_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::vector<std::shared_ptr<ui::View>> lines_;
  std::shared_ptr<JQIMPopView> popView_;
  std::weak_ptr<ui::Button> selectedBtn_;
};
