// A group of 2,000 members on the 375 x 667 screen: the information screen's member grid
// and table (39 tiles, the bar, the rows) and the full member list, each made and laid out
// for the first time, beside a plain 2,000-row table made the same way. Target: under 30 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kvxBenchCheck.h"
#include "JQIMGroupAllUserViewController.h"
#include "JQIMGroupDetailView.h"
#include "JQIMSDKHelper.h"
#include "device/Device.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

// Times the first layout of three screens under the same window size. Each iteration makes new
// views under a new root view controller and then calls layoutTreeIfNeeded, so construction,
// handing over the data and layout are all timed, and no view is carried over from the iteration
// before. The window lives in a Screen made once per benchmark call, while the group is built once
// and shared by both group benchmarks. The checks after layout read the row or tile data and the
// visible cells, so an empty screen does not pass as a fast one.
constexpr int kMembers = 2000;

// The static is filled on the first call, which both callers make before their timed loop, so
// building the members is not measured. The same room object is returned afterwards, so a change
// made to it by one benchmark would reach the other. The login name equals the room owner, so the
// screens are shown as the owner sees them.
std::shared_ptr<JQIMRoom> bigGroup() {
  static std::shared_ptr<JQIMRoom> room = [] {
    JQIMSDKHelper::setLoginUserName("owner");
    auto r = std::make_shared<JQIMRoom>();
    r->setRoomId("g-bench");
    r->setRoomName("价值投资交流群");
    r->setRoomType(4);
    r->setRoomOwner("owner");
    r->setMaxUsers(3000);
    r->setMemberCount(kMembers);
    ns::Array members;
    // Every fourth member (user0, user4 and so on, 500 in all) has an empty nickname and can only
    // be told by its username.
    for (int i = 0; i < kMembers; ++i)
      members.push_back(ns::Value(ns::Dictionary{{"username", "user" + std::to_string(i)},
                                                 {"nickname", i % 4 == 0 ? std::string() : "成员" + std::to_string(i)},
                                                 {"thumbpic", ""}}));
    r->setMembers(members);
    return r;
  }();
  return room;
}

struct Screen {
  Screen() {
    // The screen facts are set before the window exists, so everything built afterwards finds the
    // 375 x 667 size at scale 2. They are not restored when the Screen goes away.
    dev::modifyFacts([](dev::DeviceFacts& f) {
      f.screenSize = {375, 667};
      f.screenScale = 2;
    });
    window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
  }
  // Runs on an early break too, so this window is no longer showing when the next benchmark puts
  // up its own.
  ~Screen() { window->setHidden(true); }
  std::shared_ptr<ui::Window> window;
};

class PlainRows : public ui::TableViewDataSource {
 public:
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return kMembers; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
    auto cell = table.dequeueReusableCellWithIdentifier("cell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "cell");
    // The text is set on every call, because a dequeued cell still carries that of the row it
    // showed before.
    cell->textLabel()->setText("成员" + std::to_string(ip.row));
    return cell;
  }
};

void BM_PlainTable2000FirstLayout(benchmark::State& state) {
  Screen screen;
  auto rows = std::make_shared<PlainRows>();
  for (auto _ : state) {
    auto holder = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, holder);
    auto table = std::make_shared<ui::TableView>(cg::Rect(0, 64, 375, 603));
    table->rowHeight = 60;
    holder->view()->addSubview(table);
    table->setDataSource(rows);
    screen.window->layoutTreeIfNeeded();
    benchmark::DoNotOptimize(table->visibleCells());
    // A height of 603 at 60 a row has room for 10 full rows and a sliver of the next; 9 is a floor
    // that leaves some slack.
    if (!kvxbench::check(state, table->visibleCells().size() >= 9, "the rows were not placed")) break;
  }
}
BENCHMARK(BM_PlainTable2000FirstLayout)->Unit(benchmark::kMillisecond);

void BM_GroupInformation2000FirstLayout(benchmark::State& state) {
  Screen screen;
  auto room = bigGroup();
  for (auto _ : state) {
    auto holder = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*screen.window, holder);
    auto detail = std::make_shared<JQIMGroupDetailView>(cg::Rect(0, 64, 375, 539));
    holder->view()->addSubview(detail);
    detail->setRoom(room);
    screen.window->layoutTreeIfNeeded();
    benchmark::DoNotOptimize(detail->collectionView()->visibleCells());
    // The 2,000 members must yield just 41 entries, so this also fails if the grid starts to make
    // one tile per member.
    if (!kvxbench::check(state, detail->dataSource().size() == 41 && !detail->collectionView()->visibleCells().empty(),
                         "tiles missing"))
      break;
  }
}
BENCHMARK(BM_GroupInformation2000FirstLayout)->Unit(benchmark::kMillisecond);

void BM_GroupMemberList2000FirstLayout(benchmark::State& state) {
  Screen screen;
  auto room = bigGroup();
  for (auto _ : state) {
    auto list = std::make_shared<JQIMGroupAllUserViewController>();
    list->setRoom(room);
    ui::setRootViewController(*screen.window, list);
    screen.window->layoutTreeIfNeeded();
    benchmark::DoNotOptimize(list->tableView()->visibleCells());
    // The row count shows that all members reached the table, and the visible cells show that
    // layout really placed some of them.
    if (!kvxbench::check(
            state,
            list->tableView()->numberOfRowsInSection(0) == kMembers && !list->tableView()->visibleCells().empty(),
            "rows missing"))
      break;
  }
}
BENCHMARK(BM_GroupMemberList2000FirstLayout)->Unit(benchmark::kMillisecond);

}  // namespace
