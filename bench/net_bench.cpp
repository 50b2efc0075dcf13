/*
 * Times HTTP messages parsed and written in memory, then frames echoed over a loopback socket. The
 * parse benchmarks keep one parser for the whole run: a turn feeds a request, checks what was read
 * and resets, so the check has to come before the reset. In the echo benchmark the socket's
 * callbacks run on their own serial queue while the benchmark thread sleeps, and the two meet in
 * the client's mutex, condition variable and counters.
 */
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "kvxBenchCheck.h"
#include "dispatch/Queue.h"
#include "net/AsyncSocket.h"
#include "net/HttpMessage.h"
#include "net/TestServers.h"

namespace {

// The body is exactly the 64 bytes that Content-Length announces; the parse checks compare with
// that number, so change the body, the header and the checks together.
const std::string kRequest =
    "POST /reqxml?Action=3010&tokentype=2 HTTP/1.1\r\n"
    "Host: localhost:49152\r\n"
    "User-Agent: Mozilla/5.0 (iPhone; CPU iPhone OS 12_0 like Mac OS X) AppleWebKit/605.1.15\r\n"
    "Accept: */*\r\n"
    "Accept-Language: zh-cn\r\n"
    "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
    "Origin: http://localhost:49152\r\n"
    "Referer: http://localhost:49152/kh/index.htm\r\n"
    "Connection: keep-alive\r\n"
    "Content-Length: 64\r\n\r\n"
    "Action=3010&grid=0123456789abcdef&Reqno=1&kvxIphoneReSend=1&x=12";

void BM_ParseRequestWhole(benchmark::State& state) {
  net::HttpRequestParser p;
  for (auto _ : state) {
    p.feed(kRequest);
    benchmark::DoNotOptimize(p.complete());
    if (!kvxbench::check(state, p.complete() && p.request().body.size() == 64, "the request was not read whole")) break;
    p.reset();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRequest.size()));
}
BENCHMARK(BM_ParseRequestWhole);

void BM_ParseRequestInPieces(benchmark::State& state) {
  const size_t piece = static_cast<size_t>(state.range(0));
  net::HttpRequestParser p;
  for (auto _ : state) {
    // The request is 448 bytes, so pieces of 1 make 448 feeds, pieces of 16 make 28, and 512 takes
    // it in one; substr cuts a last piece that would run past the end.
    for (size_t at = 0; at < kRequest.size(); at += piece)
      p.feed(std::string_view(kRequest).substr(at, piece));
    benchmark::DoNotOptimize(p.complete());
    if (!kvxbench::check(state, p.complete() && p.request().body.size() == 64, "the request was not read whole")) break;
    p.reset();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRequest.size()));
}
BENCHMARK(BM_ParseRequestInPieces)->Arg(1)->Arg(16)->Arg(512);

void BM_ParseChunkedBody(benchmark::State& state) {
  std::string req = "POST /up HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Chunk sizes are hexadecimal: 400 is 1024 bytes, so 64 chunks join to the 65536 bytes checked
  // below, and the zero chunk ends the body.
  for (int i = 0; i < 64; ++i) req += "400\r\n" + std::string(1024, 'x') + "\r\n";
  req += "0\r\n\r\n";
  net::HttpRequestParser p;
  for (auto _ : state) {
    p.feed(req);
    benchmark::DoNotOptimize(p.request().body.size());
    if (!kvxbench::check(state, p.complete() && p.request().body.size() == 64 * 1024, "the chunks were not joined"))
      break;
    p.reset();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * req.size()));
}
BENCHMARK(BM_ParseChunkedBody);

void BM_WriteResponse(benchmark::State& state) {
  net::HttpResponse r(200);
  r.headers.set("Content-Type", "application/json;charset=utf-8");
  r.headers.set("Cache-Control", "no-cache");
  r.headers.set("Connection", "Keep-Alive");
  r.body.assign(2048, 'j');
  r.headers.set("Content-Length", std::to_string(r.body.size()));
  for (auto _ : state) {
    auto bytes = r.serialize();
    benchmark::DoNotOptimize(bytes);
    // The status line and headers must add more than 100 bytes to the 2048 of the body.
    if (!kvxbench::check(state, bytes.size() > 2048 + 100, "the answer was not written")) break;
  }
}
BENCHMARK(BM_WriteResponse);

// One write and its echo over loopback through the asynchronous socket.
struct EchoClient : net::AsyncSocketDelegate {
  std::mutex m;
  std::condition_variable cv;
  bool connected = false;
  size_t received = 0;
  void socketDidConnectToHost(const net::AsyncSocketPtr&, const std::string&, uint16_t) override {
    std::lock_guard<std::mutex> lock(m);
    connected = true;
    cv.notify_all();
  }
  void socketDidReadData(const net::AsyncSocketPtr& s, const net::Bytes& d, int64_t tag) override {
    // One echo may arrive in several parts, so each delivery asks for the next read.
    s->readDataWithTimeout(-1, tag + 1);
    std::lock_guard<std::mutex> lock(m);
    received += d.size();
    cv.notify_all();
  }
};

void BM_LoopbackEchoRoundTrip(benchmark::State& state) {
  net::testing::LoopbackServer server(net::testing::echoHandler);
  auto client = std::make_shared<EchoClient>();
  auto sock = net::AsyncSocket::create(client, gcd::createSerialQueue("bench.delegate"));
  if (!kvxbench::check(state, sock->connectToHost("127.0.0.1", server.port(), 5), "cannot connect")) return;
  {
    // The connection is reported through the delegate; the predicate also covers a callback that
    // came before this wait began.
    std::unique_lock<std::mutex> lock(client->m);
    if (!kvxbench::check(state, client->cv.wait_for(lock, std::chrono::seconds(5), [&] { return client->connected; }),
                         "no connection"))
      return;
  }
  sock->readDataWithTimeout(-1, 1);
  const size_t size = static_cast<size_t>(state.range(0));
  net::Bytes frame(size, 0x5a);
  // Like the client's count, this runs over all turns and is never set back: with 16384-byte
  // frames the third turn waits for 49152 bytes, however many reads bring them.
  size_t expected = 0;
  for (auto _ : state) {
    sock->writeData(frame, 5, 1);
    expected += size;
    std::unique_lock<std::mutex> lock(client->m);
    if (!kvxbench::check(
            state, client->cv.wait_for(lock, std::chrono::seconds(5), [&] { return client->received >= expected; }),
            "echo lost"))
      break;
  }
  sock->disconnect();
}
// The thread mostly sleeps until the echo is in, so wall time is measured, not its CPU time.
BENCHMARK(BM_LoopbackEchoRoundTrip)->Arg(64)->Arg(16384)->UseRealTime();

}  // namespace
