/*
 * Runs the certificate, RSA key, PKCS#12 and trust functions against fixture files from
 * KVX_TEST_DATA_DIR, and against one RSA key generated on the spot. Most RSA tests encrypt with a
 * public key from one source and decrypt with a private key from another, which shows that both
 * loaders read the same key pair. The trust tests build a new Trust for each case, so that anchors
 * and dates do not carry over. The fixtures must belong together: the certificate, PEM keys and
 * PKCS#12 files named after the same identity share one key.
 */
#include "security/SecCertificate.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <fstream>
#include <iterator>
#include <string>

#include "security/SecKey.h"

namespace {

const char* kPass = "kvx12345";  // the passphrase make_fixtures.sh uses

// A file that cannot be opened reads as an empty string, so a missing fixture shows up as a failed
// parse in the test that uses it.
std::string readText(const std::string& name) {
  std::ifstream in(std::string(KVX_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

sec::Bytes readBytes(const std::string& name) {
  auto s = readText(name);
  return sec::Bytes(s.begin(), s.end());
}

sec::Bytes secCertificateBytesOf(const std::string& s) { return sec::Bytes(s.begin(), s.end()); }

// Uses EXPECT because the ASSERT macros need a function that returns void. If the import fails,
// the empty Key makes the caller's own checks fail instead of indexing an empty vector.
sec::Key loadPrivateFromP12(const char* file) {
  std::vector<sec::Pkcs12Item> items;
  EXPECT_EQ(sec::pkcs12Import(readBytes(file), kPass, &items), sec::errSecSuccess);
  EXPECT_EQ(items.size(), 1u);
  return items.empty() ? sec::Key{} : items[0].privateKey;
}

}  // namespace

TEST(Certificate, DerAndPemGiveTheSameCertificate) {
  auto der = sec::Certificate::fromDer(readBytes("kvx.der"));
  auto pem = sec::Certificate::fromPem(readText("kvx_cert.pem"));
  ASSERT_TRUE(der && pem);
  EXPECT_EQ(der->der(), pem->der());
  // Encoding the parsed certificate again must give back the file byte for byte.
  EXPECT_EQ(der->der(), readBytes("kvx.der"));
  EXPECT_EQ(der->subjectSummary(), "kvx test identity");
  auto key = der->publicKey();
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->isPrivate());
  // 256 bytes is the modulus size of a 2048-bit key.
  EXPECT_EQ(key->blockSize(), 256u);
}

TEST(Certificate, GarbageIsRefused) {
  EXPECT_FALSE(sec::Certificate::fromDer({}));
  EXPECT_FALSE(sec::Certificate::fromDer(secCertificateBytesOf("not a certificate")));
  auto der = readBytes("kvx.der");
  // Half a certificate still starts with a plausible header, but its stated length runs past the
  // end of the data.
  der.resize(der.size() / 2);
  EXPECT_FALSE(sec::Certificate::fromDer(der));
  // The PEM markers are right but the content is not a certificate, so the reader's first pass
  // yields nothing and fromPem has no front element to return.
  EXPECT_FALSE(sec::Certificate::fromPem("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"));
  EXPECT_TRUE(sec::Certificate::allFromPem("").empty());
}

TEST(Rsa, RoundTripWithCertificateAndPkcs12) {
  auto cert = sec::Certificate::fromDer(readBytes("kvx.der"));
  ASSERT_TRUE(cert);
  auto pub = cert->publicKey();
  sec::Key priv = loadPrivateFromP12("kvx.p12");
  ASSERT_TRUE(pub && priv.valid());
  ASSERT_TRUE(priv.isPrivate());
  EXPECT_EQ(priv.blockSize(), 256u);

  // 245 is the longest input for this key: 256 bytes less the 11 that PKCS#1 padding needs at
  // least. Length 0 is also a legal message.
  for (size_t len : {size_t{0}, size_t{1}, size_t{100}, size_t{245}}) {
    std::string text(len, 'x');
    for (size_t i = 0; i < len; ++i) text[i] = static_cast<char>('a' + i % 26);
    sec::Bytes enc, enc2, dec;
    ASSERT_EQ(sec::keyEncrypt(*pub, sec::RsaPadding::PKCS1,
                              reinterpret_cast<const uint8_t*>(text.data()), len, &enc),
              sec::errSecSuccess)
        << len;
    EXPECT_EQ(enc.size(), 256u);
    ASSERT_EQ(sec::keyEncrypt(*pub, sec::RsaPadding::PKCS1,
                              reinterpret_cast<const uint8_t*>(text.data()), len, &enc2),
              sec::errSecSuccess);
    EXPECT_NE(enc, enc2);  // random padding
    ASSERT_EQ(sec::keyDecrypt(priv, sec::RsaPadding::PKCS1, enc.data(), enc.size(), &dec),
              sec::errSecSuccess);
    EXPECT_EQ(std::string(dec.begin(), dec.end()), text);
  }
}

TEST(Rsa, SizeLimitsAndBadCiphertext) {
  auto pub = sec::Certificate::fromDer(readBytes("kvx.der"))->publicKey();
  sec::Key priv = loadPrivateFromP12("kvx.p12");
  // Filled beforehand so that a failed call that writes to the output would be noticed.
  sec::Bytes out{1, 2, 3};
  // One byte over the limit of 245.
  const sec::Bytes tooLong(246, 'a');
  EXPECT_EQ(sec::keyEncrypt(*pub, sec::RsaPadding::PKCS1, tooLong.data(), tooLong.size(), &out),
            sec::errSecParam);
  EXPECT_EQ(out, (sec::Bytes{1, 2, 3}));  // untouched on failure
  // Ciphertext must be exactly one block of 256 bytes, so 100 bytes are refused before any RSA
  // work.
  const sec::Bytes shortBlock(100, 1);
  EXPECT_EQ(sec::keyDecrypt(priv, sec::RsaPadding::PKCS1, shortBlock.data(), shortBlock.size(), &out),
            sec::errSecParam);
  // Decrypting with the public key is a parameter error, not a crash.
  const sec::Bytes block(256, 1);
  // The block has the right length, so it is the missing private half that causes the refusal.
  EXPECT_EQ(sec::keyDecrypt(*pub, sec::RsaPadding::PKCS1, block.data(), block.size(), &out),
            sec::errSecParam);
  // An empty Key has block size 0 and is refused as invalid before its null handle reaches
  // OpenSSL.
  EXPECT_EQ(sec::keyEncrypt(sec::Key{}, sec::RsaPadding::PKCS1, block.data(), 10, &out),
            sec::errSecParam);
}

TEST(Rsa, PublicKeyFromPemBothForms) {
  sec::Key priv = loadPrivateFromP12("kvx.p12");
  // The two files reach the two readers in fromPublicPem: the general public key form first, then
  // the PKCS#1 form as the fallback.
  for (const char* file : {"kvx_pub.pem", "kvx_pub_pkcs1.pem"}) {
    SCOPED_TRACE(file);
    auto pub = sec::Key::fromPublicPem(readText(file));
    ASSERT_TRUE(pub);
    const std::string text = "13800138000";
    sec::Bytes enc, dec;
    ASSERT_EQ(sec::keyEncrypt(*pub, sec::RsaPadding::PKCS1,
                              reinterpret_cast<const uint8_t*>(text.data()), text.size(), &enc),
              sec::errSecSuccess);
    ASSERT_EQ(sec::keyDecrypt(priv, sec::RsaPadding::PKCS1, enc.data(), enc.size(), &dec),
              sec::errSecSuccess);
    EXPECT_EQ(std::string(dec.begin(), dec.end()), text);
  }
  EXPECT_FALSE(sec::Key::fromPublicPem("junk"));
  // A certificate contains a public key, but its PEM label matches neither reader;
  // Certificate::publicKey is the way to get that key.
  EXPECT_FALSE(sec::Key::fromPublicPem(readText("kvx_cert.pem")));
}

TEST(Rsa, PrivatePemMatchesPkcs12) {
  auto fromPem = sec::Key::fromPrivatePem(readText("kvx_key.pem"));
  ASSERT_TRUE(fromPem && fromPem->isPrivate());
  auto pub = sec::Key::fromPublicPem(readText("kvx_pub.pem"));
  const uint8_t msg[] = {'h', 'i'};
  sec::Bytes enc, dec;
  // kvx_pub.pem is also the key whose ciphertext the PKCS#12 private key decrypts in the test
  // above, so this round trip ties the PEM private key to the same pair.
  ASSERT_EQ(sec::keyEncrypt(*pub, sec::RsaPadding::PKCS1, msg, 2, &enc), sec::errSecSuccess);
  ASSERT_EQ(sec::keyDecrypt(*fromPem, sec::RsaPadding::PKCS1, enc.data(), enc.size(), &dec),
            sec::errSecSuccess);
  EXPECT_EQ(dec, (sec::Bytes{'h', 'i'}));
}

TEST(Rsa, RawComponentsAndSignatureForm) {
  // A 1024-bit key with exponent 65537, as the hexadecimal-key helpers use.
  EVP_PKEY* gen = EVP_RSA_gen(1024);
  ASSERT_NE(gen, nullptr);
  BIGNUM *n = nullptr, *e = nullptr, *d = nullptr;
  // Starting from null, each call allocates a BIGNUM that this test has to free.
  ASSERT_EQ(EVP_PKEY_get_bn_param(gen, OSSL_PKEY_PARAM_RSA_N, &n), 1);
  ASSERT_EQ(EVP_PKEY_get_bn_param(gen, OSSL_PKEY_PARAM_RSA_E, &e), 1);
  ASSERT_EQ(EVP_PKEY_get_bn_param(gen, OSSL_PKEY_PARAM_RSA_D, &d), 1);
  auto bin = [](const BIGNUM* b, int width) {
    sec::Bytes out(width);
    // Pads with leading zeros to the full width. The private exponent can be shorter than the
    // modulus, and a plain conversion would then leave the buffer partly filled.
    BN_bn2binpad(b, out.data(), width);
    return out;
  };
  // The components are now copied out as big-endian bytes, so the generated key can go before the
  // Keys are built from them. A 1024-bit modulus takes 128 bytes, and 65537 takes three: 01 00 01.
  const sec::Bytes nb = bin(n, 128), eb = bin(e, 3), db = bin(d, 128);
  BN_free(n);
  BN_free(e);
  BN_free(d);
  EVP_PKEY_free(gen);
  EXPECT_EQ(eb, (sec::Bytes{0x01, 0x00, 0x01}));

  auto pub = sec::Key::fromRsaComponents(nb, eb);
  // The optional third argument is what makes the Key private.
  auto priv = sec::Key::fromRsaComponents(nb, eb, &db);
  ASSERT_TRUE(pub && priv);
  EXPECT_FALSE(pub->isPrivate());
  EXPECT_TRUE(priv->isPrivate());
  EXPECT_EQ(pub->blockSize(), 128u);

  const std::string text = "device-id:ABCDEF";
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  sec::Bytes enc, dec, sig1, sig2, rec;
  ASSERT_EQ(sec::keyEncrypt(*pub, sec::RsaPadding::PKCS1, p, text.size(), &enc), sec::errSecSuccess);
  ASSERT_EQ(sec::keyDecrypt(*priv, sec::RsaPadding::PKCS1, enc.data(), enc.size(), &dec),
            sec::errSecSuccess);
  EXPECT_EQ(std::string(dec.begin(), dec.end()), text);

  ASSERT_EQ(sec::rsaPrivateEncrypt(*priv, p, text.size(), &sig1), sec::errSecSuccess);
  ASSERT_EQ(sec::rsaPrivateEncrypt(*priv, p, text.size(), &sig2), sec::errSecSuccess);
  EXPECT_EQ(sig1.size(), 128u);
  EXPECT_EQ(sig1, sig2);  // block type 1 padding is deterministic
  // Recovering gives back the text itself, not a digest, because rsaPrivateEncrypt pads its input
  // without hashing it.
  ASSERT_EQ(sec::rsaPublicDecrypt(*pub, sig1.data(), sig1.size(), &rec), sec::errSecSuccess);
  EXPECT_EQ(std::string(rec.begin(), rec.end()), text);

  // The limit for this key is 128 - 11 = 117 bytes, so 118 is the first length refused.
  const sec::Bytes tooLong(118, 'a');
  EXPECT_EQ(sec::keyEncrypt(*pub, sec::RsaPadding::PKCS1, tooLong.data(), tooLong.size(), &enc),
            sec::errSecParam);
  EXPECT_FALSE(sec::Key::fromRsaComponents({}, eb));
  // The exponent is not empty but its value is zero, which is caught by a separate check from the
  // empty modulus above.
  EXPECT_FALSE(sec::Key::fromRsaComponents(nb, sec::Bytes{0}));
}

TEST(Pkcs12, PassphraseChecked) {
  std::vector<sec::Pkcs12Item> items;
  EXPECT_EQ(sec::pkcs12Import(readBytes("kvx.p12"), "wrong", &items), sec::errSecAuthFailed);
  // The import clears the list before it looks at the data, so a failed call leaves no items.
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(sec::pkcs12Import(readBytes("kvx.p12"), "", &items), sec::errSecAuthFailed);
  // Bytes that are not PKCS#12 fail before the passphrase is tried, hence the different status.
  EXPECT_EQ(sec::pkcs12Import(secCertificateBytesOf("garbage"), kPass, &items), sec::errSecDecode);
  EXPECT_EQ(sec::pkcs12Import({}, kPass, &items), sec::errSecDecode);
  EXPECT_EQ(sec::pkcs12Import(readBytes("kvx.p12"), kPass, nullptr), sec::errSecParam);
}

TEST(Pkcs12, LegacyEncryptionNeedsTheLegacyProvider) {
  std::vector<sec::Pkcs12Item> items;
  ASSERT_EQ(sec::pkcs12Import(readBytes("kvx_legacy.p12"), kPass, &items), sec::errSecSuccess);
  ASSERT_EQ(items.size(), 1u);
  // Comparing with kvx.der shows that the older encryption wraps the same certificate.
  EXPECT_EQ(items[0].certificate.der(), readBytes("kvx.der"));
}

TEST(Pkcs12, ChainComesWithTheIdentity) {
  std::vector<sec::Pkcs12Item> items;
  ASSERT_EQ(sec::pkcs12Import(readBytes("server_chain.p12"), kPass, &items), sec::errSecSuccess);
  ASSERT_EQ(items.size(), 1u);
  // The identity's certificate counts as the first entry, so one other certificate in the file
  // makes two.
  ASSERT_EQ(items[0].chain.size(), 2u);
  EXPECT_EQ(items[0].chain[0].subjectSummary(), "localhost");
  EXPECT_EQ(items[0].chain[1].subjectSummary(), "kvx test root");
  // The identity's own chain as anchors: what the bundle's RSA holder does.
  sec::Trust trust(items[0].chain);
  // Leaf and root are both anchors here, so the path may end at either one.
  ASSERT_EQ(trust.setAnchorCertificates(items[0].chain), sec::errSecSuccess);
  sec::TrustResult r{};
  ASSERT_EQ(trust.evaluate(&r), sec::errSecSuccess);
  EXPECT_TRUE(sec::trustResultAccepts(r));
}

TEST(Trust, AcceptsWithAnchorRefusesWithout) {
  auto leaf = sec::Certificate::fromPem(readText("server_cert.pem"));
  auto root = sec::Certificate::fromPem(readText("ca_cert.pem"));
  auto other = sec::Certificate::fromPem(readText("other_ca_cert.pem"));
  ASSERT_TRUE(leaf && root && other);

  struct Case {
    const char* name;
    std::vector<sec::Certificate> anchors;
    bool setAnchors;
    bool accepted;
  };
  // The first and last cases both have an empty list but differ in setAnchors: without the call
  // the system store is asked, with it nothing is trusted. The first case relies on the test root
  // not being in the system store. The leaf passes as its own anchor because evaluate allows
  // partial chains once anchors are set.
  const Case cases[] = {
      {"no anchors: system store only", {}, false, false},
      {"root as anchor", {*root}, true, true},
      {"unrelated anchor", {*other}, true, false},
      {"the leaf itself as anchor", {*leaf}, true, true},
      {"empty anchor list", {}, true, false},
  };
  for (const auto& c : cases) {
    sec::Trust trust({*leaf});
    if (c.setAnchors) {
      ASSERT_EQ(trust.setAnchorCertificates(c.anchors), sec::errSecSuccess);
    }
    sec::TrustResult r = sec::TrustResult::Invalid;
    // The evaluation itself succeeds in every case; only the verdict tells accepted from refused.
    ASSERT_EQ(trust.evaluate(&r), sec::errSecSuccess) << c.name;
    EXPECT_EQ(sec::trustResultAccepts(r), c.accepted) << c.name;
    if (c.accepted) {
      // Acceptance through an anchor gives Unspecified; evaluate does not produce Proceed.
      EXPECT_EQ(r, sec::TrustResult::Unspecified) << c.name;
      EXPECT_TRUE(trust.failureReason().empty());
    } else {
      EXPECT_EQ(r, sec::TrustResult::RecoverableTrustFailure) << c.name;
      EXPECT_FALSE(trust.failureReason().empty());
    }
  }
}

TEST(Trust, SelfSignedCertificateAsItsOwnAnchor) {
  auto cert = sec::Certificate::fromDer(readBytes("kvx.der"));
  sec::Trust refused({*cert});
  sec::TrustResult r{};
  ASSERT_EQ(refused.evaluate(&r), sec::errSecSuccess);
  // Being self-signed earns no trust: without anchors the system store would have to contain this
  // certificate.
  EXPECT_FALSE(sec::trustResultAccepts(r));

  sec::Trust trust({*cert});
  trust.setAnchorCertificates({*cert});
  ASSERT_EQ(trust.evaluate(&r), sec::errSecSuccess);
  EXPECT_TRUE(sec::trustResultAccepts(r));
  // The key comes from the first certificate of the chain and does not depend on the verdict.
  auto key = trust.copyPublicKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->blockSize(), 256u);
}

TEST(Trust, SslPolicyChecksHostAndTime) {
  auto leaf = sec::Certificate::fromPem(readText("server_cert.pem"));
  auto root = sec::Certificate::fromPem(readText("ca_cert.pem"));
  struct Case {
    std::string host;
    bool accepted;
  };
  // An empty host skips the name check, though the server purpose still applies. The certificate
  // is for localhost, so example.org is refused despite the valid anchor.
  for (const Case& c : {Case{"localhost", true}, Case{"", true}, Case{"example.org", false}}) {
    sec::Trust trust({*leaf}, sec::TrustPolicy::SSL, c.host);
    trust.setAnchorCertificates({*root});
    sec::TrustResult r{};
    ASSERT_EQ(trust.evaluate(&r), sec::errSecSuccess);
    EXPECT_EQ(sec::trustResultAccepts(r), c.accepted) << c.host;
  }
  // Before the certificate was made it is not yet valid.
  sec::Trust early({*leaf});
  // The root is set as anchor so that the date is the only thing left to refuse. The default
  // policy is used, which shows that validity is checked without SSL too.
  early.setAnchorCertificates({*root});
  early.setVerifyDate(946684800);  // 2000-01-01
  sec::TrustResult r{};
  ASSERT_EQ(early.evaluate(&r), sec::errSecSuccess);
  EXPECT_EQ(r, sec::TrustResult::RecoverableTrustFailure);
}

TEST(Trust, EmptyChainIsAParameterError) {
  sec::Trust trust({});
  sec::TrustResult r{};
  EXPECT_EQ(trust.evaluate(&r), sec::errSecParam);
  // evaluate writes Invalid before it checks the chain, so the verdict cannot be mistaken for an
  // acceptance.
  EXPECT_EQ(r, sec::TrustResult::Invalid);
}
