#pragma once
// The quote functions behind the small quote views, answered from the demo market:
//   44     the day's ticks up to the market clock, newest first, "StartPos"/"MaxCount"
//          paging, the total in "MaxCount", seconds in "Level2Bin" for level-2 requests;
//   35     the day's volume at each traded price, lowest price first;
//   20183  the ten levels ("Level2Bin", 160 bytes) and the broker rows of a Hong Kong share;
//   20115  the level-2 order queue (SimLevel2.h); "ANSWERNO" 0 while setLevel2Right(false);
//   20253  the push subscription: acknowledged, then notices on that request whenever a
//          subscribed instrument moves (pushMoves; kvxsim calls it at every minute of the
//          market clock, pushEachMinute), or refused in the refusal mode; one subscription
//          a connection, dropped when the connection closes. An entry is a
//          mode and a code joined by "|", in either order (the detail screen and the lists
//          write the code first), a list of a home section led by its number and "=".
// Ticks are made from the market's minutes: three a minute, the minute's volume shared out,
// the price on the minute's last price or a step beside it; the session's last one is the
// closing trade at the close (15:00:00), at the close price. Thread-safe.
//
//   kvxsim::Market market;
//   kvxsim::Server sim;
//   kvxsim::QuoteViews views(sim, market);   // installs the five functions
//   sim.start();
//   market.setTime({20170322, 10, 31});
//   views.pushMoves();                       // notices for what moved since the last call
//   views.pushEachMinute();                  // the same at every minute of the market clock
#include <cstdint>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "SimMarket.h"
#include "SimServer.h"

namespace kvxsim {

struct Tick {
  int hour = 0, minute = 0, second = 0;
  int32_t price = 0;
  int32_t volume = 0;  // shares
  uint8_t direction = 0;  // 1 active buy, 2 active sell, 0 neutral
};

class QuoteViews {
 public:
  QuoteViews(Server& server, Market& market, bool install = true);
  ~QuoteViews();
  QuoteViews(const QuoteViews&) = delete;
  QuoteViews& operator=(const QuoteViews&) = delete;
  void install();

  Answer answer(const Request& req);
  Answer ticksAnswer(const Request& req);
  Answer distributionAnswer(const Request& req);
  Answer brokerAnswer(const Request& req);
  Answer moneyFlowAnswer(const Request& req);
  Answer pushAnswer(const Request& req);

  // The day's ticks of an instrument up to the clock, oldest first.
  std::vector<Tick> ticks(const Instrument& i, MarketTime t) const;
  // Broker rows "key:{id,name|...}" of the ten levels a side.
  static std::string brokerRows(const Instrument& i, MarketTime t);

  // Whether 20115 answers with the queue (on at start) or with "ANSWERNO" 0.
  void setLevel2Right(bool on);
  // Refuses subscriptions with "ErrorNo" -1 while on.
  void setRefusePush(bool on);
  // Sends a notice on every subscription with an instrument that moved since the last
  // notice (or the subscription); the number of notices sent.
  size_t pushMoves();
  // pushMoves at every turn of a minute of the wall clock the market follows (gcd::now():
  // the system's, KVX_CLOCK's or a test's clock), until stopPushing or the end of this
  // object. The market moves once a trading minute, so nothing goes out while it rests
  // (outside the sessions, on days without trading). Calling it again changes nothing.
  void pushEachMinute();
  void stopPushing();
  // The list of the last subscription received ("" when none or cancelled).
  std::string lastSubscription() const;
  // The subscriptions held: one per open connection that subscribed (a closed one's go).
  size_t subscriptionCount() const;

 private:
  struct Subscription {
    std::string reqno;
    std::vector<std::pair<std::string, std::string>> entries;  // as written, code
    std::map<std::string, std::pair<int32_t, uint32_t>> seen;  // code -> last, volume
  };
  struct Pusher;
  static void schedulePush(const std::shared_ptr<Pusher>& pusher);
  Server& server_;
  Market& market_;
  std::mutex pusherMu_;
  std::shared_ptr<Pusher> pusher_;
  mutable std::mutex mu_;
  bool refuse_ = false;
  bool level2Right_ = true;
  std::map<uint64_t, Subscription> subs_;  // by connection
  uint64_t closingWatch_ = 0;
  std::string last_;
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

}  // namespace kvxsim
