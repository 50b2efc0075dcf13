#pragma once
// Test support (header only): a main bundle made in the test's app home, with string tables
// and property lists written by the test, and the caches of the resource functions reset.
//
// On the test thread; one bundle at a time (it sets KVX_BUNDLE_DIR for the process).
//
//   kvx::testing::TestBundle bundle;
//   bundle.table("kvxappserver", "\"kvxserver_list\" = \"127.0.0.1:9001\";\n");
//   bundle.write("kvx.bundle/plist/kvxMenu.plist", menuXml);
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "foundation/Bundle.h"
#include "kvxResourcePath.h"
#include "kvx_testing.h"

namespace kvx::testing {

class TestBundle {
 public:
  TestBundle() : root_(appHome() / "TestApp.app") {
    std::filesystem::create_directories(root_);
    ::setenv("KVX_BUNDLE_DIR", root_.c_str(), 1);
    ns::Bundle::resetForTests();
    kvxResetResourceCachesForTests();
  }
  ~TestBundle() {
    ::unsetenv("KVX_BUNDLE_DIR");
    ns::Bundle::resetForTests();
    kvxResetResourceCachesForTests();
  }
  TestBundle(const TestBundle&) = delete;
  TestBundle& operator=(const TestBundle&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Writes <root>/<relative>, making its folders.
  std::filesystem::path write(const std::string& relative, std::string_view contents) const {
    auto p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
    return p;
  }
  // A strings table in the fall-back bundle "kvx.bundle" (or another sub-bundle).
  std::filesystem::path table(const std::string& name, std::string_view contents,
                              const std::string& bundle = "kvx") const {
    return write(bundle + ".bundle/" + name + ".strings", contents);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace kvx::testing
