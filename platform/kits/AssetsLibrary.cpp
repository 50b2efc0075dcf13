/*
 * Presents a folder on disk as a photo library: subfolders are albums, and the picture and video
 * files in them are assets. Listing checks authorization, seeds the folder from the bundle if it
 * does not exist, reads the albums afresh and hands them over on the main queue. Saving writes a
 * PNG into the saved-photos album and reports its address, which pathForURL can turn back into a
 * path. Pictures are decoded when asked for, not while listing. The system picker is fed from the
 * same folder.
 */
#include "AssetsLibrary.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "graphics/Context.h"
#include "ui/ImagePickerController.h"
#include "ui/Window.h"

namespace kits {
namespace {

// An asset's address is this prefix, the album, a slash and the file name. Building and parsing
// addresses both rely on it, so they must change together.
constexpr const char* kURLPrefix = "assets-library://asset/";

// The mutex guards the simulated save failure and the count of successful saves. The decode
// counter is a separate atomic, so decoding a picture does not need this lock.
struct LibraryState {
  std::mutex mu;
  std::optional<AssetError> saveFailure;
  int saved = 0;
};
LibraryState& libraryState() {
  static LibraryState s;
  return s;
}
std::atomic<int> gDecodes{0};

[[maybe_unused]] const bool kLibraryReset = gcd::registerTestReset("kits.assets", [] { AssetsLibrary::resetForTesting(); });

// Expects the extension in lower case, as lowerExtension returns it.
bool isPhotoFile(const std::string& ext) {
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif";
}
bool isVideoFile(const std::string& ext) { return ext == "mp4" || ext == "mov" || ext == "m4v"; }

// One plain name of a folder entry: no separators, no climbing, nothing hidden.
bool isPlainName(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

bool refused() {
  // Only an explicit no counts as refusal. Any other status, such as one not yet determined, lets
  // listing and saving go ahead.
  auto s = PhotoLibrary::authorizationStatus();
  return s == PhotoAuthorizationStatus::Denied || s == PhotoAuthorizationStatus::Restricted;
}

AssetError refusedError() { return AssetError{-3311, "The user has denied the application access to their media"}; }

// The picture scaled to fit the box in pixels (never enlarged), at scale 1.
cg::ImagePtr fitInto(const cg::ImagePtr& image, double maxW, double maxH) {
  if (!image) return nullptr;
  const double w = image->pixelWidth(), h = image->pixelHeight();
  if (w <= 0 || h <= 0) return nullptr;
  // The 1.0 in the list prevents enlarging, and the smallest ratio makes both sides fit. 480 x 360
  // in a 240 box gives min(1, 0.5, 0.67) = 0.5, so 240 x 180.
  const double f = std::min({1.0, maxW / w, maxH / h});
  // A very long, thin picture could round to no height at all: 10000 x 10 in a 240 box gives 0.24,
  // which rounds to 0 and is raised to 1 pixel.
  const cg::Size size(std::max(1.0, std::round(w * f)), std::max(1.0, std::round(h * f)));
  cg::BitmapContext ctx(size, 1, false);
  ctx.drawImage(*image, cg::Rect(cg::Point(0, 0), size));
  return ctx.makeImage();
}

// A video without a frame: a dark picture with a light play mark.
cg::ImagePtr videoPlaceholder() {
  cg::BitmapContext ctx(cg::Size(240, 180), 1, true);
  ctx.setFillColor(cg::Color(0.15, 0.15, 0.17, 1));
  // The background has to be filled before the mark, or it would cover it.
  ctx.fillRect(cg::Rect(0, 0, 240, 180));
  cg::Path mark;
  mark.moveTo({105, 70});
  mark.lineTo({105, 110});
  mark.lineTo({140, 90});
  mark.close();
  ctx.setFillColor(cg::Color(1, 1, 1, 0.85));
  ctx.addPath(mark);
  ctx.fillPath();
  return ctx.makeImage();
}

std::string lowerExtension(const std::string& name) { return ns::lowercaseString(ns::pathExtension(name)); }

// Copies the bundle's demo albums when the library folder was never made.
void seedFromBundle(const std::string& folder) {
  // Any existing folder is left alone, even an empty one, so pictures the user removed do not come
  // back.
  if (ns::FileManager::fileExists(folder)) return;
  auto bundle = ns::Bundle::mainBundle();
  if (!bundle) return;
  const std::string demo = ns::appendingPathComponent(bundle->resourcePath(), "DemoPhotos");
  if (!ns::FileManager::isDirectory(demo)) return;
  // Only the parent is made here; the copy creates the library folder itself.
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(folder), true);
  ns::FileManager::copyItem(demo, folder);
}

std::vector<AssetsGroupPtr> readGroups(const std::string& folder) {
  std::vector<AssetsGroupPtr> groups;
  auto names = ns::FileManager::contentsOfDirectory(folder);
  // A folder that cannot be listed counts as a library without albums, not as an error.
  if (!names) return groups;
  std::vector<std::string> albums;
  for (const auto& n : *names)
    if (isPlainName(n) && ns::FileManager::isDirectory(ns::appendingPathComponent(folder, n))) albums.push_back(n);
  // Brings the saved-photos album to the front; being stable, it leaves the others in the order
  // the directory listing gave.
  std::stable_partition(albums.begin(), albums.end(), [](const std::string& n) { return n == kSavedPhotosAlbumName; });
  for (const auto& album : albums) {
    const std::string dir = ns::appendingPathComponent(folder, album);
    std::vector<PhotoAssetPtr> assets;
    if (auto files = ns::FileManager::contentsOfDirectory(dir)) {
      for (const auto& f : *files) {
        if (!isPlainName(f)) continue;
        const std::string ext = lowerExtension(f);
        const bool video = isVideoFile(ext);
        if (!video && !isPhotoFile(ext)) continue;
        assets.push_back(std::make_shared<PhotoAsset>(album, f, ns::appendingPathComponent(dir, f), video));
      }
    }
    // An album without usable files still becomes a group. Groups are built anew on each read, so
    // a filter set on one does not carry over to the next listing.
    groups.push_back(std::make_shared<AssetsGroup>(album, dir, std::move(assets)));
  }
  return groups;
}

// The system picker's library: the photos of every album, in the library's order.
std::optional<std::vector<ui::ImagePickerLibraryPhoto>> pickerPhotos() {
  // No value means access was refused, while an empty list means there are no photos.
  if (refused()) return std::nullopt;
  const std::string folder = AssetsLibrary::libraryFolder();
  seedFromBundle(folder);
  std::vector<ui::ImagePickerLibraryPhoto> out;
  for (const auto& group : readGroups(folder)) {
    group->setAssetsFilter(AssetsFilter::AllPhotos);
    // The two closures share ownership of the asset, so they still work after its group is gone,
    // and no file is decoded until one of them is called.
    for (const auto& asset : group->assets())
      out.push_back({asset->fileName(), [asset] { return asset->thumbnail(); }, [asset] { return asset->originalImage(); }});
  }
  return out;
}

// The comma expression runs the registration during static initialisation; the stored true only
// gives it a variable to hang on.
[[maybe_unused]] const bool kPickerLibrary = (ui::ImagePickerController::setPhotoLibrarySource(pickerPhotos), true);

}  // namespace

// ---- PhotoAsset ----

std::string PhotoAsset::url() const { return kURLPrefix + album_ + "/" + file_; }

int PhotoAsset::decodeCountForTesting() { return gDecodes.load(); }

cg::ImagePtr PhotoAsset::originalImage() const {
  if (video_) {
    // A video shows its frame at time 0, or the drawn placeholder if there is none. Neither adds
    // to the decode count.
    auto frame = MediaAsset::copyImageAtTime(path_, 0);
    return frame ? frame : videoPlaceholder();
  }
  auto attrs = ns::FileManager::attributesOfItem(path_);
  // The size is checked from the attributes, before the contents are read, so an oversized file is
  // never loaded into memory. A file of exactly the limit is still accepted.
  if (!attrs || attrs->isDirectory || attrs->size > kMaxAssetBytes) return nullptr;
  auto bytes = ns::FileManager::contentsAtPath(path_);
  if (!bytes) return nullptr;
  // Counts attempts, including those where the bytes turn out not to be a picture. Nothing is
  // cached here, so each call reads and decodes again.
  ++gDecodes;
  return cg::Image::fromData(*bytes, 1);
}

cg::ImagePtr PhotoAsset::aspectRatioThumbnail() const { return fitInto(originalImage(), 240, 240); }

cg::ImagePtr PhotoAsset::thumbnail() const {
  auto image = originalImage();
  if (!image) return nullptr;
  const double w = image->pixelWidth(), h = image->pixelHeight();
  const double side = std::min(w, h);
  if (side <= 0) return nullptr;
  constexpr double kSide = 120;
  // Scales the shorter side to 120 and lets the longer one run over both edges, which crops to the
  // centre. 400 x 200 gives f = 0.6, drawn 240 x 120 from x = -60. Unlike fitInto, this enlarges
  // small pictures.
  const double f = kSide / side;
  cg::BitmapContext ctx(cg::Size(kSide, kSide), 1, false);
  ctx.drawImage(*image, cg::Rect((kSide - w * f) / 2, (kSide - h * f) / 2, w * f, h * f));
  return ctx.makeImage();
}

cg::ImagePtr PhotoAsset::fullScreenImage() const {
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  const double scale = ui::Screen::mainScreen().scale();
  // Screen bounds are in points, so they are multiplied by the scale to get the pixel box fitInto
  // expects.
  return fitInto(originalImage(), screen.width() * scale, screen.height() * scale);
}

// ---- AssetsGroup ----

ns::Value AssetsGroup::valueForProperty(const std::string& property) const {
  if (property == kAssetsGroupPropertyName) return ns::Value(name_);
  if (property == kAssetsGroupPropertyType) return ns::Value(static_cast<int64_t>(type()));
  // An unknown property gives a null value, not an error.
  return ns::Value();
}

AssetsGroupType AssetsGroup::type() const {
  // Decided by the folder's name alone, so just the one album with the reserved name counts as
  // saved photos.
  return name_ == kSavedPhotosAlbumName ? AssetsGroupSavedPhotos : AssetsGroupAlbum;
}

void AssetsGroup::setAssetsFilter(AssetsFilter f) {
  std::lock_guard lock(mu_);
  filter_ = f;
}

std::vector<PhotoAssetPtr> AssetsGroup::assets() const {
  std::lock_guard lock(mu_);
  std::vector<PhotoAssetPtr> out;
  for (const auto& a : all_) {
    const bool video = a->type() == kAssetTypeVideo;
    // For the two narrower filters, an asset passes when "videos wanted" equals "is a video":
    // AllPhotos makes the left side false, so only non-videos match.
    if (filter_ == AssetsFilter::AllAssets || (filter_ == AssetsFilter::AllVideos) == video) out.push_back(a);
  }
  return out;
}

// Follows the current filter, so the number changes with setAssetsFilter.
int64_t AssetsGroup::numberOfAssets() const { return static_cast<int64_t>(assets().size()); }

cg::ImagePtr AssetsGroup::posterImage() const {
  auto list = assets();
  // The poster is the last asset that passes the filter, so with AllPhotos it is never a video. An
  // empty selection has no poster.
  return list.empty() ? nullptr : list.back()->thumbnail();
}

// ---- AssetsLibrary ----

std::string AssetsLibrary::libraryFolder() {
  return ns::appendingPathComponent(ns::appendingPathComponent(ns::homeDirectory(), "Media"), "Photos");
}

void AssetsLibrary::enumerateGroupsWithTypes(uint32_t types, GroupBlock block, FailureBlock failure) {
  if (refused()) {
    // Refusal is reported later on the main queue, like the groups, so the caller never hears back
    // before this method returns. The group block is not called at all in this case.
    gcd::async(gcd::mainQueue(), [failure] {
      if (failure) failure(refusedError());
    });
    return;
  }
  const std::string folder = libraryFolder();
  seedFromBundle(folder);
  auto groups = readGroups(folder);
  // types is a bit mask: a group stays if its type shares a bit with it, and a mask of 0 leaves
  // none.
  std::erase_if(groups, [types](const AssetsGroupPtr& g) { return (g->type() & types) == 0; });
  gcd::async(gcd::mainQueue(), [block, groups] {
    if (!block) return;
    for (const auto& g : groups) block(g);
    // A null group marks the end. It comes even when no group matched, so callers can rely on it
    // to finish.
    block(nullptr);
  });
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(const cg::ImagePtr& image, SaveCompletion completion) {
  std::optional<AssetError> error;
  std::string url;
  {
    // Held only while the simulated failure is copied, so the authorization check and the file
    // work run without it.
    std::lock_guard lock(libraryState().mu);
    error = libraryState().saveFailure;
  }
  // The first reason found wins: a simulated failure, then refused access, then a missing picture.
  // In each case nothing is written and the completion gets an empty address.
  if (!error && refused()) error = refusedError();
  if (!error && !image) error = AssetError{-3302, "There is no picture to write"};
  if (!error) {
    const std::string dir = ns::appendingPathComponent(libraryFolder(), kSavedPhotosAlbumName);
    ns::FileManager::createDirectory(dir, true);
    std::string name;
    // Takes the lowest free number: with IMG_1.png and IMG_3.png present, the new picture becomes
    // IMG_2.png. The name of a deleted picture can therefore be used again.
    for (int n = 1;; ++n) {
      name = "IMG_" + std::to_string(n) + ".png";
      if (!ns::FileManager::fileExists(ns::appendingPathComponent(dir, name))) break;
    }
    if (image->writePNG(ns::appendingPathComponent(dir, name))) {
      url = std::string(kURLPrefix) + kSavedPhotosAlbumName + "/" + name;
      std::lock_guard lock(libraryState().mu);
      ++libraryState().saved;
    } else {
      error = AssetError{-3301, "The picture could not be written"};
    }
  }
  // Captures only values and not the library object, so that object may be gone by the time the
  // completion runs.
  gcd::async(gcd::mainQueue(), [completion, url, error] {
    if (completion) completion(url, error);
  });
}

void AssetsLibrary::setSaveFailureForTesting(std::optional<AssetError> error) {
  std::lock_guard lock(libraryState().mu);
  libraryState().saveFailure = std::move(error);
}

int AssetsLibrary::savedCountForTesting() {
  std::lock_guard lock(libraryState().mu);
  return libraryState().saved;
}

void AssetsLibrary::resetForTesting() {
  std::lock_guard lock(libraryState().mu);
  libraryState().saveFailure.reset();
  libraryState().saved = 0;
  // Pictures decoded during setup count too, so a test that checks decodes starts from here.
  gDecodes = 0;
}

std::optional<std::string> AssetsLibrary::pathForURL(const std::string& url) {
  if (!url.starts_with(kURLPrefix)) return std::nullopt;
  const std::string rest = url.substr(std::string(kURLPrefix).size());
  const size_t slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  // Only the first slash divides: "Trip/a/b.png" gives album "Trip" and file "a/b.png", which the
  // next check refuses because of its slash.
  const std::string album = rest.substr(0, slash), file = rest.substr(slash + 1);
  // Both parts must be single visible names, so an address with ".." or a nested path does not
  // lead out of the album level.
  if (!isPlainName(album) || !isPlainName(file)) return std::nullopt;
  const std::string path = ns::appendingPathComponent(ns::appendingPathComponent(libraryFolder(), album), file);
  // The address must name an existing file; a folder, or a picture deleted since, gives no path.
  if (!ns::FileManager::fileExists(path) || ns::FileManager::isDirectory(path)) return std::nullopt;
  return path;
}

void writeImageToSavedPhotosAlbum(const cg::ImagePtr& image, std::function<void(const std::optional<AssetError>&)> completion) {
  // The temporary library may be released as soon as this call returns, since the queued
  // completion does not use it. The address is dropped, and callers see only the error, which is
  // empty on success.
  std::make_shared<AssetsLibrary>()->writeImageToSavedPhotosAlbum(
      image, [completion](const std::string&, const std::optional<AssetError>& error) {
        if (completion) completion(error);
      });
}

}  // namespace kits
