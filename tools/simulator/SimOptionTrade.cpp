#include "SimOptionTrade.h"
#include "dispatch/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "SimMarket.h"
#include "SimOptionChain.h"
#include "SimTradeAccounts.h"
#include "SimTradeQueries.h"

namespace kvxsim {
namespace {

constexpr int32_t kOptionUnit = 10000;  // the contract multiplier

std::string upper(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Ten-thousandths as text with four decimals.
std::string price4(int64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "%lld.%04lld", static_cast<long long>(v / 10000), static_cast<long long>(std::llabs(v % 10000)));
  return b;
}

// A strike as the chain, the quote and the order lists show it: four decimals.
std::string strikeText(int32_t v) { return price4(v); }

// A price text in ten-thousandths; -1 when it is not a number.
int64_t parse4(const std::string& s) {
  if (s.empty()) return -1;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || !std::isfinite(d)) return -1;
  return std::llround(d * 10000);
}

std::string underlyingName(const std::string& code) {
  const Instrument* inst = Market::demo().find(code);
  return inst ? inst->name : code;
}

int32_t underlyingPrev(const std::string& code) {
  const Instrument* inst = Market::demo().find(code);
  if (!inst) return 0;
  return int32_t(int64_t(Market::demo().prevClose(*inst)) * 10000 / std::max(inst->divisor, 1));
}

// The underlying's latest price (its previous close before it trades) as its quote shows it.
std::string underlyingLastText(const std::string& code) {
  const Market& market = Market::demo();
  const Instrument* inst = market.find(code);
  if (!inst) return "";
  const Quote q = market.quote(*inst);
  const int32_t p = q.trading && q.last > 0 ? q.last : q.prevClose;
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", inst->decimals, double(p) / std::max(inst->divisor, 1));
  return b;
}

// Deep out of the money: three strike steps or more on the wrong side of the underlying.
bool deepOut(const OptionContract& c) {
  int32_t s = underlyingPrev(c.underlying);
  int32_t out = c.kind == 'C' ? c.strike - s : s - c.strike;
  return out >= 1500;
}

std::string reminder(const OptionContract& c) {
  const auto& all = OptionChain::demo().contracts();
  int32_t nearest = 0;
  for (const auto& o : all)
    if (o.underlying == c.underlying && (nearest == 0 || o.expiry < nearest)) nearest = o.expiry;
  if (c.expiry != nearest) return "";
  return "该合约将于" + std::to_string(c.expiry) + "到期,请注意风险";
}

struct Book {
  int32_t last = 0, prev = 0;
  int32_t bid[5] = {}, ask[5] = {};
  int32_t bidVolume[5] = {}, askVolume[5] = {};
  int32_t limitUp = 0, limitDown = 0;
};

// The contract's book is the demo market's quote of it: the detail screen, the T board and
// every order form show one book. Before its first trade of the day the levels lie a tick
// apart around the previous close, with nothing offered.
Book bookOf(const OptionContract& c, const MarketTime* at = nullptr) {
  const Market& market = Market::demo();
  Book b;
  b.prev = OptionChain::demo().prevClose(market, c);
  const Instrument* inst = market.find(c.code);
  const Quote q = inst ? (at ? market.quoteAt(*inst, *at) : market.quote(*inst)) : Quote{};
  b.last = q.trading && q.last > 0 ? q.last : b.prev;
  const int32_t tick = inst ? inst->tick() : 1;
  // The market's limits of the contract: what the form offers as 涨停/跌停 and what an order
  // may ask.
  b.limitUp = q.limitUp > 0 ? q.limitUp : b.prev * 2 + tick;
  b.limitDown = std::max(q.limitDown, tick);
  for (int i = 0; i < 5; ++i) {
    if (q.trading && q.bid[i].price > 0) {
      b.bid[i] = q.bid[i].price;
      b.bidVolume[i] = static_cast<int32_t>(q.bid[i].volume);
    } else {
      b.bid[i] = std::max(1, b.last - tick * (i + 1));
    }
    if (q.trading && q.ask[i].price > 0) {
      b.ask[i] = q.ask[i].price;
      b.askVolume[i] = static_cast<int32_t>(q.ask[i].volume);
    } else {
      b.ask[i] = b.last + tick * (i + 1);
    }
  }
  return b;
}

std::string row(std::initializer_list<std::string> cells) {
  std::string out;
  for (const auto& c : cells) {
    if (!out.empty()) out += "|";
    out += c;
  }
  return out + "\r\n";
}

std::string typeOf(const Request& req) { return req.field("optiontype").empty() ? "C" : upper(req.field("optiontype")); }

SimHolding* holdingOf(SimCustomer& c, const std::string& code, const std::string& side) {
  for (auto& h : c.holdings)
    if (h.market == "OPT" + side && h.code == code) return &h;
  return nullptr;
}

bool isExercise(const SimOrder& o) { return o.side.size() > 1 && o.side[1] == 'X'; }

// What of a long position open exercises hold back: it stays held until they settle.
int64_t pendingExercises(const SimCustomer& c, const std::string& code) {
  int64_t n = 0;
  for (const auto& o : c.orders)
    if (isExercise(o) && o.code == code && o.status == "已报") n += std::atoll(o.amount.c_str());
  return n;
}

// The position side ("B" long, "S" short, "C" covered) an order closes: a covered close the
// covered one, a sell the long one, a buy the short one.
std::string closedSide(const std::string& side) {
  if (side.size() > 2 && side[2] == 'V') return "C";
  return side[0] == 'S' ? "B" : "S";
}

// What of a position of that side open closing orders (resting for the market) hold back.
int64_t pendingCloses(const SimCustomer& c, const std::string& code, const std::string& positionSide) {
  int64_t n = 0;
  for (const auto& o : c.orders)
    if (o.code == code && o.side.size() > 1 && o.side[1] == 'C' && closedSide(o.side) == positionSide &&
        simWithdrawable(o))
      n += std::atoll(o.amount.c_str());
  return n;
}

// The money an exercise moves: a call pays the strike for the underlying, a put is paid it.
double exerciseMoney(const OptionContract& oc, int64_t volume) {
  return double(oc.strike) * kOptionUnit * double(volume) / 10000.0;
}

// The underlying's holding an exercise moves, on the exchange account of the order.
SimHolding* underlyingHolding(SimCustomer& c, const OptionContract& oc, const std::string& shareholder) {
  const std::string market = simOptionAccountType(oc.underlying) == "SZACCOUNT" ? "SZ" : "SH";
  for (auto& h : c.holdings)
    if (h.market == market && h.code == oc.underlying && h.shareholder == shareholder) return &h;
  return nullptr;
}

}  // namespace

// Once a contract's exercise day is over: its exercises settle at the strike (a call pays the
// strike's money, held back at the request, and takes the underlying; a put delivers the
// underlying and is paid), each a fill of that day, and every lot left of it lapses: the
// contracts are not exercised for the holder, and no one exercises against the short side.
// No position is carried into another contract. A call's underlying arrives in the securities
// account the options account is opened on (linked), the money moves in the options account.
void simSettleOptionExpiries(SimCustomer& c, SimCustomer* linked) {
  const int32_t today = Market::demo().now().date;
  for (auto& o : c.orders) {
    if (!isExercise(o) || o.status != "已报") continue;
    const auto oc = OptionChain::demo().contractOf(o.code, today);
    if (!oc || today <= oc->expiry) continue;
    const int64_t volume = std::atoll(o.amount.c_str());
    if (SimHolding* h = holdingOf(c, o.code, "B"))
      h->quantity -= static_cast<int>(std::min<int64_t>(volume, h->quantity));
    const double money = exerciseMoney(*oc, volume);
    const long long shares = volume * kOptionUnit;
    const std::string market = simOptionAccountType(oc->underlying) == "SZACCOUNT" ? "SZ" : "SH";
    // A call's shares arrive in the linked account; a put delivers what its request found
    // held (the order checked the options account's own).
    SimCustomer* delivery = oc->kind == 'C' ? linked : nullptr;
    SimCustomer& securities = delivery ? *delivery : c;
    std::string shareholder = o.shareholder;
    if (delivery) {
      auto s = delivery->shareholders.find(market);
      if (s != delivery->shareholders.end()) shareholder = s->second;
    }
    SimHolding* u = underlyingHolding(securities, *oc, shareholder);
    if (oc->kind == 'C') {
      c.balance -= money;
      if (u) {
        simAddToHolding(*u, shares, double(oc->strike) / 10000.0);
      } else {
        securities.holdings.push_back(
            {market, shareholder, oc->underlying, static_cast<int>(shares), double(oc->strike) / 10000.0});
      }
    } else {
      c.balance += money;
      c.available += money;
      if (u) u->quantity -= static_cast<int>(std::min<long long>(shares, u->quantity));
    }
    o.status = "已成";
    SimOrder fill = o;
    fill.day = std::to_string(oc->expiry);
    c.fills.push_back(std::move(fill));
    // The underlying's side of it, under the exercise's number: what the history and the fund
    // flow show of the shares and the money.
    c.fills.push_back(SimOrder{o.id, oc->underlying, oc->kind == 'C' ? "B" : "S", price4(oc->strike),
                               std::to_string(shares), "已成", o.shareholder, std::to_string(oc->expiry)});
    // The securities account's record of the delivery: its lists show where the shares came
    // from, and no money of it (that moved in the options account).
    if (delivery)
      delivery->fills.push_back(SimOrder{o.id, oc->underlying, "BX", price4(oc->strike), std::to_string(shares), "已成",
                                         shareholder, std::to_string(oc->expiry)});
  }
  for (auto& h : c.holdings) {
    if (h.market.rfind("OPT", 0) != 0) continue;
    const auto oc = OptionChain::demo().contractOf(h.code, today);
    if (oc && today > oc->expiry) h.quantity = 0;
  }
  c.holdings.erase(
      std::remove_if(c.holdings.begin(), c.holdings.end(), [](const SimHolding& x) { return x.quantity <= 0; }),
      c.holdings.end());
}

namespace {

std::string dateText(int32_t ymd) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d", ymd / 10000, ymd / 100 % 100, ymd % 100);
  return b;
}

// The contracts are European: an exercise is taken on the exercise day (the expiry day) only,
// from 09:15 to 15:30; "" when now is such a moment, else the refusal.
std::string exerciseRefusal(const OptionContract& oc) {
  const MarketTime now = Market::demo().now();
  if (now.date != oc.expiry) return "非行权日,不能行权!该合约行权日为" + dateText(oc.expiry);
  const int minute = now.minuteOfDay();
  if (minute < 9 * 60 + 15 || minute > 15 * 60 + 30) return "非行权申报时间,行权日申报时间为09:15-15:30";
  return "";
}

}  // namespace

double simOptionDealMoney(const std::string& side, const std::string& price, const std::string& amount) {
  if (side.size() < 2 || side[1] == 'X') return 0;
  const double money = std::atof(price.c_str()) * kOptionUnit * std::atof(amount.c_str());
  return side[0] == 'B' ? -money : money;
}

std::string simOptionName(const std::string& code, int32_t day) {
  const auto oc = OptionChain::demo().contractOf(code, day);
  return oc ? oc->name : std::string();
}

std::string simOptionAccountType(const std::string& underlying) {
  return underlying.rfind("15", 0) == 0 ? "SZACCOUNT" : "SHACCOUNT";
}

bool simIsOptionQuote(const Request& req) {
  return req.field("NewMarketNo") == "24832" || OptionChain::demo().find(req.field("StockCode"));
}

Answer simOptionQuote(const Request& req) {
  const OptionContract* c = OptionChain::demo().find(req.field("StockCode"));
  if (!c) return Answer::error(-1, "合约代码不存在");
  Book b = bookOf(*c);
  int64_t traded = 0;
  for (int i = 0; i < 5; ++i) traded += b.bidVolume[i] + b.askVolume[i];
  traded *= 1234;
  const int32_t up = b.limitUp, down = b.limitDown;
  std::string v = std::to_string(traded) + "|" + price4(b.bid[0]) + "|" + std::to_string(b.bidVolume[0]) + "|" +
                  price4(b.ask[0]) + "|" + std::to_string(b.askVolume[0]) + "|" + price4(b.prev) + "|" + price4(up) + "|" +
                  price4(down);
  for (int i = 1; i < 5; ++i) v += "|" + price4(b.bid[i]) + "|" + std::to_string(b.bidVolume[i]);
  for (int i = 1; i < 5; ++i) v += "|" + price4(b.ask[i]) + "|" + std::to_string(b.askVolume[i]);
  bool sell = req.field("BuySell") == "1";
  return Answer::reply({{"StockCode", c->code},
                        {"Title", c->name},
                        {"Price", price4(b.last)},
                        {"ContactID", price4(sell ? b.bid[0] : b.ask[0])},
                        {"Volume", "4"},
                        {"buysell", v}});
}

Answer simOptionInfo(const Request& req) {
  const OptionChain& chain = OptionChain::demo();
  std::string type = req.field("type"), stock = req.field("StockCode");
  if (type == "1") {
    std::string grid = row({"证券名称", "证券代码"});
    for (const auto& u : chain.underlyings()) grid += row({underlyingName(u), u});
    return Answer::reply({{"Type", "1"}, {"Grid2", grid}, {"STOCKNAMEINDEX", "0"}, {"STOCKCODEINDEX", "1"}});
  }
  if (type == "2") {
    std::string grid2 = row({"到期日"});
    std::vector<int32_t> dates;
    for (const auto& c : chain.contracts())
      if (c.underlying == stock && std::find(dates.begin(), dates.end(), c.expiry) == dates.end()) dates.push_back(c.expiry);
    for (int32_t d : dates) grid2 += row({std::to_string(d)});
    std::string grid = row({"证券代码", "证券名称"});
    if (!dates.empty()) grid += row({stock, underlyingName(stock)});
    return Answer::reply({{"Type", "2"}, {"Grid", grid}, {"Grid2", grid2}, {"StockNameIndex", "1"}});
  }
  if (type == "3") {
    std::string grid2 = row({"行权价"});
    int32_t date = std::atoi(req.field("ExerciseDate").c_str());
    char kind = typeOf(req)[0];
    for (const auto& c : chain.contracts())
      if (c.underlying == stock && c.expiry == date && c.kind == kind) grid2 += row({strikeText(c.strike)});
    return Answer::reply({{"Type", "3"}, {"Grid2", grid2}});
  }
  if (type == "4") {
    std::string grid = row({"合约代码", "合约名称", "账户类别", "最新价", "合约单位", "提示", "价外", "标的名称"});
    int32_t date = std::atoi(req.field("ExerciseDate").c_str());
    int64_t strike = parse4(req.field("ExercisePrice"));
    char kind = typeOf(req)[0];
    for (const auto& c : chain.contracts())
      if (c.underlying == stock && c.expiry == date && c.kind == kind && c.strike == strike)
        grid += row({c.code, c.name, simOptionAccountType(c.underlying), price4(bookOf(c).last),
                     std::to_string(kOptionUnit), reminder(c), deepOut(c) ? "1" : "0", underlyingName(c.underlying)});
    return Answer::reply({{"Type", "4"},
                          {"Grid", grid},
                          {"OPTIONCODEINDEX", "0"},
                          {"OPTIONNAMEINDEX", "1"},
                          {"WTAccountTypeIndex", "2"},
                          {"LastPriceIndex", "3"},
                          {"OPTIONUNITINDEX", "4"},
                          {"REMINDMSGINDEX", "5"},
                          {"outofpriceIndex", "6"},
                          {"StockNameIndex", "7"}});
  }
  // The lookup by contract code.
  std::string code = req.field("optionCode");
  std::string grid = row({"合约代码", "合约名称", "标的名称", "标的代码", "类型", "行权价", "合约单位", "账户类别",
                          "到期日", "提示", "价外", "标的现价"});
  if (const OptionContract* c = chain.find(code))
    grid += row({c->code, c->name, underlyingName(c->underlying), c->underlying, std::string(1, c->kind),
                 strikeText(c->strike), std::to_string(kOptionUnit), simOptionAccountType(c->underlying),
                 std::to_string(c->expiry), reminder(*c), deepOut(*c) ? "1" : "0", underlyingLastText(c->underlying)});
  return Answer::reply({{"Grid", grid},
                        {"OPTIONCODEINDEX", "0"},
                        {"OPTIONNAMEINDEX", "1"},
                        {"STOCKNAMEINDEX", "2"},
                        {"STOCKCODEINDEX", "3"},
                        {"OPTIONTYPEINDEX", "4"},
                        {"EXERCISEPRICEINDEX", "5"},
                        {"OPTIONUNITINDEX", "6"},
                        {"WTACCOUNTTYPEINDEX", "7"},
                        {"EXERCISEDATEINDEX", "8"},
                        {"REMINDMSGINDEX", "9"},
                        {"outofpriceIndex", "10"},
                        {"UnderlyingPriceIndex", "11"}});
}

Answer simOptionUsable(const Request& req, SimCustomer& c) {
  simSettleOptionExpiries(c, nullptr);
  const OptionContract* oc = OptionChain::demo().find(req.field("optionCode"));
  if (!oc) return Answer::error(-1, "合约代码不存在");
  std::string octype = upper(req.field("octype")), dir = upper(req.field("Direction"));
  int64_t n = 0;
  if (octype == "O" || octype.empty()) {
    if (dir == "B") {
      int64_t p = parse4(req.field("Price"));
      if (p <= 0) p = bookOf(*oc).ask[0];
      n = static_cast<int64_t>(c.available * 10000.0 / double(p * kOptionUnit));
    } else {
      n = req.field("coveredflag") == "1" ? 10 : 50;
    }
  } else {
    // A close takes the side it closes (a buy the short one, a sell the long one, a covered
    // close the covered one); an exercise the long one.
    std::string side = req.field("coveredflag") == "1" ? "C" : octype == "X" || dir != "B" ? "B" : "S";
    for (const auto& h : c.holdings)
      if (h.market == "OPT" + side && h.code == oc->code) n += h.quantity;
    if (side == "B") n -= pendingExercises(c, oc->code);
    if (octype != "X") n -= pendingCloses(c, oc->code, side);
    // Nothing can be exercised outside the exercise day's hours.
    if (octype == "X" && !exerciseRefusal(*oc).empty()) n = 0;
  }
  return Answer::reply({{"ANSWERNO", std::to_string(std::max<int64_t>(n, 0))}});
}

namespace {

const char* sideName(const std::string& market) {
  return market == "OPTS" ? "义务仓" : market == "OPTC" ? "备兑仓" : "权利仓";
}

// The option holdings of one side ("B", "S", "C") or, for an empty side, of every side.
Answer holdingsOf(SimCustomer& c, const std::string& side) {
  simSettleOptionExpiries(c, nullptr);
  // What a list shows first leads: the side and the quantities; the codes the forms use follow.
  // The list shows the kind and the exchange in words; the codes the forms send follow, not shown.
  std::string grid = row({"合约代码", "合约名称", "持仓类别", "持仓数量", "可用数量", "成本价", "最新价", "浮动盈亏",
                          "类型", "账户类别", "合约单位", "股东账号", "期权类型", "交易类别"});
  for (const auto& h : c.holdings) {
    if (h.market.rfind("OPT", 0) != 0 || h.quantity <= 0 || (!side.empty() && h.market != "OPT" + side)) continue;
    const OptionContract* oc = OptionChain::demo().find(h.code);
    if (!oc) continue;
    const int64_t last = bookOf(*oc).last, cost = std::llround(h.cost * 10000);
    // A long position gains as the price rises, a short or covered one as it falls.
    const int64_t gain = (h.market == "OPTB" ? last - cost : cost - last) * kOptionUnit * h.quantity;
    char money[40];
    std::snprintf(money, sizeof money, "%.2f", static_cast<double>(gain) / 10000.0);
    const int64_t usable = h.quantity - (h.market == "OPTB" ? pendingExercises(c, oc->code) : 0) -
                           pendingCloses(c, oc->code, h.market.substr(3));
    const std::string account = simOptionAccountType(oc->underlying);
    grid += row({oc->code, oc->name, sideName(h.market), std::to_string(h.quantity),
                 std::to_string(std::max<int64_t>(usable, 0)), price4(cost), price4(last), money,
                 oc->kind == 'C' ? "认购" : "认沽", account == "SZACCOUNT" ? "深市" : "沪市",
                 std::to_string(kOptionUnit), h.shareholder, std::string(1, oc->kind), account});
  }
  return Answer::reply({{"Grid", grid},
                        {"OPTIONCODEINDEX", "0"},
                        {"OPTIONNAMEINDEX", "1"},
                        {"wtaccounttype", "13"},
                        {"OPTIONTYPEINDEX", "12"},
                        {"HideSegmentIndex", "12"},
                        {"StockCodeIndex", "0"},
                        {"StockNameIndex", "1"},
                        {"AccountIndex", "11"}});
}

}  // namespace

Answer simOptionHoldings(const Request& req, SimCustomer& c) {
  std::string side = req.field("optionside");
  return holdingsOf(c, side == "0" ? "B" : side == "1" ? "S" : side == "2" ? "C" : "");
}

Answer simOptionExercisable(const Request&, SimCustomer& c) { return holdingsOf(c, "B"); }

void simSeedOptionHoldings(SimCustomer& c) {
  // The nearest month's contracts of 510001: the call at the fifth strike long, the put there
  // short, the call at the seventh covered (10001150, 10001151, 10001170 while January is
  // the nearest month).
  const auto& all = OptionChain::demo().contracts();
  int32_t nearest = 0;
  for (const auto& o : all)
    if (o.underlying == "510001" && (nearest == 0 || o.expiry < nearest)) nearest = o.expiry;
  auto code = [&](char place, char kind) {
    for (const auto& o : all)
      if (o.underlying == "510001" && o.expiry == nearest && o.code[6] == place && o.kind == kind) return o.code;
    return std::string();
  };
  const std::string call = code('5', 'C'), put = code('5', 'P'), covered = code('7', 'C');
  c.holdings.push_back(SimHolding{"OPTB", "O880801001", call, 5, 0.05});
  c.holdings.push_back(SimHolding{"OPTS", "O880801001", put, 3, 0.04});
  c.holdings.push_back(SimHolding{"OPTC", "O880801001", covered, 2, 0.03});
  // This morning: the long call bought at its cost, and an opening sell withdrawn unfilled.
  SimOrder bought{"O101", call, "BO", "0.0500", "5", "已成", "O880801001"};
  c.orders.push_back(bought);
  c.fills.push_back(bought);
  c.orders.push_back(SimOrder{"O102", code('6', 'P'), "SO", "0.0600", "1", "已撤", "O880801001"});
  c.orderTimes["O101"] = "09:35:08";
  c.orderTimes["O102"] = "10:02:47";
}

// What an order did, from its direction, open/close/exercise kind and covered mark.
std::string simOptionDealText(const std::string& side) {
  if (side.size() < 2) return side;
  if (side[1] == 'X') return "行权";
  bool buy = side[0] == 'B';
  if (side.size() > 2 && side[2] == 'V') return buy ? "备兑平仓" : "备兑开仓";
  return std::string(buy ? "买入" : "卖出") + (side[1] == 'O' ? "开仓" : "平仓");
}

namespace {

// The options orders (or fills) of the day: what a narrow screen shows first leads.
std::vector<std::vector<std::string>> optionDayRows(const SimCustomer& c, const std::vector<SimOrder>& list,
                                                    bool fills) {
  std::vector<std::vector<std::string>> rows;
  const int32_t today = Market::demo().now().date;
  for (const auto& o : list) {
    const auto oc = OptionChain::demo().contractOf(o.code, today);
    if (!oc) continue;
    auto t = c.orderTimes.find(o.id);
    std::string time = t == c.orderTimes.end() ? "" : t->second;
    std::string last = o.status;
    if (fills) {
      double value = std::atof(o.price.c_str()) * kOptionUnit * std::atof(o.amount.c_str());
      char b[40];
      std::snprintf(b, sizeof b, "%.2f", value);
      last = b;
    }
    rows.push_back({oc->name, simOptionDealText(o.side), o.price, o.amount, last, time, o.id, oc->code, o.shareholder});
  }
  return rows;
}

Answer optionDayList(const Request& req, std::vector<std::string> header, std::vector<std::vector<std::string>> rows) {
  ns::Dictionary f = simListWindow(req, header, rows);
  f.set("StockCodeIndex", "7");
  f.set("StockNameIndex", "0");
  f.set("AccountIndex", "8");
  return Answer::reply(std::move(f));
}

}  // namespace

Answer simOptionTodayOrders(const Request& req, SimCustomer& c) {
  simSettleOptionExpiries(c, nullptr);
  std::vector<SimOrder> orders;
  // "octype" "X": the day's exercises only.
  const bool exercises = upper(req.field("octype")) == "X";
  for (const auto& o : c.orders)
    if (simOrderOfToday(o) && (!exercises || (o.side.size() > 1 && o.side[1] == 'X'))) orders.push_back(o);
  return optionDayList(
      req, {"合约名称", "买卖", "委托价格", "委托数量", "状态", "委托时间", "委托编号", "合约代码", "股东账号"},
      optionDayRows(c, orders, false));
}

Answer simOptionTodayFills(const Request& req, SimCustomer& c) {
  simSettleOptionExpiries(c, nullptr);
  std::vector<SimOrder> todays;
  for (const auto& f : c.fills)
    if (simFillOfToday(f)) todays.push_back(f);
  return optionDayList(
      req, {"合约名称", "买卖", "成交价格", "成交数量", "成交金额", "成交时间", "委托编号", "合约代码", "股东账号"},
      optionDayRows(c, todays, true));
}

namespace {

// Books an options order filled at the price (ten-thousandths): the position it opens or
// closes and the money, the fill of the day.
void bookOption(SimCustomer& c, SimOrder o, int64_t price, std::string day) {
  const int64_t volume = std::atoll(o.amount.c_str());
  const double money = double(price) * kOptionUnit * double(volume) / 10000.0;
  const bool buy = o.side[0] == 'B', covered = o.side.size() > 2 && o.side[2] == 'V';
  if (o.side[1] == 'C') {
    if (SimHolding* h = holdingOf(c, o.code, closedSide(o.side)))
      h->quantity -= static_cast<int>(std::min<int64_t>(volume, h->quantity));
  } else {
    const std::string side = covered ? "C" : std::string(1, o.side[0]);
    SimHolding* h = holdingOf(c, o.code, side);
    if (!h) {
      c.holdings.push_back(SimHolding{"OPT" + side, o.shareholder, o.code, 0, 0});
      h = &c.holdings.back();
    }
    h->cost = (h->cost * h->quantity + double(price) / 10000.0 * double(volume)) / double(h->quantity + volume);
    h->quantity += static_cast<int>(volume);
  }
  c.available += buy ? -money : money;
  c.balance += buy ? -money : money;
  c.holdings.erase(std::remove_if(c.holdings.begin(), c.holdings.end(),
                                  [](const SimHolding& x) { return x.market.rfind("OPT", 0) == 0 && x.quantity <= 0; }),
                   c.holdings.end());
  o.price = price4(price);
  o.status = "已成";
  o.entry.reset();
  o.day = std::move(day);
  c.fills.push_back(std::move(o));
}

// The price an order trades at against a book: a limit across it at the book's best price,
// never worse than the customer's; a market type at the best price on the other side.
int64_t optionDeal(const Book& b, bool buy, bool limit, int64_t price) {
  if (!limit) return buy ? b.ask[0] : b.bid[0];
  if (buy && b.ask[0] > 0) return std::min<int64_t>(price, b.ask[0]);
  if (!buy && b.bid[0] > 0) return std::max<int64_t>(price, b.bid[0]);
  return price;
}

}  // namespace

double simOptionHeld(const SimOrder& o) {
  // An opening or closing buy holds its price's worth back.
  if (o.side.size() < 2 || o.side[0] != 'B' || (o.side[1] != 'O' && o.side[1] != 'C')) return 0;
  return std::atof(o.price.c_str()) * kOptionUnit * std::atof(o.amount.c_str());
}

void simOptionOpenResting(SimCustomer& c) {
  const MarketTime now = Market::demo().now();
  for (auto& o : c.orders) {
    if (o.side.size() < 2 || isExercise(o) || !o.creditType.empty()) continue;
    const OptionContract* oc = OptionChain::demo().find(o.code);
    if (!oc) continue;
    const auto due = simDueEntry(o, now);
    if (!due) continue;
    const MarketTime at = *due;
    const int64_t price = parse4(o.price);
    const int64_t deal = optionDeal(bookOf(*oc, &at), o.side[0] == 'B', !o.marketPrice, price);
    c.available += simOptionHeld(o);
    o.status = "已成";
    bookOption(c, o, deal, std::to_string(at.date));
  }
}

Answer simOptionOrder(const Request& req, SimCustomer& c, uint64_t& nextOrder) {
  simSettleOptionExpiries(c, nullptr);
  const OptionContract* oc = OptionChain::demo().find(req.field("optionCode"));
  if (!oc) return Answer::error(-1, "合约代码不存在");
  int64_t volume = std::atoll(req.field("volume").c_str());
  if (volume <= 0) return Answer::error(-1, "委托数量错误");
  std::string prop = req.field("entrustprop"), dir = upper(req.field("Direction")), octype = upper(req.field("octype"));
  Book b = bookOf(*oc);
  int64_t price = parse4(req.field("Price"));
  bool limit = prop == "130" || prop == "131";
  if (limit && price <= 0) return Answer::error(-1, "委托价格错误");
  if (limit && (price > b.limitUp || price < b.limitDown)) return Answer::error(-1, "委托价格超出涨跌停范围");
  // Outside the sessions an order is taken and waits for the next minute of trading, what it
  // needs held back: a buy's money (a market buy's at the limit up), a close's position.
  const MarketTime now = Market::demo().now();
  const bool rests = octype != "X" && !simMarketTrades(now);
  if (rests) {
    if (!limit) price = dir == "B" ? b.limitUp : b.limitDown;
  } else {
    price = optionDeal(b, dir == "B", limit, price);
  }
  double money = double(price) * kOptionUnit * double(volume) / 10000.0;
  bool covered = req.field("coveredflag") == "1";
  std::string side = covered ? "C" : (octype == "O" ? dir : (dir == "B" ? "S" : "B"));
  if (octype == "O" && dir == "B" && money > c.available) return Answer::error(-150906, "可用资金不足");
  SimHolding* h = holdingOf(c, oc->code, side);
  if (octype == "X") {
    // An exercise is a request on the exercise day: the long position and, for a call, the
    // strike's money are held back until it settles after the close.
    if (std::string refusal = exerciseRefusal(*oc); !refusal.empty()) return Answer::error(-1, refusal);
    if (!h || h->quantity - pendingExercises(c, oc->code) - pendingCloses(c, oc->code, "B") < volume)
      return Answer::error(-1, "可行权数量不足");
    const double strike = exerciseMoney(*oc, volume);
    if (oc->kind == 'C' && strike > c.available) return Answer::error(-150906, "可用资金不足");
    if (oc->kind == 'P') {
      // A put delivers the underlying: what open put exercises deliver already is spoken for.
      int64_t promised = volume;
      for (const auto& other : c.orders)
        if (isExercise(other) && other.status == "已报")
          if (const OptionContract* x = OptionChain::demo().find(other.code);
              x && x->kind == 'P' && x->underlying == oc->underlying)
            promised += std::atoll(other.amount.c_str());
      const SimHolding* u = underlyingHolding(c, *oc, req.field("WTAccount"));
      if (!u || u->quantity < promised * kOptionUnit) return Answer::error(-1, "标的证券数量不足,不能行权");
    }
    if (oc->kind == 'C') c.available -= strike;
    const std::string id = std::to_string(nextOrder++);
    SimOrder o{
        id, oc->code, dir + octype, strikeText(oc->strike), std::to_string(volume), "已报", req.field("WTAccount")};
    c.orders.push_back(o);
    c.orderTimes[id] = simTimeOfDay();
    return Answer::reply({{"ErrorMessage", "行权委托成功,合同号:" + id + ",收市后交收"}, {"EntrustNo", id}});
  }
  if (octype == "C") {
    const int64_t pending = pendingCloses(c, oc->code, side) + (side == "B" ? pendingExercises(c, oc->code) : 0);
    if (!h || h->quantity - pending < volume) return Answer::error(-1, "可用持仓不足");
    if (dir == "B" && rests && money > c.available) return Answer::error(-150906, "可用资金不足");
  }
  std::string id = std::to_string(nextOrder++);
  SimOrder o{id,
             oc->code,
             dir + octype + (covered ? "V" : ""),
             price4(price),
             std::to_string(volume),
             rests ? "已报" : "已成",
             req.field("WTAccount")};
  o.marketPrice = !limit;
  c.orderTimes[id] = simTimeOfDay();
  if (rests) {
    o.entry = simNextTradingMinute(now);
    c.available -= simOptionHeld(o);
    c.orders.push_back(std::move(o));
  } else {
    c.orders.push_back(o);
    bookOption(c, o, price, simTradeDay());
  }
  return Answer::reply({{"ErrorMessage", "委托成功,合同号:" + id}, {"EntrustNo", id}});
}

}  // namespace kvxsim
