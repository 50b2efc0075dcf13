// The rooms module: state, joining, creating, configuring, lists and the HTTP operations.
#include "JQIMRoomImpl.h"

#include <cmath>
#include <ctime>

#include "JQIMChatImpl.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "JQIMElementFactory.h"
#include "JQIMEngineServices.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMStringHelper.h"
#include "foundation/Log.h"

namespace {

std::string roomImplAddress(const std::string& roomId) { return roomId + "@conference." + JQIMElementFactory::domain(); }

std::string roomImplLocalPart(const std::string& jid) { return jid.substr(0, jid.find('@')); }

int64_t roomImplGroupType() { return JQIMSDKConfig::shareInstance()->getUserType("group"); }

JQIMResultVoRef roomImplOk(std::optional<std::string> text = std::nullopt) { return JQIMMakeResult(0, std::move(text)); }

// Callers may pass an empty callback, and calling an empty std::function throws
// std::bad_function_call, so answers go through this test.
void roomImplCall(const JQIMRoomImpl::ResultCallBack& cb, const JQIMResultVoRef& r) {
  if (cb) cb(r);
}

}  // namespace

JQIMRoomImpl::JQIMRoomImpl(std::weak_ptr<JQIMManagerDelegate> delegate)
    : delegate_(std::move(delegate)),
      messageQueue_(gcd::createSerialQueue("roomReceiveMsgQueue")),
      roomService_(JQIMRoomServiceProtocol::make()) {}

// A room object can outlive this module, since currentChatRoom() and roomObject() hand out shared
// pointers. Each one is therefore detached from this delegate before it is deactivated.
JQIMRoomImpl::~JQIMRoomImpl() {
  if (roomService_) roomService_->cancelAllRequets();
  for (auto& [id, room] : roomMap_) {
    room->removeDelegate(this);
    room->deactivate();
  }
}

// Returns the delegate only while it is alive and responds to that report, so callers need one
// null test. The returned shared pointer also keeps the delegate alive for the duration of the
// call made on it.
std::shared_ptr<JQIMManagerDelegate> JQIMRoomImpl::listener(JQIMListenerOp op) const {
  auto d = delegate_.lock();
  return d && d->respondsTo(op) ? d : nullptr;
}

// The decoder is built on first use, so one set through setDataDecoder beforehand is kept. Setting
// null makes the next call build the configured one again.
std::shared_ptr<JQIMDataDecoderProtocol> JQIMRoomImpl::dataDecoder() {
  if (!decoder_) decoder_ = JQIMMakeConfiguredDecoder();
  return decoder_;
}

std::shared_ptr<xmpp::XMPPRoom> JQIMRoomImpl::roomObject(const std::string& roomId) const {
  auto it = roomMap_.find(roomId);
  return it == roomMap_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- creating and joining

void JQIMRoomImpl::creatGroup(const std::string& name, const std::string& nickName, const std::string& roomDes,
                              bool isPublic, ResultCallBack callBack) {
  creatGroup(name, nickName, roomDes, isPublic, {}, std::nullopt, std::move(callBack));
}

void JQIMRoomImpl::creatGroup(const std::string& name, const std::string& nickName, const std::string& roomDes,
                              bool isPublic, const JQIMUserList& members, ResultCallBack callBack) {
  creatGroup(name, nickName, roomDes, isPublic, members, std::nullopt, std::move(callBack));
}

void JQIMRoomImpl::creatGroup(const std::string& name, const std::string& nickName, const std::string& roomDes,
                              bool isPublic, const JQIMUserList& members, const std::optional<std::string>& avatarUrl,
                              ResultCallBack callBack) {
  // The room id is chosen here, before the server knows the room, so the settings, the record and
  // the callback can all be filed under it and found again when the room's events arrive.
  auto uuid = JQIMStringHelper::generateUUID();
  if (!uuid) {
    roomImplCall(callBack, JQIMMakeResult(-1, std::string("请求失败")));
    return;
  }
  const std::string roomId = *uuid;
  ns::Dictionary config{{"roomName", name}, {"roomDes", roomDes}, {"isPublic", isPublic ? "1" : "0"}};
  config.set("members", JQIMObjectsValue(members));
  if (avatarUrl) config.set("avatar", *avatarUrl);
  // Each creation keeps its own settings: a second one in flight cannot change the first's form.
  roomConfig_[roomId] = std::move(config);
  if (creatingGroupMap_.count(roomId)) return;
  // The record is marked joined from the start but lives only in creatingGroupMap_. It reaches the
  // database in xmppRoomDidConfigure, after the server has accepted the configuration form.
  auto record = std::make_shared<JQIMRoom>();
  record->setRoomId(roomId);
  record->setIsJoined(true);
  record->setRoomName(name);
  record->setRoomType(roomImplGroupType());
  // The record and callback are filed before joinRoom because joinRoom can answer at once: with no
  // connected stream it runs dealCallBack, which must find this callback to report the failure.
  creatingGroupMap_[roomId] = record;
  if (callBack) createGroupCallBackMap_[roomId] = std::move(callBack);
  joinRoom(roomId, nickName, true);
}

void JQIMRoomImpl::joinGroup(const JQIMRoomRef& room, const std::string& myNickName, ResultCallBack callBack) {
  if (!room) return;
  room->setRoomType(roomImplGroupType());
  const std::string id = room->roomId();
  if (callBack)
    joinGroupCallBackMap_[id] = std::move(callBack);
  // The caller's own object is kept, not a copy: xmppRoomDidJoin sets its joined flag and stores
  // it. The group type set above therefore ends up in the database too.
  joiningGroupMap_[id] = room;
  joinRoom(id, myNickName, true);
}

void JQIMRoomImpl::joinChatRoom(const JQIMRoomRef& room, const std::string& myNickName, ResultCallBack callBack) {
  if (!room) return;
  // Chat-room callbacks have their own map, which tells xmppRoomDidJoin to answer without storing
  // a room record, unlike a group join.
  if (callBack) joinRoomCallBacks_[room->roomId()] = std::move(callBack);
  joinRoom(room->roomId(), myNickName, false);
}

xmpp::XMLElementRef JQIMRoomImpl::groupHistory(const std::string& roomId) {
  auto history = xmpp::XMLElement::elementWithName("history");
  auto store = JQIMDBManager::shareInstance();
  auto last = store ? store->queryLastMsgByTargetId(roomId) : nullptr;
  auto when = last ? JQIMDateHelper::stringToDate(last->time()) : std::nullopt;
  // With no stored line, or a time that cannot be read, there is no point to resume from;
  // maxstanzas "0" then asks the room for no old lines at all.
  if (!when || when->secondsSince1970 <= 0) {
    history->addAttribute("maxstanzas", "0");
    return history;
  }
  // A line is stored at its arrival by this phone's clock; the server stamps by its own.
  const std::time_t t = static_cast<std::time_t>(std::floor(when->secondsSince1970 - kMissedGroupClockSlack));
  // The text ends in a literal Z, so the fields must be UTC; localtime would shift the window by
  // the phone's zone offset. gmtime_r fills this local struct instead of the shared buffer gmtime
  // uses.
  std::tm utc{};
  gmtime_r(&t, &utc);
  char since[32];
  std::strftime(since, sizeof since, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // Both limits apply together: since bounds the age and maxstanzas the number, so a group that
  // was busy for days still sends at most 50 lines on entry.
  history->addAttribute("maxstanzas", std::to_string(kMissedGroupLines));
  history->addAttribute("since", since);
  return history;
}

void JQIMRoomImpl::enterStoredGroups() {
  auto store = JQIMDBManager::shareInstance();
  auto stream = xmppStream();
  // Checked once up front, because joinRoom on a missing stream fails every waiting caller through
  // dealCallBack, which a background catch-up should not set off.
  if (!store || !stream || !stream->isConnected()) return;
  const std::string nick = JQIMSDKHelper::getLoginUserName().value_or("");
  for (const auto& room : store->queryRoomsByType(roomImplGroupType(), true)) {
    // A group that already has a room object is skipped. That includes the current room, which
    // didReceiveServerStatus enters just before calling this.
    if (!room || room->roomId().empty() || roomObject(room->roomId())) continue;
    // The mark must be set before the join goes out: xmppRoomDidCreate reads it to tell a catch-up
    // entry from a room that is meant to be created.
    catchUpRooms_.insert(room->roomId());
    joinRoom(room->roomId(), nick, true, false);
  }
}

void JQIMRoomImpl::joinRoom(const std::string& roomId, const std::string& nickName, bool isGroup, bool makeCurrent) {
  auto stream = xmppStream();
  if (!stream || !stream->isConnected()) {
    // Without a connected stream no request that is out can be answered, so all waiting operations
    // are failed here, not just the join of this room.
    dealCallBack(JQIMMakeResult(-1, std::string("IM服务器未连接")));
    return;
  }
  // An entry in roomMap_ counts as having entered the room, even while its join is still out. A
  // second object for the same room would handle the same traffic twice, so the existing one is
  // reused.
  if (auto existing = roomObject(roomId)) {
    if (auto it = joinGroupCallBackMap_.find(roomId); it != joinGroupCallBackMap_.end()) {
      // The callback is moved out and its entry erased before it runs. It may call joinGroup again
      // for this room, and that call must be able to file a new callback without this code erasing
      // it afterwards.
      auto cb = std::move(it->second);
      joinGroupCallBackMap_.erase(it);
      roomImplCall(cb, JQIMMakeResult(-1, std::string("已经加入了群")));
    }
    joiningGroupMap_.erase(roomId);
    if (makeCurrent) currentChatRoom_ = existing;
    return;
  }
  auto jid = xmpp::XMPPJID::jidWithString(roomImplAddress(roomId));
  if (!jid) {
    dealCallBack(JQIMMakeResult(-1, std::string("请求失败")));
    return;
  }
  auto room = std::make_shared<xmpp::XMPPRoom>(*jid, gcd::mainQueue());
  room->activate(stream);
  // shared_from_this needs the module to be owned by a shared_ptr, as initWithDelegate arranges.
  // Delegate calls are asked for on the main queue, where the maps are used, so they need no lock.
  room->addDelegate(std::static_pointer_cast<JQIMRoomImpl>(shared_from_this()), gcd::mainQueue());
  if (makeCurrent) currentChatRoom_ = room;
  // Filed before the join request goes out, so the events it leads to, such as creation or
  // leaving, find this object under its id.
  roomMap_[roomId] = room;
  xmpp::XMLElementRef history;
  if (isGroup) {
    history = groupHistory(roomId);
  } else {
    history = xmpp::XMLElement::elementWithName("history");
    history->addAttribute("maxstanzas", "10");
  }
  if (!room->isJoined()) room->joinRoomUsingNickname(nickName, history);
}

// Only asks the room to leave. The object stays in roomMap_ and stays current until
// xmppRoomDidLeave reports it.
void JQIMRoomImpl::leaveRoom() {
  if (currentChatRoom_) currentChatRoom_->leaveRoom();
}

void JQIMRoomImpl::xmppRoomDidCreate(xmpp::XMPPRoom& room) {
  const std::string roomId = room.roomJID().user();
  // Both tests matter: a marked room that the user is also creating right now must still get its
  // configuration form, so only a mark without a pending creation leads to leaving.
  if (catchUpRooms_.count(roomId) && !creatingGroupMap_.count(roomId)) {
    // Entered only for its missed lines and made anew: the group went while the app was
    // away. Left unconfigured, the server drops the empty room again.
    ns::logLine(">>>>群已不在===" + room.roomJID().bare());
    catchUpRooms_.erase(roomId);
    forgetRoomObject(roomId, true);
    return;
  }
  ns::logLine(">>>>房间创建成功===" + room.roomJID().bare());
  sendDefaultRoomConfig(room);
}

void JQIMRoomImpl::sendDefaultRoomConfig(xmpp::XMPPRoom& room) {
  // A room made by any other join gets the defaults: it stays locked until configured.
  auto it = roomConfig_.find(room.roomJID().user());
  room.configureRoomUsingOptions(
      JQIMElementFactory::getRoomConfigElement(it == roomConfig_.end() ? ns::Dictionary() : it->second));
}

void JQIMRoomImpl::xmppRoomDidJoin(xmpp::XMPPRoom& room) {
  const std::string roomId = room.roomJID().user();
  // The mark covers a single entry. If it stayed, a later creation event for this id would be
  // taken for a vanished group and the room would be left.
  catchUpRooms_.erase(roomId);
  if (auto it = joiningGroupMap_.find(roomId); it != joiningGroupMap_.end() && it->second &&
                                                it->second->roomId() == roomId) {
    // The record is copied out because erasing the map entry below destroys the iterator's
    // element. The database row is written before the callback runs, so the callback can already
    // query the group.
    auto record = it->second;
    record->setIsJoined(true);
    if (auto store = JQIMDBManager::shareInstance()) store->insertRoom(record);
    joiningGroupMap_.erase(it);
    if (auto cb = joinGroupCallBackMap_.find(roomId); cb != joinGroupCallBackMap_.end()) {
      auto call = std::move(cb->second);
      joinGroupCallBackMap_.erase(cb);
      roomImplCall(call, roomImplOk(std::string("成功加入群")));
    }
  } else if (auto cb = joinRoomCallBacks_.find(roomId); cb != joinRoomCallBacks_.end()) {
    auto call = std::move(cb->second);
    joinRoomCallBacks_.erase(cb);
    roomImplCall(call, roomImplOk());
  }
  ns::logLine(">>>>加入房间成功===" + roomId);
}

void JQIMRoomImpl::xmppRoomDidLeave(xmpp::XMPPRoom& room) {
  const std::string roomId = room.roomJID().user();
  // The address comparison guards against a late event from an old object: if the group was
  // entered again meanwhile, roomMap_ holds a newer object under the same id, and that one must
  // not be dropped.
  if (auto it = roomMap_.find(roomId); it != roomMap_.end() && it->second.get() == &room) {
    // Left because the stream went: the next login enters the current room again.
    auto stream = xmppStream();
    // forgetRoomObject clears currentChatRoom_, so the pointer is saved first and put back only
    // when the stream is down. On a connected stream nothing is saved, and a room the user really
    // left stays cleared.
    const auto current = stream && stream->isConnected() ? nullptr : currentChatRoom_;
    forgetRoomObject(roomId, false);
    if (current.get() == &room) currentChatRoom_ = current;
  }
  ns::logLine(">>>>离开房间===" + roomId);
}

void JQIMRoomImpl::forgetRoomObject(const std::string& roomId, bool sendLeave) {
  auto it = roomMap_.find(roomId);
  if (it == roomMap_.end()) return;
  // This copy keeps the room alive once its map entry is gone. Callers pass on events with a
  // reference to the same room and go on using it after this returns.
  auto keep = it->second;
  roomMap_.erase(it);
  // The module stops listening before the leave is sent, so the leave does not come back to
  // xmppRoomDidLeave for a room that is already forgotten.
  keep->removeDelegate(this);
  if (sendLeave) keep->leaveRoom();
  if (currentChatRoom_ == keep) currentChatRoom_ = nullptr;
  // Deactivating removes the room from the stream's listeners while the stream may be
  // telling them: after this event.
  gcd::async(gcd::mainQueue(), [keep] { keep->deactivate(); });
}

void JQIMRoomImpl::xmppRoomDidConfigure(xmpp::XMPPRoom& room, const xmpp::XMLElementRef& iq) {
  const std::string roomId = room.roomJID().user();
  ns::logLine(">>>>房间设置成功===" + room.roomJID().bare());
  // Renames, description changes and the first configuration all end in this one event. An entry
  // here marks a change in progress, and the entry exists even if its caller passed an empty
  // callback.
  if (auto it = modifyCallBacks_.find(roomId); it != modifyCallBacks_.end()) {
    auto cb = std::move(it->second);
    modifyCallBacks_.erase(it);
    const bool ok = iq && iq->attributeStringValue("type") == "result";
    // Only modifyGroupName files a name, so a description change skips this block. The name is
    // dropped on failure as well, or a later description change would apply it.
    if (auto name = groupNewNames_.find(roomId); name != groupNewNames_.end()) {
      // Only a name the server took: the conversation list shows it.
      if (ok) {
        auto row = std::make_shared<JQIMConverseMessage>();
        row->setTargetUser(roomId);
        row->setTargetUserName(name->second);
        if (auto store = JQIMDBManager::shareInstance()) store->updateConverseNickName(row);
      }
      groupNewNames_.erase(name);
    }
    roomImplCall(cb, ok ? roomImplOk(std::string("修改成功")) : JQIMMakeResult(-1, std::string("修改失败")));
    return;
  }
  // The server has answered the form, whether it took it or not, so the settings are no longer
  // needed. A room configured with the defaults had none and passes through unharmed.
  roomConfig_.erase(roomId);
  auto cb = createGroupCallBackMap_.find(roomId);
  auto record = creatingGroupMap_.find(roomId);
  if (cb == createGroupCallBackMap_.end() || record == creatingGroupMap_.end()) return;
  if (!iq || iq->attributeStringValue("type") != "result") {
    // The room refused the form: the group is not made.
    auto call = std::move(cb->second);
    createGroupCallBackMap_.erase(cb);
    creatingGroupMap_.erase(record);
    roomImplCall(call, JQIMMakeResult(-1, std::string("请求失败")));
    return;
  }
  auto group = record->second;
  if (auto store = JQIMDBManager::shareInstance()) store->insertRoom(group);
  insertMsg(noticeLine(*group, "群已创建现在可以开始聊天了"));
  if (!roomMap_.count(roomId)) {
    // Inserting into a std::map leaves its iterators and references valid, so adding the entry for
    // roomId during this walk is allowed, and r still refers to the element it is copied from.
    for (auto& [id, r] : roomMap_)
      if (r.get() == &room) roomMap_[roomId] = r;
  }
  // Both entries go before the callback runs, so it may start another creation. The local group
  // pointer keeps the record alive for the result handed over below.
  auto call = std::move(cb->second);
  createGroupCallBackMap_.erase(cb);
  creatingGroupMap_.erase(record);
  roomImplCall(call, JQIMMakeResult(0, std::nullopt, ns::Value(ns::ObjectRef(group))));
}

JQIMMessageRef JQIMRoomImpl::noticeLine(const JQIMRoom& group, const std::string& text) {
  auto line = std::make_shared<JQIMMessage>();
  line->setType(JQIMMsgTypeNotice);
  // Sender and receiver are both the group, so the line belongs to the group's conversation and to
  // no member; isSender false keeps it from counting as the user's own.
  line->setFromUser(group.roomId());
  line->setToUser(group.roomId());
  line->setFromJid(group.roomJid());
  line->setToJid(group.roomJid());
  line->setChatUserType(roomImplGroupType());
  line->setIsSender(false);
  line->setSenderName(group.roomName());
  line->setText(text);
  line->setTime(JQIMDateHelper::formatDate(JQIMDateHelper::now(), "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
  return line;
}

// ---------------------------------------------------------------- configuration

void JQIMRoomImpl::modifyGroupName(const std::string& name, ResultCallBack callBack) {
  if (!currentChatRoom_) {
    roomImplCall(callBack, JQIMMakeResult(-1, std::string("修改失败")));
    return;
  }
  const std::string roomId = currentChatRoom_->roomJID().user();
  // The new name waits here until xmppRoomDidConfigure sees the server accept it. Name and
  // callback are filed before the form goes out, so its answer finds both.
  groupNewNames_[roomId] = name;
  modifyCallBacks_[roomId] = std::move(callBack);
  currentChatRoom_->configureRoomUsingOptions(JQIMElementFactory::getGroupNameSetElement(name));
}

void JQIMRoomImpl::modifyGroupDescription(const std::string& description, ResultCallBack callBack) {
  // With no current room the id passed on is empty, which the overload below turns into the
  // failure answer, so this one needs no test of its own.
  modifyGroupDescription(currentChatRoom_ ? currentChatRoom_->roomJID().user() : std::string(), description,
                         std::move(callBack));
}

void JQIMRoomImpl::modifyGroupDescription(const std::string& roomId, const std::string& description,
                                          ResultCallBack callBack) {
  // The change goes through the room object, so it works only for a group that was entered in this
  // session; a group known only from the database gets the failure answer.
  auto room = roomId.empty() ? nullptr : roomObject(roomId);
  if (!room) {
    roomImplCall(callBack, JQIMMakeResult(-1, std::string("修改失败")));
    return;
  }
  modifyCallBacks_[roomId] = std::move(callBack);
  room->configureRoomUsingOptions(JQIMElementFactory::getGroupDesSetElement(description));
}

void JQIMRoomImpl::modifyGroupInfo(const JQIMRoomRef& room, ResultCallBack callBack) {
  roomService_->modifyGroupInfo(room, std::move(callBack));
}

// ---------------------------------------------------------------- lists

void JQIMRoomImpl::getGroupList() {
  // Nothing is returned here: the answer arrives later as an IQ and is handled by
  // didReceiveGroupListResult, which also answers the callback kept by the other overload.
  if (auto stream = xmppStream()) stream->sendElement(JQIMElementFactory::getSearchRoomElement());
}

void JQIMRoomImpl::getGroupList(ResultCallBack callBack) {
  groupListCallBack_ = std::move(callBack);
  getGroupList();
}

bool JQIMRoomImpl::didReceiveGroupListResult(const xmpp::XMLElementRef& iq) {
  if (!iq || iq->attributeStringValue("type") != "result") return false;
  auto query = iq->elementForName("query", "http://jabber.org/protocol/disco#items");
  if (!query) return false;
  // Only the conference service lists the groups.
  if (iq->attributeStringValue("from").value_or("") != "conference." + JQIMElementFactory::domain()) return false;
  auto store = JQIMDBManager::shareInstance();
  // Indexed by id so each listed room finds its stored row directly. The values copied from it
  // below, such as the pin and push settings, are kept in the database; without the copy the
  // listed rooms would show defaults.
  std::map<std::string, JQIMRoomRef> stored;
  if (store)
    for (const auto& r : store->queryRoomsByType(roomImplGroupType(), true)) stored[r->roomId()] = r;
  JQIMRoomList list;
  for (const auto& item : query->children()) {
    const std::string jid = item->attributeStringValue("jid").value_or("");
    auto room = std::make_shared<JQIMRoom>();
    room->setRoomId(roomImplLocalPart(jid));
    room->setRoomJid(jid);
    room->setRoomName(item->attributeStringValue("name").value_or(""));
    room->setRoomType(roomImplGroupType());
    room->setIsJoined(true);
    room->setIsGag(ns::Value(item->attributeStringValue("gag").value_or("")).boolValue());
    if (auto it = stored.find(room->roomId()); it != stored.end()) {
      room->setIsToTop(it->second->isToTop());
      room->setIsAcceptPush(it->second->isAcceptPush());
      room->setRoomExt(it->second->roomExt());
      room->setGagTime(it->second->gagTime());
    }
    list.push_back(room);
  }
  // The stored groups the service did not name stay: this list is the public rooms, not the
  // user's groups, and an empty answer would wipe them all. The joined-group list over HTTP
  // (1003039) prunes them.
  if (auto d = listener(JQIMListenerOp::didReceiveGroupList)) d->didReceiveGroupList(list);
  if (auto d = listener(JQIMListenerOp::didReceiveGroupList_withError)) d->didReceiveGroupList(list, std::nullopt);
  // The slot is emptied before the call, so the callback may ask for the list again without its
  // new callback being wiped, and a repeated answer cannot run it twice.
  if (auto cb = std::exchange(groupListCallBack_, nullptr)) cb(JQIMMakeResult(0, std::nullopt, JQIMObjectsValue(list)));
  return false;
}

void JQIMRoomImpl::getGroupListByHttp(ResultCallBack callBack) {
  // A weak pointer, so a request still out does not keep the module alive. If the module is gone,
  // the delegate reports are skipped but the caller's callback below still gets the result,
  // failures included.
  std::weak_ptr<JQIMRoomImpl> weak = std::static_pointer_cast<JQIMRoomImpl>(shared_from_this());
  roomService_->getGroupListByHttp([weak, callBack](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (self && r && r->errorNo == 0) {
      auto list = JQIMObjectsOf<JQIMRoom>(r->results);
      if (auto d = self->listener(JQIMListenerOp::didReceiveGroupList)) d->didReceiveGroupList(list);
      if (auto d = self->listener(JQIMListenerOp::didReceiveGroupList_withError))
        d->didReceiveGroupList(list, std::nullopt);
    }
    roomImplCall(callBack, r);
  });
}

void JQIMRoomImpl::getRoomList(ResultCallBack callBack) { roomService_->getRoomList(std::move(callBack)); }

void JQIMRoomImpl::getRoomList() {
  std::weak_ptr<JQIMRoomImpl> weak = std::static_pointer_cast<JQIMRoomImpl>(shared_from_this());
  getRoomList([weak](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self || !r) return;
    if (auto d = self->listener(JQIMListenerOp::didReceiveRoomList)) d->didReceiveRoomList(JQIMObjectsOf<JQIMRoom>(r->results));
  });
}

JQIMRoomList JQIMRoomImpl::queryHistoryGroupList() {
  auto store = JQIMDBManager::shareInstance();
  return store ? store->queryRoomsByType(roomImplGroupType(), true) : JQIMRoomList{};
}

JQIMRoomList JQIMRoomImpl::queryHistoryChatRoomList() {
  auto store = JQIMDBManager::shareInstance();
  return store ? store->queryRoomsByType(JQIMSDKConfig::shareInstance()->getUserType("room")) : JQIMRoomList{};
}

JQIMRoomRef JQIMRoomImpl::queryAHisRoomById(const std::string& roomId) {
  auto store = JQIMDBManager::shareInstance();
  return store ? store->queryARoom(roomId) : nullptr;
}

void JQIMRoomImpl::setRoomIsToTop(const JQIMRoomRef& room) {
  if (auto store = JQIMDBManager::shareInstance(); store && room) store->setRoomIsToTop(room);
}

void JQIMRoomImpl::cleanRoomMessage(const JQIMRoomRef& room) {
  if (auto store = JQIMDBManager::shareInstance(); store && room) store->removeRoomMsg(room);
  if (auto d = listener(JQIMListenerOp::didReceiveMessageClean)) d->didReceiveMessageClean(ns::Value());
}

// ---------------------------------------------------------------- HTTP operations

void JQIMRoomImpl::setRoomIsAcceptPush(const JQIMRoomRef& room, ResultCallBack callBack) {
  roomService_->setRoomIsAcceptPush(room, std::move(callBack));
}
void JQIMRoomImpl::modifyGroupMemberName(const std::string& roomId, const std::string& userId,
                                         const std::string& newName, ResultCallBack callBack) {
  roomService_->modifyGroupMemberName(roomId, userId, newName, std::move(callBack));
}
void JQIMRoomImpl::queryGroupDetailInfo(const std::string& roomId, ResultCallBack callBack) {
  roomService_->queryGroupDetailInfo(roomId, std::move(callBack));
}
void JQIMRoomImpl::searchGroupListByKey(const std::string& key, int64_t pageNo, int64_t pageCount,
                                        ResultCallBack callBack) {
  roomService_->searchGroupListByKey(key, pageNo, pageCount, std::move(callBack));
}
void JQIMRoomImpl::queryGroupMembers(const std::string& roomId, ResultCallBack callBack) {
  roomService_->queryGroupMembers(roomId, std::move(callBack));
}
void JQIMRoomImpl::queryGroupMembers(const std::string& roomId, const std::string& keyword, int64_t pageNo,
                                     int64_t pageSize, ResultCallBack callBack) {
  roomService_->queryGroupMembers(roomId, keyword, pageNo, pageSize, std::move(callBack));
}

void JQIMRoomImpl::addGroupMembers(const JQIMUserList& members, const std::string& roomId, ResultCallBack callBack) {
  // Unlike its neighbours this goes over the stream as an IQ, not over HTTP. The helper exists
  // only between didActivate and willDeactivate, so outside that span the caller is answered with
  // a failure at once.
  if (!requestHelper_) {
    roomImplCall(callBack, JQIMMakeResult(-1, std::string("IM服务器未连接")));
    return;
  }
  auto request = std::make_shared<JQIMXmppRequestVo>();
  request->setIq(JQIMElementFactory::getAddGroupMemeberElement(members, roomId));
  requestHelper_->post(request, std::move(callBack));
}

// ---------------------------------------------------------------- module hooks

void JQIMRoomImpl::didActivate() {
  requestHelper_ = JQIMXmppRequestHelper::initWithXmppStream(xmppStream());
}

void JQIMRoomImpl::willDeactivate() {
  // Cancelled before the helper is released, while there is still an object to reach the requests
  // through.
  if (requestHelper_) requestHelper_->cancelAllRequets();
  requestHelper_.reset();
}

void JQIMRoomImpl::didReceiveServerStatus(const JQIMStatusRef& status) {
  if (!status) return;
  const int32_t code = status->statusCode();
  if (code == 0 && currentChatRoom_) {
    // Nickname and id are copied as values because joinRoom replaces currentChatRoom_, and with it
    // the object they came from. After a lost stream roomMap_ no longer holds the room, so
    // joinRoom builds a new one.
    const std::string nick = currentChatRoom_->myNickname();
    const std::string roomId = currentChatRoom_->roomJID().user();
    joinRoom(roomId, nick.empty() ? JQIMSDKHelper::getLoginUserName().value_or("") : nick, true);
  }
  // Runs after the current room is entered, so that room already has an object and is skipped; in
  // the other order it would be entered as a catch-up room first.
  if (code == 0) enterStoredGroups();
  // The two tests overlap only at 102: 106 and 107 cancel the requests without running
  // dealCallBack, 108 runs dealCallBack without cancelling, and 102 does both.
  if (code == 102 || code == 106 || code == 107) {
    roomService_->cancelAllRequets();
    if (requestHelper_) requestHelper_->cancelAllRequets();
  }
  if (code == 102 || code == 108) dealCallBack(JQIMMakeResult(-1, status->statusInfo()));
}

void JQIMRoomImpl::dealCallBack(const JQIMResultVoRef& result) {
  auto run = [&result](ResultCallBack& slot) {
    if (auto cb = std::exchange(slot, nullptr)) cb(result);
  };
  auto runAll = [&result](std::map<std::string, ResultCallBack>& map) {
    // The whole map is taken before any callback runs. A callback may start a new request, which
    // then lands in the emptied map and is neither failed by this pass nor able to disturb the
    // loop.
    auto taken = std::exchange(map, {});
    for (auto& [id, cb] : taken) roomImplCall(cb, result);
  };
  answerAllWaiting(destroyCallBacks_, result);
  runAll(joinRoomCallBacks_);
  run(groupListCallBack_);
  answerAllWaiting(leaveCallBacks_, result);
  runAll(modifyCallBacks_);
  answerAllWaiting(inviteCallBacks_, result);
  answerAllWaiting(banCallBacks_, result);
  if (!createGroupCallBackMap_.empty()) {
    // The records are dropped before their callers hear of the failure, so a configuration answer
    // that comes late finds no record and does not store a group already reported as failed.
    creatingGroupMap_.clear();
    runAll(createGroupCallBackMap_);
  }
  if (!joinGroupCallBackMap_.empty()) {
    joiningGroupMap_.clear();
    runAll(joinGroupCallBackMap_);
  }
}
