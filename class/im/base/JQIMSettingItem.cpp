/*
 * Builds the records that the settings tables read: single rows and the sections that hold them.
 * The row factories all go through one helper that fills the common fields, and a few then set one
 * extra field on the returned item before handing it out. A section shares its rows with the
 * caller through shared pointers, so a later change to a row shows in both places.
 */
#include "JQIMSettingItem.h"

#include <utility>

namespace {
// Goes through the public setters, so the fields it doesn't take (picture strip, picture address,
// style class) keep their empty defaults. An empty brace passed as subImage gives std::monostate,
// the variant's first alternative, which means no sub picture.
JQIMSettingItem::Ptr jqimMakeItem(std::string title, std::string subTitle, std::string imageName, JQIMSubImage subImage,
                                  int64_t type) {
  auto item = std::make_shared<JQIMSettingItem>();
  item->setTitle(std::move(title));
  item->setSubTitle(std::move(subTitle));
  item->setImageName(std::move(imageName));
  item->setSubImage(std::move(subImage));
  item->setType(type);
  return item;
}
}  // namespace

JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle(std::string title) {
  return jqimMakeItem(std::move(title), {}, {}, {}, JQIMSettingItemTypePlain);
}
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle(std::string title, int64_t type) {
  return jqimMakeItem(std::move(title), {}, {}, {}, type);
}
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle(std::string title, std::string subTitle) {
  return jqimMakeItem(std::move(title), std::move(subTitle), {}, {}, JQIMSettingItemTypePlain);
}
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle(std::string title, std::string subTitle, int64_t type) {
  return jqimMakeItem(std::move(title), std::move(subTitle), {}, {}, type);
}
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle_imageName(std::string title, std::string imageName) {
  return jqimMakeItem(std::move(title), {}, std::move(imageName), {}, JQIMSettingItemTypePlain);
}
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle_subImage(std::string title, JQIMSubImage subImage) {
  return jqimMakeItem(std::move(title), {}, {}, std::move(subImage), JQIMSettingItemTypePlain);
}
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle_subImage(std::string title, JQIMSubImage subImage, int64_t type) {
  return jqimMakeItem(std::move(title), {}, {}, std::move(subImage), type);
}
// The type is fixed to the strip here, even for an empty list; the names go to subImages_, while
// subImage_ stays std::monostate.
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle_subImages(std::string title, std::vector<std::string> subImages) {
  auto item = jqimMakeItem(std::move(title), {}, {}, {}, JQIMSettingItemTypeStrip);
  item->setSubImages(std::move(subImages));
  return item;
}
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle(std::string title, std::string subTitle, std::string imageName,
                                                    JQIMSubImage subImage) {
  return jqimMakeItem(std::move(title), std::move(subTitle), std::move(imageName), std::move(subImage),
                      JQIMSettingItemTypePlain);
}
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle(std::string title, std::string subTitle, std::string imageName,
                                                    JQIMSubImage subImage, int64_t type) {
  return jqimMakeItem(std::move(title), std::move(subTitle), std::move(imageName), std::move(subImage), type);
}
// The address is only stored in subImageURL_. For a web picture in the sub picture itself, pass a
// JQIMImageURL as subImage to one of the other factories.
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle_subImageURL(std::string title, std::string subTitle,
                                                                std::string imageName, std::string subImageURL,
                                                                int64_t type) {
  auto item = jqimMakeItem(std::move(title), std::move(subTitle), std::move(imageName), {}, type);
  item->setSubImageURL(std::move(subImageURL));
  return item;
}
JQIMSettingItem::Ptr JQIMSettingItem::initWithTitle_cssClass(std::string title, std::string cssClass) {
  auto item = jqimMakeItem(std::move(title), {}, {}, {}, JQIMSettingItemTypePlain);
  item->setCssClass(std::move(cssClass));
  return item;
}

JQIMSettingGroup::Ptr JQIMSettingGroup::initWithHeaderTitle(std::optional<std::string> headerTitle,
                                                            std::optional<std::string> footerTitle,
                                                            const std::vector<JQIMSettingItem::Ptr>& settingItems) {
  auto group = std::make_shared<JQIMSettingGroup>();
  group->headerTitle_ = std::move(headerTitle);
  group->footerTitle_ = std::move(footerTitle);
  for (const auto& item : settingItems) {
    // A null pointer ends the list instead of being skipped: {a, b, null, c} gives two rows and c
    // is dropped. It also keeps null rows out of items_ at this point.
    if (!item) break;
    group->items_.push_back(item);
  }
  group->itemsCount_ = static_cast<int64_t>(group->items_.size());
  return group;
}

JQIMSettingItem::Ptr JQIMSettingGroup::itemAtIndex(int64_t index) const {
  // The sign is tested before the cast to size_t, where -1 would turn into a huge index.
  if (index < 0 || index >= static_cast<int64_t>(items_.size())) return nullptr;
  return items_[static_cast<size_t>(index)];
}

// Counts afresh because items() hands out the vector for changes: with two rows built and one
// pushed later, this returns 3.
int64_t JQIMSettingGroup::itemsCount() {
  itemsCount_ = static_cast<int64_t>(items_.size());
  return itemsCount_;
}
