#pragma once
// The platform crypto that the framework calls rather than implements: single DES and RSA
// with keys from a PKCS#12 file and a DER certificate, from the security services.
//
// No shared state: any thread (a key object may be used by several at once).
//
//   kvxplatform::RsaKeyRef key;
//   if (kvxplatform::importCertificate(der, key) != kvxplatform::kRsaOk) return;
//   auto sealed = kvxplatform::rsaPublicEncrypt(*key, text.data(), text.size());
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "security/SecStatus.h"

namespace kvxplatform {

// DES-ECB with PKCS#7 padding under an 8-byte key. nullopt on any failure (bad length or
// padding on decryption included).
std::optional<ns::Data> desEcbEncrypt(const uint8_t key[8], const uint8_t* in, size_t n);
std::optional<ns::Data> desEcbDecrypt(const uint8_t key[8], const uint8_t* in, size_t n);

// An RSA key held by the platform (private or public).
class RsaKey;
using RsaKeyRef = std::shared_ptr<const RsaKey>;

// Status codes of the loaders (0 success).
enum : int32_t {
  kRsaOk = sec::errSecSuccess,
  kRsaDecodeError = sec::errSecDecode,      // the file is not what it claims to be
  kRsaAuthFailed = sec::errSecAuthFailed,   // wrong passphrase
  kRsaTrustFailed = -67808,     // the certificate does not verify against its anchors
  kRsaNotRsa = -67673,          // the key is not an RSA key
};

// Imports a PKCS#12 file with its passphrase, verifies its certificate with the file's own
// chain as trust anchors and hands back its private key.
int32_t importPkcs12(const ns::Data& file, const std::string& passphrase, RsaKeyRef& privateKey);
// Reads a DER certificate, verifies it with itself as the only anchor and hands back its
// public key.
int32_t importCertificate(const ns::Data& der, RsaKeyRef& publicKey);

// Block size of the key in bytes (the modulus length).
size_t rsaBlockSize(const RsaKey& key);
// One PKCS#1 v1.5 operation: encryption with a public key, decryption with a private key.
std::optional<ns::Data> rsaPublicEncrypt(const RsaKey& key, const uint8_t* in, size_t n);
std::optional<ns::Data> rsaPrivateDecrypt(const RsaKey& key, const uint8_t* in, size_t n);

}  // namespace kvxplatform
