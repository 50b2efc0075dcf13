/*
 * Checks the hash against fixed digests and OpenSSL, then uses it to check the key derivation and
 * user hash. Those later tests assemble the expected input by hand and hash it with the function
 * under test, so they prove the layout of the input and rely on the earlier tests for the digest
 * itself. Results are compared as hex strings, two characters per byte.
 */
#include "KvxSM3.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <string>
#include <vector>

#include "KvxCryptoTestUtil.h"
#include "KvxSM2Curve.h"

using kvxtest::tohex;
using kvxtest::unhex;

namespace {

std::string sm3(const std::vector<uint8_t>& m) {
  uint8_t out[32];
  kvxSM3Hash(m.data(), static_cast<uint32_t>(m.size()), out);
  return tohex(out, 32);
}

std::string opensslSm3(const std::vector<uint8_t>& m) {
  uint8_t out[32];
  unsigned len = 0;
  // EXPECT rather than ASSERT, because the fatal form returns without a value and can't be used in
  // a function that returns a string.
  EXPECT_EQ(EVP_Digest(m.data(), m.size(), out, &len, EVP_sm3(), nullptr), 1);
  return tohex(out, len);
}

TEST(KvxSM3, StandardExamples) {
  std::string abc = "abc";
  EXPECT_EQ(sm3({abc.begin(), abc.end()}),
            "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0");
  // The 64 bytes fill one block exactly, so the marker and length land in a second block with no
  // message bytes.
  std::string m64;
  for (int i = 0; i < 16; ++i) m64 += "abcd";
  EXPECT_EQ(sm3({m64.begin(), m64.end()}),
            "debe9ff92275b8a138604889c18e5a4d6fdb70e5387e5765293dcba39c0c5732");
}

TEST(KvxSM3, PaddingBoundariesAgreeWithOpenSSL) {
  // 55 is the longest tail that leaves room for the marker and length in the same block, and 56
  // the first that spills over. 119 and 120 repeat that edge after one full block.
  for (size_t len : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000}) {
    std::vector<uint8_t> m(len);
    for (size_t i = 0; i < len; ++i) m[i] = static_cast<uint8_t>(i * 7 + 3);
    EXPECT_EQ(sm3(m), opensslSm3(m)) << len;
  }
}

TEST(KvxSM3, RandomInputsAgreeWithOpenSSL) {
  for (int i = 0; i < 200; ++i) {
    uint8_t lenBytes[2];
    RAND_bytes(lenBytes, 2);
    // Gives lengths from 0 to 2999, so most inputs span several blocks.
    size_t len = (lenBytes[0] | (lenBytes[1] << 8)) % 3000;
    std::vector<uint8_t> m(len);
    if (len) RAND_bytes(m.data(), static_cast<int>(len));
    ASSERT_EQ(sm3(m), opensslSm3(m)) << len;
  }
}

TEST(KvxSM3, NullDataHashesTheEmptyMessage) {
  uint8_t out[32];
  // The length of 10 must be ignored when the pointer is null.
  EXPECT_EQ(kvxSM3Hash(nullptr, 10, out), out);
  EXPECT_EQ(tohex(out, 32), sm3({}));
}

TEST(KvxSM3, KeyDerivation) {
  std::vector<uint8_t> z = unhex("00112233445566778899");
  // Builds z followed by the big-endian counter, the input expected for one block of the key
  // stream.
  auto withCounter = [&](uint32_t ct) {
    std::vector<uint8_t> m = z;
    for (int s = 24; s >= 0; s -= 8) m.push_back(static_cast<uint8_t>(ct >> s));
    return sm3(m);
  };
  uint8_t out[64];
  // The 0xAA fill reveals a write past the requested length through the byte just after it.
  std::memset(out, 0xAA, sizeof out);
  ASSERT_EQ(kvxSM3KDF(z.data(), 10, 32, out), 1);
  EXPECT_EQ(tohex(out, 32), withCounter(1));
  EXPECT_EQ(out[32], 0xAA);
  std::memset(out, 0xAA, sizeof out);
  ASSERT_EQ(kvxSM3KDF(z.data(), 10, 40, out), 1);
  // 40 bytes are one whole digest plus 8 bytes of the next, hence 16 hex characters of the second.
  EXPECT_EQ(tohex(out, 40), withCounter(1) + withCounter(2).substr(0, 16));
  EXPECT_EQ(out[40], 0xAA);
  std::memset(out, 0xAA, sizeof out);
  EXPECT_EQ(kvxSM3KDF(z.data(), 10, 0, out), 1);
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_EQ(kvxSM3KDF(z.data(), -1, 16, out), 0);
}

TEST(KvxSM3, UserHash) {
  const std::string id = "1234567812345678";  // 16 bytes: ENTL 00 80
  std::vector<uint8_t> x = unhex("09F9DF311E5421A150DD7D161E4BC5C672179FAD1833FC076BB08FF356F35020");
  std::vector<uint8_t> y = unhex("CCEA490CE26775A52DC6EA718CC1AA600AED05FBF35E084A6632F6072DA9AD13");
  // The vector starts zeroed, so only the low ENTL byte needs setting: 16 bytes are 128 bits,
  // 0x80.
  std::vector<uint8_t> buf(2 + id.size());
  buf[1] = 0x80;
  std::memcpy(buf.data() + 2, id.data(), id.size());
  buf.insert(buf.end(), kvxSM2CurveTable, kvxSM2CurveTable + 128);
  buf.insert(buf.end(), x.begin(), x.end());
  buf.insert(buf.end(), y.begin(), y.end());
  uint8_t out[32];
  ASSERT_EQ(kvxSM2UserHash(reinterpret_cast<const uint8_t*>(id.data()), 16, x.data(), 32, y.data(),
                           32, out),
            0);
  EXPECT_EQ(tohex(out, 32), sm3(buf));

  // A 31-byte coordinate sits after one zero byte.
  std::vector<uint8_t> x31(x.begin() + 1, x.end());
  std::vector<uint8_t> x32 = x31;
  x32.insert(x32.begin(), 0);
  uint8_t a[32], b[32];
  kvxSM2UserHash(reinterpret_cast<const uint8_t*>(id.data()), 16, x31.data(), 31, y.data(), 32, a);
  kvxSM2UserHash(reinterpret_cast<const uint8_t*>(id.data()), 16, x32.data(), 32, y.data(), 32, b);
  EXPECT_EQ(tohex(a, 32), tohex(b, 32));

  // 33 bytes: -1 and out untouched; so is an identity whose bit length does not fit ENTL.
  std::vector<uint8_t> x33 = x;
  x33.insert(x33.begin(), 1);
  std::memset(out, 0x5A, 32);
  // A null identity of length 0 is allowed, so the 33-byte coordinate alone causes the refusal.
  EXPECT_EQ(kvxSM2UserHash(nullptr, 0, x33.data(), 33, y.data(), 32, out), -1);
  EXPECT_EQ(out[0], 0x5A);
  // 8192 bytes are 65536 bits, one more than two bytes can hold; 8191 bytes give 65528 and pass.
  std::vector<uint8_t> longId(8192, 'a');
  EXPECT_EQ(kvxSM2UserHash(longId.data(), 8192, x.data(), 32, y.data(), 32, out), -1);
  EXPECT_EQ(kvxSM2UserHash(longId.data(), 8191, x.data(), 32, y.data(), 32, out), 0);
}

}  // namespace
