#include "kvxRSASecurity.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/Bundle.h"
#include "kvxCipherSettings.h"

namespace {

std::mutex g_classLock;
std::shared_ptr<kvxRSASecurity> g_rSASecurityShared;

// Reads a whole file; nullopt when it cannot be read.
std::optional<ns::Data> readFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  ns::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::shared_ptr<kvxRSASecurity> kvxRSASecurity::getShareInstance() {
  std::lock_guard<std::mutex> lock(g_classLock);
  if (!g_rSASecurityShared) {
    auto made = std::make_shared<kvxRSASecurity>();
    made->load();
    g_rSASecurityShared = std::move(made);
  }
  return g_rSASecurityShared;
}

void kvxRSASecurity::resetShareInstance() {
  std::lock_guard<std::mutex> lock(g_classLock);
  g_rSASecurityShared.reset();
}

void kvxRSASecurity::load() {
  auto settings = kvxCurrentCipherSettings();
  auto bundle = ns::Bundle::mainBundle();
  setBSecurity(false);
  auto p12 = bundle->pathForResource("kvx", "p12");
  auto der = bundle->pathForResource("kvx", "der");
  if (!p12 || !der) return;
  if (extractEveryThingFromPKCS12File(*p12, settings->rsaPassphrase) == 0 &&
      extractPublicKeyFromCertificateFile(*der) == 0) {
    setBSecurity(privateKey() && publicKey());
  }
}

int32_t kvxRSASecurity::extractEveryThingFromPKCS12File(const std::string& path, const std::string& passphrase) {
  if (privateKey()) return -1;
  auto file = readFile(path);
  if (!file) return -1;
  kvxplatform::RsaKeyRef key;
  int32_t status = kvxplatform::importPkcs12(*file, passphrase, key);
  if (status != 0) return status;
  std::lock_guard<std::mutex> lock(lock_);
  if (_privateKey) return -1;
  _privateKey = std::move(key);
  return 0;
}

int32_t kvxRSASecurity::extractPublicKeyFromCertificateFile(const std::string& path) {
  if (publicKey()) return -1;
  auto file = readFile(path);
  if (!file || file->empty()) return -1;
  kvxplatform::RsaKeyRef key;
  int32_t status = kvxplatform::importCertificate(*file, key);
  if (status != 0) return status;
  std::lock_guard<std::mutex> lock(lock_);
  if (_publicKey) return -1;
  _publicKey = std::move(key);
  return 0;
}

std::optional<ns::Data> kvxRSASecurity::encryptWithPublicKey(const ns::Data& data) const {
  auto key = publicKey();
  if (!key) return std::nullopt;
  const size_t block = kvxplatform::rsaBlockSize(*key);
  // One byte more room than PKCS#1 v1.5 needs, as the peers expect.
  if (block <= 12) return std::nullopt;
  const size_t chunk = block - 12;
  ns::Data out;
  out.reserve((data.size() + chunk - 1) / chunk * block);
  for (size_t off = 0; off < data.size(); off += chunk) {
    auto part = kvxplatform::rsaPublicEncrypt(*key, data.data() + off, std::min(chunk, data.size() - off));
    if (!part) return std::nullopt;
    out.insert(out.end(), part->begin(), part->end());
  }
  return out;
}

std::optional<ns::Data> kvxRSASecurity::decryptWithPrivateKey(const ns::Data& data) const {
  auto key = privateKey();
  if (!key) return std::nullopt;
  const size_t block = kvxplatform::rsaBlockSize(*key);
  if (block == 0) return std::nullopt;
  ns::Data out;
  for (size_t off = 0; off < data.size(); off += block) {
    auto part = kvxplatform::rsaPrivateDecrypt(*key, data.data() + off, std::min(block, data.size() - off));
    if (!part) return std::nullopt;
    out.insert(out.end(), part->begin(), part->end());
  }
  return out;
}

kvxplatform::RsaKeyRef kvxRSASecurity::privateKey() const {
  std::lock_guard<std::mutex> lock(lock_);
  return _privateKey;
}

kvxplatform::RsaKeyRef kvxRSASecurity::publicKey() const {
  std::lock_guard<std::mutex> lock(lock_);
  return _publicKey;
}

bool kvxRSASecurity::bSecurity() const {
  std::lock_guard<std::mutex> lock(lock_);
  return _bSecurity;
}

void kvxRSASecurity::setBSecurity(bool b) {
  std::lock_guard<std::mutex> lock(lock_);
  _bSecurity = b;
}
