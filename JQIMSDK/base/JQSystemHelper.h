#pragma once
// The base library's configuration (dotted "catalog.item" keys from the bundle's
// Configuration<env>.xml, or its .plist fallback), cached in the documents folder under
// the app version that wrote it; facts of the app from its Info.plist; and the
// process-wide memory cache that understands expiring JQCacheVo items.
// Any thread: the configuration and the memory cache are each under a lock; the cache file
// is written on the configuration's own serial queue (flushConfigWrites waits for it).
// Example:
//   auto host = JQSystemHelper::getConfigByKey("server.host");
//   JQSystemHelper::setConfigWithKey("server.port", 5222);
//   JQSystemHelper::setMemcache("600000", "last_code");
//   std::string version = JQSystemHelper::getAppVersion();
#include <optional>
#include <string>
#include <vector>

#include "JQCacheVo.h"
#include "foundation/Value.h"

class JQSystemHelper {
 public:
  // The configuration map; nullopt while no source gives any entry.
  static std::optional<ns::Dictionary> config();
  static std::optional<ns::Value> getConfigByKey(const std::string& key);
  // A null value removes the key. The cache file follows on the configuration queue.
  static bool setConfigWithKey(const std::string& key, const ns::Value& value);
  // Forgets the map and its cache file and builds it again from the bundle.
  static void refreshConfig();
  // Waits until the cache file writes queued so far are done.
  static void flushConfigWrites();
  // The cache file: <documents>/vantorel/Configuration.plist.
  static std::string configCachePath();

  static std::string getEnvironment();
  static std::string getVersion();
  static std::string getVersionSn();
  static std::string getAppVersion();
  static std::string getAppName();
  static std::string getAppDisplayName();
  static std::string getAppIdentifier();
  static std::string getAppLowerSystemVersion();
  static std::string getAppURLName();
  static std::string getAppURLScheme();

  static void setMemcache(const ns::Value& object, const ns::Value& key);
  static std::optional<ns::Value> getMemcacheWithKey(const ns::Value& key);
  static void removeMemcacheWithKey(const ns::Value& key);
  static void removeAllMemecache();
  static std::optional<std::vector<std::string>> getAllMemecacheKeys();
  static std::optional<ns::Value> getDataFromCacheVo(const JQCacheVo* item);

  // Tests: forget the map and the memory cache (files stay).
  static void resetForTests();
};
