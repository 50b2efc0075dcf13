#include "SimPricePanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SimHomeData.h"
#include "SimQuoteEncode.h"

namespace kvxsim {

namespace {

std::string pricePanelFixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

bool pricePanelHasCompany(const Instrument& i) {
  switch (i.cls) {
    case Class::Share:
    case Class::Preferred:
    case Class::ShareCount:
    case Class::HongKong:
      return i.totalShares > 0 || i.pe > 0 || i.netAssets > 0;
    default:
      return false;
  }
}

}  // namespace

PricePanel::PricePanel(Server& server, Market& market, bool doInstall) : server_(server), market_(market) {
  if (doInstall) install();
}

void PricePanel::install() {
  handlers_.add(43, [this](const Request& r) { return priceAnswer(r); });
  handlers_.add(37, [this](const Request& r) { return financeAnswer(r); });
}

Answer PricePanel::priceAnswer(const Request& req) {
  std::string code = req.field("StockCode");
  const Instrument* i = market_.find(code);
  // The connect forms ask "H" and the five-character code.
  if (!i && code.size() == 6 && (code[0] == 'H' || code[0] == 'h')) i = market_.find(code.substr(1));
  if (!i) return Answer::error(-1, "unknown security " + code);
  Quote q = market_.quote(*i);
  std::string kind = std::to_string(i->kind);
  ns::Dictionary f{{"StockCode", i->code}, {"NewMarketNo", kind}, {"stocktype", kind}, {"BinData", wtAccountText(q)}};
  std::string add = quoteAddText(q);
  if (!add.empty()) f.set("QuoteAdd", add);
  // The exact key: "Level" would be another field.
  const ns::Value* level = req.fields.find("level");
  if (level && level->stringValue() == "2") f.set("Level2Bin", answerNoText(q));
  if (i->cls == Class::HongKong) {
    // Connect channels in characters 8 (Shanghai) and 9 (Shenzhen); the demo's connect
    // securities trade on both.
    f.set("StockProp", std::string("0000000") + (i->connect ? "11" : "00"));
    // The quote right belongs to the account: the demo ordinary account has the ten levels,
    // whatever right the client claims.
    bool right = req.field("Account") == kSimDemoAccount;
    f.set("Ggt_rights", right ? "3" : "0");
    f.set("Ggt_rightsEndDate", right ? "20991231" : "");
  }
  return Answer::reply(std::move(f));
}

std::vector<std::string> PricePanel::financeLines(const Instrument& i) {
  if (!pricePanelHasCompany(i)) return {};
  double eps = i.pe > 0 ? i.prevClose / static_cast<double>(i.divisor) / (i.pe / 1000.0) : 0;
  double net = i.netAssets / 10000.0;
  std::vector<std::string> out = {
      "每股收益:" + pricePanelFixed(eps, 3),
      "每股净资产:" + pricePanelFixed(net, 2),
      "市盈率:" + (i.pe > 0 ? pricePanelFixed(i.pe / 1000.0, 2) : std::string("--")),
      "总股本:" + pricePanelFixed(i.totalShares / 10000.0, 2) + "亿股",
      "流通股本:" + pricePanelFixed(i.floatShares / 10000.0, 2) + "亿股",
      "所属行业:" + (i.industryName.empty() ? std::string("--") : i.industryName),
      "融资融券:" + std::string(i.margin ? "是" : "否"),
      "报告期:2016-12-31",
  };
  return out;
}

Answer PricePanel::financeAnswer(const Request& req) {
  std::string code = req.field("StockCode");
  const Instrument* i = market_.find(code);
  if (!i) return Answer::error(-1, "unknown security " + code);
  std::vector<std::string> lines = financeLines(*i);
  long start = std::max(0L, std::strtol(req.field("StartPos").c_str(), nullptr, 10));
  std::string max = req.field("MaxCount");
  long count = max.empty() ? static_cast<long>(lines.size()) : std::max(0L, std::strtol(max.c_str(), nullptr, 10));
  std::string grid;
  for (long n = start; n < start + count && n < static_cast<long>(lines.size()); ++n)
    grid += lines[static_cast<size_t>(n)] + "\r\n";
  return Answer::reply({{"StockCode", i->code}, {"Grid", grid}});
}

}  // namespace kvxsim
