// kvxapp with its servers hung (stopped: their sockets stay open and nothing answers) and
// woken, or ended under it: what each screen tells, what is kept, and that the app's own
// servers come back.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kvxAppTestSupport_test.h"
#include "kvxChildServers.h"

namespace {

bool hangHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A TCP socket of a process as the kernel lists it (/proc/net/tcp): its ports and state.
struct hangSocket {
  uint16_t local = 0, remote = 0;
  int state = 0;  // 1 established, 10 listening
  int fd = -1;
};

// The IPv4 TCP sockets a process holds (its descriptors' inodes found in /proc/net/tcp).
std::vector<hangSocket> hangSocketsOf(pid_t pid) {
  std::map<std::string, int> inodes;  // each socket's descriptor
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0)
      inodes[target.substr(8, target.size() - 9)] = std::atoi(fd.path().filename().c_str());
  }
  std::vector<hangSocket> out;
  std::ifstream table("/proc/" + std::to_string(pid) + "/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream in(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    in >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (!inodes.count(inode)) continue;
    auto port = [](const std::string& endpoint) {
      return static_cast<uint16_t>(std::stoul(endpoint.substr(endpoint.find(':') + 1), nullptr, 16));
    };
    out.push_back({port(local), port(remote), static_cast<int>(std::stoul(state, nullptr, 16)), inodes[inode]});
  }
  return out;
}

// The ports a child server serves: the one of the socket it was handed (descriptor 3) when
// it has one (kvxsim's others are its own rooms'), else those it listens on.
std::set<uint16_t> hangServedPorts(pid_t pid) {
  std::set<uint16_t> out;
  for (const auto& s : hangSocketsOf(pid))
    if (s.state == 10 && s.fd == kvxChildListenFd) return {s.local};
  for (const auto& s : hangSocketsOf(pid))
    if (s.state == 10) out.insert(s.local);
  return out;
}

// A forwarding proxy on a loopback port in front of a server's: each connection accepted
// gets one to the server, bytes copied both ways; the ports of its own connections to the
// server are kept, so that the server's peers can be told apart as the proxy's or another's.
class hangProxy {
 public:
  explicit hangProxy(uint16_t upstream) : upstream_(upstream) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 64) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) return;
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    loop_ = std::thread([this] { run(); });
  }
  ~hangProxy() {
    if (loop_.joinable()) {
      (void)!::write(wakeWrite_, "x", 1);
      loop_.join();
    }
    for (int fd : {listen_, wakeRead_, wakeWrite_})
      if (fd >= 0) ::close(fd);
  }
  hangProxy(const hangProxy&) = delete;
  hangProxy& operator=(const hangProxy&) = delete;
  uint16_t port() const { return port_; }
  // The local ports of the proxy's connections to the server, each it ever opened.
  std::set<uint16_t> upstreamPorts() const {
    std::lock_guard<std::mutex> hold(lock_);
    return upstreamPorts_;
  }
  int accepted() const { return accepted_; }

 private:
  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
  }
  void run() {
    std::map<int, int> peer;  // each end's other end
    for (;;) {
      std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const auto& [fd, other] : peer) fds.push_back({fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents) break;
      if (fds[1].revents & POLLIN) {
        const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = client < 0 ? -1 : ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to = loopback(upstream_), mine{};
        socklen_t len = sizeof mine;
        if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
            ::getsockname(server, reinterpret_cast<sockaddr*>(&mine), &len) == 0) {
          {
            std::lock_guard<std::mutex> hold(lock_);
            upstreamPorts_.insert(ntohs(mine.sin_port));
          }
          ++accepted_;
          peer[client] = server;
          peer[server] = client;
        } else {
          if (client >= 0) ::close(client);
          if (server >= 0) ::close(server);
        }
      }
      for (size_t i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents || !peer.count(fds[i].fd)) continue;
        char buf[16384];
        const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        const int other = peer[fds[i].fd];
        bool ok = n > 0;
        for (ssize_t sent = 0; ok && sent < n;) {
          const ssize_t w = ::send(other, buf + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
          ok = w > 0;
          sent += w > 0 ? w : 0;
        }
        if (!ok) {
          peer.erase(fds[i].fd);
          peer.erase(other);
          ::close(fds[i].fd);
          ::close(other);
        }
      }
    }
    for (const auto& [fd, other] : peer) ::close(fd);
  }
  uint16_t upstream_, port_ = 0;
  int listen_ = -1, wakeRead_ = -1, wakeWrite_ = -1;
  mutable std::mutex lock_;
  std::set<uint16_t> upstreamPorts_;
  std::atomic<int> accepted_{0};
  std::thread loop_;
};

}  // namespace

// Each child server of a run is found by its name, and one held stopped is woken when its
// guard goes.
TEST(kvxappHangSupport, EachServerIsFoundByItsNameAndAStoppedOneWokenWithItsGuard) {
  kvxAppRun app("kvxapp-hang-support");
  ASSERT_TRUE(app.start({"--wait", "90", "--screenshot", app.png("kvxapp-hang-support")}));
  std::vector<std::string> names{"kvxsim", "imsim", "imhttp"};
  if (kvxProgramInstalled("mosquitto")) names.push_back("mosquitto");
  for (const auto& name : names) {
    pid_t pid = 0;
    ASSERT_TRUE(app.until([&] { return (pid = kvxMarkedServer(app.mark(), name)) > 0; }, 60)) << name << "\n"
                                                                                              << app.output();
    {
      kvxStoppedProcess hung(pid);
      ASSERT_TRUE(hung.stopped()) << name;
      EXPECT_TRUE(kvxPollUntil([&] { return kvxStoppedProcess::isStopped(pid); }, 10)) << name;
    }
    EXPECT_TRUE(kvxPollUntil([&] { return !kvxStoppedProcess::isStopped(pid); }, 10)) << name;
  }
  EXPECT_EQ(kvxMarkedServer(app.mark(), "nosuchserver"), 0);
  EXPECT_FALSE(kvxStoppedProcess(0).stopped());
  EXPECT_FALSE(hangHas(app.output(), "ended (")) << app.output();
}

// --server at a proxy in front of kvxsim: every channel goes through the proxy (the quotes,
// a stock detail, the trade login, the news tab and the home's pages), none straight to
// kvxsim's own port, whatever its server list or pages say of its address.
TEST(kvxappHangProxy, WithServerAtAProxyEveryChannelGoesThroughIt) {
  const uint16_t simPort = kvxFreeLoopbackPort();
  ASSERT_NE(simPort, 0);
  kvxChildServer sim("kvxsim");
  ASSERT_TRUE(sim.start({kvxAppRun::simulatorProgram(), std::to_string(simPort), "--site",
                         (kvx::testing::sourceDir() / "resources" / "kvx.bundle" / "site").string()}))
      << sim.error();
  ASSERT_TRUE(sim.waitForPort(simPort, 30000));
  hangProxy proxy(simPort);
  ASSERT_NE(proxy.port(), 0);

  kvxAppRun app("kvxapp-hang-proxy");
  const std::string texts = (app.home() / "texts.txt").string();
  std::vector<std::string> route{"--server", "127.0.0.1:" + std::to_string(proxy.port())};
  route = kvxWithSteps(route, kvxHomeShown);
  route = kvxWithSteps(route, {"--tap", "93,645", "--wait-for", "涨幅榜", "--tap", "60,239", "--wait-for",
                               "今开:", "--tap", "22,42", "--wait-for", "涨幅榜"});
  route = kvxWithSteps(route, kvxTradeLoginAsked);
  route = kvxWithSteps(route, kvxTradeLogin("880001"));
  route = kvxWithSteps(route, {"--wait-for", "资金账号:88**01", "--tap", "22,42", "--wait-for", "融资融券", "--tap",
                               "217,645", "--wait-for", "今日头条", "--tap", "31,645", "--wait-for", "龙虎榜",
                               "--dump-text", texts, "--screenshot", app.png("kvxapp-hang-proxy")});
  // The app and the web engine's processes it starts, and kvxsim, looked at while the
  // route runs: who is connected to kvxsim's own port.
  std::set<uint16_t> simPeers;
  std::set<std::string> direct;
  // kvxsim's every port: its own and its rooms'.
  auto look = [&] {
    const auto simSockets = hangSocketsOf(sim.pid());
    std::set<uint16_t> simPorts;
    for (const auto& s : simSockets)
      if (s.state == 10) simPorts.insert(s.local);
    for (const auto& s : simSockets)
      if (s.state == 1 && simPorts.count(s.local)) simPeers.insert(s.remote);
    for (pid_t pid : kvxMarkedProcesses(app.mark()))
      for (const auto& s : hangSocketsOf(pid))
        if (simPorts.count(s.remote))
          direct.insert("pid " + std::to_string(pid) + " port " + std::to_string(s.local) + " to " +
                        std::to_string(s.remote));
  };
  ASSERT_TRUE(app.start(route));
  int rc = -1;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while ((rc = app.wait(0)) < 0 && std::chrono::steady_clock::now() < limit) {
    look();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(rc, 0) << app.output();
  const std::set<uint16_t> proxied = proxy.upstreamPorts();
  for (uint16_t peer : simPeers)
    if (!proxied.count(peer)) direct.insert("kvxsim's peer at port " + std::to_string(peer));
  EXPECT_TRUE(direct.empty()) << ::testing::PrintToString(direct) << "\n" << app.output();
  EXPECT_GE(proxy.accepted(), 2);
  EXPECT_TRUE(hangHas(kvxAppRun::read(texts), "龙虎榜")) << app.output();
}

// Each of the app's own servers killed under it is started again on the port it served, and
// the stock detail open when kvxsim went comes back with it, as a new one opened after it does.
TEST(kvxappHangRestart, AKilledServerOfTheAppIsStartedAgainOnItsPortAndTheScreensComeBack) {
  kvxAppRun app("kvxapp-hang-restart");
  const std::string down = "网络连接断开!行情数据未更新";
  const std::string back = (app.home() / "back.txt").string(), armed = app.png("kvxapp-hang-restart-armed");
  std::vector<std::string> names{"kvxsim", "imsim", "imhttp"};
  if (kvxProgramInstalled("mosquitto")) names.push_back("mosquitto");
  auto restarted = [&](const std::string& name) { return (app.home() / ("restarted-" + name)).string(); };
  std::error_code ec;
  std::filesystem::remove(armed, ec);
  std::vector<std::string> route = kvxWithSteps(
      kvxHomeShown,
      {"--tap",       "93,645", "--wait-for",   "涨幅榜", "--tap",        "60,239",
       "--wait-for",  "今开:",  "--screenshot", armed,    "--wait-file",  restarted("kvxsim"),
       "--wait-gone", down,     "--wait-for",   "今开:",  "--screenshot", app.png("kvxapp-hang-restart-detail-back"),
       "--tap",       "22,42",  "--wait-for",   "涨幅榜", "--tap",        "60,283",
       "--wait-for",  "今开:",  "--dump-text",  back,     "--screenshot", app.png("kvxapp-hang-restart-new-detail")});
  for (size_t i = 1; i < names.size(); ++i) route = kvxWithSteps(route, {"--wait-file", restarted(names[i])});
  ASSERT_TRUE(app.start(route));
  ASSERT_TRUE(app.until([&] { return std::filesystem::exists(armed); }, 150)) << app.output();
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    pid_t first = 0;
    std::set<uint16_t> ports;
    ASSERT_TRUE(app.until(
        [&] { return (first = kvxMarkedServer(app.mark(), name)) > 0 && !(ports = hangServedPorts(first)).empty(); },
        60))
        << app.output();
    ::kill(first, SIGKILL);
    pid_t again = 0;
    auto servesThere = [&] {
      const auto now = hangServedPorts(again);
      return std::includes(now.begin(), now.end(), ports.begin(), ports.end());
    };
    ASSERT_TRUE(app.until(
        [&] { return (again = kvxMarkedServer(app.mark(), name)) > 0 && again != first && servesThere(); }, 60))
        << "not started again on " << ::testing::PrintToString(ports) << "\n"
        << app.output();
    std::ofstream(restarted(name)) << again;
  }
  ASSERT_EQ(app.wait(150), 0) << app.output();
  const std::string shown = kvxAppRun::read(back);
  EXPECT_FALSE(hangHas(shown, "网络连接断开!")) << shown;
  EXPECT_TRUE(hangHas(shown, "今开:")) << shown;
  EXPECT_TRUE(hangHas(app.output(), "kvxapp: the simulator ended (killed by signal 9); starting it again in 1 s"))
      << app.output();
}

// The app's mosquitto held stopped under 消息中心 (its socket open, nothing answered): the
// push channel's keep-alive stays 200 s on the wire, yet the head tells the hang in the
// channel's words within its probe (at the rig's messaging deadline), long before a
// keep-alive would; woken, the channel connects again by itself and the head is gone.
TEST(kvxappHangPush, AStoppedBrokerIsToldOnTheMessageCentreAndTheHeadGoesWhenItWakes) {
  if (!kvxProgramInstalled("mosquitto")) GTEST_SKIP() << "mosquitto is not installed";
  kvxAppRun app("kvxapp-hang-push");
  const std::string head = "连接异常断开，点击重新连接";
  const std::string armed = app.png("kvxapp-hang-push-armed"), hungPng = app.png("kvxapp-hang-push-stopped");
  const std::string woken = (app.home() / "woken").string(), back = (app.home() / "back.txt").string();
  std::error_code ec;
  for (const auto& f : {armed, hungPng}) std::filesystem::remove(f, ec);
  ASSERT_TRUE(app.start(
      kvxWithSteps(kvxHomeShown, {"--tap", "22,42", "--wait-for", "价值投资交流群", "--screenshot", armed, "--wait-for",
                                  head, "--screenshot", hungPng, "--wait-file", woken, "--wait-gone", head,
                                  "--dump-text", back, "--screenshot", app.png("kvxapp-hang-push-woken")}),
      kvxAppRunMode{.env = {kvxImRigDeadline}}));
  ASSERT_TRUE(app.until([&] { return std::filesystem::exists(armed); }, 150)) << app.output();
  // Stopped only once the channel is connected: a first connect that fails leaves it off.
  const auto log = app.home() / "imdemo" / "mosquitto.log";
  ASSERT_TRUE(app.until(
      [&] {
        const std::string text = kvxAppRun::read(log);
        return hangHas(text, "New client connected") && hangHas(text, " as kvx-");
      },
      60))
      << kvxAppRun::read(log);
  const std::string connected = kvxAppRun::read(log);
  EXPECT_TRUE(std::regex_search(connected, std::regex(R"( as kvx-[^ ]+ \([^)]*k200)"))) << connected;
  const pid_t broker = kvxMarkedServer(app.mark(), "mosquitto");
  ASSERT_GT(broker, 0);
  {
    kvxStoppedProcess hung(broker);
    ASSERT_TRUE(hung.stopped());
    ASSERT_TRUE(app.until([&] { return std::filesystem::exists(hungPng); }, 60)) << app.output();
  }
  std::ofstream(woken) << "woken";
  ASSERT_EQ(app.wait(120), 0) << app.output();
  const std::string shown = kvxAppRun::read(back);
  EXPECT_FALSE(hangHas(shown, "连接异常断开")) << shown;
  EXPECT_TRUE(hangHas(shown, "价值投资交流群")) << shown;
}
