// The platform's conversation lists turned into stored conversations and contacts.
#include "JQHttpService.h"

#include "JQIMCacheHelper.h"
#include "JQIMDBManager.h"
#include "JQIMQXUserDB.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMStringHelper.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"

namespace {

// Fallback text for agent conversations (channel 1) whose row has an absent or empty "msg". The
// other channels never take it: their text comes from the stored conversation or stays unset.
constexpr const char* kConverseDefaultText = "专心，专注为您服务";

// An absent key and a null value both give nullopt, while an empty text comes back as a value.
// Callers rely on the difference: a row with an empty "ofid" still counts as having one.
std::optional<std::string> converseRowText(const ns::Dictionary& row, const char* key) {
  const ns::Value* v = row.find(key);
  if (!v || v->isNull()) return std::nullopt;
  return v->stringValue();
}

// The IM user name of the bound platform user.
std::optional<std::string> converseBoundUser() {
  // A cached value that is not text gives nullopt; the NotEmpty rule in uerList then leaves "ofid"
  // unset.
  ns::Value v = JQIMCacheHelper::valueForKey("SDK_LOGINUSER_USERNAME");
  return v.isText() ? std::optional<std::string>(v.text()) : std::nullopt;
}

// One queue for every batch: two refreshes never interleave their writes.
const gcd::QueuePtr& converseStorageQueue() {
  // Created on first use and kept for the life of the process, so later batches line up behind
  // earlier ones.
  static const gcd::QueuePtr q = gcd::createSerialQueue("JQIMStorageQueue_qx");
  return q;
}

// Shared completion of the three list calls. The service is held weakly, so a pending request does
// not keep it alive: if it is gone by the time of the reply, the rows are not stored, but the
// caller still gets its result. A reply with an error stores nothing and posts no change.
JQIMResultCallBack converseReplyHandler(std::weak_ptr<JQHttpService> weak, JQIMResultCallBack callBack) {
  return [weak, callBack](const JQIMResultVo& r) {
    if (r.errorNo == 0)
      if (auto me = weak.lock())
        me->dealWithOnlineChatsData(r.rows(), [] {
          ns::NotificationCenter::defaultCenter().postNotificationName("Converse_Change");
        });
    if (callBack) callBack(r);
  };
}

}  // namespace

// The match is exact. An absent channel compares unequal to both names and ends as 0, like an
// unknown one.
int64_t JQHttpService::getChannel(const Text& channel) {
  if (channel == "kefu") return 1;
  if (channel == "push") return 2;
  return 0;
}

void JQHttpService::converseList(const Text& appkey, const Text& custCode, JQIMResultCallBack callBack) {
  // shared_from_this needs the service to be owned by a shared_ptr already, as sharedInstance()
  // and make() return it.
  std::weak_ptr<JQHttpService> weak = std::static_pointer_cast<JQHttpService>(shared_from_this());
  // The two rules treat a missing argument differently: a blank appkey leaves the common "app_key"
  // in place, while an absent custCode takes "cust_code" out of the request.
  post("sj1generalUrl", "1102895",
       {{"app_key", appkey, FieldRule::NotBlank}, {"cust_code", custCode, FieldRule::Unconditional}},
       converseReplyHandler(weak, std::move(callBack)));
}

void JQHttpService::getCoustomeServiceList(const Text& appkey, JQIMResultCallBack callback) {
  std::weak_ptr<JQHttpService> weak = std::static_pointer_cast<JQHttpService>(shared_from_this());
  post("sj1generalUrl", "1102175", {{"app_key", appkey, FieldRule::NotBlank}},
       converseReplyHandler(weak, std::move(callback)));
}

void JQHttpService::getCoustomeCommonService(const Text& puid, const Text& appkey, const Text& apptype,
                                             JQIMResultCallBack callback) {
  std::weak_ptr<JQHttpService> weak = std::static_pointer_cast<JQHttpService>(shared_from_this());
  // An absent puid or apptype also removes a common field of that name, so callers pass both when
  // the platform needs them.
  post("sj1generalUrl", "110215202",
       {{"app_key", appkey, FieldRule::NotBlank},
        {"puid", puid, FieldRule::Unconditional},
        {"app_type", apptype, FieldRule::Unconditional}},
       converseReplyHandler(weak, std::move(callback)));
}

// Builds the conversation to store from one row, without writing it. What the row must not
// overwrite (unread count, time, mostly the text) is read from the stored conversation here, on
// the caller's thread, before the batch is queued.
std::shared_ptr<JQIMConverseMessage> JQHttpService::getConverseMsg(const ns::Dictionary& row) {
  auto c = std::make_shared<JQIMConverseMessage>();
  const Text ofid = converseRowText(row, "ofid");
  const Text status = converseRowText(row, "status");
  const Text msg = converseRowText(row, "msg");
  const int64_t channel = getChannel(converseRowText(row, "channel"));
  // Ten random digits, new on each call, so the same row gets another id at every refresh. The
  // stored conversation is therefore found by its target user, not by this id.
  c->setMessageId(JQIMStringHelper::generateRandomStr(10, "0123456789"));
  const Text login = JQIMSDKHelper::getLoginUserName();
  c->setToUser(login);
  // The configured domain: the engine's is empty until a login.
  c->setToJid(login.value_or("") + "@" + JQIMSDKConfig::shareInstance()->xmppDomain().value_or(""));
  c->setFromUser(ofid);
  c->setTargetUser(ofid);
  c->setFromJid(converseRowText(row, "JID"));
  c->setTargetUserName(converseRowText(row, "nickname"));
  c->setPhotoUrl(converseRowText(row, "thumbpic"));
  c->setType(0);
  auto store = JQIMDBManager::shareInstance();
  // Without a store or an "ofid" there is nothing to look up, and the row is handled as a new
  // conversation: count 0, no time.
  JQIMConverseRef stored = store && ofid ? store->queryAConverseByTargetUser(*ofid) : nullptr;
  c->setMsgCount(stored ? stored->msgCount() : 0);
  c->setChannel(channel);
  // The extension starts as a copy of the whole row, so fields not mapped above stay readable. The
  // keys below are set afterwards and win over row fields of the same name.
  ns::Dictionary ext = row;
  ext.set("notAcceptPush", "1");
  if (status) ext.set("SDKDefaultAction", *status);
  ext.set("SDKDefaultStyle", channel == 1 ? "1" : "0");
  c->setExt(std::move(ext));
  const std::string rowText = msg && !msg->empty() ? *msg : std::string(kConverseDefaultText);
  if (channel == 1) {
    // Status "0" takes the row's text, any other status keeps the stored one. With "agent said"
    // stored and a row of msg "new", status "1" leaves "agent said" and status "0" gives "new". An
    // agent not stored yet, or stored without a text, takes the row's text whatever the status.
    if (status == "0" || !stored || !stored->text()) {
      c->setText(rowText);
    } else {
      c->setText(stored->text());
    }
    c->setIsToTop(true);
  } else if (stored) {
    // Outside the agent channel the row's "msg" is not used as text and stays only in the
    // extension; a new conversation here has no text.
    c->setText(stored->text());
  }
  if (stored) c->setTime(stored->time());
  return c;
}

// Gives the contact of a row. A known contact is changed in place, so the entry in the map changes
// too, and keeps its id, JID and type; an unknown one is created but not added to the map.
std::shared_ptr<JQIMUser> JQHttpService::getUser(const ns::Dictionary& row,
                                                 const std::map<std::string, std::shared_ptr<JQIMUser>>& known) {
  // Absent texts become empty ones and are written as such, to known contacts as well: a row
  // without "nickname" empties all three names.
  const std::string ofid = converseRowText(row, "ofid").value_or("");
  const std::string nick = converseRowText(row, "nickname").value_or("");
  const std::string pic = converseRowText(row, "thumbpic").value_or("");
  const Text phone = converseRowText(row, "phone");
  const Text psa = converseRowText(row, "username");
  std::shared_ptr<JQIMUser> user;
  if (auto it = known.find(ofid); it != known.end() && it->second) {
    user = it->second;
    // Works on a copy that is set back, so other keys of a known contact survive. An absent phone
    // or user name is written as null and replaces the earlier value.
    ns::Dictionary ext = user->userExt();
    if (!ext.empty()) {
      ext.set("phone", phone ? ns::Value(*phone) : ns::Value());
      ext.set("psa", psa ? ns::Value(*psa) : ns::Value());
      user->setUserExt(std::move(ext));
    }
  } else {
    user = std::make_shared<JQIMUser>();
    user->setUserID(ofid);
    user->setJid(converseRowText(row, "JID").value_or(""));
    user->setUserType(0);
    ns::Dictionary ext;
    ext.set("phone", phone ? ns::Value(*phone) : ns::Value());
    ext.set("psa", psa ? ns::Value(*psa) : ns::Value());
    user->setUserExt(std::move(ext));
  }
  user->setNickName(nick);
  user->setUserName(nick);
  user->setRemark(nick);
  user->setUserDescription(converseRowText(row, "description").value_or(""));
  user->setThumbPhotoUrl(pic);
  user->setOriginalPhotoUrl(pic);
  user->setIsAttention(false);
  user->setIsToTop(true);
  return user;
}

void JQHttpService::dealWithOnlineChatsData(const ns::Array& rows, std::function<void()> callBack) {
  // Returns before the hidden list is touched, so an empty reply keeps the earlier one.
  if (rows.empty()) return;
  std::map<std::string, std::shared_ptr<JQIMUser>> known;
  if (auto store = JQIMDBManager::shareInstance())
    for (auto& u : store->queryUsersByUserType(JQIMSDKConfig::shareInstance()->getUserType("default")))
      if (u) known[u->userID()] = u;
  // Collected afresh for each batch and written as a whole below, so an account that is visible
  // again drops off the list.
  ns::Array hidden;
  JQIMConverseList converses;
  JQIMUserList users;
  for (const auto& v : rows) {
    const ns::Dictionary* row = v.ifDictionary();
    // Entries that are not dictionaries are skipped. If no row is left, the hidden list becomes
    // empty, nothing is stored and the callback does not run.
    if (!row) continue;
    const Text ofid = converseRowText(*row, "ofid");
    // Hiding only lists the account; its conversation and contact are stored like the others.
    if (converseRowText(*row, "visible") == "0" && ofid) hidden.push_back(ns::Value(*ofid));
    converses.push_back(getConverseMsg(*row));
    users.push_back(getUser(*row, known));
  }
  // Written before the batch is queued, so the list is already current when the callback announces
  // the change.
  JQIMCacheHelper::setValue(ns::Value(std::move(hidden)), "SDK_CUSTOMERITEMNOSHOWDATALISTJID");
  if (!converses.empty()) insertConverseMessageObjects(converses, users, std::move(callBack));
}

void JQHttpService::insertConverseMessageObjects(const JQIMConverseList& rows, const JQIMUserList& users,
                                                 std::function<void()> callBack) {
  // The block copies both lists and the callback, because the caller's are gone when it runs.
  gcd::async(converseStorageQueue(), [rows, users, callBack] {
    if (auto store = JQIMDBManager::shareInstance()) {
      if (!users.empty()) store->insertUsers(users);
      store->insertConverses(rows);
      // Comes after the insert, so that rows new in this batch exist when their counts are
      // written.
      store->updateConvsersCount(rows);
    }
    // Queued after the writes of the same block, so whoever hears of the change reads the new
    // rows. It runs without a store too.
    if (callBack) gcd::async(gcd::mainQueue(), callBack);
  });
}

// Unlike the conversation lists, the contacts are handed to the database inside the completion,
// before the caller's callback, and no "Converse_Change" is posted.
void JQHttpService::uerList(const Text& appkey, const Text&, JQIMResultCallBack callBack) {
  post("sj1generalUrl", "1102896",
       {{"app_key", appkey, FieldRule::NotBlank},
        {"ofid", converseBoundUser(), FieldRule::NotEmpty}},
       [callBack](const JQIMResultVo& r) {
         if (r.errorNo == 0) {
           auto store = JQIMDBManager::shareInstance();
           std::map<std::string, std::shared_ptr<JQIMUser>> known;
           if (store)
             for (auto& u : store->queryUsersByUserType(8))
               if (u) known[u->userID()] = u;
           const std::string domain = JQIMSDKConfig::shareInstance()->xmppDomain().value_or("");
           JQIMUserList users;
           for (const auto& v : r.rows()) {
             const ns::Dictionary* row = v.ifDictionary();
             if (!row) continue;
             const std::string cpuid = converseRowText(*row, "cpuid").value_or("");
             // An absent or non-numeric state reads as 0: accepted.
             const bool accepts = row->get("state").integerValue() == 0;
             std::shared_ptr<JQIMUser> user;
             // The map holds no null contacts, so a hit can be used as it is. Names, pictures and
             // JID are filled only for an account not stored yet.
             if (auto it = known.find(cpuid); it != known.end()) {
               user = it->second;
             } else {
               user = std::make_shared<JQIMUser>();
               user->setUserID(cpuid);
               user->setNickName(converseRowText(*row, "cnick_name").value_or(""));
               user->setUserName(converseRowText(*row, "name").value_or(""));
               user->setRemark(converseRowText(*row, "remark").value_or(""));
               user->setUserDescription(converseRowText(*row, "description").value_or(""));
               const std::string pic = converseRowText(*row, "headImageUrl").value_or("");
               user->setThumbPhotoUrl(pic);
               user->setOriginalPhotoUrl(pic);
               // The configured domain: the engine's is empty until a login.
               user->setJid(cpuid + "@" + domain);
               user->setUserType(8);
               user->setIsAttention(false);
             }
             user->setIsAcceptPush(accepts);
             // The extension is a copy: only "msgtypeid" changes, and it has to be set back to
             // take effect.
             ns::Dictionary ext = user->userExt();
             ext.set("msgtypeid", row->get("id"));
             user->setUserExt(std::move(ext));
             users.push_back(std::move(user));
           }
           // userDB() is checked because its path, queue and options are used below to reach the
           // same contact database through the same queue.
           if (store && !users.empty() && store->userDB()) {
             auto qx = std::make_shared<JQIMQXUserDB>(store->userDB()->dbPath(), store->userDB()->dbQueue(),
                                                      store->userDB()->openOptions());
             qx->insertQXMsgTypeidUsers(users);
           }
         }
         if (callBack) callBack(r);
       });
}
