/*
 * Calls indexComponentsAnswer directly, with no server between, and reads the result back from the
 * reply's "NewMarketNo" and "Grid" texts.
 */
#include "SimIndexComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SimMarket.h"

namespace {

kvxsim::Request componentRequest(const std::string& code, const std::string& maxCount = "30") {
  kvxsim::Request r;
  r.action = 20191;
  r.fields.set("StockCode", ns::Value(code));
  r.fields.set("MaxCount", ns::Value(maxCount));
  r.fields.set("StartPos", ns::Value("1"));
  return r;
}

// The rows' kinds of an answer ("|"-joined in "NewMarketNo").
std::string kinds(const kvxsim::Answer& a) { return a.fields.get("NewMarketNo").stringValue(); }

TEST(SimIndexComponents, ListsTheKindsOfTheMarketCodes) {
  struct Case {
    const char* code;
    // The code's hexadecimal value in decimal: 0x120B is 4619. The Hong Kong list has no code of
    // its own; 8449 is 0x2101, which passes the 0x2100 mask.
    const char* kind;
  } cases[] = {{"1101", "4353"}, {"1201,1206", "4609"}, {"120B", "4619"}, {"恒指成份", "8449"}};
  for (const auto& c : cases) {
    auto a = kvxsim::indexComponentsAnswer(componentRequest(c.code));
    ASSERT_EQ(a.kind, kvxsim::Answer::Kind::Reply) << c.code;
    EXPECT_NE(kinds(a).find(c.kind), std::string::npos) << c.code << ": " << kinds(a);
  }
}

TEST(SimIndexComponents, ASectorLeadsWithItselfAndMaxCountCaps) {
  auto a = kvxsim::indexComponentsAnswer(componentRequest("BK0475"));
  const std::string grid = a.fields.get("Grid").stringValue();
  const size_t sector = grid.find("BK0475"), member = grid.find("600001");
  ASSERT_NE(sector, std::string::npos);
  ASSERT_NE(member, std::string::npos);
  // Offsets in the grid text stand for row order.
  EXPECT_LT(sector, member);
  auto bars = [](const std::string& max) {
    // This counts separators, not rows, so the checks below compare two counts instead of
    // expecting an exact one.
    const std::string k = kinds(kvxsim::indexComponentsAnswer(componentRequest("1101", max)));
    return std::count(k.begin(), k.end(), '|');
  };
  EXPECT_EQ(bars("3"), bars("2") + 1);
  EXPECT_LT(bars("2"), bars("30"));
  // "nothing" does not parse as hexadecimal, so it selects no kind.
  auto none = kvxsim::indexComponentsAnswer(componentRequest("nothing"));
  EXPECT_TRUE(kinds(none).empty());
}

}  // namespace
