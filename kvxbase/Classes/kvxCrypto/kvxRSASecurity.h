#pragma once
// The one process-wide holder of the RSA keys of the bundle: the private key of "kvx.p12"
// and the public key of the certificate "kvx.der". Encryption with the public key and
// decryption with the private key, block by block with PKCS#1 v1.5 padding.
//
// The keys are held under a lock: any thread may encrypt and decrypt.
//
//   auto rsa = kvxRSASecurity::getShareInstance();  // loads kvx.p12 and kvx.der once
//   auto sealed = rsa->encryptWithPublicKey(password);
//   if (!sealed) ...  // no key or a cipher error
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "kvxPlatformCipher.h"

class kvxRSASecurity : public ns::Object {
 public:
  // The shared object, made and loaded from the bundle on the first call.
  static std::shared_ptr<kvxRSASecurity> getShareInstance();
  // Forgets the shared object, so the next call loads again (tests).
  static void resetShareInstance();

  std::string className() const override { return "kvxRSASecurity"; }

  // 0 on success; -1 when a private key is already held or the file cannot be read; else
  // the platform's status (kvxplatform::kRsa*).
  int32_t extractEveryThingFromPKCS12File(const std::string& path, const std::string& passphrase);
  // 0 on success; -1 when a public key is already held or the file is missing or empty;
  // else the platform's status.
  int32_t extractPublicKeyFromCertificateFile(const std::string& path);

  // nullopt on any cipher error or without the key. Empty data gives empty data.
  std::optional<ns::Data> encryptWithPublicKey(const ns::Data& data) const;
  std::optional<ns::Data> decryptWithPrivateKey(const ns::Data& data) const;

  kvxplatform::RsaKeyRef privateKey() const;
  kvxplatform::RsaKeyRef publicKey() const;
  bool bSecurity() const;
  void setBSecurity(bool b);

  kvxRSASecurity() = default;  // use getShareInstance; public only for make_shared

 private:
  void load();

  mutable std::mutex lock_;
  kvxplatform::RsaKeyRef _privateKey;
  kvxplatform::RsaKeyRef _publicKey;
  bool _bSecurity = false;
};
