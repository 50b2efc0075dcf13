/*
 * Makes MD5 texts and runs AES over buffers held in memory. The value-level AES methods turn the
 * key into its MD5 text with keyText, whose 32 digits then fill the 32 key bytes exactly, and pass
 * on to the byte-level functions, which share one crypt step. A failed step comes back as an
 * absent optional.
 */
#include "JQIMEncryptHelper.h"

#include <cstring>

#include "JQIMStringHelper.h"
#include "foundation/Text.h"
#include "security/Cipher.h"
#include "security/Digest.h"

namespace {

sec::Bytes keyBytes(std::string_view key) {
  sec::Bytes k(32, 0);
  size_t n = std::min<size_t>(32, key.size());
  // A zero-terminated copy: bytes after a zero byte do not count.
  for (size_t i = 0; i < n && key[i] != '\0'; ++i) k[i] = static_cast<uint8_t>(key[i]);
  return k;
}

std::optional<ns::Data> aes(sec::CryptOperation op, const ns::Data& data, std::string_view key) {
  auto r = sec::crypt(op, sec::CipherAlgorithm::AES, keyBytes(key), data);
  if (!r.ok()) return std::nullopt;
  return ns::Data(r.data.begin(), r.data.end());
}

std::string keyText(const ns::Value& key) {
  // md5 answers "" for a value that is not text, so other kinds are turned into their text form
  // first.
  return JQIMEncryptHelper::md5(key.isText() ? key : ns::Value(key.stringValue()));
}

}  // namespace

std::string JQIMEncryptHelper::md5(const ns::Value& text) {
  if (JQIMStringHelper::isEmpty(text) || !text.isText()) return "";
  const std::string& s = text.text();
  std::string_view bytes(s.data(), std::strlen(s.c_str()));
  return sec::hexString(sec::md5(bytes), true);
}

std::optional<ns::Data> JQIMEncryptHelper::AES256Encrypt(const ns::Value& plaintext, const ns::Value& key) {
  if (JQIMStringHelper::isEmpty(plaintext)) return std::nullopt;
  std::string p = plaintext.isText() ? plaintext.text() : plaintext.stringValue();
  return JQIMAES256EncryptWithKey(ns::Data(p.begin(), p.end()), keyText(key));
}

std::optional<std::string> JQIMEncryptHelper::AES256Decrypt(const ns::Data& ciphertext, const ns::Value& key) {
  auto plain = JQIMAES256DecryptWithKey(ciphertext, keyText(key));
  if (!plain) return std::nullopt;
  std::string s(plain->begin(), plain->end());
  // A wrong key can by chance leave valid padding and so get past the cipher. Bytes that form no
  // text are refused here, but a result is still no proof that the key was right.
  if (!ns::isValidUtf8(s)) return std::nullopt;
  return s;
}

std::optional<ns::Data> JQIMAES256EncryptWithKey(const ns::Data& data, std::string_view key) {
  return aes(sec::CryptOperation::Encrypt, data, key);
}

std::optional<ns::Data> JQIMAES256DecryptWithKey(const ns::Data& data, std::string_view key) {
  return aes(sec::CryptOperation::Decrypt, data, key);
}
