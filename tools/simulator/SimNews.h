#pragma once
// The news columns of the demo: fixed headlines in four columns and their articles, asked
// for by the information pages through the local server's channel route.
//   34101  a column's headlines: "column" (jrtt, ssgd, zxg, gsyj), "count" (default all);
//          "GRID0" rows "ID|Title|Time|Source" under that head row, newest first, of the
//          items out by the demo market's clock, "Column" the column's title; an unknown
//          column answers -34101.
//   34102  an article: "id" -> "Title", "Time", "Source", "Column", "Content" (paragraphs
//          joined by "\n"), "Stocks" (the securities it names, "code,name" joined by ";");
//          an unknown id, or one not out yet, answers -34102.
// Titles and sources never hold "|" or line breaks (they are grid cells). Deterministic and
// thread-safe (the data never changes).
//
//   kvxsim::News news(sim);   // installs both functions
//   // a page asks /reqxml?Action=34101&column=jrtt and lists GRID0's rows
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SimServer.h"

namespace kvxsim {

inline constexpr int kSimNewsList = 34101;
inline constexpr int kSimNewsArticle = 34102;

struct NewsItem {
  std::string id, column, title, time, source;
  std::vector<std::string> paragraphs;
  std::vector<std::string> stocks;  // the demo codes it names (相关股票)
};

class News {
 public:
  explicit News(Server& server, bool install = true);
  void install();

  // The column names in tab order, and a column's title ("" for an unknown one).
  static const std::vector<std::string>& columns();
  static std::string columnTitle(const std::string& column);
  // The items of a column, newest first (none for an unknown column).
  static std::vector<const NewsItem*> itemsOf(const std::string& column);
  static const NewsItem* item(const std::string& id);
  // The time an item is told with: moved onto the demo market's recent trading days;
  // nullopt while its moment has not come.
  static std::optional<std::string> shownTime(const NewsItem& item);
  // The items of a column out by the market's clock, with their times, newest first.
  static std::vector<std::pair<std::string, const NewsItem*>> shownItems(const std::string& column);
  Answer answer(const Request& req) const;

 private:
  Server& server_;
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
