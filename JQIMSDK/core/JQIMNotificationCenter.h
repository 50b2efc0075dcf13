#pragma once
// The push platform's notification centre: whether the user allows notifications for the
// app, the remote-notification registration (badge, sound and alert) and its device token,
// kept under "JQIMCachePushToken" in the persistent store (a device address, not a
// credential), the upload of the push preferences once a token came, the opening report
// of a remote notification (when the app was not active; in front the arrival is posted as
// "JQIMNotificationDidReceiveRemoteNotification"), and local notifications for messages
// that arrive while the app is not in front: debounced by 0.7 s on the main queue (of a
// burst only the last is shown), none between 23:00 and 08:00 with night mode on. The
// token text is the token's bytes in lower-case hexadecimal with a blank after every
// fourth byte but the last: 32 bytes give 71 characters. The platform's events are also
// noted in JQIMCallLog. One instance, made once; any thread.
//
//   auto center = JQIMNotificationCenter::shareInstance();
//   center->setCacheToken(JQIMNotificationCenter::tokenText(bytes));
//   center->cacheToken();   // "" while notifications are not allowed
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/Value.h"

inline constexpr const char* kJQIMCachePushTokenKey = "JQIMCachePushToken";
inline constexpr const char* kJQIMDidReceiveRemoteNotification = "JQIMNotificationDidReceiveRemoteNotification";

// A host that registers for remote notifications itself.
class JQIMNotificationCenterDelegate {
 public:
  virtual ~JQIMNotificationCenterDelegate() = default;
  virtual bool respondsToRegisterForRemoteNotification() const { return true; }
  virtual void registerForRemoteNotification() {}
};

class JQIMNotificationCenter : public ns::Object {
 public:
  std::string className() const override { return "JQIMNotificationCenter"; }
  static std::shared_ptr<JQIMNotificationCenter> shareInstance();
  static void resetForTests();

  // At least one notification type is allowed for the app.
  static bool isAllowedNotification();
  // Not allowed: "". Allowed: the token, read once from the store when none is held;
  // nullopt when none was ever stored.
  std::optional<std::string> cacheToken();
  void setCacheToken(const std::string& token);
  // The printable text of token bytes.
  static std::string tokenText(const ns::Data& token);

  void start();
  // Unregisters, only while notifications are allowed.
  void stop();
  // The delegate's registration when it answers, else badge, sound and alert.
  void registerForRemoteNotification();
  void setDelegate(std::weak_ptr<JQIMNotificationCenterDelegate> d);
  std::shared_ptr<JQIMNotificationCenterDelegate> delegate();
  // Has the engine upload the push preferences (configuration "isUploadDeviceToken").
  void registerDeviceToken(const std::string& token);
  // Seconds a local notification waits for a later one.
  static constexpr double kLocalNotificationDelay = 0.7;
  void postLocalNotification(const std::string& title, const std::string& body, const ns::Dictionary& userInfo);
  // The opening report of a remote notification (the push platform's click report).
  static void setClickReportHook(std::function<void(const ns::Dictionary&)> hook);
  // Keeps the token's text (setCacheToken).
  void didRegisterForRemoteNotification(const ns::Data& token);
  void didFailToRegisterForRemoteNotification(const std::optional<ns::Data>& token, const std::string& error);
  void didReceiveRemoteNotification(const ns::Dictionary& payload);
  // Clears the icon badge (through the application's badge hook).
  void didReceiveLocalNotification(const ns::Dictionary& userInfo);
  static void setBadgeHook(std::function<void(int64_t)> hook);

 private:
  std::mutex mu_;
  std::optional<std::string> token_;
  std::weak_ptr<JQIMNotificationCenterDelegate> delegate_;
  uint64_t localGeneration_ = 0;
  void showLocalNotification(const std::string& title, const std::string& body, const ns::Dictionary& userInfo);
};
