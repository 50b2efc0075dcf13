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
//   morv/v7/queryLhDetailAccount  "winCode", "startDate", "endDate" (empty: the stock's latest
//                               listing day): "data" {"range" ("a 至 b" with blanks and line
//                               breaks around "至"), "listDate" (as above), "ydData" (the
//                               reasons of the listing days in the range, each once, newest
//                               first, some with blanks around), "listShop" (the branches of
//                               those days, most active first: "name", "showName", "leader",
//                               "buy", "sale", "clear" (net) in 10,000 yuan, "fundSize",
//                               "optionTimes", "isT", "isXt", "xtBGColor")}; an unknown code an
//                               empty "data"
// The three branch calls answer in their own envelope, a top-level "code" (0, or 1 with "m"
// for a refusal: the credentials, an unknown "name") beside "data"; the branch is the
// "name" of the lists ("storeName" of the day's seats):
//   morv/v7/queryRecordByShop   "name": the profile {"name", "showName", "leader" and
//                               "hotTopic" (comma lists), "fundSize", "opRate",
//                               "normalMethod", "goodAtShape", "greatBattle", "xtNum"}; the
//                               institutions' seat has nothing but its name
//   morv/v7/queryHistoryByShop  "name", "pageNo" (from 1), "pageSize", "dateType" (0 the latest
//                               day, 1 one month, 2 three months, 3 half a year: 1, 20, 60 and
//                               120 trading days): {"sumBuy" (100 million yuan, "%.2f"),
//                               "optTimes" (rows of the period), "list": the page, newest
//                               first, rows "date", "name", "winCode", "zdf", "buyOrSale"
//                               ("买入"/"卖出"), "money"}
//   morv/v7/queryXtShop         "name": {"list": the synergy branches (on one side of one
//                               reason together more than kSimWinnersSynergyTimes times in 60
//                               trading days), most frequent first: "name", "showName",
//                               "times", "leader", "stock" [{"name", "winCode"}]}
// The branch lists of the list home's two cards, in the news service's "ro" envelope:
//   morv/v7/listYZ              "days" (1, 5, 10 or 30 trading days), "pageNo" (from 1),
//                               "pageSize": "data" {"list": a page of the 27 most buying
//                               branches (the institutions' seat left out), most first:
//                               "name", "showName", "leader", "buy" (100 million yuan,
//                               "%.2f"), "times" (their appearances)}, over the days whose
//                               lists are out; leaveOutActiveCount() sends one row's "times"
//                               as "", as a service that lost it
//   morv/v7/listStockByShop     "date" (empty: the latest day; a day: the listing day before
//                               it): "data" {"date", "list": the day's T-trading branches (on
//                               both lists of one reason) in list order, "storeName",
//                               "showName", "list" [{"name", "winCode", "zdf" ("2.35%"; "" for
//                               the last branch's first stock), "buy", "sale", "clear" in
//                               10,000 yuan}]}; before the first of the 20 days no "date" and
//                               an empty "list". scriptSales() drops "date" from the replies,
//                               or answers a date with that same day again.
// "/description" is the page that explains a branch's profile (an HTML page).
// Tests script a fault per path (script(), the news data service's kinds; on the branch calls
// RespCodeAsText sends "code" as the text "0") or a refusal with its "m" (refuse()).
// Thread-safe.
//
//   kvxsim::WinnersData winners(sim, kvxsim::Market::demo());
//   auto days = winners.days();          // newest first
//   auto codes = winners.listed(days[0]);  // "600001.SH", ...
//   auto mates = winners.synergy(kvxsim::WinnersData::branches()[0].storeName);
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimHttpRoutes.h"
#include "SimKLine.h"
#include "SimMarket.h"
#include "SimNewsData.h"
#include "SimServer.h"

namespace kvxsim {

// A trading day's list is out from its close on (minutes of the day, Beijing time); the
// last 20 trading days are those of lists that are out.
inline constexpr int kSimWinnersPublishMinute = 15 * 60;
inline constexpr const char* kSimWinnersNumPath = "/zrlnews/v1/morv/v7/queryLhStockNum";
inline constexpr const char* kSimWinnersListPath = "/zrlnews/v1/morv/v7/queryAllLhStock";
inline constexpr const char* kSimWinnersDetailPath = "/zrlnews/v1/morv/v7/queryLhStockDetail";
inline constexpr const char* kSimWinnersAccountPath = "/zrlnews/v1/morv/v7/queryLhDetailAccount";
inline constexpr const char* kSimWinnersRecordPath = "/zrlnews/v1/morv/v7/queryRecordByShop";
inline constexpr const char* kSimWinnersHistoryPath = "/zrlnews/v1/morv/v7/queryHistoryByShop";
inline constexpr const char* kSimWinnersXtPath = "/zrlnews/v1/morv/v7/queryXtShop";
inline constexpr const char* kSimWinnersActivePath = "/zrlnews/v1/morv/v7/listYZ";
inline constexpr const char* kSimWinnersSalesPath = "/zrlnews/v1/morv/v7/listStockByShop";
inline constexpr const char* kSimWinnersDescriptionPath = "/description";
inline constexpr int kSimWinnersSynergyTimes = 5;
inline constexpr size_t kSimWinnersActiveRows = 27;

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

// What the service says of a branch beyond the lists; "" where it says nothing.
struct WinnersProfile {
  std::string leader;       // "东湖居士,江南一叶"
  std::string fundSize, opRate, normalMethod, goodAtShape;
  std::string hotTopic;     // topic names, comma-separated
  std::string greatBattle;  // a paragraph
};

// A branch on one side of a listed stock's reason.
struct WinnersOperation {
  std::string date;  // yyyy-MM-dd
  std::string winCode, stockName;
  double change = 0;  // the stock's change that day, a fraction
  bool buy = true;    // the buying side
  double amount = 0;  // 10,000 yuan: its buying on the buying side, its selling on the other
};

// A branch often on one side together with another, and the stocks they shared.
struct WinnersSynergy {
  const WinnersBranch* branch = nullptr;
  int times = 0;
  std::vector<std::string> winCodes;  // newest first, each once
};

// A branch over a range of listing days of one stock.
struct WinnersRangeSeat {
  const WinnersBranch* branch = nullptr;
  double buy = 0, sale = 0;
  bool isT = false;
};

// A branch's buying over a period of the active list.
struct WinnersActive {
  const WinnersBranch* branch = nullptr;
  double buy = 0;  // 10,000 yuan
  int times = 0;
};

// How the T-trading list's replies go wrong, for tests.
enum class WinnersSalesScript {
  None,
  NoDate,    // no "date" in the replies
  SameDate,  // a date asked for is answered with that same day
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

  // A branch by the name the lists give it; nullptr for another name.
  static const WinnersBranch* branchNamed(const std::string& name);
  static WinnersProfile profileOf(const WinnersBranch& branch);
  // The branch's appearances in the last `tradingDays` days, newest first (within a day in
  // list order, the buying side of a reason before its selling side).
  std::vector<WinnersOperation> history(const std::string& name, int tradingDays) const;
  std::vector<WinnersSynergy> synergy(const std::string& name) const;
  // The listing reasons (each once) and the branches of a stock's listing days from start
  // to end (both "yyyy-MM-dd", included), newest first.
  std::vector<std::string> rangeReasons(const std::string& winCode, const std::string& start,
                                        const std::string& end) const;
  std::vector<WinnersRangeSeat> rangeSeats(const std::string& winCode, const std::string& start,
                                           const std::string& end) const;

  // The active list of a period (1, 5, 10 or 30 trading days), all its pages.
  std::vector<WinnersActive> active(int tradingDays) const;
  // A branch without appearances on the latest day that has some in the last month.
  std::string quietBranch() const;
  void scriptSales(WinnersSalesScript s);
  // The active list's row (0 the first of the period) whose count goes out as ""; none ends it.
  void leaveOutActiveCount(std::optional<size_t> row);

  // Prices from the demo market, so the lists agree with the quote screens: the quote on the
  // market's date, the daily K-line bars (raw) before it; without a K-line the demo's own
  // made-up moves. Set before the first request.
  void priceFrom(const KLine* kline) { kline_ = kline; }
  struct DayPrice {
    double close = 0;   // currency units
    double change = 0;  // against the close before, a fraction
  };
  // A stock's close and change on a day, as every list gives them.
  DayPrice priceOf(int32_t date, const std::string& winCode) const;
  // What a stock traded on a day: with the market's prices its quote on the latest day and
  // its session on an earlier one, else the demo's made-up figures.
  struct DayTrade {
    double hands = 0;         // volume in hands of 100 shares
    double turnover = 0;      // 10,000 yuan
    double turnoverRate = 0;  // volume over the float, a fraction
    double amplitude = 0;     // (high - low) over the close before, a fraction
  };
  DayTrade tradeOf(int32_t date, const std::string& winCode) const;

  void script(const std::string& path, NewsFault fault);
  // The branch calls' refusal on that path: "code" 1 with the message; "" ends it.
  void refuse(const std::string& path, const std::string& m);
  HttpReply answer(const HttpRequest& request);

 private:
  struct Day {
    int32_t date = 0;  // yyyymmdd
    std::string text;  // yyyy-MM-dd
  };
  std::vector<Day> dayList() const;  // newest first
  // The last `tradingDays` trading days whose lists are out, oldest first: every list and
  // every branch figure counts those days, so none shows a day still trading.
  std::vector<int32_t> publishedDates(int tradingDays) const;
  // The demo shares the list draws from, in market order.
  const std::vector<const Instrument*>& shares() const { return shares_; }
  bool isListed(int32_t date, size_t share) const;
  int upTimes(const std::vector<Day>& days, size_t dayIndex, size_t share) const;
  ns::Dictionary row(const std::vector<Day>& days, size_t dayIndex, size_t share) const;
  ns::Dictionary detail(const std::vector<Day>& days, const std::string& date, const std::string& winCode) const;
  std::vector<WinnersReason> reasonsOf(int32_t date, size_t share) const;
  double changeOf(int32_t date, size_t share) const { return dayPrice(date, share).change; }
  DayPrice dayPrice(int32_t date, size_t share) const;
  DayTrade dayTrade(int32_t date, size_t share) const;
  // The stock's listing days from start to end among the 20, newest first.
  std::vector<int32_t> rangeDays(size_t share, const std::string& start, const std::string& end) const;
  size_t shareOf(const std::string& winCode) const;  // shares().size() when unknown
  ns::Dictionary account(const std::string& winCode, std::string start, std::string end) const;
  HttpReply branchAnswer(const HttpRequest& request, NewsFault fault);
  ns::Dictionary activePage(int tradingDays, int64_t pageNo, int64_t pageSize) const;
  ns::Dictionary salesDay(const std::string& date, WinnersSalesScript script) const;

  Server& server_;
  const Market& market_;
  // Made once: every figure of a listed share asks for it, and the market's list never changes.
  const std::vector<const Instrument*> shares_;
  mutable std::mutex mu_;
  std::map<std::string, NewsFault> faults_;
  std::map<std::string, std::string> refusals_;
  WinnersSalesScript sales_ = WinnersSalesScript::None;
  std::optional<size_t> activeCountLeftOut_;
  const KLine* kline_ = nullptr;
  // The market's prices by day and share, for one market minute (the K-line's own cache key).
  mutable std::mutex priceMu_;
  mutable std::pair<int32_t, int> pricesAt_{0, -1};
  mutable std::map<std::pair<int32_t, size_t>, DayPrice> prices_;
  HttpRouteSet routes_{server_.httpRoutes()};  // last: removed before the rest goes
};

}  // namespace kvxsim
