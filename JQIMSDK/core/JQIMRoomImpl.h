#pragma once
// The rooms module: groups (members kept by the server, made here with a configuration
// form, joined without history) and chat rooms (public, joined with ten old messages), both
// multi-user-chat rooms on "conference.<domain>". One room object per joined room; group
// events and notices carried in muc#user "x" elements; moderation over admin and owner
// queries; the HTTP group service for lists, details and settings.
//
// Pending answers: one slot per kind for list and mute-all (a new request replaces the
// waiting callback); creations, group and chat-room joins, leaves, removals, destroys,
// invitations and renames are kept per room id, so answers from one room never reach another's
// caller, and a request repeated while it is out waits for that request's answer.
// Everything runs on the main queue (module queue, room objects' listener queue); only room
// message decoding runs on "roomReceiveMsgQueue". Reports go to the delegate (the facade)
// when it responds to them.
//
//   auto rooms = JQIMRoomImpl::initWithDelegate(facade);
//   rooms->activate(stream);
//   rooms->creatGroup("Team", "alice", "", true, {}, std::nullopt, [](const JQIMResultVoRef& r) {});
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "JQIMDataDecoder.h"
#include "JQIMManagerDelegate.h"
#include "JQIMModule.h"
#include "JQIMRoomServiceProtocol.h"
#include "JQIMXmppRequestHelper.h"
#include "XMPPRoom.h"

class JQIMRoomImpl : public JQIMXmppMoudle, public xmpp::XMPPRoomDelegate {
 public:
  using ResultCallBack = std::function<void(const JQIMResultVoRef&)>;

  explicit JQIMRoomImpl(std::weak_ptr<JQIMManagerDelegate> delegate);
  ~JQIMRoomImpl() override;
  static std::shared_ptr<JQIMRoomImpl> initWithDelegate(std::weak_ptr<JQIMManagerDelegate> delegate) {
    return std::make_shared<JQIMRoomImpl>(std::move(delegate));
  }
  std::string className() const override { return "JQIMRoomImpl"; }

  const gcd::QueuePtr& messageQueue() const { return messageQueue_; }
  std::shared_ptr<JQIMDataDecoderProtocol> dataDecoder();
  void setDataDecoder(std::shared_ptr<JQIMDataDecoderProtocol> d) { decoder_ = std::move(d); }
  const std::shared_ptr<JQIMRoomServiceProtocol>& roomService() const { return roomService_; }
  void setRoomService(std::shared_ptr<JQIMRoomServiceProtocol> s) { roomService_ = std::move(s); }
  const std::shared_ptr<xmpp::XMPPRoom>& currentChatRoom() const { return currentChatRoom_; }
  std::shared_ptr<xmpp::XMPPRoom> roomObject(const std::string& roomId) const;

  // ---- creating and joining ----
  void creatGroup(const std::string& name, const std::string& nickName, const std::string& roomDes, bool isPublic,
                  ResultCallBack callBack);
  void creatGroup(const std::string& name, const std::string& nickName, const std::string& roomDes, bool isPublic,
                  const JQIMUserList& members, ResultCallBack callBack);
  void creatGroup(const std::string& name, const std::string& nickName, const std::string& roomDes, bool isPublic,
                  const JQIMUserList& members, const std::optional<std::string>& avatarUrl, ResultCallBack callBack);
  void joinGroup(const JQIMRoomRef& room, const std::string& myNickName, ResultCallBack callBack);
  void joinChatRoom(const JQIMRoomRef& room, const std::string& myNickName, ResultCallBack callBack);
  // Enters the room (once; a room entered already is made current). A group asks for what it
  // missed since its newest stored line (groupHistory); `makeCurrent` false leaves the room
  // the screens work on as it is.
  void joinRoom(const std::string& roomId, const std::string& nickName, bool isGroup, bool makeCurrent = true);
  void leaveRoom();
  // Each stored group the user is in is entered after a login, asking for the lines it missed
  // while the app was away (they come in as received messages: stored once, counted unread).
  void enterStoredGroups();
  // The history a group asks for on entry: the lines since its newest stored line, less
  // kMissedGroupClockSlack seconds for the two clocks (the lines stored already are dropped
  // by their ids), at most kMissedGroupLines; none while it has no line stored (its earlier
  // lines come with the conversations' history).
  static xmpp::XMLElementRef groupHistory(const std::string& roomId);
  static constexpr int kMissedGroupLines = 50;
  static constexpr double kMissedGroupClockSlack = 60;

  // ---- configuration ----
  void modifyGroupName(const std::string& name, ResultCallBack callBack);
  void modifyGroupDescription(const std::string& description, ResultCallBack callBack);
  // The description of that group (its joined room), whichever room was joined last.
  void modifyGroupDescription(const std::string& roomId, const std::string& description, ResultCallBack callBack);
  void modifyGroupInfo(const JQIMRoomRef& room, ResultCallBack callBack);
  void sendDefaultRoomConfig(xmpp::XMPPRoom& room);

  // ---- lists and local queries ----
  void getGroupList();
  void getGroupList(ResultCallBack callBack);
  void getGroupListByHttp(ResultCallBack callBack);
  void getRoomList(ResultCallBack callBack);
  void getRoomList();
  JQIMRoomList queryHistoryGroupList();
  JQIMRoomList queryHistoryChatRoomList();
  JQIMRoomRef queryAHisRoomById(const std::string& roomId);
  void setRoomIsToTop(const JQIMRoomRef& room);
  void cleanRoomMessage(const JQIMRoomRef& room);

  // ---- the HTTP group service, unchanged ----
  void setRoomIsAcceptPush(const JQIMRoomRef& room, ResultCallBack callBack);
  void modifyGroupMemberName(const std::string& roomId, const std::string& userId, const std::string& newName,
                             ResultCallBack callBack);
  void queryGroupDetailInfo(const std::string& roomId, ResultCallBack callBack);
  void searchGroupListByKey(const std::string& key, int64_t pageNo, int64_t pageCount, ResultCallBack callBack);
  void queryGroupMembers(const std::string& roomId, ResultCallBack callBack);
  void queryGroupMembers(const std::string& roomId, const std::string& keyword, int64_t pageNo, int64_t pageSize,
                         ResultCallBack callBack);
  void addGroupMembers(const JQIMUserList& members, const std::string& roomId, ResultCallBack callBack);

  // ---- membership and moderation ----
  void inviteUser(const std::string& userId, const JQIMRoomRef& group, const std::optional<std::string>& message,
                  ResultCallBack callBack);
  void inviteUsers(const JQIMUserList& users, const JQIMRoomRef& group, const std::optional<std::string>& message,
                   ResultCallBack callBack);
  void applyJoinTheGroup(const JQIMRoomRef& group, const std::optional<std::string>& message);
  void acceptUser(const std::string& userId, const JQIMRoomRef& group);
  void declineUser(const std::string& userId, const JQIMRoomRef& group, const std::optional<std::string>& message);
  void declineGroupInvite(const std::string& inviterId, const JQIMRoomRef& group,
                          const std::optional<std::string>& message);
  void dealGroupEvent(const JQIMRoomRef& group, const std::string& event, const std::string& to, ns::Dictionary reason);
  void banUsers(const std::vector<std::string>& userIds, const std::string& roomId, ResultCallBack callBack);
  void banUsers(const std::vector<std::string>& userIds, ResultCallBack callBack);
  void leaveGroup(const std::string& roomId, ResultCallBack callBack);
  void leaveGroup(ResultCallBack callBack);
  void destroyGroup(const std::string& roomId, ResultCallBack callBack);
  void destroyGroup(ResultCallBack callBack);
  void setRoomGagState(const JQIMRoomRef& room, ResultCallBack callBack);
  // Group events accepted for an own application (room ids).
  const std::set<std::string>& pendingApplications() const { return pendingApplications_; }

  // ---- module hooks ----
  void didActivate() override;
  void willDeactivate() override;
  void didReceiveServerStatus(const JQIMStatusRef& status);
  // Fails every waiting operation with the result (mute-all excepted).
  void dealCallBack(const JQIMResultVoRef& result);

  // ---- receiving ----
  // A notice line of the group's conversation (type 12), made here and never sent.
  static JQIMMessageRef noticeLine(const JQIMRoom& group, const std::string& text);
  // The keys of a removal (a group and its users) and of an invitation (a group and its
  // invitee), made alike where the request goes out and where it comes back unsent.
  static std::string banKey(const std::string& roomId, const std::vector<std::string>& userIds);
  static std::string inviteKey(const std::string& roomId, const std::string& userId);
  void receiveMsg(const JQIMMessageRef& msg);
  void insertMsg(const JQIMMessageRef& msg);
  bool didReceiveErrorIQ(const xmpp::XMLElementRef& iq);
  bool didReceiveGroupListResult(const xmpp::XMLElementRef& iq);
  bool didReceiveGroupInvteMessage(const xmpp::XMLElementRef& message);
  bool didReceiveGroupApplyOrInviteBeAcceptMessage(const xmpp::XMLElementRef& message);
  bool didReceiveGroupApplyMessage(const xmpp::XMLElementRef& message);
  bool didReceiveGroupApplyOrInviteBeRejectMessage(const xmpp::XMLElementRef& message);
  bool didReceiveNoticeMessage(const xmpp::XMLElementRef& message);
  void postNotifcation(const JQIMNotifyRef& notify);

  // ---- stream events (main queue) ----
  void xmppStreamDidReceiveMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& message) override;
  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override;
  void xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& presence) override;
  void xmppStreamDidSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& message) override;
  void xmppStreamDidFailToSendIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq,
                                 const xmpp::XMPPError& err) override;
  void xmppStreamDidFailToSendMessage(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& message,
                                      const xmpp::XMPPError& err) override;
  void xmppStreamDidReceiveError(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& error) override;
  void xmppStreamDidDisconnect(const xmpp::XMPPStreamPtr&, const std::optional<xmpp::XMPPError>& err) override;

  // ---- room-object events (main queue) ----
  void xmppRoomDidCreate(xmpp::XMPPRoom& room) override;
  void xmppRoomDidJoin(xmpp::XMPPRoom& room) override;
  void xmppRoomDidLeave(xmpp::XMPPRoom& room) override;
  void xmppRoomDidConfigure(xmpp::XMPPRoom& room, const xmpp::XMLElementRef& iq) override;
  void xmppRoomDidReceiveMessage(xmpp::XMPPRoom& room, const xmpp::XMLElementRef& message,
                                 const std::string& occupant) override;

 private:
  struct Pending {
    ResultCallBack callBack;
    JQIMRoomRef room;
  };
  std::shared_ptr<JQIMManagerDelegate> listener(JQIMListenerOp op) const;
  void roomMessageStep(const xmpp::XMLElementRef& message);
  // Group events count only when a room or the server relays them.
  bool isTrustedEventSender(const xmpp::XMLElementRef& message) const;
  // The event of that name when a room or the server relayed it with a sender (consumed:
  // the message carries that event at all).
  xmpp::XMLElementRef relayedEvent(const xmpp::XMLElementRef& message, const std::string& name, bool& consumed,
                                   std::string& sender) const;
  // The event element of that name inside the muc#user "x", when the message has one.
  static xmpp::XMLElementRef eventElement(const xmpp::XMLElementRef& message, const std::string& name);
  // The presence concerns the login user's own occupant of that room.
  bool isOwnOccupant(const xmpp::XMLElementRef& presence, const xmpp::XMLElementRef& x,
                     const std::string& roomId) const;
  void removeStoredRoom(const std::string& roomId);
  // Callers by request (a group, or a group and its users): each answered once.
  using WaitingCallBacks = std::map<std::string, std::vector<ResultCallBack>>;
  // Adds the caller; true when no such request is out yet, so the caller sends it.
  static bool addWaiting(WaitingCallBacks& waiting, const std::string& key, ResultCallBack callBack);
  // Answers every caller waiting on that request, once.
  static void answerWaiting(WaitingCallBacks& waiting, const std::string& key, const JQIMResultVoRef& result);
  static void answerAllWaiting(WaitingCallBacks& waiting, const JQIMResultVoRef& result);
  // The oldest-keyed removal out for that group ("" when none): its answers name no users.
  std::string banOutFor(const std::string& roomId) const;
  // Drops the engine's room object of that group (leaving its room first when `sendLeave`):
  // a group joined again then enters the room afresh instead of being "already joined".
  void forgetRoomObject(const std::string& roomId, bool sendLeave);
  JQIMRoomRef storedOrNamedRoom(const std::string& roomId);
  void rememberSentRoomMessage(const std::string& id);
  bool takeEcho(const std::string& id);

  std::weak_ptr<JQIMManagerDelegate> delegate_;
  gcd::QueuePtr messageQueue_;
  std::shared_ptr<xmpp::XMPPRoom> currentChatRoom_;
  std::map<std::string, std::shared_ptr<xmpp::XMPPRoom>> roomMap_;
  std::shared_ptr<JQIMDataDecoderProtocol> decoder_;
  std::map<std::string, ns::Dictionary> roomConfig_;  // by room id
  std::shared_ptr<JQIMRoomServiceProtocol> roomService_;
  std::shared_ptr<JQIMXmppRequestHelper> requestHelper_;

  ResultCallBack groupListCallBack_, gagCallBack_;
  // Leaves and destroys by room id: one request out per group, every caller of it answered by
  // its answer. Removals by room id and users; invitations by room id and invitee.
  WaitingCallBacks leaveCallBacks_, destroyCallBacks_, banCallBacks_, inviteCallBacks_;
  std::map<std::string, ResultCallBack> joinRoomCallBacks_;  // chat-room joins by room id
  std::map<std::string, ResultCallBack> modifyCallBacks_;    // renames and descriptions by room id
  std::map<std::string, std::string> groupNewNames_;
  std::map<std::string, ResultCallBack> createGroupCallBackMap_;
  std::map<std::string, JQIMRoomRef> creatingGroupMap_;
  std::map<std::string, ResultCallBack> joinGroupCallBackMap_;
  std::map<std::string, JQIMRoomRef> joiningGroupMap_;
  std::set<std::string> pendingApplications_;
  // Groups entered after a login for their missed lines: one the server makes anew (gone
  // while the app was away) is left, not configured into being again.
  std::set<std::string> catchUpRooms_;
  // Ids of room messages this client wrote, to drop the room's echo of them.
  std::deque<std::string> sentRoomMessageIds_;
};
