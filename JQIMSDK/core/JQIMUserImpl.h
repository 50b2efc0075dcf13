#pragma once
// The friends module: subscriptions over the roster (ask, accept, refuse, remove, rename),
// friend notices from subscription presences, the user search form, head images, a friend's
// remark and the own profile over HTTP, and the stored friends (default user type,
// followed). The facade makes one of two variants once, by the configuration's mode:
// JQIMUserXmppImpl (1: the roster is the friend list) or JQIMUserHttpImpl (the HTTP API
// keeps friends in friend groups; presence is recorded in the user table).
//
// Roster iqs count only when the own server sent them (no "from", or the own bare
// address); others are ignored. Pending removals are kept per user id, so one user's
// removal never completes another's. Everything runs on the main queue (module queue,
// roster listener queue); reports go to the delegate (the facade) when it responds.
//
//   auto friends = JQIMUserImpl::make(facade);   // by mode
//   friends->activate(stream);
//   friends->addFriend("bob", "hello");
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "JQIMDataDecoder.h"
#include "JQIMEngineServices.h"
#include "JQIMManagerDelegate.h"
#include "JQIMModule.h"
#include "XMPPRoster.h"

class JQIMUserImpl : public JQIMXmppMoudle, public xmpp::XMPPRosterDelegate {
 public:
  using ResultCallBack = std::function<void(const JQIMResultVoRef&)>;
  using UserListCallBack = std::function<void(const JQIMUserList&)>;

  explicit JQIMUserImpl(std::weak_ptr<JQIMManagerDelegate> delegate);
  ~JQIMUserImpl() override;
  // The variant for the configured mode.
  static std::shared_ptr<JQIMUserImpl> make(std::weak_ptr<JQIMManagerDelegate> delegate);
  std::string className() const override { return "JQIMUserImpl"; }

  const std::shared_ptr<xmpp::XMPPRoster>& xmppRoster() const { return roster_; }
  const std::map<std::string, JQIMUserRef>& friendsMap() const { return friendsMap_; }
  const std::shared_ptr<JQIMEngineServices>& service() const { return service_; }
  void setService(std::shared_ptr<JQIMEngineServices> s) { service_ = std::move(s); }
  std::shared_ptr<JQIMXmppDecoder> dataDecoder();
  bool hasPendingRemoval(const std::string& userId) const { return removeFriendCallBacks_.count(userId) > 0; }

  // ---- friends over the roster ----
  void addFriend(const std::string& userId);
  // Whether the subscription request was handed to the stream: false without a stream, for
  // an id that is no valid address part, and for the own account.
  bool addFriend(const std::string& userId, const std::optional<std::string>& message);
  void dealFriendRequest(const std::string& userId, bool isAccept);
  void removeFriend(const std::string& userId, ResultCallBack callBack);
  void setFriendNickName(const JQIMUserRef& user);
  void searchFriend(const std::string& key);

  // ---- HTTP ----
  void modifyFriendRemark(const JQIMUserRef& user, ResultCallBack callBack);  // 1003029
  void modifyUserInfo(const JQIMUserRef& user, ResultCallBack callBack);      // 1003028
  void searchUsersHeadImage(const JQIMUserList& users);                      // 1003001

  // ---- stored friends ----
  JQIMUserList queryHistoryFriend();
  void asyncQueryHistoryFriend(UserListCallBack callBack);
  JQIMUserList queryHistoryFriendByName(const std::string& key);
  JQIMUserRef queryAHisUserByUserId(const std::string& userId);
  void setUserIsToTop(const JQIMUserRef& user);
  // The connection is down: the stored friends are offline until the next one tells their
  // presences; the friend lists are told when a row changed.
  void forgetPresences();

  // ---- module hooks and stream events (main queue) ----
  void didActivate() override;
  void willDeactivate() override;
  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override;
  void xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& presence) override;
  void xmppRosterDidReceivePresenceSubscriptionRequest(xmpp::XMPPRoster&, const xmpp::XMLElementRef& presence) override;

  // The nickname the asker gave with his friend request (XEP-0172), if any (main queue).
  std::optional<std::string> requestNickname(const std::string& userId) const {
    auto it = requestNicknames_.find(userId);
    return it == requestNicknames_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }

  static std::string userIdOf(const std::string& jid) {
    return std::string(jid.begin(), std::find(jid.begin(), jid.end(), '@'));
  }
  static int64_t defaultUserType();

 protected:
  virtual bool rosterFetchedAfterLogin() const { return false; }
  // The roster query of a roster iq the own server sent, else null.
  static xmpp::XMLElementRef trustedRosterQuery(const xmpp::XMPPStreamPtr& stream, const xmpp::XMLElementRef& iq);
  std::shared_ptr<JQIMManagerDelegate> listener(JQIMListenerOp op) const;
  void reportFriendList();
  void postNotification(const std::string& userId, const std::string& titleFormat, int64_t type, bool withId);
  // An HTTP function call with the login user's name; absent values are left out by the caller.
  void postFunction(ns::Dictionary fields, ResultCallBack callBack);
  std::optional<xmpp::XMPPJID> addressOf(const std::string& userId) const;

  std::weak_ptr<JQIMManagerDelegate> delegate_;
  std::map<std::string, JQIMUserRef> friendsMap_;
  std::shared_ptr<xmpp::XMPPRoster> roster_;
  std::shared_ptr<JQIMEngineServices> service_;
  std::shared_ptr<JQIMXmppDecoder> decoder_;
  std::map<std::string, ResultCallBack> removeFriendCallBacks_;  // by user id
  std::map<std::string, std::string> requestNicknames_;
};

// Roster mode: the "both" items of the roster are the friends, merged with the stored ones
// on each full roster answer.
class JQIMUserXmppImpl : public JQIMUserImpl {
 public:
  using JQIMUserImpl::JQIMUserImpl;
  std::string className() const override { return "JQIMUserXmppImpl"; }
  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override;

 protected:
  bool rosterFetchedAfterLogin() const override { return true; }
};

// HTTP mode: friend groups over the HTTP API, presence recorded in the user table.
class JQIMUserHttpImpl : public JQIMUserImpl {
 public:
  using JQIMUserImpl::JQIMUserImpl;
  std::string className() const override { return "JQIMUserHttpImpl"; }

  void creatUserPacket(const std::string& groupName, ResultCallBack callBack);                            // 1003021
  void renameUserPacket(const std::string& groupId, const std::string& groupName, ResultCallBack callBack);  // 1003022
  void modifyUserPacket(const JQIMUserRef& user, const std::string& groupId, ResultCallBack callBack);       // 1003023
  void setUserPacket(const JQIMUserRef& user, const std::string& groupId, ResultCallBack callBack);          // 1003031
  void removeUserPacket(const std::string& groupId, ResultCallBack callBack);                               // 1003024
  void queryUserPacket(ResultCallBack callBack);                                                            // 1003025
  void queryUserPacketDetailInfo(ResultCallBack callBack);                                                  // 1003026
  void searchUserByKeyWord(const std::string& keyword, int64_t pageNo, int64_t pageSize,
                           ResultCallBack callBack);                                                       // 1003035
  JQIMUserGroupList queryHistoryFriendGroup();
  void asyncQueryHistoryFriendGroup(std::function<void(const JQIMUserGroupList&)> callBack);

  bool xmppStreamDidReceiveIQ(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& iq) override;
  void xmppStreamDidReceivePresence(const xmpp::XMPPStreamPtr&, const xmpp::XMLElementRef& presence) override;

  static JQIMUserGroupRef groupOfRow(const ns::Dictionary& row);
};
