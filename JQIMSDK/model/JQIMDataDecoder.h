#pragma once
// Readers of incoming messages: the JSON body decoder, the stanza decoder on top of it
// and the brokerage decoder the engine uses. A decoder returns nothing to drop a message.
//
// The sender of a stanza is the address the server vouched for ("from"), never the
// body's own "from": a body that names someone else is kept under the real sender and
// flagged (isSenderMismatch), and its commands are refused. "revoke" and "delete" are
// carried out only for the stored message's own sender or a room administrator.
//
// Threads: a decoder keeps no state of its own (the brokerage decoder's service-account
// data is under a lock), so one decoder may serve any queue; the records it returns are
// new and belong to the caller.
// Example:
//   auto decoder = std::make_shared<JQIMQXXmppDecoder>();
//   JQIMMessageRef msg = decoder->decodeXmlMsg(stanza);  // nullptr: dropped
//   if (msg && msg->isSenderMismatch()) { /* kept under the real sender */ }
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMMessage.h"
#include "JQIMRecords.h"
#include "XMLElement.h"
#include "foundation/Value.h"

using JQIMMessageRef = std::shared_ptr<JQIMMessage>;

class JQIMDataDecoderProtocol {
 public:
  virtual ~JQIMDataDecoderProtocol() = default;
  virtual JQIMMessageRef decodeXmlMsg(const xmpp::XMLElementRef& stanza) = 0;
  virtual JQIMMessageRef decodeMsgBody(const ns::Dictionary& body) = 0;
  virtual int64_t decodeMsgType(const ns::Value& type) const = 0;
};

class JQIMDataDecoder : public ns::Object, public JQIMDataDecoderProtocol {
 public:
  std::string className() const override { return "JQIMDataDecoder"; }
  JQIMMessageRef decodeXmlMsg(const xmpp::XMLElementRef& stanza) override;
  // Push and history roads: no stanza, so the body's "from" is all there is.
  JQIMMessageRef decodeMsgBody(const ns::Dictionary& body) override { return decodeMsgBody(body, std::nullopt); }
  // verifiedSender: the user id the transport vouches for; it replaces a different
  // body "from" and flags the record.
  virtual JQIMMessageRef decodeMsgBody(const ns::Dictionary& body, const std::optional<std::string>& verifiedSender);
  int64_t decodeMsgType(const ns::Value& type) const override;

  virtual void parseBody(const ns::Dictionary& body, JQIMMessage& msg);
  virtual JQIMMessageRef parseTxtMessage(const ns::Dictionary& body);
  virtual JQIMMessageRef parseImageMessage(const ns::Dictionary& body);
  virtual JQIMMessageRef parseVideoMessage(const ns::Dictionary& body);
  virtual JQIMMessageRef parseAudioMessage(const ns::Dictionary& body);
  virtual JQIMMessageRef parseLocationMessage(const ns::Dictionary& body);
  virtual JQIMMessageRef parseFileMessage(const ns::Dictionary& body);
  virtual JQIMMessageRef parseRichTxtMessage(const ns::Dictionary& body);
  virtual JQIMMessageRef parseTemlMessage(const ns::Dictionary& body);
  virtual JQIMMessageRef parseScoreMessage(const ns::Dictionary& body);
  // Applies a command; false when it is refused (the command is then dropped).
  virtual bool parseCmdMessage(JQIMMessage& msg);

 protected:
  JQIMMessageRef readByCode(int64_t code, const ns::Dictionary& body);
  // What every body decoder does once the kind is read: the vouched-for sender, the type
  // code, the sent state, and the chat kind and channel named by ext.
  static void settleDecoded(JQIMMessage& msg, int64_t code, const std::optional<std::string>& verifiedSender);
  static void applyVerifiedSender(JQIMMessage& msg, const std::optional<std::string>& verifiedSender);
  // May the command's sender withdraw or delete the stored message with that id (in the
  // command's conversation)? mustExist: refuse when no such message is stored.
  static bool commandAllowed(const JQIMMessage& cmd, const std::string& targetMsgId, bool mustExist);
  static const ns::Dictionary* firstBody(const ns::Dictionary& body);
  static const ns::Dictionary& firstBodyOrEmpty(const ns::Dictionary& body);
  // How a kind reads its card list: is a card's "action" JSON text to parse, and is
  // each card's text led by "|".
  struct RichCardForm {
    bool actionIsJsonText;
    bool barBeforeEachCard;
  };
  JQIMMessageRef parseRichCards(const ns::Dictionary& body, RichCardForm form);
};

class JQIMXmppDecoder : public JQIMDataDecoder {
 public:
  std::string className() const override { return "JQIMXmppDecoder"; }
  JQIMMessageRef decodeXmlMsg(const xmpp::XMLElementRef& stanza) override;
  // Users found by a "jabber:iq:search" reply, in order.
  std::vector<std::shared_ptr<JQIMUser>> decodeXmlnsSearch(const xmpp::XMLElementRef& query);
  // Sets the head-image addresses of the friends named by the rows ("username",
  // "thumbpic", "originalpic") and stores them, on a background queue; the callback runs
  // on the main queue with the map, also when the decoder is gone by then (the rows are
  // then left alone). The decoder must be held by a shared pointer.
  using FriendMap = std::map<std::string, std::shared_ptr<JQIMUser>>;
  void decodeXmlnsUserHeads(const ns::Array& rows, FriendMap friends, std::function<void(const FriendMap&)> callBack);

  // The body of a message stanza as a JSON object; nothing when there is none.
  static std::optional<ns::Dictionary> stanzaBody(const xmpp::XMLElementRef& stanza);
  // The user id the server vouches for: the node of "from" for chat, the room
  // nickname for groupchat.
  static std::optional<std::string> stanzaSender(const xmpp::XMLElementRef& stanza);

 protected:
  // Chat kind from the stanza type, id, "delay" and "request" stamps.
  void completeFromStanza(const xmpp::XMLElementRef& stanza, JQIMMessage& msg);
  // The body decoded under the stanza's sender, then completed from the stanza.
  JQIMMessageRef decodeStanzaBody(const xmpp::XMLElementRef& stanza, const ns::Dictionary& body);
};

class JQIMQXXmppDecoder : public JQIMXmppDecoder {
 public:
  std::string className() const override { return "JQIMQXXmppDecoder"; }
  JQIMMessageRef decodeXmlMsg(const xmpp::XMLElementRef& stanza) override;
  using JQIMDataDecoder::decodeMsgBody;
  JQIMMessageRef decodeMsgBody(const ns::Dictionary& body, const std::optional<std::string>& verifiedSender) override;
  int64_t decodeMsgType(const ns::Value& type) const override;
  JQIMMessageRef parseRichTxtMessage(const ns::Dictionary& body) override;
  JQIMMessageRef parseTemlMessage(const ns::Dictionary& body) override;
  JQIMMessageRef parseFileMessage(const ns::Dictionary& body) override;
  // The record, or nothing when the command is consumed or refused.
  JQIMMessageRef parseCmdMessage2(const JQIMMessageRef& msg);
  std::optional<ns::Dictionary> dictionaryWithJsonString(const std::optional<std::string>& text);

  // The ext of the first customer-service hand-off, kept for the process's life.
  static std::optional<ns::Dictionary> kefuUserData();
  static void resetKefuUserData();  // tests only
};
