#pragma once
// RSA with keys given as hexadecimal text (1024-bit keys: 256 digits of modulus and private
// exponent, at most 6 of public exponent) and the raw PKCS#1 v1.5 operations, on libcrypto.
// Texts of another length are refused rather than read past their end or cut silently.
// Keeps no state (each operation makes its own key context): any thread.
// Example:
//   auto cipher = JQIMRsaHelper::rsaPublicKeyEncryptString("secret", "10001", modulusHex);
//   if (!cipher) return;  // key texts of the wrong form, or a plaintext over 117 bytes
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "security/SecKey.h"

// The key context of one operation: the byte copies and the key objects made from them.
struct rsa_key_context {
  std::optional<sec::Key> publicKey, privateKey;
  std::vector<uint8_t> publicExponent, privateExponent, modulus;
  int32_t publicExponentLength = 0, privateExponentLength = 0, modulusLength = 0;

  // Each array that is given is copied; 0.
  int set_key_bytes(const uint8_t* pubExp, int32_t pubLen, const uint8_t* privExp, int32_t privLen,
                    const uint8_t* mod, int32_t modLen);
  // 0, or -1 when the numbers do not make a key.
  int make_private_key();
  int make_public_key();
  // Bytes written (the key size), or -1; the output is the key size long whatever the result.
  int pubkey_encrypt(const uint8_t* in, uint32_t len, std::vector<uint8_t>* out);
  int prikey_encrypt(const uint8_t* in, uint32_t len, std::vector<uint8_t>* out);
  int pubkey_decrypt(const uint8_t* in, uint32_t len, std::vector<uint8_t>* out);
  int prikey_decrypt(const uint8_t* in, uint32_t len, std::vector<uint8_t>* out);
};

class JQIMRsaHelper {
 public:
  // 256 lower-case hexadecimal digits; nullopt for key texts of the wrong form, a plaintext
  // over 117 bytes or a library failure.
  static std::optional<std::string> rsaPublicKeyEncryptString(const ns::Value& plaintext, const std::string& pubExpd,
                                                              const std::string& module);
  static std::optional<std::string> rsaPrivateKeyEncryptString(const ns::Value& plaintext, const std::string& pubExpd,
                                                               const std::string& privExpd, const std::string& module);
  // The plaintext; "" when the block does not decrypt; nullopt for texts of the wrong form.
  static std::optional<std::string> rsaPublicKeyDecryptString(const std::string& ciphertext,
                                                              const std::string& pubExpd, const std::string& module);
  static std::optional<std::string> rsaPrivateKeyDecryptString(const std::string& ciphertext,
                                                               const std::string& pubExpd,
                                                               const std::string& privExpd, const std::string& module);
  // length/2 + 1 bytes, the last 0; nullopt for a blank text. A pair that is not
  // hexadecimal gives 0.
  static std::optional<std::vector<uint8_t>> charFromHexString(const std::string& hex);
};
