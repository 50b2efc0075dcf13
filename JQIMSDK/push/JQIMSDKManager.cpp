#include "JQIMSDKManager.h"

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"

namespace {

std::optional<std::string> g_puid;
std::optional<std::string> g_puidAfterBinding;
std::shared_ptr<JQIMNotificationCenter> g_center;
std::function<void(int64_t)> g_badge;

[[maybe_unused]] const bool kSDKManagerReset = gcd::registerTestReset("JQIM push facades", [] {
  JQIMSDKManager::resetForTests();
  JQIMNotificationCenter::resetForTests();
});

std::string hex(const ns::Data& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : d) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace

std::optional<std::string> JQIMSDKManager::getLoginUserPuid() { return g_puid; }

void JQIMSDKManager::start(const std::string& appKey, int64_t appType, CallBack callBack) {
  JQIMCallLog::note("start", {ns::Value(appKey), ns::Value(appType)});
  JQIMDeliverResult("start", std::move(callBack));
}

void JQIMSDKManager::bindingUser(const std::string& appKey, const std::optional<std::string>& userName,
                                 CallBack callBack) {
  JQIMCallLog::note("bindingUser", {ns::Value(appKey), userName ? ns::Value(*userName) : ns::Value()});
  int64_t r = JQIMCallLog::takeResult("bindingUser");
  if (r == 0 && g_puidAfterBinding) g_puid = g_puidAfterBinding;
  if (callBack) gcd::async(gcd::mainQueue(), [callBack = std::move(callBack), r] { callBack(r); });
}

void JQIMSDKManager::loadConversationsWithCountFromServer(CallBack callBack) {
  JQIMCallLog::note("JQIMSDKManager.loadConversationsWithCountFromServer");
  JQIMDeliverResult("loadConversationsWithCountFromServer", std::move(callBack));
}

void JQIMSDKManager::setLoginUserPuid(std::optional<std::string> puid) { g_puid = std::move(puid); }
void JQIMSDKManager::setPuidAfterBinding(std::optional<std::string> puid) { g_puidAfterBinding = std::move(puid); }
void JQIMSDKManager::resetForTests() {
  g_puid.reset();
  g_puidAfterBinding.reset();
}

std::shared_ptr<JQIMNotificationCenter> JQIMNotificationCenter::shareInstance() {
  if (!g_center) g_center = std::make_shared<JQIMNotificationCenter>();
  return g_center;
}
void JQIMNotificationCenter::resetForTests() {
  g_center.reset();
  g_badge = nullptr;
}

void JQIMNotificationCenter::start() { JQIMCallLog::note("JQIMNotificationCenter.start"); }

void JQIMNotificationCenter::didRegisterForRemoteNotification(const ns::Data& token) {
  token_ = hex(token);
  JQIMCallLog::note("didRegisterForRemoteNotification", {ns::Value(*token_)});
}

void JQIMNotificationCenter::didFailToRegisterForRemoteNotification(const std::optional<ns::Data>& token,
                                                                    const std::string& error) {
  JQIMCallLog::note("didFailToRegisterForRemoteNotification",
                    {token ? ns::Value(hex(*token)) : ns::Value(), ns::Value(error)});
}

void JQIMNotificationCenter::didReceiveRemoteNotification(const ns::Dictionary& payload) {
  JQIMCallLog::note("didReceiveRemoteNotification", {ns::Value(payload)});
}

void JQIMNotificationCenter::didReceiveLocalNotification(const ns::Dictionary& userInfo) {
  JQIMCallLog::note("didReceiveLocalNotification", {ns::Value(userInfo)});
  if (g_badge) g_badge(0);
}

void JQIMNotificationCenter::setBadgeHook(std::function<void(int64_t)> hook) { g_badge = std::move(hook); }
