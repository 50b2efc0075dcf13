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

// A price read ("-0.11"); not a number when there is none.
double marketDaysFigure(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  return text.empty() || end == text.c_str() ? std::nan("") : v;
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
    kvxAppRun app(homeName);
    const std::filesystem::path home = app.home();
    auto dump = [&](const std::string& what) { return (home / (name + "-" + what + ".txt")).string(); };
    std::vector<std::string> steps = first ? kvxHomeShown : kvxLaterStart(kvxHomeShown);
    steps = kvxWithSteps(steps, kvxWatchList);
    steps = kvxWithSteps(steps, {"--tap", "@示范银行", "--wait-for", "删自选", "--wait-for", "成交量", "--dump-text",
                                 dump("header"), "--tap", "155,250", "--wait-gone", "叠加"});
    // A held finger becomes the cross once the press is long enough (the cross's own delay).
    steps = kvxWithSteps(steps, {"--press", "368,340", "--wait", "1.5"});
    std::vector<std::string> stops;
    for (int x = 368; x >= 320; x -= 4) {
      const std::string at = std::to_string(x);
      stops.push_back(dump("bar-" + at));
      // The strip takes the cross's bar when the chart draws, so a screenshot comes first.
      steps = kvxWithSteps(steps, {"--move", at + ",340", "--screenshot",
                                   app.png("kvxapp-market-days-" + name + "-" + at), "--dump-text", stops.back()});
    }
    const std::string done = dump("done");
    for (const auto& f : stops) std::filesystem::remove(f);
    std::filesystem::remove(dump("header"));
    std::filesystem::remove(done);
    kvxAppRunMode mode;
    mode.env.push_back("KVX_CLOCK=" + clock);
    ASSERT_TRUE(app.start(kvxWithSteps(steps, {"--lift", "--dump-text", done, "--wait", "600"}), mode));
    bool ended = false;
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(done) || (ended = app.wait(0) != -1); }, 400))
        << name << "\n"
        << app.output();
    ASSERT_FALSE(ended) << name << "\n" << app.output();
    app.kill(SIGKILL);
    EXPECT_EQ(app.wait(30), 128 + SIGKILL);
    EXPECT_TRUE(kvxPollUntil([&] { return kvxMarkedProcesses(app.mark()).empty(); }, 30));
    header = kvxAppRun::read(dump("header"));
    for (const auto& f : stops) {
      const std::string shown = kvxAppRun::read(f);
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
  if (HasFatalFailure()) return;
  kvxMarketDay tuesday{"tuesday", "2027-01-05T16:00"};
  tuesday.run(home);
  if (HasFatalFailure()) return;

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

}  // namespace
