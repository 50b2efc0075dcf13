// The web view with its engine (needs a display: run under xvfb-run -a).
//   BM_BridgeRoundTrip: page -> native -> page calls of the script bridge, per second
//     (goal above 1,000); each call is a Promise the page awaits.
//   BM_EngineSnapshot: the engine's snapshot of a 375 x 667 page, taken as the view's
//     image (the anchor); BM_SnapshotIntoLayer: the same, then drawn through the layer
//     tree into a bitmap (goal under 30 ms each).
#include <benchmark/benchmark.h>

#include "WebTestPages.h"
#include "kvxBenchCheck.h"
#include "kvxBenchInk.h"
#include "WebView.h"

namespace {

const char* kPage = R"JS(<html><head><title>bench</title><script>
async function roundTrips(n) {
  for (let i = 0; i < n; ++i) await MyWebView.echo('x' + i);
  return n;
}
</script></head><body style="margin:0">
<div style="height:200px;background:#c00"></div><p>行情 bench page</p>
<div style="height:400px;background:linear-gradient(#0c0,#00c)"></div></body></html>)JS";

struct Fixture {
  web::testing::PageServer server;
  std::shared_ptr<web::WebView> view = std::make_shared<web::WebView>(cg::Rect{0, 0, 375, 667});
  bool ready = false;
  Fixture() {
    if (!web::WebView::engineAvailable()) return;
    server.page("/bench.html", kPage);
    view->addScriptFunction("MyWebView", "echo", [](const web::ScriptCall& c) { return c.textArgument(0); });
    view->loadRequest({server.url("/bench.html")});
    ready = web::WebView::waitFor([&] { return !view->isLoading() && view->pageSnapshot() != nullptr; }, 30);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_BridgeRoundTrip(benchmark::State& state) {
  Fixture& f = fixture();
  if (!kvxbench::check(state, f.ready, "no display: the engine does not run")) return;
  const int n = 1000;
  for (auto _ : state) {
    std::optional<ns::Value> done;
    f.view->callPageFunction("roundTrips", ns::Value(n), [&](auto& r, auto&) { done = r.value_or(ns::Value()); });
    if (!kvxbench::check(state, web::WebView::waitFor([&] { return done.has_value(); }, 60), "round trips timed out"))
      break;
    // The page's loop ran to its end: every call came back and it answers the count.
    if (!kvxbench::check(state, done->intValue() == n,
                         [&] { return "the page answered " + done->stringValue() + ", not the count"; }))
      break;
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BridgeRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kvxbench::rounds(3));

void snapshot(benchmark::State& state, bool intoLayer) {
  Fixture& f = fixture();
  if (!kvxbench::check(state, f.ready, "no display: the engine does not run")) return;
  for (auto _ : state) {
    uint64_t before = f.view->snapshotCount();
    f.view->takeSnapshot();
    if (!kvxbench::check(state, web::WebView::waitFor([&] { return f.view->snapshotCount() > before; }, 10),
                         "no snapshot"))
      break;
    if (!kvxbench::check(state, f.view->pageSnapshot() != nullptr, "the snapshot holds no image")) break;
    if (intoLayer) {
      auto frame = f.view->renderToBitmap(1);
      benchmark::DoNotOptimize(frame);
      // The page's red and gradient blocks reached the bitmap.
      if (!kvxbench::check(state, frame != nullptr, "nothing drawn") ||
          !kvxBenchCheckInk(state, *frame, 0.2, 3, "the page in the layer"))
        break;
    }
  }
}
void BM_EngineSnapshot(benchmark::State& state) { snapshot(state, false); }
void BM_SnapshotIntoLayer(benchmark::State& state) { snapshot(state, true); }
BENCHMARK(BM_EngineSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kvxbench::rounds(30));
BENCHMARK(BM_SnapshotIntoLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kvxbench::rounds(30));

}  // namespace
