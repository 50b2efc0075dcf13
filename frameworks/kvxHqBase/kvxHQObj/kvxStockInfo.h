#pragma once
// The security identity record every quote and trade screen names its security with, its
// dictionary form, and the kind-code classes the quote code tests.
//
// The record is a reference object: a view keeps its own shared_ptr to the record it shows,
// and nothing copies it behind the caller's back (copying is deleted). Texts keep nil apart
// from the empty text, as the dictionary form tells them apart. Main thread only.
//
// Setting the kind code announces the change to the record's observers under the key
// "_stockType", with the code as decimal text; the observer runs synchronously inside the
// setter.
//
//   auto stock = std::make_shared<kvxStockInfo>();
//   stock->setStockDict({{"Code", "600000"}, {"Name", "浦发银行"}, {"StockType", "4353"}});
//   auto token = stock->addObserver("_stockType", [](const kvxStockInfo&, std::string_view,
//                                                   const std::string& code) { /* "4354" */ });
//   stock->setStockType(0x1102);
//   stock->removeObserver(token);
//   if (kvxUseLevel2Quote(stock.get())) request.set("level", "2");
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

class kvxStockInfo : public ns::Object {
 public:
  // Observer of a key: the record, the key, the new value as text.
  using Observer = std::function<void(const kvxStockInfo&, std::string_view key, const std::string& value)>;
  using ObserverToken = uint64_t;

  kvxStockInfo() = default;
  kvxStockInfo(const kvxStockInfo&) = delete;
  kvxStockInfo& operator=(const kvxStockInfo&) = delete;
  std::string className() const override { return "kvxStockInfo"; }

  // YES when the code is neither nil nor empty.
  bool isVaildStock() const { return !stockCode_.nil && !stockCode_.text.empty(); }

  // The texts as shown (nil reads as the empty text) ...
  const std::string& stockCode() const { return stockCode_.text; }
  const std::string& stockName() const { return stockName_.text; }
  const std::string& stockProp() const { return stockProp_.text; }
  // ... and with nil kept.
  std::optional<std::string> stockCodeValue() const { return stockCode_.value(); }
  std::optional<std::string> stockNameValue() const { return stockName_.value(); }
  std::optional<std::string> stockPropValue() const { return stockProp_.value(); }
  void setStockCode(std::optional<std::string> code) { stockCode_.set(std::move(code)); }
  void setStockName(std::optional<std::string> name) { stockName_.set(std::move(name)); }
  void setStockProp(std::optional<std::string> prop) { stockProp_.set(std::move(prop)); }

  int32_t stockType() const { return stockType_; }
  // Stores the code, then tells the observers of "_stockType" (on every call, changed or not).
  void setStockType(int32_t type);
  int32_t stockCommMode() const { return stockCommMode_; }
  void setStockCommMode(int32_t mode) { stockCommMode_ = mode; }

  // "Name" and "Code" when not nil, "StockProp" when not nil, "StockType" and
  // "StockCommMode" always, as "%d".
  ns::Dictionary GetStockDict() const;
  // Name, Code (a missing key clears either), StockType when non-empty, the mode set to the
  // kind, StockProp when non-empty, StockCommMode when non-empty; keys looked up exactly,
  // then without regard to case. Texts are taken as texts, numbers as their "%@" text.
  void setStockDict(const ns::Dictionary& dict);
  // A value that is no dictionary reads as an empty one.
  void setStockDict(const ns::Value& dict);

  ObserverToken addObserver(std::string_view key, Observer observer);
  void removeObserver(ObserverToken token);

 private:
  // A text property that can be nil (read as the empty text).
  struct Text {
    std::string text;
    bool nil = false;
    std::optional<std::string> value() const { return nil ? std::nullopt : std::optional<std::string>(text); }
    void set(std::optional<std::string> v) {
      nil = !v;
      text = v ? std::move(*v) : std::string();
    }
  };
  void notify(std::string_view key, const std::string& value) const;

  Text stockCode_;
  Text stockName_;
  int32_t stockType_ = 0;
  Text stockProp_;
  int32_t stockCommMode_ = 0;

  struct Observation {
    ObserverToken token;
    std::string key;
    std::shared_ptr<Observer> observer;
  };
  std::vector<Observation> observers_;
  ObserverToken nextToken_ = 1;
};

using kvxStockInfoPtr = std::shared_ptr<kvxStockInfo>;

// --- kind codes ---------------------------------------------------------------------
// Tested in this order where a kind falls into several classes.
bool kvxIsIndexKind(int32_t kind);             // 16, 32, 90, or family 0x1000 with a sub-market and low nibble 0 or 0xE
bool kvxIsExchangeKind(int32_t kind);          // family 0x1000, below 70 (unsigned), 210, 211
bool kvxIsExchangeSecurityKind(int32_t kind);  // exchange, not 16/32/51/52, low nibble not 0 or 0xE
bool kvxIsShareCountKind(int32_t kind);        // (kind & 0xFFF0) == 0x5F40
bool kvxIsTenThousandthKind(int32_t kind);     // 80..89, family 0x8000, (kind & 0xFF00) == 0x6100
bool kvxIsHKKind(int32_t kind);                // 110..112, family 0x2000
bool kvxIsHKConnectExcludedKind(int32_t kind); // Hong Kong kind with sub-market 0x300
bool kvxIsStockOptionKind(int32_t kind);       // (kind & 0xFF00) == 0x6100
bool kvxIsOuterMarketKind(int32_t kind);       // 90..109, family 0x5000
bool kvxIsOuterIndexKind(int32_t kind);        // outer market, and 90 or sub-market 0x100
bool kvxIsBlockIndexKind(int32_t kind);        // (kind & 0xFFF0) == 0x4660
bool kvxIsDomesticFuturesKind(int32_t kind);   // not a block index; 70..79 or family 0x4000; sub-market not 0x600
bool kvxIsPreferredShareKind(int32_t kind);    // (kind & 0xF00F) == 0x1005
bool kvxIsRepoKind(int32_t kind);              // 0x1103, 0x1203

// 10000 for a ten-thousandth kind, else 1000.
int32_t kvxPriceDivisor(int32_t kind);
// 1 for kind 0x1103 with a code beginning "204" or kind 0x1203 with one beginning "131".
int kvxIsRepoCode(std::string_view code, int32_t kind);
// 1 when the security is requested with level-2 data: rights held, an exchange security
// kind other than 16/32/51/52, and a low nibble of 1, 2, 6, 11 or 12. 0 for no security.
int kvxUseLevel2Quote(const kvxStockInfo* stock);
inline int kvxUseLevel2Quote(const kvxStockInfoPtr& stock) { return kvxUseLevel2Quote(stock.get()); }
