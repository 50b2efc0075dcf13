#pragma once
// A multi-user-chat room (XEP-0045) seen from one occupant: joins under a nickname with a
// history element, tells created (status 201), joined (the own presence came back), left
// (the own unavailable presence, or the stream went away), configured (the answer to a
// submitted owner form, result or error) and every groupchat message with a body from the
// room, the echoes of the own messages included. It also carries the mediated invitation
// and the owner destroy request for a room given by address.
//
// Stream events run on the module queue; listener calls go to each listener's queue (at
// once when that is the module queue). Own-occupant state is touched on the module queue
// only.
//
//   auto room = std::make_shared<xmpp::XMPPRoom>(*XMPPJID::jidWithString("g1@conference.im"), gcd::mainQueue());
//   room->activate(stream);
//   room->addDelegate(listener, gcd::mainQueue());
//   room->joinRoomUsingNickname("alice", history);   // history: <history maxstanzas='0'/>
//   // listener->xmppRoomDidCreate: room->configureRoomUsingOptions(form);
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "XMPPStream.h"

namespace xmpp {

inline constexpr const char* kMUCNamespace = "http://jabber.org/protocol/muc";
inline constexpr const char* kMUCUserNamespace = "http://jabber.org/protocol/muc#user";
inline constexpr const char* kMUCOwnerNamespace = "http://jabber.org/protocol/muc#owner";
inline constexpr const char* kMUCAdminNamespace = "http://jabber.org/protocol/muc#admin";

class XMPPRoom;

class XMPPRoomDelegate {
 public:
  virtual ~XMPPRoomDelegate() = default;
  // The first join made the room (status 201); it stays locked until configured.
  virtual void xmppRoomDidCreate(XMPPRoom&) {}
  virtual void xmppRoomDidJoin(XMPPRoom&) {}
  virtual void xmppRoomDidLeave(XMPPRoom&) {}
  // The iq answering a submitted form: type "result" or "error".
  virtual void xmppRoomDidConfigure(XMPPRoom&, const XMLElementRef& /*iq*/) {}
  virtual void xmppRoomDidReceiveMessage(XMPPRoom&, const XMLElementRef& /*message*/, const std::string& /*occupant*/) {}
};

class XMPPRoom : public XMPPModule {
 public:
  XMPPRoom(XMPPJID roomJID, gcd::QueuePtr queue = nullptr);

  void addDelegate(const std::shared_ptr<XMPPRoomDelegate>& d, gcd::QueuePtr queue);
  void removeDelegate(const XMPPRoomDelegate* d);

  const XMPPJID& roomJID() const { return roomJID_; }
  // The own occupant address (room/nick) and nickname, once a join was asked for.
  std::optional<XMPPJID> myRoomJID() const;
  std::string myNickname() const;
  bool isJoined() const;

  // The join presence to room/nickname with an "x" (muc) holding the history element.
  void joinRoomUsingNickname(const std::string& nickname, const XMLElementRef& history);
  void leaveRoom();
  // An owner "set" iq with the form (a jabber:x:data element; one without a type is
  // marked type="submit", one without FORM_TYPE gets the room configuration's first).
  void configureRoomUsingOptions(const XMLElementRef& form);
  // The mediated invitation to room (this room when none), with a reason only when given
  // and not empty.
  void inviteUser(const XMPPJID& user, const std::optional<std::string>& reason,
                  const std::optional<XMPPJID>& room = std::nullopt);
  // The owner destroy request to room (this room when none) under a new random id.
  void destroyRoom(const std::optional<XMPPJID>& room = std::nullopt);

  void xmppStreamDidReceivePresence(const XMPPStreamPtr&, const XMLElementRef& presence) override;
  void xmppStreamDidReceiveMessage(const XMPPStreamPtr&, const XMLElementRef& message) override;
  bool xmppStreamDidReceiveIQ(const XMPPStreamPtr&, const XMLElementRef& iq) override;
  void xmppStreamDidDisconnect(const XMPPStreamPtr&, const std::optional<XMPPError>& err) override;

  // A fresh random stanza id (hex).
  static std::string newStanzaId();

 protected:
  void willDeactivate() override;

 private:
  struct Entry {
    std::weak_ptr<XMPPRoomDelegate> delegate;
    gcd::QueuePtr queue;
  };
  template <class F>
  void notify(F f);
  void becameLeft();

  XMPPJID roomJID_;
  mutable std::mutex mu_;
  std::vector<Entry> delegates_;
  std::optional<XMPPJID> myRoomJID_;
  bool joined_ = false;
  std::vector<std::string> configIds_;
};

}  // namespace xmpp
