/*
 * Turns roster calls into stanzas on the module's stream, and turns incoming "subscribe" presences
 * into delegate callbacks. No contact list and no pending request is kept, so the outcome of a
 * call shows up only in the stanzas the server sends later. The sending methods look up the stream
 * when called and do nothing without one. The shared delegate list is guarded by mu_ and is copied
 * out before a delegate is called.
 */
#include "XMPPRoster.h"

#include <algorithm>

#include "XMPPRoom.h"

namespace xmpp {

// The first registration wins: adding the same delegate again with another queue changes nothing.
// A null queue means the module's own. Only a weak pointer is kept, so the caller has to hold the
// listener.
void XMPPRoster::addDelegate(const std::shared_ptr<XMPPRosterDelegate>& d, gcd::QueuePtr queue) {
  if (!d) return;
  std::lock_guard<std::mutex> l(mu_);
  for (const auto& e : delegates_)
    if (e.delegate.lock() == d) return;
  delegates_.push_back({d, queue ? std::move(queue) : moduleQueue()});
}

void XMPPRoster::removeDelegate(const XMPPRosterDelegate* d) {
  std::lock_guard<std::mutex> l(mu_);
  // Dead entries go in the same pass. A delegate that removes itself in its destructor no longer
  // locks, so it is matched by the expired check and not by its address.
  std::erase_if(delegates_, [d](const Entry& e) {
    auto p = e.delegate.lock();
    return !p || p.get() == d;
  });
}

// Resources are cut off on both sides: logged in as xa@im/t, the address xa@im/other is still the
// own one. False while the own JID is unknown.
bool XMPPRoster::isOwnAddress(const XMPPJID& jid) const {
  auto stream = xmppStream();
  auto me = stream ? stream->myJID() : std::nullopt;
  return me && me->bare() == jid.bare();
}

bool XMPPRoster::isFromOwnServer(const XMPPStreamPtr& stream, const XMLElementRef& iq) {
  auto from = iq->attributeStringValue("from");
  if (!from) return true;
  auto me = stream ? stream->myJID() : std::nullopt;
  auto jid = XMPPJID::jidWithString(*from);
  // A "from" with a resource is refused even when it is the user's own: another client of the same
  // account is not the server.
  return me && jid && !jid->resource().size() && jid->bare() == me->bare();
}

// The answer is an iq of type "result", which xmppStreamDidReceiveIQ leaves unclaimed; whoever
// wants the items reads them from the stream.
void XMPPRoster::fetchRoster() {
  auto stream = xmppStream();
  if (!stream) return;
  auto iq = makeIQ("get", XMPPRoom::newStanzaId());
  iq->addChild(XMLElement::elementWithName("query", kRosterNamespace));
  stream->sendElement(iq);
}

void XMPPRoster::subscribePresenceToUser(const XMPPJID& jid) {
  auto stream = xmppStream();
  if (!stream || isOwnAddress(jid)) return;
  stream->sendElement(makePresence("subscribe", jid.bare()));
}

void XMPPRoster::acceptPresenceSubscriptionRequestFrom(const XMPPJID& jid) {
  if (auto stream = xmppStream()) stream->sendElement(makePresence("subscribed", jid.bare()));
}

void XMPPRoster::rejectPresenceSubscriptionRequestFrom(const XMPPJID& jid) {
  if (auto stream = xmppStream()) stream->sendElement(makePresence("unsubscribed", jid.bare()));
}

void XMPPRoster::removeUser(const XMPPJID& jid, const std::optional<std::string>& status) {
  auto stream = xmppStream();
  if (!stream || isOwnAddress(jid)) return;
  // The marked "unsubscribed" goes while the subscription still exists: once the item is
  // removed, the server cancels the subscriptions itself and drops a later one unread.
  auto presence = makePresence("unsubscribed", jid.bare());
  // Tests whether a status was passed, not its text: an empty string still adds an empty element.
  if (status) presence->addChild(XMLElement::elementWithName("status", "", *status));
  stream->sendElement(presence);
  auto iq = makeIQ("set", XMPPRoom::newStanzaId());
  auto query = XMLElement::elementWithName("query", kRosterNamespace);
  auto item = XMLElement::elementWithName("item");
  item->addAttribute("jid", jid.bare());
  item->addAttribute("subscription", "remove");
  query->addChild(item);
  iq->addChild(query);
  stream->sendElement(iq);
}

// A roster set also creates an item when the address is not in the roster yet.
void XMPPRoster::setNickname(const std::string& nickname, const XMPPJID& jid) {
  auto stream = xmppStream();
  if (!stream) return;
  auto iq = makeIQ("set", XMPPRoom::newStanzaId());
  auto query = XMLElement::elementWithName("query", kRosterNamespace);
  auto item = XMLElement::elementWithName("item");
  item->addAttribute("jid", jid.bare());
  item->addAttribute("name", nickname);
  query->addChild(item);
  iq->addChild(query);
  stream->sendElement(iq);
}

void XMPPRoster::xmppStreamDidAuthenticate(const XMPPStreamPtr&) {
  if (autoFetch_) fetchRoster();
}

void XMPPRoster::xmppStreamDidReceivePresence(const XMPPStreamPtr&, const XMLElementRef& presence) {
  if (presence->attributeStringValue("type") != "subscribe") return;
  std::vector<std::pair<std::shared_ptr<XMPPRosterDelegate>, gcd::QueuePtr>> live;
  {
    // The strong pointers collected here keep the delegates alive until they are called. The lock
    // ends before the calls because mu_ is not recursive: a callback that adds or removes a
    // delegate would otherwise deadlock.
    std::lock_guard<std::mutex> l(mu_);
    for (const auto& e : delegates_)
      if (auto p = e.delegate.lock()) live.emplace_back(p, e.queue);
  }
  auto self = std::static_pointer_cast<XMPPRoster>(shared_from_this());
  for (auto& [d, q] : live) {
    if (q == moduleQueue()) {
      d->xmppRosterDidReceivePresenceSubscriptionRequest(*self, presence);
    } else {
      // The block owns delegate, roster and stanza, since all three may be released elsewhere
      // before the queue runs it.
      gcd::async(q, [d = d, self, presence] { d->xmppRosterDidReceivePresenceSubscriptionRequest(*self, presence); });
    }
  }
}

bool XMPPRoster::xmppStreamDidReceiveIQ(const XMPPStreamPtr& stream, const XMLElementRef& iq) {
  if (iq->attributeStringValue("type") != "set" || !iq->elementForName("query", kRosterNamespace)) return false;
  if (!isFromOwnServer(stream, iq)) return false;
  // The id is echoed so that the server can match the answer to its push.
  stream->sendElement(makeIQ("result", iq->attributeStringValue("id").value_or("")));
  return true;
}

}  // namespace xmpp
