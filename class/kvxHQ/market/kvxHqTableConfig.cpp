/*
 * Turns an array property list into section records and answers lookups on them by index. A load
 * runs from a name through kvxLoadArrayPlist to initDataFromRoot, which reads each dictionary with
 * the small cfg readers; these accept a number or a text and differ in what an empty text means.
 * The records are shared, so a change made through one pointer is seen by every holder, while a
 * reload makes new records and leaves old ones to whoever still holds them.
 */
#include "kvxHqTableConfig.h"

#include <optional>

#include "foundation/Text.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"

namespace {

// Key case does not matter: a list that writes "sectionname" still fills SectionName. The result
// must not be used after the dictionary is gone.
const ns::Value* cfgEntry(const ns::Dictionary& d, std::string_view key) { return kvxObjectForKey(d, key); }

// A number written as a number or as a text; nullopt for any other type.
std::optional<double> cfgNumber(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = cfgEntry(d, key);
  if (!v) return std::nullopt;
  if (v->isNumber()) return v->doubleValue();
  if (v->isText()) return ns::textDoubleValue(v->text());
  return std::nullopt;
}

// def covers only an absent or wrongly typed entry; a text is converted even when it is empty.
int64_t cfgInteger(const ns::Dictionary& d, std::string_view key, int64_t def = 0) {
  const ns::Value* v = cfgEntry(d, key);
  if (!v) return def;
  if (v->isNumber()) return v->integerValue();
  if (v->isText()) return ns::textIntValue(v->text());
  return def;
}

// Keys whose empty text means "use the default": a non-empty text or a number counts.
std::optional<double> cfgNonEmptyNumber(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = cfgEntry(d, key);
  if (!v) return std::nullopt;
  if (v->isText()) {
    // Keeps "" apart from "0": an empty SectionHeight falls back to the caller's 35, while "0" is
    // a real height of 0.
    if (v->text().empty()) return std::nullopt;
    return ns::textDoubleValue(v->text());
  }
  if (v->isNumber()) return v->doubleValue();
  return std::nullopt;
}

std::optional<std::string> cfgText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = cfgEntry(d, key);
  if (!v) return std::nullopt;
  if (v->isText()) return v->text();
  if (v->isNumber()) return v->stringValue();
  return std::nullopt;
}

// "YES" and "True" count through the lowercase copy, "1" through its integer value. An absent or
// wrongly typed entry is false.
bool cfgBool(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = cfgEntry(d, key);
  if (!v) return false;
  if (v->isNumber()) return v->boolValue();
  if (v->isText()) {
    const std::string lower = ns::lowercaseString(v->text());
    return lower == "yes" || lower == "true" || ns::textIntValue(lower) != 0;
  }
  return false;
}

}  // namespace

// Replaces the whole request, so no field of an earlier one survives. A number is stored as its
// text (7 becomes "7"); arrays and dictionaries are dropped. Do not pass the record's own
// dictRequest: it is emptied before the loop reads it.
void kvxHQTableDataObj::setDictRequest(const ns::Dictionary& request) {
  dictRequest = ns::Dictionary();
  for (const auto& [k, v] : request) {
    if (v.isText()) dictRequest.set(k, v);
    else if (v.isNumber()) dictRequest.set(k, ns::Value(v.stringValue()));
  }
}

std::string kvxHQTableDataObj::requestField(std::string_view key) const {
  const ns::Value* v = kvxObjectForKey(dictRequest, key);
  return v && v->isText() ? v->text() : std::string();
}

std::string kvxHqTableConfig::configNameForMarket(int64_t market) {
  switch (market) {
    case 12001: return "kvxDPTableConfig";
    case 12005: return "kvxHKTableConfig";
    case 12009: return "kvxQQTableConfig";
    case 12013: return "kvxBlockTableConfig";
    case 12014: return "kvxLXTableConfig";
    case 12020: return "kvxGuZhuanTableConfig";
    default: return "kvxHSTableConfig";
  }
}

void kvxHqTableConfig::initWithConfig(std::string name) {
  nsConfig = std::move(name);
  initData();
}

// Clears before loading, so a name without a list leaves no sections instead of the previous ones.
// The stored views go too, which initDataFromRoot alone does not do.
void kvxHqTableConfig::initData() {
  ayData.clear();
  dictViews.clear();
  auto root = kvxLoadArrayPlist(nsConfig);
  if (root) initDataFromRoot(ns::Value(*root));
}

void kvxHqTableConfig::initDataFromRoot(const ns::Value& root) {
  ayData.clear();
  const ns::Array* items = root.ifArray();
  if (!items) return;
  for (const auto& item : *items) {
    const ns::Dictionary* d = item.ifDictionary();
    // A skipped element takes no index: after two elements that are no dictionaries, the third
    // becomes record 0.
    if (!d) continue;
    auto rec = std::make_shared<kvxHQTableDataObj>();
    rec->nSection = cfgInteger(*d, "Section");
    // The field and its Ex twin only start equal here; a later write to one does not reach the
    // other.
    rec->nMembers = rec->nMembersEx = cfgInteger(*d, "MemberCount");
    rec->nSectionType = cfgInteger(*d, "SectionType");
    rec->fSectionHeight = rec->fSectionHeightEx = cfgNonEmptyNumber(*d, "SectionHeight").value_or(35);
    rec->fRowHeight = rec->fRowHeightEx = cfgNonEmptyNumber(*d, "RowHeight").value_or(44);
    rec->fXMargin = cfgNumber(*d, "XMargin").value_or(0);
    rec->fCornerRadius = cfgNumber(*d, "cornerradius").value_or(0);
    if (auto back = cfgText(*d, "backgroundcolor"); back && !back->empty()) rec->nsBackGroundColor = back;
    if (auto t = cfgText(*d, "SectionName")) rec->nsSectionName = *t;
    if (auto t = cfgText(*d, "HQMenuID")) rec->nsHQMenuID = *t;
    if (auto t = cfgText(*d, "MarketID")) rec->nsMarketID = *t;
    if (auto t = cfgText(*d, "OrderKey")) rec->nsOrderKey = *t;
    // Assigned only when a value is given: an empty text keeps the record's initial setting, "0"
    // turns it off.
    if (auto f = cfgNonEmptyNumber(*d, "IndexUseBackColor")) rec->bIndexUseBackColor = *f > 0;
    if (auto f = cfgNonEmptyNumber(*d, "IndexUseArrow")) rec->bIndexUseArrow = *f > 0;
    std::vector<std::string> cols;
    if (const ns::Value* v = cfgEntry(*d, "ShowColKeys"); v && v->isArray())
      for (const auto& c : v->array())
        if (c.isText() && !c.text().empty()) cols.push_back(c.text());
    // Also reached when ShowColKeys is a bare text or holds no usable text.
    if (cols.empty()) cols = {"Name", "NewPrice", "Range"};
    rec->setAyShowColKeys(cols);
    rec->bOpen = cfgBool(*d, "Open");
    if (const ns::Value* v = cfgEntry(*d, "RequestData"); v && v->isDictionary()) rec->setDictRequest(v->dictionary());
    rec->nHQHeaderShowType = cfgInteger(*d, "HQHeaderShowType");
    ayData.push_back(std::move(rec));
  }
}

kvxHQTableDataObjPtr kvxHqTableConfig::dictionaryAtIndex(int64_t index) const {
  // The negative test must stay: the cast below would turn -1 into a huge index.
  if (index < 0 || index >= static_cast<int64_t>(ayData.size())) return nullptr;
  return ayData[static_cast<size_t>(index)];
}

int64_t kvxHqTableConfig::GetSectionAtIndex(int64_t index) const {
  auto rec = dictionaryAtIndex(index);
  return rec ? rec->nSection : -1;
}

// nullopt means no such record; an empty text means a record without a name.
std::optional<std::string> kvxHqTableConfig::GetSectionNameAtIndex(int64_t index) const {
  auto rec = dictionaryAtIndex(index);
  if (!rec) return std::nullopt;
  return rec->nsSectionName;
}

// The pointer leads into a record that ayData keeps alive, so it must not be kept across a reload.
const ns::Dictionary* kvxHqTableConfig::GetRequestDataDictAtIndex(int64_t index) const {
  auto rec = dictionaryAtIndex(index);
  return rec ? &rec->dictRequest : nullptr;
}

const std::vector<std::string>* kvxHqTableConfig::GetStockTypeArrayAtIndex(int64_t index) const {
  auto rec = dictionaryAtIndex(index);
  return rec ? &rec->ayStockType : nullptr;
}

// An index out of range is ignored.
void kvxHqTableConfig::SetStockTypeArray(const std::vector<std::string>& kinds, int64_t index) {
  if (auto rec = dictionaryAtIndex(index)) rec->setAyStockType(kinds);
}

void kvxHqTableConfig::setView(const ns::Value& view, const std::string& key) {
  if (!key.empty()) dictViews[key] = view;
}
