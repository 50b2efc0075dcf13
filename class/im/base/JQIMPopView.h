#pragma once
// The pop-up of a service account's menu button: a layer over the chat area holding a small
// bordered box of the button's sub-menu rows (40 points each) that slides up to just above
// the menu bar. A row tap closes the layer, deselects the menu button and raises
// "JQIMSubMenuClickEvent" with the row's item (type "link") or "JQIMMenuBarOnclickEvent"
// with its key (type "click") up the responder chain; a row of another type raises nothing.
// The menu bar makes it (JQIMMenuBar.h) and closes it on a tap beside the box. Main thread;
// the slides are 0.25-second animations on the dispatch clock.
//
//   auto pop = std::make_shared<JQIMPopView>(chatView->bounds());
//   chatView->insertSubviewBelow(pop, inputBar.get());
//   pop->showSubMenuViewWithSelectedButtonFrame(buttonFrameInChatView, item->subMenus);
//   pop->setMenuButton(button);
#include <memory>
#include <string>
#include <vector>

#include "JQIMScreenRecords.h"
#include "ui/Controls.h"
#include "ui/View.h"

class JQIMPopView : public ui::View {
 public:
  using Items = std::vector<std::shared_ptr<JQIMMenuBarItem>>;
  static constexpr double kRowHeight = 40;
  explicit JQIMPopView(const cg::Rect& frame);
  std::string className() const override { return "JQIMPopView"; }

  // The box 4 points in from the button's sides, its bottom 5 points above the layer's;
  // the layer slides from 40n - h to -h (h the button's height) and the rows are built.
  void showSubMenuViewWithSelectedButtonFrame(const cg::Rect& buttonFrame, const Items& subMenus);
  // One row per item in place of the earlier ones (nothing for an empty list).
  void setSubMenus(const Items& subMenus);
  const Items& subMenus() const { return subMenus_; }
  void setMenuButton(const std::shared_ptr<ui::Button>& button) { menuButton_ = button; }
  std::shared_ptr<ui::Button> menuButton() const { return menuButton_.lock(); }
  // Slides the layer's top to the distance, then takes it off its superview.
  void hideSubMenuWithAnimationHeight(double distance);
  void buttonClick(ui::Button& row);
  // Made on first use.
  const std::shared_ptr<ui::View>& subMenuView();

 private:
  Items subMenus_;
  std::weak_ptr<ui::Button> menuButton_;
  std::shared_ptr<ui::View> subMenuView_;
};
