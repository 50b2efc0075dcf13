#pragma once
// One node of a menu tree, built from a dictionary, from an item line with its children in a
// property-list file, or from a row of outline data; it counts and indexes its visible
// descendants depth first.
//
// Main thread only.
//
//   auto root = std::make_shared<kvxUITableListInfo>();
//   root->setKvxTableDictionary(item);  // or setPlistfile / setMarketMenu
//   int64_t index = 2;
//   auto third = root->childAtIndex(&index);  // the third visible descendant, or nullptr
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "KVXOutLineData.h"
#include "foundation/Value.h"

class kvxUITableListInfo;
using kvxUITableListInfoPtr = std::shared_ptr<kvxUITableListInfo>;

class kvxUITableListInfo : public ns::Object {
 public:
  std::string className() const override { return "kvxUITableListInfo"; }

  void setKvxTableDictionary(const ns::Dictionary& dict);
  // Children come from the file's arrays named by each line's child key. A child whose key
  // leads back to one of its ancestors would close a cycle and is skipped.
  void setPlistfile(std::string_view plistName, std::string_view line);
  void setMarketMenu(const ns::Dictionary& row, const KVXOutLineData& data);
  void setAyValueChild(const std::vector<std::string>& lines);
  void setAyNSDictionaryChild(const ns::Array& dicts);

  int64_t getShowChildCount(int64_t start) const;
  // The visible descendant at *index (depth-first pre-order); nullptr when it lies beyond
  // this node, with *index lowered by this node's visible-descendant count.
  kvxUITableListInfoPtr childAtIndex(int64_t* index) const;

  // The localised title of the function number when asked for and found, else the stored
  // title ("" when none).
  std::string cellTitle() const;
  void setCellTitle(std::optional<std::string> t) { cellTitle_ = std::move(t); }

  bool cellShow = false;
  bool cellExpand = false;
  int64_t cellLevel = 1;
  std::optional<std::string> cellImageName;
  std::optional<ns::Dictionary> cellInfo;
  std::vector<kvxUITableListInfoPtr> cellayChild;
  bool bSelected = false;
  bool bLocalTitle = true;

 private:
  void buildFromLine(const ns::Dictionary* file, std::string_view line, std::set<std::string>& ancestors);
  void buildFromRow(const ns::Dictionary& row, const KVXOutLineData& data);
  std::optional<std::string> cellTitle_;
};
