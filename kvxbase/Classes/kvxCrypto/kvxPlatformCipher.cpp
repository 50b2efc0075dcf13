// The platform crypto on OpenSSL's libcrypto.
#include "kvxPlatformCipher.h"

// Single DES exists only as the low-level interface (or the legacy provider) in OpenSSL 3;
// the stored values of the devices need it, so its deprecation is silenced in this file only.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstring>

namespace kvxplatform {

class RsaKey {
 public:
  explicit RsaKey(EVP_PKEY* k) : key(k) {}
  ~RsaKey() { EVP_PKEY_free(key); }
  RsaKey(const RsaKey&) = delete;
  RsaKey& operator=(const RsaKey&) = delete;
  EVP_PKEY* key;
};

namespace {

void desSchedule(const uint8_t key[8], DES_key_schedule* ks) {
  DES_cblock k;
  std::memcpy(k, key, 8);
  // Keys are key texts, not parity-adjusted DES keys: take them as they are.
  DES_set_key_unchecked(&k, ks);
  OPENSSL_cleanse(k, sizeof k);
}

template <class T, void (*Free)(T*)>
struct Ptr {
  T* p = nullptr;
  Ptr() = default;
  explicit Ptr(T* x) : p(x) {}
  ~Ptr() { if (p) Free(p); }
  Ptr(const Ptr&) = delete;
  Ptr& operator=(const Ptr&) = delete;
};

void freeCertStack(STACK_OF(X509)* s) { sk_X509_pop_free(s, X509_free); }

// Verifies cert with the given certificates as trust anchors (the platform's trust evaluation
// with anchor certificates set): the anchors are trusted as they are, whoever issued them.
bool verifyWithAnchors(X509* cert, STACK_OF(X509)* anchors) {
  Ptr<X509_STORE, X509_STORE_free> store(X509_STORE_new());
  Ptr<X509_STORE_CTX, X509_STORE_CTX_free> ctx(X509_STORE_CTX_new());
  if (!store.p || !ctx.p) return false;
  for (int i = 0; i < sk_X509_num(anchors); ++i)
    if (!X509_STORE_add_cert(store.p, sk_X509_value(anchors, i))) return false;
  X509_STORE_set_flags(store.p, X509_V_FLAG_PARTIAL_CHAIN);
  if (!X509_STORE_CTX_init(ctx.p, store.p, cert, anchors)) return false;
  bool ok = X509_verify_cert(ctx.p) == 1;
  ERR_clear_error();
  return ok;
}

bool isRsa(EVP_PKEY* k) { return k && EVP_PKEY_get_base_id(k) == EVP_PKEY_RSA; }

}  // namespace

std::optional<ns::Data> desEcbEncrypt(const uint8_t key[8], const uint8_t* in, size_t n) {
  if (!key || (n && !in)) return std::nullopt;
  DES_key_schedule ks;
  desSchedule(key, &ks);
  const size_t pad = 8 - n % 8;
  ns::Data out(n + pad);
  if (n) std::memcpy(out.data(), in, n);
  std::memset(out.data() + n, static_cast<int>(pad), pad);
  for (size_t off = 0; off < out.size(); off += 8) {
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(out.data() + off),
                    reinterpret_cast<DES_cblock*>(out.data() + off), &ks, DES_ENCRYPT);
  }
  OPENSSL_cleanse(&ks, sizeof ks);
  return out;
}

std::optional<ns::Data> desEcbDecrypt(const uint8_t key[8], const uint8_t* in, size_t n) {
  if (!key || !in || n == 0 || n % 8) return std::nullopt;
  DES_key_schedule ks;
  desSchedule(key, &ks);
  ns::Data out(in, in + n);
  for (size_t off = 0; off < n; off += 8) {
    DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(out.data() + off),
                    reinterpret_cast<DES_cblock*>(out.data() + off), &ks, DES_DECRYPT);
  }
  OPENSSL_cleanse(&ks, sizeof ks);
  const size_t pad = out.back();
  bool ok = pad >= 1 && pad <= 8;
  for (size_t i = 0; ok && i < pad; ++i) ok = out[n - 1 - i] == pad;
  if (!ok) {
    OPENSSL_cleanse(out.data(), out.size());
    return std::nullopt;
  }
  out.resize(n - pad);
  return out;
}

int32_t importPkcs12(const ns::Data& file, const std::string& passphrase, RsaKeyRef& privateKey) {
  const unsigned char* p = file.data();
  Ptr<PKCS12, PKCS12_free> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(file.size())));
  if (!p12.p) {
    ERR_clear_error();
    return kRsaDecodeError;
  }
  if (!PKCS12_verify_mac(p12.p, passphrase.c_str(), static_cast<int>(passphrase.size()))) {
    ERR_clear_error();
    return kRsaAuthFailed;
  }
  EVP_PKEY* pkey = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  if (!PKCS12_parse(p12.p, passphrase.c_str(), &pkey, &cert, &ca)) {
    ERR_clear_error();
    return kRsaDecodeError;
  }
  Ptr<X509, X509_free> certHolder(cert);
  Ptr<STACK_OF(X509), freeCertStack> chain(ca ? ca : sk_X509_new_null());
  auto key = std::make_shared<RsaKey>(pkey);
  if (!cert || !pkey || !chain.p) return kRsaDecodeError;
  if (!isRsa(pkey)) return kRsaNotRsa;
  // The chain of the file: the identity's certificate and what came with it.
  Ptr<STACK_OF(X509), freeCertStack> anchors(sk_X509_new_null());
  if (!anchors.p) return kRsaDecodeError;
  X509_up_ref(cert);
  sk_X509_push(anchors.p, cert);
  for (int i = 0; i < sk_X509_num(chain.p); ++i) {
    X509* c = sk_X509_value(chain.p, i);
    X509_up_ref(c);
    sk_X509_push(anchors.p, c);
  }
  if (!verifyWithAnchors(cert, anchors.p)) return kRsaTrustFailed;
  // The private key must belong to the certificate.
  if (X509_check_private_key(cert, pkey) != 1) {
    ERR_clear_error();
    return kRsaDecodeError;
  }
  privateKey = std::move(key);
  return kRsaOk;
}

int32_t importCertificate(const ns::Data& der, RsaKeyRef& publicKey) {
  const unsigned char* p = der.data();
  Ptr<X509, X509_free> cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  if (!cert.p || p != der.data() + der.size()) {
    ERR_clear_error();
    return kRsaDecodeError;
  }
  Ptr<STACK_OF(X509), freeCertStack> anchors(sk_X509_new_null());
  if (!anchors.p) return kRsaDecodeError;
  X509_up_ref(cert.p);
  sk_X509_push(anchors.p, cert.p);
  if (!verifyWithAnchors(cert.p, anchors.p)) return kRsaTrustFailed;
  EVP_PKEY* pkey = X509_get_pubkey(cert.p);
  auto key = std::make_shared<RsaKey>(pkey);
  if (!pkey) {
    ERR_clear_error();
    return kRsaDecodeError;
  }
  if (!isRsa(pkey)) return kRsaNotRsa;
  publicKey = std::move(key);
  return kRsaOk;
}

size_t rsaBlockSize(const RsaKey& key) {
  int n = EVP_PKEY_get_size(key.key);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

namespace {

std::optional<ns::Data> pkeyOp(const RsaKey& key, const uint8_t* in, size_t n, bool encrypt) {
  Ptr<EVP_PKEY_CTX, EVP_PKEY_CTX_free> ctx(EVP_PKEY_CTX_new(key.key, nullptr));
  if (!ctx.p) return std::nullopt;
  int ok = encrypt ? EVP_PKEY_encrypt_init(ctx.p) : EVP_PKEY_decrypt_init(ctx.p);
  if (ok <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.p, RSA_PKCS1_PADDING) <= 0) {
    ERR_clear_error();
    return std::nullopt;
  }
  // A block that is not valid ciphertext must fail, not decrypt to random bytes (libraries
  // that know implicit rejection have it on by default; older ones ignore the setting).
  if (!encrypt && EVP_PKEY_CTX_ctrl_str(ctx.p, "rsa_pkcs1_implicit_rejection", "0") <= 0) ERR_clear_error();
  size_t outLen = rsaBlockSize(key);
  ns::Data out(outLen);
  ok = encrypt ? EVP_PKEY_encrypt(ctx.p, out.data(), &outLen, in, n)
               : EVP_PKEY_decrypt(ctx.p, out.data(), &outLen, in, n);
  if (ok <= 0) {
    ERR_clear_error();
    return std::nullopt;
  }
  out.resize(outLen);
  return out;
}

}  // namespace

std::optional<ns::Data> rsaPublicEncrypt(const RsaKey& key, const uint8_t* in, size_t n) {
  return pkeyOp(key, in, n, true);
}

std::optional<ns::Data> rsaPrivateDecrypt(const RsaKey& key, const uint8_t* in, size_t n) {
  return pkeyOp(key, in, n, false);
}

}  // namespace kvxplatform
