// A page's "/reqxml" round trip over one keep-alive loopback connection: the local server
// fills the request, sends it on the trade channel to the simulator and answers the page
// with the reply as JSON (goal above 2,000 requests/s); beside it, the anchor of the same
// connection answering a page file's revalidation with 304 (no channel, no JSON).
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kvxBenchCheck.h"
#include "kvxBenchHttp.h"
#include "KVXServerListDeal.h"
#include "SimPageRoutes.h"
#include "dispatch/Queue.h"
#include "kvxGCDDataSocket.h"
#include "kvxHTTPFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxlocalHTTPServer.h"

namespace {

const bool kRoutesBenchHome = kvxBenchHome("pageroutes");

// Sends the request and serves the main loop (channel answers arrive there) until one reply
// has come in whole; true when its status is `want`; its body in body.
bool routesRoundTrip(int fd, const std::string& request, std::string& in, int want, std::string* body = nullptr) {
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) return false;
  bool done = false, broken = false;
  int status = 0;
  gcd::runMainLoopUntil(
      [&] {
        for (;;) {
          if (kvxBenchTakeReply(in, body, &status)) return done = true;
          pollfd p{fd, POLLIN, 0};
          if (::poll(&p, 1, 0) <= 0) return false;
          char buf[65536];
          ssize_t n = ::recv(fd, buf, sizeof buf, 0);
          if (n <= 0) return broken = true;
          in.append(buf, size_t(n));
        }
      },
      std::chrono::seconds(10));
  return done && !broken && status == want;
}

struct RoutesOnSim {
  kvxsim::Server sim;
  std::shared_ptr<kvxlocalHTTPServer> server;
  bool start() {
    if (!sim.start()) return false;
    kvxsim::installPageRoutes(sim);
    g_nConnectMode.store(1);
    KVXServerListDeal::getShareClass()->SetServerList(sim.address());
    server = kvxlocalHTTPServer::getShareInstance(2);
    auto ch = kvxMoblieStockComm::getShareInstance(2);
    ch->onInitGCDDataSocket();
    return server && gcd::runMainLoopUntil([&] { return ch->dataSocket() && ch->dataSocket()->isConnected(); },
                                           std::chrono::seconds(5));
  }
  std::string request(const std::string& target, const std::string& extra = "") const {
    return "GET " + target + " HTTP/1.1\r\nHost: localhost:" + std::to_string(server->port()) + "\r\n" + extra + "\r\n";
  }
  ~RoutesOnSim() {
    kvxlocalHTTPServer::freeShareInstance();
    kvxMoblieStockComm::freeAllCommInstance();
    KVXServerListDeal::resetForTests();
    g_nConnectMode.store(0);
  }
};

void BM_ReqxmlRoundTripKeepAlive(benchmark::State& state) {
  RoutesOnSim s;
  if (!kvxbench::check(state, s.start(), "simulator or channel did not start")) return;
  int fd = kvxBenchConnect(s.server->port());
  std::string req = s.request("/reqxml?Action=" + std::to_string(kvxsim::kSimRouteQuote) + "&code=600000",
                              std::string(kvxPageSecretHeader) + ": " + kvxLocalPageSecret() + "\r\n");
  std::string in, body;
  if (!routesRoundTrip(fd, req, in, 200, &body) || body.find("\"GRID0\"") == std::string::npos) {
    state.SkipWithError(("no JSON answer: " + body).c_str());
    ::close(fd);
    return;
  }
  // Every round the quote's answer as JSON, not an error reply.
  for (auto _ : state)
    if (!kvxbench::check(state, routesRoundTrip(fd, req, in, 200, &body) && body.find("\"GRID0\"") != std::string::npos,
                         [&] { return "no JSON answer: " + body; }))
      break;
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("requests/s; goal above 2000");
}
BENCHMARK(BM_ReqxmlRoundTripKeepAlive)->UseRealTime();

void BM_PageFileNotModifiedAnchor(benchmark::State& state) {
  RoutesOnSim s;
  if (!kvxbench::check(state, s.start(), "simulator or channel did not start")) return;
  std::string page(8 * 1024, 'p');
  ns::Data entry(page.begin(), page.end());
  for (int i = 0; i < 4; ++i) entry.push_back(uint8_t(i + 1));
  kvxHTTPFile::getShareInstance(2)->writeToFile(entry, "/bench/routes.png", 2);
  int fd = kvxBenchConnect(s.server->port());
  std::string in, body;
  std::string first = s.request("/bench/routes.png");
  ::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
  char buf[65536];
  while (in.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, size_t(n));
  }
  size_t at = in.find("ETag: ");
  ::close(fd);
  if (!kvxbench::check(state, at != std::string::npos, "no entity tag")) return;
  std::string tag = in.substr(at + 6, in.find("\r\n", at) - at - 6);
  fd = kvxBenchConnect(s.server->port());
  in.clear();
  std::string req = s.request("/bench/routes.png", "If-None-Match: " + tag + "\r\n");
  for (auto _ : state)
    if (!kvxbench::check(state, routesRoundTrip(fd, req, in, 304), "no 304 reply")) break;
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PageFileNotModifiedAnchor)->UseRealTime();

}  // namespace
