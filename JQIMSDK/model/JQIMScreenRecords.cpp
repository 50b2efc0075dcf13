/*
 * Turns reply dictionaries into the contact, profile and service-account records and reads a
 * friend card back by key. Two helpers in the first anonymous namespace coerce a value to text or
 * integer, and a third yields a list, so the records accept loosely typed rows without failing.
 * JQIMFriend finds its own text members through a table of member pointers that both setValue and
 * valueForKey use, while the user fields go through the setters and getters of JQIMUser. A card
 * usually starts as a copy of a user and is then overlaid with a row, so the order of those two
 * steps decides which value stays.
 */
#include "JQIMScreenRecords.h"

#include "JQIMDataHelper.h"

namespace {

// Null becomes empty text; a value that is neither text nor null, such as a number, falls back to
// its description.
std::string screenRecText(const ns::Value& v) { return v.isText() ? v.text() : (v.isNull() ? std::string() : v.description()); }

// Replies carry integers as text or as numbers. Text "2" and the number 2.0 both give 2, text with
// no number in it gives 0, and a fraction is cut toward zero by the cast, so 2.9 gives 2.
int64_t screenRecInt(const ns::Value& v) {
  if (v.isText()) return ns::textIntegerValue(v.text());
  return v.isNull() ? 0 : int64_t(v.doubleValue());
}

// A list given as a list or as JSON text.
ns::Array screenRecList(const ns::Value& v) {
  auto parsed = JQIMDataHelper::stringToJson(v);
  // Text that does not parse, or parses to something other than an array, gives an empty list, so
  // callers loop without a check.
  return parsed && parsed->isArray() ? parsed->array() : ns::Array{};
}

}  // namespace

std::shared_ptr<JQIMPersonaImperssItem> JQIMPersonaImperssItem::personalImpressItemWithDic(const ns::Dictionary& d) {
  auto item = std::make_shared<JQIMPersonaImperssItem>();
  item->personaImperss = screenRecText(d.get("labeltitle"));
  item->labelid = screenRecInt(d.get("labelid"));
  item->number = screenRecInt(d.get("labelnum"));
  return item;
}

std::shared_ptr<JQIMMenuBarItem> JQIMMenuBarItem::withDictionary(const ns::Dictionary& d) {
  auto item = std::make_shared<JQIMMenuBarItem>();
  item->key = screenRecText(d.get("key"));
  item->menu_id = screenRecText(d.get("menu_id"));
  item->menu_name = screenRecText(d.get("menu_name"));
  item->type = screenRecText(d.get("type"));
  // Each dictionary in "sub_menus" is built by the same function, so nested menus are followed to
  // whatever depth the row has. Entries that are not dictionaries are skipped and the order of the
  // rest is kept.
  for (const auto& v : screenRecList(d.get("sub_menus")))
    if (const ns::Dictionary* child = v.ifDictionary()) item->subMenus.push_back(withDictionary(*child));
  return item;
}

// A key missing from the row keeps the value already held, while a key present with null resets it
// to empty text or 0. Filling twice therefore merges the rows.
void JQIMVersionModel::setValuesForKeysWithDictionary(const ns::Dictionary& d) {
  if (d.find("version")) version = screenRecText(d.get("version"));
  if (d.find("url")) url = screenRecText(d.get("url"));
  if (d.find("content")) content = screenRecText(d.get("content"));
  if (d.find("number")) number = screenRecInt(d.get("number"));
  if (d.find("forced")) forced = screenRecInt(d.get("forced"));
}

namespace {

// The card's text fields by key.
using FriendText = std::string JQIMFriend::*;
// One table serves both writing and reading, so a text field added here works in both directions
// at once. A member left out of it is dropped by setValue and reads as null.
const std::vector<std::pair<const char*, FriendText>>& friendTextFields() {
  static const std::vector<std::pair<const char*, FriendText>> fields = {
      {"name", &JQIMFriend::name},
      {"sex", &JQIMFriend::sex},
      {"rcertificatenumber", &JQIMFriend::rcertificatenumber},
      {"personnelrole", &JQIMFriend::personnelrole},
      {"staffno", &JQIMFriend::staffno},
      {"regionrange", &JQIMFriend::regionrange},
      {"rauthorInformation", &JQIMFriend::rauthorInformation},
      {"deptname", &JQIMFriend::deptname},
      {"adviserdept", &JQIMFriend::adviserdept},
      {"certificatenumber", &JQIMFriend::certificatenumber},
      {"education", &JQIMFriend::education},
      {"professionalpost", &JQIMFriend::professionalpost},
      {"telephone", &JQIMFriend::telephone},
      {"workinglife", &JQIMFriend::workinglife},
      {"signingtime", &JQIMFriend::signingtime},
      {"dateofaccount", &JQIMFriend::dateofaccount},
      {"customerdept", &JQIMFriend::customerdept},
      {"customerlevel", &JQIMFriend::customerlevel},
      {"customerrisktype", &JQIMFriend::customerrisktype},
      {"customerstatus", &JQIMFriend::customerstatus},
      {"customertype", &JQIMFriend::customertype},
  };
  return fields;
}

FriendText friendTextField(const std::string& key) {
  for (const auto& [k, field] : friendTextFields())
    if (key == k) return field;
  // A null member pointer tests false, which lets the callers use the lookup directly as an if
  // condition.
  return nullptr;
}

}  // namespace

std::string JQIMPersonaImperssItem::description() const {
  return personaImperss + "-" + (isSelected ? "1" : "0") + "-" + std::to_string(number);
}

std::shared_ptr<JQIMFriend> JQIMFriend::withUser(const JQIMUser& user) {
  auto card = std::make_shared<JQIMFriend>();
  card->setUserDescription(user.userDescription());
  card->setThumbPhotoUrl(user.thumbPhotoUrl());
  card->setOriginalPhotoUrl(user.originalPhotoUrl());
  card->setUserID(user.userID());
  card->setNickName(user.nickName());
  card->setUserType(user.userType());
  card->setRemark(user.remark());
  return card;
}

std::shared_ptr<JQIMFriend> JQIMFriend::temporaryWithUser(const JQIMUser& user, bool isSelf) {
  auto card = withUser(user);
  // withUser does not copy the user name, so for another person's card the name is taken from the
  // user here.
  card->name = isSelf ? user.nickName() : user.userName();
  return card;
}

void JQIMFriend::setValue(const std::string& key, const ns::Value& value) {
  if (key == "labels") {
    // Labels are appended, not replaced: applying a row with two labels twice leaves four on the
    // card.
    for (const auto& v : screenRecList(value))
      if (const ns::Dictionary* l = v.ifDictionary()) labels.push_back(JQIMPersonaImperssItem::personalImpressItemWithDic(*l));
  } else if (key == "uniquetype") {
    uniquetype = screenRecInt(value);
  } else if (key == "likenum") {
    likenum = screenRecInt(value);
  } else if (FriendText field = friendTextField(key)) {
    this->*field = screenRecText(value);
  } else if (key == "userID" || key == "username") {
    // Two spellings lead to the same field. If a row holds both, the one visited last by
    // setValuesForKeysWithDictionary stays.
    setUserID(screenRecText(value));
  } else if (key == "userName") {
    setUserName(screenRecText(value));
  } else if (key == "nickName" || key == "nickname") {
    setNickName(screenRecText(value));
  } else if (key == "remark") {
    setRemark(screenRecText(value));
  } else if (key == "userType") {
    setUserType(screenRecInt(value));
  } else if (key == "userDescription" || key == "description") {
    setUserDescription(screenRecText(value));
  } else if (key == "thumbPhotoUrl" || key == "thumbpic") {
    setThumbPhotoUrl(screenRecText(value));
  } else if (key == "originalPhotoUrl" || key == "originalpic") {
    setOriginalPhotoUrl(screenRecText(value));
  }
  // Any other key names no field: dropped.
}

void JQIMFriend::setValuesForKeysWithDictionary(const ns::Dictionary& d) {
  for (const auto& [key, value] : d) setValue(key, value);
}

ns::Value JQIMFriend::valueForKey(const std::string& key) const {
  if (key == "labels") {
    ns::Array out;
    for (const auto& l : labels) out.push_back(ns::Value(ns::ObjectRef(l)));
    return ns::Value(std::move(out));
  }
  if (key == "uniquetype") return ns::Value(uniquetype);
  if (key == "likenum") return ns::Value(likenum);
  if (FriendText field = friendTextField(key)) return ns::Value(this->*field);
  // Only the first spelling of each user field is readable: "username", "nickname", "thumbpic" and
  // the other alternates accepted by setValue give null here.
  if (key == "userID") return ns::Value(userID());
  if (key == "userName") return ns::Value(userName());
  if (key == "nickName") return ns::Value(nickName());
  if (key == "remark") return ns::Value(remark());
  if (key == "userType") return ns::Value(userType());
  if (key == "userDescription") return ns::Value(userDescription());
  if (key == "thumbPhotoUrl") return ns::Value(thumbPhotoUrl());
  // This address is optional in the user record, so one that was never set reads as null rather
  // than as empty text.
  if (key == "originalPhotoUrl") return originalPhotoUrl() ? ns::Value(*originalPhotoUrl()) : ns::Value();
  return ns::Value();
}
