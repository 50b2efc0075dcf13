/*
 * Finds columns by the index fields of a form's answer and reads cells and dictionary values as
 * text, with -1 or empty text for what is absent.
 */
#include "kvxOptionFormCommon.h"

#include "foundation/Text.h"
#include "kvxNewMSParse.h"
#include "kvxTradeFormCommon.h"

int64_t kvxOptionColumn(kvxNewMSParse& a, const char* name) {
  std::string v = kvxTradeField(a, name);
  if (v.empty()) return -1;
  return ns::textIntegerValue(v);
}

// Column 0 is valid, so the fallback is asked when the first lookup gives a negative number, not
// when it gives 0.
int64_t kvxOptionColumn(kvxNewMSParse& a, const char* name, const char* fallback) {
  int64_t c = kvxOptionColumn(a, name);
  return c >= 0 ? c : kvxOptionColumn(a, fallback);
}

std::string kvxOptionCell(const std::vector<std::string>& row, int64_t col) {
  if (col < 0 || col >= static_cast<int64_t>(row.size())) return "";
  return row[static_cast<size_t>(col)];
}

std::string kvxOptionText(const ns::Dictionary& d, const char* key) {
  const ns::Value* v = d.find(key);
  return v ? v->stringValue() : std::string();
}

std::string kvxOptionStartValue(const ns::Dictionary& d, const std::string& key) {
  for (const auto& [k, v] : d)
    if (kvxTradeSameText(k, key)) return v.stringValue();
  return "";
}
