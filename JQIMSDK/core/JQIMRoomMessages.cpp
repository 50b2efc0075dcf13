// The rooms module: message routing, room messages, module-made messages, IQ answers,
// stream errors and disconnects.
#include "JQIMDBManager.h"
#include "JQIMDataHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMElementFactory.h"
#include "JQIMEngineServices.h"
#include "JQIMRoomImpl.h"
#include "JQIMSDKConfig.h"

namespace {

using xmpp::XMLElementRef;

constexpr size_t kRoomEchoMemory = 256;
constexpr const char* kRoomDiscoItems = "http://jabber.org/protocol/disco#items";

std::string roomMessagesLocalPart(const std::string& jid) { return jid.substr(0, jid.find('@')); }

// The first namespace of the iq's first child element.
std::string roomMessagesChildNs(const XMLElementRef& iq) {
  return iq && !iq->children().empty() ? iq->children().front()->xmlns() : std::string();
}

// The group of a room address ("" for any other address).
std::string roomMessagesGroupOf(const std::string& address) {
  auto jid = xmpp::XMPPJID::jidWithString(address);
  return jid && jid->domain() == "conference." + JQIMElementFactory::domain() ? jid->user() : std::string();
}

// The group a leave answer comes from: the room it was sent to answers it.
std::string roomMessagesLeftRoom(const XMLElementRef& iq) {
  return roomMessagesGroupOf(iq->attributeStringValue("from").value_or(""));
}

// The invitation a sent invite message carries: its group and invitee.
std::string roomMessagesInvitation(const XMLElementRef& message) {
  auto x = message->elementForName("x", xmpp::kMUCUserNamespace);
  auto invite = x ? x->elementForName("invite") : nullptr;
  auto invitee = xmpp::XMPPJID::jidWithString(invite ? invite->attributeStringValue("to").value_or("") : "");
  return JQIMRoomImpl::inviteKey(roomMessagesGroupOf(message->attributeStringValue("to").value_or("")),
                                 invitee ? invitee->user() : std::string());
}

}  // namespace

// ---------------------------------------------------------------- messages

void JQIMRoomImpl::xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const XMLElementRef& message) {
  if (!message) return;
  if (auto x = message->elementForName("x")) {
    if (!message->elementForName("x", xmpp::kMUCUserNamespace)) return;
    (void)(didReceiveGroupInvteMessage(message) || didReceiveGroupApplyOrInviteBeAcceptMessage(message) ||
           didReceiveGroupApplyMessage(message) || didReceiveGroupApplyOrInviteBeRejectMessage(message) ||
           didReceiveNoticeMessage(message));
    return;
  }
  if (message->attributeStringValue("type") != "groupchat" || !message->elementForName("body")) return;
  const std::string roomId = roomMessagesLocalPart(message->attributeStringValue("from").value_or(""));
  if (roomMap_.count(roomId)) return;  // its room object reports it
  if (!roomMap_.empty() && currentChatRoom_ && currentChatRoom_->roomJID().user() == roomId) return;
  roomMessageStep(message);
}

void JQIMRoomImpl::xmppRoomDidReceiveMessage(xmpp::XMPPRoom&, const XMLElementRef& message, const std::string&) {
  roomMessageStep(message);
}

void JQIMRoomImpl::rememberSentRoomMessage(const std::string& id) {
  sentRoomMessageIds_.push_back(id);
  while (sentRoomMessageIds_.size() > kRoomEchoMemory) sentRoomMessageIds_.pop_front();
}

bool JQIMRoomImpl::takeEcho(const std::string& id) {
  auto it = std::find(sentRoomMessageIds_.begin(), sentRoomMessageIds_.end(), id);
  if (it == sentRoomMessageIds_.end()) return false;
  sentRoomMessageIds_.erase(it);
  return true;
}

void JQIMRoomImpl::roomMessageStep(const XMLElementRef& message) {
  if (!listener(JQIMListenerOp::didReceiveMessage)) return;
  // The room sends this client's own messages back: the sender already has them.
  if (auto id = message->attributeStringValue("id"); id && takeEcho(*id)) return;
  std::weak_ptr<JQIMRoomImpl> weak = std::static_pointer_cast<JQIMRoomImpl>(shared_from_this());
  auto decoder = dataDecoder();
  gcd::async(messageQueue_, [weak, decoder, message] {
    auto msg = decoder ? decoder->decodeXmlMsg(message) : nullptr;
    if (!msg) return;
    gcd::async(gcd::mainQueue(), [weak, msg] {
      if (auto self = weak.lock()) self->receiveMsg(msg);
    });
  });
}

void JQIMRoomImpl::receiveMsg(const JQIMMessageRef& msg) {
  if (auto d = listener(JQIMListenerOp::didReceiveMessage)) d->didReceiveMessage(msg);
}

void JQIMRoomImpl::insertMsg(const JQIMMessageRef& msg) {
  if (!msg) return;
  std::string from = msg->fromJid();
  from = from.substr(0, from.find('/'));
  msg->setFromJid(from);
  if (from.empty() || msg->toJid().empty()) return;
  msg->setTime(JQIMDateHelper::formatDate(JQIMDateHelper::now(), "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
  if (msg->chatUserType() != JQIMSDKConfig::shareInstance()->getUserType("group")) return;
  std::weak_ptr<JQIMRoomImpl> weak = std::static_pointer_cast<JQIMRoomImpl>(shared_from_this());
  gcd::async(messageQueue_, [weak, msg] {
    auto store = JQIMDBManager::shareInstance();
    if (!store) return;
    store->insertMsg(msg);
    gcd::async(gcd::mainQueue(), [weak, msg, store] {
      store->insertConverseByMsg(msg, [weak](const JQIMConverseList& rows) {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->listener(JQIMListenerOp::didReceiveConverse)) d->didReceiveConverse(rows);
      });
    });
  });
}

void JQIMRoomImpl::xmppStreamDidSendMessage(const xmpp::XMPPStreamPtr&, const XMLElementRef& message) {
  if (!message) return;
  if (message->attributeStringValue("type") == "groupchat") {
    if (auto id = message->attributeStringValue("id")) rememberSentRoomMessage(*id);
    return;
  }
  auto x = message->elementForName("x", xmpp::kMUCUserNamespace);
  if (!x || !x->elementForName("invite")) return;
  answerWaiting(inviteCallBacks_, roomMessagesInvitation(message), JQIMMakeResult(0, std::string("邀请已经发送")));
}

// ---------------------------------------------------------------- IQs

bool JQIMRoomImpl::xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const XMLElementRef& iq) {
  if (!iq) return false;
  if (didReceiveErrorIQ(iq)) return false;
  if (iq->attributeStringValue("type") == "result") {
    const std::string id = iq->attributeStringValue("id").value_or("");
    if (id == "JQIMBanUsersIQ") {
      answerWaiting(banCallBacks_, banOutFor(roomMessagesLeftRoom(iq)), JQIMMakeResult(0, std::string("请求成功")));
      return true;
    }
    if (id == "JQIMLeaveGroupIQ") {
      // Left for good: the stored group would be listed again at the next start (and while the
      // server cannot be asked). Its record stays, no longer joined: its stored messages and
      // the history the server still gives are known as the group's.
      const std::string roomId = roomMessagesLeftRoom(iq);
      if (!leaveCallBacks_.count(roomId)) return true;
      if (auto left = queryAHisRoomById(roomId); left && left->isJoined()) {
        left->setIsJoined(false);
        if (auto store = JQIMDBManager::shareInstance()) store->updateRoom(left);
      }
      forgetRoomObject(roomId, true);
      answerWaiting(leaveCallBacks_, roomId, JQIMMakeResult(0, std::string("请求成功")));
      return true;
    }
    if (id == "JQIMSetGagIQ") {
      auto result = JQIMMakeResult(0, std::string("请求成功"));
      auto query = iq->elementForName("query");
      auto body = query ? query->elementForName("body") : nullptr;
      auto parsed = body ? JQIMDataHelper::stringToJson(ns::Value(body->stringValue())) : std::nullopt;
      const ns::Dictionary d = parsed && parsed->isDictionary() ? parsed->dictionary() : ns::Dictionary();
      result->errorNo = d.get("errorno").integerValue();
      const ns::Value& info = d.get("errorinfo");
      result->errorInfo = info.isNull() ? std::nullopt : std::optional<std::string>(info.stringValue());
      if (auto cb = std::exchange(gagCallBack_, nullptr)) cb(result);
      return true;
    }
  }
  didReceiveGroupListResult(iq);
  return false;
}

bool JQIMRoomImpl::didReceiveErrorIQ(const XMLElementRef& iq) {
  if (iq->attributeStringValue("type") != "error") return false;
  auto failure = JQIMMakeResult(-1, std::string("请求失败"));
  const std::string id = iq->attributeStringValue("id").value_or("");
  if (id == "JQIMBanUsersIQ") {
    answerWaiting(banCallBacks_, banOutFor(roomMessagesLeftRoom(iq)), failure);
  } else if (id == "JQIMLeaveGroupIQ") {
    answerWaiting(leaveCallBacks_, roomMessagesLeftRoom(iq), failure);
  } else if (id == "JQIMSetGagIQ") {
    if (auto cb = std::exchange(gagCallBack_, nullptr)) cb(failure);
  } else if (roomMessagesChildNs(iq) == kRoomDiscoItems) {
    if (auto d = listener(JQIMListenerOp::didReceiveGroupList_withError))
      d->didReceiveGroupList(JQIMRoomList{}, std::string("拉取群组失败"));
    if (auto cb = std::exchange(groupListCallBack_, nullptr)) cb(failure);
  }
  const std::string roomId = roomMessagesLocalPart(iq->attributeStringValue("from").value_or(""));
  if (!roomId.empty()) {
    if (auto it = createGroupCallBackMap_.find(roomId); it != createGroupCallBackMap_.end()) {
      auto cb = std::move(it->second);
      createGroupCallBackMap_.erase(it);
      if (cb) cb(failure);
    }
    creatingGroupMap_.erase(roomId);
  }
  return true;
}

// ---------------------------------------------------------------- stream failures

void JQIMRoomImpl::xmppStreamDidFailToSendIQ(const xmpp::XMPPStreamPtr&, const XMLElementRef& iq,
                                             const xmpp::XMPPError&) {
  // A request the stream did not send gets no answer from the server.
  if (!iq) return;
  const std::string roomId = roomMessagesGroupOf(iq->attributeStringValue("to").value_or(""));
  const std::string id = iq->attributeStringValue("id").value_or("");
  auto unsent = JQIMMakeResult(-1, std::string("IM服务器未连接"));
  if (id == "JQIMLeaveGroupIQ") {
    answerWaiting(leaveCallBacks_, roomId, unsent);
  } else if (id == "JQIMBanUsersIQ") {
    std::vector<std::string> users;
    if (auto query = iq->elementForName("query"))
      for (const auto& item : query->elementsForName("item"))
        users.push_back(item->attributeStringValue("nick").value_or(""));
    answerWaiting(banCallBacks_, banKey(roomId, users), unsent);
  } else if (auto query = iq->elementForName("query", xmpp::kMUCOwnerNamespace);
             query && query->elementForName("destroy")) {
    answerWaiting(destroyCallBacks_, roomId, unsent);
  }
}

void JQIMRoomImpl::xmppStreamDidFailToSendMessage(const xmpp::XMPPStreamPtr&, const XMLElementRef& message,
                                                  const xmpp::XMPPError&) {
  if (!message) return;
  auto x = message->elementForName("x", xmpp::kMUCUserNamespace);
  if (!x || !x->elementForName("invite")) return;
  answerWaiting(inviteCallBacks_, roomMessagesInvitation(message), JQIMMakeResult(-1, std::string("IM服务器未连接")));
}

void JQIMRoomImpl::xmppStreamDidReceiveError(const xmpp::XMPPStreamPtr&, const XMLElementRef& error) {
  dealCallBack(JQIMMakeResult(-1, error ? error->XMLString() : std::string()));
}

void JQIMRoomImpl::xmppStreamDidDisconnect(const xmpp::XMPPStreamPtr&, const std::optional<xmpp::XMPPError>& err) {
  if (err) dealCallBack(JQIMMakeResult(-1, err->description));
}
