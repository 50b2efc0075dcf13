// The channel object against the simulator: 1,000 requests in flight on one channel,
// answered and routed back to their receivers (requests per second), and the cost of the
// time-out check's pass with 1,000 outstanding requests.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "KVXServerListDeal.h"
#include "SimServer.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewReqno.h"

namespace {

struct Counter : ns::Object, kvxSocketDataDelegate {
  std::atomic<int64_t> answers{0};
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>&, int64_t) override {
    ++answers;
    return 1;
  }
};

void useScratchHome() {
  static bool done = false;
  if (done) return;
  auto home = std::filesystem::temp_directory_path() / ("kvx-comm-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  ::setenv("KVX_APP_HOME", home.c_str(), 1);
  ns::setLogFlags(0);
  done = true;
}

void ThousandInFlight(benchmark::State& state) {
  useScratchHome();
  kvxsim::Server sim;
  if (!sim.start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  sim.answer(300, {{"Name", "ok"}});
  g_nConnectMode.store(1);
  KVXServerListDeal::getShareClass()->SetServerList(sim.address());
  auto ch = kvxMoblieStockComm::getShareInstance(1);
  auto r = std::make_shared<Counter>();
  ch->addObj(r);
  ch->onInitGCDDataSocket();
  gcd::runMainLoopUntil([&] { return ch->dataSocket() && ch->dataSocket()->isConnected(); }, std::chrono::seconds(5));
  int64_t want = 0;
  int32_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, ++n)}};
      ch->onSendDataAction("300", d, false);
    }
    want += 1000;
    if (!gcd::runMainLoopUntil([&] { return r->answers.load() >= want; }, std::chrono::seconds(30))) {
      state.SkipWithError("answers missing");
      break;
    }
  }
  state.SetItemsProcessed(want);
  ch->removeObj(r);
  kvxMoblieStockComm::freeAllCommInstance();
  KVXServerListDeal::resetForTests();
  g_nConnectMode.store(0);
}

void TimeOutCheckWith1000Outstanding(benchmark::State& state) {
  useScratchHome();
  auto ch = kvxMoblieStockComm::create(1);
  for (int i = 0; i < 1000; ++i)
    ch->addSendObject(ns::Dictionary{{"Action", "300"}, {"Reqno", kvxMakeReqno(1, i)}, {"kvxtimeout", "-1"}});
  for (auto _ : state) ch->OnSendTimer(32);
  state.counters["outstanding"] = static_cast<double>(ch->sendObjectCount());
}

BENCHMARK(ThousandInFlight)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TimeOutCheckWith1000Outstanding)->Unit(benchmark::kMicrosecond);

}  // namespace
