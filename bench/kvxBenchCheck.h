#pragma once
// A benchmark proves its work inside its timed loop: each round checks what it was to make
// (the answer's content, the status, the count, the result beside the library's) and, when
// the work was not done, stops with the reason. The programs' main (kvxBenchMain.cpp) then
// exits non-zero, so a figure never stands for work that did not happen.
//   for (auto _ : state) {
//     auto r = work();
//     if (!kvxbench::check(state, r.ok(), "what was missing")) break;
//   }
// The reason is a text, or a function making it (only called when the check fails, so a
// round pays nothing for a reason put together from its figures). Every check counts, passed
// or not: a benchmark whose run made none fails too, so each benchmark proves its own work.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kvxbench {

// Checks made since the reporter last read them (a check that stops the benchmark itself, by
// SkipWithError, counts with noteCheck). Rounds run on one thread: a plain load and store keep
// a round's cost at a move, not a locked add.
inline std::atomic<uint64_t> checksMade{0};
inline void noteCheck() { checksMade.store(checksMade.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }

template <class Why>
bool check(benchmark::State& state, bool ok, Why&& why) {
  noteCheck();
  if (ok) return true;
  if constexpr (std::is_invocable_v<Why>) state.SkipWithError(std::string(why()).c_str());
  else state.SkipWithError(std::string(why).c_str());
  return false;
}

// A benchmark's fixed number of rounds, capped by KVX_BENCH_ROUNDS (CI's smoke run, whose
// figures nobody reads): each round checks its work, so one proves it as well as five.
inline benchmark::IterationCount rounds(benchmark::IterationCount n) {
  const char* cap = std::getenv("KVX_BENCH_ROUNDS");
  const long c = cap ? std::atol(cap) : 0;
  return c > 0 && c < n ? c : n;
}

// The reporter the flags choose, and a list of the runs that reported an error or made no
// check.
class ErrorWatch : public benchmark::BenchmarkReporter {
 public:
  explicit ErrorWatch(benchmark::BenchmarkReporter* inner) : inner_(inner) {}
  bool ReportContext(const Context& context) override {
    inner_->SetOutputStream(&GetOutputStream());
    inner_->SetErrorStream(&GetErrorStream());
    return inner_->ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    // A benchmark's own runs come in one call, its aggregates (of repetitions) in another.
    const uint64_t made = checksMade.exchange(0);
    bool own = false, erred = false;
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate) continue;
      own = true;
      if (r.error_occurred) failed.push_back(r.benchmark_name() + ": " + r.error_message), erred = true;
    }
    if (own && !erred && made == 0) failed.push_back(runs.front().benchmark_name() + ": it checked none of its work");
    inner_->ReportRuns(runs);
  }
  void Finalize() override { inner_->Finalize(); }
  std::vector<std::string> failed;

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> inner_;
};

inline int runBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ErrorWatch watch(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&watch);
  benchmark::Shutdown();
  if (watch.failed.empty()) return 0;
  std::fprintf(stderr, "\n%zu benchmark(s) did not do their work:\n", watch.failed.size());
  for (const std::string& f : watch.failed) std::fprintf(stderr, "  %s\n", f.c_str());
  return 1;
}

}  // namespace kvxbench
