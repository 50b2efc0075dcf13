#include "SimMarketMenu.h"

#include "SimServer.h"

namespace kvxsim {

std::vector<std::string> marketMenuRows() {
  // id | parent | name | type | market | sort | extra 1 | extra 2 | show flag
  return {
      // Menus "1" and "2" are the client's watch list and recently viewed stocks (it fills
      // their codes), so the markets take other ids.
      "1|0|自选股|20193|0|1|||T",
      "2|0|最近浏览|60|0|2|||T",
      "16|0|沪深|4353|4352|1|||T",
      "11|16|沪深A股|20401||1|A|1|T",
      "12|16|上证A股|4353|4352|2|A|2|T",
      "13|16|深证A股|4609|4608|3|A|3|T",
      // Menu "13" doubles as the fund-flow markets: sub-menu entries ("s") whose entries are
      // the three fund-flow rankings of a market, "code#function" with a sort code.
      "131|13|沪深资金|0|0||s||T",
      "1311|131|今日明细|20620|4352|41|||T",
      "1312|131|今日增仓|20620|4352|15|||T",
      "1313|131|3日增仓|20620|4352|40|||T",
      "132|13|板块资金|0|0||s||T",
      "1321|132|行业资金|20196|18016|41|||T",
      "1322|132|概念资金|20640|18017|41|||T",
      "1323|132|自选资金|20610|0|41|||T",
      "14|16|创业板|4619|4608|4|B|4|T",
      "15zx|16|中小板|4622|4608|5|B|5|F",
      "17|0|基金|4361|4352|2|||T",
      "21|17|ETF基金|4361|4352|1|||T",
      "22|17|LOF基金|4356|4352|2|||T",
      // The sector lists (20196 over a sector market) and one sector's members (20401 with
      // the sector's code).
      "3|0|板块|20196|18016|3|||T",
      "31|3|行业板块|20196|18016|18|||T",
      "311|31|银行|20401|BK0475|18|||T",
      "32|3|概念板块|20196|18017|18|||T",
      // The sector rankings: "market#function" with a sort code (twice the column, the
      // direction its last digit); "s" in the first extra column marks a sub-menu entry.
      "4|0|板块排行|20196|18016|4|||T",
      "41|4|行业涨幅|20196|18016|18|||T",
      "42|4|行业跌幅|20196|18016|10|||T",
      "43|4|概念板块|20196|18017|18|||T",
      "44|4|更多排行|0|0||s||T",
      "441|44|沪深涨幅|20401|4352|0|||T",
      "442|44|沪深跌幅|20401|4352|1|||T",
      // Markets of one kind: the function is the kind ("market#kind").
      "5|0|期权|24833|24832|0|||T",
      "6|0|外汇|33025|33024|0|||T",
      "7|0|排行|20401||0|||T",
      "8|0|港股|8449|8448|0|||T",
  };
}

Answer marketMenuAnswer(const Request& req) {
  const ns::Value* v = req.fields.find("Volume");
  if (v && v->stringValue() == kSimMenuVolume) return Answer::reply({{"Volume", kSimMenuVolume}, {"BankIndent", kSimMenuVersion}});
  std::string grid;
  for (const auto& row : marketMenuRows()) {
    if (!grid.empty()) grid += "\r\n";
    grid += row;
  }
  return Answer::reply({{"Grid", grid}, {"Volume", kSimMenuVolume}, {"BankIndent", kSimMenuVersion}});
}

Answer analyticsSwitchAnswer(const Request&) {
  return Answer::reply({{"RESPONSEMSG", R"({"results":{"isCollectData":"0"}})"}});
}

}  // namespace kvxsim
