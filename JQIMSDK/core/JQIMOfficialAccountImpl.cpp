// Service accounts: the HTTP calls and the store of followed accounts.
#include "JQIMOfficialAccountImpl.h"

#include <map>

#include "JQIMDBManager.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "dispatch/Queue.h"

namespace {

// Reads a reply field as text whatever its type: a number becomes its description, so an id sent
// as a number still works, and null becomes an empty string.
std::string officialText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : (v.isNull() ? std::string() : v.description());
}

// Gives a null reply or one whose results are not an array the shared empty array, so callers can
// loop without a check. The array is static because a reference is returned; otherwise the
// reference points into r->results and holds only until those are replaced.
const ns::Array& officialRows(const JQIMResultVoRef& r) {
  static const ns::Array none;
  return r && r->results.isArray() ? r->results.array() : none;
}

// A given base is changed in place, not copied. With null the caller gets a fresh record with type
// and id set, enough to carry one flag to an update.
JQIMUserRef officialAccountRecord(const JQIMUserRef& base, int64_t type, const std::string& id) {
  auto u = base ? base : std::make_shared<JQIMUser>();
  u->setUserType(type);
  u->setUserID(id);
  return u;
}

// Copies the stored followed, accept-push and pinned flags onto the record.
void officialTakeStoredFlags(const JQIMUserRef& u) {
  auto store = JQIMDBManager::shareInstance();
  auto stored = store ? store->queryAHisUserByUserId(u->userID()) : nullptr;
  // With no store or no stored record the flags stay as the caller set them.
  if (!stored) return;
  u->setIsAttention(stored->isAttention());
  u->setIsAcceptPush(stored->isAcceptPush());
  u->setIsToTop(stored->isToTop());
}

}  // namespace

// ---------------------------------------------------------------- the HTTP calls

ns::Dictionary JQIMOfficialService::subscription(const char* funcNo, const std::string& accountId) const {
  ns::Dictionary f{{"funcNo", funcNo}, {"pubname", accountId}};
  if (auto me = JQIMSDKHelper::getLoginUserName()) f.set("subname", *me);
  return f;
}

// Here "username" carries the login user; in 1003006 and 1003009 the same field carries the
// account.
void JQIMOfficialService::searchAttentionOfficialAccounts(ResultCallBack callBack) {
  ns::Dictionary f{{"funcNo", "1003011"}};
  if (auto me = JQIMSDKHelper::getLoginUserName()) f.set("username", *me);
  services_->postFunction(f, std::move(callBack));
}

void JQIMOfficialService::attentionOfficialAccount(const JQIMUserRef& account, ResultCallBack callBack) {
  services_->postFunction(subscription("1003007", account ? account->userID() : std::string()), std::move(callBack));
}

void JQIMOfficialService::cancelAttentionOfficialAccount(const std::string& accountId, ResultCallBack callBack) {
  services_->postFunction(subscription("1003008", accountId), std::move(callBack));
}

void JQIMOfficialService::searchOfficialAccountsByKey(const std::string& key, int64_t pageNo, int64_t pageCount,
                                                      ResultCallBack callBack) {
  services_->postFunction({{"funcNo", "1003005"}, {"keyword", key}, {"type", "2"}, {"pageNo", pageNo},
                           {"pageSize", pageCount}},
                          std::move(callBack));
}

void JQIMOfficialService::searchAttentionOfficialAccountDetailInfo(const std::string& accountId,
                                                                   ResultCallBack callBack) {
  services_->postFunction({{"funcNo", "1003006"}, {"username", accountId}}, std::move(callBack));
}

void JQIMOfficialService::searchOfficialAccountHisMessage(const std::string& accountId, int64_t pageNo,
                                                          int64_t pageCount, ResultCallBack callBack) {
  services_->postFunction({{"funcNo", "1003009"}, {"username", accountId}, {"pageNo", pageNo}, {"pageSize", pageCount}},
                          std::move(callBack));
}

void JQIMOfficialService::setOfficialAccountAccept(const std::string& accountId, bool isAccept,
                                                   ResultCallBack callBack) {
  auto f = subscription("1003010", accountId);
  // The flag travels as the text "1" or "0", not as a boolean.
  f.set("accept", isAccept ? "1" : "0");
  services_->postFunction(f, std::move(callBack));
}

// ---------------------------------------------------------------- the module

int64_t JQIMOfficialAccountImpl::officialType() { return JQIMSDKConfig::shareInstance()->getUserType("off"); }

JQIMUserRef JQIMOfficialAccountImpl::accountOfRow(const ns::Dictionary& row) {
  auto u = std::make_shared<JQIMUser>();
  u->setUserType(officialType());
  u->setUserID(officialText(row, "username"));
  u->setUserName(officialText(row, "name"));
  // Nickname and remark are read back from the record, so the user name has to be set first. The
  // jid below depends on the id in the same way; with no domain configured it ends in "@".
  u->setNickName(u->userName());
  u->setRemark(u->userName());
  u->setJid(u->userID() + "@" + JQIMSDKConfig::shareInstance()->xmppDomain().value_or(""));
  u->setUserDescription(officialText(row, "description"));
  // A row without this key leaves the original photo unset, while a missing thumbnail is written
  // as an empty text.
  if (row.find("originalpic")) u->setOriginalPhotoUrl(officialText(row, "originalpic"));
  u->setThumbPhotoUrl(officialText(row, "thumbpic"));
  return u;
}

// Brings the stored accounts in step with the server's list. The reply is parsed on a global
// queue, the same reply object gets the records as its results, and the callback runs on the main
// queue. A failed reply, or one without an array, skips the parsing and reaches the callback
// unchanged.
void JQIMOfficialAccountImpl::searchAttentionOfficialAccounts(ResultCallBack callBack) {
  std::weak_ptr<JQIMOfficialAccountImpl> weak = std::static_pointer_cast<JQIMOfficialAccountImpl>(shared_from_this());
  service_->searchAttentionOfficialAccounts([weak, callBack](const JQIMResultVoRef& r) {
    gcd::async(gcd::globalQueue(), [weak, callBack, r] {
      if (r && r->errorNo == 0 && r->results.isArray()) {
        // Starts with the stored accounts by id and loses each one the server names; what is left
        // is no longer followed. With a, b and c stored and b, c and d in the reply, a is removed
        // and b, c and d are inserted. An empty reply array leaves the whole map, so all of those
        // accounts are removed.
        std::map<std::string, JQIMUserRef> left;
        auto store = JQIMDBManager::shareInstance();
        if (store)
          for (const auto& u : store->queryUsersByUserType(officialType(), true)) left[u->userID()] = u;
        JQIMUserList list;
        for (const auto& v : officialRows(r)) {
          const ns::Dictionary* row = v.ifDictionary();
          if (!row) continue;
          auto u = accountOfRow(*row);
          u->setIsAcceptPush(row->get("accept").boolValue());
          left.erase(u->userID());
          list.push_back(u);
        }
        // If the module is gone by now the table is left alone, but the callback still gets the
        // parsed list.
        if (weak.lock() && store) {
          JQIMUserList gone;
          for (const auto& [id, u] : left) gone.push_back(u);
          if (!gone.empty()) store->removeUsers(gone);
          store->insertUsers(list);
        }
        // Done last, because the rows read above live in the array this replaces.
        r->results = JQIMObjectsValue(list);
      }
      gcd::async(gcd::mainQueue(), [callBack, r] {
        if (callBack) callBack(r);
      });
    });
  });
}

void JQIMOfficialAccountImpl::searchOfficialAccountsByKey(const std::string& key, int64_t pageNo, int64_t pageCount,
                                                          ResultCallBack callBack) {
  std::weak_ptr<JQIMOfficialAccountImpl> weak = std::static_pointer_cast<JQIMOfficialAccountImpl>(shared_from_this());
  service_->searchOfficialAccountsByKey(key, pageNo, pageCount, [weak, callBack](const JQIMResultVoRef& r) {
    gcd::async(gcd::globalQueue(), [weak, callBack, r] {
      if (r && r->errorNo == 0 && r->results.isArray()) {
        JQIMUserList list;
        const auto& rows = officialRows(r);
        // The accounts are not the rows themselves: they sit in the "data" array of the last row.
        // Without such an array the results become an empty list, not an error.
        const ns::Dictionary* last = rows.empty() ? nullptr : rows.back().ifDictionary();
        const ns::Value* data = last ? last->find("data") : nullptr;
        if (data && data->isArray())
          for (const auto& v : data->array())
            if (const ns::Dictionary* row = v.ifDictionary()) {
              auto u = accountOfRow(*row);
              // A found account counts as not followed unless the stored record says otherwise, so
              // this must come before the stored flags are taken.
              u->setIsAttention(false);
              if (weak.lock()) officialTakeStoredFlags(u);
              list.push_back(u);
            }
        r->results = JQIMObjectsValue(list);
      }
      gcd::async(gcd::mainQueue(), [callBack, r] {
        if (callBack) callBack(r);
      });
    });
  });
}

// Works directly in the reply's callback, with no change of queue. Only the last row is used; a
// failed reply or one without rows is passed on as it came.
void JQIMOfficialAccountImpl::searchAttentionOfficialAccountDetailInfo(const std::string& accountId,
                                                                       ResultCallBack callBack) {
  std::weak_ptr<JQIMOfficialAccountImpl> weak = std::static_pointer_cast<JQIMOfficialAccountImpl>(shared_from_this());
  service_->searchAttentionOfficialAccountDetailInfo(accountId, [weak, callBack](const JQIMResultVoRef& r) {
    if (r && r->errorNo == 0 && !officialRows(r).empty())
      if (const ns::Dictionary* row = officialRows(r).back().ifDictionary()) {
        // The row points into r->results, so the record is built before the results are replaced.
        auto u = accountOfRow(*row);
        if (weak.lock()) officialTakeStoredFlags(u);
        r->results = JQIMObjectsValue(JQIMUserList{u});
        if (auto store = JQIMDBManager::shareInstance()) store->insertUser(u);
      }
    if (callBack) callBack(r);
  });
}

// A null account ends here, with no request and no callback.
void JQIMOfficialAccountImpl::attentionOfficialAccount(const JQIMUserRef& account, ResultCallBack callBack) {
  if (!account) return;
  account->setIsAttention(true);
  service_->attentionOfficialAccount(account, [account, callBack](const JQIMResultVoRef& r) {
    auto store = JQIMDBManager::shareInstance();
    // On a failed reply, or with no store, the callback runs at once. Otherwise it is handed to
    // insertUser as the completion, so the caller hears of success through the store.
    if (!r || r->errorNo != 0 || !store) {
      if (callBack) callBack(r);
      return;
    }
    store->insertUser(account, [callBack, r] {
      if (callBack) callBack(r);
    });
  });
}

void JQIMOfficialAccountImpl::cancelAttentionOfficialAccount(const std::string& accountId, ResultCallBack callBack) {
  // The id is captured by value, since the reply may come after the caller's string is gone.
  service_->cancelAttentionOfficialAccount(accountId, [accountId, callBack](const JQIMResultVoRef& r) {
    if (r && r->errorNo == 0)
      if (auto store = JQIMDBManager::shareInstance()) {
        // The conversation is deleted, but the account's row is only updated, through a record
        // that carries type, id and the cleared flag.
        store->removeAConverse(accountId);
        auto u = officialAccountRecord(nullptr, officialType(), accountId);
        u->setIsAttention(false);
        store->updateUserIsAttention(u);
      }
    if (callBack) callBack(r);
  });
}

void JQIMOfficialAccountImpl::setOfficialAccountAccept(const std::string& accountId, bool isAccept,
                                                       ResultCallBack callBack) {
  service_->setOfficialAccountAccept(accountId, isAccept, [accountId, isAccept, callBack](const JQIMResultVoRef& r) {
    // The stored flag follows the server: a refused change leaves it as it was.
    if (r && r->errorNo == 0)
      if (auto store = JQIMDBManager::shareInstance()) {
        auto u = officialAccountRecord(nullptr, officialType(), accountId);
        u->setIsAcceptPush(isAccept);
        store->updateUserIsAcceptPush(u);
      }
    if (callBack) callBack(r);
  });
}

// The reply goes to the caller as it came: no records are built and nothing is stored.
void JQIMOfficialAccountImpl::searchOfficialAccountHisMessage(const std::string& accountId, int64_t pageNo,
                                                              int64_t pageCount, ResultCallBack callBack) {
  service_->searchOfficialAccountHisMessage(accountId, pageNo, pageCount, std::move(callBack));
}

JQIMUserList JQIMOfficialAccountImpl::queryHistoryOfficialAccount() {
  auto store = JQIMDBManager::shareInstance();
  return store ? store->queryUsersByUserType(officialType(), true) : JQIMUserList{};
}

// The same query as queryHistoryOfficialAccount, run through the shared background-read helper,
// with the module passed in for the lambda to use.
void JQIMOfficialAccountImpl::asyncQueryHistoryOfficialAccount(std::function<void(const JQIMUserList&)> callBack) {
  JQIMReadInBackground<JQIMUserList, JQIMOfficialAccountImpl>(
      std::static_pointer_cast<JQIMOfficialAccountImpl>(shared_from_this()),
      [](JQIMOfficialAccountImpl& self) { return self.queryHistoryOfficialAccount(); }, std::move(callBack));
}

JQIMUserList JQIMOfficialAccountImpl::queryHistoryOfficialAccountByName(const std::string& key) {
  auto store = JQIMDBManager::shareInstance();
  if (!store) return {};
  JQIMUserList out;
  // The search by key can also return accounts that are no longer followed, as cancelling updates
  // the row instead of deleting it, so they are filtered out here.
  for (const auto& u : store->queryUserByKey(key, officialType()))
    if (u->isAttention()) out.push_back(u);
  return out;
}
