#pragma once
// The root screen of the application: a tab bar controller whose tabs are navigation
// stacks built from the tab bar profile. The framework's tool bar view lies over the
// platform tab bar and asks this controller for every tap; the controller runs the login
// gates (by the tab screen's class and its trade-login sign), turns button tabs into router
// messages, and makes the selected tab's stack the current navigation controller. The
// platform tab bar never switches by itself. Main queue only.
//
//   auto tabs = std::make_shared<KVXUIBaseTabBarViewController>();
//   tabs->setViewControllers(kvxMainViewController::makeTabBarViewController());
//   tabs->didSelectItemByIndex(tabs->nDefaultIndex, ns::Value());   // through the tool bar
//   tabs->didSelectItemByPageType(0x10004, ns::Value());            // trade tab, gated
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseView.h"
#include "KVXUIToolBarView.h"
#include "foundation/Value.h"
#include "kvxUINineGridView.h"
#include "ui/SideMenu.h"
#include "ui/ViewController.h"

class KVXUIBaseTabBarViewController : public ui::TabBarController,
                                      public ui::TabBarControllerDelegate,
                                      public KVXUIToolBarViewDelegate,
                                      public ui::SideMenuContainerDelegate,
                                      public KVXUIBaseViewDelegate,
                                      public kvxNineGridViewDelegate {
 public:
  KVXUIBaseTabBarViewController();
  std::string className() const override { return "KVXUIBaseTabBarViewController"; }

  int32_t maxDisplay = -1;
  int32_t nDefaultIndex = 0;
  ui::ViewControllerPtr CurrentVC;

  // The tool bar laid over the tab bar (made on first layout or first selection).
  std::shared_ptr<KVXUIToolBarView> m_pToolBarView() const { return toolBar_; }
  void LayoutTabBarItem();

  // The tool bar's call for a tapped tab: YES lets the tab stand.
  std::optional<bool> didSelectItemAtIndex(int64_t index, const ns::Value& options) override;
  void didSelectItemByPageType(int64_t pageType, const ns::Value& options);
  void didSelectItemByIndex(int64_t index, const ns::Value& options);
  void OnSelectDefault();

  // The tool bar's more entry: the more panel (the system settings' "KVXToolbarMoreDefault"
  // as a grid) over the screen above the tab bar; a second tap, a tap beside the grid or
  // another tab closes it. A chosen cell goes to the router with its function number.
  bool respondsToDidSelectMoreView() const override { return true; }
  void didSelectMoreView() override;
  void kvxNineGridView_clickCellData(kvxUINineGridView* grid, const kvxNineCellDataPtr& data) override;
  // The panel while it is shown (nullptr otherwise).
  ui::View* shownMorePanel();
  ui::ViewControllerPtr GetTopViewController() const;

  bool shouldSelectViewController(ui::TabBarController&, ui::ViewController&) override { return false; }

  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  // The side panels (made by name) for the enabled sides, each in a navigation controller
  // with a hidden bar; the application object wraps this controller and them in the side
  // menu container. The left panel leaves kLeftSideOffset points of the main screen
  // visible, the right kRightSideOffset.
  static constexpr double kLeftSideOffset = 30, kRightSideOffset = 270;
  void initSideViewController(bool leftEnabled, bool rightEnabled);
  void ShowLeftVC();
  void ShowRightVC();
  void LoadWebURL_bLeft_(const std::string& url, bool left);
  ui::ViewControllerPtr leftVC, rightVC;
  std::shared_ptr<ui::NavigationController> pLeftNav, pRightNav;

  // As the side-menu container's delegate: while a side is open the main screen takes no
  // touches and its top screen counts as gone; the left page opens at its top.
  void sideMenuWillOpenSide(ui::SideMenuSide side) override;
  void sideMenuDidReturnToCenter() override;

 private:
  void ensureToolBar();
  std::shared_ptr<KVXUIToolBarView> toolBar_;
  std::weak_ptr<ui::ViewController> screenAside_;  // the top screen switched off by an opening
  void setMainTouches(bool on, const ui::ViewControllerPtr& top);
};

// Registers the class and its by-name operations (the router selects tabs by page type).
void kvxRegisterTabBarController();
