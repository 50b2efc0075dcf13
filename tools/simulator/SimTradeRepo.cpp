/*
 * Answers the quoted repo and pledge repo requests with one switch, run on the customer that
 * TradeAccounts::withCustomer finds for the request. Orders change that customer: a quoted repo
 * order joins its repoOrders and lowers its available money, while pledge moves and pledge repo
 * orders join its ordinary orders. One counter numbers both kinds. The product table feeds the
 * product query, the quoted order and the seeded order. The quoted repo's pledge details are
 * worked out from repoOrders at each request, but the pledge repo lists are mostly fixed rows.
 */
#include "SimTradeRepo.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SimTradeQueries.h"

namespace kvxsim {

namespace {

// Every field is text because it goes into the "Grid" cells and the order records as it stands;
// nothing here calculates with it.
struct RepoProduct {
  const char* code;
  const char* name;
  const char* days;
  const char* rate;
  const char* due;
  const char* early;
  const char* least;
};

// seedOrders takes the first entry by position, so putting another product first changes the
// seeded order too.
const RepoProduct kProducts[] = {
    {"205001", "报价回购7天", "7", "2.800", "20170329", "是", "1000"},
    {"205030", "报价回购30天", "30", "3.200", "20170421", "否", "5000"},
};

}  // namespace

const char* TradeRepo::kHelp =
    "quoted repo: 380 product, 381 available money, 382 order (Direction 1 with endDate); pledge repo: 607/608 bonds "
    "into/out of pledge, 600/601 pledge moves, 602/603 repo orders, 604-606 lists; 394 quoted repo pledge details";

TradeRepo::TradeRepo(Server& server, TradeAccounts& accounts) : accounts_(accounts), handlers_(server) {
  ledger_.number("RepoNextOrder", nextOrder_);
  // This list and the switch in answer() must agree: a number registered here without a case there
  // ends in the default, Answer::ignore().
  for (int action : {380, 381, 382, 394, 600, 601, 602, 603, 604, 605, 606, 607, 608})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

void TradeRepo::seedOrders(TradeAccounts& accounts) {
  auto c = accounts.customer(kSimPtAccount);
  if (!c) return;
  // Its money was the account's too: in the balance, held back from the available funds.
  const RepoProduct& p = kProducts[0];
  c->balance += 10000;
  // The number 7901 lies below the counter's start of 8001, so the seeded order doesn't share a
  // number with the first ones placed.
  c->repoOrders.push_back({"7901", simTradingDayBack(0), p.code, p.name, "10000", p.rate, p.days, "已报"});
  accounts.setCustomer(std::move(*c));
}

Answer TradeRepo::answer(const Request& req) {
  return accounts_.withCustomer(req, [&](SimCustomer& c) -> Answer {
    char money[64];
    switch (req.action) {
      case 380: {
        std::string code = req.field("StockCode");
        for (const auto& p : kProducts)
          if (code == p.code)
            return Answer::reply({{"Grid", std::string("产品代码|产品名称|期限|年收益率|到期日|提前终止|状态|起购金额\r\n") +
                                               p.code + "|" + p.name + "|" + p.days + "|" + p.rate + "|" + p.due + "|" +
                                               p.early + "|正常|" + p.least + "\r\n"}});
        return Answer::error(-1, "产品代码不存在");
      }
      case 381:
        std::snprintf(money, sizeof money, "%.2f", c.available);
        return Answer::reply({{"answerno", std::string(money)}});
      case 382: {
        std::string code = req.field("StockCode");
        const RepoProduct* product = nullptr;
        for (const auto& p : kProducts)
          if (code == p.code) product = &p;
        if (!product) return Answer::error(-1, "产品代码不存在");
        double amount = std::strtod(req.field("Volume").c_str(), nullptr);
        // Written as a negated comparison so that NaN is refused along with zero, negative and
        // empty input, which strtod reads as 0.
        if (!(amount >= 0.01)) return Answer::error(-2, "委托金额不正确");
        if (amount > c.available) return Answer::error(-3, "可用资金不足");
        std::string direction = req.field("Direction"), end = req.field("endDate");
        if (direction == "1" && end.size() != 8) return Answer::error(-4, "终止日期不正确");
        // All checks come before this line, so a refused order changes nothing. Only the available
        // money falls; the balance keeps the amount, as with the seeded order.
        c.available -= amount;
        std::string id = std::to_string(nextOrder_++);
        c.repoOrders.push_back({id, simTradingDayBack(0), code, product->name, req.field("Volume"), product->rate,
                                product->days, "已报"});
        return Answer::reply({{"ErrorMessage", "委托成功,合同号:" + id}});
      }
      case 394: {
        // What stands pledged for each quoted repo order not withdrawn: government bonds at
        // face value 100, enough of them to cover the amount lent.
        std::vector<std::vector<std::string>> rows;
        for (const auto& o : c.repoOrders) {
          if (o.status == "已撤") continue;
          const double amount = std::strtod(o.amount.c_str(), nullptr);
          // Adding 0.999 before the cut to a whole number takes one more bond for a part left
          // over: 10000 gives 100.999, so 100 bonds; 10050 gives 101.499, so 101 bonds worth
          // 10100.00.
          const long long bonds = static_cast<long long>(amount / 100.0 + 0.999);
          std::snprintf(money, sizeof money, "%.2f", static_cast<double>(bonds) * 100.0);
          rows.push_back({o.id, o.code, o.name, "010107", "21国债07", std::to_string(bonds), money, o.date});
        }
        ns::Dictionary f = simListWindow(
            req, {"合同号", "产品代码", "产品名称", "质押券代码", "质押券名称", "质押数量", "质押金额", "委托日期"},
            rows);
        // Columns count from 0, so these point at the product's code and name, not at the pledged
        // bond's in columns 3 and 4.
        f.set("StockCodeIndex", "1");
        f.set("StockNameIndex", "2");
        return Answer::reply(std::move(f));
      }
      case 607:
      case 608: {
        bool in = req.action == 607;
        // A customer may lack either account; the count() test leaves its cell empty where at()
        // alone would throw.
        std::string sh = c.shareholders.count("SH") ? c.shareholders.at("SH") : "";
        std::string sz = c.shareholders.count("SZ") ? c.shareholders.at("SZ") : "";
        std::string grid = std::string("股东账号|账号类别|证券代码|证券名称|可用数量|") + (in ? "入库代码" : "出库代码") + "\r\n";
        grid += sh + "|SHACCOUNT|010107|21国债07|" + (in ? "500" : "200") + "|" + (in ? "888880" : "010107") + "\r\n";
        grid += sz + "|SZACCOUNT|101607|国债1607|" + (in ? "300" : "100") + "|" + (in ? "131990" : "101607") + "\r\n";
        return Answer::reply({{"Grid", grid},
                              {"AccountIndex", "0"},
                              {"WTAccountTypeIndex", "1"},
                              {"StockCodeIndex", "2"},
                              {"StockNameIndex", "3"},
                              {"UseableIndex", "4"},
                              {in ? "StockCodeInIndex" : "StockCodeOutIndex", "5"}});
      }
      case 600:
      case 601:
      case 602:
      case 603: {
        double volume = std::strtod(req.field("Volume").c_str(), nullptr);
        if (req.field("StockCode").size() != 6) return Answer::error(-1, "证券代码不正确");
        if (!(volume >= 1)) return Answer::error(-2, "委托数量不正确");
        // Only the repo orders, 602 and 603, must name an account; the pledge moves pass without
        // one.
        if (req.action >= 602 && req.field("WTAccount").empty()) return Answer::error(-3, "请选择股东账号");
        std::string id = std::to_string(nextOrder_++);
        // Lending (603) is recorded as a sell; financing and both pledge moves are recorded as
        // buys.
        c.orders.push_back({id, req.field("StockCode"), req.action == 603 ? "S" : "B", req.field("Price"),
                            req.field("Volume"), "已报", req.field("WTAccount")});
        return Answer::reply({{"ErrorMessage", "委托成功,合同号:" + id}});
      }
      case 604: return Answer::reply({{"Grid", std::string("证券代码|证券名称|质押数量\r\n010107|21国债07|100\r\n")}});
      // An open repo matures a week of trading days from today.
      case 605:
        // A negative count goes forward over trading days: from a Monday with no holiday ahead, -5
        // gives the next Monday.
        return Answer::reply({{"Grid", "证券代码|成交金额|到期日\r\n204001|100000|" + simTradingDayBack(-5) + "\r\n"}});
      case 606: return Answer::reply({{"Grid", std::string("标准券代码|可用数量\r\n888880|100\r\n")}});
      default: return Answer::ignore();
    }
  });
}

}  // namespace kvxsim
