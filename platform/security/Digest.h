#pragma once
// Message digests and keyed digests of the platform's crypto library, on libcrypto.
// Any thread; a DigestContext belongs to one thread at a time.
//
//   sec::Bytes sum = sec::sha256("text");
//   sec::Bytes mac = sec::hmac(sec::DigestAlgorithm::SHA256, key, body);
//   sec::DigestContext file(sec::DigestAlgorithm::MD5);
//   file.update(piece);  // as the pieces arrive
//   sec::Bytes whole = file.finish();
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sec {

using Bytes = std::vector<uint8_t>;

enum class DigestAlgorithm { MD5, SHA1, SHA256, SHA512 };

constexpr size_t kMD5Length = 16;
constexpr size_t kSHA1Length = 20;
constexpr size_t kSHA256Length = 32;
constexpr size_t kSHA512Length = 64;

size_t digestLength(DigestAlgorithm alg);

// The digest of the bytes; never fails for a valid algorithm (empty input included).
Bytes digest(DigestAlgorithm alg, const uint8_t* data, size_t len);
Bytes digest(DigestAlgorithm alg, std::string_view data);

inline Bytes md5(std::string_view data) { return digest(DigestAlgorithm::MD5, data); }
inline Bytes md5(const Bytes& data) { return digest(DigestAlgorithm::MD5, data.data(), data.size()); }
inline Bytes sha1(std::string_view data) { return digest(DigestAlgorithm::SHA1, data); }
inline Bytes sha1(const Bytes& data) { return digest(DigestAlgorithm::SHA1, data.data(), data.size()); }
inline Bytes sha256(std::string_view data) { return digest(DigestAlgorithm::SHA256, data); }
inline Bytes sha256(const Bytes& data) {
  return digest(DigestAlgorithm::SHA256, data.data(), data.size());
}
inline Bytes sha512(std::string_view data) { return digest(DigestAlgorithm::SHA512, data); }
inline Bytes sha512(const Bytes& data) {
  return digest(DigestAlgorithm::SHA512, data.data(), data.size());
}

// Incremental digest for data that arrives in pieces (files, streams).
class DigestContext {
 public:
  explicit DigestContext(DigestAlgorithm alg);
  ~DigestContext();
  DigestContext(const DigestContext&) = delete;
  DigestContext& operator=(const DigestContext&) = delete;

  void update(const uint8_t* data, size_t len);
  void update(std::string_view data);
  // The digest of everything given so far; the context then starts afresh.
  Bytes finish();

 private:
  DigestAlgorithm alg_;
  void* ctx_;  // EVP_MD_CTX
};

// HMAC (RFC 2104) with the given digest; any key length.
Bytes hmac(DigestAlgorithm alg, const uint8_t* key, size_t keyLen, const uint8_t* data,
           size_t len);
Bytes hmac(DigestAlgorithm alg, std::string_view key, std::string_view data);

// Hexadecimal text of bytes, two digits each.
std::string hexString(const uint8_t* data, size_t len, bool upperCase = false);
inline std::string hexString(const Bytes& data, bool upperCase = false) {
  return hexString(data.data(), data.size(), upperCase);
}

}  // namespace sec
