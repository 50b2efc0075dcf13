// libFuzzer target of the incoming-message decoders. The first byte picks the road:
// even: the bytes are a message stanza (parsed, then both stanza decoders); odd: the
// bytes are a JSON body (both body decoders). Every stanza also goes through the stream
// parser in small pieces.
#include <cstddef>
#include <cstdint>
#include <string>

#include "JQIMDataDecoder.h"
#include "JQIMDataHelper.h"
#include "JQIMModelContext.h"
#include "XMLElement.h"

namespace {
void exercise(const JQIMMessageRef& m) {
  if (!m) return;
  (void)m->messageId();
  (void)m->targetId();
  (void)m->toJid();
  (void)m->timeInterval();
  if (auto f = std::dynamic_pointer_cast<JQIMFileMessage>(m)) (void)f->displayName();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static bool once = [] {
    JQIMModelContext::Settings s;
    s.xmppDomain = "d";
    s.userTypes = "room:103|group:104";
    s.channels = {{"chat", 1}};
    s.loginUserName = "me";
    JQIMModelContext::shareInstance().setSettings(s);
    return true;
  }();
  (void)once;
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  JQIMXmppDecoder base;
  JQIMQXXmppDecoder qx;
  if (data[0] % 2 == 0) {
    if (auto stanza = xmpp::XMLElement::parse(input)) {
      exercise(base.decodeXmlMsg(stanza));
      exercise(qx.decodeXmlMsg(stanza));
      (void)base.decodeXmlnsSearch(stanza);
      (void)stanza->XMLString();
    }
    xmpp::XMLStreamParser stream(xmpp::XMLStreamParser::Delegate{}, xmpp::XMLStreamParser::Limits{16, 4096});
    for (size_t i = 0; i < input.size(); i += 7) stream.parseData(std::string_view(input).substr(i, 7));
  } else {
    auto v = JQIMDataHelper::stringToJson(ns::Value(input));
    if (v && v->isDictionary()) {
      exercise(base.decodeMsgBody(v->dictionary()));
      exercise(qx.decodeMsgBody(v->dictionary()));
    }
  }
  return 0;
}
