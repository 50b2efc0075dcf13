#include "SimTradeAccounts.h"

#include "SimOptionTrade.h"
#include "SimTradeBank.h"
#include "SimTradeHK.h"
#include "SimTradeQueries.h"
#include "dispatch/Clock.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace kvxsim {
namespace {

std::string tradeUpper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Hundredths as a price text.
std::string tradePrice(int64_t cents) {
  char b[32];
  std::snprintf(b, sizeof b, "%s%lld.%02lld", cents < 0 ? "-" : "", static_cast<long long>(std::llabs(cents) / 100),
                static_cast<long long>(std::llabs(cents) % 100));
  return b;
}

// A price text as hundredths (more decimals are cut); nullopt for no number.
std::optional<int64_t> tradeCents(const std::string& text) {
  if (text.empty()) return std::nullopt;
  int64_t whole = 0, frac = 0;
  int fracDigits = 0;
  bool point = false, any = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    any = true;
    if (!point) whole = whole * 10 + (c - '0');
    else if (fracDigits < 2) {
      frac = frac * 10 + (c - '0');
      ++fracDigits;
    }
  }
  if (!any) return std::nullopt;
  while (fracDigits < 2) {
    frac *= 10;
    ++fracDigits;
  }
  return whole * 100 + frac;
}

int64_t tradeLimit(int64_t prev, int percent) { return (prev * (100 + percent) + 50) / 100; }

struct TradeLevels {
  int64_t bid[5], ask[5];
  int64_t bidVolume[5], askVolume[5];
};

TradeLevels tradeLevels(const SimSecurity& s) {
  TradeLevels l{};
  for (int i = 0; i < 5; ++i) {
    l.bid[i] = s.last - i;
    l.ask[i] = s.last + 1 + i;
    l.bidVolume[i] = 250000 - 30000 * i;
    l.askVolume[i] = 120000 + 20000 * i;
  }
  return l;
}

std::string tradeAccountType(const std::string& market) { return market + "ACCOUNT"; }

// The market's instrument of an exchange share priced in hundredths; null for any other.
const Instrument* tradeMarketShare(const Market* m, const SimSecurity& s) {
  if (!m) return nullptr;
  const Instrument* i = m->find(s.code);
  if (!i || i->cls != Class::Share || i->divisor != 1000 || i->tick() != 10) return nullptr;
  int32_t exchange = i->kind & 0xFF00;
  if ((s.market == "SH" && exchange != 0x1100) || (s.market == "SZ" && exchange != 0x1200)) return nullptr;
  return i;
}

int64_t tradeHundredths(int32_t thousandths) { return (thousandths + 5) / 10; }

void tradeTakeQuote(SimSecurity& s, const Instrument& i, const Quote& q) {
  s.name = i.name;
  s.prevClose = tradeHundredths(q.prevClose);
  s.last = q.trading && q.last > 0 ? tradeHundredths(q.last) : s.prevClose;
}

// Books a fill of the order at the price: the day's fill, the holding and the money that
// changed hands.
void tradeBook(SimCustomer& c, const SimOrder& o, const std::string& market, int64_t dealPrice, double dealMoney,
               std::string day) {
  c.fills.push_back(
      SimOrder{o.id, o.code, o.side, tradePrice(dealPrice), o.amount, "已成", o.shareholder, std::move(day)});
  const long long volume = std::atoll(o.amount.c_str());
  auto h = std::find_if(c.holdings.begin(), c.holdings.end(),
                        [&](const SimHolding& x) { return x.code == o.code && x.shareholder == o.shareholder; });
  if (o.side == "B") {
    c.available -= dealMoney;
    c.balance -= dealMoney;
    if (h == c.holdings.end())
      c.holdings.push_back({market, o.shareholder, o.code, static_cast<int>(volume), dealPrice / 100.0});
    else simAddToHolding(*h, volume, dealPrice / 100.0);
  } else {
    c.available += dealMoney;
    c.balance += dealMoney;
    if (h != c.holdings.end()) {
      h->quantity -= static_cast<int>(volume);
      if (h->quantity <= 0) c.holdings.erase(h);
    }
  }
}

// Books a treasury repo lend filled at the rate (hundredths of a percent): no holding, the
// money lent and the fee leave the account, and a loan stands until its due day.
void tradeLend(SimCustomer& c, const SimOrder& o, const SimSecurity& s, int64_t rate, std::string day) {
  c.fills.push_back(SimOrder{o.id, o.code, o.side, tradePrice(rate), o.amount, "已成", o.shareholder, day});
  SimCustomer::RepoLoan loan;
  loan.id = o.id;
  loan.code = o.code;
  loan.shareholder = o.shareholder;
  loan.day = day;
  loan.amount = static_cast<double>(kSimRepoUnitFace) * std::atof(o.amount.c_str());
  const int32_t from = std::atoi(day.c_str());
  const int32_t due = simRepoDueDay(from, std::max(1, std::atoi(s.repoDays.c_str())));
  loan.due = std::to_string(due);
  auto cents = [](double v) { return std::round(v * 100.0) / 100.0; };
  loan.interest = cents(loan.amount * static_cast<double>(rate) / 10000.0 * simDaysBetween(from, due) / 365.0);
  loan.fee = cents(loan.amount * std::atof(s.feeRate.c_str()));
  c.available -= loan.amount + loan.fee;
  c.balance -= loan.amount + loan.fee;
  c.repoLoans.push_back(std::move(loan));
}

bool tradeIsRepo(const SimSecurity& s) { return !s.repoDays.empty(); }

}  // namespace

int simDaysBetween(int32_t from, int32_t to) {
  auto days = [](int32_t ymd) {
    std::tm t{};
    t.tm_year = ymd / 10000 - 1900;
    t.tm_mon = ymd / 100 % 100 - 1;
    t.tm_mday = ymd % 100;
    t.tm_hour = 12;
    return static_cast<long long>(timegm(&t)) / 86400;
  };
  return static_cast<int>(days(to) - days(from));
}

int32_t simRepoDueDay(int32_t day, int days) {
  if (days <= 1) return Market::nextTradingDay(day);
  std::tm t{};
  t.tm_year = day / 10000 - 1900;
  t.tm_mon = day / 100 % 100 - 1;
  t.tm_mday = day % 100 + days;
  t.tm_hour = 12;
  std::time_t at = timegm(&t);
  std::tm n{};
  gmtime_r(&at, &n);
  const int32_t end = (n.tm_year + 1900) * 10000 + (n.tm_mon + 1) * 100 + n.tm_mday;
  return Market::isTradingDay(end) ? end : Market::nextTradingDay(end);
}

void simReturnRepoLoans(SimCustomer& c) {
  const std::string today = simTradeDay();
  for (auto& loan : c.repoLoans)
    if (!loan.returned && loan.due <= today) {
      c.available += loan.amount + loan.interest;
      c.balance += loan.amount + loan.interest;
      loan.returned = true;
    }
}

std::string simSideText(const std::string& side) {
  if (side == "B") return "买入";
  if (side == "S") return "卖出";
  if (side == "BX") return "行权买入";  // a call's underlying delivered into the securities account
  return side;
}

std::string simSideText(const std::string& side, const std::vector<SimSecurity>& ofCode) {
  const bool repo = std::any_of(ofCode.begin(), ofCode.end(), [](const SimSecurity& s) { return !s.repoDays.empty(); });
  return repo && side == "B" ? "借出" : simSideText(side);
}

std::string simAccountName(const std::string& market) {
  static const std::pair<const char*, const char*> names[] = {
      {"SH", "沪A"}, {"SZ", "深A"}, {"HK", "沪HK"}, {"HKSZ", "深HK"}, {"NEEQ", "股转"}, {"SB", "股转"}};
  for (const auto& [m, name] : names)
    if (market == m) return name;
  return market;
}

const char* TradeAccounts::kHelp =
    "trade: 100/104/105 logins (ordinary 880001, credit 880101, options 880801, password 111111; 100 \"KHBH\" "
    "with the credit customer code logs the ordinary account in), "
    "340 fund accounts, 48130 device binding, 200/201/208/209 account management, "
    "5061 stock information, 33 order quote, 150/151 maximum quantity, 110 order, 41310 share; "
    "-204009 once a session ends";

TradeAccounts::TradeAccounts(Server& server, bool install) : server_(server) {
  auto add = [this](const char* fund, const char* branch, const char* name, int function,
                    std::map<std::string, std::string> shareholders, double balance, double available) {
    SimCustomer c;
    c.fundAccount = fund;
    c.password = kSimTradePassword;
    c.branch = branch;
    c.userCode = std::string("C") + fund;
    c.userName = name;
    c.loginFunction = function;
    c.shareholders = std::move(shareholders);
    c.balance = balance;
    c.available = available;
    return &(customers_[c.fundAccount] = std::move(c));
  };
  SimCustomer* pt = add(kSimPtAccount, kSimBranch, "演示客户", 100,
                        {{"SH", "A880001001"}, {"SZ", "0880001002"}, {"HK", "H880001003"}, {"NEEQ", "N880001004"}},
                        150000, 150000);  // nothing held back until an order holds it
  pt->holdings = {{"SH", "A880001001", "600001", 1000, 9.85},
                  {"SZ", "0880001002", "000002", 500, 22.10},
                  {"SZ", "0880001002", "300001", 200, 40.00}};
  securities_ = {
      {"600000", "SH", "示范银行", 1000, 990, "100", "0.01", "", "SH"},
      {"600001", "SH", "海岳银行", 1020, 1000, "100", "0.01", "", "SH"},
      {"600999", "SH", "退整示范", 200, 210, "100", "0.01",
       "该股票处于退市整理期，请阅读风险揭示并确认后再委托。", "SHD"},
      {"000002", "SZ", "青川地产", 2250, 2210, "100", "0.01", "", "SZ"},
      {"300001", "SZ", "创新科技", 4000, 3900, "100", "0.01", "", "SZ"},
      {"000010", "SH", "沪市十号", 150, 150, "100", "0.001", "", "SH"},
      {"000010", "SZ", "深市十号", 820, 800, "100", "0.01", "", "SZ"},
      // Treasury repo codes (prices are the yield in percent).
      {"204001", "SH", "GC001", 250, 248, "1000", "0.005", "", "SH", "1", "0.00001"},
      {"131810", "SZ", "R-001", 260, 255, "10", "0.001", "", "SZ", "1", "0.00001"},
  };
  add(kSimCreditAccount, kSimCreditBranch, "演示信用客户", 104, {{"SH", "E880101001"}, {"SZ", "0880101002"}}, 300000,
      300000);  // nothing held back until an order holds it
  SimCustomer* option = add(kSimOptionAccount, kSimBranch, "演示期权客户", 105, {{"SH", "O880801001"}}, 100000, 100000);
  simSeedOptionHoldings(*option);
  if (install) this->install();
}

void TradeAccounts::install() {
  for (int action : {100, 104, 105, 340, 48130, 200, 201, 208, 209, 5061, 33, 150, 151, 110, 41310, 5402, 5404, 5406, 5411, 5410, 5456, 5412, 5413})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

std::optional<SimCustomer> TradeAccounts::customer(const std::string& fundAccount) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = customers_.find(fundAccount);
  if (it == customers_.end()) return std::nullopt;
  return it->second;
}

void TradeAccounts::setCustomer(SimCustomer c) {
  std::lock_guard<std::mutex> l(mu_);
  customers_[c.fundAccount] = std::move(c);
}

void TradeAccounts::setIdleLimit(std::chrono::seconds limit) {
  std::lock_guard<std::mutex> l(mu_);
  idle_ = limit;
}

void TradeAccounts::endSessions() {
  std::lock_guard<std::mutex> l(mu_);
  sessions_.clear();
}

void TradeAccounts::failLoginsWith(int function, std::string message) {
  std::lock_guard<std::mutex> l(mu_);
  if (message.empty()) failures_.erase(function);
  else failures_[function] = std::move(message);
}

std::string TradeAccounts::tokenOf(const std::string& fundAccount) const {
  std::lock_guard<std::mutex> l(mu_);
  for (const auto& [token, s] : sessions_)
    if (s.fundAccount == fundAccount) return token;
  return {};
}

bool TradeAccounts::sessionLive(const Request& req) {
  std::string token = req.field("Token");
  std::lock_guard<std::mutex> l(mu_);
  auto it = sessions_.find(token);
  if (token.empty() || it == sessions_.end()) return false;
  auto now = std::chrono::steady_clock::now();
  if (now - it->second.used > idle_) {
    sessions_.erase(it);
    return false;
  }
  it->second.used = now;
  return true;
}

Answer TradeAccounts::sessionEnded() const { return Answer::error(kSimSessionEnded, "交易会话已失效，请重新登录"); }

Answer TradeAccounts::login(const Request& req) {
  std::string account = req.field("account"), password = req.field("password");
  std::string type = tradeUpper(req.field("accounttype"));
  std::lock_guard<std::mutex> l(mu_);
  if (auto f = failures_.find(req.action); f != failures_.end()) return Answer::error(-100, f->second);
  auto it = customers_.find(account);
  if (account.empty() || password.empty()) return Answer::error(-1, "账号或密码不能为空");
  // The collateral-transfer login: a credit customer's code logs its ordinary account in.
  bool byCustomer = req.action == 100 && type == "KHBH";
  if (byCustomer) {
    it = customers_.end();
    for (const auto& [fund, one] : customers_)
      if (one.userCode == account && one.loginFunction == 104) it = customers_.find(kSimPtAccount);
    if (it == customers_.end()) return Answer::error(-1, "客户号不存在");
  }
  if (it == customers_.end() || it->second.password != password) return Answer::error(-1, "资金账号或密码错误");
  const SimCustomer& c = it->second;
  static const std::map<int, std::string> kinds = {{100, "ZJACCOUNT"}, {104, "RZRQZJACCOUNT"}, {105, "GGQQZJACCOUNT"}};
  if (!byCustomer && (c.loginFunction != req.action || kinds.at(req.action) != type))
    return Answer::error(-2, "该账号不能以此方式登录");
  char token[40];
  std::snprintf(token, sizeof token, "T%06llu%s", static_cast<unsigned long long>(nextToken_++), c.fundAccount.c_str());
  sessions_[token] = Session{c.fundAccount, std::chrono::steady_clock::now()};
  ns::Dictionary f{{"FundAccount", c.fundAccount},
                   {"Token", std::string(token)},
                   {"UserCode", c.userCode},
                   {"KHBranch", c.branch},
                   {"UserName", c.userName},
                   {"Grid", TradeBank::LoginGrid()},
                   {"bankIndex", "0"},
                   {"banknameIndex", "1"},
                   {"CurrencyCodeIndex", "2"},
                   {"CurrencyIndex", "3"},
                   {"PasswordIdentifyIndex", "4"},
                   {"creditfund", c.creditFund ? "1" : "0"},
                   {"ErrorMessage", "登录成功"}};
  if (req.action == 100) {
    // The connect accounts (the Hong Kong form reads them from here).
    std::string hk = TradeHK::accountListLines(c);
    if (!hk.empty()) f.set("AccountList", hk);
    f.set("ISHKACCOUNT", hk.empty() ? "0" : "1");
    f.set("ISHKSZACCOUNT", hk.empty() ? "0" : "1");
  }
  // The options login: the exchange account of each account type, and each account's child
  // account (the demo's is its own account with "C" in front of the digits).
  if (req.action == 105) {
    std::string list;
    if (c.shareholders.count("SH")) {
      const std::string& sh = c.shareholders.at("SH");
      list = "SHACCOUNT|" + sh + "\r\n" + sh + "|C" + sh.substr(1) + "\r\n";
    }
    f.set("AccountList", list);
  }
  return Answer::reply(std::move(f));
}

std::vector<SimSecurity> TradeAccounts::securities(const std::string& code) const {
  return securitiesAt(code, nullptr);
}

std::vector<SimSecurity> TradeAccounts::securitiesAt(const std::string& code, const MarketTime* at) const {
  auto quoteOf = [&](const Instrument& i) { return at ? market_->quoteAt(i, *at) : market_->quote(i); };
  std::vector<SimSecurity> out;
  for (const auto& s : securities_)
    if (s.code == code) {
      out.push_back(s);
      if (const Instrument* i = tradeMarketShare(market_, s)) tradeTakeQuote(out.back(), *i, quoteOf(*i));
    }
  // Any other exchange share the demo market quotes can be ordered too (a detail screen's
  // 买入 names whatever it shows).
  if (out.empty() && market_)
    if (const Instrument* i = market_->find(code)) {
      SimSecurity s;
      s.code = code;
      s.market = (i->kind & 0xFF00) == 0x1200 ? "SZ" : "SH";
      s.kind = s.market;
      if (tradeMarketShare(market_, s) == i) {
        tradeTakeQuote(s, *i, quoteOf(*i));
        out.push_back(std::move(s));
      }
    }
  return out;
}

std::string TradeAccounts::securityName(const std::string& code) const {
  auto list = securities(code);
  if (!list.empty()) return list[0].name;
  const Instrument* i = market_ ? market_->find(code) : nullptr;
  return i ? i->name : std::string();
}

void simAddToHolding(SimHolding& h, long long quantity, double price) {
  if (quantity <= 0) return;
  const double total = static_cast<double>(h.quantity) + static_cast<double>(quantity);
  h.cost = (h.cost * h.quantity + price * static_cast<double>(quantity)) / total;
  h.quantity += static_cast<int>(quantity);
}

std::string simTradeDay() { return simTradingDayBack(0); }

std::string simTimeOfDay() {
  std::time_t now = static_cast<std::time_t>(gcd::now()) + 8 * 3600;
  std::tm t{};
  gmtime_r(&now, &t);
  char b[16];
  std::strftime(b, sizeof b, "%H:%M:%S", &t);
  return b;
}

namespace {
// The wall clock (KVX_CLOCK's) in China Standard Time.
MarketTime tradeBeijingNow() {
  std::time_t t = static_cast<std::time_t>(gcd::now()) + 8 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {(tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday, tm.tm_hour, tm.tm_min};
}
}  // namespace

int32_t simOrderSession(int closeMinute) {
  const MarketTime now = tradeBeijingNow();
  if (Market::isTradingDay(now.date) && now.minuteOfDay() < closeMinute) return now.date;
  return Market::nextTradingDay(now.date);
}

int32_t simLastSession() { return Market::restingAt(tradeBeijingNow()).date; }

bool simSessionClosed(int32_t session, int closeMinute) { return simOrderSession(closeMinute) > session; }

bool simMarketTrades(const MarketTime& at, Session hours, int closeMinute) {
  const int m = at.minuteOfDay();
  return Market::isTradingDay(at.date) && m < closeMinute &&
         Market::tradingMinutes(hours, m) > Market::tradingMinutes(hours, m - 1);
}

MarketTime simNextTradingMinute(const MarketTime& at, Session hours, int closeMinute) {
  MarketTime day = at;
  for (int n = 0; n < 40; ++n) {
    for (int m = day.minuteOfDay(); m < std::min(closeMinute, 24 * 60); ++m) {
      const MarketTime t{day.date, m / 60, m % 60};
      if (simMarketTrades(t, hours, closeMinute)) return t;
    }
    const int32_t next = Market::nextTradingDay(day.date);
    if (next == day.date) break;  // no valid date
    day = {next, 0, 0};
  }
  return at;
}

bool simReached(const MarketTime& now, const MarketTime& moment) {
  return now.date != moment.date ? now.date > moment.date : now.minuteOfDay() >= moment.minuteOfDay();
}

std::optional<MarketTime> simDueEntry(SimOrder& o, const MarketTime& now) {
  if (o.status != "已报" || !o.entry || !simReached(now, *o.entry)) return std::nullopt;
  const MarketTime at = *o.entry;
  o.entry.reset();
  return at;
}

bool simWithdrawable(const SimOrder& o) {
  return o.status == "已报" && (o.session == 0 || !simSessionClosed(o.session, o.closeMinute));
}

bool simOrderOfToday(const SimOrder& o) { return o.session == 0 || o.session >= simLastSession(); }

bool simFillOfToday(const SimOrder& f) { return f.day.empty() || f.day >= std::to_string(simLastSession()); }

long long simBoughtToday(const SimCustomer& c, const SimHolding& h) {
  // Connect shares and options trade back the same day.
  if (h.market != "SH" && h.market != "SZ" && h.market != "SB" && h.market != "NEEQ") return 0;
  const std::string today = simTradeDay();
  long long n = 0;
  for (const auto& f : c.fills)
    if (f.code == h.code && f.shareholder == h.shareholder && f.side == "B" && (f.day.empty() || f.day == today))
      n += std::atoll(f.amount.c_str());
  return std::min<long long>(n, h.quantity);
}

long long simSellable(const SimCustomer& c, const SimHolding& h) {
  long long n = h.quantity - simBoughtToday(c, h);
  for (const auto& o : c.orders)
    if (o.code == h.code && o.shareholder == h.shareholder && o.side == "S" && o.creditType != "4" &&
        simWithdrawable(o))
      n -= std::atoll(o.amount.c_str());
  return std::max(0LL, n);
}

double TradeAccounts::holdingLast(const SimHolding& h) const {
  auto list = securities(h.code);
  for (const auto& s : list)
    if (s.market == h.market) return static_cast<double>(s.last) / 100.0;
  if (!list.empty() || !market_) return h.cost;
  const Instrument* i = market_->find(h.code);
  if (!i || i->divisor <= 0) return h.cost;
  Quote q = market_->quote(*i);
  int32_t last = q.trading && q.last > 0 ? q.last : q.prevClose;
  return last > 0 ? static_cast<double>(last) / i->divisor : h.cost;
}

void TradeAccounts::priceFrom(const Market* market) { market_ = market; }

MarketTime TradeAccounts::marketNow() const { return market_ ? market_->now() : Market::restingAt(tradeBeijingNow()); }

void TradeAccounts::addSecurity(SimSecurity s) {
  std::lock_guard<std::mutex> l(mu_);
  securities_.push_back(std::move(s));
}

void TradeAccounts::dropAfterReading(int function, bool apply) {
  std::lock_guard<std::mutex> l(mu_);
  drops_[function] = apply;
}

void TradeAccounts::afterNextOrder(AfterOrder fault) {
  std::lock_guard<std::mutex> l(mu_);
  afterOrder_ = fault;
}

Answer TradeAccounts::answer(const Request& req) {
  switch (req.action) {
    case 100:
    case 104:
    case 105:
      return login(req);
    case 33:
      return quote(req);
    default:
      break;
  }
  if (!sessionLive(req)) return sessionEnded();
  switch (req.action) {
    case 5061:
    case 150:
    case 151:
    case 110:
    case 41310:
    case 5402:
    case 5404:
    case 5406:
    case 5411:
    case 5410:
    case 5456:
    case 5412:
    case 5413:
      return withCustomer(req, [&](SimCustomer& c) { return orderFunction(req, c); });
    default:
      break;
  }
  switch (req.action) {
    case 340: {
      std::string rows = "资金账号|银行代码|银行名称|币种代码|币种\r\n";
      rows += std::string(kSimPtAccount) + "|1001|海岳银行|0|人民币\r\n";
      rows += std::string(kSimPtAccount) + "2|1002|青川银行|0|人民币\r\n";
      return Answer::reply({{"Grid", rows}});
    }
    case 48130:
      return Answer::reply({});
    case 200:
      return Answer::reply({{"Grid", "代码|名称\r\n" + std::string(kSimBranch) + "|演示证券\r\n" +
                                         std::string(kSimCreditBranch) + "|演示证券信用\r\n"}});
    case 201: {
      std::string company = req.field("YybCode");
      if (company.empty()) return Answer::error(-1, "券商代码不能为空");
      bool credit = company == kSimCreditBranch;
      ns::Dictionary f{{"Grid", "代码|名称\r\n" + company + "01|" + (credit ? "信用营业部" : "城东营业部") + "\r\n"},
                       {"ComPassword", credit ? "1" : "0"},
                       {"accounttype", credit ? "RZRQZJACCOUNT|融资融券" : "ZJACCOUNT|资金账号|GGQQZJAccount|期权账号"}};
      return Answer::reply(std::move(f));
    }
    case 208:
      if (req.field("account").empty() || req.field("password").empty() || req.field("yybcode").empty())
        return Answer::error(-1, "添加账号信息不完整");
      return Answer::reply({{"ErrorMessage", "添加账号成功"}});
    case 209:
      return Answer::reply({{"ErrorMessage", "删除账号成功"}});
    default:
      return Answer::ignore();
  }
}

double TradeAccounts::heldBy(const SimCustomer& c, const SimOrder& o) const {
  if (o.side.size() > 1) return simOptionHeld(o);
  // A financed buy holds the financing limit back, not the money.
  if (o.side != "B" || o.creditType == "3") return 0;
  // A repo loan holds its face value back, not its yield times the units.
  if (auto sec = securities(o.code); !sec.empty() && !sec[0].repoDays.empty())
    return static_cast<double>(kSimRepoUnitFace) * std::atof(o.amount.c_str());
  double held = std::atof(o.price.c_str()) * std::atof(o.amount.c_str());
  // A connect buy was held in renminbi at the buy rate.
  auto hk = c.shareholders.find("HK");
  if ((hk != c.shareholders.end() && hk->second == o.shareholder) ||
      (!o.shareholder.empty() && o.shareholder == TradeHK::accountOf(c, "HKSZACCOUNT")))
    held *= std::strtod(TradeHK::kBuyRate, nullptr);
  return held;
}

std::optional<int64_t> TradeAccounts::meetAt(const SimOrder& o, const std::string& market, const MarketTime& at) const {
  const auto list = securitiesAt(o.code, &at);
  auto s = std::find_if(list.begin(), list.end(), [&](const SimSecurity& x) { return x.market == market; });
  if (s == list.end()) return std::nullopt;
  const TradeLevels l = tradeLevels(*s);
  // A repo lend is the cash side's offer of a rate: it fills against the borrowers' best bid.
  const bool buy = o.side == "B" && !tradeIsRepo(*s);
  const auto limit = tradeCents(o.price);
  if (!o.marketPrice && (!limit || (buy ? *limit < l.ask[0] : *limit > l.bid[0]))) return std::nullopt;
  // A market buy pays no more than what it held back.
  return buy ? (o.marketPrice && limit ? std::min(l.ask[0], *limit) : l.ask[0]) : l.bid[0];
}

void TradeAccounts::openResting(SimCustomer& c) {
  {
    std::lock_guard<std::mutex> l(openers_->mu);
    for (auto& [server, opener] : openers_->openers) opener(c);
  }
  simOptionOpenResting(c);
  const MarketTime now = marketNow();
  for (auto& o : c.orders) {
    // The credit and options orders are their servers' (an options side is two letters or more).
    if (!o.creditType.empty() || o.side.size() != 1) continue;
    std::string market;
    for (const auto& [m, account] : c.shareholders)
      if (account == o.shareholder) market = m;
    if (market != "SH" && market != "SZ") continue;  // the other openers'
    const auto at = simDueEntry(o, now);
    if (!at) continue;
    const auto deal = meetAt(o, market, *at);
    if (!deal) continue;  // open from here on, as one placed while the market trades
    const long long volume = std::atoll(o.amount.c_str());
    const auto sec = securities(o.code);
    if (o.side == "B") c.available += heldBy(c, o);
    o.status = "已成";
    if (!sec.empty() && tradeIsRepo(sec[0])) tradeLend(c, o, sec[0], *deal, std::to_string(at->date));
    else
      tradeBook(c, o, market, *deal, static_cast<double>(*deal) * static_cast<double>(volume) / 100.0,
                std::to_string(at->date));
  }
}

void TradeAccounts::endDayOrders(SimCustomer& c) const {
  // Unfilled at its session's close an order lapses, and gives back what it held. An options
  // exercise is no day order: it settles after its day (SimOptionTrade), never lapses.
  for (auto& o : c.orders)
    if (o.status == "已报" && o.session != 0 && !simWithdrawable(o) && !(o.side.size() > 1 && o.side[1] == 'X')) {
      o.status = "已撤";
      c.available += heldBy(c, o);
    }
}

Answer TradeAccounts::withCustomer(const Request& req, const std::function<Answer(SimCustomer&)>& fn) {
  if (!sessionLive(req)) return sessionEnded();
  std::lock_guard<std::mutex> l(mu_);
  auto s = sessions_.find(req.field("Token"));
  if (s == sessions_.end()) return sessionEnded();
  auto c = customers_.find(s->second.fundAccount);
  if (c == customers_.end()) return sessionEnded();
  settleOptionsLocked();
  // A kept ledger rolls every customer, so that the file says what a start would read.
  if (ledgerFile_.empty()) {
    openResting(c->second);
    endDayOrders(c->second);
    simReturnRepoLoans(c->second);
  } else {
    for (auto& [fund, one] : customers_) {
      openResting(one);
      endDayOrders(one);
      simReturnRepoLoans(one);
    }
  }
  if (auto d = drops_.find(req.action); d != drops_.end()) {
    bool apply = d->second;
    drops_.erase(d);
    if (apply) fn(c->second);
    stampNew(c->second);
    saveLedgerLocked();
    return Answer::close();
  }
  const size_t ordersBefore = c->second.orders.size();
  Answer a = fn(c->second);
  stampNew(c->second);
  saveLedgerLocked();
  if (afterOrder_ != AfterOrder::Answer && c->second.orders.size() > ordersBefore)
    std::raise(std::exchange(afterOrder_, AfterOrder::Answer) == AfterOrder::Stop ? SIGSTOP : SIGKILL);
  return a;
}

void TradeAccounts::settleOptionsLocked() {
  auto options = customers_.find(kSimOptionAccount), linked = customers_.find(kSimOptionLinkedAccount);
  if (options == customers_.end()) return;
  simSettleOptionExpiries(options->second, linked == customers_.end() ? nullptr : &linked->second);
}

void TradeAccounts::stampNew(SimCustomer& c) {
  // Orders the function placed join the session of this moment; its fills are today's.
  for (auto& o : c.orders)
    if (o.session == 0) {
      o.session = simOrderSession(o.closeMinute);
      c.orderTimes.emplace(o.id, simTimeOfDay());
    }
  for (auto& f : c.fills)
    if (f.day.empty()) f.day = simTradeDay();
}

Answer TradeAccounts::orderFunction(const Request& req, SimCustomer& c) {
  switch (req.action) {
    case 5061: return stockInfo(req);
    case 150:
    case 151: return maximum(req, c);
    case 110: return placeOrder(req, c);
    case 41310: return Answer::reply({{"ErrorMessage", "分享成功"}});
    case 5402: return simOptionInfo(req);
    case 5404: return simOptionOrder(req, c, nextOrder_);
    case 5406: return simOptionUsable(req, c);
    case 5411:
    case 5410: return simOptionHoldings(req, c);
    case 5456: return simOptionExercisable(req, c);
    case 5412: return simOptionTodayOrders(req, c);
    case 5413: return simOptionTodayFills(req, c);
    default: return Answer::ignore();
  }
}

Answer TradeAccounts::stockInfo(const Request& req) const {
  auto list = securities(req.field("StockCode"));
  std::string type = tradeUpper(req.field("WTACCOUNTTYPE"));
  std::string grid = "证券代码|证券名称|账户类型|最新价|买入单位|卖出单位|价格步长|计息天数|手续费率\r\n";
  for (const auto& s : list) {
    if (!type.empty() && tradeAccountType(s.market) != type) continue;
    // Sells step by the board lot too; an odd lot held goes in full.
    grid += s.code + "|" + s.name + "|" + tradeAccountType(s.market) + "|" + tradePrice(s.last) + "|" + s.unit + "|" +
            s.unit + "|" + s.priceStep + "|" + s.repoDays + "|" + s.feeRate + "\r\n";
  }
  return Answer::reply({{"Grid", grid},
                        {"StockCodeIndex", "0"},
                        {"StockNameIndex", "1"},
                        {"WTAccountTypeIndex", "2"},
                        {"LastPriceIndex", "3"},
                        {"NewBuyUnitIndex", "4"},
                        {"NewSellUnitIndex", "5"},
                        {"PriceStepIndex", "6"},
                        {"RepoDaysIndex", "7"},
                        {"FeeRateIndex", "8"}});
}

Answer TradeAccounts::quote(const Request& req) const {
  if (simIsOptionQuote(req)) return simOptionQuote(req);
  auto list = securities(req.field("StockCode"));
  std::string type = tradeUpper(req.field("WTAccountType"));
  const SimSecurity* s = nullptr;
  for (const auto& one : list)
    if (type.empty() || tradeAccountType(one.market) == type) {
      s = &one;
      break;
    }
  if (!s) return Answer::error(-1, "证券代码不存在");
  SimSecurity priced = *s;
  TradeLevels l = tradeLevels(priced);
  // Each level's price and volume as the answer gives them ("--" for a level the book lacks).
  std::string bidP[5], bidV[5], askP[5], askV[5];
  auto fromLevels = [&] {
    for (int k = 0; k < 5; ++k) {
      bidP[k] = tradePrice(l.bid[k]), bidV[k] = std::to_string(l.bidVolume[k]);
      askP[k] = tradePrice(l.ask[k]), askV[k] = std::to_string(l.askVolume[k]);
    }
  };
  fromLevels();
  std::string amount = std::to_string(s->last * 123456);
  int64_t limitUp = tradeLimit(s->prevClose, 10), limitDown = tradeLimit(s->prevClose, -10);
  if (const Instrument* i = tradeMarketShare(market_, *s)) {
    // One quote of the market for every value of the answer, levels and limits included.
    Quote q = market_->quote(*i);
    tradeTakeQuote(priced, *i, q);
    l = tradeLevels(priced);
    fromLevels();
    if (q.trading) {
      // The market's book alone: at a limit one side has no levels.
      for (int k = 0; k < 5; ++k) {
        const bool bid = q.bid[k].price > 0, ask = q.ask[k].price > 0;
        bidP[k] = bid ? tradePrice(tradeHundredths(q.bid[k].price)) : "--";
        bidV[k] = bid ? std::to_string(q.bid[k].volume) : "--";
        askP[k] = ask ? tradePrice(tradeHundredths(q.ask[k].price)) : "--";
        askV[k] = ask ? std::to_string(q.ask[k].volume) : "--";
      }
    }
    limitUp = tradeHundredths(q.limitUp);
    limitDown = tradeHundredths(q.limitDown);
    amount = std::to_string(std::llround(q.amount));
  }
  s = &priced;
  std::string v = amount + "|" + bidP[0] + "|" + bidV[0] + "|" + askP[0] + "|" + askV[0] + "|" + tradePrice(s->prevClose) +
                  "|" + tradePrice(limitUp) + "|" + tradePrice(limitDown);
  for (int i = 1; i < 5; ++i) v += "|" + bidP[i] + "|" + bidV[i];
  for (int i = 1; i < 5; ++i) v += "|" + askP[i] + "|" + askV[i];
  bool sell = req.field("BuySell") == "1";
  // The price offered: the best level on the other side, the last price when it has none.
  const std::string& best = sell ? bidP[0] : askP[0];
  return Answer::reply({{"StockCode", s->code},
                        {"Title", s->name},
                        {"Price", tradePrice(s->last)},
                        {"ContactID", best == "--" ? tradePrice(s->last) : best},
                        {"Volume", "2"},
                        {"NewMarketNO", s->market == "SH" ? "1" : "2"},
                        {"buysell", v}});
}

Answer TradeAccounts::maximum(const Request& req, const SimCustomer& c) const {
  auto list = securities(req.field("StockCode"));
  std::string type = tradeUpper(req.field("WTAccountType"));
  if (list.empty()) return Answer::error(-1, "证券代码不存在");
  if (type.empty() && list.size() > 1) {
    std::string rows;
    for (const auto& s : list) rows += s.code + "|" + s.name + "|" + tradeAccountType(s.market) + "|" + s.market + "|" + s.unit + "\r\n";
    Answer a = Answer::error(-206010, "该代码对应多个证券，请选择");
    a.fields.set("accountlist", rows);
    return a;
  }
  const SimSecurity* s = &list[0];
  for (const auto& one : list)
    if (tradeAccountType(one.market) == type) s = &one;
  bool buy = req.action == 150;
  int64_t price = s->last + 1;
  if (auto p = tradeCents(req.field("PRICE")); p && *p > 100 && req.field("PriceType") == "0") price = *p;
  std::string grid;
  for (const auto& [market, account] : c.shareholders) {
    if (market != s->market) continue;
    int64_t most = 0;
    if (buy) {
      int64_t unit = std::max<int64_t>(std::atoll(s->unit.c_str()), 1);
      // A repo code's price is a yield: each unit lent is face value, not the price.
      const int64_t each = s->repoDays.empty() ? price : kSimRepoUnitFace * 100;
      most = each > 0 ? static_cast<int64_t>(c.available * 100) / each / unit * unit : 0;
    } else {
      for (const auto& h : c.holdings)
        if (h.code == s->code && h.shareholder == account) most += simSellable(c, h);
    }
    grid += account + "|" + tradeAccountType(market) + "|" + std::to_string(most) + "\r\n";
  }
  char usable[32];
  std::snprintf(usable, sizeof usable, "%.2f", c.available);
  ns::Dictionary f{{"StockCode", s->code},
                   {"Title", s->name},
                   {"Grid", grid},
                   {"fundtitle", "可用资金"},
                   {"usable", std::string(usable)},
                   {"Usable", std::string(usable)},
                   {"StockKind", s->kind}};
  if (!s->notice.empty()) {
    f.set("CommBatchEntrustInfo", "-1");
    f.set("BankMoney", s->notice);
  }
  return Answer::reply(std::move(f));
}

Answer TradeAccounts::placeOrder(const Request& req, SimCustomer& c) {
  auto list = securities(req.field("StockCode"));
  std::string type = tradeUpper(req.field("WTAccountType"));
  const SimSecurity* s = nullptr;
  for (const auto& one : list)
    if (tradeAccountType(one.market) == type) s = &one;
  if (!s) return Answer::error(-1, "证券代码或账户类型有误");
  std::string market = s->market;
  auto holder = c.shareholders.find(market);
  if (holder == c.shareholders.end() || holder->second != req.field("WTAccount"))
    return Answer::error(-1, "股东账号有误");
  bool buy = req.field("Direction") == "B";
  bool marketPrice = req.field("PriceType") != "0";
  long long volume = std::atoll(req.field("Volume").c_str());
  if (volume <= 0) return Answer::error(-1, "委托数量有误");
  // Buys go in whole board lots; a sell may end with the odd lot held.
  const long long lot = std::max<long long>(std::atoll(s->unit.c_str()), 1);
  const bool repo = tradeIsRepo(*s);
  if (buy && volume % lot != 0)
    return Answer::error(-1, repo ? "借出数量必须为" + std::to_string(lot) + "张的整数倍"
                                  : "买入数量必须为" + std::to_string(lot) + "股的整数倍");
  TradeLevels l = tradeLevels(*s);
  // Outside the sessions an order is taken and waits for the market's next minute of trading.
  const MarketTime now = marketNow();
  const bool trading = simMarketTrades(now);
  int64_t price = 0;
  if (marketPrice) {
    // Waiting, a market buy holds back the most it can cost: the limit up.
    price = buy ? (trading ? l.ask[0] : tradeLimit(s->prevClose, 10)) : l.bid[0];
  } else {
    auto p = tradeCents(req.field("Price"));
    if (!p || *p <= 0) return Answer::error(-1, "委托价格有误");
    price = *p;
    if (price > tradeLimit(s->prevClose, 10) || price < tradeLimit(s->prevClose, -10))
      return Answer::error(-1, "委托价格超出涨跌停范围");
  }
  double money = repo ? kSimRepoUnitFace * static_cast<double>(volume)
                      : static_cast<double>(price) * static_cast<double>(volume) / 100.0;
  if (buy && money > c.available + 1e-9) return Answer::error(-1, "可用资金不足");
  if (!buy) {
    long long sellable = 0;
    for (const auto& h : c.holdings)
      if (h.code == s->code && h.shareholder == holder->second) sellable += simSellable(c, h);
    if (volume > sellable) return Answer::error(-1, "可卖数量不足");
  }
  // A lend, like a sell, meets the best bid: at a rate at or below it, it fills there.
  const bool takesAsk = buy && !repo;
  const bool fills = trading && (marketPrice || (takesAsk ? price >= l.ask[0] : price <= l.bid[0]));
  const int64_t dealPrice = fills ? (takesAsk ? l.ask[0] : l.bid[0]) : price;
  SimOrder o{std::to_string(nextOrder_++), s->code, buy ? "B" : "S", tradePrice(price), std::to_string(volume),
             fills ? "已成" : "已报", holder->second};
  if (!trading) o.entry = simNextTradingMinute(now);
  o.marketPrice = marketPrice;
  c.orders.push_back(o);
  if (fills && repo) {
    tradeLend(c, o, *s, dealPrice, simTradeDay());
  } else if (fills) {
    tradeBook(c, o, market, dealPrice, static_cast<double>(dealPrice) * static_cast<double>(volume) / 100.0,
              simTradeDay());
  } else if (buy) {
    c.available -= money;  // held back while the order is open
  }
  return Answer::reply({{"ErrorMessage", "委托成功,合同号:" + o.id}, {"EntrustNo", o.id}});
}

}  // namespace kvxsim
