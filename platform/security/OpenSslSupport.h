#pragma once
// Internal to the security folder: one-time OpenSSL set-up shared by the ciphers and keys.
//
// Any thread: the providers load once (std::call_once); the error queue cleared is this
// thread's.
//
//   if (!sec::detail::ensureProviders()) return sec::errSecUnimplemented;  // single DES only
//   sec::detail::clearOpenSslErrors();
#include <openssl/evp.h>

namespace sec::detail {

// Loads the "legacy" (single DES) and "default" providers once; false when the legacy
// provider is missing, in which case single DES reports that it is unimplemented.
bool ensureProviders();

// Drops whatever OpenSSL left on this thread's error queue so it cannot leak into a
// later, unrelated check.
void clearOpenSslErrors();

}  // namespace sec::detail
