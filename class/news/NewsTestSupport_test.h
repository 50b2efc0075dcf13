#pragma once
// Test support of the news module's tests: the resets every test starts and ends with,
// a main bundle made of files in the test's app home, moments in a time zone, and the
// path of the Python interpreter's check of an archive file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ZFontSize.h"
#include "device/Device.h"
#include "foundation/Bundle.h"
#include "foundation/Date.h"
#include "graphics/Image.h"
#include "kvx_testing.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

inline void newsResetAll() {
  dev::resetForTests();
  ZFontSize::resetForTests();
  ui::resetControllersForTests();
  ui::Application::resetForTests();
  cg::Image::resetCache();
}
inline const bool kNewsResetRegistered = kvx::testing::registerReset("news", newsResetAll);

// A main bundle of the given files (relative paths) in the test's app home.
struct NewsTestBundle {
  std::filesystem::path dir = kvx::testing::appHome() / "News.app";
  explicit NewsTestBundle(const std::map<std::string, std::string>& files = {}) {
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : files) put(name, bytes);
    ::setenv("KVX_BUNDLE_DIR", dir.c_str(), 1);
    ns::Bundle::resetForTests();
    cg::Image::resetCache();
  }
  ~NewsTestBundle() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    ::unsetenv("KVX_BUNDLE_DIR");
    ns::Bundle::resetForTests();
    cg::Image::resetCache();
  }
  void put(const std::string& name, const std::string& bytes) {
    auto p = dir / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
};

// Seconds since 1970 of a local time in the zone.
inline double newsMoment(int y, int mo, int d, int h, int mi, int s = 0, const char* zone = "Asia/Shanghai") {
  return ns::dateFromComponents(ns::DateComponents{y, mo, d, h, mi, s, 0}, zone)->secondsSince1970;
}

// Runs a shell command and gives its standard output (empty when it could not run).
inline std::string newsRun(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

inline bool newsHavePython() { return std::system("python3 -c 'import plistlib' >/dev/null 2>&1") == 0; }
