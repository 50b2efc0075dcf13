#include "SimStockSearch.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "SimIndexComponents.h"
#include "SimMarket.h"
#include "foundation/Pinyin.h"

namespace kvxsim {
namespace {

std::string simSearchUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string simJoinRows(const std::vector<std::string>& rows) {
  std::string out;
  for (const auto& r : rows) {
    if (!out.empty()) out += "\r\n";
    out += r;
  }
  return out;
}

bool simIsOption(const Instrument& i) { return (i.kind & 0xFF00) == 0x6100; }

// The initials of every reading of a name, the usual first; each name's worked out once.
const std::vector<std::string>& simNameReadings(const std::string& name) {
  static std::mutex mu;
  static std::map<std::string, std::vector<std::string>> known;
  std::lock_guard l(mu);
  auto it = known.find(name);
  if (it == known.end()) it = known.emplace(name, ns::pinyinInitialsReadings(name)).first;
  return it->second;
}

// The code table's initials column: the readings joined by commas, so that a search inside
// the column finds the name by any of them.
std::string simInitialsColumn(const std::string& name) {
  std::string out;
  for (const auto& r : simNameReadings(name)) out += (out.empty() ? "" : ",") + r;
  return out;
}

std::string simPrice(const Instrument& i) {
  Quote q = Market::demo().quote(i);
  int32_t p = q.last > 0 ? q.last : q.prevClose;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", i.decimals, double(p) / i.divisor);
  return buf;
}

}  // namespace

StockSearch::StockSearch(Server& server) : changes_(demoChanges()), handlers_(server) {
  for (int action : {32, 20191, 20192, 41059, 41056, 44050, 44051})
    handlers_.add(action, [this](const Request& r) { return answer(r); });
}

std::vector<std::string> StockSearch::codeTableRows() {
  std::vector<std::string> rows;
  for (const auto& i : Market::demo().instruments())
    rows.push_back(std::to_string(i.kind) + "|" + i.code + "|" + i.name + "|" + simInitialsColumn(i.name));
  return rows;
}

std::vector<std::string> StockSearch::marketTableRows() {
  // Markets in the order of their first instrument: the exchanges' shares come first.
  std::vector<int32_t> kinds;
  for (const auto& i : Market::demo().instruments())
    if (std::find(kinds.begin(), kinds.end(), i.kind) == kinds.end()) kinds.push_back(i.kind);
  std::vector<std::string> rows;
  for (size_t n = 0; n < kinds.size(); ++n) rows.push_back(std::to_string(kinds[n]) + "|" + std::to_string(n + 1));
  return rows;
}

std::vector<CodeTableChange> StockSearch::demoChanges() {
  CodeTableChange c;
  c.date = kSimBoardKindsDate;
  // The old kinds' rows go (the growth board's and the ETFs' codes were filed under them),
  // then every market in today's order, and the codes of the kinds that changed again.
  for (int32_t old : {0x1202, 0x1106, 0x1206}) c.marketRows.push_back(std::to_string(old) + "|0|2");
  for (const auto& row : marketTableRows()) c.marketRows.push_back(row + "|1");
  for (const auto& i : Market::demo().instruments())
    if (i.kind == 0x120B || i.kind == 0x1202 || i.kind == 0x1102 || i.kind == 0x1109 || i.kind == 0x1209)
      c.codeRows.push_back(std::to_string(i.kind) + "|" + i.code + "|" + i.name + "|" + simInitialsColumn(i.name) +
                           "|1");
  return {c};
}

void StockSearch::setChanges(std::vector<CodeTableChange> changes) {
  std::lock_guard l(mu_);
  changes_ = std::move(changes);
}
void StockSearch::setFullAnswer(std::optional<ns::Dictionary> fields) {
  std::lock_guard l(mu_);
  fullAnswer_ = std::move(fields);
}
void StockSearch::setCodeError(std::optional<std::pair<int, std::string>> e) {
  std::lock_guard l(mu_);
  codeError_ = std::move(e);
}
void StockSearch::setVerifyError(std::optional<std::pair<int, std::string>> e) {
  std::lock_guard l(mu_);
  verifyError_ = std::move(e);
}
void StockSearch::setTrustUnknownNumbers(bool on) {
  std::lock_guard l(mu_);
  trustUnknown_ = on;
}
std::string StockSearch::lastCodeNumber() const {
  std::lock_guard l(mu_);
  return lastCodeNumber_;
}

Answer StockSearch::answer(const Request& req) {
  std::lock_guard l(mu_);
  switch (req.action) {
    case 32: return search(req);
    // With a "StockCode" the detail screen's component list; without it the hot stocks.
    case 20191: return req.field("StockCode").empty() ? hotStocks() : indexComponentsAnswer(req);
    case 20192: return indexComponentsAnswer(req);
    case 41059: return fullTable();
    case 41056: return changes(req);
    case 44050: return sendCode(req);
    case 44051: return verify(req);
    default: return Answer::error(-1, "no answer");
  }
}

Answer StockSearch::search(const Request& req) const {
  const std::string text = simSearchUpper(req.field("StockCode"));
  const bool options = req.field("NewMarketNo") == "24832";
  std::string bin, kinds, props, modes;
  size_t n = 0;
  if (!text.empty()) {
    for (const auto& i : Market::demo().instruments()) {
      if (simIsOption(i) != options) continue;
      bool hit = simSearchUpper(i.code).find(text) != std::string::npos ||
                 i.name.find(req.field("StockCode")) != std::string::npos ||
                 std::any_of(simNameReadings(i.name).begin(), simNameReadings(i.name).end(),
                             [&](const std::string& r) { return r.find(text) != std::string::npos; });
      if (!hit) continue;
      const char* sep = n ? "|" : "";
      bin += sep + i.code + "|" + i.name;
      kinds += sep + std::to_string(i.kind);
      props += sep + std::string(i.margin ? "R" : "");
      modes += sep + std::string("0");
      if (++n == 50) break;
    }
  }
  if (n == 0) return Answer::reply({});
  return Answer::reply({{"BinData", bin}, {"NewMarketNo", kinds}, {"StockProp", props}, {"CommMode", modes}});
}

Answer StockSearch::hotStocks() const {
  std::vector<std::string> rows{"名称|代码|最新"};
  std::string kinds;
  for (const auto& i : Market::demo().instruments()) {
    if (i.cls != Class::Share || (i.kind != 0x1101 && i.kind != 0x1201 && i.kind != 0x120B)) continue;
    rows.push_back("S." + i.name + "|" + i.code + "|" + simPrice(i));
    kinds += (kinds.empty() ? "" : "|") + std::to_string(i.kind);
    if (rows.size() == 11) break;
  }
  return Answer::reply({{"Grid", simJoinRows(rows)}, {"stocknameindex", "0"}, {"stockcodeindex", "1"}, {"NewMarketNo", kinds}});
}

Answer StockSearch::fullTable() const {
  if (fullAnswer_) return Answer::reply(*fullAnswer_);
  return Answer::reply({{"Grid", simJoinRows(codeTableRows())},
                        {"BinData", simJoinRows(marketTableRows())},
                        {"ENDDATE", kSimCodeTableDate}});
}

Answer StockSearch::changes(const Request& req) const {
  const std::string since = req.field("BeginDate");
  std::vector<std::string> codes, markets;
  std::string end = since;
  for (const auto& c : changes_) {
    if (c.date <= since) continue;
    codes.insert(codes.end(), c.codeRows.begin(), c.codeRows.end());
    markets.insert(markets.end(), c.marketRows.begin(), c.marketRows.end());
    end = std::max(end, c.date);
  }
  return Answer::reply({{"Grid", simJoinRows(codes)}, {"BinData", simJoinRows(markets)}, {"ENDDATE", end}});
}

Answer StockSearch::sendCode(const Request& req) {
  const std::string number = req.exactField("MobileCode");
  if (codeError_) return Answer::error(codeError_->first, codeError_->second);
  if (number.size() != 11 || !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
    return Answer::error(-44050, "手机号码有误");
  codesSent_.insert(number);
  lastCodeNumber_ = number;
  return Answer::reply({});
}

Answer StockSearch::verify(const Request& req) {
  const std::string number = req.exactField("MobileCode");
  if (verifyError_) return Answer::error(verifyError_->first, verifyError_->second);
  const ns::Value* key = req.fields.find("Checkkey");
  if (!key) {
    if (verified_.count(number) || (trustUnknown_ && number.size() == 11)) return Answer::reply({});
    return Answer::error(-44052, "手机号码未验证");
  }
  if (!codesSent_.count(number) || key->stringValue() != kSimDemoSmsCode) return Answer::error(-44051, "验证码错误");
  verified_.insert(number);
  return Answer::reply({});
}

}  // namespace kvxsim
