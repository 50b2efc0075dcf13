// The message centre's conversation list over 2,000 stored conversations in the real store
// (SQLCipher, the shipped migrations): the rows loaded through the engine and laid out in the
// list view on the 375 x 667 screen (the price-alert row put in, the visible rows built),
// beside the storage query alone. Target: under 30 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "JQIMConverseView.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKHelper.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "kvxBenchCheck.h"
#include "kvxBenchImStore.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

constexpr int kConversations = 2000;

std::shared_ptr<JQIMDBManager> converseStore() {
  static std::shared_ptr<JQIMDBManager> store = [] {
    kvxbench::useImStoreHome("kvx-converselist-bench-");
    JQIMSDKHelper::setLoginUserName("me");
    auto s = JQIMDBManager::shareInstance();
    const double base = JQIMDateHelper::stringToDate("2026-12-01T09:00:00.000+0800")->secondsSince1970;
    JQIMConverseList rows;
    for (int i = 0; i < kConversations; ++i) {
      auto r = std::make_shared<JQIMConverseMessage>();
      r->setMessageId("c-" + std::to_string(i));
      r->setTargetUser("user" + std::to_string(i));
      r->setTargetUserName("客户" + std::to_string(i));
      r->setText(std::string(i % 5 == 0 ? "今天大盘震荡走高|附注" : "券商板块领涨，关注成交量变化"));
      r->setChatUserType(i % 7 == 0 ? 4 : 0);
      r->setIsRemind(i % 11 == 0);
      r->setMsgCount(i % 120);
      r->setTime(JQIMDateHelper::formatDate(ns::Date{base + 60.0 * i}, "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
      rows.push_back(r);
    }
    s->insertConverses(rows);
    return s;
  }();
  return store;
}

class NoOwner : public JQIMConverseViewDelegate {
 public:
  void toChat(JQIMUserRef, const JQIMConverseRef&) override {}
  void toGroup(const JQIMRoomRef&) override {}
};

void converseBenchScreen() {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {375, 667};
    f.screenScale = 2;
  });
}

void BM_ConverseStoreQuery(benchmark::State& state) {
  auto store = converseStore();
  for (auto _ : state) {
    auto rows = store->queryConverse();
    benchmark::DoNotOptimize(rows);
    if (!kvxbench::check(state, rows.size() == static_cast<size_t>(kConversations),
                         [&] { return "the query found " + std::to_string(rows.size()) + " conversations"; }))
      break;
  }
  state.SetItemsProcessed(state.iterations() * kConversations);
}
BENCHMARK(BM_ConverseStoreQuery)->Unit(benchmark::kMillisecond);

// Loaded through the engine and laid out in the list view.
void BM_ConverseListLoadAndLayout(benchmark::State& state) {
  converseBenchScreen();
  converseStore();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto holder = std::make_shared<ui::ViewController>();
  ui::setRootViewController(*window, holder);
  auto owner = std::make_shared<NoOwner>();
  auto list = JQIMConverseView::initWithFrame(cg::Rect(0, 64, 375, 603), owner, holder);
  holder->view()->addSubview(list);
  for (auto _ : state) {
    auto rows = JQIMManager::shareInstance()->queryHisConverses();
    list->reloadData(rows);
    window->layoutTreeIfNeeded();
    benchmark::DoNotOptimize(list->tableView()->visibleCells());
    // The stored rows and the price-alert row, the first screen's cells placed.
    if (!kvxbench::check(state, list->conversArray().size() == static_cast<size_t>(kConversations) + 1,
                         "rows missing") ||
        !kvxbench::check(state, !list->tableView()->visibleCells().empty(), "no rows placed"))
      break;
  }
  state.SetItemsProcessed(state.iterations() * kConversations);
  window->setHidden(true);
}
BENCHMARK(BM_ConverseListLoadAndLayout)->Unit(benchmark::kMillisecond);

}  // namespace
