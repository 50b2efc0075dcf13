#pragma once
// Reads the phone's photo library for the chat's picture pickers: the albums that hold
// photos as JQIMAlbumModel records, and an album's photos as JQIMPhotoModel records. The
// library is made on first use and kept for the helper's life, so the album and asset
// objects handed out stay usable; the helper must outlive its callbacks.
//
// Promises: albums of every kind come on the main queue (where the library delivers its enumeration),
// once, in the library's order, those without photos left out; a refused library answers
// nullptr, never an empty list. An album's photos are listed on a global queue and come on
// the main queue, always (an empty album or a missing one gives an empty list). Listing
// decodes only each album's poster.
//
//   helper->getAlbumGroups([](const std::shared_ptr<std::vector<JQIMAlbumModelRef>>& albums) {
//     if (!albums) return;  // refused
//     ...
//   });
//   helper->getAllPhotos(album, [](const std::vector<JQIMPhotoModelRef>& photos) { ... });
#include <functional>
#include <memory>
#include <vector>

#include "JQIMPhotoModel.h"
#include "kits/AssetsLibrary.h"

class JQIMPhotoSelectHelper {
 public:
  using AlbumsCallback = std::function<void(const std::shared_ptr<std::vector<JQIMAlbumModelRef>>& albums)>;
  using PhotosCallback = std::function<void(const std::vector<JQIMPhotoModelRef>& photos)>;

  const std::shared_ptr<kits::AssetsLibrary>& library();
  void getAlbumGroups(AlbumsCallback callback);
  void getAllPhotos(const JQIMAlbumModelRef& album, PhotosCallback callBack);

 private:
  std::shared_ptr<kits::AssetsLibrary> library_;
};
