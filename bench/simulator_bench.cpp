// The server simulator's own cost: frame encoding and decoding, and a loopback round trip
// against it, so that client benchmarks run against it can tell whose time they measure.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "kvxBenchCheck.h"
#include "SimFrame.h"
#include "SimServer.h"

namespace {

// The grid must stay the first field: the frame benchmarks take the expected size from `f[0]`.
kvxsim::Fields body(size_t n) { return {{"Grid", kvxsim::Bytes(n, 'g')}, {"ErrorNo", {'0'}}}; }

kvxsim::Bytes key32() { return kvxsim::Bytes(32, 0x5A); }

// The decoded frame carries the body's grid whole.
bool holdsGrid(const std::optional<kvxsim::Message>& m, size_t n) {
  // An empty optional means that decoding failed. For a decoded message only the length of the
  // grid is compared, not its bytes.
  if (!m) return false;
  for (const auto& f : m->fields)
    if (f.key == "Grid") return f.value.size() == n;
  return false;
}

// The first argument is the grid's size in bytes, the second switches compression on when it is
// not 0. One round is an encode and a decode with the same options.
void BM_Frame2013(benchmark::State& state) {
  kvxsim::Fields f = body(static_cast<size_t>(state.range(0)));
  kvxsim::CodecOptions o;
  o.compress = state.range(1) != 0;
  for (auto _ : state) {
    kvxsim::Bytes frame = kvxsim::encode2013(600, "1=2=0=0=0=1.000", {}, f, o);
    // The decoder takes what follows the first 6 bytes of the frame, so pointer and length both
    // move by 6.
    auto m = kvxsim::decode2013(frame.data() + 6, frame.size() - 6, o, nullptr);
    benchmark::DoNotOptimize(m);
    if (!kvxbench::check(state, holdsGrid(m, f[0].value.size()), "the frame did not decode")) break;
  }
  // Only the grid's bytes count towards throughput; the frame's head and the `ErrorNo` field do
  // not.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Frame2013)->Args({200, 0})->Args({65536, 0})->Args({65536, 1});

void BM_Frame2016(benchmark::State& state) {
  kvxsim::Fields f = body(static_cast<size_t>(state.range(0)));
  kvxsim::CodecOptions o;
  o.compress = state.range(1) != 0;
  kvxsim::Bytes key = key32();
  for (auto _ : state) {
    auto frame = kvxsim::encode2016(600, f, key, o, 7u);
    // Encoding can yield no frame here; the round then carries an empty message into the check and
    // fails there, instead of dereferencing an empty optional.
    auto m = frame ? kvxsim::decode2016(frame->data() + 6, frame->size() - 6, key, o, nullptr) : std::nullopt;
    benchmark::DoNotOptimize(m);
    if (!kvxbench::check(state, holdsGrid(m, f[0].value.size()), "the frame did not decode")) break;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Frame2016)->Args({200, 0})->Args({65536, 0})->Args({65536, 1});

// Requests per second on one connection with `inFlight` requests outstanding.
void BM_LoopbackRoundTrip(benchmark::State& state) {
  kvxsim::Server server;
  if (!kvxbench::check(state, server.start(), "server did not start")) return;
  // The action number must match the 600 in the requests encoded below.
  server.answer(600, {{"Value", "1"}});
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The port is asked for only after `start()` has succeeded, and goes into the address in network
  // byte order.
  a.sin_port = htons(server.port());
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    state.SkipWithError("connect failed");
    ::close(fd);
    return;
  }
  int one = 1;
  // Without this, Nagle's algorithm could hold back a small request until earlier data is
  // acknowledged, and the wait would be measured as server time.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const int inFlight = static_cast<int>(state.range(0));
  kvxsim::Bytes batch;
  // The requests are encoded once, numbered from 0 to `inFlight` - 1, and the same bytes are sent
  // every round, so client encoding is not timed.
  for (int i = 0; i < inFlight; ++i) {
    kvxsim::Bytes f = kvxsim::encode2013(600, std::to_string(i), {}, {{"k", {'v'}}}, {});
    batch.insert(batch.end(), f.begin(), f.end());
  }
  kvxsim::FrameReader reader;
  uint8_t buf[65536];
  for (auto _ : state) {
    // The whole batch must leave in one call; a short count ends the run like an error.
    // `MSG_NOSIGNAL` makes a closed peer show up as a failed send instead of a SIGPIPE that ends
    // the process.
    if (!kvxbench::check(state,
                         ::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(batch.size()),
                         "send failed"))
      break;
    int got = 0;
    kvxsim::FrameReader::Cut cut;
    bool open = true;
    // Frames already buffered are taken before the next `recv`, because one read may bring several
    // answers or end in the middle of one. Blocking first could wait for data that has already
    // arrived.
    while (got < inFlight) {
      while (got < inFlight && reader.next(cut, nullptr) == kvxsim::FrameReader::Status::Frame) ++got;
      if (got == inFlight) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      // 0 means the peer closed the connection, a negative value an error; both end the round
      // short of its answers.
      if (n <= 0) {
        open = false;
        break;
      }
      reader.append(buf, static_cast<size_t>(n));
    }
    // Every request of the round answered, and the benchmark stops (not only the read) when
    // the connection went.
    if (!kvxbench::check(state, open && got == inFlight, [&] {
          return "connection lost with " + std::to_string(got) + " of " + std::to_string(inFlight) + " answers";
        }))
      break;
  }
  // Items are requests, not rounds: 10 rounds with 1000 in flight count as 10,000.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * inFlight);
  ::close(fd);
  server.stop();
}
// Time blocked in `recv` uses no CPU time on this thread, so the rates are taken from the wall
// clock.
BENCHMARK(BM_LoopbackRoundTrip)->Arg(1)->Arg(1000)->UseRealTime();

}  // namespace
