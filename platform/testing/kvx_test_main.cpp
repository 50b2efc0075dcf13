#include "kvx_testing.h"
#include "kvx_test_paths.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

namespace kvx::testing {
namespace {

struct ResetHook {
  std::string name;
  std::function<void()> fn;
};

std::vector<ResetHook>& hooks() {
  static std::vector<ResetHook> h;
  return h;
}

std::filesystem::path& currentHome() {
  static std::filesystem::path p;
  return p;
}

// The platform's own singletons first, then those the test program registered.
void runResets() {
  gcd::resetForTests();
  ns::resetFoundationForTests();
  for (auto& h : hooks()) h.fn();
}

class FreshHome : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("kvxhome-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    currentHome() = dir;
    ::setenv("KVX_APP_HOME", dir.c_str(), 1);
    runResets();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    runResets();
    std::error_code ec;
    std::filesystem::remove_all(currentHome(), ec);
  }
};

}  // namespace

bool registerReset(const char* name, std::function<void()> reset) {
  hooks().push_back({name, std::move(reset)});
  return true;
}

const std::filesystem::path& appHome() { return currentHome(); }

const std::string& sourceDirText() {
  static const std::string dir = [] {
    const char* s = std::getenv("KVX_SOURCE_DIR");
    return std::string(s && *s ? s : KVX_DEFAULT_SOURCE_DIR);
  }();
  return dir;
}

std::filesystem::path sourceDir() { return sourceDirText(); }

}  // namespace kvx::testing

int main(int argc, char** argv) {
  // Every test, and every process it starts (the app, kvxsim, the messaging servers), runs on
  // one set clock: the moment KVX_TEST_CLOCK names, by default a Saturday, when the demo market
  // rests at Friday's close and shows the same figures whatever the hour. CI runs the app's
  // routes again at a trading moment (docs/ci.md).
  const char* moment = std::getenv("KVX_TEST_CLOCK");
  ::setenv("KVX_CLOCK", moment && *moment ? moment : kvx::testing::kDefaultTestMoment, 1);
  if (!gcd::setClockFromEnvironment()) return 2;
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new kvx::testing::FreshHome);
  return RUN_ALL_TESTS();
}
