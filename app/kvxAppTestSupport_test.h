#pragma once
// The program's tests: processes found by a mark in their environment (what a child
// inherits from the test or from the app the test started), and kvxapp run headless as a
// child with a fresh home and that mark.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "graphics/Image.h"
#include "kvxScreenInk.h"
#include "kvx_testing.h"
#include "kvx_test_png.h"
#include "kvx_test_process.h"

// The live processes (zombies left out) whose environment holds "KVX_TEST_MARK=<mark>",
// this one excepted.
inline std::vector<pid_t> kvxMarkedProcesses(const std::string& mark) {
  std::vector<pid_t> out;
  const std::string wanted = "KVX_TEST_MARK=" + mark;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == ::getpid()) continue;
    std::ifstream env(entry.path() / "environ", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(env)), std::istreambuf_iterator<char>());
    bool marked = false;
    for (size_t at = 0; at < text.size() && !marked;) {
      const size_t end = text.find('\0', at);
      marked = text.compare(at, (end == std::string::npos ? text.size() : end) - at, wanted) == 0;
      at = end == std::string::npos ? text.size() : end + 1;
    }
    if (!marked) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string statText;
    std::getline(stat, statText);
    const size_t paren = statText.rfind(')');
    if (paren != std::string::npos && paren + 2 < statText.size() && statText[paren + 2] == 'Z') continue;
    out.push_back(pid);
  }
  return out;
}

// One of a run's child servers by its name (0 when none runs): "kvxsim" and "mosquitto" by
// the process's name, the python servers ("imsim", "imhttp") by their script, as they run
// under python3.
inline pid_t kvxMarkedServer(const std::string& mark, const std::string& name) {
  for (pid_t pid : kvxMarkedProcesses(mark)) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream commFile(proc + "/comm");
    std::string comm;
    std::getline(commFile, comm);
    if (comm == name) return pid;
    std::ifstream cmdFile(proc + "/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(cmdFile)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at < cmdline.size();) {
      size_t end = cmdline.find('\0', at);
      if (end == std::string::npos) end = cmdline.size();
      if (std::filesystem::path(cmdline.substr(at, end - at)).filename() == name + ".py") return pid;
      at = end + 1;
    }
  }
  return 0;
}

// One of the app's servers held stopped for a scope (kvx_test_process.h): a failed assertion
// leaves none stopped for the cases after it.
using kvxStoppedProcess = kvx::testing::StoppedProcess;

// The app's environment on a route through a hung messaging server that reads only that the
// hang is told and ends: its messaging deadlines (the stream's ping, 10 s; the pages' wait for
// the HTTP server, 5 s; the push channel's probe, 10 s and 5 s for its answer) at a rig's 3 s.
inline constexpr const char* kvxImRigDeadline = "KVX_IM_ANSWER_DEADLINE=3";

// Polls until the condition holds or the seconds have passed.
inline bool kvxPollUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// How kvxapp runs: headless without a display (the default), headless with the display
// (web views run the engine), or in its window on the display; with more environment.
struct kvxAppRunMode {
  bool window = false;
  bool display = false;
  std::vector<std::string> env;  // "NAME=value"
};

// kvxapp, headless, in its own home under the test's, its output in
// <home>/kvxapp.out; the mark tells its processes apart from any other run's.
class kvxAppRun {
 public:
  // Runs in one test need homes of their own (a fresh home is a first start).
  explicit kvxAppRun(const std::string& homeName = "kvxapp-home") : home_(kvx::testing::appHome() / homeName) {
    std::filesystem::create_directories(home_);
    mark_ = std::to_string(::getpid()) + "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  ~kvxAppRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  kvxAppRun(const kvxAppRun&) = delete;
  kvxAppRun& operator=(const kvxAppRun&) = delete;

  // The sanitizer options the test runs under (under faketime, say), the app's own after them.
  static std::string asanOptions() {
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return (inherited && *inherited ? std::string(inherited) + ":" : std::string()) + "detect_leaks=0";
  }
  // kvxapp of this build, or the one KVX_APP_PROGRAM names (another build's, as the
  // optimised app of tools/build.sh --app), with that build's demo servers.
  static std::string program() {
    if (const char* other = std::getenv("KVX_APP_PROGRAM"); other && *other) return other;
    std::error_code ec;
    return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "kvxapp").string();
  }
  // The demo market of the app's build, for a test that starts one of its own.
  static std::string simulatorProgram() {
    return (std::filesystem::path(program()).parent_path().parent_path() / "tools" / "simulator" / "kvxsim").string();
  }
  bool start(const std::vector<std::string>& args, const kvxAppRunMode& mode = {}) {
    // A window run ends once its outputs are written (or at the limit).
    std::vector<std::string> argv{program()};
    if (mode.window)
      argv.insert(argv.end(), {"--guide-seen", "--quit-after", "300"});
    else
      argv.insert(argv.end(), {"--headless", "--guide-seen"});
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env{"KVX_APP_HOME=" + home_.string(),
                                 "KVX_BUNDLE_DIR=" + (kvx::testing::sourceDir() / "resources").string(),
                                 "KVX_TEST_MARK=" + mark_, "ASAN_OPTIONS=" + asanOptions()};
    env.insert(env.end(), mode.env.begin(), mode.env.end());
    const bool keepDisplay = mode.window || mode.display;
    const std::string out = (home_ / "kvxapp.out").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      // The test may read a hung app's stacks (wait) where the kernel restricts tracing.
      ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
      for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
      if (!keepDisplay) ::unsetenv("DISPLAY");
      std::FILE* f = std::fopen(out.c_str(), "w");
      if (f) {
        ::dup2(::fileno(f), 1);
        ::dup2(::fileno(f), 2);
      }
      std::vector<char*> a;
      for (auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
      a.push_back(nullptr);
      ::execv(a[0], a.data());
      ::_exit(127);
    }
    return pid_ > 0;
  }
  // The exit status once the app has ended (-1 when it did not within the seconds; after a
  // real wait, its threads' stacks went to stderr: a hang is read from them once the app is
  // killed). wait(0) only asks, as a poll does.
  int wait(double seconds) {
    int status = 0;
    const bool ended = kvxPollUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended && seconds <= 0) return -1;
    if (!ended) {
      printThreads("still runs after", seconds);
      return -1;
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Polls until done() holds, as kvxPollUntil; when it does not within the seconds and the
  // app still runs, the app's threads' stacks go to stderr, so a hang is read where it waits.
  bool until(const std::function<bool()>& done, double seconds) {
    if (kvxPollUntil(done, seconds)) return true;
    if (running()) printThreads("did not get there in", seconds);
    return false;
  }
  // Whether the app still runs (asked without reaping it: wait() still reads how it ended).
  bool running() const {
    siginfo_t info{};
    return pid_ > 0 && ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }
  void kill(int sig) { ::kill(pid_, sig); }
  pid_t pid() const { return pid_; }
  const std::string& mark() const { return mark_; }
  const std::filesystem::path& home() const { return home_; }
  std::string output() const { return read(home_ / "kvxapp.out"); }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Where a screenshot goes: $KVX_PNG_DIR/<name>.png when that is set, else the home.
  std::string png(const std::string& name) const {
    if (auto pngFile = kvx::testing::pngPath(name)) return *pngFile;
    return (home_ / (name + ".png")).string();
  }

 private:
  void printThreads(const char* what, double seconds) const {
    std::fprintf(stderr, "\n*** kvxapp (pid %d) %s %.0f s: its threads\n", static_cast<int>(pid_), what, seconds);
    kvx::testing::printStacks(pid_);
  }
  std::filesystem::path home_;
  std::string mark_;
  pid_t pid_ = 0;
};

// The steps a, then the steps b.
inline std::vector<std::string> kvxWithSteps(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first start's disclaimer closed with its 确定.
inline const std::vector<std::string> kvxDisclaimerClosed{"--wait-for", "免责条款", "--tap", "@确定"};
// Then the home tab with its last parts in place: it builds its parts again as their answers
// come, so a tap before them could land on a tile being replaced.
inline const std::vector<std::string> kvxHomeShown{"--wait-for", "免责条款", "--tap",      "@确定",
                                                   "--wait-for", "我的资讯", "--wait-for", "新能源汽车板块异动"};

// 行情 by its 涨幅榜, then its 自选: the watch list.
inline const std::vector<std::string> kvxWatchList{"--tap", "93,645", "--wait-for", "涨幅榜",
                                                   "--tap", "162,42", "--wait-for", "+添加自选股"};
// 交易, then 买入: the trade login.
inline const std::vector<std::string> kvxTradeLoginAsked{"--tap", "155,645", "--wait-for", "融资融券",
                                                         "--tap", "56,86",   "--wait-for", "登 录"};
// On the trade login: the account, the demo's password, 登录.
inline std::vector<std::string> kvxTradeLogin(const std::string& account) {
  return {"--tap", "150,103", "--type", account, "--tap", "150,150", "--type", "111111", "--tap", "187,236"};
}

// On 申请与通知 with the demo's two requests: wangwu's accepted by its row's 同意 (同意 in its
// alert; the rows may come in either order) and its row gone, then lisi's alert open (its
// 同意 at 120,370, 拒绝 at 255,370).
inline const std::vector<std::string> kvxWangwuAcceptedLisiAsked{"--wait-for",  "我是李四，想加您为好友",
                                                                 "--wait-for",  "一起交流投资心得吧",
                                                                 "--tap",       "332,@一起交流投资心得吧",
                                                                 "--wait-for",  "是否同意添加王五为好友？",
                                                                 "--tap",       "120,370",
                                                                 "--wait-gone", "一起交流投资心得吧",
                                                                 "--tap",       "332,@我是李四，想加您为好友",
                                                                 "--wait-for",  "是否同意添加李四为好友？"};

// The steps of a later start in the same home. The disclaimer shows once per home, so the
// first start's wait for it would fail.
inline std::vector<std::string> kvxLaterStart(std::vector<std::string> steps) {
  if (steps.size() >= kvxDisclaimerClosed.size() &&
      std::equal(kvxDisclaimerClosed.begin(), kvxDisclaimerClosed.end(), steps.begin()))
    steps.erase(steps.begin(), steps.begin() + static_cast<long>(kvxDisclaimerClosed.size()));
  return steps;
}

// The lines of a dump.
inline std::vector<std::string> kvxDumpLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// A conversation row's badge in the list's dump: its title, preview and time, then its count
// when it has one ("" when none).
inline std::string kvxConversationBadge(const std::string& shown, const std::string& title) {
  const auto lines = kvxDumpLines(shown);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == title) {
      if (i + 3 >= lines.size()) return {};
      const std::string& next = lines[i + 3];
      return !next.empty() && next.find_first_not_of("0123456789") == std::string::npos ? next : std::string();
    }
  return "no row " + title;
}

// --- pixels of a screenshot ---
namespace kvxapptest {

inline int channelDistance(const cg::Pixel& a, const cg::Pixel& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pixels of the area (points) that stand out from its commonest colour: text, lines, marks
// (the measure a route's --wait-ink waits on).
inline int inkIn(const cg::Image& img, const cg::Rect& area) { return kvxInkIn(img, area); }

}  // namespace kvxapptest
