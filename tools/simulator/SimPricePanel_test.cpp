// Functions 43 and 37 of the demo market, answered directly.
#include "SimPricePanel.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "SimQuoteEncode.h"

TEST(SimPricePanel, PriceRecordOfEveryInstrument) {
  kvxsim::Market market;
  market.setTime({20170322, 10, 31});
  kvxsim::Server server;
  kvxsim::PricePanel panel(server, market);
  for (const auto& i : market.instruments()) {
    auto a = panel.priceAnswer(kvxsim::simRequest(43, {{"StockCode", i.code}, {"level", "2"}}));
    kvxsim::Quote q = market.quote(i);
    ASSERT_EQ(a.fields.get("BinData").text(), kvxsim::wtAccountText(q)) << i.code;
    EXPECT_EQ(a.fields.get("NewMarketNo").text(), std::to_string(i.kind));
    EXPECT_EQ(a.fields.get("stocktype").text(), std::to_string(i.kind));
    EXPECT_EQ(a.fields.get("Level2Bin").text(), kvxsim::answerNoText(q));
    EXPECT_EQ(a.fields.contains("QuoteAdd"), !kvxsim::quoteAddText(q).empty()) << i.code;
  }
  auto plain = panel.priceAnswer(kvxsim::simRequest(43, {{"StockCode", "600001"}}));
  EXPECT_FALSE(plain.fields.contains("Level2Bin"));
  EXPECT_TRUE(panel.priceAnswer(kvxsim::simRequest(43, {{"StockCode", "360001"}})).fields.contains("QuoteAdd"));
  EXPECT_EQ(panel.priceAnswer(kvxsim::simRequest(43, {{"StockCode", "nope"}})).fields.get("ErrorNo").text(), "-1");
}

TEST(SimPricePanel, FinanceLinesForSharesOnly) {
  kvxsim::Market market;
  kvxsim::Server server;
  kvxsim::PricePanel panel(server, market);
  auto a = panel.financeAnswer(kvxsim::simRequest(37, {{"StockCode", "600001"}, {"StartPos", "0"}, {"MaxCount", "30"}}));
  std::string grid = a.fields.get("Grid").text();
  EXPECT_NE(grid.find("每股收益:"), std::string::npos);
  EXPECT_NE(grid.find("所属行业:银行\r\n"), std::string::npos);
  auto lines = kvxsim::PricePanel::financeLines(*market.find("600001"));
  EXPECT_EQ(std::count(grid.begin(), grid.end(), '\n'), static_cast<long>(lines.size()));
  auto paged = panel.financeAnswer(kvxsim::simRequest(37, {{"StockCode", "600001"}, {"StartPos", "6"}, {"MaxCount", "1"}}));
  EXPECT_EQ(paged.fields.get("Grid").text(), lines[6] + "\r\n");
  for (const char* code : {"1A0001", "BK0475", "IF1703", "USDCNH"})
    EXPECT_EQ(panel.financeAnswer(kvxsim::simRequest(37, {{"StockCode", code}})).fields.get("Grid").text(), "") << code;
}
