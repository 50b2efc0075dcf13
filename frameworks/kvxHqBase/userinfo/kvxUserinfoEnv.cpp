#include "kvxUserinfoEnv.h"

#include "dispatch/TestReset.h"
#include "kvxResourcePath.h"

namespace {
kvxUserinfoEnv g_env;
const bool kUserinfoEnvReset = gcd::registerTestReset("kvxUserinfoEnv", [] {
  g_env = kvxUserinfoEnv{};
  // The documents folder is looked up once; each test has a home of its own.
  kvxResetResourceCachesForTests();
});
}  // namespace

kvxUserinfoEnv& kvxUserinfoEnvironment() { return g_env; }

std::string kvxUserinfoSetting(std::string_view key) {
  if (!g_env.systemSetting) return {};
  return g_env.systemSetting(key).value_or("");
}

int64_t kvxUserinfoSettingInt(std::string_view key) { return ns::textIntegerValue(kvxUserinfoSetting(key)); }
