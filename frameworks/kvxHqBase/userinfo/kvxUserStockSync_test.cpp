// Watch-list synchronisation through the real channels against the simulator on loopback.
#include <gtest/gtest.h>

#include "SimServer.h"
#include "dispatch/Clock.h"
#include "foundation/NotificationCenter.h"
#include "kvxGCDDataSocket.h"
#include "kvxKeyChain.h"
#include "kvxMobileInitParams.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxTestBundle.h"
#include "kvxUserStock.h"
#include "kvxUserinfoEnv.h"
#include "kvx_testing.h"

using namespace std::chrono_literals;

namespace {
// The constant exists only so that its initialiser registers the reset before the tests run.
const bool kUserStockSyncReset = kvx::testing::registerReset("kvxUserStockSync_test", [] {
  g_nConnectMode.store(0);
  kvxMobileInitParams::resetForTests();
  kvxResetResourceCachesForTests();
});

ns::Dictionary stock(const std::string& code, int type) {
  return ns::Dictionary{{"Name", code}, {"Code", code}, {"StockType", std::to_string(type)}};
}

// A missing list and an empty one both give "", so tests that must tell them apart check has_value
// instead.
std::string codes(const std::optional<ns::Array>& list) {
  std::string out;
  if (list)
    for (const auto& v : *list) out += (out.empty() ? "" : ",") + v.dictionary().get("Code").text();
  return out;
}

std::string serverCodes(const std::vector<kvxsim::WatchEntry>& list) {
  std::string out;
  for (const auto& e : list) out += (out.empty() ? "" : ",") + e.code;
  return out;
}

// Runs the real client against a simulator of its own for each test. The environment hooks record
// toasts and confirmation tags in the fixture, and settings can be changed in the middle of a test
// because the hook looks them up at each call.
class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The simulator has to run first, since its address is written into the server table below.
    ASSERT_TRUE(sim.start()) << sim.lastError();
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     sim.address() + "\";\n\"kvxver\" = \"1.01.001\";\n");
    // Cached resources are dropped after the table is written, so that the client reads the new
    // address.
    kvxResetResourceCachesForTests();
    g_nConnectMode.store(1);
    auto& env = kvxUserinfoEnvironment();
    env.showToast = [this](const std::string& t) { toasts.push_back(t); };
    env.systemSetting = [this](std::string_view k) -> std::optional<std::string> {
      auto it = settings.find(std::string(k));
      return it == settings.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    // Accepts at once, so a confirmed call sends its request before it returns.
    env.confirm = [this](const std::string&, const std::string&, int tag, std::function<void()> ok) {
      tags.push_back(tag);
      ok();
    };
    // Longer than one character, which SendAddUserStockReq requires before it sends anything.
    kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
    kvxUserStock::getShareClass()->setNsAccount("U1");
    kvxUserStock::getShareClass()->setNsAccountGGQQ("G1");
  }
  // Frees the shared instance so that the next test starts with a new receiver and request
  // counter.
  void TearDown() override { kvxUserStock::freeShareClass(); }
  // Answers are handled on the main loop, so waiting has to run it. The result is false if the
  // condition does not hold within ten seconds.
  bool until(const std::function<bool()>& pred) { return gcd::runMainLoopUntil(pred, 10000ms); }

  kvx::testing::TestBundle bundle;
  kvxsim::Server sim;
  std::vector<std::string> toasts;
  std::vector<int> tags;
  std::map<std::string, std::string> settings;
};
}  // namespace

// The simulator holds the uploaded list in reverse, 000001 before 600000, and the download turns
// it round again, so the local order survives the trip.
TEST_F(SyncTest, UploadThenDownloadRoundTripsTheList) {
  kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(stock("600000", 1)), ns::Value(stock("000001", 2))});
  kvxUserStock::UploadUserStock(true);
  EXPECT_EQ(tags, std::vector<int>{4627});
  ASSERT_TRUE(until([&] { return !toasts.empty(); }));
  EXPECT_EQ(toasts[0], "操作成功");
  EXPECT_EQ(serverCodes(sim.watchLists().list("U1", "0")), "000001,600000");
  auto req = sim.requests(55).at(0);
  EXPECT_EQ(req.fields.get("Direction").text(), "2");
  EXPECT_EQ(req.fields.get("AccountType").text(), "10");
  EXPECT_EQ(req.fields.get("Title").text(), "QBI");

  // Emptied first, so that the codes found after the download can only have come from the server.
  kvxUserStock::SaveUserStockArray(ns::Array{});
  std::vector<std::string> ops;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification& n) {
    ops.push_back(n.object.dictionary().get("kvxOperation").text());
  }, kvxUserStockNotification);
  kvxUserStock::DownloadUserStock();
  ASSERT_TRUE(until([&] { return toasts.size() == 2; }));
  // The observer writes to the local ops, so it must be gone before the test returns.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(codes(kvxUserStock::GetUserStockArray(true)), "600000,000001");
  // Operation "0" is posted for a whole-list save, and one download must post it once.
  EXPECT_EQ(ops, std::vector<std::string>{"0"});
}

// The second upload takes a new request number, so the answer to the first no longer matches. Were
// both accepted, there would be two toasts.
TEST_F(SyncTest, OnlyTheLatestAnswerCounts) {
  kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(stock("600000", 1))});
  auto s = kvxUserStock::getShareClass();
  s->Upload();
  s->Upload();
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 55));
  ASSERT_TRUE(until([&] { return !toasts.empty(); }));
  // Let any straggler in: the first answer must have been dropped.
  sim.watchLists().setList("U1", "0", {{"x", "999999", "1"}});
  // Asks for no tips, so the toast count stays at 1 while the arrival of 999999 shows that a later
  // answer was handled.
  s->Download(false);
  ASSERT_TRUE(until([&] { return codes(kvxUserStock::GetUserStockArray(true)) == "999999"; }));
  EXPECT_EQ(toasts.size(), 1u);
}

// The toast follows the save in OnCommNotify, so once it is there the merged list can be read. The
// rows are stored in reverse: an answer of 600000, 000002, 000001 becomes the list expected below.
TEST_F(SyncTest, MergeTakesTheServersAnswer) {
  sim.watchLists().setList("U1", "0", {{"b", "000002", "2"}, {"a", "000001", "2"}});
  kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(stock("600000", 1))});
  kvxUserStock::MergerUserStock();
  EXPECT_EQ(tags, std::vector<int>{4628});
  ASSERT_TRUE(until([&] { return !toasts.empty(); }));
  EXPECT_EQ(sim.requests(55).at(0).fields.get("MaxCount").text(), "1000");
  EXPECT_EQ(codes(kvxUserStock::GetUserStockArray(true)), "000001,000002,600000");
}

// Single additions and removals are sent only while UserStockAutoServer is above 0, and they never
// turn the tips on, hence no toasts.
TEST_F(SyncTest, AutomaticAddAndRemoveReachTheServer) {
  settings["UserStockAutoServer"] = "1";
  ASSERT_TRUE(kvxUserStock::AddUserStock(stock("600000", 1)));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 55));
  // The simulator's record wakes waiters when a request comes in, before it is handled; the
  // answer reaching the main queue shows it was.
  ASSERT_TRUE(until([&] { return serverCodes(sim.watchLists().list("U1", "0")) == "600000"; }));
  EXPECT_EQ(sim.requests(55).at(0).fields.get("Grid").text(), "600000|1");
  ASSERT_TRUE(kvxUserStock::DelUserStock(stock("600000", 1)));
  ASSERT_TRUE(until([&] { return sim.watchLists().list("U1", "0").empty(); }));
  EXPECT_TRUE(toasts.empty());

  kvxKeyChain::save("com.kvx.logmobile", ns::Value("1"));  // no mobile user: no addition
  ASSERT_TRUE(kvxUserStock::AddUserStock(stock("000001", 2)));
  ASSERT_TRUE(kvxUserStock::DelGGQQUserStock(stock("1", 1)));
  // A request sent after them on the same channel: once it is in, nothing else went out.
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  kvxUserStock::getShareClass()->Download(false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 56));
  // One addition and one removal from the first half; the two later calls added nothing.
  EXPECT_EQ(sim.requestCount(55), 2u);
}

// The caller number in the request key marks the answer as an option list, so it is saved directly
// and no request 60 follows although the setting is on.
TEST_F(SyncTest, OptionDownloadReplacesTheOptionListEvenWithNamesLookupOn) {
  settings["kvxUserStockNeedHQ"] = "1";
  sim.watchLists().setList("G1", "4", {{"c2", "10000002", "9"}, {"c1", "10000001", "9"}});
  kvxUserStock::getShareClass()->DownloadGGQQ(true);
  ASSERT_TRUE(until([&] { return !toasts.empty(); }));
  EXPECT_EQ(codes(kvxUserStock::GetGGQQUserStockArray(true)), "10000001,10000002");
  EXPECT_EQ(sim.requestCount(60), 0u);
  EXPECT_EQ(sim.requests(56).at(0).fields.get("ErrorNo").text(), "4");
}

// The list comes without a name, so the name can only be filled in by the second request. Its
// MaxCount is the number of codes asked for, here 1.
TEST_F(SyncTest, SecuritiesDownloadAsksNamesAndTypesWhenConfigured) {
  settings["kvxUserStockNeedHQ"] = "1";
  sim.watchLists().setSecurity("600000", "浦发银行", "1");
  sim.watchLists().setList("U1", "0", {{"", "600000", "1"}});
  kvxUserStock::getShareClass()->Download(false);
  // There is no local list until the answer to 60 is saved, so its presence marks the end of both
  // steps.
  ASSERT_TRUE(until([&] { return kvxUserStock::GetUserStockArray(true).has_value(); }));
  auto list = *kvxUserStock::GetUserStockArray(true);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].dictionary().get("Name").text(), "浦发银行");
  EXPECT_EQ(list[0].dictionary().get("StockType").text(), "1");
  EXPECT_EQ(sim.requests(60).at(0).fields.get("MaxCount").text(), "1");
}

// A negative error number ends the handling before any row is read, so the local list stays as it
// was.
TEST_F(SyncTest, ServerErrorIsShownAndChangesNothing) {
  kvxUserStock::SaveUserStockArray(ns::Array{ns::Value(stock("600000", 1))});
  sim.onFunction(56, [](const kvxsim::Request&) { return kvxsim::Answer::error(-3, "账户不存在"); });
  kvxUserStock::getShareClass()->Download(true);
  ASSERT_TRUE(until([&] { return !toasts.empty(); }));
  EXPECT_EQ(toasts[0], "账户不存在");
  EXPECT_EQ(codes(kvxUserStock::GetUserStockArray(true)), "600000");
}

// The keychain entry is named after the option account: G1 is looked up under com.kvx.pid-G1 and
// sent as Price. The upload must reach only the option list of G1 and leave the securities list of
// U1 empty.
TEST_F(SyncTest, OptionUploadCarriesTheAccountKeyAndItsCallerNumber) {
  kvxKeyChain::save("com.kvx.pid-G1", ns::Value("PID7"));
  kvxUserStock::SaveGGQQUserStockArray(ns::Array{ns::Value(stock("10000001", 9))});
  kvxUserStock::UploadGGQQUserStock(false);
  ASSERT_TRUE(until([&] { return !toasts.empty(); }));
  auto req = sim.requests(55).at(0);
  EXPECT_EQ(req.fields.get("Price").text(), "PID7");
  EXPECT_EQ(req.fields.get("Account").text(), "G1");
  EXPECT_EQ(req.fields.get("ErrorNo").text(), "4");
  EXPECT_EQ(req.fields.get("Grid").text(), "10000001|9");
  EXPECT_EQ(serverCodes(sim.watchLists().list("G1", "4")), "10000001");
  EXPECT_TRUE(sim.watchLists().list("U1", "0").empty());
}
