#include "kvxChildServers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dispatch/Clock.h"
#include "net/LoopbackPort.h"
#include "kvxAppTestSupport_test.h"
#include "kvx_testing.h"

namespace {

bool childServersAlive(pid_t pid) {
  if (::kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const size_t paren = text.rfind(')');
  return paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] != 'Z';
}

bool childServersZombie(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const size_t paren = text.rfind(')');
  return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'Z';
}

// A watched child that ends of itself (killed, or exiting) is reaped at the watch's next look
// and told once, with how it ended; one stopped or terminated is told nothing.
TEST(kvxChildServer, AWatchedChildThatEndsIsReapedAndToldOnce) {
  gcd::TestClockScope clock;
  struct Case {
    std::vector<std::string> argv;
    bool killed;
    const char* how;
  } cases[] = {{{"sleep", "30"}, true, "killed by signal 9"}, {{"sh", "-c", "exit 3"}, false, "exited with 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    kvxChildServer child("watched");
    ASSERT_TRUE(child.start(c.argv));
    std::vector<std::string> told;
    child.watch([&](const std::string& how) { told.push_back(how); });
    const pid_t pid = child.pid();
    if (c.killed) {
      // Looked at while it runs: nothing to tell.
      clock.advance(kvxChildServer::kWatchInterval);
      EXPECT_TRUE(told.empty());
      ::kill(pid, SIGKILL);
    }
    ASSERT_TRUE(kvxPollUntil([&] { return childServersZombie(pid); }, 30));
    clock.advance(kvxChildServer::kWatchInterval);
    EXPECT_EQ(told, std::vector<std::string>{c.how});
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
    EXPECT_EQ(child.pid(), 0);
    EXPECT_FALSE(child.running());
    clock.advance(2 * kvxChildServer::kWatchInterval);
    EXPECT_EQ(told.size(), 1u);
  }
  for (const bool terminated : {false, true}) {
    kvxChildServer child("stopped");
    ASSERT_TRUE(child.start({"sleep", "30"}));
    bool told = false;
    child.watch([&](const std::string&) { told = true; });
    const pid_t pid = child.pid();
    if (terminated) {
      child.terminate();
      ASSERT_TRUE(kvxPollUntil([&] { return childServersZombie(pid); }, 30));
    } else {
      child.stop();
    }
    clock.advance(std::chrono::seconds(2));
    EXPECT_FALSE(told);
    child.stop();
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
  }
}

// A child kept running is started again after each end: at once (a second) after one that
// ran a while, after a pause doubling up to its longest while each start dies at once or
// fails; stopped, it is started no more.
TEST(kvxChildServer, AChildKeptRunningIsStartedAgainWithAGrowingPause) {
  gcd::TestClockScope clock;
  using std::chrono::milliseconds;
  kvxChildServer child("kept");
  std::vector<std::string> argv{"sh", "-c", "exit 3"};
  bool failNext = false;
  int starts = 0;
  std::vector<std::pair<std::string, milliseconds>> told;
  ASSERT_TRUE(child.start(argv));
  child.keepRunning([&](const std::string& how, milliseconds again) { told.emplace_back(how, again); },
                    [&] {
                      ++starts;
                      if (failNext) {
                        failNext = false;
                        return false;
                      }
                      return child.start(argv);
                    });
  // The end seen at the watch's look, then the start again after the pause told.
  auto endAndRestart = [&](const char* how, milliseconds pause) {
    SCOPED_TRACE(how);
    const pid_t pid = child.pid();
    if (pid > 0) {
      ASSERT_TRUE(kvxPollUntil([&] { return childServersZombie(pid); }, 30));
    }
    // A start that failed was told at once.
    const size_t before = told.size() - (pid > 0 ? 0 : 1);
    const int startsBefore = starts;
    if (pid > 0) clock.advance(kvxChildServer::kWatchInterval);
    ASSERT_EQ(told.size(), before + 1);
    EXPECT_EQ(told.back().first, how);
    EXPECT_EQ(told.back().second, pause);
    clock.advance(pause - milliseconds(1));
    EXPECT_EQ(starts, startsBefore) << "started before its pause";
    clock.advance(milliseconds(1));
    EXPECT_EQ(starts, startsBefore + 1);
  };
  endAndRestart("exited with 3", milliseconds(1000));
  endAndRestart("exited with 3", milliseconds(2000));
  endAndRestart("exited with 3", milliseconds(4000));
  failNext = true;
  endAndRestart("exited with 3", milliseconds(8000));
  endAndRestart("did not start again: no reason given", milliseconds(16000));
  for (int64_t pause : {32000, 60000, 60000}) endAndRestart("exited with 3", milliseconds(pause));
  // One that served longer than kRestartSettled comes back after the first pause again.
  argv = {"sleep", "300"};
  endAndRestart("exited with 3", milliseconds(60000));
  ASSERT_GT(child.pid(), 0);
  clock.advance(kvxChildServer::kRestartSettled);
  ::kill(child.pid(), SIGKILL);
  endAndRestart("killed by signal 9", milliseconds(1000));
  // Stopped while its next start waits: none comes.
  ::kill(child.pid(), SIGKILL);
  const pid_t last = child.pid();
  ASSERT_TRUE(kvxPollUntil([&] { return childServersZombie(last); }, 30));
  clock.advance(kvxChildServer::kWatchInterval);
  const int startsThen = starts;
  child.stop();
  clock.advance(kvxChildServer::kRestartLongest);
  EXPECT_EQ(starts, startsThen);
  EXPECT_EQ(child.pid(), 0);
}

// A listening socket on a kept port: a server's socket again after the last one closed,
// and refused while none listens there.
TEST(kvxChildServer, AKeptPortTakesAListeningSocketAgainAndRefusesBetween) {
  net::ReservedLoopbackPort kept;
  ASSERT_NE(kept.port(), 0);
  auto connects = [&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(kept.port());
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  };
  EXPECT_FALSE(connects());
  for (int round = 0; round < 2; ++round) {
    kvxListeningSocket socket(kept.port());
    ASSERT_GE(socket.fd(), 0) << round;
    EXPECT_EQ(socket.port(), kept.port());
    EXPECT_TRUE(connects()) << round;
    // Another listener on the port is refused while this one listens.
    EXPECT_LT(kvxListeningSocket(kept.port()).fd(), 0);
  }
  EXPECT_FALSE(connects());
  EXPECT_LT(kvxListeningSocket(0).fd(), 0);
}

TEST(kvxChildServer, ReadsTheFirstLineAndStops) {
  kvxChildServer child("echo");
  const std::string log = (kvx::testing::appHome() / "child.log").string();
  ASSERT_TRUE(child.start({"sh", "-c", "echo to-the-log >&2; echo \"$KVX_CHILD_WORD\"; exec sleep 30"}, log,
                          {"KVX_CHILD_WORD=4711"}));
  EXPECT_EQ(child.readFirstLine(10000), "4711");
  EXPECT_TRUE(child.running());
  const pid_t pid = child.pid();
  child.stop();
  EXPECT_FALSE(child.running());
  EXPECT_FALSE(childServersAlive(pid));
  EXPECT_NE(kvxAppRun::read(log).find("to-the-log"), std::string::npos);
}

// A pipe another thread opened without close-on-exec (the session bus's start-up reads one
// until its writer is gone) must not be held open by a server started meanwhile.
TEST(kvxChildServer, AChildKeepsNoneOfTheParentsOtherDescriptors) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  kvxChildServer child("holder");
  ASSERT_TRUE(child.start({"sleep", "30"}));
  ASSERT_TRUE(child.running());
  ::close(fds[1]);
  pollfd p{fds[0], POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the child still holds the pipe's writing end";
  char c;
  EXPECT_EQ(::read(fds[0], &c, 1), 0);
  ::close(fds[0]);
  child.stop();
}

TEST(kvxChildServer, AChildThatFailsSaysNothingOnItsLine) {
  struct Case {
    std::vector<std::string> argv;
  };
  const std::vector<Case> cases = {
      {{"kvx-no-such-program"}},
      {{"sh", "-c", "exit 3"}},
      {{"sh", "-c", "printf 'no line end'"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    kvxChildServer child("bad");
    child.start(cases[i].argv);
    EXPECT_EQ(child.readFirstLine(10000), "") << i;
    EXPECT_TRUE(kvxPollUntil([&] { return !child.running(); }, 10)) << i;
  }
  kvxChildServer none("none");
  EXPECT_FALSE(none.start({}));
}

// The parent ends without stopping its child (as a crash would): the kernel ends the child.
TEST(kvxChildServer, EndsWithItsParent) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t parent = ::fork();
  if (parent == 0) {
    ::close(fds[0]);
    auto* child = new kvxChildServer("sleeper");  // never stopped
    const pid_t pid = child->start({"sleep", "60"}) ? child->pid() : 0;
    [[maybe_unused]] const ssize_t n = ::write(fds[1], &pid, sizeof pid);
    ::raise(SIGKILL);
  }
  ::close(fds[1]);
  pid_t child = 0;
  ASSERT_EQ(::read(fds[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  ::close(fds[0]);
  ::waitpid(parent, nullptr, 0);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(kvxPollUntil([&] { return !childServersAlive(child); }, 10));
}

TEST(kvxChildServer, PortsAndPrograms) {
  const uint16_t port = kvxFreeLoopbackPort();
  EXPECT_GT(port, 0);
  kvxChildServer server("listener");
  ASSERT_TRUE(server.start({"python3", "-c",
                            "import socket,sys\ns=socket.socket()\ns.bind(('127.0.0.1'," + std::to_string(port) +
                                "))\ns.listen(1)\nprint('up',flush=True)\ns.accept()"}));
  EXPECT_EQ(server.readFirstLine(10000), "up");
  EXPECT_TRUE(server.waitForPort(port, 10000));
  server.stop();
  EXPECT_TRUE(kvxProgramInstalled("sh"));
  EXPECT_FALSE(kvxProgramInstalled("kvx-no-such-program"));
  EXPECT_FALSE(kvxProgramInstalled(""));
}

// Connects to 127.0.0.1:port; the descriptor, or -1 when refused.
int connectLoopback(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// A client that connects before the child runs waits in the socket's queue and is served;
// once the child ends, nothing listens there (this program kept no copy).
TEST(kvxChildServer, AHandedOverSocketServesClientsThatCameFirst) {
  kvxListeningSocket socket;
  ASSERT_GE(socket.fd(), 0);
  const uint16_t port = socket.port();
  ASSERT_GT(port, 0);
  const int early = connectLoopback(port);
  ASSERT_GE(early, 0);
  kvxChildServer server("listener");
  ASSERT_TRUE(server.start({"python3", "-c",
                            "import socket\ns=socket.socket(fileno=" + std::to_string(kvxChildListenFd) +
                                ")\nprint('up',flush=True)\nc,_=s.accept()\nc.sendall(b'served')\nc.close()"},
                           "", {}, socket.fd()));
  socket.close();
  EXPECT_EQ(socket.port(), port);
  char buf[16] = {};
  EXPECT_EQ(::read(early, buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), "served");
  ::close(early);
  EXPECT_EQ(server.readFirstLine(10000), "up");
  EXPECT_TRUE(kvxPollUntil([&] { return !server.running(); }, 10));
  EXPECT_EQ(connectLoopback(port), -1);
}

}  // namespace
