/*
 * Loads RSA keys from PEM text, raw numbers or existing OpenSSL handles, and runs single-block RSA
 * operations with them. The loaders end in a Key that shares one EVP_PKEY and records whether it
 * may be used as private; other key types are refused. The four operations work out their length
 * limits and then go through runBlock, which checks the arguments, sets the padding and writes the
 * output only on success. Data longer than one block is not split.
 */
#include "security/SecKey.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "security/OpenSslSupport.h"

namespace sec {
namespace {

struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// Takes over one reference that the caller already owns and releases it with the last copy.
std::shared_ptr<EVP_PKEY> wrap(EVP_PKEY* p) {
  return std::shared_ptr<EVP_PKEY>(p, [](EVP_PKEY* k) { EVP_PKEY_free(k); });
}

bool isRsa(EVP_PKEY* p) { return p && EVP_PKEY_is_a(p, "RSA"); }

struct SecKeyBioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

std::unique_ptr<BIO, SecKeyBioFree> memBio(std::string_view text) {
  return std::unique_ptr<BIO, SecKeyBioFree>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

struct BnFree {
  // Wipes the number before freeing it, since one of these can hold a private exponent.
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

Bn bnFrom(const Bytes& b) {
  return Bn(BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr));
}

int opensslPadding(RsaPadding p) {
  return p == RsaPadding::PKCS1 ? RSA_PKCS1_PADDING : RSA_NO_PADDING;
}

// Shared frame of the four one-block operations.
template <typename Init, typename Run>
OSStatus runBlock(const Key& key, bool needPrivate, int padding, const uint8_t* in, size_t len,
                  Bytes* out, size_t maxIn, Init init, Run run, OSStatus failStatus) {
  // A null input is accepted only together with length 0.
  if (!out || !key.valid() || (needPrivate && !key.isPrivate()) || (!in && len)) return errSecParam;
  const size_t bs = key.blockSize();
  if (bs == 0 || len > maxIn) return errSecParam;
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.native(), nullptr));
  // The padding can be set only after init has chosen the operation. The init and run functions
  // passed in must belong to the same operation.
  if (!ctx || init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), padding) != 1) {
    detail::clearOpenSslErrors();
    return errSecParam;
  }
  // Gives OpenSSL a real address to read from when an empty message comes with a null pointer.
  static const uint8_t kEmpty = 0;
  // Working in a separate buffer leaves *out untouched on failure and lets the input point into
  // *out.
  Bytes buf(bs);
  size_t outLen = buf.size();
  if (run(ctx.get(), buf.data(), &outLen, in ? in : &kEmpty, len) != 1) {
    detail::clearOpenSslErrors();
    return failStatus;
  }
  // outLen went in as the capacity and comes back as the length written: decrypting a 256-byte
  // block that holds an 11-byte text leaves 11.
  buf.resize(outLen);
  *out = std::move(buf);
  return errSecSuccess;
}

}  // namespace

std::optional<Key> Key::fromNative(EVP_PKEY* pkey, bool isPrivate) {
  // The added reference belongs to the new Key, so the caller still frees its own. isPrivate is
  // taken on the caller's word; the handle is not examined for a private half.
  if (!isRsa(pkey) || EVP_PKEY_up_ref(pkey) != 1) return std::nullopt;
  Key k;
  k.pkey_ = wrap(pkey);
  k.private_ = isPrivate;
  return k;
}

std::optional<Key> Key::fromPublicPem(std::string_view pem) {
  auto bio = memBio(pem);
  if (!bio) return std::nullopt;
  EVP_PKEY* p = PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
  if (!p) {
    // The PKCS#1 form ("RSA PUBLIC KEY") has only the RSA-specific reader.
    auto bio3 = memBio(pem);
    RSA* rsa = nullptr;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    // A second BIO is needed because the first reader has already consumed its text.
    rsa = PEM_read_bio_RSAPublicKey(bio3.get(), nullptr, nullptr, nullptr);
    if (rsa) {
      p = EVP_PKEY_new();
      // On success the EVP_PKEY owns rsa, so it must not be freed separately. On failure both are
      // still ours to free.
      if (!p || EVP_PKEY_assign_RSA(p, rsa) != 1) {
        RSA_free(rsa);
        EVP_PKEY_free(p);
        p = nullptr;
      }
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  }
  detail::clearOpenSslErrors();
  // Covers both a failed parse, where p is null, and a well-formed key of another type. Freeing
  // null does nothing.
  if (!isRsa(p)) {
    EVP_PKEY_free(p);
    return std::nullopt;
  }
  Key k;
  k.pkey_ = wrap(p);
  return k;
}

std::optional<Key> Key::fromPrivatePem(std::string_view pem) {
  auto bio = memBio(pem);
  if (!bio) return std::nullopt;
  // A null callback with an empty passphrase: encrypted PEM is refused, never prompted for.
  static char kNoPass[] = "";
  EVP_PKEY* p = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, kNoPass);
  detail::clearOpenSslErrors();
  if (!isRsa(p)) {
    EVP_PKEY_free(p);
    return std::nullopt;
  }
  Key k;
  k.pkey_ = wrap(p);
  k.private_ = true;
  return k;
}

std::optional<Key> Key::fromRsaComponents(const Bytes& modulus, const Bytes& publicExponent,
                                          const Bytes* privateExponent) {
  // The numbers are big-endian bytes. An empty array would convert to zero, which the check
  // further down also refuses.
  if (modulus.empty() || publicExponent.empty()) return std::nullopt;
  Bn n = bnFrom(modulus), e = bnFrom(publicExponent);
  Bn d = privateExponent ? bnFrom(*privateExponent) : nullptr;
  if (!n || !e || (privateExponent && !d) || BN_is_zero(n.get()) || BN_is_zero(e.get())) {
    return std::nullopt;
  }
  std::unique_ptr<OSSL_PARAM_BLD, void (*)(OSSL_PARAM_BLD*)> bld(OSSL_PARAM_BLD_new(),
                                                                 OSSL_PARAM_BLD_free);
  // The builder keeps pointers to the numbers until the parameters are made, so n, e and d must
  // stay alive up to that call.
  if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
      OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1 ||
      (d && OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) != 1)) {
    return std::nullopt;
  }
  std::unique_ptr<OSSL_PARAM, void (*)(OSSL_PARAM*)> params(OSSL_PARAM_BLD_to_param(bld.get()),
                                                            OSSL_PARAM_free);
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  EVP_PKEY* p = nullptr;
  // The selection has to match what was pushed: a key pair when d is present, otherwise only the
  // public half.
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &p, d ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                        params.get()) != 1) {
    detail::clearOpenSslErrors();
    return std::nullopt;
  }
  Key k;
  k.pkey_ = wrap(p);
  k.private_ = d != nullptr;
  return k;
}

// For RSA this is the modulus length in bytes, such as 256 for 2048 bits, and 0 for an empty Key.
size_t Key::blockSize() const {
  if (!pkey_) return 0;
  int bytes = EVP_PKEY_get_size(pkey_.get());
  return bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

OSStatus keyEncrypt(const Key& publicKey, RsaPadding padding, const uint8_t* in, size_t len,
                    Bytes* out) {
  const size_t bs = publicKey.blockSize();
  // PKCS#1 padding takes at least 11 bytes, so 256 leaves 245 and 128 leaves 117. The comparison
  // keeps the unsigned subtraction from wrapping when the block size is 0.
  const size_t maxIn = padding == RsaPadding::PKCS1 ? (bs > 11 ? bs - 11 : 0) : bs;
  // Without padding the input must fill the block exactly.
  if (padding == RsaPadding::None && len != bs) return errSecParam;
  return runBlock(publicKey, false, opensslPadding(padding), in, len, out, maxIn,
                  EVP_PKEY_encrypt_init, EVP_PKEY_encrypt, errSecParam);
}

OSStatus keyDecrypt(const Key& privateKey, RsaPadding padding, const uint8_t* in, size_t len,
                    Bytes* out) {
  const size_t bs = privateKey.blockSize();
  // Ciphertext is always one full block. An empty Key with length 0 gets past this test and is
  // refused in runBlock.
  if (len != bs) return errSecParam;
  return runBlock(privateKey, true, opensslPadding(padding), in, len, out, bs,
                  EVP_PKEY_decrypt_init, EVP_PKEY_decrypt, errSecDecode);
}

OSStatus rsaPrivateEncrypt(const Key& privateKey, const uint8_t* in, size_t len, Bytes* out) {
  const size_t bs = privateKey.blockSize();
  // No digest is set on the context, so the input is padded and signed as it stands, without
  // hashing or a digest identifier. The padding is fixed, so equal input gives equal output.
  return runBlock(privateKey, true, RSA_PKCS1_PADDING, in, len, out, bs > 11 ? bs - 11 : 0,
                  EVP_PKEY_sign_init, EVP_PKEY_sign, errSecParam);
}

OSStatus rsaPublicDecrypt(const Key& publicKey, const uint8_t* in, size_t len, Bytes* out) {
  const size_t bs = publicKey.blockSize();
  if (len != bs) return errSecParam;
  // Undoes rsaPrivateEncrypt and returns the recovered bytes. Success means the padding was right;
  // comparing the content with what was expected is left to the caller.
  return runBlock(publicKey, false, RSA_PKCS1_PADDING, in, len, out, bs,
                  EVP_PKEY_verify_recover_init, EVP_PKEY_verify_recover, errSecDecode);
}

}  // namespace sec
