/*
 * Pins the body encoding to fixed byte strings first, then tests properties that hold for any
 * input. The fixed bodies catch a mistake made alike in encoding and decoding, which a round trip
 * alone would miss. The later tests cover lengths around the block size, damaged bodies, replaced
 * key material and the configuration file. Most refusals go through the local decode helper, which
 * also demands an error text.
 */
#include "SimBodyCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/Plist.h"
#include "kvx_testing.h"

using kvxsim::Bytes;
using kvxsim::CipherConfig;

namespace {

Bytes S(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Reads two digits at a time; a last odd digit would be ignored.
Bytes H(const std::string& hex) {
  Bytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return b;
}

// Fixed so that the bodies can be compared byte for byte. No byte is zero, as encodeBody would
// refuse it, and two lie above 0x7F, where signed handling would show.
const kvxsim::Salt kSalt = {0x11, 0x80, 0xFE, 0x01};

// Every refusal made through this helper must also leave a reason in error.
std::optional<Bytes> decode(const Bytes& body, int type, bool salted, const CipherConfig& c = kvxsim::defaultCipherConfig()) {
  std::string error;
  auto out = kvxsim::decodeBody(body.data(), body.size(), type, salted, c, &error);
  if (!out) {
    EXPECT_FALSE(error.empty());
  }
  return out;
}

// The bodies the client's coder test decodes, worked out by hand from the format with the
// default settings: salt 11 80 FE 01 over key positions 2, 9, 17, 26; CRC-32 of the
// ciphertext; masks 5B, C6, 39. The server must write and read exactly these.
struct Vector {
  const char* name;
  int type;
  bool salted;
  const char* plain;
  // In hexadecimal. The 12 plaintext bytes of the salted SM4 row pad to 16, and the 10 salt and
  // check bytes make 26. The empty row has a CRC of 0, so its check bytes are the bare masks: 5B
  // 00 00, then C6 39 C6.
  const char* body;
} const kVectors[] = {
    {"salted, stream cipher", 0, true, "salted body!", "1180fe0181e6c79e8cbd529d5336051635195ba845ee"},
    {"salted, SM4", 1, true, "salted body!", "1180fe014b06cc497873a22c964000b7f54e39aee4c51da6f5e2"},
    {"short key, stream cipher", 0, false, "hello body", "78e5e5d08b557110a846"},
    {"short key, other type", 3, false, "hello body", "78e5e5d08b557110a846"},
    {"short key, SM4", 1, false, "hello body", "a25132abbac73c169ab74f9335b3eacf"},
    {"salted, empty", 0, true, "", "1180fe015b0000c639c6"},
};

TEST(SimBodyCodec, WritesAndReadsTheHandWorkedBodies) {
  const CipherConfig c = kvxsim::defaultCipherConfig();
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.name);
    // The salt is passed for unsalted rows too, where encodeBody ignores it. Types 0 and 3 give
    // the same short-key body, since only type 1 selects SM4.
    auto body = kvxsim::encodeBody(S(v.plain), v.type, v.salted, c, kSalt);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, H(v.body));
    EXPECT_EQ(decode(H(v.body), v.type, v.salted), S(v.plain));
  }
}

TEST(SimBodyCodec, DefaultsAreTheDeployedValues) {
  const CipherConfig c = kvxsim::defaultCipherConfig();
  EXPECT_EQ(c.handshakeKey, H("1608132000000000000000000000000000000000000000000000000000000000"));
  EXPECT_EQ(c.saltedKey, "58217630941285736019428375610492");
  EXPECT_EQ(c.saltPositions, (std::array<int, 4>{2, 9, 17, 26}));
  EXPECT_EQ(c.shortKey, "73015928");
  EXPECT_EQ(c.maskA, 0x5B);
  EXPECT_EQ(c.maskB, 0xC6);
  EXPECT_EQ(c.maskC, 0x39);
  EXPECT_EQ(kvxsim::cipherConfigProblem(c), "");
}

// The standard SM4 example (key and plaintext 0123456789abcdeffedcba9876543210) is the first
// CBC block under a zero IV; a whole padding block follows.
TEST(SimBodyCodec, Sm4MatchesTheStandardExampleAndPads) {
  // The 32 zero digits are the 16 bytes of the IV, which make the first CBC block equal to plain
  // block encryption.
  Bytes material = H(std::string("0123456789abcdeffedcba9876543210") + std::string(32, '0'));
  Bytes plain = H("0123456789abcdeffedcba9876543210");
  auto sealed = kvxsim::sm4Seal(material, plain.data(), plain.size());
  ASSERT_TRUE(sealed);
  EXPECT_EQ(*sealed, H("681edf34d206965e86b3e94f536e4246677d307e844d7aa24579d556490dc7aa"));
  EXPECT_EQ(kvxsim::sm4Open(material, sealed->data(), sealed->size()), plain);
  // Nothing at all under the handshake key: one block of padding alone.
  auto empty = kvxsim::sm4Seal(kvxsim::defaultCipherConfig().handshakeKey, nullptr, 0);
  EXPECT_EQ(empty, H("4c082c2c604f9df63c6f2d71248403fc"));

  // The last row keeps only the first sealed block. It decrypts to the plaintext, whose final byte
  // 0x10 claims 16 bytes of padding, but the byte before it is 0x32, so the padding is refused.
  struct Row {
    const char* name;
    Bytes material, data;
  } refused[] = {
      {"material of 16 bytes", Bytes(16, 1), *sealed},
      {"no multiple of 16", material, Bytes(sealed->begin(), sealed->end() - 1)},
      {"empty", material, {}},
      {"unsound padding", material, Bytes(sealed->begin(), sealed->begin() + 16)},
  };
  for (const Row& r : refused) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(kvxsim::sm4Open(r.material, r.data.data(), r.data.size()));
  }
  EXPECT_FALSE(kvxsim::sm4Seal(Bytes(31, 0), plain.data(), plain.size()));
}

TEST(SimBodyCodec, CrcAndBase64StandardValues) {
  Bytes check = S("123456789");
  EXPECT_EQ(kvxsim::crc32Of(check.data(), check.size()), 0xCBF43926u);
  // A null pointer is allowed with length 0, as the loop does not run.
  EXPECT_EQ(kvxsim::crc32Of(nullptr, 0), 0u);
  // The lengths cover each remainder by 3: none, one byte ("==") and two bytes ("=").
  const char* rfc[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                          {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"foobar", "Zm9vYmFy"}};
  for (auto& r : rfc) EXPECT_EQ(kvxsim::base64Text(S(r[0])), r[1]) << r[0];
}

TEST(SimBodyCodec, EveryTypeAndFormRoundTripsWithFreshSalt) {
  const CipherConfig c = kvxsim::defaultCipherConfig();
  // A fixed seed gives the same plaintexts on every run; only the salts differ.
  std::mt19937 rng(7);
  for (bool salted : {true, false}) {
    for (int type : {0, 1, 2}) {
      for (size_t len : {0u, 1u, 15u, 16u, 17u, 513u, 4096u}) {
        SCOPED_TRACE(testing::Message() << "salted " << salted << " type " << type << " len " << len);
        Bytes plain(len);
        for (auto& b : plain) b = static_cast<uint8_t>(rng());
        auto body = kvxsim::encodeBody(plain, type, salted, c);
        ASSERT_TRUE(body);
        // PKCS#7 always adds something: 15 bytes become 16, while 16 and 17 both become 32, and 0
        // becomes 16. The stream cipher keeps the length.
        size_t expect = type == 1 ? len - len % 16 + 16 : len;
        EXPECT_EQ(body->size(), expect + (salted ? 10 : 0));
        for (int k = 0; salted && k < 4; ++k) EXPECT_NE((*body)[static_cast<size_t>(k)], 0);
        EXPECT_EQ(decode(*body, type, salted), plain);
      }
    }
  }
}

TEST(SimBodyCodec, DamagedSaltedBodiesAreRefused) {
  const CipherConfig c = kvxsim::defaultCipherConfig();
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    // 40 bytes give a body of 50 under the stream cipher and 58 under SM4, where the padding fills
    // the ciphertext to 48.
    Bytes body = *kvxsim::encodeBody(Bytes(40, 'p'), type, true, c, kSalt);
    const size_t n = body.size() - 10;
    // Every check byte, and every ciphertext byte through the CRC-32.
    for (size_t i = 4; i < body.size(); ++i) {
      Bytes bad = body;
      // Flipping one bit in either copy of CRC byte 1 or 2 makes the copies disagree; a flip in
      // any other byte fails the CRC comparison.
      bad[i] ^= 0x10;
      EXPECT_FALSE(decode(bad, type, true)) << "byte " << i << " of " << n + 10;
    }
    Bytes zeroSalt = body;
    zeroSalt[2] = 0;
    EXPECT_FALSE(decode(zeroSalt, type, true));
    // Nine bytes is one short of an empty salted body.
    EXPECT_FALSE(decode(Bytes(body.begin(), body.begin() + 9), type, true));
  }
  // Check bytes that are right over a ciphertext that SM4 refuses (no whole block).
  Bytes stream = *kvxsim::encodeBody(Bytes(5, 1), 0, true, c, kSalt);
  EXPECT_TRUE(decode(stream, 0, true));
  // The same body passes the salt and CRC checks both times; only the 5-byte ciphertext, no whole
  // block, makes SM4 fail.
  EXPECT_FALSE(decode(stream, 1, true));
  EXPECT_FALSE(decode(Bytes(20, 1), 1, false));
  EXPECT_FALSE(kvxsim::encodeBody(Bytes(3, 1), 0, true, c, kvxsim::Salt{1, 0, 2, 3}));
}

// Other key material changes every body; the same material on both sides reads it back.
TEST(SimBodyCodec, KeysComeFromTheConfiguration) {
  CipherConfig c = kvxsim::defaultCipherConfig();
  std::string error;
  // Replaces all five settings at once, with the outermost positions 0 and 31 among them.
  auto other = kvxsim::cipherConfigFrom(
      ns::Dictionary{{kvxsim::kSimSaltedKey, "11111111112222222222333333333344"},
                     {kvxsim::kSimSaltPositions, ns::Array{0, 1, 30, 31}},
                     {kvxsim::kSimShortKey, "00000000"},
                     {kvxsim::kSimMasks, ns::Array{1, 2, 3}},
                     {kvxsim::kSimHandshakeKey, std::string(64, 'a')}},
      c, &error);
  ASSERT_TRUE(other) << error;
  EXPECT_EQ(other->handshakeKey, Bytes(32, 0xAA));
  EXPECT_EQ(other->saltPositions, (std::array<int, 4>{0, 1, 30, 31}));
  EXPECT_EQ(other->maskC, 3);
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.name);
    auto body = kvxsim::encodeBody(S(v.plain), v.type, v.salted, *other, kSalt);
    ASSERT_TRUE(body);
    // The empty row is left out: under the stream cipher it has no ciphertext, so its body depends
    // on the salt and the masks but on no key.
    if (*v.plain) {
      EXPECT_NE(*body, H(v.body));
    }
    EXPECT_EQ(decode(*body, v.type, v.salted, *other), S(v.plain));
  }

  // Each row spoils one setting over a sound base, so the refusal can come only from that value.
  // Wrong types, counts and ranges are caught while the key is read, wrong lengths and repeats by
  // the check of the merged result.
  struct Row {
    const char* name;
    ns::Dictionary dict;
  } bad[] = {
      {"salted key of 31 digits", {{kvxsim::kSimSaltedKey, std::string(31, '1')}}},
      {"salted key with a letter", {{kvxsim::kSimSaltedKey, std::string(31, '1') + "x"}}},
      {"short key not text", {{kvxsim::kSimShortKey, 12345678}}},
      {"short key of 9 digits", {{kvxsim::kSimShortKey, "123456789"}}},
      {"handshake key of 31 bytes", {{kvxsim::kSimHandshakeKey, std::string(62, '0')}}},
      {"handshake key not hexadecimal", {{kvxsim::kSimHandshakeKey, std::string(64, 'g')}}},
      {"position out of range", {{kvxsim::kSimSaltPositions, ns::Array{0, 1, 2, 32}}}},
      {"position repeated", {{kvxsim::kSimSaltPositions, ns::Array{0, 1, 2, 2}}}},
      {"three positions", {{kvxsim::kSimSaltPositions, ns::Array{0, 1, 2}}}},
      {"mask above 255", {{kvxsim::kSimMasks, ns::Array{1, 2, 256}}}},
      {"mask as text", {{kvxsim::kSimMasks, ns::Array{1, 2, "3"}}}},
  };
  for (const Row& r : bad) {
    SCOPED_TRACE(r.name);
    std::string e;
    EXPECT_FALSE(kvxsim::cipherConfigFrom(r.dict, c, &e));
    EXPECT_FALSE(e.empty());
  }
}

TEST(SimBodyCodec, ReadsItsConfigurationFile) {
  std::string dir = kvx::testing::appHome().string();
  std::string path = dir + "/ciphers.plist";
  // The file sets one key, so the salted key compared below must come from the defaults.
  ASSERT_TRUE(ns::writePlistFile(path, ns::Value(ns::Dictionary{{kvxsim::kSimShortKey, "12345678"}})));
  std::string error;
  auto c = kvxsim::readCipherConfig(path, &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->shortKey, "12345678");
  EXPECT_EQ(c->saltedKey, kvxsim::defaultCipherConfig().saltedKey);
  EXPECT_FALSE(kvxsim::readCipherConfig(dir + "/missing.plist", &error));
  EXPECT_NE(error.find("missing.plist"), std::string::npos);
  // The same path now holds a readable property list whose top value is an array, which must be
  // refused like a missing file.
  ASSERT_TRUE(ns::writePlistFile(path, ns::Value(ns::Array{1})));
  EXPECT_FALSE(kvxsim::readCipherConfig(path, &error));
}

}  // namespace
