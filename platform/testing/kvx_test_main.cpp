#include "kvx_testing.h"
#include "kvx_test_paths.h"
#include "kvx_test_process.h"

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"
#include "foundation/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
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
void resetAll() {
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
    resetAll();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    resetAll();
    std::error_code ec;
    std::filesystem::remove_all(currentHome(), ec);
  }
};

// A case that hangs (a wait without an end, a deadlock) would hold the program until ctest's
// limit and then tell only the program's name. The watchdog names the case, prints every
// thread's stack through gdb where the machine has it, and aborts, well before that limit.
// KVX_TEST_CASE_LIMIT (seconds, 0 turns it off) sets how long one case may run.
class Watchdog : public ::testing::EmptyTestEventListener {
 public:
  // The watching thread is detached and its state never freed: a test's forked child that
  // exits through the statics must not join a thread it does not have.
  explicit Watchdog(int limitSeconds) : state_(new State(limitSeconds)) {
    // gdb is this process's child, not its parent: let it attach.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    std::thread([s = state_] { watch(*s); }).detach();
  }

 private:
  struct State {
    explicit State(int seconds) : limit(seconds) {}
    const int limit;
    std::mutex mutex;
    std::condition_variable wake;
    bool running = false;
    std::string name;
    std::chrono::steady_clock::time_point started;
  };

  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard lock(state_->mutex);
    state_->name = std::string(info.test_suite_name()) + "." + info.name();
    state_->started = std::chrono::steady_clock::now();
    state_->running = true;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard lock(state_->mutex);
    state_->running = false;
  }

  static void watch(State& s) {
    std::unique_lock lock(s.mutex);
    for (;;) {
      s.wake.wait_for(lock, std::chrono::seconds(1));
      if (!s.running || std::chrono::steady_clock::now() - s.started < std::chrono::seconds(s.limit)) continue;
      std::fprintf(stderr, "\n*** %s still runs after %d s (KVX_TEST_CASE_LIMIT): its threads, then abort\n",
                   s.name.c_str(), s.limit);
      std::fflush(stderr);
      lock.unlock();  // the stacks show where the case waits, not this lock
      kvx::testing::printStacks(::getpid());
      std::abort();
    }
  }

  State* state_;
};

int caseLimitSeconds() {
  const char* s = std::getenv("KVX_TEST_CASE_LIMIT");
  if (!s || !*s) return 480;
  return std::atoi(s);
}

}  // namespace

bool registerReset(const char* name, std::function<void()> reset) {
  hooks().push_back({name, std::move(reset)});
  return true;
}

void runResets() { resetAll(); }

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
  auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
  listeners.Append(new kvx::testing::FreshHome);
  if (int limit = kvx::testing::caseLimitSeconds(); limit > 0) listeners.Append(new kvx::testing::Watchdog(limit));
  return RUN_ALL_TESTS();
}
