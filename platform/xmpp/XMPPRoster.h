#pragma once
// The contact list (RFC 6121) without storage: presence subscriptions (ask, accept, refuse),
// removal and renaming of contacts, the roster fetch after login when asked for, and a
// request event for every "subscribe" presence. Roster pushes are answered with a result,
// but only those without "from" or from the own bare address: anyone else's push is a
// forgery and is left unanswered (the stream refuses it).
//
//   auto roster = std::make_shared<xmpp::XMPPRoster>(gcd::mainQueue());
//   roster->setAutoFetchRoster(true);
//   roster->activate(stream);
//   roster->addDelegate(listener, gcd::mainQueue());
//   roster->subscribePresenceToUser(*XMPPJID::jidWithString("bob@im"));
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "XMPPStream.h"

namespace xmpp {

inline constexpr const char* kRosterNamespace = "jabber:iq:roster";

class XMPPRoster;

class XMPPRosterDelegate {
 public:
  virtual ~XMPPRosterDelegate() = default;
  // Every presence of type "subscribe" (known senders included).
  virtual void xmppRosterDidReceivePresenceSubscriptionRequest(XMPPRoster&, const XMLElementRef& /*presence*/) {}
};

class XMPPRoster : public XMPPModule {
 public:
  explicit XMPPRoster(gcd::QueuePtr queue = nullptr) : XMPPModule(std::move(queue)) {}

  void addDelegate(const std::shared_ptr<XMPPRosterDelegate>& d, gcd::QueuePtr queue);
  void removeDelegate(const XMPPRosterDelegate* d);

  // The full roster is asked for once the stream authenticated.
  void setAutoFetchRoster(bool on) { autoFetch_ = on; }
  bool autoFetchRoster() const { return autoFetch_; }
  // Kept for the callers' settings; requests are never accepted here on their own.
  void setAutoAcceptKnownPresenceSubscriptionRequests(bool on) { autoAcceptKnown_ = on; }
  bool autoAcceptKnownPresenceSubscriptionRequests() const { return autoAcceptKnown_; }
  void setAllowRosterlessOperation(bool on) { rosterless_ = on; }
  bool allowRosterlessOperation() const { return rosterless_; }

  void fetchRoster();
  // A "subscribe" presence to the bare address; nothing for the own address.
  void subscribePresenceToUser(const XMPPJID& jid);
  // "subscribed" to the bare address (the contact is not added to the roster).
  void acceptPresenceSubscriptionRequestFrom(const XMPPJID& jid);
  // "unsubscribed" to the bare address.
  void rejectPresenceSubscriptionRequestFrom(const XMPPJID& jid);
  // "unsubscribed" carrying the status when one is given, then the roster set with
  // subscription "remove"; nothing for the own address.
  void removeUser(const XMPPJID& jid, const std::optional<std::string>& status = std::nullopt);
  void setNickname(const std::string& nickname, const XMPPJID& jid);

  // A roster iq the own server sent: no "from", or the own bare address.
  static bool isFromOwnServer(const XMPPStreamPtr& stream, const XMLElementRef& iq);

  void xmppStreamDidAuthenticate(const XMPPStreamPtr&) override;
  void xmppStreamDidReceivePresence(const XMPPStreamPtr&, const XMLElementRef& presence) override;
  bool xmppStreamDidReceiveIQ(const XMPPStreamPtr&, const XMLElementRef& iq) override;

 private:
  struct Entry {
    std::weak_ptr<XMPPRosterDelegate> delegate;
    gcd::QueuePtr queue;
  };
  bool isOwnAddress(const XMPPJID& jid) const;

  bool autoFetch_ = false;
  bool autoAcceptKnown_ = false;
  bool rosterless_ = false;
  mutable std::mutex mu_;
  std::vector<Entry> delegates_;
};

}  // namespace xmpp
