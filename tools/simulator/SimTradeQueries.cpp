#include "SimTradeQueries.h"
#include "SimOptionTrade.h"
#include "dispatch/Clock.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "SimTradeHK.h"
#include "SimTradeMargin.h"

namespace kvxsim {
namespace {

using QueryRow = std::vector<std::string>;

std::string queryJoin(const QueryRow& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) out += (i ? "|" : "") + cells[i];
  return out + "\r\n";
}

}  // namespace

// The header only on the first window.
ns::Dictionary simListWindow(const Request& req, const std::vector<std::string>& header,
                             const std::vector<std::vector<std::string>>& rows) {
  long long start = std::max(0LL, std::atoll(req.field("StartPos").c_str()));
  long long count = std::atoll(req.field("MaxCount").c_str());
  if (count <= 0) count = 10;
  // Start 1 is the first record too, and some callers read a header there.
  std::string grid;
  if (start <= 1) grid += queryJoin(header);
  size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
  for (size_t i = from; i < rows.size() && i < from + static_cast<size_t>(count); ++i) grid += queryJoin(rows[i]);
  return ns::Dictionary{{"Grid", grid}, {"MaxCount", std::to_string(rows.size())}};
}

std::string simTradingDayBack(int n, int32_t from) {
  int32_t day = from;
  if (day <= 0) {
    std::time_t t = static_cast<std::time_t>(gcd::now()) + 8 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    day = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  }
  // The exchange's calendar: weekends and its holidays are passed over both ways.
  for (; n < 0; ++n) day = Market::nextTradingDay(day);
  if (n > 0) {
    // Counted back to n days before today, today itself when it trades.
    const std::vector<int32_t> back = Market::tradingDays(day, n + (Market::isTradingDay(day) ? 1 : 0));
    if (!back.empty()) day = back.front();
  }
  return std::to_string(day);
}

ns::Dictionary simTransferFlow(const Request& req, const SimCustomer& c) {
  std::string begin = req.field("BeginDate"), end = req.field("EndDate");
  if (begin.empty()) begin = req.field("BANKBEGINDATE");
  if (end.empty()) end = req.field("BANKENDDATE");
  std::vector<std::vector<std::string>> rows;
  for (auto it = c.transfers.rbegin(); it != c.transfers.rend(); ++it) {
    // One a ledger kept without its date is listed whatever the range, not lost.
    if (!it->date.empty() && ((!begin.empty() && it->date < begin) || (!end.empty() && it->date > end))) continue;
    rows.push_back({it->date.empty() ? "--" : it->date, it->time.empty() ? "--" : it->time, it->bank, it->direction,
                    it->amount, "成功", it->serial});
  }
  return simListWindow(req, {"转账日期", "转账时间", "银行名称", "业务名称", "发生金额", "状态", "流水号"}, rows);
}

namespace {

std::string queryMoney(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

ns::Dictionary queryWindow(const Request& req, const QueryRow& header, const std::vector<QueryRow>& rows) {
  return simListWindow(req, header, rows);
}

std::string queryAccountType(const std::string& market) { return market + "ACCOUNT"; }

std::string queryMarketOf(const SimCustomer& c, const std::string& shareholder) {
  for (const auto& [market, account] : c.shareholders)
    if (account == shareholder) return market;
  // The Shenzhen connect account is derived from the Hong Kong one, not kept.
  if (!shareholder.empty() && shareholder == TradeHK::accountOf(c, "HKSZACCOUNT")) return "HKSZ";
  return "";
}

bool queryOpen(const SimOrder& o) { return simWithdrawable(o); }

// --- the past days ---
// The demo account's history: each holding was bought on an earlier trading day at its cost,
// less what the ledger's fills added; the money came in by one bank transfer before the first
// buy. Days are China Standard Time trading days (weekends and holidays skipped), counted back
// from the ledger's first day.

struct QueryPastDeal {
  std::string date, time, id, code, side, price, amount, shareholder, status;
};

// The day the demo's own past is counted back from: the ledger's first day (its seeded or
// oldest orders' session, its oldest fill), so that past stays on its days as the ledger
// grows; today for a ledger with no days yet.
int32_t queryPastAnchor(const SimCustomer& c) {
  int32_t first = 0;
  auto take = [&first](int32_t day) {
    if (day > 0 && (first == 0 || day < first)) first = day;
  };
  for (const auto& o : c.orders) take(o.session);
  for (const auto& f : c.fills)
    if (!f.day.empty()) take(std::atoi(f.day.c_str()));
  return first;
}

std::vector<QueryPastDeal> queryPastDeals(const SimCustomer& c) {
  static const int kDaysBack[] = {3, 6, 11, 17, 24};
  const int32_t anchor = queryPastAnchor(c);
  std::vector<QueryPastDeal> out;
  int i = 0;
  for (const auto& h : c.holdings) {
    if (h.market != "SH" && h.market != "SZ") continue;
    // What the holding was before the ledger's fills, each of which its own list shows: the
    // buys taken out of the average cost newest first, the sells given back.
    double quantity = h.quantity, cost = h.cost;
    for (auto f = c.fills.rbegin(); f != c.fills.rend(); ++f) {
      if (f->code != h.code || f->shareholder != h.shareholder) continue;
      const double amount = std::atof(f->amount.c_str());
      if (f->side == "S") {
        quantity += amount;
      } else if (quantity - amount > 0.5) {
        cost = (cost * quantity - std::atof(f->price.c_str()) * amount) / (quantity - amount);
        quantity -= amount;
      } else {
        quantity = 0;
        break;
      }
    }
    if (quantity < 0.5) continue;
    std::string day = simTradingDayBack(kDaysBack[i % 5] + i / 5 * 30, anchor);
    char id[16];
    std::snprintf(id, sizeof id, "H%03d", 101 + i);
    out.push_back({day, "10:1" + std::to_string(i % 6) + ":05", id, h.code, "B", queryMoney(cost),
                   std::to_string(static_cast<long long>(quantity + 0.5)), h.shareholder, "已成"});
    ++i;
  }
  // One order of the past that was withdrawn, so the order history shows more than fills.
  if (!out.empty()) {
    QueryPastDeal w = out.back();
    w.id = "H100";
    w.time = "14:30:12";
    w.status = "已撤";
    w.side = "S";
    out.push_back(w);
  }
  // The ledger's own past: the fills of earlier sessions, and their orders that did not fill.
  auto timeOf = [&c](const std::string& id) {
    auto t = c.orderTimes.find(id);
    return t == c.orderTimes.end() ? std::string() : t->second;
  };
  for (const auto& f : c.fills)
    if (!simFillOfToday(f))
      out.push_back({f.day, timeOf(f.id), f.id, f.code, f.side, f.price, f.amount, f.shareholder, "已成"});
  for (const auto& o : c.orders)
    if (!simOrderOfToday(o) && o.status != "已成")
      out.push_back(
          {std::to_string(o.session), timeOf(o.id), o.id, o.code, o.side, o.price, o.amount, o.shareholder, o.status});
  std::sort(out.begin(), out.end(), [](const QueryPastDeal& a, const QueryPastDeal& b) {
    return a.date != b.date ? a.date > b.date : a.time > b.time;
  });
  return out;
}

// The request's range, yyyyMMdd both ends; a missing end is open.
bool queryInRange(const Request& req, const std::string& day) {
  std::string begin = req.field("BeginDate"), end = req.field("EndDate");
  return (begin.empty() || day >= begin) && (end.empty() || day <= end);
}

// A window whose answer names the columns the app looks up.
ns::Dictionary queryNamedWindow(const Request& req, const QueryRow& header, const std::vector<QueryRow>& rows,
                                std::initializer_list<std::pair<const char*, const char*>> indexes) {
  ns::Dictionary f = queryWindow(req, header, rows);
  for (const auto& [k, v] : indexes) f.set(k, v);
  return f;
}

}  // namespace

const char* TradeQueries::kHelp =
    "trade queries: 113 today's orders, 152 withdrawable orders, 114 trades, 115/121/5018/389/125 past trades, "
    "deliveries, orders, fund flow, 116 funds, 117 positions, "
    "122 shareholder accounts, 120 withdraw, 127 bank-securities transfers, 179/347/198 transfer-system orders, "
    "trades, withdraw; "
    "other lists answer empty";

TradeQueries::TradeQueries(Server& server, TradeAccounts& accounts) : accounts_(accounts), handlers_(server) {
  for (int action : {113, 114, 115, 116, 117, 120, 121, 122, 123, 125, 127, 152, 179, 194, 197, 198, 199, 341, 343, 347,
                     349, 383, 384, 385, 387, 388, 389, 402, 403, 404, 463, 511, 631, 651, 652, 5001, 5013, 5014, 5016,
                     5017, 5018, 7006, 10125})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

void TradeQueries::seedOpenOrders(TradeAccounts& accounts, int32_t session) {
  auto c = accounts.customer(kSimPtAccount);
  if (!c) return;
  c->orders.push_back({"901", "600000", "B", "9.80", "100", "已报", c->shareholders["SH"]});
  c->available -= 980;
  c->orders.push_back({"902", "000002", "S", "23.00", "100", "已报", c->shareholders["SZ"]});
  for (auto& o : c->orders)
    if (o.id == "901" || o.id == "902") o.session = session;
  // Their times of day, which the order history shows once their session is past.
  c->orderTimes["901"] = "09:41:26";
  c->orderTimes["902"] = "09:52:03";
  accounts.setCustomer(std::move(*c));
}

void TradeQueries::seedCreditHoldings(TradeAccounts& accounts) {
  auto c = accounts.customer(kSimCreditAccount);
  if (!c) return;
  c->holdings.push_back({"SH", c->shareholders["SH"], "600001", 2000, 9.60});
  c->holdings.push_back({"SZ", c->shareholders["SZ"], "000002", 300, 24.00});
  accounts.setCustomer(std::move(*c));
}

Answer TradeQueries::answer(const Request& req) {
  return accounts_.withCustomer(req, [&](SimCustomer& c) -> Answer {
    auto nameOf = [&](const std::string& code) { return accounts_.securityName(code); };
    auto sideOf = [&](const std::string& side, const std::string& code) {
      return simSideText(side, accounts_.securities(code));
    };
    auto isRepo = [&](const std::string& code) {
      const auto list = accounts_.securities(code);
      return !list.empty() && !list[0].repoDays.empty();
    };
    switch (req.action) {
      case 113:
      case 152: {
        // Words in the shown columns; the side and account type codes the withdraw and the
        // order form's lookup send back follow, hidden.
        QueryRow header{"合同号", "证券代码", "证券名称", "买卖", "委托价格", "委托数量", "状态", "可撤", "股东账号", "账户类型",
                        "买卖标志", "市场"};
        // Today's orders are those of the last session begun and the next (withdrawn and
        // lapsed ones listed as 已撤); the withdrawable ones are those still open.
        std::vector<QueryRow> rows;
        for (const auto& o : c.orders) {
          if (!simOrderOfToday(o) || (req.action == 152 && !queryOpen(o))) continue;
          std::string market = queryMarketOf(c, o.shareholder);
          rows.push_back({o.id, o.code, nameOf(o.code), sideOf(o.side, o.code), o.price, o.amount, o.status,
                          queryOpen(o) ? "1" : "0", o.shareholder, simAccountName(market), o.side,
                          queryAccountType(market)});
        }
        ns::Dictionary f = queryWindow(req, header, rows);
        for (auto [k, v] : {std::pair{"ContactIndex", "0"}, {"StockCodeIndex", "1"}, {"StockNameIndex", "2"},
                            {"DirectionIndex", "10"}, {"VolumeIndex", "5"}, {"DrawIndex", "7"}, {"AccountIndex", "8"},
                            {"MARKETINDEX", "11"}, {"HideSegmentIndex", "10"}})
          f.set(k, v);
        return Answer::reply(std::move(f));
      }
      case 115:
      case 121: {
        // Past trades; the delivery list adds the money that changed hands and the fees.
        QueryRow header{"成交日期", "成交编号", "证券代码", "证券名称", "买卖", "成交价格", "成交数量", "股东账号"};
        if (req.action == 121) header.insert(header.end(), {"成交金额", "佣金", "发生金额"});
        std::vector<QueryRow> rows;
        for (const auto& d : queryPastDeals(c)) {
          if (d.status != "已成" || !queryInRange(req, d.date)) continue;
          QueryRow row{d.date, d.id, d.code, nameOf(d.code), sideOf(d.side, d.code), d.price, d.amount, d.shareholder};
          if (req.action == 121 && isRepo(d.code)) {
            // A loan moves its face value; its fee is the loan's own.
            auto loan = std::find_if(c.repoLoans.begin(), c.repoLoans.end(),
                                     [&](const SimCustomer::RepoLoan& l) { return l.id == d.id; });
            const double value = kSimRepoUnitFace * std::atof(d.amount.c_str());
            const double fee = loan == c.repoLoans.end() ? 0 : loan->fee;
            row.insert(row.end(), {queryMoney(value), queryMoney(fee), queryMoney(-(value + fee))});
          } else if (req.action == 121) {
            double value = std::atof(d.price.c_str()) * std::atof(d.amount.c_str());
            double fee = std::max(5.0, value * 0.0003);
            row.insert(row.end(), {queryMoney(value), queryMoney(fee), queryMoney(d.side == "B" ? -(value + fee) : value - fee)});
          }
          rows.push_back(std::move(row));
        }
        return Answer::reply(
            queryNamedWindow(req, header, rows, {{"StockCodeIndex", "2"}, {"StockNameIndex", "3"}, {"AccountIndex", "7"}}));
      }
      case 5018:
      case 389: {
        QueryRow header{"委托日期", "委托时间", "合同号", "证券代码", "证券名称", "买卖", "委托价格", "委托数量", "状态", "股东账号"};
        std::vector<QueryRow> rows;
        for (const auto& d : queryPastDeals(c))
          if (queryInRange(req, d.date))
            rows.push_back({d.date, d.time, d.id, d.code, nameOf(d.code), sideOf(d.side, d.code), d.price, d.amount,
                            d.status, d.shareholder});
        return Answer::reply(
            queryNamedWindow(req, header, rows, {{"StockCodeIndex", "3"}, {"StockNameIndex", "4"}, {"AccountIndex", "9"}}));
      }
      case 125: {
        // The fund flow: the opening deposit before the first buy, then each trade's money and
        // each repo loan's, lent and come back; on the options account each premium paid or
        // taken, and an exercise's strike.
        QueryRow header{"发生日期", "业务名称", "证券代码", "证券名称", "发生金额", "资金余额"};
        struct FlowLine {
          std::string date, name, code;
          double money;
        };
        std::vector<FlowLine> lines;
        // An exercise's underlying moves under the exercise's number.
        auto exercised = [&c](const std::string& id) {
          return std::any_of(c.fills.begin(), c.fills.end(),
                             [&](const SimOrder& f) { return f.id == id && f.side.size() > 1 && f.side[1] == 'X'; });
        };
        const bool options = c.loginFunction == 105;
        for (const auto& d : queryPastDeals(c)) {
          if (d.status != "已成") continue;
          if (options && d.side.size() > 1) {
            if (d.side[1] != 'X')
              lines.push_back(
                  {d.date, simOptionDealText(d.side), d.code, simOptionDealMoney(d.side, d.price, d.amount)});
            continue;
          }
          // An exercise's delivery into a securities account moves no money of it.
          if (isRepo(d.code) || d.side.size() != 1) continue;
          const bool sold = d.side == "S", exercise = exercised(d.id);
          lines.push_back({d.date, exercise ? (sold ? "行权卖出" : "行权买入") : (sold ? "证券卖出" : "证券买入"),
                           d.code, (sold ? 1 : -1) * std::atof(d.price.c_str()) * std::atof(d.amount.c_str())});
        }
        std::reverse(lines.begin(), lines.end());
        for (const auto& l : c.repoLoans) {
          lines.push_back({l.day, "逆回购借出", l.code, -(l.amount + l.fee)});
          if (l.returned) lines.push_back({l.due, "逆回购到期", l.code, l.amount + l.interest});
        }
        std::stable_sort(lines.begin(), lines.end(),
                         [](const FlowLine& a, const FlowLine& b) { return a.date < b.date; });
        std::vector<QueryRow> rows;
        if (!lines.empty()) {
          double balance = c.balance;
          for (const auto& l : lines) balance -= l.money;
          std::string first = simTradingDayBack(40, queryPastAnchor(c));
          std::vector<QueryRow> oldestFirst;
          if (queryInRange(req, first))
            oldestFirst.push_back({first, "银行转证券", "", "", queryMoney(balance), queryMoney(balance)});
          for (const auto& l : lines) {
            balance += l.money;
            if (queryInRange(req, l.date))
              oldestFirst.push_back(
                  {l.date, l.name, l.code,
                   options && l.code.size() == 8 ? simOptionName(l.code, std::atoi(l.date.c_str())) : nameOf(l.code),
                   queryMoney(l.money), queryMoney(balance)});
          }
          rows.assign(oldestFirst.rbegin(), oldestFirst.rend());
        }
        return Answer::reply(queryWindow(req, header, rows));
      }
      case 114: {
        QueryRow header{"成交编号", "证券代码", "证券名称", "买卖", "成交价格", "成交数量", "股东账号"};
        std::vector<QueryRow> rows;
        for (const auto& o : c.fills)
          if (simFillOfToday(o))
            rows.push_back({o.id, o.code, nameOf(o.code), sideOf(o.side, o.code), o.price, o.amount, o.shareholder});
        return Answer::reply(
            queryNamedWindow(req, header, rows, {{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "6"}}));
      }
      case 127: return Answer::reply(simTransferFlow(req, c));
      case 116: {
        QueryRow header{"币种", "资金余额", "可用资金", "冻结资金"};
        return Answer::reply(queryWindow(
            req, header, {{"人民币", queryMoney(c.balance), queryMoney(c.available), queryMoney(c.balance - c.available)}}));
      }
      case 117: {
        // The account type in words; its code, which a sell from the row sends back, follows hidden.
        QueryRow header{"证券代码", "证券名称", "股票余额", "可卖数量", "成本价", "最新价", "浮动盈亏", "股东账号", "账户类型",
                        "市场"};
        std::vector<QueryRow> rows;
        for (const auto& h : c.holdings) {
          const double last = accounts_.holdingLast(h);
          // Less what today bought (it sells from the next trading day) and what open sells hold.
          rows.push_back({h.code, nameOf(h.code), std::to_string(h.quantity), std::to_string(simSellable(c, h)),
                          queryMoney(h.cost), queryMoney(last), queryMoney((last - h.cost) * h.quantity), h.shareholder,
                          simAccountName(h.market), queryAccountType(h.market)});
        }
        ns::Dictionary f = queryWindow(req, header, rows);
        // The quantity and cost columns are named too: the app's holding strip needs them.
        for (auto [k, v] : {std::pair{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}, {"StockNumIndex", "2"},
                            {"KeepIndex", "4"}, {"YKIndex", "6"}, {"AccountIndex", "7"}, {"MARKETINDEX", "9"},
                            {"HideSegmentIndex", "9"}})
          f.set(k, v);
        return Answer::reply(std::move(f));
      }
      case 122: {
        std::vector<QueryRow> rows;
        for (const auto& [market, account] : c.shareholders) rows.push_back({queryAccountType(market), account});
        ns::Dictionary f = queryWindow(req, {"账户类型", "股东账号"}, rows);
        f.set("AccountIndex", "1");
        f.set("MARKETINDEX", "0");
        return Answer::reply(std::move(f));
      }
      case 120: {
        // ",account,order;" — a batch of one.
        std::string batch = req.field("CommBatchEntrustInfo");
        if (batch.size() < 4 || batch.front() != ',' || batch.back() != ';') return Answer::error(-1, "撤单信息有误");
        std::string body = batch.substr(1, batch.size() - 2);
        size_t comma = body.find(',');
        if (comma == std::string::npos) return Answer::error(-1, "撤单信息有误");
        std::string account = body.substr(0, comma), id = body.substr(comma + 1);
        auto o = std::find_if(c.orders.begin(), c.orders.end(),
                              [&](const SimOrder& x) { return x.id == id && x.shareholder == account; });
        if (o == c.orders.end()) return Answer::error(-1, "委托不存在");
        if (!queryOpen(*o)) return Answer::error(-1, "该委托不可撤");
        o->status = "已撤";
        c.available += accounts_.heldBy(c, *o);
        return Answer::reply({{"ErrorMessage", "撤单成功,合同号:" + id}});
      }
      case 402: {
        // Credit funds: the collateral view of the account, its debt as the credit assets count it.
        const SimCreditFigures f = simCreditFigures(c, accounts_);
        QueryRow header{"币种", "资金余额", "可用资金", "冻结资金", "融资负债", "维持担保比例"};
        return Answer::reply(queryWindow(req, header,
                                         {{"人民币", queryMoney(c.balance), queryMoney(c.available),
                                           queryMoney(c.balance - c.available), queryMoney(f.financed), f.ratio}}));
      }
      case 403: {
        // As 117: the account type in words, its code hidden after it.
        QueryRow header{"证券代码", "证券名称", "股票余额", "可卖数量", "成本价", "最新价", "浮动盈亏", "股东账号", "账户类型",
                        "市场"};
        std::vector<QueryRow> rows;
        for (const auto& h : c.holdings) {
          const double last = accounts_.holdingLast(h);
          // What was bought today is sold from the next trading day on.
          rows.push_back({h.code, nameOf(h.code), std::to_string(h.quantity), std::to_string(simSellable(c, h)),
                          queryMoney(h.cost), queryMoney(last), queryMoney((last - h.cost) * h.quantity), h.shareholder,
                          simAccountName(h.market), queryAccountType(h.market)});
        }
        ns::Dictionary f = queryWindow(req, header, rows);
        // The quantity and cost columns are named too: the app's holding strip needs them.
        for (auto [k, v] : {std::pair{"StockCodeIndex", "0"}, {"StockNameIndex", "1"}, {"StockNumIndex", "2"},
                            {"KeepIndex", "4"}, {"YKIndex", "6"}, {"AccountIndex", "7"}, {"MARKETINDEX", "9"},
                            {"HideSegmentIndex", "9"}})
          f.set(k, v);
        return Answer::reply(std::move(f));
      }
      case 387: {
        QueryRow header{"委托日期", "合同号", "产品代码", "产品名称", "委托金额", "年收益率", "期限", "状态", "可撤"};
        std::vector<QueryRow> rows;
        for (const auto& o : c.repoOrders)
          rows.push_back({o.date, o.id, o.code, o.name, o.amount, o.rate, o.days + "天", o.status,
                          o.status == "已报" ? "是" : "否"});
        ns::Dictionary f = queryWindow(req, header, rows);
        for (auto [k, v] : {std::pair{"DateIndex", "0"}, {"ContactIndex", "1"}, {"StockCodeIndex", "2"},
                            {"StockNameIndex", "3"}, {"DrawIndex", "8"}})
          f.set(k, v);
        return Answer::reply(std::move(f));
      }
      case 385:
        if (req.field("Direction") == "1") {
          // A withdraw of an open quoted repo order: what it held back comes back.
          std::string id = req.field("ContactID");
          auto o = std::find_if(c.repoOrders.begin(), c.repoOrders.end(),
                                [&](const SimCustomer::RepoOrder& x) { return x.id == id; });
          if (o == c.repoOrders.end()) return Answer::error(-1, "委托不存在");
          if (o->status != "已报") return Answer::error(-1, "该委托不可撤");
          o->status = "已撤";
          c.available += std::atof(o->amount.c_str());
          return Answer::reply({{"ErrorMessage", "撤单成功,合同号:" + id}});
        }
        return Answer::reply({{"ErrorMessage", "操作成功"}});
      case 179:
      case 347: {
        // The transfer-system account's orders of today (179; "action_in" 1: those still
        // open) and its trades (347), from the same ledger as the exchanges' lists.
        const std::string sb = c.shareholders.count("SB") ? c.shareholders.at("SB") : "";
        std::vector<QueryRow> rows;
        if (req.action == 179) {
          for (const auto& o : c.orders) {
            if (sb.empty() || o.shareholder != sb || !simOrderOfToday(o) ||
                (req.field("action_in") == "1" && !queryOpen(o)))
              continue;
            rows.push_back({o.id, o.code, nameOf(o.code), sideOf(o.side, o.code), o.price, o.amount, o.status,
                            queryOpen(o) ? "1" : "0", o.shareholder});
          }
          return Answer::reply(queryNamedWindow(
              req, {"合同号", "证券代码", "证券名称", "买卖", "委托价格", "委托数量", "状态", "可撤", "股东账号"}, rows,
              {{"ContactIndex", "0"},
               {"StockCodeIndex", "1"},
               {"StockNameIndex", "2"},
               {"DrawIndex", "7"},
               {"AccountIndex", "8"}}));
        }
        for (const auto& o : c.fills)
          if (!sb.empty() && o.shareholder == sb && simFillOfToday(o))
            rows.push_back({o.id, o.code, nameOf(o.code), sideOf(o.side, o.code), o.price, o.amount, o.shareholder});
        return Answer::reply(
            queryNamedWindow(req, {"成交编号", "证券代码", "证券名称", "买卖", "成交价格", "成交数量", "股东账号"},
                             rows, {{"StockCodeIndex", "1"}, {"StockNameIndex", "2"}, {"AccountIndex", "6"}}));
      }
      case 198: {
        // A transfer-system withdraw: only an open order of that account comes back.
        const std::string id = req.field("ContactID");
        const std::string sb = c.shareholders.count("SB") ? c.shareholders.at("SB") : "";
        auto o = std::find_if(c.orders.begin(), c.orders.end(),
                              [&](const SimOrder& x) { return x.id == id && !sb.empty() && x.shareholder == sb; });
        if (o == c.orders.end()) return Answer::error(-1, "委托不存在");
        if (!queryOpen(*o)) return Answer::error(-1, "该委托不可撤");
        o->status = "已撤";
        c.available += accounts_.heldBy(c, *o);
        return Answer::reply({{"ErrorMessage", "撤单成功,合同号:" + id}});
      }
      case 343:
      case 383:
      case 384:
        return Answer::reply({{"ErrorMessage", "操作成功"}});
      default:
        return Answer::reply(queryWindow(req, {"序号", "内容"}, {}));
    }
  });
}

}  // namespace kvxsim
