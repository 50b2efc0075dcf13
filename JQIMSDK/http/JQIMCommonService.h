#pragma once
// Base of the messaging HTTP services: each service object owns its own network helper
// (so cancelling one service's requests leaves the others running) and puts the
// process's memory cache in front of requests marked isCache. A cached request whose
// answer is held is answered at once from a copy (on the caller's thread), the first time
// only for this service object, and is sent all the same; its fresh answer is stored when
// it is a success (failures are never replayed) and then handed over. Any thread.
//
//   class MyService : public JQIMCommonService { ... post(req, cb); ... };
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "JQIMNetHelper.h"

class JQIMCommonService : public ns::Object {
 public:
  std::string className() const override { return "JQIMCommonService"; }
  ~JQIMCommonService() override;

  std::shared_ptr<JQIMNetHelper> netHelper();
  virtual void post(const std::shared_ptr<JQIMRequestVo>& request, JQIMResultCallBack callBack);
  virtual void cancelAllRequets();

  // A request of the messaging server's API with these fields (URL: the configuration's
  // "generalUrl"); the fields are set last, so the session key is added.
  static std::shared_ptr<JQIMRequestVo> makeRequest(ns::Dictionary fields);

 private:
  std::mutex mu_;
  std::shared_ptr<JQIMNetHelper> netHelper_;
  std::set<std::string> cacheReaded_;
};
