#include "UIImageGIF2.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "JQImageHelper.h"
#include "foundation/Bundle.h"
#include "ui/Window.h"

namespace {

// The bytes of a file of the bundle folder, empty when there is none.
std::vector<uint8_t> gif2BundleData(const std::string& bundlePath, const std::string& fileName) {
  if (bundlePath.empty()) return {};
  std::ifstream in(bundlePath + "/" + fileName, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool gif2IsBaseName(const std::string& name) {
  return !name.empty() && name != "." && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

cg::ImagePtr sd_animatedGIFNamed2(const std::string& name) {
  if (!gif2IsBaseName(name)) return nullptr;
  std::string bundlePath;
  if (auto main = ns::Bundle::mainBundle())
    if (auto assets = main->subBundle("JQIMSDKAssets")) bundlePath = assets->bundlePath();
  std::vector<std::pair<std::string, double>> tries;
  if (ui::Screen::mainScreen().scale() > 1) tries.emplace_back(name + "@2x.png", 2);
  tries.emplace_back(name + ".png", 1);
  for (const auto& [file, scale] : tries) {
    auto data = gif2BundleData(bundlePath, file);
    if (data.empty()) continue;
    // A file that holds data but no picture ends the search as the decoder's answer.
    return cg::Image::fromData(data, scale);
  }
  return JQImageHelper::imageByName(name);
}
