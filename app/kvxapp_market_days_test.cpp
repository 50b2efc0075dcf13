// A closed trading day read back from the screens of later days, on one home: the detail's
// day K-line held on that day's bar gives the same open, high, low, close, change and volume
// from every later day; the day's close is the next day's 昨收 in the header; a bar's volume
// is in the header's unit (hands), so today's bar reads the header's 成交量.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kvxAppTestSupport_test.h"

namespace {

// The strip's rows of one bar ("开:" -> "8.34"), by its "时:".
using kvxDayBar = std::map<std::string, std::string>;

// The value after a line that reads exactly `title` ("" when none).
std::string marketDaysAfter(const std::string& shown, const std::string& title) {
  const auto lines = kvxDumpLines(shown);
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == title) return lines[i + 1];
  return "";
}

// The value after the first line holding `label` (a 详细 row's "  状态"; "" when none).
std::string marketDaysField(const std::string& shown, const std::string& label) {
  const auto lines = kvxDumpLines(shown);
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].find(label) != std::string::npos) return lines[i + 1];
  return "";
}

// A price read ("-0.11"); not a number when there is none.
double marketDaysFigure(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return text.empty() || end == text.c_str() ? std::nan("") : v;
}

// One start on the home at a moment, its steps run and the app killed once they are done. A
// step "dump:what" is a text read on the way (a file of the home, answered under `what`),
// "shot:what" a screenshot.
std::map<std::string, std::string> marketDaysRun(const std::string& homeName, const std::string& name,
                                                 const std::string& clock, std::vector<std::string> steps) {
  kvxAppRun app(homeName);
  const std::filesystem::path home = app.home();
  std::map<std::string, std::string> read;
  std::vector<std::string> files;
  for (auto& s : steps)
    if (s.rfind("dump:", 0) == 0) {
      files.push_back(s.substr(5));
      s = (home / (name + "-" + files.back() + ".txt")).string();
    } else if (s.rfind("shot:", 0) == 0) {
      s = app.png(homeName + "-" + name + "-" + s.substr(5));
    }
  for (const auto& f : files) std::filesystem::remove(home / (name + "-" + f + ".txt"));
  const std::string done = (home / (name + "-done.txt")).string();
  std::filesystem::remove(done);
  kvxAppRunMode mode;
  mode.env.push_back("KVX_CLOCK=" + clock);
  EXPECT_TRUE(app.start(
      kvxWithSteps(steps, {"--screenshot", app.png(homeName + "-" + name), "--dump-text", done, "--wait", "600"}),
      mode));
  bool ended = false;
  EXPECT_TRUE(app.until([&] { return std::filesystem::exists(done) || (ended = app.wait(0) != -1); }, 400))
      << name << "\n"
      << app.output();
  EXPECT_FALSE(ended) << name << "\n" << app.output();
  app.kill(SIGKILL);
  EXPECT_EQ(app.wait(30), 128 + SIGKILL);
  EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).empty(); }, 30));
  for (const auto& f : files) read[f] = kvxAppRun::read(home / (name + "-" + f + ".txt"));
  return read;
}

// One start at a moment: 示范银行's detail (its header read), then its day K-line held near
// the right edge and the finger moved left a few points at a time, the strip read at each
// stop. The stops are closer than a bar's width, so each of the newest bars is read however
// the chart lays them out.
struct kvxMarketDay {
  kvxMarketDay(std::string n, std::string c, bool firstStart = false)
      : name(std::move(n)), clock(std::move(c)), first(firstStart) {}
  std::string name, clock;
  bool first;
  std::string header;
  std::map<std::string, kvxDayBar> bars;  // by date, yyyymmdd

  void run(const std::string& homeName) {
    std::vector<std::string> steps = first ? kvxHomeShown : kvxLaterStart(kvxHomeShown);
    steps = kvxWithSteps(steps, kvxWatchList);
    steps = kvxWithSteps(steps, {"--tap", "@示范银行", "--wait-for", "删自选", "--wait-for", "成交量", "--dump-text",
                                 "dump:header", "--tap", "155,250", "--wait-gone", "叠加"});
    // A held finger becomes the cross once the press is long enough (the cross's own delay).
    steps = kvxWithSteps(steps, {"--press", "368,340", "--wait", "1.5"});
    std::vector<std::string> stops;
    for (int x = 368; x >= 320; x -= 4) {
      const std::string at = std::to_string(x);
      stops.push_back("bar-" + at);
      // The strip takes the cross's bar when the chart draws, so a screenshot comes first.
      steps = kvxWithSteps(
          steps, {"--move", at + ",340", "--screenshot", "shot:" + at, "--dump-text", "dump:" + stops.back()});
    }
    auto read = marketDaysRun(homeName, name, clock, kvxWithSteps(steps, {"--lift"}));
    header = read["header"];
    for (const auto& f : stops) {
      const std::string& shown = read[f];
      kvxDayBar bar;
      for (const char* row : {"开:", "高:", "低:", "收:", "涨:", "幅:", "量:"}) bar[row] = marketDaysAfter(shown, row);
      const std::string date = marketDaysAfter(shown, "时:");
      if (!date.empty()) bars[date] = bar;
    }
  }
  // A bar read this day (empty when the sweep did not reach it).
  kvxDayBar bar(const std::string& date) const {
    auto it = bars.find(date);
    return it == bars.end() ? kvxDayBar{} : it->second;
  }
};

TEST(kvxappMarketDays, AClosedDayReadsTheSameFromLaterDaysAndItsCloseIsTheNextDaysPreviousClose) {
  const std::string home = "kvxapp-market-days";
  std::filesystem::remove_all(kvx::testing::appHome() / home);
  // Thursday after the close (the year's last trading day), then Tuesday after the close,
  // New Year's Day and a weekend between them.
  kvxMarketDay thursday{"thursday", "2026-12-31T16:00", true};
  thursday.run(home);
  if (HasFailure()) return;
  kvxMarketDay tuesday{"tuesday", "2027-01-05T16:00"};
  tuesday.run(home);
  if (HasFailure()) return;

  // Wednesday's bar, and Thursday's once it is closed, alike from both later days.
  for (const char* date : {"20261230", "20261231"}) {
    const kvxDayBar then = thursday.bar(date), later = tuesday.bar(date);
    ASSERT_FALSE(then.empty()) << date << " not reached on Thursday";
    ASSERT_FALSE(later.empty()) << date << " not reached on Tuesday";
    for (const auto& [row, value] : then) {
      EXPECT_FALSE(value.empty()) << date << " " << row;
      EXPECT_EQ(later.at(row), value) << date << " " << row;
    }
  }
  // Each day's close is the 昨收 of the next trading day: Thursday's header reads Wednesday's,
  // Tuesday's reads Monday's (after the holiday and the weekend, Thursday's close is Monday's).
  EXPECT_EQ(marketDaysAfter(thursday.header, "昨收"), thursday.bar("20261230").at("收:")) << thursday.header;
  const kvxDayBar monday = tuesday.bar("20270104");
  ASSERT_FALSE(monday.empty()) << "20270104 not reached on Tuesday";
  EXPECT_EQ(marketDaysAfter(tuesday.header, "昨收"), monday.at("收:")) << tuesday.header;
  // The bar after the holiday changes from Thursday's close.
  const kvxDayBar closed = tuesday.bar("20261231");
  EXPECT_NEAR(marketDaysFigure(monday.at("收:")) - marketDaysFigure(monday.at("涨:")),
              marketDaysFigure(closed.at("收:")), 0.005)
      << monday.at("涨:") << " " << monday.at("收:") << " " << closed.at("收:");

  // Today's bar is the header's day in the header's unit: its 成交量 in hands.
  for (const kvxMarketDay* day : {&thursday, &tuesday}) {
    const std::string today = day == &thursday ? "20261231" : "20270105";
    const kvxDayBar bar = day->bar(today);
    ASSERT_FALSE(bar.empty()) << day->name << ": " << today << " not reached";
    EXPECT_EQ(bar.at("量:"), marketDaysAfter(day->header, "成交量") + "手") << day->name << "\n" << day->header;
    EXPECT_EQ(bar.at("开:"), marketDaysAfter(day->header, "今开")) << day->name;
    EXPECT_EQ(bar.at("高:"), marketDaysAfter(day->header, "最高")) << day->name;
    EXPECT_EQ(bar.at("低:"), marketDaysAfter(day->header, "最低")) << day->name;
  }
}

// The trade login of a start, on to the order form. A later start's login keeps the account
// typed before: it is selected and typed over.
std::vector<std::string> marketDaysLogin(bool first) {
  std::vector<std::string> steps = first ? kvxHomeShown : kvxLaterStart(kvxHomeShown);
  return kvxWithSteps(kvxWithSteps(steps, kvxTradeLoginAsked),
                      {"--tap", "150,103", "--key", "ctrl+a", "--type", "880001", "--tap", "150,150", "--type",
                       "111111", "--tap", "187,236", "--wait-for", "资金账号:88**01"});
}

// On the order form: 100 of 600000 at its limit up (`up`) or down, the price taken by a tap
// on the form's limit once the quote is in (its amount in 万); the confirmation and the answer read as
// `name`-confirm and -placed.
std::vector<std::string> marketDaysBuyAtLimit(bool up, const std::string& name) {
  return {"--tap", "120,127", "--type", "600000", "--wait-for", "600000(示范银行)", "--wait-for", "A880001001 股东账户",
          "--wait-for", "万", "--tap", up ? "78,276" : "190,276",
          // A person's pace: a second tap within a double tap's time of the first is no new tap.
          "--wait", "0.5", "--tap", "120,309", "--wait-for", "1/2仓", "--type", "100", "--tap", "120,390", "--wait-for",
          "确认买入该证券?", "--dump-text", "dump:" + name + "-confirm", "--tap", "107,424", "--wait-for",
          "委托成功,合同号:", "--dump-text", "dump:" + name + "-placed", "--tap", "187,370", "--wait-gone", "委托成功"};
}

// From the order form: 查询's 当日委托, each order's 详细 read as `name`-<order>, then 当日成交
// read as `name`-fills once `fillsShow` is on it; back on 查询.
std::vector<std::string> marketDaysOrdersAndFills(const std::vector<std::string>& orders, const std::string& name,
                                                  const std::string& fillsShow) {
  std::vector<std::string> steps{"--tap", "337,85",    "--wait-for", "资金查询",
                                 "--tap", "@当日委托", "--wait-for", "合同号"};
  for (const auto& id : orders)
    steps = kvxWithSteps(
        steps, {"--wait-for", id, "--tap", "@" + id, "--tap", "93,645", "--wait-for", "上条", "--dump-text",
                "dump:" + name + "-" + id, "--screenshot", "shot:" + id, "--tap", "22,42", "--wait-gone", "上条"});
  return kvxWithSteps(steps, {"--tap", "22,42", "--wait-for", "资金查询", "--tap", "@当日成交", "--wait-for",
                              "成交编号", "--wait-for", fillsShow, "--dump-text", "dump:" + name + "-fills",
                              "--screenshot", "shot:fills", "--tap", "22,42", "--wait-for", "资金查询"});
}

// From 查询: 资金查询's row in words, read as `name`-funds, and back.
std::vector<std::string> marketDaysFunds(const std::string& name) {
  return {"--tap",      "@资金查询", "--wait-for",  "人民币", "--tap",       "@人民币",
          "--tap",      "93,645",    "--wait-for",  "上条",   "--dump-text", "dump:" + name + "-funds",
          "--tap",      "22,42",     "--wait-gone", "上条",   "--tap",       "22,42",
          "--wait-for", "资金查询"};
}

// An order placed while the market does not trade, on New Year's Day (a Friday) and on the
// Saturday after it, is taken and waits, its money held back, with no fill on either day; at
// Monday's open the one at the limit up fills at Monday's price, the one at the old limit
// down (below Monday's) stays open and lapses at Monday's close, its money back.
TEST(kvxappMarketDays, AnOrderPlacedOnTheHolidayOrSaturdayWaitsForMondaysSession) {
  const std::string home = "kvxapp-market-days-orders";
  std::filesystem::remove_all(kvx::testing::appHome() / home);
  auto holiday =
      marketDaysRun(home, "holiday", "2027-01-01T10:00",
                    kvxWithSteps(kvxWithSteps(kvxWithSteps(marketDaysLogin(true), marketDaysBuyAtLimit(true, "up")),
                                              marketDaysOrdersAndFills({"1001"}, "holiday", "查无记录!")),
                                 marketDaysFunds("holiday")));
  if (HasFailure()) return;
  auto saturday =
      marketDaysRun(home, "saturday", "2027-01-02T10:00",
                    kvxWithSteps(kvxWithSteps(kvxWithSteps(marketDaysLogin(false), marketDaysBuyAtLimit(false, "down")),
                                              marketDaysOrdersAndFills({"1001", "1002"}, "saturday", "查无记录!")),
                                 marketDaysFunds("saturday")));
  if (HasFailure()) return;
  auto open =
      marketDaysRun(home, "open", "2027-01-04T10:30",
                    kvxWithSteps(marketDaysLogin(false), marketDaysOrdersAndFills({"1001", "1002"}, "open", "1001")));
  if (HasFailure()) return;
  auto closed = marketDaysRun(
      home, "closed", "2027-01-04T16:00",
      kvxWithSteps(kvxWithSteps(marketDaysLogin(false), marketDaysOrdersAndFills({"1001", "1002"}, "closed", "1001")),
                   marketDaysFunds("closed")));
  if (HasFailure()) return;

  EXPECT_NE(holiday["up-placed"].find("委托成功,合同号:1001"), std::string::npos) << holiday["up-placed"];
  EXPECT_NE(saturday["down-placed"].find("委托成功,合同号:1002"), std::string::npos) << saturday["down-placed"];
  auto priceOf = [](const std::string& confirm) {
    const size_t at = confirm.find("委托价格:");
    return at == std::string::npos ? std::nan("")
                                   : marketDaysFigure(confirm.substr(at + std::string("委托价格:").size()));
  };
  const double upPrice = priceOf(holiday["up-confirm"]), downPrice = priceOf(saturday["down-confirm"]);
  ASSERT_FALSE(std::isnan(upPrice) || std::isnan(downPrice)) << holiday["up-confirm"] << saturday["down-confirm"];
  EXPECT_GT(upPrice, downPrice);
  struct Seen {
    std::map<std::string, std::string>& texts;
    const char* day;
    const char* status1001;
    const char* status1002;  // "" when not placed yet
    bool filled;
  } seen[] = {{holiday, "holiday", "已报", "", false},
              {saturday, "saturday", "已报", "已报", false},
              {open, "open", "已成", "已报", true},
              {closed, "closed", "已成", "已撤", true}};
  for (const auto& d : seen) {
    SCOPED_TRACE(d.day);
    const std::string& first = d.texts[std::string(d.day) + "-1001"];
    EXPECT_EQ(marketDaysField(first, "状态"), d.status1001) << first;
    if (*d.status1002) {
      const std::string& second = d.texts[std::string(d.day) + "-1002"];
      EXPECT_EQ(marketDaysField(second, "状态"), d.status1002) << second;
    }
    const std::string& fills = d.texts[std::string(d.day) + "-fills"];
    EXPECT_EQ(fills.find("查无记录!") == std::string::npos, d.filled) << fills;
    EXPECT_EQ(fills.find("1002") == std::string::npos, true) << fills;
  }
  // Each order's money held back until it fills or lapses (beside what the account's other
  // open orders hold, the same on every day): none of it once one filled and the other lapsed.
  auto frozen = [](const std::string& funds) { return marketDaysFigure(marketDaysField(funds, "冻结资金")); };
  const double rest = frozen(closed["closed-funds"]);
  ASSERT_FALSE(std::isnan(rest)) << closed["closed-funds"];
  EXPECT_NEAR(frozen(holiday["holiday-funds"]) - rest, upPrice * 100, 0.005) << holiday["holiday-funds"];
  EXPECT_NEAR(frozen(saturday["saturday-funds"]) - rest, (upPrice + downPrice) * 100, 0.005)
      << saturday["saturday-funds"];
}

// At the close and over the weekend the intraday chart's 现手 is the volume of 明细's last
// trade, the closing one stamped 15:00.
TEST(kvxappMarketDays, TheChartsLastHandIsTheClosingTradesAfterTheClose) {
  const std::string home = "kvxapp-market-days-hand";
  std::filesystem::remove_all(kvx::testing::appHome() / home);
  bool first = true;
  for (const char* clock : {"2026-12-28T16:00", "2027-01-02T10:00"}) {
    SCOPED_TRACE(clock);
    std::vector<std::string> steps = first ? kvxHomeShown : kvxLaterStart(kvxHomeShown);
    first = false;
    steps = kvxWithSteps(kvxWithSteps(steps, kvxWatchList),
                         {"--tap", "@示范银行", "--wait-for", "删自选", "--wait-for", "现手", "--tap", "@明细",
                          "--wait-for", "15:00", "--dump-text", "dump:detail", "--screenshot", "shot:detail"});
    auto read = marketDaysRun(home, clock[9] == '8' ? "monday" : "saturday", clock, steps);
    if (HasFailure()) return;
    const std::string& shown = read["detail"];
    // The chart's line ("均价 8.23   现手 99 ") and the closing trade's rows (time, price, hands).
    std::string hand, closing;
    const auto lines = kvxDumpLines(shown);
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t at = lines[i].find("现手 ");
      if (lines[i].rfind("均价", 0) == 0 && at != std::string::npos) {
        std::string rest = lines[i].substr(at + std::string("现手 ").size());
        hand = rest.substr(0, rest.find(' '));
      }
      if (lines[i] == "15:00" && i + 2 < lines.size()) closing = lines[i + 2];
    }
    EXPECT_FALSE(hand.empty()) << shown;
    EXPECT_EQ(hand, closing) << shown;
  }
}

}  // namespace
