#pragma once
// X.509 certificates, PKCS#12 import and trust evaluation of the platform's security
// services, on libcrypto.
//
// Any thread: copies of a certificate share it read-only; a Trust is used by one thread at
// a time.
//
//   auto leaf = sec::Certificate::fromPem(serverPem);
//   auto anchor = sec::Certificate::fromPem(bundledCaPem);
//   if (!leaf || !anchor) return false;
//   sec::Trust trust({*leaf}, sec::TrustPolicy::SSL, "quote.example.com");
//   trust.setAnchorCertificates({*anchor});  // only the app's own root is trusted
//   sec::TrustResult verdict{};
//   bool ok = trust.evaluate(&verdict) == sec::errSecSuccess && sec::trustResultAccepts(verdict);
#include <openssl/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "security/SecKey.h"
#include "security/SecStatus.h"

namespace sec {

// A reference to one certificate; copies share it.
class Certificate {
 public:
  Certificate() = default;

  static std::optional<Certificate> fromDer(const Bytes& der);
  // The first certificate of a PEM text.
  static std::optional<Certificate> fromPem(std::string_view pem);
  // Every certificate of a PEM text, in order (bundles, chains).
  static std::vector<Certificate> allFromPem(std::string_view pem);
  // Takes a new reference to an OpenSSL certificate (a TLS peer's, for example).
  static std::optional<Certificate> fromNative(X509* x509);

  bool valid() const { return x509_ != nullptr; }
  Bytes der() const;
  // The subject's common name, or the whole subject line when it has none.
  std::string subjectSummary() const;
  // The certificate's RSA public key; absent for other key types.
  std::optional<Key> publicKey() const;
  X509* native() const { return x509_.get(); }

 private:
  std::shared_ptr<X509> x509_;
};

enum class TrustResult : uint32_t {
  Invalid = 0,
  Proceed = 1,
  Deny = 3,
  Unspecified = 4,  // trusted through an anchor, without a user setting
  RecoverableTrustFailure = 5,  // untrusted, expired, wrong host...
  FatalTrustFailure = 6,  // malformed or badly signed
  OtherError = 7,
};

// True for the two results that mean "trusted".
inline bool trustResultAccepts(TrustResult r) {
  return r == TrustResult::Proceed || r == TrustResult::Unspecified;
}

enum class TrustPolicy {
  BasicX509,  // chain and validity only
  SSL,        // also the server purpose and, when given, the host name
};

// A certificate chain (leaf first) to be evaluated under a policy. Without anchors the
// system's trust store decides; once anchors are set only they are trusted, unless
// setAnchorCertificatesOnly(false) adds the system's store back.
class Trust {
 public:
  Trust(std::vector<Certificate> chain, TrustPolicy policy = TrustPolicy::BasicX509,
        std::string host = {});

  OSStatus setAnchorCertificates(std::vector<Certificate> anchors);
  void setAnchorCertificatesOnly(bool only) { anchorsOnly_ = only; }
  // Evaluates as of this moment instead of now.
  void setVerifyDate(std::time_t when) { verifyTime_ = when; }

  // errSecParam for an empty chain; the verdict goes to *result.
  OSStatus evaluate(TrustResult* result);
  // Why the last evaluation refused, as OpenSSL words it; empty after success.
  const std::string& failureReason() const { return failure_; }

  size_t certificateCount() const { return chain_.size(); }
  const std::vector<Certificate>& certificates() const { return chain_; }
  // The leaf's public key.
  std::optional<Key> copyPublicKey() const;

 private:
  std::vector<Certificate> chain_;
  std::vector<Certificate> anchors_;
  TrustPolicy policy_;
  std::string host_;
  bool anchorsSet_ = false;
  bool anchorsOnly_ = true;
  std::optional<std::time_t> verifyTime_;
  std::string failure_;
};

// What one PKCS#12 file holds: the private key with its certificate, and the chain
// (the identity's certificate first, then the other certificates of the file).
struct Pkcs12Item {
  Key privateKey;
  Certificate certificate;
  std::vector<Certificate> chain;
};

// errSecAuthFailed for a wrong passphrase, errSecDecode for bytes that are not PKCS#12 or
// hold no key and certificate.
OSStatus pkcs12Import(const Bytes& p12, std::string_view passphrase,
                      std::vector<Pkcs12Item>* items);

}  // namespace sec
