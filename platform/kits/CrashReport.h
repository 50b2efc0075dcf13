#pragma once
// Stand-in of the crash and usage reporting kit. There is no reporting service behind it:
// starting records the modules asked for, so the launch can be checked, and nothing is
// collected or sent. Main queue only.
//
//   kits::CrashReporter::shared().startWithModules({"crashReporter"});
#include <string>
#include <vector>

namespace kits {

class CrashReporter {
 public:
  static CrashReporter& shared();
  static void resetForTests();
  // Starts the kit with the named modules ("crashReporter", ...).
  void startWithModules(const std::vector<std::string>& modules);
  bool started() const { return started_; }
  const std::vector<std::string>& modules() const { return modules_; }
  int32_t startCount() const { return starts_; }
  // Always false: no report reaches anyone.
  bool serviceAvailable() const { return false; }

 private:
  bool started_ = false;
  int32_t starts_ = 0;
  std::vector<std::string> modules_;
};

}  // namespace kits
