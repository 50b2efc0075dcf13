#include "SimHomeData.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include "SimMarket.h"
#include "SimServer.h"

namespace {

std::string homeErr(const kvxsim::Answer& a) { return a.fields.contains("ErrorNo") ? a.fields.get("ErrorNo").text() : "0"; }

TEST(SimHomeData, HomePageRowsUntilTheChecksumIsCurrent) {
  kvxsim::HomeData d;
  d.setPictureBase("http://127.0.0.1:9");
  EXPECT_EQ(homeErr(d.answer(kvxsim::simRequest(28001))), "-1");  // no screen size
  auto a = d.answer(kvxsim::simRequest(28001, {{"Width", "750"}, {"Height", "1334"}, {"Crc", ""}}));
  EXPECT_EQ(a.fields.get("Crc").text(), kvxsim::kSimHomePageCrc);
  EXPECT_EQ(a.fields.get("Bg_image").text(), "http://127.0.0.1:9/bg.png");
  EXPECT_EQ(a.fields.get("Grid").text().rfind("hq|行情|http://127.0.0.1:9/hq\r\n", 0), 0u);
  auto same = d.answer(kvxsim::simRequest(28001, {{"Width", "750"}, {"Height", "1334"}, {"Crc", kvxsim::kSimHomePageCrc}}));
  EXPECT_FALSE(same.fields.contains("Grid"));
}

TEST(SimHomeData, AccountsAndSecurities) {
  kvxsim::HomeData d;
  EXPECT_EQ(d.answer(kvxsim::simRequest(41081, {{"Account", "1"}, {"CheckKEY", "0"}})).fields.get("Volume").text(), "1");
  d.setLogVolume("1", 4);
  EXPECT_EQ(d.answer(kvxsim::simRequest(41081, {{"Account", "1"}, {"CheckKEY", "0"}})).fields.get("Volume").text(), "0");
  EXPECT_EQ(homeErr(d.answer(kvxsim::simRequest(41081))), "-1");

  auto held = d.answer(kvxsim::simRequest(117, {{"Account", kvxsim::kSimDemoAccount}}));
  EXPECT_EQ(held.fields.get("STOCKINDEX").text(), "0");
  EXPECT_EQ(held.fields.get("Grid").text().rfind("600001|海岳银行|1000|9.85|", 0), 0u);  // cost, not the last price
  EXPECT_EQ(homeErr(d.answer(kvxsim::simRequest(117, {{"Account", "x"}}))), "-1");

  EXPECT_EQ(d.answer(kvxsim::simRequest(41323, {{"mobile_tel", kvxsim::kSimDemoMobile}})).fields.get("BSHARE").text(), "1");
  EXPECT_EQ(homeErr(d.answer(kvxsim::simRequest(41323, {{"mobile_tel", "139"}}))), "-100");

  auto found = d.answer(kvxsim::simRequest(32, {{"StockCode", "600001"}}));
  EXPECT_EQ(found.fields.get("BinData").text(), "600001|海岳银行");
  EXPECT_EQ(found.fields.get("NewMarketNo").text(), std::to_string(0x1101));
  EXPECT_EQ(d.answer(kvxsim::simRequest(32, {{"StockCode", "nope"}})).fields.get("BinData").text(), "");
  EXPECT_EQ(d.answer(kvxsim::simRequest(44001)).fields.get("url").text(), "http://127.0.0.1/info/notice.html");
}

TEST(SimHomeData, WatchListQuotesCarryPricesOfTheDemoMarket) {
  kvxsim::WatchLists w;
  auto a = w.answer(kvxsim::simRequest(60, {{"Grid", "600001|4353,999999"}}));
  auto grid = a.fields.get("Grid").text();
  EXPECT_EQ(grid.substr(0, grid.find("\r\n")), "名称|代码|最新|幅度");
  EXPECT_NE(grid.find("S.海岳银行|600001|"), std::string::npos);
  EXPECT_NE(grid.find("S.999999|999999|0|0.00%"), std::string::npos);
  EXPECT_EQ(a.fields.get("NewMarketNo").text(), "4353|0");
}

}  // namespace
