#include "kvxUIImagePrivate.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "kvxResourcePath.h"

namespace {

std::atomic<int32_t> gThemeIndex{0};
const bool kUIImagePrivateReset = gcd::registerTestReset("kvxThemeIndex", [] { gThemeIndex = 0; });

// The resource bundles that exist, in the order of the lookup.
std::vector<std::string> bundleFolders() {
  std::vector<std::string> out;
  std::string name = kvxResourceBundleName();
  std::string inDocs = ns::documentsDirectory() + "/" + name + ".bundle";
  if (!name.empty() && ns::FileManager::isDirectory(inDocs)) out.push_back(inDocs);
  if (auto main = ns::Bundle::mainBundle()) {
    if (!name.empty()) {
      if (auto p = main->pathForResource(name, "bundle")) out.push_back(*p);
    }
    if (auto p = main->pathForResource("kvx", "bundle")) out.push_back(*p);
  }
  return out;
}

std::vector<std::string> variants(const std::string& v) { return {v, v + "@2x", v + ".9", v + ".9@2x"}; }

}  // namespace

void kvxSetThemeIndex(int32_t index) {
  (void)kUIImagePrivateReset;
  gThemeIndex = index;
}
int32_t kvxThemeIndex() { return gThemeIndex; }

cg::ImagePtr imageKvxNamed(std::string_view name, std::string_view add) {
  if (name.empty()) return nullptr;
  std::string type = "png", base(name);
  auto dot = base.rfind('.');
  if (dot != std::string::npos) {
    type = base.substr(dot + 1);
    base = base.substr(0, dot);
  }
  base += add;
  int32_t theme = kvxThemeIndex();
  std::string variant = theme < 1 ? base : base + "_" + std::to_string(theme);
  std::vector<std::string> candidates = variants(variant);
  if (theme >= 1) {
    for (auto& c : variants(base)) candidates.push_back(c);
  }

  std::optional<std::string> found;
  for (const auto& folder : bundleFolders()) {
    for (const auto& c : candidates) {
      std::string p = folder + "/image/" + c + "." + type;
      bool dir = false;
      if (ns::FileManager::fileExists(p, &dir) && !dir) {
        found = p;
        break;
      }
    }
    if (found) break;
  }
  cg::ImagePtr image;
  if (found && found->find(base) != std::string::npos) image = cg::Image::fromFile(*found);
  if (image) return image;

  // The app bundle's own images; the platform adds the resolution suffix itself.
  std::vector<std::string> own = {variant, variant + "@2x." + type, variant + ".9." + type, variant + ".9@2x." + type};
  if (theme >= 1) {
    for (const auto& b : {base, base + "@2x." + type, base + ".9." + type, base + ".9@2x." + type}) own.push_back(b);
  }
  for (const auto& n : own) {
    if ((image = cg::Image::named(n))) return image;
  }
  return nullptr;
}

cg::ImagePtr kvxCreateImageWithColor(const cg::Color& color) { return cg::Image::withColor(color, {1, 1}, 1); }
