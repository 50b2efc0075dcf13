#pragma once
// Shared by the tests of this folder: the shipped bundle or a bundle of fixtures, a key
// window on the test clock (ui/TestSupport_test.h), pictures written to $KVX_PNG_DIR, pixel
// probes and plist fixtures written by Python's plistlib.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "JQIMSourceHelper.h"
#include "device/Device.h"
#include "foundation/Bundle.h"
#include "graphics/Image.h"
#include "kits/WebImage.h"
#include "kvx_testing.h"
#include "net/TestPeerProcess.h"
#include "ui/Pasteboard.h"
#include "ui/TestSupport_test.h"
#include "kvx_test_png.h"

namespace jqimsb {

inline const bool kResets = kvx::testing::registerReset("JQIMScreenBase", [] {
  ui::URLOpener::resetForTests();
  dev::resetForTests();
  kits::WebImage::resetForTesting();
});

// The main bundle for one test: the repository's resources, or a folder of fixtures.
using Assets = std::vector<std::pair<std::string, std::string>>;
class Bundle {
 public:
  // The shipped resources.
  Bundle() { use((kvx::testing::sourceDir() / "resources").string()); }
  // A fresh folder whose "JQIMSDKAssets.bundle" holds the given files.
  explicit Bundle(const Assets& assets) {
    dir_ = kvx::testing::appHome() / "Fixture.app";
    std::filesystem::create_directories(dir_ / "JQIMSDKAssets.bundle");
    for (const auto& [name, text] : assets) put(name, text);
    use(dir_.string());
  }
  ~Bundle() {
    ::unsetenv("KVX_BUNDLE_DIR");
    reset();
  }
  std::filesystem::path assets() const { return dir_ / "JQIMSDKAssets.bundle"; }
  // A file beside the messaging bundle (Info.plist, say).
  void putRoot(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(assets() / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Copies a shipped file of the messaging bundle into the fixtures.
  void copyShipped(const std::string& name) const {
    std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/JQIMSDKAssets.bundle" / name, assets() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  static void reset() {
    ns::Bundle::resetForTests();
    cg::Image::resetCache();
    JQIMSourceHelper::resetForTests();
    kits::WebImage::clearMemoryCache();
  }
  void use(const std::string& path) {
    ::setenv("KVX_BUNDLE_DIR", path.c_str(), 1);
    reset();
  }
  std::filesystem::path dir_;
};

// Writes a property list with Python's plistlib from a Python literal; false when Python
// could not write it.
inline bool writePlist(const std::filesystem::path& path, const std::string& pythonLiteral, bool binary) {
  std::string script = "import plistlib,sys\nv=" + pythonLiteral + "\nwith open(sys.argv[1],'wb') as f:\n  plistlib.dump(v,f,fmt=plistlib." +
                       (binary ? "FMT_BINARY" : "FMT_XML") + ")\n";
  return net::testing::runProgram({"python3", "-c", script, path.string()}) == 0;
}

inline void writePng(ui::TestDriver& driver, const std::string& name) {
  if (auto pngFile = kvx::testing::pngPath(name)) driver.writeScreenPNG(*pngFile);
}

// The colour at a screen point (rendered at scale 1).
inline cg::Pixel pixelAt(ui::TestDriver& driver, double x, double y) {
  return driver.renderScreen(1)->pixelAt(static_cast<int>(x), static_cast<int>(y));
}

inline bool near(double a, double b, double eps = 1e-6) { return std::fabs(a - b) <= eps; }

inline ::testing::AssertionResult rectNear(const cg::Rect& a, const cg::Rect& b, double eps = 1e-6) {
  if (near(a.origin.x, b.origin.x, eps) && near(a.origin.y, b.origin.y, eps) && near(a.size.width, b.size.width, eps) &&
      near(a.size.height, b.size.height, eps))
    return ::testing::AssertionSuccess();
  auto text = [](const cg::Rect& r) {
    return "{" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
           ", " + std::to_string(r.size.height) + "}";
  };
  return ::testing::AssertionFailure() << text(a) << " is not " << text(b);
}

}  // namespace jqimsb
