/*
 * Wraps the server's numbered functions in one method each: a method builds a field dictionary
 * with its function number and passes it to send, which posts it through connect_. On error number
 * 0 send first runs the method's own step, which may turn the raw rows into model objects or
 * update the local store, and then the caller's callback. The helpers at the top read rows and
 * drop null fields. Some methods return without a request or callback when a needed object is
 * null, while a bulk message of an unsupported kind is answered with a failure.
 */
#include "JQIMRequestService.h"

#include "JQIMCacheHelper.h"
#include "JQIMCommonService.h"
#include "JQIMDBManager.h"
#include "JQIMDataHelper.h"
#include "JQIMSDKHelper.h"
#include "JQIMScreenRecords.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"

namespace {

std::string requestSvcText(const ns::Value& v) {
  return v.isText() ? v.text() : (v.isNull() ? std::string() : v.description());
}

// The pointer refers to the reply's own rows, so a step must finish reading it before it assigns
// r.results. It is null when there are no rows or the chosen one is not a dictionary.
const ns::Dictionary* requestSvcRow(const JQIMResultVo& r, bool last = false) {
  const ns::Array& rows = r.rows();
  if (rows.empty()) return nullptr;
  return (last ? rows.back() : rows.front()).ifDictionary();
}

// The login user's name, or an absent field.
ns::Value requestSvcLoginUser() {
  auto me = JQIMSDKHelper::getLoginUserName();
  return me ? ns::Value(*me) : ns::Value();
}

// An unset key becomes empty text instead of null, because requestSvcFields drops nulls: the
// "sessionkey" field is then sent empty and not left out.
ns::Value requestSvcSessionKey() {
  ns::Value key = JQIMCacheHelper::valueForKey("JQIMHttpToken");
  return key.isNull() ? ns::Value(std::string()) : key;
}


// Absent values leave their field out.
ns::Dictionary requestSvcFields(std::initializer_list<std::pair<const char*, ns::Value>> fields) {
  ns::Dictionary out;
  for (const auto& [k, v] : fields)
    if (!v.isNull()) out.set(k, v);
  return out;
}

}  // namespace

void JQIMRequestService::send(ns::Dictionary fields, Step onSuccess, JQIMResultCallBack callBack, Step onFailure) {
  auto request = std::make_shared<JQIMRequestVo>();
  request->url = JQIMCommonService::makeRequest({})->url;
  request->setParam(std::move(fields));
  // The closure holds copies of the steps and the callback and does not refer to this object, so
  // running it does not depend on the service's lifetime.
  connect_->post(request, [onSuccess, onFailure, callBack](const JQIMResultVo& reply) {
    // The steps rewrite the reply in place, so they work on a copy. They must run before the
    // callback, which expects converted results and an updated store. A failed reply reaches the
    // callback too.
    JQIMResultVo r = reply;
    if (r.errorNo == 0) {
      if (onSuccess) onSuccess(r);
    } else if (onFailure) {
      onFailure(r);
    }
    if (callBack) callBack(r);
  });
}

void JQIMRequestService::getOfficialMenusWithUsername(const std::string& accountId, JQIMResultCallBack callBack) {
  send(requestSvcFields({{"funcNo", "1003013"}, {"username", accountId}}),
       [](JQIMResultVo& r) {
         ns::Array items;
         if (const ns::Dictionary* row = requestSvcRow(r)) {
           // The field is parsed as JSON in its own right; if it is not an array, or no row came,
           // the result is an empty array. Entries that are not dictionaries are skipped.
           auto menus = JQIMDataHelper::stringToJson(row->get("menus"));
           if (menus && menus->isArray())
             for (const auto& v : menus->array())
               if (const ns::Dictionary* d = v.ifDictionary())
                 items.push_back(ns::Value(ns::ObjectRef(JQIMMenuBarItem::withDictionary(*d))));
         }
         r.results = ns::Value(std::move(items));
       },
       std::move(callBack));
}

void JQIMRequestService::getNewestVersionCallBack(JQIMResultCallBack callBack) {
  send(requestSvcFields({{"funcNo", "1003014"}, {"type", "2"}}),
       [](JQIMResultVo& r) {
         // The caller gets a model after any successful reply; without a row its fields keep their
         // defaults.
         auto model = std::make_shared<JQIMVersionModel>();
         if (const ns::Dictionary* row = requestSvcRow(r)) model->setValuesForKeysWithDictionary(*row);
         r.results = ns::Value(ns::ObjectRef(model));
       },
       std::move(callBack));
}

void JQIMRequestService::sendFeedBackMessageWithUsername(const std::string& userName, const std::string& content,
                                                         JQIMResultCallBack callBack) {
  send(requestSvcFields({{"funcNo", "1003015"}, {"username", userName}, {"content", content}}), nullptr,
       std::move(callBack));
}

void JQIMRequestService::searchContactRoleWithUsername(const std::string& userName, const std::string& mobiles,
                                                       JQIMResultCallBack callBack) {
  send(requestSvcFields({{"funcNo", "1003020"}, {"username", userName}, {"contacts", mobiles}}), nullptr,
       std::move(callBack));
}

void JQIMRequestService::viewFriendInformationWithUser(const JQIMUserRef& user, JQIMResultCallBack callBack) {
  // A null user ends the call here and the callback does not run, so a caller must not wait for
  // one.
  if (!user) return;
  send(requestSvcFields({{"funcNo", "1003120"},
                         {"friendname", user->userID()},
                         {"username", requestSvcLoginUser()},
                         {"sessionkey", requestSvcSessionKey()}}),
       [user](JQIMResultVo& r) {
         const ns::Dictionary* row = requestSvcRow(r);
         // Without a usable row the results stay as received, so a caller must check that it got a
         // card and not an array.
         if (!row) return;
         // The card is made from the known user first and the row is applied second, so the
         // server's values win where both have one.
         auto card = JQIMFriend::withUser(*user);
         card->setValuesForKeysWithDictionary(*row);
         r.results = ns::Value(ns::ObjectRef(card));
       },
       std::move(callBack));
}

void JQIMRequestService::viewFriendInformationWithoutCacheWithUser(const JQIMUserRef& user,
                                                                   JQIMResultCallBack callBack) {
  viewFriendInformationWithUser(user, std::move(callBack));
}

void JQIMRequestService::viewFriendLabelWithLoginUser(const JQIMUserRef& me, const JQIMUserRef& friendUser,
                                                      JQIMResultCallBack callBack) {
  // A null user does not stop this call: the value becomes null and requestSvcFields leaves that
  // field out of the request.
  send(requestSvcFields({{"funcNo", "1003128"},
                         {"username", me ? ns::Value(me->userID()) : ns::Value()},
                         {"friendname", friendUser ? ns::Value(friendUser->userID()) : ns::Value()}}),
       [](JQIMResultVo& r) {
         ns::Array items;
         for (const auto& rv : r.rows())
           if (const ns::Dictionary* row = rv.ifDictionary()) {
             auto labels = JQIMDataHelper::stringToJson(row->get("labels"));
             if (labels && labels->isArray())
               for (const auto& v : labels->array())
                 if (const ns::Dictionary* d = v.ifDictionary())
                   items.push_back(ns::Value(ns::ObjectRef(JQIMPersonaImperssItem::personalImpressItemWithDic(*d))));
           }
         // The failure step below also sets an empty array, so the caller does not meet raw rows
         // in place of label items.
         r.results = ns::Value(std::move(items));
       },
       std::move(callBack), [](JQIMResultVo& r) { r.results = ns::Value(ns::Array{}); });
}

void JQIMRequestService::thumbUpWithFriendName(const std::string& friendId, JQIMResultCallBack callBack) {
  send(requestSvcFields({{"funcNo", "1003122"}, {"username", requestSvcLoginUser()}, {"friendname", friendId}}),
       nullptr, std::move(callBack));
}

void JQIMRequestService::labelingWithUserName(const std::string& userName, const std::string& friendId,
                                              const std::string& labelId, JQIMResultCallBack callBack) {
  send(requestSvcFields(
           {{"funcNo", "1003121"}, {"username", userName}, {"friendname", friendId}, {"labelid", labelId}}),
       nullptr, std::move(callBack));
}

void JQIMRequestService::searchAllAvailabelLabelsCallBack(JQIMResultCallBack callBack) {
  send(requestSvcFields({{"funcNo", "1003124"}, {"sessionkey", requestSvcSessionKey()}}),
       [](JQIMResultVo& r) {
         ns::Array items;
         for (const auto& rv : r.rows())
           if (const ns::Dictionary* row = rv.ifDictionary()) {
             // The catalogue spells its keys "lableid" and "labletitle".
             auto item = std::make_shared<JQIMPersonaImperssItem>();
             // A one-entry dictionary with the usual spelling lets the shared factory convert the
             // id as it does for the other label reply; the title is only needed as text.
             item->labelid = JQIMPersonaImperssItem::personalImpressItemWithDic({{"labelid", row->get("lableid")}})->labelid;
             item->personaImperss = requestSvcText(row->get("labletitle"));
             items.push_back(ns::Value(ns::ObjectRef(item)));
           }
         r.results = ns::Value(std::move(items));
       },
       std::move(callBack));
}

void JQIMRequestService::scoreWithFriendName(const std::string& friendId, int64_t score, JQIMResultCallBack callBack) {
  send(requestSvcFields(
           {{"funcNo", "1003123"}, {"friendname", friendId}, {"username", requestSvcLoginUser()}, {"score", score}}),
       nullptr, std::move(callBack));
}

void JQIMRequestService::modifyFriendRemarkWithFriendName(const JQIMUserRef& friendUser, const std::string& remark,
                                                          JQIMResultCallBack callBack) {
  if (!friendUser) return;
  const std::string id = friendUser->userID();
  send(requestSvcFields({{"funcNo", "1003029"}, {"username", requestSvcLoginUser()}, {"friendname", id}, {"remark", remark}}),
       [id, remark](JQIMResultVo&) {
         auto store = JQIMDBManager::shareInstance();
         // The remark is changed on the stored record, not on friendUser. With no store or no such
         // record nothing is written, and the callback still reports the server's success.
         auto stored = store ? store->queryAHisUserByUserId(id) : nullptr;
         if (!stored) return;
         stored->setRemark(remark);
         store->updateUser(stored);
         store->updateUserRemark(stored);
       },
       std::move(callBack));
}

void JQIMRequestService::addFriendToNewGroupWithUsername(const std::string& userName, const JQIMUserRef& friendUser,
                                                         const std::string& groupName, JQIMResultCallBack callBack) {
  if (!friendUser) return;
  send(requestSvcFields({{"funcNo", "1003030"},
                         {"username", userName},
                         {"friendname", friendUser->userID()},
                         {"groupname", groupName}}),
       [friendUser](JQIMResultVo& r) {
         const ns::Dictionary* row = requestSvcRow(r);
         if (!row) return;
         auto g = std::make_shared<JQIMUserGroup>();
         g->setGroupId(requestSvcText(row->get("id")));
         g->setGroupName(requestSvcText(row->get("groupname")));
         g->setCanDelete(row->get("candelete").boolValue());
         g->setCanModify(row->get("canmodify").boolValue());
         g->setRank(row->get("rank").intValue());
         g->setUsers({friendUser});
         // The friend is given the group before insertUser, so the stored row carries it. The
         // caller's own object changes as well, as friendUser is shared and not copied.
         friendUser->setGroupId(g->groupId());
         friendUser->setGroupName(g->groupName());
         if (auto store = JQIMDBManager::shareInstance()) {
           store->insertUserGroup(g);
           store->insertUser(friendUser);
         }
         // Set outside the store check, so the caller gets the group even when there is no store.
         r.results = ns::Value(ns::ObjectRef(g));
       },
       std::move(callBack));
}

void JQIMRequestService::addFriendToDesignGroupWithUsername(const std::string& userName, const JQIMUserRef& friendUser,
                                                            const JQIMUserGroupRef& group, JQIMResultCallBack callBack) {
  if (!friendUser || !group) return;
  send(requestSvcFields(
           {{"funcNo", "1003031"}, {"username", userName}, {"friendname", friendUser->userID()}, {"id", group->groupId()}}),
       [friendUser, group](JQIMResultVo&) {
         // The group's id and name come from the caller's object; the reply is not read. On
         // failure this step does not run and the friend keeps its old group.
         friendUser->setGroupId(group->groupId());
         friendUser->setGroupName(group->groupName());
         if (auto store = JQIMDBManager::shareInstance()) store->insertUser(friendUser);
       },
       std::move(callBack));
}

void JQIMRequestService::removeFriendFromDesignGroupWithUsername(const std::string& userName,
                                                                 const JQIMUserRef& friendUser,
                                                                 const JQIMUserGroupRef& group,
                                                                 JQIMResultCallBack callBack) {
  if (!friendUser || !group) return;
  send(requestSvcFields(
           {{"funcNo", "1003032"}, {"username", userName}, {"friendname", friendUser->userID()}, {"id", group->groupId()}}),
       nullptr, std::move(callBack));
}

// Builds the "content" field of a bulk send: a text message gives "msg" and a "type" of "txt".
// nullopt means the kind cannot be sent this way, and sendGroupMessageToSpecialFriends then
// refuses it.
std::optional<ns::Dictionary> JQIMRequestService::bulkContent(const JQIMMessage& message) {
  ns::Dictionary c;
  // An absent optional leaves its key out, while one that holds empty text still sets the key.
  auto put = [&c](const char* key, const std::optional<std::string>& v) {
    if (v) c.set(key, *v);
  };
  switch (message.type()) {
    case 0:
      put("msg", message.text());
      c.set("type", "txt");
      return c;
    case 1: {
      auto image = dynamic_cast<const JQIMImageMessage*>(&message);
      // The type number alone is not enough: a message numbered 1 that is not a JQIMImageMessage
      // fails the cast and is refused.
      if (!image) return std::nullopt;
      put("secret", image->secret());
      put("thumb_secret", image->thumbSecret());
      c.set("type", "img");
      put("url", image->remoteUrl());
      put("filename", image->fileName());
      put("thumb", image->remoteThumbUrl());
      c.set("size", ns::Dictionary{{"width", image->imageWidth()}, {"height", image->imageHeight()}});
      return c;
    }
    case 3: {
      auto voice = dynamic_cast<const JQIMAudioMessage*>(&message);
      if (!voice) return std::nullopt;
      c.set("type", "audio");
      put("secret", voice->secret());
      put("url", voice->remoteUrl());
      if (!voice->fileSize().isNull()) c.set("file_length", voice->fileSize());
      put("filename", voice->fileName());
      c.set("length", voice->audioDuration());
      return c;
    }
    default:
      return std::nullopt;
  }
}

void JQIMRequestService::sendGroupMessageToSpecialFriends(const ns::Value& recipients, const JQIMMessageRef& message,
                                                          JQIMResultCallBack callBack) {
  auto content = message ? bulkContent(*message) : std::nullopt;
  if (!content) {
    JQIMResultVo refused;
    refused.errorNo = -1;
    refused.errorInfo = "不支持群发此类消息";
    // Queued instead of called here, so the callback runs on the main queue like that of a posted
    // request, and not inside this call.
    if (callBack) gcd::async(gcd::mainQueue(), [callBack, refused] { callBack(refused); });
    return;
  }
  send(requestSvcFields({{"funcNo", "1003125"},
                         {"username", requestSvcLoginUser()},
                         {"target", recipients},
                         {"content", ns::Value(*content)}}),
       nullptr, std::move(callBack));
}

void JQIMRequestService::getLoginUserInfoWithUserName(const std::string& userName, JQIMResultCallBack callBack) {
  send(requestSvcFields({{"funcNo", "1003027"}, {"username", userName}}),
       [](JQIMResultVo& r) {
         auto u = std::make_shared<JQIMUser>();
         // Reads the last row, where the other callers of requestSvcRow read the first. The keys
         // are spelled "userName" and "usertype"; with no row the caller gets an empty JQIMUser.
         if (const ns::Dictionary* row = requestSvcRow(r, true)) {
           u->setUserName(requestSvcText(row->get("userName")));
           u->setUserType(row->get("usertype").intValue());
         }
         r.results = ns::Value(ns::ObjectRef(u));
       },
       std::move(callBack));
}

void JQIMRequestService::moveGroupWithGroupId(const ns::Value& groupIds, JQIMResultCallBack callBack) {
  // The server reads 1003038 as a group's push switch too; what "ids" does there is the
  // server owner's to say.
  ns::logLine("moveGroupWithGroupId: posting 1003038 (shared with the group push switch)");
  // A null groupIds would leave "ids" out, since requestSvcFields drops nulls.
  send(requestSvcFields({{"funcNo", "1003038"}, {"ids", groupIds}}), nullptr, std::move(callBack));
}
