// libFuzzer target: outside text through every quote-record parser and the readers, as the
// fields of a quote answer reach them. The first byte picks the kind code the extra blocks
// work with; the rest is the field text, its second line the "QuoteAdd" text. (The display
// converter needs the widget library, which this compiler does not build; the unit tests
// run it over random records under the sanitizers.)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kvxQuoteParse.h"
#include "kvxStockInfo.h"

namespace {
constexpr int32_t kKinds[] = {0x1101, 0x1100, 0x1103, 0x1203, 0x1105, 0x2101, 0x2300, 0x6101,
                              0x5100, 0x5200, 0x4661, 0x4101, 0x5F41, 0x8101, 0x4600, 90};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int32_t kind = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t cut = text.find('\n');
  std::string_view main = text.substr(0, cut);
  std::string_view extra = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);

  TNewPriceData rec;
  kvxParsePriceData(&rec, main);
  kvxParseQuoteAddField(&rec, extra, kind);
  kvxParsePreferredShareField(&rec, extra);
  (void)kvxPriceDataName(&rec);
  (void)kvxPriceDataIndustryName(&rec);
  (void)kvxPriceDataIndustryCode(&rec);
  (void)kvxPriceDataOptionCode(&rec);
  (void)kvxPriceDataLongText(&rec);
  (void)kvxPriceDataMarginFlag(&rec);
  (void)kvxPriceDataHKFlag(&rec, kind);

  // The record filled straight from the bytes, as a cached or corrupted buffer would be.
  TNewPriceData raw{};
  std::memcpy(&raw, data + 1, std::min(size - 1, sizeof raw));
  (void)kvxPriceDataName(&raw);
  (void)kvxPriceDataOptionCode(&raw);
  (void)kvxPriceDataLongText(&raw);
  (void)kvxPriceDataIndustryName(&raw);

  TNewPriceDataEx ex;
  kvxParsePriceDataEx(&ex, main);
  TNewTrendHead trend;
  kvxParseTrendHeadField(&trend, main);
  TNewKLineHead kline;
  kvxParseKLineHeadField(&kline, main);
  TNewDetailHead detail;
  kvxParseDetailHeadField(&detail, main);
  return 0;
}
