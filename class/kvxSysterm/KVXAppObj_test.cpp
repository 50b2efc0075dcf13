#include "KVXAppObj.h"

#include <filesystem>

#include "BDIUtilities.h"
#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIMessageBox.h"
#include "WZGuideViewController.h"
#include "foundation/Bundle.h"
#include "foundation/UserDefaults.h"
#include "kvxAppRoutes.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxKeyChain.h"
#include "kvxUserinfoEnv.h"
#include "kvxJYLoginInfo.h"
#include "KVXUserInfoDeal.h"
#include "KVXCSystermConfig.h"
#include "kvxThemeIndex.h"
#include "kvxUpdate.h"
#include "net/Reachability.h"
#include "ui/ApplicationDelegate.h"

namespace {

using namespace apptest;

// The start-up screen of the layer above, known by name.
class FakeInitScreen : public ui::ViewController {
 public:
  std::string className() const override { return "KVXInitViewController"; }
  int opened = 0;
};

// A screen that counts its refreshes.
class CountingScreen : public KVXUIBaseViewController {
 public:
  int appeared = 0;
  // The base class runs first so that the screen behaves as usual; the count then tells how often
  // it was refreshed.
  void viewWillAppear(bool animated) override {
    KVXUIBaseViewController::viewWillAppear(animated);
    ++appeared;
  }
};

// hookArgs collects the text passed to the network hook, in call order. initScreen stays null
// until the start-up asks for its screen by class name, which tells a refused launch from an
// accepted one.
struct AppObjTest : AppFixture {
  std::shared_ptr<FakeInitScreen> initScreen;
  std::shared_ptr<kvxUINavigationController> hostNav = std::make_shared<kvxUINavigationController>();
  std::shared_ptr<ns::Object> host = std::make_shared<ns::Object>();
  std::vector<std::string> hookArgs;

  void SetUp() override {
    AppFixture::SetUp();
    // The factory keeps the screen it makes, so a test can compare it with the window's root.
    kvxRegisterClass("KVXInitViewController", "UIViewController", [this] {
      initScreen = std::make_shared<FakeInitScreen>();
      return initScreen;
    });
    kvxRegisterSelector("KVXInitViewController", "OpenInit:", [](ns::Object& self, const ns::Array&) {
      ++static_cast<FakeInitScreen&>(self).opened;
      return ns::Value();
    });
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "kvxNetWorkChanged:", [this](const ns::Array& a) {
      hookArgs.push_back(a.at(0).stringValue());
      return ns::Value();
    });
    // Two tab items, 10002 and 10004; the main interface test expects two controllers because of
    // them.
    bundle.write("kvx.bundle/plist/kvxTabBarProfile.plist",
                 R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>kvxToolbar</key><array>
<dict><key>kvxToolbarItem</key><string>10002|kvxtab_quote.png||行情</string></dict>
<dict><key>kvxToolbarItem</key><string>10004|kvxtab_trade.png||交易</string></dict></array></dict></plist>)");
    // The profile names these icons, so they are copied from the source tree into the test's own
    // bundle.
    for (const char* f : {"image/kvxtab_quote.png", "image/kvxtab_trade.png"}) {
      std::filesystem::create_directories((bundle.root() / "kvx.bundle" / f).parent_path());
      std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle" / f, bundle.root() / "kvx.bundle" / f);
    }
    bundle.write("MZTK.txt", "免责条款正文");
    // Done after the files are written, so that nothing looked up earlier hides them.
    kvxResetResourceCachesForTests();
  }
  ns::Dictionary launch(ns::Array app) { return ns::Dictionary{{"APP", ns::Value(std::move(app))}}; }
  // The default start number 3400 has a row that does nothing, so a test sees just the start-up's
  // own effects.
  ns::Array app(const std::string& start = "3400") {
    return {ns::Value(ns::ObjectRef(screen.window)), ns::Value(ns::ObjectRef(hostNav)), ns::Value(host), ns::Value(start)};
  }
  std::shared_ptr<KVXAppObj> obj() { return KVXAppObj::getShareInstance(); }
  // Start-up over: the hand-over and the switch 0.3 s on.
  void handOver(const std::string& ad = "") {
    // The main interface is switched in 0.3 s after this call; 0.31 s takes the clock just past
    // that.
    obj()->kvxAppObjCallAppViewControl(ad);
    screen.driver.advance(0.31);
  }
  void seenGuide() {
    // Marks the running version as already seen, without which the guide would come before the tab
    // bar. The key must keep this spelling to match the one the guide check uses.
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(ns::Bundle::mainBundle()->shortVersionString()),
                                                        "lanuchedVersion");
  }
};

TEST_F(AppObjTest, LaunchDictionariesThatBuildNothing) {
  EXPECT_FALSE(obj()->callService(ns::Dictionary(), host));
  ns::Array three = app();
  // Dropping the last item leaves no start number, and three items are refused.
  three.pop_back();
  EXPECT_FALSE(obj()->callService(launch(three), host));
  ns::Array noWindow = app();
  noWindow[0] = ns::Value();
  EXPECT_FALSE(obj()->callService(launch(noWindow), host));
  ns::Array noNav = app();
  noNav[1] = ns::Value();
  EXPECT_FALSE(obj()->callService(launch(noNav), host));
  // The refused launches stopped before the start-up screen was created.
  EXPECT_FALSE(initScreen);
  // A usable one shows the start-up screen while the start-up runs.
  EXPECT_TRUE(obj()->callService(launch(app()), host));
  ASSERT_TRUE(initScreen);
  // The screen is made and told to open once, and the start-up flag stays up until the hand-over.
  EXPECT_EQ(initScreen->opened, 1);
  EXPECT_EQ(ui::rootViewController(screen.window.get()), initScreen);
  EXPECT_TRUE(obj()->getInitFlag());
}

TEST_F(AppObjTest, TradeAccountsAndThePhoneNumber) {
  // Trading is logged in from the beginning, so that a logout caused by an account change can be
  // seen.
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  // Each call is a full launch dictionary with some keys added, handed to the same shared object.
  auto with = [&](ns::Dictionary extra) {
    ns::Dictionary d = launch(app());
    for (const auto& [k, v] : extra) d.set(k, v);
    obj()->callService(d, host);
  };
  auto jy = [](const char* a) { return ns::Value(ns::Array{ns::Value(a)}); };
  with({{"JYACCOUNT", jy("A100")}});  // the first one of a process logs nothing out
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(1));
  EXPECT_EQ(obj()->nsOrder_nsJyAccount(), "A100");
  with({{"JYACCOUNT", jy("a100")}});  // same account in other letter case
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(1));
  with({{"JYACCOUNT", jy("B200")}, {"ZJACCOUNT", jy("Z")}});  // dropped by the later ZJACCOUNT
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(1));
  // The login survived the change from "A100" to "a100", yet the newer spelling was stored. "B200"
  // was not taken over because "ZJACCOUNT" came with it.
  EXPECT_EQ(obj()->nsOrder_nsJyAccount(), "a100");
  with({{"JYACCOUNT", jy("B200")}});
  // A really different account logs trading out and becomes the stored one.
  EXPECT_FALSE(KVXUserInfoDeal::IsTradeLogin(1));
  EXPECT_EQ(obj()->nsOrder_nsJyAccount(), "B200");
  with({{"phonenum", ns::Value("13800000000")}});
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile").stringValue(), "13800000000");
  // The number goes to the key chain and must not appear in the user defaults.
  EXPECT_FALSE(ns::UserDefaults::standardUserDefaults()->stringForKey("phonenum"));
}

TEST_F(AppObjTest, TheAccountLayerSeesTheSettingsAndTheUserValues) {
  // Creating the shared object is enough to connect the account layer to the settings; no launch
  // is needed.
  obj();
  // The holdings of an ordinary trade login show once the user's switch is on.
  auto login = std::make_shared<kvxJYLoginInfo>();
  login->setNsAccount("880001");
  kvxJYLoginInfo::SetCurJYLoginInfo(0, login);
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  kvxJYLoginInfo::setTradeStockData(ns::Array{ns::Value(ns::Dictionary{{"Stock_Code", "600001"}})});
  struct Case {
    const char* show;
    bool held;
  } cases[] = {{"1", true}, {"0", false}, {"2", true}};
  // "1" and "2" both show the holding and "0" hides it. 600002 is not in the trade data, so it is
  // not held under any of the three values.
  for (const auto& c : cases) {
    kvxUserSaveDataObj::getShareInstance()->setUserDataValue(std::string(c.show), "kvxtradestockshow");
    EXPECT_EQ(kvxJYLoginInfo::IsTradeStockInfo("600001"), c.held) << c.show;
    EXPECT_FALSE(kvxJYLoginInfo::IsTradeStockInfo("600002")) << c.show;
  }
  // Values written through the layer land in the same store; settings and the default list
  // are the system configuration's.
  kvxUserinfoEnvironment().setUserValue("kvxuserstocksyn", "1");
  // Written through the hook and read from the store directly, which proves that both are the same
  // place.
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxuserstocksyn"), "1");
  EXPECT_EQ(kvxUserinfoEnvironment().defaultUserStock(), KVXCSystermConfig::getShareClass()->defaultUserStockEntries());
  ASSERT_TRUE(kvxUserinfoEnvironment().systemSetting);
}

TEST_F(AppObjTest, TheMainInterfaceOnceWithDisclaimerAndAdvertisement) {
  seenGuide();
  obj();  // the settings first: the profile reads them
  KVXTabBarProfile::shareInstance()->LoadTabBarItem();
  ASSERT_TRUE(obj()->callService(launch(app()), host));
  obj()->kvxAppObjCallAppViewControl("https://ad.example/a");
  obj()->kvxAppObjCallAppViewControl("https://ad.example/b");  // schedules nothing more
  EXPECT_FALSE(obj()->getInitFlag());
  // 0.29 s is just short of the 0.3 s delay and the next 0.02 s cross it, so the switch is seen to
  // happen between them.
  screen.driver.advance(0.29);
  EXPECT_FALSE(obj()->bInitApplication());
  screen.driver.advance(0.02);
  EXPECT_TRUE(obj()->bInitApplication());
  auto tabs = std::dynamic_pointer_cast<KVXUIBaseTabBarViewController>(ui::rootViewController(screen.window.get()));
  ASSERT_TRUE(tabs);
  // One controller for each of the two items in the fixture's profile.
  EXPECT_EQ(tabs->viewControllers().size(), 2u);
  auto alerts = ui::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title, "免责条款");
  EXPECT_EQ(alerts[0]->message, "免责条款正文");
  EXPECT_EQ(alerts[0]->tag(), kvxDisclaimerAlertTag);
  png("appobj_disclaimer");
  alerts[0]->pressButtonAtIndex(0);
  // Pressing the button records the consent, which keeps the disclaimer from coming back further
  // down.
  EXPECT_EQ(kvxUserData::getShareClass()->nMZTKFlag(), 1);
  // The advertisement waits for the disclaimer: nothing is sent at the moment of the press, and
  // 10061 has gone out half a second later.
  EXPECT_TRUE(routed.empty());
  screen.driver.advance(0.5);
  ASSERT_FALSE(routed.empty());
  EXPECT_EQ(routed.back().msg, 10061);
  // Test runs once; the disclaimer is remembered.
  size_t before = routed.size();
  obj()->Test();
  obj()->showDisclaimer();
  screen.driver.advance(1);
  // The count is compared over a full second, longer than the delay after which the first message
  // came.
  EXPECT_EQ(routed.size(), before);
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(AppObjTest, TheGuideComesOnAVersionsFirstRunIgnoringCase) {
  bundle.write("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
<key>CFBundleShortVersionString</key><string>2.1.0b</string></dict></plist>)");
  // The bundle is reset after the file is written so that the new version text is read.
  ns::Bundle::resetForTests();
  // "2.1.0B" was stored and "2.1.0b" is running; they count as the same version, so no guide
  // appears.
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("2.1.0B"), "lanuchedVersion");
  ASSERT_TRUE(obj()->callService(launch(app()), host));
  handOver();
  EXPECT_TRUE(std::dynamic_pointer_cast<KVXUIBaseTabBarViewController>(ui::rootViewController(screen.window.get())));
  EXPECT_FALSE(WZGuideViewController::sharedGuide()->isViewLoaded() && WZGuideViewController::sharedGuide()->view()->window());
  // Another version: the guide first, the tab bar once it is done.
  ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("2.0.0"), "lanuchedVersion");
  // A plain root replaces the tab bar of the first part, otherwise the check below would find that
  // old one.
  ui::setRootViewController(*screen.window, std::make_shared<ui::ViewController>());
  obj()->kvxAppObjStart(hostNav);
  screen.driver.settle();
  EXPECT_FALSE(std::dynamic_pointer_cast<KVXUIBaseTabBarViewController>(ui::rootViewController(screen.window.get())));
  ASSERT_TRUE(WZGuideViewController::sharedGuide()->view()->window());
}

TEST_F(AppObjTest, TheAnalyticsSwitchFollowsTheServer) {
  seenGuide();
  auto& bdi = BDIUtilities::shareInstance();
  // The switch belongs to a shared object, so it is set to a known state first and restored at the
  // end.
  bdi.setOpenBDI(false);
  ASSERT_TRUE(obj()->callService(launch(app()), host));
  handOver();
  ASSERT_TRUE(until([&] { return sim.requestCount(48137) >= 1; }));
  // A request seen by the server does not mean its answer was handled; this waits until the
  // channel has caught up.
  ASSERT_TRUE(channelCaughtUp(kvxMoblieStockComm::getShareInstance()));  // its answer handled
  EXPECT_FALSE(bdi.openBDI());  // "0"
  // An answer that is not JSON, one with the number 1 and one with the text "1" are given in turn.
  // The switch is read after the third, the text form.
  for (const char* msg : {"not json", R"({"results":{"isCollectData":1}})", R"({"results":{"isCollectData":"1"}})"}) {
    // Taken before the start runs again, so the wait below is for a new request and not for an old
    // one.
    size_t n = sim.requestCount(48137);
    sim.answer(48137, {{"RESPONSEMSG", msg}});
    obj()->kvxAppObjStart(hostNav);
    ASSERT_TRUE(until([&] { return sim.requestCount(48137) > n; }));
    ASSERT_TRUE(channelCaughtUp(kvxMoblieStockComm::getShareInstance()));
  }
  EXPECT_TRUE(bdi.openBDI());
  bdi.setOpenBDI(false);
}

TEST_F(AppObjTest, TheColourSchemeIsKeptPerVersion) {
  const std::string v = ns::Bundle::mainBundle()->shortVersionString();
  // Loads the file on each call, so the checks see what was written to disk.
  auto saved = [] { return kvxLoadDictionaryPlist("BackgroundColorSet").value_or(ns::Dictionary()); };
  // The saved version equals the running one, so the saved 0 is kept although 1 is passed in.
  kvxSaveDictionaryPlist(ns::Dictionary{{"BgColorIndex", "0"}, {"SoftVersion", v}}, "BackgroundColorSet");
  KVXAppObj::InitThemeColor(1, false);  // "BlackTitle" 0 on a device that saved 0 for this version
  EXPECT_EQ(saved().get("BgColorIndex").stringValue(), "0");
  EXPECT_EQ(kvxCurrentThemeIndex(), 0);
  // The same saved index under version "0.9" no longer counts, and the 1 passed in is stored and
  // applied.
  kvxSaveDictionaryPlist(ns::Dictionary{{"BgColorIndex", "0"}, {"SoftVersion", "0.9"}}, "BackgroundColorSet");
  KVXAppObj::InitThemeColor(1, false);  // after an upgrade the launch value wins
  EXPECT_EQ(saved().get("BgColorIndex").stringValue(), "1");
  EXPECT_EQ(kvxCurrentThemeIndex(), 1);
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->integerForKey("g_nThemeColor"), 1);
  KVXAppObj::InitThemeColor(2, true);  // out of range with force: stored and applied as 0
  EXPECT_EQ(saved().get("BgColorIndex").stringValue(), "0");
  EXPECT_EQ(kvxCurrentThemeIndex(), 0);
}

TEST_F(AppObjTest, ReachabilityOncePerChangeAndNotWhileStarting) {
  // A fresh object still has its start-up flag up, so the change is dropped and the remembered
  // status stays 0.
  obj()->reachabilityChanged(1);  // the start-up runs: ignored
  EXPECT_EQ(KVXAppObj::lastReachabilityStatus(), 0);
  EXPECT_TRUE(hookArgs.empty());
  obj()->setInitFlag(false);
  // Screens of type 3801 and 12301 are left alone on a change; 3802 and 100 are refreshed once.
  struct Case {
    int64_t type;
    int refreshed;
  } cases[] = {{3802, 1}, {3801, 0}, {12301, 0}, {100, 1}};
  for (const auto& c : cases) {
    auto top = std::make_shared<CountingScreen>();
    top->setNMsgType(c.type);
    ui::setRootViewController(*screen.window, kvxUINavigationController::make(top));
    screen.driver.settle();
    // Putting the screen into the window may already have made it appear, so the refreshes are
    // counted from here.
    int before = top->appeared;
    obj()->reachabilityChanged(1);
    EXPECT_EQ(top->appeared - before, c.refreshed) << c.type;
    obj()->reachabilityChanged(1);  // no change: no second refresh
    EXPECT_EQ(top->appeared - before, c.refreshed) << c.type;
    // Back to 0, so that the 1 of the next case is a change again.
    obj()->reachabilityChanged(0);
    EXPECT_EQ(KVXAppObj::lastReachabilityStatus(), 0);
  }
  EXPECT_EQ(hookArgs.front(), "1");
  EXPECT_EQ(hookArgs.back(), "0");
}

TEST_F(AppObjTest, ALogoutReturnsTheTradeTabToItsRoot) {
  auto tabs = std::make_shared<ui::TabBarController>();
  auto root = std::make_shared<KVXUIBaseViewController>();
  auto trade = kvxUINavigationController::make(root);
  // The page number identifies the trade tab, which is how the logout finds the stack to unwind.
  trade->setNPageID(0x10004);
  // A second screen makes the return to the root visible as a stack size going from 2 to 1.
  trade->pushViewController(std::make_shared<KVXUIBaseViewController>(), false);
  tabs->setViewControllers({trade});
  obj()->setRootTabBarController(tabs);
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeLoginState, ns::Value("8|0"));
  EXPECT_EQ(trade->viewControllers().size(), 2u);  // the credit login leaves it
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeLoginState, ns::Value("1|1"));
  EXPECT_EQ(trade->viewControllers().size(), 2u);
  // Type 1 with state 0 is the ordinary trade logout, the one notice of the three that unwinds the
  // stack.
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_ChangeLoginState, ns::Value("1|0"));
  EXPECT_EQ(trade->viewControllers().size(), 1u);
  // The hook hears each of the three notices; the login in the middle carries the longer text.
  EXPECT_EQ(hookArgs, (std::vector<std::string>{"1", "1|1|1", "1"}));
}

// The log-out confirmation: either button logs trading out; the first one says so.
TEST_F(AppObjTest, TheLogoutConfirmationLogsOutAndTheFirstButtonSaysSo) {
  // The texts of the boxes shown since the count.
  auto boxesSince = [](size_t count) {
    std::vector<std::string> out;
    // The list of shown boxes keeps growing, so the new ones are those past the earlier count.
    auto shown = KVXUIMessageBox::shownBoxes();
    for (size_t i = count; i < shown.size(); ++i) out.push_back(shown[i]->m_nsContent());
    return out;
  };
  for (int64_t button : {0, 1}) {
    SCOPED_TRACE(button);
    routed.clear();
    const size_t before = KVXUIMessageBox::shownBoxes().size();
    auto alert = std::make_shared<ui::AlertView>(
        "退出登录", "确定退出交易账号吗?", std::static_pointer_cast<ui::AlertViewDelegate>(obj()), std::nullopt,
        std::vector<std::string>{"确定", "取消"});
    // The delegate tells its alerts apart by tag; this one selects the logout handling.
    alert->setTag(kvxLogoutConfirmAlertTag);
    alert->show();
    alert->pressButtonAtIndex(button);
    screen.driver.settle();
    // Message 3802 goes out for either button.
    EXPECT_EQ(numbers(), std::vector<int64_t>{3802});
    // The success box follows button 0 alone; button 1 leaves the list of new boxes empty.
    EXPECT_EQ(boxesSince(before), button == 0 ? std::vector<std::string>{"账号退出成功!"} : std::vector<std::string>{});
    if (button == 0) png("appobj_logout_confirmed");
  }
}

TEST_F(AppObjTest, TheUpgradePrompt) {
  // An upgrade address is opened only if its host is in this list, so the test's host is admitted
  // first.
  kvxUpdate::setAllowedHosts({"dl.example.com"});
  // Sign "0" means no upgrade, so a valid address alone shows nothing. In the next call the sign
  // is "1" but the address is empty, which shows nothing either.
  obj()->kvxUpdateVersion({{"kvxUpdateSign", "0"}, {"kvxUpdateURL", "https://dl.example.com/app"}});
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  obj()->kvxUpdateVersion({{"kvxUpdateSign", "1"}, {"kvxUpdateURL", ""}});
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  obj()->kvxUpdateVersion({{"kvxUpdateSign", "1"}, {"kvxUpdateURL", "https://dl.example.com/app"}});
  auto optional = ui::AlertView::visibleAlerts().at(0);
  EXPECT_EQ(optional->tag(), kvxUpdateOptionalAlertTag);
  // The optional upgrade offers two buttons. The forced one further down has a single button, so
  // it cannot be declined.
  EXPECT_EQ(optional->numberOfButtons(), 2);
  EXPECT_EQ(optional->message, "软件有更新，建议升级!按“确定“升级，按“取消”继续使用!");
  optional->pressButtonAtIndex(1);  // "取消" only closes it
  EXPECT_TRUE(ui::AppEvents::shared().openedURLs().empty());

  // Forced: the address opens and the check asks again 3 s on.
  ns::NotificationCenter::defaultCenter().postNotificationName(
      kvxUpdate_notification, ns::Value(ns::Dictionary{{"UpDateURL", "https://dl.example.com/app"}, {"UpDateSign", "2"}}));
  int asked = 0;
  // Counts the repeated checks; the observer refers to a local variable and so has to be removed
  // before the test ends.
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++asked; }, KVXNotifi_UpdateInfo);
  obj()->kvxUpdateVersion({{"kvxUpdateSign", "2"}, {"kvxUpdateURL", "https://dl.example.com/app"}, {"kvxUpdateTips", "请升级"}});
  auto forced = ui::AlertView::visibleAlerts().back();
  EXPECT_EQ(forced->tag(), kvxUpdateForcedAlertTag);
  EXPECT_EQ(forced->numberOfButtons(), 1);
  png("appobj_upgrade_prompt");
  forced->pressButtonAtIndex(0);
  EXPECT_EQ(ui::AppEvents::shared().openedURLs(), (std::vector<std::string>{"https://dl.example.com/app"}));
  // 2.9 s stays under the 3 s delay and the following 0.2 s pass it.
  screen.driver.advance(2.9);
  EXPECT_EQ(asked, 0);
  screen.driver.advance(0.2);
  EXPECT_EQ(asked, 1);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  // An address of another host is not handed to the system.
  obj()->kvxUpdateVersion({{"kvxUpdateSign", "2"}, {"kvxUpdateURL", "https://evil.example/app"}});
  ui::AlertView::visibleAlerts().back()->pressButtonAtIndex(0);
  // Still the one address from before: the prompt was shown, but the press opened nothing.
  EXPECT_EQ(ui::AppEvents::shared().openedURLs().size(), 1u);
  kvxUpdate::setAllowedHosts({});
}

}  // namespace

namespace {

TEST_F(AppObjTest, TheLaunchPushPayloadOpensOnLaterLaunchesOnly) {
  seenGuide();
  obj();
  KVXTabBarProfile::shareInstance()->LoadTabBarItem();
  ns::Dictionary d = launch(app());
  // The details text lies at kvxPushInfo, aps, att; "S24|1" has the two fields a request needs.
  d.set("kvxPushInfo", ns::Value(ns::Dictionary{{"aps", ns::Value(ns::Dictionary{{"att", "S24|1"}})}}));
  ASSERT_TRUE(obj()->callService(d, host));
  handOver();
  // The first launch ever: no detail request, also not when the start runs again.
  obj()->kvxAppObjStart(hostNav);
  // The details go on the information channel: a round trip on it after the start has
  // reached the server behind anything the start sent there.
  ASSERT_TRUE(channelCaughtUp(kvxMoblieStockComm::getShareInstance(4)));
  // The round trip above makes this zero meaningful, as a request sent earlier on that channel
  // would have been counted by now.
  EXPECT_EQ(sim.requestCount(41048), 0u);
  // A later launch (another process) asks for the payload's details.
  KVXAppObj::freeShareInstance();
  // The shared object was freed, so this launch runs on a new one while the stored state of the
  // first launch remains.
  ASSERT_TRUE(obj()->callService(d, host));
  handOver();
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 41048));
  // The first field of "S24|1" arrives as socid.
  EXPECT_EQ(sim.requests(41048)[0].fields.get("socid").stringValue(), "S24");
}

}  // namespace

namespace {

TEST_F(AppObjTest, ASidePanelSwitchWrapsTheTabBarInTheSideMenu) {
  seenGuide();
  // The left panel is created by class name, so a plain screen is registered under that name.
  kvxRegisterClass("kvx_qorb_pemu_LeftViewController", "UIViewController",
                   [] { return std::make_shared<ui::ViewController>(); });
  ASSERT_TRUE(obj()->callService(launch(app()), host));
  handOver();
  auto tabs = std::dynamic_pointer_cast<KVXUIBaseTabBarViewController>(ui::rootViewController(screen.window.get()));
  ASSERT_TRUE(tabs);  // both switches off: the tab bar itself
  obj()->bLeftPanelEnabled = true;
  // The start is run again because the panel switch takes effect when the main interface is built.
  obj()->kvxAppObjStart(hostNav);
  screen.driver.settle();
  auto menu = std::dynamic_pointer_cast<ui::SideMenuContainer>(ui::rootViewController(screen.window.get()));
  ASSERT_TRUE(menu);
  // The tab bar made by the first start is reused as the centre and not replaced.
  EXPECT_EQ(menu->centerViewController(), tabs);
  EXPECT_EQ(menu->leftViewController(), tabs->pLeftNav);
  // The right switch stayed off, so that side has no controller.
  EXPECT_FALSE(menu->rightViewController());
  EXPECT_EQ(menu->sideOffset(ui::SideMenuSide::Left), 30);
  EXPECT_EQ(obj()->sideMenuContainer(), menu);
  // The tab bar hears the container's openings and returns.
  EXPECT_EQ(menu->delegate(), std::dynamic_pointer_cast<ui::SideMenuContainerDelegate>(tabs));
  EXPECT_EQ(kvxSidePanel().leftVC, tabs->leftVC);
  tabs->ShowLeftVC();
  // The slide has to be finished before the state is read, hence the margin of 0.05 s.
  screen.driver.advance(ui::SideMenuContainer::kSlideDuration + 0.05);
  // The shared panel state is 2 once the left panel is out.
  EXPECT_EQ(kvxSidePanel().open, 2);
}

}  // namespace
