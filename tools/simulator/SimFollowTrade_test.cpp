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

namespace {

TEST(SimFollowTrade, FollowingAndStoppingWithTheirRefusals) {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::KLine kline(sim, market, false);
  kvxsim::FollowTrade follow(sim, market, kline, false);
  auto req = [](int action, ns::Dictionary fields) {
    kvxsim::Request r;
    r.action = action;
    r.fields = std::move(fields);
    return r;
  };
  auto ask = [&](const char* mobile, const char* code, const char* price) {
    return follow.follow(req(41327, ns::Dictionary{{"MOBILECODE", ns::Value(mobile)},
                                                   {"STOCKCODE", ns::Value(code)},
                                                   {"PRICE", ns::Value(price)}}));
  };
  struct Case {
    const char *mobile, *code, *price, *message;
    bool ok;
  } cases[] = {
      {"13900000001", "600001", "10.00", "关注成功", true},
      {"13900000001", "600001", "10.50", "修改关注价成功", true},
      {"1390000000", "600001", "10.00", "关注失败: 手机号码无效", false},
      {"1390000000a", "600001", "10.00", "关注失败: 手机号码无效", false},
      {"13900000001", "999999", "10.00", "关注失败: 无此股票", false},
      {"13900000001", "600002", "0", "关注失败: 关注价格无效", false},
      {"13900000001", "600002", "abc", "关注失败: 关注价格无效", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mobile) + " " + c.code + " " + c.price);
    auto a = ask(c.mobile, c.code, c.price);
    EXPECT_EQ(a.fields.get("ErrorMessage").stringValue(), c.message);
    EXPECT_EQ(a.fields.find("ErrorNo") != nullptr, !c.ok);
  }
  EXPECT_EQ(follow.followedPrice("13900000001", "600001"), "10.50");
  EXPECT_FALSE(follow.followedPrice("13900000001", "600002"));
  auto stop = [&](const char* code) {
    return follow.unfollow(req(41328, ns::Dictionary{{"MOBILECODE", ns::Value("13900000001")}, {"STOCKCODE", ns::Value(code)}}));
  };
  EXPECT_EQ(stop("600001").fields.get("ErrorMessage").stringValue(), "取消关注成功");
  EXPECT_FALSE(follow.followedPrice("13900000001", "600001"));
  EXPECT_EQ(stop("600001").fields.get("ErrorMessage").stringValue(), "取消关注失败: 未关注该股票");
}

}  // namespace
