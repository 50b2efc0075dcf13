#include "TestPeerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <cstdlib>
#include <thread>

namespace net::testing {

bool loopbackAccepts(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

bool loopbackPortFree(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  bool free = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) ::close(fd);
  return free;
}

bool programInstalled(const std::string& name) {
  return runProgram({"sh", "-c", "command -v \"$0\" >/dev/null 2>&1 || test -x \"/usr/sbin/$0\"", name}) == 0;
}

namespace {
// What the child of spawnProgram does before its program runs, all made before the fork.
struct PeerPlan {
  int null, out;
  pid_t parent;
  char* const* args;
  const char* sbin;
};

// The child's side of vfork, in a frame of its own: system calls only (it shares the test's
// memory until its exec, where fork copied the page tables of a sanitized test program at
// every server, certificate and account a test made).
[[noreturn]] __attribute__((noinline)) void execPeer(const PeerPlan& p) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != p.parent) ::_exit(1);
  ::dup2(p.null, 0);
  ::dup2(p.out, 1);
  ::dup2(p.null, 2);
  ::execvp(p.args[0], p.args);
  if (p.sbin) ::execv(p.sbin, p.args);
  ::_exit(127);
}
}  // namespace

pid_t spawnProgram(const std::vector<std::string>& argv, const std::string& outFile) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string sbin = argv[0].find('/') == std::string::npos ? "/usr/sbin/" + argv[0] : std::string();
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const int out = outFile.empty() ? -1 : ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const PeerPlan plan{null, out < 0 ? null : out, ::getpid(), args.data(), sbin.empty() ? nullptr : sbin.c_str()};
  const pid_t pid = ::vfork();
  if (pid == 0) execPeer(plan);
  if (out >= 0) ::close(out);
  if (null >= 0) ::close(null);
  return pid;
}

int runProgram(const std::vector<std::string>& argv) {
  pid_t pid = spawnProgram(argv);
  if (pid < 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool waitForLoopbackPort(uint16_t port, int limitMs, pid_t* pid) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < end) {
    if (loopbackAccepts(port)) return true;
    int status = 0;
    if (pid && *pid > 0 && ::waitpid(*pid, &status, WNOHANG) == *pid) {
      *pid = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void stopProgram(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // A peer can miss the terminate signal (prosody, idle in its poll when the signal comes
  // between its checks, waits on for ever): after a grace period it is killed.
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (::waitpid(pid, &status, WNOHANG) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
}

bool makeTestCertificates(const std::string& dir, const std::string& commonName, const std::string& subjectAltName,
                          const std::string& keyFile, const std::string& certFile) {
  std::ofstream(dir + "/ext.cnf") << "subjectAltName=" << subjectAltName << "\n";
  return runProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30", "-subj",
                     "/CN=kvx test CA", "-keyout", dir + "/ca.key", "-out", dir + "/ca.pem"}) == 0 &&
         runProgram({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + commonName, "-keyout",
                     keyFile, "-out", dir + "/server.csr"}) == 0 &&
         runProgram({"openssl", "x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey",
                     dir + "/ca.key", "-CAcreateserial", "-days", "30", "-extfile", dir + "/ext.cnf", "-out",
                     certFile}) == 0;
}

}  // namespace net::testing
