// The demo option chain: underlyings, months, the board of a month (rows, strikes, names,
// colour streams with the theme's neutral colour), the underlying of a contract and the
// list rows of contracts sorted as asked.
#include "SimOptionChain.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "kvxBase64.h"
#include "SimMarket.h"
#include "SimQuoteViews.h"
#include "SimServer.h"
#include "foundation/Text.h"

namespace {

// Puts the shared demo market's clock back as it was.
struct MarketTimeGuard {
  explicit MarketTimeGuard(kvxsim::Market& m) : market(m), before(m.now()) {}
  ~MarketTimeGuard() { market.setTime(before); }
  kvxsim::Market& market;
  kvxsim::MarketTime before;
};

std::vector<std::string> chainLines(const kvxsim::Answer& a, const char* name = "Grid") {
  return ns::componentsSeparatedByString(a.fields.get(name).text(), "\r\n");
}

TEST(SimOptionChain, UnderlyingsMonthsAndContracts) {
  const auto& chain = kvxsim::OptionChain::demo();
  EXPECT_EQ(chain.contracts().size(), 2u * 4 * 9 * 2);
  auto list = chain.answer(kvxsim::simRequest(20410));
  auto rows = chainLines(list);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].rfind("S.演示50ETF|510001|", 0), 0u) << rows[1];
  EXPECT_EQ(list.fields.get("StockCodeIndex").text(), "1");

  auto months = chainLines(chain.answer(kvxsim::simRequest(20411, {{"StockCode", "159001"}})));
  ASSERT_EQ(months.size(), 4u);
  // The months on the demo market's date (2017-03-22, the day March's contracts expire).
  EXPECT_EQ(months[0], "1703M|20170322|0");
  EXPECT_EQ(months[1], "1704M|20170426|35");
  EXPECT_EQ(chain.answer(kvxsim::simRequest(20411, {{"StockCode", "600001"}})).fields.get("Grid").text(), "");

  auto board = chain.answer(kvxsim::simRequest(20412, {{"StockCode", "510001"}, {"ContactID", "1704M"}, {"Direction", "1"}}));
  auto calls = chainLines(board), puts = chainLines(board, "Grid2"), strikes = chainLines(board, "BUYSELL");
  ASSERT_EQ(calls.size(), 10u);
  ASSERT_EQ(puts.size(), 10u);
  ASSERT_EQ(strikes.size(), 9u);
  EXPECT_EQ(strikes[0], "2.3000");
  EXPECT_EQ(calls[1].rfind("SH.10001410|", 0), 0u) << calls[1];
  EXPECT_EQ(ns::componentsSeparatedByString(board.fields.get("FILENAME").text(), "|").size(), 9u);
  EXPECT_EQ(board.fields.get("STOCKCODEINDEX").text(), "0");
  // Two leading bytes, then one per title and data cell; the white theme's neutral is dark.
  auto colours = kvxdataFromBase64String(board.fields.get("BinData").text());
  ASSERT_TRUE(colours);
  EXPECT_EQ(colours->size(), 2u + 8 + 9 * 8);
  EXPECT_EQ((*colours)[2], 0x49);
  // A call deep in the money is worth more than one far out of it; puts the other way.
  const auto& market = kvxsim::Market::demo();
  const kvxsim::OptionContract *low = chain.find("10001410"), *high = chain.find("10001490");
  const kvxsim::OptionContract *lowPut = chain.find("10001411"), *highPut = chain.find("10001491");
  ASSERT_TRUE(low && high && lowPut && highPut);
  EXPECT_GT(chain.last(market, *low), chain.last(market, *high));
  EXPECT_LT(chain.last(market, *lowPut), chain.last(market, *highPut));
  EXPECT_GE(chain.last(market, *high), 1);
}

TEST(SimOptionChain, UnderlyingOfAContractAndListRows) {
  const auto& chain = kvxsim::OptionChain::demo();
  auto found = chainLines(chain.answer(kvxsim::simRequest(20413, {{"StockCode", "10002641"}})));
  ASSERT_EQ(found.size(), 2u);
  auto cells = ns::componentsSeparatedByString(found[1], "|");
  ASSERT_GT(cells.size(), 5u);
  EXPECT_EQ(cells[1], "10002641");
  EXPECT_EQ(cells[4], "159001");
  EXPECT_EQ(cells[5], "创业ETF");

  EXPECT_FALSE(chain.handles(kvxsim::simRequest(60, {{"Grid", "600001|4353"}})));
  auto req = kvxsim::simRequest(
      60, {{"Grid", "10001310|24832,10001390|24832,10001350"}, {"AccountIndex", "8"}, {"Direction", "0"}});
  ASSERT_TRUE(chain.handles(req));
  auto rows = chainLines(chain.answer(req));
  ASSERT_EQ(rows.size(), 4u);
  // Rising by price: the far out-of-the-money call first.
  EXPECT_NE(rows[1].find("|10001390|"), std::string::npos) << rows[1];
  EXPECT_NE(rows[3].find("|10001310|"), std::string::npos) << rows[3];
}

// The demo market quotes the chain's contracts with the board's prices, so screens that look
// codes up in the market (the detail screen's quote functions) agree with the board; the
// market's own list and every other security's quote stay as they were.
TEST(SimOptionChain, TheDemoMarketQuotesContractsAsTheBoard) {
  auto& market = kvxsim::Market::demo();
  const MarketTimeGuard keep(market);
  const auto& chain = kvxsim::OptionChain::demo();
  for (kvxsim::MarketTime t : {kvxsim::MarketTime{20171201, 9, 0}, kvxsim::MarketTime{20171201, 10, 45},
                               kvxsim::MarketTime{20171201, 14, 10}, kvxsim::MarketTime{20180701, 15, 30}}) {
    market.setTime(t);
    for (const char* code : {"10001310", "10001351", "10002641"}) {
      SCOPED_TRACE(std::string(code) + " at " + std::to_string(t.date) + " " + std::to_string(t.minuteOfDay()));
      const kvxsim::OptionContract* c = chain.find(code);
      const kvxsim::Instrument* listed = market.find(code);
      ASSERT_TRUE(c && listed);
      EXPECT_EQ(listed->cls, kvxsim::Class::Option);
      EXPECT_EQ(listed->name, c->name);
      EXPECT_EQ(listed->underlying, c->underlying);
      EXPECT_EQ(listed->prevClose, chain.prevClose(market, *c));
      kvxsim::Quote q = market.quote(*listed);
      if (t.hour < 9 || (t.hour == 9 && t.minute < 30)) {
        EXPECT_FALSE(q.trading);
        continue;
      }
      ASSERT_TRUE(q.trading);
      EXPECT_EQ(q.last, chain.last(market, *c));
      EXPECT_LE(q.low, q.last);
      EXPECT_GE(q.high, q.last);
      EXPECT_GT(q.bid[0].price, 0);
      EXPECT_GT(q.ask[0].price, q.bid[0].price);
      // The board's row shows the same last price.
      auto board = chain.answer(kvxsim::simRequest(20412, {{"StockCode", c->underlying}, {"ContactID", c->month}}));
      const std::string rows = board.fields.get(c->kind == 'C' ? "Grid" : "Grid2").text();
      char cell[64];
      std::snprintf(cell, sizeof cell, "SH.%s|%.4f|", code, q.last / 10000.0);
      EXPECT_NE(rows.find(cell), std::string::npos) << cell;
    }
  }
  // A function answered from the market knows the contract; unknown codes still fail.
  market.setTime({20171201, 10, 45});
  kvxsim::Server sim;
  kvxsim::QuoteViews views(sim, market, false);
  auto ticks = views.ticksAnswer(kvxsim::simRequest(44, {{"StockCode", "10001310"}, {"MaxCount", "10"}}));
  EXPECT_EQ(ticks.fields.get("stockcode").text(), "10001310");
  EXPECT_FALSE(ticks.fields.get("BinData").text().empty());
  EXPECT_TRUE(views.ticksAnswer(kvxsim::simRequest(44, {{"StockCode", "10009999"}})).fields.get("stockcode").text().empty());

  // The listed contracts are not members of the market's list; the other securities quote
  // as in a market without the chain.
  kvxsim::Market plain;
  plain.setTime(market.now());
  ASSERT_EQ(market.instruments().size(), plain.instruments().size());
  EXPECT_EQ(plain.find("10001310"), nullptr);
  for (size_t k = 0; k < plain.instruments().size(); ++k) {
    const auto &a = market.instruments()[k], &b = plain.instruments()[k];
    ASSERT_EQ(a.code, b.code);
    kvxsim::Quote qa = market.quote(a), qb = plain.quote(b);
    EXPECT_EQ(qa.last, qb.last) << a.code;
    EXPECT_EQ(qa.volume, qb.volume) << a.code;
  }
}

}  // namespace

namespace {

TEST(SimOptionChain, TheMonthsAreThoseOfTheMarketClocksDate) {
  struct Case {
    int32_t date;
    const char* months[4];
    int32_t expiries[4];
  } cases[] = {
      {20170322, {"1703M", "1704M", "1706M", "1709M"}, {20170322, 20170426, 20170628, 20170927}},
      {20170323, {"1704M", "1705M", "1706M", "1709M"}, {20170426, 20170524, 20170628, 20170927}},
      {20171201, {"1712M", "1801M", "1803M", "1806M"}, {20171227, 20180124, 20180328, 20180627}},
      {20261218, {"2612M", "2701M", "2703M", "2706M"}, {20261223, 20270127, 20270324, 20270623}},
  };
  for (const auto& c : cases) {
    kvxsim::Market market;
    market.setTime({c.date, 10, 0});
    kvxsim::OptionChain chain(market);
    ASSERT_EQ(chain.contracts().size(), 2u * 4 * 9 * 2) << c.date;
    for (int m = 0; m < 4; ++m) {
      // Contract codes carry the last digit of the month, names its month number.
      std::string code = "1000" + std::to_string(1) + std::to_string(c.expiries[m] / 100 % 100 % 10) + "1" + "0";
      const kvxsim::OptionContract* k = chain.find(code);
      ASSERT_TRUE(k) << code;
      EXPECT_EQ(k->month, c.months[m]) << c.date;
      EXPECT_EQ(k->expiry, c.expiries[m]) << c.date;
      EXPECT_NE(k->name.find("购" + std::to_string(c.expiries[m] / 100 % 100) + "月"), std::string::npos) << k->name;
      EXPECT_GE(k->expiry, c.date);
    }
  }
}

}  // namespace
