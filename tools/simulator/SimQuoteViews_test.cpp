// Functions 44 and 35 of the demo market, answered directly.
#include "SimQuoteViews.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include "SimQuoteEncode.h"

namespace {

// The byte count behind a padded base64 text.
size_t quoteViewsBytes(const std::string& b64) {
  // Four characters stand for 3 bytes, less one for each "=" at the end: 20 rows of 11 bytes are
  // 296 characters with two "=", so 222 - 2 = 220.
  size_t pad = b64.size() >= 2 && b64[b64.size() - 1] == '=' ? (b64[b64.size() - 2] == '=' ? 2 : 1) : 0;
  return b64.size() / 4 * 3 - pad;
}

}  // namespace

TEST(SimQuoteViews, TickWindowAndSecondsForEitherCaseOfTheLevelField) {
  kvxsim::Market market;
  market.setTime({20170322, 10, 31});
  kvxsim::Server server;
  // Without handlers and with the server not started: the test calls the answer functions itself.
  kvxsim::QuoteViews views(server, market, false);
  size_t total = views.ticks(*market.find("600001"), market.now()).size();
  ASSERT_GT(total, 100u);
  for (const char* level : {"Level", "level"}) {
    auto a = views.ticksAnswer(kvxsim::simRequest(44, {{"StockCode", "600001"}, {"StartPos", "0"}, {"MaxCount", "20"}, {level, "2"}}));
    EXPECT_EQ(quoteViewsBytes(a.fields.get("Grid").text()), 20u * 11) << level;
    EXPECT_EQ(quoteViewsBytes(a.fields.get("Level2Bin").text()), 20u) << level;
    EXPECT_EQ(a.fields.get("MaxCount").text(), std::to_string(total));
    EXPECT_FALSE(a.fields.get("WTAccount").text().empty());
    EXPECT_FALSE(a.fields.get("BinData").text().empty());
  }
  // With no StartPos a full page of 170 is still expected, so the day must hold more ticks than
  // the assertion above asks for.
  auto plain = views.ticksAnswer(kvxsim::simRequest(44, {{"StockCode", "600001"}, {"MaxCount", "170"}, {"Level", "1"}}));
  EXPECT_FALSE(plain.fields.contains("Level2Bin"));
  EXPECT_EQ(quoteViewsBytes(plain.fields.get("Grid").text()), 170u * 11);
  // Starts five ticks before the end: the page is cut there, not padded to 100.
  auto tail = views.ticksAnswer(kvxsim::simRequest(44, {{"StockCode", "600001"}, {"StartPos", std::to_string(total - 5)}, {"MaxCount", "100"}}));
  EXPECT_EQ(quoteViewsBytes(tail.fields.get("Grid").text()), 5u * 11);
}
