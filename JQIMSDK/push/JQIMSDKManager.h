#pragma once
// The application's one entry to the push and customer-service platform: the start with
// the application key, the binding of a customer or a guest (platform user, IM login, the
// conversation load), the unbinding, the registrations, and this installation's facts kept
// in the persistent store (device identifier, app type text, the platform user ids and the
// flags a binding leaves). It keeps no state of its own. Completions come on the main queue.
// The accessors may be called from any thread (each is one read or write of the store).
//
// Every call is noted in JQIMCallLog. The callers' own tests may script a result instead of
// the platform's (the sequence is then skipped):
//   JQIMCallLog::script("bindingUser", -110289701);     // the platform does not know the user
//   JQIMSDKManager::setPuidAfterBinding("P-2");         // the user id a scripted success caches
//   JQIMSDKManager::start(appKey, 1, [](int64_t code, const std::string& text) { ... });
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "JQIMManager.h"
#include "JQIMNotificationCenter.h"
#include "JQIMRequestVo.h"
#include "foundation/Value.h"

// The platform's answer when it does not know the user being bound.
inline constexpr int64_t kJQIMUnknownPushUser = -110289701;

class JQIMSDKManager {
 public:
  using TextCallBack = std::function<void(int64_t code, const std::string& text)>;
  using ReplyCallBack = std::function<void(int64_t code, const std::string& text, const JQIMResultVo& reply)>;
  // The identifier-for-vendor as upper-case UUID text (36 characters), stable.
  static std::string imUDID();
  // "service" for 0, "customer" for any other type.
  static std::string getAppTypeStr(int64_t appType);
  // The platform user id of the bound user ("SDK_LOGINUSER_PUID"); nullopt before any binding.
  static std::optional<std::string> getLoginUserPuid();
  static std::optional<std::string> getTouristAccountPuid();
  static bool isBindUser();
  // YES switches off the conversation list's tip line.
  static void isNotTips(bool notTips);
  static bool isNotTips();
  // Sets the message decoder, caches the app type and key (a different key forgets the
  // binding), uploads the device identifier as token, answers (0, "初始化成功") at once.
  static void start(const std::optional<std::string>& appKey, int64_t appType, TextCallBack callBack);
  // Binds the customer (empty or nullopt: a guest) and logs into the IM server; a complete
  // binding ends with the conversation load's answer. Platform errors pass on unchanged; a
  // platform answer without the user's row is kJQIMUnknownPushUser.
  static void bindingUser(const std::optional<std::string>& appKey, const std::optional<std::string>& userName,
                          TextCallBack callBack);
  // Logs out, forgets the customer when the logout succeeded, and binds a guest either way.
  static void unBindingUser(int64_t unused, TextCallBack callBack);
  // The conversations with unread counts for the cached app type; always code 0 (the login
  // itself succeeded), "漫游数据成功，登录成功" or "登录成功漫游数据失败".
  static void loadConversationsWithCountFromServer(TextCallBack callBack);
  // The opening of a remote notification reported to the messaging server (1003052), only
  // when the app is not active (the user opened it from the notification). start installs
  // it as the notification centre's click report.
  static void uploadApnsMsgClickEvent(const ns::Dictionary& payload, JQIMResultCallBack callback);
  // The platform's public key (configuration "pushRsaModulus", 256 hexadecimal digits,
  // exponent "pushRsaExponent", default "10001") encrypts the device identifier and the
  // customer code; nullopt without a usable key.
  static std::optional<std::string> rsaEncrypt(const std::string& text);
  // 1102898 with the app type as text; (error number, error text).
  static void initData(const std::optional<std::string>& clientToken, const std::optional<std::string>& appKey,
                       int64_t appType, const std::optional<std::string>& custCode, TextCallBack callBack);
  // 1102897 with the encrypted identifier and code, then the IM login with the row's user;
  // a failed lookup answers (-1, "请咨询服务提供商"), a lookup without rows not at all.
  // After a login the account list (1102896) and the conversation rows (1102895) follow.
  static void registerApp(const std::optional<std::string>& appKey, const std::string& custCode,
                          const std::optional<std::string>& password, TextCallBack callBack);
  // 1102898 with the device identifier as client token and customer code, then registerApp.
  static void registerFromApp(const std::optional<std::string>& appKey, TextCallBack callBack);
  static void setMsgState(const std::optional<std::string>& appKey, const std::optional<std::string>& msgType,
                          TextCallBack callBack);
  static void followAccount(const std::optional<std::string>& appKey, ReplyCallBack callBack);
  static void keepHeart(const std::optional<std::string>& puid, int64_t appType, TextCallBack callBack);
  static void pushTypeShowControl(JQIMResultCallBack callBack);
  // Keeps the token's text in the notification centre and uploads the push preferences of
  // the login user with "appkey": the given key, else the cached one, else none.
  static void uploadDeviceToken(const std::optional<std::string>& appKey, const ns::Data& deviceToken);
  // Empties the app's caches folder on a background queue; done runs there after.
  static void clearDiskCache(std::function<void()> done = nullptr);

  // The cached id (tests, and the binding sequences), and the id a scripted successful
  // binding caches in the callers' tests.
  static void setLoginUserPuid(std::optional<std::string> puid);
  static void setPuidAfterBinding(std::optional<std::string> puid);
  static void resetForTests();
};
