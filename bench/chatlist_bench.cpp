// The one-to-one chat's message list over a conversation of 10,000 messages in the real
// store (SQLCipher, the shipped migrations): opening (the newest 15 read from the store, the
// rows with their time rows built on the list's queue, the table laid out and the first frame
// drawn on the 375 x 667 screen) beside the store's own query of that page; and, with the
// whole conversation paged in, one scroll frame (the offset moved by 40 points, the new rows'
// bubbles laid out, the window drawn) beside the same frame of a table of plain one-line rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "kvxBenchCheck.h"
#include "JQIMChatView.h"
#include "JQIMDBManager.h"
#include "JQIMDateHelper.h"
#include "JQIMSDKHelper.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "kvxBenchImStore.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace {

constexpr int kChatMessages = 10000;
const char* const kPartner = "adviser01";

// The conversation, stored once: texts of one to four lines, a picture now and then, 30 s
// apart (a time row every third message), both directions.
std::shared_ptr<JQIMDBManager> chatStore() {
  static std::shared_ptr<JQIMDBManager> store = [] {
    kvxbench::useImStoreHome("kvx-chatlist-bench-");
    JQIMSDKHelper::setLoginUserName("me");
    auto s = JQIMDBManager::shareInstance();
    const double base = JQIMDateHelper::stringToDate("2026-12-01T09:00:00.000+0800")->secondsSince1970;
    const std::string words = "今天大盘震荡走高，券商板块领涨，关注成交量变化与北向资金的动向。";
    JQIMMessageList batch;
    for (int i = 1; i <= kChatMessages; ++i) {
      JQIMMessageRef m;
      if (i % 17 == 0) {
        auto image = std::make_shared<JQIMImageMessage>();
        image->setImageSize(240, 180);
        m = image;
      } else {
        m = std::make_shared<JQIMMessage>();
        std::string text;
        for (int k = 0; k <= i % 4; ++k) text += words;
        m->setText(std::to_string(i) + " " + text);
      }
      const bool own = i % 3 == 0;
      m->setMessageId("bench-" + std::to_string(i));
      m->setFromUser(std::string(own ? "me" : kPartner));
      m->setToUser(std::string(own ? kPartner : "me"));
      m->setTargetId(std::string(kPartner));
      m->setIsSender(own);
      m->setState(JQIMMsgStateAcked);
      m->setRefId(std::to_string(i));
      m->setTime(JQIMDateHelper::formatDate(ns::Date{base + 30.0 * i}, "yyyy-MM-dd'T'HH:mm:ss.SSSZ"));
      batch.push_back(m);
      if (batch.size() == 500) {
        s->insertMsgs(batch);
        batch.clear();
      }
    }
    return s;
  }();
  return store;
}

void chatBenchScreen() {
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {375, 667};
    f.screenScale = 2;
  });
}

// Until the list applied what it was given.
void settle(JQIMChatView& list) {
  gcd::runMainLoopUntil([&] { return list.pendingChanges() == 0; }, std::chrono::seconds(10));
}

void BM_ChatStoreNewestPage(benchmark::State& state) {
  auto store = chatStore();
  for (auto _ : state) {
    auto page = store->queryMsgByTargetId(kPartner, JQIMChatView::kPageSize);
    benchmark::DoNotOptimize(page);
    if (!kvxbench::check(state, page.size() == static_cast<size_t>(JQIMChatView::kPageSize), "the page is not whole"))
      break;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChatStoreNewestPage)->Unit(benchmark::kMillisecond);

// Opening: the page read, the list built and scrolled to the newest, the first frame drawn.
void BM_ChatOpenFirstFrame(benchmark::State& state) {
  chatBenchScreen();
  auto store = chatStore();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  for (auto _ : state) {
    auto list = JQIMChatView::initWithFrame(cg::Rect(0, 64, 375, 603), false, 0);
    window->addSubview(list);
    list->reloadList(store->queryMsgByTargetId(kPartner, JQIMChatView::kPageSize), true);
    settle(*list);
    window->layoutTreeIfNeeded();
    auto frame = window->renderToBitmap(1);
    benchmark::DoNotOptimize(frame);
    // Opened: the newest page's rows are in the list and on screen.
    kvxbench::noteCheck();
    if (list->dataSource().size() < static_cast<size_t>(JQIMChatView::kPageSize) ||
        list->tableView()->visibleCells().empty()) {
      state.SkipWithError("the chat opened without its messages");
      break;
    }
    state.PauseTiming();
    list->removeFromSuperview();
    gcd::drainMainQueue();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
  window->setHidden(true);
}
BENCHMARK(BM_ChatOpenFirstFrame)->Unit(benchmark::kMillisecond);

// One line a row, the anchor of the scroll frame.
class PlainRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return kChatMessages; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
    auto cell = table.dequeueReusableCellWithIdentifier("plain", ip);
    cell->textLabel()->setText("第" + std::to_string(ip.row) + "行");
    return cell;
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
};

// Scrolls a table 40 points a frame, back to the top at the end, and draws the window.
template <class Prepare>
void scrollFrames(benchmark::State& state, ui::Window& window, ui::TableView& table, Prepare prepare) {
  prepare();
  double y = 0;
  for (auto _ : state) {
    y += 40;
    if (y > table.contentSize().height - table.bounds().height()) y = 0;
    table.setContentOffset(cg::Point(0, y));
    window.layoutTreeIfNeeded();
    auto frame = window.renderToBitmap(1);
    benchmark::DoNotOptimize(frame);
    // Drawn, with the offset's rows placed.
    if (!kvxbench::check(
            state, frame != nullptr && !table.visibleCells().empty() && std::abs(table.contentOffset().y - y) < 0.5,
            "the scrolled rows were not placed"))
      break;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ChatScrollFrame(benchmark::State& state) {
  chatBenchScreen();
  auto store = chatStore();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto list = JQIMChatView::initWithFrame(cg::Rect(0, 64, 375, 603), false, 0);
  window->addSubview(list);
  list->reloadList(store->queryMsgByTargetId(kPartner, kChatMessages), true);
  settle(*list);
  if (!kvxbench::check(state, list->dataSource().size() >= static_cast<size_t>(kChatMessages),
                       "the conversation is not paged in whole"))
    return;
  scrollFrames(state, *window, *list->tableView(), [&] {
    // Paged in whole and scrolled once through, as a reader who went back to the start.
    window->layoutTreeIfNeeded();
  });
  state.counters["rows"] = static_cast<double>(list->dataSource().size());
  window->setHidden(true);
}
BENCHMARK(BM_ChatScrollFrame)->Unit(benchmark::kMillisecond);

void BM_PlainRowsScrollFrame(benchmark::State& state) {
  chatBenchScreen();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto rows = std::make_shared<PlainRows>();
  auto table = std::make_shared<ui::TableView>(cg::Rect(0, 64, 375, 603));
  table->registerClass<ui::TableViewCell>("plain");
  table->setDataSource(rows);
  table->setTableDelegate(rows);
  window->addSubview(table);
  scrollFrames(state, *window, *table, [&] { window->layoutTreeIfNeeded(); });
  window->setHidden(true);
}
BENCHMARK(BM_PlainRowsScrollFrame)->Unit(benchmark::kMillisecond);

}  // namespace
