#include "security/OpenSslSupport.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <mutex>

namespace sec::detail {

bool ensureProviders() {
  static std::once_flag once;
  static bool legacyLoaded = false;
  std::call_once(once, [] {
    // Loading "legacy" explicitly disables the implicit fallback to "default", so both
    // are loaded; the providers stay loaded for the life of the process.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
    legacyLoaded = legacy != nullptr && deflt != nullptr;
    ERR_clear_error();
  });
  return legacyLoaded;
}

void clearOpenSslErrors() { ERR_clear_error(); }

}  // namespace sec::detail
