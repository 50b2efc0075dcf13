#include "Photos.h"

#include <map>
#include <mutex>

#include "dispatch/TestReset.h"
#include "foundation/FileManager.h"
#include "graphics/Image.h"

namespace kits {
namespace {

struct State {
  std::mutex mu;
  std::map<std::string, Bytes> assets;
  std::map<std::string, double> durations;
  std::optional<std::vector<std::string>> presets;
  ExportStatus outcome = ExportStatus::Completed;
  std::map<std::string, std::shared_ptr<cg::Image>> frames;
};

State& state() {
  static State s;
  return s;
}

const bool kRegistered = gcd::registerTestReset("kits.media", [] {
  PhotoLibrary::removeAllAssetsForTesting();
  MediaAsset::resetForTesting();
});

}  // namespace

std::optional<Bytes> PhotoLibrary::assetForURL(const std::string& url, AssetError* error) {
  std::lock_guard lock(state().mu);
  auto it = state().assets.find(url);
  if (it == state().assets.end()) {
    if (error) *error = AssetError{-3304, "The asset is not in the photo library: " + url};
    return std::nullopt;
  }
  return it->second;
}

void PhotoLibrary::addAssetForTesting(const std::string& url, Bytes data) {
  std::lock_guard lock(state().mu);
  state().assets[url] = std::move(data);
}

void PhotoLibrary::removeAllAssetsForTesting() {
  std::lock_guard lock(state().mu);
  state().assets.clear();
}

double MediaAsset::duration(const std::string& path) {
  if (!ns::FileManager::fileExists(path)) return 0;
  std::lock_guard lock(state().mu);
  auto it = state().durations.find(path);
  return it == state().durations.end() ? 0 : it->second;
}

void MediaAsset::setDurationForTesting(const std::string& path, double seconds) {
  std::lock_guard lock(state().mu);
  state().durations[path] = seconds;
}

std::vector<std::string> MediaAsset::exportPresetsCompatibleWithAsset(const std::string& path) {
  if (!ns::FileManager::fileExists(path)) return {};
  std::lock_guard lock(state().mu);
  if (state().presets) return *state().presets;
  return {kExportPresetHighestQuality, kExportPresetMediumQuality};
}

void MediaAsset::setExportPresetsForTesting(std::optional<std::vector<std::string>> presets) {
  std::lock_guard lock(state().mu);
  state().presets = std::move(presets);
}

void MediaAsset::exportAsynchronously(const std::string& input, const std::string& output, std::string preset,
                                      std::string fileType, bool,
                                      std::function<void(ExportStatus, const std::string&)> completion) {
  ExportStatus outcome;
  {
    std::lock_guard lock(state().mu);
    outcome = state().outcome;
  }
  gcd::async(gcd::globalQueue(), [input, output, preset, fileType, outcome, completion] {
    if (outcome != ExportStatus::Completed) {
      completion(outcome, outcome == ExportStatus::Failed ? "the export failed" : "");
      return;
    }
    if (preset.empty() || fileType.empty()) {
      completion(ExportStatus::Failed, "no preset or file type");
      return;
    }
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
    if (d > 0) setDurationForTesting(output, d);
    completion(ExportStatus::Completed, "");
  });
}

void MediaAsset::setExportOutcomeForTesting(ExportStatus status) {
  std::lock_guard lock(state().mu);
  state().outcome = status;
}

std::shared_ptr<cg::Image> MediaAsset::copyImageAtTime(const std::string& path, double) {
  std::lock_guard lock(state().mu);
  auto it = state().frames.find(path);
  return it == state().frames.end() ? nullptr : it->second;
}

void MediaAsset::setFrameForTesting(const std::string& path, std::shared_ptr<cg::Image> frame) {
  std::lock_guard lock(state().mu);
  state().frames[path] = std::move(frame);
}

void MediaAsset::resetForTesting() {
  std::lock_guard lock(state().mu);
  state().durations.clear();
  state().presets.reset();
  state().outcome = ExportStatus::Completed;
  state().frames.clear();
}

}  // namespace kits
