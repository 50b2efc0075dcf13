// The my-news feed with a 1,000-item reply (the demo news service's page of 1,000 for every
// topic, as JSON text): the body parsed, an item built from each entry with its row height
// measured and stored, and the first layout of the feed's table on the 375 x 667 screen, in
// process, no socket. The anchor is the bare JSON parse of the same body.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "kvxBenchCheck.h"
#include "MyNewsCell.h"
#include "SimMarket.h"
#include "SimNewsData.h"
#include "SimServer.h"
#include "ZFontSize.h"
#include "ZRLMyNewsController.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace {

// The feed's reply body: 1,000 entries of all the demo topics.
const std::string& newsFeedBody() {
  static const std::string body = [] {
    kvxsim::Server server;
    const kvxsim::Market& market = kvxsim::Market::demo();
    kvxsim::NewsData news(server, market, false);
    std::string ids;
    for (const auto& t : kvxsim::NewsData::topics()) ids += (ids.empty() ? "" : ",") + t.id;
    auto text = ns::toJson(ns::Value(news.feedReply(ids, 1, 1000, "")));
    return text.text.value_or("");
  }();
  return body;
}

// The feed table as the screen fills it: one MyNewsCell a row, the stored heights.
class NewsFeedRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  ZNewsModelArray items;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(items.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
    auto cell = table.dequeueAs<MyNewsCell>(MyNewsCell::kReuseIdentifier);
    if (!cell) cell = std::make_shared<MyNewsCell>(ui::TableViewCellStyle::Default, MyNewsCell::kReuseIdentifier);
    cell->SetCellWithModel(items[static_cast<size_t>(ip.row)]);
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
    return items[static_cast<size_t>(ip.row)]->cell_H();
  }
};

// The reply parsed and an item built from each entry, with its height measured and stored.
ZNewsModelArray buildItems(const std::string& body) {
  auto v = ns::parseJson(body);
  ZNewsModelArray items;
  for (const ns::Value& entry : (*v.value)["data"].array())
    if (auto item = ZRLMyNewsController::ItemFromEntry(entry)) items.push_back(std::move(item));
  return items;
}

// The feed's table in the window, laid out once.
std::shared_ptr<ui::TableView> showFeed(ui::Window& window, const std::shared_ptr<NewsFeedRows>& feed) {
  auto table = std::make_shared<ui::TableView>(cg::Rect(0, 64, 375, 603), ui::TableViewStyle::Grouped);
  table->registerClass<MyNewsCell>(MyNewsCell::kReuseIdentifier);
  table->setDataSource(feed);
  table->setTableDelegate(feed);
  window.addSubview(table);
  window.layoutTreeIfNeeded();
  return table;
}

void newsBenchScreen() {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {375, 667};
    f.screenScale = 2;
  });
  ZFontSize::resetForTests();
}

void BM_NewsFeedJsonParse(benchmark::State& state) {
  const std::string& body = newsFeedBody();
  for (auto _ : state) {
    auto v = ns::parseJson(body);
    benchmark::DoNotOptimize(v);
    if (!kvxbench::check(state, v.value && (*v.value)["data"].array().size() == 1000,
                         "the reply's 1,000 entries not read"))
      break;
  }
  state.counters["bytes"] = static_cast<double>(body.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewsFeedJsonParse)->Unit(benchmark::kMillisecond);

// The first two steps alone: the reply parsed and its items built with their heights.
void BM_NewsFeedParseBuild(benchmark::State& state) {
  newsBenchScreen();
  const std::string& body = newsFeedBody();
  double heights = 0;
  for (auto _ : state) {
    ZNewsModelArray items = buildItems(body);
    benchmark::DoNotOptimize(items);
    heights = 0;
    for (const auto& item : items) heights += item->cell_H() + item->num();
    if (!kvxbench::check(state, items.size() == 1000 && heights > 1000 * 40, "the items were not built and measured"))
      break;
  }
  // The stored heights and cut indexes summed: a change of measurement must leave them.
  state.counters["heights"] = heights;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewsFeedParseBuild)->Unit(benchmark::kMillisecond);

// The first reply a process measures: the same two steps on a new thread each time, whose
// text measuring caches (per thread, like pango's context) start empty.
void BM_NewsFeedParseBuildColdCaches(benchmark::State& state) {
  newsBenchScreen();
  const std::string& body = newsFeedBody();
  for (auto _ : state) {
    size_t built = 0;
    std::thread([&] {
      ZNewsModelArray items = buildItems(body);
      benchmark::DoNotOptimize(items);
      built = items.size();
    }).join();
    if (!kvxbench::check(state, built == 1000, "the items were not built")) break;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewsFeedParseBuildColdCaches)->Unit(benchmark::kMillisecond)->UseRealTime();

// The last step alone: the table's first layout over items built once.
void BM_NewsFeedFirstLayout(benchmark::State& state) {
  newsBenchScreen();
  auto feed = std::make_shared<NewsFeedRows>();
  feed->items = buildItems(newsFeedBody());
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  for (auto _ : state) {
    auto table = showFeed(*window, feed);
    benchmark::DoNotOptimize(table->visibleCells());
    if (!kvxbench::check(state, table->visibleCells().size() >= 3, "the first screen's rows were not placed")) break;
    state.PauseTiming();
    table->removeFromSuperview();
    gcd::drainMainQueue();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
  window->setHidden(true);
}
BENCHMARK(BM_NewsFeedFirstLayout)->Unit(benchmark::kMillisecond);

void BM_NewsFeedParseBuildFirstLayout(benchmark::State& state) {
  newsBenchScreen();
  const std::string& body = newsFeedBody();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  size_t rows = 0;
  for (auto _ : state) {
    auto feed = std::make_shared<NewsFeedRows>();
    feed->items = buildItems(body);
    auto table = showFeed(*window, feed);
    rows = feed->items.size();
    // The reply's 1,000 items made into rows, the first screen's cells placed.
    if (!kvxbench::check(state, !(rows != 1000 || table->visibleCells().empty()), "the feed is not filled")) break;
    benchmark::DoNotOptimize(table->visibleCells());
    state.PauseTiming();
    table->removeFromSuperview();
    gcd::drainMainQueue();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetItemsProcessed(state.iterations());
  window->setHidden(true);
}
BENCHMARK(BM_NewsFeedParseBuildFirstLayout)->Unit(benchmark::kMillisecond);

}  // namespace
