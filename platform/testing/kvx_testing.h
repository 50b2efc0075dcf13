#pragma once
// Test support shared by every test program: each test starts with a fresh app home
// (KVX_APP_HOME points at a new temporary folder, removed afterwards) and with every
// registered singleton reset.
#include <filesystem>
#include <functional>
#include <string>

namespace kvx::testing {

// Registers a hook run before and after every test (singleton resets).
// Returns a value so it can initialise a static at namespace scope.
bool registerReset(const char* name, std::function<void()> reset);

// The app home of the current test.
const std::filesystem::path& appHome();

// The source root ($KVX_SOURCE_DIR, else the configured source folder).
std::filesystem::path sourceDir();

}  // namespace kvx::testing
