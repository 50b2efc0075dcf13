#pragma once
// Test fixture support: a main bundle made of the given files in the test's app home.
// The test's own thread, one at a time: it sets the process's bundle folder and resets
// the bundle, so make it before the code under test reads either.
// Example:
//   JQTestBundle bundle({{"Info.plist", jqInfoPlist("3.2.1")}});
//   bundle.put("Configuration.plist", "<plist version=\"1.0\"><dict/></plist>");
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "foundation/Bundle.h"
#include "kvx_testing.h"

struct JQTestBundle {
  std::filesystem::path dir = kvx::testing::appHome() / "Bundle.app";
  explicit JQTestBundle(const std::map<std::string, std::string>& files = {}) {
    std::filesystem::create_directories(dir);
    for (const auto& [name, text] : files) put(name, text);
    ::setenv("KVX_BUNDLE_DIR", dir.c_str(), 1);
    ns::Bundle::resetForTests();
  }
  ~JQTestBundle() {
    ::unsetenv("KVX_BUNDLE_DIR");
    ns::Bundle::resetForTests();
  }
  void put(const std::string& name, const std::string& text) {
    auto p = dir / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  }
};

inline std::string jqInfoPlist(const std::string& version, const std::string& extra = {}) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleShortVersionString</key><string>" + version + "</string>" + extra +
         "</dict></plist>\n";
}
