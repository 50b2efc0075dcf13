// The local page server over keep-alive loopback connections: a vouched page file served
// from the store (goal above 5,000 requests/s) and its revalidation answered 304 (goal above
// 10,000/s), beside an echo server on the same asynchronous socket layer (the floor of one
// request and answer through it).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "kvxBenchCheck.h"
#include "kvxBenchHttp.h"
#include "kvxChannelNumber.h"
#include "kvxHTTPFile.h"
#include "kvxHttpPrivate.h"
#include "kvxlocalHTTPServer.h"
#include "net/AsyncSocket.h"
#include "net/TestServers.h"

namespace {

const bool kHome = kvxBenchHome("localserver");

// Sends the request and reads one reply whose length the "Content-Length" gives; true when
// it came with the status `want` and, when given, the body `wantBody` byte for byte.
bool roundTrip(int fd, const std::string& request, std::string& in, int want,
               const std::optional<std::string>& wantBody = std::nullopt) {
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) return false;
  std::string body;
  int status = 0;
  for (;;) {
    if (kvxBenchTakeReply(in, &body, &status)) return status == want && (!wantBody || body == *wantBody);
    char buf[65536];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    in.append(buf, size_t(n));
  }
}

struct Site {
  std::shared_ptr<kvxlocalHTTPServer> server;
  std::string etag;
  // 8 KiB of text that is not one byte repeated, so a shifted or mixed-up body differs.
  std::string page;
  Site() {
    for (int i = 0; page.size() < 8 * 1024; ++i) page += "<p>row " + std::to_string(i) + "</p>\n";
    page.resize(8 * 1024);
    ns::Data entry(page.begin(), page.end());
    for (int i = 0; i < 4; ++i) entry.push_back(uint8_t(i + 1));
    kvxHTTPFile::getShareInstance(2)->writeToFile(entry, "/bench/page.png", 2);
    server = kvxlocalHTTPServer::getShareInstance(2);
  }
  std::string request(const std::string& extra = "") const {
    return "GET /bench/page.png HTTP/1.1\r\nHost: localhost:" + std::to_string(server->port()) + "\r\n" + extra +
           "\r\n";
  }
};

Site& site() {
  static Site* s = new Site();
  return *s;
}

void BM_StoreFileKeepAlive(benchmark::State& state) {
  int fd = kvxBenchConnect(site().server->port());
  std::string req = site().request(), in;
  // The stored page whole (8 KiB, byte for byte), not an error page.
  for (auto _ : state)
    if (!kvxbench::check(state, roundTrip(fd, req, in, 200, site().page), "no 200 reply with the page")) break;
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreFileKeepAlive)->UseRealTime();

void BM_NotModifiedKeepAlive(benchmark::State& state) {
  int fd = kvxBenchConnect(site().server->port());
  std::string in;
  // The entity tag of the stored file, as a browser keeps it.
  std::string first = site().request();
  ::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
  char buf[65536];
  while (in.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, size_t(n));
  }
  size_t at = in.find("ETag: ");
  if (at == std::string::npos) {
    state.SkipWithError("no entity tag");
    ::close(fd);
    return;
  }
  std::string tag = in.substr(at + 6, in.find("\r\n", at) - at - 6);
  ::close(fd);
  fd = kvxBenchConnect(site().server->port());
  in.clear();
  std::string req = site().request("If-None-Match: " + tag + "\r\n");
  for (auto _ : state)
    if (!kvxbench::check(state, roundTrip(fd, req, in, 304, ""), "no 304 reply")) break;
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NotModifiedKeepAlive)->UseRealTime();

// The anchor: an echo server on the same socket layer, one request and its echo a turn.
struct Echo : net::AsyncSocketDelegate {
  std::vector<net::AsyncSocketPtr> peers;
  void socketDidAcceptNewSocket(const net::AsyncSocketPtr&, const net::AsyncSocketPtr& s) override {
    peers.push_back(s);
    s->readDataWithTimeout(-1, 1);
  }
  void socketDidReadData(const net::AsyncSocketPtr& s, const net::Bytes& d, int64_t) override {
    s->writeData(d, 30, 2);
    s->readDataWithTimeout(-1, 1);
  }
};

void BM_EchoAnchorKeepAlive(benchmark::State& state) {
  auto echo = std::make_shared<Echo>();
  auto listener = net::AsyncSocket::create(echo, gcd::createSerialQueue("bench.echo"));
  if (!kvxbench::check(state, listener->acceptOnInterface("localhost", 0), "cannot listen")) return;
  int fd = kvxBenchConnect(listener->localPort());
  // An HTTP-shaped exchange: the echo of a head that announces no body.
  std::string req = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", in;
  for (auto _ : state)
    if (!kvxbench::check(state, roundTrip(fd, req, in, 200, ""), "no echo")) break;
  ::close(fd);
  listener->disconnect();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EchoAnchorKeepAlive)->UseRealTime();

}  // namespace
