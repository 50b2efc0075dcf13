/*
 * Answers the credit account's requests: each one goes through answer(), which runs on the
 * customer's record under TradeAccounts and this class's own lock. order() checks an order against
 * cash, limits or shares, then either books it at once or, outside the sessions, leaves it open
 * with what it needs held back. openResting() later meets the market with such waiting orders and
 * books them the same way. book() is the one place where a deal changes money, holdings and
 * contracts, so both paths end alike. The maximum, the asset figures and the lists are read from
 * that same record. Security prices are whole cents here and are divided by 100 before use.
 */
#include "SimTradeMargin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "SimTradeQueries.h"

namespace kvxsim {
namespace {

// Account types and credit types are compared in capitals, so a request may send either case. The
// cast to unsigned char is needed because toupper is undefined for negative char values.
std::string marginUpper(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Two decimals, for example 9850 becomes "9850.00". snprintf cuts off what does not fit in the
// buffer instead of writing past it.
std::string marginMoney(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Joins cells with bars and ends the row with CRLF: {"a", "b"} gives "a|b\r\n". Cells are not
// escaped, so a bar inside one would shift the columns after it.
std::string marginRow(const std::vector<std::string>& cells) {
  std::string r;
  for (size_t i = 0; i < cells.size(); ++i) r += (i ? "|" : "") + cells[i];
  return r + "\r\n";
}

// A price text as a number; 0 for none.
double marginPrice(const std::string& t) { return t.empty() ? 0 : std::atof(t.c_str()); }

// "SH" becomes "SHACCOUNT". The result is compared with the request's account type after that was
// put in capitals.
std::string marginAccountType(const std::string& market) { return market + "ACCOUNT"; }

// The open credit orders of a type: what they hold of a limit, at their price.
double marginPending(const SimCustomer& c, const std::string& type) {
  // An open financed buy of 1000 at 9.85 counts 9850 here. Orders that can no longer be withdrawn
  // drop out, and once one is filled its contract carries the amount instead, so nothing is
  // counted twice.
  double held = 0;
  for (const auto& o : c.orders)
    if (o.creditType == type && simWithdrawable(o)) held += marginPrice(o.price) * std::atof(o.amount.c_str());
  return held;
}

// These credit types are recorded as side "B"; the others, the direct return "R" among them, as
// "S". It also decides which waiting market orders are priced at the limit up.
bool marginBuys(const std::string& credit) { return credit == "1" || credit == "3" || credit == "5" || credit == "Z5"; }

}  // namespace

const char* TradeMargin::kHelp =
    "margin: 428/429 credit maximum by CREDITTYPE, 400/466/422 credit orders and returns, 417/471 financing and "
    "418/473 lending contracts, 408 securities debts, 437 credit assets; lists 405 trades, 407 financing debts, "
    "411/426 fund and transfer logs, 414/472 collateral, 415/416/448 eligible securities, 420 transfers, "
    "438 credit shares, 441 shareholders, 442 credit limits, 454 debt flow, 455 contract, 456 margin, "
    "7101 new-share quotas, 7113 all credit debts";

// The demo credit account gets its holdings and its contracts separately, each only when that list
// is empty, so a record that already has some keeps them.
TradeMargin::TradeMargin(Server& server, TradeAccounts& accounts) : accounts_(accounts), handlers_(server) {
  ledger_.number("MarginNextContract", nextContract_);
  ledger_.number("MarginNextOrder", nextOrder_);
  if (auto c = accounts.customer(kSimCreditAccount)) {
    if (c->holdings.empty())
      c->holdings = {{"SH", c->shareholders["SH"], "600001", 1000, 9.85}, {"SZ", c->shareholders["SZ"], "000002", 800, 22.00}};
    // Fields are id, code, shareholder account, whether it is financing, and what is owed. A
    // financing contract owes money, a lending one owes shares: F1001 owes 50000 yuan, L2001 owes
    // 300 shares.
    if (c->contracts.empty())
      c->contracts = {{"F1001", "600001", c->shareholders["SH"], true, 50000},
                      {"F1002", "000002", c->shareholders["SZ"], true, 20000},
                      {"L2001", "600000", c->shareholders["SH"], false, 300},
                      {"L2002", "600000", c->shareholders["SH"], false, 200},
                      {"L2003", "000002", c->shareholders["SZ"], false, 100}};
    // The seeding above worked on the record returned by customer(); it is handed back here as the
    // account's record.
    accounts.setCustomer(*c);
  }
  // Keep this list in step with the switch in answer(): a number added only here is ignored there,
  // and one added only there is not registered with the handlers.
  for (int action : {428, 429, 400, 422, 466, 417, 418, 471, 473, 408, 437, 405, 407,  411, 414,
                     415, 416, 420, 426, 438, 441, 442, 448, 454, 455, 456, 472, 7101, 7113})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

// An unknown fund account gives an empty list, the same as an account without contracts.
std::vector<SimContract> TradeMargin::contracts(const std::string& fundAccount) const {
  auto c = accounts_.customer(fundAccount);
  return c ? c->contracts : std::vector<SimContract>{};
}

// Values holdings and lent shares at the last price. Total is the balance, not the available
// money, plus the stock, so money held back by open buys still counts. With a total of 210000 and
// debts of 70000, net is 140000 and the ratio reads "300.00%".
SimCreditFigures simCreditFigures(const SimCustomer& c, const TradeAccounts& accounts) {
  SimCreditFigures f;
  for (const auto& h : c.holdings) f.stock += accounts.holdingLast(h) * h.quantity;
  // A contract keeps only its shareholder account, but the price lookup needs a market, so the
  // market is found back through the account. It is empty when the customer has no such account.
  auto marketOf = [&](const std::string& shareholder) {
    for (const auto& [market, account] : c.shareholders)
      if (account == shareholder) return market;
    return std::string();
  };
  for (const auto& k : c.contracts) {
    if (k.financing) f.financed += k.owed;
    else f.lent += k.owed * accounts.holdingLast(SimHolding{marketOf(k.shareholder), k.shareholder, k.code, 0, 0});
  }
  f.total = c.balance + f.stock;
  const double debt = f.financed + f.lent;
  f.net = f.total - debt;
  // Debts below half a cent count as none; this also keeps the division away from zero.
  f.ratio = debt > 0.005 ? marginMoney(f.total / debt * 100) + "%" : "--";
  return f;
}

// Takes the name of the first listing when several markets share a code, and an empty text when
// the code is unknown.
std::string TradeMargin::nameOf(const std::string& code) const {
  auto list = accounts_.securities(code);
  return list.empty() ? std::string() : list[0].name;
}

// The lock is taken inside the customer callback and covers the order and contract numbers, which
// all customers draw from. Code that already holds it must not call back into answer(), as the
// mutex is not recursive.
Answer TradeMargin::answer(const Request& req) {
  return accounts_.withCustomer(req, [&](SimCustomer& c) -> Answer {
    std::lock_guard<std::mutex> l(mu_);
    switch (req.action) {
      case 428: case 429: return maximum(req, c);
      case 400: case 422: case 466: return order(req, c);
      case 417: case 471: return contractList(req, c, true);
      case 418: case 473: return contractList(req, c, false);
      case 408: return debts(req, c);
      case 437: return assets(req, c);
      case 405:
      case 407:
      case 411:
      case 414:
      case 415:
      case 416:
      case 420:
      case 426:
      case 438:
      case 441:
      case 442:
      case 448:
      case 454:
      case 455:
      case 456:
      case 472:
      case 7101:
      case 7113: return lists(req, c);
      default: return Answer::ignore();
    }
  });
}

Answer TradeMargin::maximum(const Request& req, SimCustomer& c) {
  auto list = accounts_.securities(req.field("StockCode"));
  std::string type = marginUpper(req.field("WTAccountType"));
  if (list.empty()) return Answer::error(-1, "证券代码不存在");
  // A code listed in several markets cannot be settled without an account type, so the reply
  // carries the candidates in "accountlist" for the caller to choose from and ask again.
  if (type.empty() && list.size() > 1) {
    std::string rows;
    for (const auto& s : list) rows += marginRow({s.code, s.name, marginAccountType(s.market), s.market, s.unit});
    Answer a = Answer::error(-206010, "该代码对应多个证券，请选择");
    a.fields.set("accountlist", rows);
    return a;
  }
  // An account type that matches no listing falls back to the first one here; order() is stricter
  // and refuses it.
  const SimSecurity* s = &list[0];
  for (const auto& one : list)
    if (marginAccountType(one.market) == type) s = &one;
  std::string credit = marginUpper(req.field("CREDITTYPE"));
  // Without a usable limit price the maximum is reckoned one cent above the last price: a last of
  // 985 cents gives 9.86. The request's price replaces it only with "PriceType" "0".
  double price = static_cast<double>(s->last + 1) / 100.0;
  if (double p = marginPrice(req.field("PRICE")); p > 0.001 && req.field("PriceType") != "" && req.field("PriceType") == "0")
    price = p;
  const SimCreditFigures used = simCreditFigures(c, accounts_);
  const double usedF = used.financed, usedL = used.lent;
  // Cash is the basis unless the credit type draws on a limit, in which case the limit less
  // contracts and open orders replaces it, along with the title shown.
  double money = c.available;
  std::string title = "可用资金";
  // Open financed buys and short sells hold their limits back too.
  if (credit == "3") money = kFinancingLimit - usedF - marginPending(c, "3"), title = "可融资金";
  if (credit == "4") money = kLendingLimit - usedL - marginPending(c, "4"), title = "可融券额度";
  // These types are bounded by the shares the customer can sell, the others by money.
  bool fromHoldings = credit == "2" || credit == "6" || credit == "Z6" || credit == "0";
  std::string grid;
  for (const auto& [market, account] : c.shareholders) {
    if (market != s->market) continue;
    long long most = 0;
    if (fromHoldings) {
      for (const auto& h : c.holdings)
        if (h.code == s->code && h.shareholder == account) most += simSellable(c, h);
    } else {
      // Rounded down to whole hundreds: 10000 at 9.86 buys 1014.2 shares, so 1000. A limit already
      // overdrawn makes this negative, and the row below then shows 0.
      most = price > 0 ? static_cast<long long>(std::floor(money / price / 100.0)) * 100 : 0;
    }
    grid += marginRow({account, marginAccountType(market), std::to_string(std::max(0LL, most))});
  }
  ns::Dictionary f{{"StockCode", s->code}, {"Title", s->name}, {"Grid", grid}, {"fundtitle", title},
                   {"usable", marginMoney(money)}, {"Usable", marginMoney(money)}, {"StockKind", s->kind}};
  if (!s->notice.empty()) {
    f.set("CommBatchEntrustInfo", "-1");
    f.set("BankMoney", s->notice);
  }
  return Answer::reply(std::move(f));
}

// Applies one deal in full. The order must have passed the checks in order() already, since
// nothing is refused here. The price argument is the deal's; the order's own price text is not
// read.
void TradeMargin::book(SimCustomer& c, const SimOrder& o, const std::string& market, double price) {
  const long long volume = std::atoll(o.amount.c_str());
  const double money = price * static_cast<double>(volume);
  const std::string& credit = o.creditType;
  auto& mine = c.contracts;
  // This iterator goes stale once the holdings grow or lose an entry, so each branch below may
  // call addHolding or takeHolding at most once.
  auto held = std::find_if(c.holdings.begin(), c.holdings.end(),
                           [&](const SimHolding& h) { return h.code == o.code && h.shareholder == o.shareholder; });
  // Pays contracts of the code back (one, or in order) and answers what was left over.
  auto repay = [&](bool financing, double amount) {
    // Without a named contract the debts of the code are paid in list order: returning 400 of
    // 600000 against L2001 (300) and L2002 (200) clears the first and leaves 100 on the second.
    // The amount is shares for lending and yuan for financing.
    for (auto& k : mine) {
      if (amount <= 0) break;
      if (k.financing != financing || (!o.contract.empty() ? k.id != o.contract : k.code != o.code)) continue;
      double part = std::min(amount, k.owed);
      k.owed -= part;
      amount -= part;
    }
    // Contracts are dropped below half a cent rather than at exactly zero, since rounding of
    // doubles can leave a crumb that would stay listed as a debt.
    mine.erase(std::remove_if(mine.begin(), mine.end(), [](const SimContract& k) { return k.owed < 0.005; }),
               mine.end());
    return amount;
  };
  auto addHolding = [&](long long n) {
    // Nothing is added when a buy to return shares went wholly into the debt.
    if (n <= 0) return;
    if (held == c.holdings.end()) c.holdings.push_back({market, o.shareholder, o.code, static_cast<int>(n), price});
    else simAddToHolding(*held, n, price);
  };
  auto takeHolding = [&] {
    if (held == c.holdings.end()) return;
    // A holding sold down to zero is erased, so lists and lookups do not meet empty entries.
    held->quantity -= static_cast<int>(volume);
    if (held->quantity <= 0) c.holdings.erase(held);
  };
  // These buys are paid from the customer's cash. "1" keeps all the shares; the other two first
  // return borrowed ones, and only the surplus becomes a holding: 600 bought against 500 owed
  // leaves 100.
  if (credit == "1" || credit == "5" || credit == "Z5") {
    c.available -= money;
    c.balance -= money;
    if (credit == "1") addHolding(volume);
    else addHolding(static_cast<long long>(repay(false, static_cast<double>(volume))));
  } else if (credit == "3") {
    // A financed buy leaves cash alone: the deal's value becomes a new debt, and the shares still
    // go to the holdings.
    mine.push_back({"F" + std::to_string(nextContract_++), o.code, o.shareholder, true, money});
    addHolding(volume);
  } else if (credit == "2" || credit == "6" || credit == "Z6") {
    takeHolding();
    // "2" brings in the whole proceeds. The other two pay financing debts of the code first, so a
    // sale for 9850 against a debt of 50000 adds no cash and leaves 40150 owed.
    const double left = credit == "2" ? money : repay(true, money);
    c.available += left;
    c.balance += left;
  } else if (credit == "4") {
    // A short sale owes shares, not money, so the contract records the volume while the proceeds
    // go to cash. No holding is touched.
    mine.push_back({"L" + std::to_string(nextContract_++), o.code, o.shareholder, false, static_cast<double>(volume)});
    c.available += money;
    c.balance += money;
  } else if (credit == "R") {
    takeHolding();
    repay(false, static_cast<double>(volume));
  }
}

// Works through the customer's orders that were placed outside the sessions. It takes the same
// lock as answer(), because book() draws contract numbers.
void TradeMargin::openResting(SimCustomer& c) {
  std::lock_guard<std::mutex> l(mu_);
  const MarketTime now = accounts_.marketNow();
  for (auto& o : c.orders) {
    // Orders without a credit type are not this class's to fill.
    if (o.creditType.empty()) continue;
    const auto due = simDueEntry(o, now);
    if (!due) continue;
    // The order meets the market at its own due minute, not at the present one, so a late call
    // still asks for that minute's price.
    const MarketTime at = *due;
    std::string market;
    for (const auto& [m, account] : c.shareholders)
      if (account == o.shareholder) market = m;
    const auto deal = accounts_.meetAt(o, market, at);
    if (!deal) continue;  // open from here on, as one placed while the market trades
    // What a buy held back comes back; it pays the deal.
    c.available += accounts_.heldBy(c, o);
    // The hold was given back just above, before book() charges the deal. If 10000 was held and
    // the deal costs 9900, available ends 100 higher than while waiting, and the balance falls by
    // 9900.
    o.status = "已成";
    char pt[32];
    std::snprintf(pt, sizeof pt, "%.2f", static_cast<double>(*deal) / 100.0);
    // The fill is a copy carrying the deal's price and no waiting minute; the order in the list
    // keeps its own price. Copying after the status is set makes the fill read as done too.
    SimOrder fill = o;
    fill.price = pt;
    fill.entry.reset();
    book(c, fill, market, static_cast<double>(*deal) / 100.0);
    // The fill is dated by the minute it traded in, which may lie before the day on which this
    // runs.
    fill.day = std::to_string(at.date);
    c.fills.push_back(std::move(fill));
  }
}

// Every check comes before the first change, so a refused order leaves the record and the order
// numbers as they were.
Answer TradeMargin::order(const Request& req, SimCustomer& c) {
  auto list = accounts_.securities(req.field("StockCode"));
  std::string type = marginUpper(req.field("WTAccountType"));
  const SimSecurity* s = nullptr;
  for (const auto& one : list)
    if (marginAccountType(one.market) == type) s = &one;
  if (!s) return Answer::error(-1, "证券代码或账户类型有误");
  auto holder = c.shareholders.find(s->market);
  if (holder == c.shareholders.end() || holder->second != req.field("WTAccount")) return Answer::error(-1, "股东账号有误");
  // Text that is not a number reads as 0 and is refused with the negative volumes.
  long long volume = std::atoll(req.field("Volume").c_str());
  if (volume <= 0) return Answer::error(-1, "委托数量有误");
  std::string credit = marginUpper(req.field("CREDITTYPE"));
  if (req.action == 422 && credit.empty()) credit = "R";  // the direct return
  // Outside the sessions an order is taken and waits for the market's next minute of trading;
  // a direct return moves shares, not the market, and goes at once.
  const MarketTime now = accounts_.marketNow();
  const bool rests = credit != "R" && !simMarketTrades(now);
  // Any "PriceType" other than "0" or empty makes a market order, for which the request's price is
  // not read.
  const bool marketPrice = credit != "R" && !(req.field("PriceType") == "0" || req.field("PriceType").empty());
  double last = static_cast<double>(s->last) / 100.0, price = last;
  const double prev = static_cast<double>(s->prevClose) / 100.0;
  if (credit != "R") {
    if (!marketPrice) {
      price = marginPrice(req.field("Price"));
      if (price <= 0) return Answer::error(-1, "委托价格有误");
      // Ten percent around the previous close, with half a cent allowed for prices rounded to the
      // cent. A close of 10.01 gives 9.004 to 11.016, so 9.01 and 11.01 pass while 9.00 and 11.02
      // do not.
      if (price > prev * 1.1 + 0.005 || price < prev * 0.9 - 0.005) return Answer::error(-1, "委托价格超出涨跌停范围");
    } else if (rests && marginBuys(credit)) {
      // Waiting, a market buy holds back the most it can cost: the limit up.
      price = std::round(prev * 110) / 100;
    }
  }
  double money = price * static_cast<double>(volume);
  auto held = std::find_if(c.holdings.begin(), c.holdings.end(),
                           [&](const SimHolding& h) { return h.code == s->code && h.shareholder == holder->second; });
  const auto& mine = c.contracts;
  std::string contact = req.field("CONTACTID");
  // Shares bought today settle overnight: only the rest can be sold or returned.
  const long long sellable = held == c.holdings.end() ? 0 : simSellable(c, *held);
  if (!contact.empty() && std::none_of(mine.begin(), mine.end(), [&](const SimContract& k) { return k.id == contact; }))
    return Answer::error(-1, "合约不存在");
  if (credit == "1" || credit == "5" || credit == "Z5") {
    // The tiny allowance lets an order that costs exactly the available money pass despite
    // rounding in the doubles.
    if (money > c.available + 1e-9) return Answer::error(-1, "可用资金不足");
  } else if (credit == "3") {
    // Financed buys still waiting count along with the contracts; otherwise several of them, each
    // within the limit, could exceed it together once they fill.
    double used = marginPending(c, "3");
    for (const auto& k : mine) used += k.financing ? k.owed : 0;
    if (money > kFinancingLimit - used + 1e-9) return Answer::error(-1, "融资额度不足");
  } else if (credit == "2" || credit == "6" || credit == "Z6") {
    if (volume > sellable) return Answer::error(-1, "可卖数量不足");
  } else if (credit == "4") {
  } else if (credit == "R") {
    // A direct return is measured against the lending contracts of the code taken together: 300
    // and 200 owed allow at most 500, provided that many shares are sellable.
    double owed = 0;
    for (const auto& k : mine) owed += !k.financing && k.code == s->code ? k.owed : 0;
    if (owed <= 0) return Answer::error(-1, "该证券无融券负债");
    if (volume > sellable) return Answer::error(-1, "可用数量不足");
    if (static_cast<double>(volume) > owed) return Answer::error(-1, "还券数量超过负债数量");
  } else {
    return Answer::error(-1, "信用交易类型有误");
  }
  std::string id = "X" + std::to_string(nextOrder_++);
  char pt[32];
  std::snprintf(pt, sizeof pt, "%.2f", price);
  // The price text is the limit, the last price, or for a waiting market buy the limit up. That
  // text is what marginPending reads for the limit held.
  SimOrder o{
      id, s->code, marginBuys(credit) ? "B" : "S", pt, std::to_string(volume), rests ? "已报" : "已成", holder->second};
  // The credit type, contract and market price mark must be set before the branches below, as
  // heldBy and book() are given the order as it stands.
  o.creditType = credit;
  o.contract = contact;
  o.marketPrice = marketPrice;
  if (rests) {
    // Held until it fills, is withdrawn or lapses: a buy's money (heldBy), a sell's shares
    // (simSellable), a financed buy's and a short sell's limit (marginPending).
    o.entry = simNextTradingMinute(now);
    // Only available falls; the balance changes when the deal is booked. The hold is reckoned
    // before the order is moved into the list, after which it must not be read.
    c.available -= accounts_.heldBy(c, o);
    c.orders.push_back(std::move(o));
  } else {
    // While the market trades, the order fills in full at its own price, or at the last price for
    // a market order.
    book(c, o, s->market, price);
    c.orders.push_back(o);
    c.fills.push_back(o);
    // Only the fill gets the trading day; the lists use it to tell today's trades.
    c.fills.back().day = simTradeDay();
  }
  return Answer::reply({{"ErrorMessage", std::string(credit == "R" ? "还券成功,合同号:" : "委托成功,合同号:") + id},
                        {"EntrustNo", id}});
}

// The amount column holds money for financing and whole shares for lending. The index fields give
// column positions in this row, so they must change with it.
Answer TradeMargin::contractList(const Request&, SimCustomer& c, bool financing) {
  std::string grid;
  for (const auto& k : c.contracts) {
    if (k.financing != financing) continue;
    grid += marginRow({k.id, k.code, nameOf(k.code), financing ? marginMoney(k.owed) : std::to_string(static_cast<long long>(k.owed)),
                       k.shareholder});
  }
  return Answer::reply({{"Grid", grid},
                        {"CONTACTINDEX", "0"},
                        {"STOCKCODEINDEX", "1"},
                        {"STOCKNAMEINDEX", "2"},
                        {"STOCKNUMINDEX", "3"}});
}

Answer TradeMargin::debts(const Request& req, SimCustomer& c) {
  std::string code = req.field("StockCode");
  // Unlike the contract lists, this grid starts with a heading row. An empty code in the request
  // lists the lending debts of all codes.
  std::string grid = marginRow({"证券代码", "证券名称", "负债数量", "合约编号"});
  for (const auto& k : c.contracts) {
    if (k.financing || (!code.empty() && k.code != code)) continue;
    grid += marginRow({k.code, nameOf(k.code), std::to_string(static_cast<long long>(k.owed)), k.id});
  }
  return Answer::reply({{"Grid", grid},
                        {"StockCodeIndex", "0"},
                        {"StockNameIndex", "1"},
                        {"debitamountindex", "2"},
                        {"contactidindex", "3"}});
}

Answer TradeMargin::assets(const Request& req, SimCustomer& c) {
  const SimCreditFigures f = simCreditFigures(c, accounts_);
  // One row, in renminbi; its cells must stay in the order of the headings passed below.
  std::vector<std::vector<std::string>> rows{{"人民币", marginMoney(f.total), marginMoney(c.balance),
                                              marginMoney(c.available), marginMoney(f.stock), marginMoney(f.financed),
                                              marginMoney(f.lent), marginMoney(f.net), f.ratio}};
  return Answer::reply(simListWindow(
      req, {"币种", "总资产", "资金余额", "可用资金", "证券市值", "融资负债", "融券负债", "净资产", "维持担保比例"},
      rows));
}

Answer TradeMargin::lists(const Request& req, SimCustomer& c) {
  using Rows = std::vector<std::vector<std::string>>;
  const auto& contracts = c.contracts;
  // The securities the credit account may finance or lend: those its holdings and contracts
  // name, once each.
  std::vector<std::string> eligible;
  auto addCode = [&](const std::string& code) {
    if (std::find(eligible.begin(), eligible.end(), code) == eligible.end()) eligible.push_back(code);
  };
  for (const auto& h : c.holdings) addCode(h.code);
  for (const auto& k : contracts) addCode(k.code);
  // Used amounts here come from contracts alone, without open orders. Lent shares are priced at
  // the first listing's last price, or 0 for an unknown code.
  double usedF = 0, usedL = 0;
  for (const auto& k : contracts) {
    if (k.financing) usedF += k.owed;
    else {
      auto sec = accounts_.securities(k.code);
      usedL += k.owed * (sec.empty() ? 0 : static_cast<double>(sec[0].last) / 100.0);
    }
  }
  Rows rows;
  switch (req.action) {
    case 405:
      for (const auto& f : c.fills)
        if (simFillOfToday(f)) rows.push_back({f.code, nameOf(f.code), simSideText(f.side), f.price, f.amount, f.id});
      return Answer::reply(
          simListWindow(req, {"证券代码", "证券名称", "买卖方向", "成交价格", "成交数量", "合同号"}, rows));
    case 407:
      for (const auto& k : contracts)
        if (k.financing) rows.push_back({k.id, k.code, nameOf(k.code), marginMoney(k.owed), k.shareholder});
      return Answer::reply(simListWindow(req, {"合约编号", "证券代码", "证券名称", "负债金额", "股东账户"}, rows));
    case 411:
    case 426: return Answer::reply(simTransferFlow(req, c));
    case 414:
    // Both numbers show the holdings as collateral, with the same fixed conversion rate for each
    // share.
    case 472:
      for (const auto& h : c.holdings)
        rows.push_back({h.code, nameOf(h.code), std::to_string(h.quantity), "0.70", h.shareholder});
      return Answer::reply(simListWindow(req, {"证券代码", "证券名称", "担保数量", "折算率", "股东账户"}, rows));
    case 415:
      for (const auto& code : eligible) rows.push_back({code, nameOf(code), "100%", "正常"});
      return Answer::reply(simListWindow(req, {"证券代码", "证券名称", "融资保证金比例", "状态"}, rows));
    case 416:
    case 448:
      for (const auto& code : eligible) rows.push_back({code, nameOf(code), "100%", "10000"});
      return Answer::reply(simListWindow(req, {"证券代码", "证券名称", "融券保证金比例", "可融券数量"}, rows));
    case 438:
      for (const auto& h : c.holdings)
        rows.push_back({h.code, nameOf(h.code), std::to_string(h.quantity),
                        std::to_string(h.quantity - simBoughtToday(c, h)), h.shareholder});
      return Answer::reply(simListWindow(req, {"证券代码", "证券名称", "股份余额", "可用数量", "股东账户"}, rows));
    case 441:
      for (const auto& [market, account] : c.shareholders) rows.push_back({simAccountName(market), account});
      return Answer::reply(simListWindow(req, {"市场", "股东账户"}, rows));
    case 442:
      rows.push_back(
          {marginMoney(kFinancingLimit), marginMoney(usedF), marginMoney(kLendingLimit), marginMoney(usedL)});
      return Answer::reply(simListWindow(req, {"融资额度", "已用融资", "融券额度", "已用融券"}, rows));
    case 7101:
      // New-share quotas are given for the Shanghai and Shenzhen accounts only, each with the same
      // fixed figure.
      for (const auto& [market, account] : c.shareholders)
        if (market == "SH" || market == "SZ") rows.push_back({simAccountName(market), account, "10000"});
      return Answer::reply(simListWindow(req, {"市场", "股东账户", "新股申购额度"}, rows));
    case 7113:
      // Both kinds of debt share one column, so the type cell tells whether the figure is yuan or
      // shares.
      for (const auto& k : contracts)
        rows.push_back({k.id, k.code, nameOf(k.code), k.financing ? "融资" : "融券",
                        k.financing ? marginMoney(k.owed) : std::to_string(static_cast<long long>(k.owed))});
      return Answer::reply(simListWindow(req, {"合约编号", "证券代码", "证券名称", "负债类型", "负债"}, rows));
    case 455:
      rows.push_back({"HT" + c.fundAccount, "有效", marginMoney(kFinancingLimit), marginMoney(kLendingLimit)});
      return Answer::reply(simListWindow(req, {"合同编号", "合同状态", "融资额度", "融券额度"}, rows));
    case 456:
      rows.push_back({marginMoney(c.available), marginMoney(usedF + usedL), "0.50"});
      return Answer::reply(simListWindow(req, {"可用保证金", "已用保证金", "保证金比例"}, rows));
    default:
      // 420 non-trade transfers, 454 today's debt changes: the demo account has none.
      return Answer::reply(simListWindow(req, {"证券代码", "证券名称", "发生数量", "合同号"}, rows));
  }
}

}  // namespace kvxsim
