/*
 * Builds a menu tree from nested dictionaries, menu lines or market rows, and maps flat row
 * numbers of a table to nodes of that tree. Each builder clears the old children, fills in the
 * node, recurses, and keeps only children whose cellShow is true. getShowChildCount and
 * childAtIndex rely on that and walk the tree in the same depth-first order, going down only into
 * expanded nodes.
 */
#include "kvxUITableListInfo.h"

#include <algorithm>
#include <cctype>

#include "KVXUIBaseView.h"

namespace {

// A missing key counts as false, so a dictionary node without "Show" is hidden and its parent
// drops it.
bool boolOf(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  return v && v->boolValue();
}

}  // namespace

void kvxUITableListInfo::setKvxTableDictionary(const ns::Dictionary& dict) {
  cellayChild.clear();
  cellShow = boolOf(dict, "Show");
  cellExpand = boolOf(dict, "Expanded");
  if (const ns::Value* v = dict.find("Image")) cellImageName = v->stringValue();
  if (const ns::Value* v = dict.find("MenuTitle")) cellTitle_ = v->stringValue();
  std::string line = dict.get("MenuData").stringValue();
  if (!line.empty()) {
    cellInfo = kvxMenuItemFields(line);
    // The title from MenuData replaces MenuTitle, even when it is empty.
    cellTitle_ = cellInfo->get("kvxicontitle").stringValue();
    std::string last = kvxSplitFields(line, '|').back();
    // A last field of F or f hides the node whatever "Show" said.
    if (last == "F" || last == "f") cellShow = false;
  }
  const ns::Value* level = dict.find("Level");
  cellLevel = level ? level->integerValue() : 0;
  if (const ns::Value* children = dict.find("children"); children && children->isArray())
    setAyNSDictionaryChild(children->array());
}

void kvxUITableListInfo::setAyNSDictionaryChild(const ns::Array& dicts) {
  cellayChild.clear();
  for (const auto& v : dicts) {
    const ns::Dictionary* d = v.ifDictionary();
    if (!d) continue;
    auto child = std::make_shared<kvxUITableListInfo>();
    // The child is built in full before its cellShow is known, so a hidden node takes its whole
    // subtree with it.
    child->setKvxTableDictionary(*d);
    if (child->cellShow) cellayChild.push_back(std::move(child));
  }
}

void kvxUITableListInfo::setPlistfile(std::string_view plistName, std::string_view line) {
  std::optional<ns::Dictionary> file;
  if (!plistName.empty()) file = kvxLoadMenuPlist(plistName);
  // The set starts empty and is shared by the whole recursion; buildFromLine uses the file pointer
  // only during the call, so the local copy is enough.
  std::set<std::string> ancestors;
  buildFromLine(file ? &*file : nullptr, line, ancestors);
}

void kvxUITableListInfo::buildFromLine(const ns::Dictionary* file, std::string_view line,
                                       std::set<std::string>& ancestors) {
  cellayChild.clear();
  cellInfo = kvxMenuItemFields(line);
  if (cellInfo->empty()) {
    cellShow = cellExpand = false;
    cellImageName = "";
    cellTitle_ = "";
    return;
  }
  cellShow = true;
  cellExpand = false;
  cellImageName = cellInfo->get("kvxiconname").stringValue();
  cellTitle_ = cellInfo->get("kvxicontitle").stringValue();
  if (!file) return;
  const std::string key = cellInfo->get("kvxiconchild").stringValue();
  const ns::Value* list = key.empty() ? nullptr : file->find(key);
  if (!list || !list->isArray()) return;
  // The set holds only the lists on the path from the root to this node. Erasing the key after the
  // loop lets two siblings open the same list, while a child that names its own list is left out.
  ancestors.insert(key);
  for (const auto& v : list->array()) {
    const std::string* childLine = v.ifText();
    if (!childLine) continue;
    // A child leading back to a list on the way here would recurse for ever (menu files can
    // come from Documents): it is left out.
    std::string childKey = kvxMenuItemFields(*childLine).get("kvxiconchild").stringValue();
    if (!childKey.empty() && ancestors.count(childKey)) continue;
    auto child = std::make_shared<kvxUITableListInfo>();
    // The level is set before the recursion because grandchildren derive theirs from it.
    child->cellLevel = cellLevel + 1;
    child->buildFromLine(file, *childLine, ancestors);
    if (child->cellShow) cellayChild.push_back(std::move(child));
  }
  ancestors.erase(key);
}

void kvxUITableListInfo::setAyValueChild(const std::vector<std::string>& lines) {
  cellayChild.clear();
  for (const auto& line : lines) {
    auto child = std::make_shared<kvxUITableListInfo>();
    child->cellLevel = cellLevel + 1;
    std::set<std::string> none;
    // With no file the lines cannot open lists of their own, so these children have no children.
    child->buildFromLine(nullptr, line, none);
    if (child->cellShow) cellayChild.push_back(std::move(child));
  }
}

void kvxUITableListInfo::setMarketMenu(const ns::Dictionary& row, const KVXOutLineData& data) {
  buildFromRow(row, data);
}

void kvxUITableListInfo::buildFromRow(const ns::Dictionary& row, const KVXOutLineData& data) {
  cellayChild.clear();
  cellInfo = row;
  if (row.empty()) {
    cellShow = cellExpand = false;
    cellImageName = "";
    cellTitle_ = "";
    return;
  }
  cellShow = boolOf(row, "Show");
  cellExpand = boolOf(row, "Expanded");
  // The "Image" text serves here as the key by which the title is looked up.
  cellTitle_ = data.titleForKey(row.get("Image").stringValue());
  const ns::Value* children = row.find("children");
  if (!children || !children->isArray()) return;
  for (const auto& v : children->array()) {
    const ns::Dictionary* d = v.ifDictionary();
    if (!d) continue;
    auto child = std::make_shared<kvxUITableListInfo>();
    const ns::Value* level = d->find("Level");
    child->cellLevel = level ? level->integerValue() : 0;
    child->buildFromRow(*d, data);
    if (child->cellShow) cellayChild.push_back(std::move(child));
  }
}

// start is what the node itself counts for: 0 leaves it out, 1 includes it. For an expanded root
// with A, B and C, where B is expanded with two children, a start of 0 gives 1 + 3 + 1 = 5.
int64_t kvxUITableListInfo::getShowChildCount(int64_t start) const {
  if (!cellShow) return 0;
  if (!cellExpand || cellayChild.empty()) return start;
  int64_t n = start;
  for (const auto& c : cellayChild) n += c->getShowChildCount(1);
  return n;
}

// Index 0 is the first child, not this node. The caller's number is used up during the search, so
// pass a copy if it is needed later.
kvxUITableListInfoPtr kvxUITableListInfo::childAtIndex(int64_t* index) const {
  if (!index || !cellShow || !cellExpand || cellayChild.empty()) return nullptr;
  const int64_t count = getShowChildCount(0);
  // Taking off the whole subtree lets the parent go on with the next sibling. In the tree above,
  // index 4 becomes 3 after A and 2 after B; B's two children bring it to 0, which is C.
  if (*index >= count) {
    *index -= count;
    return nullptr;
  }
  // Each child takes one row here without a look at its cellShow, so a hidden child in the list
  // would put this out of step with getShowChildCount.
  for (const auto& c : cellayChild) {
    if (*index == 0) return c;
    *index -= 1;
    if (auto hit = c->childAtIndex(index)) return hit;
  }
  return nullptr;
}

std::string kvxUITableListInfo::cellTitle() const {
  // With bLocalTitle set, a title found by the function number wins; a missing or empty one falls
  // back to the stored title.
  if (cellInfo && bLocalTitle) {
    if (const ns::Value* fn = cellInfo->find("kvxiconmsgtype")) {
      auto local = kvxFunctionTitle(fn->integerValue());
      if (local && !local->empty()) return *local;
    }
  }
  return cellTitle_.value_or("");
}
