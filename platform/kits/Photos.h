#pragma once
// The photo library and media assets the messaging helpers read. The desktop has no photo
// library and no video toolkit: assets are what tests (or the demo) put in, an export
// copies the file unchanged under its new name, and frames are images given by tests.
//
// Any thread: the library and test state are kept under a lock; an export calls back on a
// background queue (hop to the main queue before touching a screen).
//
//   kits::AssetError err{};
//   auto bytes = kits::PhotoLibrary::assetForURL("assets-library://asset/IMG_0001.JPG", &err);
//   kits::MediaAsset::exportAsynchronously(movie, out, "AVAssetExportPresetMediumQuality",
//       "public.mpeg-4", true, [](kits::ExportStatus s, const std::string&) {
//         gcd::async(gcd::mainQueue(), [s] { onExported(s); });
//       });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/Queue.h"

namespace cg {
class Image;
}

namespace kits {

using Bytes = std::vector<uint8_t>;

struct AssetError {
  int64_t code = -1;
  std::string description;
};

// Numbered as the platform numbers them.
enum class PhotoAuthorizationStatus : int32_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// Photo-library assets by their address ("assets-library://..."): those a test put in, then
// the files of the folder library (AssetsLibrary.h).
class PhotoLibrary {
 public:
  // The user's answer on the library; nobody asked yet unless a test set one.
  static PhotoAuthorizationStatus authorizationStatus();
  static void setAuthorizationStatusForTesting(PhotoAuthorizationStatus status);
  // The asset's bytes, or the library's error for an unknown address.
  static std::optional<Bytes> assetForURL(const std::string& url, AssetError* error = nullptr);
  static void addAssetForTesting(const std::string& url, Bytes data);
  static void removeAllAssetsForTesting();
};

// The camera as a picture source: the desktop has none unless a test says so.
class Camera {
 public:
  static bool isAvailable();
  static void setAvailableForTesting(bool available);
};

inline constexpr const char* kExportPresetHighestQuality = "AVAssetExportPresetHighestQuality";
inline constexpr const char* kExportPresetMediumQuality = "AVAssetExportPresetMediumQuality";
inline constexpr const char* kFileTypeMPEG4 = "public.mpeg-4";

// Numbered as the platform numbers them.
enum class ExportStatus : int32_t { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };

// A media file on disk: its duration, export presets, export and frames.
class MediaAsset {
 public:
  // Seconds; 0 for a file that does not exist or whose duration is not known.
  static double duration(const std::string& path);
  static void setDurationForTesting(const std::string& path, double seconds);

  // Every preset for an existing file unless a test narrowed them; none for a missing one.
  static std::vector<std::string> exportPresetsCompatibleWithAsset(const std::string& path);
  static void setExportPresetsForTesting(std::optional<std::vector<std::string>> presets);

  // Runs on a background queue and calls back there with the final status. A completed
  // export has written the output file.
  static void exportAsynchronously(const std::string& input, const std::string& output, std::string preset,
                                   std::string fileType, bool shouldOptimizeForNetworkUse,
                                   std::function<void(ExportStatus, const std::string& error)> completion);
  // The status the next exports end in (Completed by default).
  static void setExportOutcomeForTesting(ExportStatus status);

  // The frame at a time, upright; nullptr when none can be taken.
  static std::shared_ptr<cg::Image> copyImageAtTime(const std::string& path, double seconds);
  static void setFrameForTesting(const std::string& path, std::shared_ptr<cg::Image> frame);

  static void resetForTesting();
};

}  // namespace kits
