// The benchmarks' main: Google Benchmark's own, except that a benchmark stopped with an
// error (its work not done, kvxBenchCheck.h) makes the program exit 1 and name it, where
// the library would exit 0 and leave a line in the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The reporter the flags choose, and a list of the runs that reported an error.
class ErrorWatch : public benchmark::BenchmarkReporter {
 public:
  explicit ErrorWatch(benchmark::BenchmarkReporter* inner) : inner_(inner) {}
  bool ReportContext(const Context& context) override {
    inner_->SetOutputStream(&GetOutputStream());
    inner_->SetErrorStream(&GetErrorStream());
    return inner_->ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.error_occurred) failed.push_back(r.benchmark_name() + ": " + r.error_message);
    inner_->ReportRuns(runs);
  }
  void Finalize() override { inner_->Finalize(); }
  std::vector<std::string> failed;

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> inner_;
};

}  // namespace

int main(int argc, char** argv) {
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
