#include "SimTradeRepo.h"

#include <cstdio>
#include <cstdlib>

namespace kvxsim {

namespace {

struct RepoProduct {
  const char* code;
  const char* name;
  const char* days;
  const char* rate;
  const char* due;
  const char* early;
  const char* least;
};

const RepoProduct kProducts[] = {
    {"205001", "报价回购7天", "7", "2.800", "20170329", "是", "1000"},
    {"205030", "报价回购30天", "30", "3.200", "20170421", "否", "5000"},
};

}  // namespace

const char* TradeRepo::kHelp = "quoted repo: 380 product, 381 available money, 382 order (Direction 1 with endDate)";

TradeRepo::TradeRepo(Server& server, TradeAccounts& accounts) : accounts_(accounts), handlers_(server) {
  for (int action : {380, 381, 382}) handlers_.add(action, [this](const Request& r) { return answer(r); });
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
        bool known = false;
        for (const auto& p : kProducts) known = known || code == p.code;
        if (!known) return Answer::error(-1, "产品代码不存在");
        double amount = std::strtod(req.field("Volume").c_str(), nullptr);
        if (!(amount >= 0.01)) return Answer::error(-2, "委托金额不正确");
        if (amount > c.available) return Answer::error(-3, "可用资金不足");
        std::string direction = req.field("Direction"), end = req.field("endDate");
        if (direction == "1" && end.size() != 8) return Answer::error(-4, "终止日期不正确");
        c.available -= amount;
        std::string id = std::to_string(nextOrder_++);
        c.orders.push_back({id, code, "B", "1", req.field("Volume"), "已报", ""});
        return Answer::reply({{"ErrorMessage", "委托成功,合同号:" + id}});
      }
      default: return Answer::ignore();
    }
  });
}

}  // namespace kvxsim
