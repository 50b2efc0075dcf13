#include "JQIMSDKManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "JQHttpService.h"
#include "JQIMCacheHelper.h"
#include "JQIMSDKUserSet.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/Log.h"
#include "ui/ApplicationDelegate.h"

namespace {

std::mutex g_sdkManagerMutex;
std::optional<std::string> g_puidAfterBinding;

constexpr const char* kSDKLoginUserPuidKey = "SDK_LOGINUSER_PUID";
constexpr const char* kSDKTouristPuidKey = "SDK_TouristAccountPUID";
constexpr const char* kSDKIsBindUserKey = "SDK_IS_BIND_USER";
constexpr const char* kSDKNeedTipsKey = "SDK_APP_IsNeedTips";

std::optional<std::string> sdkManagerText(const char* key) {
  ns::Value v = JQIMCacheHelper::valueForKey(key);
  if (v.isText()) return v.text();
  return std::nullopt;
}

[[maybe_unused]] const bool kSDKManagerReset =
    gcd::registerTestReset("JQIM push facades", [] { JQIMSDKManager::resetForTests(); });

}  // namespace

std::string JQIMSDKManager::imUDID() {
  std::string id = dev::identifierForVendor();
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char ch) { return std::toupper(ch); });
  return id;
}

std::string JQIMSDKManager::getAppTypeStr(int64_t appType) { return appType == 0 ? "service" : "customer"; }

std::optional<std::string> JQIMSDKManager::getLoginUserPuid() { return sdkManagerText(kSDKLoginUserPuidKey); }
std::optional<std::string> JQIMSDKManager::getTouristAccountPuid() { return sdkManagerText(kSDKTouristPuidKey); }
bool JQIMSDKManager::isBindUser() { return JQIMCacheHelper::boolForKey(kSDKIsBindUserKey); }
void JQIMSDKManager::isNotTips(bool notTips) { JQIMCacheHelper::setBool(notTips, kSDKNeedTipsKey); }
bool JQIMSDKManager::isNotTips() { return JQIMCacheHelper::boolForKey(kSDKNeedTipsKey); }

void JQIMSDKManager::start(const std::string& appKey, int64_t appType, CallBack callBack) {
  JQIMCallLog::note("start", {ns::Value(appKey), ns::Value(appType)});
  JQIMNotificationCenter::setClickReportHook([](const ns::Dictionary& p) { uploadApnsMsgClickEvent(p, nullptr); });
  JQIMDeliverResult("start", std::move(callBack));
}

void JQIMSDKManager::bindingUser(const std::string& appKey, const std::optional<std::string>& userName,
                                 CallBack callBack) {
  JQIMCallLog::note("bindingUser", {ns::Value(appKey), userName ? ns::Value(*userName) : ns::Value()});
  int64_t r = JQIMCallLog::takeResult("bindingUser");
  std::optional<std::string> after;
  {
    std::lock_guard<std::mutex> l(g_sdkManagerMutex);
    after = g_puidAfterBinding;
  }
  if (r == 0 && after) setLoginUserPuid(after);
  if (callBack) gcd::async(gcd::mainQueue(), [callBack = std::move(callBack), r] { callBack(r); });
}

void JQIMSDKManager::loadConversationsWithCountFromServer(CallBack callBack) {
  JQIMCallLog::note("JQIMSDKManager.loadConversationsWithCountFromServer");
  JQIMDeliverResult("loadConversationsWithCountFromServer", std::move(callBack));
}

void JQIMSDKManager::uploadApnsMsgClickEvent(const ns::Dictionary& payload, JQIMResultCallBack callback) {
  if (ui::AppEvents::shared().applicationState() == ui::ApplicationState::Active) return;
  JQHttpService::sharedInstance()->uploadApnsMsgClickEvent(payload, std::move(callback));
}

void JQIMSDKManager::uploadDeviceToken(const std::optional<std::string>& appKey, const ns::Data& deviceToken) {
  const std::string text = JQIMNotificationCenter::tokenText(deviceToken);
  JQIMNotificationCenter::shareInstance()->setCacheToken(text);
  auto set = JQIMSDKUserSet::shareInstance();
  ns::Dictionary ext;
  if (appKey && !appKey->empty()) {
    ext.set("appkey", *appKey);
  } else if (auto cached = sdkManagerText("SDK_APP_KEY"); cached && !cached->empty()) {
    ext.set("appkey", *cached);
  }
  JQIMManager::shareInstance()->uploadPushPreferences(JQIMSDKHelper::getLoginUserName(), text,
                                                      set->isShowNotifyContent, set->isOpenSound,
                                                      set->IsOpenHarassMode, ext, nullptr);
}

void JQIMSDKManager::clearDiskCache(std::function<void()> done) {
  const std::string root = ns::cachesDirectory();
  gcd::async(gcd::globalQueue(), [root, done] {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      paths.push_back(it->path());
    ns::logLine("files :" + std::to_string(paths.size()));
    for (const auto& p : paths) {
      std::error_code gone;
      if (std::filesystem::exists(p, gone)) std::filesystem::remove_all(p, gone);
    }
    if (done) done();
  });
}

void JQIMSDKManager::setLoginUserPuid(std::optional<std::string> puid) {
  JQIMCacheHelper::setValue(puid ? ns::Value(*puid) : ns::Value(), kSDKLoginUserPuidKey);
}
void JQIMSDKManager::setPuidAfterBinding(std::optional<std::string> puid) {
  std::lock_guard<std::mutex> l(g_sdkManagerMutex);
  g_puidAfterBinding = std::move(puid);
}
void JQIMSDKManager::resetForTests() {
  std::lock_guard<std::mutex> l(g_sdkManagerMutex);
  g_puidAfterBinding.reset();
}
