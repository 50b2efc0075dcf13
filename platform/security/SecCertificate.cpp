/*
 * Parses X.509 certificates, judges chains and unpacks PKCS#12 files by calling libcrypto and
 * turning its results into value types and status codes. Parsed certificates are held in a shared
 * pointer made by wrap, so copies of a Certificate share one X509. A Trust gathers its chain,
 * anchors and options first; evaluate then builds a new store and context from them on each call.
 * pkcs12Import passes what it unpacks through the fromNative functions, which take their own
 * references.
 */
#include "security/SecCertificate.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "security/OpenSslSupport.h"

namespace sec {
namespace {

// Takes over one reference that the caller already owns; the last copy to go releases it.
std::shared_ptr<X509> wrap(X509* x) {
  return std::shared_ptr<X509>(x, [](X509* c) { X509_free(c); });
}

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

struct StoreFree {
  void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct StoreCtxFree {
  void operator()(X509_STORE_CTX* s) const { X509_STORE_CTX_free(s); }
};
// Frees the stack but not its elements, which evaluate pushes without a new reference and which
// still belong to chain_.
struct StackFree {
  void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); }
};

// Bad signatures, unreadable keys or date fields and revocation are fatal. The rest, such as an
// expired certificate or an unknown issuer, falls to the default and counts as recoverable.
TrustResult classify(int err) {
  switch (err) {
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_CRL_SIGNATURE_FAILURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
    case X509_V_ERR_CERT_REVOKED:
      return TrustResult::FatalTrustFailure;
    default:
      return TrustResult::RecoverableTrustFailure;
  }
}

}  // namespace

std::optional<Certificate> Certificate::fromDer(const Bytes& der) {
  if (der.empty()) return std::nullopt;
  // d2i_X509 moves the pointer it is given past what it read, so it gets a separate one.
  const unsigned char* p = der.data();
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  detail::clearOpenSslErrors();
  if (!x) return std::nullopt;
  Certificate c;
  c.x509_ = wrap(x);
  return c;
}

std::optional<Certificate> Certificate::fromPem(std::string_view pem) {
  auto all = allFromPem(pem);
  if (all.empty()) return std::nullopt;
  return all.front();
}

std::vector<Certificate> Certificate::allFromPem(std::string_view pem) {
  std::vector<Certificate> out;
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return out;
  // The reader skips PEM blocks of other kinds, such as private keys. The loop ends at the first
  // certificate that does not parse; those read before it are kept.
  while (X509* x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    Certificate c;
    c.x509_ = wrap(x);
    out.push_back(std::move(c));
  }
  detail::clearOpenSslErrors();  // the end of the text reads as an error
  return out;
}

std::optional<Certificate> Certificate::fromNative(X509* x509) {
  // The extra reference is the one the wrapper releases later, so the caller keeps its own.
  if (!x509 || X509_up_ref(x509) != 1) return std::nullopt;
  Certificate c;
  c.x509_ = wrap(x509);
  return c;
}

Bytes Certificate::der() const {
  if (!x509_) return {};
  unsigned char* buf = nullptr;
  // Given a null buffer, i2d_X509 allocates one, which has to go back through OPENSSL_free.
  int n = i2d_X509(x509_.get(), &buf);
  if (n <= 0) return {};
  Bytes out(buf, buf + n);
  OPENSSL_free(buf);
  return out;
}

std::string Certificate::subjectSummary() const {
  if (!x509_) return {};
  X509_NAME* name = X509_get_subject_name(x509_.get());
  char cn[256] = {0};
  if (X509_NAME_get_text_by_NID(name, NID_commonName, cn, sizeof cn) > 0) return cn;
  char* line = X509_NAME_oneline(name, nullptr, 0);
  std::string s = line ? line : "";
  OPENSSL_free(line);
  return s;
}

std::optional<Key> Certificate::publicKey() const {
  if (!x509_) return std::nullopt;
  EVP_PKEY* p = X509_get0_pubkey(x509_.get());  // borrowed
  detail::clearOpenSslErrors();
  // A null or non-RSA key is refused there; otherwise the Key takes its own reference and may
  // outlive this certificate.
  return Key::fromNative(p, false);
}

Trust::Trust(std::vector<Certificate> chain, TrustPolicy policy, std::string host)
    : chain_(std::move(chain)), policy_(policy), host_(std::move(host)) {}

OSStatus Trust::setAnchorCertificates(std::vector<Certificate> anchors) {
  // All anchors are checked before anything changes, so one invalid entry leaves the earlier set
  // in force. An empty list is accepted and still sets anchorsSet_.
  for (const auto& a : anchors) {
    if (!a.valid()) return errSecParam;
  }
  anchors_ = std::move(anchors);
  anchorsSet_ = true;
  return errSecSuccess;
}

std::optional<Key> Trust::copyPublicKey() const {
  if (chain_.empty()) return std::nullopt;
  return chain_.front().publicKey();
}

// The status only says whether the evaluation ran: a refused chain also returns errSecSuccess, so
// callers must look at *result as well.
OSStatus Trust::evaluate(TrustResult* result) {
  if (!result) return errSecParam;
  *result = TrustResult::Invalid;
  failure_.clear();
  if (chain_.empty() || !chain_.front().valid()) return errSecParam;

  std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
  std::unique_ptr<X509_STORE_CTX, StoreCtxFree> ctx(X509_STORE_CTX_new());
  std::unique_ptr<STACK_OF(X509), StackFree> untrusted(sk_X509_new_null());
  if (!store || !ctx || !untrusted) return errSecAllocate;
  for (const auto& a : anchors_) X509_STORE_add_cert(store.get(), a.native());
  // The system store is left out only when anchors were set and anchorsOnly_ is still true.
  if (!anchorsSet_ || !anchorsOnly_) X509_STORE_set_default_paths(store.get());
  // Entry 0 is the leaf being judged. The others only help to build a path to an anchor and gain
  // no trust from being in the chain.
  for (size_t i = 1; i < chain_.size(); ++i) {
    if (chain_[i].valid()) sk_X509_push(untrusted.get(), chain_[i].native());
  }
  if (X509_STORE_CTX_init(ctx.get(), store.get(), chain_.front().native(), untrusted.get()) != 1) {
    detail::clearOpenSslErrors();
    *result = TrustResult::OtherError;
    return errSecSuccess;
  }
  // Initialising the context sets up its parameters, so the flags, time, purpose and host must be
  // set after it and before the verification.
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
  // An anchor need not be self-signed: a leaf or an intermediate given as anchor is
  // trusted as such, as the platform does.
  if (anchorsSet_) X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN);
  if (verifyTime_) X509_VERIFY_PARAM_set_time(param, *verifyTime_);
  if (policy_ == TrustPolicy::SSL) {
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
    if (!host_.empty()) X509_VERIFY_PARAM_set1_host(param, host_.c_str(), host_.size());
  }
  int ok = X509_verify_cert(ctx.get());
  if (ok == 1) {
    *result = TrustResult::Unspecified;
  } else {
    int err = X509_STORE_CTX_get_error(ctx.get());
    failure_ = X509_verify_cert_error_string(err);
    *result = classify(err);
  }
  detail::clearOpenSslErrors();
  return errSecSuccess;
}

OSStatus pkcs12Import(const Bytes& p12bytes, std::string_view passphrase,
                      std::vector<Pkcs12Item>* items) {
  if (!items) return errSecParam;
  items->clear();
  if (p12bytes.empty()) return errSecDecode;
  detail::ensureProviders();  // older files use RC2 and 3DES from the legacy provider
  const unsigned char* p = p12bytes.data();
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(p12bytes.size()));
  if (!p12) {
    detail::clearOpenSslErrors();
    return errSecDecode;
  }
  std::unique_ptr<PKCS12, void (*)(PKCS12*)> guard(p12, PKCS12_free);
  const std::string pass(passphrase);
  // A file with a MAC shows a wrong passphrase here; one without a MAC gets past this test and can
  // only fail in PKCS12_parse.
  if (PKCS12_mac_present(p12) &&
      PKCS12_verify_mac(p12, pass.c_str(), static_cast<int>(pass.size())) != 1) {
    detail::clearOpenSslErrors();
    return errSecAuthFailed;
  }
  EVP_PKEY* pkey = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  if (PKCS12_parse(p12, pass.c_str(), &pkey, &cert, &ca) != 1) {
    detail::clearOpenSslErrors();
    return errSecAuthFailed;
  }
  // Parsing can succeed with no key or no certificate. That case, and a key that is not RSA, keeps
  // this status.
  OSStatus status = errSecDecode;
  auto key = Key::fromNative(pkey, true);
  auto leaf = Certificate::fromNative(cert);
  if (key && leaf) {
    Pkcs12Item item;
    item.privateKey = *key;
    item.certificate = *leaf;
    item.chain.push_back(*leaf);
    for (int i = 0; ca && i < sk_X509_num(ca); ++i) {
      if (auto c = Certificate::fromNative(sk_X509_value(ca, i))) item.chain.push_back(*c);
    }
    items->push_back(std::move(item));
    status = errSecSuccess;
  }
  // The Key and the Certificates hold their own references, so these calls release only the ones
  // PKCS12_parse handed out. Null pointers are accepted.
  EVP_PKEY_free(pkey);
  X509_free(cert);
  sk_X509_pop_free(ca, X509_free);
  detail::clearOpenSslErrors();
  return status;
}

}  // namespace sec
