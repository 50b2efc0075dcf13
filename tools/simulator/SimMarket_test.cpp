#include "SimMarket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "SimKLine.h"
#include "SimQuoteEncode.h"
#include "SimStockSearch.h"
#include "SimTestRequest.h"

using kvxsim::Class;
using kvxsim::Market;
using kvxsim::MarketTime;

namespace {
const MarketTime kTimes[] = {{20170322, 8, 0},  {20170322, 9, 30}, {20170322, 10, 45}, {20170322, 11, 30},
                             {20170322, 12, 30}, {20170322, 13, 0}, {20170322, 14, 59}, {20170322, 15, 30},
                             {20170322, 16, 30}};
}  // namespace

TEST(SimMarket, EveryKindOfInstrument) {
  Market m;
  const auto& all = m.instruments();
  EXPECT_GE(all.size(), 45u);
  std::set<std::string> codes;
  std::set<Class> classes;
  for (const auto& i : all) {
    EXPECT_TRUE(codes.insert(i.code).second) << i.code;
    classes.insert(i.cls);
    EXPECT_FALSE(i.name.empty()) << i.code;
    EXPECT_GT(i.prevClose, 0) << i.code;
    EXPECT_TRUE(i.divisor == 1000 || i.divisor == 10000) << i.code;
    // The detail's 市盈率 of an exchange share is a figure, not 0.00.
    if (i.cls == Class::Share && (i.kind == 0x1101 || i.kind == 0x1201 || i.kind == 0x120B)) {
      EXPECT_GT(i.pe, 0) << i.code;
    }
  }
  EXPECT_EQ(classes.size(), 11u);
  for (const char* code : {"1A0001", "2A01", "399006", "HSI", "204001", "131810", "511001", "360001"})
    EXPECT_NE(m.find(code), nullptr) << code;
  EXPECT_EQ(m.find("204001")->kind, 0x1103);
  EXPECT_EQ(m.find("131810")->kind, 0x1203);
  EXPECT_EQ(m.find("nothing"), nullptr);
}

TEST(SimMarket, TheScheduleIsSeeded) {
  Market a, b, other(99);
  MarketTime t{20170322, 10, 45};
  bool anyDiffers = false;
  for (size_t k = 0; k < a.instruments().size(); ++k) {
    auto qa = a.quoteAt(a.instruments()[k], t), qb = b.quoteAt(b.instruments()[k], t);
    EXPECT_EQ(qa.last, qb.last);
    EXPECT_EQ(qa.volume, qb.volume);
    EXPECT_EQ(qa.bid[3].volume, qb.bid[3].volume);
    anyDiffers |= other.quoteAt(other.instruments()[k], t).last != qa.last;
  }
  EXPECT_TRUE(anyDiffers);
  // Another day moves differently.
  const auto& bank = *a.find("600001");
  EXPECT_NE(a.quoteAt(bank, t).volume, a.quoteAt(bank, {20170323, 10, 45}).volume);
}

TEST(SimMarket, QuotesMoveWithinTheSessions) {
  Market m;
  for (const auto& i : m.instruments()) {
    uint32_t volume = 0;
    for (const auto& t : kTimes) {
      auto q = m.quoteAt(i, t);
      int trading = Market::tradingMinutes(i.session, t.minuteOfDay());
      if (!q.trading) {
        EXPECT_EQ(q.last, 0) << i.code;
        EXPECT_EQ(q.volume, 0u) << i.code;
        EXPECT_TRUE(trading == 0 || i.haltedUntil || i.suspended) << i.code;
        continue;
      }
      EXPECT_GE(q.volume, volume) << i.code;  // volumes only grow during a day
      volume = q.volume;
      EXPECT_LE(q.low, q.last) << i.code;
      EXPECT_LE(q.last, q.high) << i.code;
      EXPECT_LE(q.high, q.limitUp) << i.code;
      EXPECT_GE(q.low, q.limitDown) << i.code;
      // At a limit one side of the book is empty.
      if (q.last == q.limitUp) EXPECT_EQ(q.ask[0].price, 0) << i.code;
      else if (q.last == q.limitDown) EXPECT_EQ(q.bid[0].price, 0) << i.code;
      else EXPECT_GT(q.ask[0].price, q.bid[0].price) << i.code;
      for (int k = 1; k < 10; ++k) {
        if (q.bid[k].price) {
          EXPECT_LT(q.bid[k].price, q.bid[k - 1].price) << i.code;
        }
        if (q.ask[k].price) {
          EXPECT_GT(q.ask[k].price, q.ask[k - 1].price) << i.code;
        }
      }
      EXPECT_EQ((q.last - i.prevClose) % i.tick(), 0) << i.code;
    }
  }
}

TEST(SimMarket, HaltAndClosingAndTheClock) {
  Market m;
  const auto& halted = *m.find("600006");
  EXPECT_EQ(m.quoteAt(halted, {20170322, 10, 0}).status, 98);
  EXPECT_FALSE(m.quoteAt(halted, {20170322, 10, 0}).trading);
  EXPECT_EQ(m.quoteAt(halted, {20170322, 13, 30}).status, 0);
  EXPECT_TRUE(m.quoteAt(halted, {20170322, 13, 30}).trading);
  // After the close the quote stands still; Hong Kong trades an hour longer.
  const auto& bank = *m.find("600001");
  EXPECT_EQ(m.quoteAt(bank, {20170322, 15, 0}).last, m.quoteAt(bank, {20170322, 17, 0}).last);
  const auto& hk = *m.find("00801");
  EXPECT_NE(m.quoteAt(hk, {20170322, 15, 0}).volume, m.quoteAt(hk, {20170322, 16, 0}).volume);
  // The money-market fund keeps its price.
  EXPECT_EQ(m.quoteAt(*m.find("511001"), {20170322, 14, 0}).last, m.find("511001")->prevClose);

  m.setTime({20170322, 10, 5});
  EXPECT_EQ(m.now(), (MarketTime{20170322, 10, 5}));
  EXPECT_EQ(m.quote(bank).time, (MarketTime{20170322, 10, 5}));
  m.followWallClock();
  MarketTime wall = m.now();
  EXPECT_GT(wall.date, 20200000);
  EXPECT_LT(wall.hour, 24);
  m.setTime({20170322, 9, 0});
  EXPECT_EQ(m.now().hour, 9);
}

namespace {
// UTC wall times of a week in December 2026 (Beijing is eight hours ahead).
std::chrono::system_clock::time_point simMarketUtc(int day, int hour, int minute) {
  using namespace std::chrono;
  return sys_days{year{2026} / December / day} + hours(hour) + minutes(minute);
}
}  // namespace

TEST(SimMarket, OnTheWallClockQuotesRestAtTheLastCloseOutsideTheSessions) {
  struct Case {
    int day, hour, minute;  // UTC
    MarketTime shown;       // the market clock
  } cases[] = {
      {18, 2, 30, {20261218, 10, 30}},  // Friday morning in Beijing: as it is
      {18, 1, 29, {20261217, 23, 59}},  // Friday 9:29: Thursday's close
      {18, 1, 30, {20261217, 23, 59}},  // the open: nothing traded yet
      {18, 1, 31, {20261218, 9, 31}},   // the first minute
      {18, 12, 0, {20261218, 20, 0}},   // Friday evening: the day's own close
      {18, 17, 55, {20261218, 23, 59}}, // Saturday 1:55 in Beijing
      {20, 6, 0, {20261218, 23, 59}},   // Sunday afternoon
      {20, 23, 0, {20261218, 23, 59}},  // Monday 7:00
      {21, 3, 0, {20261221, 11, 0}},    // Monday 11:00
  };
  Market m;
  const auto& index = *m.find("1A0001");
  const auto& bank = *m.find("600001");
  for (const auto& c : cases) {
    const auto at = simMarketUtc(c.day, c.hour, c.minute);
    m.followClock([at] { return at; });
    EXPECT_EQ(m.now(), c.shown) << c.day << " " << c.hour << ":" << c.minute;
    // Every security is quoted with the day's moves: an index as much as a share.
    for (const auto* i : {&index, &bank}) {
      auto q = m.quote(*i);
      EXPECT_TRUE(q.trading) << i->code << " " << c.day << " " << c.hour;
      EXPECT_GT(q.last, 0) << i->code;
      EXPECT_NE(q.change(), 0) << i->code << " " << c.day << " " << c.hour;
    }
  }
  // A set clock is kept as set: before the open nothing trades.
  m.setTime({20261218, 9, 0});
  EXPECT_FALSE(m.quote(index).trading);
}

TEST(SimMarket, ASectorMovesWithItsMemberShares) {
  Market m;
  int sectors = 0;
  for (const auto& sector : m.instruments()) {
    if (sector.cls != Class::Sector) continue;
    for (const MarketTime& t : {MarketTime{20170322, 9, 45}, MarketTime{20170322, 11, 0}, MarketTime{20170322, 14, 59}}) {
      double sum = 0;
      int members = 0;
      for (const auto& share : m.instruments())
        if (share.cls == Class::Share && share.industryCode == sector.code) {
          auto q = m.quoteAt(share, t);
          if (!q.trading) continue;
          sum += static_cast<double>(q.change()) / share.prevClose;
          ++members;
        }
      if (members == 0) continue;
      ++sectors;
      auto q = m.quoteAt(sector, t);
      // The sector's change is its members' average, to the tick.
      EXPECT_NEAR(static_cast<double>(q.change()) / sector.prevClose, sum / members,
                  static_cast<double>(sector.tick()) / sector.prevClose)
          << sector.code << " " << t.hour << ":" << t.minute;
      EXPECT_LE(q.low, q.last);
      EXPECT_LE(q.last, q.high);
    }
  }
  EXPECT_GT(sectors, 0);
}

TEST(SimMarket, TheSuspendedSecurityHasNoPricesAllDay) {
  Market m;
  const auto& lof = *m.find("501001");
  ASSERT_TRUE(lof.suspended);
  for (const auto& t : {MarketTime{20170322, 9, 45}, MarketTime{20170322, 14, 0}}) {
    auto q = m.quoteAt(lof, t);
    EXPECT_EQ(q.status, 2);
    EXPECT_FALSE(q.trading);
    EXPECT_EQ(q.last, 0);
  }
}

TEST(SimMarket, EncodedTextsHaveTheirShape) {
  Market m;
  MarketTime t{20170322, 10, 45};
  for (const auto& i : m.instruments()) {
    auto q = m.quoteAt(i, t);
    std::string wt = kvxsim::wtAccountText(q);
    EXPECT_EQ(std::count(wt.begin(), wt.end(), '|'), 29) << i.code;
    EXPECT_EQ(kvxsim::priceRecord(q).size(), kvxsim::kPriceRecordSize);
    EXPECT_EQ(kvxsim::answerNoText(q).size(), 144u);  // 108 bytes
    EXPECT_TRUE(kvxsim::trendHeadText(q).starts_with(i.code + "|")) << i.code;
    bool extra = (i.kind & 0xF00F) == 0x1005 || (i.cls == Class::Repo);
    EXPECT_EQ(!kvxsim::quoteAddText(q).empty(), extra) << i.code;
  }
  EXPECT_EQ(kvxsim::simBase64(reinterpret_cast<const uint8_t*>("ab"), 2), "YWI=");
}

namespace {
int32_t simMarketTestI32(const ns::Data& d, size_t at) {
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(d[at + k]) << (8 * k);
  return static_cast<int32_t>(v);
}
}  // namespace

TEST(SimMarket, EachSideOfTheAHPairQuotesTheOthersLatestPrice) {
  Market m;
  struct Case {
    const char* code;
    const char* twin;
  } cases[] = {{"600001", "01601"}, {"01601", "600001"}};
  for (const MarketTime& t : {MarketTime{20170322, 8, 0}, MarketTime{20170322, 10, 45}, MarketTime{20170322, 15, 30}})
    for (const auto& c : cases) {
      const kvxsim::Instrument* twin = m.find(c.twin);
      ASSERT_TRUE(twin);
      auto own = m.quoteAt(*m.find(c.code), t);
      auto other = m.quoteAt(*twin, t);
      int32_t expected = other.trading ? other.last : twin->prevClose;
      EXPECT_EQ(own.twinLast, expected) << c.code << " " << t.hour;
      auto record = kvxsim::priceRecord(own);
      EXPECT_EQ(simMarketTestI32(record, 289), expected) << c.code;
      // Beside the twin's price its change of the day, as the twin's own record has it; the
      // premium of the A price over the H price (0.88 a dollar) at 305.
      auto twinRecord = kvxsim::priceRecord(other);
      EXPECT_EQ(simMarketTestI32(record, 293), other.trading ? simMarketTestI32(twinRecord, 167) : 0) << c.code;
      const bool aSide = std::string(c.code) == "600001";
      const double a = aSide ? (own.trading ? own.last : m.find(c.code)->prevClose) : expected;
      const double hk = aSide ? expected : (own.trading ? own.last : m.find(c.code)->prevClose);
      EXPECT_NEAR(simMarketTestI32(record, 305), (a - hk * 0.88) * 10000 / (hk * 0.88), 1) << c.code;
    }
  // The twin moves off its previous close: the old derived price would differ.
  int differs = 0;
  for (int minute = 10 * 60; minute < 11 * 60; minute += 5)
    differs +=
        m.quoteAt(*m.find("01601"), {20170322, minute / 60, minute % 60}).last != m.find("600001")->prevClose / 2;
  EXPECT_GT(differs, 0);
}

// A share's industry row carries its sector's change as the sector's own record has it, at
// every moment: also when the share itself stands at its previous close (the row read
// "--%" then) or moves the other way. A sector the demo does not list gives its members'
// average change.
TEST(SimMarket, AShareRecordsItsSectorsChangeOfTheMoment) {
  Market m;
  int listed = 0, unlisted = 0, flatShareMovingSector = 0;
  for (int minute = 8 * 60; minute <= 16 * 60; minute += 7) {
    const MarketTime t{20170322, minute / 60, minute % 60};
    for (const auto& share : m.instruments()) {
      if (share.cls != Class::Share || share.industryCode.empty()) continue;
      const auto own = kvxsim::priceRecord(m.quoteAt(share, t));
      int32_t expected = 0;
      if (const kvxsim::Instrument* sector = m.find(share.industryCode)) {
        expected = simMarketTestI32(kvxsim::priceRecord(m.quoteAt(*sector, t)), 167);
        ++listed;
      } else {
        double sum = 0;
        int members = 0;
        for (const auto& other : m.instruments())
          if (other.cls == Class::Share && other.industryCode == share.industryCode) {
            const auto q = m.quoteAt(other, t);
            if (!q.trading || q.last <= 0) continue;
            sum += static_cast<double>(q.change()) / other.prevClose;
            ++members;
          }
        expected = members ? static_cast<int32_t>(sum / members * 10000) : 0;
        ++unlisted;
      }
      EXPECT_EQ(simMarketTestI32(own, 206), expected) << share.code << " " << minute;
      flatShareMovingSector += m.quoteAt(share, t).change() == 0 && expected != 0;
    }
  }
  EXPECT_GT(listed, 0);
  EXPECT_GT(unlisted, 0);
  EXPECT_GT(flatShareMovingSector, 0);
}

// The settings' default watch-list stock and the demo's trade example: quoted, charted and
// found like any other share of the demo.
TEST(SimMarket, TheDefaultWatchListStockIsQuotedChartedAndFound) {
  Market m;
  m.setTime({20170322, 10, 45});
  const auto* i = m.find("600000");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->name, "示范银行");
  EXPECT_EQ(i->kind, 0x1101);
  auto q = m.quote(*i);
  EXPECT_TRUE(q.trading);
  EXPECT_GT(q.last, 0);
  EXPECT_GT(q.bid[4].price, 0);
  EXPECT_GT(q.ask[4].price, q.bid[0].price);
  kvxsim::Server server;
  kvxsim::KLine kline(server, m, false);
  // Enough days for the longest moving average of the daily chart.
  EXPECT_GT(kline.bars(*i, 0, 0, 0).size(), 120u);
  kvxsim::StockSearch search(server);
  auto hit = search.answer(kvxsim::simRequest(32, {{"StockCode", "600000"}}));
  EXPECT_EQ(kvxsim::simField(hit, "BinData"), "600000|示范银行");
  EXPECT_EQ(kvxsim::simField(hit, "NewMarketNo"), "4353");
  auto rows = kvxsim::StockSearch::codeTableRows();
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [](const std::string& r) { return r.rfind("4353|600000|示范银行|", 0) == 0; }),
            rows.end());
}
