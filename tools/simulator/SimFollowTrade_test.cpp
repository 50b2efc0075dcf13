// The follow-trade order records (41335) of the demo trader, answered directly.
#include "SimFollowTrade.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

kvxsim::Request followRequest(ns::Dictionary fields) {
  kvxsim::Request r;
  r.action = 41335;
  r.fields = std::move(fields);
  return r;
}

std::vector<std::vector<std::string>> followRows(const kvxsim::Answer& a) {
  std::vector<std::vector<std::string>> rows;
  std::string grid = a.fields.get("Grid").stringValue();
  size_t at = 0;
  while (at < grid.size()) {
    size_t end = grid.find("\r\n", at);
    if (end == std::string::npos) end = grid.size();
    std::vector<std::string> row;
    std::string line = grid.substr(at, end - at);
    size_t p = 0;
    for (size_t bar; (bar = line.find('|', p)) != std::string::npos; p = bar + 1) row.push_back(line.substr(p, bar - p));
    row.push_back(line.substr(p));
    rows.push_back(row);
    at = end + 2;
  }
  return rows;
}

TEST(SimFollowTrade, RecordsLieOnTheLatestBarsAtPricesInsideThem) {
  kvxsim::Server sim;
  kvxsim::Market market;
  market.setTime({20170322, 10, 31});
  kvxsim::KLine kline(sim, market, false);
  kvxsim::FollowTrade follow(sim, market, kline, false);
  auto bars = kline.bars(*market.find("600001"), 0, 0, 0);
  ASSERT_GE(bars.size(), 4u);
  auto rows = followRows(follow.answer(followRequest(
      {{"StockCode", "600001"}, {"MobileCode_BZ", "139"}, {"begindate", std::to_string(bars.front().date)},
       {"enddate", std::to_string(bars.back().date)}})));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][1], "委托类型");
  const std::string newest = std::to_string(bars.back().date);
  EXPECT_EQ(rows[3][0], newest + "0930");
  EXPECT_EQ(rows[3][1], "1");
  EXPECT_EQ(rows[3][3], "2");
  EXPECT_EQ(rows[4][1], "3");
  EXPECT_EQ(rows[2][0], std::to_string(bars[bars.size() - 2].date) + "1400");
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 4u);
    const kvxsim::KBar* bar = nullptr;
    for (const auto& b : bars)
      if (std::to_string(b.date) == rows[i][0].substr(0, 8)) bar = &b;
    ASSERT_TRUE(bar) << rows[i][0];
    double price = std::atof(rows[i][2].c_str()) * 1000;
    EXPECT_GE(price, bar->low - 0.5) << rows[i][0];
    EXPECT_LE(price, bar->high + 0.5) << rows[i][0];
  }

  // A range ending before the newest bar moves the demo orders back with it.
  auto earlier = followRows(follow.answer(followRequest(
      {{"StockCode", "600001"}, {"MobileCode_BZ", "139"}, {"enddate", std::to_string(bars[bars.size() - 2].date)}})));
  ASSERT_EQ(earlier.size(), 5u);
  EXPECT_EQ(earlier[3][0], std::to_string(bars[bars.size() - 2].date) + "0930");
}

TEST(SimFollowTrade, ErrorsUnknownCodesAndScriptedRows) {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::KLine kline(sim, market, false);
  kvxsim::FollowTrade follow(sim, market, kline, false);
  EXPECT_EQ(follow.answer(followRequest({{"MobileCode_BZ", "139"}})).fields.get("ErrorNo").stringValue(), "-1");
  EXPECT_EQ(follow.answer(followRequest({{"StockCode", "600001"}})).fields.get("ErrorNo").stringValue(), "-1");
  EXPECT_EQ(followRows(follow.answer(followRequest({{"StockCode", "999999"}, {"MobileCode_BZ", "139"}}))).size(), 1u);
  follow.setRecords(std::vector<std::vector<std::string>>{{"201703220930", "1", "10.50", "2"}});
  auto rows = followRows(follow.answer(followRequest({{"StockCode", "600001"}, {"MobileCode_BZ", "139"}})));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][2], "10.50");
}

}  // namespace
