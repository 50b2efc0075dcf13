/*
 * Answers the quote-view requests from the demo market and pushes notices when subscribed
 * instruments move. A request enters through answer(), which picks the builder for its action
 * number and sends back text fields, with binary rows as base64. Figures the market does not hold,
 * such as trade seconds, flows and brokers, come from hashes of code and date, so asking twice
 * draws the same ones. mu_ guards the subscriptions and the two switches; the minute timer lives
 * in a Pusher with a lock of its own.
 */
#include "SimQuoteViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "SimLevel2.h"
#include "SimQuoteEncode.h"
#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/Value.h"

namespace kvxsim {

namespace {

uint64_t mixOf(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Takes in one byte at a time, xor then multiply as FNV-1a does, so the made-up figures do not
// vary with the library as std::hash could. unsigned char keeps bytes above 0x7F from being
// sign-extended.
uint64_t codeHash(const std::string& code) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : code) h = (h ^ c) * 1099511628211ULL;
  return h;
}

void put32(ns::Data& d, uint32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool isHK(const Instrument& i) { return i.cls == Class::HongKong; }

}  // namespace

QuoteViews::QuoteViews(Server& server, Market& market, bool doInstall) : server_(server), market_(market) {
  // A closed connection's subscription goes with it: nothing is pushed to it, and a week of
  // reconnections does not pile them up.
  closingWatch_ = server_.watchClosing([this](uint64_t connection) {
    std::lock_guard<std::mutex> lock(mu_);
    subs_.erase(connection);
  });
  if (doInstall) install();
}

// The watch goes before the timer, while the members both use still exist; handlers_, declared
// last, is then the first member destroyed.
QuoteViews::~QuoteViews() {
  server_.removeClosingWatch(closingWatch_);
  stopPushing();
}

size_t QuoteViews::subscriptionCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return subs_.size();
}

void QuoteViews::setLevel2Right(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  level2Right_ = on;
}

void QuoteViews::install() {
  for (int action : {44, 35, 20183, 20253, 20115, 20131})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

Answer QuoteViews::answer(const Request& req) {
  switch (req.action) {
    case 44: return ticksAnswer(req);
    case 35: return distributionAnswer(req);
    case 20183: return brokerAnswer(req);
    case 20131: return moneyFlowAnswer(req);
    case 20253: return pushAnswer(req);
    case 20115: {
      // This case locks here because it reads level2Right_; pushAnswer takes mu_ itself, and one
      // thread cannot lock a std::mutex twice.
      std::lock_guard<std::mutex> lock(mu_);
      return orderQueueAnswer(market_, req, level2Right_);
    }
    default: return simNoService(req);
  }
}

// Turns each trading minute before t into three ticks. Quote volumes are running totals, so a
// minute's trade is the quote at its end less the one kept in before. The seed holds code, date
// and minute but not t: a later clock adds ticks without redrawing the earlier ones.
std::vector<Tick> QuoteViews::ticks(const Instrument& i, MarketTime t) const {
  std::vector<Tick> out;
  int now = t.minuteOfDay();
  Quote before = market_.ownQuoteAt(i, {t.date, 0, 0});
  for (int m = 0; m < now; ++m) {
    if (Market::tradingMinutes(i.session, m + 1) == Market::tradingMinutes(i.session, m)) continue;
    Quote q = market_.ownQuoteAt(i, {t.date, (m + 1) / 60, (m + 1) % 60});
    if (!q.trading || q.last <= 0 || q.status == 98) {
      // The baseline still moves on, so the next good minute counts its own volume alone.
      before = q;
      continue;
    }
    const auto trades = simMinuteTrades(static_cast<int64_t>(q.volume) - static_cast<int64_t>(before.volume));
    uint64_t seed = mixOf(codeHash(i.code) ^ (static_cast<uint64_t>(t.date) << 16) ^ static_cast<uint64_t>(m));
    // The session's last minute ends in the closing trade, stamped at the close.
    const bool closing = i.session != Session::AllDay &&
                         Market::tradingMinutes(i.session, m + 1) == Market::tradingMinutes(i.session, 24 * 60);
    for (int k = 0; k < 3; ++k) {
      uint64_t r = mixOf(seed + static_cast<uint64_t>(k));
      Tick tick;
      tick.hour = m / 60;
      tick.minute = m % 60;
      // Trades keep to their own 20-second slots (0-19, 20-39, 40-59), so the minute stays in time
      // order: r % 20 = 7 puts the third at 47.
      tick.second = k * 20 + static_cast<int>(r % 20);
      int step = static_cast<int>(r >> 8) % 3 - 1;
      tick.price = std::max(i.tick(), q.last + (k == 2 ? 0 : step * i.tick()));
      tick.volume = static_cast<int32_t>(std::clamp<int64_t>(trades[static_cast<size_t>(k)], 0, INT32_MAX));
      tick.direction = static_cast<uint8_t>((r >> 20) % 3);
      // For a 15:00 close m is 899 (14:59), so the stamp is 900 / 60 = 15 and 900 % 60 = 0, not
      // 14:59:40 or later.
      if (closing && k == 2) tick = {(m + 1) / 60, (m + 1) % 60, 0, tick.price, tick.volume, tick.direction};
      out.push_back(tick);
    }
    before = q;
  }
  return out;
}

Answer QuoteViews::ticksAnswer(const Request& req) {
  std::string code = req.field("StockCode");
  const Instrument* i = market_.find(code);
  if (!i) return Answer::error(-1, "unknown security " + code);
  MarketTime t = market_.now();
  Quote q = market_.quote(*i);
  std::vector<Tick> all = ticks(*i, t);
  std::reverse(all.begin(), all.end());  // newest first
  int64_t start = std::max<int64_t>(0, ns::textIntegerValue(req.field("StartPos")));
  int64_t count = std::clamp<int64_t>(ns::textIntegerValue(req.field("MaxCount")), 0, 2000);
  bool level2 = req.field("level") == "2";  // "Level" or "level", as clients write it
  ns::Data grid, seconds;
  for (int64_t n = start; n < start + count && n < static_cast<int64_t>(all.size()); ++n) {
    const Tick& k = all[static_cast<size_t>(n)];
    // A row is 11 bytes: hour, minute, price (4), volume (4), direction. The second travels in a
    // block of its own, one byte a row in the same order, so the two must grow together.
    grid.push_back(static_cast<uint8_t>(k.hour));
    grid.push_back(static_cast<uint8_t>(k.minute));
    put32(grid, static_cast<uint32_t>(k.price));
    put32(grid, static_cast<uint32_t>(k.volume));
    grid.push_back(k.direction);
    seconds.push_back(static_cast<uint8_t>(k.second));
  }
  // MaxCount is the number of ticks so far today, not of the rows sent, so a client knows how far
  // it can page.
  ns::Dictionary f{{"stockcode", i->code},
                   {"NewMarketNo", std::to_string(i->kind)},
                   {"MaxCount", std::to_string(all.size())},
                   {"WTAccount", wtAccountText(q)},
                   {"BinData", detailHeadText(q)},
                   {"Grid", simBase64(grid)}};
  if (i->hand > 0) f.set("Volume", std::to_string(i->hand));
  std::string add = quoteAddText(q);
  if (!add.empty()) f.set("QuoteAdd", add);
  if (level2) f.set("Level2Bin", simBase64(seconds));
  return Answer::reply(std::move(f));
}

Answer QuoteViews::distributionAnswer(const Request& req) {
  std::string code = req.field("StockCode");
  const Instrument* i = market_.find(code);
  if (!i) return Answer::error(-1, "unknown security " + code);
  Quote q = market_.quote(*i);
  // Key order gives the lowest price first. Sums are 64-bit and capped only when written into 4
  // bytes: trades of 200 and 300 at 1010 make one row, 1010 and 500.
  std::map<int32_t, uint64_t> byPrice;
  for (const Tick& k : ticks(*i, market_.now())) byPrice[k.price] += static_cast<uint64_t>(k.volume);
  ns::Data grid;
  for (const auto& [price, volume] : byPrice) {
    put32(grid, static_cast<uint32_t>(price));
    put32(grid, static_cast<uint32_t>(std::min<uint64_t>(volume, UINT32_MAX)));
  }
  ns::Dictionary f{{"NewMarketNo", std::to_string(i->kind)},
                   {"WTAccount", wtAccountText(q)},
                   {"BinData", detailHeadText(q)},
                   {"Grid", simBase64(grid)}};
  if (i->hand > 0) f.set("Volume", std::to_string(i->hand));
  return Answer::reply(std::move(f));
}

// The day's money flow of three investor classes: a summary in 10,000 yuan (header, the
// main-force line, inflow, outflow and net lines, each ending in "\n") and one cumulative
// net figure a class a trading minute so far, seeded by the code and the date.
Answer QuoteViews::moneyFlowAnswer(const Request& req) {
  std::string code = req.field("StockCode");
  const Instrument* i = market_.find(code);
  if (!i) return Answer::error(-1, "unknown security " + code);
  const MarketTime t = market_.now();
  // One row more than the trading minutes passed, at most 241: 31 minutes give 32 rows, and 0
  // minutes still give one.
  const int minutes = std::min(241, std::max(0, Market::tradingMinutes(i->session, t.minuteOfDay()) + 1));
  double cum[3] = {0, 0, 0};
  std::string series;
  for (int m = 0; m < minutes; ++m) {
    for (int k = 0; k < 3; ++k) {
      const uint64_t r = mixOf(codeHash(i->code) ^ (static_cast<uint64_t>(t.date) << 20) ^ (static_cast<uint64_t>(m) << 2) ^ k);
      // A step of -10.00 to 10.00 times the class weight: r % 2001 = 1500 is 5.00, so class 0
      // gains 15.00. Sums restart at minute 0 on each request, so earlier rows repeat unchanged.
      cum[k] += (static_cast<double>(r % 2001) - 1000.0) / 100.0 * (k == 0 ? 3 : k == 1 ? 2 : 1);
    }
    char line[96];
    std::snprintf(line, sizeof line, "%.2f|%.2f|%.2f|\n", cum[0], cum[1], cum[2]);
    series += line;
  }
  char sums[4][128];
  // Inflow is made larger than the net's size, so outflow (inflow less net) stays positive: a net
  // of -20 in class 0 gives 560 in, 580 out.
  const double in[3] = {std::abs(cum[0]) * 3 + 500, std::abs(cum[1]) * 2 + 300, std::abs(cum[2]) + 200};
  std::snprintf(sums[0], sizeof sums[0], "主力净流入|%.2f|%.2f|%.2f\n", cum[0] + cum[1], cum[0], cum[1]);
  std::snprintf(sums[1], sizeof sums[1], "流入|%.2f|%.2f|%.2f\n", in[0], in[1], in[2]);
  std::snprintf(sums[2], sizeof sums[2], "流出|%.2f|%.2f|%.2f\n", in[0] - cum[0], in[1] - cum[1], in[2] - cum[2]);
  std::snprintf(sums[3], sizeof sums[3], "净额|%.2f|%.2f|%.2f\n", cum[0], cum[1], cum[2]);
  std::string grid = "类别|超大户(万元)|大户(万元)|散户(万元)\n";
  for (const auto& l : sums) grid += l;
  return Answer::reply(ns::Dictionary{{"NewMarketNo", std::to_string(i->kind)},
                                      {"grid", grid},
                                      {"grid2", series},
                                      {"MaxCount", "241"}});
}

std::string QuoteViews::brokerRows(const Instrument& i, MarketTime t) {
  static const char* const kNames[] = {"中银", "汇丰", "高盛", "摩根", "瑞银", "花旗", "野村", "招商", "国泰", "海通"};
  std::string out;
  uint64_t seed = mixOf(codeHash(i.code) ^ (static_cast<uint64_t>(t.date) << 20) ^ static_cast<uint64_t>(t.minuteOfDay()));
  for (int side = 0; side < 2; ++side)
    for (int level = 1; level <= 10; ++level) {
      uint64_t r = mixOf(seed + static_cast<uint64_t>(side * 16 + level));
      int n = static_cast<int>(r % 8);  // 0 to 7 brokers
      out += (side == 0 ? "-" : "") + std::to_string(level) + ":{";
      for (int b = 0; b < n; ++b) {
        // Skips the 3 low bits that gave n, then 4 more a broker. id picks number and name: id 3
        // at b = 1 gives 1000 + 111 + 1 = 1112 and "摩根".
        uint64_t id = (r >> (b * 4 + 3)) % 10;
        char idText[8];
        std::snprintf(idText, sizeof idText, "%04d", static_cast<int>(1000 + id * 37 + static_cast<uint64_t>(b)));
        out += (b ? "|" : "") + std::string(idText) + "," + kNames[id];
      }
      out += "}\r\n";
    }
  return out;
}

Answer QuoteViews::brokerAnswer(const Request& req) {
  std::string code = req.field("StockCode");
  const Instrument* i = market_.find(code);
  if (!i) return Answer::error(-1, "unknown security " + code);
  if (!isHK(*i)) return Answer::reply({{"StockCode", i->code}, {"Grid", ""}});
  Quote q = market_.quote(*i);
  ns::Data ten;
  // Asks from level 10 down to 1, then bids from 1 to 10, as a price ladder reads from the top.
  for (int k = 9; k >= 0; --k) {
    put32(ten, static_cast<uint32_t>(q.ask[k].price));
    put32(ten, q.ask[k].volume);
  }
  for (int k = 0; k < 10; ++k) {
    put32(ten, static_cast<uint32_t>(q.bid[k].price));
    put32(ten, q.bid[k].volume);
  }
  return Answer::reply({{"StockCode", i->code}, {"Level2Bin", simBase64(ten)}, {"Grid", brokerRows(*i, market_.now())}});
}

// Replaces what the connection subscribed before; a list with no known code cancels it. mu_ is
// held to the end, so pushMoves meets the old subscription or the new one, not a half-built one.
Answer QuoteViews::pushAnswer(const Request& req) {
  std::lock_guard<std::mutex> lock(mu_);
  // Refused before last_ and subs_ are touched, so an earlier subscription goes on.
  if (refuse_) return Answer::error(-1, "push refused");
  std::string list = req.field("Grid");
  last_ = list;
  Subscription s;
  s.reqno = req.reqno;
  size_t at = 0;
  while (at < list.size()) {
    // "3=600001|1;1|600001" is read as "600001|1" and "1|600001", both for 600001 if the market
    // knows that code and no "1".
    size_t end = list.find_first_of(",;", at);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(at, end - at);
    at = end + 1;
    // A home section's list starts with its number and "=".
    if (size_t eq = entry.find('='); eq != std::string::npos) entry = entry.substr(eq + 1);
    size_t bar = entry.find('|');
    if (bar == std::string::npos) continue;
    // Mode first (the push object's own lists) or code first (the detail screen, the watch
    // list, the home sections): the code is the side the market knows.
    std::string first = entry.substr(0, bar), second = entry.substr(bar + 1);
    const Instrument* i = market_.find(second);
    std::string code = second;
    if (!i && (i = market_.find(first))) code = first;
    if (!i) continue;
    s.entries.push_back({entry, code});
    Quote q = market_.quote(*i);
    // The quote at subscription is the baseline, so the first notice waits for a move after it.
    s.seen[code] = {q.last, q.volume};
  }
  if (s.entries.empty()) subs_.erase(req.connection);
  else subs_[req.connection] = std::move(s);
  return Answer::reply({{"Grid", ""}});
}

void QuoteViews::setRefusePush(bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  refuse_ = on;
}

std::string QuoteViews::lastSubscription() const {
  std::lock_guard<std::mutex> lock(mu_);
  return last_;
}

// A move is a change of last price or of volume. A connection gets one notice for its moved
// entries, so the result counts connections, not instruments. Holding mu_ through the sends keeps
// a closing connection from erasing the subscription being walked.
size_t QuoteViews::pushMoves() {
  std::lock_guard<std::mutex> lock(mu_);
  size_t sent = 0;
  for (auto& [connection, s] : subs_) {
    std::string moved;
    for (const auto& [entry, code] : s.entries) {
      const Instrument* i = market_.find(code);
      if (!i) continue;
      Quote q = market_.quote(*i);
      auto& seen = s.seen[code];
      if (seen.first == q.last && seen.second == q.volume) continue;
      seen = {q.last, q.volume};
      moved += entry + ";";
    }
    if (moved.empty()) continue;
    Answer a = Answer::reply({{"Grid", moved}});
    server_.push(20253, a, s.reqno, connection);
    ++sent;
  }
  return sent;
}

// The timer's hold on its views: cleared (under the lock) when they stop pushing, so a turn
// already under way finishes before they go and a later one does nothing.
struct QuoteViews::Pusher {
  std::mutex mu;
  QuoteViews* views = nullptr;
  gcd::QueuePtr queue = gcd::createSerialQueue("kvxsim.quotepush");
};

void QuoteViews::schedulePush(const std::shared_ptr<Pusher>& pusher) {
  // At the next turn of the minute; a timer a hair early finds the minute unturned and comes
  // back at once.
  const double now = gcd::now();
  // At 125 s this is 180, a wait of 55 s; exactly on a turn (120) the wait is the full 60.
  const double next = std::floor(now / 60.0) * 60.0 + 60.0;
  std::weak_ptr<Pusher> weak = pusher;
  gcd::after(gcd::seconds(next - now), pusher->queue, [weak] {
    auto p = weak.lock();
    if (!p) return;
    {
      std::lock_guard<std::mutex> lock(p->mu);
      if (!p->views) return;
      p->views->pushMoves();
    }
    // Runs after the lock is released. If a stop came in between, the next turn finds no Pusher,
    // or null views, and the chain ends there.
    schedulePush(p);
  });
}

void QuoteViews::pushEachMinute() {
  std::lock_guard<std::mutex> lock(pusherMu_);
  if (pusher_) return;
  pusher_ = std::make_shared<Pusher>();
  pusher_->views = this;
  schedulePush(pusher_);
}

void QuoteViews::stopPushing() {
  std::shared_ptr<Pusher> p;
  {
    std::lock_guard<std::mutex> lock(pusherMu_);
    p = std::move(pusher_);
  }
  if (!p) return;
  // Waits for a turn under way, so it must not be called from within one: that thread already
  // holds p->mu. p is declared before the lock and outlives it, as the mutex lives in the Pusher.
  std::lock_guard<std::mutex> lock(p->mu);
  p->views = nullptr;
}

}  // namespace kvxsim
