#include "JQIMSDKManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "JQHttpService.h"
#include "JQIMCacheHelper.h"
#include "JQIMRsaHelper.h"
#include "JQIMSDKConfig.h"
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

namespace {

JQIMResultCallBack sdkManagerAnswer(JQIMSDKManager::TextCallBack cb) {
  return [cb](const JQIMResultVo& r) {
    if (cb) cb(r.errorNo, r.errorInfo);
  };
}

}  // namespace

std::optional<std::string> JQIMSDKManager::rsaEncrypt(const std::string& text) {
  auto config = JQIMSDKConfig::shareInstance();
  auto modulus = config->getConfigByKey("pushRsaModulus");
  if (!modulus || modulus->empty()) return std::nullopt;
  return JQIMRsaHelper::rsaPublicKeyEncryptString(ns::Value(text), config->getConfigByKey("pushRsaExponent").value_or("10001"),
                                                  *modulus);
}

void JQIMSDKManager::initData(const std::optional<std::string>& clientToken, const std::optional<std::string>& appKey,
                              int64_t appType, const std::optional<std::string>& custCode, TextCallBack callBack) {
  JQHttpService::make()->initData(clientToken, appKey, getAppTypeStr(appType), custCode,
                                  sdkManagerAnswer(std::move(callBack)));
}

void JQIMSDKManager::registerApp(const std::optional<std::string>& appKey, const std::string& custCode,
                                 const std::optional<std::string>& password, TextCallBack callBack) {
  if (!callBack) callBack = [](int64_t, const std::string&) {};
  auto udid = rsaEncrypt(imUDID());
  auto code = rsaEncrypt(custCode);
  if (!udid || !code) {
    // Never the customer code in clear.
    gcd::async(gcd::mainQueue(), [callBack] { callBack(-1, "推送平台公钥未配置"); });
    return;
  }
  JQIMCacheHelper::setValue(appKey ? ns::Value(*appKey) : ns::Value(), "SDK_APP_KEY");
  JQIMCacheHelper::setValue(ns::Value(*code), "SDK_CUST_CODE");
  JQIMCacheHelper::setValue(ns::Value(*udid), "SDK_TOKEN");
  auto service = JQHttpService::make();
  service->getUser(appKey, udid, code, password, [service, appKey, code, callBack](const JQIMResultVo& r) {
    if (r.errorNo != 0) return callBack(-1, "请咨询服务提供商");
    const ns::Dictionary* row = r.rows().empty() ? nullptr : r.rows().front().ifDictionary();
    if (!row) return;
    JQIMManager::shareInstance()->loginWithUserName(
        row->get("uid").stringValue(), row->get("pwd").stringValue(),
        [service, appKey, code, callBack](const JQIMResultVoRef& login) {
          const int64_t no = login ? login->errorNo : -1;
          if (no == 0)
            service->uerList(appKey, code, [service, appKey, code](const JQIMResultVo&) {
              service->converseList(appKey, code, nullptr);
            });
          callBack(no, login ? login->errorInfo.value_or("") : std::string());
        });
  });
}

void JQIMSDKManager::registerFromApp(const std::optional<std::string>& appKey, TextCallBack callBack) {
  const std::string udid = imUDID();
  JQHttpService::make()->initData(udid, appKey, JQHttpService::app_type(), udid,
                                  [appKey, udid, callBack](const JQIMResultVo& r) {
                                    if (r.errorNo != 0) {
                                      if (callBack) callBack(r.errorNo, r.errorInfo);
                                      return;
                                    }
                                    registerApp(appKey, udid, std::nullopt, callBack);
                                  });
}

void JQIMSDKManager::setMsgState(const std::optional<std::string>& appKey, const std::optional<std::string>& msgType,
                                 TextCallBack callBack) {
  JQHttpService::make()->setMsgState(appKey, msgType, sdkManagerAnswer(std::move(callBack)));
}

void JQIMSDKManager::followAccount(const std::optional<std::string>& appKey, ReplyCallBack callBack) {
  JQHttpService::make()->uerList(appKey, std::nullopt, [callBack](const JQIMResultVo& r) {
    if (callBack) callBack(r.errorNo, r.errorInfo, r);
  });
}

void JQIMSDKManager::keepHeart(const std::optional<std::string>& puid, int64_t appType, TextCallBack callBack) {
  JQHttpService::make()->keepHeart(puid, getAppTypeStr(appType), sdkManagerAnswer(std::move(callBack)));
}

void JQIMSDKManager::pushTypeShowControl(JQIMResultCallBack callBack) {
  JQHttpService::sharedInstance()->pushTypeShowControl(std::move(callBack));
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
