/*
 * Turns received message bodies into message objects, and answers to user-head and search queries
 * into users. A stanza's body element is parsed as JSON, its first "bodies" entry gives a type
 * code, the code picks a parser, and the result is then settled: sender checked against the
 * stanza, type, state and channel set, commands carried out, names and photos taken from the
 * store. A null result at any stage means the message is dropped. JQIMXmppDecoder adds what only
 * the stanza knows, such as id and time, after the body is decoded, and JQIMQXXmppDecoder has
 * stricter or different versions of several steps. The one piece of mutable state kept here is a
 * mutex-guarded customer service dictionary; users, rooms and stored messages are reached through
 * JQIMModelContext.
 */
#include "JQIMDataDecoder.h"

#include <chrono>
#include <mutex>

#include "JQIMDataHelper.h"
#include "JQIMDateHelper.h"
#include "JQIMModelContext.h"
#include "JQIMStringHelper.h"
#include "XMPPJID.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

namespace {

// Used both to read and to write times, so every time set here ends up in this one form.
constexpr const char* kWireTime = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

bool isEmptyValue(const ns::Value* v) { return JQIMStringHelper::isEmpty(v); }

// Numbers are accepted as text, so a peer sending an id as 123 rather than "123" is read alike.
// Null, arrays and dictionaries give nullopt, which stays distinct from empty text.
OptText textOf(const ns::Value& v) {
  if (v.isNull()) return std::nullopt;
  if (v.isText()) return v.text();
  if (v.isNumber()) return v.stringValue();
  return std::nullopt;
}

// Numbers are read as doubles: coordinates and sizes keep their precision.
double numberOf(const ns::Value& v) {
  if (v.isNumber() || v.isText()) return v.doubleValue();
  return 0;
}

std::string uuid() { return JQIMStringHelper::generateUUID().value_or(""); }

// One static instance, so that functions returning a reference have something lasting to refer to
// when there is no dictionary.
const ns::Dictionary& emptyDict() {
  static const ns::Dictionary d;
  return d;
}

// The reference points into v, so v must outlive it. Anything but a dictionary reads as empty,
// which lets callers look up nested fields without checking each level.
const ns::Dictionary& dictOf(const ns::Value& v) { return v.isDictionary() ? v.dictionary() : emptyDict(); }

// The fields every card reads alike.
JQIMSrvRichItemRef cardItem(const ns::Dictionary& card) {
  auto item = std::make_shared<JQIMSrvRichItem>();
  item->title = textOf(card.get("title"));
  item->contentDescription = textOf(card.get("description"));
  item->url = textOf(card.get("url"));
  return item;
}

// Where the file lies, its secret and its size: read alike for every file-bearing kind.
void parseFileFacts(const ns::Dictionary& b, JQIMMediaMessage& m) {
  m.setRemoteUrl(textOf(b.get("url")));
  m.setSecret(textOf(b.get("secret")));
  m.setFileSize(b.get("file_length"));
}

std::mutex& kefuMutex() {
  static std::mutex m;
  return m;
}
// Empty until a customer service message fills it. Take kefuMutex before touching it, as each user
// in this file does.
std::optional<ns::Dictionary>& kefuSlot() {
  static std::optional<ns::Dictionary> v;
  return v;
}

}  // namespace

// ---- JQIMDataDecoder ----

int64_t JQIMDataDecoder::decodeMsgType(const ns::Value& type) const {
  static const std::pair<const char*, int64_t> table[] = {
      {"txt", 0}, {"img", 1}, {"video", 2}, {"audio", 3}, {"loc", 4}, {"file", 5},
      {"richtxt", 6}, {"templatetxt", 7}, {"score", 11}, {"cmd", 13}};
  if (!type.isText()) return 0;
  for (const auto& [n, code] : table)
    if (type.text() == n) return code;
  return 0;
}

JQIMMessageRef JQIMDataDecoder::decodeXmlMsg(const xmpp::XMLElementRef&) { return nullptr; }

// Only the first entry counts; later ones are ignored. Null when "bodies" is absent, not an array
// or empty, or when its first entry is not a dictionary. The pointer leads into body and is valid
// only as long as body is.
const ns::Dictionary* JQIMDataDecoder::firstBody(const ns::Dictionary& body) {
  const ns::Value& bodies = body.get("bodies");
  if (!bodies.isArray() || bodies.array().empty()) return nullptr;
  return bodies.array().front().ifDictionary();
}

const ns::Dictionary& JQIMDataDecoder::firstBodyOrEmpty(const ns::Dictionary& body) {
  const ns::Dictionary* b = firstBody(body);
  return b ? *b : emptyDict();
}

// Reads the fields that surround the typed body. The sender set here is only what the body claims;
// applyVerifiedSender checks it later. Parsers call this first, because setExt would replace any
// ext values set before it.
void JQIMDataDecoder::parseBody(const ns::Dictionary& body, JQIMMessage& msg) {
  msg.setFromUser(textOf(body.get("from")));
  msg.setToUser(textOf(body.get("to")));
  msg.setSenderName(textOf(body.get("nickname")));
  if (!isEmptyValue(body.find("thumbpic"))) msg.setPhotoUrl(textOf(body.get("thumbpic")));
  // A copy, since it is moved into the message at the end. The folder pointer leads into this
  // copy, so it has to be read before the move.
  ns::Dictionary ext = dictOf(body.get("ext"));
  if (const ns::Value* folder = ext.find("folder")) msg.setFolder(dictOf(*folder).get("username").stringValue());
  msg.setExt(std::move(ext));
}

// Also takes every code without a parser of its own, commands included. A missing "msg" gives
// empty text, an array or dictionary gives its JSON text, and other kinds such as null leave no
// text at all.
JQIMMessageRef JQIMDataDecoder::parseTxtMessage(const ns::Dictionary& body) {
  auto m = std::make_shared<JQIMMessage>();
  parseBody(body, *m);
  const ns::Dictionary* b = firstBody(body);
  const ns::Value* msgv = b ? b->find("msg") : nullptr;
  if (!msgv)
    m->setText(std::string());
  else if (msgv->isText())
    m->setText(msgv->text());
  else if (msgv->isArray() || msgv->isDictionary())
    m->setText(JQIMDataHelper::jsonToString(*msgv));
  else
    m->setText(std::nullopt);
  return m;
}

JQIMMessageRef JQIMDataDecoder::parseImageMessage(const ns::Dictionary& body) {
  auto m = std::make_shared<JQIMImageMessage>();
  parseBody(body, *m);
  const ns::Dictionary& b = firstBodyOrEmpty(body);
  // The name is generated here rather than taken from the peer, with a fresh UUID to keep images
  // apart.
  m->setFileName("IMG" + uuid() + ".png");
  m->setThumbSecret(textOf(b.get("thumb_secret")));
  m->setRemoteUrl(textOf(b.get("url")));
  m->setRemoteThumbUrl(textOf(b.get("thumb")));
  m->setSecret(textOf(b.get("secret")));
  const ns::Dictionary& size = dictOf(b.get("size"));
  // A body without "size" yields 0 by 0, because dictOf and numberOf both fall back quietly.
  m->setImageSize(numberOf(size.get("width")), numberOf(size.get("height")));
  m->setText("[图片]");
  return m;
}

JQIMMessageRef JQIMDataDecoder::parseAudioMessage(const ns::Dictionary& body) {
  auto m = std::make_shared<JQIMAudioMessage>();
  parseBody(body, *m);
  const ns::Dictionary& b = firstBodyOrEmpty(body);
  m->setFileName("audio/audio" + uuid() + ".mp4");
  parseFileFacts(b, *m);
  m->setAudioDuration(numberOf(b.get("length")));
  m->setText("[语音]");
  return m;
}

JQIMMessageRef JQIMDataDecoder::parseVideoMessage(const ns::Dictionary& body) {
  auto m = std::make_shared<JQIMVideoMessage>();
  parseBody(body, *m);
  const ns::Dictionary& b = firstBodyOrEmpty(body);
  m->setFileName("video/video" + uuid() + ".mp4");
  parseFileFacts(b, *m);
  m->setText("[视频]");
  return m;
}

JQIMMessageRef JQIMDataDecoder::parseLocationMessage(const ns::Dictionary& body) {
  auto m = std::make_shared<JQIMLocationMessage>();
  parseBody(body, *m);
  const ns::Dictionary& b = firstBodyOrEmpty(body);
  m->setAddress(textOf(b.get("addr")));
  m->setLatitude(numberOf(b.get("lat")));
  m->setLongitude(numberOf(b.get("lng")));
  m->setText("[位置]");
  return m;
}

// Splits the peer's file name into name and suffix. With no "suffix" field, "a.tar.gz" becomes
// name "a.tar" and suffix "gz"; with one, the name stays whole.
JQIMMessageRef JQIMDataDecoder::parseFileMessage(const ns::Dictionary& body) {
  auto m = std::make_shared<JQIMFileMessage>();
  parseBody(body, *m);
  const ns::Dictionary& b = firstBodyOrEmpty(body);
  // The peer's name is kept for display only; localUrl reduces it to a safe base name.
  std::string name = b.get("filename").stringValue();
  std::string suffix = b.get("suffix").stringValue();
  std::vector<std::string> parts;
  // Cuts at every dot. The last piece is pushed before the loop ends, so parts holds at least one
  // element, even for an empty name.
  for (size_t pos = 0;;) {
    size_t dot = name.find('.', pos);
    parts.push_back(name.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos));
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  // A name without a dot has a single part and keeps it: "README" stays the name and the suffix
  // stays empty.
  if (suffix.empty() && parts.size() > 1) {
    suffix = parts.back();
    parts.pop_back();
  }
  // Puts the dots back between the remaining parts, so only a suffix that was split off is missing
  // from the name.
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) joined += (i ? "." : "") + parts[i];
  m->setFileName(joined);
  m->setSuffix(suffix);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch()).count();
  m->setFileID(std::to_string(ms));
  parseFileFacts(b, *m);
  m->setText("[文件] " + m->displayName());
  return m;
}

// Shared by both rich text variants; form says how "action" is stored and how the summary text is
// joined. Without a "msg" value there is no message. A "msg" that is not an array gives a message
// with no items and empty text.
JQIMMessageRef JQIMDataDecoder::parseRichCards(const ns::Dictionary& body, RichCardForm form) {
  const ns::Dictionary* b = firstBody(body);
  const ns::Value* cards = b ? b->find("msg") : nullptr;
  if (!cards || cards->isNull()) return nullptr;
  auto m = std::make_shared<JQIMSrvRichMessage>();
  parseBody(body, *m);
  auto items = std::make_shared<std::vector<JQIMSrvRichItemRef>>();
  std::string text;
  if (cards->isArray())
    for (const ns::Value& c : cards->array()) {
      const ns::Dictionary& card = dictOf(c);
      auto item = cardItem(card);
      item->picUrl = textOf(card.get("picUrl"));
      // In the JSON text form the action is parsed first, and one that fails to parse leaves the
      // item's ext as it was. Otherwise the value is kept as received.
      if (const ns::Value* action = card.find("action")) {
        if (!form.actionIsJsonText)
          item->ext = *action;
        else if (auto parsed = JQIMDataHelper::stringToJson(*action))
          item->ext = *parsed;
      }
      // For a single card with title "A" and description "a", the text is "|A|a" with the leading
      // bar and "A|a" without it.
      if (form.barBeforeEachCard) text += "|";
      text += item->title.value_or("") + "|" + item->contentDescription.value_or("");
      items->push_back(std::move(item));
    }
  // A single card has its own type. settleDecoded looks for it and does not overwrite it with the
  // general rich text code.
  if (items->size() == 1) m->setType(JQIMMsgTypeRichOne);
  m->setItems(items);
  m->setText(text);
  return m;
}

JQIMMessageRef JQIMDataDecoder::parseRichTxtMessage(const ns::Dictionary& body) {
  return parseRichCards(body, {.actionIsJsonText = true, .barBeforeEachCard = true});
}

// Only the last card is used. The checks for a non-empty array also matter to
// JQIMQXXmppDecoder::parseTemlMessage, which reads the same array again without repeating them.
JQIMMessageRef JQIMDataDecoder::parseTemlMessage(const ns::Dictionary& body) {
  const ns::Dictionary* b = firstBody(body);
  const ns::Value* cards = b ? b->find("msg") : nullptr;
  if (!cards || !cards->isArray() || cards->array().empty()) return nullptr;
  auto m = std::make_shared<JQIMSrvTmplMessage>();
  parseBody(body, *m);
  auto item = cardItem(dictOf(cards->array().back()));
  // The formatted description keeps the HTML text; rendering it is the screens' work.
  item->attrDescription = item->contentDescription;
  m->setItem(item);
  m->setText(item->title.value_or("") + "|" + item->contentDescription.value_or(""));
  return m;
}

JQIMMessageRef JQIMDataDecoder::parseScoreMessage(const ns::Dictionary& body) {
  auto m = std::make_shared<JQIMMessage>();
  parseBody(body, *m);
  const ns::Dictionary& b = firstBodyOrEmpty(body);
  // These two keys in ext must reflect the typed body. When the body lacks one, a value of that
  // name that came in with the peer's own ext is removed.
  for (const char* key : {"title", "content"}) {
    const ns::Value* v = b.find(key);
    if (v && !v->isNull())
      m->setExtValue(key, *v);
    else
      m->removeExtValue(key);
  }
  m->setText(textOf(b.get("msg")));
  return m;
}

// Takes the sender vouched for by the stanza over the one named in the body. The claim goes
// through nodeprep first, so a claimed "Alpha" matches a verified "alpha" and keeps its spelling.
// Without a verified sender the claim stands. On a mismatch the message survives under the
// stanza's sender, but the flag makes commandAllowed refuse it.
void JQIMDataDecoder::applyVerifiedSender(JQIMMessage& msg, const std::optional<std::string>& verified) {
  if (!verified || verified->empty()) return;
  auto claimed = msg.fromUser();
  auto prepared = claimed ? xmpp::XMPPJID::nodeprep(*claimed) : std::nullopt;
  if (prepared && *prepared == *verified) return;
  ns::logLine("JQIMDataDecoder: body sender differs from the stanza's, kept under the stanza's sender");
  msg.setIsSenderMismatch(true);
  msg.setFromUser(*verified);
}

// Decides whether the sender of a command may act on a message. The author may, and in a room an
// admin may too; in a one-to-one chat only the author. Without a store nothing can be checked, so
// the answer is no. It must run after settleDecoded, since it relies on the verified sender and
// the mismatch flag.
bool JQIMDataDecoder::commandAllowed(const JQIMMessage& cmd, const std::string& targetMsgId, bool mustExist) {
  if (cmd.isSenderMismatch()) return false;
  auto store = JQIMModelContext::shareInstance().store();
  if (!store) return false;
  auto stored = store->queryMsgById(targetMsgId, cmd.targetId());
  // A withdrawal is carried out by the engine by id: one that names no message of this
  // conversation is refused, so it cannot reach a message of another conversation.
  if (!stored) return !mustExist;
  if (stored->fromUser() == cmd.fromUser()) return true;
  bool room = !JQIMModelContext::shareInstance().isUserMsg(cmd);
  return room && cmd.fromUser() && store->isRoomAdmin(cmd.targetId(), *cmd.fromUser());
}

// Returns false only when a command is refused; an action it does not know passes with true. The
// id of the target message lies in ext under the action's own name, so "revoke" is both the action
// and the key.
bool JQIMDataDecoder::parseCmdMessage(JQIMMessage& msg) {
  std::string action = msg.extValue("action").stringValue();
  auto& ctx = JQIMModelContext::shareInstance();
  if (action == "revoke") {
    // The target has to be in the store here, whereas a deletion may name a message that is not
    // stored, since there is then nothing to remove.
    if (!commandAllowed(msg, msg.extValue("revoke").stringValue(), true)) return false;
    if (!ctx.isUserMsg(msg))
      msg.setText(msg.senderName().value_or("") + "撤回了一条消息");
    else
      msg.setText("对方撤回了一条消息");
  } else if (action == "delete") {
    std::string id = msg.extValue("delete").stringValue();
    if (!commandAllowed(msg, id, false)) return false;
    msg.setIsDelete(true);
    if (auto store = ctx.store())
      if (auto stored = store->queryMsgById(id, msg.targetId())) store->removeMsg(stored);
  }
  return true;
}

// Codes 0 and 13 have no case and are read as text; a command's meaning comes later from its ext.
JQIMMessageRef JQIMDataDecoder::readByCode(int64_t code, const ns::Dictionary& body) {
  switch (code) {
    case 1: return parseImageMessage(body);
    case 2: return parseVideoMessage(body);
    case 3: return parseAudioMessage(body);
    case 4: return parseLocationMessage(body);
    case 5: return parseFileMessage(body);
    case 6: return parseRichTxtMessage(body);
    case 7: return parseTemlMessage(body);
    case 11: return parseScoreMessage(body);
    default: return parseTxtMessage(body);
  }
}

// The part common to both decodeMsgBody versions. The sender is corrected first because command
// checks and user lookups that follow depend on it.
void JQIMDataDecoder::settleDecoded(JQIMMessage& msg, int64_t code, const std::optional<std::string>& verified) {
  auto& ctx = JQIMModelContext::shareInstance();
  applyVerifiedSender(msg, verified);
  if (msg.type() != JQIMMsgTypeRichOne) msg.setType(code);
  msg.setState(JQIMMsgStateSent);
  const ns::Dictionary ext = msg.ext();  // a copy: the record's own is behind its lock
  // Without "source" the chat type is left unset here, and completeFromStanza derives it from the
  // stanza's type instead.
  if (const ns::Value* source = ext.find("source"))
    msg.setChatUserType(ctx.configuredUserType(source->stringValue()));
  // A channel name the context has no number for is stored as 0.
  if (const ns::Value* channel = ext.find("channel"))
    msg.setChannel(ctx.channelNumber(channel->stringValue()).value_or(0));
  msg.setSenderName(msg.senderName());
}

// Order matters: the message is settled before a command is judged, and both come before the
// sender is looked up. Null covers a parser that found nothing, a refused command and a shielded
// sender.
JQIMMessageRef JQIMDataDecoder::decodeMsgBody(const ns::Dictionary& body, const std::optional<std::string>& verified) {
  auto& ctx = JQIMModelContext::shareInstance();
  const ns::Dictionary* b = firstBody(body);
  int64_t code = decodeMsgType(b ? b->get("type") : ns::Value());
  JQIMMessageRef msg = readByCode(code, body);
  if (!msg) return nullptr;
  settleDecoded(*msg, code, verified);
  if (msg->type() == JQIMMsgTypeCmd && !parseCmdMessage(*msg)) return nullptr;

  auto store = ctx.store();
  // Read after settling, so the lookups below use the verified sender rather than the body's
  // claim.
  auto from = msg->fromUser();
  std::shared_ptr<JQIMUser> user = store && from ? store->queryAHisUserByUserId(*from) : nullptr;
  bool userMsg = ctx.isUserMsg(*msg);
  // Shielding applies to one-to-one chats only; a shielded user's messages in a room still come
  // through.
  if (userMsg && user) {
    if (user->isShield()) return nullptr;
    if (!user->isAcceptPush()) msg->setIsPoint(false);
  }
  // For such a user the stored name and photo replace whatever the message carried.
  if (user && user->isAttention()) {
    msg->setSenderName(JQIMModelContext::getMsgSenderName(*user));
    msg->setPhotoUrl(user->thumbPhotoUrl());
  }
  auto login = ctx.loginUserName();
  if (login && from && *login == *from) msg->setIsSender(true);
  if (userMsg) {
    // On a message the user sent from elsewhere, the sender name is the user's own and would
    // mislabel the chat, so the target name is left alone.
    if (!msg->isSender()) msg->setTargetName(msg->senderName());
  } else {
    auto room = store ? store->queryARoom(msg->targetId()) : nullptr;
    msg->setTargetName(JQIMModelContext::getRoomName(room.get()));
    if (room && !room->isAcceptPush()) msg->setIsPoint(false);
  }
  return msg;
}

// ---- JQIMXmppDecoder ----

std::optional<ns::Dictionary> JQIMXmppDecoder::stanzaBody(const xmpp::XMLElementRef& stanza) {
  if (!stanza) return std::nullopt;
  auto body = stanza->elementForName("body");
  if (!body) return std::nullopt;
  auto parsed = JQIMDataHelper::stringToJson(ns::Value(body->stringValue()));
  if (!parsed || !parsed->isDictionary()) return std::nullopt;
  return parsed->dictionary();
}

// Yields the user id the stanza vouches for. In a groupchat that is the resource after the room's
// address, so resource "Alpha" gives "alpha"; otherwise it is the user part. A nullopt tells
// applyVerifiedSender to leave the body's claim as it is.
std::optional<std::string> JQIMXmppDecoder::stanzaSender(const xmpp::XMLElementRef& stanza) {
  auto from = stanza ? stanza->attributeStringValue("from") : std::nullopt;
  if (!from) return std::nullopt;
  auto jid = xmpp::XMPPJID::jidWithString(*from);
  // An address that does not parse vouches for nobody: use a marker no user id has, so
  // the body's claim is flagged rather than believed.
  if (!jid) return std::string("\x01invalid");
  if (stanza->attributeStringValue("type").value_or("") == "groupchat") {
    if (jid->resource().empty()) return std::nullopt;  // the room itself
    // A resource that nodeprep rejects is used unprepared, so the sender is still bound to the
    // stanza.
    return xmpp::XMPPJID::nodeprep(jid->resource()).value_or(jid->resource());
  }
  if (jid->user().empty()) return std::nullopt;  // the server itself
  return jid->user();
}

// Runs after the body is decoded and fills in what the stanza alone carries. The stanza is
// dereferenced without a check and must not be null.
void JQIMXmppDecoder::completeFromStanza(const xmpp::XMLElementRef& stanza, JQIMMessage& msg) {
  auto& ctx = JQIMModelContext::shareInstance();
  // The counterpart of the "source" test in settleDecoded: a type set there is not overwritten.
  if (!msg.ext().contains("source"))
    msg.setChatUserType(ctx.getUserType(stanza->attributeStringValue("type").value_or("") == "groupchat" ? "group"
                                                                                                      : "default"));
  if (auto id = stanza->attributeStringValue("id"))
    msg.setMessageId(*id);
  else
    msg.setMessageId(ctx.generateMsgId());
  // The stamp is parsed and written out again to bring it into the common form. A missing or
  // unreadable stamp sets an empty time.
  if (auto delay = stanza->elementForName("delay")) {
    auto stamp = delay->attributeStringValue("stamp");
    auto date = stamp ? JQIMDateHelper::stringToDate(ns::Value(*stamp), kWireTime) : std::nullopt;
    msg.setTime(date ? OptText(JQIMDateHelper::formatDate(*date, kWireTime)) : OptText(std::string()));
  }
  // Handled after the delay element on purpose or not, a stamp here wins over the delay's time. It
  // counts milliseconds since 1970, so "1500" means one and a half seconds after the start of that
  // year.
  if (auto request = stanza->elementForName("request")) {
    if (auto refId = request->attributeStringValue("refId")) msg.setRefId(*refId);
    if (auto stamp = request->attributeStringValue("stamp")) {
      ns::Date d = JQIMDateHelper::dateWithTimeIntervalInMilliSecondSince1970(ns::textDoubleValue(*stamp));
      msg.setTime(JQIMDateHelper::formatDate(d, kWireTime));
    }
  }
}

// The callers here come only after stanzaBody has returned a body, which guarantees a non-null
// stanza for completeFromStanza.
JQIMMessageRef JQIMXmppDecoder::decodeStanzaBody(const xmpp::XMLElementRef& stanza, const ns::Dictionary& body) {
  auto msg = decodeMsgBody(body, stanzaSender(stanza));
  if (!msg) return nullptr;
  completeFromStanza(stanza, *msg);
  return msg;
}

JQIMMessageRef JQIMXmppDecoder::decodeXmlMsg(const xmpp::XMLElementRef& stanza) {
  auto body = stanzaBody(stanza);
  if (!body) return nullptr;
  return decodeStanzaBody(stanza, *body);
}

// Hops between queues: rows are read on a global queue, users changed on the main queue, the store
// written on a global queue, and the callback run on the main queue. Each path reports exactly
// once, even when the decoder is gone or there is no store.
void JQIMXmppDecoder::decodeXmlnsUserHeads(const ns::Array& rows, FriendMap friends,
                                           std::function<void(const FriendMap&)> callBack) {
  // Weak, so that queued work does not keep the decoder alive. If it has gone by the time the main
  // queue runs, no user is changed.
  std::weak_ptr<ns::Object> weak = weak_from_this();
  gcd::async(gcd::globalQueue(), [weak, rows, friends = std::move(friends), callBack = std::move(callBack)] {
    // The rows are read here; the users are shared with the screens, which read them on the
    // main queue, so they change there.
    struct Head {
      std::shared_ptr<JQIMUser> user;
      std::string thumb;
      std::optional<std::string> original;
    };
    auto textOrEmpty = [](const ns::Value& v) { return v.isText() ? v.text() : std::string(); };
    std::vector<Head> heads;
    for (const auto& row : rows) {
      const ns::Dictionary* d = row.ifDictionary();
      if (!d) continue;
      // Rows for users outside the given map, or mapped to null, are skipped.
      auto it = friends.find(d->get("username").stringValue());
      if (it == friends.end() || !it->second) continue;
      // Absent pictures differ by field: a missing thumb becomes empty text, a missing original
      // becomes nullopt. Both are then written over what the user had.
      const ns::Value& o = d->get("originalpic");
      heads.push_back({it->second, textOrEmpty(d->get("thumbpic")),
                       o.isText() ? std::optional<std::string>(o.text()) : std::nullopt});
    }
    gcd::async(gcd::mainQueue(), [weak, heads = std::move(heads), friends, callBack] {
      auto report = [friends, callBack] {
        if (callBack) callBack(friends);
      };
      if (weak.expired()) return report();
      for (const Head& h : heads) {
        h.user->setThumbPhotoUrl(h.thumb);
        h.user->setOriginalPhotoUrl(h.original);
      }
      auto store = JQIMModelContext::shareInstance().store();
      if (!store) return report();
      // Every non-null friend is saved, not just those that had a row.
      std::vector<std::shared_ptr<JQIMUser>> users;
      for (const auto& [id, u] : friends)
        if (u) users.push_back(u);
      // The store writes to disk: off the main queue, and the report after it as before.
      gcd::async(gcd::globalQueue(), [store, users = std::move(users), report] {
        store->updateUsers(users);
        gcd::async(gcd::mainQueue(), report);
      });
    });
  });
}

// Fields are read by position, not by name: 0 is the nickname, 2 the user id, 3 the JID inside a
// "value" child, 4 the mobile number and 5 a nickname that replaces the first.
std::vector<std::shared_ptr<JQIMUser>> JQIMXmppDecoder::decodeXmlnsSearch(const xmpp::XMLElementRef& query) {
  std::vector<std::shared_ptr<JQIMUser>> out;
  auto x = query ? query->elementForName("x") : nullptr;
  if (!x) return out;
  auto& ctx = JQIMModelContext::shareInstance();
  auto store = ctx.store();
  auto login = ctx.loginUserName();
  for (const auto& item : x->elementsForName("item")) {
    auto fields = item->elementsForName("field");
    // Index 3 is read below, so shorter items are skipped. The optional pair at 4 and 5 likewise
    // needs six fields; an item with five is accepted without its mobile number.
    if (fields.size() < 4) continue;
    auto value = fields[3]->elementForName("value");
    std::string jid = value ? value->stringValue() : std::string();
    // The text "null" is treated like a missing JID.
    if (jid.empty() || jid == "null") continue;
    std::string userID = fields[2]->stringValue();
    // Leaves out users already marked as attention in the store, and below that the logged-in
    // user.
    if (store)
      if (auto stored = store->queryAHisUserByUserId(userID); stored && stored->isAttention()) continue;
    if (login && *login == userID) continue;
    auto u = std::make_shared<JQIMUser>();
    u->setNickName(fields[0]->stringValue());
    u->setUserID(userID);
    u->setJid(jid);
    if (fields.size() >= 6) {
      auto ext = u->userExt();
      ext.set("mobile", fields[4]->stringValue());
      u->setUserExt(std::move(ext));
      u->setNickName(fields[5]->stringValue());
    }
    out.push_back(std::move(u));
  }
  return out;
}

// ---- JQIMQXXmppDecoder ----

std::optional<ns::Dictionary> JQIMQXXmppDecoder::kefuUserData() {
  std::lock_guard<std::mutex> l(kefuMutex());
  return kefuSlot();
}
// The slot is only filled while empty, so this is what lets a later customer service message store
// new data.
void JQIMQXXmppDecoder::resetKefuUserData() {
  std::lock_guard<std::mutex> l(kefuMutex());
  kefuSlot().reset();
}

// Treats "sms" as rich text, code 6, and leaves every other type to the base table.
int64_t JQIMQXXmppDecoder::decodeMsgType(const ns::Value& type) const {
  if (type.isText() && type.text() == "sms") return 6;
  return JQIMDataDecoder::decodeMsgType(type);
}

std::optional<ns::Dictionary> JQIMQXXmppDecoder::dictionaryWithJsonString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto parsed = JQIMDataHelper::stringToJson(ns::Value(*text));
  if (!parsed || !parsed->isDictionary()) {
    ns::logLine("json解析失败：" + *text);
    return std::nullopt;
  }
  return parsed->dictionary();
}

// Filters out control messages by "funcNo" in ext before normal decoding. The three handled
// numbers end in null, so they never show up as messages; other numbers are decoded as usual.
JQIMMessageRef JQIMQXXmppDecoder::decodeXmlMsg(const xmpp::XMLElementRef& stanza) {
  auto body = stanzaBody(stanza);
  if (!body) return nullptr;
  const ns::Value& ext = body->get("ext");
  if (const ns::Value* funcNo = dictOf(ext).find("funcNo")) {
    int64_t f = funcNo->integerValue();
    if (f == 10000) {
      {
        std::lock_guard<std::mutex> l(kefuMutex());
        if (!kefuSlot()) kefuSlot() = dictOf(ext);
      }
      ns::NotificationCenter::defaultCenter().postNotificationName("SDK_ReceiveCustomerService");
      return nullptr;
    }
    if (f == 10002) return nullptr;
    if (f == 20003) {
      ns::NotificationCenter::defaultCenter().postNotificationName("Order_Out");
      return nullptr;
    }
  }
  return decodeStanzaBody(stanza, *body);
}

JQIMMessageRef JQIMQXXmppDecoder::decodeMsgBody(const ns::Dictionary& body, const std::optional<std::string>& verified) {
  auto& ctx = JQIMModelContext::shareInstance();
  const ns::Dictionary* b = firstBody(body);
  if (!b || b->empty()) return nullptr;
  int64_t code = decodeMsgType(b->get("type"));
  JQIMMessageRef msg = readByCode(code, body);
  if (!msg) return nullptr;
  if (code == 0 && (!msg->text() || msg->text()->empty())) return nullptr;
  settleDecoded(*msg, code, verified);
  if (const ns::Value* t = b->find("type"))
    msg->setExtValue("msgtype", *t);
  else
    msg->removeExtValue("msgtype");
  if (msg->type() == JQIMMsgTypeCmd) {
    msg = parseCmdMessage2(msg);
    if (!msg) return nullptr;
  }
  auto store = ctx.store();
  auto from = msg->fromUser();
  std::shared_ptr<JQIMUser> user = store && from ? store->queryAHisUserByUserId(*from) : nullptr;
  bool userMsg = ctx.isUserMsg(*msg);
  if (userMsg) {
    if (user && user->isShield()) return nullptr;
    bool accepts = !user || user->isAcceptPush();
    msg->setIsPoint(accepts);
    msg->setExtValue("notAcceptPush", accepts ? "0" : "1");
  }
  if (user && user->isAttention()) msg->setSenderName(JQIMModelContext::getMsgSenderName(*user));
  auto photo = msg->photoUrl();
  if (user && !user->thumbPhotoUrl().empty() && (!photo || photo->empty() || *photo == "null"))
    msg->setPhotoUrl(user->thumbPhotoUrl());
  auto login = ctx.loginUserName();
  if (login && from && *login == *from) msg->setIsSender(true);
  if (userMsg && !msg->isSender() && !user && store && from) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(*from);
    u->setUserName(msg->senderName().value_or(""));
    u->setNickName(msg->senderName().value_or(""));
    u->setIsAttention(false);
    store->insertUser(u);
  }
  if (userMsg) {
    if (!msg->isSender()) msg->setTargetName(msg->senderName());
  } else {
    auto room = store ? store->queryARoom(msg->targetId()) : nullptr;
    msg->setTargetName(JQIMModelContext::getRoomName(room.get()));
  }
  return msg;
}

JQIMMessageRef JQIMQXXmppDecoder::parseCmdMessage2(const JQIMMessageRef& msg) {
  // Carried out alike; here a deletion is consumed rather than passed on.
  if (!parseCmdMessage(*msg) || msg->extValue("action").stringValue() == "delete") return nullptr;
  return msg;
}

JQIMMessageRef JQIMQXXmppDecoder::parseRichTxtMessage(const ns::Dictionary& body) {
  return parseRichCards(body, {.actionIsJsonText = false, .barBeforeEachCard = false});
}

JQIMMessageRef JQIMQXXmppDecoder::parseTemlMessage(const ns::Dictionary& body) {
  auto base = JQIMDataDecoder::parseTemlMessage(body);
  if (!base) return nullptr;
  auto m = std::static_pointer_cast<JQIMSrvTmplMessage>(base);
  const ns::Value& card = firstBody(body)->get("msg").array().back();
  if (const ns::Value* action = dictOf(card).find("action")) m->item()->ext = *action;
  m->setText(m->item()->title.value_or(""));
  return m;
}

JQIMMessageRef JQIMQXXmppDecoder::parseFileMessage(const ns::Dictionary& body) {
  auto m = std::make_shared<JQIMFileMessage>();
  parseBody(body, *m);
  const ns::Dictionary& b = firstBodyOrEmpty(body);
  m->setFileName(textOf(b.get("filename")));
  parseFileFacts(b, *m);
  m->setSuffix(textOf(b.get("suffix")));
  m->setText("[文件]");
  return m;
}
