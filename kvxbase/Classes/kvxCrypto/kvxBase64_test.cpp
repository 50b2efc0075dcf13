#include "kvxBase64.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "kvxCipherSettings.h"
#include "kvxCipherTestUtil.h"
#include "kvxPlatformCipher.h"
#include "kvxRC4Zlib.h"

namespace {

using kvxtest::Bytes;
using kvxtest::bytes;
using kvxtest::hex;

TEST(kvxBase64, Rfc4648Vectors) {
  struct Case {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(kvxbase64EncodedString(bytes(c.plain)), c.encoded) << c.plain;
    if (*c.plain) {
      EXPECT_EQ(kvxdataFromBase64String(c.encoded), bytes(c.plain)) << c.plain;
    }
  }
  EXPECT_EQ(kvxbase64EncodedString(Bytes{0xfb, 0xff, 0xfe}), "+//+");
}

TEST(kvxBase64, DecodingSkipsWhatIsNotInTheAlphabet) {
  struct Case {
    const char* name;
    std::string text;
    Bytes expect;
  } cases[] = {
      {"CR LF after", "QUJD\r\n", bytes("ABC")},
      {"blank inside", "QU JD", bytes("ABC")},
      {"three and =", "QUI=", bytes("AB")},
      {"two and ==", "QQ==", bytes("A")},
      {"lines of 64", std::string(64, 'A').append("\r\nQUJD"), [] { Bytes b(48, 0); for (char c : std::string("ABC")) b.push_back(static_cast<uint8_t>(c)); return b; }()},
      {"junk at the end", "QUJD!!**", bytes("ABC")},
  };
  for (const auto& c : cases) EXPECT_EQ(kvxdataFromBase64String(c.text), c.expect) << c.name;
}

TEST(kvxBase64, InvalidInputGivesNothing) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"only padding", "===="},
      {"only line breaks", "\r\n\r\n"},
      {"non-ASCII", "QUJD\xc3\xa9"},
      {"one dangling character", "Q"},
      {"dangling after a group", "QUJDQ"},
  };
  for (const auto& c : cases) EXPECT_FALSE(kvxdataFromBase64String(c.text)) << c.name;
}

TEST(kvxBase64, LongDataEncodesOnOneLine) {
  Bytes data(100);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  std::string text = kvxbase64EncodedString(data);
  EXPECT_EQ(text.size(), 136u);
  EXPECT_EQ(text.find_first_of("\r\n "), std::string::npos);
  EXPECT_EQ(kvxdataFromBase64String(text), data);
}

TEST(kvxDES, ClassicVectorAndPadding) {
  // The textbook single-DES example: key 133457799BBCDFF1, 0123456789ABCDEF -> 85E813540F0AB405.
  Bytes key = hex("133457799bbcdff1");
  Bytes plain = hex("0123456789abcdef");
  auto c = kvxplatform::desEcbEncrypt(key.data(), plain.data(), plain.size());
  ASSERT_TRUE(c);
  ASSERT_EQ(c->size(), 16u);  // a full block of padding follows
  EXPECT_EQ(Bytes(c->begin(), c->begin() + 8), hex("85e813540f0ab405"));
  EXPECT_EQ(kvxplatform::desEcbDecrypt(key.data(), c->data(), c->size()), plain);
}

TEST(kvxDES, KeyTextTakesItsFirstEightBytes) {
  Bytes data = bytes("some value");
  auto a = kvxDESEncrypt(data, "abcdefgh");
  auto b = kvxDESEncrypt(data, "abcdefghIGNORED");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  // A short key is zero-filled.
  Bytes zeroFilled = {'a', 'b', 'c', 0, 0, 0, 0, 0};
  EXPECT_EQ(kvxDESEncrypt(data, "abc"), kvxplatform::desEcbEncrypt(zeroFilled.data(), data.data(), data.size()));
  EXPECT_EQ(kvxDESDecrypt(*a, "abcdefgh"), data);
}

TEST(kvxDES, DecryptFailuresGiveNothing) {
  auto c = *kvxDESEncrypt(bytes("value"), "key12345");
  EXPECT_FALSE(kvxDESDecrypt(Bytes(c.begin(), c.end() - 1), "key12345"));  // not whole blocks
  EXPECT_FALSE(kvxDESDecrypt(Bytes{}, "key12345"));
  // Under another key the padding almost surely fails; when it happens to pass, the value differs.
  auto wrong = kvxDESDecrypt(c, "other123");
  if (wrong) {
    EXPECT_NE(*wrong, bytes("value"));
  }
}

TEST(kvxLocalString, RoundTripAndFormat) {
  auto p = kvxEncryptLocalString("abc");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->size(), 12u);  // one DES block in base64
  EXPECT_EQ(kvxDecryptLocalString(*p), "abc");
  for (const std::string& v : std::vector<std::string>{"a", "12345678", "账号 user@example", std::string(100, 'z')}) {
    auto q = kvxEncryptLocalString(v);
    ASSERT_TRUE(q) << v;
    const size_t n = v.size();
    EXPECT_EQ(q->size(), 4 * ((8 * (n / 8 + 1) + 2) / 3)) << v;
    EXPECT_EQ(kvxDecryptLocalString(*q), v);
  }
}

TEST(kvxLocalString, UsesTheStorageKeyOfTheSettings) {
  EXPECT_EQ(kvxLocalStorageKey(), kvxCurrentCipherSettings()->localStorageKey);
  auto p = *kvxEncryptLocalString("account");
  auto direct = kvxDESEncrypt(bytes("account"), kvxLocalStorageKey().substr(0, 8));
  EXPECT_EQ(kvxdataFromBase64String(p), direct);
}

TEST(kvxLocalString, BadInputGivesNothing) {
  EXPECT_FALSE(kvxEncryptLocalString(""));
  EXPECT_FALSE(kvxDecryptLocalString(""));
  EXPECT_FALSE(kvxDecryptLocalString("!!!!"));
  EXPECT_FALSE(kvxDecryptLocalString("QUJD"));  // three bytes: not DES blocks
  // A sound DES value whose plaintext is not UTF-8.
  auto c = kvxDESEncrypt(Bytes{0xff, 0xfe, 0x80}, kvxLocalStorageKey());
  EXPECT_FALSE(kvxDecryptLocalString(kvxbase64EncodedString(*c)));
  // A sound DES value of empty plaintext.
  auto e = kvxDESEncrypt(Bytes{}, kvxLocalStorageKey());
  EXPECT_FALSE(kvxDecryptLocalString(kvxbase64EncodedString(*e)));
}

TEST(kvxEncryptData, IsTheStreamCipherUnderTheKeyText) {
  Bytes data = bytes("hybrid page file store");
  std::string key = kvxCurrentCipherSettings()->streamKeyText;
  Bytes expect(data.size());
  kvxRC4Crypt(key.c_str(), data.data(), expect.data(), data.size());
  EXPECT_EQ(kvxEncryptData(data), expect);
  EXPECT_EQ(kvxEncryptData(kvxEncryptData(data)), data);

  std::string joined = key + "page7";
  kvxRC4Crypt(joined.c_str(), data.data(), expect.data(), data.size());
  EXPECT_EQ(kvxEncryptData(data, "page7"), expect);
  EXPECT_EQ(kvxEncryptData(kvxEncryptData(data, "page7"), "page7"), data);
  EXPECT_EQ(kvxEncryptData(Bytes{}, "x"), Bytes{});
}

Bytes deflateWith(const Bytes& in, int windowBits) {
  z_stream zs{};
  deflateInit2(&zs, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&zs, static_cast<uLong>(in.size())) + 32);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(uncompressZippedData, AcceptsGzipAndZlibStreams) {
  Bytes text;
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<uint8_t>("kvx answer body "[i % 16]));
  EXPECT_EQ(uncompressZippedData(deflateWith(text, 15)), text);       // zlib
  EXPECT_EQ(uncompressZippedData(deflateWith(text, 15 + 16)), text);  // gzip
  Bytes one = {'x'};
  EXPECT_EQ(uncompressZippedData(deflateWith(one, 15 + 16)), one);
}

TEST(uncompressZippedData, CorruptTruncatedOrRawInputGivesNothing) {
  Bytes text(2000, 'a');
  Bytes gz = deflateWith(text, 15 + 16);
  Bytes flipped = gz;
  flipped[gz.size() - 6] ^= 0x55;  // the CRC of the gzip trailer
  std::mt19937 rng(8);
  Bytes noise(200);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  struct Case {
    const char* name;
    Bytes input;
  } cases[] = {
      {"empty", {}},
      {"truncated", Bytes(gz.begin(), gz.begin() + static_cast<long>(gz.size() / 2))},
      {"bad trailer", flipped},
      {"raw deflate", deflateWith(text, -15)},
      {"noise", noise},
  };
  for (const auto& c : cases) EXPECT_FALSE(uncompressZippedData(c.input)) << c.name;
}

TEST(uncompressZippedData, StopsAtTheInflateLimit) {
  // 8 MiB of zeros pack into a few KiB; with a 1 MiB limit the expansion gives up.
  Bytes zeros(8u << 20, 0);
  Bytes bomb = deflateWith(zeros, 15);
  ASSERT_LT(bomb.size(), 20000u);
  auto s = *kvxCurrentCipherSettings();
  s.inflateLimit = 1u << 20;
  ASSERT_TRUE(kvxSetCipherSettings(s));
  EXPECT_FALSE(uncompressZippedData(bomb));
  Bytes small(1u << 19, 0);
  EXPECT_EQ(uncompressZippedData(deflateWith(small, 15))->size(), small.size());
}

TEST(kvxIsUTF8, Table) {
  struct Case {
    Bytes b;
    bool ok;
  } cases[] = {{bytes("plain"), true},        {bytes("\xe8\xb4\xa6"), true},  {{0xc0, 0x80}, false},
               {{0xed, 0xa0, 0x80}, false},   {{0xe8, 0xb4}, false},         {{0xff}, false},
               {{0xf0, 0x9f, 0x98, 0x80}, true}};
  for (const auto& c : cases) EXPECT_EQ(kvxIsUTF8(c.b.data(), c.b.size()), c.ok);
}

}  // namespace
