/*
 * Asks the simulated news service for column lists and single articles through answer() and reads
 * the fields of each reply. A list is cut into rows and cells, and the id in a row's first cell
 * then requests the article, so the two are checked against each other. The demo market's clock is
 * shared between tests, so each sets its moment through a guard that puts the earlier one back.
 * Two tests stay at one fixed moment after the close; the third moves the clock from case to case.
 */
#include "SimNews.h"
#include "SimTestRequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "SimMarket.h"
#include "foundation/Text.h"

namespace {

// Row 0 is the head row with the column names, so the items start at index 1.
std::vector<std::string> simNewsRows(const kvxsim::Answer& a) {
  return ns::componentsSeparatedByString(a.fields.get("GRID0").stringValue(), "\r\n");
}

// The demo market at a moment for one case, its earlier moment again after.
struct SimNewsAt {
  // Member initializers run before the constructor's body, so this holds the clock as it was
  // before setTime changes it.
  kvxsim::MarketTime before = kvxsim::Market::demo().now();
  explicit SimNewsAt(kvxsim::MarketTime t) { kvxsim::Market::demo().setTime(t); }
  // Runs also when a failed ASSERT returns early from a test, so a failure does not leave its
  // clock to the tests after it.
  ~SimNewsAt() { kvxsim::Market::demo().setTime(before); }
};

TEST(SimNews, EveryColumnListsItsHeadlinesNewestFirst) {
  SimNewsAt closed({20170322, 16, 0});  // every item out
  kvxsim::Server sim;
  kvxsim::News news(sim, false);
  // Declared outside the column loop, so an id must be unique across all columns and not just
  // within one.
  std::set<std::string> ids;
  ASSERT_EQ(kvxsim::News::columns().size(), 4u);
  for (const auto& column : kvxsim::News::columns()) {
    auto a = news.answer(kvxsim::simRequest(kvxsim::kSimNewsList, {{"column", column}}));
    EXPECT_EQ(a.fields.get("ErrorNo").stringValue(), "") << column;
    EXPECT_EQ(a.fields.get("Column").stringValue(), kvxsim::News::columnTitle(column));
    auto rows = simNewsRows(a);
    ASSERT_GE(rows.size(), 4u) << column;
    EXPECT_EQ(rows[0], "ID|Title|Time|Source");
    // Sorts after any time of the demo, so the first row passes. Later rows may equal the one
    // before, since the check is less-or-equal.
    std::string previous = "9999";
    for (size_t i = 1; i < rows.size(); ++i) {
      auto cells = ns::componentsSeparatedByString(rows[i], "|");
      ASSERT_EQ(cells.size(), 4u) << rows[i];
      EXPECT_TRUE(ids.insert(cells[0]).second) << "id used twice: " << cells[0];
      EXPECT_FALSE(cells[1].empty());
      // The fixed width with leading zeros is what lets the text comparisons below stand for
      // comparisons in time.
      EXPECT_EQ(cells[2].size(), 16u) << cells[2];  // "YYYY-MM-DD HH:MM"
      EXPECT_LE(cells[2], previous) << column;
      previous = cells[2];
      // Dated within the demo market's last trading days, never after its clock.
      const kvxsim::MarketTime now = kvxsim::Market::demo().now();
      const auto recent = kvxsim::Market::tradingDays(now.date, 6);
      char first[32], today[64];
      // The date is one decimal number: 20170322 gives 2017 by / 10000, 3 by / 100 % 100 and 22 by
      // % 100.
      std::snprintf(first, sizeof first, "%04d-%02d-%02d", recent.front() / 10000, recent.front() / 100 % 100, recent.front() % 100);
      std::snprintf(today, sizeof today, "%04d-%02d-%02d %02d:%02d", now.date / 10000, now.date / 100 % 100, now.date % 100,
                    now.hour, now.minute);
      // The lower bound is a bare date. A longer text sorts after its own prefix, so any time on
      // that first day passes.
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
  SimNewsAt closed({20170322, 16, 0});
  kvxsim::Server sim;
  kvxsim::News news(sim, false);
  // Counts the column's items directly, which equals the listed rows only once the clock has let
  // every item out.
  const size_t all = kvxsim::News::itemsOf("jrtt").size();
  struct Case {
    std::string count;
    size_t rows;  // without the head row
  } cases[] = {{"2", 2}, {"1", 1}, {"", all}, {"0", all}, {"-3", all}, {"x", all}, {"999", all}};
  for (const auto& c : cases) {
    auto a = news.answer(kvxsim::simRequest(kvxsim::kSimNewsList, {{"column", "jrtt"}, {"count", c.count}}));
    // The head row comes on top of the requested count, while the Count field leaves it out: "2"
    // gives three rows and a Count of 2. Empty, zero, negative, non-numeric and too large counts
    // all list the whole column.
    EXPECT_EQ(simNewsRows(a).size(), c.rows + 1) << c.count;
    EXPECT_EQ(a.fields.get("Count").stringValue(), std::to_string(c.rows)) << c.count;
  }
  for (const char* column : {"", "JRTT", "../jrtt", "jrtt|x"}) {
    // Names must match exactly; a different case or added characters get the error instead of the
    // nearest column.
    auto a = news.answer(kvxsim::simRequest(kvxsim::kSimNewsList, {{"column", column}}));
    EXPECT_EQ(a.fields.get("ErrorNo").stringValue(), "-34101") << column;
  }
  for (const char* id : {"", "0", "101x", "9999"}) {
    // "101x" must fail as a whole and not be read as the id 101.
    auto a = news.answer(kvxsim::simRequest(kvxsim::kSimNewsArticle, {{"id", id}}));
    EXPECT_EQ(a.fields.get("ErrorNo").stringValue(), "-34102") << id;
  }
}

// The columns follow the market's clock as the news module does: in Monday's session the
// newest items are Monday's of that morning, none later than the clock; an item not out yet
// has no article. Every article names its securities.
TEST(SimNews, TheColumnsFollowTheMarketsClockAndArticlesNameTheirStocks) {
  kvxsim::Server sim;
  // Built once, before any case sets the clock, so the lists have to follow the clock at each
  // request.
  kvxsim::News news(sim, false);
  struct Case {
    kvxsim::MarketTime at;
    const char* column;
    const char* newest;  // its time
    const char* notOut;  // an id not listed yet ("" none)
  } cases[] = {
      {{20261228, 10, 30}, "jrtt", "2026-12-28 09:20", "101"}, {{20261228, 10, 30}, "zxg", "2026-12-28 10:05", ""},
      {{20261228, 13, 40}, "ssgd", "2026-12-28 13:30", "201"}, {{20261228, 16, 0}, "jrtt", "2026-12-28 11:32", ""},
      {{20270101, 10, 0}, "jrtt", "2026-12-31 11:32", ""},  // a holiday: the last trading day's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.at.date) + " " + std::to_string(c.at.minuteOfDay()));
    // Lives for one round of the loop, so the clock is back before the next case sets its own.
    SimNewsAt at(c.at);
    auto rows = simNewsRows(news.answer(kvxsim::simRequest(kvxsim::kSimNewsList, {{"column", c.column}})));
    ASSERT_GE(rows.size(), 3u);
    // Row 1 is the newest item and cell 2 its time. On the holiday the clock reads 10:00, yet an
    // item of 11:32 is expected because it belongs to the previous trading day.
    EXPECT_EQ(ns::componentsSeparatedByString(rows[1], "|")[2], c.newest);
    for (size_t i = 1; i < rows.size(); ++i) {
      const auto cells = ns::componentsSeparatedByString(rows[i], "|");
      EXPECT_NE(cells[0], c.notOut);
      const auto art = news.answer(kvxsim::simRequest(kvxsim::kSimNewsArticle, {{"id", cells[0]}}));
      const std::string stocks = art.fields.get("Stocks").stringValue();
      EXPECT_FALSE(stocks.empty()) << cells[0];
      // Stocks holds "code,name" pairs joined by semicolons; each code must exist in the demo
      // market under that same name.
      for (const auto& s : ns::componentsSeparatedByString(stocks, ";")) {
        const auto parts = ns::componentsSeparatedByString(s, ",");
        ASSERT_EQ(parts.size(), 2u) << s;
        // This i hides the row index of the outer loop until the inner loop ends.
        const kvxsim::Instrument* i = kvxsim::Market::demo().find(parts[0]);
        ASSERT_NE(i, nullptr) << s;
        EXPECT_EQ(i->name, parts[1]);
      }
    }
    // An item that is not out yet gets the same error as an unknown id.
    if (*c.notOut) {
      const auto art = news.answer(kvxsim::simRequest(kvxsim::kSimNewsArticle, {{"id", c.notOut}}));
      EXPECT_EQ(art.fields.get("ErrorNo").stringValue(), "-34102");
    }
  }
}

}  // namespace
