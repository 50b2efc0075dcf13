/*
 * Serves three actions for the customer's "SB" account: 178 places an order, 199 lists demo
 * intentions, and what is left, 5124, gets the transfer-type grid. Each request runs inside
 * accounts_.withCustomer, and order() works on the customer handed over there. An order placed in
 * a trading minute goes straight through book(); any other is stored with an entry minute and a
 * hold. openResting() later gives the hold back and sends the order through the same book(), so
 * both ways change funds, holdings and fills alike.
 */
#include "SimTradeSpecial.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kvxsim {

const char* TradeSpecial::kHelp = "transfer system: 5124 transfer types, 178 priced orders (SBACCOUNT: 430001, 830001)";

TradeSpecial::TradeSpecial(Server& server, TradeAccounts& accounts) : accounts_(accounts), handlers_(server) {
  ledger_.number("SpecialNextOrder", nextOrder_);
  // 430001 stands for both securities here: when it is already known, neither is added again.
  if (accounts.securities("430001").empty()) {
    accounts.addSecurity({"430001", "SB", "新三示范", 520, 500, "100", "0.01", "", "SB"});
    accounts.addSecurity({"830001", "SB", "精选示范", 1230, 1200, "100", "0.01", "", "SB"});
  }
  // A customer who already has an "SB" account keeps it as it is, so the starting holding is not
  // granted a second time.
  if (auto c = accounts.customer(kSimPtAccount); c && !c->shareholders.count("SB")) {
    c->shareholders["SB"] = "S880001005";
    c->holdings.push_back({"SB", "S880001005", "430001", 2000, 4.80});
    accounts.setCustomer(*c);
  }
  for (int action : {5124, 178, 199}) handlers_.add(action, [this](const Request& r) { return answer(r); });
}

Answer TradeSpecial::answer(const Request& req) {
  return accounts_.withCustomer(req, [&](SimCustomer& c) -> Answer {
    if (req.action == 178) return order(req, c);
    if (req.action == 199) return intentions(req);
    std::string code = req.field("stockcode");
    std::string grid = "证券代码|证券名称|转让类型\r\n";
    if (code == "430001") grid += "430001|新三示范|协议转让\r\n430001|新三示范|做市转让\r\n";
    else if (code == "830001") grid += "830001|精选示范|竞价转让\r\n";
    // "2" is the zero-based column of 转让类型 in the grid. An unknown code gets the header row alone,
    // not an error.
    return Answer::reply({{"Grid", grid}, {"TransTypeIndex", "2"}});
  });
}

Answer TradeSpecial::intentions(const Request& req) const {
  struct Intention {
    const char *code, *name, *type, *price, *amount, *seat;
  } all[] = {{"430001", "新三示范", "OB", "5.15", "2000", "0021"}, {"430001", "新三示范", "OS", "5.30", "1000", "0023"},
             {"430001", "新三示范", "HB", "5.10", "3000", "0031"}, {"830001", "精选示范", "HS", "12.40", "500", "0042"},
             {"830001", "精选示范", "OB", "12.20", "800", "0021"}};
  std::string code = req.field("StockCode"), type = req.field("YXMMLB");
  std::string grid = "证券代码|证券名称|意向类型|价格|数量|席位号\r\n";
  int n = 0;
  for (const auto& i : all) {
    // An empty filter lets every row pass, and two filters must both match: 430001 with "OB"
    // leaves one row, 430001 alone leaves three.
    if ((!code.empty() && code != i.code) || (!type.empty() && type != i.type)) continue;
    // The type in the words of the selection form ("YXMMLB" filters by its code).
    static const std::pair<const char*, const char*> kTypeWords[] = {
        {"OB", "定价买入"}, {"OS", "定价卖出"}, {"HB", "限价买入"}, {"HS", "限价卖出"}};
    // Starts as the code itself, so a type without an entry in kTypeWords would still show
    // something.
    std::string words = i.type;
    for (const auto& [k, w] : kTypeWords)
      if (words == k) words = w;
    grid += std::string(i.code) + "|" + i.name + "|" + words + "|" + i.price + "|" + i.amount + "|" + i.seat + "\r\n";
    ++n;
  }
  return Answer::reply({{"Grid", grid}, {"StockCodeIndex", "0"}, {"StockNameIndex", "1"}, {"MaxCount", std::to_string(n)}});
}

// The order number is drawn after the last check, so a refused order uses none up.
Answer TradeSpecial::order(const Request& req, SimCustomer& c) {
  std::string type = req.field("PriceType");
  if (type != "a" && type != "b" && type != "c" && type != "d") return Answer::error(-1, "转让委托类型有误");
  // An agreed trade answers the demo offer: its agreement number and seat must match.
  if (type == "c" && (req.field("CONFERNO") != kSimSbOfferNo || req.field("OPPOSEATNO") != kSimSbOfferSeat))
    return Answer::error(-1, "约定序号或对方席位号不符");
  // A mutual confirmation names the counterparty's account, the agreement and the seat.
  if (type == "d" && (req.field("oppclientno").empty() || req.field("CONFERNO").empty() || req.field("OPPOSEATNO").empty()))
    return Answer::error(-1, "互报成交确认信息不完整");
  auto list = accounts_.securities(req.field("StockCode"));
  if (list.empty() || list[0].market != "SB" || req.field("WTAccountType") != "SBACCOUNT")
    return Answer::error(-1, "证券代码或账户类型有误");
  const SimSecurity& s = list[0];
  if (c.shareholders["SB"] != req.field("WTAccount")) return Answer::error(-1, "股东账号有误");
  // atof and atoll give 0 for empty or non-numeric text, which the two checks below then refuse.
  double price = std::atof(req.field("Price").c_str());
  long long volume = std::atoll(req.field("Volume").c_str());
  if (price <= 0) return Answer::error(-1, "委托价格有误");
  if (volume <= 0) return Answer::error(-1, "委托数量有误");
  bool buy = req.field("Direction") == "B";
  double money = price * static_cast<double>(volume);
  auto h = std::find_if(c.holdings.begin(), c.holdings.end(),
                        [&](const SimHolding& x) { return x.code == s.code && x.market == "SB"; });
  if (buy && money > c.available) return Answer::error(-1, "可用资金不足");
  // The end() test has to come first, since *h may be read only for a holding that was found.
  if (!buy && (h == c.holdings.end() || simSellable(c, *h) < volume)) return Answer::error(-1, "可卖数量不足");
  char p[32];
  // The order carries its price as text with two decimals and book() parses that text: 5.126 is
  // booked as 5.13.
  std::snprintf(p, sizeof p, "%.2f", price);
  std::string id = "G" + std::to_string(nextOrder_++);
  // Outside the sessions an order is taken and waits, its money or shares held back, for the
  // next minute of trading; it fills there at its price as one placed then would.
  const MarketTime now = accounts_.marketNow();
  const bool rests = !simMarketTrades(now);
  SimOrder o{id, s.code, buy ? "B" : "S", p, std::to_string(volume), rests ? "已报" : "已成", c.shareholders["SB"]};
  if (rests) {
    o.entry = simNextTradingMinute(now);
    // openResting() adds heldBy() back before booking, so the hold has to be taken with the same
    // function.
    c.available -= accounts_.heldBy(c, o);
    c.orders.push_back(std::move(o));
  } else {
    // book() reads o, so it must run before o is moved into c.orders.
    book(c, o, simTradeDay());
    c.orders.push_back(std::move(o));
  }
  return Answer::reply({{"ErrorMessage", "委托成功,合同号:" + id}, {"EntrustNo", id}});
}

// Takes or adds the full amount on both available and balance, so no hold for this order may still
// be in force. A buy of 1000 at 5.00 lowers both by 5000.
void TradeSpecial::book(SimCustomer& c, const SimOrder& o, std::string day) {
  const double price = std::atof(o.price.c_str());
  const long long volume = std::atoll(o.amount.c_str());
  const double money = price * static_cast<double>(volume);
  auto h = std::find_if(c.holdings.begin(), c.holdings.end(),
                        [&](const SimHolding& x) { return x.code == o.code && x.market == "SB"; });
  if (o.side == "B") {
    c.available -= money;
    c.balance -= money;
    if (h == c.holdings.end()) c.holdings.push_back({"SB", o.shareholder, o.code, static_cast<int>(volume), price});
    else simAddToHolding(*h, volume, price);
  } else if (h != c.holdings.end()) {
    h->quantity -= static_cast<int>(volume);
    // erase() invalidates h; nothing below may use it.
    if (h->quantity <= 0) c.holdings.erase(h);
    c.available += money;
    c.balance += money;
  }
  // o can be an element of c.orders. Growing c.fills does not move it, and the changes below touch
  // the copy, so the order keeps its entry minute.
  c.fills.push_back(o);
  c.fills.back().status = "已成";
  c.fills.back().entry.reset();
  c.fills.back().day = std::move(day);
}

void TradeSpecial::openResting(SimCustomer& c) {
  const auto sb = c.shareholders.find("SB");
  if (sb == c.shareholders.end()) return;
  const MarketTime now = accounts_.marketNow();
  for (auto& o : c.orders) {
    // c.orders is not limited to this account's orders; the shareholder number picks out those
    // booked here.
    if (o.shareholder != sb->second) continue;
    const auto at = simDueEntry(o, now);
    if (!at) continue;
    // Without this a resting buy would be charged twice, once by the hold and once by book().
    c.available += accounts_.heldBy(c, o);
    o.status = "已成";
    // The fill gets the date of its due minute, which can be earlier than today if nobody looked
    // in between.
    book(c, o, std::to_string(at->date));
  }
}

}  // namespace kvxsim
