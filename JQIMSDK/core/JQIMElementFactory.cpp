/*
 * Builds each query as a tree of XML elements: an iq or a data form outside, and inside it form
 * fields, admin items or a body of JSON text. The file-local helpers make the repeated parts, and
 * the builders add addresses read from the configuration and the stored login name at the moment
 * of the call. The iq ids are fixed strings, so two queries of one kind carry the same id.
 * Attributes and children appear in the text in the order they are added, and the tests compare
 * several results as exact text, so reordering the calls changes the result.
 */
#include "JQIMElementFactory.h"

#include "JQIMDataHelper.h"
#include "JQIMRecords.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKHelper.h"

using xmpp::XMLElement;
using xmpp::XMLElementRef;

namespace {

constexpr const char* kData = "jabber:x:data";

XMLElementRef iq(const char* type, const char* id) {
  auto e = XMLElement::elementWithName("iq");
  e->addAttribute("type", type);
  e->addAttribute("id", id);
  return e;
}

// Gives one value child per entry, in list order; an empty list gives a field without values. No
// type attribute is set, so builders that need one make the field by hand.
XMLElementRef field(const std::string& var, const std::vector<std::string>& values) {
  auto f = XMLElement::elementWithName("field");
  f->addAttribute("var", var);
  for (const auto& v : values) f->addChild(XMLElement::elementWithName("value", "", v));
  return f;
}

XMLElementRef query(const char* ns) { return XMLElement::elementWithName("query", ns); }

// When the JSON cannot be written, the body element is still there, with empty text.
XMLElementRef body(const ns::Value& json) {
  return XMLElement::elementWithName("body", "", JQIMDataHelper::jsonToString(json).value_or(""));
}

// Wraps a single room setting in a form to submit. FORM_TYPE tells the receiver which vocabulary
// the other field's name belongs to. The result is the bare form: the caller has to put it into an
// iq addressed to the room.
XMLElementRef submitForm(const std::string& var, const std::string& value) {
  auto x = XMLElement::elementWithName("x", kData);
  x->addAttribute("type", "submit");
  x->addChild(field("FORM_TYPE", {"http://jabber.org/protocol/muc#roomconfig"}));
  x->addChild(field(var, {value}));
  return x;
}

}  // namespace

// An unset domain counts as empty text, so userAddress("alice") then gives "alice@".
std::string JQIMElementFactory::domain() { return JQIMSDKConfig::shareInstance()->xmppDomain().value_or(""); }
std::string JQIMElementFactory::userAddress(const std::string& userId) { return userId + "@" + domain(); }
std::string JQIMElementFactory::loginUserAddress() {
  return userAddress(JQIMSDKHelper::getLoginUserName().value_or(""));
}

// The query goes to the "search." host of the domain, for example "search.d". The FORM_TYPE field
// is made by hand because it needs type "hidden", which the field helper does not set.
XMLElementRef JQIMElementFactory::getSearchUserElement(const std::string& keyword) {
  auto e = iq("set", "JQIMSearchByUserNameIQ");
  e->addAttribute("to", "search." + domain());
  e->addAttribute("from", loginUserAddress());
  auto q = query("jabber:iq:search");
  auto x = XMLElement::elementWithName("x", kData);
  x->addAttribute("type", "submit");
  auto formType = XMLElement::elementWithName("field");
  formType->addAttribute("type", "hidden");
  formType->addAttribute("var", "FORM_TYPE");
  formType->addChild(XMLElement::elementWithName("value", "", "jabber:iq:search"));
  x->addChild(formType);
  // This field is the same for every search; the keyword travels only in the "search" field below.
  x->addChild(field("Username", {"1"}));
  x->addChild(field("search", {keyword}));
  q->addChild(x);
  e->addChild(q);
  return e;
}

// Gives the bare form without an iq around it. The members field comes first and is left out when
// "members" is missing, is not an array or is empty.
XMLElementRef JQIMElementFactory::getRoomConfigElement(const ns::Dictionary& settings) {
  auto x = XMLElement::elementWithName("x", kData);
  if (const ns::Value* members = settings.find("members"); members && members->isArray() && members->count() > 0) {
    std::vector<std::string> jids;
    // Entries that are not JQIMUser objects are skipped. Members are listed by jid, not by user
    // id.
    for (const auto& m : members->array())
      if (auto u = m.objectAs<JQIMUser>()) jids.push_back(u->jid());
    auto f = XMLElement::elementWithName("field");
    f->addAttribute("var", "muc#roomconfig_roommembers");
    f->addAttribute("type", "jid-multi");
    for (const auto& j : jids) f->addChild(XMLElement::elementWithName("value", "", j));
    x->addChild(f);
  }
  auto add = [&](const char* var, const char* type, const std::string& value) {
    auto f = XMLElement::elementWithName("field");
    f->addAttribute("var", var);
    f->addAttribute("type", type);
    f->addChild(XMLElement::elementWithName("value", "", value));
    x->addChild(f);
  };
  // Whatever the settings say, the room is persistent and the logged-in user is its owner.
  add("muc#roomconfig_persistentroom", "boolean", "1");
  add("muc#roomconfig_roomowners", "jid-multi", loginUserAddress());
  add("muc#roomconfig_roomname", "text-single", settings.get("roomName").stringValue());
  add("muc#roomconfig_roomdesc", "text-single", settings.get("roomDes").stringValue());
  add("muc#roomconfig_publicroom", "boolean", settings.get("isPublic").stringValue());
  return x;
}

// The form holds only the new name next to FORM_TYPE; no other room setting is mentioned in it.
XMLElementRef JQIMElementFactory::getGroupNameSetElement(const std::string& name) {
  return submitForm("muc#roomconfig_roomname", name);
}
XMLElementRef JQIMElementFactory::getGroupDesSetElement(const std::string& description) {
  return submitForm("muc#roomconfig_roomdesc", description);
}

// Made without the iq helper because "to" stands before "id" here, and the expected text in the
// tests has that order.
XMLElementRef JQIMElementFactory::getSearchRoomElement() {
  auto e = XMLElement::elementWithName("iq");
  e->addAttribute("type", "get");
  e->addAttribute("to", "conference." + domain());
  e->addAttribute("id", "JQIMGetGroupListIQ");
  e->addAttribute("from", loginUserAddress());
  e->addChild(query("http://jabber.org/protocol/disco#items"));
  return e;
}

// Sets no "to" address. The names go into the JSON unchanged: "a,b" gives a username of "a,b"
// beside an empty "ext" object.
XMLElementRef JQIMElementFactory::getUsersHeadImageElement(const ns::Value& userNames) {
  auto e = iq("get", "JQIMSearchUsersHeadImageIQ");
  e->addAttribute("from", loginUserAddress());
  auto q = query("jabber:iq:expand:portrait");
  q->addChild(body(ns::Value(ns::Dictionary{{"username", userNames}, {"ext", ns::Value(ns::Dictionary())}})));
  e->addChild(q);
  return e;
}

XMLElementRef JQIMElementFactory::getUsersHeadImageSetElement(ns::Dictionary& fields) {
  auto e = iq("set", "JQIMSetUsersHeadImageIQ");
  e->addAttribute("from", loginUserAddress());
  // Written into the caller's own dictionary, so the caller sees "ext" after the call, and an
  // "ext" it had set before is replaced.
  fields.set("ext", ns::Value(ns::Dictionary()));
  auto q = query("jabber:iq:expand:portrait");
  q->addChild(body(ns::Value(fields)));
  e->addChild(q);
  return e;
}

// The caller's namespace picks the kind of call, such as "jabber:iq:expand:media:audio". The
// target is a bare user id: "bob" becomes "bob@d" in domain "d", so a full address would get a
// second domain.
XMLElementRef JQIMElementFactory::getVideoVoiceChatElement(const std::string& xmlns, const std::string& to) {
  auto e = iq("get", "JQIMVideoVoiceChatIQ");
  e->addAttribute("from", loginUserAddress());
  e->addAttribute("to", userAddress(to));
  auto q = XMLElement::elementWithName("query", xmlns);
  q->addChild(XMLElement::elementWithName("body"));
  e->addChild(q);
  return e;
}

// The user leaves by setting their own affiliation with the room to "none". The room is given by
// its full address, unlike the user ids elsewhere.
XMLElementRef JQIMElementFactory::getLeaveGroupElement(const std::string& roomJid) {
  auto e = iq("set", "JQIMLeaveGroupIQ");
  e->addAttribute("to", roomJid);
  auto q = query("http://jabber.org/protocol/muc#admin");
  auto item = XMLElement::elementWithName("item");
  item->addAttribute("affiliation", "none");
  item->addAttribute("jid", loginUserAddress());
  q->addChild(item);
  e->addChild(q);
  return e;
}

// Puts one item per user into a single iq; an empty list gives a query without items. In
// multi-user chat, role "none" puts an occupant out of the room, while affiliation is a separate,
// lasting property that is not sent here.
XMLElementRef JQIMElementFactory::getBanUsersElement(const std::vector<std::string>& userIds, const std::string& roomJid) {
  auto e = iq("set", "JQIMBanUsersIQ");
  e->addAttribute("to", roomJid);
  auto q = query("http://jabber.org/protocol/muc#admin");
  for (const auto& id : userIds) {
    auto item = XMLElement::elementWithName("item");
    item->addAttribute("role", "none");
    // A role is changed by room nick: members join under their user name. The address stays
    // for servers that look the occupant up by it.
    item->addAttribute("nick", id);
    item->addAttribute("jid", userAddress(id));
    q->addChild(item);
  }
  e->addChild(q);
  return e;
}

// Addressed to the domain and not to the room, so the dictionary itself has to name the room, for
// example with "roomId". Its entries are sent as they are, without a check.
XMLElementRef JQIMElementFactory::getRoomGagSetElement(const ns::Dictionary& dict) {
  auto e = iq("set", "JQIMSetGagIQ");
  e->addAttribute("from", loginUserAddress());
  e->addAttribute("to", domain());
  auto q = query("jabber:iq:expand:muc:gag");
  q->addChild(body(ns::Value(dict)));
  e->addChild(q);
  return e;
}

// Also goes to the domain, with the room named inside the JSON. Null users are skipped, and the
// others are listed by bare user id: one user "u7" and room "r1" give users ["u7"] and roomId
// "r1".
XMLElementRef JQIMElementFactory::getAddGroupMemeberElement(const std::vector<std::shared_ptr<JQIMUser>>& users,
                                                            const std::string& roomId) {
  auto e = iq("set", "JQIMAddGroupMemeberIQ");
  e->addAttribute("from", loginUserAddress());
  e->addAttribute("to", domain());
  ns::Array ids;
  for (const auto& u : users)
    if (u) ids.push_back(ns::Value(u->userID()));
  auto q = query("jabber:iq:expand:muc:member:add");
  q->addChild(body(ns::Value(ns::Dictionary{{"users", ns::Value(ids)}, {"roomId", ns::Value(roomId)}})));
  e->addChild(q);
  return e;
}
