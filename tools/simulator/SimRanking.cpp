/*
 * Builds ranking lists over the demo market, with rows laid out as a text grid and one colour byte
 * a cell. The handlers set by install() lead to answer() or a variant of it, which computes
 * RankFigures for the candidates, sorts them, cuts the page and leaves the layout to
 * rankingListFields; a list of codes sent by the client skips the sorting and paging. StartPos
 * counts from 1, MaxCount is 20 when missing, and a Direction other than "0" sorts from the
 * highest down. Nothing is kept between requests: figures are computed anew for each answer.
 */
#include "SimRanking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "SimQuoteEncode.h"

namespace kvxsim {

namespace {

// std::stol throws on text without a number and on one out of range, and both give def. Trailing
// text is ignored: "12abc" is 12.
long rankNumber(const std::string& s, long def) {
  try {
    return s.empty() ? def : std::stol(s);
  } catch (...) {
    return def;
  }
}

std::string rankFixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The figures of one row, from the quote at the market clock.
struct RankFigures {
  // Points at the instrument passed to rankFiguresOf, so that one must outlive the figures; a
  // temporary would leave it dangling.
  const Instrument* inst = nullptr;
  // Prices are whole numbers, to be divided by the instrument's divisor for display.
  int32_t last = 0, prev = 0, change = 0, open = 0, high = 0, low = 0;
  double ratio = 0, amplitude = 0, turnover = 0, amount = 0, inflow = 0;
  uint32_t volume = 0;
};

RankFigures rankFiguresOf(const Market& market, const Instrument& i) {
  RankFigures f;
  f.inst = &i;
  Quote q = market.quote(i);
  f.prev = q.prevClose;
  // Without a trade the row shows the previous close instead of 0.
  f.last = q.trading && q.last > 0 ? q.last : f.prev;
  f.change = q.change();
  f.open = q.open, f.high = q.high, f.low = q.low;
  f.volume = q.volume;
  f.amount = q.amount;
  // With no previous close, ratio and amplitude stay 0 instead of dividing by zero. A change of 25
  // on 1000 is 2.5 percent.
  if (f.prev > 0) {
    f.ratio = 100.0 * f.change / f.prev;
    if (q.high > 0 && q.low > 0) f.amplitude = 100.0 * (q.high - q.low) / f.prev;
  }
  // floatShares counts units of 10,000 shares: 500,000 traded with floatShares 2,000 is 100 *
  // 500,000 / 20,000,000 = 2.5 percent.
  if (i.floatShares > 0) f.turnover = 100.0 * q.volume / (i.floatShares * 10000.0);
  // A made-up net inflow: a share of the amount on the side of the move.
  f.inflow = f.amount * f.ratio / 50.0;
  return f;
}

uint8_t rankMoveColour(double v) { return v > 0 ? kSimRankUp : v < 0 ? kSimRankDown : kSimRankFlat; }

// kind holds the market in its high byte and the type in its low one: 0x1101 splits into 0x11 and
// 0x01 and passes.
bool rankIsListedShare(const Instrument& i) {
  if (i.cls != Class::Share) return false;
  int market = i.kind >> 8;
  int kind = i.kind & 0xFF;
  // The A shares and the growth board (the B shares trade in other currencies, apart).
  return (market == 0x11 || market == 0x12) && (kind == 0x01 || kind == 0x0B);
}

// Compares the size without the sign, so outflows are scaled too: -25000 becomes "-2.50万". The
// unit is chosen before rounding, so 99999999 becomes "10000.00万", not "1.00亿".
std::string rankAmount(double v) {
  if (std::abs(v) >= 1e8) return rankFixed(v / 1e8, 2) + "亿";
  if (std::abs(v) >= 1e4) return rankFixed(v / 1e4, 2) + "万";
  return rankFixed(v, 0);
}

// The figure a list is sorted by: the columns of "AccountIndex", 0 for any other one (the
// demo's order stays).
double rankSortKey(long accountIndex, const RankFigures& f) {
  // A key of 0 for all rows makes them equal, and the callers' stable sorts then leave the order
  // alone; the default 9 of answer() and kindAnswer() works this way. Price is divided by the
  // divisor so that instruments with different scales compare.
  switch (accountIndex) {
    case 0: return f.ratio;
    case 1: return f.amplitude;
    case 2: return f.volume;
    case 4: return f.amount;
    case 6: return f.turnover;
    case 8: return double(f.last) / f.inst->divisor;
    case 41: return f.inflow;
    default: return 0;
  }
}

}  // namespace

// The order here is a contract: rankingListFields fills its cells in the same order, sends fixed
// indexes for the first four columns and takes the last as the code. A new title needs its cell in
// the same place.
const std::vector<std::string>& rankingTitles() {
  static const std::vector<std::string> titles = {"名称", "最新", "涨跌", "幅度", "总手", "总额",
                                                  "振幅", "换手", "开盘", "最高", "最低", "昨收",
                                                  "净流入", "代码"};
  return titles;
}

ns::Dictionary rankingListFields(const Market& market, const std::vector<const Instrument*>& rows, long total,
                                 const RankingExtraColumns& extra) {
  std::vector<RankingEntry> entries;
  for (const Instrument* i : rows) entries.push_back({i, i->code, "", ""});
  return rankingListFields(market, entries, total, extra);
}

ns::Dictionary rankingListFields(const Market& market, const std::vector<RankingEntry>& rows, long total,
                                 const RankingExtraColumns& extra) {
  const auto& titles = rankingTitles();
  std::string grid;
  // Two zero bytes lead, then comes one byte a cell in grid order, header included: 14 columns and
  // 20 rows make 2 + 14 + 280 = 296 bytes.
  ns::Data colours = {0, 0};
  // The code stays the last column (the client reads a row's last cell as its code): extra
  // columns go before it.
  std::vector<std::string> header(titles.begin(), titles.end() - 1);
  for (const auto& column : extra) header.push_back(column.first);
  header.push_back(titles.back());
  for (const auto& t : header) {
    grid += t + "|";
    colours.push_back(kSimRankName);
  }
  std::string kinds, props;
  for (size_t r = 0; r < rows.size(); ++r) {
    const RankingEntry& e = rows[r];
    std::vector<std::pair<std::string, uint8_t>> cells;
    std::string kind = e.kind;
    if (const Instrument* ip = e.instrument) {
      const Instrument& i = *ip;
      // A kind given by the entry wins; an empty one or "0" gives way to the instrument's.
      if (kind.empty() || kind == "0") kind = std::to_string(i.kind);
      RankFigures f = rankFiguresOf(market, i);
      double div = i.divisor;
      // A price of 0 means there is none yet: it shows as "--" and stays flat, where comparing it
      // with the previous close would colour it as a fall.
      auto price = [&](int32_t v) { return v > 0 ? rankFixed(v / div, i.decimals) : std::string("--"); };
      auto against = [&](int32_t v) { return v > 0 ? rankMoveColour(v - f.prev) : kSimRankFlat; };
      // Volume is shown in lots by whole division when the instrument has a lot size, so 1250
      // shares at 100 a lot show as 12.
      cells = {
          {"S." + (e.name.empty() ? i.name : e.name), kSimRankName},
          {price(f.last), rankMoveColour(f.change)},
          {rankFixed(f.change / div, i.decimals), rankMoveColour(f.change)},
          {rankFixed(f.ratio, 2) + "%", rankMoveColour(f.change)},
          {std::to_string(i.hand > 0 ? f.volume / uint32_t(i.hand) : f.volume), kSimRankFlat},
          {rankAmount(f.amount), kSimRankFlat},
          {rankFixed(f.amplitude, 2) + "%", kSimRankFlat},
          {rankFixed(f.turnover, 2) + "%", kSimRankFlat},
          {price(f.open), against(f.open)},
          {price(f.high), against(f.high)},
          {price(f.low), against(f.low)},
          {price(f.prev), kSimRankFlat},
          {rankAmount(f.inflow), rankMoveColour(f.inflow)},
          {i.code, kSimRankName},
      };
      props += (r ? "|" : "") + std::string(i.margin ? "1" : "0");
    } else {
      cells.emplace_back("S." + (e.name.empty() ? e.code : e.name), kSimRankName);
      // Fills the columns between name and code, so that this row is as wide as the others.
      for (size_t c = 1; c + 1 < titles.size(); ++c) cells.emplace_back("--", kSimRankFlat);
      cells.emplace_back(e.code, kSimRankName);
      props += (r ? "|" : "") + std::string("0");
    }
    auto code = std::move(cells.back());
    cells.pop_back();
    // An extra column shorter than the list is filled up with "--".
    for (const auto& column : extra) cells.emplace_back(r < column.second.size() ? column.second[r] : "--", kSimRankFlat);
    cells.push_back(std::move(code));
    grid += "\r\n";
    for (const auto& [text, colour] : cells) {
      grid += text + "|";
      colours.push_back(colour);
    }
    kinds += (r ? "|" : "") + (kind.empty() ? std::string("0") : kind);
  }
  ns::Dictionary d;
  d.set("Grid", grid);
  d.set("BinData", simBase64(colours));
  d.set("StockNameIndex", "0");
  d.set("NewPriceIndex", "1");
  d.set("UpDownIndex", "2");
  d.set("UpDownPIndex", "3");
  // Follows the extra columns: 13 without any, 15 with two.
  d.set("StockCodeIndex", std::to_string(header.size() - 1));
  d.set("NewMarketNo", kinds);
  d.set("stockprop", props);
  // A negative total stands for the number of rows given; otherwise it is the size of the whole
  // list behind the page.
  d.set("MaxCount", std::to_string(total < 0 ? long(rows.size()) : total));
  return d;
}

Rankings::Rankings(Server& server, Market& market, bool doInstall) : server_(server), market_(market) {
  if (doInstall) install();
}

void Rankings::install() {
  handlers_.add(20401, [this](const Request& r) { return answer(r); });
  handlers_.add(20196, [this](const Request& r) { return sectorAnswer(r); });
  // The member lists carry the sector's own row first and its rising, falling and unchanged
  // counts, as the ranking list screen's sector header reads them.
  handlers_.add(20199, [this](const Request& r) { return sectorListAnswer(r); });
  // The market menu's market rankings and the fund-flow rankings: the exchange shares,
  // whatever market code comes along.
  for (int action : {4353, 4609, 4619, 4361, 4356, 24833, 33025, 8449, 20620, 20402})
    handlers_.add(action, [this](const Request& r) { return marketAnswer(r); });
  // The rankings over the codes sent (the watch list's).
  for (int action = 20610; action <= 20613; ++action)
    handlers_.add(action, [this](const Request& r) {
      // No codes, no rows (not the whole market).
      if (r.field("StockCode").empty()) return Answer::reply(rankingListFields(market_, std::vector<const Instrument*>{}));
      // Works on a copy, with the codes moved to "Grid", where answer() looks for them. That path
      // returns the known codes in the order sent, without paging.
      Request codes = r;
      codes.fields.set("Grid", r.field("StockCode"));
      return answer(codes);
    });
  for (int action = 20640; action <= 20643; ++action)
    handlers_.add(action, [this](const Request& r) { return sectorAnswer(r); });
  for (int action = 20650; action <= 20653; ++action)
    handlers_.add(action, [this](const Request& r) { return sectorListAnswer(r); });
}

// Insists on a sector before handing over, because answer() takes an empty StockCode as a request
// for all the listed shares.
Answer Rankings::sectorListAnswer(const Request& req) const {
  const Instrument* sector = market_.find(req.field("StockCode"));
  if (!sector || sector->cls != Class::Sector) return Answer::error(-1, "没有这个板块: " + req.field("StockCode"));
  return answer(req);
}

Answer Rankings::marketAnswer(const Request& req) const {
  if (req.action == 20402) return longAnswer(req);
  if (req.action != 20620) return kindAnswer(req);
  // Both fields are emptied so that neither a code list nor a sector narrows the ranking.
  Request plain = req;
  plain.fields.set("StockCode", "");
  plain.fields.set("Grid", "");
  return answer(plain);
}

// The action number is itself the kind to list: 4353 is 0x1101 and matches the instruments of that
// kind. Figures are computed for all matches before paging, since the sort needs them all.
Answer Rankings::kindAnswer(const Request& req) const {
  const long start = std::max(1L, rankNumber(req.field("StartPos"), 1));
  const long count = std::max(0L, rankNumber(req.field("MaxCount"), 20));
  const long order = rankNumber(req.field("AccountIndex"), 9);
  const bool falling = req.field("Direction") != "0";
  // A stock-option kind lists the calls and the puts: one board.
  const bool options = (req.action >> 8) == 0x61;
  std::vector<RankFigures> all;
  for (const auto& i : market_.instruments())
    if (i.kind == req.action || (options && i.cls == Class::Option)) all.push_back(rankFiguresOf(market_, i));
  std::stable_sort(all.begin(), all.end(), [&](const RankFigures& a, const RankFigures& b) {
    const double ka = rankSortKey(order, a), kb = rankSortKey(order, b);
    // Strict comparisons in both directions, as std::stable_sort requires; with >= equal keys
    // would break its ordering rule.
    return falling ? ka > kb : ka < kb;
  });
  std::vector<const Instrument*> page;
  // StartPos 21 with MaxCount 20 takes indexes 20 to 39. A start past the end gives a page with no
  // rows.
  for (long i = start - 1; i < long(all.size()) && i < start - 1 + count; ++i) page.push_back(all[size_t(i)].inst);
  return Answer::reply(rankingListFields(market_, page, long(all.size())));
}

Answer Rankings::longAnswer(const Request& req) const {
  // A long list (kLongRankingRows rows) made of the exchange shares repeated under numbered
  // codes, for paging far down.
  const long start = std::max(1L, rankNumber(req.field("StartPos"), 1));
  const long count = std::max(0L, rankNumber(req.field("MaxCount"), 20));
  auto list = sorted(rankNumber(req.field("AccountIndex"), 0), req.field("Direction") != "0");
  std::vector<RankingEntry> page;
  // Rows wrap round the sorted shares: with 30 of them, row 31 (i = 30) is the first share again,
  // its name followed by 31. The test for an empty list guards the modulo against zero.
  for (long i = start - 1; i < kLongRankingRows && i < start - 1 + count && !list.empty(); ++i) {
    const Instrument* inst = list[size_t(i) % list.size()];
    char code[24];  // room for any long
    std::snprintf(code, sizeof code, "L%05ld", i + 1);
    page.push_back({inst, code, inst->name + std::to_string(i + 1), ""});
  }
  return Answer::reply(rankingListFields(market_, page, kLongRankingRows));
}

Answer Rankings::sectorAnswer(const Request& req) const {
  const long start = std::max(1L, rankNumber(req.field("StartPos"), 1));
  const long count = std::max(0L, rankNumber(req.field("MaxCount"), 20));
  const bool falling = req.field("Direction") != "0";
  long order = rankNumber(req.field("AccountIndex"), 0);
  // Other columns fall back to the ratio here, where rankSortKey would give 0 and leave the
  // sectors unsorted.
  if (order != 1 && order != 2 && order != 4 && order != 6 && order != 8 && order != 41) order = 0;
  std::vector<RankFigures> sectors;
  for (const auto& i : market_.instruments())
    if (i.cls == Class::Sector) sectors.push_back(rankFiguresOf(market_, i));
  std::stable_sort(sectors.begin(), sectors.end(), [&](const RankFigures& a, const RankFigures& b) {
    const double ka = rankSortKey(order, a), kb = rankSortKey(order, b);
    return falling ? ka > kb : ka < kb;
  });
  std::vector<const Instrument*> page;
  std::string leadNames, leadRanges;
  for (long i = start - 1; i < long(sectors.size()) && i < start - 1 + count; ++i) {
    const Instrument* sector = sectors[size_t(i)].inst;
    page.push_back(sector);
    // The member that rose most leads the sector.
    auto members = sorted(0, true, sector->code);
    std::string name = "--", range = "--";
    if (!members.empty()) {
      name = members.front()->name;
      range = rankFixed(rankFiguresOf(market_, *members.front()).ratio, 2) + "%";
    }
    leadNames += (page.size() > 1 ? "|" : "") + name;
    leadRanges += (page.size() > 1 ? "|" : "") + range;
  }
  std::vector<std::string> leadNameCells, leadRangeCells;
  // Splits the joined text back into one cell a row. A name containing "|" would shift the cells
  // after it. The test on page matters because an empty text still yields one cell.
  for (size_t from = 0; from <= leadNames.size() && !page.empty();) {
    size_t at = leadNames.find('|', from);
    leadNameCells.push_back(leadNames.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  for (size_t from = 0; from <= leadRanges.size() && !page.empty();) {
    size_t at = leadRanges.find('|', from);
    leadRangeCells.push_back(leadRanges.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  // The two extra columns start where the code column stood: 13 and 14, with the code moved on to
  // 15.
  const size_t base = rankingTitles().size() - 1;
  ns::Dictionary d = rankingListFields(market_, page, long(sectors.size()),
                                       {{"领涨股", leadNameCells}, {"领涨幅", leadRangeCells}});
  d.set("LeadStockName", leadNames);
  d.set("LeadRange", leadRanges);
  d.set("LeadStockNameIndex", std::to_string(base));
  d.set("LeadUpDownPIndex", std::to_string(base + 1));
  return Answer::reply(d);
}

// The members alone, without the sector's own row and the counts that answer() adds; here an empty
// code is an error.
Answer Rankings::memberAnswer(const Request& req) const {
  const std::string code = req.field("StockCode");
  const Instrument* sector = code.empty() ? nullptr : market_.find(code);
  if (!sector || sector->cls != Class::Sector) return Answer::error(-1, "没有这个板块: " + code);
  const long start = std::max(1L, rankNumber(req.field("StartPos"), 1));
  const long count = std::max(0L, rankNumber(req.field("MaxCount"), 20));
  auto list = sorted(rankNumber(req.field("AccountIndex"), 0), req.field("Direction") != "0", sector->code);
  std::vector<const Instrument*> page;
  for (long i = start - 1; i < long(list.size()) && i < start - 1 + count; ++i) page.push_back(list[size_t(i)]);
  return Answer::reply(rankingListFields(market_, page, long(list.size())));
}

// Shares whose industryCode is the sector, or all listed shares when it is empty. Figures are
// taken once a share before sorting, so the comparisons see fixed values. The pointers returned
// lead into the market's own instruments.
std::vector<const Instrument*> Rankings::sorted(long accountIndex, bool falling, const std::string& sector) const {
  std::vector<RankFigures> all;
  for (const auto& i : market_.instruments())
    if (rankIsListedShare(i) && (sector.empty() || i.industryCode == sector)) all.push_back(rankFiguresOf(market_, i));
  auto key = [accountIndex](const RankFigures& f) { return rankSortKey(accountIndex, f); };
  // Equal keys keep the demo's order in both directions.
  std::stable_sort(all.begin(), all.end(), [&](const RankFigures& a, const RankFigures& b) {
    return falling ? key(a) > key(b) : key(a) < key(b);
  });
  std::vector<const Instrument*> out;
  for (const auto& f : all) out.push_back(f.inst);
  return out;
}

Answer Rankings::answer(const Request& req) const {
  std::string codes = req.field("Grid");
  if (!codes.empty()) {
    std::vector<const Instrument*> rows;
    size_t from = 0;
    while (from <= codes.size()) {
      size_t at = codes.find(',', from);
      std::string code = codes.substr(from, at == std::string::npos ? std::string::npos : at - from);
      // What follows the bar is dropped: "600001|4353" is looked up as 600001. Unknown codes are
      // skipped without an error, so there can be fewer rows than codes.
      if (size_t bar = code.find('|'); bar != std::string::npos) code.resize(bar);
      if (const Instrument* i = market_.find(code)) rows.push_back(i);
      if (at == std::string::npos) break;
      from = at + 1;
    }
    return Answer::reply(rankingListFields(market_, rows));
  }
  long start = std::max(1L, rankNumber(req.field("StartPos"), 1));
  long count = std::max(0L, rankNumber(req.field("MaxCount"), 20));
  long order = rankNumber(req.field("AccountIndex"), 9);
  bool falling = req.field("Direction") != "0";
  std::string sectorCode = req.field("StockCode");
  const Instrument* sector = sectorCode.empty() ? nullptr : market_.find(sectorCode);
  if (!sectorCode.empty() && (!sector || sector->cls != Class::Sector))
    return Answer::error(-1, "没有这个板块: " + sectorCode);

  auto list = sorted(order, falling, sector ? sector->code : "");
  std::vector<const Instrument*> page;
  // The sector leads whatever page is asked for and comes on top of MaxCount: a page of 20 has 21
  // rows, while the total counts members alone.
  if (sector) page.push_back(sector);
  for (long i = start - 1; i < long(list.size()) && i < start - 1 + count; ++i) page.push_back(list[size_t(i)]);
  ns::Dictionary d = rankingListFields(market_, page, long(list.size()));
  if (sector) {
    // Counted over the whole list, not the page, so the three numbers add up to the member total
    // on any page.
    int rise = 0, fall = 0, flat = 0;
    for (const Instrument* m : list) {
      int32_t c = market_.quote(*m).change();
      (c > 0 ? rise : c < 0 ? fall : flat)++;
    }
    d.set("Price", std::to_string(rise));
    d.set("Volume", std::to_string(fall));
    d.set("ContactID", std::to_string(flat));
  }
  return Answer::reply(std::move(d));
}

}  // namespace kvxsim
