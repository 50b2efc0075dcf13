#include "JQIMNotificationCenter.h"

#include "JQIMCacheHelper.h"
#include "JQIMManager.h"
#include "dispatch/TestReset.h"
#include "ui/UserNotificationSettings.h"

namespace {

std::mutex g_centerMutex;
std::shared_ptr<JQIMNotificationCenter> g_center;
std::function<void(int64_t)> g_centerBadge;

[[maybe_unused]] const bool kNotificationCenterReset =
    gcd::registerTestReset("JQIM notification centre", [] { JQIMNotificationCenter::resetForTests(); });

}  // namespace

std::shared_ptr<JQIMNotificationCenter> JQIMNotificationCenter::shareInstance() {
  std::lock_guard<std::mutex> l(g_centerMutex);
  if (!g_center) g_center = std::make_shared<JQIMNotificationCenter>();
  return g_center;
}

void JQIMNotificationCenter::resetForTests() {
  std::lock_guard<std::mutex> l(g_centerMutex);
  g_center.reset();
  g_centerBadge = nullptr;
}

bool JQIMNotificationCenter::isAllowedNotification() {
  return ui::currentUserNotificationTypes() != 0;
}

std::optional<std::string> JQIMNotificationCenter::cacheToken() {
  if (!isAllowedNotification()) return std::string();
  std::lock_guard<std::mutex> l(mu_);
  if (!token_ || token_->empty()) {
    ns::Value stored = JQIMCacheHelper::valueForKey(kJQIMCachePushTokenKey);
    if (stored.isText()) token_ = stored.text();
  }
  return token_;
}

void JQIMNotificationCenter::setCacheToken(const std::string& token) {
  std::lock_guard<std::mutex> l(mu_);
  token_ = token;
  JQIMCacheHelper::setValue(ns::Value(token), kJQIMCachePushTokenKey);
}

std::string JQIMNotificationCenter::tokenText(const ns::Data& token) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < token.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    out += digits[token[i] >> 4];
    out += digits[token[i] & 15];
  }
  return out;
}

void JQIMNotificationCenter::start() { JQIMCallLog::note("JQIMNotificationCenter.start"); }

void JQIMNotificationCenter::didRegisterForRemoteNotification(const ns::Data& token) {
  std::string text = tokenText(token);
  setCacheToken(text);
  JQIMCallLog::note("didRegisterForRemoteNotification", {ns::Value(text)});
}

void JQIMNotificationCenter::didFailToRegisterForRemoteNotification(const std::optional<ns::Data>& token,
                                                                    const std::string& error) {
  JQIMCallLog::note("didFailToRegisterForRemoteNotification",
                    {token ? ns::Value(tokenText(*token)) : ns::Value(), ns::Value(error)});
}

void JQIMNotificationCenter::didReceiveRemoteNotification(const ns::Dictionary& payload) {
  JQIMCallLog::note("didReceiveRemoteNotification", {ns::Value(payload)});
}

void JQIMNotificationCenter::didReceiveLocalNotification(const ns::Dictionary& userInfo) {
  JQIMCallLog::note("didReceiveLocalNotification", {ns::Value(userInfo)});
  std::function<void(int64_t)> badge;
  {
    std::lock_guard<std::mutex> l(g_centerMutex);
    badge = g_centerBadge;
  }
  if (badge) badge(0);
}

void JQIMNotificationCenter::setBadgeHook(std::function<void(int64_t)> hook) {
  std::lock_guard<std::mutex> l(g_centerMutex);
  g_centerBadge = std::move(hook);
}
