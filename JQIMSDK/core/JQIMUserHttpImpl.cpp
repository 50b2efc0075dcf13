// HTTP mode: friend groups over the HTTP API, presence recorded in the user table.
#include <set>

#include "JQIMDBManager.h"
#include "JQIMDataHelper.h"
#include "JQIMManager.h"
#include "JQIMUserImpl.h"

namespace {

// Gives every field as text: a missing or null value becomes an empty string, and a value of
// another type, such as a number, goes through description(). Ids therefore compare as strings
// whichever way the server sends them.
std::string userHttpText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : (v.isNull() ? std::string() : v.description());
}

// Anything that does not parse to an array yields an empty one, so callers can loop over the
// outcome without checking it.
ns::Array userHttpRows(const ns::Value& v) {
  auto parsed = JQIMDataHelper::stringToJson(v);
  return parsed && parsed->isArray() ? parsed->array() : ns::Array{};
}

// The group is written into the user, so a friend listed in two groups becomes two objects, one
// for each group. The large picture is set only when the row has the key; other missing fields
// become empty text.
JQIMUserRef userHttpFriend(const ns::Dictionary& row, const JQIMUserGroup& group) {
  auto u = std::make_shared<JQIMUser>();
  u->setUserID(userHttpText(row, "friendname"));
  u->setNickName(userHttpText(row, "nickname"));
  u->setUserName(userHttpText(row, "name"));
  u->setRemark(userHttpText(row, "remark"));
  u->setUserDescription(userHttpText(row, "description"));
  u->setThumbPhotoUrl(userHttpText(row, "thumbpic"));
  if (row.find("originalpic")) u->setOriginalPhotoUrl(userHttpText(row, "originalpic"));
  u->setGroupId(group.groupId());
  u->setGroupName(group.groupName());
  return u;
}

// Search rows carry the id under "username", whereas friend rows use "friendname".
JQIMUserRef userHttpSearchRow(const ns::Dictionary& row) {
  auto u = std::make_shared<JQIMUser>();
  u->setUserID(userHttpText(row, "username"));
  u->setNickName(userHttpText(row, "nickname"));
  u->setUserDescription(userHttpText(row, "description"));
  u->setThumbPhotoUrl(userHttpText(row, "thumbpic"));
  if (row.find("originalpic")) u->setOriginalPhotoUrl(userHttpText(row, "originalpic"));
  u->setIsAttention(row.get("friend_status").boolValue());
  return u;
}

// The reference points into r->results, or to a shared empty array. It and any row pointer taken
// from it must be finished with before r->results is assigned.
const ns::Array& userHttpResultRows(const JQIMResultVoRef& r) {
  static const ns::Array none;
  return r && r->results.isArray() ? r->results.array() : none;
}

}  // namespace

// Shared by both group queries, so they derive the same text id for a group; their comparison with
// the stored groups depends on that.
JQIMUserGroupRef JQIMUserHttpImpl::groupOfRow(const ns::Dictionary& row) {
  auto g = std::make_shared<JQIMUserGroup>();
  g->setGroupId(userHttpText(row, "id"));
  g->setGroupName(userHttpText(row, "groupname"));
  g->setCanModify(row.get("canmodify").boolValue());
  g->setCanDelete(row.get("candelete").boolValue());
  g->setRank(row.get("rank").intValue());
  return g;
}

// On success with at least one row, the callback finds the new group object in results instead of
// the server's rows. On an error or an empty answer the result is passed on unchanged.
void JQIMUserHttpImpl::creatUserPacket(const std::string& groupName, ResultCallBack callBack) {
  postFunction({{"funcNo", "1003021"}, {"groupname", groupName}}, [groupName, callBack](const JQIMResultVoRef& r) {
    if (r && r->errorNo == 0 && !userHttpResultRows(r).empty()) {
      // The id comes from the last row and the name from the request. The pointer leads into
      // r->results, so it is read before results is replaced below.
      const ns::Dictionary* last = userHttpResultRows(r).back().ifDictionary();
      auto g = std::make_shared<JQIMUserGroup>();
      g->setGroupId(last ? userHttpText(*last, "id") : std::string());
      g->setGroupName(groupName);
      if (auto store = JQIMDBManager::shareInstance()) store->insertUserGroup(g);
      r->results = ns::Value(ns::ObjectRef(g));
    }
    if (callBack) callBack(r);
  });
}

void JQIMUserHttpImpl::renameUserPacket(const std::string& groupId, const std::string& groupName,
                                        ResultCallBack callBack) {
  postFunction({{"funcNo", "1003022"}, {"groupname", groupName}, {"id", groupId}},
               [groupId, groupName, callBack](const JQIMResultVoRef& r) {
                 if (r && r->errorNo == 0) {
                   auto store = JQIMDBManager::shareInstance();
                   // Starting from the stored group carries its other fields into the update. If
                   // the group is not stored, results becomes null although errorNo still reports
                   // success.
                   auto g = store ? store->queryAUserGroupBy(groupId) : nullptr;
                   if (g) {
                     g->setGroupId(groupId);
                     g->setGroupName(groupName);
                     store->updateUserGroup(g);
                     r->results = ns::Value(ns::ObjectRef(g));
                   } else {
                     r->results = ns::Value();
                   }
                 }
                 if (callBack) callBack(r);
               });
}

// A null user returns at once, without a request or a callback. Otherwise the local table changes
// only after the server has accepted the move, so a refused request leaves it as it was.
void JQIMUserHttpImpl::modifyUserPacket(const JQIMUserRef& user, const std::string& groupId, ResultCallBack callBack) {
  if (!user) return;
  postFunction({{"funcNo", "1003023"}, {"friendname", user->userID()}, {"id", groupId}},
               [user, groupId, callBack](const JQIMResultVoRef& r) {
                 if (r && r->errorNo == 0)
                   if (auto store = JQIMDBManager::shareInstance()) store->modifyUserPacket(user, groupId);
                 if (callBack) callBack(r);
               });
}

void JQIMUserHttpImpl::setUserPacket(const JQIMUserRef& user, const std::string& groupId, ResultCallBack callBack) {
  if (!user) return;
  postFunction({{"funcNo", "1003031"}, {"friendname", user->userID()}, {"id", groupId}},
               [user, groupId, callBack](const JQIMResultVoRef& r) {
                 if (r && r->errorNo == 0)
                   if (auto store = JQIMDBManager::shareInstance())
                     if (auto g = store->queryAUserGroupBy(groupId)) {
                       // This changes the caller's own user object, since the callback holds a
                       // shared reference to it. It happens only when the group is found locally;
                       // the callback runs either way.
                       user->setGroupId(g->groupId());
                       user->setGroupName(g->groupName());
                       store->insertUser(user);
                     }
                 if (callBack) callBack(r);
               });
}

void JQIMUserHttpImpl::removeUserPacket(const std::string& groupId, ResultCallBack callBack) {
  postFunction({{"funcNo", "1003024"}, {"id", groupId}}, [groupId, callBack](const JQIMResultVoRef& r) {
    if (r && r->errorNo == 0)
      if (auto store = JQIMDBManager::shareInstance()) {
        // The group passed for removal has nothing but its id filled in.
        auto g = std::make_shared<JQIMUserGroup>();
        g->setGroupId(groupId);
        store->removeUserGroup(g);
      }
    if (callBack) callBack(r);
  });
}

// Makes the stored groups match the server's list. With 1, 2 and 3 stored and 2 and 4 received, 1
// and 3 are removed, then 2 and 4 are inserted. An empty list removes every stored group, while an
// error or null results removes none. A null result ends the call without the callback.
void JQIMUserHttpImpl::queryUserPacket(ResultCallBack callBack) {
  postFunction({{"funcNo", "1003025"}}, [callBack](const JQIMResultVoRef& r) {
    if (!r) return;
    if (r->errorNo != 0) {
      // On an error the callback gets an empty list, so results is still an array.
      r->results = ns::Value(ns::Array{});
    } else if (auto store = JQIMDBManager::shareInstance(); store && !r->results.isNull()) {
      std::map<std::string, JQIMUserGroupRef> left;
      for (const auto& g : store->queryUserGroup()) left[g->groupId()] = g;
      JQIMUserGroupList groups;
      for (const auto& v : userHttpResultRows(r)) {
        const ns::Dictionary* row = v.ifDictionary();
        if (!row) continue;
        auto g = groupOfRow(*row);
        groups.push_back(g);
        // Whatever remains in the map after the loop is stored locally but no longer listed by the
        // server.
        left.erase(g->groupId());
      }
      JQIMUserGroupList gone;
      for (const auto& [id, g] : left) gone.push_back(g);
      store->removeUserGroups(gone);
      store->insertUserGroups(groups);
      r->results = JQIMObjectsValue(groups);
    }
    if (callBack) callBack(r);
  });
}

// Synchronises groups and their friends in one pass: collect what is stored, strike out what the
// server lists, insert the received rows, then remove what is left. The callback receives the
// groups as read back from the store. Errors and null results leave the store untouched.
void JQIMUserHttpImpl::queryUserPacketDetailInfo(ResultCallBack callBack) {
  // The default type is sent when the facade is gone or nobody is logged in.
  int64_t userType = defaultUserType();
  if (auto facade = std::dynamic_pointer_cast<JQIMManager>(delegate_.lock()))
    if (auto me = facade->loginUser()) userType = me->userType();
  // The reply may arrive after this object is gone. The store is still updated then; only the
  // final read takes another route.
  std::weak_ptr<JQIMUserHttpImpl> weak = std::static_pointer_cast<JQIMUserHttpImpl>(shared_from_this());
  postFunction({{"funcNo", "1003026"}, {"usertype", userType}}, [weak, callBack](const JQIMResultVoRef& r) {
    if (!r) return;
    auto store = JQIMDBManager::shareInstance();
    if (r->errorNo != 0) {
      r->results = ns::Value(ns::Array{});
    } else if (store && !r->results.isNull()) {
      std::map<std::string, JQIMUserRef> friendsLeft;  // "<group>-<user>"
      // Every group's row of each friend (the friend list holds one row per user).
      for (const auto& f : store->queryUsersByUserType(defaultUserType(), true))
        for (const auto& u : store->queryUsersBy(f->userID()))
          if (u->userType() == defaultUserType() && u->isAttention()) friendsLeft[u->groupId() + "-" + u->userID()] = u;
      std::map<std::string, JQIMUserGroupRef> groupsLeft;
      for (const auto& g : store->queryUserGroup()) groupsLeft[g->groupId()] = g;
      JQIMUserList all;
      JQIMUserGroupList groups;
      // Collects the users of all groups, since only after the last group is it known whether a
      // friend has moved or has disappeared.
      std::set<std::string> listedIds;
      for (const auto& v : userHttpResultRows(r)) {
        const ns::Dictionary* row = v.ifDictionary();
        if (!row) continue;
        auto g = groupOfRow(*row);
        groupsLeft.erase(g->groupId());
        g->setUsers({});
        for (const auto& fv : userHttpRows(row->get("friends"))) {
          const ns::Dictionary* f = fv.ifDictionary();
          if (!f) continue;
          auto u = userHttpFriend(*f, *g);
          // The new object holds only what the server's row contains. Presence, push, pinning and
          // source are taken from the stored user before insertUsers writes the row, so that a
          // refresh does not replace them with defaults.
          if (auto known = store->queryAHisUserByUserId(u->userID())) {
            u->setOnlineState(known->onlineState());
            u->setOnlineDescription(known->onlineDescription());
            u->setUserExt(known->userExt());
            u->setIsAcceptPush(known->isAcceptPush());
            u->setIsToTop(known->isToTop());
            u->setSource(known->source());
          }
          // Say alice is stored in groups 1 and 2 and the server lists her only in 2: "2-alice" is
          // struck out, "1-alice" stays, and her id goes into listedIds. Below, only the group 1
          // row is then removed. Had no group listed her, she would go to removeUsers.
          friendsLeft.erase(g->groupId() + "-" + u->userID());
          listedIds.insert(u->userID());
          g->users().push_back(u);
        }
        all.insert(all.end(), g->users().begin(), g->users().end());
        groups.push_back(g);
      }
      store->insertUsers(all);
      store->insertUserGroups(groups);
      // A friend who only moved to another group keeps the conversation: only the old
      // group's row goes. Users no group lists go with their conversations.
      JQIMUserList gone;
      for (const auto& [key, u] : friendsLeft) {
        if (listedIds.count(u->userID())) {
          store->userDB()->removeUser(u);
        } else {
          gone.push_back(u);
        }
      }
      if (!gone.empty()) store->removeUsers(gone);
      JQIMUserGroupList groupsGone;
      for (const auto& [id, g] : groupsLeft) groupsGone.push_back(g);
      store->removeUserGroups(groupsGone);
      auto self = weak.lock();
      // Read after all inserts and removals, so the callback sees the final state. Without the
      // object, the store is asked directly.
      r->results = JQIMObjectsValue(self ? self->queryHistoryFriendGroup() : store->queryUserGroup());
    }
    if (callBack) callBack(r);
  });
}

// The hits are in the "data" field of the last result row, which is parsed as a list of its own.
// On success the callback gets user objects, possibly none; on an error it gets the result
// unchanged. Nothing is written to the store.
void JQIMUserHttpImpl::searchUserByKeyWord(const std::string& keyword, int64_t pageNo, int64_t pageSize,
                                           ResultCallBack callBack) {
  postFunction({{"funcNo", "1003035"}, {"keyword", keyword}, {"pageNo", pageNo}, {"pageSize", pageSize}},
               [callBack](const JQIMResultVoRef& r) {
                 if (r && r->errorNo == 0) {
                   JQIMUserList users;
                   // Refers into r->results, which is why the users are collected first and
                   // results is replaced only afterwards.
                   const auto& rows = userHttpResultRows(r);
                   const ns::Dictionary* last = rows.empty() ? nullptr : rows.back().ifDictionary();
                   if (last)
                     for (const auto& v : userHttpRows(last->get("data")))
                       if (const ns::Dictionary* row = v.ifDictionary()) users.push_back(userHttpSearchRow(*row));
                   r->results = JQIMObjectsValue(users);
                 }
                 if (callBack) callBack(r);
               });
}

JQIMUserGroupList JQIMUserHttpImpl::queryHistoryFriendGroup() {
  auto store = JQIMDBManager::shareInstance();
  return store ? store->queryUserGroup() : JQIMUserGroupList{};
}

void JQIMUserHttpImpl::asyncQueryHistoryFriendGroup(std::function<void(const JQIMUserGroupList&)> callBack) {
  JQIMReadInBackground<JQIMUserGroupList, JQIMUserHttpImpl>(
      std::static_pointer_cast<JQIMUserHttpImpl>(shared_from_this()),
      [](JQIMUserHttpImpl& self) { return self.queryHistoryFriendGroup(); }, std::move(callBack));
}

// The base class handles the IQ first, and its return value is ignored. Only items of a query
// accepted by trustedRosterQuery are acted on. The result is false whether or not an item caused a
// change.
bool JQIMUserHttpImpl::xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr& stream, const xmpp::XMLElementRef& iq) {
  JQIMUserImpl::xmppStreamDidReceiveIQ(stream, iq);
  auto query = trustedRosterQuery(stream, iq);
  if (!query) return false;
  const std::string type = iq->attributeStringValue("type").value_or("");
  std::weak_ptr<JQIMUserHttpImpl> weak = std::static_pointer_cast<JQIMUserHttpImpl>(shared_from_this());
  for (const auto& item : query->elementsForName("item")) {
    const std::string sub = item->attributeStringValue("subscription").value_or("");
    const std::string id = userIdOf(item->attributeStringValue("jid").value_or(""));
    // In XMPP rosters, "none" and "to" both mean that the contact has no subscription to this
    // user. Such entries are removed only when they come in a full roster result, not in a push.
    // The listener is told from removeFriend's callback, not before.
    if ((sub == "none" || sub == "to") && type == "result") {
      removeFriend(id, [weak](const JQIMResultVoRef&) {
        if (auto self = weak.lock())
          if (auto d = self->listener(JQIMListenerOp::didReceiveFriendListChange)) d->didReceiveFriendListChange();
      });
    } else if (sub == "both" && type == "set") {
      if (auto d = listener(JQIMListenerOp::didReceiveFriendListChange)) d->didReceiveFriendListChange();
    }
  }
  return false;
}

void JQIMUserHttpImpl::xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr& stream,
                                                    const xmpp::XMLElementRef& presence) {
  JQIMUserImpl::xmppStreamDidReceivePresence(stream, presence);
  // A presence without a type means available in XMPP.
  const std::string type = presence->attributeStringValue("type").value_or("available");
  // Presences with an x child, as multi-user chat rooms send them, do not reach the user table.
  if (type == "error" || presence->elementForName("x")) return;
  const std::string from = presence->attributeStringValue("from").value_or("");
  const std::string id = userIdOf(from);
  const auto slash = from.rfind('/');
  // The source is the part after the last slash, so an address ending in "/phone" gives "phone";
  // without a slash the whole address is used.
  const std::string source = slash == std::string::npos ? from : from.substr(slash + 1);
  auto store = JQIMDBManager::shareInstance();
  if (!store) return;
  auto user = store->queryAHisUserByUserId(id);
  // An unknown sender is stored first, so the state update below has a row to work on. Attention
  // is false, which keeps such users out of the friends collected by queryUserPacketDetailInfo.
  if (!user) {
    user = std::make_shared<JQIMUser>();
    user->setJid(from);
    user->setUserID(id);
    user->setSource(source);
    user->setIsAttention(false);
    store->insertUser(user);
  }
  // For a known user the source follows the latest presence, so it changes when they switch
  // devices.
  user->setSource(source);
  // Without a status element the previous description stays.
  if (auto s = presence->elementForName("status")) user->setOnlineDescription(s->stringValue());
  user->setOnlineState(type == "available" ? "available" : "unavailable");
  store->updateUserOnlineState(user);
  // Comes after the update so that the listener's list includes the new state; with no listener
  // the groups are not read at all.
  if (auto d = listener(JQIMListenerOp::didReceiveFriendGroupList)) d->didReceiveFriendGroupList(queryHistoryFriendGroup());
}
