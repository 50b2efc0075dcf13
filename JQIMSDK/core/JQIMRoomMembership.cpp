// The rooms module: membership requests, group events and notices, room presences.
#include "JQIMDBManager.h"
#include "JQIMDataHelper.h"
#include "JQIMElementFactory.h"
#include "JQIMEngineServices.h"
#include "JQIMRoomImpl.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMStringHelper.h"

namespace {

using xmpp::XMLElement;
using xmpp::XMLElementRef;

std::string membershipLocalPart(const std::string& jid) { return jid.substr(0, jid.find('@')); }

int64_t membershipGroupType() { return JQIMSDKConfig::shareInstance()->getUserType("group"); }

std::string membershipLoginName() { return JQIMSDKHelper::getLoginUserName().value_or(""); }

// The reason text as a JSON object; anything else counts as an empty one.
ns::Dictionary membershipReason(const XMLElementRef& event) {
  auto reason = event ? event->elementForName("reason") : nullptr;
  if (!reason) return {};
  auto parsed = JQIMDataHelper::stringToJson(ns::Value(reason->stringValue()));
  return parsed && parsed->isDictionary() ? parsed->dictionary() : ns::Dictionary();
}

std::string membershipText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : (v.isNumber() ? v.description() : std::string());
}

std::string membershipFormat(std::string format, const std::vector<std::string>& args) {
  for (const auto& a : args) {
    auto at = format.find("%@");
    if (at == std::string::npos) break;
    format.replace(at, 2, a);
  }
  return format;
}

JQIMNotifyRef membershipNotify(int64_t type, std::string title, ns::Dictionary info,
                               std::optional<std::string> id = std::nullopt) {
  auto n = std::make_shared<JQIMNotify>();
  n->setType(type);
  n->setTitle(std::move(title));
  n->setUserInfo(std::move(info));
  n->setState(1);
  if (id) n->setNotityId(*id);
  return n;
}

JQIMResultVoRef membershipFailure() { return JQIMMakeResult(-1, std::string("请求失败")); }

}  // namespace

// ---------------------------------------------------------------- requests

void JQIMRoomImpl::dealGroupEvent(const JQIMRoomRef& group, const std::string& event, const std::string& to,
                                  ns::Dictionary reason) {
  auto stream = xmppStream();
  if (!group || !stream) return;
  reason.set("roomJid", group->roomJid());
  reason.set("roomName", group->roomName());
  reason.set("roomId", group->roomId());
  std::string nickname;
  if (auto store = JQIMDBManager::shareInstance())
    if (auto me = store->queryAHisUserByUserId(membershipLoginName())) nickname = JQIMSDKHelper::getMsgSenderName(*me);
  reason.set("nickname", nickname.empty() ? membershipLoginName() : nickname);
  auto element = XMLElement::elementWithName(event);
  element->addAttribute("to", JQIMElementFactory::userAddress(to));
  element->addChild(XMLElement::elementWithName("reason", "", JQIMDataHelper::jsonToString(ns::Value(reason)).value_or("")));
  auto x = XMLElement::elementWithName("x", xmpp::kMUCUserNamespace);
  x->addChild(element);
  auto message = XMLElement::elementWithName("message");
  message->addAttribute("to", group->roomJid());
  message->addAttribute("from", JQIMElementFactory::loginUserAddress());
  message->addChild(x);
  stream->sendElement(message);
}

void JQIMRoomImpl::inviteUser(const std::string& userId, const JQIMRoomRef& group,
                              const std::optional<std::string>& message, ResultCallBack callBack) {
  if (!group || !currentChatRoom_) {  // no room object to carry it
    if (callBack) callBack(membershipFailure());
    return;
  }
  if (!xmppStream()) {
    if (callBack) callBack(JQIMMakeResult(-1, std::string("IM服务器未连接")));
    return;
  }
  ns::Dictionary reason{{"reason", message.value_or("")}, {"roomJid", group->roomJid()},
                        {"roomName", group->roomName()}, {"roomId", group->roomId()}};
  std::string nickname;
  if (auto store = JQIMDBManager::shareInstance())
    if (auto me = store->queryAHisUserByUserId(membershipLoginName())) nickname = JQIMSDKHelper::getMsgSenderName(*me);
  reason.set("nickname", nickname.empty() ? membershipLoginName() : nickname);
  auto invitee = xmpp::XMPPJID::jidWithString(JQIMElementFactory::userAddress(userId));
  auto room = xmpp::XMPPJID::jidWithString(group->roomId() + "@conference." + JQIMElementFactory::domain());
  if (!invitee || !room) {
    if (callBack) callBack(membershipFailure());
    return;
  }
  if (!addWaiting(inviteCallBacks_, inviteKey(group->roomId(), userId), std::move(callBack))) return;
  currentChatRoom_->inviteUser(*invitee, JQIMDataHelper::jsonToString(ns::Value(reason)), *room);
}

void JQIMRoomImpl::inviteUsers(const JQIMUserList& users, const JQIMRoomRef& group,
                               const std::optional<std::string>& message, ResultCallBack callBack) {
  // One answer for all of them: the first invitation written (or refused) tells the caller.
  auto once = std::make_shared<ResultCallBack>(std::move(callBack));
  for (const auto& u : users)
    if (u)
      inviteUser(u->userID(), group, message, [once](const JQIMResultVoRef& r) {
        if (auto cb = std::exchange(*once, nullptr)) cb(r);
      });
}

void JQIMRoomImpl::applyJoinTheGroup(const JQIMRoomRef& group, const std::optional<std::string>& message) {
  if (!group) return;
  pendingApplications_.insert(group->roomId());
  dealGroupEvent(group, "apply", group->roomOwner(), ns::Dictionary{{"reason", message.value_or("")}});
}

void JQIMRoomImpl::acceptUser(const std::string& userId, const JQIMRoomRef& group) {
  dealGroupEvent(group, "accept", userId, ns::Dictionary{{"reason", ""}, {"type", "apply"}});
}

void JQIMRoomImpl::declineUser(const std::string& userId, const JQIMRoomRef& group,
                               const std::optional<std::string>& message) {
  ns::Dictionary reason{{"type", "apply"}};
  if (message) reason.set("reason", *message);
  dealGroupEvent(group, "decline", userId, std::move(reason));
}

void JQIMRoomImpl::declineGroupInvite(const std::string& inviterId, const JQIMRoomRef& group,
                                      const std::optional<std::string>& message) {
  ns::Dictionary reason{{"type", "invite"}};
  if (message) reason.set("reason", *message);
  dealGroupEvent(group, "decline", inviterId, std::move(reason));
}

void JQIMRoomImpl::banUsers(const std::vector<std::string>& userIds, const std::string& roomId,
                            ResultCallBack callBack) {
  if (roomId.empty()) {  // no group named and none joined
    if (callBack) callBack(membershipFailure());
    return;
  }
  if (!addWaiting(banCallBacks_, banKey(roomId, userIds), std::move(callBack))) return;
  if (auto stream = xmppStream())
    stream->sendElement(JQIMElementFactory::getBanUsersElement(userIds, roomId + "@conference." + JQIMElementFactory::domain()));
}

void JQIMRoomImpl::banUsers(const std::vector<std::string>& userIds, ResultCallBack callBack) {
  banUsers(userIds, currentChatRoom_ ? currentChatRoom_->roomJID().user() : std::string(), std::move(callBack));
}

void JQIMRoomImpl::leaveGroup(const std::string& roomId, ResultCallBack callBack) {
  if (roomId.empty()) {  // no group named and none joined
    if (callBack) callBack(membershipFailure());
    return;
  }
  // A second tap while the group's leave is out waits for that request's answer.
  if (!addWaiting(leaveCallBacks_, roomId, std::move(callBack))) return;
  if (auto stream = xmppStream())
    stream->sendElement(JQIMElementFactory::getLeaveGroupElement(roomId + "@conference." + JQIMElementFactory::domain()));
}

bool JQIMRoomImpl::addWaiting(WaitingCallBacks& waiting, const std::string& key, ResultCallBack callBack) {
  auto& callers = waiting[key];
  const bool out = !callers.empty();
  callers.push_back(std::move(callBack));
  return !out;
}

void JQIMRoomImpl::answerWaiting(WaitingCallBacks& waiting, const std::string& key, const JQIMResultVoRef& result) {
  auto it = waiting.find(key);
  if (it == waiting.end()) return;
  auto callers = std::move(it->second);
  waiting.erase(it);
  for (const auto& cb : callers)
    if (cb) cb(result);
}

void JQIMRoomImpl::answerAllWaiting(WaitingCallBacks& waiting, const JQIMResultVoRef& result) {
  for (auto& [key, callers] : std::exchange(waiting, {}))
    for (const auto& cb : callers)
      if (cb) cb(result);
}

std::string JQIMRoomImpl::banKey(const std::string& roomId, const std::vector<std::string>& userIds) {
  std::string key = roomId + "\n";
  for (const auto& id : userIds) key += id + ",";
  return key;
}

std::string JQIMRoomImpl::inviteKey(const std::string& roomId, const std::string& userId) {
  return roomId + "\n" + userId;
}

std::string JQIMRoomImpl::banOutFor(const std::string& roomId) const {
  auto it = banCallBacks_.lower_bound(roomId + "\n");
  return it != banCallBacks_.end() && it->first.starts_with(roomId + "\n") ? it->first : std::string();
}

void JQIMRoomImpl::leaveGroup(ResultCallBack callBack) {
  leaveGroup(currentChatRoom_ ? currentChatRoom_->roomJID().user() : std::string(), std::move(callBack));
}

void JQIMRoomImpl::destroyGroup(const std::string& roomId, ResultCallBack callBack) {
  auto room = xmpp::XMPPJID::jidWithString(roomId + "@conference." + JQIMElementFactory::domain());
  // The group's own room object sends the owner query; any joined one can carry it.
  auto sender = roomId.empty() ? nullptr : roomObject(roomId);
  if (!sender) sender = currentChatRoom_;
  if (!sender || !room) {
    if (callBack) callBack(JQIMMakeResult(-1, std::string("请求失败")));
    return;
  }
  if (!xmppStream()) {
    if (callBack) callBack(JQIMMakeResult(-1, std::string("IM服务器未连接")));
    return;
  }
  if (!addWaiting(destroyCallBacks_, roomId, std::move(callBack))) return;
  sender->destroyRoom(*room);
}

void JQIMRoomImpl::destroyGroup(ResultCallBack callBack) {
  destroyGroup(currentChatRoom_ ? currentChatRoom_->roomJID().user() : std::string(), std::move(callBack));
}

void JQIMRoomImpl::setRoomGagState(const JQIMRoomRef& room, ResultCallBack callBack) {
  gagCallBack_ = std::move(callBack);
  if (!room) return;
  ns::Dictionary body{{"time", room->gagTime()}, {"gag", room->isGag() ? "1" : "0"}, {"roomId", room->roomId()}};
  if (auto stream = xmppStream()) stream->sendElement(JQIMElementFactory::getRoomGagSetElement(body));
}

// ---------------------------------------------------------------- incoming group events

XMLElementRef JQIMRoomImpl::eventElement(const XMLElementRef& message, const std::string& name) {
  auto x = message ? message->elementForName("x", xmpp::kMUCUserNamespace) : nullptr;
  return x ? x->elementForName(name) : nullptr;
}

bool JQIMRoomImpl::isTrustedEventSender(const XMLElementRef& message) const {
  const std::string from = message->attributeStringValue("from").value_or("");
  const std::string domain = JQIMElementFactory::domain();
  if (from.empty() || from == domain) return true;
  auto jid = xmpp::XMPPJID::jidWithString(from);
  return jid && !jid->user().empty() && jid->domain() == "conference." + domain;
}

XMLElementRef JQIMRoomImpl::relayedEvent(const XMLElementRef& message, const std::string& name, bool& consumed,
                                        std::string& sender) const {
  auto event = eventElement(message, name);
  consumed = event != nullptr;
  if (!event) return nullptr;
  const std::string from = event->attributeStringValue("from").value_or("");
  if (from.empty() || !isTrustedEventSender(message)) return nullptr;
  sender = membershipLocalPart(from);
  return event;
}

void JQIMRoomImpl::postNotifcation(const JQIMNotifyRef& notify) {
  if (notify->notityId().empty()) notify->setNotityId(JQIMStringHelper::generateUUID().value_or(""));
  if (auto d = listener(JQIMListenerOp::didReceiveNotification)) d->didReceiveNotification(notify);
}

bool JQIMRoomImpl::didReceiveGroupInvteMessage(const XMLElementRef& message) {
  bool consumed = false;
  std::string sender;
  auto invite = relayedEvent(message, "invite", consumed, sender);
  if (!invite) return consumed;
  if (sender == membershipLoginName()) return false;
  JQIMUserRef user;
  if (auto store = JQIMDBManager::shareInstance()) user = store->queryAHisUserByUserId(sender);
  if (!user) {
    user = std::make_shared<JQIMUser>();
    user->setUserID(sender);
  }
  if (invite->elementForName("reason")) {
    auto json = membershipReason(invite);
    postNotifcation(membershipNotify(
        1, membershipFormat("%@邀请您加入%@群", {JQIMSDKHelper::getMsgSenderName(*user), membershipText(json, "roomName")}),
        json, membershipText(json, "roomId") + "1"));
  }
  return true;
}

bool JQIMRoomImpl::didReceiveGroupApplyOrInviteBeAcceptMessage(const XMLElementRef& message) {
  bool consumed = false;
  std::string sender;
  auto accept = relayedEvent(message, "accept", consumed, sender);
  if (!accept) return consumed;
  auto json = membershipReason(accept);
  json.set("userId", sender);
  int64_t type = 7;
  std::string title = membershipFormat("%@已经通过您的加群邀请", {sender});
  if (membershipText(json, "type") == "apply") {
    type = 5;
    title = membershipFormat("%@群管理员已经通过您的加群申请", {membershipText(json, "roomName")});
    // Joined only when this user asked to: an accept nobody applied for joins nothing.
    const std::string roomId = membershipText(json, "roomId");
    if (pendingApplications_.erase(roomId) > 0) {
      auto room = std::make_shared<JQIMRoom>();
      room->setRoomId(roomId);
      room->setRoomName(membershipText(json, "roomName"));
      room->setRoomType(membershipGroupType());
      joinGroup(room, membershipLoginName(), nullptr);
    }
  }
  postNotifcation(membershipNotify(type, title, json));
  return true;
}

bool JQIMRoomImpl::didReceiveGroupApplyMessage(const XMLElementRef& message) {
  bool consumed = false;
  std::string sender;
  auto apply = relayedEvent(message, "apply", consumed, sender);
  if (!apply) return consumed;
  if (!apply->elementForName("reason")) return true;
  auto json = membershipReason(apply);
  json.set("userId", sender);
  postNotifcation(membershipNotify(
      4, membershipFormat("%@申请加入%@群", {membershipText(json, "nickname"), membershipText(json, "roomName")}), json,
      sender + "4"));
  return true;
}

bool JQIMRoomImpl::didReceiveGroupApplyOrInviteBeRejectMessage(const XMLElementRef& message) {
  bool consumed = false;
  std::string sender;
  auto decline = relayedEvent(message, "decline", consumed, sender);
  if (!decline) return consumed;
  if (!decline->elementForName("reason")) return true;
  auto json = membershipReason(decline);
  json.set("userId", sender);
  if (membershipText(json, "type") == "apply") {
    pendingApplications_.erase(membershipText(json, "roomId"));
    postNotifcation(membershipNotify(6, membershipFormat("%@群管理员拒绝您的加群请求", {membershipText(json, "roomName")}), json));
  } else {
    postNotifcation(membershipNotify(8, membershipFormat("%@拒绝您的加群邀请", {sender}), json));
  }
  return true;
}

bool JQIMRoomImpl::didReceiveNoticeMessage(const XMLElementRef& message) {
  bool consumed = false;
  std::string sender;
  auto notice = relayedEvent(message, "notice", consumed, sender);
  if (!notice) return consumed;
  if (!notice->elementForName("reason")) return true;
  auto json = membershipReason(notice);
  json.set("fromUser", sender);
  auto n = membershipNotify(10, "收到一条通知", json);
  const int64_t code = json.get("code").integerValue();
  const ns::Dictionary data = json.get("data").isDictionary() ? json.get("data").dictionary() : ns::Dictionary();
  auto record = std::make_shared<JQIMRoom>();
  record->setRoomId(membershipText(data, "roomId"));
  record->setRoomName(membershipText(data, "roomName"));
  auto store = JQIMDBManager::shareInstance();
  switch (code) {
    case 1001:
      record->setIsJoined(true);
      record->setRoomType(membershipGroupType());
      if (store) store->insertRoom(record);
      joinGroup(record, membershipLoginName(), nullptr);
      postNotifcation(n);
      break;
    case 1002:
      // The group is gone: its room object would otherwise be entered again at the next login
      // (making the room anew) and answer a later join of that id as already joined.
      forgetRoomObject(record->roomId(), false);
      if (auto d = listener(JQIMListenerOp::didReceiveGroupDestroy)) d->didReceiveGroupDestroy(record);
      postNotifcation(membershipNotify(15, membershipFormat("群%@已经被管理员解散", {record->roomName()}),
                                       ns::Dictionary{{"roomId", record->roomId()}}));
      break;
    case 1003:
      if (auto d = listener(JQIMListenerOp::didReceiveBeBanFromGroup)) d->didReceiveBeBanFromGroup(record);
      postNotifcation(membershipNotify(13, membershipFormat("您已经被管理员移出%@群", {record->roomName()}),
                                       ns::Dictionary{{"roomId", record->roomId()}}));
      break;
    case 1004: {
      if (data.get("type").integerValue() == 1) record->setIsGag(data.get("gag").boolValue());
      if (record->isGag()) {
        // Milliseconds do not fit 32 bits: kept whole.
        record->setGagTime(static_cast<double>(data.get("time").integerValue()));
        if (store) store->updateGroupGagTime(record);
      }
      if (store) store->updateGroupIsGag(record);
      if (auto d = listener(JQIMListenerOp::didReceiveGroupGag)) d->didReceiveGroupGag(record);
      receiveMsg(noticeLine(*record, record->isGag() ? "管理员开启了全员禁言" : "管理员关闭了全员禁言"));
      break;
    }
    default:
      postNotifcation(n);
  }
  return true;
}

// ---------------------------------------------------------------- presences

bool JQIMRoomImpl::isOwnOccupant(const XMLElementRef& presence, const XMLElementRef& x,
                                 const std::string& roomId) const {
  for (const auto& s : x->elementsForName("status"))
    if (s->attributeStringValue("code") == "110") return true;
  const std::string me = JQIMElementFactory::loginUserAddress();
  if (auto item = x->elementForName("item"))
    if (auto jid = xmpp::XMPPJID::jidWithString(item->attributeStringValue("jid").value_or("")))
      if (jid->bare() == me) return true;
  auto from = xmpp::XMPPJID::jidWithString(presence->attributeStringValue("from").value_or(""));
  auto room = roomObject(roomId);
  return from && room && !room->myNickname().empty() && from->resource() == room->myNickname();
}

void JQIMRoomImpl::removeStoredRoom(const std::string& roomId) {
  auto store = JQIMDBManager::shareInstance();
  if (!store) return;
  auto record = std::make_shared<JQIMRoom>();
  record->setRoomId(roomId);
  store->removeRoom(record);
}

JQIMRoomRef JQIMRoomImpl::storedOrNamedRoom(const std::string& roomId) {
  if (auto stored = queryAHisRoomById(roomId)) return stored;
  auto record = std::make_shared<JQIMRoom>();
  record->setRoomId(roomId);
  record->setRoomName(roomId);
  return record;
}

void JQIMRoomImpl::xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const XMLElementRef& presence) {
  if (!presence) return;
  const std::string roomId = membershipLocalPart(presence->attributeStringValue("from").value_or(""));
  if (presence->attributeStringValue("type") == "error") {
    auto failure = membershipFailure();
    answerWaiting(banCallBacks_, banOutFor(roomId), failure);
    answerWaiting(destroyCallBacks_, roomId, failure);
    answerWaiting(leaveCallBacks_, roomId, failure);
    if (auto it = joinGroupCallBackMap_.find(roomId); it != joinGroupCallBackMap_.end()) {
      auto cb = std::move(it->second);
      joinGroupCallBackMap_.erase(it);
      if (cb) cb(failure);
    }
    joiningGroupMap_.erase(roomId);
    if (auto it = createGroupCallBackMap_.find(roomId); it != createGroupCallBackMap_.end()) {
      auto cb = std::move(it->second);
      createGroupCallBackMap_.erase(it);
      if (cb) cb(failure);
    }
    creatingGroupMap_.erase(roomId);
    return;
  }
  XMLElementRef x;
  for (const auto& c : presence->elementsForName("x"))
    if (c->xmlns() == xmpp::kMUCUserNamespace) {
      x = c;
      break;
    }
  if (!x) return;
  auto status = x->elementForName("status");
  auto items = x->elementsForName("item");
  auto item = items.empty() ? nullptr : items.back();
  auto actor = item ? item->elementForName("actor") : nullptr;
  auto affiliation = item ? item->attributeStringValue("affiliation") : std::nullopt;
  auto role = item ? item->attributeStringValue("role") : std::nullopt;
  // An occupant still in the room (a banned one's affiliation is "outcast", its role "none").
  if (role ? *role != "none" : (affiliation && *affiliation != "none")) return;
  // A destroyed room tells its occupants with a "destroy" element (with our own status 110).
  if (!status || x->elementForName("destroy")) {
    if (destroyCallBacks_.count(roomId)) {
      removeStoredRoom(roomId);
      forgetRoomObject(roomId, false);
      answerWaiting(destroyCallBacks_, roomId, JQIMMakeResult(0));
    }
    return;
  }
  std::vector<std::string> codes;
  for (const auto& s : x->elementsForName("status")) codes.push_back(s->attributeStringValue("code").value_or(""));
  auto has = [&codes](const char* c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); };
  // Another occupant's removal is no news of ours: only the own occupant's presence deletes.
  const bool own = isOwnOccupant(presence, x, roomId);
  if (has("307")) {
    if (!actor) {
      answerWaiting(banCallBacks_, banOutFor(roomId), JQIMMakeResult(0, std::string("请求成功")));
      return;
    }
    const std::string actorId = membershipLocalPart(actor->attributeStringValue("jid").value_or(""));
    if (actorId == membershipLoginName() || !own) return;
    auto record = storedOrNamedRoom(roomId);
    if (auto d = listener(JQIMListenerOp::didReceiveBeBanFromGroup)) d->didReceiveBeBanFromGroup(record);
    postNotifcation(membershipNotify(13, membershipFormat("您已经被管理员移出%@群", {record->roomName()}),
                                     ns::Dictionary{{"roomId", roomId}}));
    removeStoredRoom(roomId);
  } else if (has("301")) {
    if (!own) return;
    auto record = storedOrNamedRoom(roomId);
    removeStoredRoom(roomId);
    forgetRoomObject(roomId, false);
    if (auto d = listener(JQIMListenerOp::didReceiveGroupDestroy)) d->didReceiveGroupDestroy(record);
    postNotifcation(membershipNotify(15, membershipFormat("群%@已经被管理员解散", {record->roomName()}),
                                     ns::Dictionary{{"roomId", roomId}}));
  } else if (has("321")) {
    if (!actor || !own || !leaveCallBacks_.count(roomId)) return;
    removeStoredRoom(roomId);
    forgetRoomObject(roomId, false);
    answerWaiting(leaveCallBacks_, roomId, JQIMMakeResult(0, std::string("请求成功")));
  }
}
