#pragma once
// Plain records the request service fills for the contact, profile and service-account
// screens: a service account's menu item (with its sub-menus), the newest app version, a
// friend's profile card and an impression label. Each is filled by keyed assignment from a
// reply row; keys that name no field are ignored. The screens extend them.
//
//   auto item = JQIMMenuBarItem::withDictionary(row);   // "sub_menus" become subMenus
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "foundation/Value.h"

class JQIMPersonaImperssItem : public ns::Object {
 public:
  std::string className() const override { return "JQIMPersonaImperssItem"; }
  // "labeltitle", "labelid", "labelnum".
  static std::shared_ptr<JQIMPersonaImperssItem> personalImpressItemWithDic(const ns::Dictionary& d);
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

// A friend's profile card: the user fields, the impression labels ("labels", JSON text),
// "uniquetype" as an integer and every other text field of the card kept by name.
class JQIMFriend : public JQIMUser {
 public:
  std::string className() const override { return "JQIMFriend"; }
  void setValuesForKeysWithDictionary(const ns::Dictionary& d);
  std::vector<std::shared_ptr<JQIMPersonaImperssItem>> labels;
  int64_t uniquetype = 0;
  // The card's other fields (telephone, deptname, likenum, ...).
  ns::Dictionary details;
};
