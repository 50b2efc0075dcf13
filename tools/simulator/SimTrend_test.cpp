// Functions 20109 and 20118 of the demo market, answered directly.
#include "SimTrend.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "SimQuoteEncode.h"

// Each expected size is the trading minutes passed plus one for the open, or nothing before the
// session starts.
TEST(SimTrend, MinutesUpToTheClock) {
  kvxsim::Market market;
  kvxsim::Server server;
  // false leaves the handlers uninstalled; the tests call the methods directly, without a request
  // going through the server.
  kvxsim::Trend trend(server, market, false);
  struct Case {
    const char* code;
    kvxsim::MarketTime t;
    size_t minutes;
  } cases[] = {{"600001", {20170322, 9, 0}, 0},    {"600001", {20170322, 9, 31}, 2},
               {"600001", {20170322, 10, 31}, 62}, {"600001", {20170322, 12, 0}, 121},
               {"600001", {20170322, 15, 30}, 241}, {"00801", {20170322, 16, 10}, 331}};
  for (const auto& c : cases) {
    market.setTime(c.t);
    EXPECT_EQ(trend.minutes(*market.find(c.code), c.t).size(), c.minutes) << c.code << " " << c.t.minuteOfDay();
  }
  EXPECT_EQ(kvxsim::Trend::positions(kvxsim::Session::Exchange), 241);
  EXPECT_EQ(kvxsim::Trend::periods(kvxsim::Session::HongKong), "09:30|12:00|13:00|16:00|");
}

TEST(SimTrend, AnswersFromTheStartPosition) {
  kvxsim::Market market;
  market.setTime({20170322, 10, 31});
  kvxsim::Server server;
  kvxsim::Trend trend(server, market, false);
  auto full = trend.minutesAnswer(kvxsim::simRequest(20109, {{"StockCode", "600001"}, {"StartPos", "0"}}));
  EXPECT_EQ(full.fields.get("ErrorNo").text(), "62");
  EXPECT_EQ(full.fields.get("MaxCount").text(), "241");
  EXPECT_EQ(full.fields.get("BeginDate").text(), "09:30|11:30|13:00|15:00|");
  EXPECT_FALSE(full.fields.contains("Lead"));
  // At 10:31 the positions run from 0 to 61, so a start at 61 gets exactly the last record.
  auto later = trend.minutesAnswer(kvxsim::simRequest(20109, {{"StockCode", "600001"}, {"StartPos", "61"}}));
  EXPECT_EQ(later.fields.get("ErrorNo").text(), "1");
  EXPECT_EQ(later.fields.get("StartPos").text(), "61");
  // The reset flag (head byte 42) only on answers from the first minute.
  auto flag = [](const kvxsim::Answer& a) {
    std::string t = a.fields.get("BinData").text();
    // BinData is the code, a "|" and then the base64 text; only the part behind the bar is
    // decoded.
    std::string b64 = t.substr(t.find('|') + 1);
    static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : b64) {
      if (c == '=') break;
      // Each character adds six bits and a byte is taken once eight are there. Older bits stay in
      // acc, but the cast to uint8_t cuts them off.
      acc = (acc << 6) | static_cast<uint32_t>(abc.find(c));
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out.push_back(static_cast<uint8_t>(acc >> bits));
      }
    }
    // Head byte 42 is byte 26 here, as the first 16 are not sent. A text that is too short gives
    // 255, which matches neither expected flag.
    return out.size() > 26 ? out[26] : 255;
  };
  EXPECT_EQ(flag(full), 1);
  EXPECT_EQ(flag(later), 0);
  auto index = trend.minutesAnswer(kvxsim::simRequest(20109, {{"StockCode", "1A0001"}, {"StartPos", "0"}}));
  EXPECT_TRUE(index.fields.contains("Lead"));
  auto hk = trend.minutesAnswer(kvxsim::simRequest(20109, {{"StockCode", "00801"}, {"Account", "HK1"}}));
  EXPECT_EQ(hk.fields.get("ZXID").text(), "2");
  EXPECT_EQ(hk.fields.get("Account").text(), "HK1");
  // An unknown code must come back as an error answer, with -1 where a good answer has its record
  // count.
  EXPECT_EQ(trend.minutesAnswer(kvxsim::simRequest(20109, {{"StockCode", "nope"}})).fields.get("ErrorNo").text(), "-1");
}

TEST(SimTrend, FundFlowRows) {
  kvxsim::Market market;
  market.setTime({20170322, 10, 31});
  kvxsim::Server server;
  kvxsim::Trend trend(server, market, false);
  auto a = trend.fundFlowAnswer(kvxsim::simRequest(20118, {{"StockCode", "600001"}, {"StartPos", "0"}, {"MaxCount", "1000"}}));
  std::string text = a.fields.get("BinData").text();
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "时间|净|主|大|中|散");
  // Every row is preceded by its line break and the header has none before it, so the breaks count
  // the data rows: 62 for 61 minutes and the open.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 62);
  auto last = trend.fundFlowAnswer(kvxsim::simRequest(20118, {{"StockCode", "600001"}, {"StartPos", "61"}, {"MaxCount", "1"}}));
  std::string t2 = last.fields.get("BinData").text();
  // MaxCount 1 asks for row 61 and all newer ones; with the clock at 10:31 there are none newer,
  // so one row is right.
  EXPECT_EQ(std::count(t2.begin(), t2.end(), '\n'), 1);
  // Position 61 lies 61 minutes after 09:30, so the row has to carry 10:31.
  EXPECT_NE(t2.find("\r\n10:31|"), std::string::npos);
  EXPECT_EQ(kvxsim::Trend::flowText(15000), "1.50亿");
  // 3200 is below the limit of 10000, so a negative amount keeps the smaller unit and its sign.
  EXPECT_EQ(kvxsim::Trend::flowText(-3200), "-3200.00万");
}

TEST(SimTrend, FiveDaysPastDaysAndCodesAlone) {
  kvxsim::Market market;
  market.setTime({20170322, 10, 31});  // a Wednesday
  kvxsim::Server server;
  kvxsim::Trend trend(server, market, false);
  // The last five trading days, the weekend skipped, today up to the clock.
  auto five = trend.minutesAnswer(
      kvxsim::simRequest(20109, {{"stockcode", "600001"}, {"StartPos", "0"}, {"begindate", "-5"}, {"NewMarketNo", "4353"}}));
  EXPECT_EQ(five.fields.get("EndDate").text(), "20170316|20170317|20170320|20170321|20170322");
  // Five blocks of 241 positions. Today counts in full here, though just 62 of its records exist
  // yet.
  EXPECT_EQ(five.fields.get("MaxCount").text(), "1205");
  EXPECT_EQ(five.fields.get("ErrorNo").text(), std::to_string(4 * 241 + 62));
  const auto* bank = market.find("600001");
  auto monday = trend.dayMinutes(*bank, 20170320);
  ASSERT_EQ(monday.size(), 241u);
  // A refresh from the last held minute gets it and nothing more.
  auto later = trend.minutesAnswer(kvxsim::simRequest(20109, {{"stockcode", "600001"}, {"StartPos", "1025"}, {"begindate", "-5"}}));
  // The five days hold 4 * 241 + 62 = 1026 records, so 1025 is the last position.
  EXPECT_EQ(later.fields.get("ErrorNo").text(), "1");

  // One past day: its own minutes and head; a weekend, a future or a malformed date none.
  auto past = trend.minutesAnswer(kvxsim::simRequest(20109, {{"StockCode", "600001"}, {"StartPos", "0"}, {"BeginDate", "20170320"}}));
  EXPECT_EQ(past.fields.get("ErrorNo").text(), "241");
  EXPECT_EQ(past.fields.get("EndDate").text(), "20170320");
  // Two past days must differ in their packed prices, which shows that the date reaches the quotes
  // and not just EndDate.
  EXPECT_NE(past.fields.get("Grid").text(), trend.minutesAnswer(kvxsim::simRequest(20109, {{"StockCode", "600001"}, {"BeginDate", "20170321"}})).fields.get("Grid").text());
  // In turn a Saturday, the day after the clock's date, a date one digit short, no number at all,
  // and a month 13 that already fails for being later than today.
  for (const char* date : {"20170318", "20170323", "2017032", "x", "20171340"}) {
    auto none = trend.minutesAnswer(kvxsim::simRequest(20109, {{"StockCode", "600001"}, {"BeginDate", date}}));
    EXPECT_EQ(none.fields.get("ErrorNo").text(), "0") << date;
    EXPECT_FALSE(none.fields.contains("Grid")) << date;
  }
  // Kind 0 (an overlay picked by code): the code finds the index and its kind comes back.
  auto overlay = trend.minutesAnswer(kvxsim::simRequest(20109, {{"StockCode", "2A01"}, {"NewMarketNo", "0"}}));
  EXPECT_EQ(overlay.fields.get("NewMarketNo").text(), std::to_string(0x1200));
  EXPECT_TRUE(overlay.fields.contains("Lead"));
}

TEST(SimTrend, AnIndexsLeadStaysNearNought) {
  kvxsim::Market market;
  kvxsim::Server server;
  kvxsim::Trend trend(server, market, false);
  for (const char* code : {"1A0001", "2A01", "BK0475"}) {
    // The time is passed in, so the market's own clock need not be set. 15:30 is past the close
    // and gives the full day.
    auto minutes = trend.minutes(*market.find(code), {20170322, 15, 30});
    ASSERT_EQ(minutes.size(), 241u) << code;
    // The bound alone would also hold for a lead stuck at 0, so the test asks for at least one
    // other value.
    bool moves = false;
    for (const auto& m : minutes) {
      EXPECT_LE(std::abs(m.lead), 15) << code;
      moves |= m.lead != 0;
    }
    EXPECT_TRUE(moves) << code;
  }
}
