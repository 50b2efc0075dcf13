#pragma once
// Test support of the local server tests: a raw loopback HTTP client on a blocking socket
// (it shares nothing with the server's parser), a connection class that echoes what it was
// given, and a fixture with the simulator as the channels' server.
//
// On the test thread; while the raw client waits for an answer it runs the main loop.
//
//   kvxservertest::RawClient c(port);
//   c.send("GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
//   auto r = c.readResponse();  // nullopt when the server closed or took too long
//   EXPECT_EQ(r ? r->status : 0, 200);
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <functional>
#include <optional>
#include <string>

#include "SimServer.h"
#include "dispatch/Queue.h"
#include "kvxHTTPConnection.h"
#include "kvxHTTPFile.h"
#include "kvxHTTPSendData.h"
#include "kvxMobileInitParams.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxTestBundle.h"
#include "kvx_testing.h"
#include "kvxlocalHTTPServer.h"
#include "net/HttpMessage.h"
#include "net/TestServers.h"

namespace kvxservertest {

using namespace std::chrono_literals;

inline ns::Data bytes(std::string_view s) { return ns::Data(s.begin(), s.end()); }
inline ns::Data withCrc(std::string_view body, uint32_t crc) {
  ns::Data d = bytes(body);
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  return d;
}

inline bool until(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10000ms) {
  return gcd::runMainLoopUntil(pred, limit);
}

// Runs a command (shell words) while the main loop runs; its output, stderr included.
inline std::string runCommand(const std::string& cmd, std::chrono::milliseconds limit = 30000ms) {
  std::string out;
  std::atomic<bool> done{false};
  std::thread t([&] {
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (p) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    done = true;
  });
  until([&] { return done.load(); }, limit);
  t.join();
  return out;
}

// Runs curl with the arguments (shell words) while the main loop runs; its output.
inline std::string curl(const std::string& args) { return runCommand("curl -s -S --max-time 20 " + args); }

struct RawResponse {
  int status = 0;
  net::HttpHeaders headers;
  std::string body;
};

class RawClient {
 public:
  explicit RawClient(uint16_t port) : port_(port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) close();
  }
  ~RawClient() { close(); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  static bool canConnect(const char* ip, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    a.sin_port = htons(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  }

  bool ok() const { return fd_ >= 0; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void send(std::string_view s) {
    if (fd_ >= 0) (void)::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
  }

  // The next response (the main loop runs meanwhile); head: a reply to HEAD, no body.
  std::optional<RawResponse> readResponse(std::chrono::milliseconds limit = 10s, bool head = false) {
    std::optional<RawResponse> out;
    until([&] {
      fill();
      out = take(head);
      return out.has_value() || eof_;
    }, limit);
    if (!out) out = take(head);
    return out;
  }

  // Whether the server closed the connection: a probe request gets no answer.
  bool closedByPeer() {
    if (eof_) return true;
    send("GET /kvxprobe HTTP/1.1\r\nHost: localhost:" + std::to_string(port_) + "\r\n\r\n");
    return !readResponse(5s).has_value();
  }

 private:
  void fill() {
    if (fd_ < 0) {
      eof_ = true;
      return;
    }
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0) return;
      char buf[65536];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        eof_ = true;
        return;
      }
      in_.append(buf, size_t(n));
    }
  }
  std::optional<RawResponse> take(bool head) {
    size_t end = in_.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    RawResponse r;
    std::string headText = in_.substr(0, end);
    size_t lineEnd = headText.find("\r\n");
    std::string statusLine = headText.substr(0, lineEnd);
    if (statusLine.size() < 12) return std::nullopt;
    r.status = std::stoi(statusLine.substr(9, 3));
    size_t pos = lineEnd == std::string::npos ? headText.size() : lineEnd + 2;
    while (pos < headText.size()) {
      size_t e = headText.find("\r\n", pos);
      if (e == std::string::npos) e = headText.size();
      std::string line = headText.substr(pos, e - pos);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        r.headers.add(line.substr(0, colon), line.substr(v));
      }
      pos = e + 2;
    }
    size_t length = head ? 0 : std::stoul(r.headers.get("Content-Length").value_or("0"));
    if (in_.size() < end + 4 + length) return std::nullopt;
    r.body = in_.substr(end + 4, length);
    in_.erase(0, end + 4 + length);
    return r;
  }

  int fd_ = -1;
  uint16_t port_;
  std::string in_;
  bool eof_ = false;
};

// Answers every request with "<method> <path> <query><body>" as text.
class EchoConnection : public kvxHTTPConnection {
 public:
  void dataFormethod(const kvxHTTPRequestInfo& r) override {
    std::string text = r.method + " " + r.path + " " + r.query + std::string(r.body.begin(), r.body.end());
    writeReply(200, std::nullopt, ns::Data(text.begin(), text.end()), kvxHttpFlagData, "text/plain", "");
  }
};

inline void resetAll() {
  kvxlocalHTTPServer::resetForTests();
  kvxHTTPSendData::resetForTests();
  kvxMoblieStockComm::resetForTests();
  kvxHTTPFile::resetForTests();
  kvxMobileInitParams::resetForTests();
  kvxSetHttpFilePageKey(std::nullopt);
  kvxCommChannel::setShareProvider(nullptr);
  g_nConnectMode.store(0);
}

// The simulator as every channel's server, its page site served as function 255.
class SimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAll();
    ASSERT_TRUE(sim.start()) << sim.lastError();
    g_nConnectMode.store(1);
    config("");
  }
  void TearDown() override {
    resetAll();
    sim.stop();
  }
  void config(const std::string& extra) {
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     sim.address() + "\";\n\"kvxver\" = \"1.01.001\";\n" + extra);
    kvxResetResourceCachesForTests();
  }
  void connectChannel(int32_t bit) { kvxMoblieStockComm::getShareInstance(bit)->onInitGCDDataSocket(); }
  static std::string pageSite() { return (kvx::testing::sourceDir() / "tools/simulator/pagesite").string(); }

  kvx::testing::TestBundle bundle;
  kvxsim::Server sim;
};

}  // namespace kvxservertest
