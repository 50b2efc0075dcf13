/*
 * Computes digests and HMACs with libcrypto, in one call or piece by piece, and turns bytes into
 * hex text. Every path gets its algorithm from one lookup that is filled on first use and then
 * shared by all threads. Output goes into a buffer of the largest digest size and is cut to the
 * length libcrypto reports; a failed computation gives an empty result.
 */
#include "security/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

namespace sec {
namespace {

// Fetched once: an implicit fetch on every call costs more than hashing a short text.
const EVP_MD* mdOf(DigestAlgorithm alg) {
  // Entries follow the order of DigestAlgorithm, whose value is the index. C++ runs this
  // initialiser once even when threads race to it.
  static const EVP_MD* const table[] = {
      EVP_MD_fetch(nullptr, "MD5", nullptr), EVP_MD_fetch(nullptr, "SHA1", nullptr),
      EVP_MD_fetch(nullptr, "SHA256", nullptr), EVP_MD_fetch(nullptr, "SHA512", nullptr)};
  // The mask keeps the index within the four entries. If the fetch gave null, the switch below
  // falls back to the built-in method objects.
  const EVP_MD* md = table[static_cast<int>(alg) & 3];
  if (md) return md;
  switch (alg) {
    case DigestAlgorithm::MD5: return EVP_md5();
    case DigestAlgorithm::SHA1: return EVP_sha1();
    case DigestAlgorithm::SHA256: return EVP_sha256();
    case DigestAlgorithm::SHA512: return EVP_sha512();
  }
  return EVP_sha256();
}

const uint8_t* bytesOf(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

size_t digestLength(DigestAlgorithm alg) {
  switch (alg) {
    case DigestAlgorithm::MD5: return kMD5Length;
    case DigestAlgorithm::SHA1: return kSHA1Length;
    case DigestAlgorithm::SHA256: return kSHA256Length;
    case DigestAlgorithm::SHA512: return kSHA512Length;
  }
  return 0;
}

Bytes digest(DigestAlgorithm alg, const uint8_t* data, size_t len) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int outLen = 0;
  static const uint8_t kEmpty = 0;
  // Null data counts as empty input, whatever len says, and libcrypto still receives a valid
  // pointer.
  if (EVP_Digest(data ? data : &kEmpty, data ? len : 0, out.data(), &outLen, mdOf(alg),
                 nullptr) != 1) {
    return {};
  }
  out.resize(outLen);
  return out;
}

Bytes digest(DigestAlgorithm alg, std::string_view data) {
  return digest(alg, bytesOf(data), data.size());
}

// If no context could be allocated, ctx_ stays null: update() then does nothing and finish()
// returns empty bytes.
DigestContext::DigestContext(DigestAlgorithm alg) : alg_(alg), ctx_(EVP_MD_CTX_new()) {
  if (ctx_) EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), mdOf(alg_), nullptr);
}

DigestContext::~DigestContext() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void DigestContext::update(const uint8_t* data, size_t len) {
  if (ctx_ && data && len) EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, len);
}

void DigestContext::update(std::string_view data) { update(bytesOf(data), data.size()); }

Bytes DigestContext::finish() {
  if (!ctx_) return {};
  auto* ctx = static_cast<EVP_MD_CTX*>(ctx_);
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int outLen = 0;
  if (EVP_DigestFinal_ex(ctx, out.data(), &outLen) != 1) outLen = 0;
  out.resize(outLen);
  // A finalised context takes no more data until it is initialised again; this is what lets the
  // object be reused for the next digest.
  EVP_DigestInit_ex(ctx, mdOf(alg_), nullptr);
  return out;
}

Bytes hmac(DigestAlgorithm alg, const uint8_t* key, size_t keyLen, const uint8_t* data,
           size_t len) {
  static const uint8_t kEmpty = 0;
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int outLen = 0;
  // A null key or message is likewise treated as empty.
  if (!HMAC(mdOf(alg), key ? key : &kEmpty, key ? static_cast<int>(keyLen) : 0,
            data ? data : &kEmpty, data ? len : 0, out.data(), &outLen)) {
    return {};
  }
  out.resize(outLen);
  return out;
}

Bytes hmac(DigestAlgorithm alg, std::string_view key, std::string_view data) {
  return hmac(alg, bytesOf(key), key.size(), bytesOf(data), data.size());
}

std::string hexString(const uint8_t* data, size_t len, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (size_t i = 0; i < len; ++i) {
    // High half first: 0xaf becomes "af".
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 0x0f]);
  }
  return out;
}

}  // namespace sec
