/*
 * Stores screen marks as text in the associated store, one key per mark, and reads them back.
 * Numbers go in through to_string and come out through textIntValue, so an unset number and a
 * stored 0 look the same to callers. The matcher uses the same getters, which makes a screen
 * without a type count as type 0.
 */
#include "kvxUIViewControllerPrivate.h"

#include "foundation/Text.h"
#include "kvxAssociated.h"

namespace {
constexpr const char* kShowType = "kvx.vc.showType";
constexpr const char* kShowKind = "kvx.vc.showKind";
constexpr const char* kTradeLoginSign = "kvx.vc.tradeLoginSign";
constexpr const char* kTraceName = "kvx.vc.traceName";

int32_t intMark(const ui::ViewController& vc, const char* key) {
  auto v = kvxGetAssociated(&vc, key);
  return v ? ns::textIntValue(*v) : 0;
}
}  // namespace

void setVcShowType(ui::ViewController& vc, const ns::Value& type) {
  kvxSetAssociated(&vc, kShowType, type.isNull() ? std::nullopt : std::optional<std::string>(type.description()));
}
std::optional<std::string> getVcShowType(const ui::ViewController& vc) { return kvxGetAssociated(&vc, kShowType); }

void setVcShowKind(ui::ViewController& vc, int32_t kind) { kvxSetAssociated(&vc, kShowKind, std::to_string(kind)); }
int32_t getVcShowKind(const ui::ViewController& vc) { return intMark(vc, kShowKind); }

void setKvxTradeLoginSign(ui::ViewController& vc, int32_t sign) {
  kvxSetAssociated(&vc, kTradeLoginSign, std::to_string(sign));
}
int32_t getKvxTradeLoginSign(const ui::ViewController& vc) { return intMark(vc, kTradeLoginSign); }

void setKvxVcTraceName(ui::ViewController& vc, const std::optional<std::string>& name) {
  kvxSetAssociated(&vc, kTraceName, name);
}
std::optional<std::string> getKvxVcTraceName(const ui::ViewController& vc) { return kvxGetAssociated(&vc, kTraceName); }

// The order of the tests decides mixed cases: -1 is refused before the wildcards are looked at, so
// "-1" against "0" fails. Text without a leading number parses to 0, so "ABC" matches any asked
// type of its kind except -1.
bool isKindofVcKind(const ui::ViewController& vc, int32_t kind, std::string_view type) {
  if (kind != getVcShowKind(vc)) return false;
  std::string shown = getVcShowType(vc).value_or("");
  int32_t t = ns::textIntValue(type), s = ns::textIntValue(shown);
  if (t == -1 || s == -1) return false;
  if (t == 0 || s == 0) return true;
  if (t == -2 || s == -2) return true;
  // Compares the text, not the numbers: "05" and "5" both parse to 5 and still differ.
  return ns::equalsIgnoreCase(type, shown);
}

void SetHidesBottomBarWhenPushed(ui::ViewController& vc, bool hide) {
  vc.hidesBottomBarWhenPushed = hide;
  SetToolbarHiddens(vc, hide);
}

void SetToolbarHiddens(ui::ViewController&, bool) {}
