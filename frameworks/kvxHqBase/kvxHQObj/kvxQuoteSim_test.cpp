// The client's parsers and converter against the simulator's encoders: every instrument of
// the demo market at several times of day must decode to the record the simulator encoded.
#include <gtest/gtest.h>

#include <cstring>

#include "KVXPriceData.h"
#include "SimMarket.h"
#include "SimQuoteEncode.h"
#include "kvxQuoteFormat.h"
#include "kvxQuoteParse.h"

namespace {

const kvxsim::MarketTime kTimes[] = {{20170322, 9, 0},   {20170322, 9, 31}, {20170322, 10, 45},
                                     {20170322, 11, 29}, {20170322, 13, 0}, {20170322, 14, 59},
                                     {20170322, 15, 45}, {20170323, 10, 0}};

std::string quoteSimHexOf(const void* p, size_t n) {
  std::string out;
  // Two digits and the terminator snprintf writes.
  char buf[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<const uint8_t*>(p)[i]);
    out += buf;
  }
  return out;
}

// The first byte where two records differ, for a readable failure.
std::string firstDifference(const void* a, const ns::Data& b) {
  // Runs over b's length only, so a must point to at least that many bytes.
  for (size_t i = 0; i < b.size(); ++i)
    if (static_cast<const uint8_t*>(a)[i] != b[i]) return "offset " + std::to_string(i);
  return "none";
}

// Builds the expected screen text: 12500 with 2 decimals and divisor 1000 gives "12.50". Zero
// stands for no value and gives "--".
std::string price(int64_t v, int decimals, int64_t divisor) {
  if (v == 0) return "--";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v) / static_cast<double>(divisor));
  return buf;
}

}  // namespace

TEST(QuoteSim, RecordsDecodeToWhatTheSimulatorEncoded) {
  kvxsim::Market market;
  int checked = 0;
  for (const auto& i : market.instruments()) {
    for (const auto& t : kTimes) {
      kvxsim::Quote q = market.quoteAt(i, t);
      std::string where = i.code + " at " + std::to_string(t.date) + " " + std::to_string(t.minuteOfDay());

      TNewPriceData rec;
      ASSERT_TRUE(kvxParsePriceData(&rec, kvxsim::wtAccountText(q))) << where;
      // Compared before QuoteAdd is applied, so a mismatch here belongs to the price text and a
      // later one to the extra blocks. The same rec is then completed in place, which is why the
      // order of the two parse calls matters.
      ns::Data base = kvxsim::priceRecordWithoutExtra(q);
      ASSERT_EQ(quoteSimHexOf(&rec, sizeof rec), quoteSimHexOf(base.data(), base.size())) << where << " " << firstDifference(&rec, base);
      ASSERT_TRUE(kvxParseQuoteAddField(&rec, kvxsim::quoteAddText(q), i.kind)) << where;
      ns::Data full = kvxsim::priceRecord(q);
      ASSERT_EQ(quoteSimHexOf(&rec, sizeof rec), quoteSimHexOf(full.data(), full.size())) << where << " " << firstDifference(&rec, full);

      TNewPriceDataEx ex;
      ASSERT_TRUE(kvxParsePriceDataEx(&ex, kvxsim::answerNoText(q))) << where;
      ns::Data exWant = kvxsim::priceExRecord(q);
      EXPECT_EQ(quoteSimHexOf(&ex, sizeof ex), quoteSimHexOf(exWant.data(), exWant.size())) << where;

      TNewTrendHead trend;
      TNewKLineHead kline;
      TNewDetailHead detail;
      ASSERT_TRUE(kvxParseTrendHeadField(&trend, kvxsim::trendHeadText(q))) << where;
      ASSERT_TRUE(kvxParseKLineHeadField(&kline, kvxsim::klineHeadText(q))) << where;
      ASSERT_TRUE(kvxParseDetailHeadField(&detail, kvxsim::detailHeadText(q))) << where;
      // 47, and 50 and 21 below, are the packed sizes of the three head records. The bytes are
      // turned into a string within the statement, so no pointer into the encoder's result is
      // kept.
      EXPECT_EQ(quoteSimHexOf(&trend, sizeof trend), quoteSimHexOf(kvxsim::trendHead(q).data(), 47)) << where;
      EXPECT_EQ(quoteSimHexOf(&kline, sizeof kline), quoteSimHexOf(kvxsim::klineHead(q).data(), 50)) << where;
      EXPECT_EQ(quoteSimHexOf(&detail, sizeof detail), quoteSimHexOf(kvxsim::detailHead(q).data(), 21)) << where;

      // The values the screens show agree with the simulator's quote.
      auto stock = std::make_shared<kvxStockInfo>();
      stock->setStockCode(i.code);
      stock->setStockType(i.kind);
      auto dict = KVXPriceData::dealNewPriceData(&rec, stock);
      ASSERT_TRUE(dict) << where;
      bool option = i.cls == kvxsim::Class::Option;
      // Hong Kong and option prices have divisors of their own; other classes take theirs from the
      // kind. The check against i.divisor ties this choice to the scale the simulator encodes
      // with, as the price texts below depend on it.
      int32_t divisor = i.cls == kvxsim::Class::HongKong ? 1000 : option ? 10000 : kvxPriceDivisor(i.kind);
      EXPECT_EQ(divisor, i.divisor) << where;
      // szCode has room for 6 bytes, so a longer code is expected cut to its first 6. Options are
      // expected in full, since their contract code has a separate 10-byte field.
      EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_Code"), option || i.code.size() <= 6 ? i.code : i.code.substr(0, 6)) << where;
      std::string name = i.name;
      // The displayed name is expected without spaces, so they are removed from the simulator's
      // name before comparing.
      std::erase(name, ' ');
      EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_Name"), name) << where;
      EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_NewPrice"), price(q.last, i.decimals, divisor)) << where;
      // Both futures classes are left out: for futures the record also carries a previous
      // settlement price, in lBuyPrice5.
      if (i.cls != kvxsim::Class::Futures && i.cls != kvxsim::Class::OuterFutures) {
        EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_YesTodayPrice"), price(q.prevClose, i.decimals, divisor)) << where;
      }
      EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_Flag"), q.status == 98 || q.status == 2 ? std::to_string(q.status) : "0") << where;
      // Expects -1 outside Hong Kong and for Hong Kong kinds whose third hex digit from the right
      // is 3, such as 0x2300; otherwise 1 or 0 after the instrument's connect setting.
      EXPECT_EQ(kvxPriceDataHKFlag(&rec, i.kind), i.cls != kvxsim::Class::HongKong || (i.kind & 0x0F00) == 0x300
                                                      ? -1
                                                      : (i.connect ? 1 : 0))
          << where;
      // The key must be present exactly when the code and kind are a repo, not merely hold an
      // empty value for other securities.
      EXPECT_EQ(dict->contains("Stock_ZYHGPirce"), kvxIsRepoCode(i.code, i.kind) == 1) << where;
      ++checked;
    }
  }
  // A failed ASSERT leaves the test at once, so this line is reached only after each instrument
  // has gone through all eight times.
  EXPECT_EQ(checked, static_cast<int>(market.instruments().size() * std::size(kTimes)));
}

TEST(QuoteSim, BooksAndTimesOfAStock) {
  kvxsim::Market market;
  // Dereferenced without a check, so the demo market has to keep 600001, and 600006 further down,
  // for this test to run.
  const kvxsim::Instrument& bank = *market.find("600001");
  kvxsim::Quote q = market.quoteAt(bank, {20170322, 10, 45});
  TNewPriceData rec;
  ASSERT_TRUE(kvxParsePriceData(&rec, kvxsim::wtAccountText(q)));
  // Only the kind is set on this stock, no code; 0x1101 goes with the divisor of 1000 and 2
  // decimals used in the price checks.
  auto dict = KVXPriceData::dealNewPriceData(&rec, [] {
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockType(0x1101);
    return s;
  }());
  EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_Time"), "10:45");
  EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_Buy1"), price(q.bid[0].price, 2, 1000));
  EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_Sell5"), price(q.ask[4].price, 2, 1000));
  // The book volume is shown in hundreds: 12300 in the quote appears as 123.
  EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_Buy1Vol"), kvxFormatVolumeOrDash(q.bid[0].volume / 100));
  EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_IndustryName"), "银行");
  EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_AH"), "1");
  EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_AHCode"), "01601");
  // Has to come before rec is filled again for the halted stock.
  EXPECT_EQ(kvxPriceDataMarginFlag(&rec), 1);

  kvxsim::Quote halted = market.quoteAt(*market.find("600006"), {20170322, 10, 0});
  ASSERT_TRUE(kvxParsePriceData(&rec, kvxsim::wtAccountText(halted)));
  // A null stock is accepted too. No price scale is needed for these checks, because the halted
  // stock has no latest price and shows "--".
  dict = KVXPriceData::dealNewPriceData(&rec, nullptr);
  EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_RDTime"), "13:00");
  EXPECT_EQ(kvxQuoteValueText(*dict, "Stock_NewPrice"), "--");
}
