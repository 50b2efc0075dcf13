/*
 * Keeps one security's texts and numbers, converts them to and from a dictionary, and sorts
 * numeric kind codes into classes by bit masks and small ranges. Both setStockDict overloads end
 * in the same loader, which changes the kind through setStockType, so observers hear of a
 * dictionary load as they do of a direct call. The class tests depend on the number alone and some
 * build on others; kvxUseLevel2Quote joins them with a record and the rights held.
 */
#include "kvxStockInfo.h"

#include <algorithm>

#include "kvxLevel2RightObj.h"
#include "kvxPrivate.h"

void kvxStockInfo::setStockType(int32_t type) {
  stockType_ = type;
  notify("_stockType", std::to_string(type));
}

kvxStockInfo::ObserverToken kvxStockInfo::addObserver(std::string_view key, Observer observer) {
  // Tokens count up from 1 and are not reused after a removal, so a caller can hold 0 for "none
  // yet".
  ObserverToken token = nextToken_++;
  observers_.push_back({token, std::string(key), std::make_shared<Observer>(std::move(observer))});
  return token;
}

void kvxStockInfo::removeObserver(ObserverToken token) {
  std::erase_if(observers_, [token](const Observation& o) { return o.token == token; });
}

void kvxStockInfo::notify(std::string_view key, const std::string& value) const {
  // A snapshot, so an observer may add or remove observers while it runs.
  std::vector<std::shared_ptr<Observer>> due;
  // Shared ownership keeps a callable alive while it removes itself. One removed by an earlier
  // observer of the same round still runs.
  for (const auto& o : observers_)
    if (o.key == key) due.push_back(o.observer);
  for (const auto& f : due) (*f)(*this, key, value);
}

ns::Dictionary kvxStockInfo::GetStockDict() const {
  ns::Dictionary dict;
  if (!stockName_.nil) dict.set("Name", stockName_.text);
  if (!stockCode_.nil) dict.set("Code", stockCode_.text);
  if (!stockProp_.nil) dict.set("StockProp", stockProp_.text);
  dict.set("StockType", std::to_string(stockType_));
  dict.set("StockCommMode", std::to_string(stockCommMode_));
  return dict;
}

namespace {
// The entry as a text property: texts as they are, numbers as "%@"; anything else is nil.
std::optional<std::string> textOf(const ns::Value* v) {
  if (!v) return std::nullopt;
  if (v->isText()) return v->text();
  if (v->isNumber()) return v->description();
  return std::nullopt;
}

// Present with content: a non-empty text or a number.
const ns::Value* nonEmpty(const ns::Dictionary& dict, std::string_view key) {
  const ns::Value* v = kvxObjectForKey(dict, key);
  if (!v) return nullptr;
  if (v->isText()) return v->text().empty() ? nullptr : v;
  return v->isNumber() ? v : nullptr;
}
}  // namespace

void kvxStockInfo::setStockDict(const ns::Dictionary& dict) {
  stockName_.set(textOf(kvxObjectForKey(dict, "Name")));
  stockCode_.set(textOf(kvxObjectForKey(dict, "Code")));
  // Observers run inside this call: they see the new name and code, but the property and mode from
  // before the load.
  if (const ns::Value* type = nonEmpty(dict, "StockType")) setStockType(type->intValue());
  // Has to precede the StockCommMode lookup, which overrides it. Without a StockType the mode
  // falls back to the kind already held.
  stockCommMode_ = stockType_;
  if (const ns::Value* prop = nonEmpty(dict, "StockProp")) stockProp_.set(textOf(prop));
  if (const ns::Value* mode = nonEmpty(dict, "StockCommMode")) stockCommMode_ = mode->intValue();
}

void kvxStockInfo::setStockDict(const ns::Value& dict) {
  static const ns::Dictionary none;
  const ns::Dictionary* d = dict.ifDictionary();
  setStockDict(d ? *d : none);
}

// --- kind codes ---------------------------------------------------------------------

namespace {
// Bits above the low 16 are dropped, so 0x11101 counts as family 0x1000.
constexpr int32_t family(int32_t k) { return k & 0xF000; }
constexpr int32_t subMarket(int32_t k) { return k & 0x0F00; }
constexpr int32_t lowNibble(int32_t k) { return k & 0x000F; }
}  // namespace

bool kvxIsIndexKind(int32_t k) {
  if (k == 16 || k == 32 || k == 90) return true;
  return family(k) == 0x1000 && subMarket(k) != 0 && (lowNibble(k) == 0 || lowNibble(k) == 0xE);
}

bool kvxIsExchangeKind(int32_t k) {
  // The cast turns negatives into huge numbers, so -5 fails the below-70 test.
  return family(k) == 0x1000 || static_cast<uint32_t>(k) < 70 || k == 210 || k == 211;
}

bool kvxIsExchangeSecurityKind(int32_t k) {
  // 51 is 0x33 and 52 is 0x34: their low nibbles would pass the next test, so they are named here.
  if (!kvxIsExchangeKind(k) || k == 16 || k == 32 || k == 51 || k == 52) return false;
  return lowNibble(k) != 0 && lowNibble(k) != 0xE;
}

bool kvxIsShareCountKind(int32_t k) { return (k & 0xFFF0) == 0x5F40; }

bool kvxIsTenThousandthKind(int32_t k) {
  return (k >= 80 && k <= 89) || family(k) == 0x8000 || (k & 0xFF00) == 0x6100;
}

bool kvxIsHKKind(int32_t k) { return (k >= 110 && k <= 112) || family(k) == 0x2000; }

bool kvxIsHKConnectExcludedKind(int32_t k) { return kvxIsHKKind(k) && subMarket(k) == 0x300; }

bool kvxIsStockOptionKind(int32_t k) { return (k & 0xFF00) == 0x6100; }

bool kvxIsOuterMarketKind(int32_t k) { return (k >= 90 && k <= 109) || family(k) == 0x5000; }

bool kvxIsOuterIndexKind(int32_t k) { return kvxIsOuterMarketKind(k) && (k == 90 || subMarket(k) == 0x100); }

bool kvxIsBlockIndexKind(int32_t k) { return (k & 0xFFF0) == 0x4660; }

bool kvxIsDomesticFuturesKind(int32_t k) {
  if (kvxIsBlockIndexKind(k)) return false;
  return ((k >= 70 && k <= 79) || family(k) == 0x4000) && subMarket(k) != 0x600;
}

bool kvxIsPreferredShareKind(int32_t k) { return (k & 0xF00F) == 0x1005; }

bool kvxIsRepoKind(int32_t k) { return k == 0x1103 || k == 0x1203; }

int32_t kvxPriceDivisor(int32_t kind) { return kvxIsTenThousandthKind(kind) ? 10000 : 1000; }

int kvxIsRepoCode(std::string_view code, int32_t kind) {
  if (kind == 0x1103 && code.starts_with("204")) return 1;
  if (kind == 0x1203 && code.starts_with("131")) return 1;
  return 0;
}

int kvxUseLevel2Quote(const kvxStockInfo* stock) {
  if (!stock || !kvxLevel2RightObj::kvxLevel2HaveRights()) return 0;
  int32_t k = stock->stockType();
  if (!kvxIsExchangeSecurityKind(k)) return 0;
  int32_t n = lowNibble(k);
  if (n > 12) return 0;
  // Bit n - 1 of the mask answers for low nibble n. For 0x1106, n is 6 and 0xC23 >> 5 is 0x61,
  // whose last bit is 1. The security test above has ruled out n = 0, which would make the shift
  // count negative.
  return (0xC23 >> (n - 1)) & 1;
}
