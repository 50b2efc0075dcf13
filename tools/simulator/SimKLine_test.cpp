// Function 64 of the demo market, answered directly.
#include "SimKLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#include <algorithm>
#include <cstdint>

#include <cmath>
#include <optional>
#include <string>

#include "SimQuoteEncode.h"

namespace {

std::optional<ns::Data> simKLineDecode(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  ns::Data out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    size_t v = kAlphabet.find(c);
    if (v == std::string::npos) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

kvxsim::Request klineRequest(ns::Dictionary fields) {
  kvxsim::Request r;
  r.action = 64;
  r.fields = std::move(fields);
  return r;
}

class SimKLineTest : public ::testing::Test {
 protected:
  void SetUp() override { market.setTime({20170322, 10, 31}); }
  kvxsim::Market market;
  kvxsim::Server server;
  kvxsim::KLine kline{server, market, false};
};

TEST_F(SimKLineTest, YearsOfDailyBarsAndTheCyclesMadeFromThem) {
  const auto& i = *market.find("600001");
  auto days = kline.bars(i, 0, 0, 1);
  ASSERT_GT(days.size(), 700u);
  EXPECT_EQ(days.back().date, 20170322);
  EXPECT_LT(days.front().date, 20140601);
  for (size_t k = 1; k < days.size(); ++k) ASSERT_LT(days[k - 1].date, days[k].date);
  auto weeks = kline.bars(i, 5, 0, 1);
  auto months = kline.bars(i, 6, 0, 1);
  // One bar a calendar week that traded (holiday weeks have none).
  std::set<int64_t> tradedWeeks;
  for (const auto& d : days) {
    const std::chrono::sys_days day{std::chrono::year{d.date / 10000} /
                                    std::chrono::month{static_cast<unsigned>(d.date / 100 % 100)} /
                                    std::chrono::day{static_cast<unsigned>(d.date % 100)}};
    tradedWeeks.insert((day.time_since_epoch().count() + 3) / 7);  // 1970-01-01 was a Thursday
  }
  EXPECT_EQ(weeks.size(), tradedWeeks.size());
  EXPECT_NEAR(static_cast<double>(weeks.size()), days.size() / 5.0, 8);
  EXPECT_EQ(months.back().date, 20170322);
  uint64_t volume = 0;
  for (const auto& d : days)
    if (d.date / 100 == 201703) volume += d.volume;
  EXPECT_EQ(months.back().volume, volume);
  auto three = kline.bars(i, 7, 3, 1);
  EXPECT_EQ(three.back().close, days.back().close);
  EXPECT_EQ(three.back().open, days[days.size() - 3].open);
}

// Days differ in how busy they are, and months too (a day's own activity averages out over
// a month's days, so months have their busy and quiet spells): over a chart's worth of past
// bars the busiest trades far more than the quietest (a volume pane of nearly equal bars
// tells nothing; the monthly pane's stood at nearly one height).
TEST_F(SimKLineTest, VolumesVaryFromDayToDayAndFromMonthToMonth) {
  struct Case {
    int cycle;
    size_t bars;
    uint64_t ratio;
  } cases[] = {{0, 80, 3}, {6, 20, 2}};
  for (const auto& c : cases)
    for (const char* code : {"600001", "1A0001"}) {
      SCOPED_TRACE(std::string(code) + " cycle " + std::to_string(c.cycle));
      auto bars = kline.bars(*market.find(code), c.cycle, 0, 1);
      ASSERT_GT(bars.size(), c.bars);
      uint64_t most = 0, least = UINT64_MAX;
      for (size_t k = bars.size() - c.bars; k + 1 < bars.size(); ++k) {  // the last is still growing
        most = std::max(most, bars[k].volume);
        least = std::min(least, bars[k].volume);
      }
      ASSERT_GT(least, 0u);
      EXPECT_GT(most, least * c.ratio);
    }
}

TEST_F(SimKLineTest, MinuteCyclesOfTheLatestDays) {
  const auto& i = *market.find("600001");
  auto one = kline.bars(i, 9, 0, 1);
  EXPECT_EQ(one.back().date, 20170322);
  EXPECT_EQ(one.back().hhmm, 1031);
  EXPECT_EQ(one.back().recordTime(), 3221031u);
  auto five = kline.bars(i, 1, 0, 1);
  EXPECT_EQ(kline.bars(i, 8, 5, 1).size(), five.size());
  EXPECT_EQ(kline.bars(i, 8, 1, 1).size(), one.size());
  auto two = kline.bars(i, 90, 0, 1);
  EXPECT_EQ(two.size(), 4u * 2 + 1);  // two a day for four days, one begun today
  // Each bar is stamped with its period's end, the one still forming as well: at 10:31 the
  // five-minute bar is 10:35's, the half-hour's 11:00, the two hours' 11:30; a closed day's
  // last bars end at the close.
  EXPECT_EQ(five.back().hhmm, 1035);
  EXPECT_EQ(kline.bars(i, 3, 0, 1).back().hhmm, 1100);
  EXPECT_EQ(two.back().hhmm, 1130);
  EXPECT_EQ(two[two.size() - 2].hhmm, 1500);
  for (const auto& b : five) EXPECT_EQ(b.hhmm % 5, 0) << b.date << " " << b.hhmm;
}

// The bars asked for later the same day keep the closed days made at the first request:
// they are the very bars a server started at that moment makes, the day's and the minutes'.
TEST_F(SimKLineTest, LaterTheSameDayTheBarsAreThoseOfAServerStartedThen) {
  const char* codes[] = {"600001", "600005", "300001", "1A0001", "2A01"};
  for (const char* code : codes) kline.bars(*market.find(code), 0, 0, 1);  // made at 10:31
  auto same = [](const std::vector<kvxsim::KBar>& a, const std::vector<kvxsim::KBar>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
             return x.date == y.date && x.hhmm == y.hhmm && x.open == y.open && x.high == y.high && x.low == y.low &&
                    x.close == y.close && x.volume == y.volume && x.amount == y.amount;
           });
  };
  for (kvxsim::MarketTime t : {kvxsim::MarketTime{20170322, 14, 2}, kvxsim::MarketTime{20170322, 15, 30}}) {
    market.setTime(t);
    kvxsim::Server otherServer;
    kvxsim::KLine fresh{otherServer, market, false};
    for (const char* code : codes)
      for (int cycle : {0, 9}) {
        SCOPED_TRACE(std::string(code) + " cycle " + std::to_string(cycle) + " at " + std::to_string(t.hour));
        const auto& i = *market.find(code);
        const auto bars = kline.bars(i, cycle, 0, 0);
        ASSERT_FALSE(bars.empty());
        EXPECT_TRUE(same(bars, fresh.bars(i, cycle, 0, 0)));
      }
  }
}

TEST_F(SimKLineTest, RightsModesAroundTheExRightsDate) {
  const auto& i = *market.find("600002");
  int32_t ex = kline.exRightsDate(i);
  ASSERT_NE(ex, 0);
  auto raw = kline.bars(i, 0, 0, 0), fwd = kline.bars(i, 0, 0, 1), back = kline.bars(i, 0, 0, 2);
  for (size_t k = 0; k < raw.size(); ++k) {
    int32_t up = static_cast<int32_t>(std::lround(fwd[k].close * kvxsim::KLine::kExRightsFactor));
    EXPECT_EQ(raw[k].close, raw[k].date < ex ? up : fwd[k].close);
    EXPECT_EQ(back[k].close, up);
  }
  EXPECT_EQ(kline.exRightsDate(*market.find("1A0001")), 0);
}

// A day's bar made alone reads as the daily series has it in each rights mode, the close
// before it the series' bar before; a day the series lacks (a weekend, one before it, today
// while a share is halted, every day of a suspended fund) has none.
TEST_F(SimKLineTest, ADaysBarAloneReadsAsTheSeriesHasIt) {
  for (const char* code : {"600002", "600006", "1A0001", "501001"}) {
    const auto& i = *market.find(code);
    for (int rights : {0, 1, 2}) {
      SCOPED_TRACE(std::string(code) + " rights " + std::to_string(rights));
      const auto series = kline.bars(i, 0, 0, rights);
      std::map<int32_t, size_t> at;
      for (size_t k = 0; k < series.size(); ++k) at[series[k].date] = k;
      // The series' first days, those around the ex-rights date, the latest ones and today.
      std::set<int32_t> asked{20170322, 20170318, 20100104};
      for (size_t k = 0; k < std::min<size_t>(series.size(), 3); ++k) asked.insert(series[k].date);
      for (size_t k = series.size() > 25 ? series.size() - 25 : 0; k < series.size(); ++k) asked.insert(series[k].date);
      const auto ex = std::lower_bound(series.begin(), series.end(), kline.exRightsDate(i),
                                       [](const kvxsim::KBar& b, int32_t d) { return b.date < d; });
      for (auto it = ex - std::min<std::ptrdiff_t>(2, ex - series.begin()); it != series.end() && it < ex + 3; ++it)
        asked.insert(it->date);
      for (int32_t day : asked) {
        SCOPED_TRACE(day);
        const auto alone = kline.dayBar(i, day, rights);
        const auto found = at.find(day);
        if (found == at.end()) {
          EXPECT_FALSE(alone);
          continue;
        }
        ASSERT_TRUE(alone);
        const kvxsim::KBar& want = series[found->second];
        EXPECT_EQ(alone->bar.date, want.date);
        EXPECT_EQ(alone->bar.open, want.open);
        EXPECT_EQ(alone->bar.high, want.high);
        EXPECT_EQ(alone->bar.low, want.low);
        EXPECT_EQ(alone->bar.close, want.close);
        EXPECT_EQ(alone->bar.volume, want.volume);
        EXPECT_DOUBLE_EQ(alone->bar.amount, want.amount);
        if (found->second == 0) {
          EXPECT_FALSE(alone->closeBefore);
        } else {
          EXPECT_EQ(alone->closeBefore, series[found->second - 1].close);
        }
      }
    }
  }
}

TEST_F(SimKLineTest, PagingBackFromTheNewestAndTheFields) {
  auto all = kline.bars(*market.find("1A0001"), 0, 0, 0);
  auto a = kline.answer(klineRequest({{"StockCode", "1A0001"}, {"StockIndex", "0"}, {"StartPos", "10"}, {"MaxCount", "30"}}));
  ns::Data grid = *simKLineDecode(a.fields.get("Grid").text());
  ASSERT_EQ(grid.size(), 20u * 24);
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(grid[at]) | grid[at + 1] << 8 | grid[at + 2] << 16 | static_cast<uint32_t>(grid[at + 3]) << 24;
  };
  EXPECT_EQ(u32(0), all[all.size() - 30].recordTime());
  EXPECT_EQ(u32(19 * 24), all[all.size() - 11].recordTime());
  EXPECT_EQ(u32(20), all[all.size() - 30].volume / 100);
  EXPECT_EQ(a.fields.get("Volume").text(), "100");
  EXPECT_EQ(a.fields.get("contactid").text(), std::to_string(all[all.size() - 31].close));
  EXPECT_EQ(simKLineDecode(a.fields.get("price").text())->size(), 20u);
  EXPECT_EQ(a.fields.get("BinData").text(), kvxsim::klineHeadText(market.quote(*market.find("1A0001"))));
  auto beyond = kline.answer(klineRequest({{"StockCode", "1A0001"}, {"StartPos", "5000"}, {"MaxCount", "5050"}}));
  EXPECT_EQ(beyond.fields.get("Grid").text(), "");
}

TEST_F(SimKLineTest, MalformedAnswersOnRequest) {
  auto req = klineRequest({{"StockCode", "600001"}, {"StartPos", "0"}, {"MaxCount", "3"}});
  kline.setMalformed(kvxsim::KLine::Malformed::GridNotMultiple);
  EXPECT_EQ(simKLineDecode(kline.answer(req).fields.get("Grid").text())->size(), 74u);
  kline.setMalformed(kvxsim::KLine::Malformed::ShortPrice);
  EXPECT_EQ(simKLineDecode(kline.answer(req).fields.get("price").text())->size(), 2u);
  kline.setMalformed(kvxsim::KLine::Malformed::ShortChiCangL);
  EXPECT_EQ(simKLineDecode(kline.answer(req).fields.get("ChiCangL").text())->size(), 8u);
  kline.setMalformed(kvxsim::KLine::Malformed::NoBinData);
  EXPECT_FALSE(kline.answer(req).fields.contains("BinData"));
  kline.setMalformed(kvxsim::KLine::Malformed::ErrorWithFields);
  auto e = kline.answer(req);
  EXPECT_EQ(e.fields.get("ErrorNo").text(), "-1");
  EXPECT_TRUE(e.fields.contains("Grid"));
  EXPECT_EQ(kline.answer(klineRequest({{"StockCode", "nope"}})).fields.get("ErrorNo").text(), "-1");
}

}  // namespace

namespace {

// A bar's volume reads in the unit the quote header counts in: hands of the board lot where
// the market counts in hands, shares where it counts one by one, contracts for options.
TEST(SimKLineUnits, ARecordsVolumeIsInTheHeadersUnit) {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::KLine kline(sim, market, false);
  market.setTime({20170322, 15, 30});
  const struct {
    const char* code;
    uint64_t sharesPerUnit;  // of the record's volume times the answer's factor
  } cases[] = {{"600005", 100}, {"300001", 100}, {"204001", 10}, {"1A0001", 1},
               {"01601", 1},    {"430001", 1},   {"10000873", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const auto bars = kline.bars(*market.find(c.code), 0, 0, 0);
    ASSERT_FALSE(bars.empty());
    auto a = kline.answer(klineRequest({{"StockCode", c.code}, {"StockIndex", "0"}, {"MaxCount", "1"}}));
    ns::Data grid = *simKLineDecode(a.fields.get("Grid").text());
    ASSERT_EQ(grid.size(), 24u);
    const uint64_t record = static_cast<uint64_t>(grid[20]) | grid[21] << 8 | grid[22] << 16 | uint64_t{grid[23]} << 24;
    const uint64_t factor = std::stoull(a.fields.get("Volume").text());
    EXPECT_EQ(record * factor, bars.back().volume / c.sharesPerUnit / factor * factor);
  }
}

}  // namespace
