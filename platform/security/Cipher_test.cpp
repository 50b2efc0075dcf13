/*
 * Checks the block ciphers against published vectors in both directions, then covers padding, key
 * parity, error statuses, wrong keys and the sealed GCM format. The vector table drives the first
 * test, and the padding test borrows one entry from it by index. Vector tests switch padding off
 * through a helper, while the others mostly rely on the default options of CBC with PKCS#7.
 * Nothing is shared between tests except constant tables, so they can run in any order.
 */
#include "security/Cipher.h"

#include <gtest/gtest.h>

#include <string>

#include "TestHex.h"
#include "security/Digest.h"

using sec::CipherAlgorithm;
using sec::CipherMode;
using sec::CipherOptions;
using sec::CryptOperation;
using sec::CryptStatus;
using sec::testhex::fromHex;

namespace {

// The published ciphertexts are exactly as long as their plaintexts. With padding left on,
// encryption would append a block that the tables do not contain.
CipherOptions noPad(CipherMode mode, const char* ivHex = "") {
  CipherOptions o;
  o.mode = mode;
  o.pkcs7Padding = false;
  o.iv = fromHex(ivHex);
  return o;
}

// One published example, with key, IV, plaintext and ciphertext as hex text. Some entries put
// spaces between groups of digits, so the text has to go through fromHex.
struct Vector {
  const char* name;
  CipherAlgorithm alg;
  CipherMode mode;
  const char* key;
  const char* iv;
  const char* plain;
  const char* cipher;
};

// SP 800-38A F.1/F.2 plaintext blocks.
constexpr const char* kAesPlain =
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";

// Pkcs7PaddingAppendsAFullBlockToWholeBlocks picks entry 6 by position, so a new vector belongs at
// the end unless that index is changed too.
const Vector kVectors[] = {
    // The worked DES example of the standard's literature.
    {"DES single block", CipherAlgorithm::DES, CipherMode::ECB, "133457799BBCDFF1", "",
     "0123456789ABCDEF", "85E813540F0AB405"},
    // FIPS 81 appendix B: "Now is the time for all " in ECB and CBC.
    {"DES FIPS 81 ECB", CipherAlgorithm::DES, CipherMode::ECB, "0123456789abcdef", "",
     "4e6f77206973207468652074696d6520666f7220616c6c20",
     "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
    {"DES FIPS 81 CBC", CipherAlgorithm::DES, CipherMode::CBC, "0123456789abcdef",
     "1234567890abcdef", "4e6f77206973207468652074696d6520666f7220616c6c20",
     "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6"},
    // SP 800-67 appendix B: three-key triple DES, "The qufck brown fox jump".
    {"TDEA SP 800-67", CipherAlgorithm::TripleDES, CipherMode::ECB,
     "0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123", "",
     "5468652071756663 6B2062726F776E20 666F78206A756D70",
     "A826FD8CE53B855F CCE21C8112256FE6 68D5C05DD9B6B900"},
    // SP 800-38A F.1.1, F.1.5, F.2.1, F.2.5.
    {"AES-128 ECB", CipherAlgorithm::AES, CipherMode::ECB, "2b7e151628aed2a6abf7158809cf4f3c", "",
     kAesPlain,
     "3ad77bb40d7a3660a89ecaf32466ef97 f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed030688 7b0c785e27e8ad3f8223207104725dd4"},
    {"AES-256 ECB", CipherAlgorithm::AES, CipherMode::ECB,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", "", kAesPlain,
     "f3eed1bdb5d2a03c064b5a7e3db181f8 591ccb10d410ed26dc5ba74a31362870"
     "b6ed21b99ca6f4f9f153e7b1beafed1d 23304b7a39f9f3ff067d8d8f9e24ecc7"},
    {"AES-128 CBC", CipherAlgorithm::AES, CipherMode::CBC, "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f", kAesPlain,
     "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7"},
    {"AES-192 CBC", CipherAlgorithm::AES, CipherMode::CBC,
     "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", "000102030405060708090a0b0c0d0e0f",
     kAesPlain,
     "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd"},
    {"AES-256 CBC", CipherAlgorithm::AES, CipherMode::CBC,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "000102030405060708090a0b0c0d0e0f", kAesPlain,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

}  // namespace

TEST(Cipher, PublishedVectorsBothWays) {
  for (const auto& v : kVectors) {
    SCOPED_TRACE(v.name);
    const auto key = fromHex(v.key), plain = fromHex(v.plain), cipher = fromHex(v.cipher);
    auto enc = sec::encrypt(v.alg, key, plain, noPad(v.mode, v.iv));
    // An assertion ends the whole loop, so the vectors after a failing one are not tried. The
    // trace names the entry that stopped it.
    ASSERT_TRUE(enc.ok()) << static_cast<int>(enc.status);
    EXPECT_EQ(sec::hexString(enc.data), sec::hexString(cipher));
    // Decrypts the published ciphertext, not enc.data, so a fault that cancels itself out over a
    // round trip would still show.
    auto dec = sec::decrypt(v.alg, key, cipher, noPad(v.mode, v.iv));
    ASSERT_TRUE(dec.ok());
    EXPECT_EQ(dec.data, plain);
  }
}

TEST(Cipher, Pkcs7PaddingAppendsAFullBlockToWholeBlocks) {
  // This entry has four whole blocks of plaintext, the case where PKCS#7 must still add a block so
  // that decryption can tell padding from data.
  const auto& v = kVectors[6];  // AES-128 CBC
  CipherOptions o;
  o.iv = fromHex(v.iv);
  auto enc = sec::encrypt(v.alg, fromHex(v.key), fromHex(v.plain), o);
  ASSERT_TRUE(enc.ok());
  // 64 bytes of plaintext plus 16 bytes of padding.
  ASSERT_EQ(enc.data.size(), 80u);
  // In CBC a block depends only on itself and the blocks before it, so the padding at the end
  // leaves the first 64 bytes equal to the unpadded vector.
  EXPECT_EQ(sec::Bytes(enc.data.begin(), enc.data.begin() + 64), fromHex(v.cipher));
  auto dec = sec::decrypt(v.alg, fromHex(v.key), enc.data, o);
  ASSERT_TRUE(dec.ok());
  EXPECT_EQ(dec.data, fromHex(v.plain));
}

TEST(Cipher, DesEcbOfShortTextIsOneBlock) {
  CipherOptions ecb;
  ecb.mode = CipherMode::ECB;
  const sec::Bytes key{'1', '2', '3', '4', '5', '6', '7', '8'};
  // Three bytes of text are filled up with five bytes of value 5, giving one 8-byte block.
  auto enc = sec::encrypt(CipherAlgorithm::DES, key, sec::Bytes{'a', 'b', 'c'}, ecb);
  ASSERT_TRUE(enc.ok());
  EXPECT_EQ(enc.data.size(), 8u);
  auto dec = sec::decrypt(CipherAlgorithm::DES, key, enc.data, ecb);
  ASSERT_TRUE(dec.ok());
  EXPECT_EQ(dec.data, (sec::Bytes{'a', 'b', 'c'}));
}

TEST(Cipher, DesKeyTextsNeedNoParity) {
  // Key texts are used as they are: the parity bits are ignored, never checked.
  CipherOptions ecb;
  ecb.mode = CipherMode::ECB;
  const sec::Bytes text{'1', '2', '3', '4', '5', '6', '7', '8'};
  sec::Bytes flipped = text;
  // DES keeps a parity bit in the lowest bit of each key byte and leaves it out of the key
  // schedule. '1' is 0x31 and becomes 0x30, which is the same key to the cipher.
  for (auto& b : flipped) b ^= 0x01;
  const sec::Bytes plain(16, 'p');
  auto a = sec::encrypt(CipherAlgorithm::DES, text, plain, ecb);
  auto b = sec::encrypt(CipherAlgorithm::DES, flipped, plain, ecb);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.data, b.data);
}

TEST(Cipher, EmptyInputWithPaddingIsOnePaddingBlock) {
  const sec::Bytes key(32, 0x11);
  // With no data, the padding is a full block of sixteen bytes of value 16. Decryption strips them
  // all and must report success with empty data, not an error.
  auto enc = sec::encrypt(CipherAlgorithm::AES, key, sec::Bytes{});
  ASSERT_TRUE(enc.ok());
  EXPECT_EQ(enc.data.size(), 16u);
  auto dec = sec::decrypt(CipherAlgorithm::AES, key, enc.data);
  ASSERT_TRUE(dec.ok());
  EXPECT_TRUE(dec.data.empty());
}

TEST(Cipher, ErrorsAreStatuses) {
  const sec::Bytes aesKey(16, 1), desKey(8, 1), block(16, 0);
  struct Case {
    const char* name;
    CryptOperation op;
    CipherAlgorithm alg;
    sec::Bytes key;
    sec::Bytes data;
    CipherOptions opts;
    CryptStatus want;
  };
  CipherOptions badIv;
  // Seven bytes is neither empty, which would select the zero IV, nor the 16 bytes that an AES
  // block needs.
  badIv.iv = sec::Bytes(7, 0);
  CipherOptions ecbNoPad = noPad(CipherMode::ECB);
  // Each case breaks one rule and keeps the other arguments valid, so the status can be traced to
  // a single check. The last one leaves padding on: 12 bytes is not a multiple of 8, and
  // decryption requires whole blocks even then.
  const Case cases[] = {
      {"AES key of 15 bytes", CryptOperation::Encrypt, CipherAlgorithm::AES, sec::Bytes(15, 1),
       block, {}, CryptStatus::ParamError},
      {"DES key of 16 bytes", CryptOperation::Encrypt, CipherAlgorithm::DES, sec::Bytes(16, 1),
       block, {}, CryptStatus::ParamError},
      {"3DES key of 16 bytes", CryptOperation::Encrypt, CipherAlgorithm::TripleDES,
       sec::Bytes(16, 1), block, {}, CryptStatus::ParamError},
      {"IV of 7 bytes", CryptOperation::Encrypt, CipherAlgorithm::AES, aesKey, block, badIv,
       CryptStatus::ParamError},
      {"unpadded partial block", CryptOperation::Encrypt, CipherAlgorithm::AES, aesKey,
       sec::Bytes(15, 0), ecbNoPad, CryptStatus::AlignmentError},
      {"decrypt partial block", CryptOperation::Decrypt, CipherAlgorithm::DES, desKey,
       sec::Bytes(12, 0), {}, CryptStatus::AlignmentError},
  };
  for (const auto& c : cases) {
    auto r = sec::crypt(c.op, c.alg, c.key, c.data, c.opts);
    EXPECT_EQ(r.status, c.want) << c.name;
    // A failed call must not hand back partial output.
    EXPECT_TRUE(r.data.empty()) << c.name;
  }
}

TEST(Cipher, WrongKeyFailsPaddingCheckOrGivesOtherBytes) {
  const sec::Bytes plain{'s', 'e', 'c', 'r', 'e', 't'};
  auto enc = sec::encrypt(CipherAlgorithm::AES, sec::Bytes(32, 'k'), plain);
  ASSERT_TRUE(enc.ok());
  int decodeErrors = 0;
  // The tried keys are 32 repeats of 0 to 15, none of which equals the real key of repeated 'k'
  // (0x6b). Keys, plaintext and the zero IV are all fixed, so the outcome is the same on every
  // run.
  for (uint8_t k = 0; k < 16; ++k) {
    auto dec = sec::decrypt(CipherAlgorithm::AES, sec::Bytes(32, k), enc.data);
    if (dec.status == CryptStatus::DecodeError) {
      ++decodeErrors;
      EXPECT_TRUE(dec.data.empty());
    } else {
      // CBC carries no authentication, so a wrong key can still end in bytes that look like valid
      // padding. All that can be demanded then is that the plaintext differs.
      EXPECT_NE(dec.data, plain);
    }
  }
  // At least nine of the sixteen wrong keys must be rejected.
  EXPECT_GT(decodeErrors, 8);  // a random last byte passes the check about 1 time in 200
}

TEST(AesGcm, SealOpenAndTamper) {
  const sec::Bytes key(32, 7);
  const std::string text = "keychain contents";
  auto sealed = sec::aesGcmSeal(key, reinterpret_cast<const uint8_t*>(text.data()), text.size(), "hdr");
  ASSERT_TRUE(sealed.ok());
  // Nonce, ciphertext and tag: 12 + 17 + 16 = 45 bytes. GCM adds no padding, so the ciphertext is
  // as long as the text.
  EXPECT_EQ(sealed.data.size(), 12 + text.size() + 16);
  auto opened = sec::aesGcmOpen(key, sealed.data.data(), sealed.data.size(), "hdr");
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(std::string(opened.data.begin(), opened.data.end()), text);

  // The associated data is not stored in the output, so the opener must supply the same text
  // again.
  EXPECT_EQ(sec::aesGcmOpen(key, sealed.data.data(), sealed.data.size(), "other").status,
            CryptStatus::DecodeError);
  // One byte from each part of the layout: index 0 is in the nonce, 12 is the first ciphertext
  // byte and the last belongs to the tag.
  for (size_t i : {size_t{0}, size_t{12}, sealed.data.size() - 1}) {
    auto bad = sealed.data;
    bad[i] ^= 1;
    EXPECT_EQ(sec::aesGcmOpen(key, bad.data(), bad.size(), "hdr").status, CryptStatus::DecodeError)
        << "byte " << i;
  }
  EXPECT_EQ(sec::aesGcmOpen(sec::Bytes(32, 8), sealed.data.data(), sealed.data.size(), "hdr").status,
            CryptStatus::DecodeError);
  // 20 bytes is less than the 28 that nonce and tag take, so the length check rejects it before
  // any decryption.
  EXPECT_EQ(sec::aesGcmOpen(key, sealed.data.data(), 20, "hdr").status, CryptStatus::DecodeError);
}
