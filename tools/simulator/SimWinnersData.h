#pragma once
// The dragon-tiger list of the demo, on the simulator's HTTP routes beside the news data
// service (same "ro" envelope, same "user" and "key" checks): for the last 20 trading days
// of the market clock, the demo market's Shanghai and Shenzhen shares that were listed
// each day, and for each listed stock the listing reasons (one or two) with the five
// branches that bought most and the five that sold most, drawn from 40 made-up brokerage
// branches. Everything follows from the market's date: the same date gives the same lists.
//   morv/v7/queryLhStockNum     the latest day: "data" {"date", "tNum" (branches on both
//                               sides of one stock that day), "sumBuy" (the buying of the
//                               branches tied to a trader, in 100 million yuan, "%.2f")}
//   morv/v7/queryAllLhStock     "date" ("yyyy-MM-dd"; empty: the latest day): "data"
//                               {"date", "data": rows "stockName", "winCode" ("600001.SH"),
//                               "leader", "zdf" ("3.25%"), "clear" (net buying in 10,000
//                               yuan), "upTimes" (listings in the 20 days up to that day),
//                               "topicName", "id", "date", "isT" ("1"/"true" or "0"/"false")};
//                               a day that is not one of the 20 has no rows
//   morv/v7/queryLhStockDetail  "date", "winCode": "data" {"bondName", "upTimes",
//                               "listDate" (the stock's listing days, newest first),
//                               "stock" {"zxj", "zdf", "zf", "cjl", "hsl", "syl"; the
//                               changes as fractions}, "topics" [{"topicId", "topicName"}],
//                               "shopData" [{"upReason", the list totals and shares, "buy"
//                               and "sale" of five branches each}]}; an empty date gives the
//                               stock's latest listing day, a day it was not listed has no
//                               "shopData" rows, an unknown code an empty "data"
// Tests script a fault per path (script(), the news data service's kinds). Thread-safe.
//
//   kvxsim::WinnersData winners(sim, kvxsim::Market::demo());
//   auto days = winners.days();          // newest first
//   auto codes = winners.listed(days[0]);  // "600001.SH", ...
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SimHttpRoutes.h"
#include "SimMarket.h"
#include "SimNewsData.h"
#include "SimServer.h"

namespace kvxsim {

inline constexpr const char* kSimWinnersNumPath = "/zrlnews/v1/morv/v7/queryLhStockNum";
inline constexpr const char* kSimWinnersListPath = "/zrlnews/v1/morv/v7/queryAllLhStock";
inline constexpr const char* kSimWinnersDetailPath = "/zrlnews/v1/morv/v7/queryLhStockDetail";

struct WinnersBranch {
  std::string id;           // "B001"
  std::string storeName;    // the full name, the branch's identity
  std::string showName;     // the short name; "" or "(null)" for a few
  std::string leader;       // a trader's nickname tied to the branch, or ""
  std::string fundSize;     // "亿元级", "千万级" or ""
  std::string optionTimes;  // "126次" or ""
  std::string isXt;         // "true", "1", "0", "false"
  std::string xtBGColor;    // six hex digits, "#" and six, or ""
};

// One branch row of a list.
struct WinnersSeat {
  const WinnersBranch* branch = nullptr;
  double buy = 0, sale = 0;  // 10,000 yuan; 0 is sent as ""
  bool isT = false;          // on both lists of its reason
};

struct WinnersReason {
  std::string upReason;
  std::vector<WinnersSeat> buy, sale;  // five each
};

class WinnersData {
 public:
  WinnersData(Server& server, const Market& market, bool install = true);
  void install();

  static const std::vector<WinnersBranch>& branches();
  // The 20 listing days up to the market's date, newest first ("yyyy-MM-dd").
  std::vector<std::string> days() const;
  // The codes listed on a day, in list order; none for another day.
  std::vector<std::string> listed(const std::string& day) const;
  // The reasons of a listed stock's day; none when it was not listed.
  std::vector<WinnersReason> reasons(const std::string& day, const std::string& winCode) const;

  void script(const std::string& path, NewsFault fault);
  HttpReply answer(const HttpRequest& request);

 private:
  struct Day {
    int32_t date = 0;  // yyyymmdd
    std::string text;  // yyyy-MM-dd
  };
  std::vector<Day> dayList() const;  // newest first
  // The demo shares the list draws from, in market order.
  std::vector<const Instrument*> shares() const;
  bool isListed(int32_t date, size_t share) const;
  int upTimes(const std::vector<Day>& days, size_t dayIndex, size_t share) const;
  ns::Dictionary row(const std::vector<Day>& days, size_t dayIndex, size_t share) const;
  ns::Dictionary detail(const std::vector<Day>& days, const std::string& date, const std::string& winCode) const;
  std::vector<WinnersReason> reasonsOf(int32_t date, size_t share) const;
  double changeOf(int32_t date, size_t share) const;  // a fraction

  Server& server_;
  const Market& market_;
  mutable std::mutex mu_;
  std::map<std::string, NewsFault> faults_;
  HttpRouteSet routes_{server_.httpRoutes()};  // last: removed before the rest goes
};

}  // namespace kvxsim
