#include "SimTradeHK.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kvxsim {

namespace {

std::string hkFixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string hkUpper(std::string s) {
  for (auto& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

// A code as the forms send it: five characters, an "H" in front taken off.
std::string hkCode(std::string code) {
  if (code.size() == 6 && (code[0] == 'H' || code[0] == 'h')) code.erase(0, 1);
  return code;
}

}  // namespace

long long TradeHK::sellable(const SimCustomer& c, const std::string& code) {
  long long n = 0;
  for (const auto& h : c.holdings)
    if (h.market == "HK" && h.code == code) n += h.quantity;
  for (const auto& o : c.orders)
    if (o.code == code && o.side == "S" && simWithdrawable(o) &&
        (o.shareholder == accountOf(c, "HKACCOUNT") || o.shareholder == accountOf(c, "HKSZACCOUNT")))
      n -= std::atoll(o.amount.c_str());
  return std::max<long long>(n, 0);
}

const char* TradeHK::kHelp =
    "hk connect: 5100/5101 stock and account information with price bands, 5112 buy maximum, "
    "5106 holdings, 5102 order (HKACCOUNT/HKSZACCOUNT)";

const std::vector<SimHKBand>& TradeHK::bands() {
  static const std::vector<SimHKBand> b = [] {
    std::vector<SimHKBand> out;
    for (const auto& t : hkTickTable()) out.push_back({t.from, t.to, t.tick});
    return out;
  }();
  return b;
}

std::string TradeHK::accountOf(const SimCustomer& c, const std::string& type) {
  auto it = c.shareholders.find("HK");
  if (it == c.shareholders.end() || it->second.empty()) return "";
  std::string t = hkUpper(type);
  if (t == "HKACCOUNT") return it->second;
  if (t == "HKSZACCOUNT") return "S" + it->second.substr(1);
  return "";
}

std::string TradeHK::accountListLines(const SimCustomer& c) {
  std::string sh = accountOf(c, "HKACCOUNT"), sz = accountOf(c, "HKSZACCOUNT");
  if (sh.empty()) return "";
  return "HKACCOUNT|" + sh + "|沪HK\r\nHKSZACCOUNT|" + sz + "|深HK\r\n";
}

void TradeHK::seedHoldings(TradeAccounts& accounts) {
  auto c = accounts.customer(kSimPtAccount);
  if (!c) return;
  std::string sh = accountOf(*c, "HKACCOUNT");
  if (sh.empty()) return;
  c->holdings.push_back({"HK", sh, "00801", 1150, 230.0});
  c->holdings.push_back({"HK", sh, "00802", 500, 27.5});
  accounts.setCustomer(std::move(*c));
}

TradeHK::TradeHK(Server& server, TradeAccounts& accounts, Market& market)
    : accounts_(accounts), market_(market), handlers_(server) {
  ledger_.number("HKNextOrder", nextOrder_);
  for (int action : {5100, 5101, 5112, 5106, 5102})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

TradeHK::~TradeHK() = default;

void TradeHK::book(SimCustomer& c, const SimOrder& o, double deal, int decimals, std::string day) {
  const long long volume = std::atoll(o.amount.c_str());
  c.fills.push_back({o.id, o.code, o.side, hkFixed(deal, decimals), o.amount, "已成", o.shareholder, std::move(day)});
  auto h = std::find_if(c.holdings.begin(), c.holdings.end(),
                        [&](const SimHolding& x) { return x.market == "HK" && x.code == o.code; });
  if (o.side == "B") {
    c.balance -= deal * static_cast<double>(volume) * std::strtod(kBuyRate, nullptr);
    if (h == c.holdings.end())
      c.holdings.push_back({"HK", accountOf(c, "HKACCOUNT"), o.code, static_cast<int>(volume), deal});
    else simAddToHolding(*h, volume, deal);
  } else {
    const double money = deal * static_cast<double>(volume) * std::strtod(kSellRate, nullptr);
    c.available += money;
    c.balance += money;
    if (h != c.holdings.end()) {
      h->quantity -= static_cast<int>(volume);
      if (h->quantity <= 0) c.holdings.erase(h);
    }
  }
}

void TradeHK::openResting(SimCustomer& c) {
  const MarketTime now = market_.now();
  const std::string sh = accountOf(c, "HKACCOUNT"), sz = accountOf(c, "HKSZACCOUNT");
  for (auto& o : c.orders) {
    if (o.shareholder != sh && o.shareholder != sz) continue;
    const auto due = simDueEntry(o, now);
    if (!due) continue;
    const MarketTime at = *due;
    const Instrument* i = market_.find(o.code);
    if (!i) continue;
    const Quote q = market_.quoteAt(*i, at);
    const int32_t scaled = static_cast<int32_t>(std::llround(std::strtod(o.price.c_str(), nullptr) * i->divisor));
    const int32_t best = o.side == "B" ? q.ask[0].price : q.bid[0].price;
    if (!q.trading || best <= 0 || (o.side == "B" ? scaled < best : scaled > best)) continue;  // open from here on
    const double deal = static_cast<double>(best) / i->divisor;
    // A buy held its price's worth back: it pays the deal's.
    if (o.side == "B")
      c.available += accounts_.heldBy(c, o) - deal * std::atof(o.amount.c_str()) * std::strtod(kBuyRate, nullptr);
    o.status = "已成";
    book(c, o, deal, i->decimals, std::to_string(at.date));
  }
}

Answer TradeHK::answer(const Request& req) {
  return accounts_.withCustomer(req, [&](SimCustomer& c) -> Answer {
    switch (req.action) {
      case 5100:
      case 5101:
      case 5112: return info(req, c);
      case 5106: return holdings(req, c);
      case 5102: return order(req, c);
      default: return Answer::ignore();
    }
  });
}

long long TradeHK::buyMaximum(const SimCustomer& c, const Instrument& i, double price, bool oddShares) const {
  if (price <= 0) price = market_.prevClose(i) / 1000.0;
  if (price <= 0) return 0;
  double rate = std::strtod(kBuyRate, nullptr);
  auto shares = static_cast<long long>(std::floor(c.available / (price * rate)));
  long long unit = oddShares || i.hand <= 0 ? 1 : i.hand;
  return shares / unit * unit;
}

Answer TradeHK::info(const Request& req, SimCustomer& c) {
  std::string code = hkCode(req.field("StockCode"));
  const Instrument* i = market_.find(code);
  if (!i || i->cls != Class::HongKong) return Answer::error(-1, "港股通证券代码不存在");
  if (!i->connect) return Answer::error(-2, "该证券不是港股通标的");
  bool odd = req.field("ENTRUSTTYPE") == "1";
  double price = std::strtod(req.field("Price").c_str(), nullptr);
  bool buy = req.action != 5101;
  long long max = 0;
  if (buy) {
    max = buyMaximum(c, *i, price, odd);
  } else {
    max = sellable(c, code);
    if (odd && i->hand > 0) max %= i->hand;
  }
  ns::Dictionary f{{"MaxQty", std::to_string(max)}};
  if (req.action == 5112) return Answer::reply(std::move(f));
  std::string unit = odd ? "1" : std::to_string(i->hand);
  f.set(buy ? "BuyRate" : "SellRate", buy ? kBuyRate : kSellRate);
  f.set(buy ? "BuyUnit" : "SellUnit", unit);
  f.set("fundtitle", "可用资金:");
  f.set("usable", hkFixed(c.available, 2));
  MarketTime t = market_.now();
  char now[16];
  std::snprintf(now, sizeof now, "%02d:%02d:00", t.hour % 100, t.minute % 100);
  f.set("currentTime", std::string(now));
  std::string grid = "起始价格|结束价格|价位|档位\r\n";
  int n = 1;
  for (const auto& b : bands()) grid += std::string(b.from) + "|" + b.to + "|" + b.tick + "|" + std::to_string(n++) + "\r\n";
  f.set("Grid", grid);
  f.set("downpriceindex", "0");
  f.set("uppriceindex", "1");
  f.set("pricestepindex", "2");
  return Answer::reply(std::move(f));
}

Answer TradeHK::holdings(const Request&, SimCustomer& c) {
  std::string grid = "证券代码|证券名称|持仓数量|可用数量|股东账号\r\n";
  for (const auto& h : c.holdings) {
    if (h.market != "HK") continue;
    const Instrument* i = market_.find(h.code);
    grid += h.code + "|" + (i ? i->name : std::string()) + "|" + std::to_string(h.quantity) + "|" +
            std::to_string(std::min<long long>(h.quantity, sellable(c, h.code))) + "|" + h.shareholder + "\r\n";
  }
  return Answer::reply({{"Grid", grid}, {"StockCodeIndex", "0"}, {"StockNameIndex", "1"}});
}

Answer TradeHK::order(const Request& req, SimCustomer& c) {
  std::string code = hkCode(req.field("StockCode"));
  const Instrument* i = market_.find(code);
  if (!i || i->cls != Class::HongKong || !i->connect) return Answer::error(-1, "该证券不是港股通标的");
  std::string type = req.field("WTAccountType"), account = req.field("WTACCOUNT");
  std::string own = accountOf(c, type);
  if (own.empty() || (!account.empty() && account != own)) return Answer::error(-3, "股东账号不正确");
  double price = std::strtod(req.field("price").c_str(), nullptr);
  long long volume = std::strtoll(req.field("Volume").c_str(), nullptr, 10);
  bool odd = req.field("ENTRUSTTYPE") == "1";
  std::string side = req.field("Direction");
  if (price <= 0) return Answer::error(-4, "委托价格不正确");
  if (volume <= 0) return Answer::error(-5, "委托数量不正确");
  if (!odd && i->hand > 0 && volume % i->hand != 0) return Answer::error(-6, "委托数量须为每手股数的整数倍");
  // While the market trades a marketable order trades at once at the best price on the
  // other side (the demo book lies on the tick table); any other stays open with its money
  // or shares held back, as every order does outside the sessions until their next minute.
  const Quote q = market_.quote(*i);
  const MarketTime now = market_.now();
  const bool trading = simMarketTrades(now, Session::HongKong, kCloseMinute);
  const int32_t scaledPrice = static_cast<int32_t>(std::llround(price * i->divisor));
  const int32_t best = side == "B" ? q.ask[0].price : q.bid[0].price;
  const bool fills = trading && q.trading && best > 0 && (side == "B" ? scaledPrice >= best : scaledPrice <= best);
  const double deal = fills ? static_cast<double>(best) / i->divisor : price;
  const double buyRate = std::strtod(kBuyRate, nullptr);
  if (side == "B") {
    double cost = price * static_cast<double>(volume) * buyRate;
    if (cost > c.available) return Answer::error(-7, "可用资金不足");
    c.available -= fills ? deal * static_cast<double>(volume) * buyRate : cost;
  } else if (side == "S") {
    if (volume > sellable(c, code)) return Answer::error(-8, "可卖数量不足");
  } else {
    return Answer::error(-9, "买卖方向不正确");
  }
  std::string id = std::to_string(nextOrder_++);
  c.orders.push_back({id, code, side, req.field("price"), std::to_string(volume), fills ? "已成" : "已报", own});
  c.orders.back().closeMinute = kCloseMinute;
  if (!trading) c.orders.back().entry = simNextTradingMinute(now, Session::HongKong, kCloseMinute);
  if (fills) book(c, c.orders.back(), deal, i->decimals, simTradeDay());
  return Answer::reply({{"answerno", id}});
}

}  // namespace kvxsim
