#include "kvxThemeIndex.h"

#include <atomic>

#include "dispatch/TestReset.h"
#include "foundation/NotificationCenter.h"

namespace {
std::atomic<int32_t> g_themeIndex{0};
[[maybe_unused]] const bool kReset = gcd::registerTestReset("kvxThemeIndex", [] { g_themeIndex = 0; });
}  // namespace

int32_t kvxCurrentThemeIndex() { return g_themeIndex.load(); }

void kvxSetCurrentThemeIndex(int32_t index) { g_themeIndex = index; }

void kvxChangeTheme(int32_t index) {
  kvxSetCurrentThemeIndex(index);
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeTheme);
}

bool kvxThemeIsWhite() {
  int32_t i = kvxCurrentThemeIndex();
  return i == 1 || i == 2;
}
