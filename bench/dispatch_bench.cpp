#include "dispatch/Queue.h"
#include "kvxBenchCheck.h"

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
    if (!kvxbench::check(state, cv.wait_for(lk, std::chrono::seconds(10), [&] { return done; }),
                         "the block did not run"))
      break;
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
    if (!kvxbench::check(state, gcd::runMainLoopUntil([&] { return done; }, std::chrono::seconds(10)),
                         "the completion did not reach the main queue"))
      break;
  }
}
BENCHMARK(BM_SerialAsyncRoundTripViaMainQueue);

// sync onto an idle serial queue from another thread: the caller takes the queue itself.
static void BM_SerialSyncIdle(benchmark::State& state) {
  auto q = gcd::createSerialQueue("com.kvx.bench.sync");
  int64_t counter = 0, want = 0;
  for (auto _ : state) {
    gcd::sync(q, [&] { ++counter; });
    if (!kvxbench::check(state, counter == ++want, "the block did not run")) break;
  }
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_SerialSyncIdle);

// Throughput: many blocks queued, then one sync waits for all of them.
static void BM_SerialAsyncBatch(benchmark::State& state) {
  auto q = gcd::createSerialQueue("com.kvx.bench.batch");
  const int64_t n = state.range(0);
  std::atomic<int64_t> counter{0};
  int64_t done = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < n; ++i) gcd::async(q, [&] { counter.fetch_add(1, std::memory_order_relaxed); });
    gcd::sync(q, [] {});
    done += n;
    if (!kvxbench::check(state, counter.load() == done, "the sync returned before the queued blocks ran")) break;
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
  int64_t replies = 0;
  std::thread worker([&] {
    std::unique_lock lk(m);
    for (;;) {
      cv.wait(lk, [&] { return request || stop; });
      if (stop) return;
      request = false;
      reply = true;
      ++replies;
      cv.notify_all();
    }
  });
  int64_t asked = 0;
  for (auto _ : state) {
    std::unique_lock lk(m);
    request = true;
    ++asked;
    cv.notify_all();
    cv.wait(lk, [&] { return reply; });
    reply = false;
    if (!kvxbench::check(state, replies == asked, "the worker did not answer")) break;
  }
  {
    std::lock_guard lk(m);
    stop = true;
  }
  cv.notify_all();
  worker.join();
}
BENCHMARK(BM_BareThreadRoundTrip);
