#pragma once
// Outline data of a menu file: the top rows in display order and a table of item lines keyed
// by item name, each line kept split at "|". Menu files live in the resources; a copy under
// Documents wins.
//
// Main thread only (the forms and menus that read it); the free functions hold no state and
// may be called from any thread.
//
//   auto data = KVXOutLineData::initWithFile("kvxtestoutline");  // nullptr for ""
//   for (int64_t i = 0; i < data->OutlineCount(); ++i) ...
//   std::string title = data->titleForKey(name);                    // field 1, "" when missing
//   std::vector<std::string> f = kvxSplitFields("a||b", '|');        // {"a", "", "b"}
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Color.h"

class KVXOutLineData : public ns::Object {
 public:
  std::string className() const override { return "KVXOutLineData"; }

  // nullptr for an empty name; a missing or unreadable file gives empty data.
  static std::shared_ptr<KVXOutLineData> initWithFile(std::string_view name);
  static std::shared_ptr<KVXOutLineData> initWithData(const ns::Dictionary& dict);
  // A flat list of labels, row i named by i.
  static std::shared_ptr<KVXOutLineData> initWithData(const std::vector<std::string>& titles,
                                                      const std::vector<std::string>& contents);
  // The same with names 1024 + i and clear or account-select buttons tagged tag base + i.
  static std::shared_ptr<KVXOutLineData> initWithData(const std::vector<std::string>& titles,
                                                      const std::vector<std::string>& contents, int64_t nButtonTag,
                                                      bool bShowAdd = true);

  int64_t OutlineCount() const { return static_cast<int64_t>(Outlinelist.size()); }
  // nullptr outside the range.
  const ns::Dictionary* objectAtIndex(int64_t index) const;
  const std::vector<std::string>* arrayForKey(std::string_view name) const;
  // "" when the item or the field is missing.
  std::string stringForKey(std::string_view name, int64_t index) const;
  std::string objectForKey(std::string_view name, int64_t index) const { return stringForKey(name, index); }
  // Replaces an existing field only.
  void setObjecyForKey(std::string_view name, int64_t index, std::string value);

  std::string titleForKey(std::string_view name) const { return stringForKey(name, 1); }
  int64_t msgTypeForKey(std::string_view name) const;
  std::string nsParamForKey(std::string_view name) const { return stringForKey(name, 3); }
  // The "#"-separated control descriptors; nullopt when the field is empty.
  std::optional<std::vector<std::string>> controlTypeForKey(std::string_view name) const;
  std::optional<cg::Color> BackColorForKey(std::string_view name) const { return colorField(name, 9); }
  std::optional<cg::Color> SelectColorForKey(std::string_view name) const { return colorField(name, 10); }

  ns::Array Outlinelist;
  std::map<std::string, std::vector<std::string>, std::less<>> OutlineCell;

 private:
  std::optional<cg::Color> colorField(std::string_view name, int64_t index) const;
};
using KVXOutLineDataPtr = std::shared_ptr<KVXOutLineData>;

// An item line's fields by position: "kvxiconname", "kvxicontitle", "kvxiconmsgtype",
// "kvxiconchild", "kvxiconvalue", and the whole line under "kvxiconinit". An empty line or
// one beginning ";" gives the empty dictionary.
ns::Dictionary kvxMenuItemFields(std::string_view line);

// Splits at every separator, keeping empty fields.
std::vector<std::string> kvxSplitFields(std::string_view text, char separator);

// A menu property list: the Documents copy of "<name>.plist", else the resource.
std::optional<ns::Dictionary> kvxLoadMenuPlist(std::string_view name);
