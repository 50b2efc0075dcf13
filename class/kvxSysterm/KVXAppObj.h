#pragma once
// The application object: the root tab bar controller and the side-menu container around
// it (with the two side-panel switches), the top screen, the host's application delegate
// and the menu bar; and, for the start, the launch dictionary, the start-up screen, the
// connection data, the hand-over to the main interface, URL opening and the home-screen
// shortcuts. One shared instance; main queue only.
//
//   auto app = KVXAppObj::getShareInstance();     // runs the start-up parameters first
//   app->callService(launch, delegate);           // window, theme, start-up screen
//   app->setRootTabBarController(tabs);     // tab pages found by page id (kvxMainViewController)
//   app->setSideMenuContainer(menu);        // the side-panel state the screens read
//   app->getTopViewController();            // the screen on view
#include <cstdint>
#include <memory>
#include <string>

#include <functional>

#include "foundation/Value.h"
#include "ui/SideMenu.h"
#include "ui/ViewController.h"

class KVXAppObj : public ns::Object {
 public:
  std::string className() const override { return "KVXAppObj"; }
  static std::shared_ptr<KVXAppObj> getShareInstance();
  // The shared object if it exists (nullptr otherwise); never creates it.
  static std::shared_ptr<KVXAppObj> currentShareInstance();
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

  // --- the start ---
  // Run once when the shared object is first made, before anything else (the start-up
  // library installs its start-up parameters here).
  static void setCreationHook(std::function<void()> hook);
  // Keeps the launch dictionary ("APP" = [window, navigation controller, delegate, start
  // type], "BlackTitle", "kvxPushInfo") and builds the interface: the theme from
  // "BlackTitle", a black window, and while not initialised the start-up screen (the class
  // "KVXInitViewController" by name) as root, started with OpenInit YES.
  void callService(const ns::Dictionary& launch, const ns::ObjectRef& delegate);
  const ns::Dictionary& launchDictionary() const { return launch_; }
  // Starts the local HTTP servers, loads the server lists, creates the shared market-menu
  // object and the tab bar profile, loads the device user file and clears the trade login
  // state of the mask 0x9006F.
  static void InitConnData();
  // The hand-over from the start-up screen: keeps the advertisement address, marks the
  // framework initialised and, once per process, switches to the main interface 0.3 s
  // later; a held-back app link is opened then, and the address 0.5 s after that.
  void kvxAppObjCallAppViewControl(const std::string& adURL);
  bool bInitFinished() const { return bInitFinished_; }
  const std::string& nsADURL() const { return nsADURL_; }
  // What builds the main interface at the switch (the tab bar comes with the app object's
  // own issue); none: the start-up screen stays.
  static void setMainInterfaceBuilder(std::function<void(KVXAppObj&)> builder);
  // A URL that opened the app: other schemes answer YES untouched; the app's scheme "kvx"
  // is held back until initialised; partner links go to the delegate's "urlschme:options:";
  // "skinType" or "ui" sets the theme; the rest goes to the router as message 3100 (an
  // outside link: the allow-list applies).
  bool kvxHandleOpenURL(const std::string& url);
  // The text that marks a partner application's link (setting "kvxPartnerLinkMarker").
  static std::string kvxPartnerLinkMarker();
  // Home-screen shortcuts: 3404 the watch list (12100), 3408 the search (3302), 3701 the
  // trade tab at its root.
  void kvxOpen3DTouch(int64_t number);

 private:
  std::weak_ptr<ui::TabBarController> rootTabBarController_;
  std::weak_ptr<ui::SideMenuContainer> sideMenu_;
  std::weak_ptr<ns::Object> appDelegate_;
  bool menuBarHidden_ = false;
  ns::Dictionary launch_;
  bool bInitFinished_ = false;
  bool switchScheduled_ = false;
  std::string nsADURL_;
  std::string heldURL_;
};
