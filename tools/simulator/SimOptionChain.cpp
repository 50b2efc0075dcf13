/*
 * Builds a fixed set of demo option contracts, prices them from the underlying's quote and answers
 * the option board's requests. The constructor derives months and strikes once from a market, and
 * the later methods only read those lists, so a long-lived chain keeps the months of the day it
 * was made. No price is stored: last and previous close are recomputed by one pricing formula from
 * the underlying's price and the days left. Prices and strikes inside the chain are whole
 * ten-thousandths and become decimal text only when an answer is written. The same formula backs
 * the instruments that listIn adds to a market.
 */
#include "SimOptionChain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "SimBodyCodec.h"
#include "SimServer.h"

namespace kvxsim {
namespace {

struct ChainMonth {
  std::string code;  // "YYMM" + "M"
  int32_t expiry;    // yyyymmdd
};
constexpr int32_t kChainStrikeStep = 500;  // 0.05 in ten-thousandths
constexpr uint8_t kChainUp = 0xE0, kChainDown = 0x1C;

// Keeps empty pieces, so "a||b" gives three parts and an empty string gives one empty part. The
// result therefore has at least one element, which is why callers may read element 0 without a
// check.
std::vector<std::string> chainSplit(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

// Days since 1970-01-01 of a yyyymmdd date (the civil calendar).
int64_t chainDayNumber(int32_t ymd) {
  // Counts years from March, so a leap day falls at the end of its year and the month lengths
  // follow one formula. January and February belong to the year before: 19700101 becomes year
  // 1969, day 306.
  int64_t y = ymd / 10000, m = ymd / 100 % 100, d = ymd % 100;
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01.
  // For 19700101 the sum is 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The fourth Wednesday of a month, the contracts' expiry day.
int32_t chainExpiryOf(int year, int month) {
  int32_t first = year * 10000 + month * 100 + 1;
  int64_t weekday = (chainDayNumber(first) + 4) % 7;  // 1970-01-01 was a Thursday; 0 Sunday
  // The middle term is the wait from the 1st to the first Wednesday (0 to 6 days), and 21 adds
  // three weeks. March 2017 starts on a Wednesday, giving 1 + 0 + 21 = 22; December 2026 starts on
  // a Tuesday, giving 23. The day lies between 22 and 28, so it exists in February too.
  int day = 1 + int((3 - weekday + 7) % 7) + 21;
  return first - 1 + day;
}

// The months listed on a date: this month (the next once its expiry has passed), the month
// after it and the two quarter months after that, as the demo market's clock has the date.
std::vector<ChainMonth> chainMonthsOn(int32_t date) {
  int year = date / 10000, month = date / 100 % 100;
  auto next = [&] {
    if (++month > 12) month = 1, ++year;
  };
  // Strictly later, so a month is still listed on its expiry day. On 20170322 the list is 1703M,
  // 1704M, 1706M, 1709M; on 20170323 it is 1704M, 1705M, 1706M, 1709M.
  if (date > chainExpiryOf(year, month)) next();
  std::vector<ChainMonth> out;
  auto take = [&] {
    char code[16];
    std::snprintf(code, sizeof code, "%02d%02dM", year % 100, month);
    out.push_back({code, chainExpiryOf(year, month)});
  };
  take();
  next();
  take();
  // The search moves on before it tests, so a second month that is itself a quarter month is not
  // taken twice: February gives 2, 3, 6, 9.
  while (out.size() < 4) {
    next();
    if (month % 3 == 0) take();
  }
  return out;
}

// Turns a scaled integer into text: 162 with divisor 10000 and 4 decimals is "0.0162". The divisor
// must not be zero.
std::string chainFixed(int64_t value, int32_t divisor, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, double(value) / divisor);
  return buf;
}

// A zero base prints "0.00%" instead of dividing by zero.
std::string chainPercent(int64_t change, int64_t base) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f%%", base ? 100.0 * double(change) / double(base) : 0.0);
  return buf;
}

uint8_t chainSignColour(int64_t change, uint8_t neutral) {
  return change > 0 ? kChainUp : change < 0 ? kChainDown : neutral;
}

// The short name of an underlying in contract names.
std::string chainShortName(const std::string& code) { return code == "510001" ? "50ETF" : "创业ETF"; }

// The underlying's price at a moment, or (previous) its previous close on the moment's date.
int32_t chainUnderlyingPrice(const Market& market, const Instrument& inst, bool previous, MarketTime t) {
  int32_t p = market.prevCloseOn(inst, t.date);
  if (!previous) {
    // A last price of zero or less counts as no price yet, and the previous close stands in for
    // it.
    Quote q = market.quoteAt(inst, t);
    if (q.last > 0) p = q.last;
  }
  // Rescales from the instrument's own divisor to ten-thousandths, the unit of the strikes: 2347
  // with divisor 1000 becomes 23470. The product is 64-bit because a price above 214748 times
  // 10000 would overflow 32 bits.
  return int32_t(int64_t(p) * 10000 / std::max(inst.divisor, 1));
}

}  // namespace

const OptionChain& OptionChain::demo() {
  // Made on the first call and kept for the rest of the program, so its months come from the demo
  // market's date at that moment.
  static OptionChain chain(Market::demo());
  return chain;
}

namespace {

// A contract's code names it for its whole life: "1000", the underlying (1, 2), the last digit
// of its expiry month (no two months listed at once share it), the strike's place among the
// nine around the underlying's reference price (1 to 9) and 0 for a call, 1 for a put. The
// strikes stand around that fixed price, not the day's: a place keeps its strike.
OptionContract chainContract(const Instrument& inst, size_t u, int year, int month, int s, char kind) {
  const int32_t prev = int32_t(int64_t(inst.prevClose) * 10000 / std::max(inst.divisor, 1));
  // Rounds to the nearest strike step, halves upward: 23470 gives (23470 + 250) / 500 * 500 =
  // 23500. With s from 0 to 8 the strikes then run from 21500 to 25500, and s = 4 is the centre.
  const int32_t centre = (prev + kChainStrikeStep / 2) / kChainStrikeStep * kChainStrikeStep;
  const int32_t strike = centre + (s - 4) * kChainStrikeStep;
  OptionContract c;
  // Eight digits, which contractOf takes apart by position, so both must change together. The
  // first underlying, March, s = 4 and a call give "10001350"; October is written as 0.
  c.code =
      "1000" + std::to_string(u + 1) + std::to_string(month % 10) + std::to_string(s + 1) + (kind == 'C' ? "0" : "1");
  c.name = chainShortName(inst.code) + (kind == 'C' ? "购" : "沽") + std::to_string(month) + "月" +
           std::to_string(strike / 10);
  c.underlying = inst.code;
  c.kind = kind;
  c.strike = strike;
  c.expiry = chainExpiryOf(year, month);
  char code[16];
  std::snprintf(code, sizeof code, "%02d%02dM", year % 100, month);
  c.month = code;
  return c;
}

}  // namespace

OptionChain::OptionChain(const Market& market) {
  // The position in this list becomes the fifth digit of each contract code, so reordering it
  // would give existing codes to the other underlying.
  underlyings_ = {"510001", "159001"};
  for (const auto& m : chainMonthsOn(market.now().date)) months_.emplace_back(m.code, m.expiry);
  for (size_t u = 0; u < underlyings_.size(); ++u) {
    const Instrument* inst = market.find(underlyings_[u]);
    if (!inst) continue;
    // Strikes rise within a month, with the call directly before its put. The board answer walks
    // the contracts in this order and relies on it to keep call rows, put rows and strikes
    // aligned.
    for (const auto& [code, expiry] : months_)
      for (int s = 0; s < 9; ++s)
        for (char kind : {'C', 'P'})
          contracts_.push_back(chainContract(*inst, u, expiry / 10000, expiry / 100 % 100, s, kind));
  }
}

std::optional<OptionContract> OptionChain::contractOf(const std::string& code, int32_t date) const {
  // A listed contract is returned whatever the date is; the date matters only for the search
  // below.
  if (const OptionContract* c = find(code)) return *c;
  // Not listed on that date: a contract that expired before it, the last of its month digit.
  if (code.size() != 8 || code.rfind("1000", 0) != 0 || code[4] < '1' || code[4] > '2' || code[6] < '1' ||
      code[6] > '9' || (code[7] != '0' && code[7] != '1') || code[5] < '0' || code[5] > '9')
    return std::nullopt;
  const size_t u = static_cast<size_t>(code[4] - '1');
  const Instrument* inst = u < underlyings_.size() ? Market::demo().find(underlyings_[u]) : nullptr;
  if (!inst) return std::nullopt;
  int year = date / 10000, month = date / 100 % 100;
  for (int n = 0; n < 24; ++n) {
    // Walks back from the date's month to the newest month with this last digit whose expiry is
    // strictly before the date. For digit 3, 20170323 finds March 2017, while 20170322 goes back
    // to March 2016. Digits 1 and 2 each match two months a year, and the later one wins. Each
    // digit recurs within twelve months, so 24 steps are enough.
    if (month % 10 == code[5] - '0' && chainExpiryOf(year, month) < date)
      return chainContract(*inst, u, year, month, code[6] - '1', code[7] == '0' ? 'C' : 'P');
    if (--month < 1) month = 12, --year;
  }
  return std::nullopt;
}

// The pointer refers into the chain's own list, so it must not outlive the chain. Null means the
// code is not listed now, even if contractOf can still rebuild it.
const OptionContract* OptionChain::find(const std::string& code) const {
  for (const auto& c : contracts_)
    if (c.code == code) return &c;
  return nullptr;
}

// Adds intrinsic value to a time value that decays with the distance from the strike, by a factor
// e per 2000. With 9 days left and the underlying at 23500, a 23500 call costs 120 + 14 * 3 = 162.
// A 21500 call costs 2000 + 162 / e, rounded to 2060.
int32_t OptionChain::price(const OptionContract& c, int32_t s, int32_t, int32_t daysLeft) {
  int32_t intrinsic = std::max(0, c.kind == 'C' ? s - c.strike : c.strike - s);
  double distance = std::abs(double(s - c.strike)) / 2000.0;
  // Days past expiry count as zero, which keeps the square root defined. The 120 does not depend
  // on time, so some time value remains even on the expiry day.
  double timeValue = (120.0 + 14.0 * std::sqrt(double(std::max(daysLeft, 0)))) * std::exp(-distance);
  // The floor of 1 keeps each price positive, so a percentage change always has a usable base.
  return std::max<int32_t>(1, intrinsic + int32_t(std::lround(timeValue)));
}

int32_t OptionChain::last(const Market& market, const OptionContract& c) const {
  return lastAt(market, c, market.now());
}

int32_t OptionChain::lastAt(const Market& market, const OptionContract& c, MarketTime t) {
  const Instrument* inst = market.find(c.underlying);
  // Without the underlying there is nothing to price from, so the smallest valid price is
  // returned.
  if (!inst) return 1;
  int32_t days = int32_t(chainDayNumber(c.expiry) - chainDayNumber(t.date));
  return price(c, chainUnderlyingPrice(market, *inst, false, t), inst->divisor, days);
}

// The listed contract's previous close where the market lists it, so the board and the
// market's own quotes share one figure.
int32_t OptionChain::prevClose(const Market& market, const OptionContract& c) const {
  if (const Instrument* listed = market.find(c.code); listed && listed->cls == Class::Option)
    return market.prevClose(*listed);
  return prevCloseOn(market, c, market.now().date);
}

int32_t OptionChain::prevCloseOn(const Market& market, const OptionContract& c, int32_t date) {
  const Instrument* inst = market.find(c.underlying);
  if (!inst) return 1;
  // One calendar day more than lastAt counts for the same date, so a previous close carries the
  // time value of the day before. On the expiry day this is 1 where lastAt uses 0.
  int32_t days = int32_t(chainDayNumber(c.expiry) - chainDayNumber(date)) + 1;
  return price(c, chainUnderlyingPrice(market, *inst, true, {date, 0, 0}), inst->divisor, days);
}

void OptionChain::listIn(Market& market) const {
  for (const auto& c : contracts_) {
    // Codes the market already has are skipped, so listing the chain twice adds nothing.
    if (market.find(c.code)) continue;
    Instrument i;
    i.code = c.code;
    i.name = c.name;
    i.kind = kSimOptionKind;
    i.cls = Class::Option;
    i.decimals = 4;
    i.divisor = 10000;
    i.hand = 1;
    i.underlying = c.underlying;
    i.optionKind = c.kind;
    i.exercisePrice = c.strike;
    i.expiry = c.expiry;
    i.contractUnit = 10000;
    // The pricing keeps its own copy of the contract: the chain may go first.
    market.listDerived(
        std::move(i), [c](const Market& m, MarketTime t) { return lastAt(m, c, t); },
        [c](const Market& m, int32_t date) { return prevCloseOn(m, c, date); });
  }
}

bool OptionChain::handles(const Request& req) const {
  if (req.action >= 20410 && req.action <= 20413) return true;
  if (req.action != 60) return false;
  // Function 60 is claimed only if at least one code is a chain contract. Each item is "code" or
  // "code|kind", and only the code is looked up.
  for (const auto& item : chainSplit(req.field("Grid"), ','))
    if (find(chainSplit(item, '|')[0])) return true;
  return false;
}

Answer OptionChain::answer(const Request& req) const {
  const Market& market = Market::demo();
  if (req.action == 20410) {
    std::string grid = "名称|代码|最新|涨幅";
    for (const auto& code : underlyings_) {
      const Instrument* inst = market.find(code);
      if (!inst) continue;
      Quote q = market.quote(*inst);
      int32_t lastPrice = q.last > 0 ? q.last : q.prevClose;
      grid += "\r\nS." + inst->name + "|" + code + "|" + chainFixed(lastPrice, inst->divisor, inst->decimals) + "|" +
              chainPercent(lastPrice - q.prevClose, q.prevClose);
    }
    return Answer::reply({{"Grid", grid},
                          {"StockCodeIndex", "1"},
                          {"StockNameIndex", "0"},
                          {"NewPriceIndex", "2"},
                          {"UpDownPIndex", "3"}});
  }
  if (req.action == 20411) {
    std::string code = req.field("StockCode"), grid;
    if (std::find(underlyings_.begin(), underlyings_.end(), code) != underlyings_.end())
      for (const auto& [code, expiry] : months_) {
        // The months stay as they were when the chain was made while the clock moves on, so an
        // expired month shows 0 days instead of a negative count.
        int64_t days = std::max<int64_t>(0, chainDayNumber(expiry) - chainDayNumber(market.now().date));
        if (!grid.empty()) grid += "\r\n";
        grid += code + "|" + std::to_string(expiry) + "|" + std::to_string(days);
      }
    return Answer::reply({{"Grid", grid}});
  }
  if (req.action == 20413) {
    const OptionContract* c = find(req.field("StockCode"));
    std::string grid = "名称|合约|类型|行权价|标的|标的名称";
    if (c) {
      const Instrument* inst = market.find(c->underlying);
      grid += "\r\n" + c->name + "|" + c->code + "|" + std::string(1, c->kind) + "|" + chainFixed(c->strike, 10000, 4) +
              "|" + c->underlying + "|" + (inst ? inst->name : "");
    }
    return Answer::reply({{"Grid", grid}});
  }
  if (req.action == 20412) {
    std::string underlying = req.field("StockCode"), month = req.field("ContactID");
    // Used for flat and colourless cells; rising and falling cells have the same colours under
    // both themes.
    uint8_t neutral = req.field("Direction") == "1" ? 0x49 : 0xFF;
    const std::string header = "代码|最新价|涨跌幅|涨跌|买价|卖价|成交量|持仓量";
    std::string calls = header, puts = header, strikes, callNames, putNames, kinds;
    Bytes callColours{0, 0}, putColours{0, 0};
    size_t headerCells = chainSplit(header, '|').size();
    // The header cells come first, after the two leading bytes. Colours are matched to cells by
    // count alone, so a new column needs a name in the header, a cell in the row and a byte in the
    // row's colours.
    callColours.insert(callColours.end(), headerCells, neutral);
    putColours.insert(putColours.end(), headerCells, neutral);
    size_t rows = 0;
    for (const auto& c : contracts_) {
      if (c.underlying != underlying || c.month != month) continue;
      int32_t now = last(market, c), prev = prevClose(market, c);
      int64_t change = int64_t(now) - prev;
      // Volume and open interest are made up from the code, so they stay the same on each request:
      // 200 to 5199 and 1000 to 20999.
      uint64_t h = uint64_t(std::stoll(c.code)) * 2654435761ULL;
      // Bid and ask stand one ten-thousandth either side of the last price, and the bid never
      // drops below 1.
      std::string row = "SH." + c.code + "|" + chainFixed(now, 10000, 4) + "|" + chainPercent(change, prev) + "|" +
                        chainFixed(change, 10000, 4) + "|" + chainFixed(std::max(1, now - 1), 10000, 4) + "|" +
                        chainFixed(now + 1, 10000, 4) + "|" + std::to_string(200 + h % 5000) + "|" +
                        std::to_string(1000 + h % 20000);
      uint8_t sign = chainSignColour(change, neutral);
      Bytes colours{neutral, sign, sign, sign, sign, sign, neutral, neutral};
      if (c.kind == 'C') {
        calls += "\r\n" + row;
        callColours.insert(callColours.end(), colours.begin(), colours.end());
        callNames += (rows ? "|" : "") + c.name;
        // Strikes and kinds are written for calls only, one per board line, since the put of the
        // same strike shares that line.
        if (!strikes.empty()) strikes += "\r\n";
        strikes += chainFixed(c.strike, 10000, 4);
        kinds += (rows ? "|" : "") + std::to_string(kSimOptionKind);
        ++rows;
      } else {
        puts += "\r\n" + row;
        putColours.insert(putColours.end(), colours.begin(), colours.end());
        putNames += (putNames.empty() ? "" : "|") + c.name;
      }
    }
    // An unknown underlying or month gets an empty grid without even the header.
    if (rows == 0) return Answer::reply({{"Grid", ""}, {"STOCKCODEINDEX", "0"}});
    return Answer::reply({{"Grid", calls},
                          {"Grid2", puts},
                          {"BUYSELL", strikes},
                          {"BinData", base64Text(callColours)},
                          {"BinData2", base64Text(putColours)},
                          {"FILENAME", callNames},
                          {"FILENAME2", putNames},
                          {"NewMarketNo", kinds},
                          {"STOCKCODEINDEX", "0"}});
  }
  // 60: list rows of the codes, chain contracts and market instruments alike.
  struct ChainRow {
    std::string name, code, kind;
    // In units of 1/divisor, which differ between chain contracts and other instruments.
    int64_t last = 0, prev = 0;
    int32_t divisor = 10000;
    int decimals = 4;
    double amount = 0;
    // Stays false for a code found neither in the chain nor in the market; such a row is still
    // sent, with "--" for its figures.
    bool known = false;
  };
  std::vector<ChainRow> rows;
  for (const auto& item : chainSplit(req.field("Grid"), ',')) {
    auto cols = chainSplit(item, '|');
    if (cols[0].empty()) continue;
    ChainRow r;
    r.code = r.name = cols[0];
    // The kind sent with the code is kept for chain contracts and unknown codes; a market
    // instrument replaces it with its own below.
    r.kind = cols.size() > 1 && !cols[1].empty() ? cols[1] : std::to_string(kSimOptionKind);
    // The chain is asked before the market, because listIn may have put the same codes there as
    // well.
    if (const OptionContract* c = find(cols[0])) {
      r.name = c->name;
      r.last = last(market, *c);
      r.prev = prevClose(market, *c);
      r.amount = double(r.last) * double(200 + uint64_t(std::stoll(c->code)) % 5000);
      r.known = true;
    } else if (const Instrument* inst = market.find(cols[0])) {
      Quote q = market.quote(*inst);
      r.name = inst->name;
      r.kind = std::to_string(inst->kind);
      r.last = q.last > 0 ? q.last : q.prevClose;
      r.prev = q.prevClose;
      r.divisor = inst->divisor;
      r.decimals = inst->decimals;
      r.amount = q.amount;
      r.known = true;
    }
    rows.push_back(std::move(r));
  }
  std::string order = req.field("AccountIndex");
  bool falling = req.field("Direction") != "0";
  auto key = [&](const ChainRow& r) -> double {
    // Unknown codes get the extreme that sorts last in either direction.
    if (!r.known) return falling ? -1e300 : 1e300;
    // Prices and changes are compared as real amounts, since rows may differ in divisor: 23470 at
    // 10000 and 2347 at 1000 are equal.
    double d = r.divisor;
    if (order == "8") return double(r.last) / d;
    if (order == "0") return r.prev ? double(r.last - r.prev) / double(r.prev) : 0;
    if (order == "10") return double(r.last - r.prev) / d;
    if (order == "4") return r.amount;
    return 0;
  };
  // Any other sort field leaves the rows in the order requested. The stable sort also keeps that
  // order among equal keys.
  if (order == "8" || order == "0" || order == "10" || order == "4")
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ChainRow& a, const ChainRow& b) { return falling ? key(a) > key(b) : key(a) < key(b); });
  std::string grid = "名称|最新|涨幅|涨跌|代码|成交额", kinds;
  Bytes colours{0, 0};
  // Six neutral header cells, matching the six columns named above and the six bytes each row adds
  // below.
  colours.insert(colours.end(), 6, 0xFF);
  for (size_t i = 0; i < rows.size(); ++i) {
    const ChainRow& r = rows[i];
    // Zero for an unknown code, so its "--" cells get the neutral colour.
    int64_t change = r.last - r.prev;
    std::string lastText = r.known ? chainFixed(r.last, r.divisor, r.decimals) : "--";
    std::string pct = r.known ? chainPercent(change, r.prev) : "--";
    std::string chg = r.known ? chainFixed(change, r.divisor, r.decimals) : "--";
    char amount[64];
    std::snprintf(amount, sizeof amount, "%.0f", r.amount / r.divisor);
    grid += "\r\nS." + r.name + "|" + lastText + "|" + pct + "|" + chg + "|" + r.code + "|" + (r.known ? amount : "--");
    uint8_t sign = chainSignColour(change, 0xFF);
    Bytes cells{0xFF, sign, sign, sign, 0xFF, 0xFF};
    colours.insert(colours.end(), cells.begin(), cells.end());
    kinds += (i ? "|" : "") + r.kind;
  }
  return Answer::reply({{"Grid", grid},
                        {"BinData", base64Text(colours)},
                        {"stocknameindex", "0"},
                        {"NewPriceIndex", "1"},
                        {"UPDOWNPINDEX", "2"},
                        {"UPDOWNINDEX", "3"},
                        {"stockcodeindex", "4"},
                        {"TotalMIndex", "5"},
                        {"NewMarketNo", kinds},
                        {"MaxCount", std::to_string(rows.size())}});
}

}  // namespace kvxsim
