#pragma once
// The persistent cache of the base library over the user-defaults store: plain values,
// archived objects, and cache items (JQCacheVo) that expire when read after their
// lifetime. Every write is flushed at once. A key is given when it is not empty by
// JQStringHelper::isNotEmpty.
// Any thread: the store under it is locked, and each call is one read or one write.
// Example:
//   JQCacheHelper::setItem("night", "theme_name");
//   auto theme = JQCacheHelper::getItemWithKey("theme_name");  // "night"
//   JQCacheHelper::removeItem("theme_name");
#include <optional>
#include <string>
#include <vector>

#include "JQCacheVo.h"
#include "foundation/Value.h"

class JQCacheHelper {
 public:
  // Values the store accepts (property-list values).
  static void setItem(const ns::Value& value, const ns::Value& key);
  // Any archivable value or object, stored as its archive.
  static void setCustomItem(const ns::Value& object, const ns::Value& key);
  // The stored value; an archived cache item gives its data, or nothing once expired
  // (the key is then removed). Other archives come back as their bytes.
  static std::optional<ns::Value> getItemWithKey(const ns::Value& key);
  // As getItemWithKey, but any archive comes back as the object it holds.
  static std::optional<ns::Value> getCustomItemWithKey(const ns::Value& key);
  static void removeItem(const ns::Value& key);
  static void setBoolItem(bool value, const ns::Value& key);
  static bool getBoolItemWithKey(const ns::Value& key);
  static void clearAll();
  static std::vector<std::string> getAllKeys();
  static std::optional<ns::Value> getDataFromCacheVo(const JQCacheVo* item);
};

// Seconds since 1970 on the dispatch clock (the test clock in tests).
double jqNow();
