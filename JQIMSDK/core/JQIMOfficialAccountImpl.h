#pragma once
// Service accounts: publishing accounts the user finds, follows, unfollows, reads and lets
// push or not. Their records are users of the configured type "off"; the followed ones are
// kept in the user table in step with the server. JQIMOfficialService builds the HTTP calls
// (function numbers 1003005 to 1003011) and posts them through the engine's services.
//
//   auto accounts = JQIMOfficialAccountImpl::initWithDelegate(facade);
//   accounts->searchAttentionOfficialAccounts([](const JQIMResultVoRef& r) {
//     auto followed = JQIMObjectsOf<JQIMUser>(r->results);
//   });
// Call it on the main queue, as the facade does; the lists are parsed on a global queue and
// every callback runs on the main queue. The facade is held weakly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "JQIMEngineServices.h"
#include "JQIMManagerDelegate.h"
#include "JQIMModule.h"

// The server's service-account calls, each reply handed on unchanged. The login user is the
// subscriber ("subname"), the account the publisher ("pubname"); a missing login user leaves
// its field out.
class JQIMOfficialService {
 public:
  using ResultCallBack = std::function<void(const JQIMResultVoRef&)>;
  explicit JQIMOfficialService(std::shared_ptr<JQIMEngineServices> services = JQIMEngineServices::make())
      : services_(std::move(services)) {}

  void searchAttentionOfficialAccounts(ResultCallBack callBack);                                      // 1003011
  void attentionOfficialAccount(const JQIMUserRef& account, ResultCallBack callBack);                 // 1003007
  void cancelAttentionOfficialAccount(const std::string& accountId, ResultCallBack callBack);         // 1003008
  void searchOfficialAccountsByKey(const std::string& key, int64_t pageNo, int64_t pageCount,
                                   ResultCallBack callBack);                                         // 1003005
  void searchAttentionOfficialAccountDetailInfo(const std::string& accountId, ResultCallBack callBack);  // 1003006
  void searchOfficialAccountHisMessage(const std::string& accountId, int64_t pageNo, int64_t pageCount,
                                       ResultCallBack callBack);                                     // 1003009
  void setOfficialAccountAccept(const std::string& accountId, bool isAccept, ResultCallBack callBack);  // 1003010

 private:
  ns::Dictionary subscription(const char* funcNo, const std::string& accountId) const;
  std::shared_ptr<JQIMEngineServices> services_;
};

class JQIMOfficialAccountImpl : public JQIMXmppMoudle {
 public:
  using ResultCallBack = JQIMOfficialService::ResultCallBack;
  explicit JQIMOfficialAccountImpl(std::weak_ptr<JQIMManagerDelegate> delegate)
      : delegate_(std::move(delegate)), service_(std::make_shared<JQIMOfficialService>()) {}
  static std::shared_ptr<JQIMOfficialAccountImpl> initWithDelegate(std::weak_ptr<JQIMManagerDelegate> delegate) {
    return std::make_shared<JQIMOfficialAccountImpl>(std::move(delegate));
  }
  std::string className() const override { return "JQIMOfficialAccountImpl"; }
  const std::shared_ptr<JQIMOfficialService>& service() const { return service_; }
  void setService(std::shared_ptr<JQIMOfficialService> s) { service_ = std::move(s); }

  void searchAttentionOfficialAccounts(ResultCallBack callBack);
  void searchOfficialAccountsByKey(const std::string& key, int64_t pageNo, int64_t pageCount, ResultCallBack callBack);
  void searchAttentionOfficialAccountDetailInfo(const std::string& accountId, ResultCallBack callBack);
  // The record is marked followed at once; it is stored only when the server agreed.
  void attentionOfficialAccount(const JQIMUserRef& account, ResultCallBack callBack);
  void cancelAttentionOfficialAccount(const std::string& accountId, ResultCallBack callBack);
  void setOfficialAccountAccept(const std::string& accountId, bool isAccept, ResultCallBack callBack);
  void searchOfficialAccountHisMessage(const std::string& accountId, int64_t pageNo, int64_t pageCount,
                                       ResultCallBack callBack);

  JQIMUserList queryHistoryOfficialAccount();
  void asyncQueryHistoryOfficialAccount(std::function<void(const JQIMUserList&)> callBack);
  JQIMUserList queryHistoryOfficialAccountByName(const std::string& key);

  static int64_t officialType();
  // A reply row as a service-account record.
  static JQIMUserRef accountOfRow(const ns::Dictionary& row);

 private:
  std::weak_ptr<JQIMManagerDelegate> delegate_;
  std::shared_ptr<JQIMOfficialService> service_;
};
