#pragma once
// Block ciphers of the platform's crypto library (DES, triple DES, AES in ECB or CBC,
// PKCS#7 padding or none), on libcrypto. Failures are status values, never exceptions.
// Any thread.
//
//   sec::CipherOptions cbc;  // CBC, PKCS#7, zero IV unless one is given
//   sec::CryptResult r = sec::encrypt(sec::CipherAlgorithm::AES, key32, plain, cbc);
//   if (!r.ok()) return r.status;  // e.g. ParamError for a key of the wrong length
//   auto back = sec::decrypt(sec::CipherAlgorithm::AES, key32, r.data, cbc);
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sec {

using Bytes = std::vector<uint8_t>;

// Status numbers as the platform's crypto library reports them.
enum class CryptStatus : int32_t {
  Success = 0,
  ParamError = -4300,      // bad key or IV length, unknown algorithm
  BufferTooSmall = -4301,
  MemoryFailure = -4302,
  AlignmentError = -4303,  // input not a whole number of blocks where it must be
  DecodeError = -4304,     // bad padding on decryption
  Unimplemented = -4305,   // the cipher is not available (e.g. no legacy provider)
};

enum class CipherAlgorithm {
  DES,        // 8-byte key
  TripleDES,  // 24-byte key (three DES keys, encrypt-decrypt-encrypt)
  AES,        // 16, 24 or 32-byte key: AES-128, -192, -256
};

enum class CipherMode { ECB, CBC };
enum class CryptOperation { Encrypt, Decrypt };

constexpr size_t kDESKeySize = 8;
constexpr size_t kTripleDESKeySize = 24;
constexpr size_t kDESBlockSize = 8;
constexpr size_t kAESBlockSize = 16;

size_t blockSize(CipherAlgorithm alg);

struct CryptResult {
  CryptStatus status = CryptStatus::ParamError;
  Bytes data;
  bool ok() const { return status == CryptStatus::Success; }
};

struct CipherOptions {
  CipherMode mode = CipherMode::CBC;
  bool pkcs7Padding = true;
  // CBC only; empty means all zero bytes, otherwise it must be one block long.
  Bytes iv;
};

// One-shot encryption or decryption of the whole input.
CryptResult crypt(CryptOperation op, CipherAlgorithm alg, const Bytes& key, const uint8_t* data,
                  size_t len, const CipherOptions& options = {});
inline CryptResult crypt(CryptOperation op, CipherAlgorithm alg, const Bytes& key,
                         const Bytes& data, const CipherOptions& options = {}) {
  return crypt(op, alg, key, data.data(), data.size(), options);
}

inline CryptResult encrypt(CipherAlgorithm alg, const Bytes& key, const Bytes& data,
                           const CipherOptions& options = {}) {
  return crypt(CryptOperation::Encrypt, alg, key, data, options);
}
inline CryptResult decrypt(CipherAlgorithm alg, const Bytes& key, const Bytes& data,
                           const CipherOptions& options = {}) {
  return crypt(CryptOperation::Decrypt, alg, key, data, options);
}

// Authenticated encryption for data this system keeps at rest: AES-256-GCM with a
// 12-byte nonce and a 16-byte tag. Output of seal: nonce || ciphertext || tag.
// open fails (DecodeError) when the key is wrong or anything was altered.
CryptResult aesGcmSeal(const Bytes& key32, const uint8_t* data, size_t len,
                       std::string_view associatedData = {});
CryptResult aesGcmOpen(const Bytes& key32, const uint8_t* sealed, size_t len,
                       std::string_view associatedData = {});

}  // namespace sec
