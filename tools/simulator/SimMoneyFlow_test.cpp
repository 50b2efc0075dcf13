// The money-flow functions of the demo market: 20130 by category and 20119 big orders.
#include "SimMoneyFlow.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "SimQuoteEncode.h"
#include "foundation/Text.h"
#include "kvxBase64.h"

namespace {

// A request with just an action and a stock code, as the answer methods are called here directly
// and not through the server.
kvxsim::Request moneyFlowReq(int action, const std::string& code) {
  kvxsim::Request r;
  r.action = action;
  r.fields = ns::Dictionary{{"StockCode", code}};
  return r;
}

std::vector<std::vector<std::string>> moneyFlowRows(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  for (const auto& l : ns::componentsSeparatedByString(text, "\r\n")) out.push_back(ns::componentsSeparatedByString(l, "|"));
  return out;
}

// The flow keeps references to the server and the market, so it must stay declared after both. It
// is built with install false, and the clock is fixed at 10:31, which keeps the day's amount the
// same on each run.
class SimMoneyFlowTest : public ::testing::Test {
 protected:
  void SetUp() override { market.setTime({20170322, 10, 31}); }
  kvxsim::Market market;
  kvxsim::Server server;
  kvxsim::MoneyFlow flow{server, market, false};
};

}  // namespace

TEST_F(SimMoneyFlowTest, CategoriesFollowTheDaysAmountWithNetsOfBothSigns) {
  auto a = flow.flowAnswer(moneyFlowReq(20130, "600001"));
  const auto* inst = market.find("600001");
  ASSERT_NE(inst, nullptr);
  auto q = market.quote(*inst);
  EXPECT_EQ(a.fields.get("WTAccount").text(), kvxsim::wtAccountText(q));
  EXPECT_EQ(a.fields.get("NewMarketNo").text(), std::to_string(inst->kind));
  auto rows = moneyFlowRows(a.fields.get("Grid").text());
  ASSERT_EQ(rows.size(), 7u);
  const char* names[] = {"主力", "超大单", "大单", "散户", "机构", "大户"};
  double sum = 0;
  for (size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 4u);
    EXPECT_EQ(rows[r][0], names[r - 1]);
    double in = std::atof(rows[r][1].c_str()), out = std::atof(rows[r][2].c_str());
    EXPECT_GT(in, 0);
    EXPECT_GT(out, 0);
    // Cells are printed with two decimals, so the printed net can differ by 0.01 from the
    // difference of the printed sides; 0.011 allows that step.
    EXPECT_NEAR(std::atof(rows[r][3].c_str()), in - out, 0.011);
    sum += in + out;
  }
  // The rows overlap, so they add up to 1.40 times the amount: 50000000 traded is 5000 units and
  // gives 7000.
  EXPECT_NEAR(sum, q.amount / 10000.0 * 1.40, 0.1);
  // Over the demo's shares the main force both buys and sells on balance.
  bool plus = false, minus = false;
  for (const auto& i : market.instruments()) {
    auto rr = kvxsim::MoneyFlow::flowRows(market.quote(i));
    (rr[0].in >= rr[0].out ? plus : minus) = true;
  }
  EXPECT_TRUE(plus && minus);
  EXPECT_EQ(flow.flowAnswer(moneyFlowReq(20130, "nope")).fields.get("ErrorNo").text(), "-1");
}

TEST_F(SimMoneyFlowTest, BigOrdersHaveTwelveRowsSharesOfOneAndAColourPerSideRow) {
  auto a = flow.bigOrderAnswer(moneyFlowReq(20119, "600001"));
  auto rows = moneyFlowRows(a.fields.get("Grid").text());
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0][1], "主动买入(手)");
  EXPECT_EQ(rows[6][1], "主动卖出(手)");
  // Each side is a block of six rows starting at 0 or 6: title, heads, then the size classes at
  // offsets 2 to 5.
  for (int side : {0, 6}) {
    EXPECT_EQ(rows[side + 1].size(), 3u);
    double share = 0;
    for (int c = 2; c < 6; ++c) share += std::atof(rows[side + c][2].c_str());
    EXPECT_NEAR(share, 1.0, 0.03);
  }
  auto side = moneyFlowRows(a.fields.get("Level2Bin").text());
  ASSERT_EQ(side.size(), 4u);
  for (const auto& r : side) EXPECT_EQ(r.size(), 3u);
  auto bin = kvxdataFromBase64String(a.fields.get("BinData").text());
  ASSERT_TRUE(bin);
  EXPECT_EQ(bin->size(), side.size() + 2);
  // In 3-3-2 form 0xE0 is full red with no green or blue, and 0x1C is full green. Index 2 is the
  // first byte after the two leading ones.
  EXPECT_EQ((*bin)[2], 0xE0);  // buying in the up colour
  EXPECT_EQ((*bin)[3], 0x1C);
}
