/*
 * Exercises building, serialising, parsing and editing of element trees, then the parser that
 * takes a stream in pieces. Exact text is expected from the writer, and two cases also hand it to
 * a separate Python parser, so that a mistake shared by the writer and the reader would still
 * show. The stream cases turn the delegate's callbacks into strings or counters and compare these
 * with what was fed.
 */
#include "XMLElement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kvx_testing.h"

using namespace xmpp;

namespace {

// Runs Python's parser on the text; returns the qualified tags or "error..." lines.
std::string pythonTags(const std::string& xml) {
  auto file = kvx::testing::appHome() / "doc.xml";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(file) << xml;
  // Error output is joined to normal output, so a Python traceback lands in the returned text and
  // shows in the failed comparison.
  std::string cmd = std::string("python3 ") + KVX_TEST_DATA_DIR + "/check_xml.py '" + file.string() + "' 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    // A line longer than 511 characters arrives in several reads; appending them puts it together
    // again.
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

}  // namespace

TEST(XMLElement, BuildsAndSerialisesWithInheritedNamespaces) {
  auto msg = XMLElement::elementWithName("message", "jabber:client");
  msg->addAttribute("type", "chat");
  msg->addAttribute("to", "u@d");
  msg->addAttribute("type", "groupchat");  // replaces in place
  auto req = XMLElement::elementWithName("request", "urn:xmpp:receipts");
  msg->addChild(req);
  // With an empty namespace the element declares none of its own. Once attached it takes the
  // parent's, so body reports jabber:client and is written without an xmlns.
  auto body = XMLElement::elementWithName("body", "", "{\"a\":\"<&>\"}");
  msg->addChild(body);
  // The replaced type keeps its place before to. In text only <, & and > are escaped here; the
  // quotes stay as they are.
  EXPECT_EQ(msg->XMLString(),
            "<message xmlns=\"jabber:client\" type=\"groupchat\" to=\"u@d\">"
            "<request xmlns=\"urn:xmpp:receipts\"/><body>{\"a\":\"&lt;&amp;&gt;\"}</body></message>");
  EXPECT_EQ(body->xmlns(), "jabber:client");
  EXPECT_EQ(req->xmlns(), "urn:xmpp:receipts");
  EXPECT_EQ(pythonTags(msg->XMLString()),
            "{jabber:client}message\n{urn:xmpp:receipts}request\n{jabber:client}body\n");
}

TEST(XMLElement, ParseReadsNamesAttributesTextAndPrefixes) {
  auto e = XMLElement::parse(
      "<stream:features xmlns:stream='http://etherx.jabber.org/streams' xmlns='jabber:client'>"
      "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
      "<mechanism>X&amp;Y</mechanism></mechanisms><x a=\"1&quot;\">t<![CDATA[<c>]]></x></stream:features>");
  ASSERT_TRUE(e);
  // The name keeps its prefix, while the namespace comes from the declaration of that prefix and
  // not from the default jabber:client.
  EXPECT_EQ(e->name(), "stream:features");
  EXPECT_EQ(e->xmlns(), "http://etherx.jabber.org/streams");
  auto mechs = e->elementForName("mechanisms", "urn:ietf:params:xml:ns:xmpp-sasl");
  ASSERT_TRUE(mechs);
  auto list = mechs->elementsForName("mechanism");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->stringValue(), "X&Y");
  // The inner element has no xmlns, so the nearest declaring ancestor counts: mechanisms, not the
  // root.
  EXPECT_EQ(list[1]->xmlns(), "urn:ietf:params:xml:ns:xmpp-sasl");
  auto x = e->elementForName("x");
  EXPECT_EQ(x->xmlns(), "jabber:client");
  EXPECT_EQ(x->attributeStringValue("a"), "1\"");
  // Plain text and the CDATA section join into one string; the <c> inside is text and makes no
  // child.
  EXPECT_EQ(x->stringValue(), "t<c>");
  EXPECT_FALSE(x->attributeStringValue("b"));
  EXPECT_FALSE(e->elementForName("mechanisms", "other"));
  // What we write reads back the same.
  auto again = XMLElement::parse(e->XMLString());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->XMLString(), e->XMLString());
  // The first 52 characters cover the whole root line (43 with its line break) and the start of
  // the second tag.
  EXPECT_EQ(pythonTags(e->XMLString()).substr(0, 52), "{http://etherx.jabber.org/streams}features\n{urn:ietf");
}

TEST(XMLElement, ParseRejectsBadDocuments) {
  // Each text breaks one rule: no root, an unclosed tag, a wrong end tag, a repeated attribute, an
  // undeclared prefix, a DTD with an entity, an undefined entity, a processing instruction, a
  // second root.
  const char* bad[] = {
      "",
      "<a>",
      "<a></b>",
      "<a x='1' x='2'/>",
      "<p:a/>",
      "<!DOCTYPE a [<!ENTITY e 'boom'>]><a>&e;</a>",
      "<a>&undefined;</a>",
      "<?pi x?><a/>",
      "<a/><b/>",
  };
  for (const char* xml : bad) {
    std::string err;
    EXPECT_FALSE(XMLElement::parse(xml, &err)) << xml;
    EXPECT_FALSE(err.empty()) << xml;
  }
}

TEST(XMLElement, TreeEditsKeepOneParent) {
  auto a = XMLElement::elementWithName("a");
  auto b = XMLElement::elementWithName("b");
  auto c = XMLElement::elementWithName("c");
  a->addChild(c);
  b->addChild(c);  // moves
  EXPECT_TRUE(a->children().empty());
  EXPECT_EQ(c->parent(), b);
  // c already sits under b, so the call must leave the tree as it was; otherwise the serialising
  // below would never end.
  c->addChild(b);  // would make a cycle: refused
  EXPECT_TRUE(c->children().empty());
  // Setting the text replaces the children too: c drops out of the output and loses its parent.
  // The escape ends at 01 because y is no hex digit.
  b->setStringValue("x\x01y");
  EXPECT_EQ(b->XMLString(), "<b>xy</b>");  // control characters never reach the wire
  EXPECT_FALSE(c->parent());
}

TEST(XMLStreamParser, ReportsStreamStanzasFedInPieces) {
  std::vector<std::string> events;
  XMLStreamParser::Delegate d;
  d.onStreamStart = [&](const XMLElementRef& r) { events.push_back("start " + r->name() + " " + r->xmlns()); };
  d.onElement = [&](const XMLElementRef& e) { events.push_back(e->XMLString()); };
  d.onStreamEnd = [&] { events.push_back("end"); };
  d.onError = [&](const std::string& err) { events.push_back("error " + err); };
  XMLStreamParser p(d);
  std::string stream =
      "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
      "to='d' version='1.0'> <message id='1'><body>h\xC3\xA9llo</body></message>\n"
      "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></stream:features></stream:stream>";
  // One byte at a time splits every tag, and also the two bytes of the é, between calls, so the
  // parser has to carry unfinished input over.
  for (char ch : stream) ASSERT_TRUE(p.parseData(std::string_view(&ch, 1)));
  // Start, message, features and end: the space and the line break between stanzas make no event.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], "start stream:stream http://etherx.jabber.org/streams");
  // A stanza must stand alone outside its stream, so it is written with the root's declarations,
  // even the stream prefix that it doesn't use.
  EXPECT_EQ(events[1], "<message xmlns=\"jabber:client\" xmlns:stream=\"http://etherx.jabber.org/streams\" id=\"1\">"
                       "<body>h\xC3\xA9llo</body></message>");
  EXPECT_EQ(events[3], "end");
  // Parsing succeeds only if the text declares the stream prefix itself.
  auto features = XMLElement::parse(events[2]);
  ASSERT_TRUE(features);
  EXPECT_EQ(features->xmlns(), "http://etherx.jabber.org/streams");
}

TEST(XMLStreamParser, LimitsAndErrorsStopTheStream) {
  int errors = 0, stanzas = 0;
  XMLStreamParser::Delegate d;
  d.onElement = [&](const XMLElementRef&) { ++stanzas; };
  d.onError = [&](const std::string&) { ++errors; };
  // The first limit is the depth. The input has 21 open levels against 8, but only 63 bytes, far
  // below the second limit.
  XMLStreamParser deep(d, XMLStreamParser::Limits{8, 1 << 20});
  std::string nest = "<s>";
  for (int i = 0; i < 20; ++i) nest += "<a>";
  EXPECT_FALSE(deep.parseData(nest));
  EXPECT_TRUE(deep.failed());
  // A failed parser refuses whatever follows and doesn't report again, so the count stays at one.
  EXPECT_FALSE(deep.parseData("</a>"));
  EXPECT_EQ(errors, 1);

  XMLStreamParser big(d, XMLStreamParser::Limits{8, 1000});
  EXPECT_TRUE(big.parseData("<s><m>"));
  // The text alone passes the 1000 byte limit while <m> is still open, so the parser stops before
  // any stanza is delivered.
  EXPECT_FALSE(big.parseData(std::string(5000, 'x')));
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(stanzas, 0);
}
