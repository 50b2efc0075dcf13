/*
 * Caches a photo's two pictures, each behind its own mutex and made flag, and searches and edits
 * the photo list by comparing pointers, not picture contents.
 */
#include "JQIMPhotoModel.h"

#include <algorithm>

cg::ImagePtr JQIMPhotoModel::thumbImage() const {
  std::lock_guard lock(thumbMu_);
  if (!thumbMade_) {
    // Set even when there is no asset, so the asset has to be in place before the first read.
    thumbMade_ = true;
    if (asset_) thumb_ = asset_->aspectRatioThumbnail();
  }
  return thumb_;
}

void JQIMPhotoModel::setThumbImage(cg::ImagePtr i) {
  std::lock_guard lock(thumbMu_);
  // Counts as made, so later reads return this picture, even a null one, without asking the asset.
  thumbMade_ = true;
  thumb_ = std::move(i);
}

cg::ImagePtr JQIMPhotoModel::originImage() const {
  std::lock_guard lock(originMu_);
  if (!originMade_) {
    originMade_ = true;
    if (asset_) origin_ = asset_->fullScreenImage();
  }
  return origin_;
}

void JQIMPhotoModel::setOriginImage(cg::ImagePtr i) {
  std::lock_guard lock(originMu_);
  originMade_ = true;
  origin_ = std::move(i);
}

bool JQIMPhotoModel::isVideoType() const { return asset_ && asset_->type() == kits::kAssetTypeVideo; }

bool JQIMPhotoArray::contains(const JQIMPhotoModelRef& p) const {
  return std::find(items.begin(), items.end(), p) != items.end();
}

void JQIMPhotoArray::remove(const JQIMPhotoModelRef& p) { std::erase(items, p); }

void JQIMPhotoArray::removeObjectsInArray(const JQIMPhotoArray& other) {
  // A copy: the other list may be this one.
  const auto gone = other.items;
  std::erase_if(items, [&](const JQIMPhotoModelRef& p) { return std::find(gone.begin(), gone.end(), p) != gone.end(); });
}
