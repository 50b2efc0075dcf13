/*
 * Answers questions about photos, the camera and media files from one shared state that the test
 * setters fill, going to real files where that state has no answer. An asset is looked for in
 * memory and then in the folder library; a duration comes from the set values and then from the
 * audio file itself. An export copies the input on a global queue and carries its known duration
 * over to the output. One mutex guards the state, and it is released before file contents are read
 * or a completion runs.
 */
#include "Photos.h"

#include <map>
#include <mutex>

#include "AssetsLibrary.h"
#include "Audio.h"
#include "dispatch/TestReset.h"
#include "foundation/FileManager.h"
#include "graphics/Image.h"

namespace kits {
namespace {

struct PhotosState {
  std::mutex mu;
  std::map<std::string, Bytes> assets;
  std::map<std::string, double> durations;
  // Unset means the two default presets; a list that is set but empty means no preset at all.
  std::optional<std::vector<std::string>> presets;
  ExportStatus outcome = ExportStatus::Completed;
  std::map<std::string, std::shared_ptr<cg::Image>> frames;
  PhotoAuthorizationStatus authorization = PhotoAuthorizationStatus::NotDetermined;
  bool cameraAvailable = false;
};

// Built on first use, so code that runs during static initialisation can reach it too; the
// language makes that first construction thread-safe.
PhotosState& photosState() {
  static PhotosState s;
  return s;
}

// The constant exists for its initialiser, which registers the reset before any test body runs.
const bool kPhotosRegistered = gcd::registerTestReset("kits.media", [] {
  PhotoLibrary::removeAllAssetsForTesting();
  MediaAsset::resetForTesting();
  // Locked only after the two calls above, as each takes this same mutex and std::mutex cannot be
  // locked twice by one thread.
  std::lock_guard lock(photosState().mu);
  photosState().authorization = PhotoAuthorizationStatus::NotDetermined;
  photosState().cameraAvailable = false;
});

}  // namespace

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus() {
  std::lock_guard lock(photosState().mu);
  return photosState().authorization;
}

void PhotoLibrary::setAuthorizationStatusForTesting(PhotoAuthorizationStatus status) {
  std::lock_guard lock(photosState().mu);
  photosState().authorization = status;
}

bool Camera::isAvailable() {
  std::lock_guard lock(photosState().mu);
  return photosState().cameraAvailable;
}

void Camera::setAvailableForTesting(bool available) {
  std::lock_guard lock(photosState().mu);
  photosState().cameraAvailable = available;
}

// The error is written only on failure, so a caller must look at the result and not at the error
// to tell whether the asset was found.
std::optional<Bytes> PhotoLibrary::assetForURL(const std::string& url, AssetError* error) {
  {
    std::lock_guard lock(photosState().mu);
    auto it = photosState().assets.find(url);
    // The bytes are copied while the lock is held, so a later change to the map cannot touch the
    // result.
    if (it != photosState().assets.end()) return it->second;
  }
  if (auto path = AssetsLibrary::pathForURL(url)) {
    auto attrs = ns::FileManager::attributesOfItem(*path);
    // The size is checked before reading, so an oversized file is never loaded; one of exactly
    // kMaxAssetBytes still passes. Too large, unreadable and unknown all end in the same error
    // below.
    if (attrs && attrs->size <= kMaxAssetBytes)
      if (auto bytes = ns::FileManager::contentsAtPath(*path)) return Bytes(bytes->begin(), bytes->end());
  }
  if (error) *error = AssetError{-3304, "The asset is not in the photo library: " + url};
  return std::nullopt;
}

void PhotoLibrary::addAssetForTesting(const std::string& url, Bytes data) {
  std::lock_guard lock(photosState().mu);
  photosState().assets[url] = std::move(data);
}

// Empties the in-memory map only; files of the folder library can still be found afterwards.
void PhotoLibrary::removeAllAssetsForTesting() {
  std::lock_guard lock(photosState().mu);
  photosState().assets.clear();
}

// The file must exist even when a duration was set for its path; otherwise the answer is 0 and the
// set value is not consulted.
double MediaAsset::duration(const std::string& path) {
  if (!ns::FileManager::fileExists(path)) return 0;
  {
    std::lock_guard lock(photosState().mu);
    auto it = photosState().durations.find(path);
    if (it != photosState().durations.end()) return it->second;
  }
  // A recording tells its own length.
  return audioFileDuration(path).value_or(0);
}

void MediaAsset::setDurationForTesting(const std::string& path, double seconds) {
  std::lock_guard lock(photosState().mu);
  photosState().durations[path] = seconds;
}

std::vector<std::string> MediaAsset::exportPresetsCompatibleWithAsset(const std::string& path) {
  if (!ns::FileManager::fileExists(path)) return {};
  std::lock_guard lock(photosState().mu);
  if (photosState().presets) return *photosState().presets;
  return {kExportPresetHighestQuality, kExportPresetMediumQuality};
}

void MediaAsset::setExportPresetsForTesting(std::optional<std::vector<std::string>> presets) {
  std::lock_guard lock(photosState().mu);
  photosState().presets = std::move(presets);
}

// The unnamed flag has no effect here. The completion is called exactly once on each path through
// the queued block, and must be callable.
void MediaAsset::exportAsynchronously(const std::string& input, const std::string& output, std::string preset,
                                      std::string fileType, bool,
                                      std::function<void(ExportStatus, const std::string&)> completion) {
  ExportStatus outcome;
  {
    std::lock_guard lock(photosState().mu);
    // Read when the export is requested, not when it runs, so changing the outcome later leaves
    // exports already queued as they were.
    outcome = photosState().outcome;
  }
  gcd::async(gcd::globalQueue(), [input, output, preset, fileType, outcome, completion] {
    // A forced outcome ends the export before the arguments or files are looked at, so no output
    // is written. Only Failed carries a message.
    if (outcome != ExportStatus::Completed) {
      completion(outcome, outcome == ExportStatus::Failed ? "the export failed" : "");
      return;
    }
    if (preset.empty() || fileType.empty()) {
      completion(ExportStatus::Failed, "no preset or file type");
      return;
    }
    // An existing output is refused before the input is read, so a second export to the same path
    // fails and leaves the first result in place.
    if (ns::FileManager::fileExists(output)) {
      completion(ExportStatus::Failed, "the output file exists");
      return;
    }
    auto bytes = ns::FileManager::contentsAtPath(input);
    if (!bytes || !ns::writeFile(output, *bytes)) {
      completion(ExportStatus::Failed, "cannot read the input or write the output");
      return;
    }
    double d = duration(input);
    // The copy is a new path with no duration of its own in the map: if the input was set to 12.5
    // seconds, the output now answers 12.5 too. An unknown duration, 0, is not recorded.
    if (d > 0) setDurationForTesting(output, d);
    completion(ExportStatus::Completed, "");
  });
}

void MediaAsset::setExportOutcomeForTesting(ExportStatus status) {
  std::lock_guard lock(photosState().mu);
  photosState().outcome = status;
}

// The time is ignored: a path has one frame for all times, and nullptr if none was set.
std::shared_ptr<cg::Image> MediaAsset::copyImageAtTime(const std::string& path, double) {
  std::lock_guard lock(photosState().mu);
  auto it = photosState().frames.find(path);
  return it == photosState().frames.end() ? nullptr : it->second;
}

void MediaAsset::setFrameForTesting(const std::string& path, std::shared_ptr<cg::Image> frame) {
  std::lock_guard lock(photosState().mu);
  photosState().frames[path] = std::move(frame);
}

// Leaves the assets, the authorization and the camera flag alone; the registered reset clears
// those separately.
void MediaAsset::resetForTesting() {
  std::lock_guard lock(photosState().mu);
  photosState().durations.clear();
  photosState().presets.reset();
  photosState().outcome = ExportStatus::Completed;
  photosState().frames.clear();
}

}  // namespace kits
