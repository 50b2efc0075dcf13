/*
 * Collects instruments of the demo market by one of four readings of the stock code, then cuts a
 * single page out of them. The rows point at the market's own instruments, so nothing is copied
 * before the reply is built. The reply carries the uncut total next to the page.
 */
#include "SimIndexComponents.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "SimMarket.h"
#include "SimRanking.h"

namespace kvxsim {
namespace {

// Text with trailing characters counts as no number: "12x" gives the fallback, not 12. Empty text
// needs its own check, since strtol would stop at the terminator and pass 0 off as valid.
long simComponentNumber(const std::string& text, long fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  return end && *end == 0 ? v : fallback;
}

// Empty pieces are dropped, so ",1101,,1206" yields two codes.
std::vector<std::string> simComponentSplit(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The kinds a market code of the list stands for.
std::vector<int32_t> simComponentKinds(const std::string& market) {
  char* end = nullptr;
  // Codes are hexadecimal: "1101" becomes kind 4353.
  long v = std::strtol(market.c_str(), &end, 16);
  if (!end || *end != 0 || market.empty()) return {};
  return {static_cast<int32_t>(v)};
}

}  // namespace

Answer indexComponentsAnswer(const Request& req) {
  const Market& market = Market::demo();
  const std::string code = req.field("StockCode");
  std::vector<const Instrument*> rows;
  if (const Instrument* sector = market.find(code); sector && sector->cls == Class::Sector) {
    rows.push_back(sector);
    for (const auto& i : market.instruments())
      if (i.cls == Class::Share && i.industryCode == code) rows.push_back(&i);
  } else if (code == "恒指成份" || code == "国企股" || code == "红筹股") {
    for (const auto& i : market.instruments())
      if (i.cls == Class::HongKong && (i.kind & 0xFF00) == 0x2100) rows.push_back(&i);
  } else if (code == "新三板_转让类型_做市") {
    for (const auto& i : market.instruments())
      if (i.cls == Class::ShareCount) rows.push_back(&i);
  } else {
    for (const auto& m : simComponentSplit(code))
      for (int32_t kind : simComponentKinds(m))
        for (const auto& i : market.instruments())
          if (i.kind == kind && (i.cls == Class::Share || i.cls == Class::Preferred))
            rows.push_back(&i);
  }
  const long total = static_cast<long>(rows.size());
  // StartPos below 1 is raised to the first row.
  const long start = std::max(1L, simComponentNumber(req.field("StartPos"), 1));
  const long count = std::max(0L, simComponentNumber(req.field("MaxCount"), 20));
  std::vector<const Instrument*> page;
  // StartPos 3 with MaxCount 2 takes indexes 2 and 3; a start past the end gives an empty page.
  for (long k = start - 1; k < total && static_cast<long>(page.size()) < count; ++k) page.push_back(rows[static_cast<size_t>(k)]);
  return Answer::reply(rankingListFields(market, page, total));
}

}  // namespace kvxsim
