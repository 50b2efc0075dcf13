/*
 * Builds the stanzas that join, leave, configure, invite and destroy, and turns what the stream
 * receives from the room into listener calls. Sending a join or a leave doesn't change the joined
 * state: that follows the room's own presence coming back, or a disconnect. A submitted form is
 * paired with its answer through the ids in configIds_. One mutex guards the listeners and the
 * state, and it is released before any listener runs, so a listener may call back into the room.
 */
#include "XMPPRoom.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>

namespace xmpp {

namespace {

// The status codes of the presence's muc#user "x".
std::vector<std::string> roomStatusCodes(const XMLElementRef& presence) {
  std::vector<std::string> out;
  auto x = presence->elementForName("x", kMUCUserNamespace);
  if (!x) return out;
  for (const auto& s : x->elementsForName("status"))
    if (auto c = s->attributeStringValue("code")) out.push_back(*c);
  return out;
}

// The form as a room takes it: a submission (a form without a type would read as a request
// for the form) whose first field names the room configuration.
XMLElementRef roomConfigurationForm(const XMLElementRef& form) {
  // This marks the caller's own element, not a copy.
  if (!form->attributeStringValue("type")) form->addAttribute("type", "submit");
  for (const auto& f : form->elementsForName("field"))
    if (f->attributeStringValue("var") == "FORM_TYPE") return form;
  // addChild appends, so a leading FORM_TYPE needs a new element, with the old fields moved in
  // behind it.
  auto out = XMLElement::elementWithName("x", "jabber:x:data");
  for (const auto& [name, value] : form->attributes()) out->addAttribute(name, value);
  auto formType = XMLElement::elementWithName("field");
  formType->addAttribute("var", "FORM_TYPE");
  formType->addAttribute("type", "hidden");
  formType->addChild(XMLElement::elementWithName("value", "", "http://jabber.org/protocol/muc#roomconfig"));
  out->addChild(formType);
  // addChild takes each child away from form, which changes the list being walked; hence the loop
  // over a copy. The caller's form is left without children.
  for (const auto& c : std::vector<XMLElementRef>(form->children())) out->addChild(c);
  return out;
}

}  // namespace

// Only the bare address is kept, so a resource in the given one has no effect.
XMPPRoom::XMPPRoom(XMPPJID roomJID, gcd::QueuePtr queue) : XMPPModule(std::move(queue)), roomJID_(roomJID.bareJID()) {}

std::string XMPPRoom::newStanzaId() {
  unsigned char raw[8];
  if (RAND_bytes(raw, sizeof raw) != 1) std::fill(std::begin(raw), std::end(raw), 0);
  std::string out;
  // Two digits and the terminator. With the zero padding, a byte of 10 gives "0a", so eight bytes
  // always make 16 characters.
  char hex[3];
  for (unsigned char c : raw) {
    std::snprintf(hex, sizeof hex, "%02x", c);
    out += hex;
  }
  return out;
}

void XMPPRoom::addDelegate(const std::shared_ptr<XMPPRoomDelegate>& d, gcd::QueuePtr queue) {
  if (!d) return;
  std::lock_guard<std::mutex> l(mu_);
  // A listener that is already registered keeps its first queue; the new one is ignored.
  for (const auto& e : delegates_)
    if (e.delegate.lock() == d) return;
  delegates_.push_back({d, queue ? std::move(queue) : moduleQueue()});
}

void XMPPRoom::removeDelegate(const XMPPRoomDelegate* d) {
  std::lock_guard<std::mutex> l(mu_);
  // Entries whose listener has been destroyed are swept out on the same pass.
  std::erase_if(delegates_, [d](const Entry& e) {
    auto p = e.delegate.lock();
    return !p || p.get() == d;
  });
}

template <class F>
void XMPPRoom::notify(F f) {
  // The strong references keep each listener alive through its call. Calling from this copy,
  // without the lock, matters because mu_ isn't recursive: a listener asking isJoined() would
  // otherwise block itself.
  std::vector<std::pair<std::shared_ptr<XMPPRoomDelegate>, gcd::QueuePtr>> live;
  {
    std::lock_guard<std::mutex> l(mu_);
    for (const auto& e : delegates_)
      if (auto p = e.delegate.lock()) live.emplace_back(p, e.queue);
  }
  // The room must be owned by a shared_ptr, or shared_from_this throws. Queued calls hold self, so
  // the room outlives them.
  auto self = std::static_pointer_cast<XMPPRoom>(shared_from_this());
  for (auto& [d, q] : live) {
    // The direct call relies on notify already running on the module queue.
    if (q == moduleQueue()) {
      f(*d, *self);
    } else {
      gcd::async(q, [d = d, self, f] { f(*d, *self); });
    }
  }
}

std::optional<XMPPJID> XMPPRoom::myRoomJID() const {
  std::lock_guard<std::mutex> l(mu_);
  return myRoomJID_;
}

std::string XMPPRoom::myNickname() const {
  std::lock_guard<std::mutex> l(mu_);
  return myRoomJID_ ? myRoomJID_->resource() : std::string();
}

bool XMPPRoom::isJoined() const {
  std::lock_guard<std::mutex> l(mu_);
  return joined_;
}

void XMPPRoom::joinRoomUsingNickname(const std::string& nickname, const XMLElementRef& history) {
  auto stream = xmppStream();
  auto occupant = roomJID_.jidWithNewResource(nickname);
  if (!stream || !occupant) return;
  {
    // Stored before the presence goes out, so the answer can be recognised by its address even
    // without a status 110.
    std::lock_guard<std::mutex> l(mu_);
    myRoomJID_ = occupant;
  }
  auto presence = makePresence({}, occupant->full());
  auto x = XMLElement::elementWithName("x", kMUCNamespace);
  if (history) x->addChild(history);
  presence->addChild(x);
  stream->sendElement(presence);
}

// Only asks to leave. isJoined() stays true until the unavailable presence comes back or the
// stream disconnects.
void XMPPRoom::leaveRoom() {
  auto stream = xmppStream();
  auto me = myRoomJID();
  if (!stream || !me) return;
  stream->sendElement(makePresence("unavailable", me->full()));
}

void XMPPRoom::configureRoomUsingOptions(const XMLElementRef& form) {
  auto stream = xmppStream();
  if (!stream) return;
  const std::string id = newStanzaId();
  auto iq = makeIQ("set", id, roomJID_.bare());
  auto query = XMLElement::elementWithName("query", kMUCOwnerNamespace);
  if (form) query->addChild(roomConfigurationForm(form));
  iq->addChild(query);
  {
    // The id is recorded before sending; an answer arriving first would find no match and be
    // passed over.
    std::lock_guard<std::mutex> l(mu_);
    configIds_.push_back(id);
  }
  stream->sendElement(iq);
}

void XMPPRoom::inviteUser(const XMPPJID& user, const std::optional<std::string>& reason,
                          const std::optional<XMPPJID>& room) {
  auto stream = xmppStream();
  if (!stream) return;
  auto message = XMLElement::elementWithName("message");
  // The message goes to the room, which forwards the invitation to the user named inside.
  message->addAttribute("to", (room ? room->bare() : roomJID_.bare()));
  auto x = XMLElement::elementWithName("x", kMUCUserNamespace);
  auto invite = XMLElement::elementWithName("invite");
  invite->addAttribute("to", user.full());
  if (reason && !reason->empty()) invite->addChild(XMLElement::elementWithName("reason", "", *reason));
  x->addChild(invite);
  message->addChild(x);
  stream->sendElement(message);
}

void XMPPRoom::destroyRoom(const std::optional<XMPPJID>& room) {
  auto stream = xmppStream();
  if (!stream) return;
  // This id isn't recorded, so the answer is not reported as a configuration; success shows as the
  // unavailable presence of the occupants.
  auto iq = makeIQ("set", newStanzaId(), room ? room->bare() : roomJID_.bare());
  auto query = XMLElement::elementWithName("query", kMUCOwnerNamespace);
  query->addChild(XMLElement::elementWithName("destroy"));
  iq->addChild(query);
  stream->sendElement(iq);
}

void XMPPRoom::xmppStreamDidReceivePresence(const XMPPStreamPtr&, const XMLElementRef& presence) {
  if (!presence) return;
  // A missing sender becomes empty text, which is no valid address, so the stanza is ignored.
  auto from = XMPPJID::jidWithString(presence->attributeStringValue("from").value_or(""));
  if (!from || from->bare() != roomJID_.bare()) return;
  const std::string type = presence->attributeStringValue("type").value_or("");
  const auto codes = roomStatusCodes(presence);
  // Status 110 marks a presence as the receiver's own, which also covers a nickname that the room
  // has changed.
  const bool selfCode = std::find(codes.begin(), codes.end(), "110") != codes.end();
  bool own = false;
  bool wasJoined = false;
  {
    std::lock_guard<std::mutex> l(mu_);
    own = selfCode || (myRoomJID_ && from->full() == myRoomJID_->full());
    // Read before joined_ is set: a later own presence, such as a status change, then finds true
    // and isn't told as a second join.
    wasJoined = joined_;
    if (own && type.empty()) {
      joined_ = true;
      // The room may have changed the nickname; the presence tells the one in use.
      myRoomJID_ = *from;
    }
  }
  if (!own) return;
  // The lock has been released by now, as becameLeft takes it again.
  if (type == "unavailable") {
    if (wasJoined) becameLeft();
    return;
  }
  // Other types, such as the error for a nickname in use, leave the state alone and aren't
  // reported.
  if (!type.empty() || wasJoined) return;
  // A new room is told as created first and joined second, so a listener can start configuring
  // before it hears of the join.
  if (std::find(codes.begin(), codes.end(), "201") != codes.end())
    notify([](XMPPRoomDelegate& d, XMPPRoom& r) { d.xmppRoomDidCreate(r); });
  notify([](XMPPRoomDelegate& d, XMPPRoom& r) { d.xmppRoomDidJoin(r); });
}

void XMPPRoom::becameLeft() {
  {
    std::lock_guard<std::mutex> l(mu_);
    // Testing and clearing under one lock gives a single leave event when an unavailable presence
    // is followed by a disconnect.
    if (!joined_) return;
    joined_ = false;
    // Answers to forms still open at this point are no longer recognised.
    configIds_.clear();
  }
  notify([](XMPPRoomDelegate& d, XMPPRoom& r) { d.xmppRoomDidLeave(r); });
}

void XMPPRoom::xmppStreamDidReceiveMessage(const XMPPStreamPtr&, const XMLElementRef& message) {
  // A missing type doesn't equal "groupchat" either. Messages without a body, such as subject
  // changes, stop here, so listeners can rely on finding one.
  if (!message || message->attributeStringValue("type") != "groupchat" || !message->elementForName("body")) return;
  auto from = XMPPJID::jidWithString(message->attributeStringValue("from").value_or(""));
  if (!from || from->bare() != roomJID_.bare()) return;
  const std::string occupant = from->full();
  // Both values are captured by copy because the call may run later on another queue.
  notify([message, occupant](XMPPRoomDelegate& d, XMPPRoom& r) { d.xmppRoomDidReceiveMessage(r, message, occupant); });
}

// Returns true only for the answer to a form sent from here; requests, other senders and unknown
// ids give false.
bool XMPPRoom::xmppStreamDidReceiveIQ(const XMPPStreamPtr&, const XMLElementRef& iq) {
  if (!iq) return false;
  const std::string type = iq->attributeStringValue("type").value_or("");
  if (type != "result" && type != "error") return false;
  auto from = XMPPJID::jidWithString(iq->attributeStringValue("from").value_or(""));
  if (!from || from->bare() != roomJID_.bare()) return false;
  const std::string id = iq->attributeStringValue("id").value_or("");
  {
    std::lock_guard<std::mutex> l(mu_);
    auto it = std::find(configIds_.begin(), configIds_.end(), id);
    if (it == configIds_.end()) return false;
    // Each id answers once: a repeated answer finds nothing and returns false.
    configIds_.erase(it);
  }
  notify([iq](XMPPRoomDelegate& d, XMPPRoom& r) { d.xmppRoomDidConfigure(r, iq); });
  return true;
}

void XMPPRoom::xmppStreamDidDisconnect(const XMPPStreamPtr&, const std::optional<XMPPError>&) { becameLeft(); }

void XMPPRoom::willDeactivate() {
  std::lock_guard<std::mutex> l(mu_);
  configIds_.clear();
}

}  // namespace xmpp
