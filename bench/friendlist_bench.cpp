// The friend list screen's list over 5,000 stored friends in the real store (SQLCipher, the
// shipped migrations): the friends loaded through the engine, sorted and cut into pinyin
// letter sections on the list's queue, the letter index built and the first screen laid out
// on the 375 x 667 screen, beside the storage query alone. Target: under 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "JQIMDBManager.h"
#include "JQIMFriendView.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKHelper.h"
#include "JQIMUserImpl.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "kvxBenchCheck.h"
#include "kvxBenchImStore.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

// Both the number stored and the number the two benchmarks expect back.
constexpr int kFriends = 5000;

// The first call fills the store and later calls return the same one, so both benchmarks read the
// same friends and the inserting is not timed when this is called before the loop.
std::shared_ptr<JQIMDBManager> friendStore() {
  static std::shared_ptr<JQIMDBManager> store = [] {
    // The home and the login name are set before the shared manager is asked for, so they are in
    // place when it is handed out.
    kvxbench::useImStoreHome("kvx-friendlist-bench-");
    JQIMSDKHelper::setLoginUserName("me");
    auto s = JQIMDBManager::shareInstance();
    const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙", "胡", "朱", "高",
                              "林", "何", "郭", "马", "罗", "梁", "宋", "郑", "谢", "韩", "唐", "冯", "于", "董", "萧"};
    const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛"};
    JQIMUserList users;
    for (int i = 0; i < kFriends; ++i) {
      auto u = std::make_shared<JQIMUser>();
      u->setUserID("friend" + std::to_string(i));
      // Friend 31 is "李芳31": surname 31 % 30 = 1, given name 31 / 30 = 1, number 31. The surname
      // and given name repeat after 450 friends, but the number then differs, so the 5,000 names
      // are distinct.
      const std::string name = std::string(surnames[i % 30]) + given[(i / 30) % 15] + std::to_string(i % 97);
      u->setNickName(name);
      // Every third friend has a remark, equal to the nickname; the rest have an empty one, so
      // both cases are in the list.
      u->setRemark(i % 3 == 0 ? name : std::string());
      // BM_FriendStoreQuery asks for this same type, so a different one here would change what it
      // finds.
      u->setUserType(JQIMUserImpl::defaultUserType());
      u->setIsAttention(true);
      u->setGroupId("g" + std::to_string(i % 4));
      u->setOnlineState(i % 5 == 0 ? "available" : "unavailable");
      users.push_back(u);
    }
    s->insertUsers(users);
    return s;
  }();
  return store;
}

// Gives the view a delegate whose callbacks do nothing, so no navigation takes place during the
// benchmark.
class NoOwner : public JQIMFriendViewDelegate {
 public:
  void toChat(const JQIMUserRef&) override {}
  void toGroup() override {}
  void toRequest() override {}
  void toOfficialAccounts() override {}
  void toRoom() override {}
};

// The list, counting the section rebuilds that reached the main queue.
class CountingFriendView : public JQIMFriendView {
 public:
  using JQIMFriendView::JQIMFriendView;
  static std::shared_ptr<CountingFriendView> make(const cg::Rect& frame, const std::shared_ptr<JQIMFriendViewDelegate>& d) {
    auto view = create<CountingFriendView>(frame, d);
    // Set after construction and before the view is handed out, so callers get a list that already
    // has its group entries.
    view->setSetGroup(JQIMHelper::getFriensListItemsGroup());
    return view;
  }
  // It only grows, so a caller takes the value before a reload and waits for a larger one.
  int reloads = 0;

 protected:
  void sectionsDidReload() override { ++reloads; }
};

void BM_FriendStoreQuery(benchmark::State& state) {
  auto store = friendStore();
  for (auto _ : state) {
    auto rows = store->queryUsersByUserType(JQIMUserImpl::defaultUserType(), true);
    benchmark::DoNotOptimize(rows);
    // The message is passed as a lambda, so this line does not itself build the string in a round
    // that succeeds.
    if (!kvxbench::check(state, rows.size() == static_cast<size_t>(kFriends), [&] {
          return "the query found " + std::to_string(rows.size()) + " friends of " + std::to_string(kFriends);
        }))
      break;
  }
  state.SetItemsProcessed(state.iterations() * kFriends);
}
BENCHMARK(BM_FriendStoreQuery)->Unit(benchmark::kMillisecond);

// Loaded through the engine, sectioned on "friendQueue", the first screen laid out.
void BM_FriendListLoadAndLayout(benchmark::State& state) {
  // The screen is set before the window and the list are made, so they are created against its
  // size and scale.
  dev::modifyFacts([](dev::DeviceFacts& f) {
    f.screenSize = {375, 667};
    f.screenScale = 2;
  });
  friendStore();
  auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 375, 667));
  window->makeKeyAndVisible();
  auto holder = std::make_shared<ui::ViewController>();
  ui::setRootViewController(*window, holder);
  // Held in a local so that the delegate lives as long as the loop that uses the list.
  auto owner = std::make_shared<NoOwner>();
  auto list = CountingFriendView::make(cg::Rect(0, 64, 375, 559), owner);
  holder->view()->addSubview(list);
  for (auto _ : state) {
    // Taken before reloadData, so a rebuild that finishes early still counts as new.
    const int before = list->reloads;
    auto users = JQIMManager::shareInstance()->userImpl()->queryHistoryFriend();
    list->reloadData(users);
    // Sectioning is asynchronous, so the main loop has to run for its result to arrive. After 10
    // seconds without one this is false and the check below reports missing friends.
    const bool sectioned = gcd::runMainLoopUntil([&] { return list->reloads > before; }, std::chrono::seconds(10));
    // Comes after the wait: laid out earlier, the table would not yet have the new sections to
    // place.
    window->layoutTreeIfNeeded();
    benchmark::DoNotOptimize(list->tableView()->visibleCells());
    // The rows are summed over the sections, and the total must be 5,000 however the friends are
    // divided among letters.
    size_t shown = 0;
    for (const auto& s : list->dataList()) shown += s.size();
    if (!kvxbench::check(state, sectioned && shown == static_cast<size_t>(kFriends), "friends missing") ||
        !kvxbench::check(state, list->sectionTitle().size() >= 2, "no letter index") ||
        !kvxbench::check(state, !list->tableView()->visibleCells().empty(), "no rows placed"))
      break;
  }
  state.SetItemsProcessed(state.iterations() * kFriends);
  // Also reached when a check breaks out of the loop, so the window does not stay visible for what
  // runs next.
  window->setHidden(true);
}
BENCHMARK(BM_FriendListLoadAndLayout)->Unit(benchmark::kMillisecond);

}  // namespace
