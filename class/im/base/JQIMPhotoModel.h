#pragma once
// The records of the chat's photo picking: an album of the photo library (JQIMAlbumModel),
// one photo (JQIMPhotoModel) and the mutable list the picker screens share by reference
// (JQIMPhotoArray: the grid's selection, which the preview edits and the close notification
// carries).
//
// Promises: a photo's thumbnail and full-screen picture are each produced once, on their
// first read from any queue, under the photo's own lock, so readers on several queues get
// the one same picture (and a read that is under way makes the others wait for it); a set
// picture replaces what was produced. The tick state and the list are main-queue only.
//
//   auto photo = std::make_shared<JQIMPhotoModel>(asset);
//   gcd::async(gcd::globalQueue(), [photo] { auto thumb = photo->thumbImage(); ... });
//   auto chosen = std::make_shared<JQIMPhotoArray>();
//   chosen->items.push_back(photo);
//   ns::NotificationCenter::defaultCenter().postNotificationName("JQIMImagePickerCloseEvent", ns::Value(chosen));
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Image.h"
#include "kits/AssetsLibrary.h"

class JQIMAlbumModel : public ns::Object {
 public:
  std::string className() const override { return "JQIMAlbumModel"; }
  const std::string& albumName() const { return albumName_; }
  void setAlbumName(std::string n) { albumName_ = std::move(n); }
  const kits::AssetsGroupPtr& albumGroup() const { return albumGroup_; }
  void setAlbumGroup(kits::AssetsGroupPtr g) { albumGroup_ = std::move(g); }
  int64_t photoCount() const { return photoCount_; }
  void setPhotoCount(int64_t n) { photoCount_ = n; }
  const cg::ImagePtr& thumbImage() const { return thumbImage_; }
  void setThumbImage(cg::ImagePtr i) { thumbImage_ = std::move(i); }

 private:
  std::string albumName_;
  kits::AssetsGroupPtr albumGroup_;
  int64_t photoCount_ = 0;
  cg::ImagePtr thumbImage_;
};
using JQIMAlbumModelRef = std::shared_ptr<JQIMAlbumModel>;

class JQIMPhotoModel : public ns::Object {
 public:
  JQIMPhotoModel() = default;
  explicit JQIMPhotoModel(kits::PhotoAssetPtr asset) : asset_(std::move(asset)) {}
  std::string className() const override { return "JQIMPhotoModel"; }
  const kits::PhotoAssetPtr& asset() const { return asset_; }
  void setAsset(kits::PhotoAssetPtr a) { asset_ = std::move(a); }
  // The asset's aspect-ratio thumbnail; nullptr when it cannot be made (not tried again).
  cg::ImagePtr thumbImage() const;
  void setThumbImage(cg::ImagePtr i);
  // The full-screen picture of the asset's default representation.
  cg::ImagePtr originImage() const;
  void setOriginImage(cg::ImagePtr i);
  // From the asset's type on every read.
  bool isVideoType() const;
  bool isSelected() const { return isSelected_; }
  void setIsSelected(bool s) { isSelected_ = s; }

 private:
  kits::PhotoAssetPtr asset_;
  mutable std::mutex thumbMu_, originMu_;
  mutable cg::ImagePtr thumb_, origin_;
  mutable bool thumbMade_ = false, originMade_ = false;
  bool isSelected_ = false;
};
using JQIMPhotoModelRef = std::shared_ptr<JQIMPhotoModel>;

// A mutable list of photos held by reference (the platform's mutable array).
class JQIMPhotoArray : public ns::Object {
 public:
  std::string className() const override { return "NSMutableArray"; }
  std::vector<JQIMPhotoModelRef> items;
  size_t count() const { return items.size(); }
  bool contains(const JQIMPhotoModelRef& p) const;
  void remove(const JQIMPhotoModelRef& p);
  // Each photo of the other list taken out of this one.
  void removeObjectsInArray(const JQIMPhotoArray& other);
  // The list a value carries; nullptr for any other value.
  static std::shared_ptr<JQIMPhotoArray> from(const ns::Value& v) { return v.objectAs<JQIMPhotoArray>(); }
};
using JQIMPhotoArrayRef = std::shared_ptr<JQIMPhotoArray>;
