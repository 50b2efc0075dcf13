#pragma once
// The push platform's notification centre as far as the engine and its services need it:
// whether the user allows notifications for the app, and the remote-notification device
// token, kept under "JQIMCachePushToken" in the persistent store (a device address, not a
// credential). The token text is the token's bytes in lower-case hexadecimal with a blank
// after every fourth byte but the last: 32 bytes give 71 characters. The platform's own
// events (start, registration results, notifications) are recorded in JQIMCallLog until
// the push platform's client takes them. One instance, made once; any thread.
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
};
