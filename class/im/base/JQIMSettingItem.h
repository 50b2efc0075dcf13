#pragma once
// The row models the messaging settings and information tables are built from: a
// JQIMSettingItem describes one row (title, subtitle, pictures, style class, item type), a
// JQIMSettingGroup one table section. Plain records; the cells show them.
//
//   auto group = JQIMSettingGroup::initWithHeaderTitle(std::nullopt, "footer", {
//       JQIMSettingItem::initWithTitle("自动登录", JQIMSettingItemTypeSwitch),
//       JQIMSettingItem::initWithTitle("当前版本号", "2.1.0")});
//   group->itemAtIndex(0)->type();  // 6
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Image.h"

// The item types the cells lay out.
enum JQIMSettingItemType : int64_t {
  JQIMSettingItemTypePlain = 0,        // title; subtitle and sub picture at the right
  JQIMSettingItemTypeSmallPicture = 1, // title; subtitle at the far right, a small picture before it
  JQIMSettingItemTypeStrip = 2,        // title; the subtitle, or a strip of small pictures
  JQIMSettingItemTypeButton = 3,       // a button across the row captioned with the title
  JQIMSettingItemTypeRounded = 4,      // title; a rounded sub picture at the right
  JQIMSettingItemTypeCentred = 5,      // the title alone, centred
  JQIMSettingItemTypeSwitch = 6,       // title; a switch at the right
};

// A web address given as a sub picture (loaded with a placeholder).
struct JQIMImageURL {
  std::string url;
  friend bool operator==(const JQIMImageURL&, const JQIMImageURL&) = default;
};
// A sub picture: none, a picture name of the messaging bundle, picture bytes, a decoded
// picture, or a web address.
using JQIMSubImage = std::variant<std::monostate, std::string, ns::Data, cg::ImagePtr, JQIMImageURL>;

class JQIMSettingItem : public ns::Object {
 public:
  std::string className() const override { return "JQIMSettingItem"; }
  using Ptr = std::shared_ptr<JQIMSettingItem>;

  static Ptr initWithTitle(std::string title);
  static Ptr initWithTitle(std::string title, int64_t type);
  static Ptr initWithTitle(std::string title, std::string subTitle);
  static Ptr initWithTitle(std::string title, std::string subTitle, int64_t type);
  static Ptr initWithTitle_imageName(std::string title, std::string imageName);
  static Ptr initWithTitle_subImage(std::string title, JQIMSubImage subImage);
  static Ptr initWithTitle_subImage(std::string title, JQIMSubImage subImage, int64_t type);
  // Type 2.
  static Ptr initWithTitle_subImages(std::string title, std::vector<std::string> subImages);
  static Ptr initWithTitle(std::string title, std::string subTitle, std::string imageName, JQIMSubImage subImage);
  // The designated form; the picture address stays empty.
  static Ptr initWithTitle(std::string title, std::string subTitle, std::string imageName, JQIMSubImage subImage,
                           int64_t type);
  // The sub picture stays empty.
  static Ptr initWithTitle_subImageURL(std::string title, std::string subTitle, std::string imageName,
                                       std::string subImageURL, int64_t type);
  static Ptr initWithTitle_cssClass(std::string title, std::string cssClass);

  int64_t type() const { return type_; }
  void setType(int64_t t) { type_ = t; }
  const std::string& imageName() const { return imageName_; }
  void setImageName(std::string v) { imageName_ = std::move(v); }
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }
  const std::string& subTitle() const { return subTitle_; }
  void setSubTitle(std::string v) { subTitle_ = std::move(v); }
  const JQIMSubImage& subImage() const { return subImage_; }
  void setSubImage(JQIMSubImage v) { subImage_ = std::move(v); }
  const std::vector<std::string>& subImages() const { return subImages_; }
  void setSubImages(std::vector<std::string> v) { subImages_ = std::move(v); }
  // Kept for the screens; the cells do not show it.
  const std::string& subImageURL() const { return subImageURL_; }
  void setSubImageURL(std::string v) { subImageURL_ = std::move(v); }
  // The icon class list screens style their icon with; the cells do not apply it.
  const std::string& cssClass() const { return cssClass_; }
  void setCssClass(std::string v) { cssClass_ = std::move(v); }

 private:
  int64_t type_ = JQIMSettingItemTypePlain;
  std::string imageName_, title_, subTitle_, subImageURL_, cssClass_;
  JQIMSubImage subImage_;
  std::vector<std::string> subImages_;
};

class JQIMSettingGroup : public ns::Object {
 public:
  std::string className() const override { return "JQIMSettingGroup"; }
  using Ptr = std::shared_ptr<JQIMSettingGroup>;

  // The rows in the order given, up to the first missing one (the list's end).
  static Ptr initWithHeaderTitle(std::optional<std::string> headerTitle, std::optional<std::string> footerTitle,
                                 const std::vector<JQIMSettingItem::Ptr>& settingItems);

  const std::optional<std::string>& headerTitle() const { return headerTitle_; }
  void setHeaderTitle(std::optional<std::string> v) { headerTitle_ = std::move(v); }
  const std::optional<std::string>& footerTitle() const { return footerTitle_; }
  void setFooterTitle(std::optional<std::string> v) { footerTitle_ = std::move(v); }
  std::vector<JQIMSettingItem::Ptr>& items() { return items_; }
  const std::vector<JQIMSettingItem::Ptr>& items() const { return items_; }
  // nullptr for an index past the rows.
  JQIMSettingItem::Ptr itemAtIndex(int64_t index) const;
  // The number of rows, cached again at every read.
  int64_t itemsCount();

 private:
  std::optional<std::string> headerTitle_, footerTitle_;
  std::vector<JQIMSettingItem::Ptr> items_;
  int64_t itemsCount_ = 0;
};
