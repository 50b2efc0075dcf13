// The demo connect and quoted repo trading: information with the price bands and the rate,
// orders checked against the lot and the funds, holdings; the cooling-off mark in the price
// record's bytes; the quoted repo order.
#include "SimTradeHK.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <tuple>

#include "SimPricePanel.h"
#include "SimQuoteEncode.h"
#include "SimTradeQueries.h"
#include "SimTradeRepo.h"
#include "dispatch/Clock.h"
#include "foundation/Text.h"

namespace {

struct SimTradeHKTest : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::TradeAccounts accounts{sim, false};
  kvxsim::TradeHK hk{sim, accounts, market};
  kvxsim::TradeRepo repo{sim, accounts};
  kvxsim::TradeQueries queries{sim, accounts};
  std::string token;
  void SetUp() override {
    market.setTime({20170322, 9, 20});
    kvxsim::TradeHK::seedHoldings(accounts);
    kvxsim::Request login;
    login.action = 100;
    login.fields = {{"account", kvxsim::kSimPtAccount}, {"password", kvxsim::kSimTradePassword},
                    {"accounttype", "ZJACCOUNT"}};
    token = kvxsim::simField(accounts.answer(login), "Token");
    ASSERT_FALSE(token.empty());
  }
  kvxsim::Answer ask(int action, ns::Dictionary f) {
    kvxsim::Request r;
    r.action = action;
    f.set("Token", token);
    r.fields = std::move(f);
    if (action >= 380 && action <= 382) return repo.answer(r);
    return action >= 5100 ? hk.answer(r) : queries.answer(r);
  }
};

TEST_F(SimTradeHKTest, InformationOrdersAndHoldings) {
  auto info = ask(5100, {{"StockCode", "00801"}, {"Price", "200"}});
  EXPECT_EQ(kvxsim::simField(info, "BuyRate"), kvxsim::TradeHK::kBuyRate);
  EXPECT_EQ(kvxsim::simField(info, "BuyUnit"), "100");
  EXPECT_EQ(kvxsim::simField(info, "currentTime"), "09:20:00");
  EXPECT_EQ(kvxsim::simField(info, "MaxQty"), "800");  // 150000 / (200 × 0.88), whole lots
  EXPECT_NE(kvxsim::simField(info, "Grid").find("0.25|0.5|0.005|2\r\n"), std::string::npos);
  EXPECT_EQ(kvxsim::simField(ask(5101, {{"StockCode", "00801"}, {"ENTRUSTTYPE", "1"}}), "MaxQty"), "50");
  EXPECT_EQ(kvxsim::simField(ask(5101, {{"StockCode", "00803"}}), "ErrorNo"), "-2");  // not in the connect

  ns::Dictionary order{{"StockCode", "00801"}, {"WTAccountType", "HKSZACCOUNT"}, {"WTACCOUNT", "S880001003"},
                       {"price", "235.6"},     {"Volume", "150"},                {"Direction", "B"}};
  EXPECT_EQ(kvxsim::simField(ask(5102, order), "ErrorNo"), "-6");  // not a whole lot
  order.set("ENTRUSTTYPE", "1");
  EXPECT_EQ(kvxsim::simField(ask(5102, order), "ErrorNo"), "");
  order.set("WTACCOUNT", "H880001003");
  EXPECT_EQ(kvxsim::simField(ask(5102, order), "ErrorNo"), "-3");  // another channel's account
  auto holdings = ask(5106, {});
  EXPECT_NE(kvxsim::simField(holdings, "Grid").find("00802|维港地产|500|"), std::string::npos);
  // The account's whole holdings (持仓) name the connect shares by the demo market's names.
  accounts.priceFrom(&market);
  const std::string all = kvxsim::simField(ask(117, {}), "Grid");
  EXPECT_NE(all.find("00801|港华科技|"), std::string::npos) << all;
  EXPECT_NE(all.find("00802|维港地产|"), std::string::npos) << all;
  // ... and price them by the demo market, so their profit is the market's, not nought.
  for (auto [code, quantity, cost] : {std::tuple{"00801", 1150, 230.0}, {"00802", 500, 27.5}}) {
    const auto* i = market.find(code);
    ASSERT_TRUE(i);
    auto q = market.quote(*i);
    const double last = static_cast<double>(q.trading && q.last > 0 ? q.last : i->prevClose) / i->divisor;
    char row[160];
    std::snprintf(row, sizeof row, "%s|%.2f|%.2f|", code, last, (last - cost) * quantity);
    const std::string cells = all.substr(all.find(code));
    std::string parts[7];
    size_t at = 0;
    for (auto& p : parts) {
      size_t bar = cells.find('|', at);
      p = cells.substr(at, bar - at);
      at = bar + 1;
    }
    EXPECT_EQ(parts[0] + "|" + parts[5] + "|" + parts[6] + "|", row) << all;
    EXPECT_NE(parts[6], "0.00") << code;
  }
}

TEST_F(SimTradeHKTest, ConnectOrdersListUnderTheirAccountAndAWithdrawReturnsWhatTheyHeld) {
  const double before = accounts.customer(kvxsim::kSimPtAccount)->available;
  struct Case {
    const char* type;
    const char* account;
  } cases[] = {{"HKACCOUNT", "H880001003"}, {"HKSZACCOUNT", "S880001003"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto placed = ask(5102, {{"StockCode", "00801"}, {"WTAccountType", c.type}, {"WTACCOUNT", c.account},
                             {"price", "230"}, {"Volume", "100"}, {"Direction", "B"}});
    std::string id = kvxsim::simField(placed, "answerno");
    ASSERT_FALSE(id.empty());
    EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before - 230 * 100 * 0.88, 0.005);
    // The open orders list it under its connect account type.
    std::string grid = kvxsim::simField(ask(152, {}), "Grid");
    EXPECT_NE(grid.find(id + "|00801||买入|230|100|已报|1|" + c.account + "|"), std::string::npos) << grid;
    EXPECT_NE(grid.find(std::string("|B|") + c.type + "\r\n"), std::string::npos) << grid;
    auto withdrawn = ask(120, {{"CommBatchEntrustInfo", std::string(",") + c.account + "," + id + ";"}});
    EXPECT_EQ(kvxsim::simField(withdrawn, "ErrorNo"), "");
    EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before, 0.005);
  }
}

// The usable shares of a code as the holdings list (5106) and the sell maximum (5101) tell it.
long long hkUsable(const kvxsim::Answer& holdings, const std::string& code) {
  const std::string grid = kvxsim::simField(holdings, "Grid");
  size_t at = grid.find("\r\n" + code + "|");
  if (at == std::string::npos) return -1;
  std::string row = grid.substr(at + 2, grid.find("\r\n", at + 2) - at - 2);
  std::vector<std::string> cells;
  for (size_t from = 0;;) {
    size_t bar = row.find('|', from);
    cells.push_back(row.substr(from, bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return cells.size() > 3 ? std::atoll(cells[3].c_str()) : -1;
}

TEST_F(SimTradeHKTest, BooksLieOnTheTickTableAndMarketableOrdersTrade) {
  market.setTime({20170322, 10, 30});
  // Every connect security's book steps by the tick of its price band, the one the form steps by.
  for (const auto& i : market.instruments()) {
    if (i.cls != kvxsim::Class::HongKong) continue;
    SCOPED_TRACE(i.code);
    const auto q = market.quote(i);
    ASSERT_TRUE(q.trading);
    int levels = 0;
    for (const auto& side : {q.bid, q.ask})
      for (int k = 0; k < 10; ++k) {
        if (side[k].price <= 0) continue;  // beyond the day's limit
        ++levels;
        EXPECT_EQ(side[k].price % kvxsim::hkTickAt(side[k].price, i.divisor), 0) << side[k].price;
      }
    EXPECT_GE(levels, 10);
    if (q.bid[0].price > 0 && q.ask[0].price > 0) {
      EXPECT_EQ(q.ask[0].price - q.bid[0].price, kvxsim::hkTickAt(q.bid[0].price, i.divisor));
    }
  }
  const auto q = market.quote(*market.find("00801"));
  auto price = [&](int32_t scaled) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", scaled / 1000.0);
    return std::string(b);
  };
  ns::Dictionary sell{{"StockCode", "00801"},
                      {"WTAccountType", "HKACCOUNT"},
                      {"WTACCOUNT", "H880001003"},
                      {"Volume", "100"},
                      {"Direction", "S"}};
  // An open sell (above the best bid) holds its shares back: usable falls, held stays.
  sell.set("price", price(q.ask[2].price));
  ASSERT_EQ(kvxsim::simField(ask(5102, sell), "ErrorNo"), "");
  EXPECT_EQ(hkUsable(ask(5106, {}), "00801"), 1050);
  EXPECT_NE(kvxsim::simField(ask(5106, {}), "Grid").find("00801|港华科技|1150|1050|"), std::string::npos);
  EXPECT_EQ(kvxsim::simField(ask(5101, {{"StockCode", "00801"}}), "MaxQty"), "1050");
  // Selling more than is usable is refused.
  sell.set("Volume", "1100");
  EXPECT_EQ(kvxsim::simField(ask(5102, sell), "ErrorNo"), "-8");
  // A sell at the best bid trades there: shares go, the money comes in at the sell rate.
  const double before = accounts.customer(kvxsim::kSimPtAccount)->available;
  sell.set("Volume", "100");
  sell.set("price", price(q.bid[0].price));
  ASSERT_EQ(kvxsim::simField(ask(5102, sell), "ErrorNo"), "");
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before + q.bid[0].price / 1000.0 * 100 * 0.86,
              0.005);
  EXPECT_NE(kvxsim::simField(ask(5106, {}), "Grid").find("00801|港华科技|1050|950|"), std::string::npos);
  // A buy above the best ask trades at the ask; its cost averages into the holding's.
  ns::Dictionary buy = sell;
  buy.set("Direction", "B");
  buy.set("price", price(q.ask[3].price));
  const double cash = accounts.customer(kvxsim::kSimPtAccount)->available;
  auto placed = ask(5102, buy);
  ASSERT_EQ(kvxsim::simField(placed, "ErrorNo"), "");
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, cash - q.ask[0].price / 1000.0 * 100 * 0.88, 0.005);
  auto c = accounts.customer(kvxsim::kSimPtAccount);
  auto h = std::find_if(c->holdings.begin(), c->holdings.end(), [](const auto& x) { return x.code == "00801"; });
  ASSERT_NE(h, c->holdings.end());
  EXPECT_EQ(h->quantity, 1150);
  EXPECT_NEAR(h->cost, (230.0 * 1050 + q.ask[0].price / 1000.0 * 100) / 1150, 1e-6);
  // What traded is in the day's orders as done, the open one still open.
  const std::string orders = kvxsim::simField(ask(113, {}), "Grid");
  EXPECT_NE(orders.find(kvxsim::simField(placed, "answerno") + "|00801|"), std::string::npos) << orders;
  EXPECT_EQ(hkUsable(ask(5106, {}), "00801"), 1050);
}

// On a Saturday a connect buy across the book rests with its money held back, and fills at
// Monday's first minute of trading at that minute's ask.
TEST_F(SimTradeHKTest, AWeekendOrderRestsUntilTheMondayOpen) {
  const auto saturday = gcd::parseClockMoment("2026-12-26T10:00"), monday = gcd::parseClockMoment("2026-12-28T09:31");
  ASSERT_TRUE(saturday && monday);
  gcd::TestClockScope clock(*saturday);
  market.followWallClock();
  const kvxsim::Instrument* i = market.find("00801");
  ASSERT_TRUE(i);
  const kvxsim::Quote open = market.quoteAt(*i, {20261228, 9, 31});
  ASSERT_TRUE(open.trading);
  char price[32];
  std::snprintf(price, sizeof price, "%.3f", open.ask[2].price / 1000.0);
  const double before = accounts.customer(kvxsim::kSimPtAccount)->available;
  auto placed = ask(5102, {{"StockCode", "00801"},
                           {"WTAccountType", "HKACCOUNT"},
                           {"WTACCOUNT", "H880001003"},
                           {"price", price},
                           {"Volume", "100"},
                           {"Direction", "B"}});
  const std::string id = kvxsim::simField(placed, "answerno");
  ASSERT_FALSE(id.empty());
  // Today's orders: 合同号, code, name, side, price, quantity, 状态.
  auto status = [&] {
    const std::string grid = kvxsim::simField(ask(113, {}), "Grid");
    const size_t at = grid.find(id + "|00801|");
    if (at == std::string::npos) return std::string();
    auto cells = ns::componentsSeparatedByString(grid.substr(at, grid.find("\r\n", at) - at), "|");
    return cells.size() > 6 && cells[4] == price && cells[5] == "100" ? cells[6] : std::string();
  };
  EXPECT_EQ(status(), "已报");
  EXPECT_NE(kvxsim::simField(ask(5106, {}), "Grid").find("00801|港华科技|1150|"), std::string::npos);
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before - std::stod(price) * 100 * 0.88, 0.005);

  clock->setNow(*monday);
  EXPECT_EQ(status(), "已成");
  EXPECT_NE(kvxsim::simField(ask(5106, {}), "Grid").find("00801|港华科技|1250|"), std::string::npos);
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before - open.ask[0].price / 1000.0 * 100 * 0.88,
              0.005);
}

// A reverse repo lends face value: 100 yuan a unit whatever the yield, in whole buy units;
// an open loan holds that back and its withdrawal returns it.
TEST_F(SimTradeHKTest, AReverseRepoLendsFaceValueByTheUnit) {
  auto c = accounts.customer(kvxsim::kSimPtAccount);
  const double before = c->available;
  const std::string sh = c->shareholders.at("SH");
  auto with = [&](ns::Dictionary f) {
    f.set("Token", token);
    return f;
  };
  auto most = accounts.answer(kvxsim::simRequest(
      150, with({{"StockCode", "204001"}, {"WTAccountType", "SHACCOUNT"}, {"PRICE", "2.50"}, {"PriceType", "0"}})));
  const long long units = static_cast<long long>(before / 100) / 1000 * 1000;  // the code lends by 1000 units
  EXPECT_NE(kvxsim::simField(most, "Grid").find("|SHACCOUNT|" + std::to_string(units) + "\r\n"), std::string::npos)
      << kvxsim::simField(most, "Grid");
  // A rate above the best bid stays open, its face value held back.
  auto lent = accounts.answer(kvxsim::simRequest(110, with({{"StockCode", "204001"},
                                                            {"WTAccountType", "SHACCOUNT"},
                                                            {"WTAccount", sh},
                                                            {"Direction", "B"},
                                                            {"PriceType", "0"},
                                                            {"Price", "2.60"},
                                                            {"Volume", "1000"}})));
  const std::string id = kvxsim::simField(lent, "EntrustNo");
  ASSERT_FALSE(id.empty()) << kvxsim::simField(lent, "ErrorMessage");
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before - 100000, 0.005);
  auto back = ask(120, {{"CommBatchEntrustInfo", "," + sh + "," + id + ";"}});
  EXPECT_EQ(kvxsim::simField(back, "ErrorNo"), "");
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before, 0.005);
}

TEST_F(SimTradeHKTest, CoolingOffMarkAndTimesInTheRecord) {
  market.setHKAuction("00802", 1);
  auto record = kvxsim::priceRecord(market.quote(*market.find("00802")));
  EXPECT_EQ(record[489], 'Y');
  EXPECT_EQ(record[490], 0);
  EXPECT_EQ(std::string(record.begin() + 440, record.begin() + 448), "09:45:00");
  market.setHKAuction("00802", 2);
  record = kvxsim::priceRecord(market.quote(*market.find("00802")));
  EXPECT_EQ(record[490], 'Y');
}

TEST_F(SimTradeHKTest, QuotedRepoOrder) {
  EXPECT_NE(kvxsim::simField(ask(380, {{"StockCode", "205001"}}), "Grid").find("205001|报价回购7天|7|"), std::string::npos);
  EXPECT_EQ(kvxsim::simField(ask(382, {{"StockCode", "205001"}, {"Volume", "0.009"}}), "ErrorNo"), "-2");
  EXPECT_EQ(kvxsim::simField(ask(382, {{"StockCode", "205001"}, {"Volume", "100"}, {"Direction", "1"}, {"endDate", ""}}),
                    "ErrorNo"),
            "-4");
  EXPECT_EQ(kvxsim::simField(ask(382, {{"StockCode", "205001"}, {"Volume", "100"}, {"Direction", "0"}}), "ErrorNo"), "");
}

// What the lists show for each account type: words, the code for one without a name.
TEST(SimAccountNames, EveryDemoMarketHasItsWords) {
  const std::pair<const char*, const char*> cases[] = {{"SH", "沪A"}, {"SZ", "深A"},  {"HK", "沪HK"}, {"HKSZ", "深HK"},
                                                       {"NEEQ", "股转"}, {"SB", "股转"}, {"XX", "XX"}};
  for (auto [market, words] : cases) EXPECT_EQ(kvxsim::simAccountName(market), words) << market;
}

// The quoted repo orders (387): the morning's seeded one and each new order, open and
// withdrawable; a withdraw (385, "Direction" 1) gives the amount back once; the other
// direction (a booked early repurchase) changes nothing.
TEST_F(SimTradeHKTest, QuotedRepoOrdersListAndAnOpenOneIsWithdrawn) {
  kvxsim::TradeRepo::seedOrders(accounts);
  const double before = accounts.customer(kvxsim::kSimPtAccount)->available;
  auto placed = ask(382, {{"StockCode", "205030"}, {"Volume", "6000"}, {"Direction", "0"}});
  const std::string message = kvxsim::simField(placed, "ErrorMessage");
  ASSERT_EQ(message.rfind("委托成功,合同号:", 0), 0u) << message;
  const std::string id = message.substr(message.find(':') + 1);
  EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, before - 6000, 0.005);
  // Stock orders are not where a repo order is withdrawn.
  EXPECT_EQ(kvxsim::simField(ask(152, {}), "Grid").find("205030"), std::string::npos);

  const std::string today = kvxsim::simTradingDayBack(0);
  auto list = ask(387, {{"StartPos", "0"}, {"MaxCount", "10"}});
  EXPECT_EQ(kvxsim::simField(list, "Grid"),
            "委托日期|合同号|产品代码|产品名称|委托金额|年收益率|期限|状态|可撤\r\n" + today +
                "|7901|205001|报价回购7天|10000|2.800|7天|已报|是\r\n" + today + "|" + id +
                "|205030|报价回购30天|6000|3.200|30天|已报|是\r\n");
  EXPECT_EQ(kvxsim::simField(list, "ContactIndex"), "1");
  EXPECT_EQ(kvxsim::simField(list, "DateIndex"), "0");
  EXPECT_EQ(kvxsim::simField(list, "DrawIndex"), "8");

  struct Case {
    const char* contact;
    const char* direction;
    const char* error;
    double back;
  } cases[] = {{"7901", "0", "", 0}, {"7901", "1", "", 10000}, {"7901", "1", "-1", 0}, {"1", "1", "-1", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.contact) + "/" + c.direction);
    const double was = accounts.customer(kvxsim::kSimPtAccount)->available;
    auto a = ask(385, {{"ContactID", c.contact}, {"BeginDate", today}, {"Direction", c.direction}});
    EXPECT_EQ(kvxsim::simField(a, "ErrorNo"), c.error);
    EXPECT_NEAR(accounts.customer(kvxsim::kSimPtAccount)->available, was + c.back, 0.005);
  }
  const std::string after = kvxsim::simField(ask(387, {{"StartPos", "0"}, {"MaxCount", "10"}}), "Grid");
  EXPECT_NE(after.find("|7901|205001|报价回购7天|10000|2.800|7天|已撤|否\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("|" + id + "|205030|报价回购30天|6000|3.200|30天|已报|是\r\n"), std::string::npos) << after;
}

}  // namespace
