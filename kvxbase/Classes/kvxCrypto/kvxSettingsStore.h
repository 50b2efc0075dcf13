#pragma once
// A process-wide settings value: read from the bundle on first use, replaced whole, handed out
// as a shared read-only snapshot so that a reader never sees half an update.
//
// Any thread: the value is swapped under the store's lock.
//
//   kvxsettings::Store<kvxSM2Settings> store;
//   auto now = store.current([] { return kvxSM2SettingsDefaults(); });  // loaded on first use
//   store.set(next);  // readers holding the old snapshot keep it
#include <memory>
#include <mutex>

#include "foundation/Bundle.h"
#include "foundation/Plist.h"
#include "kvxCipherSettings.h"

namespace kvxsettings {

template <class T>
class Store {
 public:
  // load runs outside the lock (it reads a file); when two first uses race, the first stored wins.
  template <class Load>
  std::shared_ptr<const T> current(Load load) {
    {
      std::lock_guard<std::mutex> lock(lock_);
      if (value_) return value_;
    }
    auto loaded = std::make_shared<const T>(load());
    std::lock_guard<std::mutex> lock(lock_);
    if (!value_) value_ = std::move(loaded);
    return value_;
  }
  void set(const T& settings) {
    auto next = std::make_shared<const T>(settings);
    std::lock_guard<std::mutex> lock(lock_);
    value_ = std::move(next);
  }
  void reset() {
    std::lock_guard<std::mutex> lock(lock_);
    value_.reset();
  }

 private:
  std::mutex lock_;
  std::shared_ptr<const T> value_;
};

// The defaults with the overrides of the bundle's configuration file, when it has one. A file
// that is unreadable or holds a misshapen value (apply returns false) leaves the defaults whole.
template <class T, class Apply>
T loadFromBundle(const T& defaults, Apply apply) {
  auto path = ns::Bundle::mainBundle()->pathForResource(kKvxCipherConfigName, "plist");
  if (!path) return defaults;
  auto root = ns::readPlistFile(*path);
  if (!root || !root->isDictionary()) return defaults;
  T merged = defaults;
  return apply(merged, root->dictionary()) ? merged : defaults;
}

}  // namespace kvxsettings
