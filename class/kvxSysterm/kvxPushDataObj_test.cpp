/*
 * Drives the shared push object against a simulated server and fake screens, from registration
 * through the unique id and the reports to received pushes and the details they open. Tests act
 * through the push object or KVXAppObj and read the outcome from the requests the simulator
 * recorded, the router messages in `routed`, the start-up posts in `steps` and the calls the fake
 * screens kept. Answers arrive asynchronously, so a test waits with `until` or `waitForRequests`
 * for something to happen, and uses `infoChannelCaughtUp` before relying on something not having
 * happened.
 */
#include "kvxPushDataObj.h"

#include "SimAppServices.h"
#include "SimStartup.h"
#include "SystemServices.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvx_test_queues.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxStatusBar.h"
#include "kvxStockInfo.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Window.h"

namespace {

using namespace apptest;

// Puts the simulator's services behind the app fixture. `steps` collects the object text of each
// "KVX_OnInitFinish" post in order, so while it is empty the start-up step has not been reported.
struct PushTest : AppFixture {
  std::unique_ptr<kvxsim::AppServices> services;
  std::vector<std::string> steps;

  void SetUp() override {
    AppFixture::SetUp();
    services = std::make_unique<kvxsim::AppServices>(sim);
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification& n) { steps.push_back(n.object.stringValue()); }, "KVX_OnInitFinish");
    systest::registerScreen("kvxWebViewController");
    systest::registerScreen("kvxUIStockBuySellViewController");
    // The handler only records the call, which is what lets a test ask `told("kvxRefreshData")`.
    // The reference cast throws if the screen is not a Recorder.
    kvxRegisterSelector("kvxUIStockBuySellViewController", "kvxRefreshData", [](ns::Object& self, const ns::Array& a) {
      dynamic_cast<systest::Recorder&>(self).calls.push_back({"kvxRefreshData", a});
      return ns::Value();
    });
  }
  // Uses the same `this` key under which SetUp and the banner test register. Their lambdas capture
  // the fixture or a local of the test, so they must not outlive it.
  void TearDown() override { ns::NotificationCenter::defaultCenter().removeObserver(this); }
  static std::shared_ptr<kvxPushDataObj> push() { return kvxPushDataObj::getShareInstance(); }
  // What the steps so far queued has run, and the information channel has handled every
  // answer to what they sent: a report that should not go is then in the record if it went.
  static bool infoChannelCaughtUp() {
    // The order matters: the first drain runs queued steps that may send, the channel then handles
    // the answers, and the second drain runs what those answers put on the main queue. A stage
    // that fails ends the chain with false, so callers assert the result.
    return kvx::testing::mainQueueCaughtUp() && channelCaughtUp(kvxMoblieStockComm::getShareInstance(4)) &&
           kvx::testing::mainQueueCaughtUp();
  }
  // Builds the nesting the push object expects, "aps" holding "alert", "badge" and "att". The
  // "att" text is the details key, its fields separated by "|".
  static ns::Dictionary payload(const std::string& att, const std::string& alert = "新消息", int64_t badge = 3) {
    return ns::Dictionary{{"aps", ns::Value(ns::Dictionary{{"alert", alert}, {"badge", badge}, {"att", att}})}};
  }
  // A screen of that class on top of the key window.
  std::shared_ptr<systest::FakeScreen> onTop(const std::string& name) {
    auto s = kvxCreateObjectAs<systest::FakeScreen>(name);
    ui::setRootViewController(*screen.window, s);
    screen.driver.settle();
    return s;
  }
  bool bannerShows(const std::string& text) {
    // A missing banner or label gives false instead of a null access.
    auto bar = kvxStatusBar::sharedView();
    return bar && bar->stringLabel() && bar->stringLabel()->text() == text;
  }
};

TEST_F(PushTest, RegistrationAndTheTokenText) {
  push()->kvxRegistPush();
  EXPECT_EQ(kits::RemoteNotifications::calls(), (std::vector<std::string>{"settings:7", "remote"}));
  // Nine bytes show the grouping: four bytes make eight hex digits, so the text is two full groups
  // and a short "ff" with no space after it.
  push()->kvxRegistPushSucc(ns::Data{0xde, 0xad, 0xbe, 0xef, 0x01, 0x02, 0x03, 0x04, 0xff});
  EXPECT_EQ(kvxPushDataObj::deviceTokenText(), "deadbeef 01020304 ff");
  // Before the start-up has ended no report goes out.
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("U1"), false);
  // Token and unique id are both present now, so the start-up that has not ended is the one
  // condition left to hold the report back.
  sim.clearRecord();
  push()->kvxRegistPushSucc(ns::Data{1, 2, 3, 4});
  ASSERT_TRUE(infoChannelCaughtUp());
  EXPECT_EQ(sim.requestCount(44804), 0u);
}

TEST_F(PushTest, AStoredUniqueIdMovesTheStartUpOnAtOnce) {
  kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("U1"), false);
  push()->kvxRequestUniqueId();
  // No wait stands before this check: it passes only if the post happens inside the call.
  EXPECT_EQ(steps, std::vector<std::string>{"KVXOnInitReqUniqueId"});
  ASSERT_TRUE(infoChannelCaughtUp());
  EXPECT_EQ(sim.requestCount(44802), 0u);
}

TEST_F(PushTest, TheUniqueIdIsAskedForThenTheDeviceIsReported) {
  // With the token set and the start-up over, the unique id is the last thing missing, so its
  // arrival alone must trigger 44804 without a further call from the test.
  push()->setDeviceToken("01020304");
  ns::NotificationCenter::defaultCenter().postNotificationName("KVX_OnSendDeviceToken");  // start-up over
  EXPECT_TRUE(push()->bIsJHFinished());
  push()->kvxRequestUniqueId();
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44802));
  ASSERT_TRUE(until([&] { return !steps.empty(); }));
  EXPECT_EQ(steps[0], "KVXOnInitReqUniqueId");
  EXPECT_EQ(kvxKeyChain::loadEx("com.kvx.uniqueid", false).stringValue(), kvxsim::kSimUniqueId);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44804));
  const ns::Dictionary f = sim.requests(44804)[0].fields;
  EXPECT_EQ(f.get("uniqueid").stringValue(), kvxsim::kSimUniqueId);
  EXPECT_EQ(f.get("devicetoken").stringValue(), "01020304");
  EXPECT_EQ(f.get("devicetype").stringValue(), "0");
  EXPECT_EQ(f.get("certtype").stringValue(), "1");
  for (const char* k : {"platform", "model", "mobileversion", "resolution"}) EXPECT_TRUE(f.contains(k)) << k;
}

TEST_F(PushTest, AnAnswerWithoutAnIdStillMovesTheStartUpOn) {
  // The failed request must still post the step, while nothing is stored as the id.
  sim.onFunction(44802, [](const kvxsim::Request&) { return kvxsim::Answer::error(-1, "busy"); });
  push()->kvxRequestUniqueId();
  ASSERT_TRUE(until([&] { return !steps.empty(); }));
  EXPECT_EQ(steps, std::vector<std::string>{"KVXOnInitReqUniqueId"});
  EXPECT_TRUE(kvxKeyChain::loadEx("com.kvx.uniqueid", false).stringValue().empty());
}

TEST(PushCertType, ByIdiomAndBundleIdentifier) {
  struct Case {
    bool tablet;
    std::optional<std::string> bundle;
    const char* cert;
  } cases[] = {{true, std::string("pemudulx2"), "3"},    {false, std::string("PEMUDULX2"), "4"},
               {false, std::string("com.kvx.kvxapp.Enterprise"), "4"}, {false, std::string("com.kvx.kvxapp"), "1"},
               {false, std::nullopt, "1"}};
  for (const auto& c : cases) EXPECT_EQ(kvxPushDataObj::certTypeFor(c.tablet, c.bundle), c.cert);
}

TEST_F(PushTest, TheAccountReportKeepsThePidSealed) {
  // The login carries two different account numbers. The report names 880001, the one in
  // ZjAccountInfo, and the key store entry ends in that same number.
  auto login = std::make_shared<kvxJYLoginInfo>();
  login->setNsAccount("310000123456");
  login->ZjAccountInfo().setNsAccount("880001");
  kvxJYLoginInfo::SetCurJYLoginInfo(0, login);
  push()->kvxSendUniqueIdWithAccount(ns::Dictionary{{"account", "880001"}, {"khbranch", "01"}});
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44800));
  EXPECT_EQ(sim.requests(44800)[0].fields.get("khbranch").stringValue(), "01");
  // A recorded request does not mean its answer has been handled, so the stored value needs its
  // own wait.
  ASSERT_TRUE(until([&] { return !kvxKeyChain::load("com.kvx.pid-880001").stringValue().empty(); }));
  EXPECT_EQ(kvxKeyChain::load("com.kvx.pid-880001").stringValue(), "PID880001");
}

TEST_F(PushTest, AForegroundPushShowsABannerAndATapAsksForDetails) {
  push();  // made at launch, before the app becomes active
  ui::AppEvents::shared().enterForeground();
  EXPECT_TRUE(push()->bNotOpenPush());
  std::vector<std::string> messages;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { messages.push_back(n.object.stringValue()); }, "kvxGetPushMessage");
  push()->kvxDidRecivePushData(payload("S24|1"));
  EXPECT_TRUE(bannerShows("新消息"));
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 3);
  EXPECT_EQ(kits::playedSystemSounds(), std::vector<uint32_t>{4095});
  EXPECT_EQ(messages, std::vector<std::string>{"1"});
  ASSERT_TRUE(infoChannelCaughtUp());
  // The queues have been drained, so zero here means that showing the banner sent no details
  // request.
  EXPECT_EQ(sim.requestCount(41048), 0u);
  // No banner is passed, so the "S24" and "1" of the request come from the key kept when the push
  // arrived.
  push()->kvxStatusBarClicked(nullptr);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 41048));
  EXPECT_EQ(sim.requests(41048)[0].fields.get("socid").stringValue(), "S24");
  EXPECT_EQ(sim.requests(41048)[0].fields.get("type").stringValue(), "1");
  // Details of type 24: the stock detail of the code, and the badge goes to 0.
  ASSERT_TRUE(until([&] { return !routed.empty(); }));
  EXPECT_EQ(routed[0].msg, 12051);
  auto stock = routed[0].w.objectAs<kvxStockInfo>();
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->stockCode(), "600000");
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
}

TEST_F(PushTest, AnOpenedPushAsksForDetailsAtOnceAndShortKeysNever) {
  push();
  ui::AppEvents::shared().enterForeground();
  // Going to the background turns `bNotOpenPush` off again, and the pushes below then ask for
  // details without a tap.
  ui::AppEvents::shared().enterBackground();
  EXPECT_FALSE(push()->bNotOpenPush());
  // The two unusable payloads go first. Once the request of the last one has been answered and
  // routed, a count of 1 shows that neither of them sent anything.
  push()->kvxDidRecivePushData(payload("S22"));  // one field: never a detail request
  push()->kvxDidRecivePushData(ns::Dictionary{{"aps", ns::Value("not a dictionary")}});
  push()->kvxDidRecivePushData(payload("S22|1"));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 41048));
  ASSERT_TRUE(until([&] { return !routed.empty(); }));
  EXPECT_EQ(routed[0].msg, 12361);
  EXPECT_EQ(sim.requestCount(41048), 1u);
}

TEST_F(PushTest, DetailsByMessageType) {
  bundle.table("kvxapphttp", "\"kvxurl_pushinfo\" = \"pushinfo/detail.htm?socid=%@&type=%@\";\n");
  // Drops cached resource tables so that the address template set just above is the one read.
  kvxResetResourceCachesForTests();
  services->setDetail("Y", "1", ns::Dictionary{{"MSGTYPE", "23"}});
  services->setDetail("Z", "1", ns::Dictionary{{"MSGTYPE", "2"}, {"menuid", "100"}});
  push()->kvxRequestDetailOfPushInfo("Y|1");
  ASSERT_TRUE(until([&] { return routed.size() == 1; }));
  EXPECT_EQ(routed[0].msg, 12363);
  // A type that is not listed (2 with another menu included) opens the push information
  // page, its fields encoded inside the address.
  push()->kvxRequestDetailOfPushInfo("Z|1");
  ASSERT_TRUE(until([&] { return routed.size() == 2; }));
  EXPECT_EQ(routed[1].msg, 10061);
  // Emptied so that the next wait ends on the new message and not on the two already there.
  routed.clear();
  // Pasted in raw, this id would add a `url` parameter of its own to the page address, so the
  // unencoded text may appear in neither router parameter.
  services->setDetail("a&url=x", "1", ns::Dictionary{{"MSGTYPE", "9"}});
  push()->kvxRequestDetailOfPushInfo("a&url=x|1");
  ASSERT_TRUE(until([&] { return !routed.empty(); }));
  const std::string w = routed[0].w.description() + routed[0].l.description();
  EXPECT_EQ(w.find("a&url=x"), std::string::npos) << w;
}

TEST_F(PushTest, ACopyTradeDetailShowsItsPopUpAndShortListsNothing) {
  systest::registerView("kvxChaogenSharePush");
  for (const char* sel : {"setStrBZnr:", "setStrDate:", "setStrPrice:", "setStrCodeText:", "setBuySellType:", "setStrCode:"})
    kvxRegisterSelector("kvxChaogenSharePush", sel, [sel](ns::Object& self, const ns::Array& a) {
      dynamic_cast<systest::Recorder&>(self).calls.push_back({sel, a});
      return ns::Value();
    });
  // The pop-up takes its values by position: field 0 of SUMMARY is the setStrBZnr: text, field 2
  // the code and field 3 the price, while the "1" after the code in "stockcode" becomes the
  // buy/sell type. D has only two SUMMARY fields.
  services->setDetail("C", "1", ns::Dictionary{{"MSGTYPE", "2"}, {"menuid", "205"}, {"SUMMARY", "跟投|20170322|600000|10.50"},
                                               {"stockcode", "600000|1"}});
  services->setDetail("D", "1", ns::Dictionary{{"MSGTYPE", "2"}, {"menuid", "205"}, {"SUMMARY", "跟投|20170322"},
                                               {"stockcode", "600000|1"}});
  // D is asked for first, so that by the time C's pop-up exists a count of 1 also speaks for D.
  push()->kvxRequestDetailOfPushInfo("D|1");
  push()->kvxRequestDetailOfPushInfo("C|1");
  ASSERT_TRUE(until([&] { return systest::madeCount("kvxChaogenSharePush") > 0; }));
  auto popup = systest::lastMade<systest::FakeView>("kvxChaogenSharePush");
  EXPECT_EQ(systest::madeCount("kvxChaogenSharePush"), 1u);
  EXPECT_EQ(popup->arg("setStrBZnr:").stringValue(), "跟投");
  EXPECT_EQ(popup->arg("setStrPrice:").stringValue(), "10.50");
  EXPECT_EQ(popup->arg("setStrCodeText:").stringValue(), "600000");
  EXPECT_EQ(popup->arg("setBuySellType:").integerValue(), 1);
  EXPECT_EQ(popup->frame().size.height, 250);
  EXPECT_EQ(popup->window(), screen.window.get());
  EXPECT_TRUE(routed.empty());
}

TEST_F(PushTest, APushedDetailNeverLoadsARemoteAddress) {
  // Same page as in DetailsByMessageType, but with a full https address instead of a relative one.
  // `kvxRouterMayLoad` refuses web addresses while the origin is Push, so nothing may reach the
  // router's record.
  bundle.table("kvxapphttp", "\"kvxurl_pushinfo\" = \"https://info.example.com/push?socid=%@&type=%@\";\n");
  kvxResetResourceCachesForTests();
  services->setDetail("Z", "1", ns::Dictionary{{"MSGTYPE", "9"}});
  push()->kvxRequestDetailOfPushInfo("Z|1");
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 41048));
  ASSERT_TRUE(infoChannelCaughtUp());
  EXPECT_TRUE(routed.empty());
}

// The fifth field goes into a script call, so text such as "1);evil(" would close the call and add
// its own code. Negative whole numbers pass; an empty, missing or non-numeric field runs no
// script.
TEST_F(PushTest, TheRedDotEntersThePageOnlyAsAWholeNumber) {
  push();
  ui::AppEvents::shared().enterForeground();
  auto page = onTop("kvxWebViewController");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a|1|c|d|5", "kvxsetrednot(5)"}, {"a|1|c|d|-2", "kvxsetrednot(-2)"}, {"a|1|c|d|1);evil(", ""},
      {"a|1|c|d|x", ""}, {"a|1|c|d|", ""}, {"a|1|c|d", ""}};
  for (const auto& [att, script] : cases) {
    page->scripts.clear();
    push()->kvxDidRecivePushData(payload(att));
    if (script.empty()) EXPECT_TRUE(page->scripts.empty()) << att;
    else EXPECT_EQ(page->scripts, std::vector<std::string>{script}) << att;
  }
}

TEST_F(PushTest, AnOrderScreenRefreshesOnType22) {
  push();
  ui::AppEvents::shared().enterForeground();
  auto order = onTop("kvxUIStockBuySellViewController");
  // Type 21 has to come first: a recorded call stays recorded, so after type 22 the negative check
  // could no longer hold.
  push()->kvxDidRecivePushData(payload("a|1|c|d|21"));
  EXPECT_FALSE(order->told("kvxRefreshData"));
  push()->kvxDidRecivePushData(payload("a|1|c|d|22"));
  EXPECT_TRUE(order->told("kvxRefreshData"));
}

TEST_F(PushTest, TheLaunchPayloadIsCheckedLevelByLevel) {
  auto app = KVXAppObj::getShareInstance();
  // Each entry breaks one level deeper: the payload is no dictionary, "aps" is text, "att" is a
  // number, "att" has a single field.
  const std::vector<ns::Value> bad = {ns::Value("x"), ns::Value(ns::Dictionary{{"aps", "x"}}),
                                      ns::Value(ns::Dictionary{{"aps", ns::Value(ns::Dictionary{{"att", 7}})}}),
                                      ns::Value(ns::Dictionary{{"aps", ns::Value(ns::Dictionary{{"att", "one"}})}})};
  for (const auto& p : bad) {
    app->callService(ns::Dictionary{{"kvxPushInfo", p}}, nullptr);
    app->kvxGetPushDetailInfo(std::nullopt);
  }
  app->callService(ns::Dictionary{{"kvxPushInfo", ns::Value(payload("S23|1"))}}, nullptr);
  app->kvxGetPushDetailInfo(std::string());
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 41048));
  ASSERT_TRUE(infoChannelCaughtUp());
  // The one request belongs to the good payload, so none of the four bad ones led to a request.
  EXPECT_EQ(sim.requestCount(41048), 1u);
  EXPECT_EQ(sim.requests(41048)[0].fields.get("socid").stringValue(), "S23");
}

TEST_F(PushTest, AnErrorAnswerShowsItsTextAndTheBadgeStays) {
  // A non-zero start value makes the difference visible: details that open a screen set the badge
  // to 0, an error answer leaves the 5.
  ui::Application::shared().setApplicationIconBadgeNumber(5);
  push()->kvxRequestDetailOfPushInfo("unknown|1");
  ASSERT_TRUE(until([&] { return KVXUIMessageBox::shownBoxCount() > 0; }));
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 5);
  EXPECT_TRUE(routed.empty());
}

}  // namespace
