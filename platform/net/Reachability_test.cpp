#include "Reachability.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Telephony.h"
#include "TestSupport.h"
#include "dispatch/Clock.h"
#include "foundation/NotificationCenter.h"

namespace net {
namespace {

using namespace std::chrono_literals;

struct Seen {
  std::vector<int64_t> statuses;
  std::vector<bool> onMain;
};

ns::ObserverToken observe(Seen& seen) {
  return ns::NotificationCenter::defaultCenter().addObserverForName(
      kKVXNetworkReachabilityChangedNotification, ns::Value(), {}, [&seen](const ns::Notification& n) {
        auto r = n.object.objectAs<Reachability>();
        seen.statuses.push_back(r ? r->currentReachabilityStatus() : -1);
        seen.onMain.push_back(gcd::isMainThread());
      });
}

TEST(Reachability, TestStatusIsReportedAndChangesArePostedOnTheMainQueue) {
  auto r = Reachability::reachabilityWithHostName("www.example.com");
  Reachability::setStatusForTesting(1);
  EXPECT_EQ(r->currentReachabilityStatus(), 1);
  Seen seen;
  auto token = observe(seen);
  ASSERT_TRUE(r->startNotifier());
  Reachability::setStatusForTesting(1);  // no change, nothing posted
  Reachability::setStatusForTesting(4);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return seen.statuses.size() >= 1; }, 5s));
  Reachability::setStatusForTesting(0);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return seen.statuses.size() >= 2; }, 5s));
  // A change posts its notice to the main queue at once: what is not there now never comes.
  gcd::drainMainQueue();
  EXPECT_EQ(seen.statuses, (std::vector<int64_t>{4, 0}));
  EXPECT_EQ(seen.onMain, (std::vector<bool>{true, true}));
  EXPECT_FALSE(r->isReachable());

  r->stopNotifier();
  Reachability::setStatusForTesting(5);
  gcd::drainMainQueue();
  EXPECT_EQ(seen.statuses.size(), 2u);
  ns::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(Reachability, RealStatusComesBackWhenTheTestStatusIsCleared) {
  gcd::TestClockScope clock;  // the poll timer stays still unless the test moves it
  auto r = Reachability::reachabilityForInternetConnection();
  int64_t real = Reachability::probeSystemStatus();
  EXPECT_TRUE(real == 0 || real == 1);
  EXPECT_EQ(r->currentReachabilityStatus(), real);
  Seen seen;
  auto token = observe(seen);
  Reachability::setStatusForTesting(real == 1 ? 0 : 1);
  r->startNotifier(2.0);
  clock.advance(10s);  // polls find no change
  gcd::drainMainQueue();
  EXPECT_TRUE(seen.statuses.empty());
  Reachability::setStatusForTesting(std::nullopt);
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return !seen.statuses.empty(); }, 5s));
  EXPECT_EQ(seen.statuses, (std::vector<int64_t>{real}));
  ns::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(Reachability, WithoutAnInterfaceTheRadioDecides) {
  setCurrentRadioAccessTechnology(kRadioAccessTechnologyWCDMA);
  Reachability::setInterfaceProbeForTesting([] { return false; });
  EXPECT_EQ(Reachability::probeSystemStatus(), ReachableVia3G);
  setCurrentRadioAccessTechnology(kRadioAccessTechnologyLTE);
  EXPECT_EQ(Reachability::probeSystemStatus(), ReachableVia4G);
  auto r = Reachability::reachabilityForInternetConnection();
  EXPECT_EQ(r->currentReachabilityStatus(), ReachableVia4G);
  // An interface wins over the radio.
  Reachability::setInterfaceProbeForTesting([] { return true; });
  EXPECT_EQ(Reachability::probeSystemStatus(), ReachableViaWiFi);
  // Cleared: the machine's interfaces again.
  Reachability::setInterfaceProbeForTesting(nullptr);
  EXPECT_TRUE(Reachability::probeSystemStatus() == ReachableViaWiFi ||
              Reachability::probeSystemStatus() == ReachableVia4G);
}

}  // namespace
}  // namespace net
