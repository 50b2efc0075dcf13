/*
 * Reads and writes dictionary entries by way of one common text form. The typed getters find the
 * value with getObjectWithKey, turn it into text with jqTextForm and parse that text, so a number
 * and the same number stored as text read alike. The setters all end in setObjectWithKey, which
 * settles how a blank key is stored. Nothing is kept outside the caller's dictionary.
 */
#include "JQDataRow.h"

#include <cstdio>

#include "foundation/Text.h"

std::string jqTextForm(const ns::Value& v) {
  switch (v.type()) {
    case ns::Value::Type::Text: return v.text();
    case ns::Value::Type::Integer: return std::to_string(v.integerValue());
    case ns::Value::Type::Double: {
      char buf[48];
      // Sixteen significant digits turn 2.75 into "2.75" and 1e20 into "1e+20". The longest finite
      // result has 23 characters, well within the buffer.
      std::snprintf(buf, sizeof buf, "%.16g", v.doubleValue());
      return buf;
    }
    case ns::Value::Type::Bool: return v.boolValue() ? "1" : "0";
    case ns::Value::Type::Null: return "<null>";
    default: return v.description();
  }
}

namespace JQDataRow {
bool isEmpty(const ns::Value* v) {
  // Null has to be tested before the text form, which is "<null>" and would not count as blank.
  if (!v || v->isNull()) return true;
  return ns::trimWhitespaceAndNewlines(jqTextForm(*v)).empty();
}
}  // namespace JQDataRow

namespace {
bool blankKey(std::string_view key) { return ns::trimWhitespaceAndNewlines(key).empty(); }
}  // namespace

const ns::Value* getObjectWithKey(const ns::Dictionary& row, std::string_view key) {
  // Blank keys are refused even though setObjectWithKey may have stored something under the empty
  // key; that entry can only be reached through the dictionary itself.
  if (blankKey(key)) return nullptr;
  return row.find(key);
}

std::string getStringWithKey(const ns::Dictionary& row, std::string_view key) {
  const ns::Value* v = getObjectWithKey(row, key);
  return v ? jqTextForm(*v) : std::string();
}

int32_t getIntWithKey(const ns::Dictionary& row, std::string_view key) {
  const ns::Value* v = getObjectWithKey(row, key);
  // Parsing the text has visible effects: a stored double 1e20 becomes "1e+20" and reads as 1,
  // because the integer ends at the "e".
  return v ? ns::textIntValue(jqTextForm(*v)) : 0;
}

int64_t getLongWithKey(const ns::Dictionary& row, std::string_view key) {
  const ns::Value* v = getObjectWithKey(row, key);
  return v ? ns::textIntegerValue(jqTextForm(*v)) : 0;
}
int64_t getLongLongWithKey(const ns::Dictionary& row, std::string_view key) { return getLongWithKey(row, key); }
int64_t getIntegerWithKey(const ns::Dictionary& row, std::string_view key) { return getLongWithKey(row, key); }

double getDoubleWithKey(const ns::Dictionary& row, std::string_view key) {
  const ns::Value* v = getObjectWithKey(row, key);
  return v ? ns::textDoubleValue(jqTextForm(*v)) : 0;
}
float getFloatWithKey(const ns::Dictionary& row, std::string_view key) {
  return static_cast<float>(getDoubleWithKey(row, key));
}

std::optional<double> getNumberWithKey(const ns::Dictionary& row, std::string_view key) {
  const ns::Value* v = getObjectWithKey(row, key);
  if (!v) return std::nullopt;
  // Only a missing entry gives nullopt. A stored null reads as 0, since "<null>" holds no number.
  return ns::textDoubleValue(jqTextForm(*v));
}

bool getBoolWithKey(const ns::Dictionary& row, std::string_view key) {
  const ns::Value* v = getObjectWithKey(row, key);
  return v ? ns::textBoolValue(jqTextForm(*v)) : false;
}

void setObjectWithKey(ns::Dictionary& row, const ns::Value& value, std::string_view key) {
  // A key of spaces is replaced by the empty one, so all blank keys share a single entry and the
  // last write wins.
  row.set(blankKey(key) ? std::string_view() : key, value);
}

void setStringWithKey(ns::Dictionary& row, const ns::Value& value, std::string_view key) {
  // Null is stored as an empty text here, not as the null marker. The test trims only for its
  // decision: " a " keeps its spaces.
  setObjectWithKey(row, JQDataRow::isEmpty(value) ? ns::Value(std::string()) : value, key);
}

void setNumberWithKey(ns::Dictionary& row, std::optional<double> value, std::string_view key) {
  setObjectWithKey(row, value ? ns::Value(*value) : ns::Value(), key);
}
void setIntWithKey(ns::Dictionary& row, int32_t value, std::string_view key) {
  setObjectWithKey(row, ns::Value(int64_t{value}), key);
}
void setLongWithKey(ns::Dictionary& row, int64_t value, std::string_view key) {
  setObjectWithKey(row, ns::Value(value), key);
}
void setLongLongWithKey(ns::Dictionary& row, int64_t value, std::string_view key) { setLongWithKey(row, value, key); }
void setIntegerWithKey(ns::Dictionary& row, int64_t value, std::string_view key) { setLongWithKey(row, value, key); }
void setFloatWithKey(ns::Dictionary& row, float value, std::string_view key) {
  setObjectWithKey(row, ns::Value(value), key);
}
void setDoubleWithKey(ns::Dictionary& row, double value, std::string_view key) {
  setObjectWithKey(row, ns::Value(value), key);
}
void setBoolWithKey(ns::Dictionary& row, bool value, std::string_view key) {
  setObjectWithKey(row, ns::Value(value), key);
}
