// Frames of the data socket: encode + decode of 2013 and 2016 frames, and a round trip
// over loopback on one channel (requests per second).
#include <benchmark/benchmark.h>

#include <atomic>
#include <random>

#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "kvxFrame.h"
#include "kvxGCDDataSocket.h"
#include "kvxNewMSParse.h"
#include "kvxSM4.h"
#include "net/TestServers.h"

namespace {

std::string payload(size_t n, bool compressible) {
  std::string s(n, 'a');
  if (!compressible) {
    std::mt19937 rng(7);
    for (char& c : s) c = char(33 + rng() % 94);  // printable: text values stop at a NUL
  } else {
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 % 13));
  }
  return s;
}

void Frame2013(benchmark::State& state, bool compressible) {
  const size_t n = size_t(state.range(0));
  ns::Dictionary d{{"Action", "300"}, {"Reqno", "1=1=0=0=0=1.000"}, {"body", payload(n, compressible)}};
  ns::setLogFlags(0);
  for (auto _ : state) {
    ns::Dictionary req = d;
    kvxBuiltFrame f = kvxBuild2013Frame(req, "", {}, 0);
    kvxReadUnit u = kvxRead2013Unit(f.frame.data() + 6, f.frame.size() - 6, 0);
    benchmark::DoNotOptimize(u.unit.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

void Frame2016(benchmark::State& state, bool compressible) {
  const size_t n = size_t(state.range(0));
  ns::Data key(32, 0x21);
  ns::Dictionary d{{"Action", "300"}, {"Reqno", "1=1=0=0=0=1.000"}, {"body", payload(n, compressible)}};
  auto enc = [&](const ns::Data& h, int t) { return kvxEncodeSM4(h, t, key); };
  auto dec = [&](const ns::Data& b) { return kvxDecodeSM4(b, 3, key); };
  for (auto _ : state) {
    ns::Dictionary req = d;
    kvxBuiltFrame f = kvxBuild2016Frame(req, "", {}, enc, [] { return 1u; });
    kvxReadUnit u = kvxRead2016Unit(f.frame.data() + 6, f.frame.size() - 6, dec);
    benchmark::DoNotOptimize(u.unit.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

// Random bodies of 64 KiB try compression and send uncompressed; text bodies compress.
BENCHMARK_CAPTURE(Frame2013, random, false)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Frame2013, text, true)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Frame2016, random, false)->Arg(200)->Arg(64 * 1024);
BENCHMARK_CAPTURE(Frame2016, text, true)->Arg(200)->Arg(64 * 1024);

// The reader alone on a cut stream: what the receive loop costs per frame.
void Cutter(benchmark::State& state) {
  ns::Data frame{0xDD, 0x07};
  uint32_t n = uint32_t(state.range(0));
  for (int i = 0; i < 4; ++i) frame.push_back(uint8_t(n >> (8 * i)));
  frame.resize(6 + n, 'x');
  ns::Data stream;
  for (int i = 0; i < 64; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
  kvxFrameCutter c;
  size_t frames = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += 1400) {
      size_t k = std::min<size_t>(1400, stream.size() - at);
      c.receive(stream.data() + at, k, kvxMagic2013, [&](const uint8_t*, size_t) { return ++frames, true; });
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(Cutter)->Arg(200)->Arg(64 * 1024);

// Loopback: one channel, one request in flight, answered by an echoing peer.
struct Owner : kvxSocketDataDelegate {
  std::atomic<int> connected{0}, answers{0};
  std::optional<uint64_t> OnRecvMessage(int64_t e, const ns::Data&) override {
    if (e == 2) connected++;
    if (e == 4) answers++;
    return 1;
  }
};

void LoopbackRoundTrip(benchmark::State& state) {
  ns::setLogFlags(0);
  g_nConnectMode.store(1);
  net::testing::LoopbackServer server([](int fd) {
    std::vector<uint8_t> buf;
    uint8_t tmp[65536];
    while (net::testing::waitReadable(fd, 10000)) {
      ssize_t k = ::recv(fd, tmp, sizeof tmp, 0);
      if (k <= 0) return;
      buf.insert(buf.end(), tmp, tmp + k);
      // Echo every complete frame back as the answer (its head and body unchanged).
      while (buf.size() >= 6) {
        uint32_t n = buf[2] | buf[3] << 8 | buf[4] << 16 | uint32_t(buf[5]) << 24;
        if (buf.size() < 6 + n) break;
        if (n > 0) net::testing::sendAll(fd, buf.data(), 6 + n);
        buf.erase(buf.begin(), buf.begin() + 6 + n);
      }
    }
  });
  auto owner = std::make_shared<Owner>();
  auto s = kvxGCDDataSocket::create(owner, 1);
  s->setHost("127.0.0.1", server.port());
  s->onConnect();
  gcd::runMainLoopUntil([&] { return owner->connected.load() > 0; }, std::chrono::seconds(5));
  int want = 0;
  for (auto _ : state) {
    ns::Dictionary d{{"Action", "300"}, {"Reqno", "1=1=0=0=0=1.000"}, {"q", "quote"}};
    s->onSendData(ns::Value(), "", d);
    ++want;
    gcd::runMainLoopUntil([&] { return owner->answers.load() >= want; }, std::chrono::seconds(5));
  }
  state.SetItemsProcessed(state.iterations());
  s->freeDataSocket();
  g_nConnectMode.store(0);
}
BENCHMARK(LoopbackRoundTrip)->UseRealTime();

}  // namespace
