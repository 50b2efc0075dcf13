#include "kvxRC4Zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "kvxCipherSettings.h"
#include "kvxCipherTestUtil.h"

namespace {

using kvxtest::Bytes;
using kvxtest::hex;
using kvxtest::randomBytes;

// The published RC4, for telling the two key streams apart.
Bytes standardRC4(const std::string& key, size_t n) {
  uint8_t S[256];
  for (int i = 0; i < 256; ++i) S[i] = static_cast<uint8_t>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + S[i] + static_cast<uint8_t>(key[i % key.size()])) & 0xff;
    std::swap(S[i], S[j]);
  }
  Bytes out(n);
  for (size_t k = 0, i = 0, j = 0; k < n; ++k) {
    i = (i + 1) & 0xff;
    j = (j + S[i]) & 0xff;
    std::swap(S[i], S[j]);
    out[k] = S[(S[i] + S[j]) & 0xff];
  }
  return out;
}

Bytes crypt(const std::string& key, const Bytes& in) {
  Bytes out(in.size(), 0xEE);
  EXPECT_TRUE(kvxRC4Crypt(key.c_str(), in.data(), out.data(), in.size()));
  return out;
}

// Key streams worked out from the cipher's definition (table 1..256, key repeated over 256).
TEST(kvxRC4Crypt, KnownKeyStreams) {
  struct Case {
    std::string key, plainHex, cipherHex;
  } cases[] = {
      {"a", std::string(32, '0'), "47a4860ab7141fd184d17e24ad0edeb4"},
      {"Key", "506c61696e74657874", "93c6471be3bebf2311"},
      {"9f3e7a1c5b2d8e4f0a6c3b9d7e1f2a5c", "0000000000000000", "5162e345c99b52ce"},
  };
  for (const auto& c : cases) EXPECT_EQ(crypt(c.key, hex(c.plainHex)), hex(c.cipherHex)) << c.key;
}

TEST(kvxRC4Crypt, TwiceGivesTheInputBackAndWorksInPlace) {
  Bytes data = randomBytes(1000, 1);
  Bytes once = crypt("kvxkey", data);
  EXPECT_NE(once, data);
  EXPECT_EQ(crypt("kvxkey", once), data);
  Bytes inPlace = data;
  ASSERT_TRUE(kvxRC4Crypt("kvxkey", inPlace.data(), inPlace.data(), inPlace.size()));
  EXPECT_EQ(inPlace, once);
}

TEST(kvxRC4Crypt, LengthZeroWritesNothing) {
  uint8_t out[4] = {1, 2, 3, 4};
  uint8_t in[4] = {};
  EXPECT_TRUE(kvxRC4Crypt("k", in, out, 0));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[3], 4);
}

TEST(kvxRC4Crypt, KeyStreamDiffersFromStandardRC4) {
  for (std::string key : {"a", "Key", "0123456789abcdef0123456789abcdef", "kvx"}) {
    Bytes zeros(64, 0);
    EXPECT_NE(crypt(key, zeros), standardRC4(key, 64)) << key;
  }
}

TEST(kvxRC4Crypt, OneByteKeyIsRepeatedOverTheKeyTable) {
  // A key of one byte and that byte repeated give the same key table, so the same stream.
  Bytes zeros(32, 0);
  EXPECT_EQ(crypt("z", zeros), crypt(std::string(256, 'z'), zeros));
  EXPECT_EQ(crypt("z", zeros), crypt("zz", zeros));
}

TEST(kvxRC4Crypt, MissingOrEmptyKeyFails) {
  uint8_t in[2] = {1, 2}, out[2] = {9, 9};
  EXPECT_FALSE(kvxRC4Crypt("", in, out, 2));
  EXPECT_FALSE(kvxRC4Crypt(nullptr, in, out, 2));
  EXPECT_EQ(out[0], 9);
}

TEST(kvxRC4Crypt, KeyBytesAbove127AreInvertible) {
  std::string key = "\x80\xff\x91salt";
  Bytes data = randomBytes(300, 2);
  EXPECT_EQ(crypt(key, crypt(key, data)), data);
}

// The cipher as defined: a table of 1..256 in whole numbers, the key's bytes taken as signed
// and repeated over the table, sums taken modulo 256.
Bytes definedStream(const std::string& key, size_t n) {
  int S[256], K[256];
  for (int i = 0; i < 256; ++i) {
    S[i] = i + 1;
    K[i] = static_cast<signed char>(key[static_cast<size_t>(i) % key.size()]);
  }
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + S[i] + K[i]) & 0xff;
    std::swap(S[i], S[j]);
  }
  Bytes out(n);
  for (size_t k = 0, i = 0, j = 0; k < n; ++k) {
    i = (i + 1) & 0xff;
    j = (j + static_cast<size_t>(S[i])) & 0xff;
    std::swap(S[i], S[j]);
    out[k] = static_cast<uint8_t>(S[(S[i] + S[j]) & 0xff] & 0xff);
  }
  return out;
}

TEST(kvxRC4Crypt, StreamIsTheDefinedOneForAnyKeyBytesAndLength) {
  std::mt19937 rng(7);
  for (size_t keyLength : {1, 2, 3, 7, 32, 255, 256, 257, 300}) {
    for (int round = 0; round < 4; ++round) {
      std::string key(keyLength, ' ');
      for (char& c : key) c = static_cast<char>(1 + rng() % 255);  // no NUL: the key is a C text
      const size_t n = rng() % 700;
      Bytes data = randomBytes(n, static_cast<unsigned>(keyLength * 10 + round));
      Bytes want(n);
      const Bytes stream = definedStream(key, n);
      for (size_t k = 0; k < n; ++k) want[k] = data[k] ^ stream[k];
      EXPECT_EQ(crypt(key, data), want) << "key length " << keyLength << ", " << n << " bytes";
    }
  }
}

TEST(kvxZlib, RoundTripAtLevelOne) {
  Bytes text;
  for (int i = 0; i < 200; ++i) {
    std::string line = "field" + std::to_string(i % 7) + "=value;";
    text.insert(text.end(), line.begin(), line.end());
  }
  Bytes packed(text.size());
  size_t packedLength = packed.size();
  ASSERT_TRUE(kvxZlibCompress(packed.data(), &packedLength, text.data(), text.size()));
  ASSERT_LT(packedLength, text.size());
  // Level 1 as zlib writes it: the header's level bits say "fastest".
  EXPECT_EQ(packed[0], 0x78);
  EXPECT_EQ(packed[1], 0x01);
  Bytes back(text.size());
  EXPECT_TRUE(kvxZlibUncompress(packed.data(), static_cast<int64_t>(packedLength), back.data(),
                                static_cast<int64_t>(text.size())));
  EXPECT_EQ(back, text);
}

TEST(kvxZlib, ThousandZerosShrinkAndRandomDataDoesNotFit) {
  Bytes zeros(1000, 0);
  Bytes out(1000);
  size_t n = out.size();
  ASSERT_TRUE(kvxZlibCompress(out.data(), &n, zeros.data(), zeros.size()));
  EXPECT_LT(n, 50u);

  Bytes noise = randomBytes(20, 3);
  Bytes small(20);
  size_t m = small.size();
  EXPECT_FALSE(kvxZlibCompress(small.data(), &m, noise.data(), noise.size()));
}

TEST(kvxZlib, CompressNeverWritesBeyondTheRoomGiven) {
  Bytes zeros(1000, 0);
  Bytes out(16, 0xAB);
  size_t n = 8;  // less room than the 1000-byte input would allow
  kvxZlibCompress(out.data(), &n, zeros.data(), zeros.size());
  for (size_t i = 8; i < out.size(); ++i) EXPECT_EQ(out[i], 0xAB);
}

TEST(kvxZlib, UncompressChecksTheExpectedLength) {
  Bytes text(500, 'x');
  Bytes packed(500);
  size_t n = packed.size();
  ASSERT_TRUE(kvxZlibCompress(packed.data(), &n, text.data(), text.size()));
  Bytes big(501);
  EXPECT_FALSE(kvxZlibUncompress(packed.data(), static_cast<int64_t>(n), big.data(), 501));
  Bytes shortBuf(499);
  EXPECT_FALSE(kvxZlibUncompress(packed.data(), static_cast<int64_t>(n), shortBuf.data(), 499));
  EXPECT_FALSE(kvxZlibUncompress(packed.data(), 0, big.data(), 500));
  EXPECT_FALSE(kvxZlibUncompress(packed.data(), -1, big.data(), 500));
}

TEST(kvxZlib, UncompressWithoutExpectedLengthUsesTheInputLengthAsRoom) {
  // "abcabc..." of 40 bytes packs to well under 40, and expands within 40 bytes of room only
  // when it fits there.
  Bytes text(40);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>('a' + i % 3);
  Bytes packed(compressBound(static_cast<uLong>(text.size())));
  uLongf pl = static_cast<uLongf>(packed.size());
  ASSERT_EQ(compress2(packed.data(), &pl, text.data(), static_cast<uLong>(text.size()), 1), Z_OK);
  Bytes room(pl);
  size_t actual = 0;
  EXPECT_FALSE(kvxZlibUncompress(packed.data(), static_cast<int64_t>(pl), room.data(), 0, &actual));

  Bytes tiny = {'h', 'i'};
  Bytes packedTiny(64);
  uLongf tl = static_cast<uLongf>(packedTiny.size());
  ASSERT_EQ(compress2(packedTiny.data(), &tl, tiny.data(), 2, 1), Z_OK);
  Bytes room2(tl);
  ASSERT_TRUE(kvxZlibUncompress(packedTiny.data(), static_cast<int64_t>(tl), room2.data(), -1, &actual));
  EXPECT_EQ(actual, 2u);
  EXPECT_EQ(room2[0], 'h');
}

TEST(kvxZlib, CorruptStreamsFail) {
  Bytes text(300, 'q');
  Bytes packed(300);
  size_t n = packed.size();
  ASSERT_TRUE(kvxZlibCompress(packed.data(), &n, text.data(), text.size()));
  Bytes out(300);
  struct Case {
    const char* name;
    Bytes input;
  } cases[] = {
      {"truncated", Bytes(packed.begin(), packed.begin() + static_cast<long>(n) - 3)},
      {"bad header", [&] { Bytes b(packed.begin(), packed.begin() + static_cast<long>(n)); b[0] = 0x12; return b; }()},
      {"bad checksum", [&] { Bytes b(packed.begin(), packed.begin() + static_cast<long>(n)); b[n - 1] ^= 1; return b; }()},
      {"noise", randomBytes(100, 4)},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(kvxZlibUncompress(c.input.data(), static_cast<int64_t>(c.input.size()), out.data(), 300)) << c.name;
}

}  // namespace
