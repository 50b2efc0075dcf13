#pragma once
// Shared by the tests of this folder: a test bundle with the theme files and settings the
// test writes, colour checks, and a key window on the test clock.
//
// On the test thread.
//
//   kvxtest::Bundle bundle;
//   bundle.plist("kvxSystermSetting", ns::Dictionary{{"kvxServerTest", 1}});  // kvx.bundle/plist/
//   EXPECT_TRUE(kvxtest::sameRGB(label->textColor(), 51, 51, 51));  // within 0.01 a component
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/AppHome.h"
#include "foundation/Plist.h"
#include "graphics/Color.h"
#include "kvxMobileInitParams.h"
#include "kvxResourcePath.h"
#include "kvxTestBundle.h"
#include "ui/TestSupport_test.h"

namespace kvxtest {

// The start-up parameters are a singleton of a folder that registers no reset of its own.
inline const bool kResetInitParams =
    kvx::testing::registerReset("kvxMobileInitParams", [] { kvxMobileInitParams::resetForTests(); });
// The resource functions keep the documents folder they found: each test has its own.
inline const bool kResetResourceCaches =
    kvx::testing::registerReset("kvxResourcePath", [] { kvxResetResourceCachesForTests(); });

inline ::testing::AssertionResult sameRGB(const cg::Color& c, int r, int g, int b, double a = 1) {
  auto near = [](double x, double y) { return std::fabs(x - y) < 0.01; };
  if (near(c.r * 255, r) && near(c.g * 255, g) && near(c.b * 255, b) && near(c.a, a))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour " << c.r * 255 << "," << c.g * 255 << "," << c.b * 255 << ","
                                       << c.a << " is not " << r << "," << g << "," << b << "," << a;
}

// A bundle in the test's app home; plists go to the fall-back bundle's "plist" folder.
class Bundle : public kvx::testing::TestBundle {
 public:
  void plist(const std::string& name, const ns::Value& value) const {
    write("kvx.bundle/plist/" + name + ".plist", *ns::plistToXml(value));
  }
};

// Writes Documents/<name>.plist from a Python literal through plistlib, so that the
// configuration readers meet files as another tool writes them. False when that fails.
inline bool writeDocumentsPlistWithPlistlib(const std::string& name, const std::string& literal) {
  std::filesystem::create_directories(ns::documentsDirectory());
  std::filesystem::create_directories(ns::temporaryDirectory());
  const std::string path = ns::documentsDirectory() + "/" + name + ".plist";
  const std::string scriptPath = ns::temporaryDirectory() + "/writeplist.py";
  FILE* f = std::fopen(scriptPath.c_str(), "w");
  if (!f) return false;
  std::fputs(("import plistlib,sys\nplistlib.dump(" + literal + ", open(sys.argv[1],'wb'))\n").c_str(), f);
  std::fclose(f);
  const bool ok = std::system(("python3 '" + scriptPath + "' '" + path + "'").c_str()) == 0;
  kvxResetResourceCachesForTests();
  return ok;
}

}  // namespace kvxtest
