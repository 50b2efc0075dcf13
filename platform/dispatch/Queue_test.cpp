/*
 * Exercises the queues from the test thread, which counts as the main thread: order and exclusion
 * on serial queues, sync onto queues already held, asyncOrRunNow, queue-specific values, once, and
 * blocks that throw. Results come back through atomics, or through plain variables touched only on
 * the queue and read after a sync onto it or after an atomic set behind them. Waiting is done by
 * runMainLoopUntil, which serves the main queue meanwhile, or by a sync. Blocks capture locals by
 * reference, so a test has to see them finish before it returns.
 */
#include "dispatch/Queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto kQueueLimit = 10s;  // safety limit of every wait; never reached when all works

TEST(Queue, LabelsAndKinds) {
  auto q = gcd::createSerialQueue("com.kvx.mscomm.2");
  EXPECT_EQ(q->label(), "com.kvx.mscomm.2");
  EXPECT_FALSE(q->isMain());
  EXPECT_FALSE(q->isConcurrent());
  EXPECT_TRUE(gcd::mainQueue()->isMain());
  EXPECT_TRUE(gcd::globalQueue()->isConcurrent());
  // Compared by pointer: repeated calls have to hand back the same queue object.
  EXPECT_EQ(gcd::mainQueue(), gcd::mainQueue());
  EXPECT_EQ(gcd::globalQueue(), gcd::globalQueue());
}

// Eight producers queue 500 blocks each, 4000 in all. The order between producers is left open;
// blocks of one producer must run in the order it queued them.
TEST(Queue, SerialQueueRunsBlocksFromManyThreadsInFifoOrderOneAtATime) {
  auto q = gcd::createSerialQueue("com.kvx.test.order");
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  std::vector<std::pair<int, int>> seen;  // only touched on q
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::atomic<int> count{0};

  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        gcd::async(q, [&, t, i] {
          // fetch_add returns the value before the addition, so anything but 0 means another block
          // was still inside.
          if (inside.fetch_add(1) != 0) overlapped = true;
          seen.emplace_back(t, i);
          inside.fetch_sub(1);
          // Counted last, so that when the main loop sees 4000 the final emplace_back is over and
          // seen may be read off the queue.
          count.fetch_add(1);
        });
      }
    });
  }
  for (auto& p : producers) p.join();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return count.load() == kThreads * kPerThread; }, kQueueLimit));

  EXPECT_FALSE(overlapped.load());
  // next[t] is the index due next from producer t. After (3, 0) and (3, 1) it is 2 for producer 3,
  // so a lost, repeated or swapped block shows up.
  std::vector<int> next(kThreads, 0);
  for (auto [t, i] : seen) {
    EXPECT_EQ(i, next[t]) << "producer " << t;
    next[t] = i + 1;
  }
}

// Each of the 6 threads makes 300 calls, of which every third, 100 in all, is a sync. Thread 1
// syncs at i = 2, 5, 8 and so on, so the threads mix both kinds at different moments.
TEST(Queue, SyncAndAsyncFromManyThreadsNeverOverlap) {
  auto q = gcd::createSerialQueue("com.kvx.test.mixed");
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  int counter = 0;  // only touched on q
  auto body = [&] {
    if (inside.fetch_add(1) != 0) overlapped = true;
    ++counter;
    inside.fetch_sub(1);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        if ((i + t) % 3 == 0) {
          gcd::sync(q, body);
        } else {
          gcd::async(q, body);
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  int total = 0;
  // The threads are joined, so this sync stands behind every async they posted. It reads counter
  // on q and sees all 1800 increments.
  gcd::sync(q, [&] { total = counter; });
  EXPECT_EQ(total, 6 * 300);
  EXPECT_FALSE(overlapped.load());
}

// After the reset the block's copy may be the last reference, dropped on the queue's own thread
// when the block is destroyed. A release that waited there for the thread to end would wait for
// itself.
TEST(Queue, BlockHoldingTheLastReferenceMayReleaseItsQueue) {
  std::atomic<bool> done{false};
  auto q = gcd::createSerialQueue("com.kvx.test.selfrelease");
  gcd::async(q, [&done, q] { done = true; });  // the block keeps q alive
  q.reset();
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done.load(); }, kQueueLimit));
}

// A nested sync that queued up would wait for the very block it is called from. Step 2 landing
// between 1 and 3 shows that it ran inline. Both ways of being on q are tried, through a sync and
// through an async block.
TEST(Queue, SyncOnTheSameQueueRunsInline) {
  auto q = gcd::createSerialQueue("com.kvx.test.inline");
  std::vector<int> steps;
  gcd::sync(q, [&] {
    steps.push_back(1);
    EXPECT_TRUE(gcd::isCurrent(q));
    gcd::sync(q, [&] { steps.push_back(2); });
    steps.push_back(3);
  });
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));

  std::atomic<bool> done{false};
  gcd::async(q, [&] {
    gcd::sync(q, [&] { steps.push_back(4); });
    done = true;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done.load(); }, kQueueLimit));
  EXPECT_EQ(steps.back(), 4);
}

// isCurrent covers the whole chain of held queues, here a and then b, while the label is that of
// the innermost. The sync back onto a must look past b, or it would wait for its own caller.
TEST(Queue, SyncBackOntoAQueueHeldFurtherOutRunsInline) {
  auto a = gcd::createSerialQueue("com.kvx.test.a");
  auto b = gcd::createSerialQueue("com.kvx.test.b");
  std::atomic<bool> done{false};
  gcd::async(a, [&] {
    gcd::sync(b, [&] {
      EXPECT_TRUE(gcd::isCurrent(b));
      EXPECT_TRUE(gcd::isCurrent(a));
      EXPECT_EQ(gcd::currentQueueLabel(), "com.kvx.test.b");
      gcd::sync(a, [&] { done = true; });  // a is held by this very code
    });
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done.load(); }, kQueueLimit));
}

TEST(Queue, SyncWaitsForEarlierBlocksOfTheQueue) {
  auto q = gcd::createSerialQueue("com.kvx.test.syncorder");
  std::vector<int> order;
  for (int i = 0; i < 100; ++i) gcd::async(q, [&, i] { order.push_back(i); });
  // This block queues behind the 100 already posted and sync returns only after it has run, so
  // order is complete and can be read here.
  gcd::sync(q, [&] { order.push_back(100); });
  ASSERT_EQ(order.size(), 101u);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(order[i], i);
}

// The worker stays blocked in its sync until the main thread takes the block, which happens
// because runMainLoopUntil serves the main queue while it waits.
TEST(Queue, SyncFromWorkerOntoMainIsServedWhileMainPumps) {
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> workerDone{false};
  auto q = gcd::createSerialQueue("com.kvx.test.worker");
  gcd::async(q, [&] {
    EXPECT_FALSE(gcd::isMainThread());
    gcd::sync(gcd::mainQueue(), [&] {
      ranOnMain = gcd::isMainThread();
      // The worker's queue is held by the waiting worker: re-entering it is inline.
      gcd::sync(q, [] {});
    });
    workerDone = true;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return workerDone.load(); }, kQueueLimit));
  EXPECT_TRUE(ranOnMain.load());
}

// The main thread counts as holding the main queue even with no block running, so the sync has
// nothing to wait for.
TEST(Queue, SyncOntoMainFromMainRunsInline) {
  bool ran = false;
  gcd::sync(gcd::mainQueue(), [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(gcd::isCurrent(gcd::mainQueue()));
}

TEST(Queue, MainWaitingInSyncStillServesTheQueueItWaitsFor) {
  // The block ahead of main's sync waits for the main queue itself.
  auto q = gcd::createSerialQueue("com.kvx.test.crossed");
  std::atomic<bool> started{false};
  std::atomic<bool> answered{false};
  gcd::async(q, [&] {
    started = true;
    gcd::sync(gcd::mainQueue(), [&] { answered = true; });
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return started.load(); }, kQueueLimit));
  bool ran = false;
  // If q's block has not been answered yet, it cannot end before main serves its sync, while main
  // waits here for it to end. Unless this wait serves the main queue, both stay stuck.
  gcd::sync(q, [&] { ran = true; });
  EXPECT_TRUE(answered.load());
  EXPECT_TRUE(ran);
}

// asyncOrRunNow: at once on the caller's thread only when the serial queue is free, in
// order behind whatever the queue still has, and never inside a block of the queue itself.
TEST(Queue, AsyncOrRunNowRunsAtOnceOnlyOnAFreeSerialQueue) {
  auto q = gcd::createSerialQueue("com.kvx.test.runnow");
  const auto caller = std::this_thread::get_id();

  // Free: runs before the call returns, on this thread, holding q.
  bool ran = false, held = false;
  gcd::asyncOrRunNow(q, [&] {
    ran = std::this_thread::get_id() == caller;
    held = gcd::isCurrent(q);
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(held);

  // Busy: queued behind the running block and the one waiting, on the queue's thread.
  std::atomic<bool> release{false};
  std::vector<int> order;  // touched on q only
  std::atomic<int> done{0};
  // Spins until released, which keeps q busy while the two blocks behind it are queued.
  gcd::async(q, [&] {
    while (!release.load()) std::this_thread::yield();
    order.push_back(1);
  });
  gcd::async(q, [&] { order.push_back(2); });
  std::atomic<bool> onCaller{false};
  gcd::asyncOrRunNow(q, [&] {
    onCaller = std::this_thread::get_id() == caller;
    order.push_back(3);
    done = 1;
  });
  EXPECT_EQ(done.load(), 0) << "a busy queue takes the block later";
  release = true;
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done.load() == 1; }, kQueueLimit));
  EXPECT_FALSE(onCaller.load());
  // Compared on q, where order is owned.
  gcd::sync(q, [&] { EXPECT_EQ(order, (std::vector<int>{1, 2, 3})); });

  // From a block of q: after that block, as async.
  std::vector<std::string> steps;
  gcd::sync(q, [&] {
    gcd::asyncOrRunNow(q, [&] { steps.push_back("inner"); });
    steps.push_back("outer");
  });
  // The inner block may still be queued when the outer sync returns; this empty sync waits for it
  // before steps is read.
  gcd::sync(q, [] {});
  EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner"}));

  // A block posted while the caller holds q waits for it to let go, then runs.
  std::atomic<bool> late{false};
  gcd::asyncOrRunNow(q, [&] {
    gcd::async(q, [&] { late = true; });
    // Gives the queue's thread time to start the posted block, which would show if holding q did
    // not keep it out.
    std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(late.load());
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return late.load(); }, kQueueLimit));

  // Other queues only post.
  bool mainRan = false;
  // The test thread holds the main queue, yet the block is only posted and needs the drain to run.
  gcd::asyncOrRunNow(gcd::mainQueue(), [&] { mainRan = true; });
  EXPECT_FALSE(mainRan);
  gcd::drainMainQueue();
  EXPECT_TRUE(mainRan);
}

// Short blocks that other threads queue while a caller of asyncOrRunNow holds the queue run
// on that caller's thread as it lets go, up to the first block queued otherwise; that one
// and everything after it go to the queue's thread, in order.
TEST(Queue, ShortBlocksQueuedOnAHeldQueueRunOnItsHolderAsItLetsGo) {
  auto q = gcd::createSerialQueue("com.kvx.test.takeover");
  const auto holder = std::this_thread::get_id();
  std::vector<std::string> order;  // touched on q only
  std::thread::id firstOn, secondOn, plainOn, lastOn;
  std::atomic<bool> secondRan{false}, lastRan{false};
  gcd::asyncOrRunNow(q, [&] {
    // Posted from a second thread, since calls by the holder itself would come from inside a block
    // of q.
    std::thread other([&] {
      gcd::asyncOrRunNow(q, [&] {
        order.push_back("first");
        firstOn = std::this_thread::get_id();
      });
      gcd::asyncOrRunNow(q, [&] {
        order.push_back("second");
        secondOn = std::this_thread::get_id();
        secondRan = true;
      });
      gcd::async(q, [&] {
        order.push_back("plain");
        plainOn = std::this_thread::get_id();
      });
      gcd::asyncOrRunNow(q, [&] {
        order.push_back("last");
        lastOn = std::this_thread::get_id();
        lastRan = true;
      });
    });
    other.join();  // all four are queued behind this block
    order.push_back("holder");
  });
  EXPECT_TRUE(secondRan.load()) << "the holder ran the short blocks before it returned";
  EXPECT_EQ(firstOn, holder);
  EXPECT_EQ(secondOn, holder);
  // The flag of the last block covers the plain one too, because q runs them in order.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return lastRan.load(); }, kQueueLimit));
  gcd::sync(q, [&] {
    EXPECT_EQ(order, (std::vector<std::string>{"holder", "first", "second", "plain", "last"}));
    EXPECT_NE(plainOn, holder);
    EXPECT_NE(lastOn, holder) << "a short block behind a plain one waits for the queue's thread";
  });
}

TEST(Queue, GlobalQueueRunsBlocksConcurrently) {
  // Two blocks that each wait for the other finish only when they run at the same time.
  std::atomic<int> arrived{0};
  std::atomic<int> finished{0};
  for (int i = 0; i < 2; ++i) {
    gcd::async(gcd::globalQueue(), [&] {
      arrived.fetch_add(1);
      // With blocks run one at a time, the first would give up at this deadline and finished would
      // end at 1, so the test fails instead of spinning forever.
      auto until = std::chrono::steady_clock::now() + kQueueLimit;
      while (arrived.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      if (arrived.load() == 2) finished.fetch_add(1);
    });
  }
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return finished.load() == 2; }, kQueueLimit));
}

// A concurrent queue has no turn to wait for, so the block runs on the calling thread, which
// counts as being on the queue only for that long.
TEST(Queue, SyncOntoTheGlobalQueueRunsOnTheCaller) {
  std::thread::id id;
  gcd::sync(gcd::globalQueue(), [&] {
    id = std::this_thread::get_id();
    EXPECT_TRUE(gcd::isCurrent(gcd::globalQueue()));
  });
  EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_FALSE(gcd::isCurrent(gcd::globalQueue()));
}

TEST(Queue, AsyncOntoMainRunsInOrderWhenTheLoopRuns) {
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) gcd::async(gcd::mainQueue(), [&, i] { order.push_back(i); });
  EXPECT_TRUE(order.empty());  // never inline
  EXPECT_EQ(gcd::drainMainQueue(), 5u);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Exceptions must stop at the queue, whether derived from std::exception or, like 42, not. Later
// blocks still run, and the main queue and sync are held to the same rule.
TEST(Queue, ThrowingBlockIsLoggedAndTheQueueGoesOn) {
  auto q = gcd::createSerialQueue("com.kvx.test.throw");
  std::atomic<bool> after{false};
  testing::internal::CaptureStderr();
  gcd::async(q, [] { throw std::runtime_error("boom"); });
  gcd::async(q, [] { throw 42; });
  gcd::async(q, [&] { after = true; });
  bool ok = gcd::runMainLoopUntil([&] { return after.load(); }, kQueueLimit);
  gcd::async(gcd::mainQueue(), [] { throw std::runtime_error("main boom"); });
  gcd::drainMainQueue();
  gcd::sync(q, [] { throw std::logic_error("sync boom"); });
  std::string err = testing::internal::GetCapturedStderr();
  // Checked after the capture has ended, because a failing ASSERT returns at once and would leave
  // stderr redirected.
  ASSERT_TRUE(ok);
  EXPECT_NE(err.find("com.kvx.test.throw"), std::string::npos);
  EXPECT_NE(err.find("boom"), std::string::npos);
  EXPECT_NE(err.find("main boom"), std::string::npos);
  EXPECT_NE(err.find("sync boom"), std::string::npos);
}

// The only QueuePtr goes away while blocks may still be queued. They capture ran and not q, so the
// pending work itself has to keep the queue going.
TEST(Queue, PendingBlocksRunAfterTheLastHolderLetsGo) {
  std::atomic<int> ran{0};
  {
    auto q = gcd::createSerialQueue("com.kvx.test.released");
    for (int i = 0; i < 50; ++i) gcd::async(q, [&] { ran.fetch_add(1); });
  }
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return ran.load() == 50; }, kQueueLimit));
}

TEST(Queue, SpecificValuesAreReadFromTheQueuesTheCallerHolds) {
  // The address is the key, so these two are different keys although their values are equal.
  static const char kChannelKey = 0;
  static const char kOtherKey = 0;
  int channel = 7;
  int other = 9;
  auto q = gcd::createSerialQueue("com.kvx.mscomm.1");
  auto r = gcd::createSerialQueue("com.kvx.mobnet.1");
  gcd::setSpecific(q, &kChannelKey, &channel);
  gcd::setSpecific(r, &kOtherKey, &other);

  EXPECT_EQ(gcd::getSpecific(q, &kChannelKey), &channel);
  EXPECT_EQ(gcd::getSpecific(&kChannelKey), nullptr);  // the test thread is not on q
  void* onQ = nullptr;
  void* nested = nullptr;
  void* nestedOther = nullptr;
  gcd::sync(q, [&] {
    onQ = gcd::getSpecific(&kChannelKey);
    gcd::sync(r, [&] {
      nested = gcd::getSpecific(&kChannelKey);  // r lacks the key: q's value, further out
      nestedOther = gcd::getSpecific(&kOtherKey);
    });
  });
  EXPECT_EQ(onQ, &channel);
  EXPECT_EQ(nested, &channel);
  EXPECT_EQ(nestedOther, &other);

  std::atomic<void*> fromAsync{nullptr};
  gcd::async(q, [&] { fromAsync = gcd::getSpecific(&kChannelKey); });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return fromAsync.load() != nullptr; }, kQueueLimit));
  EXPECT_EQ(fromAsync.load(), &channel);

  gcd::setSpecific(q, &kChannelKey, nullptr);
  EXPECT_EQ(gcd::getSpecific(q, &kChannelKey), nullptr);
}

TEST(Queue, MainQueueSpecificIsSeenOnTheMainThreadAndClearedByReset) {
  static const char kKey = 0;
  int value = 1;
  gcd::setSpecific(gcd::mainQueue(), &kKey, &value);
  EXPECT_EQ(gcd::getSpecific(&kKey), &value);
  // Starts as true, so a block that never ran cannot pass for a lookup that found nothing.
  std::atomic<bool> seenOnWorker{true};
  std::atomic<bool> done{false};
  gcd::async(gcd::globalQueue(), [&] {
    seenOnWorker = gcd::getSpecific(&kKey) != nullptr;
    done = true;
  });
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return done.load(); }, kQueueLimit));
  EXPECT_FALSE(seenOnWorker.load());
  gcd::resetForTests();
  EXPECT_EQ(gcd::getSpecific(&kKey), nullptr);
}

TEST(Queue, OnceRunsExactlyOnceAcrossThreads) {
  gcd::OnceFlag flag;
  std::atomic<int> runs{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { gcd::once(flag, [&] { runs.fetch_add(1); }); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(runs.load(), 1);
}

// A throw leaves the flag unset. The second call therefore runs and brings runs to 1, and the
// third finds the flag set.
TEST(Queue, OnceThatThrowsIsLoggedAndMayRunAgain) {
  gcd::OnceFlag flag;
  testing::internal::CaptureStderr();
  gcd::once(flag, [] { throw std::runtime_error("init failed"); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("init failed"), std::string::npos);
  int runs = 0;
  gcd::once(flag, [&] { ++runs; });
  gcd::once(flag, [&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

TEST(Queue, MainThreadIsTheTestThread) {
  EXPECT_TRUE(gcd::isMainThread());
  std::atomic<bool> onWorker{true};
  std::thread([&] { onWorker = gcd::isMainThread(); }).join();
  EXPECT_FALSE(onWorker.load());
}

}  // namespace
