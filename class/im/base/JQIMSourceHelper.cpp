#include "JQIMSourceHelper.h"

#include <map>
#include <mutex>

#include "dispatch/TestReset.h"
#include "foundation/Bundle.h"

namespace {

constexpr const char* kJqimAssetsBundle = "JQIMSDKAssets";

std::mutex gSourceMutex;
std::map<std::string, cg::ImagePtr> gSourceImages;

[[maybe_unused]] const bool kSourceReset = gcd::registerTestReset("JQIMSourceHelper", JQIMSourceHelper::resetForTests);

}  // namespace

std::optional<std::string> JQIMSourceHelper::pathForResource(const std::string& fileName) {
  if (fileName.empty()) return std::nullopt;
  auto main = ns::Bundle::mainBundle();
  auto assets = main ? main->subBundle(kJqimAssetsBundle) : nullptr;
  if (!assets) return std::nullopt;
  return assets->pathForResource(fileName, "");
}

cg::ImagePtr JQIMSourceHelper::getImage(const std::string& name) {
  if (name.empty()) return nullptr;
  {
    std::lock_guard lock(gSourceMutex);
    if (auto it = gSourceImages.find(name); it != gSourceImages.end()) return it->second;
  }
  std::string base = name, ext = "png";
  if (auto slash = name.rfind('/'), dot = name.rfind('.'); dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
  cg::ImagePtr image;
  for (const std::string& file : {base + "@2x." + ext, base + "." + ext}) {
    if (auto path = pathForResource(file)) image = cg::Image::fromFile(*path);
    if (image) break;
  }
  if (image) {
    std::lock_guard lock(gSourceMutex);
    gSourceImages[name] = image;
  }
  return image;
}

void JQIMSourceHelper::resetForTests() {
  std::lock_guard lock(gSourceMutex);
  gSourceImages.clear();
}
