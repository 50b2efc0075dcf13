#include "kvxAES.h"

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

// Runs data through the context one call at a time.
Bytes run(int mode, const Bytes& key, const Bytes& iv, Bytes data, bool encrypt) {
  KvxAES ctx;
  EXPECT_EQ(kvxAESInit(&ctx, mode, static_cast<int>(key.size()), key.data(), iv.empty() ? nullptr : iv.data()), 1);
  const size_t seg = static_cast<size_t>(kvxAESSegmentBytes(mode));
  for (size_t off = 0; off + seg <= data.size(); off += seg)
    encrypt ? kvxAESEncrypt(&ctx, data.data() + off) : kvxAESDecrypt(&ctx, data.data() + off);
  kvxAESEnd(&ctx);
  return data;
}

Bytes openssl(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& iv, const Bytes& in, bool encrypt) {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  Bytes out(in.size() + 32);
  int n1 = 0, n2 = 0;
  EXPECT_EQ(EVP_CipherInit_ex(c, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt), 1);
  EVP_CIPHER_CTX_set_padding(c, 0);
  EXPECT_EQ(EVP_CipherUpdate(c, out.data(), &n1, in.data(), static_cast<int>(in.size())), 1);
  EXPECT_EQ(EVP_CipherFinal_ex(c, out.data() + n1, &n2), 1);
  EVP_CIPHER_CTX_free(c);
  out.resize(static_cast<size_t>(n1 + n2));
  return out;
}

TEST(kvxAES, Fips197ExampleVectors) {
  const Bytes plain = hex("00112233445566778899aabbccddeeff");
  struct Case {
    const char* key;
    const char* cipher;
  } cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str(run(kvxAES_ECB, hex(c.key), {}, plain, true)), c.cipher) << c.key;
    EXPECT_EQ(run(kvxAES_ECB, hex(c.key), {}, hex(c.cipher), false), plain) << c.key;
  }
}

// The AES-128 examples of the block cipher modes recommendation (first block, or first 18
// bytes of the 8-bit CFB example).
TEST(kvxAES, ModeExampleVectors) {
  const Bytes key = hex("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes iv = hex("000102030405060708090a0b0c0d0e0f");
  struct Case {
    int mode;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {kvxAES_ECB, "6bc1bee22e409f96e93d7e117393172a", "3ad77bb40d7a3660a89ecaf32466ef97"},
      {kvxAES_CBC, "6bc1bee22e409f96e93d7e117393172a", "7649abac8119b246cee98e9b12e9197d"},
      {kvxAES_CFB8, "6bc1bee22e409f96e93d7e117393172aae2d", "3b79424c9c0dd436bace9e0ed4586a4f32b9"},
      {kvxAES_OFB128, "6bc1bee22e409f96e93d7e117393172a", "3b3fd92eb72dad20333449f8e83cfb4a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str(run(c.mode, key, iv, hex(c.plain), true)), c.cipher) << c.mode;
    EXPECT_EQ(str(run(c.mode, key, iv, hex(c.cipher), false)), c.plain) << c.mode;
  }
}

TEST(kvxAES, EqualsOpenSSLOnRandomInputs) {
  std::mt19937 rng(2024);
  struct Mode {
    int mode;
    const EVP_CIPHER* (*cipher[3])();
  } modes[] = {
      {kvxAES_ECB, {EVP_aes_128_ecb, EVP_aes_192_ecb, EVP_aes_256_ecb}},
      {kvxAES_CBC, {EVP_aes_128_cbc, EVP_aes_192_cbc, EVP_aes_256_cbc}},
      {kvxAES_CFB8, {EVP_aes_128_cfb8, EVP_aes_192_cfb8, EVP_aes_256_cfb8}},
      {kvxAES_OFB128, {EVP_aes_128_ofb, EVP_aes_192_ofb, EVP_aes_256_ofb}},
  };
  for (int round = 0; round < 20; ++round) {
    for (const auto& m : modes) {
      for (int k = 0; k < 3; ++k) {
        Bytes key = randomBytes(16 + 8 * static_cast<size_t>(k), rng);
        Bytes iv = randomBytes(16, rng);
        Bytes data = randomBytes(16 * (1 + rng() % 8), rng);
        Bytes ivUse = m.mode == kvxAES_ECB ? Bytes{} : iv;
        Bytes mine = run(m.mode, key, ivUse, data, true);
        EXPECT_EQ(mine, openssl(m.cipher[k](), key, ivUse, data, true)) << m.mode << " key " << key.size();
        EXPECT_EQ(run(m.mode, key, ivUse, mine, false), data) << m.mode;
      }
    }
  }
}

TEST(kvxAES, EveryModeInvertsItself) {
  std::mt19937 rng(7);
  for (int mode : {0, 1, 2, 3, 5, 10, 11, 13, 14, 15, 17, 21, 29}) {
    for (int keyBytes : {16, 24, 32}) {
      Bytes key = randomBytes(static_cast<size_t>(keyBytes), rng), iv = randomBytes(16, rng);
      Bytes data = randomBytes(64, rng);
      Bytes cipher = run(mode, key, iv, data, true);
      EXPECT_NE(cipher, data) << mode;
      EXPECT_EQ(run(mode, key, iv, cipher, false), data) << mode << " " << keyBytes;
    }
  }
}

TEST(kvxAES, CfbReturnsTheBytesShiftedOut) {
  const Bytes key(16, 1);
  const Bytes iv = hex("a1a2a3a4a5a6a7a8a9aaabacadaeafb0");
  KvxAES ctx;
  ASSERT_EQ(kvxAESInit(&ctx, kvxAES_CFB32, 16, key.data(), iv.data()), 1);
  uint8_t seg[4] = {};
  EXPECT_EQ(kvxAESEncrypt(&ctx, seg), 0xa1a2a3a4u);
  EXPECT_EQ(kvxAESEncrypt(&ctx, seg), 0xa5a6a7a8u);
  ASSERT_EQ(kvxAESInit(&ctx, kvxAES_CBC, 16, key.data(), iv.data()), 1);
  uint8_t block[16] = {};
  EXPECT_EQ(kvxAESEncrypt(&ctx, block), 0u);
}

TEST(kvxAES, InitRefusesOtherKeyLengths) {
  KvxAES ctx;
  uint8_t key[32] = {};
  EXPECT_EQ(kvxAESInit(&ctx, kvxAES_ECB, 20, key, nullptr), 0);
  EXPECT_EQ(ctx.Nk, 0);
  EXPECT_EQ(kvxAESInit(&ctx, kvxAES_ECB, 0, key, nullptr), 0);
  EXPECT_EQ(kvxAESInit(&ctx, kvxAES_ECB, 16, key, nullptr), 1);
  EXPECT_EQ(ctx.Nr, 10);
}

TEST(kvxAES, CbcChainsAndLeavesTheLastCipherBlockInTheRegister) {
  const Bytes key(16, 7), iv(16, 9);
  Bytes data(32, 0x42);  // two equal blocks
  Bytes cipher = run(kvxAES_CBC, key, iv, data, true);
  EXPECT_NE(Bytes(cipher.begin(), cipher.begin() + 16), Bytes(cipher.begin() + 16, cipher.end()));
  KvxAES ctx;
  kvxAESInit(&ctx, kvxAES_CBC, 16, key.data(), iv.data());
  Bytes work = cipher;
  kvxAESDecrypt(&ctx, work.data());
  kvxAESDecrypt(&ctx, work.data() + 16);
  EXPECT_EQ(work, data);
  EXPECT_EQ(Bytes(ctx.reg, ctx.reg + 16), Bytes(cipher.begin() + 16, cipher.end()));
}

TEST(kvxAES, EcbResetIgnoresTheIvAndEndWipes) {
  const Bytes key(16, 3), iv(16, 0xff);
  KvxAES ctx;
  kvxAESInit(&ctx, kvxAES_ECB, 16, key.data(), iv.data());
  EXPECT_EQ(Bytes(ctx.reg, ctx.reg + 16), Bytes(16, 0));
  kvxAESReset(&ctx, kvxAES_OFB8, iv.data());
  EXPECT_EQ(Bytes(ctx.reg, ctx.reg + 16), iv);
  kvxAESEnd(&ctx);
  EXPECT_EQ(Bytes(ctx.reg, ctx.reg + 16), Bytes(16, 0));
  for (uint32_t w : ctx.ek) EXPECT_EQ(w, 0u);
  for (uint32_t w : ctx.dk) EXPECT_EQ(w, 0u);
}

TEST(kvxAES, UnknownModeDoesNothing) {
  const Bytes key(16, 3);
  KvxAES ctx;
  kvxAESInit(&ctx, 4, 16, key.data(), nullptr);
  uint8_t block[16] = {1, 2, 3};
  EXPECT_EQ(kvxAESEncrypt(&ctx, block), 0u);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[3], 0);
}

TEST(kvxPad16, PadsToTheNextMultipleOf16) {
  struct Case {
    size_t length;
    uint8_t n;
  } cases[] = {{0, 16}, {1, 15}, {15, 1}, {16, 16}, {17, 15}, {31, 1}, {32, 16}};
  for (const auto& c : cases) {
    ns::Data d(c.length, 0xAA);
    kvxPad16(d);
    ASSERT_EQ(d.size(), c.length + c.n) << c.length;
    for (size_t i = c.length; i < d.size(); ++i) EXPECT_EQ(d[i], c.n) << c.length;
    EXPECT_EQ(d.size() % 16, 0u);
  }
}

TEST(kvxUnpad16, AcceptsSoundPaddingAndRejectsTheRest) {
  struct Case {
    const char* name;
    Bytes data;
    bool ok;
    size_t outLength;
  } cases[] = {
      {"four bytes of 4", {9, 9, 9, 9, 4, 4, 4, 4}, true, 4},
      {"one byte of 1", {9, 1}, true, 1},
      {"whole block of 16", Bytes(16, 16), true, 0},
      {"n = 0", {9, 9, 0}, false, 0},
      {"n = 17", Bytes(32, 17), false, 0},
      {"n above the length", {3, 3}, false, 0},
      {"bytes differ from n", {9, 9, 4, 3, 4, 4}, false, 0},
      {"empty", {}, false, 0},
  };
  for (auto c : cases) {
    Bytes before = c.data;
    size_t out = 12345;
    EXPECT_EQ(kvxUnpad16(c.data.data(), &out, c.data.size()), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(out, c.outLength) << c.name;
      for (size_t i = out; i < c.data.size(); ++i) EXPECT_EQ(c.data[i], 0) << c.name;
    } else {
      EXPECT_EQ(out, 12345u) << c.name;
      EXPECT_EQ(c.data, before) << c.name;
    }
  }
}

}  // namespace
