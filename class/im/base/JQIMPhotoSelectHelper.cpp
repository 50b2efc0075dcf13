/*
 * Turns the library's groups into album records and a group's assets into photo records. The album
 * list is a shared vector, filled group by group as the enumeration reports them; getAllPhotos
 * later takes the group back out of such a record.
 */
#include "JQIMPhotoSelectHelper.h"

#include "dispatch/Queue.h"

const std::shared_ptr<kits::AssetsLibrary>& JQIMPhotoSelectHelper::library() {
  if (!library_) library_ = std::make_shared<kits::AssetsLibrary>();
  return library_;
}

void JQIMPhotoSelectHelper::getAlbumGroups(AlbumsCallback callback) {
  auto albums = std::make_shared<std::vector<JQIMAlbumModelRef>>();
  library()->enumerateGroupsWithTypes(
      kits::AssetsGroupAll,
      [albums, callback](const kits::AssetsGroupPtr& group) {
        // A null group marks the end of the enumeration.
        if (!group) {
          if (callback) callback(albums);
          return;
        }
        // Must come before the count, which covers only what the filter lets through: two photos
        // and a video count as 2. The filter stays on the group, so getAllPhotos skips videos too.
        group->setAssetsFilter(kits::AssetsFilter::AllPhotos);
        const int64_t count = group->numberOfAssets();
        if (count == 0) return;
        auto album = std::make_shared<JQIMAlbumModel>();
        album->setAlbumGroup(group);
        album->setAlbumName(group->valueForProperty(kits::kAssetsGroupPropertyName).stringValue());
        album->setThumbImage(group->posterImage());
        album->setPhotoCount(count);
        albums->push_back(album);
      },
      [callback](const kits::AssetError&) {
        if (callback) callback(nullptr);
      });
}

void JQIMPhotoSelectHelper::getAllPhotos(const JQIMAlbumModelRef& album, PhotosCallback callBack) {
  kits::AssetsGroupPtr group = album ? album->albumGroup() : nullptr;
  gcd::async(gcd::globalQueue(), [group, callBack] {
    std::vector<JQIMPhotoModelRef> photos;
    if (group)
      for (const auto& asset : group->assets()) photos.push_back(std::make_shared<JQIMPhotoModel>(asset));
    gcd::async(gcd::mainQueue(), [photos, callBack] {
      if (callBack) callBack(photos);
    });
  });
}
