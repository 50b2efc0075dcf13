#include "dispatch/Queue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Post a block to a serial queue and wait for its completion signal.
static void BM_SerialAsyncRoundTrip(benchmark::State& state) {
  auto q = gcd::createSerialQueue("com.kvx.bench.roundtrip");
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  for (auto _ : state) {
    gcd::async(q, [&] {
      {
        std::lock_guard lk(m);
        done = true;
      }
      cv.notify_one();
    });
    std::unique_lock lk(m);
    cv.wait(lk, [&] { return done; });
    done = false;
  }
}
BENCHMARK(BM_SerialAsyncRoundTrip);

// The way callers get answers: the serial queue posts the completion back to the main
// queue, and the main thread runs the loop until it arrives.
static void BM_SerialAsyncRoundTripViaMainQueue(benchmark::State& state) {
  auto q = gcd::createSerialQueue("com.kvx.bench.mainroundtrip");
  bool done = false;
  for (auto _ : state) {
    done = false;
    gcd::async(q, [&] { gcd::async(gcd::mainQueue(), [&] { done = true; }); });
    gcd::runMainLoopUntil([&] { return done; }, std::chrono::seconds(10));
  }
}
BENCHMARK(BM_SerialAsyncRoundTripViaMainQueue);

// sync onto an idle serial queue from another thread: the caller takes the queue itself.
static void BM_SerialSyncIdle(benchmark::State& state) {
  auto q = gcd::createSerialQueue("com.kvx.bench.sync");
  int counter = 0;
  for (auto _ : state) gcd::sync(q, [&] { ++counter; });
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_SerialSyncIdle);

// Throughput: many blocks queued, then one sync waits for all of them.
static void BM_SerialAsyncBatch(benchmark::State& state) {
  auto q = gcd::createSerialQueue("com.kvx.bench.batch");
  const int64_t n = state.range(0);
  std::atomic<int64_t> counter{0};
  for (auto _ : state) {
    for (int64_t i = 0; i < n; ++i) gcd::async(q, [&] { counter.fetch_add(1, std::memory_order_relaxed); });
    gcd::sync(q, [] {});
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SerialAsyncBatch)->Arg(1000);

// The same round trip with a bare thread and condition variable, for comparison.
static void BM_BareThreadRoundTrip(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  bool request = false;
  bool reply = false;
  bool stop = false;
  std::thread worker([&] {
    std::unique_lock lk(m);
    for (;;) {
      cv.wait(lk, [&] { return request || stop; });
      if (stop) return;
      request = false;
      reply = true;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock lk(m);
    request = true;
    cv.notify_all();
    cv.wait(lk, [&] { return reply; });
    reply = false;
  }
  {
    std::lock_guard lk(m);
    stop = true;
  }
  cv.notify_all();
  worker.join();
}
BENCHMARK(BM_BareThreadRoundTrip);
