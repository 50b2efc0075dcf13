/*
 * Turns picture names into files of the messaging bundle or the main bundle and keeps the loaded
 * images in one process-wide map. Both getters go through sourceImage() and differ in the cache
 * key and the lookup function they pass. The map is touched under gSourceMutex alone, and the lock
 * is not held while a file is read.
 */
#include "JQIMSourceHelper.h"

#include <functional>
#include <map>
#include <mutex>

#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"

namespace {

constexpr const char* kJqimAssetsBundle = "JQIMSDKAssets";

std::mutex gSourceMutex;
std::map<std::string, cg::ImagePtr> gSourceImages;

// The reset is registered while the static objects are set up; the stored result itself is not
// needed.
[[maybe_unused]] const bool kSourceReset = gcd::registerTestReset("JQIMSourceHelper", JQIMSourceHelper::resetForTests);

}  // namespace

std::optional<std::string> JQIMSourceHelper::pathForResource(const std::string& fileName) {
  if (fileName.empty()) return std::nullopt;
  auto main = ns::Bundle::mainBundle();
  auto assets = main ? main->subBundle(kJqimAssetsBundle) : nullptr;
  if (!assets) return std::nullopt;
  // The extension goes in empty because fileName already carries it.
  return assets->pathForResource(fileName, "");
}

namespace {

// The picture of the name from the folder: "<base>@2x.<ext>" first, then "<base>.<ext>"
// (".png" when the name has no extension), kept by key.
cg::ImagePtr sourceImage(const std::string& key, const std::string& name,
                         const std::function<std::optional<std::string>(const std::string&)>& find) {
  if (name.empty()) return nullptr;
  {
    // The lock ends with this block, so two threads missing the same key may both read the file;
    // the later store then replaces the earlier one.
    std::lock_guard lock(gSourceMutex);
    if (auto it = gSourceImages.find(key); it != gSourceImages.end()) return it->second;
  }
  std::string base = name, ext = "png";
  // A dot counts as the start of an extension only after the last slash: "a.b/icon" keeps its
  // whole name and gets "png", while "a/icon.jpg" splits into "a/icon" and "jpg".
  if (auto slash = name.rfind('/'), dot = name.rfind('.'); dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  cg::ImagePtr image;
  for (const std::string& file : {base + "@2x." + ext, base + "." + ext}) {
    if (auto path = find(file)) image = cg::Image::fromFile(*path);
    if (image) break;
  }
  // A miss is not recorded, so the next call for that name searches again.
  if (image) {
    std::lock_guard lock(gSourceMutex);
    gSourceImages[key] = image;
  }
  return image;
}

}  // namespace

cg::ImagePtr JQIMSourceHelper::getImage(const std::string& name) { return sourceImage(name, name, pathForResource); }

cg::ImagePtr JQIMSourceHelper::getImage2(const std::string& name) {
  // The "main:" prefix keeps a main bundle picture apart from one of the same name in the
  // messaging bundle, since both share the map.
  return sourceImage("main:" + name, name, [](const std::string& file) -> std::optional<std::string> {
    auto main = ns::Bundle::mainBundle();
    if (!main || file.find("..") != std::string::npos || file.find('/') != std::string::npos) return std::nullopt;
    return main->pathForResource(file, "");
  });
}

void JQIMSourceHelper::resetForTests() {
  std::lock_guard lock(gSourceMutex);
  gSourceImages.clear();
}
