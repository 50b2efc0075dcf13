// The channel object against the simulator: one request's round trip (median and 90th
// percentile) and 1,000 requests in flight on one channel, answered and routed back to
// their receivers, each beside its anchor (the same frames written and the answers read on
// a plain blocking socket to the same simulator; for the round trip also with the answers
// read on a thread of their own and handed to the main queue, as the channel's are); and
// the cost of the time-out check's pass with 1,000 outstanding requests.
#include <benchmark/benchmark.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "KVXServerListDeal.h"
#include "SimServer.h"
#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "kvxBenchCheck.h"
#include "kvxBenchHome.h"
#include "kvxFrame.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewReqno.h"
#include "kvxWire.h"
#include "net/TestServers.h"

namespace {

using Clock = std::chrono::steady_clock;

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
  kvxbench::benchHome("kvx-comm-bench-");
  ns::setLogFlags(0);
  done = true;
}

// Times every round trip (one returns false when it failed) and reports the median and the
// 90th percentile beside the mean.
template <class RoundTrip>
void timeRoundTrips(benchmark::State& state, RoundTrip one) {
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (!kvxbench::check(state, one(), "round trip failed")) break;
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  state.SetItemsProcessed(state.iterations());
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p90_us"] = us[us.size() * 9 / 10];
}

// A channel on the simulator, connected, with one receiver.
struct ChannelOnSim {
  kvxsim::Server sim;
  std::shared_ptr<kvxMoblieStockComm> ch;
  std::shared_ptr<Counter> r = std::make_shared<Counter>();
  bool start() {
    useScratchHome();
    if (!sim.start()) return false;
    sim.setRecording(false);  // the record would grow by every request of the run
    sim.answer(300, {{"Name", "ok"}});
    g_nConnectMode.store(1);
    KVXServerListDeal::getShareClass()->SetServerList(sim.address());
    ch = kvxMoblieStockComm::getShareInstance(1);
    ch->addObj(r);
    ch->onInitGCDDataSocket();
    return gcd::runMainLoopUntil([&] { return ch->dataSocket() && ch->dataSocket()->isConnected(); },
                                 std::chrono::seconds(5));
  }
  // Sends count requests, each with its own request number, and serves the main loop until
  // every request sent so far has its answer.
  bool roundTrips(int count, std::chrono::seconds limit) {
    for (int i = 0; i < count; ++i) {
      ns::Dictionary d{{"Reqno", kvxMakeReqno(*r, ++sent)}};
      ch->onSendDataAction("300", d, false);
    }
    return gcd::runMainLoopUntil([&] { return r->answers.load() >= sent; }, limit);
  }
  int32_t sent = 0;
  ~ChannelOnSim() {
    if (ch) ch->removeObj(r);
    kvxMoblieStockComm::freeAllCommInstance();
    KVXServerListDeal::resetForTests();
    g_nConnectMode.store(0);
  }
};

void ChannelRoundTrip(benchmark::State& state) {
  ChannelOnSim s;
  if (!kvxbench::check(state, s.start(), "simulator did not start")) return;
  timeRoundTrips(state, [&] { return s.roundTrips(1, std::chrono::seconds(5)); });
}

void ThousandInFlight(benchmark::State& state) {
  ChannelOnSim s;
  if (!kvxbench::check(state, s.start(), "simulator did not start")) return;
  int64_t done = 0;
  for (auto _ : state) {
    if (!kvxbench::check(state, s.roundTrips(1000, std::chrono::seconds(30)), "answers missing")) break;
    done += 1000;
  }
  state.SetItemsProcessed(done);
}

// The anchor's connection: a blocking socket to the simulator, and the frame that the
// channel writes for the benchmark's request (head fields included).
struct RawPeer {
  kvxsim::Server sim;
  int fd = -1;
  ns::Data frame;
  ns::Data buf;
  bool start() {
    useScratchHome();
    if (!sim.start()) return false;
    sim.setRecording(false);
    sim.answer(300, {{"Name", "ok"}});
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(sim.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto probe = std::make_shared<Counter>();
    auto ch = kvxMoblieStockComm::create(1);
    ns::Dictionary d{{"Reqno", kvxMakeReqno(*probe, 1)}, {"Action", "300"}};
    ch->addKvxCommHead(d);
    d.set("kvxshowprocess", "0");
    frame = kvxBuild2013Frame(d, "", {}, 0).frame;
    return !frame.empty();
  }
  // Reads until k whole frames have arrived.
  bool readFrames(int k) {
    uint8_t tmp[65536];
    while (k > 0) {
      while (buf.size() >= 6) {
        uint32_t len = kvxwire::getU32(buf.data() + 2);
        if (buf.size() < 6 + size_t(len)) break;
        buf.erase(buf.begin(), buf.begin() + 6 + long(len));
        if (--k == 0) return true;
      }
      ssize_t got = ::recv(fd, tmp, sizeof tmp, 0);
      if (got <= 0) return false;
      buf.insert(buf.end(), tmp, tmp + got);
    }
    return true;
  }
  ~RawPeer() {
    if (fd >= 0) ::close(fd);
  }
};

void ChannelRoundTripAnchor(benchmark::State& state) {
  RawPeer p;
  if (!kvxbench::check(state, p.start(), "simulator did not start")) return;
  timeRoundTrips(state, [&] { return net::testing::sendAll(p.fd, p.frame.data(), p.frame.size()) && p.readFrames(1); });
}

// The anchor with the channel's hops: the same frame written on the main thread, the answer
// read on a thread of its own and handed to the main queue, the main loop served until it
// arrives. The plain anchor has two threads to wake a trip (main, simulator), the channel
// three (main, I/O, simulator); this one has the channel's three and nothing else.
struct ReaderThreadPeer {
  RawPeer raw;
  std::atomic<int64_t> answers{0};
  std::atomic<bool> failed{false};
  std::thread reader;
  bool start() {
    if (!raw.start()) return false;
    reader = std::thread([this] {
      while (raw.readFrames(1)) gcd::async(gcd::mainQueue(), [this] { ++answers; });
      failed.store(true);
    });
    return true;
  }
  ~ReaderThreadPeer() {
    if (raw.fd >= 0) ::shutdown(raw.fd, SHUT_RDWR);
    if (reader.joinable()) reader.join();
    gcd::drainMainQueue();
  }
};

void ChannelRoundTripAnchorWithReaderThread(benchmark::State& state) {
  ReaderThreadPeer p;
  if (!kvxbench::check(state, p.start(), "simulator did not start")) return;
  int64_t sent = 0;
  timeRoundTrips(state, [&] {
    ++sent;
    if (!net::testing::sendAll(p.raw.fd, p.raw.frame.data(), p.raw.frame.size())) return false;
    return gcd::runMainLoopUntil([&] { return p.answers.load() >= sent || p.failed.load(); },
                                 std::chrono::seconds(5)) &&
           !p.failed.load();
  });
}

void ThousandInFlightAnchor(benchmark::State& state) {
  RawPeer p;
  if (!kvxbench::check(state, p.start(), "simulator did not start")) return;
  ns::Data burst;
  for (int i = 0; i < 1000; ++i) burst.insert(burst.end(), p.frame.begin(), p.frame.end());
  int64_t done = 0;
  for (auto _ : state) {
    // The simulator answers while the burst goes out: write and read by turns.
    std::thread writer([&] { net::testing::sendAll(p.fd, burst.data(), burst.size()); });
    bool ok = p.readFrames(1000);
    writer.join();
    if (!kvxbench::check(state, ok, "raw burst failed")) break;
    done += 1000;
  }
  state.SetItemsProcessed(done);
}

void TimeOutCheckWith1000Outstanding(benchmark::State& state) {
  useScratchHome();
  auto ch = kvxMoblieStockComm::create(1);
  for (int i = 0; i < 1000; ++i)
    ch->addSendObject(ns::Dictionary{{"Action", "300"}, {"Reqno", kvxMakeReqno(1, i)}, {"kvxtimeout", "-1"}});
  for (auto _ : state) {
    ch->OnSendTimer(32);
    // None of them is due: the check keeps all 1,000 waiting.
    if (!kvxbench::check(state, ch->sendObjectCount() == 1000,
                         [&] { return std::to_string(ch->sendObjectCount()) + " requests left outstanding"; }))
      break;
  }
  state.counters["outstanding"] = static_cast<double>(ch->sendObjectCount());
}

BENCHMARK(ChannelRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ChannelRoundTripAnchor)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ChannelRoundTripAnchorWithReaderThread)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ThousandInFlight)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ThousandInFlightAnchor)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TimeOutCheckWith1000Outstanding)->Unit(benchmark::kMicrosecond);

}  // namespace
