#include "security/OpenSslSupport.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <mutex>

namespace sec::detail {

// The providers stay loaded for the life of the process; held here so that they stay
// reachable (the leak checker reports providers whose last pointer is dropped).
OSSL_PROVIDER* g_legacyProvider = nullptr;
OSSL_PROVIDER* g_defaultProvider = nullptr;

bool ensureProviders() {
  static std::once_flag once;
  static bool legacyLoaded = false;
  std::call_once(once, [] {
    // Loading "legacy" explicitly disables the implicit fallback to "default", so both
    // are loaded.
    g_legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    g_defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    legacyLoaded = g_legacyProvider != nullptr && g_defaultProvider != nullptr;
    ERR_clear_error();
  });
  return legacyLoaded;
}

void clearOpenSslErrors() { ERR_clear_error(); }

}  // namespace sec::detail
