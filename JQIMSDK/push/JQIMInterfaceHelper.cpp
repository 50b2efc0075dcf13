#include "JQIMInterfaceHelper.h"

#include "JQHttpService.h"
#include "JQIMDataDecoder.h"
#include "dispatch/TestReset.h"

namespace {

std::mutex g_interfaceHelperMutex;
std::shared_ptr<JQIMInterfaceHelper>& interfaceHelperShared() {
  static auto* p = new std::shared_ptr<JQIMInterfaceHelper>;
  return *p;
}

[[maybe_unused]] const bool kInterfaceHelperReset =
    gcd::registerTestReset("JQIM interface helper", [] { JQIMInterfaceHelper::resetForTests(); });

JQIMResultCallBack interfaceHelperAnswer(JQIMInterfaceHelper::CallBack cb) {
  return [cb](const JQIMResultVo& r) {
    if (cb) cb(r.errorNo, r.errorInfo);
  };
}

}  // namespace

std::shared_ptr<JQIMInterfaceHelper> JQIMInterfaceHelper::sharedInstance() {
  std::lock_guard<std::mutex> l(g_interfaceHelperMutex);
  auto& p = interfaceHelperShared();
  if (!p) p = std::make_shared<JQIMInterfaceHelper>();
  return p;
}

void JQIMInterfaceHelper::resetForTests() {
  std::lock_guard<std::mutex> l(g_interfaceHelperMutex);
  interfaceHelperShared().reset();
}

std::optional<ns::Value> JQIMInterfaceHelper::valueForKeyData(const std::string& key) {
  {
    std::lock_guard<std::mutex> l(mu_);
    if (auto it = store_.find(key); it != store_.end()) return it->second;
  }
  // The decoder keeps the customer-service data itself.
  if (key == kJQIMKefuUserDataKey)
    if (auto kefu = JQIMQXXmppDecoder::kefuUserData()) return ns::Value(*kefu);
  return std::nullopt;
}

bool JQIMInterfaceHelper::setValueForKeyData(const ns::Value& object, const std::string& key) {
  if (key.empty() || object.isNull()) return false;
  std::lock_guard<std::mutex> l(mu_);
  store_[key] = object;
  return true;
}

void JQIMInterfaceHelper::subscribeStockInfo(const Text& appkey, const Text& userAccount, const Text& stockCode,
                                             const Text& upPrice, const Text& downPrice, const Text& upPercent,
                                             const Text& downPercent, ReplyCallBack callback) {
  JQHttpService::make()->subscribeStockInfo(appkey, userAccount, stockCode, upPrice, downPrice, upPercent,
                                            downPercent, [callback](const JQIMResultVo& r) {
                                              if (callback) callback(r.errorNo, r.errorInfo, r);
                                            });
}

void JQIMInterfaceHelper::changeToggleListState(const Text& appkey, const Text& state, const Text& msgtypeid,
                                                const Text& setType, CallBack callback) {
  JQHttpService::make()->changeToggleListState(appkey, state, msgtypeid, setType,
                                               interfaceHelperAnswer(std::move(callback)));
}

void JQIMInterfaceHelper::evaluationSatisfaction(const Text& sessionid, const Text& sid, const Text& cid,
                                                 const Text& score, const Text& describe, const Text& spuid,
                                                 const Text& cpuid, const Text& msgId, CallBack callback) {
  JQHttpService::make()->evaluationSatisfaction(sessionid, sid, cid, score, describe, spuid, cpuid, msgId,
                                                interfaceHelperAnswer(std::move(callback)));
}
