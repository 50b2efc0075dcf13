#include "kvxSM4.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "kvxCipherSettings.h"
#include "kvxCipherTestUtil.h"

namespace {

using kvxtest::Bytes;
using kvxtest::hex;
using kvxtest::str;
using kvxtest::randomBytes;

Bytes openssl(const char* name, const Bytes& key, const Bytes* iv, const Bytes& in, bool encrypt, bool pad) {
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
  EXPECT_NE(cipher, nullptr);
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  Bytes out(in.size() + 32);
  int n1 = 0, n2 = 0;
  EVP_CipherInit_ex(c, cipher, nullptr, key.data(), iv ? iv->data() : nullptr, encrypt);
  EVP_CIPHER_CTX_set_padding(c, pad);
  EVP_CipherUpdate(c, out.data(), &n1, in.data(), static_cast<int>(in.size()));
  EVP_CipherFinal_ex(c, out.data() + n1, &n2);
  EVP_CIPHER_CTX_free(c);
  EVP_CIPHER_free(cipher);
  out.resize(static_cast<size_t>(n1 + n2));
  return out;
}

const char* kStdKey = "0123456789abcdeffedcba9876543210";

TEST(kvxSM4, StandardExampleVector) {
  Bytes key = hex(kStdKey);
  uint32_t rk[32];
  kvxSM4KeySchedule(key.data(), rk);
  EXPECT_EQ(rk[0], 0xf12186f9u);
  EXPECT_EQ(rk[31], 0x9124a012u);
  kvxSM4Context enc, dec;
  kvxSM4SetEncryptKey(&enc, key.data());
  kvxSM4SetDecryptKey(&dec, key.data());
  EXPECT_EQ(enc.mode, 1);
  EXPECT_EQ(dec.mode, 0);
  uint8_t out[16], back[16];
  kvxSM4CryptBlock(enc.sk, key.data(), out);
  EXPECT_EQ(str(Bytes(out, out + 16)), "681edf34d206965e86b3e94f536e4246");
  kvxSM4CryptBlock(dec.sk, out, back);
  EXPECT_EQ(Bytes(back, back + 16), key);
}

// A million encryptions of the example block under the same key: under two seconds even in
// the sanitized build, so it runs with the rest.
TEST(kvxSM4, StandardMillionIterations) {
  Bytes key = hex(kStdKey);
  kvxSM4Context ctx;
  kvxSM4SetEncryptKey(&ctx, key.data());
  uint8_t block[16];
  std::copy(key.begin(), key.end(), block);
  for (int i = 0; i < 1000000; ++i) kvxSM4CryptBlock(ctx.sk, block, block);
  EXPECT_EQ(str(Bytes(block, block + 16)), "595298c7c6fd271f0402f804c33d3f66");
}

TEST(kvxSM4, EqualsOpenSSLOnRandomKeysAndData) {
  std::mt19937 rng(99);
  for (int round = 0; round < 50; ++round) {
    Bytes key = randomBytes(16, rng), iv = randomBytes(16, rng);
    Bytes data = randomBytes(16 * (1 + rng() % 16), rng);
    kvxSM4Context enc, dec;
    kvxSM4SetEncryptKey(&enc, key.data());
    kvxSM4SetDecryptKey(&dec, key.data());

    Bytes ecb(data.size());
    ASSERT_TRUE(kvxSM4CryptECB(&enc, data.size(), data.data(), ecb.data()));
    EXPECT_EQ(ecb, openssl("SM4-ECB", key, nullptr, data, true, false));

    Bytes cbc(data.size()), ivWork = iv;
    ASSERT_TRUE(kvxSM4CryptCBC(&enc, 1, static_cast<int>(data.size()), ivWork.data(), data.data(), cbc.data()));
    EXPECT_EQ(cbc, openssl("SM4-CBC", key, &iv, data, true, false));
    EXPECT_EQ(ivWork, Bytes(cbc.end() - 16, cbc.end()));

    Bytes plain = cbc;  // in place
    ivWork = iv;
    ASSERT_TRUE(kvxSM4CryptCBC(&dec, 0, static_cast<int>(plain.size()), ivWork.data(), plain.data(), plain.data()));
    EXPECT_EQ(plain, data);
  }
}

TEST(kvxSM4, CbcRefusesPartialBlocks) {
  kvxSM4Context ctx;
  Bytes key(16, 1), iv(16, 0), data(20, 5), out(20, 0);
  kvxSM4SetEncryptKey(&ctx, key.data());
  EXPECT_FALSE(kvxSM4CryptCBC(&ctx, 1, 20, iv.data(), data.data(), out.data()));
  EXPECT_EQ(out, Bytes(20, 0));
  EXPECT_FALSE(kvxSM4CryptCBC(&ctx, 1, -16, iv.data(), data.data(), out.data()));
}

TEST(kvxSM4Session, EqualsOpenSSLSm4CbcWithPkcs7) {
  std::mt19937 rng(5);
  for (size_t len : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
    Bytes material = randomBytes(32, rng), data = randomBytes(len, rng);
    Bytes key(material.begin(), material.begin() + 16), iv(material.begin() + 16, material.end());
    auto mine = kvxDataEncodedSM4(material.data(), 32, data);
    ASSERT_TRUE(mine) << len;
    EXPECT_EQ(mine->size(), len - len % 16 + 16) << len;
    EXPECT_EQ(*mine, openssl("SM4-CBC", key, &iv, data, true, true)) << len;
    auto back = kvxDataDecodeSM4(material.data(), 32, *mine);
    ASSERT_TRUE(back) << len;
    EXPECT_EQ(*back, data) << len;
    EXPECT_EQ(kvxSM4CBCEncrypt(material.data(), 32, data), mine);
    EXPECT_EQ(kvxSM4CBCDecrypt(material.data(), 32, *mine), back);
  }
}

TEST(kvxSM4Session, LongDataChainsAcrossTheWholeInput) {
  std::mt19937 rng(6);
  Bytes material = randomBytes(32, rng), data = randomBytes((1u << 20) + 40, rng);
  Bytes key(material.begin(), material.begin() + 16), iv(material.begin() + 16, material.end());
  auto mine = kvxDataEncodedSM4(material.data(), 32, data);
  ASSERT_TRUE(mine);
  EXPECT_EQ(*mine, openssl("SM4-CBC", key, &iv, data, true, true));
  EXPECT_EQ(kvxDataDecodeSM4(material.data(), 32, *mine), data);
}

TEST(kvxSM4Session, HeadBlockSizesAndDeterminism) {
  Bytes material(32, 0x5a);
  EXPECT_EQ(kvxDataEncodedSM4(material.data(), 32, Bytes(31, 1))->size(), 32u);
  EXPECT_EQ(kvxDataEncodedSM4(material.data(), 32, Bytes(32, 1))->size(), 48u);
  EXPECT_EQ(kvxDataEncodedSM4(material.data(), 32, Bytes{})->size(), 16u);
  EXPECT_EQ(kvxDataEncodedSM4(material.data(), 32, Bytes(31, 1)), kvxDataEncodedSM4(material.data(), 32, Bytes(31, 1)));
  // The caller's key material is not changed.
  EXPECT_EQ(material, Bytes(32, 0x5a));
}

TEST(kvxSM4Session, RefusesWrongKeyLengthsAndBadCipherText) {
  Bytes material(32, 3);
  Bytes cipher = *kvxDataEncodedSM4(material.data(), 32, Bytes(10, 7));
  EXPECT_FALSE(kvxDataEncodedSM4(material.data(), 16, Bytes(10, 7)));
  EXPECT_FALSE(kvxDataDecodeSM4(material.data(), 16, cipher));
  EXPECT_FALSE(kvxDataDecodeSM4(nullptr, 32, cipher));
  EXPECT_FALSE(kvxSM4CBCDecrypt(material.data(), 31, cipher));
  // Lengths that are not whole blocks, and no blocks at all.
  EXPECT_FALSE(kvxDataDecodeSM4(material.data(), 32, Bytes(cipher.begin(), cipher.end() - 1)));
  EXPECT_FALSE(kvxDataDecodeSM4(material.data(), 32, Bytes{}));
}

// Plaintexts whose padding is unsound, enciphered raw so that decryption meets them.
TEST(kvxSM4Session, UnsoundPaddingIsRejected) {
  Bytes material(32, 0x11);
  Bytes key(material.begin(), material.begin() + 16), iv(material.begin() + 16, material.end());
  struct Case {
    const char* name;
    Bytes lastBlock;
  } cases[] = {
      {"n = 0", Bytes(16, 0)},
      {"n = 17", Bytes(16, 17)},
      {"n = 200", Bytes(16, 200)},
      {"bytes differ from n", [] { Bytes b(16, 4); b[13] = 5; return b; }()},
  };
  for (const auto& c : cases) {
    Bytes raw = openssl("SM4-CBC", key, &iv, c.lastBlock, true, false);
    EXPECT_FALSE(kvxDataDecodeSM4(material.data(), 32, raw)) << c.name;
  }
}

TEST(kvxSM4Session, KeyChoiceOfTheAgreement) {
  std::mt19937 rng(11);
  Bytes session = randomBytes(32, rng);
  Bytes data = randomBytes(31, rng);
  auto handshake = kvxEncodeSM4(data, 1, {});
  ASSERT_TRUE(handshake);
  ns::Data hk = kvxSM4HandshakeKey();
  EXPECT_EQ(*handshake, *kvxDataEncodedSM4(hk.data(), 32, data));
  EXPECT_EQ(kvxDecodeSM4(*handshake, 0, session), data);

  auto agreed = kvxEncodeSM4(data, 0, session);
  ASSERT_TRUE(agreed);
  EXPECT_EQ(*agreed, *kvxDataEncodedSM4(session.data(), 32, data));
  EXPECT_EQ(kvxDecodeSM4(*agreed, 3, session), data);

  // A longer key: its first 32 bytes. A short one: nothing.
  Bytes longer = session;
  longer.push_back(0xAB);
  EXPECT_EQ(kvxEncodeSM4(data, 0, longer), agreed);
  EXPECT_FALSE(kvxEncodeSM4(data, 0, Bytes(31, 1)));
  EXPECT_FALSE(kvxDecodeSM4(*agreed, 3, Bytes(31, 1)));
  EXPECT_FALSE(kvxDecodeSM4(Bytes{}, 0, session));
}

TEST(kvxSM4Session, HandshakeKeyComesFromTheSettings) {
  Bytes data(20, 9);
  auto before = kvxEncodeSM4(data, 1, {});
  ASSERT_TRUE(kvxApplyCipherSettings(ns::Dictionary{{kKvxSM4HandshakeKey, std::string(64, '1')}}));
  auto after = kvxEncodeSM4(data, 1, {});
  EXPECT_NE(before, after);
  EXPECT_EQ(*after, *kvxDataEncodedSM4(Bytes(32, 0x11).data(), 32, data));
}

}  // namespace
