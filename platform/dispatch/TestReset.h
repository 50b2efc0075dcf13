#pragma once
// Lets a library register the reset of its singletons with the test main, without depending
// on it: test programs define kvx::testing::registerReset, the app does not, so the weak
// reference is null there and nothing is registered.
//
// Registered while statics are initialised (one thread); the hooks run on the test thread.
//
//   [[maybe_unused]] const bool kQuoteCacheReset =
//       gcd::registerTestReset("quote cache", [] { QuoteCache::shared().clear(); });
#include <functional>

namespace kvx::testing {
bool registerReset(const char* name, std::function<void()> reset) __attribute__((weak));
}

namespace gcd {

inline bool registerTestReset(const char* name, std::function<void()> reset) {
  if (&kvx::testing::registerReset == nullptr) return false;
  return kvx::testing::registerReset(name, std::move(reset));
}

}  // namespace gcd
