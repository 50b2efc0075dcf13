#include "kvxRSASecurity.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/Bundle.h"
#include "kvxBase64.h"
#include "kvxCipherSettings.h"
#include "kvxCipherTestUtil.h"
#include "kvx_testing.h"

namespace {

using kvxtest::Bytes;
using kvxtest::randomBytes;

std::string bundleDir() { return std::string(KVX_SOURCE_DIR) + "/resources"; }
std::string fixture(const char* name) { return std::string(KVX_TEST_DATA_DIR) + "/" + name; }

// Makes dir the main bundle (the test reset puts the old one back).
void useBundle(const std::string& dir) {
  setenv("KVX_BUNDLE_DIR", dir.c_str(), 1);
  ns::Bundle::resetForTests();
  kvxResetCipherSettings();
  kvxRSASecurity::resetShareInstance();
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(kvxRSASecurity, LoadsTheBundlePairAndRoundTrips) {
  useBundle(bundleDir());
  auto rsa = kvxRSASecurity::getShareInstance();
  ASSERT_TRUE(rsa->bSecurity());
  EXPECT_EQ(rsa, kvxRSASecurity::getShareInstance());
  ASSERT_TRUE(rsa->privateKey());
  ASSERT_TRUE(rsa->publicKey());
  EXPECT_EQ(kvxplatform::rsaBlockSize(*rsa->publicKey()), 256u);

  struct Case {
    size_t plain, cipher;
  } cases[] = {{1, 256}, {244, 256}, {245, 512}, {488, 512}, {1000, 1280}};
  for (const auto& c : cases) {
    Bytes data = randomBytes(c.plain, static_cast<uint32_t>(c.plain));
    auto enc = rsa->encryptWithPublicKey(data);
    ASSERT_TRUE(enc) << c.plain;
    EXPECT_EQ(enc->size(), c.cipher) << c.plain;
    EXPECT_EQ(rsa->decryptWithPrivateKey(*enc), data) << c.plain;
    EXPECT_EQ(kvxRSADecryptData(*kvxRSAEncryptData(data)), data) << c.plain;
  }
  EXPECT_EQ(rsa->encryptWithPublicKey(Bytes{}), Bytes{});
  EXPECT_EQ(rsa->decryptWithPrivateKey(Bytes{}), Bytes{});
  EXPECT_EQ(kvxRSAEncryptData(Bytes{}), Bytes{});
}

// A peer that fills each block with B - 11 bytes: every block decrypts on its own.
TEST(kvxRSASecurity, DecryptsBlocksOfAPeerUsingFullChunks) {
  useBundle(bundleDir());
  auto rsa = kvxRSASecurity::getShareInstance();
  ASSERT_TRUE(rsa->bSecurity());
  Bytes der = readFile(bundleDir() + "/kvx.der");
  const unsigned char* p = der.data();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
  ASSERT_NE(cert, nullptr);
  EVP_PKEY* pub = X509_get_pubkey(cert);
  Bytes data = randomBytes(245 * 2 + 3, 77), cipher;
  for (size_t off = 0; off < data.size(); off += 245) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pub, nullptr);
    EVP_PKEY_encrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    Bytes block(256);
    size_t n = block.size();
    ASSERT_EQ(EVP_PKEY_encrypt(ctx, block.data(), &n, data.data() + off, std::min<size_t>(245, data.size() - off)), 1);
    cipher.insert(cipher.end(), block.begin(), block.begin() + static_cast<long>(n));
    EVP_PKEY_CTX_free(ctx);
  }
  EVP_PKEY_free(pub);
  X509_free(cert);
  EXPECT_EQ(rsa->decryptWithPrivateKey(cipher), data);
}

TEST(kvxRSASecurity, InvalidCipherTextGivesNothing) {
  useBundle(bundleDir());
  auto rsa = kvxRSASecurity::getShareInstance();
  ASSERT_TRUE(rsa->bSecurity());
  auto good = *rsa->encryptWithPublicKey(randomBytes(100, 1));
  Bytes bad = good;
  bad[100] ^= 0x40;
  EXPECT_FALSE(rsa->decryptWithPrivateKey(bad));
  Bytes withTail = good;
  withTail.push_back(0x01);  // a short last block that is not ciphertext
  EXPECT_FALSE(rsa->decryptWithPrivateKey(withTail));
  EXPECT_FALSE(rsa->decryptWithPrivateKey(Bytes(256, 0xff)));  // above the modulus
}

TEST(kvxRSASecurity, SecondLoadIsRefusedAndKeepsTheKey) {
  useBundle(bundleDir());
  auto rsa = kvxRSASecurity::getShareInstance();
  auto key = rsa->publicKey();
  EXPECT_EQ(rsa->extractPublicKeyFromCertificateFile(bundleDir() + "/kvx.der"), -1);
  EXPECT_EQ(rsa->extractEveryThingFromPKCS12File(bundleDir() + "/kvx.p12", "kvx@2013"), -1);
  EXPECT_EQ(rsa->publicKey(), key);
  EXPECT_TRUE(rsa->bSecurity());
}

TEST(kvxRSASecurity, LoaderStatuses) {
  struct Case {
    const char* name;
    std::string p12, pass, der;
    int32_t p12Status, derStatus;
  } cases[] = {
      {"missing files", "/nonexistent/kvx.p12", "kvx@2013", "/nonexistent/kvx.der", -1, -1},
      {"wrong passphrase", bundleDir() + "/kvx.p12", "wrong", "", kvxplatform::kRsaAuthFailed, 0},
      {"other passphrase", fixture("kvx_otherpass.p12"), "other-pass", "", 0, 0},
      {"expired certificate", "", "", fixture("kvx_expired.der"), 0, kvxplatform::kRsaTrustFailed},
      {"not a certificate", "", "", bundleDir() + "/kvx.p12", 0, kvxplatform::kRsaDecodeError},
      {"not a PKCS#12 file", bundleDir() + "/kvx.der", "kvx@2013", "", kvxplatform::kRsaDecodeError, 0},
  };
  for (const auto& c : cases) {
    kvxRSASecurity rsa;
    if (!c.p12.empty()) {
      EXPECT_EQ(rsa.extractEveryThingFromPKCS12File(c.p12, c.pass), c.p12Status) << c.name;
      EXPECT_EQ(static_cast<bool>(rsa.privateKey()), c.p12Status == 0) << c.name;
    }
    if (!c.der.empty()) {
      EXPECT_EQ(rsa.extractPublicKeyFromCertificateFile(c.der), c.derStatus) << c.name;
      EXPECT_EQ(static_cast<bool>(rsa.publicKey()), c.derStatus == 0) << c.name;
    }
  }
  // An empty certificate file.
  std::filesystem::path empty = kvx::testing::appHome() / "empty.der";
  std::ofstream(empty).close();
  kvxRSASecurity rsa;
  EXPECT_EQ(rsa.extractPublicKeyFromCertificateFile(empty.string()), -1);
}

TEST(kvxRSASecurity, WithoutTheBundleFilesHelpersReportFailure) {
  useBundle((kvx::testing::appHome() / "no-bundle").string());
  auto rsa = kvxRSASecurity::getShareInstance();
  EXPECT_FALSE(rsa->bSecurity());
  Bytes data = {1, 2, 3};
  EXPECT_FALSE(kvxRSAEncryptData(data));
  EXPECT_FALSE(kvxRSADecryptData(data));
  EXPECT_FALSE(rsa->encryptWithPublicKey(data));
}

TEST(kvxRSASecurity, WrongPassphraseSettingLeavesItNotReady) {
  useBundle(bundleDir());
  auto s = *kvxCurrentCipherSettings();
  s.rsaPassphrase = "notright";
  ASSERT_TRUE(kvxSetCipherSettings(s));
  kvxRSASecurity::resetShareInstance();
  EXPECT_FALSE(kvxRSASecurity::getShareInstance()->bSecurity());
}

}  // namespace
