#include "kvxFrame.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "kvxBodyCoder.h"
#include "kvxChannelActions.h"
#include "kvxNewMSParse.h"
#include "kvxRC4Zlib.h"
#include "kvxSM4.h"
#include "kvxWire.h"
#include "kvx_testing.h"

namespace {

const bool kFrameReset = kvx::testing::registerReset("kvxFrame", [] {
  kvxResetFrameLimits();
  kvxChannelTokenTable::shared().clear();
});

ns::Data bytes(std::string_view s) { return ns::Data(s.begin(), s.end()); }
ns::Data slice(const ns::Data& d, size_t from, size_t n) { return ns::Data(d.begin() + long(from), d.begin() + long(from + n)); }

// A fixed session key for the 2016 tests.
ns::Data sessionKey() {
  ns::Data k(32);
  for (size_t i = 0; i < 32; ++i) k[i] = uint8_t(0x40 + i);
  return k;
}
kvxSM4EncryptFn encryptWith(const ns::Data& key) {
  return [key](const ns::Data& head, int keyType) { return kvxEncodeSM4(head, keyType, key); };
}
kvxSM4DecryptFn decryptWith(const ns::Data& key) {
  return [key](const ns::Data& block) { return kvxDecodeSM4(block, 3, key); };
}

TEST(kvxFrame2013, HeadLayoutByHand) {
  ns::Dictionary d{{"Action", "100"}, {"ReqNo", "ab"}, {"F", "xy"}, {"kvxtimeout", "2.5"}, {"kvxshowprocess", "1"},
                   {"kvxIphoneReSend", "1"}};
  kvxBuiltFrame f = kvxBuild2013Frame(d, "", bytes("T"), 0);
  ASSERT_TRUE(f.ok);
  const ns::Data head{0xDD, 0x07, 0, 0, 0, 0, 0x64, 0x00, 0x00, 0x00, 0x02, 0x00, 'a', 'b', 0x01, 0x00, 'T', 0, 0, 0, 0};
  ASSERT_GT(f.frame.size(), head.size());
  ns::Data got = slice(f.frame, 0, head.size());
  kvxwire::setU32(got, 2, 0);
  EXPECT_EQ(got, head);
  EXPECT_EQ(kvxwire::getU32(f.frame.data() + 2), f.frame.size() - 6);
  auto body = kvxdecodeddata(f.frame.data() + head.size(), f.frame.size() - head.size(), 0);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, (ns::Data{0x01, 0x00, 'F', 0x02, 0, 0, 0, 'x', 'y'}));  // instructions are no fields
  EXPECT_EQ(f.action, 100);
  EXPECT_TRUE(f.resend);
  EXPECT_EQ(f.writeTimeOut, 2.5);
  EXPECT_TRUE(f.showProcess);
}

TEST(kvxFrame2013, NoReqnoNoTokenAndTheDefaultsAction) {
  ns::Dictionary d{{"A", ns::Value(int64_t{5})}};
  kvxBuiltFrame f = kvxBuild2013Frame(d, "70000|x", {}, 1);
  ASSERT_TRUE(f.ok);
  // 70000 keeps its low 16 bits: 0x1170.
  EXPECT_EQ(slice(f.frame, 6, 12), (ns::Data{0x70, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  auto body = kvxdecodeddata(f.frame.data() + 18, f.frame.size() - 18, 1);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, (ns::Data{0x01, 0x00, 'A', 0, 0, 0, 0}));  // a number is sent empty
}

// The request's own fields (action, resend, time-out, progress) are found by their exact
// key first, else by the first key that differs only in case; none of them is sent.
TEST(kvxFrame2016, OwnFieldsByExactKeyThenAnyCase) {
  const struct {
    ns::Dictionary dict;
    uint16_t action;
    bool resend;
    std::optional<double> timeout;
    bool showProcess;
  } cases[] = {
      {{{"Action", "7"}, {"Reqno", "r"}}, 7, false, std::nullopt, false},
      {{{"ACTION", "8"}, {"kvxTimeOut", "2.5"}, {"Reqno", "r"}, {"KVXSHOWPROCESS", "1"}}, 8, false, 2.5, true},
      {{{"action", "1"}, {"Reqno", "r"}, {"Action", "9"}, {"KVXIPHONERESEND", "1"}}, 9, true, std::nullopt, false},
      {{{"ACTION", "3"}, {"action", "4"}, {"KvxIphoneReSend", "1"}, {"kvxIphoneReSend", "0"}, {"Reqno", "r"}}, 3,
       false, std::nullopt, false},
      {{{"Reqno", "r"}}, 12, false, std::nullopt, false},
  };
  ns::Data key = sessionKey();
  for (const auto& c : cases) {
    ns::Dictionary d = c.dict;
    kvxBuiltFrame f = kvxBuild2016Frame(d, "12|x", {}, encryptWith(key), [] { return 1u; });
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.action, c.action);
    EXPECT_EQ(f.resend, c.resend);
    EXPECT_EQ(f.writeTimeOut, c.timeout);
    EXPECT_EQ(f.showProcess, c.showProcess);
    kvxReadUnit u = kvxRead2016Unit(f.frame.data() + 6, f.frame.size() - 6, decryptWith(key));
    ASSERT_EQ(u.status, kvxUnitStatus::Answer) << u.reason;
    // Only the Reqno record goes out; the reader appends the Action record.
    EXPECT_EQ(u.unit.size(), 11 + 11 + std::to_string(c.action).size());
  }
}

TEST(kvxFrame2013, NameRuleSendsTheReferredField) {
  ns::Dictionary d{{"Action", "1"}, {"account", "A1"}, {"who", "($Account)"}, {"none", "($Nobody)"}};
  kvxBuiltFrame f = kvxBuild2013Frame(d, "", {}, 0);
  EXPECT_EQ(d.get("who"), ns::Value("A1"));
  EXPECT_EQ(d.get("none"), ns::Value("($Nobody)"));
  auto body = kvxdecodeddata(f.frame.data() + 18, f.frame.size() - 18, 0);
  ASSERT_TRUE(body);
  kvxNewMSParse p;
  ns::Data unit = slice(f.frame, 6, 12);
  unit.insert(unit.end(), body->begin(), body->end());
  p.setActionAns2013(unit);
  EXPECT_EQ(p.GetByName("who"), "A1");
  EXPECT_EQ(p.GetByName("none"), "($Nobody)");
}

TEST(kvxFrame2013, CompressionFrom513Bytes) {
  // Field "K" with V bytes takes 7 + V bytes of body.
  for (auto [valueLen, compressed] : {std::pair{505, false}, std::pair{506, true}}) {
    ns::Dictionary d{{"Action", "1"}, {"K", std::string(size_t(valueLen), 'a')}};
    kvxBuiltFrame f = kvxBuild2013Frame(d, "", {}, 0);
    EXPECT_EQ(f.fieldBytes, size_t(valueLen) + 7);
    uint32_t L = kvxwire::getU32(f.frame.data() + 14);
    EXPECT_EQ(L, compressed ? uint32_t(valueLen + 7) : 0u);
    kvxReadUnit r = kvxRead2013Unit(f.frame.data() + 6, f.frame.size() - 6, 0);
    ASSERT_EQ(r.status, kvxUnitStatus::Answer);
    kvxNewMSParse p;
    p.setActionAns2013(r.unit);
    EXPECT_EQ(p.GetByName("K")->size(), size_t(valueLen));
  }
}

TEST(kvxFrame2013, ReaderTokenKeepAliveAndErrors) {
  ns::Dictionary d{{"Action", "300"}, {"ReqNo", "9=1"}, {"X", "1"}};
  kvxBuiltFrame f = kvxBuild2013Frame(d, "", bytes("tk"), 0);
  kvxReadUnit r = kvxRead2013Unit(f.frame.data() + 6, f.frame.size() - 6, 0);
  ASSERT_EQ(r.status, kvxUnitStatus::Answer);
  EXPECT_EQ(r.token, bytes("tk"));
  EXPECT_FALSE(r.errorAnswer);

  ns::Dictionary ka{{"Action", kvxActionKeepAlive}};
  kvxBuiltFrame k = kvxBuild2013Frame(ka, "", {}, 0);
  EXPECT_EQ(kvxRead2013Unit(k.frame.data() + 6, k.frame.size() - 6, 0).status, kvxUnitStatus::KeepAlive);

  // Too short for its own head: dropped.
  for (size_t n = 0; n < 16; ++n) EXPECT_EQ(kvxRead2013Unit(f.frame.data() + 6, n, 0).status, kvxUnitStatus::Dropped);

  // A body that does not decode ends the request with an error answer, not an empty success.
  ns::Data broken = slice(f.frame, 6, f.frame.size() - 6);
  broken.back() ^= 0x5A;
  kvxReadUnit e = kvxRead2013Unit(broken.data(), broken.size(), 0);
  ASSERT_EQ(e.status, kvxUnitStatus::Answer);
  EXPECT_TRUE(e.errorAnswer);
  // The head's token is read before the body: an undecodable body does not lose it.
  EXPECT_EQ(e.token, bytes("tk"));
  kvxNewMSParse p;
  p.setActionAns2013(e.unit);
  EXPECT_EQ(p.GetErrorNo(), kvxUndecodableAnswerErrorNo);
  EXPECT_EQ(p.GetByName("Reqno"), "9=1");
  EXPECT_EQ(p.GetAction(), 300);
}

TEST(kvxFrame2013, FailedInflationIsAnErrorAnswerAndLengthsAreCapped) {
  // Hand-made unit: uncompressed length 100 but a body that is no zlib stream.
  auto unitWith = [](uint32_t L, const ns::Data& plain) {
    ns::Data u{0x05, 0x00, 0, 0, 0x01, 0x00, 'r', 0, 0};
    kvxwire::putU32(u, L);
    ns::Data enc = kvxencodeddata(plain, 0);
    u.insert(u.end(), enc.begin(), enc.end());
    return u;
  };
  ns::Data u = unitWith(100, bytes("not zlib at all"));
  kvxReadUnit r = kvxRead2013Unit(u.data(), u.size(), 0);
  ASSERT_EQ(r.status, kvxUnitStatus::Answer);
  EXPECT_TRUE(r.errorAnswer);

  kvxFrameLimits lim;
  lim.maxUncompressedLength = 99;
  EXPECT_EQ(kvxRead2013Unit(u.data(), u.size(), 0, lim).status, kvxUnitStatus::Close);
}

TEST(kvxFrame2016, LayoutByHand) {
  ns::Data key = sessionKey();
  ns::Dictionary d{{"Action", "5"}, {"Reqno", "r"}, {"kvxtimeout", "3"}};
  kvxBuiltFrame f = kvxBuild2016Frame(d, "", {}, encryptWith(key), [] { return 0x11223344u; });
  ASSERT_TRUE(f.ok);
  // Stream: 05 "Reqno" 01 00 00 00 "r" (11 bytes); CRC-32 0x707fada9; head of 20 bytes.
  const ns::Data stream{0x05, 'R', 'e', 'q', 'n', 'o', 0x01, 0, 0, 0, 'r'};
  ns::Data head{0x44, 0x33, 0x22, 0x11, 0xa9, 0xad, 0x7f, 0x70, 0x00};
  head.insert(head.end(), stream.begin(), stream.end());
  EXPECT_EQ(kvxCRC32(stream.data(), stream.size()), 0x707fada9u);
  ASSERT_EQ(f.frame.size(), 8u + 32u);
  EXPECT_EQ(slice(f.frame, 0, 8), (ns::Data{0xE0, 0x07, 0x22, 0x00, 0x00, 0x00, 0x05, 0x00}));
  EXPECT_EQ(kvxDecodeSM4(slice(f.frame, 8, 32), 3, key), head);
  // The reader gives the stream with the Action record appended.
  kvxReadUnit r = kvxRead2016Unit(f.frame.data() + 6, f.frame.size() - 6, decryptWith(key));
  ASSERT_EQ(r.status, kvxUnitStatus::Answer);
  ns::Data want = stream;
  for (uint8_t b : ns::Data{0x06, 'A', 'c', 't', 'i', 'o', 'n', 0x01, 0, 0, 0, '5'}) want.push_back(b);
  EXPECT_EQ(r.unit, want);
}

TEST(kvxFrame2016, HeadBlockAndTailSizes) {
  ns::Data key = sessionKey();
  // Field "K" + V bytes = 6 + V stream bytes.
  struct Case {
    size_t streamLen, block, tail;
  } cases[] = {{5, 16, 0}, {22, 32, 0}, {23, 32, 1}, {40, 32, 18}};
  for (const Case& c : cases) {
    // An empty key gives 1 + 4 + V = 5 + V stream bytes.
    ns::Dictionary d{{"", std::string(c.streamLen - 5, 'v')}};
    kvxBuiltFrame f = kvxBuild2016Frame(d, "", {}, encryptWith(key));
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.frame.size(), 8 + c.block + c.tail) << c.streamLen;
    kvxReadUnit r = kvxRead2016Unit(f.frame.data() + 6, f.frame.size() - 6, decryptWith(key));
    ASSERT_EQ(r.status, kvxUnitStatus::Answer) << c.streamLen;
    EXPECT_EQ(r.unit.size(), c.streamLen + 12);  // and the Action record
  }
}

// The RC4 variant as its definition writes it: the table of 1..256 keyed by the whole key,
// then one swap and one output byte per data byte, every index taken modulo 256.
ns::Data textbookRC4(const ns::Data& data, const ns::Data& key) {
  ns::Data out = data;
  if (key.empty()) return out;
  int S[256];
  for (int i = 0; i < 256; ++i) S[i] = i + 1;
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + S[i] + key[size_t(i) % key.size()]) % 256;
    std::swap(S[i], S[j]);
  }
  for (size_t m = 0, i = 0, j = 0; m < out.size(); ++m) {
    i = (i + 1) % 256;
    j = (j + size_t(S[i])) % 256;
    std::swap(S[i], S[j]);
    out[m] ^= uint8_t(S[(S[i] + S[j]) % 256] % 256);
  }
  return out;
}

ns::Data randomBytes(size_t n, uint32_t seed) {
  ns::Data d(n);
  for (auto& b : d) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  return d;
}

// Frames with a tail, byte for byte as the layout makes them: the head (random word, CRC of
// the stream, flag, the stream's first 22 bytes) under SM4, the rest of the stream under the
// RC4 variant keyed by the head. Bodies of noise do not compress at any length.
TEST(kvxFrame2016, FramesWithATailByHand) {
  ns::Data key = sessionKey();
  for (size_t n : {size_t{1}, size_t{13}, size_t{200}, size_t{513}, size_t{4000}, size_t{70000}}) {
    ns::Data body = randomBytes(n, uint32_t(n));
    ns::Dictionary d{{"Action", "300"}, {"Reqno", "1=1=0=0=0=1.000"}, {"body", ns::Value(body)}};
    const uint32_t word = 0x9E3779B9u * uint32_t(n);
    kvxBuiltFrame f = kvxBuild2016Frame(d, "", {}, encryptWith(key), [&] { return word; });
    ASSERT_TRUE(f.ok) << n;
    ASSERT_FALSE(f.compressed) << n;

    ns::Data stream{5, 'R', 'e', 'q', 'n', 'o', 15, 0, 0, 0};
    for (char c : std::string("1=1=0=0=0=1.000")) stream.push_back(uint8_t(c));
    for (uint8_t b : ns::Data{4, 'b', 'o', 'd', 'y'}) stream.push_back(b);
    kvxwire::putU32(stream, uint32_t(n));
    stream.insert(stream.end(), body.begin(), body.end());
    ns::Data head;
    kvxwire::putU32(head, word);
    kvxwire::putU32(head, uint32_t(crc32(0, stream.data(), uInt(stream.size()))));
    head.push_back(0);
    head.insert(head.end(), stream.begin(), stream.begin() + 22);
    ns::Data want{0xE0, 0x07, 0, 0, 0, 0, 0x2C, 0x01};
    ns::Data block = *kvxEncodeSM4(head, 0, key);
    want.insert(want.end(), block.begin(), block.end());
    ns::Data tail = textbookRC4(ns::Data(stream.begin() + 22, stream.end()), head);
    want.insert(want.end(), tail.begin(), tail.end());
    kvxwire::setU32(want, 2, uint32_t(want.size() - 6));
    ASSERT_EQ(f.frame, want) << n;

    kvxReadUnit r = kvxRead2016Unit(f.frame.data() + 6, f.frame.size() - 6, decryptWith(key));
    ASSERT_EQ(r.status, kvxUnitStatus::Answer) << n;
    ns::Data unit = stream;
    for (uint8_t b : ns::Data{6, 'A', 'c', 't', 'i', 'o', 'n', 3, 0, 0, 0, '3', '0', '0'}) unit.push_back(b);
    EXPECT_EQ(r.unit, unit) << n;
  }
}

TEST(kvxFrame2016, TokenFieldHandshakeKeyAndCompression) {
  ns::Data key = sessionKey();
  std::vector<int> keyTypes;
  auto enc = [&](const ns::Data& head, int keyType) {
    keyTypes.push_back(keyType);
    return kvxEncodeSM4(head, keyType, key);
  };
  ns::Dictionary d16{{"Action", "16"}, {"big", std::string(600, 'z')}};
  kvxBuiltFrame f = kvxBuild2016Frame(d16, "", bytes("SESS"), enc);
  ns::Dictionary d2{{"Action", "2"}};
  kvxBuild2016Frame(d2, "", {}, enc);
  EXPECT_EQ(keyTypes, (std::vector<int>{1, 0}));
  ASSERT_TRUE(f.compressed);
  // Read back with the handshake key (status 0 decodes with it).
  auto dec = [&](const ns::Data& b) { return kvxDecodeSM4(b, 0, key); };
  kvxReadUnit r = kvxRead2016Unit(f.frame.data() + 6, f.frame.size() - 6, dec);
  ASSERT_EQ(r.status, kvxUnitStatus::Answer);
  EXPECT_EQ(slice(r.unit, 0, 15), (ns::Data{14, 'I', 'n', 't', 'a', 'c', 't', 'T', 'o', 'S', 'e', 'r', 'v', 'e', 'r'}));
  kvxNewMSParse p;
  p.setActionAns2016(r.unit);
  EXPECT_EQ(p.GetByName("IntactToServer"), "SESS");
  EXPECT_EQ(p.GetByName("big")->size(), 600u);
}

TEST(kvxFrame2016, NoHeadlessFrameWhenTheCipherYieldsNothing) {
  ns::Dictionary d{{"Action", "5"}};
  kvxBuiltFrame f = kvxBuild2016Frame(d, "", {}, [](const ns::Data&, int) { return std::optional<ns::Data>(); });
  EXPECT_FALSE(f.ok);
  EXPECT_TRUE(f.frame.empty());
  kvxBuiltFrame g = kvxBuild2016Frame(d, "", {}, [](const ns::Data&, int) { return std::optional<ns::Data>(ns::Data()); });
  EXPECT_FALSE(g.ok);
}

TEST(kvxFrame2016, ReaderDropsBadFrames) {
  ns::Data key = sessionKey();
  ns::Dictionary d{{"K", std::string(40, 'q')}};
  kvxBuiltFrame f = kvxBuild2016Frame(d, "", {}, encryptWith(key));
  ns::Data unit = slice(f.frame, 6, f.frame.size() - 6);
  ns::Data tail = unit;
  tail.back() ^= 1;  // CRC mismatch
  EXPECT_EQ(kvxRead2016Unit(tail.data(), tail.size(), decryptWith(key)).status, kvxUnitStatus::Dropped);
  ns::Data other(32, 7);
  EXPECT_EQ(kvxRead2016Unit(unit.data(), unit.size(), decryptWith(other)).status, kvxUnitStatus::Dropped);
  for (size_t n = 0; n < unit.size(); ++n)
    EXPECT_NE(kvxRead2016Unit(unit.data(), n, decryptWith(key)).status, kvxUnitStatus::Answer) << n;

  // Compressed stream whose inflation fails: dropped (the request ends by its time-out);
  // an announced length beyond the cap closes.
  auto compressedUnit = [&](uint32_t L) {
    ns::Data stream;
    kvxwire::putU32(stream, L);
    for (int i = 0; i < 30; ++i) stream.push_back(uint8_t(i));
    ns::Data head{1, 2, 3, 4};
    kvxwire::putU32(head, kvxCRC32(stream.data(), stream.size()));
    head.push_back(1);
    head.insert(head.end(), stream.begin(), stream.begin() + 22);
    ns::Data u{0x05, 0x00};
    ns::Data block = *kvxEncodeSM4(head, 0, key);
    u.insert(u.end(), block.begin(), block.end());
    ns::Data t(stream.begin() + 22, stream.end());
    kvxEncodeRC4InPlace(t.data(), t.size(), head.data(), head.size());
    u.insert(u.end(), t.begin(), t.end());
    return u;
  };
  ns::Data c = compressedUnit(1000);
  kvxReadUnit r = kvxRead2016Unit(c.data(), c.size(), decryptWith(key));
  EXPECT_EQ(r.status, kvxUnitStatus::Dropped);
  EXPECT_EQ(r.reason, "inflation failed");
  ns::Data huge = compressedUnit(0xFFFFFFF0u);
  EXPECT_EQ(kvxRead2016Unit(huge.data(), huge.size(), decryptWith(key)).status, kvxUnitStatus::Close);
}

// The stream's CRC at the lengths where its long-stream path starts, folds and leaves a
// remainder, and at every length up to a few folds from every alignment, beside zlib's
// byte-wise CRC of the same bytes.
TEST(kvxFrame, StreamCrcKnownAnswersAndEveryLengthAndAlignment) {
  auto pattern = [](size_t n) {
    ns::Data d(n);
    for (size_t i = 0; i < n; ++i) d[i] = uint8_t(i * 7 + 3);
    return d;
  };
  const struct {
    ns::Data bytes;
    uint32_t crc;
  } known[] = {
      {{}, 0x00000000u},
      {bytes("123456789"), 0xCBF43926u},
      {ns::Data(64, 0x00), 0x758D6336u},
      {ns::Data(256, 0xFF), 0xFEA8A821u},
      {pattern(64), 0xCBD9ECF0u},
      {pattern(65), 0x6D195777u},
      {pattern(79), 0xF8BDAEACu},
      {pattern(80), 0x3F42D103u},
      {pattern(127), 0xEFB66DAAu},
      {pattern(128), 0xBD5D2E01u},
      {pattern(129), 0xD10950AFu},
      {pattern(234), 0x3A1C7F8Au},
      {pattern(1000), 0x17BC2A46u},
      {pattern(4099), 0x9CE410F9u},
  };
  for (const auto& k : known)
    EXPECT_EQ(kvxCRC32(k.bytes.data(), k.bytes.size()), k.crc) << k.bytes.size() << " bytes";

  ns::Data random(600);
  uint32_t x = 12345;
  for (auto& b : random) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
  for (size_t at = 0; at < 16; ++at)
    for (size_t n = 0; at + n <= random.size(); ++n)
      ASSERT_EQ(kvxCRC32(random.data() + at, n), uint32_t(crc32(0, random.data() + at, uInt(n))))
          << n << " bytes from " << at;
}

TEST(kvxFrame, RC4VariantIsItsOwnInverse) {
  ns::Data data = bytes("some data to hide, of some length");
  ns::Data key{0xFF, 0x80, 0x01};
  ns::Data once = kvxEncodeRC4(data, key);
  EXPECT_NE(once, data);
  EXPECT_EQ(kvxEncodeRC4(once, key), data);
  // The same steps as the framework's RC4 variant with a text key.
  ns::Data viaText(data.size());
  ASSERT_TRUE(kvxRC4Crypt("abc", data.data(), viaText.data(), data.size()));
  EXPECT_EQ(kvxEncodeRC4(data, bytes("abc")), viaText);
}

// The variant against its definition: keys of one byte to beyond the table, with bytes above
// 127, and data lengths around the table's size, in place and through kvxEncodeRC4.
TEST(kvxFrame, RC4VariantMatchesItsDefinition) {
  for (size_t k : {size_t{1}, size_t{2}, size_t{3}, size_t{16}, size_t{31}, size_t{255}, size_t{256}, size_t{257},
                   size_t{300}}) {
    ns::Data key = randomBytes(k, uint32_t(7 * k + 1));
    for (size_t n : {size_t{1}, size_t{2}, size_t{255}, size_t{256}, size_t{257}, size_t{511}, size_t{4097}}) {
      ns::Data data = randomBytes(n, uint32_t(n * 31 + k));
      ns::Data want = textbookRC4(data, key);
      ns::Data got = data;
      kvxEncodeRC4InPlace(got.data(), got.size(), key.data(), key.size());
      ASSERT_EQ(got, want) << "key " << k << ", data " << n;
      ASSERT_EQ(kvxEncodeRC4(data, key), want) << "key " << k << ", data " << n;
    }
  }
  ns::Data data = randomBytes(40, 3);
  EXPECT_EQ(kvxEncodeRC4(data, {}), data);
}

// --- stream cutter ---

struct Collected {
  std::vector<ns::Data> frames;
  kvxFrameCutter::FrameFn fn() {
    return [this](const uint8_t* p, size_t n) {
      frames.emplace_back(p, p + n);
      return true;
    };
  }
};

ns::Data frameOf(std::string_view body) {
  ns::Data f{0xDD, 0x07};
  kvxwire::putU32(f, uint32_t(body.size()));
  kvxwire::putBytes(f, body.data(), body.size());
  return f;
}

TEST(kvxFrameCutter, SmallBuffersAndTheLoneProbe) {
  kvxFrameCutter c;
  Collected got;
  ns::Data five{0xDD, 0x07, 0, 0, 0};
  c.receive(five.data(), five.size(), kvxMagic2013, got.fn());
  EXPECT_EQ(c.buffered(), 5u);
  ns::Data one{0};
  c.receive(one.data(), 1, kvxMagic2013, got.fn());
  EXPECT_TRUE(got.frames.empty());  // six bytes stay until more arrive
  EXPECT_EQ(c.buffered(), 6u);
  ns::Data next = frameOf("ab");
  c.receive(next.data(), next.size(), kvxMagic2013, got.fn());
  ASSERT_EQ(got.frames.size(), 2u);
  EXPECT_TRUE(got.frames[0].empty());
  EXPECT_EQ(got.frames[1], bytes("ab"));
}

TEST(kvxFrameCutter, JunkBeforeAHead) {
  ns::Data junk(10, 0x55);
  {
    kvxFrameCutter c;
    Collected got;
    ns::Data in = junk;
    ns::Data f = frameOf("hello");
    in.insert(in.end(), f.begin(), f.end());
    c.receive(in.data(), in.size(), kvxMagic2013, got.fn());
    ASSERT_EQ(got.frames.size(), 1u);
    EXPECT_EQ(got.frames[0], bytes("hello"));
  }
  {
    kvxFrameCutter c;
    Collected got;
    ns::Data in = junk;
    for (uint8_t b : JYHeadData2013()) in.push_back(b);
    c.receive(in.data(), in.size(), kvxMagic2013, got.fn());
    EXPECT_TRUE(got.frames.empty());
    EXPECT_EQ(c.buffered(), 5u);  // the first eleven bytes are gone, the probe is lost
  }
}

TEST(kvxFrameCutter, EveryCutOfTwoFrames) {
  ns::Data stream = frameOf("first frame");
  for (uint8_t b : frameOf("2nd")) stream.push_back(b);
  for (size_t a = 0; a <= stream.size(); ++a) {
    for (size_t b = a; b <= stream.size(); ++b) {
      kvxFrameCutter c;
      Collected got;
      c.receive(stream.data(), a, kvxMagic2013, got.fn());
      c.receive(stream.data() + a, b - a, kvxMagic2013, got.fn());
      c.receive(stream.data() + b, stream.size() - b, kvxMagic2013, got.fn());
      ASSERT_EQ(got.frames.size(), 2u) << a << " " << b;
      EXPECT_EQ(got.frames[0], bytes("first frame"));
      EXPECT_EQ(got.frames[1], bytes("2nd"));
    }
  }
}

TEST(kvxFrameCutter, LengthBeyondTheCap) {
  kvxFrameCutter c;
  Collected got;
  ns::Data head{0xE0, 0x07, 0xFF, 0xFF, 0xFF, 0x7F, 0x00};
  EXPECT_EQ(c.receive(head.data(), head.size(), kvxMagic2016, got.fn()), kvxFrameCutter::Result::TooLong);
  EXPECT_EQ(c.buffered(), 0u);
  ns::Data ok = frameOf(std::string(100, 'x'));
  EXPECT_EQ(c.receive(ok.data(), ok.size(), kvxMagic2013, got.fn(), 99), kvxFrameCutter::Result::TooLong);
  EXPECT_EQ(c.receive(ok.data(), ok.size(), kvxMagic2013, got.fn(), 100), kvxFrameCutter::Result::Ok);
  EXPECT_EQ(got.frames.size(), 1u);
}

TEST(kvxFrame, MaskedDump) {
  ns::Dictionary d{{"Password", "p"}, {"sessionTOKEN", "t"}, {"name", "n"}};
  ns::Dictionary m = kvxMaskedRequestDump(d);
  EXPECT_EQ(m.get("Password"), ns::Value("******"));
  EXPECT_EQ(m.get("sessionTOKEN"), ns::Value("******"));
  EXPECT_EQ(m.get("name"), ns::Value("n"));
  EXPECT_EQ(d.get("Password"), ns::Value("p"));
}

}  // namespace
