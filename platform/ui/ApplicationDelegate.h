#pragma once
// The application delegate surface of the Application (Window.h): the launch with its
// options, URL opening, remote and local notifications, home-screen shortcuts, the
// life-cycle passages, orientations and extension points, the remote-notification
// registration, the shortcut items and the shared URL cache. AppEvents holds the delegate
// and drives it: a test or the desktop host calls its event operations and the delegate
// hears them on the calling (main) queue, in the platform's order. One per process; the
// test reset forgets it.
//
//   auto app = std::make_shared<MyDelegate>();
//   ui::AppEvents::shared().setDelegate(app);
//   ui::AppEvents::shared().launch(options);          // didFinishLaunchingWithOptions
//   ui::AppEvents::shared().enterBackground();        // resign active, then background
//   ui::AppEvents::shared().enterForeground();        // foreground, then active
//   ui::AppEvents::shared().openURL("kvx://...", {}); // the URL handlers
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ViewController.h"
#include "foundation/Value.h"

namespace ui {

class Application;
class Window;
class ApplicationDelegate;

// Keys of the launch options, as the platform spells them.
// Posted on the default notification centre, after the delegate's applicationWillTerminate,
// on the thread that ends the application (AppEvents::terminate).
inline constexpr const char* ApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* LaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* LaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* LaunchOptionsShortcutItemKey = "UIApplicationLaunchOptionsShortcutItemKey";
inline constexpr const char* LaunchOptionsSourceApplicationKey = "UIApplicationLaunchOptionsSourceApplicationKey";
// Key of the URL-opening options that names the application the link came from.
inline constexpr const char* OpenURLOptionsSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";

// The life-cycle passages, posted after the delegate heard them.
inline constexpr const char* ApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

// A home-screen shortcut. The icon is the platform's system icon number (5 search,
// 0 compose, 12 love).
struct ShortcutItem {
  std::string type;
  std::string localizedTitle;
  std::string localizedSubtitle;
  int32_t iconType = 0;
  ns::Dictionary userInfo;
  friend bool operator==(const ShortcutItem&, const ShortcutItem&) = default;
};

// Notification types asked for at registration.
inline constexpr uint32_t UserNotificationTypeBadge = 1;
inline constexpr uint32_t UserNotificationTypeSound = 2;
inline constexpr uint32_t UserNotificationTypeAlert = 4;

// The shared URL cache: capacities only; nothing is cached on this platform.
struct URLCache {
  int64_t memoryCapacity = 0;
  int64_t diskCapacity = 0;
  std::optional<std::string> diskPath;  // nullopt: the default path
};

// Every operation is optional; the defaults do what the platform does without a delegate.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunchingWithOptions(Application&, const std::optional<ns::Dictionary>&) { return true; }
  // The handler of systems 9 and later; the older one gets the source application.
  virtual std::optional<bool> openURL(Application&, const std::string& /*url*/, const ns::Dictionary& /*options*/) {
    return std::nullopt;
  }
  virtual std::optional<bool> openURL_sourceApplication(Application&, const std::string& /*url*/,
                                                        const std::string& /*source*/, const ns::Value& /*annotation*/) {
    return std::nullopt;
  }
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const ns::Data&) {}
  virtual void didFailToRegisterForRemoteNotificationsWithError(Application&, const std::string& /*error*/) {}
  virtual void didReceiveRemoteNotification(Application&, const ns::Dictionary&) {}
  virtual void didReceiveLocalNotification(Application&, const ns::Dictionary& /*userInfo*/) {}
  virtual void performActionForShortcutItem(Application&, const ShortcutItem&, std::function<void(bool)> /*done*/) {}
  virtual void applicationWillResignActive(Application&) {}
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
  virtual void applicationDidBecomeActive(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
  virtual void applicationDidReceiveMemoryWarning(Application&) {}
  // nullopt: the orientations of the application's settings.
  virtual std::optional<uint32_t> supportedInterfaceOrientationsForWindow(Application&, Window*) { return std::nullopt; }
  virtual bool shouldAllowExtensionPointIdentifier(Application&, const std::string&) { return true; }
};

// A local notification handed to the application to show (the desktop host records it).
struct LocalNotification {
  double fireDate = 0;   // seconds since 1970 on the dispatch clock
  std::string timeZone;  // "default": the device's time zone
  std::string alertBody;
  std::string alertAction;
  std::string soundName;  // "default": the platform's sound; empty: silent
  ns::Dictionary userInfo;
};
inline constexpr const char* LocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

// The delegate and the application's state besides what Application itself keeps.
class AppEvents {
 public:
  static AppEvents& shared();
  static void resetForTests();

  // Held weakly: the host owns its delegate.
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ApplicationDelegate>& d) { delegate_ = d; }
  ApplicationState applicationState() const { return state_; }
  void setApplicationState(ApplicationState s) { state_ = s; }

  // didFinishLaunchingWithOptions, then (when it answered YES) the launch URL's opening
  // and the state Active; the delegate's answer (YES without one).
  bool launch(const std::optional<ns::Dictionary>& options);
  // The URL handlers: the newer one first, the older one when the newer gives no answer.
  bool openURL(const std::string& url, const ns::Dictionary& options);
  void receiveRemoteNotification(const ns::Dictionary& payload);
  void receiveLocalNotification(const ns::Dictionary& userInfo);
  void performShortcut(const ShortcutItem& item);
  void enterBackground();  // will resign active, did enter background
  void enterForeground();  // will enter foreground, did become active
  void terminate();
  void deliverDeviceToken(const ns::Data& token);
  void failRemoteRegistration(const std::string& error);

  // What the application registered for (remote notifications and their types).
  void registerForRemoteNotifications(uint32_t types);
  uint32_t remoteNotificationTypes() const { return remoteTypes_; }
  int32_t remoteNotificationRegistrations() const { return remoteRegistrations_; }
  // The push service the host stands in for: with a provider set, each registration is
  // answered on the main queue with its token (deliverDeviceToken), or with a failure
  // when it gives none. Without one (the default) registrations stay unanswered.
  void setRemoteTokenProvider(std::function<std::optional<ns::Data>()> provider) {
    tokenProvider_ = std::move(provider);
  }
  void unregisterForRemoteNotifications() { remoteTypes_ = 0; }
  bool isRegisteredForRemoteNotifications() const { return remoteTypes_ != 0; }
  // Local notifications scheduled, oldest first.
  void scheduleLocalNotification(LocalNotification n) { localNotifications_.push_back(std::move(n)); }
  const std::vector<LocalNotification>& scheduledLocalNotifications() const { return localNotifications_; }
  const std::vector<ShortcutItem>& shortcutItems() const { return shortcuts_; }
  void setShortcutItems(std::vector<ShortcutItem> items) { shortcuts_ = std::move(items); }
  // Orientations the window may take: the delegate's answer, else portrait.
  uint32_t supportedInterfaceOrientationsForWindow(Window* w);
  // The shared URL cache (a value: replaced, not changed in place).
  const URLCache& sharedURLCache() const { return urlCache_; }
  void setSharedURLCache(URLCache c) { urlCache_ = std::move(c); }
  // Empties the shared cache (removeAllCachedResponses): the web engine drops what it
  // holds before its next load, and caches nothing while both capacities are 0.
  void removeAllCachedResponses() { ++urlCacheClears_; }
  // How many times it was emptied.
  uint64_t urlCacheClears() const { return urlCacheClears_; }
  // URLs the application asked the system to open, oldest first.
  const std::vector<std::string>& openedURLs() const { return opened_; }
  void openURLWithSystem(const std::string& url) { opened_.push_back(url); }

 private:
  std::weak_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::Inactive;
  uint32_t remoteTypes_ = 0;
  int32_t remoteRegistrations_ = 0;
  std::vector<ShortcutItem> shortcuts_;
  URLCache urlCache_;
  uint64_t urlCacheClears_ = 0;
  std::vector<std::string> opened_;
  std::function<std::optional<ns::Data>()> tokenProvider_;
  std::vector<LocalNotification> localNotifications_;
};

}  // namespace ui
