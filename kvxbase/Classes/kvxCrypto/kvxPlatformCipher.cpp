// The platform crypto through the security stand-in.
#include "kvxPlatformCipher.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "security/Cipher.h"
#include "security/SecCertificate.h"
#include "security/SecKey.h"

namespace kvxplatform {

class RsaKey {
 public:
  explicit RsaKey(sec::Key k) : key(std::move(k)) {}
  sec::Key key;
};

namespace {

std::optional<ns::Data> des(sec::CryptOperation op, const uint8_t key[8], const uint8_t* in, size_t n) {
  if (!key || (n && !in)) return std::nullopt;
  sec::CipherOptions options;
  options.mode = sec::CipherMode::ECB;
  options.pkcs7Padding = true;
  sec::Bytes k(key, key + 8);
  sec::CryptResult r = sec::crypt(op, sec::CipherAlgorithm::DES, k, in, n, options);
  std::fill(k.begin(), k.end(), 0);
  if (!r.ok()) return std::nullopt;
  return std::move(r.data);
}

// The trust evaluation of the platform with the given certificates as the only anchors.
int32_t evaluate(const std::vector<sec::Certificate>& chain, std::vector<sec::Certificate> anchors) {
  sec::Trust trust(chain, sec::TrustPolicy::BasicX509);
  if (sec::OSStatus st = trust.setAnchorCertificates(std::move(anchors)); st != sec::errSecSuccess) return st;
  sec::TrustResult result = sec::TrustResult::Invalid;
  if (sec::OSStatus st = trust.evaluate(&result); st != sec::errSecSuccess) return st;
  return sec::trustResultAccepts(result) ? kRsaOk : kRsaTrustFailed;
}

}  // namespace

std::optional<ns::Data> desEcbEncrypt(const uint8_t key[8], const uint8_t* in, size_t n) {
  return des(sec::CryptOperation::Encrypt, key, in, n);
}

std::optional<ns::Data> desEcbDecrypt(const uint8_t key[8], const uint8_t* in, size_t n) {
  if (n == 0) return std::nullopt;
  return des(sec::CryptOperation::Decrypt, key, in, n);
}

int32_t importPkcs12(const ns::Data& file, const std::string& passphrase, RsaKeyRef& privateKey) {
  std::vector<sec::Pkcs12Item> items;
  if (sec::OSStatus st = sec::pkcs12Import(file, passphrase, &items); st != sec::errSecSuccess) return st;
  if (items.empty() || !items[0].privateKey.valid() || !items[0].certificate.valid()) return kRsaDecodeError;
  const sec::Pkcs12Item& item = items[0];
  std::vector<sec::Certificate> chain = item.chain;
  if (chain.empty()) chain.push_back(item.certificate);
  if (int32_t st = evaluate({item.certificate}, chain); st != kRsaOk) return st;
  if (item.privateKey.blockSize() == 0) return kRsaNotRsa;
  privateKey = std::make_shared<const RsaKey>(item.privateKey);
  return kRsaOk;
}

int32_t importCertificate(const ns::Data& der, RsaKeyRef& publicKey) {
  auto cert = sec::Certificate::fromDer(der);
  if (!cert || !cert->valid()) return kRsaDecodeError;
  if (int32_t st = evaluate({*cert}, {*cert}); st != kRsaOk) return st;
  auto key = cert->publicKey();
  if (!key || !key->valid()) return kRsaNotRsa;
  publicKey = std::make_shared<const RsaKey>(*key);
  return kRsaOk;
}

size_t rsaBlockSize(const RsaKey& key) { return key.key.blockSize(); }

std::optional<ns::Data> rsaPublicEncrypt(const RsaKey& key, const uint8_t* in, size_t n) {
  sec::Bytes out;
  if (sec::keyEncrypt(key.key, sec::RsaPadding::PKCS1, in, n, &out) != sec::errSecSuccess) return std::nullopt;
  return out;
}

std::optional<ns::Data> rsaPrivateDecrypt(const RsaKey& key, const uint8_t* in, size_t n) {
  sec::Bytes out;
  if (sec::keyDecrypt(key.key, sec::RsaPadding::PKCS1, in, n, &out) != sec::errSecSuccess) return std::nullopt;
  return out;
}

}  // namespace kvxplatform
