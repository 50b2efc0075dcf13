/*
 * Answers functions 20130 and 20119 with money-flow tables made up from the simulated market's
 * quote of the moment. Both handlers look up the request's "StockCode", answer an error if the
 * market does not know it, and take one quote that feeds the whole reply. The split into
 * categories comes from a hash of the code, so nothing is kept between requests and only the quote
 * changes the figures.
 */
#include "SimMoneyFlow.h"

#include <cstdio>
#include <cstdint>

#include "SimQuoteEncode.h"
#include "SimRanking.h"

namespace kvxsim {

namespace {

// A stable number in [0, 1) from the code and a salt, so categories differ by security
// but not from one request to the next.
double moneyFlowShare(const std::string& code, unsigned salt) {
  // The salt alters the start value, so one code gives a different number for each salt. The
  // unsigned products wrap by design.
  uint32_t h = 2166136261u ^ salt;
  for (unsigned char c : code) h = (h ^ c) * 16777619u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h % 10000) / 10000.0;
}

}  // namespace

MoneyFlow::MoneyFlow(Server& server, Market& market, bool doInstall) : server_(server), market_(market) {
  if (doInstall) install();
}

// The handlers capture this, so the object must stay at its address while they are registered.
void MoneyFlow::install() {
  handlers_.add(20130, [this](const Request& r) { return flowAnswer(r); });
  handlers_.add(20119, [this](const Request& r) { return bigOrderAnswer(r); });
}

std::string MoneyFlow::amountText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  // A small negative net such as -0.004 prints as "-0.00"; the sign is dropped.
  if (s == "-0.00") s = "0.00";
  return s;
}

std::vector<MoneyFlowRow> MoneyFlow::flowRows(const Quote& q) {
  const std::string& code = q.instrument->code;
  double total = q.amount / 10000.0;  // the day's amount in 万
  // Each category trades a share of the amount, split into buying and selling by a
  // security-specific tilt, so some nets are negative.
  auto row = [&](const char* name, double part, unsigned salt) {
    // The tilt runs from 0.35 to just under 0.65. With a total of 1000, a part of 0.40 and a tilt
    // of 0.35, 140 flows in and 260 out, a net of -120.
    double tilt = 0.35 + 0.3 * moneyFlowShare(code, salt);
    return MoneyFlowRow{name, total * part * tilt, total * part * (1 - tilt)};
  };
  // The parts add up to 1.40, so the rows overlap and must not be summed to the day's amount. Each
  // row has its own salt, so its net is independent of the others.
  return {row("主力", 0.40, 1), row("超大单", 0.22, 2), row("大单", 0.18, 3),
          row("散户", 0.35, 4), row("机构", 0.15, 5), row("大户", 0.10, 6)};
}

Answer MoneyFlow::flowAnswer(const Request& req) const {
  std::string code = req.field("StockCode");
  const Instrument* i = market_.find(code);
  if (!i) return Answer::error(-1, "unknown security " + code);
  Quote q = market_.quote(*i);
  std::string grid = "类别|流入|流出|净流入";
  for (const auto& r : flowRows(q))
    grid += "\r\n" + r.name + "|" + amountText(r.in) + "|" + amountText(r.out) + "|" + amountText(r.in - r.out);
  std::string kind = std::to_string(i->kind);
  ns::Dictionary f{{"StockCode", i->code}, {"NewMarketNo", kind}, {"WTAccount", wtAccountText(q)}, {"Grid", grid}};
  std::string add = quoteAddText(q);
  if (!add.empty()) f.set("QuoteAdd", add);
  return Answer::reply(std::move(f));
}

Answer MoneyFlow::bigOrderAnswer(const Request& req) const {
  std::string code = req.field("StockCode");
  const Instrument* i = market_.find(code);
  if (!i) return Answer::error(-1, "unknown security " + code);
  Quote q = market_.quote(*i);
  static const char* const kClasses[4] = {"特大单", "大单", "中单", "小单"};
  int32_t hand = i->hand > 0 ? i->hand : 1;
  double hands[2] = {double(q.outer) / hand, double(q.inner) / hand};
  std::string grid;
  double sideTotals[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    grid += std::string(side ? "\r\n" : "") + (side ? "卖出|主动卖出(手)" : "买入|主动买入(手)");
    grid += "\r\n类别|成交量|占比";
    double weights[4], sum = 0;
    // The 0.1 keeps each weight, and so the sum, above zero. Salts 10 to 13 serve buying and 14 to
    // 17 selling, apart from the 1 to 6 of flowRows.
    for (int c = 0; c < 4; ++c) sum += weights[c] = 0.1 + moneyFlowShare(i->code, 10u + side * 4u + c);
    for (int c = 0; c < 4; ++c) {
      double share = weights[c] / sum;
      char buf[96];
      std::snprintf(buf, sizeof buf, "\r\n%s|%.0f|%.2f", kClasses[c], hands[side] * share, share);
      grid += buf;
    }
    sideTotals[side] = hands[side];
  }
  // The side table: totals and their balance, coloured up, down or flat.
  double net = sideTotals[0] - sideTotals[1];
  char buf[160];
  std::string side;
  std::vector<uint8_t> colours;
  // Text and colour are appended together, so the nth colour belongs to the nth line.
  auto line = [&](const char* label, double a, const char* second, uint8_t colour) {
    std::snprintf(buf, sizeof buf, "%s%s|%.0f|%s", side.empty() ? "" : "\r\n", label, a, second);
    side += buf;
    colours.push_back(colour);
  };
  double all = sideTotals[0] + sideTotals[1];
  char pct[32];
  // With 300 hands bought and 100 sold this gives 75.00%; without trades it gives 0.00% instead of
  // dividing by zero.
  std::snprintf(pct, sizeof pct, "%.2f%%", all > 0 ? 100 * sideTotals[0] / all : 0.0);
  line("主动买入", sideTotals[0], pct, kSimRankUp);
  std::snprintf(pct, sizeof pct, "%.2f%%", all > 0 ? 100 * sideTotals[1] / all : 0.0);
  line("主动卖出", sideTotals[1], pct, kSimRankDown);
  line("买卖差额", net, net > 0 ? "净买" : net < 0 ? "净卖" : "持平",
       net > 0 ? kSimRankUp : net < 0 ? kSimRankDown : kSimRankFlat);
  std::snprintf(pct, sizeof pct, "%.0f", double(q.volume) / hand);
  line("成交总量", double(q.volume) / hand, pct, kSimRankFlat);
  // Two zero bytes come first, then one colour for each of the four lines: six bytes before the
  // base64 step.
  ns::Data bin = {0, 0};
  bin.insert(bin.end(), colours.begin(), colours.end());
  return Answer::reply({{"StockCode", i->code},
                        {"NewMarketNo", std::to_string(i->kind)},
                        {"Grid", grid},
                        {"Level2Bin", side},
                        {"BinData", simBase64(bin)}});
}

}  // namespace kvxsim
