#include "kvxChildServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "dispatch/Clock.h"
#include "dispatch/Queue.h"

namespace {

// What a started child does before its program runs.
struct ChildPlan {
  int null, out, log, listenFd;
  pid_t parent;
  char* const* args;
  char* const* envp;
  const char* sbin;
};

// The child's side of vfork, in a frame of its own below the parent's: system calls only.
[[noreturn]] __attribute__((noinline)) void execChild(const ChildPlan& p) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The parent may have ended between the fork and the line above.
  if (::getppid() != p.parent) ::_exit(1);
  ::dup2(p.null, 0);
  ::dup2(p.out, 1);
  if (p.log >= 0) ::dup2(p.log, 2);
  if (p.listenFd >= 0) {
    // dup2 onto itself would keep the close-on-exec flag.
    if (p.listenFd == kvxChildListenFd) ::fcntl(p.listenFd, F_SETFD, 0);
    else ::dup2(p.listenFd, kvxChildListenFd);
  }
  // Nothing else of ours reaches the child: a library's pipe opened without close-on-exec
  // on another thread (the session bus's start-up reads one to its end) would otherwise
  // stay open as long as this server lives, and its reader would wait for good.
  ::close_range(p.listenFd >= 0 ? kvxChildListenFd + 1 : kvxChildListenFd, ~0U, 0);
  ::execvpe(p.args[0], p.args, p.envp);
  if (p.sbin) ::execve(p.sbin, p.args, p.envp);
  ::_exit(127);
}

}  // namespace

bool kvxChildServer::start(const std::vector<std::string>& argv, const std::string& logFile,
                           const std::vector<std::string>& env, int listenFd) {
  if (argv.empty()) {
    error_ = "no program";
    return false;
  }
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  // Everything the child needs is built before the fork: after it the child only makes
  // system calls (it shares this program's memory until its exec, vfork's promise; a copy of
  // the page tables of a program this size, fork's, took two milliseconds a child).
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    const auto name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const auto& mine : env) replaced = replaced || std::string_view(mine).substr(0, name.size()) == name;
    if (!replaced) envp.push_back(*e);
  }
  envp.push_back(nullptr);
  const std::string sbin = argv[0].find('/') == std::string::npos ? "/usr/sbin/" + argv[0] : std::string();
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const int log = logFile.empty() ? -1 : ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const ChildPlan plan{null,       out[1],      log,         listenFd,
                       ::getpid(), args.data(), envp.data(), sbin.empty() ? nullptr : sbin.c_str()};
  const pid_t pid = ::vfork();
  if (pid == 0) execChild(plan);
  const int forkErrno = errno;
  if (plan.null >= 0) ::close(plan.null);
  if (plan.log >= 0) ::close(plan.log);
  ::close(plan.out);
  if (pid < 0) {
    ::close(out[0]);
    error_ = std::strerror(forkErrno);
    return false;
  }
  pid_ = pid;
  terminated_ = false;
  // An earlier child's line nobody read (one started again) goes with it.
  if (out_ >= 0) ::close(out_);
  out_ = out[0];
  startedAt_ = gcd::monotonicNow();
  return true;
}

std::string kvxChildServer::readFirstLine(int timeoutMs) { return kvxReadFirstLine(takeOutput(), timeoutMs); }

int kvxChildServer::takeOutput() {
  const int fd = out_;
  out_ = -1;
  return fd;
}

std::string kvxReadFirstLine(int fd, int timeoutMs) {
  std::string line;
  if (fd < 0) return line;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  // The children say what they have to say on stderr after this line.
  ::close(fd);
  const auto nl = line.find('\n');
  if (nl == std::string::npos) return {};
  line.erase(nl);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool kvxChildServer::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = 0;
    return false;
  }
  return true;
}

bool kvxChildServer::waitForPort(uint16_t port, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (!running()) return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) ::close(fd);
    if (ok) return true;
    // A server that binds its port itself is up a few milliseconds after its start.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void kvxChildServer::watch(std::function<void(const std::string& how)> ended) {
  watch_.cancel();
  if (pid_ <= 0) return;
  // No handler of SIGCHLD: the web engine's libraries wait for children of their own. Every
  // two seconds: each look wakes the main loop, and an end is only logged and reaped.
  watch_ = gcd::TimerSource(gcd::mainQueue(), kWatchInterval, kWatchInterval, [this, ended = std::move(ended)] {
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) != pid_) return;
    watch_.cancel();
    if (pid_ <= 0) return;  // reaped by running() meanwhile
    pid_ = 0;
    terminated_ = false;
    if (ended) ended(endedHow(status));
  });
}

void kvxChildServer::keepRunning(std::function<void(const std::string& how, std::chrono::milliseconds again)> ended,
                                 std::function<bool()> restart) {
  restartEnded_ = std::move(ended);
  restartFn_ = std::move(restart);
  watch([this](const std::string& how) { scheduleRestart(how); });
}

std::chrono::milliseconds kvxChildServer::nextRestartPause() {
  const bool settled = gcd::monotonicNow() - startedAt_ >= std::chrono::duration<double>(kRestartSettled).count();
  restartPause_ = settled || restartPause_.count() == 0 ? kRestartFirst : std::min(2 * restartPause_, kRestartLongest);
  return restartPause_;
}

bool kvxChildServer::restartsWanted() {
  const char* v = std::getenv("KVX_DEMO_RESTART");
  return !v || std::string_view(v) != "0";
}

std::string kvxChildServer::restartText(std::chrono::milliseconds again) {
  if (again.count() == 0) return "left down (KVX_DEMO_RESTART=0)";
  char text[64];
  std::snprintf(text, sizeof text, "starting it again in %.0f s", std::chrono::duration<double>(again).count());
  return text;
}

void kvxChildServer::scheduleRestart(const std::string& how) {
  if (!restartsWanted()) {
    if (restartEnded_) restartEnded_(how, std::chrono::milliseconds(0));
    return;
  }
  const auto pause = nextRestartPause();
  if (restartEnded_) restartEnded_(how, pause);
  restartTimer_ = gcd::TimerSource(gcd::mainQueue(), pause, gcd::kOneShot, [this] {
    restartTimer_.cancel();
    if (pid_ > 0 || !restartFn_) return;
    if (!restartFn_()) {
      // A start that failed counts as one that ended at once: the pause grows.
      startedAt_ = gcd::monotonicNow();
      scheduleRestart("did not start again: " + (error_.empty() ? std::string("no reason given") : error_));
      return;
    }
    watch([this](const std::string& how) { scheduleRestart(how); });
  });
}

std::string kvxChildServer::endedHow(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  return "ended";
}

void kvxChildServer::terminate() {
  watch_.cancel();
  restartTimer_.cancel();
  if (pid_ > 0 && !terminated_) ::kill(pid_, SIGTERM);
  terminated_ = pid_ > 0;
}

void kvxChildServer::stop() {
  watch_.cancel();
  restartTimer_.cancel();
  if (out_ >= 0) {
    ::close(out_);
    out_ = -1;
  }
  if (pid_ <= 0) return;
  terminate();
  int status = 0;
  // A server ends within a few milliseconds of the signal: looked at every millisecond.
  for (int i = 0; i < 1000; ++i) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      terminated_ = false;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  pid_ = 0;
  terminated_ = false;
}

kvxListeningSocket::kvxListeningSocket() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  port_ = ntohs(a.sin_port);
}

kvxListeningSocket::kvxListeningSocket(uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  const int on = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (port == 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  port_ = port;
}

kvxListeningSocket::~kvxListeningSocket() { close(); }

void kvxListeningSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint16_t kvxFreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

bool kvxProgramInstalled(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin";
  size_t pos = 0;
  while (pos <= dirs.size()) {
    size_t end = dirs.find(':', pos);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(pos, end - pos);
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    pos = end + 1;
  }
  return false;
}
