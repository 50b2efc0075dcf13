#pragma once
// The section configuration of one market page of the quote home: an array property list
// (documents folder first, then the bundle's "plist" folder) whose dictionaries describe the
// page's sections in display order. The page keeps the records and updates their rows,
// kinds and heights as answers arrive.
//
//   kvxHqTableConfig config(kvxHqTableConfig::configNameForMarket(12004));  // "kvxHSTableConfig"
//   for (auto& rec : config.ayData) ... rec->dictRequest, rec->ayShowColKeys ...
//
// Numbers may be written as numbers or as texts; a key of the wrong type (a dictionary where a
// text belongs) keeps its default, an element that is no dictionary makes no section, and a
// root that is no array makes no sections at all.
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"

class kvxHQTableDataObj {
 public:
  bool bOpen = true;
  bool bIndexUseArrow = true;
  bool bIndexUseBackColor = false;
  int64_t nSection = 0;
  std::string nsSectionName;
  double fSectionHeight = 35;
  double fRowHeight = 44;
  int64_t nMembers = 0;
  ns::Dictionary dictRequest;
  std::vector<std::string> ayStockType;
  std::string nsHQMenuID;
  std::string nsMarketID;
  int64_t nSectionType = 0;
  std::string nsOrderKey;
  ns::Array ayContent;
  std::vector<std::string> ayShowColKeys;
  double fCornerRadius = 0;
  std::optional<std::string> nsBackGroundColor;
  double fXMargin = 0;
  ns::Array ayAutoPushStock;
  int64_t nHQHeaderShowType = 0;
  double fSectionHeightEx = 35;
  double fRowHeightEx = 44;
  int64_t nMembersEx = 0;

  void setAyStockType(const std::vector<std::string>& kinds) { ayStockType = kinds; }
  void setAyShowColKeys(const std::vector<std::string>& keys) { ayShowColKeys = keys; }
  // Only text values are kept: every other value is a request field the server cannot read.
  void setDictRequest(const ns::Dictionary& request);
  // The request field found without regard to case; "" when absent.
  std::string requestField(std::string_view key) const;
};
using kvxHQTableDataObjPtr = std::shared_ptr<kvxHQTableDataObj>;

class kvxHqTableConfig {
 public:
  kvxHqTableConfig() = default;
  explicit kvxHqTableConfig(std::string name) { initWithConfig(std::move(name)); }

  static std::string configNameForMarket(int64_t market);

  void initWithConfig(std::string name);
  void initData();
  // Reads the records from an already loaded root (tests and documents copies).
  void initDataFromRoot(const ns::Value& root);

  kvxHQTableDataObjPtr dictionaryAtIndex(int64_t index) const;
  int64_t GetSectionAtIndex(int64_t index) const;
  std::optional<std::string> GetSectionNameAtIndex(int64_t index) const;
  const ns::Dictionary* GetRequestDataDictAtIndex(int64_t index) const;
  const std::vector<std::string>* GetStockTypeArrayAtIndex(int64_t index) const;
  void SetStockTypeArray(const std::vector<std::string>& kinds, int64_t index);
  void setView(const ns::Value& view, const std::string& key);

  std::string nsConfig;
  std::vector<kvxHQTableDataObjPtr> ayData;
  std::map<std::string, ns::Value> dictViews;
};
