/*
 * Checks the readers of quote answer fields byte by byte, with input from three sources: a JSON
 * fixture file, record images turned into text, and broken or random text. Image cases fill a
 * 593-byte array, let textOf and b64 turn it into the pipe-separated form, parse that and compare
 * offsets or reader results. The repo cases run kvxParsePriceData before kvxParseQuoteAddField,
 * since the second call looks at the security code the first one stored. Several records start
 * uninitialised, so a zero check on them also shows that the parser clears its buffer.
 */
#include "kvxQuoteParse.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "foundation/Json.h"
#include "foundation/Text.h"
#include "kvxBase64.h"

namespace {

// Lowercase, high nibble first, so byte 0x3A gives "3a"; the fixtures' "bytes" strings are
// compared in this exact form.
std::string hexOf(const void* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[b[i] >> 4]);
    out.push_back(digits[b[i] & 15]);
  }
  return out;
}

ns::Array loadFixtures() {
  std::ifstream in(KVX_TEST_DATA_DIR + "/quote_fixtures.json");
  std::stringstream s;
  s << in.rdbuf();
  auto parsed = ns::parseJson(s.str());
  // EXPECT, not ASSERT: the fatal form returns void and can't be used in a function with a result.
  // The empty array returned on failure then trips the count check in the caller.
  EXPECT_TRUE(parsed) << parsed.error;
  return parsed ? parsed.value->array() : ns::Array{};
}

std::string b64(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return kvxbase64EncodedString(ns::Data(b, b + n));
}

// A 30-part text in which every binary part carries its bytes of the record image and the
// text parts are given.
std::string textOf(const uint8_t* image, const std::vector<std::string>& texts) {
  struct Span {
    int at, n;  // bytes of a binary part; n 0: a text part
  };
  // The gaps between spans are bytes the text doesn't carry: 17..20, 196..199 and 319..322 are the
  // three length fields, which the parser has to work out itself. The last span ends at 517 + 28 =
  // 545, where the QuoteAdd fields begin. Of the 30 parts 16 are binary and 14 text.
  static const Span spans[30] = {{0, 1},    {1, 0},    {21, 142}, {163, 17}, {180, 0},  {200, 0},
                                 {206, 4},  {210, 16}, {226, 12}, {238, 0},  {250, 8},  {258, 4},
                                 {262, 20}, {282, 0},  {283, 0},  {289, 20}, {309, 0},  {323, 0},
                                 {361, 62}, {423, 4},  {427, 0},  {432, 0},  {440, 0},  {448, 0},
                                 {456, 33}, {489, 0},  {490, 0},  {491, 18}, {509, 8},  {517, 28}};
  std::string out;
  size_t t = 0;
  for (int i = 0; i < 30; ++i) {
    if (i) out += "|";
    // t moves only on text parts, so texts is indexed by text part and not by part number; once it
    // runs out, the remaining text parts are empty.
    out += spans[i].n ? b64(image + spans[i].at, static_cast<size_t>(spans[i].n)) : (t < texts.size() ? texts[t++] : "");
  }
  return out;
}

// The range is half open: from is checked, to is not.
bool allZero(const void* p, size_t from, size_t to) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = from; i < to; ++i)
    if (b[i]) return false;
  return true;
}

}  // namespace

TEST(QuoteParse, FixturesMadeWithPython) {
  ns::Array cases = loadFixtures();
  // Keeps a missing or truncated fixture file from passing as a loop with nothing to do.
  ASSERT_GT(cases.size(), 20u);
  for (const auto& c : cases) {
    const std::string& name = c["name"].text();
    const std::string& field = c["field"].text();
    const std::string& text = c["text"].text();
    bool wellFormed = c["wellFormed"].boolValue();
    std::string got;
    bool ok = false;
    if (field == "WTAccount") {
      TNewPriceData rec;
      // Any byte the parser fails to write stays 0xAB and shows up in the hex comparison.
      std::memset(&rec, 0xAB, sizeof rec);  // whatever the buffer held before
      ok = kvxParsePriceData(&rec, text);
      if (c["quoteAdd"].isText()) {
        // The extra blocks are well-formed in every fixture; the price record's verdict stands.
        EXPECT_TRUE(kvxParseQuoteAddField(&rec, c["quoteAdd"].text(), c["kind"].intValue())) << name;
      }
      // Taken after the optional QuoteAdd step, so the expected bytes of those fixtures include
      // the extra blocks, while ok still holds the result of the price text alone.
      got = hexOf(&rec, sizeof rec);
      const ns::Value& r = c["readers"];
      EXPECT_EQ(kvxPriceDataName(&rec), r["name"].text()) << name;
      EXPECT_EQ(kvxPriceDataIndustryName(&rec), r["industryName"].text()) << name;
      EXPECT_EQ(kvxPriceDataIndustryCode(&rec), r["industryCode"].text()) << name;
      EXPECT_EQ(kvxPriceDataOptionCode(&rec), r["optionCode"].text()) << name;
      EXPECT_EQ(kvxPriceDataLongText(&rec), r["longText"].text()) << name;
    } else if (field == "AnswerNo") {
      TNewPriceDataEx rec;
      ok = kvxParsePriceDataEx(&rec, text);
      got = hexOf(&rec, sizeof rec);
    } else if (field == "TrendHead") {
      TNewTrendHead rec;
      ok = kvxParseTrendHeadField(&rec, text);
      got = hexOf(&rec, sizeof rec);
    } else if (field == "KLineHead") {
      TNewKLineHead rec;
      ok = kvxParseKLineHeadField(&rec, text);
      got = hexOf(&rec, sizeof rec);
    } else if (field == "DetailHead") {
      TNewDetailHead rec;
      ok = kvxParseDetailHeadField(&rec, text);
      got = hexOf(&rec, sizeof rec);
    } else {
      ADD_FAILURE() << "unknown field " << field;
    }
    EXPECT_EQ(got, c["bytes"].text()) << name;
    EXPECT_EQ(ok, wellFormed) << name;
  }
}

TEST(QuoteParse, PartCountsAndTheNameLength) {
  uint8_t image[593] = {};
  image[0] = 3;
  // Non-zero filler for the binary parts up to the eighth, which ends at 226, so a part that was
  // not copied can be told from one that was.
  for (int i = 21; i < 226; ++i) image[i] = static_cast<uint8_t>(i);
  std::string full = textOf(image, {"示例银行", "银行", "BK0001"});
  // Cuts the full text down to its first n parts, without a trailing separator.
  auto firstParts = [&](size_t n) {
    auto parts = ns::componentsSeparatedByString(full, "|");
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? "|" : "") + parts[i];
    return out;
  };
  TNewPriceData rec;
  // Seven parts are one too few. The whole record must be zero, even the status byte that the text
  // gives as 3, so nothing is stored before the count is accepted.
  EXPECT_FALSE(kvxParsePriceData(&rec, firstParts(7)));
  EXPECT_TRUE(allZero(&rec, 0, 593));
  EXPECT_TRUE(kvxParsePriceData(&rec, firstParts(8)));
  EXPECT_EQ(rec.cStatus, 3);
  // Eight parts are enough: the eighth covers 210..225, and what the absent parts would fill stays
  // zero.
  EXPECT_TRUE(allZero(&rec, 226, 593));
  EXPECT_FALSE(allZero(&rec, 210, 226));
  // Four characters: 8 GB18030 bytes, the length their UTF-8 count of 12; the reader stops
  // at the zero bytes that follow.
  EXPECT_EQ(rec.nNameLen, 12);
  EXPECT_TRUE(allZero(rec.szName, 8, 12));
  EXPECT_EQ(kvxPriceDataName(&rec), "示例银行");
  // Counted differently from the name: two characters give their 4 GB18030 bytes here, not the 6
  // of UTF-8.
  EXPECT_EQ(rec.nIndustryNameLen, 4);
  EXPECT_FALSE(kvxParsePriceData(&rec, ""));
  EXPECT_FALSE(kvxParsePriceData(nullptr, full));
}

TEST(QuoteParse, ContractCodeLengths) {
  uint8_t image[593] = {};
  TNewPriceData rec;
  std::vector<std::string> texts(12);
  texts[6] = "10000873";  // the contract code is the seventh text part
  ASSERT_TRUE(kvxParsePriceData(&rec, textOf(image, texts)));
  EXPECT_EQ(rec.nOptionCodeLen, 8);
  EXPECT_EQ(kvxPriceDataOptionCode(&rec), "10000873");
  texts[6] = "100008731234";
  ASSERT_TRUE(kvxParsePriceData(&rec, textOf(image, texts)));
  EXPECT_EQ(rec.nOptionCodeLen, 12);
  // The stored length is 12 but the field holds 10 bytes, so the reader has to cut there; going on
  // would take in bytes of the length field at 319.
  EXPECT_EQ(kvxPriceDataOptionCode(&rec), "1000087312");
  texts[6] = std::string(40, '9');
  ASSERT_TRUE(kvxParsePriceData(&rec, textOf(image, texts)));
  // The stored length is capped at 14, which is the distance from the code at 309 to the option
  // name at 323.
  EXPECT_EQ(rec.nOptionCodeLen, 14);
  EXPECT_EQ(rec.szOptionName[0], 0);  // the copy stopped at 10 bytes
}

TEST(QuoteParse, QuoteAddRules) {
  uint8_t image[593] = {};
  std::memcpy(image + 22, "131810", 6);
  std::string wt = textOf(image, {"R-001"});
  uint8_t repo[28];
  for (int i = 0; i < 28; ++i) repo[i] = static_cast<uint8_t>(0x40 + i);
  // The 28 repo bytes travel as two parts: 24 for offsets 565..588 and 4 for 589..592.
  std::string add = b64(repo, 24) + "|" + b64(repo + 24, 4);

  TNewPriceData rec;
  ASSERT_TRUE(kvxParsePriceData(&rec, wt));
  EXPECT_TRUE(kvxParseQuoteAddField(&rec, add, 0x1203));
  EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&rec) + 565, repo, 28), 0);

  // Code and kind must match as a pair. 131810 with 0x1203 was filled above, yet the same code
  // with 0x1103, or 204001 with 0x1203, leaves the record alone and still returns true, as an
  // extra that doesn't apply is no error.
  struct Case {
    const char* code;
    int32_t kind;
  } untouched[] = {{"204001", 0x1203}, {"131810", 0x1103}, {"600000", 0x1101}, {"", 0x1203}};
  for (const auto& c : untouched) {
    std::memcpy(image + 22, c.code, std::strlen(c.code));
    // Pads to six bytes, so nothing of the previous, longer code survives; for the empty code this
    // clears the whole field.
    std::memset(image + 22 + std::strlen(c.code), 0, 6 - std::strlen(c.code));
    ASSERT_TRUE(kvxParsePriceData(&rec, textOf(image, {"X"})));
    TNewPriceData before = rec;
    EXPECT_TRUE(kvxParseQuoteAddField(&rec, add, c.kind));
    // memcmp on whole records is exact here because the struct is packed and has no padding bytes.
    EXPECT_EQ(std::memcmp(&before, &rec, sizeof rec), 0) << c.code << " " << c.kind;
  }
  // Nothing to add, nothing malformed; a broken block is reported.
  EXPECT_TRUE(kvxParseQuoteAddField(&rec, "", 0x1203));
  std::memcpy(image + 22, "204001", 6);
  ASSERT_TRUE(kvxParsePriceData(&rec, textOf(image, {"GC001"})));
  // 204001 with 0x1103 is a matching pair, so the blocks are read. They are handled one by one:
  // the bad first block leaves its 24 bytes zero, the good second one is still stored, and the
  // result is false.
  EXPECT_FALSE(kvxParseQuoteAddField(&rec, "%%%|" + b64(repo + 24, 4), 0x1103));
  EXPECT_TRUE(allZero(&rec, 565, 589));
  EXPECT_EQ(kvxRecordI32(&rec, 589), kvxRecordI32(repo + 24, 0));
}

TEST(QuoteParse, PreferredShareBlockMayRunToTheEnd) {
  TNewPriceData rec{};
  std::string code(50, 'C');
  uint32_t date = 20140812;
  int32_t rate = 6000;
  // The code starts at 555, so 593 - 555 = 38 of the 50 characters fit. They run over the repo
  // fields up to the last byte, and a reader must limit itself to the 10 bytes of szPrefCode.
  EXPECT_TRUE(kvxParseQuoteAddField(&rec, b64(&date, 4) + "|" + b64(&rate, 4) + "|Y|N|" + code, 0x1205));
  EXPECT_EQ(rec.ulPrefStartDate, 20140812u);
  EXPECT_EQ(rec.lPrefRate, 6000);
  EXPECT_EQ(rec.cPrefCallable, 'Y');
  EXPECT_EQ(rec.cPrefConvertible, 'N');
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&rec)[592], 'C');
  EXPECT_EQ(kvxRecordText(rec.szPrefCode, 10), std::string(10, 'C'));
  TNewPriceData other{};
  EXPECT_FALSE(kvxParsePreferredShareField(&other, b64(&date, 4)));  // four parts missing
  // A short field is reported as false, but the parts that did arrive are kept.
  EXPECT_EQ(other.ulPrefStartDate, 20140812u);
}

TEST(QuoteParse, HeadWithAnEmptyCodeStillFillsFromSixteen) {
  uint8_t body[40];
  for (int i = 0; i < 40; ++i) body[i] = static_cast<uint8_t>(i + 1);
  TNewDetailHead detail;
  EXPECT_FALSE(kvxParseDetailHeadField(&detail, "|" + b64(body, 40)));
  EXPECT_TRUE(allZero(&detail, 0, 16));
  // Only 5 of the 40 decoded bytes fit behind the 16-byte code in this 21-byte record; the surplus
  // is dropped.
  EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&detail) + 16, body, 5), 0);
  TNewTrendHead trend;
  EXPECT_TRUE(kvxParseTrendHeadField(&trend, "600000|" + b64(body, 31)));
  EXPECT_EQ(kvxRecordText(trend.szCode, 16), "600000");
  // Decoded byte 8 lands at 16 + 8 = 24, the offset of cDecimals.
  EXPECT_EQ(trend.cDecimals, body[8]);
  for (const char* bad : {"", "600000", "|", "600000|", "600000|!!!!"}) {
    EXPECT_FALSE(kvxParseTrendHeadField(&trend, bad)) << bad;
    // trend still holds the good body from above, so zeros here mean that a rejected text wipes
    // the old values as well.
    EXPECT_TRUE(allZero(&trend, 16, sizeof trend)) << bad;
  }
}

TEST(QuoteParse, ExtensionAgreesWithTheFrameworkBase64Reader) {
  // The parser's own decoder must read every text as the framework's reader does.
  std::mt19937 rng(7);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= \r\n!-";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // 144 base64 characters fill the 108 bytes, so lengths up to 159 reach past the end of the
    // record too.
    size_t n = rng() % 160;
    for (size_t i = 0; i < n; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
    if (round % 97 == 0) text += "\xe4\xb8\x80";  // non-ASCII: no decoding
    TNewPriceDataEx rec;
    kvxParsePriceDataEx(&rec, text);
    // Stays all zero when the framework reader returns nothing, so the parser must then leave a
    // zeroed record.
    ns::Data want(108, 0);
    if (auto d = kvxdataFromBase64String(text)) std::copy_n(d->begin(), std::min<size_t>(d->size(), 108), want.begin());
    ASSERT_EQ(hexOf(&rec, 108), hexOf(want.data(), 108)) << text;
  }
}

TEST(QuoteParse, MalformedFieldsStayInsideTheRecord) {
  // Run under the sanitizers: none of these may touch memory outside the records.
  std::string huge(1 << 20, 'A');
  std::string huge64 = kvxbase64EncodedString(ns::Data(300000, 0x5A));
  // Covers separators alone, parts far larger than their target, cut-off UTF-8 sequences, an
  // encoded surrogate, and padding in the middle of or missing from base64.
  std::vector<std::string> texts = {
      "|", "||||||||", std::string(40, '|'), "A|B|C|D|E|F|G|H",
      huge64 + "|" + huge + "|" + huge64 + "|" + huge64 + "|" + huge + "|" + huge + "|" + huge64 + "|" + huge64,
      "AAAA|\xff\xfe|AAAA|AAAA|\xc3|\xe4\xb8|AAAA|AAAA|A|\xed\xa0\x80", "QQ==QQ==|x|QQ=|Q|||||||||||||||||||||||"};
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += (i ? "|" : "") + huge64.substr(0, 100);
  texts.push_back(forty);
  for (const auto& t : texts) {
    // Each member has alignment 1, so the guards touch the record directly. They catch writes that
    // spill into a neighbouring member, which AddressSanitizer doesn't normally report inside one
    // object.
    struct {
      uint8_t before[16];
      TNewPriceData rec;
      uint8_t after[16];
    } guarded;
    std::memset(&guarded, 0xEE, sizeof guarded);
    kvxParsePriceData(&guarded.rec, t);
    kvxParseQuoteAddField(&guarded.rec, t, 0x1103);
    kvxParseQuoteAddField(&guarded.rec, t, 0x1005);
    for (uint8_t b : guarded.before) ASSERT_EQ(b, 0xEE);
    for (uint8_t b : guarded.after) ASSERT_EQ(b, 0xEE);
    // The readers cope with whatever the record holds.
    kvxPriceDataName(&guarded.rec);
    kvxPriceDataIndustryName(&guarded.rec);
    kvxPriceDataIndustryCode(&guarded.rec);
    kvxPriceDataOptionCode(&guarded.rec);
    kvxPriceDataLongText(&guarded.rec);
    TNewTrendHead trend;
    kvxParseTrendHeadField(&trend, t);
    TNewPriceDataEx ex;
    kvxParsePriceDataEx(&ex, t);
  }
  TNewPriceData rec;
  EXPECT_FALSE(kvxParsePriceData(&rec, texts[5]));
  EXPECT_TRUE(allZero(&rec, 1, 17));  // not UTF-8: the name is not copied
}

TEST(QuoteParse, LengthsFromTheServerAreClamped) {
  TNewPriceData rec{};
  // Fills all 16 bytes with no terminator, so only the clamp ends the read: 1000 must give 16
  // characters, and -5 none.
  std::memcpy(rec.szName, "ABCDEFGHIJKLMNOP", 16);
  for (int32_t len : {-5, 0, 3, 16, 1000, INT32_MAX}) {
    rec.nNameLen = len;
    rec.nIndustryNameLen = len;
    rec.nOptionCodeLen = len;
    std::string name = kvxPriceDataName(&rec);
    EXPECT_EQ(name, std::string("ABCDEFGHIJKLMNOP").substr(0, len < 0 ? 0 : std::min(len, 16)));
    kvxPriceDataIndustryName(&rec);
    EXPECT_LE(kvxPriceDataOptionCode(&rec).size(), 10u);
  }
  std::memcpy(rec.szName, "\x81\x30\xff\xff", 4);  // no GB18030 at all
  rec.nNameLen = 4;
  EXPECT_EQ(kvxPriceDataName(&rec), "");
}

TEST(QuoteParse, FlagReaders) {
  TNewPriceData rec{};
  EXPECT_EQ(kvxPriceDataMarginFlag(nullptr), 0);
  EXPECT_EQ(kvxPriceDataMarginFlag(&rec), 0);
  rec.cMarginFlag1 = 'Y';
  EXPECT_EQ(kvxPriceDataMarginFlag(&rec), 1);
  rec.cMarginFlag2 = 'Y';
  EXPECT_EQ(kvxPriceDataMarginFlag(&rec), 2);
  rec.cMarginFlag1 = 0;
  // The second flag decides alone: it gives 2 with or without the first.
  EXPECT_EQ(kvxPriceDataMarginFlag(&rec), 2);

  rec.cFlags[0] = '1';
  // -1 means the flag doesn't apply to this kind or there is no record; 0 and 1 are answers read
  // from the byte at 238.
  EXPECT_EQ(kvxPriceDataHKFlag(&rec, 0x2300), -1);
  EXPECT_EQ(kvxPriceDataHKFlag(&rec, 110), 1);
  EXPECT_EQ(kvxPriceDataHKFlag(&rec, 0x2101), 1);
  EXPECT_EQ(kvxPriceDataHKFlag(&rec, 0x1101), -1);
  EXPECT_EQ(kvxPriceDataHKFlag(nullptr, 110), -1);
  rec.cFlags[0] = '0';
  EXPECT_EQ(kvxPriceDataHKFlag(&rec, 111), 0);
}
