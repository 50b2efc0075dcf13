#pragma once
// The push platform's client as far as the application's start and events use it: the
// platform start with the application key, the binding of the push user, the cached
// platform user id, and the notification centre that takes the device token and the
// notifications. The platform itself (its function numbers, MQTT channel) is not here yet:
// calls are recorded in JQIMCallLog, in order with the engine's, and completions come back
// on the main queue with the scripted result code (0 by default).
//
//   JQIMCallLog::script("bindingUser", -110289701);     // the platform does not know the user
//   JQIMSDKManager::setPuidAfterBinding("P-2");         // the user id a successful binding caches
//   JQIMSDKManager::start(appKey, 1, [](int64_t r) { ... });
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "JQIMManager.h"
#include "foundation/Value.h"

// The platform's answer when it does not know the user being bound.
inline constexpr int64_t kJQIMUnknownPushUser = -110289701;

class JQIMSDKManager {
 public:
  using CallBack = std::function<void(int64_t result)>;
  // The platform user id cached now; nullopt before any binding.
  static std::optional<std::string> getLoginUserPuid();
  static void start(const std::string& appKey, int64_t appType, CallBack callBack);
  // Binds the user (nullopt: bind the device without a user).
  static void bindingUser(const std::string& appKey, const std::optional<std::string>& userName, CallBack callBack);
  static void loadConversationsWithCountFromServer(CallBack callBack);

  // Tests: the cached id, and the id a successful binding caches.
  static void setLoginUserPuid(std::optional<std::string> puid);
  static void setPuidAfterBinding(std::optional<std::string> puid);
  static void resetForTests();
};

class JQIMNotificationCenter : public ns::Object {
 public:
  std::string className() const override { return "JQIMNotificationCenter"; }
  static std::shared_ptr<JQIMNotificationCenter> shareInstance();
  static void resetForTests();

  void start();
  // The device token as hex text, nullopt before registration.
  std::optional<std::string> cacheToken() const { return token_; }
  void didRegisterForRemoteNotification(const ns::Data& token);
  void didFailToRegisterForRemoteNotification(const std::optional<ns::Data>& token, const std::string& error);
  void didReceiveRemoteNotification(const ns::Dictionary& payload);
  // Clears the icon badge (through the application's badge hook).
  void didReceiveLocalNotification(const ns::Dictionary& userInfo);
  static void setBadgeHook(std::function<void(int64_t)> hook);

 private:
  std::optional<std::string> token_;
};
