#pragma once
// Digests and ciphers of the messaging library: the upper-case MD5 text and AES-256 of short
// texts (CBC, PKCS#7, all-zero IV, the key being the MD5 text of the key text). The AES form
// is the one already stored on devices, kept only so that old values can be read and
// migrated; secrets are kept in the keychain (JQIMSecretStore).
// Keeps no state: any thread.
// Example:
//   std::string digest = JQIMEncryptHelper::md5(std::string_view("alice"));  // 32 digits
//   auto old = JQIMEncryptHelper::AES256Decrypt(storedBytes, "legacy key text");
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

class JQIMEncryptHelper {
 public:
  // 32 upper-case hexadecimal digits of the UTF-8 bytes up to the first zero byte; "" for
  // an empty text ("null" included).
  static std::string md5(const ns::Value& text);
  static std::string md5(std::string_view text) { return md5(ns::Value(std::string(text))); }
  static std::optional<ns::Data> AES256Encrypt(const ns::Value& plaintext, const ns::Value& key);
  static std::optional<std::string> AES256Decrypt(const ns::Data& ciphertext, const ns::Value& key);
};

// The byte-level operations; the key text's first 32 UTF-8 bytes (zero-padded) are the key.
std::optional<ns::Data> JQIMAES256EncryptWithKey(const ns::Data& data, std::string_view key);
std::optional<ns::Data> JQIMAES256DecryptWithKey(const ns::Data& data, std::string_view key);
