#pragma once
// RSA keys and the raw PKCS#1 operations of the platform's key services, on libcrypto.
//
// Any thread: copies share the key read-only, and each operation makes its own context.
//
//   auto key = sec::Key::fromPublicPem(bundledPem);
//   if (!key) return fail("bad key");
//   sec::Bytes secret = passwordBytes(), sealed;
//   sec::OSStatus st = sec::keyEncrypt(*key, sec::RsaPadding::PKCS1, secret.data(), secret.size(), &sealed);
//   // errSecParam when secret is longer than key->blockSize() - 11
#include <openssl/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "security/SecStatus.h"

namespace sec {

using Bytes = std::vector<uint8_t>;

// A reference to an RSA key, public or private; copies share the key.
class Key {
 public:
  Key() = default;

  // "-----BEGIN PUBLIC KEY-----" (SubjectPublicKeyInfo) or "-----BEGIN RSA PUBLIC KEY-----".
  static std::optional<Key> fromPublicPem(std::string_view pem);
  // An unencrypted private key in PEM ("PRIVATE KEY" or "RSA PRIVATE KEY").
  static std::optional<Key> fromPrivatePem(std::string_view pem);
  // Big-endian modulus and exponents; with a private exponent the key is private.
  static std::optional<Key> fromRsaComponents(const Bytes& modulus, const Bytes& publicExponent,
                                              const Bytes* privateExponent = nullptr);
  // Takes a new reference to an OpenSSL key (for code that already holds one).
  static std::optional<Key> fromNative(EVP_PKEY* pkey, bool isPrivate);

  bool valid() const { return pkey_ != nullptr; }
  bool isPrivate() const { return private_; }
  // The modulus length in bytes (the size of every RSA block); 0 for an empty key.
  size_t blockSize() const;
  EVP_PKEY* native() const { return pkey_.get(); }

 private:
  std::shared_ptr<EVP_PKEY> pkey_;
  bool private_ = false;
};

enum class RsaPadding { PKCS1, None };

// One block each; the output replaces *out. Errors: errSecParam for an unusable key or an
// input of the wrong size (more than blockSize - 11 bytes with PKCS#1), errSecDecode for
// a block that does not decrypt.
OSStatus keyEncrypt(const Key& publicKey, RsaPadding padding, const uint8_t* in, size_t len,
                    Bytes* out);
OSStatus keyDecrypt(const Key& privateKey, RsaPadding padding, const uint8_t* in, size_t len,
                    Bytes* out);

// The signature form of PKCS#1 v1.5 (block type 1) without a digest: encrypt with the
// private key, recover with the public key.
OSStatus rsaPrivateEncrypt(const Key& privateKey, const uint8_t* in, size_t len, Bytes* out);
OSStatus rsaPublicDecrypt(const Key& publicKey, const uint8_t* in, size_t len, Bytes* out);

}  // namespace sec
