#pragma once
// Test support shared by every test program: each test starts with a fresh app home
// (KVX_APP_HOME points at a new temporary folder, removed afterwards) and with every
// registered singleton reset; the program's wall clock, and that of every process it starts,
// is a set one (kDefaultTestMoment).
//
// Hooks are registered while statics are initialised; the rest is called on the test thread.
//
//   [[maybe_unused]] const bool kCacheReset =
//       kvx::testing::registerReset("image cache", [] { ImageCache::shared().clear(); });
//   auto db = kvx::testing::appHome() / "Documents" / "user.db";  // gone after the test
#include <filesystem>
#include <functional>
#include <string>

namespace kvx::testing {

// The moment every test program's clock starts at unless KVX_TEST_CLOCK names another
// (gcd's KVX_CLOCK form): Saturday 10:00 Beijing time, the demo market at rest.
inline constexpr const char* kDefaultTestMoment = "2026-12-26T10:00";

// Registers a hook run before and after every test (singleton resets).
// Returns a value so it can initialise a static at namespace scope.
bool registerReset(const char* name, std::function<void()> reset);

// Runs every reset the test main runs before and after each test (the platform's, then the
// registered hooks): for a test of the resets themselves, within one case.
void runResets();

// The app home of the current test.
const std::filesystem::path& appHome();

// The source root ($KVX_SOURCE_DIR, else the configured source folder).
std::filesystem::path sourceDir();

}  // namespace kvx::testing
