/*
 * Sends the push platform's numbered requests and runs the guest login built on them. The request
 * methods hand a list of fields with rules to post, which merges them over the common device
 * parameters, checks the address and passes the request to the network helper. A guest login runs
 * from start through guestFlow and getOfAccout, with a registration step when the platform asks
 * for one, and ends in LoginOF. The steps share state through cache entries with the SDK_ prefix,
 * so what one step stores goes into later requests, and the order of storing and sending matters.
 */
#include "JQHttpService.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "JQCacheHelper.h"
#include "JQIMCacheHelper.h"
#include "JQIMManager.h"
#include "JQIMNotificationCenter.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKDeviceHelper.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKManager.h"
#include "JQIMSDKUserSet.h"
#include "JQIMSecretStore.h"
#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/Log.h"

namespace {

// Guards both the shared pointer and the connect_ member of the instance. It is not recursive, so
// code that holds it must not call sharedInstance or connect.
std::mutex g_httpServiceMutex;
std::shared_ptr<JQHttpService>& httpServiceShared() {
  // Allocated once and never deleted, so the pointer stays usable while other static objects are
  // being destroyed at exit.
  static auto* p = new std::shared_ptr<JQHttpService>;
  return *p;
}

// The constant exists for its initializer, which registers the reset when the program loads; its
// value is not read.
[[maybe_unused]] const bool kHttpServiceReset =
    gcd::registerTestReset("JQIM push platform client", [] { JQHttpService::resetForTests(); });

// Text is returned as it is and a number as its text; any other kind of value reads as missing.
// Empty text is still a value, which is why getParam tests for it separately.
JQHttpService::Text httpServiceCached(const char* key) {
  ns::Value v = JQIMCacheHelper::valueForKey(key);
  if (v.isText()) return v.text();
  if (v.isNumber()) return v.stringValue();
  return std::nullopt;
}

void httpServiceCache(const char* key, const JQHttpService::Text& value) {
  // A missing value removes the entry instead of leaving the old one. A guest row without a puid
  // thus clears the puid of the previous login.
  if (value) {
    JQIMCacheHelper::setValue(ns::Value(*value), key);
  } else {
    JQIMCacheHelper::removeObjectForKey(key);
  }
}

// A single space counts as not empty here but as blank in the next test, so the two field rules
// differ on such input.
bool httpServiceNotEmpty(const JQHttpService::Text& t) { return t && !t->empty(); }
// Not blank: something left once white space is trimmed.
bool httpServiceNotBlank(const JQHttpService::Text& t) {
  // The parameter is unsigned because isspace is undefined for negative values, which the bytes of
  // Chinese text in UTF-8 would be with a signed char.
  return t && std::any_of(t->begin(), t->end(), [](unsigned char c) { return !std::isspace(c); });
}

JQHttpService::Text httpServiceRowText(const ns::Dictionary& row, const char* key) {
  const ns::Value* v = row.find(key);
  // A missing key and a null both read as no value, while empty text is kept. Numbers are turned
  // into text, so a comparison such as the one with "1" in getOfAccout works for either form.
  if (!v || v->isNull()) return std::nullopt;
  return v->stringValue();
}

// Failures found on this side take the same shape as a server reply, so a caller handles both by
// testing errorNo.
JQIMResultVo httpServiceFailure(const std::string& text) {
  JQIMResultVo r;
  r.errorNo = -1;
  r.errorInfo = text;
  return r;
}

// Stands in for a missing callback, so the code that follows can call or capture it without
// testing it each time.
void httpServiceNoop(const JQIMResultVo&) {}

}  // namespace

std::shared_ptr<JQHttpService> JQHttpService::sharedInstance() {
  std::lock_guard<std::mutex> l(g_httpServiceMutex);
  auto& p = httpServiceShared();
  if (!p) {
    p = std::make_shared<JQHttpService>();
    // The network helper is set under the same lock that publishes the instance, so no caller can
    // get a service whose helper is still null.
    p->connect_ = std::make_shared<JQIMNetHelper>();
  }
  return p;
}

std::shared_ptr<JQHttpService> JQHttpService::make() {
  // Must come before the lock below: sharedInstance takes the same mutex, and calling it while
  // holding that mutex would deadlock.
  auto s = sharedInstance();
  std::lock_guard<std::mutex> l(g_httpServiceMutex);
  // The instance stays the same and only its helper is replaced, so pointers to the service
  // obtained earlier also use the new one.
  s->connect_ = std::make_shared<JQIMNetHelper>();
  return s;
}

void JQHttpService::resetForTests() {
  std::lock_guard<std::mutex> l(g_httpServiceMutex);
  // Only the shared reference is dropped. Code that still holds the old instance keeps it alive,
  // while the next sharedInstance call creates a new one.
  httpServiceShared().reset();
}

// Returns a copy of the pointer taken under the lock, so the helper in use stays alive even if
// make replaces it in the meantime.
std::shared_ptr<JQIMNetHelper> JQHttpService::connect() const {
  std::lock_guard<std::mutex> l(g_httpServiceMutex);
  return connect_;
}

// These accessors read the cache on every call and keep no copy, so a request built after a cache
// change carries the new value.
JQHttpService::Text JQHttpService::app_key() { return httpServiceCached("SDK_APP_KEY"); }
JQHttpService::Text JQHttpService::app_type() { return httpServiceCached("SDK_APP_TYPE_KEY"); }
JQHttpService::Text JQHttpService::cust_code() { return httpServiceCached("SDK_CUST_CODE"); }
JQHttpService::Text JQHttpService::app_puid() { return httpServiceCached("SDK_LOGINUSER_PUID"); }
JQHttpService::Text JQHttpService::tokenUDID() { return httpServiceCached("SDK_TOKEN"); }
JQHttpService::Text JQHttpService::rowText(const ns::Dictionary& row, const char* key) {
  return httpServiceRowText(row, key);
}
void JQHttpService::cacheText(const char* key, const Text& value) { httpServiceCache(key, value); }

// Builds the parameters common to all requests anew each time. Optional values that are empty are
// left out altogether rather than sent as empty text.
ns::Dictionary JQHttpService::getParam() {
  ns::Dictionary p;
  p.set("deviceId", JQIMSDKManager::imUDID());
  p.set("deviceType", JQIMSDKDeviceHelper::deviceType());
  p.set("osVersion", JQIMSDKDeviceHelper::osVersion());
  p.set("appVersion", JQIMSDKDeviceHelper::appVersion());
  p.set("sdkVersion", JQIMSDKDeviceHelper::sdkVersion());
  // Location is sent only if the setting is exactly "1". The array is built inside the branch, so
  // the location getters are not called otherwise.
  if (JQIMSDKConfig::shareInstance()->getConfigByKey("postion") == "1") {
    const std::pair<const char*, Text> place[] = {{"longitude", JQIMSDKDeviceHelper::longitude()},
                                                  {"latitude", JQIMSDKDeviceHelper::latitude()},
                                                  {"address", JQIMSDKDeviceHelper::addressName()},
                                                  {"city", JQIMSDKDeviceHelper::addressCity()}};
    for (const auto& [name, value] : place)
      if (httpServiceNotEmpty(value)) p.set(name, *value);
  }
  if (auto mac = JQIMSDKDeviceHelper::getMacAddress(); httpServiceNotEmpty(mac)) p.set("mac", *mac);
  if (auto net = JQIMSDKDeviceHelper::getNetWorkType(); !net.empty()) p.set("networkType", net);
  p.set("deviceBrand", JQIMSDKDeviceHelper::iphoneType());
  p.set("deviceCompany", "Apple Inc.");
  // The cached app key and type are defaults: a field of the same name in buildRequest is applied
  // later and can replace or remove them.
  if (auto key = app_key(); httpServiceNotEmpty(key)) p.set("app_key", *key);
  if (auto type = app_type(); httpServiceNotEmpty(type)) p.set("app_type", *type);
  return p;
}

bool JQHttpService::isAllowedUrl(const std::string& url) {
  std::string lower = url;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.rfind("https://", 0) == 0) return true;
  if (lower.rfind("http://", 0) != 0) return false;
  std::string rest = lower.substr(7);
  std::string host;
  if (!rest.empty() && rest[0] == '[') {
    host = rest.substr(1, rest.find(']') == std::string::npos ? std::string::npos : rest.find(']') - 1);
  } else {
    host = rest.substr(0, rest.find_first_of(":/?#"));
  }
  const bool dotted = !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isdigit(c) || c == '.';
  });
  return host == "localhost" || host == "::1" || (dotted && host.rfind("127.", 0) == 0);
}

// Parameters are laid down in order: device defaults, then the function number, then the caller's
// fields, with later ones overriding earlier ones. An address missing from the configuration
// becomes empty text.
std::shared_ptr<JQIMRequestVo> JQHttpService::buildRequest(const std::string& urlKey, const std::string& funcNo,
                                                           const std::vector<Field>& fields) {
  auto req = std::make_shared<JQIMRequestVo>();
  auto config = JQIMSDKConfig::shareInstance();
  req->url = (urlKey == "generalUrl" ? config->generalUrl() : config->getConfigByKey(urlKey)).value_or("");
  ns::Dictionary p = getParam();
  p.set("funcNo", funcNo);
  for (const auto& f : fields) {
    switch (f.rule) {
      // No value here means the key must be absent, even if getParam supplied it. With no app key
      // given, initData therefore sends none.
      case FieldRule::Unconditional:
        if (f.value) {
          p.set(f.name, *f.value);
        } else {
          p.remove(f.name);
        }
        break;
      // A blank value leaves the default alone. With no app key given, getUser still sends the
      // cached one.
      case FieldRule::NotBlank:
        if (httpServiceNotBlank(f.value)) p.set(f.name, *f.value);
        break;
      case FieldRule::NotEmpty:
        if (httpServiceNotEmpty(f.value)) p.set(f.name, *f.value);
        break;
    }
  }
  req->setParam(std::move(p));
  return req;
}

// The common way out for the request methods. Both a refusal and a server reply reach the caller
// through the callback; nothing is returned directly.
void JQHttpService::post(const std::string& urlKey, const std::string& funcNo, const std::vector<Field>& fields,
                         JQIMResultCallBack callBack) {
  auto req = buildRequest(urlKey, funcNo, fields);
  if (!callBack) callBack = httpServiceNoop;
  // The messaging server's own address has its own rules; the platform's are checked here.
  if (urlKey != "generalUrl" && !isAllowedUrl(req->url)) {
    // The platform's answers carry IM passwords: never over plain HTTP to another host.
    ns::logLine("push platform address refused (not https): " + urlKey);
    JQIMResultVo r = httpServiceFailure("推送平台地址须为 https");
    // The refusal is queued on the main queue instead of being called from inside post. The
    // callback and result are captured by value because post has returned or may return before
    // they are used.
    gcd::async(gcd::mainQueue(), [callBack, r] { callBack(r); });
    return;
  }
  connect()->post(req, std::move(callBack));
}

void JQHttpService::initData(const Text& clientToken, const Text& appkey, const Text& apptype, const Text& custcode,
                             JQIMResultCallBack callback) {
  // Stored before the request is built, so getParam and later requests already see the new type. A
  // missing type clears the stored one.
  httpServiceCache("SDK_APP_TYPE_KEY", apptype);
  post("sj1generalUrl", "1102898",
       {{"client_token", clientToken, FieldRule::Unconditional},
        {"app_key", appkey, FieldRule::Unconditional},
        {"app_type", apptype, FieldRule::Unconditional},
        {"cust_code", custcode, FieldRule::Unconditional}},
       std::move(callback));
}

// The device id travels as "client_token" and the user name as "cust_code". An empty password is
// left out instead of being sent empty.
void JQHttpService::getUser(const Text& appkey, const Text& udid, const Text& username, const Text& password,
                            JQIMResultCallBack callBack) {
  post("sj1generalUrl", "1102897",
       {{"app_key", appkey, FieldRule::NotBlank},
        {"client_token", udid, FieldRule::Unconditional},
        {"cust_code", username, FieldRule::Unconditional},
        {"password", password, FieldRule::NotEmpty}},
       std::move(callBack));
}

// First step of the guest login. The service must be owned by a shared_ptr, since shared_from_this
// is used to form the weak reference.
void JQHttpService::start(const Text& appkey, JQIMResultCallBack callback) {
  if (!callback) callback = httpServiceNoop;
  // A pending request should not keep the service alive. If the service is gone when the reply
  // arrives, the caller gets the reply itself and the login goes no further.
  std::weak_ptr<JQHttpService> weak = std::static_pointer_cast<JQHttpService>(shared_from_this());
  post("sj1generalUrl", "1102899", {{"app_key", appkey, FieldRule::NotBlank}},
       [weak, appkey, callback](const JQIMResultVo& reply) {
         if (auto me = weak.lock()) {
           me->guestFlow(appkey, reply, callback);
         } else {
           callback(reply);
         }
       });
}

// Second step: takes the guest account from the first row of the reply, stores it and goes on to
// log in. The callback runs here only on failure; otherwise it is handed on to the later steps.
void JQHttpService::guestFlow(const Text& appkey, const JQIMResultVo& reply, const JQIMResultCallBack& callback) {
  ns::logLine("99接口成功");
  if (reply.errorNo != 0) {
    // When the platform fails, the guest account cached by an earlier run becomes the login user
    // name, and the failed reply is still passed on.
    JQIMSDKHelper::setLoginUserName(httpServiceCached("SDK_TouristAccount"));
    callback(reply);
    return;
  }
  const ns::Dictionary* row = reply.rows().empty() ? nullptr : reply.rows().front().ifDictionary();
  if (!row) {
    // A success without the guest's row leaves nothing to log in with.
    callback(httpServiceFailure("平台未返回游客账号"));
    return;
  }
  const Text uid = httpServiceRowText(*row, "uid");
  const Text pwd = httpServiceRowText(*row, "pwd");
  const Text puid = httpServiceRowText(*row, "puid");
  const Text nick = httpServiceRowText(*row, "nick_name");
  const Text invoke = httpServiceRowText(*row, "invoke_ofserver");
  // Worked out before the puid entries below are overwritten. A missing puid counts as changed;
  // "7" against "7" does not, and "7" against "9" does. The flag is cached because LoginOF reads
  // it only when the login result arrives.
  const bool changed = !puid || puid != JQIMSDKManager::getLoginUserPuid();
  JQIMCacheHelper::setValue(ns::Value(changed), "SDK_NEEDCHANGEUSERBINGD_TOKEN");
  JQIMManager::shareInstance()->initSDKWithoutSocket(uid.value_or(""));
  httpServiceCache("SDK_TouristAccount", uid);
  httpServiceCache("SDK_TouristAccountPUID", puid);
  httpServiceCache("SDK_LOGINUSER_PUID", puid);
  httpServiceCache("SDK_LOGINUSER_USERNAME", uid);
  if (uid) JQCacheHelper::setItem(ns::Value(*uid), ns::Value("IM_SDK_USER"));
  // The password goes to the secret store, not to the cache with the other values. Empty text is
  // passed as no value.
  JQIMSecretStore::setSecret(httpServiceNotEmpty(pwd) ? pwd : std::nullopt, "IM_SDK_PWD");
  // Comes last so that the account, puid and flag are in place before the login and the requests
  // that follow it read them.
  getOfAccout(appkey, invoke, uid, pwd, nick, callback);
}

void JQHttpService::getOfAccout(const Text& appkey, const Text& invokeOfserver, const Text& username,
                                const Text& password, const Text& nickname, JQIMResultCallBack callback) {
  if (!callback) callback = httpServiceNoop;
  // Only "1" asks for registration. "0" or a missing value goes straight to the login, because an
  // empty optional compares unequal to any text.
  if (invokeOfserver != "1") {
    LoginOF(appkey, std::string(), username, password, std::move(callback));
    return;
  }
  std::weak_ptr<JQHttpService> weak = std::static_pointer_cast<JQHttpService>(shared_from_this());
  registerFromOF(username, password, nickname, [weak, appkey, username, password, callback](const JQIMResultVo& r) {
    auto me = weak.lock();
    // A failed registration ends the chain with its own reply. So does a service that no longer
    // exists, as there is nothing left to log in with.
    if (r.errorNo != 0 || !me) {
      callback(r);
      return;
    }
    me->LoginOF(appkey, std::string(), username, password, callback);
  });
}

void JQHttpService::registerFromOF(const Text& uid, const Text& pwd, const Text& nickname,
                                   JQIMResultCallBack callback) {
  post("ofHttpUrl", "1102009",
       {{"uid", uid, FieldRule::Unconditional},
        {"pwd", pwd, FieldRule::Unconditional},
        {"nick_name", nickname, FieldRule::Unconditional}},
       std::move(callback));
}

void JQHttpService::LoginOF(const Text&, const Text&, const Text& username, const Text& pwd,
                            JQIMResultCallBack callback) {
  if (!callback) callback = httpServiceNoop;
  // The decoder is chosen before the login starts, so it is already set when the connection begins
  // to deliver messages.
  JQIMSDKConfig::shareInstance()->setDataDecoder("JQIMQXXmppDecoder");
  ns::Dictionary ext;
  if (auto key = app_key(); httpServiceNotEmpty(key)) ext.set("appkey", *key);
  std::weak_ptr<JQHttpService> weak = std::static_pointer_cast<JQHttpService>(shared_from_this());
  JQIMManager::shareInstance()->loginWithUserName(
      username.value_or(""), pwd.value_or(""), ext, [weak, ext, callback](const JQIMResultVoRef& result) {
        // The flag guestFlow stored when the puid was missing or different. It is read on
        // completion, so it reflects the cache at that moment.
        if (JQIMCacheHelper::boolForKey("SDK_NEEDCHANGEUSERBINGD_TOKEN")) {
          auto set = JQIMSDKUserSet::shareInstance();
          JQIMManager::shareInstance()->uploadPushPreferences(
              JQIMSDKHelper::getLoginUserName(), JQIMNotificationCenter::shareInstance()->cacheToken(),
              set->isShowNotifyContent, set->isOpenSound, set->IsOpenHarassMode, ext, nullptr);
        }
        auto me = weak.lock();
        // For customers with this setting at "1", three more requests are started. They get no
        // callback and are not waited for, so the caller's callback does not depend on their
        // outcome.
        if (me && app_type() == "customer" && JQIMSDKConfig::shareInstance()->getConfigByKey("isNeedKeFu") == "1") {
          me->getCoustomeCommonService(app_puid(), app_key(), app_type(), nullptr);
          me->pushTypeShowControl(nullptr);
          me->getCommonAllocation(nullptr);
        }
        JQIMResultVo r;
        // Only the number and text of the login result are passed on. A null result becomes -1
        // with empty text, so the caller never sees it as success.
        r.errorNo = result ? result->errorNo : -1;
        r.errorInfo = result ? result->errorInfo.value_or("") : std::string();
        callback(r);
      });
}

void JQHttpService::uploadToken(const Text& appkey, const Text& deviceToken) {
  post("sj1generalUrl", "1102893",
       {{"app_key", appkey, FieldRule::NotBlank}, {"deviceToken", deviceToken, FieldRule::Unconditional}},
       [deviceToken](const JQIMResultVo& r) {
         // Success removes the stored token, and any failure, including a refused address, stores
         // it under SDK_DeviceToken. A failure without a token leaves the entry as it was.
         if (r.errorNo == 0) {
           JQCacheHelper::removeItem(ns::Value("SDK_DeviceToken"));
         } else if (deviceToken) {
           JQCacheHelper::setItem(ns::Value(*deviceToken), ns::Value("SDK_DeviceToken"));
         }
       });
}

void JQHttpService::pushTypeShowControl(JQIMResultCallBack callback) {
  if (!callback) callback = httpServiceNoop;
  post("sj1generalUrl", "1102857", {}, [callback](const JQIMResultVo& r) {
    // A failed or empty reply keeps the list cached before. Rows of which none is hidden do
    // replace it, with an empty list.
    if (r.errorNo == 0 && !r.rows().empty()) {
      ns::Array hidden;
      for (const auto& row : r.rows()) {
        const ns::Dictionary* d = row.ifDictionary();
        if (!d) continue;
        const ns::Value* status = d->find("status");
        const ns::Value* jid = d->find("JID");
        // The status is compared as text, so 0 sent as a number matches too. Rows with status 0
        // and JID "a" and status 1 and JID "b" give a list holding only "a". Rows without a usable
        // JID are skipped.
        if (status && status->stringValue() == "0" && jid && !jid->isNull() && !jid->stringValue().empty())
          hidden.push_back(ns::Value(jid->stringValue()));
      }
      JQIMCacheHelper::setValue(ns::Value(std::move(hidden)), "SDK_PUSHITEMNOSHOWDATALISTJID");
    }
    callback(r);
  });
}

void JQHttpService::getCommonAllocation(JQIMResultCallBack callback) {
  if (!callback) callback = httpServiceNoop;
  post("sj1generalUrl", "1102160", {}, [callback](const JQIMResultVo& r) {
    // The first row is cached whole, without picking out fields. A failure or an empty reply
    // leaves the earlier entry in place.
    if (r.errorNo == 0 && !r.rows().empty()) JQIMCacheHelper::setValue(r.rows().front(), "SDK_CommonAllocation");
    callback(r);
  });
}

// Shares its function number with changeToggleListState but identifies the user as well, by the
// cached login name and the customer code. Without an app key the cached one is sent, whereas the
// other method would then send none.
void JQHttpService::setAccpetMsg(const Text& appkey, const Text& custCode, const Text& msgtypeid, const Text& state,
                                 JQIMResultCallBack callBack) {
  post("sj1generalUrl", "1102894",
       {{"app_key", appkey, FieldRule::NotBlank},
        {"ofid", httpServiceCached("SDK_LOGINUSER_USERNAME"), FieldRule::NotEmpty},
        {"cust_code", custCode, FieldRule::Unconditional},
        {"msgtypeid", msgtypeid, FieldRule::Unconditional},
        {"state", state, FieldRule::Unconditional}},
       std::move(callBack));
}

void JQHttpService::changeToggleListState(const Text& appkey, const Text& state, const Text& msgtypeid,
                                          const Text& setType, JQIMResultCallBack callback) {
  post("sj1generalUrl", "1102894",
       {{"app_key", appkey, FieldRule::Unconditional},
        {"state", state, FieldRule::Unconditional},
        {"msgtypeid", msgtypeid, FieldRule::Unconditional},
        {"set_type", setType, FieldRule::Unconditional}},
       std::move(callback));
}

// The app type is sent even when none is cached, as empty text, whereas getParam would leave the
// key out.
void JQHttpService::setMsgState(const Text& appkey, const Text& subBztype, JQIMResultCallBack callback) {
  post("sj1generalUrl", "1102827",
       {{"app_key", appkey, FieldRule::NotBlank},
        {"app_type", app_type().value_or(""), FieldRule::Unconditional},
        {"subBztype", subBztype, FieldRule::Unconditional}},
       std::move(callback));
}

void JQHttpService::updateMsgClickState(const Text& serialNo, const Text& ofid, JQIMResultCallBack callback) {
  post("sj1generalUrl", "1102860",
       {{"serialNo", serialNo, FieldRule::Unconditional}, {"ofid", ofid, FieldRule::Unconditional}},
       std::move(callback));
}

// Reports a tapped notification by its message id, taken from "messageid" or, if that is missing,
// empty or not text, from "mid" inside "stateActionExt".
void JQHttpService::uploadApnsMsgClickEvent(const ns::Dictionary& payload, JQIMResultCallBack callback) {
  Text id;
  if (const ns::Value* v = payload.find("messageid"); v && v->isText() && !v->text().empty()) {
    id = v->text();
  } else if (const ns::Dictionary* ext = payload.get("stateActionExt").ifDictionary()) {
    if (const ns::Value* mid = ext->find("mid"); mid && mid->isText() && !mid->text().empty()) id = mid->text();
  }
  // Without an id nothing is sent and the callback is not called, so a caller must not wait for
  // it.
  if (!id) return;
  // This goes to the messaging server's address, so the platform address check in post does not
  // apply.
  post("generalUrl", "1003052",
       {{"username", JQIMSDKHelper::getLoginUserName(), FieldRule::Unconditional},
        {"messageId", id, FieldRule::Unconditional},
        {"deviceType", std::string("2"), FieldRule::Unconditional}},
       std::move(callback));
}

// A limit given as no value is left out of the request, so a caller can set an upper price alone.
// Empty text would be sent as it is.
void JQHttpService::subscribeStockInfo(const Text& appkey, const Text& userAccount, const Text& stockCode,
                                       const Text& upPrice, const Text& downPrice, const Text& upPercent,
                                       const Text& downPercent, JQIMResultCallBack callback) {
  post("sj1generalUrl", "1102011",
       {{"user_account", userAccount, FieldRule::Unconditional},
        {"stock_code", stockCode, FieldRule::Unconditional},
        {"up_price", upPrice, FieldRule::Unconditional},
        {"down_price", downPrice, FieldRule::Unconditional},
        {"up_percent", upPercent, FieldRule::Unconditional},
        {"down_percent", downPercent, FieldRule::Unconditional},
        {"app_key", appkey, FieldRule::Unconditional}},
       std::move(callback));
}

// Each argument without a value is dropped from the request, while "sessionkey" is the same fixed
// text in every call.
void JQHttpService::evaluationSatisfaction(const Text& sessionid, const Text& sid, const Text& cid, const Text& score,
                                           const Text& describe, const Text& spuid, const Text& cpuid,
                                           const Text& msgId, JQIMResultCallBack callback) {
  post("sj1generalUrl", "1102242",
       {{"sessionid", sessionid, FieldRule::Unconditional},
        {"sid", sid, FieldRule::Unconditional},
        {"cid", cid, FieldRule::Unconditional},
        {"score", score, FieldRule::Unconditional},
        {"describe", describe, FieldRule::Unconditional},
        {"spuid", spuid, FieldRule::Unconditional},
        {"cpuid", cpuid, FieldRule::Unconditional},
        {"sessionkey", std::string("-1"), FieldRule::Unconditional},
        {"msgId", msgId, FieldRule::Unconditional}},
       std::move(callback));
}

// Sends one request per call and sets no timer, so repetition is up to the caller. The type goes
// out as "roleType", apart from the cached "app_type" that getParam may add.
void JQHttpService::keepHeart(const Text& puid, const Text& apptype, JQIMResultCallBack callBackFunc) {
  post("sj1generalUrl", "1102412",
       {{"puid", puid, FieldRule::Unconditional},
        {"roleType", apptype, FieldRule::Unconditional},
        {"onlinecs_channel_type", std::string("app"), FieldRule::Unconditional}},
       std::move(callBackFunc));
}
