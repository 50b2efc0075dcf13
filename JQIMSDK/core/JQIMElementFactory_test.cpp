/*
 * Checks the built elements against fixed settings, domain "d" and login name "me", so the user's
 * own address is always "me@d". Form and admin queries are compared as whole texts, which also
 * fixes the order of attributes and children. Queries with a JSON body are checked by opening tag
 * or id, and two of the bodies are parsed and read by key. Nothing is sent, so no server is
 * needed.
 */
#include "JQIMElementFactory.h"

#include <gtest/gtest.h>

#include "JQIMRecords.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"
#include "foundation/Json.h"

namespace {

class JQIMElementFactoryTest : public ::testing::Test {
 protected:
  // Both settings are shared by the whole process, and the builders read them on each call, so
  // they must be in place before a case builds its first element.
  void SetUp() override {
    JQIMSDKConfig::shareInstance()->setXmppDomain("d");
    JQIMSDKHelper::setLoginUserName("me");
  }
  // JSON bodies have no fixed key order: compare them as values.
  static ns::Value json(const xmpp::XMLElementRef& e) {
    // The element must have a query with a body in it, since neither step checks for null. The
    // result holds the unparsed JSON text; the cases hand it to parseJson.
    auto body = e->elementForName("query")->elementForName("body");
    return ns::Value(body->stringValue());
  }
};

TEST_F(JQIMElementFactoryTest, QueriesMatchTheServersForm) {
  // Pairs a built element with the exact text it must serialize to.
  struct Case {
    xmpp::XMLElementRef element;
    const char* golden;
  };
  // Sets only the user id; the members field of the room form is then filled from the user's
  // jid().
  auto member = [](const std::string& id) {
    auto u = std::make_shared<JQIMUser>();
    u->setUserID(id);
    return u;
  };
  // The elements are built while this list is initialized, after SetUp has run. In the search
  // case, "li" appears only in the "search" field, while "search.d" and "me@d" come from the
  // settings. A query without children is expected in the short form, ending in "/>".
  const std::vector<Case> cases = {
      {JQIMElementFactory::getSearchUserElement("li"),
       "<iq type=\"set\" id=\"JQIMSearchByUserNameIQ\" to=\"search.d\" from=\"me@d\"><query xmlns=\"jabber:iq:search\">"
       "<x xmlns=\"jabber:x:data\" type=\"submit\"><field type=\"hidden\" var=\"FORM_TYPE\"><value>jabber:iq:search</value>"
       "</field><field var=\"Username\"><value>1</value></field><field var=\"search\"><value>li</value></field></x>"
       "</query></iq>"},
      {JQIMElementFactory::getRoomConfigElement(ns::Dictionary{{"roomName", ns::Value("N")},
                                                                {"roomDes", ns::Value("D")},
                                                                {"isPublic", ns::Value("1")}}),
       "<x xmlns=\"jabber:x:data\"><field var=\"muc#roomconfig_persistentroom\" type=\"boolean\"><value>1</value></field>"
       "<field var=\"muc#roomconfig_roomowners\" type=\"jid-multi\"><value>me@d</value></field>"
       "<field var=\"muc#roomconfig_roomname\" type=\"text-single\"><value>N</value></field>"
       "<field var=\"muc#roomconfig_roomdesc\" type=\"text-single\"><value>D</value></field>"
       "<field var=\"muc#roomconfig_publicroom\" type=\"boolean\"><value>1</value></field></x>"},
      {JQIMElementFactory::getGroupNameSetElement("New"),
       "<x xmlns=\"jabber:x:data\" type=\"submit\"><field var=\"FORM_TYPE\"><value>http://jabber.org/protocol/muc#roomconfig"
       "</value></field><field var=\"muc#roomconfig_roomname\"><value>New</value></field></x>"},
      {JQIMElementFactory::getGroupDesSetElement("Des"),
       "<x xmlns=\"jabber:x:data\" type=\"submit\"><field var=\"FORM_TYPE\"><value>http://jabber.org/protocol/muc#roomconfig"
       "</value></field><field var=\"muc#roomconfig_roomdesc\"><value>Des</value></field></x>"},
      {JQIMElementFactory::getSearchRoomElement(),
       "<iq type=\"get\" to=\"conference.d\" id=\"JQIMGetGroupListIQ\" from=\"me@d\">"
       "<query xmlns=\"http://jabber.org/protocol/disco#items\"/></iq>"},
      {JQIMElementFactory::getVideoVoiceChatElement("jabber:iq:expand:media:audio", "bob"),
       "<iq type=\"get\" id=\"JQIMVideoVoiceChatIQ\" from=\"me@d\" to=\"bob@d\">"
       "<query xmlns=\"jabber:iq:expand:media:audio\"><body/></query></iq>"},
      {JQIMElementFactory::getLeaveGroupElement("r1@conference.d"),
       "<iq type=\"set\" id=\"JQIMLeaveGroupIQ\" to=\"r1@conference.d\"><query xmlns=\"http://jabber.org/protocol/muc#admin\">"
       "<item affiliation=\"none\" jid=\"me@d\"/></query></iq>"},
      {JQIMElementFactory::getBanUsersElement({"a", "b", "c"}, "r1@conference.d"),
       "<iq type=\"set\" id=\"JQIMBanUsersIQ\" to=\"r1@conference.d\"><query xmlns=\"http://jabber.org/protocol/muc#admin\">"
       "<item role=\"none\" nick=\"a\" jid=\"a@d\"/><item role=\"none\" nick=\"b\" jid=\"b@d\"/>"
       "<item role=\"none\" nick=\"c\" jid=\"c@d\"/></query></iq>"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run shows every case that differs.
  for (const auto& c : cases) EXPECT_EQ(c.element->XMLString(), c.golden);

  // The other room settings are left out here, so only the members field is looked at and not the
  // whole text.
  auto withMembers = JQIMElementFactory::getRoomConfigElement(
      ns::Dictionary{{"members", ns::Value(ns::Array{ns::Value(ns::ObjectRef(member("a"))), ns::Value(ns::ObjectRef(member("b")))})}});
  // Relies on the members field being added before all others; moving it in the builder breaks
  // this check.
  auto first = withMembers->children().front();
  EXPECT_EQ(first->attributeStringValue("var"), "muc#roomconfig_roommembers");
  EXPECT_EQ(first->attributeStringValue("type"), "jid-multi");
  // Two users must give two value children of one field, not two fields.
  EXPECT_EQ(first->elementsForName("value").size(), 2u);
}

TEST_F(JQIMElementFactoryTest, JsonBodies) {
  // The time is given as a number and the gag flag as text; the checks below show that both come
  // through the JSON readable as such.
  auto gag = JQIMElementFactory::getRoomGagSetElement(
      ns::Dictionary{{"time", ns::Value(int64_t(60))}, {"gag", ns::Value("1")}, {"roomId", ns::Value("r1")}});
  // The opening tag covers the iq's attributes alone, so the check does not depend on the order of
  // keys in the body.
  EXPECT_EQ(gag->openingTag(), "<iq type=\"set\" id=\"JQIMSetGagIQ\" from=\"me@d\" to=\"d\">");
  EXPECT_EQ(gag->elementForName("query")->xmlns(), "jabber:iq:expand:muc:gag");
  auto parsed = ns::parseJson(json(gag).text()).value;
  // ASSERT ends the case here when the body is not valid JSON, because the next lines dereference
  // the parsed value.
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->dictionary().get("gag"), ns::Value("1"));
  EXPECT_EQ(parsed->dictionary().get("time").integerValue(), 60);

  auto u = std::make_shared<JQIMUser>();
  u->setUserID("u7");
  // One user must still give a JSON array, ["u7"], and the id must come without "@d".
  auto add = JQIMElementFactory::getAddGroupMemeberElement({u}, "r1");
  EXPECT_EQ(add->openingTag(), "<iq type=\"set\" id=\"JQIMAddGroupMemeberIQ\" from=\"me@d\" to=\"d\">");
  auto body = ns::parseJson(json(add).text()).value;
  ASSERT_TRUE(body);
  EXPECT_EQ(body->dictionary().get("users"), ns::Value(ns::Array{ns::Value("u7")}));
  EXPECT_EQ(body->dictionary().get("roomId"), ns::Value("r1"));

  auto heads = JQIMElementFactory::getUsersHeadImageElement(ns::Value("a,b"));
  // Also shows that this query carries no "to" address.
  EXPECT_EQ(heads->openingTag(), "<iq type=\"get\" id=\"JQIMSearchUsersHeadImageIQ\" from=\"me@d\">");
  // A named variable is needed because the builder takes the dictionary by non-const reference and
  // changes it.
  ns::Dictionary fields{{"portrait", ns::Value("p")}};
  auto set = JQIMElementFactory::getUsersHeadImageSetElement(fields);
  // The builder's side effect on the caller's dictionary is part of what is expected.
  EXPECT_TRUE(fields.contains("ext"));
  EXPECT_EQ(set->attributeStringValue("id"), "JQIMSetUsersHeadImageIQ");
}

}  // namespace
