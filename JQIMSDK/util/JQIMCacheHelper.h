#pragma once
// Typed access to the app's persistent key-value store (the standard user defaults);
// every write is on disk when it returns. A null or empty key does nothing and reads as
// null, 0 or false.
// Any thread: the store is locked, and each call is one read or one write.
// Example:
//   JQIMCacheHelper::setBool(true, "JQIMPlayByEarpiece");
//   bool earpiece = JQIMCacheHelper::boolForKey("JQIMPlayByEarpiece");
//   JQIMCacheHelper::removeObjectForKey("JQIMPlayByEarpiece");
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

class JQIMCacheHelper {
 public:
  // A null value removes the key.
  static void setValue(const ns::Value& value, std::string_view key);
  static ns::Value valueForKey(std::string_view key);
  // Every kept value whose key begins with the prefix, by key.
  static ns::Dictionary valuesWithKeyPrefix(std::string_view prefix);
  static int64_t integerForKey(std::string_view key);
  static float floatForKey(std::string_view key);
  static double doubleForKey(std::string_view key);
  static bool boolForKey(std::string_view key);
  // URLs are kept as their text.
  static std::optional<std::string> URLForKey(std::string_view key);
  static void setInteger(int64_t value, std::string_view key);
  static void setFloat(float value, std::string_view key);
  static void setDouble(double value, std::string_view key);
  static void setBool(bool value, std::string_view key);
  static void setURL(const std::optional<std::string>& url, std::string_view key);
  static void removeObjectForKey(std::string_view key);
};

// Key of the stored messaging login user name.
inline constexpr const char* kJQIMUserNameKey = "JQIMUserName";
