#pragma once
// The phone's photo library as the pickers read it: albums (groups) with a name, a poster
// picture and a count, their assets (photos and videos) with thumbnails and full-screen
// pictures, and the saved-photos album pictures are written to. There is no photo library
// on the desktop: the library is a folder, <app home>/Media/Photos, whose sub-folders are
// the albums (the saved-photos album "相机胶卷" first, the others by name) and whose files
// are the assets in name order, oldest first (.png .jpg .jpeg .gif photos; .mp4 .mov .m4v
// videos, pictured by their frame when MediaAsset has one). When the folder does not exist
// at the first look, the bundle's "DemoPhotos" folder (if any) is copied there, so the demo
// has pictures to pick. The saved-photos album is of the saved-photos kind, the others
// albums. The system image picker's library lists the photos of every album, in this order.
//
// Promises: access refused (PhotoLibrary::authorizationStatus Denied or Restricted) makes
// the enumeration and the saving fail with the library's error, never an empty success;
// group enumeration and saving report on the main queue; assets and groups are safe to read
// from any queue (pictures are decoded on each call; callers keep what they need); a file
// that does not decode gives no picture, and files over kMaxAssetBytes are not read.
//
//   auto library = std::make_shared<kits::AssetsLibrary>();
//   library->enumerateGroups(
//       [](const kits::AssetsGroupPtr& group) { if (group) ...; else /* the end */ },
//       [](const kits::AssetError& e) { /* refused */ });
//   library->writeImageToSavedPhotosAlbum(image, [](const std::string& url, const std::optional<kits::AssetError>& e) {});
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Photos.h"
#include "foundation/Value.h"
#include "graphics/Image.h"

namespace kits {

enum class AssetsFilter { AllAssets, AllPhotos, AllVideos };
inline constexpr const char* kAssetTypePhoto = "ALAssetTypePhoto";
inline constexpr const char* kAssetTypeVideo = "ALAssetTypeVideo";
inline constexpr const char* kAssetsGroupPropertyName = "ALAssetsGroupPropertyName";
inline constexpr const char* kAssetsGroupPropertyType = "ALAssetsGroupPropertyType";
// Group kinds, a mask numbered as the platform numbers them.
enum AssetsGroupType : uint32_t {
  AssetsGroupLibrary = 1u << 0,
  AssetsGroupAlbum = 1u << 1,
  AssetsGroupEvent = 1u << 2,
  AssetsGroupFaces = 1u << 3,
  AssetsGroupSavedPhotos = 1u << 4,
  AssetsGroupPhotoStream = 1u << 5,
  AssetsGroupAll = 0xFFFFFFFFu,
};
inline constexpr const char* kSavedPhotosAlbumName = "相机胶卷";
inline constexpr size_t kMaxAssetBytes = 40u << 20;

class PhotoAsset : public ns::Object {
 public:
  PhotoAsset(std::string album, std::string file, std::string path, bool video)
      : album_(std::move(album)), file_(std::move(file)), path_(std::move(path)), video_(video) {}
  std::string className() const override { return "ALAsset"; }
  const std::string& path() const { return path_; }
  const std::string& albumName() const { return album_; }
  const std::string& fileName() const { return file_; }
  // kAssetTypePhoto or kAssetTypeVideo: the asset's type property.
  std::string type() const { return video_ ? kAssetTypeVideo : kAssetTypePhoto; }
  // "assets-library://asset/<album>/<file>".
  std::string url() const;
  // The whole picture scaled to fit 240 x 240 pixels (never enlarged).
  cg::ImagePtr aspectRatioThumbnail() const;
  // The middle square, 120 x 120 pixels.
  cg::ImagePtr thumbnail() const;
  // The default representation's full-screen picture: scaled to fit the screen's pixels.
  cg::ImagePtr fullScreenImage() const;
  // The picture the file holds (a video's frame); nullptr when none.
  cg::ImagePtr originalImage() const;

  // Tests: how many pictures were decoded from files, over all assets.
  static int decodeCountForTesting();

 private:
  std::string album_, file_, path_;
  bool video_;
};
using PhotoAssetPtr = std::shared_ptr<PhotoAsset>;

class AssetsGroup : public ns::Object {
 public:
  AssetsGroup(std::string name, std::string folder, std::vector<PhotoAssetPtr> assets)
      : name_(std::move(name)), folder_(std::move(folder)), all_(std::move(assets)) {}
  std::string className() const override { return "ALAssetsGroup"; }
  // kAssetsGroupPropertyName: the name; kAssetsGroupPropertyType: the kind (an integer);
  // any other property: null.
  ns::Value valueForProperty(const std::string& property) const;
  const std::string& name() const { return name_; }
  AssetsGroupType type() const;
  void setAssetsFilter(AssetsFilter f);
  // Under the filter.
  int64_t numberOfAssets() const;
  std::vector<PhotoAssetPtr> assets() const;
  // The newest asset's middle square; nullptr for an empty group.
  cg::ImagePtr posterImage() const;

 private:
  mutable std::mutex mu_;
  std::string name_, folder_;
  std::vector<PhotoAssetPtr> all_;
  AssetsFilter filter_ = AssetsFilter::AllAssets;
};
using AssetsGroupPtr = std::shared_ptr<AssetsGroup>;

class AssetsLibrary : public ns::Object {
 public:
  std::string className() const override { return "ALAssetsLibrary"; }
  // Each group in the library's order, then nullptr once (the end), on the main queue; a
  // refused library calls only the failure block.
  using GroupBlock = std::function<void(const AssetsGroupPtr& group)>;
  using FailureBlock = std::function<void(const AssetError& error)>;
  void enumerateGroups(GroupBlock block, FailureBlock failure) { enumerateGroupsWithTypes(AssetsGroupAll, std::move(block), std::move(failure)); }
  // The same for the groups of those kinds (a mask of AssetsGroupType).
  void enumerateGroupsWithTypes(uint32_t types, GroupBlock block, FailureBlock failure);
  // Writes the picture as PNG into the saved-photos album; the asset's address, or the error.
  using SaveCompletion = std::function<void(const std::string& url, const std::optional<AssetError>& error)>;
  void writeImageToSavedPhotosAlbum(const cg::ImagePtr& image, SaveCompletion completion);

  static std::string libraryFolder();
  // Tests: saving fails with this error until cleared.
  static void setSaveFailureForTesting(std::optional<AssetError> error);
  // Tests: how many pictures were saved.
  static int savedCountForTesting();
  static void resetForTesting();
  // The asset file at an address of this library; nullopt for any other address.
  static std::optional<std::string> pathForURL(const std::string& url);
};

// The older platform call behind "save to the phone": the same saving, reporting only the
// error (none on success) on the main queue.
void writeImageToSavedPhotosAlbum(const cg::ImagePtr& image, std::function<void(const std::optional<AssetError>&)> completion);

}  // namespace kits
