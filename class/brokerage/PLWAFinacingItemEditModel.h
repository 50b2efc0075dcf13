#pragma once
// The lists behind the customisation screen of the home page's function grid: the user's
// chosen items (myItems, in grid order), the catalogue's other items (moreItems) and the
// whole catalogue ("funcItem.json", allItems). Items are the same item when their funcId
// values are equal. A tap moves an item between the lists: a chosen one to the end of the
// more list (the limit does not apply), a more one to the end of the chosen list while it
// holds fewer than nine ("您最多只能定制9个" otherwise). The chosen list is stored as
// "subItemsPlist.plst" in the documents folder (the keyed archive the home loader reads)
// only by cacheSubItems; a screen left without it keeps the file as it was.
//
// Promises: main queue only. The file and the catalogue are read once, when the model is
// made; a stored list of more than nine is shown whole. A tag that names no item of either
// list changes nothing.
//
//   auto vm = std::make_shared<PLWAFinacingItemEditViewModel>();
//   vm->setEditBlock([weak] { if (auto s = weak.lock()) s->reload(); });
//   vm->updateItemsWithItem(button);   // the tapped item's button, tagged with its funcId
//   vm->cacheSubItems();
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PLWAConfigModels.h"
#include "foundation/Value.h"

namespace ui {
class Button;
}

class PLWAFinacingItemEditModel : public ns::Object {
 public:
  PLWAFinacingItemEditModel();
  std::string className() const override { return "PLWAFinacingItemEditModel"; }

  // The unarchived root of that documents file; nullopt when it is missing or unreadable.
  std::optional<ns::Value> readSubItemsInDocumentFile(const std::string& fileName) const;
  std::vector<PLWAConfigItemDetailPtr> getAllItems() const;
  // The catalogue's items, in its order, whose funcId matches no chosen item.
  std::vector<PLWAConfigItemDetailPtr> getMoreItems() const;

  std::vector<PLWAConfigItemDetailPtr>& myItems() { return myItems_; }
  std::vector<PLWAConfigItemDetailPtr>& moreItems() { return moreItems_; }
  std::vector<PLWAConfigItemDetailPtr>& allItems() { return allItems_; }

 private:
  std::vector<PLWAConfigItemDetailPtr> myItems_, moreItems_, allItems_;
};

class PLWAFinacingItemEditViewModel : public ns::Object {
 public:
  static constexpr size_t kMaxItems = 9;
  static constexpr const char* kLimitMessage = "您最多只能定制9个";

  PLWAFinacingItemEditViewModel();
  std::string className() const override { return "PLWAFinacingItemEditViewModel"; }

  std::vector<PLWAConfigItemDetailPtr>& getMyItems() { return itemModel_->myItems(); }
  std::vector<PLWAConfigItemDetailPtr>& getMoreItems() { return itemModel_->moreItems(); }
  std::vector<PLWAConfigItemDetailPtr>& getAllItems() { return itemModel_->allItems(); }

  // Moves the item of the button's tag between the lists; true when something changed
  // (editBlock has then run).
  bool updateItemsWithItem(const ui::Button& button);
  bool updateItemsWithFuncId(int64_t funcId);
  // The more item with that funcId; nullptr when there is none.
  PLWAConfigItemDetailPtr getDictInAllitemsWithFucid(int64_t funcId) const;
  // Fills myItemHeight and moreItemHeight: ⌈n ÷ 4⌉ × (item row + gap) + header.
  void getCellHeight();
  // Writes the chosen list to "subItemsPlist.plst".
  bool cacheSubItems();
  bool writeToDocumentWithDict(const std::vector<PLWAConfigItemDetailPtr>& items) const;
  // The height of a grid of n items.
  static double gridHeight(size_t n);

  double myItemHeight() const { return myItemHeight_; }
  double moreItemHeight() const { return moreItemHeight_; }
  const std::function<void()>& editBlock() const { return editBlock_; }
  void setEditBlock(std::function<void()> b) { editBlock_ = std::move(b); }
  const std::shared_ptr<PLWAFinacingItemEditModel>& itemModel() const { return itemModel_; }

 private:
  double myItemHeight_ = 0, moreItemHeight_ = 0;
  std::function<void()> editBlock_;
  std::shared_ptr<PLWAFinacingItemEditModel> itemModel_;
};
