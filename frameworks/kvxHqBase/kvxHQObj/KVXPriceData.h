#pragma once
// The price display converter: one price record (TNewPriceData) and the security's kind
// become a dictionary of ready-made display values, the keys the detail screens and the
// history trend screen read their labels from ("Stock_NewPrice", "Stock_Buy1Vol", ...).
// The kind chooses one of seven layouts (exchange securities, indexes, Hong Kong, stock
// options, block indexes, futures, outer markets) with their own scaling, units and colours.
//
// Each value is an entry {"kvxValue": text, "kvxColor": colour object}, the colour being the
// theme's up, down or flat (balance) colour. A process-wide copy of the last converted quote
// (stockDic) serves screens that do not hold the record. Main thread only; no locking.
//
//   if (auto dict = KVXPriceData::dealNewPriceData(&price, stock.get())) {
//     label->setText(kvxQuoteValueText(*dict, "Stock_NewPrice"));
//     label->setTextColor(kvxQuoteValueColor(*dict, "Stock_NewPrice").value_or(fallback));
//     KVXPriceData::setStockDic(*dict);
//   }
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "kvxQuoteRecords.h"
#include "kvxStockInfo.h"

inline constexpr const char* kvxValueKey = "kvxValue";
inline constexpr const char* kvxColorKey = "kvxColor";

// A colour held in a dynamic value.
class kvxColorObj : public ns::Object {
 public:
  explicit kvxColorObj(cg::Color c) : color(c) {}
  std::string className() const override { return "UIColor"; }
  cg::Color color;
};

// An entry with the text and the colour of the rule (signed): value above the reference up,
// below it down, equal flat. Null for a nil text.
ns::Value kvxMakeQuoteValue(const std::optional<std::string>& text, int32_t value, int32_t reference);
// The text and colour of a dictionary's entry; "" and nullopt when it has none.
std::string kvxQuoteValueText(const ns::Dictionary& dict, std::string_view key);
std::optional<cg::Color> kvxQuoteValueColor(const ns::Dictionary& dict, std::string_view key);

class KVXPriceData {
 public:
  KVXPriceData() = delete;

  // The display dictionary of the record: the common keys, then the layout of the kind
  // (a layout overwrites common keys it sets again). nullopt for no record; no security
  // reads as kind 0.
  static std::optional<ns::Dictionary> dealNewPriceData(const TNewPriceData* record, const kvxStockInfo* stock);
  static std::optional<ns::Dictionary> dealNewPriceData(const TNewPriceData* record, const kvxStockInfoPtr& stock) {
    return dealNewPriceData(record, stock.get());
  }

  // The layouts: each adds its keys to the dictionary, nothing without record or dictionary.
  static void dealWithStockPrice(const TNewPriceData* record, int32_t kind, ns::Dictionary* dict);
  static void dealWithIndexPrice(const TNewPriceData* record, ns::Dictionary* dict);
  static void dealWithHKStockPrice(const TNewPriceData* record, int32_t unit, ns::Dictionary* dict);
  static void dealWithGGQQStockPrice(const TNewPriceData* record, int32_t kind, ns::Dictionary* dict);
  static void DealWithBlockIndexPice(const TNewPriceData* record, ns::Dictionary* dict);
  static void dealWithQHStockPrice(const TNewPriceData* record, int32_t hand, ns::Dictionary* dict);
  static void dealwithWPStockPrice(const TNewPriceData* record, ns::Dictionary* dict);

  // The shared quote dictionary: empty at first; setStockDic keeps a copy of its argument.
  static ns::Dictionary& stockDic();
  static void setStockDic(const ns::Dictionary& dict);
  static void resetForTests();
};
