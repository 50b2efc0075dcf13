#pragma once
// The process-wide in-memory cache of the messaging stack (last replies of cacheable
// requests). Each key expires one day after it was last stored. Every entry carries its
// expiry time and is checked on read, so a store from any thread or queue expires; one
// repeating timer on the cache's own queue sweeps expired entries.
// Any thread: the entries are under the cache's lock.
// Example:
//   auto cache = JQIMMemoryCacheManager::shareInstance();
//   cache->setValue(reply, "friends_list");
//   ns::Value last = cache->valueForKey("friends_list");  // null once a day has passed
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "dispatch/Queue.h"
#include "dispatch/Timer.h"
#include "foundation/Value.h"

class JQIMMemoryCacheManager : public ns::Object {
 public:
  static constexpr double kLifetimeSeconds = 86400;
  static constexpr double kSweepInterval = 3600;

  static std::shared_ptr<JQIMMemoryCacheManager> shareInstance();
  static void resetForTests();

  JQIMMemoryCacheManager();
  std::string className() const override { return "JQIMMemoryCacheManager"; }

  // Null value or empty key: nothing changes.
  void setValue(const ns::Value& value, const std::string& key);
  // Null for a missing or expired key.
  ns::Value valueForKey(const std::string& key);
  void removeObjectForKey(const std::string& key);
  // The expiry callback; the same as removeObjectForKey.
  void cleanCacheForKey(const std::string& key);

  size_t count() const;  // entries held, expired ones not yet swept included

 private:
  struct Entry {
    ns::Value value;
    double expiresAt = 0;  // dispatch monotonic clock
  };
  static bool expired(const Entry& e, double now);
  void startSweepingLocked();
  void sweep();

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  gcd::QueuePtr queue_;
  gcd::TimerSource timer_;
};
