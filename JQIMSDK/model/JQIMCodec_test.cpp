// Encoders and decoders together: fixed bodies, round trips through the stanza text,
// and the sender checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "JQIMCacheHelper.h"
#include "JQIMDataDecoder.h"
#include "JQIMDataEncoder.h"
#include "JQIMDataHelper.h"
#include "JQIMFileHelper.h"
#include "JQIMModelTestSupport.h"
#include "foundation/NotificationCenter.h"

namespace {

// Text that is not JSON, or whose top level is not an object, gives an empty dictionary, so a bad
// encoding shows up as missing fields in the checks that follow.
ns::Dictionary parseJson(const std::string& text) {
  auto v = JQIMDataHelper::stringToJson(ns::Value(text));
  return v && v->isDictionary() ? v->dictionary() : ns::Dictionary{};
}

// This and body0 return references, so keep the dictionary passed in alive. Where a test passes a
// temporary, it stores the result with plain auto, which copies it before the temporary is gone.
const ns::Dictionary& ext(const ns::Dictionary& top) { return top.get("ext").dictionary(); }
const ns::Dictionary& body0(const ns::Dictionary& top) { return top.get("bodies").at(0).dictionary(); }

// What the server delivers: our stanza's text with its vouched "from".
xmpp::XMLElementRef deliver(const JQIMMessage& msg, const std::string& from) {
  // Goes through text and back instead of handing over the element itself, so that escaping and
  // parsing are part of each round trip. The encoder's stanza has "from" added here, as the
  // decoders take the sender from it.
  auto stanza = JQIMXmppEncoder::encodeMsgToXml(msg);
  stanza->addAttribute("from", from);
  auto parsed = xmpp::XMLElement::parse(stanza->XMLString());
  EXPECT_TRUE(parsed);
  return parsed;
}

xmpp::XMLElementRef stanzaOf(const std::string& xml) {
  auto e = xmpp::XMLElement::parse(xml);
  EXPECT_TRUE(e) << xml;
  return e;
}

// Only the body is escaped. attrs and extra are pasted in as raw XML, with extra placed ahead of
// the body, so callers must write them well formed.
std::string msgStanza(const std::string& attrs, const std::string& body, const std::string& extra = {}) {
  std::string escaped = xmpp::XMLEscape(body, false);
  return "<message xmlns='jabber:client' " + attrs + ">" + extra + "<body>" + escaped + "</body></message>";
}

// Fills in the given object and returns it as the base type. Callers that passed a subclass cast
// it back with static_pointer_cast, which is valid because it is the same object. from and to
// default to a message that "alice" sends to the login user.
JQIMMessageRef outgoing(std::shared_ptr<JQIMMessage> m, const std::string& from = "alice",
                        const std::string& to = "me") {
  m->setFromUser(from);
  m->setToUser(to);
  m->setIsSender(true);
  m->setSenderName("Alice");
  m->setPhotoUrl("http://head");
  return m;
}

}  // namespace

// The same message is changed step by step and encoded again, so each block builds on the values
// set before it.
TEST(JQIMDataEncoder, TopLevelRules) {
  useTestContext();
  JQIMMessage m;
  m.setFromUser("u1");
  m.setToUser("u2");
  m.setIsSender(true);
  m.setText("hi");
  m.setChannel(5);
  auto top = parseJson(*JQIMDataEncoder::encodeMsgToJsonString(m));
  // Channel 5 leaves no trace in ext, while channel 1 is written as "chat" further down.
  EXPECT_TRUE(ext(top).empty());
  EXPECT_EQ(top.get("from"), ns::Value("u1"));
  EXPECT_EQ(top.get("to"), ns::Value("u2"));
  // No sender name was set, so the user id stands in for the nickname.
  EXPECT_EQ(top.get("nickname"), ns::Value("u1"));
  EXPECT_FALSE(top.contains("thumbpic"));
  EXPECT_EQ(body0(top).get("msg"), ns::Value("hi"));

  m.setChatUserType(103);
  m.setChannel(1);
  m.setExtValue("mine", "x");
  // The text "null" counts as no transfer id: "from" is still expected to be "u1".
  m.setFromTransferId("null");
  top = parseJson(*JQIMDataEncoder::encodeMsgToJsonString(m));
  EXPECT_EQ(ext(top).get("source"), ns::Value("room"));
  EXPECT_EQ(ext(top).get("channel"), ns::Value("chat"));
  EXPECT_EQ(ext(top).get("mine"), ns::Value("x"));
  // The source and channel entries go into the encoded copy only. If they were written back, the
  // message's own ext would grow with each encoding.
  EXPECT_FALSE(m.ext().contains("source"));
  EXPECT_EQ(top.get("from"), ns::Value("u1"));

  // A type 13 command drops the channel, and also the photo, although "p" is set on the next line.
  m.setType(13);
  m.setPhotoUrl("p");
  top = parseJson(*JQIMDataEncoder::encodeMsgToJsonString(m));
  EXPECT_FALSE(ext(top).contains("channel"));
  EXPECT_FALSE(top.contains("thumbpic"));
  EXPECT_EQ(body0(top).get("type"), ns::Value("cmd"));

  // These types have no encoding, and the encoder reports that with an empty result instead of a
  // partial body. The decoder tests below do produce types 6, 7, 8 and 11, so a received message
  // cannot always be encoded again.
  for (int64_t t : {6, 7, 8, 11, 12}) {
    m.setType(t);
    EXPECT_FALSE(JQIMDataEncoder::encodeMsgToJsonString(m)) << t;
  }
}

TEST(JQIMDataEncoder, MediaFields) {
  useTestContext();
  JQIMAudioMessage a;
  // Durations are cut to whole seconds, not rounded: 4.9 gives 4, and anything below one second
  // gives 0.
  for (auto [d, len] : {std::pair{4.9, 4}, std::pair{0.4, 0}}) {
    a.setAudioDuration(d);
    EXPECT_EQ(body0(parseJson(*JQIMDataEncoder::encodeMsgToJsonString(a))).get("length"), ns::Value(len));
  }
  JQIMImageMessage img;
  auto b = body0(parseJson(*JQIMDataEncoder::encodeMsgToJsonString(img)));
  // A picture with no known size still sends both width and height, as zeros, so the receiver
  // finds the two keys in place.
  EXPECT_EQ(b.get("size").dictionary().size(), 2u);
  EXPECT_EQ(b.get("size")["width"].doubleValue(), 0);
  JQIMLocationMessage loc;
  // More digits than a float can hold, so a single-precision step in the encoder would fail the
  // comparison below.
  loc.setLatitude(31.230416123456789);
  loc.setLongitude(121.473701987654321);
  b = body0(parseJson(*JQIMDataEncoder::encodeMsgToJsonString(loc)));
  EXPECT_DOUBLE_EQ(b.get("lat").doubleValue(), 31.230416123456789);
}

TEST(JQIMXmppEncoder, StanzaShapes) {
  useTestContext(true);
  JQIMMessage g;
  g.setChatUserType(104);
  g.setToUser("G");
  g.setText("x");
  auto s = JQIMXmppEncoder::encodeMsgToXml(g);
  EXPECT_EQ(s->attributeStringValue("type"), "groupchat");
  // The room id keeps its capital letter, whereas the user "Bob" below is addressed in lower case
  // as "bob@d".
  EXPECT_EQ(s->attributeStringValue("to"), "G@conference.d");
  EXPECT_EQ(s->attributeStringValue("id"), g.messageId());
  // The context was made with true, which brings the receipt request in front of the body. With
  // false, further down, the body is the only child.
  ASSERT_EQ(s->children().size(), 2u);
  EXPECT_EQ(s->children()[0]->name(), "request");
  EXPECT_EQ(s->children()[0]->xmlns(), "urn:xmpp:receipts");
  EXPECT_EQ(s->children()[1]->name(), "body");

  JQIMMessage u;
  u.setToUser("Bob");
  // A "messageType" in ext replaces the stanza type that would otherwise follow from the chat
  // type.
  u.setExtValue("messageType", "normal");
  s = JQIMXmppEncoder::encodeMsgToXml(u);
  EXPECT_EQ(s->attributeStringValue("to"), "bob@d");
  EXPECT_EQ(s->attributeStringValue("type"), "normal");

  useTestContext(false);
  JQIMMessage bad;
  bad.setToUser("a b<c");
  bad.setType(7);
  s = JQIMXmppEncoder::encodeMsgToXml(bad);
  // "a b<c" cannot form an address, so the attribute is left out altogether. Type 7 has no JSON
  // form either, yet the stanza still carries a body element, with empty text.
  EXPECT_FALSE(s->attributeStringValue("to"));
  ASSERT_EQ(s->children().size(), 1u);
  EXPECT_EQ(s->children()[0]->stringValue(), "");
}

TEST(JQIMXmppEncoder, StanzasAreWellFormedForAnotherParser) {
  useTestContext(true);
  // A document may have only one root element, so the stanzas are wrapped to be read in a single
  // pass.
  std::string doc = "<all>";
  std::vector<std::shared_ptr<JQIMMessage>> msgs = {
      std::make_shared<JQIMMessage>(), std::make_shared<JQIMImageMessage>(), std::make_shared<JQIMAudioMessage>(),
      std::make_shared<JQIMVideoMessage>(), std::make_shared<JQIMLocationMessage>(),
      std::make_shared<JQIMFileMessage>()};
  for (auto& m : msgs) {
    outgoing(m);
    // Holds the characters that need escaping, some multi-byte UTF-8, and "]]>", which XML does
    // not allow to stand unescaped in text.
    m->setText("<&\"'> \xE4\xBD\xA0\xE5\xA5\xBD ]]>");
    doc += JQIMXmppEncoder::encodeMsgToXml(*m)->XMLString();
  }
  doc += "</all>";
  auto file = kvx::testing::appHome() / "stanzas.xml";
  // The temporary stream closes here, before the script opens the file.
  std::ofstream(file) << doc;
  // Error output is merged in, so a parse error or a missing interpreter appears in the failed
  // comparison instead of getting lost.
  std::string cmd = std::string("python3 ") + KVX_TEST_DATA_DIR + "/check_xml.py '" + file.string() + "' 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  std::string expected = "all\n";
  // Three elements for each of the six messages after the root line, 19 lines in all. The names
  // carry their namespaces, so an xmlns that is lost or misplaced is noticed too.
  for (size_t i = 0; i < msgs.size(); ++i)
    expected += "{jabber:client}message\n{urn:xmpp:receipts}request\n{jabber:client}body\n";
  EXPECT_EQ(out, expected);
}

TEST(JQIMCodec, RoundTripOfEveryWrittenVariant) {
  useTestContext();
  JQIMCacheHelper::setValue("me", kJQIMUserNameKey);
  JQIMXmppDecoder base;
  JQIMQXXmppDecoder qx;
  // Both decoders must read whatever the encoder writes. Their results differ in one place only,
  // the file name at the end of the loop.
  for (JQIMXmppDecoder* dec : {&base, static_cast<JQIMXmppDecoder*>(&qx)}) {
    auto txt = outgoing(std::make_shared<JQIMMessage>());
    txt->setText("hello");
    // A nested dictionary with a fraction shows that custom values keep their structure and number
    // type.
    txt->setExtValue("keep", ns::Dictionary{{"n", 1.5}});
    auto r = dec->decodeXmlMsg(deliver(*txt, "alice@d/phone"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type(), 0);
    EXPECT_EQ(r->state(), 1);
    EXPECT_EQ(r->text(), "hello");
    EXPECT_EQ(r->fromUser(), "alice");
    EXPECT_EQ(r->senderName(), "Alice");
    EXPECT_EQ(r->photoUrl(), "http://head");
    EXPECT_EQ(r->messageId(), txt->messageId());
    EXPECT_EQ(r->extValue("keep"), ns::Value(ns::Dictionary{{"n", 1.5}}));
    // For a received one-to-one message the conversation is named after the sender, not after "me"
    // in the "to" field.
    EXPECT_EQ(r->targetId(), "alice");
    EXPECT_EQ(r->targetName(), "Alice");
    EXPECT_EQ(r->chatUserType(), 100);
    EXPECT_EQ(r->channel(), 1);
    EXPECT_FALSE(r->isSenderMismatch());

    auto img = std::static_pointer_cast<JQIMImageMessage>(outgoing(std::make_shared<JQIMImageMessage>()));
    img->setRemoteUrl("/o");
    img->setRemoteThumbUrl("/t");
    img->setSecret("s1");
    img->setThumbSecret("s2");
    img->setImageSize(640.25, 480.125);
    auto ri = std::dynamic_pointer_cast<JQIMImageMessage>(dec->decodeXmlMsg(deliver(*img, "alice@d")));
    ASSERT_TRUE(ri);
    EXPECT_EQ(ri->remoteUrl(), "/o");
    EXPECT_EQ(ri->remoteThumbUrl(), "/t");
    EXPECT_EQ(ri->secret(), "s1");
    EXPECT_EQ(ri->thumbSecret(), "s2");
    EXPECT_DOUBLE_EQ(ri->imageWidth(), 640.25);
    // The receiver makes up its own local file name; the sender's is not taken over.
    EXPECT_NE(ri->fileName(), img->fileName());

    auto aud = std::static_pointer_cast<JQIMAudioMessage>(outgoing(std::make_shared<JQIMAudioMessage>()));
    aud->setRemoteUrl("/a");
    aud->setAudioDuration(7.8);
    aud->setFileSize("1234");
    auto ra = std::dynamic_pointer_cast<JQIMAudioMessage>(dec->decodeXmlMsg(deliver(*aud, "alice@d")));
    ASSERT_TRUE(ra);
    // 7.8 was already cut to 7 by the encoder, so the fraction cannot come back.
    EXPECT_DOUBLE_EQ(ra->audioDuration(), 7);
    // The size keeps the kind it was set with: text stays text here, and the number 99 stays a
    // number for the video below.
    EXPECT_EQ(ra->fileSize(), ns::Value("1234"));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ra->fileName()->rfind("audio/audio", 0), 0u);

    auto vid = std::static_pointer_cast<JQIMVideoMessage>(outgoing(std::make_shared<JQIMVideoMessage>()));
    vid->setRemoteUrl("/v");
    vid->setFileSize(ns::Value(99));
    auto rv = std::dynamic_pointer_cast<JQIMVideoMessage>(dec->decodeXmlMsg(deliver(*vid, "alice@d")));
    ASSERT_TRUE(rv);
    EXPECT_EQ(rv->remoteUrl(), "/v");
    EXPECT_EQ(rv->fileSize(), ns::Value(99));

    auto loc = std::static_pointer_cast<JQIMLocationMessage>(outgoing(std::make_shared<JQIMLocationMessage>()));
    loc->setAddress("Road 1");
    loc->setLatitude(31.230416123456789);
    loc->setLongitude(-121.473701987654321);
    auto rl = std::dynamic_pointer_cast<JQIMLocationMessage>(dec->decodeXmlMsg(deliver(*loc, "alice@d")));
    ASSERT_TRUE(rl);
    EXPECT_EQ(rl->address(), "Road 1");
    EXPECT_DOUBLE_EQ(rl->latitude(), 31.230416123456789);  // no single-precision loss
    EXPECT_DOUBLE_EQ(rl->longitude(), -121.473701987654321);

    auto file = std::static_pointer_cast<JQIMFileMessage>(outgoing(std::make_shared<JQIMFileMessage>()));
    file->setFileName("report.v2");
    file->setSuffix("pdf");
    file->setRemoteUrl("/f");
    auto rf = std::dynamic_pointer_cast<JQIMFileMessage>(dec->decodeXmlMsg(deliver(*file, "alice@d")));
    ASSERT_TRUE(rf);
    EXPECT_EQ(rf->remoteUrl(), "/f");
    // The name travels as "report.v2.pdf". The base decoder splits it at the last dot and joins it
    // again unchanged. The other one keeps the name whole and reads a separate suffix; with that
    // empty, joining the two leaves a trailing dot.
    EXPECT_EQ(rf->displayName(), dec == &base ? "report.v2.pdf" : "report.v2.pdf.");
  }
}

TEST(JQIMDataDecoder, FixedBodies) {
  useTestContext();
  JQIMDataDecoder dec;
  auto r = dec.decodeMsgBody(parseJson(R"({"from":"U1","to":"me","bodies":[{"type":"txt","msg":"hi"}]})"));
  ASSERT_TRUE(r);
  // Without a nickname or a stored user, the id serves as the display name for both the sender and
  // the conversation.
  EXPECT_EQ(r->senderName(), "U1");
  EXPECT_EQ(r->targetName(), "U1");
  EXPECT_EQ(r->chatUserType(), 100);

  r = dec.decodeMsgBody(parseJson(R"({"from":"U1","bodies":[{"type":"weird","msg":"s"}]})"));
  EXPECT_EQ(r->type(), 0);
  // An unknown body type is kept as plain text instead of being dropped.
  EXPECT_EQ(r->text(), "s");
  r = dec.decodeMsgBody(parseJson(R"({"from":"U1","bodies":[{"type":"txt","msg":{"a":[1,2]}}]})"));
  // A msg that is an object is shown as its JSON text.
  EXPECT_EQ(r->text(), R"({"a":[1,2]})");
  r = dec.decodeMsgBody(parseJson(R"({"from":"U1"})"));
  ASSERT_TRUE(r);
  // No bodies at all still gives a message here, with empty text. JQIMQXXmppDecoder refuses the
  // same input, as its own test shows.
  EXPECT_EQ(r->text(), "");

  r = dec.decodeMsgBody(parseJson(
      R"({"from":"U1","bodies":[{"type":"richtxt","msg":[{"title":"T1","description":"D1","action":"{\"actionType\":\"url\"}"},{"title":"T2","description":"D2"},{"title":"T3","description":"D3"}]}]})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type(), 6);
  // Each item adds "|title|description", so the text starts with a bar and three items give six
  // parts.
  EXPECT_EQ(r->text(), "|T1|D1|T2|D2|T3|D3");
  auto rich = std::dynamic_pointer_cast<JQIMSrvRichMessage>(r);
  // The action arrives as JSON inside a string and has to be parsed a second time; "url" becomes
  // 1.
  EXPECT_EQ(rich->items()->at(0)->actiontype(), 1);
  r = dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"richtxt","msg":[{"title":"T"}]}]})"));
  // The number of items picks the type: a single one gives 8, while three gave 6.
  EXPECT_EQ(r->type(), 8);
  r = dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"richtxt","msg":[]}]})"));
  // An empty list is accepted as type 6 with no text, whereas a missing msg, next, gives no
  // message.
  EXPECT_EQ(r->type(), 6);
  EXPECT_EQ(r->text(), "");
  EXPECT_FALSE(dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"richtxt"}]})")));
  EXPECT_FALSE(dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"templatetxt","msg":[]}]})")));
  r = dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"templatetxt","msg":[{"title":"a"},{"title":"T","description":"<b>D</b>"}]}]})"));
  EXPECT_EQ(r->type(), 7);
  // With several template items the last one is used, here "T" and not "a", and markup in the
  // description is left as it is.
  EXPECT_EQ(r->text(), "T|<b>D</b>");
  r = dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"score","msg":"rate","title":"t","content":"c"}]})"));
  EXPECT_EQ(r->type(), 11);
  // The additional fields of a score body are moved into ext, where its title can be read back.
  EXPECT_EQ(r->extValue("title"), ns::Value("t"));

  r = dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"file","filename":"a.b.c"}]})"));
  auto f = std::dynamic_pointer_cast<JQIMFileMessage>(r);
  // Split at the last dot only: "a.b.c" becomes "a.b" and "c", while the text shows the full name.
  EXPECT_EQ(f->fileName(), "a.b");
  EXPECT_EQ(f->suffix(), "c");
  EXPECT_EQ(f->text(), "[文件] a.b.c");

  // Numbers as text and as numbers, read as doubles.
  r = dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"loc","lat":"39.9087654321","lng":116.3974123456789}]})"));
  auto l = std::dynamic_pointer_cast<JQIMLocationMessage>(r);
  EXPECT_DOUBLE_EQ(l->latitude(), 39.9087654321);
  EXPECT_DOUBLE_EQ(l->longitude(), 116.3974123456789);
}

TEST(JQIMDataDecoder, StoredUsersAndRooms) {
  // The second argument ties source names to chat types: "room" gives 103 and "group" gives 104.
  // The returned store is what the decoder looks users and rooms up in.
  auto store = useTestContext(false, "room:103|group:104");
  auto u = std::make_shared<JQIMUser>();
  u->setUserID("U1");
  u->setRemark("Remarked");
  u->setThumbPhotoUrl("http://u1");
  u->setIsAcceptPush(false);
  store->users["U1"] = u;
  auto shielded = std::make_shared<JQIMUser>();
  shielded->setIsShield(true);
  store->users["BAD"] = shielded;
  auto room = std::make_shared<JQIMRoom>();
  room->setRoomId("R");
  room->setRoomName("The room");
  room->setIsAcceptPush(false);
  store->rooms["R"] = room;

  JQIMDataDecoder dec;
  auto r = dec.decodeMsgBody(parseJson(R"({"from":"U1","nickname":"Nick","bodies":[{"type":"txt","msg":"x"}]})"));
  // The stored remark wins over the nickname "Nick" that came with the message.
  EXPECT_EQ(r->senderName(), "Remarked");
  EXPECT_EQ(r->photoUrl(), "http://u1");
  // A user with push switched off turns off the point flag on their messages.
  EXPECT_FALSE(r->isPoint());
  // A message from a shielded user is dropped, not just marked.
  EXPECT_FALSE(dec.decodeMsgBody(parseJson(R"({"from":"BAD","bodies":[{"type":"txt","msg":"x"}]})")));
  r = dec.decodeMsgBody(parseJson(R"({"from":"X","to":"R","ext":{"source":"room"},"bodies":[{"type":"txt","msg":"x"}]})"));
  EXPECT_EQ(r->chatUserType(), 103);
  EXPECT_EQ(r->targetName(), "The room");
  // The sender X is not stored, so it is the room's push setting that decides here.
  EXPECT_FALSE(r->isPoint());
  r = dec.decodeMsgBody(parseJson(R"({"from":"me","to":"B","bodies":[{"type":"txt","msg":"x"}]})"));
  EXPECT_TRUE(r->isSender());
  EXPECT_EQ(r->targetName(), "B");  // not set from the sender: falls back to the target
}

TEST(JQIMXmppDecoder, FixedStanzas) {
  useTestContext(false, "room:103|group:104");
  JQIMXmppDecoder dec;
  const std::string txt = R"({"from":"alice","to":"me","bodies":[{"type":"txt","msg":"hi"}]})";
  auto r = dec.decodeXmlMsg(stanzaOf(msgStanza("from='G@conference.d/alice' type='groupchat' id='m1'", txt)));
  ASSERT_TRUE(r);
  // The body names no source, so the type comes from the stanza's "groupchat", which stands for
  // 104.
  EXPECT_EQ(r->chatUserType(), 104);
  EXPECT_EQ(r->messageId(), "m1");

  r = dec.decodeXmlMsg(stanzaOf(msgStanza("from='alice@d'", txt)));
  // A stanza without an id still needs one to be stored under, so the decoder makes one up.
  EXPECT_FALSE(r->messageId().empty());

  r = dec.decodeXmlMsg(stanzaOf(msgStanza("from='alice@d' id='m2'", txt,
                                          "<delay xmlns='urn:xmpp:delay' stamp='2024-01-02T03:04:05.678+0000'/>"
                                          "<request xmlns='urn:xmpp:receipts' refId='77' stamp='1700000000123'/>")));
  EXPECT_EQ(r->refId(), "77");
  // Both elements carry a time; the millisecond stamp in the receipt request wins over the delay.
  EXPECT_EQ(r->timeInterval(), 1700000000123);

  r = dec.decodeXmlMsg(stanzaOf(msgStanza("from='alice@d' id='m3'", txt,
                                          "<delay xmlns='urn:xmpp:delay' stamp='2024-01-02T03:04:05.678+0000'/>")));
  // With only the delay, its date is converted to milliseconds since 1970: 2024-01-02 03:04:05 UTC
  // is 1704164645 seconds, and the .678 is kept as the last three digits.
  EXPECT_EQ(r->timeInterval(), 1704164645678);

  // A JSON array, plain text, a stanza without a body and a null stanza all give no message.
  EXPECT_FALSE(dec.decodeXmlMsg(stanzaOf(msgStanza("from='alice@d'", "[1,2]"))));
  EXPECT_FALSE(dec.decodeXmlMsg(stanzaOf(msgStanza("from='alice@d'", "plain text"))));
  EXPECT_FALSE(dec.decodeXmlMsg(stanzaOf("<message from='alice@d'/>")));
  EXPECT_FALSE(dec.decodeXmlMsg(nullptr));
}

TEST(JQIMXmppDecoder, SenderComesFromTheStanza) {
  useTestContext();
  JQIMXmppDecoder dec;
  const std::string body = R"({"from":"bob","nickname":"Bob","to":"me","bodies":[{"type":"txt","msg":"hi"}]})";
  // The body names "bob" and the stanza "mallory". The message is still delivered, but under the
  // stanza's name and with the mismatch flag set.
  auto r = dec.decodeXmlMsg(stanzaOf(msgStanza("from='mallory@d/x' type='chat'", body)));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->isSenderMismatch());
  EXPECT_EQ(r->fromUser(), "mallory");
  EXPECT_EQ(r->targetId(), "mallory");
  // The comparison ignores case, so "Bob@D" agrees with the body's "bob".
  r = dec.decodeXmlMsg(stanzaOf(msgStanza("from='Bob@D/x' type='chat'", body)));
  EXPECT_FALSE(r->isSenderMismatch());
  // In a group chat the part before the slash is the room, so the sender is read from the part
  // after it.
  r = dec.decodeXmlMsg(stanzaOf(msgStanza("from='R@conference.d/mallory' type='groupchat'", body)));
  EXPECT_TRUE(r->isSenderMismatch());
  EXPECT_EQ(r->fromUser(), "mallory");
  // An address that cannot be parsed vouches for no one and counts as a mismatch; a message is
  // still returned.
  r = dec.decodeXmlMsg(stanzaOf(msgStanza("from='not valid@@' type='chat'", body)));
  EXPECT_TRUE(r->isSenderMismatch());
}

TEST(JQIMXmppDecoder, RevokeAndDeleteOnlyByTheSender) {
  auto store = useTestContext(false, "room:103|group:104");
  auto stored = std::make_shared<JQIMMessage>();
  stored->setMessageId("victim");
  stored->setFromUser("bob");
  stored->setToUser("me");
  store->messages["victim"] = stored;
  auto roomMsg = std::make_shared<JQIMMessage>();
  roomMsg->setMessageId("rm");
  roomMsg->setFromUser("bob");
  roomMsg->setToUser("R");
  roomMsg->setChatUserType(103);
  store->messages["rm"] = roomMsg;
  // Pairs of room and user: "boss" may remove messages in room "R" written by others.
  store->admins.emplace_back("R", "boss");

  // Builds a command body whose ext names the action and, under a key of the same name, the
  // message id: cmd("bob", "delete", "victim") gives {"action":"delete","delete":"victim"}. With
  // room set, the target becomes "R" and the source "room" is added.
  auto cmd = [](const std::string& from, const std::string& action, const std::string& id, bool room = false) {
    std::string b = R"({"from":")" + from + R"(","to":")" + (room ? "R" : "me") + R"(","ext":{"action":")" + action +
                    R"(",")" + action + R"(":")" + id + R"(")" + (room ? R"(,"source":"room")" : "") +
                    R"(},"bodies":[{"type":"cmd"}]})";
    return b;
  };
  JQIMXmppDecoder base;
  JQIMQXXmppDecoder qx;
  // Spoofed body "from": the stanza says mallory.
  for (JQIMXmppDecoder* dec : {&base, static_cast<JQIMXmppDecoder*>(&qx)}) {
    EXPECT_FALSE(dec->decodeXmlMsg(stanzaOf(msgStanza("from='mallory@d' type='chat'", cmd("bob", "delete", "victim")))));
    // Body and stanza agree this time, but mallory did not write "victim". In the room case next,
    // mallory is neither the author nor in the admin list.
    EXPECT_FALSE(dec->decodeXmlMsg(stanzaOf(msgStanza("from='mallory@d' type='chat'", cmd("mallory", "revoke", "victim")))));
    EXPECT_FALSE(dec->decodeXmlMsg(stanzaOf(
        msgStanza("from='R@conference.d/mallory' type='groupchat'", cmd("mallory", "delete", "rm", true)))));
  }
  // Refusing is not only a matter of the return value: the store and the stored message must be
  // untouched as well.
  EXPECT_TRUE(store->removed.empty());
  EXPECT_FALSE(stored->isDelete());
  // A withdrawal naming no message of the sender's conversation is refused.
  EXPECT_FALSE(base.decodeXmlMsg(stanzaOf(msgStanza("from='carol@d' type='chat'", cmd("carol", "revoke", "victim")))));

  // The sender may.
  auto r = base.decodeXmlMsg(stanzaOf(msgStanza("from='bob@d' type='chat'", cmd("bob", "revoke", "victim"))));
  // A withdrawal comes back as a type 13 notice to show in the conversation. The delete after it
  // returns a message flagged as deleted and also removes it from the store.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type(), 13);
  EXPECT_EQ(r->text(), "对方撤回了一条消息");
  r = base.decodeXmlMsg(stanzaOf(msgStanza("from='bob@d' type='chat'", cmd("bob", "delete", "victim"))));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->isDelete());
  EXPECT_EQ(store->removed, std::vector<std::string>{"victim"});
  // A room administrator may, and the brokerage decoder consumes the delete.
  EXPECT_FALSE(qx.decodeXmlMsg(
      stanzaOf(msgStanza("from='R@conference.d/boss' type='groupchat'", cmd("boss", "delete", "rm", true)))));
  // The null result above means the command was used up, not refused; the removal proves that it
  // was carried out.
  EXPECT_EQ(store->removed.back(), "rm");
  r = qx.decodeXmlMsg(stanzaOf(msgStanza("from='R@conference.d/bob' type='groupchat'",
                                         R"({"from":"bob","nickname":"N","to":"R","ext":{"source":"room","action":"revoke","revoke":"rm"},"bodies":[{"type":"cmd"}]})")));
  ASSERT_TRUE(r);
  // In a room the notice names the person by nickname, while the one-to-one notice above uses a
  // general wording.
  EXPECT_EQ(r->text(), "N撤回了一条消息");
}

TEST(JQIMQXXmppDecoder, ServiceEventsAndBrokerageRules) {
  auto store = useTestContext();
  JQIMQXXmppDecoder dec;
  int kefu = 0, order = 0;
  auto& nc = ns::NotificationCenter::defaultCenter();
  // The observers capture local counters by reference, so they must be removed before this test
  // ends.
  auto t1 = nc.addObserverForName("SDK_ReceiveCustomerService", {}, {}, [&](const ns::Notification&) { ++kefu; });
  auto t2 = nc.addObserverForName("Order_Out", {}, {}, [&](const ns::Notification&) { ++order; });
  // funcNo is pasted in without quotes, so a caller can send it as a number, 10000, or as text by
  // adding the quotes itself. Both forms have to work.
  auto ev = [](const std::string& funcNo, const std::string& tag) {
    return msgStanza("from='sys@d' type='chat'", R"({"from":"sys","ext":{"funcNo":)" + funcNo + R"(,"tag":")" + tag +
                                                     R"("},"bodies":[{"type":"txt","msg":"m"}]})");
  };
  // Service events are consumed: they post a notification and yield no message for the
  // conversation.
  EXPECT_FALSE(dec.decodeXmlMsg(stanzaOf(ev("10000", "first"))));
  EXPECT_FALSE(dec.decodeXmlMsg(stanzaOf(ev("10000", "second"))));
  EXPECT_EQ(kefu, 2);
  ASSERT_TRUE(JQIMQXXmppDecoder::kefuUserData());
  // Both events were posted, but the data kept is that of the first; the second does not overwrite
  // it.
  EXPECT_EQ(JQIMQXXmppDecoder::kefuUserData()->get("tag"), ns::Value("first"));
  EXPECT_FALSE(dec.decodeXmlMsg(stanzaOf(ev("\"20003\"", "x"))));
  EXPECT_EQ(order, 1);
  EXPECT_FALSE(dec.decodeXmlMsg(stanzaOf(ev("10002", "x"))));
  // Neighbouring numbers and text that is no number are treated as ordinary messages, so the match
  // has to be exact.
  for (const char* f : {"10001", "10003", "\"abc\""}) EXPECT_TRUE(dec.decodeXmlMsg(stanzaOf(ev(f, "x")))) << f;
  nc.removeObserver(t1);
  nc.removeObserver(t2);

  auto r = dec.decodeMsgBody(parseJson(R"({"from":"s","bodies":[{"type":"sms","msg":[{"title":"T1","description":"D1"},{"title":"T2","description":"D2"}]}]})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type(), 6);
  // The items are joined with nothing between them, so "D1" and "T2" run together, and there is no
  // leading bar as in the richtxt text of the base decoder.
  EXPECT_EQ(r->text(), "T1|D1T2|D2");
  EXPECT_EQ(r->extValue("msgtype"), ns::Value("sms"));
  JQIMDataDecoder plain;
  // The base decoder does not know "sms" and falls back to plain text, type 0.
  EXPECT_EQ(plain.decodeMsgBody(parseJson(R"({"bodies":[{"type":"sms","msg":"x"}]})"))->type(), 0);

  // This decoder demands a non-empty text: an empty string, a number, a body without a type and
  // missing bodies are each refused.
  EXPECT_FALSE(dec.decodeMsgBody(parseJson(R"({"from":"s","bodies":[{"type":"txt","msg":""}]})")));
  EXPECT_FALSE(dec.decodeMsgBody(parseJson(R"({"from":"s","bodies":[{"type":"txt","msg":5}]})")));
  EXPECT_FALSE(dec.decodeMsgBody(parseJson(R"({"from":"s","bodies":[{}]})")));
  EXPECT_FALSE(dec.decodeMsgBody(parseJson(R"({"from":"s"})")));

  // The decodes above may have stored their senders too, so the list is emptied before counting.
  store->inserted.clear();
  r = dec.decodeMsgBody(parseJson(R"({"from":"stranger","nickname":"Str","bodies":[{"type":"txt","msg":"x"}]})"));
  EXPECT_TRUE(r->isPoint());
  // The flag is the reverse of the point flag: "0" while push is accepted, "1" for the quiet user
  // below.
  EXPECT_EQ(r->extValue("notAcceptPush"), ns::Value("0"));
  ASSERT_EQ(store->inserted.size(), 1u);
  EXPECT_EQ(store->inserted[0]->userID(), "stranger");
  // An unknown sender is added to the store with the nickname from the message, but not as a
  // followed contact.
  EXPECT_EQ(store->inserted[0]->nickName(), "Str");
  EXPECT_FALSE(store->inserted[0]->isAttention());

  auto quiet = std::make_shared<JQIMUser>();
  quiet->setIsAcceptPush(false);
  quiet->setThumbPhotoUrl("http://q");
  store->users["quiet"] = quiet;
  r = dec.decodeMsgBody(parseJson(R"({"from":"quiet","bodies":[{"type":"txt","msg":"x"}]})"));
  EXPECT_FALSE(r->isPoint());
  EXPECT_EQ(r->extValue("notAcceptPush"), ns::Value("1"));
  EXPECT_EQ(r->photoUrl(), "http://q");

  r = dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"file","filename":"a.pdf","suffix":"pdf"}]})"));
  auto f = std::dynamic_pointer_cast<JQIMFileMessage>(r);
  // The suffix is read from its own field and the name is not split, so ".pdf" stays part of the
  // name. The text is the bare label, without the name.
  EXPECT_EQ(f->fileName(), "a.pdf");
  EXPECT_EQ(f->suffix(), "pdf");
  EXPECT_EQ(f->text(), "[文件]");

  r = dec.decodeMsgBody(parseJson(R"({"bodies":[{"type":"templatetxt","msg":[{"title":"T","description":"D","action":{"actionType":"url"}}]}]})"));
  auto t = std::dynamic_pointer_cast<JQIMSrvTmplMessage>(r);
  // Only the title is used, whereas the base decoder adds the description after a bar. The action
  // is an object here rather than a string, and is read just the same.
  EXPECT_EQ(t->text(), "T");
  EXPECT_EQ(t->item()->actiontype(), 1);
}

TEST(JQIMDataDecoder, HostileFileNameFromAPeer) {
  useTestContext();
  JQIMCacheHelper::setValue("me", kJQIMUserNameKey);
  JQIMQXXmppDecoder dec;
  auto r = dec.decodeMsgBody(parseJson(R"({"from":"x","bodies":[{"type":"file","filename":"../../../../tmp/evil","suffix":"sh"}]})"));
  auto f = std::dynamic_pointer_cast<JQIMFileMessage>(r);
  ASSERT_TRUE(f);
  auto path = f->localUrl();
  ASSERT_TRUE(path);
  // Whatever the peer sends, the local path must stay below the cache folder. Of
  // "../../../../tmp/evil" only the last part is kept.
  EXPECT_EQ(path->rfind(*JQIMFileHelper::imCacheFolder() + "/", 0), 0u) << *path;
  EXPECT_EQ(path->find(".."), std::string::npos);
  EXPECT_EQ(path->substr(path->rfind('/') + 1), "evil");
}

// The fuzzer's seeds (and any input it once crashed on) pass through the decoders here
// too, so they are checked by every build, not only by clang's fuzz build.
TEST(JQIMDecoders, FuzzCorpusDecodesWithoutHarm) {
  useTestContext(false, "room:103|group:104");
  JQIMCacheHelper::setValue("me", kJQIMUserNameKey);
  JQIMXmppDecoder base;
  JQIMQXXmppDecoder qx;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KVX_SOURCE_DIR + "/JQIMSDK/model/fuzz/corpus")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) continue;
    // Counted before parsing, so inputs the decoders reject count as well. The minimum at the end
    // keeps an empty folder from passing unnoticed.
    ++files;
    // The first byte is not part of the input; it picks the path. An even value, such as the
    // character 0 with code 48, means a stanza, and an odd one, such as 1 with code 49, a JSON
    // body.
    std::string input = data.substr(1);
    if (data[0] % 2 == 0) {
      auto stanza = xmpp::XMLElement::parse(input);
      if (!stanza) continue;
      for (JQIMXmppDecoder* dec : {&base, static_cast<JQIMXmppDecoder*>(&qx)})
        if (auto m = dec->decodeXmlMsg(stanza)) {
          // Input may be refused, but a message that does come out must have an id, and a file
          // path must not climb out with "..".
          EXPECT_FALSE(m->messageId().empty());
          if (auto f = std::dynamic_pointer_cast<JQIMFileMessage>(m)) {
            if (auto p = f->localUrl()) {
              EXPECT_EQ(p->find(".."), std::string::npos);
            }
          }
        }
      (void)base.decodeXmlnsSearch(stanza);
    } else {
      auto v = JQIMDataHelper::stringToJson(ns::Value(input));
      if (!v || !v->isDictionary()) continue;
      (void)base.decodeMsgBody(v->dictionary());
      (void)qx.decodeMsgBody(v->dictionary());
    }
  }
  EXPECT_GE(files, 6);
}

TEST(JQIMXmppDecoder, SearchResult) {
  auto store = useTestContext();
  auto followed = std::make_shared<JQIMUser>();
  store->users["f"] = followed;
  // The fields are read by position: nickname first, user id third, address fourth, then a mobile
  // number and a later nickname. Each item covers one case: u1 is complete, "me" is the login
  // user, "f" is already stored, u4 has an empty address, u5 has none, and u6 has all six fields.
  auto q = stanzaOf(
      "<query xmlns='jabber:iq:search'><x xmlns='jabber:x:data'>"
      "<item><field>N1</field><field/><field>u1</field><field><value>u1@d</value></field></item>"
      "<item><field>N2</field><field/><field>me</field><field><value>me@d</value></field></item>"
      "<item><field>N3</field><field/><field>f</field><field><value>f@d</value></field></item>"
      "<item><field>N4</field><field/><field>u4</field><field><value></value></field></item>"
      "<item><field>N5</field><field/><field>u5</field></item>"
      "<item><field>N6</field><field/><field>u6</field><field><value>u6@d</value></field>"
      "<field>138</field><field>Later</field></item></x></query>");
  JQIMXmppDecoder dec;
  auto users = dec.decodeXmlnsSearch(q);
  // Only u1 and u6 remain; the other four items are left out.
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0]->userID(), "u1");
  EXPECT_EQ(users[0]->nickName(), "N1");
  EXPECT_FALSE(users[0]->userExt().contains("mobile"));
  // The sixth field replaces the nickname "N6" from the first.
  EXPECT_EQ(users[1]->nickName(), "Later");
  EXPECT_EQ(users[1]->userExt().get("mobile"), ns::Value("138"));
  EXPECT_TRUE(dec.decodeXmlnsSearch(stanzaOf("<query/>")).empty());
}
