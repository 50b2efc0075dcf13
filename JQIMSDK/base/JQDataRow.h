#pragma once
// Typed, never-failing access to a dictionary of dynamic values (a "data row"). Every
// getter reads the stored value through its text form, so a number stored as text reads
// as a number and a missing or foreign value reads as the getter's fixed default.
// Free functions on the caller's dictionary: any thread, the caller guards the row.
// Example:
//   ns::Dictionary row{{"price", "12.50"}, {"market", 1}};
//   double price = getDoubleWithKey(row, "price");  // 12.5
//   setIntWithKey(row, 2, "market");
//   bool none = JQDataRow::isEmpty(getObjectWithKey(row, "name"));  // true
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

// The text form of a value: texts as they are, integers in decimal, doubles with 16
// significant digits (%g), booleans "1"/"0", null "<null>", anything else its description.
std::string jqTextForm(const ns::Value& v);

namespace JQDataRow {
// Absent, null, or a text form that is blank after trimming white space and line breaks.
bool isEmpty(const ns::Value* v);
inline bool isEmpty(const ns::Value& v) { return isEmpty(&v); }
}  // namespace JQDataRow

// Getters. A blank key has no value. nullptr: nothing is stored (the null marker is stored).
const ns::Value* getObjectWithKey(const ns::Dictionary& row, std::string_view key);
std::string getStringWithKey(const ns::Dictionary& row, std::string_view key);
int32_t getIntWithKey(const ns::Dictionary& row, std::string_view key);
int64_t getLongWithKey(const ns::Dictionary& row, std::string_view key);
int64_t getLongLongWithKey(const ns::Dictionary& row, std::string_view key);
int64_t getIntegerWithKey(const ns::Dictionary& row, std::string_view key);
float getFloatWithKey(const ns::Dictionary& row, std::string_view key);
double getDoubleWithKey(const ns::Dictionary& row, std::string_view key);
// Always a double when something is stored (0 for text that is no number).
std::optional<double> getNumberWithKey(const ns::Dictionary& row, std::string_view key);
bool getBoolWithKey(const ns::Dictionary& row, std::string_view key);

// Setters. A blank key stores under the empty text; a null value stores the null marker.
void setObjectWithKey(ns::Dictionary& row, const ns::Value& value, std::string_view key);
// Absent, null or blank text is stored as the empty text; other texts unchanged.
void setStringWithKey(ns::Dictionary& row, const ns::Value& value, std::string_view key);
void setNumberWithKey(ns::Dictionary& row, std::optional<double> value, std::string_view key);
void setIntWithKey(ns::Dictionary& row, int32_t value, std::string_view key);
void setLongWithKey(ns::Dictionary& row, int64_t value, std::string_view key);
void setLongLongWithKey(ns::Dictionary& row, int64_t value, std::string_view key);
void setIntegerWithKey(ns::Dictionary& row, int64_t value, std::string_view key);
void setFloatWithKey(ns::Dictionary& row, float value, std::string_view key);
void setDoubleWithKey(ns::Dictionary& row, double value, std::string_view key);
void setBoolWithKey(ns::Dictionary& row, bool value, std::string_view key);
