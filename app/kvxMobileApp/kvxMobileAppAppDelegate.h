#pragma once
// The application delegate: the launch order (crash kit, messaging and push platform,
// analytics, messaging root screen, chat kit, status bar, URL cache, launch dictionary to
// the application object, remote notifications, shortcuts, observers) and the events after
// it (links, pushes, messaging items, shortcuts, lost login, background and foreground,
// orientations). Most events end in a router number or a call on the application object.
// Outside input is checked before it reaches the router: partner links only from allowed
// source applications and through the router's allow-list, pushed page addresses only
// https on allowed hosts. Lives for the whole process; main queue only.
//
//   auto d = kvxMobileAppAppDelegate::make(window);
//   ui::AppEvents::shared().setDelegate(d);
//   ui::AppEvents::shared().launch(options);   // the start-up screen is now on the window
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "JQIMManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"
#include "kvxLaunchDictionary.h"
#include "kvxUINavigationController.h"
#include "ui/Alert.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Window.h"

// Tag of the lost-login alert.
inline constexpr int64_t kvxLoginFailAlertTag = 22136;

class kvxMobileAppAppDelegate : public ns::Object,
                                public ui::ApplicationDelegate,
                                public JQIMManagerDelegate,
                                public ui::AlertViewDelegate {
 public:
  // Registers the start-up library and the operations the application object calls by name.
  static std::shared_ptr<kvxMobileAppAppDelegate> make(std::shared_ptr<ui::Window> window);
  kvxMobileAppAppDelegate();
  ~kvxMobileAppAppDelegate() override;
  std::string className() const override { return "kvxMobileAppAppDelegate"; }

  std::shared_ptr<ui::Window> window;
  ui::ViewControllerPtr contr;  // the messaging root screen, when that module is present
  std::shared_ptr<kvxUINavigationController> navCtr;
  std::optional<ns::Dictionary> pushOptions;
  std::string kvxMsgCount;
  bool bShowAlert = false;

  // The push platform's application key (setting "kvxPushAppKey").
  static std::string pushAppKey();
  // The messaging app type of the setting "kvxIMAppType": 0 for "service" (the stand-alone
  // main screen), 1 for "customer" (the shipped type, and any other text).
  static int64_t imAppType();
  // The messaging unread total (the messaging store; tests may set their own).
  static int64_t unreadTotal();
  static void setUnreadTotalProvider(std::function<int64_t()> provider);

  // --- launch ---
  bool didFinishLaunchingWithOptions(ui::Application& app, const std::optional<ns::Dictionary>& options) override;
  void registerIM();
  void createBDISDK();
  // The dictionary the launch hands to the application object (kept for tests; its "APP"
  // array names this delegate, so it is kept without owning its objects).
  ns::Dictionary launchDictionary() const { return launch_.dictionary(); }

  // --- events ---
  std::optional<bool> openURL(ui::Application& app, const std::string& url, const ns::Dictionary& options) override;
  std::optional<bool> openURL_sourceApplication(ui::Application& app, const std::string& url, const std::string& source,
                                                const ns::Value& annotation) override;
  // A link of a partner application; the source must be an allowed one.
  void urlschme(const std::string& url, const ns::Value& options);
  void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app, const ns::Data& token) override;
  void didFailToRegisterForRemoteNotificationsWithError(ui::Application& app, const std::string& error) override;
  void didReceiveRemoteNotification(ui::Application& app, const ns::Dictionary& payload) override;
  void didReceiveLocalNotification(ui::Application& app, const ns::Dictionary& userInfo) override;
  void notificationCustomePushViewController(const ns::ObjectRef& controller, const ns::Dictionary& message) override;
  void didReceiveServerStatus(int64_t statusCode) override;
  void zhuanfa(const ns::Notification* notification);
  void imOpenWebView(const ns::Notification& notification);
  void CheckUserLoginState(const ns::Notification& notification);
  void didDismissWithButtonIndex(ui::AlertView& alert, int64_t index) override;
  void performActionForShortcutItem(ui::Application& app, const ui::ShortcutItem& item,
                                    std::function<void(bool)> done) override;
  void applicationWillResignActive(ui::Application& app) override;
  void applicationDidEnterBackground(ui::Application& app) override;
  void applicationWillEnterForeground(ui::Application& app) override;
  void applicationDidBecomeActive(ui::Application& app) override;
  void applicationWillTerminate(ui::Application& app) override;
  std::optional<uint32_t> supportedInterfaceOrientationsForWindow(ui::Application& app, ui::Window* w) override;
  bool shouldAllowExtensionPointIdentifier(ui::Application& app, const std::string& identifier) override;

  // Whether a page address from a push or a messaging item may open (https, allowed host:
  // setting "kvxPushPageHosts"); a refusal is logged.
  static bool kvxPushPageAllowed(const std::string& address);

 private:
  void bindSucceeded(const std::optional<std::string>& previousPuid);
  // A messaging start or binding that failed: logged, and told on the status head.
  static void bindFailed(int64_t code, const std::string& text);
  void openPushPage(const ns::Value& ext);
  void setBadge(int64_t count);
  kvxLaunchDictionary launch_;
  std::string sourceApp_;  // the application the link being opened came from
};
