// The treasury reverse repo of the ordinary demo account through its due day: a lend at or
// below the best bid fills, is one of the day's fills, takes its money and fee, and gives the
// money back with its interest on the due day (the next trading day, the holiday and the
// weekend passed over), each move a line of the fund flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SimTestRequest.h"
#include "SimTradeAccounts.h"
#include "SimTradeQueries.h"
#include "dispatch/Clock.h"
#include "foundation/Text.h"

namespace {

std::vector<std::vector<std::string>> gridRows(const kvxsim::Answer& a) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : ns::componentsSeparatedByString(kvxsim::simField(a, "Grid"), "\r\n"))
    if (!line.empty()) rows.push_back(ns::componentsSeparatedByString(line, "|"));
  return rows;
}

struct RepoDay {
  kvxsim::Server sim;
  kvxsim::TradeAccounts accounts{sim, false};
  kvxsim::TradeQueries queries{sim, accounts};
  std::string token = kvxsim::simLogInDemo(accounts);
  kvxsim::Answer ask(int action, ns::Dictionary f = {}) {
    f.set("Token", token);
    auto r = kvxsim::simRequest(action, std::move(f));
    return action == 110 ? accounts.answer(r) : queries.answer(r);
  }
  kvxsim::Answer lend(const char* rate, const char* units) {
    return ask(110, {{"StockCode", "204001"},
                     {"WTAccountType", "SHACCOUNT"},
                     {"WTAccount", accounts.customer(kvxsim::kSimPtAccount)->shareholders.at("SH")},
                     {"Direction", "B"},
                     {"PriceType", "0"},
                     {"Price", rate},
                     {"Volume", units}});
  }
  double available() { return accounts.customer(kvxsim::kSimPtAccount)->available; }
  double balance() { return accounts.customer(kvxsim::kSimPtAccount)->balance; }
  // The fund flow's lines of the repo code: date, name, money.
  std::vector<std::string> flowOfRepo() {
    std::vector<std::string> out;
    for (const auto& r : gridRows(ask(125, {{"MaxCount", "100"}})))
      if (r.size() > 4 && r[2] == "204001") out.push_back(r[0] + " " + r[1] + " " + r[4]);
    return out;
  }
};

// 204001 stands at 2.50 (bid 2.50, ask 2.51); a one-day loan of 1000 units lends 100000 and
// pays a fee of 1.00.
TEST(SimTradeRepo, ALendAtTheBestBidFillsAndComesBackWithItsInterestOnItsDueDay) {
  struct Case {
    const char *lentAt, *rate, *dayBefore, *dueAt, *due;
    double interest;  // 100000 × rate × calendar days / 365
  } cases[] = {
      // Monday: back on Tuesday after one day.
      {"2026-12-28T10:30", "2.50", "2026-12-28T23:00", "2026-12-29T09:00", "20261229", 6.85},
      // Below the bid it fills at the bid. Thursday before the New Year: the holiday and the
      // weekend pass, back on Monday after four days.
      {"2026-12-31T10:30", "2.40", "2027-01-03T12:00", "2027-01-04T09:00", "20270104", 27.40},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.lentAt);
    const auto start = gcd::parseClockMoment(k.lentAt);
    ASSERT_TRUE(start);
    gcd::TestClockScope clock(*start);
    RepoDay day;
    const double before = day.available(), balanceBefore = day.balance();
    auto lent = day.lend(k.rate, "1000");
    ASSERT_EQ(kvxsim::simField(lent, "ErrorNo"), "") << kvxsim::simField(lent, "ErrorMessage");
    const std::string id = kvxsim::simField(lent, "EntrustNo");
    EXPECT_NEAR(day.available(), before - 100001, 0.005);
    EXPECT_NEAR(day.balance(), balanceBefore - 100001, 0.005);
    // A fill of the day, at the bid's rate, and no order left to withdraw.
    bool filled = false;
    for (const auto& r : gridRows(day.ask(114)))
      if (r.size() > 5 && r[0] == id) {
        filled = true;
        EXPECT_EQ(r[3], "借出");
        EXPECT_EQ(r[4], "2.50");
        EXPECT_EQ(r[5], "1000");
      }
    EXPECT_TRUE(filled);
    for (const auto& r : gridRows(day.ask(152))) EXPECT_NE(r[0], id);
    const std::string fillDay = ns::componentsSeparatedByString(k.lentAt, "T")[0];
    std::string lentDay = fillDay;
    lentDay.erase(std::remove(lentDay.begin(), lentDay.end(), '-'), lentDay.end());
    EXPECT_EQ(day.flowOfRepo(), (std::vector<std::string>{lentDay + " 逆回购借出 -100001.00"}));

    // Until the due day the money stays lent, the session's close and the days between
    // included.
    const auto dayBefore = gcd::parseClockMoment(k.dayBefore);
    clock->setNow(*dayBefore);
    day.ask(116);
    EXPECT_NEAR(day.available(), before - 100001, 0.005);

    clock->setNow(*gcd::parseClockMoment(k.dueAt));
    auto funds = gridRows(day.ask(116));
    ASSERT_EQ(funds.size(), 2u);
    EXPECT_NEAR(std::atof(funds[1][2].c_str()), before - 1 + k.interest, 0.005);
    EXPECT_NEAR(day.balance(), balanceBefore - 1 + k.interest, 0.005);
    char back[32];
    std::snprintf(back, sizeof back, "%.2f", 100000 + k.interest);
    EXPECT_EQ(day.flowOfRepo(), (std::vector<std::string>{std::string(k.due) + " 逆回购到期 " + back,
                                                          lentDay + " 逆回购借出 -100001.00"}));
    // Given back once.
    day.ask(116);
    EXPECT_NEAR(day.available(), before - 1 + k.interest, 0.005);
  }
}

TEST(SimTradeRepo, ARateAboveTheBidWaitsAndLapsesWholeAndALendGoesInWholeUnits) {
  gcd::TestClockScope clock(*gcd::parseClockMoment("2026-12-28T10:30"));
  RepoDay day;
  const double before = day.available();
  auto odd = day.lend("2.50", "10");
  EXPECT_EQ(kvxsim::simField(odd, "ErrorNo"), "-1");
  EXPECT_EQ(kvxsim::simField(odd, "ErrorMessage"), "借出数量必须为1000张的整数倍");
  auto open = day.lend("2.60", "1000");
  ASSERT_EQ(kvxsim::simField(open, "ErrorNo"), "");
  EXPECT_NEAR(day.available(), before - 100000, 0.005);
  EXPECT_TRUE(gridRows(day.ask(114)).size() <= 1);  // the header alone: nothing filled
  // Past the close it lapses and its money comes back as it was: no loan, no interest.
  clock->setNow(*gcd::parseClockMoment("2026-12-28T15:30"));
  day.ask(113);
  EXPECT_NEAR(day.available(), before, 0.005);
  EXPECT_TRUE(day.flowOfRepo().empty());
}

}  // namespace
