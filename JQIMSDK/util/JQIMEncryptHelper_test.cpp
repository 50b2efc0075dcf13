/*
 * Exercises digests, AES, RSA and secret storage with short texts and one RSA key pair. The cipher
 * tests encrypt, read back with the matching key, and try input of the wrong form or key. The
 * store tests write through JQIMSecretStore or the older cache and then look into the keychain or
 * the cache directly, which shows where a value really lies; they use different key names, so
 * neither meets the other's entries.
 */
#include "JQIMEncryptHelper.h"

#include <gtest/gtest.h>

#include "JQIMCacheHelper.h"
#include "JQIMRsaHelper.h"
#include "JQIMSecretStore.h"
#include "security/Keychain.h"

namespace {

const std::string kModulus =
    "c2cba318de24e68fb38af341741fb5c55e2cf374303a6c7c4143c639c73015b16499eaab409f98cb0282c5d32ef718a7e48187ba366d0d3c"
    "a0d846f574ccf4f77de801dc1960cebd316f46504c98180a8bc323372a6f02b01015a33263ebb1eb08edf5fb8fe77b46ac719331c92b22"
    "379744f2c0593eb8e821f164947d1ca167";
// The leading 00 makes this text as long as the modulus; a later test cuts these two digits off
// and expects a refusal.
const std::string kPrivate =
    "003f27c6b9494cad73e9c2231c158a3264cb23c7cae3d80d543bd4bd6ffe2498e3eab9fc5b899834f19cdec944aef56e09010cfdf461b0f9"
    "99ae8c707524694f025de7f70280eb475466e94178031f7c7f2be3dd677248c5352adc0026644d6cceadfa6025d40b136fa1828dbadefc"
    "6d2f25b356ad6b9fc6c4e8385fb5131059";

TEST(JQIMEncryptHelper, Md5Texts) {
  EXPECT_EQ(JQIMEncryptHelper::md5(std::string_view("abc")), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(JQIMEncryptHelper::md5(std::string_view("null")), "");
  EXPECT_EQ(JQIMEncryptHelper::md5(std::string_view("")), "");
  EXPECT_EQ(JQIMEncryptHelper::md5(ns::Value()), "");
}

TEST(JQIMEncryptHelper, AesRoundTripsWithAFixedIv) {
  auto five = JQIMEncryptHelper::AES256Encrypt(ns::Value("hello"), ns::Value("key"));
  auto sixteen = JQIMEncryptHelper::AES256Encrypt(ns::Value("0123456789abcdef"), ns::Value("key"));
  ASSERT_TRUE(five && sixteen);
  // PKCS#7 padding is added in any case: 5 bytes get 11 more and fill one block, while 16 bytes
  // already fill a block and need a second one just for padding.
  EXPECT_EQ(five->size(), 16u);
  EXPECT_EQ(sixteen->size(), 32u);
  EXPECT_EQ(JQIMEncryptHelper::AES256Encrypt(ns::Value("hello"), ns::Value("key")), five);
  EXPECT_EQ(JQIMEncryptHelper::AES256Decrypt(*five, ns::Value("key")), "hello");
  auto wrong = JQIMEncryptHelper::AES256Decrypt(*five, ns::Value("other"));
  // A wrong key may fail on the padding or may yield some other text by chance, so the test asks
  // only that the right text does not come out.
  EXPECT_NE(wrong, std::optional<std::string>("hello"));
  EXPECT_FALSE(JQIMEncryptHelper::AES256Encrypt(ns::Value(""), ns::Value("key")));
  // Three bytes are no whole number of 16-byte blocks.
  EXPECT_FALSE(JQIMEncryptHelper::AES256Decrypt(ns::Data{1, 2, 3}, ns::Value("key")));
}

TEST(JQIMRsaHelper, PublicEncryptPrivateDecrypt) {
  auto a = JQIMRsaHelper::rsaPublicKeyEncryptString(ns::Value("device-id:1234"), "10001", kModulus);
  auto b = JQIMRsaHelper::rsaPublicKeyEncryptString(ns::Value("device-id:1234"), "10001", kModulus);
  ASSERT_TRUE(a && b);
  // One block as long as the modulus: 128 bytes, written as 256 lower-case digits.
  EXPECT_EQ(a->size(), 256u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);  // random padding
  EXPECT_EQ(JQIMRsaHelper::rsaPrivateKeyDecryptString(*a, "10001", kPrivate, kModulus), "device-id:1234");
  // A block that does not decrypt gives the empty text.
  std::string junk(256, '1');
  // The empty text means that keys and block had the right form but decryption failed; wrong forms
  // give an absent value, as the test of key texts shows.
  EXPECT_EQ(JQIMRsaHelper::rsaPrivateKeyDecryptString(junk, "10001", kPrivate, kModulus), "");
}

TEST(JQIMRsaHelper, PrivateEncryptIsDeterministicAndPublicDecryptReadsIt) {
  // PKCS#1 v1.5 fills a private-key block with fixed ff bytes rather than random ones, so equal
  // input gives equal output. The exponent with a leading zero is the same number and is still
  // within six digits.
  auto a = JQIMRsaHelper::rsaPrivateKeyEncryptString(ns::Value("sig"), "010001", kPrivate, kModulus);
  auto b = JQIMRsaHelper::rsaPrivateKeyEncryptString(ns::Value("sig"), "010001", kPrivate, kModulus);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(JQIMRsaHelper::rsaPublicKeyDecryptString(*a, "10001", kModulus), "sig");
}

TEST(JQIMRsaHelper, KeyTextsOfTheWrongFormAreRefused) {
  // Each row starts from a good exponent and modulus and spoils just one of them, so a refusal can
  // only come from what its label names.
  struct Case {
    std::string e, n, what;
  } cases[] = {{"10001", kModulus.substr(0, 254), "short modulus"},
               {"10001", kModulus + "00", "long modulus"},
               {"10001", "zz" + kModulus.substr(2), "not hexadecimal"},
               {"1000001", kModulus, "exponent over 6 digits"},
               {"", kModulus, "no exponent"},
               {"1g001", kModulus, "exponent not hexadecimal"}};
  for (const auto& c : cases)
    EXPECT_FALSE(JQIMRsaHelper::rsaPublicKeyEncryptString(ns::Value("x"), c.e, c.n)) << c.what;
  EXPECT_FALSE(JQIMRsaHelper::rsaPrivateKeyDecryptString(std::string(254, '1'), "10001", kPrivate, kModulus));
  EXPECT_FALSE(JQIMRsaHelper::rsaPrivateKeyDecryptString(std::string(256, '1'), "10001", kPrivate.substr(2), kModulus));
  // Over 117 bytes does not fit one PKCS#1 block of a 1024-bit key.
  EXPECT_FALSE(JQIMRsaHelper::rsaPublicKeyEncryptString(ns::Value(std::string(118, 'a')), "10001", kModulus));
  // The padding takes at least 11 bytes of the 128-byte block, which leaves 128 - 11 = 117 for the
  // text.
  EXPECT_TRUE(JQIMRsaHelper::rsaPublicKeyEncryptString(ns::Value(std::string(117, 'a')), "10001", kModulus));
}

TEST(JQIMRsaHelper, HexToBytes) {
  EXPECT_EQ(JQIMRsaHelper::charFromHexString("0a1"), (std::vector<uint8_t>{0x0a, 0}));
  // The bytes are ff, then 00 for the pair that is not hexadecimal, then the closing 00. A text of
  // blanks alone gives no buffer.
  EXPECT_EQ(JQIMRsaHelper::charFromHexString("ffzz"), (std::vector<uint8_t>{0xff, 0, 0}));
  EXPECT_FALSE(JQIMRsaHelper::charFromHexString("  "));
}

TEST(JQIMSecretStore, SecretsLiveInTheKeychain) {
  EXPECT_TRUE(JQIMSecretStore::setSecret("pw1", "JQIMPassword"));
  EXPECT_TRUE(JQIMSecretStore::setSecret("pw2", "JQIMPassword"));
  EXPECT_EQ(JQIMSecretStore::secretForKey("JQIMPassword"), "pw2");
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("JQIMPassword").isNull());
  // Reads the keychain without the helper, so this passes only if the secret was stored under this
  // very service and account.
  sec::Bytes raw;
  sec::KeychainQuery q;
  q.service = "JQIMSDK";
  q.account = "JQIMPassword";
  ASSERT_EQ(sec::itemCopyMatching(q, &raw), sec::errSecSuccess);
  JQIMSecretStore::removeSecret("JQIMPassword");
  EXPECT_FALSE(JQIMSecretStore::secretForKey("JQIMPassword"));
}

TEST(JQIMSecretStore, OldStoreEntriesAreMigratedOnce) {
  auto old = JQIMEncryptHelper::AES256Encrypt(ns::Value("mqtt-pw"), ns::Value("legacy"));
  // Two old forms are set up in the cache: a password as AES bytes and a token as plain text.
  JQIMCacheHelper::setValue(ns::Value(*old), "JQMqttPassword");
  JQIMCacheHelper::setValue(ns::Value("tok"), "JQIMHttpToken");
  // Without the old key text the entry cannot be read, and stays.
  EXPECT_FALSE(JQIMSecretStore::secretForKey("JQMqttPassword"));
  EXPECT_FALSE(JQIMCacheHelper::valueForKey("JQMqttPassword").isNull());
  // With the key text the read decrypts the entry, moves it to the keychain and clears the cache,
  // so the next read needs no key text.
  EXPECT_EQ(JQIMSecretStore::secretForKey("JQMqttPassword", "legacy"), "mqtt-pw");
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("JQMqttPassword").isNull());
  EXPECT_EQ(JQIMSecretStore::secretForKey("JQMqttPassword"), "mqtt-pw");
  // The plain entry moves over without any key text.
  EXPECT_EQ(JQIMSecretStore::secretForKey("JQIMHttpToken"), "tok");
  EXPECT_TRUE(JQIMCacheHelper::valueForKey("JQIMHttpToken").isNull());
}

}  // namespace
