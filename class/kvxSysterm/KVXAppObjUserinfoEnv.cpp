// The account and watch-list layer's hooks to the settings and the user-value store: without
// them it sees no setting, no default list and no user value (the holdings switch among
// them, so the detail screen's holding strip never showed).
#include "KVXAppObj.h"

#include <optional>
#include <string>
#include <string_view>

#include "KVXCSystermConfig.h"
#include "NSString_kvxExtern.h"
#include "foundation/Value.h"
#include "kvxUserinfoEnv.h"

void KVXAppObj::installUserinfoEnvironment() {
  auto& env = kvxUserinfoEnvironment();
  env.systemSetting = [](std::string_view key) { return KVXCSystermConfig::getStringWithKey(key); };
  env.defaultUserStock = [] {
    auto config = KVXCSystermConfig::getShareClass();
    return config ? config->defaultUserStockEntries() : ns::Array{};
  };
  env.userValue = [](std::string_view key) -> std::optional<std::string> {
    return kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey(key);
  };
  env.setUserValue = [](std::string_view key, std::string_view value) {
    kvxUserSaveDataObj::getShareInstance()->setUserDataValue(std::string(value), key);
  };
  // The trade titles mask the account as every other screen does.
  env.secureTextEx = [](const std::string& account) { return kvxSecuretextEx(account); };
}
