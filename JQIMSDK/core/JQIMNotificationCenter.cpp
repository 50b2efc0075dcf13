/*
 * Turns the platform's push callbacks and requests for local notifications into a stored token,
 * hook calls and shown alerts. Registration goes through a delegate or straight to the platform;
 * the token that comes back is made text, stored, and then the manager may be asked to upload. A
 * local notification first waits out a delay, and the conditions for showing it are checked only
 * afterwards. Instance state is guarded by mu_, the shared instance and the two hooks by
 * g_centerMutex; hooks and delegate are called with neither held.
 */
#include "JQIMNotificationCenter.h"

#include <ctime>

#include "JQIMCacheHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKUserSet.h"
#include "SystemServices.h"
#include "dispatch/Clock.h"
#include "dispatch/TestReset.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "ui/ApplicationDelegate.h"
#include "ui/UserNotificationSettings.h"

namespace {

std::mutex g_centerMutex;
std::shared_ptr<JQIMNotificationCenter> g_center;
// The hooks live outside the instance, so they can be set before the first shareInstance call.
std::function<void(int64_t)> g_centerBadge;
std::function<void(const ns::Dictionary&)> g_centerClickReport;

constexpr uint32_t kCenterNotificationTypes =
    ui::UserNotificationTypeBadge | ui::UserNotificationTypeSound | ui::UserNotificationTypeAlert;

bool centerAppIsActive() { return ui::AppEvents::shared().applicationState() == ui::ApplicationState::Active; }

// The night window of night mode: 23:00 to 08:00 in the device's time zone.
bool centerIsNight() {
  std::time_t t = static_cast<std::time_t>(gcd::now());
  std::tm tm{};
  ::localtime_r(&t, &tm);
  // The window wraps past midnight, hence "or" and not "and": 23:30 has hour 23 and 07:59 has hour
  // 7, both night; 08:00 has hour 8 and is day.
  return tm.tm_hour >= 23 || tm.tm_hour < 8;
}

// Exists only for the side effect of its initialiser, which registers the reset at program start.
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
  // Drops only this reference; a caller still holding the old instance keeps it alive, while the
  // next shareInstance makes a new one.
  g_center.reset();
  g_centerBadge = nullptr;
  g_centerClickReport = nullptr;
}

bool JQIMNotificationCenter::isAllowedNotification() {
  return ui::currentUserNotificationTypes() != 0;
}

std::optional<std::string> JQIMNotificationCenter::cacheToken() {
  // Checked before the held token, which is hidden and not erased: it is returned again once
  // notifications are allowed.
  if (!isAllowedNotification()) return std::string();
  std::lock_guard<std::mutex> l(mu_);
  // A held empty token counts as none and sends the lookup to the store. A stored value that is
  // not text leaves token_ as it was.
  if (!token_ || token_->empty()) {
    ns::Value stored = JQIMCacheHelper::valueForKey(kJQIMCachePushTokenKey);
    if (stored.isText()) token_ = stored.text();
  }
  return token_;
}

void JQIMNotificationCenter::setCacheToken(const std::string& token) {
  // Memory and store are written under one lock, so two concurrent calls cannot leave them with
  // different tokens.
  std::lock_guard<std::mutex> l(mu_);
  token_ = token;
  JQIMCacheHelper::setValue(ns::Value(token), kJQIMCachePushTokenKey);
}

std::string JQIMNotificationCenter::tokenText(const ns::Data& token) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < token.size(); ++i) {
    // The blank goes in front of bytes 4, 8, 12 and so on, so none trails: bytes 01 02 03 04 05
    // give "01020304 05".
    if (i > 0 && i % 4 == 0) out += ' ';
    // High half first: the byte a3 gives "a", then "3".
    out += digits[token[i] >> 4];
    out += digits[token[i] & 15];
  }
  return out;
}

void JQIMNotificationCenter::start() {
  JQIMCallLog::note("JQIMNotificationCenter.start");
  registerForRemoteNotification();
}

void JQIMNotificationCenter::stop() {
  if (isAllowedNotification()) ui::AppEvents::shared().unregisterForRemoteNotifications();
}

void JQIMNotificationCenter::setDelegate(std::weak_ptr<JQIMNotificationCenterDelegate> d) {
  std::lock_guard<std::mutex> l(mu_);
  delegate_ = std::move(d);
}

std::shared_ptr<JQIMNotificationCenterDelegate> JQIMNotificationCenter::delegate() {
  std::lock_guard<std::mutex> l(mu_);
  // The caller gets a strong reference, so the host cannot vanish between the question and the
  // call in registerForRemoteNotification.
  return delegate_.lock();
}

void JQIMNotificationCenter::registerForRemoteNotification() {
  // A delegate that answers takes over completely: neither the settings nor the platform
  // registration below are requested.
  if (auto d = delegate(); d && d->respondsToRegisterForRemoteNotification()) {
    d->registerForRemoteNotification();
    return;
  }
  kits::RemoteNotifications::registerUserNotificationSettings(kCenterNotificationTypes);
  kits::RemoteNotifications::registerForRemoteNotifications();
}

void JQIMNotificationCenter::didRegisterForRemoteNotification(const ns::Data& token) {
  std::string text = tokenText(token);
  // Stored before registerDeviceToken, because the manager's upload call is handed no token from
  // here.
  setCacheToken(text);
  JQIMCallLog::note("didRegisterForRemoteNotification", {ns::Value(text)});
  ns::logLine("didRegisterForRemoteNotificationsWithDeviceToken===" + text);
  registerDeviceToken(text);
}

void JQIMNotificationCenter::registerDeviceToken(const std::string&) {
  if (JQIMSDKConfig::shareInstance()->isUploadDeviceToken()) JQIMManager::shareInstance()->registerDeviceToken();
}

void JQIMNotificationCenter::setClickReportHook(std::function<void(const ns::Dictionary&)> hook) {
  std::lock_guard<std::mutex> l(g_centerMutex);
  g_centerClickReport = std::move(hook);
}

void JQIMNotificationCenter::postLocalNotification(const std::string& title, const std::string& body,
                                                   const ns::Dictionary& userInfo) {
  uint64_t gen;
  {
    std::lock_guard<std::mutex> l(mu_);
    // Each post takes the next number, and its block shows only if that number is still the
    // latest. Three quick posts take 1, 2 and 3; blocks 1 and 2 then find 3 and return. Posts that
    // keep coming less than 0.7 s apart therefore show nothing until a pause.
    gen = ++localGeneration_;
  }
  // Weak, so a waiting block does not keep the centre alive after a reset.
  std::weak_ptr<JQIMNotificationCenter> weak = std::static_pointer_cast<JQIMNotificationCenter>(shared_from_this());
  gcd::after(gcd::seconds(kLocalNotificationDelay), gcd::mainQueue(), [weak, gen, title, body, userInfo] {
    auto me = weak.lock();
    if (!me) return;
    {
      std::lock_guard<std::mutex> l(me->mu_);
      if (gen != me->localGeneration_) return;  // a later one replaced it
    }
    me->showLocalNotification(title, body, userInfo);
  });
}

void JQIMNotificationCenter::showLocalNotification(const std::string& title, const std::string& body,
                                                   const ns::Dictionary& userInfo) {
  // Judged when the delay is over, not when posted: an app brought to the front in the meantime
  // shows nothing.
  if (centerAppIsActive() || !isAllowedNotification()) return;
  auto set = JQIMSDKUserSet::shareInstance();
  if (set->IsOpenHarassMode && centerIsNight()) return;
  ui::LocalNotification n;
  n.fireDate = gcd::now();
  n.timeZone = "default";
  // With content shown, title "Mia" and body "hi" give "Mia:hi"; otherwise a fixed text keeps both
  // out of the alert.
  n.alertBody = set->isShowNotifyContent ? title + ":" + body : std::string("收到一条消息");
  n.soundName = set->isOpenSound ? ui::LocalNotificationDefaultSoundName : "";
  n.alertAction = "滑动解锁，查看消息";
  n.userInfo = userInfo;
  ui::AppEvents::shared().scheduleLocalNotification(std::move(n));
}

void JQIMNotificationCenter::didFailToRegisterForRemoteNotification(const std::optional<ns::Data>& token,
                                                                    const std::string& error) {
  // A missing token is noted as a null value, so the error stays the second argument.
  JQIMCallLog::note("didFailToRegisterForRemoteNotification",
                    {token ? ns::Value(tokenText(*token)) : ns::Value(), ns::Value(error)});
}

void JQIMNotificationCenter::didReceiveRemoteNotification(const ns::Dictionary& payload) {
  JQIMCallLog::note("didReceiveRemoteNotification", {ns::Value(payload)});
  if (centerAppIsActive()) {
    // Posted by name alone; the payload is not passed along.
    ns::NotificationCenter::defaultCenter().postNotificationName(kJQIMDidReceiveRemoteNotification);
    return;
  }
  // Not in front: the user opened the app from the notification.
  std::function<void(const ns::Dictionary&)> report;
  {
    std::lock_guard<std::mutex> l(g_centerMutex);
    // Copied under the lock and called after it is released, so the hook may itself set hooks
    // without deadlocking.
    report = g_centerClickReport;
  }
  if (report) report(payload);
}

void JQIMNotificationCenter::didReceiveLocalNotification(const ns::Dictionary& userInfo) {
  JQIMCallLog::note("didReceiveLocalNotification", {ns::Value(userInfo)});
  std::function<void(int64_t)> badge;
  {
    std::lock_guard<std::mutex> l(g_centerMutex);
    badge = g_centerBadge;
  }
  // Without a hook the badge is left as it is.
  if (badge) badge(0);
}

void JQIMNotificationCenter::setBadgeHook(std::function<void(int64_t)> hook) {
  std::lock_guard<std::mutex> l(g_centerMutex);
  g_centerBadge = std::move(hook);
}
