#pragma once
// The follow-trade order records (41335): a trader's ("MobileCode_BZ") orders of one stock
// ("StockCode") between "begindate" and "enddate" (yyyymmdd, either may be empty), as "Grid"
// rows "date+hhmm|kind|price|account": kind 1 buy, 2 sell, 3 withdraw; account 1 real, 2
// simulated. The first row holds the column titles. The demo trader's orders lie on the
// stock's latest daily bars of the K-line function, at prices inside those bars: on the
// newest a simulated buy at 09:30 and a withdraw at 10:15, on the one before a real sell at
// 14:00, three bars back a real buy at 10:30. Without a code or a trader the answer is an
// error; an unknown code gives the title row only.
//
// Following a stock from a price (41327: "STOCKCODE", "STOCKNAME", "PRICE", "MOBILECODE",
// "NEWMARKETNO", "ADDDATE") and stopping (41328: "STOCKCODE", "MOBILECODE", "NEWMARKETNO"):
// the answer's "ErrorMessage" is the message the client shows. A follow is refused (error)
// without an 11-digit mobile number, for a code the market does not know, or for a price
// that is no number above 0; stopping what is not followed is an error too. Thread-safe.
//
//   kvxsim::KLine kline(sim, market);
//   kvxsim::FollowTrade follow(sim, market, kline);   // installs 41335
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimKLine.h"
#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

class FollowTrade {
 public:
  FollowTrade(Server& server, Market& market, KLine& kline, bool install = true);
  void install();
  Answer answer(const Request& req);
  // The demo trader's records of a stock in a date range (no title row).
  std::vector<std::vector<std::string>> records(const std::string& code, const std::string& begin,
                                                const std::string& end) const;
  // Answers these rows (after the title row) instead of the demo records, until nullopt.
  void setRecords(std::optional<std::vector<std::vector<std::string>>> rows);
  Answer follow(const Request& req);
  Answer unfollow(const Request& req);
  // The followed price of a mobile number's stock; nullopt when not followed.
  std::optional<std::string> followedPrice(const std::string& mobile, const std::string& code) const;

 private:
  Server& server_;
  Market& market_;
  KLine& kline_;
  mutable std::mutex mu_;
  std::optional<std::vector<std::vector<std::string>>> scripted_;
  std::map<std::pair<std::string, std::string>, std::string> followed_;  // (mobile, code) -> price
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
