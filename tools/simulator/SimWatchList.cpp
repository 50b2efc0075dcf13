/*
 * Keeps watch lists in memory and answers requests about them: action 60 describes codes, 56 pages
 * through a stored list, and any other action that reaches answer() edits a list by its direction.
 * Lists sit in one map under account and selector joined by "|", beside a table of known names and
 * types that parseCodes() consults when it turns request text into entries. The public methods
 * that touch these maps lock the same mutex. parseCodes() takes no lock itself, so its caller must
 * already hold it.
 */
#include "SimWatchList.h"

#include <algorithm>
#include <cstdio>

#include "SimMarket.h"
#include "SimRanking.h"
#include "SimServer.h"

namespace kvxsim {
namespace {
// Empty pieces are kept: "a,,b" gives three, and an empty text gives one empty piece, so a caller
// can read the first element without a check.
std::vector<std::string> split(const std::string& s, char sep) {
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

std::string rows(const std::vector<WatchEntry>& list) {
  std::string out;
  for (const auto& e : list) {
    if (!out.empty()) out += "\r\n";
    out += e.name + "|" + e.code + "|" + e.type;
  }
  return out;
}

// Text that is empty, not a number or out of range gives def. std::stol stops at the first
// character that is no digit, so "12x" still reads as 12.
long number(const std::string& s, long def) {
  try {
    return s.empty() ? def : std::stol(s);
  } catch (...) {
    return def;
  }
}

// The name takes no part, so adding an entry again under a new name replaces the old one.
bool same(const WatchEntry& a, const WatchEntry& b) { return a.code == b.code && a.type == b.type; }
}  // namespace

std::vector<WatchEntry> WatchLists::list(const std::string& account, const std::string& selector) const {
  std::lock_guard<std::mutex> l(mu_);
  auto it = lists_.find(account + "|" + selector);
  return it == lists_.end() ? std::vector<WatchEntry>{} : it->second;
}

void WatchLists::setList(const std::string& account, const std::string& selector, std::vector<WatchEntry> entries) {
  std::lock_guard<std::mutex> l(mu_);
  lists_[account + "|" + selector] = std::move(entries);
}

void WatchLists::setSecurity(const std::string& code, const std::string& name, const std::string& type) {
  std::lock_guard<std::mutex> l(mu_);
  securities_[code] = {name, type};
}

void WatchLists::clear() {
  std::lock_guard<std::mutex> l(mu_);
  lists_.clear();
  securities_.clear();
}

std::vector<WatchEntry> WatchLists::parseCodes(const std::string& codes) const {
  std::vector<WatchEntry> out;
  if (codes.empty()) return out;
  // "A|7,B" gives A with type 7, and B with the type stored in securities_ or else "0". Until a
  // stored name is found the code stands in as the name, which answer() later recognises by name
  // == code.
  for (const auto& item : split(codes, ',')) {
    auto cols = split(item, '|');
    if (cols[0].empty()) continue;
    WatchEntry e{cols[0], cols[0], cols.size() > 1 ? cols[1] : "0"};
    if (auto it = securities_.find(e.code); it != securities_.end()) {
      e.name = it->second.first;
      // A type column in the text wins over the stored type, even when it is empty as in "A|".
      if (cols.size() < 2) e.type = it->second.second;
    }
    out.push_back(std::move(e));
  }
  return out;
}

Answer WatchLists::answer(const Request& req) {
  std::lock_guard<std::mutex> l(mu_);
  if (req.action == 60) {
    auto entries = parseCodes(req.field("Grid"));
    const Market& market = Market::demo();
    // The followed-stock ranking asks by the device's mobile number instead of codes: the
    // list stored for that number as account, else the first five demo shares.
    const std::string mobile = req.exactField("MOBILECODE");
    const bool byMobile = entries.empty() && !mobile.empty();
    if (byMobile) {
      if (auto it = lists_.find(mobile + "|0"); it != lists_.end()) {
        entries = it->second;
      } else {
        for (const auto& i : market.instruments())
          if (entries.size() < 5 && (i.kind == 0x1101 || i.kind == 0x1201))
            entries.push_back({i.name, i.code, std::to_string(i.kind)});
      }
    }
    // The list form (the ranking view's and the watch-list download's "StockIndex" "1"):
    // the ranking rows with their price columns, index fields and colour bytes; codes the
    // market does not know keep the names and kinds stored here, with "--" figures.
    if (byMobile || req.field("StockIndex") == "1") {
      std::vector<RankingEntry> rows;
      for (const auto& e : entries) {
        const Instrument* inst = market.find(e.code);
        rows.push_back({inst, e.code, e.name == e.code ? std::string() : e.name, e.type});
      }
      // The watch list's sort ("AccountIndex" 8 price, 0 change percent, 10 change, 4 amount;
      // anything else the list's order) and row window ("StartPos" the first row counted from
      // 1, 0 and below taking the first; "MaxCount"), like the other lists; the window only
      // when asked for, so the ranking view's form stays whole.
      long order = number(req.field("AccountIndex"), 9);
      bool falling = req.field("Direction") != "0";
      auto key = [&](const RankingEntry& r) -> double {
        // The sign follows the direction, which puts these rows at the end of a rising and a
        // falling sort alike.
        if (!r.instrument) return falling ? -1e300 : 1e300;  // unknown codes last
        Quote q = market.quote(*r.instrument);
        double prev = q.prevClose, div = r.instrument->divisor;
        // Without a last price the previous close counts as the price, so the change becomes zero.
        double last = q.last > 0 ? q.last : prev;
        switch (order) {
          case 8: return last / div;
          case 0: return prev ? (last - prev) / prev : 0;
          case 10: return (last - prev) / div;
          case 4: return q.amount;
          default: return 0;
        }
      };
      if (order == 8 || order == 0 || order == 10 || order == 4)
        std::stable_sort(rows.begin(), rows.end(), [&](const RankingEntry& a, const RankingEntry& b) {
          return falling ? key(a) > key(b) : key(a) < key(b);
        });
      // Counted before the window is cut, so the reply carries the size of the whole list and not
      // of the window.
      long total = long(rows.size());
      if (!req.field("MaxCount").empty()) {
        // Clamping keeps both iterators inside rows. With 4 rows, StartPos 3 and MaxCount 2, start
        // is 2 and the end is min(4, 4), which leaves the third and fourth rows.
        size_t start = size_t(std::clamp(number(req.field("StartPos"), 1) - 1, 0L, total));
        size_t max = size_t(std::max(0L, number(req.field("MaxCount"), total)));
        std::vector<RankingEntry> window(rows.begin() + long(start), rows.begin() + long(std::min(rows.size(), start + max)));
        rows = std::move(window);
      }
      return Answer::reply(rankingListFields(market, rows, total));
    }
    std::string grid = "名称|代码|最新|幅度";
    std::string types;
    for (size_t i = 0; i < entries.size(); ++i) {
      WatchEntry e = entries[i];
      std::string last = "0", change = "0.00%";
      if (const Instrument* inst = market.find(e.code)) {
        if (e.name == e.code) e.name = inst->name;
        if (e.type.empty() || e.type == "0") e.type = std::to_string(inst->kind);
        Quote q = market.quote(*inst);
        int32_t price = q.last > 0 ? q.last : q.prevClose;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", inst->decimals, double(price) / inst->divisor);
        last = buf;
        double rate = q.prevClose ? 100.0 * q.change() / q.prevClose : 0;
        std::snprintf(buf, sizeof buf, "%.2f%%", rate);
        change = buf;
      }
      grid += "\r\nS." + e.name + "|" + e.code + "|" + last + "|" + change;
      types += (i ? "|" : "") + e.type;
    }
    return Answer::reply({{"Grid", grid}, {"stocknameindex", "0"}, {"stockcodeindex", "1"}, {"NewMarketNo", types}});
  }
  std::string key = req.field("Account") + "|" + req.field("ErrorNo");
  // operator[] creates an empty list for a new key, even for a read; list() reports that the same
  // way as an absent one.
  auto& list = lists_[key];
  if (req.action == 56) {
    // StartPos counts from 1, and a start past the end gives an empty grid.
    size_t start = size_t(std::max(1L, number(req.field("StartPos"), 1))) - 1;
    size_t max = size_t(std::max(0L, number(req.field("MaxCount"), 200)));
    std::vector<WatchEntry> page;
    for (size_t i = start; i < list.size() && page.size() < max; ++i) page.push_back(list[i]);
    return Answer::reply({{"Grid", rows(page)}});
  }
  auto given = parseCodes(req.field("Grid"));
  std::string direction = req.field("Direction");
  if (direction == "0") {
    for (const auto& e : given) {
      // Erasing first moves a known entry instead of doubling it. Each entry goes to the front, so
      // giving A,B to the list C,A ends as B,A,C.
      std::erase_if(list, [&](const WatchEntry& x) { return same(x, e); });
      list.insert(list.begin(), e);
    }
    return Answer::reply({});
  }
  if (direction == "1") {
    for (const auto& e : given) std::erase_if(list, [&](const WatchEntry& x) { return same(x, e); });
    return Answer::reply({});
  }
  if (direction == "2") {
    list = given;
    return Answer::reply({});
  }
  if (direction == "3") {
    // The given entries come first and the stored ones fill up behind them, so the cut to MaxCount
    // drops stored entries first. Given A,B and stored B,C merge to A,B,C; a MaxCount of 2 leaves
    // A,B.
    std::vector<WatchEntry> merged = given;
    for (const auto& e : list)
      if (std::none_of(merged.begin(), merged.end(), [&](const WatchEntry& x) { return same(x, e); }))
        merged.push_back(e);
    size_t max = size_t(std::max(0L, number(req.field("MaxCount"), 1000)));
    if (merged.size() > max) merged.resize(max);
    list = merged;
    return Answer::reply({{"Grid", rows(list)}});
  }
  return Answer::error(-1, "unknown direction");
}

}  // namespace kvxsim
