#pragma once
// The detail screen's layout configuration: one property-list file describes every market
// kind at once (header height and kind, field keys, the groups of switchable sections), and
// each security is mapped to one market entry by its kind code and a few code rules.
//
// Records are plain reference objects: the configuration owns its market entries, an entry
// its section groups, a group its segments. Main thread only; the file is read once, in
// initWithConfig.
//
//   auto config = kvxTrendDetailConfig::createForQuoteStyle();   // by nQuoteShowStyle
//   if (config) {
//     auto entry = config->GetSectionDetailByStockInfo(stock);   // the header's entry
//     auto group = config->GetSectionAtIndex(0, stock);          // first section group
//   }
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "kvxStockInfo.h"

// One segment of a section group.
class kvxSectionObj : public ns::Object {
 public:
  std::string className() const override { return "kvxSectionObj"; }
  std::string nsTitle, nsType, nsURL;
  double fRowHeight = 0;
  int64_t fRowCount = 0;
  double fXMargin = 0;
};
using kvxSectionObjPtr = std::shared_ptr<kvxSectionObj>;

// One group of segments: one table section of the screen.
class kvxTrendDetailSectionObj : public ns::Object {
 public:
  std::string className() const override { return "kvxTrendDetailSectionObj"; }
  double fSectionHeight = 0, fRowHeight = 0;
  int64_t fRowCount = 0;
  double fXMargin = 0;
  std::vector<kvxSectionObjPtr> aySections;
  // Run-time state the screen keeps: the segment bar, the selected segment and the content
  // views made so far, keyed by the segment index as decimal text.
  std::shared_ptr<ns::Object> pSegcontrolView;
  int64_t nCurrentIndex = 0;
  ns::Dictionary dictShowViews;
};
using kvxTrendDetailSectionObjPtr = std::shared_ptr<kvxTrendDetailSectionObj>;

// One market entry: the header and its section groups.
class kvxTrendDetailObj : public ns::Object {
 public:
  std::string className() const override { return "kvxTrendDetailObj"; }
  bool bShowUserStock = false, bShowBlock = false, bShowExchange = false, bShowTradeStock = false;
  int64_t nQuoteType = 0;
  double fQuoteHeight = 0, fVerticalPriceHeight = 0, fVerticalPriceHeightEx = 0, fVerticalFundflowHeight = 0;
  int64_t nQuoetShowType = 0;
  std::vector<kvxTrendDetailSectionObjPtr> aySections;
  // The "keys" and "exchangekeys" lists as the file has them: the newer headers take
  // {"name", "keyname"} entries.
  ns::Array ayQuoteKeyEntries, ayQuoteExchangeKeyEntries;

  void setAyQuoteKeys(const std::vector<std::string>& keys) { ayQuoteKeys_.assign(keys.begin(), keys.end()); }
  void setAyQuoteExchangeKeys(const std::vector<std::string>& keys) {
    ayQuoteExchangeKeys_.assign(keys.begin(), keys.end());
  }
  const std::vector<kvxTrendDetailSectionObjPtr>& GetSections() const { return aySections; }
  const std::vector<std::string>& GetQuoteKeys() const { return ayQuoteKeys_; }
  const std::vector<std::string>& GetQuoteExchangeKeys() const { return ayQuoteExchangeKeys_; }

 private:
  std::vector<std::string> ayQuoteKeys_, ayQuoteExchangeKeys_;
};
using kvxTrendDetailObjPtr = std::shared_ptr<kvxTrendDetailObj>;

class kvxTrendDetailConfig : public ns::Object {
 public:
  std::string className() const override { return "kvxTrendDetailConfig"; }

  // The file of the quote feature switch nQuoteShowStyle (0 "kvxTrendDetailConfigNew", 1
  // "kvxTrendDetailConfig", 2 "kvxTrendDetailConfigEx"; 0 and 2 take the version suffix);
  // nullopt for any other value.
  static std::optional<std::string> configNameForQuoteStyle(int64_t style);
  // The configuration of that file; nullptr when the switch names none.
  static std::shared_ptr<kvxTrendDetailConfig> createForQuoteStyle();

  // Loads and parses the file through the dictionary-plist loader; the market entries of an
  // earlier parse are dropped first.
  void initWithConfig(const std::string& name);

  // The market key of a kind code; never empty.
  static std::string GetKeyByStockType(uint32_t kind);
  // The same, turned into "ZYHGSZTrend" by the Shenzhen repo rule for a non-empty code.
  static std::string GetKeyByStockType(uint32_t kind, const std::string& code);

  // The header's entry: key by kind, the Hong Kong index and repo rules, else "DefaultTrend".
  kvxTrendDetailObjPtr GetSectionDetailByStockInfo(const kvxStockInfoPtr& stock) const;
  kvxTrendDetailObjPtr GetSectionDetailByStockType(uint32_t kind) const { return GetSectionDetail(GetKeyByStockType(kind)); }
  kvxTrendDetailObjPtr GetSectionDetail(const std::string& key) const;

  // A section group; nullptr for an index below 0 or past the last group.
  kvxTrendDetailSectionObjPtr GetSectionAtIndex(int64_t index, const std::string& key) const;
  kvxTrendDetailSectionObjPtr GetSectionAtIndex(int64_t index, uint32_t kind) const {
    return GetSectionAtIndex(index, GetKeyByStockType(kind));
  }
  kvxTrendDetailSectionObjPtr GetSectionAtIndex(int64_t index, const kvxStockInfoPtr& stock) const;
  // The position of a group in the entry; 0 for nullptr, kNotFound when it is not there.
  static constexpr int64_t kNotFound = INT64_MAX;
  int64_t GetSectionIndexWithObj(const kvxTrendDetailSectionObjPtr& group, uint32_t kind) const;
  int64_t GetSectionIndexWithObj(const kvxTrendDetailSectionObjPtr& group, const kvxStockInfoPtr& stock) const;

  int32_t bToolbarAlways = 0;
  int64_t nTitleType = 0;
  double fBottomHeight = 0;
  std::map<std::string, kvxTrendDetailObjPtr> dictMarkets;

 private:
  int64_t indexIn(const std::string& key, const kvxTrendDetailSectionObjPtr& group) const;
};
