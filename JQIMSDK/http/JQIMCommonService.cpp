/*
 * Sends requests through a helper owned by the service object and, for cached ones, may run the
 * callback twice: first with the held answer, then with the fresh one. Held answers sit in the
 * shared memory cache under the flow number, while the set of flows already replayed belongs to
 * the object. One mutex guards that set and the helper's creation.
 */
#include "JQIMCommonService.h"

#include "JQIMMemoryCacheManager.h"
#include "JQIMSDKConfig.h"

namespace {

// A held answer; the cache keeps values, so the record travels as an object.
class JQIMCachedResult : public ns::Object {
 public:
  explicit JQIMCachedResult(JQIMResultVo r) : result(std::move(r)) {}
  std::string className() const override { return "JQIMResultVo"; }
  JQIMResultVo result;
};

}  // namespace

JQIMCommonService::~JQIMCommonService() {
  if (netHelper_) netHelper_->cancelAllRequets();
}

std::shared_ptr<JQIMNetHelper> JQIMCommonService::netHelper() {
  std::lock_guard<std::mutex> l(mu_);
  if (!netHelper_) netHelper_ = std::make_shared<JQIMNetHelper>();
  return netHelper_;
}

void JQIMCommonService::post(const std::shared_ptr<JQIMRequestVo>& request, JQIMResultCallBack callBack) {
  if (!request) return;
  if (!request->isCache) {
    netHelper()->post(request, std::move(callBack));
    return;
  }
  const std::string flow = request->flowNo();
  auto cache = JQIMMemoryCacheManager::shareInstance();
  bool answerFromCache = false;
  std::shared_ptr<JQIMCachedResult> held;
  {
    std::lock_guard<std::mutex> l(mu_);
    if (!cacheReaded_.count(flow)) {
      held = cache->valueForKey(flow).objectAs<JQIMCachedResult>();
      if (held) {
        cacheReaded_.insert(flow);
        answerFromCache = true;
      }
    }
  }
  // Called after the lock is released: the callback may post again, and netHelper() takes the same
  // mutex, which is not recursive.
  if (answerFromCache && callBack) callBack(JQIMResultVo(held->result));
  // The handler captures the request and the callback but not the service, so it does not depend
  // on the object's lifetime.
  netHelper()->post(request, [request, callBack](const JQIMResultVo& reply) {
    if (reply.errorNo == 0)
      JQIMMemoryCacheManager::shareInstance()->setValue(ns::Value(std::make_shared<JQIMCachedResult>(reply)),
                                                        request->flowNo());
    if (callBack) callBack(reply);
  });
}

void JQIMCommonService::cancelAllRequets() { netHelper()->cancelAllRequets(); }

std::shared_ptr<JQIMRequestVo> JQIMCommonService::makeRequest(ns::Dictionary fields) {
  auto req = std::make_shared<JQIMRequestVo>();
  req->url = JQIMSDKConfig::shareInstance()->generalUrl().value_or("");
  req->setParam(std::move(fields));
  return req;
}
