/*
 * Turns a message record into the JSON text sent to peers and, for XMPP, into the stanza that
 * carries it. encodeMsgToJsonString picks a writer by type code; the writer fills one body
 * dictionary, topLevel makes the envelope with sender, target and ext, and finish joins the two
 * and produces the text. encodeMsgToXml builds the addressed stanza first and then puts that text
 * in its body element. Nothing is kept between calls, but reading a record can fill its empty id
 * or target, which the record then keeps.
 */
#include "JQIMDataEncoder.h"

#include <cmath>

#include "JQIMDataHelper.h"
#include "JQIMModelContext.h"
#include "XMPPJID.h"

namespace {

// The word "null" counts as absent too, so a transfer id holding that text does not replace the
// sender.
bool isEmptyText(const OptText& t) { return !t || t->empty() || *t == "null"; }

// An absent value removes the key, so no null is written for it; an empty string is still written.
void setText(ns::Dictionary& d, const char* key, const OptText& v) {
  if (v)
    d.set(key, *v);
  else
    d.remove(key);
}

void setValue(ns::Dictionary& d, const char* key, const ns::Value& v) {
  if (v.isNull())
    d.remove(key);
  else
    d.set(key, v);
}

ns::Dictionary topLevel(const JQIMMessage& msg, bool command) {
  auto& ctx = JQIMModelContext::shareInstance();
  ns::Dictionary d;
  auto transfer = msg.fromTransferId();
  // A transfer id takes the sender's place: fromUser "alice" with fromTransferId "kf1" goes out as
  // from "kf1".
  setText(d, "from", isEmptyText(transfer) ? msg.fromUser() : transfer);
  setText(d, "to", msg.targetId());
  setText(d, "nickname", msg.senderName());
  if (!command) setText(d, "thumbpic", msg.photoUrl());
  // Works on a local dictionary: the source and channel added below go on the wire and leave the
  // record's own ext unchanged.
  ns::Dictionary ext = msg.ext();
  int64_t kind = msg.chatUserType();
  if (kind == ctx.getUserType("room"))
    ext.set("source", "room");
  else if (kind == ctx.getUserType("group"))
    ext.set("source", "group");
  if (!command) {
    auto chat = ctx.channelNumber("chat");
    if (chat && msg.channel() == *chat) ext.set("channel", "chat");
  }
  d.set("ext", std::move(ext));
  return d;
}

// Wraps the single body in the "bodies" list. Both a failed conversion and an empty text come back
// as nothing, so callers have one failure case to test.
std::optional<std::string> finish(ns::Dictionary top, ns::Dictionary body) {
  top.set("bodies", ns::Array{ns::Value(std::move(body))});
  auto text = JQIMDataHelper::jsonToString(ns::Value(std::move(top)));
  if (!text || text->empty()) return std::nullopt;
  return text;
}

ns::Dictionary bodyOfType(const char* type) { return ns::Dictionary{{"type", type}}; }

// A file-bearing body starts with its type and where the file lies on the server.
ns::Dictionary mediaBody(const char* type, const JQIMMediaMessage& m) {
  auto b = bodyOfType(type);
  setText(b, "url", m.remoteUrl());
  return b;
}

// What a receiver needs to fetch and check the file.
void putFileFacts(ns::Dictionary& b, const JQIMMediaMessage& m) {
  setText(b, "secret", m.secret());
  setValue(b, "file_length", m.fileSize());
}

}  // namespace

ns::Dictionary JQIMDataEncoder::getBody(const JQIMMessage& msg) { return topLevel(msg, false); }

std::optional<std::string> JQIMDataEncoder::getTxtContent(const JQIMMessage& msg) {
  auto b = bodyOfType("txt");
  setText(b, "msg", msg.text());
  return finish(getBody(msg), std::move(b));
}

std::optional<std::string> JQIMDataEncoder::getImageContent(const JQIMMessage& msg) {
  // The type code and the class are set separately. A record coded as an image that is not a
  // JQIMImageMessage gives nothing here, and the other media writers check in the same way.
  auto* m = dynamic_cast<const JQIMImageMessage*>(&msg);
  if (!m) return std::nullopt;
  auto b = mediaBody("img", *m);
  setText(b, "filename", m->fileName());
  setText(b, "thumb", m->remoteThumbUrl());
  setText(b, "secret", m->secret());
  setText(b, "thumb_secret", m->thumbSecret());
  b.set("size", ns::Dictionary{{"width", m->imageWidth()}, {"height", m->imageHeight()}});
  return finish(getBody(msg), std::move(b));
}

std::optional<std::string> JQIMDataEncoder::getVideoContent(const JQIMMessage& msg) {
  auto* m = dynamic_cast<const JQIMVideoMessage*>(&msg);
  if (!m) return std::nullopt;
  auto b = mediaBody("video", *m);
  setText(b, "filename", m->fileName());
  putFileFacts(b, *m);
  return finish(getBody(msg), std::move(b));
}

std::optional<std::string> JQIMDataEncoder::getAudioContent(const JQIMMessage& msg) {
  auto* m = dynamic_cast<const JQIMAudioMessage*>(&msg);
  if (!m) return std::nullopt;
  auto b = mediaBody("audio", *m);
  setText(b, "filename", m->fileName());
  double d = m->audioDuration();
  // Whole seconds are sent, cut and not rounded: 3.9 becomes 3. NaN and infinity become 0 first,
  // because converting them to an integer is undefined.
  b.set("length", static_cast<int64_t>(std::isfinite(d) ? std::trunc(d) : 0));
  putFileFacts(b, *m);
  return finish(getBody(msg), std::move(b));
}

std::optional<std::string> JQIMDataEncoder::getLocationContent(const JQIMMessage& msg) {
  auto* m = dynamic_cast<const JQIMLocationMessage*>(&msg);
  if (!m) return std::nullopt;
  auto b = bodyOfType("loc");
  setText(b, "addr", m->address());
  b.set("lat", m->latitude());
  b.set("lng", m->longitude());
  return finish(getBody(msg), std::move(b));
}

std::optional<std::string> JQIMDataEncoder::getFileContent(const JQIMMessage& msg) {
  auto* m = dynamic_cast<const JQIMFileMessage*>(&msg);
  if (!m) return std::nullopt;
  auto b = mediaBody("file", *m);
  putFileFacts(b, *m);
  // The name sent includes the suffix unless a display name was set: "report" with suffix "pdf"
  // goes out as "report.pdf".
  b.set("filename", m->displayName());
  return finish(getBody(msg), std::move(b));
}

std::optional<std::string> JQIMDataEncoder::getCmdContent(const JQIMMessage& msg) {
  // The body holds only its type; what the command says travels in ext. The true flag leaves out
  // thumbpic and the channel name.
  return finish(topLevel(msg, true), bodyOfType("cmd"));
}

std::optional<std::string> JQIMDataEncoder::encodeMsgToJsonString(const JQIMMessage& msg) {
  switch (msg.type()) {
    case JQIMMsgTypeTxt: return getTxtContent(msg);
    case JQIMMsgTypeImg: return getImageContent(msg);
    case JQIMMsgTypeVideo: return getVideoContent(msg);
    case JQIMMsgTypeAudio: return getAudioContent(msg);
    case JQIMMsgTypeLoc: return getLocationContent(msg);
    case JQIMMsgTypeFile: return getFileContent(msg);
    case JQIMMsgTypeCmd: return getCmdContent(msg);
    default: return std::nullopt;
  }
}

xmpp::XMLElementRef JQIMXmppEncoder::getXmppMessage(const JQIMMessage& msg) {
  auto& ctx = JQIMModelContext::shareInstance();
  auto settings = ctx.settings();
  auto stanza = xmpp::XMLElement::elementWithName("message", "jabber:client");
  int64_t kind = msg.chatUserType();
  std::string to = msg.toUser().value_or("");
  if (kind == ctx.getUserType("room") || kind == ctx.getUserType("group")) {
    stanza->addAttribute("to", to + "@conference." + settings.xmppDomain);
    stanza->addAttribute("type", "groupchat");
  } else {
    stanza->addAttribute("type", "chat");
    // A recipient that is no valid address gives a stanza without "to".
    if (auto jid = xmpp::XMPPJID::jidWithString(to + "@" + settings.xmppDomain))
      stanza->addAttribute("to", jid->full());
  }
  ns::Value mt = msg.extValue("messageType");
  if (mt.isText() && !mt.text().empty() && mt.text() != "null") stanza->addAttribute("type", mt.text());
  // An empty id is generated by this read and stored in the record, so the stanza and the record
  // share it and a later receipt can be matched.
  stanza->addAttribute("id", msg.messageId());
  if (settings.isNeedMessageReceipt) stanza->addChild(xmpp::XMLElement::elementWithName("request", "urn:xmpp:receipts"));
  return stanza;
}

xmpp::XMLElementRef JQIMXmppEncoder::encodeMsgToXml(const JQIMMessage& msg) {
  auto stanza = getXmppMessage(msg);
  auto body = xmpp::XMLElement::elementWithName("body");
  // With no JSON text the body element is still added, but empty; the caller gets a stanza either
  // way.
  if (auto text = encodeMsgToJsonString(msg)) body->setStringValue(*text);
  stanza->addChild(body);
  return stanza;
}
