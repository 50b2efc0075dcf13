/*
 * Splits the function menu into the user's chosen items and those still on offer, and moves an
 * item between the two lists by its function id. The starting split comes from the saved file and
 * the configured menu; moves then change the lists in memory and run the edit block. Saving
 * archives the chosen list to the same documents file that it was read from.
 */
#include "PLWAFinacingItemEditModel.h"

#include <algorithm>

#include "PLWAAppConfigManager.h"
#include "PLWAFinacingHomeViewModel.h"
#include "PLWAKeyedArchiver.h"
#include "PLWALayout.h"
#include "PLWAUtils.h"
#include "ui/Controls.h"

namespace {

// A null item yields 0, so callers test for null first; otherwise it would match an id of 0.
int64_t plwaFuncId(const PLWAConfigItemDetailPtr& item) { return item ? item->funcId().integerValue() : 0; }

}  // namespace

// --- the lists -----------------------------------------------------------------------------

PLWAFinacingItemEditModel::PLWAFinacingItemEditModel() {
  // Without a readable file the chosen list stays empty and the whole menu is on offer.
  if (auto saved = readSubItemsInDocumentFile(kPLWASubItemsFile)) myItems_ = PLWAModelsOf<PLWAConfigItemDetail>(*saved);
  allItems_ = getAllItems();
  // Must come last: it filters allItems_ against myItems_.
  moreItems_ = getMoreItems();
}

std::optional<ns::Value> PLWAFinacingItemEditModel::readSubItemsInDocumentFile(const std::string& fileName) const {
  return PLWAKeyedArchiver::unarchiveObjectWithFile(PLWAUtils::getDocumentFilePath(fileName));
}

std::vector<PLWAConfigItemDetailPtr> PLWAFinacingItemEditModel::getAllItems() const {
  auto menu = PLWAAppConfigManager::defaultAppConfigManager().getAllFuncMenu();
  return menu ? menu->items() : std::vector<PLWAConfigItemDetailPtr>();
}

std::vector<PLWAConfigItemDetailPtr> PLWAFinacingItemEditModel::getMoreItems() const {
  std::vector<PLWAConfigItemDetailPtr> more;
  for (const auto& item : allItems_) {
    if (!item) continue;
    const int64_t id = plwaFuncId(item);
    const bool chosen = std::any_of(myItems_.begin(), myItems_.end(),
                                    [id](const PLWAConfigItemDetailPtr& mine) { return mine && plwaFuncId(mine) == id; });
    if (!chosen) more.push_back(item);
  }
  return more;
}

// --- the rules -----------------------------------------------------------------------------

PLWAFinacingItemEditViewModel::PLWAFinacingItemEditViewModel()
    : itemModel_(std::make_shared<PLWAFinacingItemEditModel>()) {}

bool PLWAFinacingItemEditViewModel::updateItemsWithItem(const ui::Button& button) {
  return updateItemsWithFuncId(button.tag());
}

bool PLWAFinacingItemEditViewModel::updateItemsWithFuncId(int64_t funcId) {
  auto& mine = getMyItems();
  auto& more = getMoreItems();
  // Removal is tried before the limit check, so a full list can still be reduced.
  for (auto it = mine.begin(); it != mine.end(); ++it) {
    if (!*it || plwaFuncId(*it) != funcId) continue;
    // Keeps the item alive past the erase, which also invalidates the iterator; hence the return
    // within the loop.
    auto item = *it;
    mine.erase(it);
    more.push_back(std::move(item));
    if (editBlock_) editBlock_();
    return true;
  }
  if (mine.size() >= kMaxItems) {
    PLWAShowAlert("温馨提示", kLimitMessage);
    return false;
  }
  // An id that names no offered item leaves both lists as they are (no empty item is made).
  auto item = getDictInAllitemsWithFucid(funcId);
  if (!item) return false;
  mine.push_back(item);
  // Matches the shared pointer itself, not the id, so just this one entry goes.
  more.erase(std::find(more.begin(), more.end(), item));
  if (editBlock_) editBlock_();
  return true;
}

PLWAConfigItemDetailPtr PLWAFinacingItemEditViewModel::getDictInAllitemsWithFucid(int64_t funcId) const {
  for (const auto& item : itemModel_->moreItems())
    if (item && plwaFuncId(item) == funcId) return item;
  return nullptr;
}

double PLWAFinacingItemEditViewModel::gridHeight(size_t n) {
  // Rounds up to rows of four: 4 items give 7 / 4 = 1 row, 5 give 8 / 4 = 2, and none give 0,
  // leaving only the fixed part of the height.
  const double rows = static_cast<double>((n + 3) / 4);
  return rows * (PLWAScaledHeight(65, 77) + PLWAScaledHeight(8, 10)) + PLWAScaledHeight(38, 45);
}

// The heights reflect the lists at the time of the call, so a move needs a new call.
void PLWAFinacingItemEditViewModel::getCellHeight() {
  myItemHeight_ = gridHeight(getMyItems().size());
  moreItemHeight_ = gridHeight(getMoreItems().size());
}

bool PLWAFinacingItemEditViewModel::cacheSubItems() { return writeToDocumentWithDict(getMyItems()); }

bool PLWAFinacingItemEditViewModel::writeToDocumentWithDict(const std::vector<PLWAConfigItemDetailPtr>& items) const {
  return PLWAKeyedArchiver::archiveRootObject(PLWAModelArray(items), PLWAUtils::getDocumentFilePath(kPLWASubItemsFile));
}
