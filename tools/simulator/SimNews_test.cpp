#include "SimNews.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "SimMarket.h"
#include "foundation/Text.h"

namespace {

std::vector<std::string> simNewsRows(const kvxsim::Answer& a) {
  return ns::componentsSeparatedByString(a.fields.get("GRID0").stringValue(), "\r\n");
}

TEST(SimNews, EveryColumnListsItsHeadlinesNewestFirst) {
  kvxsim::Server sim;
  kvxsim::News news(sim, false);
  std::set<std::string> ids;
  ASSERT_EQ(kvxsim::News::columns().size(), 4u);
  for (const auto& column : kvxsim::News::columns()) {
    auto a = news.answer(kvxsim::simRequest(kvxsim::kSimNewsList, {{"column", column}}));
    EXPECT_EQ(a.fields.get("ErrorNo").stringValue(), "") << column;
    EXPECT_EQ(a.fields.get("Column").stringValue(), kvxsim::News::columnTitle(column));
    auto rows = simNewsRows(a);
    ASSERT_GE(rows.size(), 4u) << column;
    EXPECT_EQ(rows[0], "ID|Title|Time|Source");
    std::string previous = "9999";
    for (size_t i = 1; i < rows.size(); ++i) {
      auto cells = ns::componentsSeparatedByString(rows[i], "|");
      ASSERT_EQ(cells.size(), 4u) << rows[i];
      EXPECT_TRUE(ids.insert(cells[0]).second) << "id used twice: " << cells[0];
      EXPECT_FALSE(cells[1].empty());
      EXPECT_EQ(cells[2].size(), 16u) << cells[2];  // "YYYY-MM-DD HH:MM"
      EXPECT_LE(cells[2], previous) << column;
      previous = cells[2];
      // Dated within the demo market's last trading days, never after its clock.
      const kvxsim::MarketTime now = kvxsim::Market::demo().now();
      const auto recent = kvxsim::Market::tradingDays(now.date, 6);
      char first[32], today[64];
      std::snprintf(first, sizeof first, "%04d-%02d-%02d", recent.front() / 10000, recent.front() / 100 % 100, recent.front() % 100);
      std::snprintf(today, sizeof today, "%04d-%02d-%02d %02d:%02d", now.date / 10000, now.date / 100 % 100, now.date % 100,
                    now.hour, now.minute);
      EXPECT_GE(cells[2], std::string(first)) << cells[2];
      EXPECT_LE(cells[2], std::string(today)) << cells[2];
      // Each row's article is there, with the row's fields and some text.
      auto art = news.answer(kvxsim::simRequest(kvxsim::kSimNewsArticle, {{"id", cells[0]}}));
      EXPECT_EQ(art.fields.get("Title").stringValue(), cells[1]);
      EXPECT_EQ(art.fields.get("Time").stringValue(), cells[2]);
      EXPECT_EQ(art.fields.get("Source").stringValue(), cells[3]);
      EXPECT_FALSE(art.fields.get("Content").stringValue().empty());
    }
  }
}

TEST(SimNews, CountsAndUnknownNames) {
  kvxsim::Server sim;
  kvxsim::News news(sim, false);
  const size_t all = kvxsim::News::itemsOf("jrtt").size();
  struct Case {
    std::string count;
    size_t rows;  // without the head row
  } cases[] = {{"2", 2}, {"1", 1}, {"", all}, {"0", all}, {"-3", all}, {"x", all}, {"999", all}};
  for (const auto& c : cases) {
    auto a = news.answer(kvxsim::simRequest(kvxsim::kSimNewsList, {{"column", "jrtt"}, {"count", c.count}}));
    EXPECT_EQ(simNewsRows(a).size(), c.rows + 1) << c.count;
    EXPECT_EQ(a.fields.get("Count").stringValue(), std::to_string(c.rows)) << c.count;
  }
  for (const char* column : {"", "JRTT", "../jrtt", "jrtt|x"}) {
    auto a = news.answer(kvxsim::simRequest(kvxsim::kSimNewsList, {{"column", column}}));
    EXPECT_EQ(a.fields.get("ErrorNo").stringValue(), "-34101") << column;
  }
  for (const char* id : {"", "0", "101x", "9999"}) {
    auto a = news.answer(kvxsim::simRequest(kvxsim::kSimNewsArticle, {{"id", id}}));
    EXPECT_EQ(a.fields.get("ErrorNo").stringValue(), "-34102") << id;
  }
}

}  // namespace
