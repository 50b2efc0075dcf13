#include "JQIMSDKManager.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "JQHttpService.h"
#include "JQIMCacheHelper.h"
#include "JQIMRsaHelper.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKDeviceHelper.h"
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

namespace {

constexpr int64_t kSDKUnscripted = INT64_MIN;

// A result the callers' tests scripted for that call, delivered on the main queue in place
// of the platform's; false when none was scripted.
bool sdkManagerScripted(const std::string& name, const JQIMSDKManager::TextCallBack& callBack,
                        const std::function<void(int64_t)>& onSuccess = nullptr) {
  const int64_t r = JQIMCallLog::takeResult(name, kSDKUnscripted);
  if (r == kSDKUnscripted) return false;
  if (r == 0 && onSuccess) onSuccess(r);
  gcd::async(gcd::mainQueue(), [callBack, r] { callBack(r, r == 0 ? "" : "scripted"); });
  return true;
}

JQIMSDKManager::TextCallBack sdkManagerOrNoop(JQIMSDKManager::TextCallBack cb) {
  if (cb) return cb;
  return [](int64_t, const std::string&) {};
}

}  // namespace

void JQIMSDKManager::start(const std::optional<std::string>& appKey, int64_t appType, TextCallBack callBack) {
  callBack = sdkManagerOrNoop(std::move(callBack));
  JQIMCallLog::note("start", {appKey ? ns::Value(*appKey) : ns::Value(), ns::Value(appType)});
  JQIMNotificationCenter::setClickReportHook([](const ns::Dictionary& p) { uploadApnsMsgClickEvent(p, nullptr); });
  if (sdkManagerScripted("start", callBack)) return;
  auto config = JQIMSDKConfig::shareInstance();
  // Incoming bodies carry the brokerage's extensions.
  config->setDataDecoder("JQIMQXXmppDecoder");
  if (config->getConfigByKey("postion") == "1") JQIMSDKDeviceHelper::getLoc();
  JQIMCacheHelper::setValue(ns::Value(getAppTypeStr(appType)), "SDK_APP_TYPE_KEY");
  const std::optional<std::string> cachedKey = sdkManagerText("SDK_APP_KEY");
  if (appKey && appKey != cachedKey) JQIMCacheHelper::setBool(false, kSDKIsBindUserKey);
  JQHttpService::cacheText("SDK_APP_KEY", appKey);
  JQHttpService::make()->uploadToken(appKey, imUDID());
  gcd::async(gcd::mainQueue(), [callBack] { callBack(0, "初始化成功"); });
}

void JQIMSDKManager::bindingUser(const std::optional<std::string>& appKey, const std::optional<std::string>& userName,
                                 TextCallBack callBack) {
  callBack = sdkManagerOrNoop(std::move(callBack));
  JQIMCallLog::note("bindingUser", {appKey ? ns::Value(*appKey) : ns::Value(), userName ? ns::Value(*userName) : ns::Value()});
  if (sdkManagerScripted("bindingUser", callBack, [](int64_t) {
        std::optional<std::string> after;
        {
          std::lock_guard<std::mutex> l(g_sdkManagerMutex);
          after = g_puidAfterBinding;
        }
        if (after) setLoginUserPuid(after);
      }))
    return;
  auto service = JQHttpService::make();
  if (!userName || userName->empty()) {
    // A guest: the platform's guest account, cached and logged in by the client.
    service->start(appKey, [service, callBack](const JQIMResultVo& r) {
      if (r.errorNo != 0) return callBack(r.errorNo, r.errorInfo);
      loadConversationsWithCountFromServer(callBack);
    });
    return;
  }
  auto udid = rsaEncrypt(imUDID());
  auto code = rsaEncrypt(*userName);
  if (!udid || !code) {
    // Never the customer code in clear.
    gcd::async(gcd::mainQueue(), [callBack] { callBack(-1, "推送平台公钥未配置"); });
    return;
  }
  JQHttpService::cacheText("SDK_APP_KEY", appKey);
  JQIMCacheHelper::setValue(ns::Value(*code), "SDK_CUST_CODE");
  JQIMCacheHelper::setValue(ns::Value(*udid), "SDK_TOKEN");
  service->getUser(appKey, imUDID(), code, std::nullopt, [service, appKey, callBack](const JQIMResultVo& r) {
    if (r.errorNo != 0) return callBack(r.errorNo, r.errorInfo);
    const ns::Dictionary* row = r.rows().empty() ? nullptr : r.rows().front().ifDictionary();
    // No row: the platform binds nobody to this customer. Told as its unknown-user answer, so
    // the caller goes on as a guest instead of waiting for a login that never comes.
    if (!row) return callBack(kJQIMUnknownPushUser, "推送平台无此用户");
    const auto uid = JQHttpService::rowText(*row, "uid");
    const auto puid = JQHttpService::rowText(*row, "puid");
    JQIMCacheHelper::setValue(ns::Value(puid != getLoginUserPuid()), "SDK_NEEDCHANGEUSERBINGD_TOKEN");
    JQIMManager::shareInstance()->initSDKWithoutSocket(uid.value_or(""));
    JQHttpService::cacheText(kSDKLoginUserPuidKey, puid);
    JQHttpService::cacheText("SDK_LOGINUSER_USERNAME", uid);
    service->getOfAccout(appKey, JQHttpService::rowText(*row, "invoke_ofserver"), uid, JQHttpService::rowText(*row, "pwd"),
                         JQHttpService::rowText(*row, "nick_name"), [service, callBack](const JQIMResultVo& login) {
                           if (login.errorNo != 0) return callBack(login.errorNo, login.errorInfo);
                           JQIMCacheHelper::setBool(true, kSDKIsBindUserKey);
                           loadConversationsWithCountFromServer(callBack);
                         });
  });
}

void JQIMSDKManager::unBindingUser(int64_t, TextCallBack callBack) {
  callBack = sdkManagerOrNoop(std::move(callBack));
  JQIMCallLog::note("unBindingUser");
  if (sdkManagerScripted("unBindingUser", callBack)) return;
  JQIMManager::shareInstance()->loginOut([callBack](const JQIMResultVoRef& r) {
    if (r && r->errorNo == 0) {
      JQIMCacheHelper::removeObjectForKey("SDK_CUST_CODE");
      JQIMCacheHelper::setBool(false, kSDKIsBindUserKey);
    }
    bindingUser(sdkManagerText("SDK_APP_KEY"), std::nullopt, callBack);
  });
}

void JQIMSDKManager::loadConversationsWithCountFromServer(TextCallBack callBack) {
  callBack = sdkManagerOrNoop(std::move(callBack));
  JQIMCallLog::note("JQIMSDKManager.loadConversationsWithCountFromServer");
  if (sdkManagerScripted("loadConversationsWithCountFromServer", callBack)) return;
  ns::Dictionary params;
  const auto type = sdkManagerText("SDK_APP_TYPE_KEY");
  if (type == "customer" || type == "service") params.set("role", *type);
  const bool sent = JQIMManager::shareInstance()->loadConversationsWithCountFromServer(
      params, [callBack](const JQIMResultVoRef& r) {
        const int64_t no = r ? r->errorNo : -1;
        if (r && r->errorInfo) ns::logLine("漫游数据:" + *r->errorInfo);
        callBack(0, no == 0 ? "漫游数据成功，登录成功" : "登录成功漫游数据失败");
      });
  if (!sent) gcd::async(gcd::mainQueue(), [callBack] { callBack(0, "登录成功漫游数据失败"); });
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
