/*
 * Finds the sort code of a column title, asking the settings first so that they can override the
 * built-in titles.
 */
#include "KVXGridData.h"

#include <utility>

#include "KVXCSystermConfig.h"

void KVXGridDataTitle::setTagValue() {
  if (auto order = KVXCSystermConfig::getDictionaryWithKey("kvxReportOrder")) {
    // An entry with empty text counts as absent and falls through to the fixed titles.
    if (const ns::Value* v = order->find(text_); v && !v->stringValue().empty()) {
      enabled_ = true;
      tag_ = v->integerValue();
      return;
    }
  }
  static const std::pair<const char*, int64_t> kTable[] = {
      {"名称", 7},     {"股票简称", 7}, {"幅度", 0},     {"今日涨幅", 0}, {"今日跌幅", 0},
      {"涨幅", 0},     {"涨跌幅", 0},   {"振幅", 1},     {"总手", 2},     {"总量", 2},
      {"量比", 3},     {"总额", 4},     {"委比", 5},     {"换手", 6},     {"换手率", 6},
      {"最新", 8},     {"现价", 8},     {"买入人数", 7}, {"卖出人数", 7}, {"关注人数", 7},
      {"上涨天数", 7}, {"下跌天数", 7}, {"总涨幅", 7},   {"总跌幅", 7},   {"净流入", 41},
      {"增仓比例", 50}, {"增仓占比", 50}, {"排名", 60},   {"3日涨幅", 72}, {"10日涨幅", 73},
  };
  for (const auto& [title, code] : kTable) {
    if (text_ == title) {
      enabled_ = true;
      tag_ = code;
      return;
    }
  }
  // Resets both fields, since the title may have matched before its text changed; 0 is a real
  // code, so -1 marks none.
  enabled_ = false;
  tag_ = -1;
}
