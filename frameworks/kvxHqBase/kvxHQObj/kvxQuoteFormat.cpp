/*
 * Turns raw quote numbers into the short texts the views show, and chart indicator ids into names
 * and help. The volume functions share one routine that works on an unsigned magnitude with the
 * sign passed separately, so signed and unsigned counts change unit at the same points. Prices and
 * amounts follow rules of their own. Indicator lookups turn an id into an offset from
 * kFirstIndicator and index a name table and a help table with it, so both tables must keep the
 * same order. Nothing is kept between calls.
 */
#include "kvxQuoteFormat.h"
#include "kvxTechIds.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Formats into a stack buffer first and goes to the heap for longer results. The attribute lets
// the compiler check the arguments against the format string at each call.
__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
  char small[64];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  if (n < 0) return std::string();
  // vsnprintf returns the length without the terminator, so 63 characters is the longest text that
  // fits; 64 already takes the second pass.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  // The extra byte gives the second vsnprintf room for its terminator, and the resize below
  // removes it again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  // The first vsnprintf used up the argument list, so it has to be started afresh before it is
  // read again.
  va_start(args, fmt);
  std::vsnprintf(out.data(), out.size(), fmt, args);
  va_end(args);
  out.resize(static_cast<size_t>(n));
  return out;
}

// The magnitude steps on m (the count or its magnitude), the sign written in front.
std::string volumeSteps(bool negative, uint64_t m) {
  const char* sign = negative ? "-" : "";
  // The limits sit one above the round number, so a round count stays in the lower step: 100000000
  // gives "10000万" and 100000001 gives "1.00亿". In the middle step the division drops the
  // remainder, so 12345678 gives "1234万", while 123456 below it gives "12.35万".
  if (m >= 100000001ULL) return format("%s%.2f亿", sign, static_cast<double>(m) / 100000000.0);
  if (m >= 10000001ULL) return format("%s%llu万", sign, static_cast<unsigned long long>(m / 10000));
  if (m >= 100001ULL) return format("%s%.2f万", sign, static_cast<double>(m) / 10000.0);
  return format("%s%llu", sign, static_cast<unsigned long long>(m));
}

}  // namespace

std::string kvxFormatPrice(int64_t value, int decimals, int64_t divisor) {
  // Zero and the largest 32-bit signed value both mean that there is no price.
  if (value == 0 || value == 0x7FFFFFFF) return "--";
  // Integer division cuts toward zero: 10999 with divisor 1000 gives "10". A zero divisor gives
  // "0" here but "--" when decimals are asked for. With two decimals, 10500 over 1000 gives
  // "10.50".
  if (decimals < 1) return format("%lld", static_cast<long long>(divisor == 0 ? 0 : value / divisor));
  if (divisor == 0) return "--";
  return format("%.*f", decimals, static_cast<double>(value) / static_cast<double>(divisor));
}

std::string kvxFormatSignedVolume(int64_t count) {
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude has no
  // signed counterpart.
  uint64_t m = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  // "-0.00万" cannot arise: a negative count has a magnitude of at least 1.
  return volumeSteps(count < 0, m);
}

std::string kvxFormatVolume(uint64_t count) { return volumeSteps(false, count); }

// An empty count shows as "--" here, where kvxFormatVolume would show "0".
std::string kvxFormatVolumeOrDash(uint64_t count) { return count == 0 ? "--" : kvxFormatVolume(count); }

std::string kvxFormatLongVolume(uint64_t count) { return volumeSteps(false, count); }

std::string kvxFormatAmount(float amount) {
  // Single-precision division, as the amount is held.
  if (amount > 100000000.0f) return format("%.2f亿", static_cast<double>(amount / 100000000.0f));
  // Both comparisons are strict, so exactly 10000 prints as "10000.00" and 25000 as "2.50万". A
  // negative amount passes neither and is printed in full.
  if (amount > 10000.0f) return format("%.2f万", static_cast<double>(amount / 10000.0f));
  return format("%.2f", static_cast<double>(amount));
}

int64_t kvxTrueRangeOf3(int64_t a, int64_t b, int64_t c) {
  // With neither b nor c there is nothing to measure against, and the result is a fixed 2.
  // Otherwise it is the larger distance from a: for a = 10, b = 12, c = 7 the distances are 2 and
  // 3, so 3.
  if (b == 0 && c == 0) return 2;
  int64_t x = b > a ? b - a : a - b;
  int64_t y = a > c ? a - c : c - a;
  return x > y ? x : y;
}

std::string kvxCycleName(int cycle) {
  switch (cycle) {
    case 0: return "日线";
    case 1: return "5分钟";
    case 2: return "15分钟";
    case 3: return "30分钟";
    case 4: return "60分钟";
    case 5: return "周线";
    case 6: return "月线";
    case 7: return "自定日线";
    case 8: return "自定分钟线";
    case 9: return "1分钟";
    case 200: return "复权";
    case 201: return "运筹帷幄";
    default: return "周期";
  }
}

namespace {
struct Indicator {
  const char* shortName;
  const char* longName;
};
// The position in this table is the id's offset from kFirstIndicator, so entries can be added at
// the end but not reordered or inserted.
constexpr Indicator kIndicators[] = {
    {"K线", "K线"},       {"成交量", "成交量"},         {"MACD", "平滑异同平均"},
    {"DMI", "趋向指标"},  {"DMA", "平均差"},             {"TRIX", "三重指数平均线"},
    {"BRAR", "情绪指标"}, {"VR", "成交量变异率"},        {"OBV", "累积能量线/能量潮"},
    {"ASI", "振动升降指标/实质线"}, {"EMV", "简易波动指标"}, {"WVAD", "威廉变异离散量"},
    {"RSI", "相对强弱指标"}, {"WR", "威廉指标"},         {"KDJ", "随机指标"},
    {"CCI", "顺势指标"},  {"ROC", "变动率指标"},         {"BOLL", "布林线指标"},
    {"BIAS", "乖离率"},   {"EXPMA", "EXPMA"},            {"CR", "CR"},
    {"SAR", "SAR"},       {"MIKE", "MIKE"},              {"资金指数", "资金指数"},
};
constexpr int kFirstIndicator = kvxTechIdPriceMA;
constexpr int kIndicatorCount = static_cast<int>(sizeof kIndicators / sizeof kIndicators[0]);

const Indicator* indicatorOf(int n) {
  // With ids starting at 1900, as the help table numbers them, 1912 becomes 12, the RSI entry. Ids
  // outside the table give null, which the name functions turn into an empty string.
  int i = n - kFirstIndicator;
  return i >= 0 && i < kIndicatorCount ? &kIndicators[i] : nullptr;
}

// Usage paragraphs of 1900 to 1918, lines joined by CR LF.
const char* const kHelp[] = {
    // 1900: moving averages of the K-line, numbered hints only.
    "1、股价站上均线且均线向上发散，为多头排列，可持股。\r\n"
    "2、股价跌破均线且均线向下发散，为空头排列，宜观望。\r\n"
    "3、短期均线上穿长期均线形成金叉，为买入参考。\r\n"
    "4、短期均线下穿长期均线形成死叉，为卖出参考。\r\n"
    "5、均线缠绕时多空不明，宜等待方向选择。",
    // 1901
    "成交量反映市场参与的活跃程度，适用于配合价格研判短中期走势。\r\n"
    "参考用法：\r\n"
    "1.价升量增，上涨较为健康。\r\n"
    "2.价升量缩，需防上涨乏力。\r\n"
    "3.价跌量增，需防加速下跌。\r\n"
    "4.低位放出巨量，可能有资金介入。",
    // 1902
    "MACD以快慢两条指数平均线的差离判断趋势，适用于中长期波段。\r\n"
    "参考用法：\r\n"
    "1.DIF上穿DEA为金叉，买入参考。\r\n"
    "2.DIF下穿DEA为死叉，卖出参考。\r\n"
    "3.红柱放大表示多头增强，绿柱放大表示空头增强。\r\n"
    "4.价格创新高而指标未创新高为顶背离，需警惕回落。",
    // 1903
    "DMI通过比较多空双方的力量判断趋势方向与强度，适用于中长期。\r\n"
    "参考用法：\r\n"
    "1.+DI上穿-DI为买入参考。\r\n"
    "2.+DI下穿-DI为卖出参考。\r\n"
    "3.ADX持续上升表示趋势增强。\r\n"
    "4.ADX在低位徘徊表示盘整。",
    // 1904
    "DMA以两条不同周期均线的差值研判趋势，适用于中短期。\r\n"
    "参考用法：\r\n"
    "1.DDD上穿AMA为买入参考。\r\n"
    "2.DDD下穿AMA为卖出参考。\r\n"
    "3.指标与股价背离时注意转势。",
    // 1905
    "TRIX对价格作三重平滑，过滤短期波动，适用于中长期趋势。\r\n"
    "参考用法：\r\n"
    "1.TRIX上穿其均线为买入参考。\r\n"
    "2.TRIX下穿其均线为卖出参考。\r\n"
    "3.盘整行情中信号较多，宜结合其他指标。",
    // 1906
    "BRAR以人气指标AR和意愿指标BR反映市场情绪，适用于中期。\r\n"
    "参考用法：\r\n"
    "1.AR、BR同时急升，需防股价见顶。\r\n"
    "2.BR低于AR且在低位，可逢低买入。\r\n"
    "3.BR由高位快速回落，可能出现回调。",
    // 1907
    "VR比较上涨日与下跌日的成交量，衡量买卖气势，适用于中期。\r\n"
    "参考用法：\r\n"
    "1.VR处于低位区时，可留意买入机会。\r\n"
    "2.VR升至高位区时，需防成交过热。\r\n"
    "3.VR由低位上升而股价未涨，可能蓄势。",
    // 1908
    "OBV将成交量按涨跌累加，观察资金流向与价格是否一致，适用于中短期。\r\n"
    "参考用法：\r\n"
    "1.OBV与股价同步上升，上涨可信。\r\n"
    "2.股价上升而OBV下降，需防回落。\r\n"
    "3.股价下跌而OBV上升，可能有资金吸纳。",
    // 1909
    "ASI综合开高低收价格反映真实的市场走向，适用于短中期。\r\n"
    "参考用法：\r\n"
    "1.ASI先于股价突破前期高点，为买入参考。\r\n"
    "2.ASI先于股价跌破前期低点，为卖出参考。\r\n"
    "3.ASI与股价背离时注意转势。",
    // 1910
    "EMV结合价格变动与成交量，衡量价格上涨的难易程度，适用于中期。\r\n"
    "参考用法:\r\n"
    "1.EMV由负转正为买入参考。\r\n"
    "2.EMV由正转负为卖出参考。\r\n"
    "3.EMV在零轴附近徘徊，表示成交清淡。",
    // 1911
    "WVAD以成交量加权价格的涨跌，反映买卖力量，适用于中长期。\r\n"
    "参考用法：\r\n"
    "1.WVAD由负转正为买入参考。\r\n"
    "2.WVAD由正转负为卖出参考。\r\n"
    "3.WVAD与股价背离时注意转势。",
    // 1912
    "RSI比较一段时间内的涨幅与跌幅，反映买卖力量的强弱，适用于短期。\r\n"
    "参考用法：\r\n"
    "1.RSI高于80为超买区，需防回落。\r\n"
    "2.RSI低于20为超卖区，可留意反弹。\r\n"
    "3.短期RSI上穿长期RSI为买入参考。\r\n"
    "4.短期RSI下穿长期RSI为卖出参考。",
    // 1913
    "WR以收盘价在一段时间高低区间中的位置反映超买超卖，适用于短期。\r\n"
    "参考用法：\r\n"
    "1.WR高于80为超卖区，可留意反弹。\r\n"
    "2.WR低于20为超买区，需防回落。\r\n"
    "3.WR连续触顶或触底时，注意行情转折。",
    // 1914
    "KDJ以随机值反映价格在近期区间中的位置，适用于短中期。\r\n"
    "参考用法：\r\n"
    "1.K上穿D为金叉，买入参考。\r\n"
    "2.K下穿D为死叉，卖出参考。\r\n"
    "3.J值高于100为超买，低于0为超卖。\r\n"
    "4.低位金叉比高位金叉更为可靠。",
    // 1915
    "CCI衡量价格偏离统计平均的程度，适用于短期的异常波动。\r\n"
    "参考用法：\r\n"
    "1.CCI上穿100进入强势区，可短线买入。\r\n"
    "2.CCI下穿-100进入弱势区，宜卖出观望。\r\n"
    "3.CCI在正负100之间为盘整区。",
    // 1916
    "ROC比较当前价格与若干日前的价格，反映价格变动的速度，适用于中短期。\r\n"
    "参考用法：\r\n"
    "1.ROC上穿零轴为买入参考。\r\n"
    "2.ROC下穿零轴为卖出参考。\r\n"
    "3.ROC过高或过低时，价格可能回归。",
    // 1917
    "BOLL以均线加减标准差构成通道，反映价格的波动区间，适用于中短期。\r\n"
    "参考用法：\r\n"
    "1.股价触及上轨，需防回落。\r\n"
    "2.股价触及下轨，可留意反弹。\r\n"
    "3.通道收窄预示将选择方向。\r\n"
    "4.股价沿上轨运行为强势，沿下轨运行为弱势。",
    // 1918
    "BIAS衡量股价偏离均线的程度，适用于短期超买超卖的研判。\r\n"
    "参考用法：\r\n"
    "1.正乖离过大时，股价可能回落。\r\n"
    "2.负乖离过大时，股价可能反弹。\r\n"
    "3.乖离率由负转正，为转强信号。",
};
constexpr int kHelpCount = static_cast<int>(sizeof kHelp / sizeof kHelp[0]);
// Adjacent string literals join silently, so a comma lost between two paragraphs would shift all
// later help texts by one. The fixed count turns that into a build error.
static_assert(kHelpCount == 19);
}  // namespace

std::string kvxIndicatorName(int indicator) {
  const Indicator* i = indicatorOf(indicator);
  return i ? i->shortName : "";
}

std::string kvxIndicatorLongName(int indicator) {
  const Indicator* i = indicatorOf(indicator);
  return i ? i->longName : "";
}

std::string kvxIndicatorHelpText(int indicator) {
  int i = indicator - kFirstIndicator;
  // The help table is shorter than the name table: 19 paragraphs against 24 names. EXPMA, at
  // offset 19, is the first to fall back to its long name, and an unknown id gives an empty
  // string.
  if (i >= 0 && i < kHelpCount) return kHelp[i];
  return kvxIndicatorLongName(indicator);
}
