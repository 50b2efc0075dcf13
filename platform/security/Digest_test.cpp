/*
 * Checks sec::digest, the incremental DigestContext, sec::hexString and sec::hmac against
 * published values. Both PublishedVectors tests walk a table and compare lowercase hex text, so
 * they lean on the hexString behaviour that HexStringCase pins down separately. The incremental
 * test reuses two expected values from the digest table, which ties the streaming path to the
 * one-shot path.
 */
#include "security/Digest.h"

#include <gtest/gtest.h>

#include <string>

#include "TestHex.h"

using sec::DigestAlgorithm;
using sec::testhex::fromHex;

namespace {

struct DigestCase {
  DigestAlgorithm alg;
  std::string input;
  const char* hex;
};

}  // namespace

// RFC 1321 (MD5), FIPS 180-2 / RFC 3174 (SHA-1) and FIPS 180-2 (SHA-256, SHA-512) examples.
TEST(Digest, PublishedVectors) {
  // At 1,000,000 bytes this takes SHA-1 through 15,625 blocks of 64 bytes and ends exactly on a
  // block boundary, so the padding needs a block of its own.
  const std::string million(1000000, 'a');
  // The lengths pick out padding cases: the 56-byte text plus the 0x80 marker and the 8-byte
  // length needs 65 bytes, so SHA-1 and SHA-256 must pad into a second 64-byte block.
  const DigestCase cases[] = {
      {DigestAlgorithm::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {DigestAlgorithm::MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
      {DigestAlgorithm::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {DigestAlgorithm::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {DigestAlgorithm::MD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {DigestAlgorithm::MD5,
       "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {DigestAlgorithm::SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {DigestAlgorithm::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {DigestAlgorithm::SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {DigestAlgorithm::SHA1, million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {DigestAlgorithm::SHA256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {DigestAlgorithm::SHA256, "abc",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {DigestAlgorithm::SHA256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {DigestAlgorithm::SHA512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const auto& c : cases) {
    auto d = sec::digest(c.alg, c.input);
    EXPECT_EQ(d.size(), sec::digestLength(c.alg));
    // Only the size is streamed, since the longest input would put a million characters in a
    // failure message.
    EXPECT_EQ(sec::hexString(d), c.hex) << "input of " << c.input.size() << " bytes";
  }
}

TEST(Digest, IncrementalMatchesOneShot) {
  sec::DigestContext ctx(DigestAlgorithm::SHA1);
  // 1000 updates of 1000 bytes make the same million-byte input. A chunk is 15 blocks of 64 plus
  // 40 bytes, so a partial block has to carry over between calls.
  const std::string chunk(1000, 'a');
  for (int i = 0; i < 1000; ++i) ctx.update(chunk);
  EXPECT_EQ(sec::hexString(ctx.finish()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  // The context starts afresh after finish.
  ctx.update("abc");
  EXPECT_EQ(sec::hexString(ctx.finish()), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Digest, NullPointerIsEmptyInput) {
  EXPECT_EQ(sec::hexString(sec::digest(DigestAlgorithm::MD5, nullptr, 0)),
            "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Digest, HexStringCase) {
  // The zero byte must still give two digits, which a formatter without padding would lose.
  const sec::Bytes b{0x00, 0xab, 0x5f};
  EXPECT_EQ(sec::hexString(b), "00ab5f");
  EXPECT_EQ(sec::hexString(b, true), "00AB5F");
  EXPECT_EQ(sec::hexString(sec::Bytes{}), "");
}

// RFC 4231 (HMAC-SHA-256/512) and RFC 2202 (HMAC-MD5, HMAC-SHA-1).
TEST(Hmac, PublishedVectors) {
  struct Case {
    DigestAlgorithm alg;
    sec::Bytes key;
    std::string data;
    const char* hex;
  };
  // The 131-byte key is longer than the 64-byte SHA-256 block, so HMAC hashes it to 32 bytes
  // first; the shorter keys are zero-padded instead.
  const sec::Bytes key0b20(20, 0x0b), key0b16(16, 0x0b), keyAa131(131, 0xaa);
  const sec::Bytes jefe{'J', 'e', 'f', 'e'};
  const Case cases[] = {
      {DigestAlgorithm::SHA256, key0b20, "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {DigestAlgorithm::SHA512, key0b20, "Hi There",
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
       "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
      {DigestAlgorithm::SHA256, jefe, "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {DigestAlgorithm::SHA256, keyAa131, "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {DigestAlgorithm::MD5, key0b16, "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
      {DigestAlgorithm::SHA1, key0b20, "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
  };
  for (const auto& c : cases) {
    auto mac = sec::hmac(c.alg, c.key.data(), c.key.size(),
                         reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size());
    EXPECT_EQ(sec::hexString(mac), c.hex) << c.data;
  }
  // The text overload must agree with the pointer-and-length call for the same key and data, the
  // jefe row above.
  EXPECT_EQ(sec::hexString(sec::hmac(DigestAlgorithm::SHA256, "Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}
