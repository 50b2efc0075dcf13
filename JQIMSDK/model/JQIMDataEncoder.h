#pragma once
// Writers of the message JSON body and of the XMPP message stanza around it. Stateless;
// run on any queue.
// Example:
//   JQIMMessage msg;
//   msg.setType(JQIMMsgTypeTxt);
//   msg.setText(std::string("你好"));
//   msg.setToUser(std::string("alice"));
//   xmpp::XMLElementRef stanza = JQIMXmppEncoder::encodeMsgToXml(msg);
#include <memory>
#include <optional>
#include <string>

#include "JQIMMessage.h"
#include "XMLElement.h"
#include "foundation/Value.h"

class JQIMDataEncoderProtocol {
 public:
  virtual ~JQIMDataEncoderProtocol() = default;
};

class JQIMDataEncoder : public JQIMDataEncoderProtocol {
 public:
  // The body text, or nothing for a type without a writer (6, 7, 8, 11 ...) or an ext
  // value without a JSON form.
  static std::optional<std::string> encodeMsgToJsonString(const JQIMMessage& msg);
  // "from", "to", "nickname", "thumbpic", "ext" (without "bodies").
  static ns::Dictionary getBody(const JQIMMessage& msg);
  static std::optional<std::string> getTxtContent(const JQIMMessage& msg);
  static std::optional<std::string> getImageContent(const JQIMMessage& msg);
  static std::optional<std::string> getVideoContent(const JQIMMessage& msg);
  static std::optional<std::string> getAudioContent(const JQIMMessage& msg);
  static std::optional<std::string> getLocationContent(const JQIMMessage& msg);
  static std::optional<std::string> getFileContent(const JQIMMessage& msg);
  static std::optional<std::string> getCmdContent(const JQIMMessage& msg);
};

class JQIMXmppEncoder : public JQIMDataEncoder {
 public:
  // The message stanza, ready for the stream.
  static xmpp::XMLElementRef encodeMsgToXml(const JQIMMessage& msg);
  // The stanza without its body.
  static xmpp::XMLElementRef getXmppMessage(const JQIMMessage& msg);
};
