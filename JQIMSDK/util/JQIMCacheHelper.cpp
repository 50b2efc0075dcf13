/*
 * Writes and reads single entries of the standard user defaults. Setters wrap their argument in a
 * value and go through one helper that rejects empty keys and flushes the store, while typed
 * readers answer an empty key themselves with null, zero or false.
 */
#include "JQIMCacheHelper.h"

#include "foundation/UserDefaults.h"

namespace {
std::shared_ptr<ns::UserDefaults> store() { return ns::UserDefaults::standardUserDefaults(); }
void put(const ns::Value& v, std::string_view key) {
  if (key.empty()) return;
  auto s = store();
  // Flushes only when setObject returns true.
  if (s->setObject(v, key)) s->synchronize();
}
}  // namespace

void JQIMCacheHelper::setValue(const ns::Value& value, std::string_view key) { put(value, key); }
ns::Value JQIMCacheHelper::valueForKey(std::string_view key) {
  return key.empty() ? ns::Value() : store()->objectForKey(key);
}
ns::Dictionary JQIMCacheHelper::valuesWithKeyPrefix(std::string_view prefix) {
  return store()->valuesWithKeyPrefix(prefix);
}
int64_t JQIMCacheHelper::integerForKey(std::string_view key) { return key.empty() ? 0 : store()->integerForKey(key); }
// Reads as double and narrows, so 2.5 comes back exactly but a stored double may lose precision.
float JQIMCacheHelper::floatForKey(std::string_view key) { return static_cast<float>(doubleForKey(key)); }
double JQIMCacheHelper::doubleForKey(std::string_view key) { return key.empty() ? 0 : store()->doubleForKey(key); }
bool JQIMCacheHelper::boolForKey(std::string_view key) { return !key.empty() && store()->boolForKey(key); }
std::optional<std::string> JQIMCacheHelper::URLForKey(std::string_view key) {
  ns::Value v = valueForKey(key);
  // An empty text counts as no URL, so writing "" reads back as absent.
  if (!v.isText() || v.text().empty()) return std::nullopt;
  return v.text();
}
void JQIMCacheHelper::setInteger(int64_t value, std::string_view key) { put(ns::Value(value), key); }
void JQIMCacheHelper::setFloat(float value, std::string_view key) { put(ns::Value(value), key); }
void JQIMCacheHelper::setDouble(double value, std::string_view key) { put(ns::Value(value), key); }
void JQIMCacheHelper::setBool(bool value, std::string_view key) { put(ns::Value(value), key); }
void JQIMCacheHelper::setURL(const std::optional<std::string>& url, std::string_view key) {
  // An absent URL becomes a null value, which removes the key.
  put(url ? ns::Value(*url) : ns::Value(), key);
}
void JQIMCacheHelper::removeObjectForKey(std::string_view key) {
  if (!key.empty()) store()->removeObjectForKey(key);
}
