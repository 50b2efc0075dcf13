#include "kvxBodyCoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "kvxCipherSettings.h"
#include "kvxCipherTestUtil.h"
#include "kvxSM4.h"

namespace {

using kvxtest::Bytes;
using kvxtest::bytes;
using kvxtest::hex;
using kvxtest::randomBytes;

std::optional<ns::Data> decode(const Bytes& body, int type) { return kvxdecodeddata(body.data(), body.size(), type); }

struct Form {
  const char* name;
  bool encode;
  int16_t protocol;
  bool salted;
};
const Form kForms[] = {
    {"flag on, 2013", true, 2013, true},
    {"flag on, 2016", true, 2016, true},
    {"flag off, 2013", false, 2013, true},
    {"flag off, 2016", false, 2016, false},
};

TEST(kvxBodyCoder, EveryTypeAndFormRoundTrips) {
  std::mt19937 rng(13);
  for (const auto& f : kForms) {
    kvxSetBodyEncodeForm(f.encode, f.protocol);
    EXPECT_EQ(kvxBodyIsSalted(), f.salted) << f.name;
    for (int type : {0, 1, 2, 7}) {
      for (size_t len : {1u, 15u, 16u, 17u, 96u, 100u, 513u, 4096u}) {
        Bytes plain = randomBytes(len, rng);
        Bytes body = kvxencodeddata(plain, type);
        size_t expect = type == 1 ? len - len % 16 + 16 : len;
        if (f.salted) expect += 10;
        EXPECT_EQ(body.size(), expect) << f.name << " type " << type << " len " << len;
        auto back = decode(body, type);
        ASSERT_TRUE(back) << f.name << " type " << type << " len " << len;
        EXPECT_EQ(*back, plain) << f.name << " type " << type << " len " << len;
      }
    }
  }
}

TEST(kvxBodyCoder, SaltedSizes) {
  Bytes p100(100, 1), p96(96, 2);
  EXPECT_EQ(kvxencodeddata(p100, 0).size(), 110u);
  EXPECT_EQ(kvxencodeddata(p100, 1).size(), 122u);
  EXPECT_EQ(kvxencodeddata(p96, 1).size(), 122u);
  EXPECT_EQ(kvxencodeddata(p100).size(), 110u);
}

TEST(kvxBodyCoder, SaltIsNeverZeroAndBodiesDiffer) {
  Bytes plain = bytes("same plaintext every time");
  Bytes first = kvxencodeddata(plain, 0);
  bool differ = false;
  for (int i = 0; i < 400; ++i) {
    Bytes body = kvxencodeddata(plain, i % 2);
    for (int k = 0; k < 4; ++k) ASSERT_NE(body[static_cast<size_t>(k)], 0);
    if (i % 2 == 0 && body != first) differ = true;
    ASSERT_EQ(decode(body, i % 2), plain);
  }
  EXPECT_TRUE(differ);
}

// Bodies worked out by hand from the format with the default settings: salt 11 80 FE 01 over
// key positions 2, 9, 17, 26; CRC-32 of the ciphertext; masks 5B, C6, 39.
TEST(kvxBodyCoder, FixedSaltedBodiesDecode) {
  EXPECT_EQ(decode(hex("1180fe0181e6c79e8cbd529d5336051635195ba845ee"), 0), bytes("salted body!"));
  EXPECT_EQ(decode(hex("1180fe014b06cc497873a22c964000b7f54e39aee4c51da6f5e2"), 1), bytes("salted body!"));
  EXPECT_EQ(kvxdecodeddata(hex("1180fe0181e6c79e8cbd529d5336051635195ba845ee").data(), 22), bytes("salted body!"));
}

TEST(kvxBodyCoder, FixedShortKeyBodies) {
  kvxSetBodyEncodeForm(false, 2016);
  // The stream cipher under the 8-digit key: as long as the plaintext.
  EXPECT_EQ(kvxencodeddata(bytes("hello body"), 0), hex("78e5e5d08b557110a846"));
  EXPECT_EQ(kvxencodeddata(bytes("hello body"), 3), hex("78e5e5d08b557110a846"));
  EXPECT_EQ(decode(hex("78e5e5d08b557110a846"), 0), bytes("hello body"));
  // Type 1 takes SM4 with the 8 key bytes and 24 zero bytes as key material.
  EXPECT_EQ(kvxencodeddata(bytes("hello body"), 1), hex("a25132abbac73c169ab74f9335b3eacf"));
  EXPECT_EQ(decode(hex("a25132abbac73c169ab74f9335b3eacf"), 1), bytes("hello body"));
}

TEST(kvxBodyCoder, TamperedBodiesAreDropped) {
  std::vector<std::string> traces;
  ns::setLogToStderr(false);
  ns::setLogFlags(0x02);
  ns::setLogSink([&](std::string_view line) { traces.emplace_back(line); });
  Bytes plain(40, 'p');
  for (int type : {0, 1}) {
    Bytes body = kvxencodeddata(plain, type);
    const size_t n = body.size() - 10;
    for (size_t i = 7; i < 7 + n; ++i) {
      Bytes bad = body;
      bad[i] ^= 0x01;
      EXPECT_FALSE(decode(bad, type)) << "cipher byte " << i;
    }
    struct Case {
      const char* name;
      size_t offset;
      const char* trace;
    } cases[] = {
        {"CRC byte 0", 4, "crc2不一致"},     {"CRC byte 1, first copy", 5, "crc1不一致"},
        {"CRC byte 2, first copy", 6, "crc1不一致"}, {"CRC byte 1, second copy", 7 + n, "crc1不一致"},
        {"CRC byte 2, second copy", 8 + n, "crc1不一致"}, {"CRC byte 3", 9 + n, "crc2不一致"},
    };
    for (const auto& c : cases) {
      traces.clear();
      Bytes bad = body;
      bad[c.offset] ^= 0x10;
      EXPECT_FALSE(decode(bad, type)) << c.name;
      ASSERT_EQ(traces.size(), 1u) << c.name;
      EXPECT_NE(traces[0].find(c.trace), std::string::npos) << c.name << ": " << traces[0];
    }
  }
  // Without bit 0x02 nothing is traced, and the body is still dropped.
  ns::setLogFlags(0x01);
  traces.clear();
  Bytes bad = kvxencodeddata(plain, 0);
  bad[5] ^= 0x10;
  EXPECT_FALSE(decode(bad, 0));
  EXPECT_TRUE(traces.empty());
  ns::resetLogForTests();
}

TEST(kvxBodyCoder, ShortAndEmptyBodies) {
  Bytes ten(10, 1);
  EXPECT_FALSE(decode(ten, 0));
  EXPECT_FALSE(kvxdecodeddata(nullptr, 20, 0));
  EXPECT_FALSE(kvxdecodeddata(ten.data(), 0, 0));
  // One plaintext byte with the stream cipher: an 11-byte body with a one-byte ciphertext.
  Bytes body = kvxencodeddata(Bytes{0x42}, 0);
  ASSERT_EQ(body.size(), 11u);
  EXPECT_EQ(decode(body, 0), Bytes{0x42});
  // An empty plaintext still gives a sound body.
  Bytes empty = kvxencodeddata(Bytes{}, 1);
  EXPECT_EQ(empty.size(), 26u);
  EXPECT_EQ(decode(empty, 1), Bytes{});
}

// A salted body whose check bytes are right but whose ciphertext does not decrypt under SM4
// (wrong length or padding) is dropped, not read as zero bytes.
TEST(kvxBodyCoder, FailedDecryptionDropsTheBody) {
  auto settings = kvxCurrentCipherSettings();
  auto seal = [&](const Bytes& cipher) {
    Bytes body(7 + cipher.size(), 0);
    for (int k = 0; k < 4; ++k) body[static_cast<size_t>(k)] = static_cast<uint8_t>(0x21 + k);
    std::copy(cipher.begin(), cipher.end(), body.begin() + 7);
    uint32_t crc = static_cast<uint32_t>(crc32(0, cipher.data(), static_cast<uInt>(cipher.size())));
    auto byteOf = [&](int k) { return static_cast<uint8_t>(crc >> (8 * k)); };
    auto swap = [](uint8_t b) { return static_cast<uint8_t>(b << 4 | b >> 4); };
    body[4] = byteOf(0) ^ settings->bodyMaskA;
    body[5] = swap(byteOf(1));
    body[6] = swap(byteOf(2));
    body.push_back(byteOf(1) ^ settings->bodyMaskB);
    body.push_back(byteOf(2) ^ settings->bodyMaskC);
    body.push_back(byteOf(3) ^ settings->bodyMaskB);
    return body;
  };
  Bytes notBlocks(20, 0x33);
  EXPECT_FALSE(decode(seal(notBlocks), 1));
  // Sixteen bytes that decrypt to a block ending in 0 (unsound padding) under the salted key.
  std::string key = settings->bodySaltedKey;
  for (int k = 0; k < 4; ++k) key[static_cast<size_t>(settings->bodySaltPositions[k])] = static_cast<char>(0x21 + k);
  kvxSM4Context ctx;
  kvxSM4SetEncryptKey(&ctx, reinterpret_cast<const uint8_t*>(key.data()));
  Bytes iv(key.begin() + 16, key.end()), raw(16, 0), cipher(16);
  kvxSM4CryptCBC(&ctx, 1, 16, iv.data(), raw.data(), cipher.data());
  Bytes sealed = seal(cipher);
  EXPECT_FALSE(decode(sealed, 1));
  // The same body under the stream cipher is sound: its check bytes are right.
  EXPECT_TRUE(decode(sealed, 0));
  // A zero salt byte never comes from an encoder.
  Bytes zeroSalt = seal(Bytes(5, 1));
  zeroSalt[0] = 0;
  EXPECT_FALSE(decode(zeroSalt, 0));

  kvxSetBodyEncodeForm(false, 2016);
  EXPECT_FALSE(decode(Bytes(20, 1), 1));
  EXPECT_FALSE(decode(Bytes(16, 1), 1));
}

TEST(kvxBodyCoder, KeysComeFromTheSettings) {
  kvxSetBodyEncodeForm(false, 2016);
  Bytes before = kvxencodeddata(bytes("hello body"), 0);
  ASSERT_TRUE(kvxApplyCipherSettings(ns::Dictionary{{kKvxBodyShortKey, "00000000"}}));
  EXPECT_NE(kvxencodeddata(bytes("hello body"), 0), before);
}

TEST(kvxBodyRC4Crypt, TwiceGivesTheInputBackForKeysAbove127) {
  std::string key = "5821\x91\xfe" "7630941285736019\x80" "28375610492";
  Bytes data(77, 0x5c), once(77), twice(77);
  ASSERT_TRUE(kvxBodyRC4Crypt.load()(key.c_str(), data.data(), once.data(), 77));
  ASSERT_TRUE(kvxBodyRC4Crypt.load()(key.c_str(), once.data(), twice.data(), 77));
  EXPECT_NE(once, data);
  EXPECT_EQ(twice, data);
}

TEST(kvxCrc32, StandardCheckValues) {
  const std::string check = "123456789";
  EXPECT_EQ(kvxCrc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
  EXPECT_EQ(kvxCrc32(nullptr, 0), 0u);
}

}  // namespace
