// The demo trade ledger kept in a file: what one day's orders, fills and transfers left is
// there for the next start, rolled to the day of the clock; a file that does not read is set
// aside and the demo starts from its seeds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <memory>
#include <string>

#include "SimTestRequest.h"
#include "SimTradeAccounts.h"
#include "SimTradeBank.h"
#include "SimTradeQueries.h"
#include "dispatch/Clock.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"

namespace {

// One start of the trade servers on a ledger file, as kvxsim starts them.
struct LedgerStart {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts{sim, false};
  kvxsim::TradeQueries queries{sim, accounts};
  kvxsim::TradeBank bank{sim, accounts};
  bool read = false;
  explicit LedgerStart(const std::string& file) {
    kvxsim::TradeQueries::seedOpenOrders(accounts);
    read = accounts.keepIn(file);
  }
  kvxsim::Answer ask(const std::string& token, int action, ns::Dictionary f = {}) {
    f.set("Token", token);
    auto r = kvxsim::simRequest(action, std::move(f));
    switch (action) {
      case 113:
      case 114:
      case 115:
      case 117:
      case 127:
      case 5018: return queries.answer(r);
      case 126: return bank.answer(r);
      default: return accounts.answer(r);
    }
  }
  std::string order(const std::string& token, const char* code, const char* price, const char* volume,
                    const char* side = "B") {
    const auto c = *accounts.customer(kvxsim::kSimPtAccount);
    return kvxsim::simField(ask(token, 110,
                                {{"StockCode", code},
                                 {"WTAccountType", "SHACCOUNT"},
                                 {"WTAccount", c.shareholders.at("SH")},
                                 {"Direction", side},
                                 {"PriceType", "0"},
                                 {"Price", price},
                                 {"Volume", volume}}),
                            "EntrustNo");
  }
  std::string optionToken() {
    auto a = accounts.answer(kvxsim::simRequest(105, {{"account", kvxsim::kSimOptionAccount},
                                                      {"password", kvxsim::kSimTradePassword},
                                                      {"accounttype", "GGQQZJACCOUNT"}}));
    return kvxsim::simField(a, "Token");
  }
  kvxsim::Answer option(const std::string& token, int action, ns::Dictionary f) {
    f.set("tokentype", "8");
    return ask(token, action, std::move(f));
  }
};

std::string ledgerFile(const char* name) {
  return (std::filesystem::path(::testing::TempDir()) /
          (std::string(name) + "-" + std::to_string(::getpid()) + ".plist"))
      .string();
}

void removeLedgerFiles(const std::string& file) {
  const std::string name = std::filesystem::path(file).filename().string();
  for (const auto& e : std::filesystem::directory_iterator(::testing::TempDir()))
    if (e.path().filename().string().rfind(name, 0) == 0) std::filesystem::remove(e.path());
}

bool listHas(const kvxsim::Answer& a, const std::string& text) {
  return kvxsim::simField(a, "Grid").find(text) != std::string::npos;
}

// A position's "股票余额/可卖数量".
std::string heldAndSellable(const kvxsim::Answer& positions, const std::string& code) {
  for (const auto& row : ns::componentsSeparatedByString(kvxsim::simField(positions, "Grid"), "\r\n")) {
    auto cells = ns::componentsSeparatedByString(row, "|");
    if (cells.size() > 3 && cells[0] == code) return cells[2] + "/" + cells[3];
  }
  return "";
}

// Monday's buys, an open order and a transfer in; the same day again after a restart; Tuesday
// after another: Monday's open day orders lapsed and gave their money back, today's lists
// start empty, the history has Monday's fill, what Monday bought sells, numbers go on.
TEST(SimLedger, WhatMondayLeftIsThereOnTuesdayRolledToItsDay) {
  const auto monday = gcd::parseClockMoment("2026-12-28T10:30");
  ASSERT_TRUE(monday);
  gcd::TestClockScope clock(*monday);
  const std::string file = ledgerFile("kvxsim-ledger");
  removeLedgerFiles(file);
  std::string filled, open;
  double available = 0, balance = 0;
  {
    LedgerStart s(file);
    ASSERT_TRUE(s.read);  // missing: the seeds
    const std::string token = kvxsim::simLogInDemo(s.accounts);
    // 600001 asks 10.21: a limit above fills at once; 9.50 under 600000's 9.91 stays open.
    filled = s.order(token, "600001", "10.25", "200");
    open = s.order(token, "600000", "9.50", "100");
    ASSERT_FALSE(filled.empty());
    ASSERT_FALSE(open.empty());
    ASSERT_EQ(kvxsim::simField(s.ask(token, 126,
                                     {{"BANKDIRECTION", "0"},
                                      {"BANKINDENT", "1002"},
                                      {"MONEYTYPE", "0"},
                                      {"PASSWORD", kvxsim::kSimTradePassword},
                                      {"BANKVOLUME", "1000"}}),
                               "ErrorNo"),
              "");
    const std::string optionToken = s.optionToken();
    ASSERT_NE(kvxsim::simField(s.option(optionToken, 5404,
                                        {{"optionCode", "10001310"},
                                         {"Price", "0.1000"},
                                         {"volume", "2"},
                                         {"Direction", "B"},
                                         {"entrustprop", "130"},
                                         {"octype", "O"},
                                         {"coveredflag", "0"}}),
                               "ErrorMessage")
                  .find("委托成功"),
              std::string::npos);
    const auto c = *s.accounts.customer(kvxsim::kSimPtAccount);
    available = c.available;
    balance = c.balance;
  }
  {
    // The same day: the open order still withdrawable, today's buy not yet sellable.
    LedgerStart s(file);
    ASSERT_TRUE(s.read);
    const auto c = *s.accounts.customer(kvxsim::kSimPtAccount);
    EXPECT_DOUBLE_EQ(c.available, available);
    EXPECT_DOUBLE_EQ(c.balance, balance);
    EXPECT_EQ(s.bank.bankBalance(kvxsim::kSimPtAccount, "1002"), 3000000 - 100000);
    const std::string token = kvxsim::simLogInDemo(s.accounts);
    EXPECT_TRUE(listHas(s.ask(token, 113), open + "|600000|"));
    EXPECT_TRUE(listHas(s.ask(token, 114), filled + "|600001|"));
    EXPECT_EQ(heldAndSellable(s.ask(token, 117), "600001"), "1200/1000");
  }
  clock->setNow(*monday + 86400);
  {
    LedgerStart s(file);
    ASSERT_TRUE(s.read);
    const auto c = *s.accounts.customer(kvxsim::kSimPtAccount);
    // The open buy (950) and the seeded one (980) gave back what they held.
    EXPECT_DOUBLE_EQ(c.available, available + 950 + 980);
    EXPECT_DOUBLE_EQ(c.balance, balance);
    const std::string token = kvxsim::simLogInDemo(s.accounts);
    const auto orders = s.ask(token, 113), fills = s.ask(token, 114);
    EXPECT_EQ(kvxsim::simField(orders, "MaxCount"), "0") << kvxsim::simField(orders, "Grid");
    EXPECT_EQ(kvxsim::simField(fills, "MaxCount"), "0") << kvxsim::simField(fills, "Grid");
    EXPECT_TRUE(listHas(s.ask(token, 115, {{"BeginDate", "20261228"}, {"EndDate", "20261229"}}),
                        "20261228|" + filled + "|600001|"));
    EXPECT_TRUE(listHas(s.ask(token, 5018, {{"BeginDate", "20261228"}}), "|" + open + "|600000|"));
    EXPECT_TRUE(listHas(s.ask(token, 5018, {{"BeginDate", "20261228"}}), "|已撤|"));
    EXPECT_EQ(heldAndSellable(s.ask(token, 117), "600001"), "1200/1200");
    // Order numbers go on from Monday's (the options buy took the one after the open order).
    EXPECT_EQ(s.order(token, "600001", "10.25", "100"), std::to_string(std::stoll(open) + 2));
    // The options buy is held; today's options fills start empty.
    const std::string optionToken = s.optionToken();
    EXPECT_NE(kvxsim::simField(s.option(optionToken, 5411, {{"optionside", "0"}}), "Grid").find("10001310"),
              std::string::npos);
    const auto optionFills = s.option(optionToken, 5413, {});
    EXPECT_EQ(kvxsim::simField(optionFills, "MaxCount"), "0") << kvxsim::simField(optionFills, "Grid");
    // Monday's transfer keeps the day and time it was made; a range after it leaves it out.
    EXPECT_TRUE(listHas(s.ask(token, 127), "20261228|10:30:00|青川银行|银行转证券|1000.00|成功|"));
    EXPECT_EQ(kvxsim::simField(s.ask(token, 127, {{"BeginDate", "20261229"}}), "MaxCount"), "0");
  }
  {
    // A ledger kept before transfers had dates still reads: the transfer is there, undated.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string undated =
        std::regex_replace(text, std::regex(R"(<key>(Date|Time)</key>\s*<string>[0-9:]*</string>)"), "");
    ASSERT_NE(undated, text);
    std::ofstream(file, std::ios::trunc) << undated;
    LedgerStart s(file);
    ASSERT_TRUE(s.read);
    const std::string token = kvxsim::simLogInDemo(s.accounts);
    EXPECT_TRUE(listHas(s.ask(token, 127, {{"BeginDate", "20261229"}}), "--|--|青川银行|银行转证券|1000.00|"));
  }
  removeLedgerFiles(file);
}

// An order placed on a Saturday waits in the file over a restart, and the start on Monday's
// open fills it there.
TEST(SimLedger, ASaturdayOrderWaitsOverARestartAndFillsAtMondaysOpen) {
  const auto saturday = gcd::parseClockMoment("2026-12-26T10:00"), monday = gcd::parseClockMoment("2026-12-28T09:31");
  ASSERT_TRUE(saturday && monday);
  gcd::TestClockScope clock(*saturday);
  const std::string file = ledgerFile("kvxsim-ledger-wait");
  removeLedgerFiles(file);
  auto statusOf = [](const kvxsim::Answer& orders, const std::string& id) {
    for (const auto& row : ns::componentsSeparatedByString(kvxsim::simField(orders, "Grid"), "\r\n")) {
      auto cells = ns::componentsSeparatedByString(row, "|");
      if (cells.size() > 6 && cells[0] == id) return cells[6];
    }
    return std::string();
  };
  std::string id;
  {
    LedgerStart s(file);
    id = s.order(kvxsim::simLogInDemo(s.accounts), "600001", "11.00", "100");  // above the ask of 10.21
    ASSERT_FALSE(id.empty());
  }
  {
    LedgerStart s(file);
    ASSERT_TRUE(s.read);
    EXPECT_EQ(statusOf(s.ask(kvxsim::simLogInDemo(s.accounts), 113), id), "已报");
  }
  clock->setNow(*monday);
  LedgerStart s(file);
  ASSERT_TRUE(s.read);
  const std::string token = kvxsim::simLogInDemo(s.accounts);
  EXPECT_EQ(statusOf(s.ask(token, 113), id), "已成");
  EXPECT_TRUE(listHas(s.ask(token, 114), id + "|600001|"));
  EXPECT_EQ(heldAndSellable(s.ask(token, 117), "600001"), "1100/1000");
  removeLedgerFiles(file);
}

// The credit account holds nothing back that no order holds: a new ledger's from the start,
// and a ledger kept from when it started with 200,000 held back gives that up once (its
// balance drops to what it could use), its orders' holds and its later reads untouched.
TEST(SimLedger, TheCreditAccountHoldsBackOnlyWhatItsOrdersHold) {
  const auto monday = gcd::parseClockMoment("2026-12-28T10:30");
  ASSERT_TRUE(monday);
  gcd::TestClockScope clock(*monday);
  const std::string file = ledgerFile("kvxsim-ledger-credit");
  removeLedgerFiles(file);
  auto credit = [](LedgerStart& s) { return *s.accounts.customer(kvxsim::kSimCreditAccount); };
  // The funds' 冻结资金 of the credit login.
  auto frozen = [](LedgerStart& s) {
    auto a = s.accounts.answer(kvxsim::simRequest(104, {{"account", kvxsim::kSimCreditAccount},
                                                        {"password", kvxsim::kSimTradePassword},
                                                        {"accounttype", "RZRQZJACCOUNT"}}));
    auto funds = s.queries.answer(kvxsim::simRequest(402, {{"Token", kvxsim::simField(a, "Token")}}));
    auto rows = ns::componentsSeparatedByString(kvxsim::simField(funds, "Grid"), "\r\n");
    return rows.size() > 1 ? ns::componentsSeparatedByString(rows[1], "|").at(3) : std::string();
  };
  {
    LedgerStart s(file);
    EXPECT_DOUBLE_EQ(credit(s).balance, credit(s).available);
    EXPECT_EQ(frozen(s), "0.00");
  }
  // The file as such a ledger kept it: 500,000 with 300,000 usable, and a further 1,000 held
  // by an order of its own; no mark of the hold given up.
  auto kept = ns::readPlistFile(file);
  ASSERT_TRUE(kept && kept->ifDictionary());
  ns::Dictionary top = kept->dictionary();
  ASSERT_TRUE(top.remove("CreditHoldFreed"));
  ns::Dictionary customers = top.get("Customers").dictionary();
  ns::Dictionary c = customers.get(kvxsim::kSimCreditAccount).dictionary();
  c.set("Balance", 500000.0);
  c.set("Available", 299000.0);
  customers.set(kvxsim::kSimCreditAccount, ns::Value(std::move(c)));
  top.set("Customers", ns::Value(std::move(customers)));
  ASSERT_TRUE(ns::writePlistFile(file, ns::Value(std::move(top))));
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    LedgerStart s(file);
    ASSERT_TRUE(s.read);
    EXPECT_DOUBLE_EQ(credit(s).balance, 300000);
    EXPECT_DOUBLE_EQ(credit(s).available, 299000);
    EXPECT_EQ(frozen(s), "1000.00");
  }
  removeLedgerFiles(file);
}

// A file that does not read, or reads as something else, is set aside beside it; the ledger
// starts from the seeds and a fresh file is written.
TEST(SimLedger, AFileThatIsNoLedgerIsSetAsideAndTheSeedsStay) {
  const auto monday = gcd::parseClockMoment("2026-12-28T10:30");
  ASSERT_TRUE(monday);
  gcd::TestClockScope clock(*monday);
  const std::string file = ledgerFile("kvxsim-ledger-bad");
  double seeded = 0;
  {
    removeLedgerFiles(file);
    LedgerStart s(file);
    seeded = s.accounts.customer(kvxsim::kSimPtAccount)->available;
  }
  struct Case {
    const char* what;
    std::string text;
    const char* asideAs;
  } cases[] = {
      {"cut short", "<?xml version=\"1.0\"?><plist><dict><key>Customers</key><dict><key>880001", ".corrupt-"},
      {"not a ledger",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Version</key><integer>7</integer></dict></plist>",
       ".unread"},
      {"empty", "", ".corrupt-"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    removeLedgerFiles(file);
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(k.text.c_str(), f);
    std::fclose(f);
    {
      LedgerStart s(file);
      EXPECT_FALSE(s.read);
      EXPECT_DOUBLE_EQ(s.accounts.customer(kvxsim::kSimPtAccount)->available, seeded);
      const std::string token = kvxsim::simLogInDemo(s.accounts);
      EXPECT_FALSE(s.order(token, "600001", "10.25", "100").empty());
    }
    bool setAside = false;
    for (const auto& e : std::filesystem::directory_iterator(::testing::TempDir()))
      setAside |=
          e.path().filename().string().rfind(std::filesystem::path(file).filename().string() + k.asideAs, 0) == 0;
    EXPECT_TRUE(setAside);
    // What the fresh ledger took is there for the next start.
    LedgerStart again(file);
    EXPECT_TRUE(again.read);
    EXPECT_DOUBLE_EQ(again.accounts.customer(kvxsim::kSimPtAccount)->available, seeded - 1021);
  }
  removeLedgerFiles(file);
}

}  // namespace
