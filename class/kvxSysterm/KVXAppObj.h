#pragma once
// The application object, as far as the page router needs it so far: the root tab bar
// controller and the side-menu container around it (with the two side-panel switches), the
// top screen, the host's application delegate and the menu bar. Its start-up, launch
// dictionary and host services come with their own handlers. One shared instance; main
// queue only.
//
//   auto app = KVXAppObj::getShareInstance();
//   app->setRootTabBarController(tabs);     // tab pages found by page id (kvxMainViewController)
//   app->setSideMenuContainer(menu);        // the side-panel state the screens read
//   app->getTopViewController();            // the screen on view
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/SideMenu.h"
#include "ui/ViewController.h"

class KVXAppObj : public ns::Object {
 public:
  std::string className() const override { return "KVXAppObj"; }
  static std::shared_ptr<KVXAppObj> getShareInstance();
  static void freeShareInstance();

  std::shared_ptr<ui::TabBarController> rootTabBarController() const { return rootTabBarController_.lock(); }
  void setRootTabBarController(const std::shared_ptr<ui::TabBarController>& tabs) { rootTabBarController_ = tabs; }

  // The container of the side panels; installs the side-panel state that every screen reads.
  std::shared_ptr<ui::SideMenuContainer> sideMenuContainer() const { return sideMenu_.lock(); }
  void setSideMenuContainer(const std::shared_ptr<ui::SideMenuContainer>& menu);
  // The process-wide side-panel switches (the start-up parameters leave both off).
  bool bLeftPanelEnabled = false;
  bool bRightPanelEnabled = false;

  // The screen on view: from the key window's root through presented controllers, the
  // selected tab, the side menu's centre and navigation tops; nullptr without a window.
  ui::ViewControllerPtr getTopViewController() const;

  // The host's application delegate (its messaging root screen is reached by name).
  ns::ObjectRef appDelegate() const { return appDelegate_.lock(); }
  void setAppDelegate(const ns::ObjectRef& delegate) { appDelegate_ = delegate; }

  // Shows or hides the host's menu bar.
  void setMenuBarHidden(bool hidden, bool animated);
  bool menuBarHidden() const { return menuBarHidden_; }

  // A page's file download (page action 10054): nothing until the file view lands.
  void kvxDownloadFile(const std::string& query, const ns::Value& web);

 private:
  std::weak_ptr<ui::TabBarController> rootTabBarController_;
  std::weak_ptr<ui::SideMenuContainer> sideMenu_;
  std::weak_ptr<ns::Object> appDelegate_;
  bool menuBarHidden_ = false;
};
