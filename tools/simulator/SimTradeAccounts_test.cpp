// The demo trade accounts: logins by kind, tokens on later requests, the session end.
#include "SimTradeAccounts.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "SimMarket.h"
#include "SimTradeQueries.h"
#include "SimTradeSpecial.h"
#include "dispatch/Clock.h"
#include "foundation/Text.h"

namespace {

TEST(SimTradeAccounts, LoginsByKindAndTheSessionToken) {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  struct Case {
    int action;
    const char* account;
    const char* type;
    const char* password;
    std::string errorNo;
  } cases[] = {
      {100, kvxsim::kSimPtAccount, "ZJACCOUNT", kvxsim::kSimTradePassword, ""},
      {104, kvxsim::kSimCreditAccount, "RZRQZJACCOUNT", kvxsim::kSimTradePassword, ""},
      {105, kvxsim::kSimOptionAccount, "GGQQZJAccount", kvxsim::kSimTradePassword, ""},
      {100, kvxsim::kSimPtAccount, "ZJACCOUNT", "bad", "-1"},
      {100, kvxsim::kSimCreditAccount, "ZJACCOUNT", kvxsim::kSimTradePassword, "-2"},
      {104, kvxsim::kSimPtAccount, "RZRQZJACCOUNT", kvxsim::kSimTradePassword, "-2"},
  };
  for (const auto& c : cases) {
    auto a = accounts.answer(kvxsim::simRequest(c.action, {{"account", c.account}, {"password", c.password},
                                                     {"accounttype", c.type}}));
    EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), c.errorNo) << c.action << " " << c.account;
    if (c.errorNo.empty()) {
      EXPECT_EQ(kvxsim::simField(a, "FundAccount"), c.account);
      EXPECT_EQ(kvxsim::simField(a, "Token"), accounts.tokenOf(c.account));
      // Options accounts, and the ordinary account's connect accounts; none for credit.
      EXPECT_EQ(!kvxsim::simField(a, "AccountList").empty(), c.action != 104);
      if (c.action == 100) {
        EXPECT_EQ(kvxsim::simField(a, "AccountList"), "HKACCOUNT|H880001003|沪HK\r\nHKSZACCOUNT|S880001003|深HK\r\n");
      }
    }
  }
  auto customer = accounts.customer(kvxsim::kSimPtAccount);
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->shareholders.size(), 4u);  // SH, SZ, HK connect, NEEQ

  std::string token = accounts.tokenOf(kvxsim::kSimPtAccount);
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(340, {{"Token", token}})), "ErrorNo"), "");
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(340, {{"Token", "forged"}})), "ErrorNo"), "-204009");
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(200, {})), "ErrorNo"), "-204009");
  accounts.endSessions();
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(340, {{"Token", token}})), "ErrorNo"), "-204009");

  accounts.answer(kvxsim::simRequest(100, {{"account", kvxsim::kSimPtAccount}, {"password", kvxsim::kSimTradePassword},
                                     {"accounttype", "ZJACCOUNT"}}));
  accounts.setIdleLimit(std::chrono::seconds(-1));  // every session is past its limit
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(200, {{"Token", accounts.tokenOf(kvxsim::kSimPtAccount)}})),
                    "ErrorNo"),
            "-204009");
}

}  // namespace

namespace {

TEST(SimTradeAccounts, PricedFromTheMarketTheOrderQuoteIsTheMarketsQuote) {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::Market market;
  accounts.priceFrom(&market);
  accounts.answer(kvxsim::simRequest(100, {{"account", kvxsim::kSimPtAccount}, {"password", kvxsim::kSimTradePassword},
                                           {"accounttype", "ZJACCOUNT"}}));
  const std::string token = accounts.tokenOf(kvxsim::kSimPtAccount);
  auto cents = [](int32_t thousandths) {
    char b[32];
    std::snprintf(b, sizeof b, "%d.%02d", thousandths / 1000, thousandths % 1000 / 10);
    return std::string(b);
  };
  for (const kvxsim::MarketTime& t : {kvxsim::MarketTime{20170322, 8, 0}, kvxsim::MarketTime{20170322, 10, 45},
                                      kvxsim::MarketTime{20170322, 15, 30}})
    // 600005 is none of the fixed table's: a share the market quotes is known all the same.
    for (const char* code : {"600001", "000002", "300001", "600000", "600005"}) {
      market.setTime(t);
      const kvxsim::Instrument* i = market.find(code);
      ASSERT_TRUE(i) << code;
      kvxsim::Quote q = market.quote(*i);
      std::string last = cents(q.trading ? q.last : i->prevClose);
      auto a = accounts.answer(kvxsim::simRequest(33, {{"StockCode", code}}));
      EXPECT_EQ(kvxsim::simField(a, "Price"), last) << code << " " << t.hour;
      EXPECT_EQ(kvxsim::simField(a, "Title"), i->name) << code;
      auto v = ns::componentsSeparatedByString(kvxsim::simField(a, "buysell"), "|");
      ASSERT_EQ(v.size(), 24u);
      EXPECT_EQ(v[5], cents(i->prevClose));
      EXPECT_EQ(v[6], cents(q.limitUp));
      EXPECT_EQ(v[7], cents(q.limitDown));
      if (q.trading) {
        EXPECT_EQ(v[1], cents(q.bid[0].price)) << code;
        EXPECT_EQ(v[2], std::to_string(q.bid[0].volume));
        EXPECT_EQ(v[3], cents(q.ask[0].price)) << code;
        EXPECT_EQ(v[14], cents(q.bid[4].price));
        EXPECT_EQ(v[22], cents(q.ask[4].price));
      }
      auto info = accounts.answer(kvxsim::simRequest(5061, {{"StockCode", code}, {"Token", token}}));
      EXPECT_NE(kvxsim::simField(info, "Grid").find(std::string(code) + "|" + i->name + "|"), std::string::npos);
      EXPECT_NE(kvxsim::simField(info, "Grid").find("|" + last + "|"), std::string::npos) << code;
    }
  // At a limit the book has no levels beyond it: the order quote gives none ("--") and
  // offers the last price, never one outside the limits.
  market.setTime({20170322, 10, 45});
  bool atLimit = false;
  for (int32_t date : {20170322, 20170323, 20170324, 20170327, 20170328, 20170329, 20170330, 20170331})
    for (int minute = 9 * 60 + 31; minute <= 15 * 60 && !atLimit; minute += 7)
      for (const char* code : {"600005", "600010", "600004", "300002", "000004"}) {
        market.setTime({date, minute / 60, minute % 60});
        const kvxsim::Instrument* i = market.find(code);
        kvxsim::Quote q = market.quote(*i);
        if (!q.trading || (q.last != q.limitUp && q.last != q.limitDown)) continue;
        atLimit = true;
        const bool up = q.last == q.limitUp;
        for (const char* side : {"0", "1"}) {
          auto a = accounts.answer(kvxsim::simRequest(33, {{"StockCode", code}, {"BuySell", side}}));
          auto v = ns::componentsSeparatedByString(kvxsim::simField(a, "buysell"), "|");
          ASSERT_EQ(v.size(), 24u);
          EXPECT_EQ(v[up ? 3 : 1], "--") << code << " " << date << " " << minute;
          EXPECT_EQ(v[up ? 4 : 2], "--");
          EXPECT_EQ(v[up ? 22 : 14], "--");
          const std::string offered = kvxsim::simField(a, "ContactID");
          const bool againstTheEmptySide = (side == std::string("0")) == up;
          if (againstTheEmptySide) { EXPECT_EQ(offered, cents(q.last)) << code << " side " << side; }
          EXPECT_LE(std::stod(offered), std::stod(cents(q.limitUp)));
          EXPECT_GE(std::stod(offered), std::stod(cents(q.limitDown)));
        }
        break;
      }
  EXPECT_TRUE(atLimit) << "no demo share reached a limit on these days";
  // A code the market does not quote keeps the fixed table's price; one neither knows has none.
  auto fixed = accounts.answer(kvxsim::simRequest(33, {{"StockCode", "600999"}}));
  EXPECT_EQ(kvxsim::simField(fixed, "Price"), "2.00");
  EXPECT_EQ(kvxsim::simField(accounts.answer(kvxsim::simRequest(33, {{"StockCode", "600998"}})), "ErrorNo"), "-1");
  // Shares only: an index the market quotes is no order code.
  EXPECT_TRUE(accounts.securities("1A0001").empty());
  EXPECT_EQ(accounts.securities("000001").at(0).market, "SZ");
}

}  // namespace

namespace {

// The number of a maximum answer's first shareholder row; "" without one.
std::string simMaximumOf(const kvxsim::Answer& a) {
  auto rows = ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n");
  auto cells = rows.empty() ? std::vector<std::string>{} : ns::componentsSeparatedByString(rows[0], "|");
  return cells.size() > 2 ? cells[2] : std::string();
}

// "股票余额/可卖数量" of a code's row in a positions list.
std::string simPositionOf(const kvxsim::Answer& a, const std::string& code) {
  for (const auto& row : ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n")) {
    auto cells = ns::componentsSeparatedByString(row, "|");
    if (cells.size() > 3 && cells[0] == code) return cells[2] + "/" + cells[3];
  }
  return "";
}

// One settlement rule for the ordinary and the transfer-system ledgers: shares bought today
// are held but not sold (the maximum, the positions list and the order itself agree) until
// the next trading day; connect shares are not held back.
TEST(SimTradeAccounts, WhatIsBoughtTodaySellsFromTheNextTradingDay) {
  const auto wednesday = gcd::parseClockMoment("2026-12-23T10:00");
  ASSERT_TRUE(wednesday);
  gcd::TestClockScope clock(*wednesday);
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts(sim, false);
  kvxsim::TradeQueries queries(sim, accounts);
  kvxsim::TradeSpecial special(sim, accounts);
  const std::string token = kvxsim::simLogInDemo(accounts);
  auto c = *accounts.customer(kvxsim::kSimPtAccount);
  const std::string sh = c.shareholders["SH"], sb = c.shareholders["SB"];
  auto ask = [&](int action, ns::Dictionary f) {
    f.set("Token", token);
    return action == 178 ? special.answer(kvxsim::simRequest(action, std::move(f)))
                         : accounts.answer(kvxsim::simRequest(action, std::move(f)));
  };
  auto order = [&](int action, const char* code, const char* type, const std::string& holder, const char* side,
                   const char* price, const char* volume) {
    return ask(action, {{"StockCode", code},
                        {"WTAccountType", type},
                        {"WTAccount", holder},
                        {"Direction", side},
                        {"PriceType", action == 178 ? "a" : "0"},
                        {"Price", price},
                        {"Volume", volume}});
  };
  struct Case {
    int action;
    const char *code, *type, *buyPrice, *sellPrice;
    std::string holder;
    const char* before;   // the positions list's "股票余额/可卖数量" after the buy
    const char* tooMany;  // one lot more than had settled
  } cases[] = {
      // 600001 stands at 10.20 (ask 10.21, bid 10.20): a limit across the book fills at once.
      {110, "600001", "SHACCOUNT", "10.25", "10.20", sh, "1200/1000", "1100"},
      {178, "430001", "SBACCOUNT", "5.20", "5.20", sb, "2200/2000", "2100"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    ASSERT_EQ(kvxsim::simField(order(k.action, k.code, k.type, k.holder, "B", k.buyPrice, "200"), "ErrorNo"), "");
    auto positions = queries.answer(kvxsim::simRequest(117, {{"Token", token}}));
    EXPECT_EQ(simPositionOf(positions, k.code), k.before);
    const std::string settled = ns::componentsSeparatedByString(k.before, "/")[1];
    EXPECT_EQ(simMaximumOf(ask(151, {{"StockCode", k.code}, {"WTAccountType", k.type}})), settled);
    auto refused = order(k.action, k.code, k.type, k.holder, "S", k.sellPrice, k.tooMany);
    EXPECT_EQ(kvxsim::simField(refused, "ErrorNo"), "-1");
    EXPECT_EQ(kvxsim::simField(refused, "ErrorMessage"), "可卖数量不足");
  }
  // An open sell holds its shares back on top of today's buy.
  ASSERT_EQ(kvxsim::simField(order(110, "600001", "SHACCOUNT", sh, "S", "10.50", "300"), "ErrorNo"), "");
  EXPECT_EQ(simMaximumOf(ask(151, {{"StockCode", "600001"}, {"WTAccountType", "SHACCOUNT"}})), "700");
  EXPECT_EQ(simPositionOf(queries.answer(kvxsim::simRequest(117, {{"Token", token}})), "600001"), "1200/700");

  // Thursday: yesterday's buys have settled, and the open sell lapsed at its close.
  clock->setNow(*wednesday + 86400);
  auto positions = queries.answer(kvxsim::simRequest(117, {{"Token", token}}));
  EXPECT_EQ(simPositionOf(positions, "600001"), "1200/1200");
  EXPECT_EQ(simMaximumOf(ask(151, {{"StockCode", "600001"}, {"WTAccountType", "SHACCOUNT"}})), "1200");
  EXPECT_EQ(simPositionOf(positions, "430001"), "2200/2200");
  EXPECT_EQ(kvxsim::simField(order(110, "600001", "SHACCOUNT", sh, "S", "10.20", "900"), "ErrorNo"), "");
  EXPECT_EQ(kvxsim::simField(order(178, "430001", "SBACCOUNT", sb, "S", "5.20", "2200"), "ErrorNo"), "");
  positions = queries.answer(kvxsim::simRequest(117, {{"Token", token}}));
  EXPECT_EQ(simPositionOf(positions, "600001"), "300/300");
  EXPECT_EQ(simPositionOf(positions, "430001"), "");
}

// Connect shares and options are not held back by the settlement rule.
TEST(SimTradeAccounts, OnlyExchangeAndTransferSharesWaitForTheNextDay) {
  kvxsim::SimCustomer c;
  c.fills = {{"1", "600001", "B", "10.00", "100", "已成", "A1"}, {"2", "00700", "B", "300.00", "100", "已成", "H1"}};
  struct Case {
    kvxsim::SimHolding h;
    long long sellable;
  } cases[] = {{{"SH", "A1", "600001", 500, 10}, 400},
               {{"HK", "H1", "00700", 500, 300}, 500},
               {{"SH", "A2", "600001", 500, 10}, 500},
               {{"SH", "A1", "600001", 80, 10}, 0}};
  for (const auto& k : cases) EXPECT_EQ(kvxsim::simSellable(c, k.h), k.sellable) << k.h.market << k.h.shareholder;
}

}  // namespace

namespace {

// The 状态 of an order in today's orders; "" when they do not list it.
std::string simStatusOf(const kvxsim::Answer& orders, const std::string& id) {
  for (const auto& row : ns::componentsSeparatedByString(kvxsim::simField(orders, "Grid"), "\r\n")) {
    auto cells = ns::componentsSeparatedByString(row, "|");
    if (cells.size() > 6 && cells[0] == id) return cells[6];
  }
  return "";
}

// Outside the sessions (a weekend, a holiday, before the open, over lunch, after the close)
// a marketable order is taken and rests, its money or shares held back and withdrawable; at
// the market's next minute of trading it fills at that minute's prices, and every list tells
// the same: today's orders and fills, the positions and the funds.
TEST(SimTradeAccounts, OutsideTheSessionsAnOrderRestsUntilTheNextMinuteOfTrading) {
  struct Case {
    const char* placed;  // Beijing time
    const char* opens;   // the minute it meets the market
  } cases[] = {
      {"2026-12-26T10:00", "2026-12-28T09:31"},  // Saturday
      {"2026-12-27T10:00", "2026-12-28T09:31"},  // Sunday
      {"2026-12-31T15:30", "2027-01-04T09:31"},  // after the close before New Year's Day
      {"2027-01-01T10:00", "2027-01-04T09:31"},  // New Year's Day, a Friday
      {"2026-12-28T09:00", "2026-12-28T09:31"},  // before the open
      {"2026-12-28T12:00", "2026-12-28T13:01"},  // the lunch break
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.placed);
    const auto placed = gcd::parseClockMoment(k.placed), opens = gcd::parseClockMoment(k.opens);
    ASSERT_TRUE(placed && opens);
    gcd::TestClockScope clock(*placed);
    kvxsim::Market market;
    market.followWallClock();
    kvxsim::Server sim;
    kvxsim::TradeAccounts accounts(sim, false);
    accounts.priceFrom(&market);
    kvxsim::TradeQueries queries(sim, accounts);
    const std::string token = kvxsim::simLogInDemo(accounts);
    auto ask = [&](int action, ns::Dictionary f) {
      f.set("Token", token);
      return action == 110 ? accounts.answer(kvxsim::simRequest(action, std::move(f)))
                           : queries.answer(kvxsim::simRequest(action, std::move(f)));
    };
    // A limit at the coming session's limit crosses whatever its open is.
    auto limit = [&](const char* code, bool up) {
      const int64_t prev = accounts.securities(code).at(0).prevClose, p = (prev * (up ? 110 : 90) + 50) / 100;
      char b[32];
      std::snprintf(b, sizeof b, "%lld.%02lld", static_cast<long long>(p / 100), static_cast<long long>(p % 100));
      return std::string(b);
    };
    auto order = [&](const char* code, const char* type, const char* holder, const char* side,
                     const std::string& price) {
      auto a = ask(110, {{"StockCode", code},
                         {"WTAccountType", type},
                         {"WTAccount", holder},
                         {"Direction", side},
                         {"PriceType", "0"},
                         {"Price", price},
                         {"Volume", "100"}});
      EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), "") << kvxsim::simField(a, "ErrorMessage");
      return kvxsim::simField(a, "EntrustNo");
    };
    const double before = accounts.customer(kvxsim::kSimPtAccount)->available;
    const std::string up = limit("600001", true);
    const std::string buy = order("600001", "SHACCOUNT", "A880001001", "B", up);
    const std::string sell = order("000002", "SZACCOUNT", "0880001002", "S", limit("000002", false));
    const std::string withdrawn = order("600001", "SHACCOUNT", "A880001001", "B", up);
    auto afterPlacing = [&] {
      auto orders = ask(113, {});
      EXPECT_EQ(simStatusOf(orders, buy), "已报");
      EXPECT_EQ(simStatusOf(orders, sell), "已报");
      EXPECT_EQ(simPositionOf(ask(117, {}), "600001"), "1000/1000");
      EXPECT_EQ(simPositionOf(ask(117, {}), "000002"), "500/400");  // the open sell holds its shares
      EXPECT_EQ(ns::componentsSeparatedByString(kvxsim::simField(ask(114, {}), "Grid"), "\r\n").size(), 2u)
          << "no fill: " << kvxsim::simField(ask(114, {}), "Grid");  // the header and the empty end
      EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before - std::stod(up) * 100, 0.005);
    };
    EXPECT_EQ(kvxsim::simField(ask(120, {{"CommBatchEntrustInfo", ",A880001001," + withdrawn + ";"}}), "ErrorNo"), "");
    afterPlacing();
    clock->setNow(*opens - 60);  // a minute before: still resting
    afterPlacing();

    clock->setNow(*opens);
    auto orders = ask(113, {});
    EXPECT_EQ(simStatusOf(orders, buy), "已成");
    EXPECT_EQ(simStatusOf(orders, sell), "已成");
    EXPECT_EQ(simStatusOf(orders, withdrawn), "已撤");
    EXPECT_EQ(simPositionOf(ask(117, {}), "600001"), "1100/1000");  // today's buy sells tomorrow
    EXPECT_EQ(simPositionOf(ask(117, {}), "000002"), "400/400");
    // At the open's prices: the buy at its ask, the sell at its bid, the buy's rest given back.
    kvxsim::MarketTime at = market.now();
    auto hundredths = [&](const char* code) { return (market.quoteAt(*market.find(code), at).last + 5) / 10; };
    const int64_t ask600001 = hundredths("600001") + 1, bid000002 = hundredths("000002");
    EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available,
                before - static_cast<double>(ask600001) + static_cast<double>(bid000002), 0.005);
    const std::string fills = kvxsim::simField(ask(114, {}), "Grid");
    char row[64];
    std::snprintf(row, sizeof row, "%s|600001|", buy.c_str());
    EXPECT_NE(fills.find(row), std::string::npos) << fills;
    std::snprintf(row, sizeof row, "|买入|%lld.%02lld|100|", static_cast<long long>(ask600001 / 100),
                  static_cast<long long>(ask600001 % 100));
    EXPECT_NE(fills.find(row), std::string::npos) << fills;
  }
}

}  // namespace
