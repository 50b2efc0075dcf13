/*
 * Checks the rights answers by action and the binary records by byte offset. The record test
 * derives its expected values from the same quote it hands to the builders, so it pins the layout
 * rather than particular prices.
 */
#include "SimLevel2.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <cstring>

#include "SimServer.h"

namespace {

int32_t l2At(const ns::Data& d, size_t at) {
  int32_t v;
  // Copies the bytes because offsets such as 13 are not aligned for an int32_t.
  std::memcpy(&v, d.data() + at, 4);
  return v;
}

TEST(SimLevel2, RightsAnswersCarryAPositiveErrorNumberAndTheGrid) {
  auto granted = kvxsim::level2RightsAnswer(
      kvxsim::simRequest(41094, {{"uniqueid", "U"}, {"accountlist", std::string("2|") + kvxsim::kSimLevel2Mobile}}));
  EXPECT_EQ(granted.fields.get("ErrorNo").text(), "1");
  EXPECT_NE(granted.fields.get("grid2").text().find("|level2|"), std::string::npos);
  // An empty mobile is not the demo number, so the grid has no granting row.
  auto other = kvxsim::level2RightsAnswer(kvxsim::simRequest(41094, {{"uniqueid", "U"}, {"accountlist", "2|"}}));
  EXPECT_EQ(other.fields.get("grid2").text().find("level2"), std::string::npos);
  // Each action appears once with the fields it needs and once lacking one.
  struct Case {
    int action;
    ns::Dictionary fields;
    const char* errorNo;
  } cases[] = {{20250, {{"uniqueid", "U"}}, "1"},  {20250, {}, "-1"},
               {42004, {{"uniqueid", "U"}}, "1"},  {42004, {}, "-1"},
               {20251, {{"uniqueid", "U"}, {"accountindex", "M"}}, "1"}, {20251, {{"uniqueid", "U"}}, "-1"}};
  for (const auto& c : cases)
    EXPECT_EQ(kvxsim::level2RightsAnswer(kvxsim::simRequest(c.action, c.fields)).fields.get("ErrorNo").text(), c.errorNo)
        << c.action;
}

TEST(SimLevel2, TheQueueRecordHoldsTheBestLevelsOrders) {
  kvxsim::Market market;
  // A fixed minute within the session; before the open the quote has no levels and the order count
  // would be 0.
  market.setTime({20170322, 10, 31});
  const auto* bank = market.find("600001");
  ASSERT_NE(bank, nullptr);
  auto q = market.quote(*bank);
  ns::Data d = kvxsim::orderQueueRecord(q, 103100);
  ASSERT_EQ(d.size(), kvxsim::kSimOrderQueueSize);
  for (auto [base, level] : {std::pair<size_t, kvxsim::Level>{0, q.bid[0]}, {2093, q.ask[0]}}) {
    EXPECT_EQ(l2At(d, base), 103100);
    EXPECT_EQ(l2At(d, base + 13), level.price);
    // The count follows the price at base + 13, and the volumes start at base + 21.
    int32_t n = l2At(d, base + 17);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 50);
    int64_t sum = 0;
    for (int k = 0; k < n; ++k) sum += l2At(d, base + 21 + 4 * static_cast<size_t>(k));
    EXPECT_EQ(sum, static_cast<int64_t>(level.volume));
  }
  ns::Data ten = kvxsim::priceTenRecord(q);
  // The best ask sits in slot 9 (9 * 8 = 72), the best bid in slot 10.
  EXPECT_EQ(l2At(ten, 72), q.ask[0].price);
  EXPECT_EQ(l2At(ten, 80), q.bid[0].price);
  kvxsim::Request r = kvxsim::simRequest(20115, {{"StockCode", "600001"}});
  EXPECT_EQ(kvxsim::orderQueueAnswer(market, r, false).fields.get("ANSWERNO").text(), "0");
  EXPECT_FALSE(kvxsim::orderQueueAnswer(market, r, false).fields.contains("Grid"));
  EXPECT_NE(kvxsim::orderQueueAnswer(market, r, true).fields.get("Grid").text(), "");
}

}  // namespace
