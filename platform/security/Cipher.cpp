/*
 * Runs block ciphers and AES-256-GCM through libcrypto's EVP interface and reports each outcome as
 * a status. A call checks its key and lengths, takes a cipher from a table that is filled once per
 * process, and works in a context of its own, so calls share nothing but that table. Output is
 * built in a local buffer and moved into the result only after the last step succeeds, which
 * leaves the data empty on every failure. The sealing and opening functions agree on one layout:
 * nonce, ciphertext, tag.
 */
#include "security/Cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <mutex>

#include "security/OpenSslSupport.h"
#include "security/SecRandom.h"
#include "security/SecretBytes.h"

namespace sec {

// The overwrite must come before clear(), while size() still covers the bytes. OPENSSL_cleanse is
// used because a compiler may drop a plain memset on memory that is not read again.
void wipeSecret(std::vector<uint8_t>& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}
namespace {

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// The order is a contract with fetchCipher and gcmCipher, which use fixed indexes: each ECB entry
// sits at an even index with its CBC partner right after it, and GCM is at 10. Add new names at
// the end.
constexpr const char* kCipherNames[] = {
    "DES-ECB", "DES-CBC", "DES-EDE3-ECB", "DES-EDE3-CBC", "AES-128-ECB", "AES-128-CBC",
    "AES-192-ECB", "AES-192-CBC", "AES-256-ECB", "AES-256-CBC", "AES-256-GCM"};

// Fetched once; the table keeps the references for the life of the process.
const std::array<const EVP_CIPHER*, std::size(kCipherNames)>& cipherTable() {
  static std::array<const EVP_CIPHER*, std::size(kCipherNames)> table{};
  static std::once_flag once;
  std::call_once(once, [] {
    detail::ensureProviders();
    for (size_t i = 0; i < table.size(); ++i) {
      // A cipher that no loaded provider offers leaves a null entry here, which callers turn into
      // Unimplemented.
      table[i] = EVP_CIPHER_fetch(nullptr, kCipherNames[i], nullptr);
    }
    // Failed fetches leave entries in the thread's OpenSSL error queue; clearing them keeps them
    // from being blamed on a later call.
    detail::clearOpenSslErrors();
  });
  return table;
}

const EVP_CIPHER* fetchCipher(CipherAlgorithm alg, size_t keyLen, CipherMode mode) {
  const auto& table = cipherTable();
  // Offset within an ECB/CBC pair. AES with a 24-byte key in CBC gives 6 + 1 = 7, which is
  // AES-192-CBC.
  size_t m = mode == CipherMode::CBC ? 1 : 0;
  switch (alg) {
    case CipherAlgorithm::DES: return keyLen == kDESKeySize ? table[0 + m] : nullptr;
    case CipherAlgorithm::TripleDES: return keyLen == kTripleDESKeySize ? table[2 + m] : nullptr;
    case CipherAlgorithm::AES:
      if (keyLen == 16) return table[4 + m];
      if (keyLen == 24) return table[6 + m];
      if (keyLen == 32) return table[8 + m];
      return nullptr;
  }
  return nullptr;
}

const EVP_CIPHER* gcmCipher() { return cipherTable()[10]; }

bool validKeyLength(CipherAlgorithm alg, size_t n) {
  switch (alg) {
    case CipherAlgorithm::DES: return n == kDESKeySize;
    case CipherAlgorithm::TripleDES: return n == kTripleDESKeySize;
    case CipherAlgorithm::AES: return n == 16 || n == 24 || n == 32;
  }
  return false;
}

constexpr size_t kGcmNonce = 12;
constexpr size_t kGcmTag = 16;

}  // namespace

size_t blockSize(CipherAlgorithm alg) {
  return alg == CipherAlgorithm::AES ? kAESBlockSize : kDESBlockSize;
}

CryptResult crypt(CryptOperation op, CipherAlgorithm alg, const Bytes& key, const uint8_t* data,
                  size_t len, const CipherOptions& options) {
  CryptResult r;
  const size_t bs = blockSize(alg);
  // A fresh result already holds ParamError, so the plain returns here report a bad key, IV or
  // pointer.
  if (!validKeyLength(alg, key.size())) return r;
  if (options.mode == CipherMode::CBC && !options.iv.empty() && options.iv.size() != bs) return r;
  if (!data && len) return r;
  // Only padded encryption accepts any length. Ciphertext is whole blocks whether padded or not,
  // so decryption checks it in both cases.
  if ((!options.pkcs7Padding || op == CryptOperation::Decrypt) && len % bs != 0) {
    r.status = CryptStatus::AlignmentError;
    return r;
  }
  const EVP_CIPHER* cipher = fetchCipher(alg, key.size(), options.mode);
  if (!cipher) {
    r.status = CryptStatus::Unimplemented;
    return r;
  }
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) {
    r.status = CryptStatus::MemoryFailure;
    return r;
  }
  std::array<uint8_t, kAESBlockSize> zeroIv{};
  const uint8_t* iv = nullptr;
  if (options.mode == CipherMode::CBC) iv = options.iv.empty() ? zeroIv.data() : options.iv.data();
  if (EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv, op == CryptOperation::Encrypt ? 1 : 0,
                         nullptr) != 1) {
    detail::clearOpenSslErrors();
    r.status = CryptStatus::ParamError;
    return r;
  }
  // Padding is a setting of the initialised context, so this follows the init call and precedes
  // the first update.
  EVP_CIPHER_CTX_set_padding(ctx.get(), options.pkcs7Padding ? 1 : 0);
  // Padding adds at most one block: 64 bytes under AES can grow to 80.
  Bytes out(len + bs);
  int n1 = 0, n2 = 0;
  if (len && EVP_CipherUpdate(ctx.get(), out.data(), &n1, data, static_cast<int>(len)) != 1) {
    detail::clearOpenSslErrors();
    r.status = CryptStatus::ParamError;
    return r;
  }
  // Adds the padding block when encrypting, or checks and strips it when decrypting, so the real
  // length is n1 + n2.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) != 1) {
    detail::clearOpenSslErrors();
    r.status = op == CryptOperation::Decrypt ? CryptStatus::DecodeError : CryptStatus::ParamError;
    return r;
  }
  out.resize(static_cast<size_t>(n1 + n2));
  r.status = CryptStatus::Success;
  r.data = std::move(out);
  return r;
}

CryptResult aesGcmSeal(const Bytes& key32, const uint8_t* data, size_t len,
                       std::string_view associatedData) {
  CryptResult r;
  if (key32.size() != 32 || (!data && len)) return r;
  const EVP_CIPHER* cipher = gcmCipher();
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!cipher || !ctx) {
    r.status = CryptStatus::Unimplemented;
    return r;
  }
  Bytes out(kGcmNonce + len + kGcmTag);
  // The random nonce is written straight into the head of the output, where the init call below
  // reads it. Each seal draws a new one, because GCM breaks down if a nonce repeats under one key.
  if (!randomBytes(out.data(), kGcmNonce)) {
    r.status = CryptStatus::MemoryFailure;
    return r;
  }
  int n = 0;
  bool ok = EVP_EncryptInit_ex2(ctx.get(), cipher, key32.data(), out.data(), nullptr) == 1;
  if (ok && !associatedData.empty()) {
    // A null output pointer tells EVP that these bytes are associated data: authenticated, but not
    // encrypted or stored in the output. They must go in before the plaintext.
    ok = EVP_EncryptUpdate(ctx.get(), nullptr, &n,
                           reinterpret_cast<const uint8_t*>(associatedData.data()),
                           static_cast<int>(associatedData.size())) == 1;
  }
  int n1 = 0, n2 = 0;
  if (ok && len) {
    ok = EVP_EncryptUpdate(ctx.get(), out.data() + kGcmNonce, &n1, data, static_cast<int>(len)) == 1;
  }
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), out.data() + kGcmNonce + n1, &n2) == 1;
  // The tag exists only once the final call has run.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTag,
                                 out.data() + kGcmNonce + len) == 1;
  if (!ok) {
    detail::clearOpenSslErrors();
    r.status = CryptStatus::ParamError;
    return r;
  }
  r.status = CryptStatus::Success;
  r.data = std::move(out);
  return r;
}

CryptResult aesGcmOpen(const Bytes& key32, const uint8_t* sealed, size_t len,
                       std::string_view associatedData) {
  CryptResult r;
  if (key32.size() != 32 || (!sealed && len)) return r;
  // The shortest valid input is 12 + 16 = 28 bytes, an empty plaintext. Checking first also keeps
  // the bodyLen subtraction from wrapping.
  if (len < kGcmNonce + kGcmTag) {
    r.status = CryptStatus::DecodeError;
    return r;
  }
  const EVP_CIPHER* cipher = gcmCipher();
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!cipher || !ctx) {
    r.status = CryptStatus::Unimplemented;
    return r;
  }
  const size_t bodyLen = len - kGcmNonce - kGcmTag;
  Bytes out(bodyLen + kAESBlockSize);
  int n = 0, n1 = 0, n2 = 0;
  bool ok = EVP_DecryptInit_ex2(ctx.get(), cipher, key32.data(), sealed, nullptr) == 1;
  if (ok && !associatedData.empty()) {
    ok = EVP_DecryptUpdate(ctx.get(), nullptr, &n,
                           reinterpret_cast<const uint8_t*>(associatedData.data()),
                           static_cast<int>(associatedData.size())) == 1;
  }
  if (ok && bodyLen) {
    ok = EVP_DecryptUpdate(ctx.get(), out.data(), &n1, sealed + kGcmNonce,
                           static_cast<int>(bodyLen)) == 1;
  }
  // Copied because the control call takes a non-const pointer, while the sealed input is const.
  Bytes tag(sealed + kGcmNonce + bodyLen, sealed + len);
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTag, tag.data()) == 1;
  // The tag is compared here. Until this succeeds the bytes in out are unauthenticated, so they
  // must not reach the caller.
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), out.data() + n1, &n2) == 1;
  if (!ok) {
    detail::clearOpenSslErrors();
    r.status = CryptStatus::DecodeError;
    return r;
  }
  out.resize(static_cast<size_t>(n1 + n2));
  r.status = CryptStatus::Success;
  r.data = std::move(out);
  return r;
}

}  // namespace sec
