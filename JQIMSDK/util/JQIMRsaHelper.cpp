#include "JQIMRsaHelper.h"

#include <cctype>
#include <cstring>

#include "JQIMDataHelper.h"
#include "JQStringHelper.h"
#include "security/Digest.h"

namespace {

constexpr size_t kKeyBytes = 128;

bool isHex(const std::string& s) {
  for (unsigned char c : s)
    if (!std::isxdigit(c)) return false;
  return true;
}

// Exactly `digits` hexadecimal digits.
bool fixedHex(const std::string& s, size_t digits) { return s.size() == digits && isHex(s); }

// Public exponent: 1 to 6 digits, left-padded to 6, three bytes.
std::optional<std::vector<uint8_t>> exponentBytes(const std::string& e) {
  if (e.empty() || e.size() > 6 || !isHex(e)) return std::nullopt;
  std::string padded = std::string(6 - e.size(), '0') + e;
  auto b = JQIMDataHelper::charFromHexString(padded);
  b.resize(3);
  return b;
}

std::optional<std::vector<uint8_t>> keyBytes(const std::string& hex) {
  if (!fixedHex(hex, 2 * kKeyBytes)) return std::nullopt;
  auto b = JQIMDataHelper::charFromHexString(hex);
  b.resize(kKeyBytes);
  return b;
}

std::string plaintextBytes(const ns::Value& p) {
  std::string t = JQStringHelper::isEmpty(&p) ? std::string() : (p.isText() ? p.text() : p.stringValue());
  return std::string(t.c_str(), std::strlen(t.c_str()));
}

std::string zeroTerminated(const std::vector<uint8_t>& out) {
  size_t n = 0;
  while (n < out.size() && out[n] != 0) ++n;
  return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

int finish(sec::OSStatus st, const sec::Bytes& got, size_t size, std::vector<uint8_t>* out) {
  out->assign(size, 0);
  if (st != sec::errSecSuccess) return -1;
  std::copy_n(got.begin(), std::min(got.size(), size), out->begin());
  return static_cast<int>(got.size());
}

}  // namespace

int rsa_key_context::set_key_bytes(const uint8_t* pubExp, int32_t pubLen, const uint8_t* privExp, int32_t privLen,
                                   const uint8_t* mod, int32_t modLen) {
  auto take = [](const uint8_t* p, int32_t n, std::vector<uint8_t>& dst, int32_t& len) {
    if (!p || n <= 0) return;
    dst.assign(p, p + n);
    len = n;
  };
  take(pubExp, pubLen, publicExponent, publicExponentLength);
  take(privExp, privLen, privateExponent, privateExponentLength);
  take(mod, modLen, modulus, modulusLength);
  return 0;
}

int rsa_key_context::make_private_key() {
  privateKey = sec::Key::fromRsaComponents(modulus, publicExponent, &privateExponent);
  return privateKey ? 0 : -1;
}

int rsa_key_context::make_public_key() {
  publicKey = sec::Key::fromRsaComponents(modulus, publicExponent);
  return publicKey ? 0 : -1;
}

int rsa_key_context::pubkey_encrypt(const uint8_t* in, uint32_t len, std::vector<uint8_t>* out) {
  if (!publicKey) return -1;
  sec::Bytes got;
  return finish(sec::keyEncrypt(*publicKey, sec::RsaPadding::PKCS1, in, len, &got), got, publicKey->blockSize(), out);
}

int rsa_key_context::prikey_encrypt(const uint8_t* in, uint32_t len, std::vector<uint8_t>* out) {
  if (!privateKey) return -1;
  sec::Bytes got;
  return finish(sec::rsaPrivateEncrypt(*privateKey, in, len, &got), got, privateKey->blockSize(), out);
}

int rsa_key_context::pubkey_decrypt(const uint8_t* in, uint32_t len, std::vector<uint8_t>* out) {
  if (!publicKey) return -1;
  sec::Bytes got;
  return finish(sec::rsaPublicDecrypt(*publicKey, in, len, &got), got, publicKey->blockSize(), out);
}

int rsa_key_context::prikey_decrypt(const uint8_t* in, uint32_t len, std::vector<uint8_t>* out) {
  if (!privateKey) return -1;
  sec::Bytes got;
  return finish(sec::keyDecrypt(*privateKey, sec::RsaPadding::PKCS1, in, len, &got), got, privateKey->blockSize(),
                out);
}

namespace {

// Makes the context's key from the hexadecimal texts: the private key when privExpd is
// given, else the public one. False for texts of the wrong form or numbers that make no key.
bool loadKey(rsa_key_context& ctx, const std::string& pubExpd, const std::string* privExpd, const std::string& module) {
  auto e = exponentBytes(pubExpd);
  auto n = keyBytes(module);
  auto d = privExpd ? keyBytes(*privExpd) : std::nullopt;
  if (!e || !n || (privExpd && !d)) return false;
  ctx.set_key_bytes(e->data(), 3, d ? d->data() : nullptr, d ? kKeyBytes : 0, n->data(), kKeyBytes);
  return (d ? ctx.make_private_key() : ctx.make_public_key()) == 0;
}

using KeyOperation = int (rsa_key_context::*)(const uint8_t*, uint32_t, std::vector<uint8_t>*);

std::optional<std::string> encryptToHex(const ns::Value& plaintext, const std::string& pubExpd,
                                        const std::string* privExpd, const std::string& module, KeyOperation op) {
  rsa_key_context ctx;
  if (!loadKey(ctx, pubExpd, privExpd, module)) return std::nullopt;
  std::string p = plaintextBytes(plaintext);
  std::vector<uint8_t> out;
  if ((ctx.*op)(reinterpret_cast<const uint8_t*>(p.data()), static_cast<uint32_t>(p.size()), &out) < 0)
    return std::nullopt;
  return sec::hexString(out);  // lower case
}

std::optional<std::string> decryptFromHex(const std::string& ciphertext, const std::string& pubExpd,
                                          const std::string* privExpd, const std::string& module, KeyOperation op) {
  auto c = keyBytes(ciphertext);
  rsa_key_context ctx;
  if (!c || !loadKey(ctx, pubExpd, privExpd, module)) return std::nullopt;
  std::vector<uint8_t> out;
  (ctx.*op)(c->data(), kKeyBytes, &out);
  return zeroTerminated(out);
}

}  // namespace

std::optional<std::string> JQIMRsaHelper::rsaPublicKeyEncryptString(const ns::Value& plaintext,
                                                                    const std::string& pubExpd,
                                                                    const std::string& module) {
  return encryptToHex(plaintext, pubExpd, nullptr, module, &rsa_key_context::pubkey_encrypt);
}

std::optional<std::string> JQIMRsaHelper::rsaPrivateKeyEncryptString(const ns::Value& plaintext,
                                                                     const std::string& pubExpd,
                                                                     const std::string& privExpd,
                                                                     const std::string& module) {
  return encryptToHex(plaintext, pubExpd, &privExpd, module, &rsa_key_context::prikey_encrypt);
}

std::optional<std::string> JQIMRsaHelper::rsaPublicKeyDecryptString(const std::string& ciphertext,
                                                                    const std::string& pubExpd,
                                                                    const std::string& module) {
  return decryptFromHex(ciphertext, pubExpd, nullptr, module, &rsa_key_context::pubkey_decrypt);
}

std::optional<std::string> JQIMRsaHelper::rsaPrivateKeyDecryptString(const std::string& ciphertext,
                                                                     const std::string& pubExpd,
                                                                     const std::string& privExpd,
                                                                     const std::string& module) {
  return decryptFromHex(ciphertext, pubExpd, &privExpd, module, &rsa_key_context::prikey_decrypt);
}

std::optional<std::vector<uint8_t>> JQIMRsaHelper::charFromHexString(const std::string& hex) {
  if (JQStringHelper::stringWithTrim(ns::Value(hex)).empty()) return std::nullopt;
  return JQIMDataHelper::charFromHexString(hex);
}
