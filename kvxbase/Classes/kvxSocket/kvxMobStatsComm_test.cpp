// The statistics store sends through the real log channel and hears its answers.
#include "kvxMobStatsComm.h"

#include <gtest/gtest.h>

#include "SimServer.h"
#include "kvxGCDDataSocket.h"
#include "kvxResourcePath.h"
#include "kvxTestBundle.h"
#include "kvx_testing.h"

using namespace std::chrono_literals;

namespace {

// Connect mode, store and monitor are process-wide; this puts them back so that one test's
// settings do not reach the next.
const bool kMobStatsCommReset = kvx::testing::registerReset("kvxMobStatsComm_test", [] {
  g_nConnectMode.store(0);
  kvxMobStats::resetForTests();
  kvxSetReachabilityMonitor(nullptr);
});

TEST(MobStatsComm, SettingsRequestGoesOutOnTheLogChannelAndItsAnswerIsTaken) {
  kvxsim::Server sim;
  ASSERT_TRUE(sim.start());
  kvx::testing::TestBundle bundle;
  bundle.table("kvxappserver", "\"kvxserver_list\" = \"" + sim.address() + "\";\n");
  // Drops cached table entries so that the simulator's address, written just above, is the one
  // read.
  kvxResetResourceCachesForTests();
  g_nConnectMode.store(1);
  // The answer's RefreshTimer shows up in the store's parameters as kvxMobStats_RefreshTimer,
  // which the wait below looks for.
  sim.answer(41090, {{"RefreshTimer", "77"}});
  kvxInstallMobStatsChannel();
  auto stats = kvxMobStats::getShareInstance();
  stats->kvxGetUpDateParams();
  // Answers are delivered on the main queue, so the test has to run that loop while it waits.
  ASSERT_TRUE(gcd::runMainLoopUntil([&] { return stats->dictParams().get("kvxMobStats_RefreshTimer").stringValue() == "77"; },
                                    10s));
  EXPECT_GE(sim.requestCount(41090), 1u);
  // The store made the monitor the channels read.
  auto ch = kvxMobStats::channel();
  ASSERT_TRUE(ch);
  EXPECT_TRUE(kvxReachabilityMonitor());
  EXPECT_EQ(ch->currentReachabilityStatus(), kvxReachabilityMonitor()->currentReachabilityStatus());
}

}  // namespace
