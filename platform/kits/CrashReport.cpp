/*
 * Holds one reporter in a function-local static and resets it in place; a repeated start replaces
 * the module list but still adds to the start count.
 */
#include "CrashReport.h"

#include "dispatch/TestReset.h"

namespace kits {

namespace {
[[maybe_unused]] const bool kCrashReportReset = gcd::registerTestReset("kits crash reporter", [] { CrashReporter::resetForTests(); });
}  // namespace

CrashReporter& CrashReporter::shared() {
  static CrashReporter k;
  return k;
}

void CrashReporter::resetForTests() { shared() = CrashReporter(); }

void CrashReporter::startWithModules(const std::vector<std::string>& modules) {
  started_ = true;
  ++starts_;
  modules_ = modules;
}

}  // namespace kits
