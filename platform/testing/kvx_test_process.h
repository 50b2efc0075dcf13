#pragma once
// A test peer run as a child process (a Python server, say) that prints one line when it is
// ready, usually its port: the line is read before the constructor returns. The child is
// ended with SIGTERM and reaped when the object goes.
//
//   kvx::testing::ChildProcess echo({"python3", script});
//   uint16_t port = echo.firstLinePort();
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kvx::testing {

// A process held stopped (SIGSTOP: its sockets stay open, nothing answers) while this
// lives; woken (SIGCONT) by wake() or however the case ends, so no other case finds it hung.
class StoppedProcess {
 public:
  explicit StoppedProcess(pid_t pid) : pid_(pid > 0 && ::kill(pid, SIGSTOP) == 0 ? pid : 0) {}
  ~StoppedProcess() { wake(); }
  StoppedProcess(const StoppedProcess&) = delete;
  StoppedProcess& operator=(const StoppedProcess&) = delete;
  // Whether the process was stopped (false: there was none, or the signal failed).
  bool stopped() const { return pid_ > 0; }
  // Woken before the scope ends (once; later calls do nothing).
  void wake() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
    pid_ = 0;
  }
  // Whether the kernel holds it stopped now (state T in /proc/<pid>/stat).
  static bool isStopped(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'T';
  }

 private:
  pid_t pid_;
};

// Every thread's stack of a process through gdb, on stderr (where the machine has gdb): what
// a hang leaves to read once it has been killed. The process is this one or a child that let
// any process trace it (prctl PR_SET_PTRACER where the kernel restricts tracing).
inline void printStacks(pid_t pid) {
  const std::string id = std::to_string(pid);
  const pid_t gdb = ::fork();
  if (gdb == 0) {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::execlp("gdb", "gdb", "-p", id.c_str(), "-batch", "-nx", "-ex", "thread apply all bt 30",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (gdb > 0) ::waitpid(gdb, &status, 0);
  if (gdb < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 127)) std::fprintf(stderr, "(no gdb here: no stacks)\n");
}

class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (args.empty() || ::pipe(fds) != 0) return;
    // vfork: the child only makes system calls before its exec, and no copy is made of a
    // sanitized test program's page tables.
    pid_ = ::vfork();
    if (pid_ == 0) execChild(fds, argv.data());
    ::close(fds[1]);
    char c;
    while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') line_.push_back(c);
    ::close(fds[0]);
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's process id (0 or less when it could not start): a test hangs it with
  // SIGSTOP and wakes it with SIGCONT.
  pid_t pid() const { return pid_; }
  // The first line the child printed ("" when it printed none before ending).
  const std::string& firstLine() const { return line_; }
  // That line's leading number as a port; 0 when there is none.
  uint16_t firstLinePort() const { return static_cast<uint16_t>(std::atoi(line_.c_str())); }

 private:
  // The child's side of vfork, in a frame of its own below the constructor's.
  [[noreturn]] __attribute__((noinline)) static void execChild(const int* fds, char* const* argv) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execvp(argv[0], argv);
    ::_exit(127);
  }
  pid_t pid_ = -1;
  std::string line_;
};

// A marker file that a test peer waits on: while it exists, the peer keeps back the answer it
// names (tools/imsim/imhttp.py's --hold). A test holds an answer for as long as it checks
// what the client shows while the request is out, then releases it, so the check never
// races a quick answer on a busy machine. Released when it goes. Once the held answer has
// gone out in full, the peer writes "<marker>.sent": sent() is true from then on, which is
// what a test waits for before it checks that an answer nobody waits for any more changed
// nothing.
//
//   auto held = server.hold("report.pdf");
//   driver.tap(button);
//   EXPECT_TRUE(msg->isDownloading());
//   held.release();
class HeldAnswer {
 public:
  HeldAnswer() = default;
  explicit HeldAnswer(std::filesystem::path marker)
      : marker_(std::move(marker)), sent_(marker_.string() + ".sent") {
    std::error_code ec;
    std::filesystem::remove(sent_, ec);
    std::ofstream(marker_) << "held";
  }
  HeldAnswer(HeldAnswer&& o) noexcept
      : marker_(std::exchange(o.marker_, {})), sent_(std::exchange(o.sent_, {})) {}
  HeldAnswer& operator=(HeldAnswer&& o) noexcept {
    if (this != &o) {
      release();
      forget();
      marker_ = std::exchange(o.marker_, {});
      sent_ = std::exchange(o.sent_, {});
    }
    return *this;
  }
  HeldAnswer(const HeldAnswer&) = delete;
  HeldAnswer& operator=(const HeldAnswer&) = delete;
  ~HeldAnswer() {
    release();
    forget();
  }
  void release() {
    std::error_code ec;
    if (!marker_.empty()) std::filesystem::remove(marker_, ec);
    marker_.clear();
  }
  // Whether the peer has sent the held answer in full.
  bool sent() const {
    std::error_code ec;
    return !sent_.empty() && std::filesystem::exists(sent_, ec);
  }

 private:
  void forget() {
    std::error_code ec;
    if (!sent_.empty()) std::filesystem::remove(sent_, ec);
    sent_.clear();
  }
  std::filesystem::path marker_;
  std::filesystem::path sent_;
};

}  // namespace kvx::testing
