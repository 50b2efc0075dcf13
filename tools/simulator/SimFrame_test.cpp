/*
 * Checks the frame codec against bytes assembled outside it, for both wire formats, and reads
 * frames back through the decoders. Expected bytes built by hand matter because an error shared by
 * encoder and decoder would cancel out in a plain round trip. A whole frame begins with six bytes
 * of magic and length, but the decoders take only the unit behind them, hence the recurring data()
 * + 6 and size() - 6. A refusal counts only when no message comes back and the error text is
 * filled in. The later tests feed the stream cutter in pieces of several sizes and turn values
 * into field text.
 */
#include "SimFrame.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>


using kvxsim::Bytes;
using kvxsim::FrameKind;
using kvxsim::FrameReader;

namespace {

Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
  return b;
}
Bytes SimFrameS(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// There is no bounds check: from + n must not exceed b.size(), so tests assert a frame's size
// before slicing it.
Bytes slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }

// Takes two digits at a time, so "1180" gives 0x11, 0x80. An odd last digit is dropped, and a pair
// that does not start with a hex digit makes stoi throw.
Bytes SimFrameH(const std::string& hex) {
  Bytes b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return b;
}
// Uses encode type 0, the salted form and the default ciphers, the same as a default CodecOptions,
// so decode2013 with {} can read the result.
Bytes encodeBody(const Bytes& plain) { return *kvxsim::encodeBody(plain, 0, true, kvxsim::defaultCipherConfig()); }

Bytes key32() {
  Bytes k(32);
  for (int i = 0; i < 32; ++i) k[i] = static_cast<uint8_t>(0xA0 + i);
  return k;
}

// A 2013 frame with nothing in its body: every byte is known.
TEST(SimFrame2013, EmptyAnswerIsByteExact) {
  // The length 12 is action (2), two zero bytes, request number length (2), token length (2) and
  // uncompressed length (4). Without fields no body is written at all, not even a salt, although
  // salted bodies are the default.
  Bytes f = kvxsim::encode2013(46, "", {}, {}, {});
  EXPECT_EQ(f, B({0xDD, 0x07, 12, 0, 0, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Head fields laid out by hand; the body is the salted encoding (salt 11 80 FE 01) of the
// records 01 00 "a" 02 00 00 00 "xy", worked out by hand.
TEST(SimFrame2013, HeadFieldsAndBodyRecords) {
  kvxsim::CodecOptions o;
  o.salt = kvxsim::Salt{0x11, 0x80, 0xFE, 0x01};
  Bytes f = kvxsim::encode2013(0x234A, "1=2", SimFrameS("T"), {{"a", SimFrameS("xy")}}, o);
  // The length 35 is 16 bytes of head behind the length field (2+2+2+3+2+1+4) and 19 of body. The
  // body is the 9 record bytes plus the 10 that the salted form adds.
  Bytes head = cat({B({0xDD, 0x07, 35, 0, 0, 0}), B({0x4A, 0x23}), B({0, 0}), B({3, 0}), SimFrameS("1=2"),
                    B({1, 0}), SimFrameS("T"), B({0, 0, 0, 0})});
  EXPECT_EQ(f, cat({head, SimFrameH("1180fe01e245fdecedb024f837161f0092e698")}));
  std::string error;
  // The default options name no salt, so the reader has to take it from the body, where it stands
  // in the first four bytes.
  auto m = kvxsim::decode2013(f.data() + 6, f.size() - 6, {}, &error);
  ASSERT_TRUE(m) << error;
  ASSERT_EQ(m->fields.size(), 1u);
  EXPECT_EQ(m->fields[0].key, "a");
  EXPECT_EQ(m->fields[0].value, SimFrameS("xy"));
}

// Pins both sides of the threshold. The 7 extra record bytes are key length (2), key (1) and value
// length (4), so 505 gives 512, left plain, and 506 gives 513, compressed.
TEST(SimFrame2013, CompressesFrom513Bytes) {
  struct Row {
    size_t value;  // a 1-byte key, so the record is value + 7 bytes
    bool compressed;
  };
  for (Row row : {Row{505, false}, Row{506, true}}) {
    SCOPED_TRACE(row.value);
    Bytes value(row.value, 'z');
    Bytes f = kvxsim::encode2013(7, "", {}, {{"k", value}}, {});
    // With empty request number and token the uncompressed length sits at 6 + 2 + 2 + 2 + 2 = 14.
    // It stays 0 for a body that is not compressed.
    uint32_t uncompressed = kvxsim::getU32(f.data() + 14);
    EXPECT_EQ(uncompressed, row.compressed ? row.value + 7 : 0u);
    std::string error;
    auto m = kvxsim::decode2013(f.data() + 6, f.size() - 6, {}, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->fields.size(), 1u);
    EXPECT_EQ(m->fields[0].value, value);
    EXPECT_EQ(m->compressed, row.compressed);
  }
}

// A request as the client writes it, assembled by hand, compressed body included.
TEST(SimFrame2013, DecodesHandMadeRequest) {
  Bytes records = cat({B({6, 0}), SimFrameS("Action"), B({2, 0, 0, 0}), SimFrameS("99"), B({4, 0}), SimFrameS("name"),
                       B({0x58, 2, 0, 0}), Bytes(600, 'q')});
  // compressBound gives the worst-case size, so compress2 cannot fail for lack of room. It then
  // sets zl to the size really used, and the buffer is cut to that before enciphering.
  Bytes z(compressBound(records.size()));
  uLongf zl = z.size();
  ASSERT_EQ(compress2(z.data(), &zl, records.data(), records.size(), 1), Z_OK);
  z.resize(zl);
  Bytes body = encodeBody(z);
  // The length in front of the body is that of the plain records, 624 bytes here (70 02 00 00),
  // not of the compressed or enciphered ones. Compression comes before enciphering.
  Bytes unit = cat({B({0x10, 0x27, 0, 0, 2, 0}), SimFrameS("9="), B({2, 0}), SimFrameS("tk"),
                    B({static_cast<int>(records.size() & 0xFF), static_cast<int>(records.size() >> 8), 0, 0}), body});
  std::string error;
  auto m = kvxsim::decode2013(unit.data(), unit.size(), {}, &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->action, 10000);
  EXPECT_EQ(m->reqno, "9=");
  EXPECT_EQ(m->token, SimFrameS("tk"));
  EXPECT_TRUE(m->compressed);
  ASSERT_EQ(m->fields.size(), 2u);
  EXPECT_EQ(m->fields[0].key, "Action");
  EXPECT_EQ(m->fields[1].value, Bytes(600, 'q'));
}

// The salted encoding of an empty body (what the client writes for a request without
// fields), worked out by hand: the salt, the masks over a CRC-32 of 0, nothing between.
TEST(SimFrame2013, EmptySaltedBodyReadsAsNoFields) {
  Bytes body = SimFrameH("1180fe015b0000c639c6");
  // encode2013 leaves the body out when there are no fields, but the reader must also accept this
  // form, a 12-byte head followed by ten bytes that hold no records.
  Bytes unit = cat({B({46, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), body});
  std::string error;
  auto m = kvxsim::decode2013(unit.data(), unit.size(), {}, &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->action, 46);
  EXPECT_TRUE(m->fields.empty());
}

TEST(SimFrame2013, RefusesBadUnits) {
  Bytes good = kvxsim::encode2013(5, "r", SimFrameS("t"), {{"a", SimFrameS("b")}}, {});
  Bytes goodUnit(good.begin() + 6, good.end());
  Bytes tampered = goodUnit;
  tampered.back() ^= 1;
  Bytes bigInflate = goodUnit;
  // The index is the four 2-byte head fields (8), one byte each of "r" and "t", then the top byte
  // of the little-endian length. The field becomes 0x7F000000, over the 16 MiB default limit.
  bigInflate[8 + 1 + 1 + 3] = 0x7F;  // uncompressed length far above the limit
  // The value claims 9 bytes and has one. The body itself is enciphered properly, so its check
  // passes and the refusal has to come from the record parser.
  Bytes runs = cat({B({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), encodeBody(B({1, 0, 'a', 9, 0, 0, 0, 'x'}))});
  // Announces 20 bytes, well within the limit, and deciphers properly, so only inflating can
  // refuse it.
  Bytes notZlib = cat({B({5, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0}), encodeBody(SimFrameS("not a zlib stream"))});
  struct Row {
    const char* name;
    Bytes unit;
  } rows[] = {
      {"head cut short", B({1, 0, 0})},
      {"request number past the end", B({1, 0, 0, 0, 0xFF, 0xFF, 1, 2})},
      {"token past the end", B({1, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0})},
      {"body check bytes", tampered},
      {"uncompressed length above the limit", bigInflate},
      {"field runs past the body", runs},
      {"body does not inflate", notZlib},
      {"garbage", Bytes(300, 0xEE)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string error;
    EXPECT_FALSE(kvxsim::decode2013(r.unit.data(), r.unit.size(), {}, &error));
    EXPECT_FALSE(error.empty());
  }
}

// 2016: fixed random word, hand-made head, block under the key, tail under the head.
TEST(SimFrame2016, HeadBlockAndTailAreByteExact) {
  // The sealed head holds random word (4), CRC-32 (4), a zero byte and up to 22 stream bytes, so
  // 31 at most. Padding always adds at least a byte: a 7-byte stream makes a 16-byte head and a
  // 32-byte block. What exceeds 22 goes to the tail, 300 - 22 = 278.
  struct Row {
    size_t streamLen;  // one field: 1-byte key "k", value of streamLen - 6 bytes
    size_t headLen, blockLen, tailLen;
  } rows[] = {{7, 16, 32, 0}, {22, 31, 32, 0}, {23, 31, 32, 1}, {300, 31, 32, 278}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.streamLen);
    Bytes value(r.streamLen - 6, 'v');
    int v = static_cast<int>(value.size());
    Bytes stream = cat({B({1}), SimFrameS("k"), B({v & 0xFF, v >> 8, 0, 0}), value});
    ASSERT_EQ(stream.size(), r.streamLen);
    auto f = kvxsim::encode2016(0x0102, {{"k", value}}, key32(), {}, 0x11223344u);
    ASSERT_TRUE(f);
    // The 8 bytes before the block are magic (2), length (4) and the action (2), which is sent in
    // the clear.
    ASSERT_EQ(f->size(), 8 + r.blockLen + r.tailLen);
    EXPECT_EQ(slice(*f, 0, 2), B({0xE0, 0x07}));
    EXPECT_EQ(kvxsim::getU32(f->data() + 2), f->size() - 6);
    EXPECT_EQ(slice(*f, 6, 2), B({0x02, 0x01}));
    // The CRC covers the whole plain stream, including the part that later becomes the tail, so a
    // change in the tail shows up too.
    uint32_t crc = static_cast<uint32_t>(crc32(0, stream.data(), stream.size()));
    Bytes head = cat({B({0x44, 0x33, 0x22, 0x11}),
                      B({int(crc & 0xFF), int(crc >> 8 & 0xFF), int(crc >> 16 & 0xFF), int(crc >> 24)}),
                      B({0}), slice(stream, 0, std::min<size_t>(22, stream.size()))});
    ASSERT_EQ(head.size(), r.headLen);
    auto block = kvxsim::sm4Seal(key32(), head.data(), head.size());
    ASSERT_TRUE(block);
    EXPECT_EQ(slice(*f, 8, r.blockLen), *block);
    if (r.tailLen) {
      // The tail is keyed by the plain head, not by the SM4 key, so it can be read only after the
      // block has been opened.
      Bytes tail = kvxsim::rc4Variant(stream.data() + 22, r.tailLen, head.data(), head.size());
      EXPECT_EQ(slice(*f, 8 + r.blockLen, r.tailLen), tail);
    }
  }
}

// Whole frames worked out by hand (SM4 by the openssl command line, the tail by the
// cipher's definition): a 7-byte stream in one block, and a 23-byte stream with one tail byte.
TEST(SimFrame2016, HandWorkedFrames) {
  struct Row {
    size_t value;
    const char* frame;
  } rows[] = {
      {1, "e007220000000201c1676434eef464dddda2384926e5b5e1d72be30933cd450888b011a740fa0965"},
      {17, "e007230000000201f5a6180aa74bde457f96dacd19aca78f1e6f9ef9805da313c2a05ec5e0ecd3e132"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    auto f = kvxsim::encode2016(0x0102, {{"k", Bytes(r.value, 'v')}}, key32(), {}, 0x11223344u);
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, SimFrameH(r.frame));
    Bytes unit = SimFrameH(r.frame);
    std::string error;
    auto m = kvxsim::decode2016(unit.data() + 6, unit.size() - 6, key32(), {}, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->fields.size(), 1u);
    EXPECT_EQ(m->fields[0].value, Bytes(r.value, 'v'));
  }
}

TEST(SimFrame2016, FiveByteStreamHasSixteenByteBlock) {
  // An empty key and value still cost a length byte and a 4-byte value length. The head is then 9
  // + 5 = 14 bytes, which pads to a single block.
  auto f = kvxsim::encode2016(1, {{"", {}}}, key32(), {}, 1u);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size(), 8u + 16u);
}

TEST(SimFrame2016, RoundTripWithCompressionAndItsRefusals) {
  Bytes big(2000, 'b');
  // No random word is given, so a fresh one is drawn and the exact bytes differ between runs. Only
  // the size and the decoded content can be checked.
  auto f = kvxsim::encode2016(300, {{"Reqno", SimFrameS("1=0")}, {"big", big}}, key32(), {});
  ASSERT_TRUE(f);
  EXPECT_LT(f->size(), 300u);
  std::string error;
  auto m = kvxsim::decode2016(f->data() + 6, f->size() - 6, key32(), {}, &error);
  ASSERT_TRUE(m) << error;
  EXPECT_TRUE(m->compressed);
  EXPECT_EQ(m->action, 300);
  ASSERT_EQ(m->fields.size(), 2u);
  EXPECT_EQ(m->fields[1].value, big);

  Bytes unit(f->begin() + 6, f->end());
  Bytes tail = unit;
  tail.back() ^= 0x55;  // the CRC-32 catches it
  Bytes wrongKey = key32();
  wrongKey[0] ^= 1;
  // The slices of 12 and 22 bytes leave 10 and 20 behind the 2-byte action, neither a whole number
  // of 16-byte blocks.
  struct Row {
    const char* name;
    Bytes unit;
    Bytes key;
  } rows[] = {
      {"tail changed", tail, key32()},
      {"wrong key", unit, wrongKey},
      {"block cut short", slice(unit, 0, 12), key32()},
      {"block of 20 bytes", slice(unit, 0, 22), key32()},
      {"garbage", Bytes(100, 0x31), key32()},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string e;
    EXPECT_FALSE(kvxsim::decode2016(r.unit.data(), r.unit.size(), r.key, {}, &e));
    EXPECT_FALSE(e.empty());
  }
}

// Mutated frames never crash the readers: each is refused or read, nothing else.
TEST(SimFrame, MutatedUnitsAreReadOrRefused) {
  // At 700 bytes the value takes both frames over the compression threshold, so mutated units can
  // reach the inflating code as well.
  Bytes big(700, 'm');
  Bytes u13 = kvxsim::encode2013(3, "1=2", SimFrameS("t"), {{"a", SimFrameS("b")}, {"big", big}}, {});
  auto u16 = kvxsim::encode2016(3, {{"a", SimFrameS("b")}, {"big", big}}, key32(), {});
  ASSERT_TRUE(u16);
  uint32_t seed = 12345;
  auto next = [&seed] {
    // The low bits of such a generator repeat after very short periods, so they are shifted away
    // before the callers take small remainders.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    bool is2016 = round % 2;
    const Bytes& src = is2016 ? *u16 : u13;
    Bytes unit(src.begin() + 6, src.end());
    int edits = 1 + next() % 4;
    for (int e = 0; e < edits; ++e) {
      switch (next() % 3) {
        case 0: unit[next() % unit.size()] = static_cast<uint8_t>(next()); break;
        // The remainder is at most the current size, so this cuts the unit or leaves it alone and
        // never grows it.
        case 1: unit.resize(next() % (unit.size() + 1)); break;
        default: unit.insert(unit.begin() + next() % (unit.size() + 1), static_cast<uint8_t>(next())); break;
      }
      // A cut to nothing would make the next overwrite take a remainder by zero, so at least one
      // byte is kept.
      if (unit.empty()) unit.push_back(0);
    }
    std::string error;
    auto m = is2016 ? kvxsim::decode2016(unit.data(), unit.size(), key32(), {}, &error)
                    : kvxsim::decode2013(unit.data(), unit.size(), {}, &error);
    // An edit may change nothing, for instance by writing the value already there, so a decoded
    // message is as acceptable as a refusal with a reason.
    EXPECT_TRUE(m.has_value() || !error.empty());
  }
}

TEST(SimFrame, Rc4VariantIsItsOwnInverse) {
  Bytes data = SimFrameS("some stream bytes beyond the head");
  Bytes key = B({0, 0xFF, 0x80, 7});
  Bytes once = kvxsim::rc4Variant(data.data(), data.size(), key.data(), key.size());
  EXPECT_NE(once, data);
  EXPECT_EQ(kvxsim::rc4Variant(once.data(), once.size(), key.data(), key.size()), data);
}

TEST(SimFrameReader, CutsFramesFromAStream) {
  Bytes a = kvxsim::encode2013(1, "", {}, {{"x", SimFrameS("1")}}, {});
  Bytes probe = kvxsim::emptyFrame(FrameKind::F2013);
  auto b = kvxsim::encode2016(2, {{"y", SimFrameS("2")}}, key32(), {});
  ASSERT_TRUE(b);
  // 0x11 starts neither magic, so all ten leading bytes are junk. The probe between the two frames
  // has length 0 and must still come out as a frame with an empty unit.
  Bytes stream = cat({Bytes(10, 0x11), a, probe, *b});
  // Whole, and one byte at a time: the same three frames and ten bytes of junk.
  for (size_t step : {stream.size(), size_t{1}, size_t{7}}) {
    SCOPED_TRACE(step);
    FrameReader r;
    std::vector<FrameReader::Cut> cuts;
    for (size_t at = 0; at < stream.size(); at += step) {
      // One append may complete several frames or none, so next is called until it reports
      // something other than a frame.
      r.append(stream.data() + at, std::min(step, stream.size() - at));
      FrameReader::Cut c;
      std::string e;
      while (r.next(c, &e) == FrameReader::Status::Frame) cuts.push_back(c);
    }
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_EQ(cuts[0].whole, a);
    EXPECT_EQ(cuts[1].whole, probe);
    EXPECT_TRUE(cuts[1].unit.empty());
    EXPECT_EQ(cuts[2].kind, FrameKind::F2016);
    EXPECT_EQ(cuts[2].whole, *b);
    EXPECT_EQ(r.junk(), 10u);
  }
}

TEST(SimFrameReader, RefusesLengthsAboveTheLimit) {
  FrameReader r(1000);
  // Only the six-byte head is supplied. The answer must be an error and not NeedMore, or a reader
  // would wait for a body it will never accept.
  Bytes h = kvxsim::headOnly(FrameKind::F2013, 1001);
  r.append(h.data(), h.size());
  FrameReader::Cut c;
  std::string e;
  EXPECT_EQ(r.next(c, &e), FrameReader::Status::Error);
  EXPECT_NE(e.find("1001"), std::string::npos);
  // The stream stays refused.
  Bytes ok = kvxsim::emptyFrame(FrameKind::F2013);
  r.append(ok.data(), ok.size());
  EXPECT_EQ(r.next(c, &e), FrameReader::Status::Error);
}

TEST(SimFrameValues, NumbersAndGridsBecomeText) {
  // The rows differ in width and one cell is empty. Each cell, the last one included, is closed by
  // its own "|", which keeps the empty cell visible as "c||d|".
  ns::Array grid{ns::Array{"a", "b"}, ns::Array{"c", "", "d"}};
  EXPECT_EQ(kvxsim::valueBytes(ns::Value(-5)), SimFrameS("-5"));
  EXPECT_EQ(kvxsim::valueBytes(ns::Value(grid)), SimFrameS("a|b|\r\nc||d|\r\n"));
  EXPECT_EQ(kvxsim::valueBytes(ns::Value(B({0, 1}))), B({0, 1}));
}

}  // namespace
