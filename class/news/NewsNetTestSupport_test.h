#pragma once
// The news tests that talk to the simulator's news data service over loopback: the
// simulator with the service on the demo market, the client's settings pointed at it, and
// a runner that starts a request, records where and when its block ran, and serves the
// main loop until it did.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KVXCSystermConfig.h"
#include "NewsTestSupport_test.h"
#include "SimMarket.h"
#include "SimNewsData.h"
#include "SimServer.h"
#include "ZNetwork.h"
#include "ZRLModel.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "kvx_testing.h"
#include "kvx_test_queues.h"
#include "net/HttpClient.h"
#include "net/TestServers.h"

inline const bool kNewsNetResetRegistered = kvx::testing::registerReset("news-net", [] {
  ZNetwork::setSettings(std::nullopt);
  ZRLModel::resetForTests();
  KVXCSystermConfig::resetForTests();
  net::HttpClient::resetForTesting();
  ns::resetLogForTests();
});

// The ways a news service does not answer, each as a change of the client's settings or a
// fault scripted on the path a screen asks (through `script`): nothing listening, a path
// the server has not, an error status, silence past a one-second time-out.
struct NewsOutage {
  const char* what;
  std::function<void(ZNetworkSettings&)> apply;
};
inline std::vector<NewsOutage> newsOutages(const kvxsim::Server& sim, std::function<void(kvxsim::NewsFault)> script) {
  // Held by the outage while the list lives, so no other listener takes the port meanwhile.
  auto closed = std::make_shared<net::testing::RefusingPort>();
  const std::string refused = "http://" + closed->address() + "/";
  const std::string missing = "http://" + sim.address() + "/gone/";
  return {
      {"refused", [refused, closed](ZNetworkSettings& s) { s.baseURL = refused; }},
      {"404", [missing](ZNetworkSettings& s) { s.baseURL = missing; }},
      {"500", [script](ZNetworkSettings&) { script(kvxsim::NewsFault::Status500); }},
      {"silent",
       [script](ZNetworkSettings& s) {
         s.timeoutSeconds = 1;
         script(kvxsim::NewsFault::Silent);
       }},
  };
}

// Serves the main loop until no news request is asked for or running and the main queue
// has run what their replies queued, then settles; what a reply or the settling asked in
// turn is waited for too.
// A minute without quiet fails the case with what is still out, instead of holding the
// program until its time-out (seen once: a transfer that never ended after a case's holds).
inline void newsUntilQuiet(const std::function<void()>& settle) {
  auto quiet = [] { return ZNetwork::pendingRequests() == 0 && net::HttpClient::shared().runningCount() == 0; };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    gcd::runMainLoopUntil(quiet, std::chrono::seconds(10));
    kvx::testing::mainQueueCaughtUp();
    settle();
    if (quiet()) return;
  }
  ADD_FAILURE() << "news requests still out after 60 s: " << ZNetwork::pendingRequests() << " asked, "
                << net::HttpClient::shared().runningCount() << " transfers running";
}

// What one request ended with.
struct NewsNetOutcome {
  int calls = 0;  // blocks run (exactly one expected)
  bool success = false;
  bool flag = false;  // the boolean the block got
  ns::Dictionary reply;
  std::string message;
  bool ranInsideCall = false;
  bool ranOnMain = false;
};

struct NewsNetFixture : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::NewsData news{sim, market};

  void SetUp() override {
    ASSERT_TRUE(sim.start()) << sim.lastError();
    ZNetwork::setSettings(settingsFor(sim));
  }
  static ZNetworkSettings settingsFor(const kvxsim::Server& server) { return settingsFor(server.address()); }
  static ZNetworkSettings settingsFor(const std::string& address) {
    ZNetworkSettings s;
    s.baseURL = "http://" + address + "/";
    s.user = kvxsim::kSimNewsUser;
    s.key = kvxsim::kSimNewsKey;
    s.timeoutSeconds = 10;
    return s;
  }
  std::string base() const { return "http://" + sim.address() + "/"; }

  // Starts the request with blocks that record their call, then serves the main loop until
  // one ran (and a moment more, so a second call would be seen).
  static NewsNetOutcome run(const std::function<void(ZNetSuccessBlock, ZNetFailureBlock)>& start,
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto o = std::make_shared<NewsNetOutcome>();
    auto inside = std::make_shared<bool>(true);
    start(
        [o, inside](bool flag, const ns::Dictionary& reply) {
          ++o->calls;
          o->success = true;
          o->flag = flag;
          o->reply = reply;
          o->ranInsideCall = *inside;
          o->ranOnMain = gcd::isMainThread();
        },
        [o, inside](bool flag, const std::string& message) {
          ++o->calls;
          o->success = false;
          o->flag = flag;
          o->message = message;
          o->ranInsideCall = *inside;
          o->ranOnMain = gcd::isMainThread();
        });
    *inside = false;
    gcd::runMainLoopUntil([o] { return o->calls > 0; }, limit);
    kvx::testing::mainQueueCaughtUp();  // a second call, if one came, is counted
    return *o;
  }
  static NewsNetOutcome get(const std::string& url) {
    return run([&](ZNetSuccessBlock s, ZNetFailureBlock f) { ZNetwork::GetDataWithURL(url, s, f); });
  }
  // The names of a recorded request's query, in order.
  static std::vector<std::string> names(const kvxsim::HttpRequest& r) {
    std::vector<std::string> out;
    for (const auto& [k, v] : r.query) out.push_back(k);
    return out;
  }
};
