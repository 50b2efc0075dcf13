/*
 * Converts indicator parameter sets to and from their stored dictionary, judges whether a set can
 * drive an indicator's calculation, and fills the number placeholders of label formats. Loading
 * does not validate, so kvxTechParamSetUsable has to be asked separately. The line count and
 * hidden switch are written as text but the parameters as numbers, which is why reading goes
 * through helpers that take both.
 */
#include "kvxTechParamSet.h"
#include "kvxTechDefaults.h"
#include "kvxTechIds.h"

#include <algorithm>

#include "foundation/Text.h"

namespace {

int64_t paramSetNumberOf(const ns::Value& v) {
  if (v.isText()) return ns::textIntegerValue(v.text());
  return v.integerValue();
}

std::vector<int64_t> paramSetNumbersOf(const ns::Value* v) {
  std::vector<int64_t> out;
  if (v && v->isArray())
    for (const auto& e : v->array()) out.push_back(paramSetNumberOf(e));
  return out;
}

}  // namespace

ns::Dictionary kvxtechParamSet::GetJsonData() const {
  ns::Dictionary d;
  if (!kindName.empty()) d.set("kindName", kindName);
  d.set("valueNums", std::to_string(valueNums));
  ns::Array names, params, defaults;
  for (const auto& n : ayNames) names.emplace_back(n);
  for (int64_t p : ayParams) params.emplace_back(p);
  for (int64_t p : ayDefaultParams) defaults.emplace_back(p);
  d.set("ayNames", std::move(names));
  d.set("ayParams", std::move(params));
  d.set("ayDefault", std::move(defaults));
  d.set("HiddenParam", bHiddenParam ? "1" : "0");
  return d;
}

void kvxtechParamSet::setJsonData(const ns::Value& dict) {
  if (const ns::Dictionary* d = dict.ifDictionary()) setJsonData(*d);
}

void kvxtechParamSet::setJsonData(const ns::Dictionary& d) {
  if (d.empty()) return;
  const ns::Value* kind = d.find("kindName");
  // A missing title clears the old one, matching GetJsonData, which omits an empty title.
  kindName = kind ? kind->stringValue() : std::string();
  ayNames.clear();
  if (const ns::Value* names = d.find("ayNames"); names && names->isArray())
    for (const auto& n : names->array()) ayNames.push_back(n.stringValue());
  ayParams = paramSetNumbersOf(d.find("ayParams"));
  ayDefaultParams = paramSetNumbersOf(d.find("ayDefault"));
  // Unlike the other fields, the line count keeps its present value when the entry is missing,
  // null or empty text.
  if (const ns::Value* n = d.find("valueNums"); n && !n->isNull()) {
    std::string text = n->stringValue();
    if (!text.empty()) valueNums = static_cast<int32_t>(paramSetNumberOf(*n));
  }
  const ns::Value* hidden = d.find("HiddenParam");
  bHiddenParam = hidden && paramSetNumberOf(*hidden) > 0;
}

bool kvxTechParamSetUsable(int64_t indicator, const kvxtechParamSet& s) {
  // For these two only the line count is bounded; the parameters are not examined.
  if (indicator == kvxTechIdPriceMA || indicator == kvxTechIdVOL) return s.valueNums >= 0 && s.valueNums <= 5;
  const kvxTechDefaults* row = kvxTechDefaultsFor(indicator);
  if (!row || !row->need) return true;
  const kvxTechNeed& n = *row->need;
  // The size check must come before the loop below, which indexes ayParams without a bounds test.
  if (s.ayParams.size() < n.params || s.valueNums < n.lines) return false;
  // CR reads one period per line.
  if (indicator == kvxTechIdCR && s.ayParams.size() < static_cast<size_t>(s.valueNums)) return false;
  for (size_t i = 0; i < n.atLeastOne; ++i)
    if (s.ayParams[i] < 1) return false;
  return true;
}

std::string kvxTechFormatParams(const std::string& format, const std::vector<int64_t>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
      // "MA%d: %d%%" with {5} gives "MA5: 0%": the second placeholder finds no value, and the
      // doubled percent sign becomes one.
      out += std::to_string(next < values.size() ? values[next] : 0);
      ++next;
      ++i;
    } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}
