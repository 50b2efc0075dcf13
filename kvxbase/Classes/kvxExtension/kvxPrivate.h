#pragma once
// The framework's extensions of the platform's dictionaries, arrays and dates: the request
// dictionary setters, lookups that ignore the case of keys, the "|"-joined property string,
// and a few collection helpers. A null value stands for nil wherever a setter ignores nil.
// The helpers work on the caller's values and keep no state: any thread.
//
//   ns::Dictionary d;
//   setKvxObject(d, ns::Value("600000"), "StockCode");  // a null value would leave d as it was
//   setkvxProperty(props, "tag=2001|MaxLen=9|");          // {"tag": "2001", "maxlen": "9"}
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Value.h"

// --- mutable dictionary -------------------------------------------------------------
// Stores the object under the key; a null (nil) object leaves the entry as it was.
void setKvxObject(ns::Dictionary& dict, const ns::Value& object, std::string_view key);
void setKvxObject(ns::Dictionary& dict, const char* object, std::string_view key);
// The same through the key-value setter: never removes.
void setKvxValue(ns::Dictionary& dict, const ns::Value& value, std::string_view key);
void setKvxValue(ns::Dictionary& dict, const char* value, std::string_view key);
// Stored under the upper-cased key; a nil object is ignored.
void setObject_forUpperKey(ns::Dictionary& dict, const ns::Value& object, std::string_view key);
void setValue_forUpperKey(ns::Dictionary& dict, const ns::Value& value, std::string_view key);
// Removes the exact key and every key equal to it ignoring case.
void removeKvxObjectForKey(ns::Dictionary& dict, std::string_view key);
// Replaces the content with the entries of a property string ("tag=5|maxlen=10|"): keys
// lower-cased, values as written, pieces without "=" skipped.
void setkvxProperty(ns::Dictionary& dict, std::string_view property);
// "key=value|" for every text entry, in the dictionary's order.
std::string getkvxProperty(const ns::Dictionary& dict);

// --- dictionary ---------------------------------------------------------------------
// The exact entry, else the last entry (in key order) whose key equals it ignoring case;
// nullptr when none.
const ns::Value* kvxObjectForKey(const ns::Dictionary& dict, std::string_view key);
ns::Value* kvxObjectForKey(ns::Dictionary& dict, std::string_view key);
const ns::Value* kvxValueForKey(const ns::Dictionary& dict, std::string_view key);
// kvxValueForKey, or the default when there is none.
ns::Value kvxValuedefault(const ns::Dictionary& dict, const ns::Value& def, std::string_view key);
// Convenience for the many callers that want text: the entry's text ("%@" of a number),
// the default when there is no entry.
std::string kvxStringForKey(const ns::Dictionary& dict, std::string_view key, std::string_view def = {});

// --- mutable array ------------------------------------------------------------------
// Appends every non-empty text of other not held yet, once, in other's order.
void appendstrArray(ns::Array& array, const ns::Array& other);
// Moves one element; nothing when the indexes are equal or either is out of range.
void moveObjectFromIndex(ns::Array& array, size_t from, size_t to);

// --- date ---------------------------------------------------------------------------
// Seconds since the latest midnight UTC, fraction kept (0 <= t < 86400).
double timeIntervalSinceToday();

// --- collection functions -----------------------------------------------------------
// Index of the first text element equal to the text (case-sensitive); -1 when none.
int64_t kvxIndexOfString(const ns::Array& array, std::string_view text);
// The element, or nullptr when the index is negative or out of range.
const ns::Value* kvxArrayObjectAtIndex(const ns::Array& array, int64_t index);
// -1, 0, 1 by the floating-point value of the "DateCount" entries.
int kvxCompareByDateCount(const ns::Dictionary& a, const ns::Dictionary& b);
