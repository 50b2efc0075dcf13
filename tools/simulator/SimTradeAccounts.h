#pragma once
// The demo trade customers and their sessions:
//   100 / 104 / 105  logins of the ordinary, credit and options fund accounts (account,
//                    password, "accounttype", "YybCode"); the answer carries "FundAccount",
//                    "Token", "UserCode", "KHBranch", "UserName", the bank grid (with its
//                    index fields), "AccountList" (options), "creditfund";
//   340              the further fund accounts of the ordinary customer;
//   48130            the device binding of a customer code;
//   200 / 201        securities companies; a company's branches, account types and
//                    whether its branches ask for a communication password ("ComPassword");
//   208 / 209        an account added / removed on the server;
//   5061             the securities of a code (one, or one per market), units and steps;
//   33               a security's quote with the five levels and limits (no session needed);
//   150 / 151        shareholder accounts with the buy maximum from funds and price, or the
//                    sell maximum from holdings; -206010 for a code in two markets asked
//                    without an account type; a delisting stock carries its notice;
//   110              an order: while the market trades a limit crossing the quote (or a
//                    market price) fills at once and changes funds and holdings, any other
//                    stays open with its money or shares held back; outside the sessions
//                    every order stays open so (已报), and meets the market at its next
//                    minute of trading (SimOrder::entry);
//   41310            the follow-trade share (the query lists and the withdraw are SimTradeQueries);
//   5402 / 5404 / 5406  the options account's contract information, orders and usable
//                    quantity (SimOptionTrade.h); 33 also quotes the option chain's contracts.
// Every request but the logins must carry the session's "Token"; a session idle for longer
// than the idle limit (or ended by endSessions) answers -204009. Each customer keeps funds,
// holdings (shareholder accounts per market), orders and fills that order functions change.
// Thread-safe.
//
//   kvxsim::Server sim;
//   kvxsim::TradeAccounts accounts(sim);   // installs the functions
//   accounts.failLoginsWith(100, "密码错误");  // scripted failure (until cleared)
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimMarket.h"
#include "SimServer.h"
#include "foundation/Value.h"

namespace kvxsim {

inline constexpr const char* kSimPtAccount = kSimDemoAccount;  // the start-up data's demo account
inline constexpr const char* kSimCreditAccount = "880101";
inline constexpr const char* kSimOptionAccount = "880801";
// The ordinary account whose securities accounts the options account is opened on: an
// exercise's underlying is delivered there.
inline constexpr const char* kSimOptionLinkedAccount = kSimPtAccount;
inline constexpr const char* kSimTradePassword = "111111";
inline constexpr const char* kSimBranch = "0001";
inline constexpr const char* kSimCreditBranch = "0101";
inline constexpr int kSimSessionEnded = -204009;

struct SimHolding {
  std::string market;  // "SH", "SZ", "HK", "NEEQ"; option holdings "OPTB" long, "OPTS" short, "OPTC" covered
  std::string shareholder;
  std::string code;
  int quantity = 0;
  double cost = 0;
};

struct SimCustomer;

// Adds a buy to a holding: the cost becomes the average of what was paid for all of it.
void simAddToHolding(SimHolding& h, long long quantity, double price);
// The ledger's settlement rule for Shanghai, Shenzhen and transfer-system shares: what a
// holding's fills of today's trading day bought settles overnight and sells from the next
// trading day (connect shares and options: none held back).
long long simBoughtToday(const SimCustomer& c, const SimHolding& h);
// What of a holding can be sold now: less today's buys and what open sells hold back.
long long simSellable(const SimCustomer& c, const SimHolding& h);
// yyyyMMdd (China Standard Time) of today, the day a fill is stamped with.
std::string simTradeDay();
// HH:MM:SS (China Standard Time) of now, the time an order is stamped with.
std::string simTimeOfDay();

// Day orders live for one session, as at the exchanges: unfilled at its close they lapse.
// The trading day (yyyymmdd, China Standard Time) an order placed now lives in: today's
// until its close, else the next trading day's (one placed on a weekend waits for Monday).
int32_t simOrderSession(int closeMinute = 15 * 60);
// The trading day of the last session begun: today's from its first minute, else the one
// before (the day of the demo's seeded open orders, and the first one today's orders list).
int32_t simLastSession();
// Whether the session of that day has closed.
bool simSessionClosed(int32_t session, int closeMinute = 15 * 60);
// Whether a market keeping those hours trades at a moment of the market clock (Market::now,
// which rests at the last close on days without trading): a trading day's minute that
// trades (9:31 to 11:30 and 13:01 until the close on the exchanges), before its close.
bool simMarketTrades(const MarketTime& at, Session hours = Session::Exchange, int closeMinute = 15 * 60);
// The first moment at or after that one when it trades (Friday's rest: Monday's 9:31).
MarketTime simNextTradingMinute(const MarketTime& at, Session hours = Session::Exchange, int closeMinute = 15 * 60);
// Whether one moment of the market clock is that one or later.
bool simReached(const MarketTime& now, const MarketTime& moment);

struct SimOrder {
  std::string id, code, side, price, amount, status;
  std::string shareholder;
  std::string day{};  // a fill's trading day (simTradeDay); empty: today
  // An order's session (simOrderSession; 0: that of the request that placed it) and the
  // minute of day its market closes.
  int32_t session = 0;
  int closeMinute = 15 * 60;
  // An order placed while its market did not trade (a weekend, a holiday, before the open,
  // the lunch break, after the close) meets it at the next minute it trades, on the market
  // clock: matched then at that minute's prices it fills when it crosses them, and stays
  // open otherwise. None: it met the market when placed.
  std::optional<MarketTime> entry{};
  bool marketPrice = false;  // fills at the best price on the other side, whatever it is
  // A credit order's type (SimTradeMargin's "CREDITTYPE": "1" collateral buy, "3" financed
  // buy, "5"/"Z5" buy to return, "2" sell, "6"/"Z6" sell to repay, "4" short sell) and the
  // contract it repays ("" : in order); empty for any other order.
  std::string creditType{}, contract{};
};
// The minute an order resting for the market meets it, once now has come to it: taken off the
// order, which meets the market once (and is open, as one placed while it trades, when it
// does not fill there); none for an order not resting or not yet due.
std::optional<MarketTime> simDueEntry(SimOrder& o, const MarketTime& now);
// Whether an order can be withdrawn: reported, unfilled, and its session not closed.
bool simWithdrawable(const SimOrder& o);
// Whether an order or a fill is in today's lists: of the last session begun (simLastSession)
// or later; the older ones are the history's.
bool simOrderOfToday(const SimOrder& o);
bool simFillOfToday(const SimOrder& f);

// A credit contract: money a financed buy owes, or shares a short sell owes.
struct SimContract {
  std::string id, code, shareholder;
  bool financing = true;  // financing (money owed) or lending (shares owed)
  double owed = 0;        // money (financing) or shares (lending)
};

// The money one unit of a repo code lends, in yuan (its price is the yield).
inline constexpr int64_t kSimRepoUnitFace = 100;

// A security the order functions know, prices in hundredths.
struct SimSecurity {
  std::string code, market, name;  // market "SH" or "SZ"
  int64_t last = 0, prevClose = 0;
  std::string unit = "100", priceStep = "0.01";
  std::string notice;  // a notice that must be confirmed before ordering (delisting)
  std::string kind;    // "StockKind" of the maximum answer
  // Repo codes: the days a loan earns interest for and the fee per order as a fraction of
  // the amount lent (the stock information's "计息天数" and "手续费率").
  std::string repoDays{}, feeRate{};
};

// The day a repo loan made on a trading day (yyyymmdd) for that many days comes back: the
// next trading day for a one-day loan, else the first trading day from that many days on.
int32_t simRepoDueDay(int32_t day, int days);
// The calendar days between two dates (yyyymmdd): the days a loan earns interest for.
int simDaysBetween(int32_t from, int32_t to);
// Gives back, with their interest, the repo loans due by today.
void simReturnRepoLoans(SimCustomer& c);

// What order lists show for an order's side ("B", "S") and a market's account ("SH", "SZ",
// "HK", "HKSZ", "NEEQ"): the words a customer reads; the codes travel in hidden columns.
std::string simSideText(const std::string& side);
// The same for an order of a code: a treasury repo code's "B" is a loan, "借出", as its form
// names it.
std::string simSideText(const std::string& side, const std::vector<SimSecurity>& ofCode);
std::string simAccountName(const std::string& market);

struct SimCustomer {
  std::string fundAccount, password, branch, userCode, userName;
  int loginFunction = 100;            // 100 ordinary, 104 credit, 105 options
  std::map<std::string, std::string> shareholders;  // market -> shareholder account
  double balance = 0, available = 0;
  std::vector<SimHolding> holdings;
  std::vector<SimOrder> orders, fills;
  // Bank-securities transfers, oldest first: serial, bank, direction text, amount text, and
  // the clock's date (yyyymmdd) and time (HH:MM:SS, China Standard Time) when made (empty
  // for those a ledger of before kept without them).
  struct Transfer {
    std::string serial, bank, direction, amount;
    std::string date{}, time{};
  };
  std::vector<Transfer> transfers;
  // The time of day (HH:MM:SS, China Standard Time) of the options orders, by order id.
  std::map<std::string, std::string> orderTimes;
  bool creditFund = false;
  // Quoted repo orders (function 382), oldest first: an open one ("已报") can be withdrawn.
  struct RepoOrder {
    std::string id, date, code, name, amount, rate, days, status;
  };
  std::vector<RepoOrder> repoOrders;
  // Treasury repo loans, one for each lend that filled: the money lent (units × face value)
  // and the fee left on the fill's day; the money and its interest come back on the due day.
  struct RepoLoan {
    std::string id, code, shareholder, day, due;  // the fill's and the due trading day, yyyymmdd
    double amount = 0, interest = 0, fee = 0;
    bool returned = false;
  };
  std::vector<RepoLoan> repoLoans;
  // The credit customer's open contracts: the debts its funds and assets lists show.
  std::vector<SimContract> contracts;
};

// Parts of the ledger another trade server holds, by key: saved with it, loaded by keepIn
// (under the customer lock, then this lock). Shared, so either side may go first.
struct SimLedgerParts {
  struct Part {
    std::function<ns::Value()> save;
    std::function<void(const ns::Value&)> load;
  };
  std::mutex mu;
  std::map<std::string, Part> parts;
};

// What meets the market with the orders of another trade server that rested (the connect's,
// the credit account's), run on each request before the day's orders lapse, by server name.
// Shared, so either side may go first.
struct SimRestingOpeners {
  std::mutex mu;
  std::map<std::string, std::function<void(SimCustomer&)>> openers;
};

class TradeAccounts {
 public:
  explicit TradeAccounts(Server& server, bool install = true);
  void install();

  // What a buy order holds back of the available money until it fills, is withdrawn or
  // lapses (0 for a sell).
  double heldBy(const SimCustomer& c, const SimOrder& o) const;

  // A copy of the customer of a fund account; nullopt for an unknown one.
  std::optional<SimCustomer> customer(const std::string& fundAccount) const;
  void setCustomer(SimCustomer c);
  // Sessions: idle limit (default 30 minutes of wall time) and a hook that ends them all.
  void setIdleLimit(std::chrono::seconds limit);
  void endSessions();
  // The next login answers of that function fail with the message (an empty one clears).
  void failLoginsWith(int function, std::string message);
  // The token of a fund account's live session; "" when none.
  std::string tokenOf(const std::string& fundAccount) const;
  // Whether a request carries a live session's token (and marks the session used).
  bool sessionLive(const Request& req);

  Answer answer(const Request& req);
  // Runs fn on the customer of the request's live session under the lock (a scripted drop
  // of the function closes the connection instead of answering, after fn when it applies);
  // the session-end answer without a live session.
  Answer withCustomer(const Request& req, const std::function<Answer(SimCustomer&)>& fn);

  // The securities (a code may be listed in both markets). A Shanghai or Shenzhen share the
  // market given to priceFrom quotes takes its name, last price and previous close from
  // there, as the quote answer (33) its levels and limits: one price on every screen. A code
  // the table lacks is such a share of that market when the market quotes one.
  std::vector<SimSecurity> securities(const std::string& code) const;
  // A code's name for the query lists: the tradeable security's, else what the demo market
  // calls it (a Hong Kong connect holding), else "".
  std::string securityName(const std::string& code) const;
  // A holding's latest price: the order functions' for an exchange share, the demo market's
  // for any other instrument it quotes (connect shares), else the holding's cost.
  double holdingLast(const SimHolding& h) const;
  // The market the order functions price from; none (the default): the fixed table above.
  void priceFrom(const Market* market);
  // The market clock orders meet the market by: the priced-from market's, else the wall
  // clock's (KVX_CLOCK's) as a market keeps it (Market::restingAt).
  MarketTime marketNow() const;
  // Where the other trade servers put their openers (RestingOpener).
  std::weak_ptr<SimRestingOpeners> restingOpeners() const { return openers_; }
  // The price (hundredths) a Shanghai or Shenzhen share order of that market meets the market
  // at, at a minute it trades: the best level on the other side when it crosses it (a market
  // order always, a market buy paying no more than its limit), none when it stays open.
  std::optional<int64_t> meetAt(const SimOrder& o, const std::string& market, const MarketTime& at) const;
  // Adds a security the order functions then know (other markets' servers add theirs).
  void addSecurity(SimSecurity s);
  // The next request of that function closes the connection after it was read, with its
  // change applied (apply) or not; the client never sees the answer.
  void dropAfterReading(int function, bool apply);
  // A test rig's fault: right after the next request that records an order, its change kept
  // (the ledger written), the process stops itself (SIGSTOP: its sockets stay open and
  // nothing is answered until SIGCONT) or ends as if killed (SIGKILL), before the answer goes.
  enum class AfterOrder { Answer, Stop, End };
  void afterNextOrder(AfterOrder fault);

  // The function numbers served, for the program's help text.
  static const char* kHelp;

  // The ledger kept in a file: every customer's funds, holdings, orders, fills, contracts and
  // transfers, the next order number and the parts other trade servers keep. Read now (call
  // it once those parts are kept), rolled to the clock's day, then written whole (aside,
  // then renamed) after each request that changed it. A missing file keeps the seeds; a
  // damaged one is told on stderr and set aside, and the seeds stay. False for a damaged one.
  bool keepIn(const std::string& path);
  // The parts of the ledger the other trade servers hold (LedgerParts adds and forgets them).
  std::weak_ptr<SimLedgerParts> ledgerParts() const { return parts_; }

 private:
  Answer login(const Request& req);
  Answer orderFunction(const Request& req, SimCustomer& c);
  Answer stockInfo(const Request& req) const;
  Answer quote(const Request& req) const;
  Answer maximum(const Request& req, const SimCustomer& c) const;
  Answer placeOrder(const Request& req, SimCustomer& c);
  Answer sessionEnded() const;
  // Lapses the open orders whose session has closed.
  void endDayOrders(SimCustomer& c) const;
  // Stamps what a function added with this moment: an order's session and time of day, a
  // fill's trading day.
  static void stampNew(SimCustomer& c);
  // Settles the options account's expired contracts into the account it is linked with, so
  // that either reads the settlement whichever is asked first (lock held).
  void settleOptionsLocked();
  // Writes the kept ledger when it differs from what was last written (lock held).
  void saveLedgerLocked();
  // Meets the market with the orders that rested until a minute now come: each crossing
  // that minute's prices fills there.
  void openResting(SimCustomer& c);
  // The securities of a code priced at a moment of the market (none: now).
  std::vector<SimSecurity> securitiesAt(const std::string& code, const MarketTime* at) const;

  Server& server_;
  mutable std::mutex mu_;
  std::map<std::string, SimCustomer> customers_;
  struct Session {
    std::string fundAccount;
    std::chrono::steady_clock::time_point used;
  };
  std::map<std::string, Session> sessions_;  // token -> session
  std::chrono::seconds idle_{30 * 60};
  std::map<int, std::string> failures_;
  uint64_t nextToken_ = 1;
  uint64_t nextOrder_ = 1001;
  std::vector<SimSecurity> securities_;
  const Market* market_ = nullptr;
  std::map<int, bool> drops_;  // function -> apply the change
  AfterOrder afterOrder_ = AfterOrder::Answer;
  std::shared_ptr<SimLedgerParts> parts_ = std::make_shared<SimLedgerParts>();
  std::string ledgerFile_, ledgerWritten_;  // the kept file, what it holds
  std::shared_ptr<SimRestingOpeners> openers_ = std::make_shared<SimRestingOpeners>();
  HandlerSet handlers_{server_};  // last: removed before the rest goes
};

// The opener of one trade server's resting orders, forgotten when it goes (once gone, no call
// of it is under way).
class RestingOpener {
 public:
  RestingOpener(const TradeAccounts& accounts, std::string server, std::function<void(SimCustomer&)> open)
      : table_(accounts.restingOpeners()), server_(std::move(server)) {
    if (auto t = table_.lock()) {
      std::lock_guard<std::mutex> l(t->mu);
      t->openers[server_] = std::move(open);
    }
  }
  RestingOpener(const RestingOpener&) = delete;
  RestingOpener& operator=(const RestingOpener&) = delete;
  ~RestingOpener() {
    if (auto t = table_.lock()) {
      std::lock_guard<std::mutex> l(t->mu);
      t->openers.erase(server_);
    }
  }

 private:
  std::weak_ptr<SimRestingOpeners> table_;
  std::string server_;
};

// The parts of the ledger one trade server keeps, forgotten when it goes.
class LedgerParts {
 public:
  explicit LedgerParts(const TradeAccounts& accounts) : table_(accounts.ledgerParts()) {}
  LedgerParts(const LedgerParts&) = delete;
  LedgerParts& operator=(const LedgerParts&) = delete;
  ~LedgerParts() {
    if (auto t = table_.lock()) {
      std::lock_guard<std::mutex> l(t->mu);
      for (const auto& k : keys_) t->parts.erase(k);
    }
  }
  void add(const std::string& key, std::function<ns::Value()> save, std::function<void(const ns::Value&)> load) {
    if (auto t = table_.lock()) {
      std::lock_guard<std::mutex> l(t->mu);
      t->parts[key] = SimLedgerParts::Part{std::move(save), std::move(load)};
      keys_.push_back(key);
    }
  }
  // A number that names what comes next (an order, a contract): never taken back below
  // what it is, so a file cannot make a number be given twice.
  template <class N>
  void number(const std::string& key, N& n) {
    add(
        key, [&n] { return ns::Value(static_cast<long long>(n)); },
        [&n](const ns::Value& v) {
          if (v.isInteger() && v.integerValue() > static_cast<long long>(n)) n = static_cast<N>(v.integerValue());
        });
  }

 private:
  std::weak_ptr<SimLedgerParts> table_;
  std::vector<std::string> keys_;
};

}  // namespace kvxsim
