#include "JQIMMemoryCacheManager.h"

#include "dispatch/TestReset.h"

#include <functional>

#include "dispatch/Clock.h"

namespace {
std::mutex gInstanceMutex;
std::shared_ptr<JQIMMemoryCacheManager> gInstance;

[[maybe_unused]] const bool gMemoryCacheManagerResetRegistered = gcd::registerTestReset("JQIMMemoryCacheManager", JQIMMemoryCacheManager::resetForTests);
}  // namespace

bool JQIMMemoryCacheManager::expired(const Entry& e, double now) {
  // Clock seconds are doubles: a microsecond of slack makes "exactly a day later" expire.
  return now >= e.expiresAt - 1e-6;
}

std::shared_ptr<JQIMMemoryCacheManager> JQIMMemoryCacheManager::shareInstance() {
  std::lock_guard lock(gInstanceMutex);
  if (!gInstance) gInstance = std::make_shared<JQIMMemoryCacheManager>();
  return gInstance;
}

void JQIMMemoryCacheManager::resetForTests() {
  std::shared_ptr<JQIMMemoryCacheManager> old;
  {
    std::lock_guard lock(gInstanceMutex);
    old.swap(gInstance);
  }
}

JQIMMemoryCacheManager::JQIMMemoryCacheManager() : queue_(gcd::createSerialQueue("JQIMMemoryCacheQueue")) {}

void JQIMMemoryCacheManager::setValue(const ns::Value& value, const std::string& key) {
  if (value.isNull() || key.empty()) return;
  std::lock_guard lock(mutex_);
  entries_[key] = Entry{value, gcd::monotonicNow() + kLifetimeSeconds};
  if (!timer_ || timer_.isCancelled()) startSweepingLocked();
}

ns::Value JQIMMemoryCacheManager::valueForKey(const std::string& key) {
  if (key.empty()) return ns::Value();
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return ns::Value();
  if (expired(it->second, gcd::monotonicNow())) {
    entries_.erase(it);
    return ns::Value();
  }
  return it->second.value;
}

void JQIMMemoryCacheManager::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

void JQIMMemoryCacheManager::cleanCacheForKey(const std::string& key) { removeObjectForKey(key); }

size_t JQIMMemoryCacheManager::count() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void JQIMMemoryCacheManager::startSweepingLocked() {
  // Only an owned cache sweeps; a read still drops expired entries either way.
  std::weak_ptr<ns::Object> weak = weak_from_this();
  timer_ = gcd::TimerSource(queue_, gcd::seconds(kSweepInterval), gcd::seconds(kSweepInterval), [weak] {
    if (auto self = weak.lock()) static_cast<JQIMMemoryCacheManager*>(self.get())->sweep();
  });
}

void JQIMMemoryCacheManager::sweep() {
  std::lock_guard lock(mutex_);
  double now = gcd::monotonicNow();
  std::erase_if(entries_, [now](const auto& e) { return expired(e.second, now); });
  // An empty cache needs no sweeping until the next store.
  if (entries_.empty()) timer_.cancel();
}
