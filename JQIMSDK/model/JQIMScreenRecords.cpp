#include "JQIMScreenRecords.h"

#include "JQIMDataHelper.h"

namespace {

std::string screenRecText(const ns::Value& v) { return v.isText() ? v.text() : (v.isNull() ? std::string() : v.description()); }

int64_t screenRecInt(const ns::Value& v) {
  if (v.isText()) {
    try {
      return std::stoll(v.text());
    } catch (...) {
      return 0;
    }
  }
  return v.isNull() ? 0 : int64_t(v.doubleValue());
}

// A list given as a list or as JSON text.
ns::Array screenRecList(const ns::Value& v) {
  auto parsed = JQIMDataHelper::stringToJson(v);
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
  for (const auto& v : screenRecList(d.get("sub_menus")))
    if (const ns::Dictionary* child = v.ifDictionary()) item->subMenus.push_back(withDictionary(*child));
  return item;
}

void JQIMVersionModel::setValuesForKeysWithDictionary(const ns::Dictionary& d) {
  if (d.find("version")) version = screenRecText(d.get("version"));
  if (d.find("url")) url = screenRecText(d.get("url"));
  if (d.find("content")) content = screenRecText(d.get("content"));
  if (d.find("number")) number = screenRecInt(d.get("number"));
  if (d.find("forced")) forced = screenRecInt(d.get("forced"));
}

void JQIMFriend::setValuesForKeysWithDictionary(const ns::Dictionary& d) {
  for (const auto& [key, value] : d) {
    if (key == "labels") {
      labels.clear();
      for (const auto& v : screenRecList(value))
        if (const ns::Dictionary* l = v.ifDictionary()) labels.push_back(JQIMPersonaImperssItem::personalImpressItemWithDic(*l));
    } else if (key == "uniquetype") {
      uniquetype = screenRecInt(value);
    } else if (key == "userID" || key == "username") {
      setUserID(screenRecText(value));
    } else if (key == "nickName" || key == "nickname") {
      setNickName(screenRecText(value));
    } else if (key == "remark") {
      setRemark(screenRecText(value));
    } else if (key == "userDescription" || key == "description") {
      setUserDescription(screenRecText(value));
    } else if (key == "thumbPhotoUrl" || key == "thumbpic") {
      setThumbPhotoUrl(screenRecText(value));
    } else if (key == "originalPhotoUrl" || key == "originalpic") {
      setOriginalPhotoUrl(screenRecText(value));
    } else if (!value.isNull()) {
      details.set(key, value);
    }
  }
}
