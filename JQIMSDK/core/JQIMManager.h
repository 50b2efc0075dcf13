#pragma once
// The messaging engine's facade: the one entry point of chat screens, the application
// delegate and the push platform. It owns the XMPP stream and the modules (list order:
// side services, system messages, rooms, messages, notifications, then the login module appended at stream
// set-up; later modules take their places as they land), hands every module operation it does not carry
// out itself to each module that implements it (forward), interprets the login module's
// statuses (login, failure, logout, login elsewhere), and passes each module report on to
// the registered listeners on the main queue. Screens call it on the main queue.
//
// The HTTP side (profile, device token, conversations, history, uploads) goes through a
// JQIMEngineServices object, made with the facade from the factory the HTTP library
// installs; without it the calls are recorded in JQIMCallLog with scripted results.
//
//   auto im = JQIMManager::shareInstance();
//   im->registerDelegate(chatList);                       // weak, once
//   im->loginWithUserName("alice", pw, [](const JQIMResultVoRef& r) { /* r->errorNo 0 */ });
//   im->sendMessage(msg);                                 // didSendMessage on the listeners
//   auto rows = im->queryHisConverses();                  // forwarded to the message module
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "JQIMChatImpl.h"
#include "JQIMChatUtilImpl.h"
#include "JQIMChatProtocol.h"
#include "JQIMEngineServices.h"
#include "JQIMLoginManagerImpl.h"
#include "JQIMManagerDelegate.h"
#include "JQIMModule.h"
#include "JQIMNotifyImpl.h"
#include "JQIMRoomImpl.h"
#include "JQIMUserImpl.h"
#include "JQIMOfficialAccountImpl.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKUserSet.h"
#include "JQIMUserChatImpl.h"
#include "JQIMXmppRequestHelper.h"
#include "XMPPStream.h"
#include "foundation/Value.h"

// The record of the facades' calls and the scripted results of their completions.
class JQIMCallLog {
 public:
  struct Call {
    std::string name;
    ns::Array args;
  };
  static void note(std::string name, ns::Array args = {});
  static const std::vector<Call>& calls();
  static std::vector<std::string> names();
  static size_t count(const std::string& name);
  // The last call of that name, nullptr when none.
  static const Call* last(const std::string& name);
  // Queues a result code for the next completion of that operation; unscripted ones get 0.
  static void script(const std::string& name, int64_t result);
  static int64_t takeResult(const std::string& name, int64_t unscripted = 0);
  static void resetForTests();
};

class JQIMManager : public JQIMXmppMoudle, public JQIMManagerDelegate, public JQIMLoginManagerDelegate {
 public:
  using ResultCallBack = std::function<void(const JQIMResultVoRef&)>;
  std::string className() const override { return "JQIMManager"; }
  JQIMManager();
  ~JQIMManager() override;
  // The shared facade, made on first call (again after a logout drops it).
  static std::shared_ptr<JQIMManager> shareInstance();
  static void resetForTests();
  // The HTTP session key the last login received (kept in the keychain).
  static std::optional<std::string> getHttpSessionKey();

  // ---- modules ----
  std::shared_ptr<JQIMChatImpl> chatImpl();
  std::shared_ptr<JQIMChatUtilImpl> utilImpl();
  std::shared_ptr<JQIMUserChatImpl> userChatImpl();
  std::shared_ptr<JQIMLoginManagerImpl> loginImpl();
  // Groups and chat rooms; the notification table.
  std::shared_ptr<JQIMRoomImpl> roomImpl();
  std::shared_ptr<JQIMNotifyImpl> notifyImpl();
  // The friends module of the configured mode, made once.
  std::shared_ptr<JQIMUserImpl> userImpl();
  std::shared_ptr<JQIMOfficialAccountImpl> officialAccountImpl();
  // The HTTP-mode friends module (friend groups); none in roster mode, where those calls
  // do nothing.
  std::shared_ptr<JQIMUserHttpImpl> friendGroups() { return std::dynamic_pointer_cast<JQIMUserHttpImpl>(userImpl()); }
  // The friends module's operations; the friend-group ones do nothing in roster mode.
  bool addFriend(const std::string& id, const std::optional<std::string>& msg) { return userImpl()->addFriend(id, msg); }
  void dealFriendRequest(const std::string& id, bool isAccept) { userImpl()->dealFriendRequest(id, isAccept); }
  void removeFriend(const std::string& id, ResultCallBack cb) { userImpl()->removeFriend(id, std::move(cb)); }
  void setFriendNickName(const JQIMUserRef& user) { userImpl()->setFriendNickName(user); }
  void searchFriend(const std::string& key) { userImpl()->searchFriend(key); }
  JQIMUserList queryHistoryFriend() { return userImpl()->queryHistoryFriend(); }
  void queryUserPacket(ResultCallBack cb) {
    if (auto g = friendGroups()) g->queryUserPacket(std::move(cb));
  }
  void queryUserPacketDetailInfo(ResultCallBack cb) {
    if (auto g = friendGroups()) g->queryUserPacketDetailInfo(std::move(cb));
  }
  const std::vector<std::shared_ptr<JQIMModule>>& nodes() {
    makeModules();
    return nodes_;
  }
  // Tests and later modules: one more module at the end of the list.
  void appendNode(const std::shared_ptr<JQIMModule>& module);
  const gcd::QueuePtr& messageQueue() const { return messageQueue_; }

  // The operation on every module of the list that implements it, in list order; the
  // last result, or an empty one when none implements it.
  template <class P, class R, class... A, class... B>
  R forward(std::optional<R> (P::*op)(A...), B&&... args) {
    makeModules();
    R last{};
    for (const auto& node : std::vector<std::shared_ptr<JQIMModule>>(nodes_))
      if (auto p = std::dynamic_pointer_cast<P>(node))
        if (auto r = ((*p).*op)(args...)) last = std::move(*r);
    return last;
  }
  // The same for an operation without a result: true when at least one module ran it.
  template <class P, class... A, class... B>
  bool forward(bool (P::*op)(A...), B&&... args) {
    makeModules();
    bool ran = false;
    for (const auto& node : std::vector<std::shared_ptr<JQIMModule>>(nodes_))
      if (auto p = std::dynamic_pointer_cast<P>(node)) ran = ((*p).*op)(args...) || ran;
    return ran;
  }
  void doNothing() {}

  // ---- the message module's operations ----
  JQIMMessageList queryUserHisMessageByUserId(const std::string& id) {
    return forward(static_cast<std::optional<JQIMMessageList> (JQIMChatProtocol::*)(const std::string&)>(
                       &JQIMChatProtocol::queryUserHisMessageByUserId),
                   id);
  }
  JQIMMessageList queryUserHisMessageByUserId(const std::string& id, int64_t count) {
    return forward(static_cast<std::optional<JQIMMessageList> (JQIMChatProtocol::*)(const std::string&, int64_t)>(
                       &JQIMChatProtocol::queryUserHisMessageByUserId),
                   id, count);
  }
  JQIMMessageList queryRoomHisMessageById(const std::string& id) {
    return forward(static_cast<std::optional<JQIMMessageList> (JQIMChatProtocol::*)(const std::string&)>(
                       &JQIMChatProtocol::queryRoomHisMessageById),
                   id);
  }
  JQIMMessageList queryHisMessage(int64_t limit) { return forward(&JQIMChatProtocol::queryHisMessage, limit); }
  JQIMMessageList queryHisMessageContain(const std::string& key, int64_t limit) {
    return forward(&JQIMChatProtocol::queryHisMessageContain, key, limit);
  }
  bool asyncQueryHisMessage(int64_t limit, JQIMChatProtocol::MessageListCallBack cb) {
    return forward(&JQIMChatProtocol::asyncQueryHisMessage, limit, std::move(cb));
  }
  JQIMConverseList queryHisConverses() { return forward(&JQIMChatProtocol::queryHisConverses); }
  JQIMConverseList queryHisConverseByName(const std::string& key) {
    return forward(&JQIMChatProtocol::queryHisConverseByName, key);
  }
  JQIMRoomRef queryAHisRoomById(const std::string& id) { return forward(&JQIMChatProtocol::queryAHisRoomById, id); }
  bool removeMessage(const JQIMMessageRef& m) { return forward(&JQIMChatProtocol::removeMessage, m); }
  bool removeConverse(const JQIMConverseRef& r) { return forward(&JQIMChatProtocol::removeConverse, r); }
  bool resetUserConverseCount(const std::string& id) { return forward(&JQIMChatProtocol::resetUserConverseCount, id); }
  bool cleanAllConverse() { return forward(&JQIMChatProtocol::cleanAllConverse); }
  bool cleanUserMessage(const std::string& id) { return forward(&JQIMChatProtocol::cleanUserMessage, id); }
  bool forwardingMessage(const JQIMMessageRef& m) { return forward(&JQIMChatProtocol::forwardingMessage, m); }
  bool sendAckedMessage(const JQIMMessageRef& m) { return forward(&JQIMChatProtocol::sendAckedMessage, m); }
  bool loadConversationsFromServer(ResultCallBack cb) {
    return forward(&JQIMChatProtocol::loadConversationsFromServer, std::move(cb));
  }
  bool loadConversationsWithCountFromServer(const ns::Dictionary& extra, ResultCallBack cb) {
    return forward(&JQIMChatProtocol::loadConversationsWithCountFromServer, extra, std::move(cb));
  }
  bool loadUserHisMsgFromServer(const std::string& id, int64_t startIndex, int64_t count, ResultCallBack cb) {
    return forward(&JQIMChatProtocol::loadUserHisMsgFromServer, id, startIndex, count, std::move(cb));
  }
  bool loadGroupHisMsgFromServer(const std::string& id, int64_t startIndex, int64_t count, ResultCallBack cb) {
    return forward(&JQIMChatProtocol::loadGroupHisMsgFromServer, id, startIndex, count, std::move(cb));
  }
  bool loadUserHisMsgFromServerByTime(const std::string& id, double timestamp, int64_t count, ResultCallBack cb) {
    return forward(&JQIMChatProtocol::loadUserHisMsgFromServerByTime, id, timestamp, count, std::move(cb));
  }
  bool loadGroupHisMsgFromServerByTime(const std::string& id, double timestamp, int64_t count, ResultCallBack cb) {
    return forward(&JQIMChatProtocol::loadGroupHisMsgFromServerByTime, id, timestamp, count, std::move(cb));
  }
  bool syncUserMsgCountToServer() {
    return forward(static_cast<bool (JQIMChatProtocol::*)()>(&JQIMChatProtocol::syncUserMsgCountToServer));
  }
  bool syncUserMsgCountToServer(int64_t count, ResultCallBack cb) {
    return forward(static_cast<bool (JQIMChatProtocol::*)(int64_t, ResultCallBack)>(
                       &JQIMChatProtocol::syncUserMsgCountToServer),
                   count, std::move(cb));
  }
  bool removeMessageById(const std::string& messageId, const std::string& targetId, ResultCallBack cb) {
    return forward(&JQIMChatProtocol::removeMessageById, messageId, targetId, std::move(cb));
  }

  // ---- session ----
  void setupStream();
  // Leaves the stream: the login module goes (a new one next time), the others stay.
  void reset();
  const xmpp::XMPPStreamPtr& xmppStream() const { return xmppStream_; }
  void loginWithUserName(const std::string& userName, const std::string& password,
                         const std::optional<std::string>& loginType = std::nullopt);
  void loginWithUserName(const std::string& userName, const std::string& password, ResultCallBack callBack);
  void loginWithUserName(const std::string& userName, const std::string& password, const ns::Dictionary& extParam,
                         ResultCallBack callBack);
  void registerUser(const std::string& userName, const std::string& password);
  void initSDKWithoutSocket(const std::string& userName);
  void loginOut();
  void loginOut(ResultCallBack callBack);
  void sendLoginSuccess(const std::string& userName, const std::string& password);
  void sendServerStatus(const JQIMStatusRef& status);
  void didReceiveServerStatus(const JQIMStatusRef& status) override;
  void afterReceivedStanzasSettle(std::function<void()> then) override;
  void sendMessage(const JQIMMessageRef& msg);
  void resendMessage(const JQIMMessageRef& msg);

  bool isConnecting() const { return isConnecting_; }
  // The last status the listeners were given (none before the first), for a screen that
  // comes on screen after it.
  JQIMStatusRef lastServerStatus() const {
    std::lock_guard<std::mutex> l(lastStatusMutex_);
    return lastStatus_;
  }
  bool isConnect();
  bool isAuthenticate();
  // The stream dropped and the engine brings it back by itself (its reconnect is waiting or
  // trying).
  bool isReconnecting();
  // The engine's reconnect tries at once; false when it has nothing to bring back.
  bool reconnectNow();
  bool isLoginOut() const;
  void setIsLoginOut(bool v);
  JQIMUserRef loginUser();
  void setLoginUser(const JQIMUserRef& user);
  std::optional<std::string> userName() const { return JQIMSDKHelper::getLoginUserName(); }
  std::optional<std::string> password() const { return JQIMSDKHelper::getLoginUserPassword(); }
  std::optional<std::string> getXmppDomain();
  const ns::Dictionary& uploadDeviceExtParam() const { return uploadDeviceExtParam_; }
  // The room the rooms module has open (user part of its address); none until it lands.
  const std::optional<std::string>& currentChatRoom() const { return currentChatRoom_; }
  void setCurrentChatRoom(std::optional<std::string> room) { currentChatRoom_ = std::move(room); }
  // The will-terminate handler: status 106 to the modules, didReceiveAppInterruption to
  // the listeners at once, nothing torn down.
  void applicationWillTerminate();

  // ---- report operations (called by the modules) ----
  void postMsgNotification(const JQIMMessageRef& msg);
  void clearConverse(const std::string& userId);
  void didReceiveMessage(const JQIMMessageRef& msg) override;
  void didReceiveUserMessage(const JQIMMessageRef& msg) override;
  void didReceiveRoomMessage(const JQIMMessageRef& msg) override;
  void didReceiveConverse(const JQIMConverseList& rows) override;
  void didReceiveUploadProcess(const JQIMMessageRef& msg, double process) override;
  void didReceiveDownLoadProcess(const JQIMMessageRef& msg, double process) override;
  void didSendMessage(const JQIMMessageRef& msg, const JQIMError& error) override;
  void didReadMessage(const JQIMMessageRef& msg, const JQIMError& error) override;
  void didReceiveFriendRequest(const std::string& userId, const std::optional<std::string>& requestMsg) override;
  void didReceiveMessageClean(const ns::Value&) override;
  void didReceiveFriendListChange() override;
  void didReceiveFriendList(const JQIMUserList& friends) override;
  void didReceiveUserSearchList(const JQIMUserList& users) override;
  void didReceiveFriendGroupList(const JQIMUserGroupList& groups) override;
  void didReceiveNotification(const JQIMNotifyRef& notify) override;
  // The rooms and side-services modules' reports; a group list is stored (insert or replace).
  void didReceiveGroupList(const JQIMRoomList& groups) override;
  void didReceiveGroupList(const JQIMRoomList& groups, const JQIMError& error) override;
  void didReceiveRoomList(const JQIMRoomList& rooms) override;
  void didReceiveBeBanFromGroup(const JQIMRoomRef& room) override;
  void didReceiveGroupDestroy(const JQIMRoomRef& room) override;
  void didReceiveGroupGag(const JQIMRoomRef& room) override;
  void didReceiveVideoVoiceChatRequestResult(const JQIMVideoChatRef& chat, const JQIMError& error) override;
  void didReceiveVideoVoiceChatRequest(const JQIMVideoChatRef& chat) override;

  // ---- HTTP side ----
  const std::shared_ptr<JQIMEngineServices>& service() const { return service_; }
  // The login user's profile (1003027): the user record, and the token check.
  void getUserInfo(ResultCallBack callBack);
  // After the stream authenticated: the profile, then the device token; with isSync the
  // status is reported only now (102 when the profile failed).
  void getUserInfoAfterConnect(const JQIMStatusRef& status, bool isSync);
  // 1003004 while authenticated, unless registered and allowed; retried every 5 s
  // (dispatch clock) until it succeeds or the session ends.
  void registerDeviceToken();
  void modifyPushPreferences();
  void uploadPushPreferences(const std::optional<std::string>& userName, const std::optional<std::string>& token,
                             bool isShowContent, bool isOpenSound, bool isOpenNightMode, const ns::Dictionary& param,
                             ResultCallBack callBack);
  void registerDelegate(const std::shared_ptr<JQIMManagerDelegate>& listener) {
    JQIMCallLog::note("registerDelegate");
    JQIMModule::registerDelegate(listener);
  }

 private:
  void appendUnique(const std::shared_ptr<JQIMModule>& module);
  // The modules in their order (system messages, messages), on first need.
  void makeModules();
  void tearDown(bool dropSharedInstance);
  // A report to the listeners that respond to op, each on its queue.
  void report(JQIMListenerOp op, const JQIMListenerSet::Report& r) { delegateQueue().invoke(op, r); }
  void finishLogin(const JQIMStatusRef& status);
  // The session-key login mode: the key over the stream, then the profile, then the status.
  void finishLoginWithSessionKey(const JQIMStatusRef& status);
  void uploadDeviceToken(uint64_t round);

  gcd::QueuePtr messageQueue_;
  bool isConnecting_ = false;
  // Written where the status is sent (the module queue for a login), read on the main thread.
  mutable std::mutex lastStatusMutex_;
  JQIMStatusRef lastStatus_;
  std::shared_ptr<JQIMChatImpl> chatImpl_;
  std::shared_ptr<JQIMUserChatImpl> userChatImpl_;
  std::shared_ptr<JQIMChatUtilImpl> utilImpl_;
  std::shared_ptr<JQIMRoomImpl> roomImpl_;
  std::shared_ptr<JQIMNotifyImpl> notifyImpl_;
  std::shared_ptr<JQIMUserImpl> userImpl_;
  std::shared_ptr<JQIMOfficialAccountImpl> officialAccountImpl_;
  std::shared_ptr<JQIMLoginManagerImpl> loginImpl_;
  std::vector<std::shared_ptr<JQIMModule>> nodes_;
  ResultCallBack loginCallBack_;
  ResultCallBack loginOutCallBack_;
  ns::Dictionary uploadDeviceExtParam_;
  std::optional<std::string> currentChatRoom_;
  // The credentials the stream authenticated with, to tell a repeated login from a new one.
  std::optional<std::pair<std::string, std::string>> authenticated_;
  xmpp::XMPPStreamPtr xmppStream_;
  bool modulesMade_ = false;
  std::shared_ptr<JQIMEngineServices> service_;
  // Bumped by each new upload round, so that an older round's retry stops.
  uint64_t tokenRound_ = 0;
};

// Sends a completion to the main queue with the scripted result of the operation.
void JQIMDeliverResult(const std::string& name, std::function<void(int64_t)> callBack);
