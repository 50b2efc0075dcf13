/*
 * Checks which observers a post reaches, in what order and on which thread, and what a removal
 * still stops. The tests register lambdas on the center from defaultCenter(), post to it, and
 * compare what the lambdas recorded in the test's own locals. The local ints passed by address
 * serve only as owner keys; their values are never read. An observer without a queue runs inside
 * the post, so its result can be checked on the next line, while one with a queue is checked only
 * after that queue has been run.
 */
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "dispatch/Queue.h"

namespace {

using ns::NotificationCenter;

TEST(NotificationCenter, NameAndObjectFilters) {
  auto& c = NotificationCenter::defaultCenter();
  int owner = 0;
  std::vector<std::string> seen;
  c.addObserver(&owner, [&](const ns::Notification& n) { seen.push_back("any-object:" + n.name); },
                "KVXNotifi_OnSetServerAddPort");
  c.addObserver(&owner, [&](const ns::Notification& n) { seen.push_back("62:" + n.object.text()); },
                "KVXNotifi_OnSetServerAddPort", "62");
  // An empty name matches every post, whatever its name.
  c.addObserver(&owner, [&](const ns::Notification& n) { seen.push_back("all:" + n.name); }, "");
  c.postNotificationName("KVXNotifi_OnSetServerAddPort", "4");
  c.postNotificationName("KVXNotifi_OnSetServerAddPort", "62", ns::Dictionary{{"k", 1}});
  c.postNotificationName("other");
  // Observers run in the order they were added. Object "4" passes the name-only and catch-all
  // observers, "62" passes all three, and "other" only the catch-all: 2 + 3 + 1 = 6 entries.
  EXPECT_EQ(seen, (std::vector<std::string>{"any-object:KVXNotifi_OnSetServerAddPort",
                                            "all:KVXNotifi_OnSetServerAddPort",
                                            "any-object:KVXNotifi_OnSetServerAddPort", "62:62",
                                            "all:KVXNotifi_OnSetServerAddPort", "all:other"}));
  ns::Dictionary info;
  c.addObserverForName("withInfo", nullptr, {}, [&](const ns::Notification& n) { info = n.userInfo; });
  c.postNotificationName("withInfo", nullptr, ns::Dictionary{{"UpDateURL", "http://x"}});
  EXPECT_EQ(info.get("UpDateURL").text(), "http://x");
}

// A post that no observer matches is dropped before the notice is built; one that an
// observer matches, by name or by object alone, still carries its object and information.
TEST(NotificationCenter, PostsThatOnlyAFilteredObserverMatches) {
  auto& c = NotificationCenter::defaultCenter();
  int owner = 0;
  std::vector<std::string> seen;
  // Posted before any observer of this name is added: a post is not kept for later observers, so
  // "before" must not show up in seen.
  c.postNotificationName("onlyObject", "1", ns::Dictionary{{"k", "before"}});
  c.addObserver(
      &owner, [&](const ns::Notification& n) { seen.push_back(n.object.text() + n.userInfo.get("k").text()); },
      "onlyObject", "2");
  struct Post {
    const char* name;
    const char* object;
    const char* info;
  };
  // "a" fails on the object and "c" on the name, which leaves "b" and "d".
  for (const Post& p : {Post{"onlyObject", "1", "a"}, Post{"onlyObject", "2", "b"}, Post{"other", "2", "c"},
                        Post{"onlyObject", "2", "d"}})
    c.postNotificationName(p.name, p.object, ns::Dictionary{{"k", p.info}});
  EXPECT_EQ(seen, (std::vector<std::string>{"2b", "2d"}));
  c.removeObserver(&owner);
  c.postNotificationName("onlyObject", "2", ns::Dictionary{{"k", "e"}});
  EXPECT_EQ(seen.size(), 2u);
}

TEST(NotificationCenter, RemovalByTokenOwnerAndName) {
  auto& c = NotificationCenter::defaultCenter();
  int a = 0, b = 0;
  int calls = 0;
  auto count = [&](const ns::Notification&) { ++calls; };
  auto t = c.addObserverForName("n", nullptr, {}, count);
  c.addObserver(&a, count, "n");
  c.addObserver(&a, count, "m");
  c.addObserver(&b, count, "n");
  c.postNotificationName("n");
  // The token's observer and the "n" ones of a and b; a's "m" observer does not match.
  EXPECT_EQ(calls, 3);
  c.removeObserver(t);
  // With a name, only that registration of the owner goes; a still observes "n".
  c.removeObserver(&a, "m");
  c.postNotificationName("n");
  c.postNotificationName("m");
  // "n" adds two calls, for a and b, and "m" now reaches nobody: 3 + 2 = 5.
  EXPECT_EQ(calls, 5);
  c.removeObserver(&a);
  c.postNotificationName("n");
  EXPECT_EQ(calls, 6);
  // Only b's observer is left. The exact count presumes a center that held no observers when the
  // test began.
  EXPECT_EQ(c.observerCount(), 1u);
}

TEST(NotificationCenter, ObserverRemovedDuringAPostIsNotCalled) {
  auto& c = NotificationCenter::defaultCenter();
  int first = 0, second = 0, later = 0;
  std::vector<int> order;
  c.addObserver(&first, [&](const ns::Notification&) {
    order.push_back(1);
    c.removeObserver(&second);  // a later observer of the same post
    c.removeObserver(&first);   // and itself
  }, "post");
  c.addObserver(&second, [&](const ns::Notification&) { order.push_back(2); }, "post");
  c.addObserver(&later, [&](const ns::Notification&) {
    order.push_back(3);
    // Adding during a post does not join the running post.
    c.addObserver(&later, [&](const ns::Notification&) { order.push_back(4); }, "post");
  }, "post");
  c.postNotificationName("post");
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  order.clear();
  // Takes away both of later's registrations, the outer one and the one added during the post, so
  // the next post reaches nobody.
  c.removeObserver(&later, "post");
  c.postNotificationName("post");
  EXPECT_TRUE(order.empty());
}

TEST(NotificationCenter, RemovalFromAnotherThreadDuringAPost) {
  auto& c = NotificationCenter::defaultCenter();
  int a = 0, b = 0;
  std::mutex m;
  std::condition_variable cv;
  bool removeAsked = false, removed = false;
  std::atomic<bool> bCalled{false};
  // Started before the observers exist, but it cannot act early: removeAsked is set only inside
  // a's callback, so b is removed after a has started and before b's turn.
  std::thread remover([&] {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return removeAsked; });
    c.removeObserver(&b);
    removed = true;
    cv.notify_all();
  });
  c.addObserver(&a, [&](const ns::Notification&) {
    std::unique_lock lock(m);
    removeAsked = true;
    cv.notify_all();
    // The wait releases m, which the remover needs to go on. The post is still running here, so
    // removeObserver must be able to finish meanwhile; a center lock held across callbacks would
    // block both threads for good.
    cv.wait(lock, [&] { return removed; });
  }, "x");
  c.addObserver(&b, [&](const ns::Notification&) { bCalled = true; }, "x");
  c.postNotificationName("x");
  remover.join();
  EXPECT_FALSE(bCalled);
}

TEST(NotificationCenter, PostsFromManyThreadsWhileObserversComeAndGo) {
  auto& c = NotificationCenter::defaultCenter();
  int owner = 0;
  std::atomic<int> delivered{0};
  c.addObserver(&owner, [&](const ns::Notification& n) {
    EXPECT_EQ(n.name, "tick");
    delivered.fetch_add(1, std::memory_order_relaxed);
  }, "tick");
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    int mine = 0;
    while (!stop) {
      auto t = c.addObserverForName("tick", nullptr, {}, [](const ns::Notification&) {});
      c.addObserver(&mine, [](const ns::Notification&) {}, "");
      c.removeObserver(t);
      c.removeObserver(&mine);
    }
  });
  std::vector<std::thread> posters;
  for (int i = 0; i < 4; ++i)
    posters.emplace_back([&] {
      for (int j = 0; j < 2000; ++j) c.postNotificationName("tick", j);
    });
  for (auto& p : posters) p.join();
  // Set only after the posters are joined, so that observers keep coming and going during the
  // posts.
  stop = true;
  churn.join();
  // 4 threads times 2000 posts, each delivered once to the lasting observer; the churn thread's
  // observers count nothing.
  EXPECT_EQ(delivered.load(), 8000);
  // Each churn round removes both observers it added before it looks at stop again, so none of
  // them remain.
  EXPECT_EQ(c.observerCount(), 1u);
}

TEST(NotificationCenter, QueuedDeliveryAndRemovalBeforeItRuns) {
  auto& c = NotificationCenter::defaultCenter();
  std::deque<std::function<void()>> queue;
  // Only stores the deliveries; nothing runs until the loop below calls them.
  ns::NotificationQueue q = [&](std::function<void()> f) { queue.push_back(std::move(f)); };
  int a = 0, b = 0;
  std::vector<std::string> seen;
  c.addObserver(&a, [&](const ns::Notification& n) { seen.push_back("a:" + n.object.text()); }, "q", nullptr, q);
  c.addObserver(&b, [&](const ns::Notification& n) { seen.push_back("b:" + n.object.text()); }, "q", nullptr, q);
  c.postNotificationName("q", "1");
  EXPECT_TRUE(seen.empty());  // not on the posting thread's stack
  ASSERT_EQ(queue.size(), 2u);
  // b's delivery is already queued, so the removal has to be noticed when the delivery runs, not
  // when it is queued.
  c.removeObserver(&b);
  while (!queue.empty()) {
    // Called in place at the front, hence popped only once it has returned.
    queue.front()();
    queue.pop_front();
  }
  EXPECT_EQ(seen, std::vector<std::string>{"a:1"});
}

TEST(NotificationCenter, DeliveryOnDispatchQueues) {
  auto& c = NotificationCenter::defaultCenter();
  auto serial = gcd::createSerialQueue("com.kvx.test.notify");
  int a = 0, b = 0;
  std::atomic<int> onSerial{0};
  std::vector<std::string> onMain;
  c.addObserver(&a, [&](const ns::Notification&) {
    // A delivery on any other thread is not counted, so it would show below as a count that is too
    // low.
    if (gcd::isCurrent(serial)) onSerial++;
  }, "kvxSocketLinkstate", nullptr, serial);
  c.addObserver(&b, [&](const ns::Notification& n) {
    EXPECT_TRUE(gcd::isMainThread());
    onMain.push_back(n.object.text());
  }, "kvxSocketLinkstate", nullptr, gcd::mainQueue());
  // Posted off the main thread, so b's main-thread check cannot pass merely because the poster was
  // there.
  std::thread poster([&] { c.postNotificationName("kvxSocketLinkstate", "up"); });
  poster.join();
  gcd::sync(serial, [] {});  // the serial queue has run what was queued before
  EXPECT_EQ(onSerial.load(), 1);
  EXPECT_TRUE(gcd::runMainLoopUntil([&] { return !onMain.empty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(onMain, std::vector<std::string>{"up"});
  // A removal before the main queue runs the delivery stops it.
  c.postNotificationName("kvxSocketLinkstate", "down");
  c.removeObserver(&b);
  gcd::drainMainQueue();
  EXPECT_EQ(onMain, std::vector<std::string>{"up"});
  gcd::sync(serial, [] {});
  // Removing b leaves a's delivery of "down" alone, which makes the second.
  EXPECT_EQ(onSerial.load(), 2);
  c.removeObserver(&a);
}

}  // namespace
