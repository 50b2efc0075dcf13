#pragma once
// Plain records the request service fills for the contact, profile and service-account
// screens: a service account's menu item (with its sub-menus), the newest app version, a
// friend's profile card and an impression label. Each is filled by keyed assignment from a
// reply row; keys that name no field are ignored. The screens extend them.
//
//   auto item = JQIMMenuBarItem::withDictionary(row);   // "sub_menus" become subMenus
// Plain fields, not locked: filled where the reply is read, then handed to the screens on
// the main queue and read there.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "foundation/Value.h"

class JQIMPersonaImperssItem : public ns::Object {
 public:
  std::string className() const override { return "JQIMPersonaImperssItem"; }
  JQIMPersonaImperssItem() = default;
  // initPersonaImperssName:number:state:
  JQIMPersonaImperssItem(std::string name, int64_t num, bool state)
      : personaImperss(std::move(name)), number(num), isSelected(state) {}
  static std::shared_ptr<JQIMPersonaImperssItem> personaImperssItemName(std::string name, int64_t num, bool state) {
    return std::make_shared<JQIMPersonaImperssItem>(std::move(name), num, state);
  }
  // "labeltitle", "labelid", "labelnum"; not selected.
  static std::shared_ptr<JQIMPersonaImperssItem> personalImpressItemWithDic(const ns::Dictionary& d);
  // "<word>-<0|1>-<number>".
  std::string description() const;
  std::string personaImperss;
  int64_t labelid = 0;
  int64_t number = 0;
  bool isSelected = false;
};

class JQIMMenuBarItem : public ns::Object {
 public:
  std::string className() const override { return "JQIMMenuBarItem"; }
  static std::shared_ptr<JQIMMenuBarItem> withDictionary(const ns::Dictionary& d);
  std::string key, menu_id, menu_name, type;
  std::vector<std::shared_ptr<JQIMMenuBarItem>> subMenus;
};

class JQIMVersionModel : public ns::Object {
 public:
  std::string className() const override { return "JQIMVersionModel"; }
  void setValuesForKeysWithDictionary(const ns::Dictionary& d);
  std::string version, url, content;
  int64_t number = 0;
  int64_t forced = 0;
};

// A friend's profile card: the user fields and the card's own, filled by key from a reply row
// (setValue / setValuesForKeysWithDictionary). "labels" (JSON text or a list of label
// dictionaries) appends to the labels held; "uniquetype" and "likenum" take the integer of
// text or number; a key naming no field is dropped and reads as null. Main thread.
//
//   auto card = JQIMFriend::withUser(*user);      // the seven user fields
//   card->setValuesForKeysWithDictionary(row);    // the row's "remark" wins
class JQIMFriend : public JQIMUser {
 public:
  std::string className() const override { return "JQIMFriend"; }
  // userDescription, thumbPhotoUrl, originalPhotoUrl, userID, nickName, userType, remark.
  static std::shared_ptr<JQIMFriend> withUser(const JQIMUser& user);
  // The card shown before the server answers: the user's fields, and as name the nickname
  // on the login user's own profile, else the user name.
  static std::shared_ptr<JQIMFriend> temporaryWithUser(const JQIMUser& user, bool isSelf);

  void setValue(const std::string& key, const ns::Value& value);
  void setValuesForKeysWithDictionary(const ns::Dictionary& d);
  // Null for a key that names no field.
  ns::Value valueForKey(const std::string& key) const;

  int64_t uniquetype = 0;
  std::string name, sex;
  int64_t likenum = 0;
  std::vector<std::shared_ptr<JQIMPersonaImperssItem>> labels;
  std::string rcertificatenumber, personnelrole, staffno, regionrange, rauthorInformation, deptname, adviserdept,
      certificatenumber, education, professionalpost, telephone, workinglife, signingtime, dateofaccount, customerdept,
      customerlevel, customerrisktype, customerstatus, customertype;
};
