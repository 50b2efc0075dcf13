/*
 * Drives the delegate through launch and system events and checks what leaves it: router numbers,
 * messaging calls, badge numbers, alerts and the launch dictionary. The fixture puts a recorder in
 * the router's place, so an event that may open a page shows up as a number with its argument, and
 * a refused one as an empty record. Events go in mostly through `ui::AppEvents` or the
 * notification center, some by direct calls on the delegate. Much of the state is process-wide
 * (settings, user defaults, call log, connections), so tests write settings before the code that
 * reads them, drop the caches, and reset singletons between table rows. Work is often queued, so
 * the simulated driver has to be settled or advanced before results are read.
 */
#include "kvxMobileAppAppDelegate.h"

#include <chrono>

#include "BDIUtilities.h"
#include "JQIMMessage.h"
#include "JQIMSDKConfig.h"
#include "JQIMSDKManager.h"
#include "KVXInitViewController.h"
#include "JQMqttManager.h"
#include "KVXUIBaseViewController.h"
#include "foundation/UserDefaults.h"
#include "kits/ChatKit.h"
#include "kits/CrashReport.h"
#include "kvxAppRoutes.h"
#include "MosquittoTestServer.h"
#include "dispatch/Clock.h"
#include "kvxInitTestSupport_test.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxlocalHTTPServer.h"
#include "kvxPushDataObj.h"
#include "ui/Alert.h"
#include "kvx_test_queues.h"

namespace {

using namespace inittest;

// One call that reached the recorder: the first argument as a number and the second untouched,
// since it may be text or an object. The third argument is not kept.
struct Routed {
  int64_t msg;
  ns::Value w;
};

// The callbacks set up here capture the fixture and append to `routed` and `states`. Tests with
// several cases clear `routed` themselves; `states` keeps growing, so a test that reads it has to
// look at its end.
struct DelegateTest : StartFixture {
  std::shared_ptr<kvxMobileAppAppDelegate> d;
  std::vector<Routed> routed;
  std::vector<BDIUtilities::Report> states;

  void SetUp() override {
    // Has to come first: the delegate below is made with this base's window.
    StartFixture::SetUp();
    // The router's first handler records what reaches it (after its outside checks).
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      routed.push_back({a.at(0).integerValue(), a.at(1)});
      return ns::Value(int64_t(1));
    });
    auto& bdi = BDIUtilities::shareInstance();
    bdi.setOpenBDI(true);
    bdi.setAgent([this](const BDIUtilities::Report& r) {
      // Other kinds of report are dropped, so `states` holds the order of background and
      // foreground changes alone.
      if (r.kind == BDIUtilities::Report::Kind::AppState) states.push_back(r);
    });
    // Recent enough for shortcuts, which need system 9. The shortcut launch test lowers it to see
    // them disappear.
    dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "10.3"; });
    // Fixed so that badge sums can be worked out by hand: the badge is this 4 plus the delegate's
    // `kvxMsgCount`.
    kvxMobileAppAppDelegate::setUnreadTotalProvider([] { return int64_t(4); });
    d = kvxMobileAppAppDelegate::make(screen.window);
    ui::AppEvents::shared().setDelegate(d);
  }
  // Gives back the delegate's own launch answer, taken before the settling. Settling then lets the
  // start-up screen and queued work finish, so callers can check results at once.
  bool launch(const std::optional<ns::Dictionary>& options = std::nullopt) {
    bool ok = ui::AppEvents::shared().launch(options);
    screen.driver.settle();
    return ok;
  }
  // Replaces the whole settings file, so a key left out of `plistBody` is absent; an empty body
  // tests the defaults. The body goes in as raw plist XML, key and value elements together.
  void settings(const std::string& plistBody) {
    bundle.write("kvx.bundle/plist/kvxSystermSetting.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + plistBody + "</dict></plist>");
    // Both resets are needed: the file may already have been read, and the old values would
    // otherwise stay in force. Call this before the launch or event that depends on the setting.
    kvxResetResourceCachesForTests();
    KVXCSystermConfig::resetForTests();
  }
  // The recorded numbers in order of arrival, so one comparison covers count, order and content.
  std::vector<int64_t> numbers() const {
    std::vector<int64_t> out;
    for (const auto& r : routed) out.push_back(r.msg);
    return out;
  }
  // One round of queued work: what is due now, then the main queue, then whatever that caused on
  // the screen. Chains whose steps queue one another need several rounds. A failed assertion here
  // leaves this function, not the calling test.
  void pump() {
    screen.driver.advance(0);
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
    screen.driver.settle();
  }
  // The start-up is over and the main interface entered: app links are handled from now on.
  void enterMainInterface() {
    // An empty builder stands in for the real main screens, so entering the main interface changes
    // the state without building them.
    KVXAppObj::setMainInterfaceBuilder([](KVXAppObj&) {});
    KVXAppObj::getShareInstance()->kvxAppObjCallAppViewControl("");
    // Just past the 0.3 s the switch waits; a shorter step would leave links still held back.
    screen.driver.advance(0.31);
  }
};

// --- launch ---

TEST_F(DelegateTest, LaunchOrderAndTheLaunchDictionaryWithoutOptions) {
  ASSERT_TRUE(launch());
  EXPECT_TRUE(kits::CrashReporter::shared().started());
  EXPECT_EQ(kits::CrashReporter::shared().modules(), (std::vector<std::string>{"crashReporter"}));
  auto calls = JQIMCallLog::names();
  // Guards the `begin() + 5` below. Comparing just the first five calls fixes the start order and
  // leaves later messaging calls free.
  ASSERT_GE(calls.size(), 5u);
  // The platform's start sets the decoder once more, its own first step.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
            (std::vector<std::string>{"JQIMNotificationCenter.start", "setDataDecoder", "start", "setDataDecoder",
                                      "registerDelegate"}));
  // With no app type in the settings the platform starts as type 1, the customer type.
  EXPECT_EQ(JQIMCallLog::last("start")->args, (ns::Array{ns::Value("kvxmobile"), ns::Value(int64_t(1))}));
  EXPECT_TRUE(BDIUtilities::shareInstance().registered());
  // The chat kit's identifier is checked by form, a prefix and a length of 18, so a changed
  // identifier of the same form still passes.
  EXPECT_EQ(kits::ChatKit::shared(kits::ChatKit::Which::WeChat).registeredAppId().substr(0, 2), "wx");
  EXPECT_EQ(kits::ChatKit::shared(kits::ChatKit::Which::WeChat).registeredAppId().size(), 18u);
  EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
  // 4 × 1024 × 1024 in memory and 32 × 1024 × 1024 on disk.
  EXPECT_EQ(ui::AppEvents::shared().sharedURLCache().memoryCapacity, 4194304);
  EXPECT_EQ(ui::AppEvents::shared().sharedURLCache().diskCapacity, 33554432);
  EXPECT_EQ(ns::logFlags(), 1);
  // The method returns a copy; binding it to a const reference keeps that copy alive to the end of
  // the test.
  const auto& l = d->launchDictionary();
  // `APP` and `BlackTitle`. A third key, `kvxPushInfo`, joins them when a push started the
  // application.
  EXPECT_EQ(l.size(), 2u);
  ASSERT_TRUE(l.get("APP").ifArray());
  const ns::Array& app = *l.get("APP").ifArray();
  ASSERT_EQ(app.size(), 4u);
  // Positions matter here, as the array has no keys: window at 0, this delegate at 2, the text
  // "3400" at 3.
  EXPECT_EQ(app[0].object(), screen.window);
  EXPECT_EQ(app[2].object(), d);
  EXPECT_EQ(app[3], ns::Value("3400"));
  EXPECT_EQ(l.get("BlackTitle"), ns::Value(ns::Array{ns::Value("1")}));  // theme index 0: dark
  EXPECT_EQ(ui::AppEvents::shared().remoteNotificationTypes(), 7u);
  EXPECT_EQ(ui::AppEvents::shared().shortcutItems().size(), 3u);
  // The start-up screen is on the window and ran to its menu step.
  EXPECT_NE(std::dynamic_pointer_cast<KVXInitViewController>(ui::rootViewController(screen.window.get())), nullptr);
  // The unread total of 4 alone: `kvxMsgCount` is still empty and adds nothing.
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 4);
  png("startup_launch");
}

TEST_F(DelegateTest, APushLaunchWithoutApsPassesTheWholeOptions) {
  ns::Dictionary payload{{"att", "x"}};
  ns::Dictionary options{{ui::LaunchOptionsRemoteNotificationKey, ns::Value(payload)}};
  ASSERT_TRUE(launch(options));
  // Without `aps` the options arrive still wrapped under the launch key. With it, as in the second
  // half, just the inner payload is passed on.
  EXPECT_EQ(d->launchDictionary().get("kvxPushInfo"), ns::Value(options));
  // A new delegate for the second launch, so its dictionary starts empty and cannot show the first
  // push.
  d = kvxMobileAppAppDelegate::make(screen.window);
  ui::AppEvents::shared().setDelegate(d);
  ns::Dictionary aps{{"aps", ns::Value(ns::Dictionary{{"alert", "hi"}})}};
  launch(ns::Dictionary{{ui::LaunchOptionsRemoteNotificationKey, ns::Value(aps)}});
  EXPECT_EQ(d->launchDictionary().get("kvxPushInfo"), ns::Value(aps));
}

TEST_F(DelegateTest, ThemeFromTheSavedBackgroundSetOnlyOfThisVersion) {
  // `black` is the expected `BlackTitle`. A saved index of 1 under the running version 1.0.0 gives
  // "0". Index 0, a negative, a non-number, an empty text or a set saved by version 0.9 all give
  // "1", the dark default.
  struct Case {
    std::string soft, index;
    const char* black;
  } cases[] = {{"1.0.0", "1", "0"},  {"1.0.0", "0", "1"}, {"1.0.0", "-2", "1"},
               {"1.0.0", "x", "1"},  {"0.9", "1", "1"},   {"1.0.0", "", "1"}};
  for (const auto& c : cases) {
    ns::Dictionary bg{{"SoftVersion", c.soft}, {"BgColorIndex", c.index}};
    ASSERT_TRUE(kvxSaveDictionaryPlist(bg, "BackgroundColorSet"));
    // The saved set may be cached from the previous row; without the reset the next launch could
    // read the old colours.
    kvxResetResourceCachesForTests();
    d = kvxMobileAppAppDelegate::make(screen.window);
    ui::AppEvents::shared().setDelegate(d);
    launch();
    EXPECT_EQ(d->launchDictionary().get("BlackTitle"), ns::Value(ns::Array{ns::Value(c.black)})) << c.soft << "/" << c.index;
  }
}

TEST_F(DelegateTest, AShortcutLaunchAnswersNoAndAddsNoMessagingObservers) {
  ns::Dictionary options{{ui::LaunchOptionsShortcutItemKey, ns::Value("kvxTrade")}};
  // The answer is no although the launch itself ran. The unread notification posted next proves
  // the messaging observers were not added: it would have stored "Notreading".
  EXPECT_FALSE(launch(options));
  ns::NotificationCenter::defaultCenter().postNotificationName("SDK_MSGCOUNT_CHANGE", ns::Value(), {{"count", "7"}});
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->objectForKey("Notreading"), ns::Value());
  // Before system 9 there are no shortcuts and no shortcut test.
  dev::modifyFacts([](dev::DeviceFacts& f) { f.systemVersion = "8.4"; });
  // The first launch filled this process-wide list. Emptied here, it shows at the end whether the
  // second launch set shortcuts again.
  ui::AppEvents::shared().setShortcutItems({});
  d = kvxMobileAppAppDelegate::make(screen.window);
  ui::AppEvents::shared().setDelegate(d);
  EXPECT_TRUE(launch(options));
  EXPECT_TRUE(ui::AppEvents::shared().shortcutItems().empty());
}

TEST_F(DelegateTest, TheShortcutsInOrder) {
  launch();
  const auto& s = ui::AppEvents::shared().shortcutItems();
  ASSERT_EQ(s.size(), 3u);
  // Items are compared whole, so a changed title or number fails as well as a changed order.
  EXPECT_EQ(s[0], (ui::ShortcutItem{"kvxSearch", "搜索", "", 5, {}}));
  EXPECT_EQ(s[1], (ui::ShortcutItem{"kvxTrade", "交易", "", 0, {}}));
  EXPECT_EQ(s[2], (ui::ShortcutItem{"kvxUserStock", "自选股", "", 12, {}}));
}

TEST_F(DelegateTest, ThePushChain) {
  // One row is one run of the chain: bind the saved customer, fall back to the guest if that
  // fails, and upload the preferences when the binding changed the platform's user. `boundUsers`
  // lists who was bound in turn, with an empty value for the guest.
  struct Case {
    // The customer stored under "PushUserCode"; without one the chain binds the guest straight
    // away.
    std::optional<std::string> saved;
    // Scripted answers, used up one per binding call. An unknown user ({kJQIMUnknownPushUser, 0})
    // leads to the guest and forgets the customer; a plain -1 leads to the guest too but keeps the
    // customer.
    std::vector<int64_t> bindResults;
    // The platform's user before and after the binding. "P-1" on both sides means nothing changed,
    // so no preferences go up; from none to "P-1" they do.
    std::optional<std::string> puidBefore, puidAfter;
    std::vector<ns::Value> boundUsers;
    bool keepsUser, uploads;
    // The status head's text when messaging could not log in at all ("": none).
    const char* head;
  } cases[] = {
      {"C-1", {0}, std::nullopt, "P-1", {ns::Value("C-1")}, true, true, ""},
      {"C-1", {kJQIMUnknownPushUser, 0}, std::nullopt, "P-2", {ns::Value("C-1"), ns::Value()}, false, true, ""},
      {"C-1", {0}, "P-1", "P-1", {ns::Value("C-1")}, true, false, ""},  // the same user: no preferences
      // Any other failure of the customer's binding (no platform key, the platform away)
      // still logs messaging in, as the guest, and keeps the customer for the next start.
      {"C-1", {-1, 0}, std::nullopt, "P-4", {ns::Value("C-1"), ns::Value()}, true, true, ""},
      {"C-1",
       {-1, -5},
       std::nullopt,
       std::nullopt,
       {ns::Value("C-1"), ns::Value()},
       true,
       false,
       "消息服务登录失败：scripted"},
      {std::nullopt, {-5}, std::nullopt, "P-3", {ns::Value()}, false, false, "消息服务登录失败：scripted"},
  };
  for (const auto& c : cases) {
    // The three singletons outlive a row; unreset, calls, users or a failure status from the row
    // before would be counted again.
    JQIMCallLog::resetForTests();
    JQIMSDKManager::resetForTests();
    JQIMManager::resetForTests();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // The defaults persist as well, so a row without a saved customer has to remove the one left
    // by the row before.
    if (c.saved) defaults->setObject(ns::Value(*c.saved), "PushUserCode");
    else defaults->removeObjectForKey("PushUserCode");
    JQIMSDKManager::setLoginUserPuid(c.puidBefore);
    JQIMSDKManager::setPuidAfterBinding(c.puidAfter);
    for (int64_t r : c.bindResults) JQIMCallLog::script("bindingUser", r);
    // Called directly rather than through a launch, so the log holds this chain's calls and no
    // other start-up work.
    d->registerIM();
    // Several rounds, because the guest's binding starts only after the customer's has been
    // answered; four are enough for the longest row.
    for (int i = 0; i < 4; ++i) pump();
    std::vector<ns::Value> bound;
    for (const auto& call : JQIMCallLog::calls())
      if (call.name == "bindingUser") bound.push_back(call.args.at(1));
    EXPECT_EQ(bound, c.boundUsers);
    EXPECT_EQ(defaults->stringForKey("PushUserCode").has_value(), c.keepsUser);
    EXPECT_EQ(JQIMCallLog::count("uploadPushPreferences"), c.uploads ? 1u : 0u);
    if (c.uploads) {
      // The upload names the same application key the platform was started with.
      EXPECT_EQ(JQIMCallLog::last("uploadPushPreferences")->args.at(5), ns::Value(ns::Dictionary{{"appkey", "kvxmobile"}}));
    }
    auto last = JQIMManager::shareInstance()->lastServerStatus();
    // Tests the first character: an empty text means the row expects no failure on the status
    // head.
    if (*c.head) {
      ASSERT_TRUE(last);
      EXPECT_EQ(last->statusCode(), 100);  // a connection failure: the head offers its retry
      EXPECT_EQ(last->statusInfo().value_or(""), c.head);
    } else {
      // Passes when no status was reported as well as when the last one was a success.
      EXPECT_FALSE(last && last->statusCode() != 0);
    }
  }
}

TEST_F(DelegateTest, AFailedPlatformStartBindsNobody) {
  // Scripted before the launch, since the launch itself starts the platform. The failed start ends
  // the chain there: neither customer nor guest is bound.
  JQIMCallLog::script("start", -1);
  launch();
  pump();
  EXPECT_EQ(JQIMCallLog::count("bindingUser"), 0u);
}

// --- events ---

TEST_F(DelegateTest, PartnerLinksFromAllowedSources) {
  launch();
  enterMainInterface();
  ns::Dictionary from{{ui::OpenURLOptionsSourceApplicationKey, "com.brelo.trader"}};
  // Trade type 1 routes to 12311; type 0 and a missing type both route to 12310; 2 is unknown and
  // routes nothing.
  struct Case {
    std::string url;
    std::vector<int64_t> numbers;
  } cases[] = {
      {"kvx://com.brelo?stockCode=600000&tradeType=1", {12311}},
      {"kvx://com.brelo?stockCode=600000&tradeType=0", {12310}},
      {"kvx://com.brelo?stockCode=600000", {12310}},
      {"kvx://com.brelo?stockCode=600000&tradeType=2", {}},
  };
  for (const auto& c : cases) {
    routed.clear();
    // The answer is yes for the unknown trade type too, so it says that the link was taken, not
    // that a page opened.
    EXPECT_TRUE(ui::AppEvents::shared().openURL(c.url, from));
    EXPECT_EQ(numbers(), c.numbers) << c.url;
  }
  routed.clear();
  // The same link that opened a page above, now without a source and then with an unlisted one, so
  // the source alone decides.
  ui::AppEvents::shared().openURL("kvx://com.brelo?stockCode=600000&tradeType=1", {});
  ui::AppEvents::shared().openURL("kvx://com.brelo?stockCode=600000&tradeType=1",
                                  {{ui::OpenURLOptionsSourceApplicationKey, "com.evil.app"}});
  EXPECT_TRUE(routed.empty());  // unknown or unlisted sources: logged and dropped
  ui::AppEvents::shared().openURL("kvx://com.brelo?stockCode=600519&tradeType=1", from);
  ASSERT_EQ(routed.size(), 1u);
  // The stock code travels inside an object in the second argument, not as text.
  EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockCode(), "600519");
}

TEST_F(DelegateTest, TheOlderHandlerOpensAPartnerLinkOnce) {
  launch();
  enterMainInterface();
  // The older system entry carries the source as an argument instead of in the options. Exactly
  // one number is expected, so the link must not be opened again further along the chain.
  EXPECT_TRUE(*d->openURL_sourceApplication(ui::Application::shared(), "kvx://com.brelo?stockCode=1&tradeType=1",
                                            "com.brelo.x", ns::Value()));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12311}));
  // Other schemes pass the chain untouched.
  EXPECT_TRUE(*d->openURL_sourceApplication(ui::Application::shared(), "https://x", "com.y", ns::Value()));
  // A link that is not the application's own is still offered to the chat kits; `back()` is the
  // latest one offered.
  EXPECT_EQ(kits::ChatKit::shared(kits::ChatKit::Which::QQ).offeredURLs().back(), "https://x");
}

TEST_F(DelegateTest, PartnerOpenUrlLinksPassTheAllowList) {
  launch();
  enterMainInterface();
  ns::Dictionary from{{ui::OpenURLOptionsSourceApplicationKey, "com.brelo"}};
  // Decoded, the address ends in `url=a|fullscreen=1`. The bar becomes the router's `&&` separator
  // and the result is encoded again, which is the text compared below.
  ui::AppEvents::shared().openURL("kvx://com.brelo/x?openUrl=http%3A%2F%2Faction%3A10061%2F%3Furl%3Da%7Cfullscreen%3D1", from);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].msg, 10061);
  EXPECT_EQ(routed[0].w.stringValue(), ns::percentEncodeQuery("openUrl=http://action:10061/?url=a&&fullscreen=1"));
  routed.clear();
  // Without a bar there is nothing to translate, and the parameter reaches the router in the
  // encoding it came with.
  ui::AppEvents::shared().openURL("kvx://com.brelo/x?openUrl=http%3A%2F%2Faction%3A10061%2F%3Furl%3Da", from);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].w.stringValue(), "openUrl=http%3A%2F%2Faction%3A10061%2F%3Furl%3Da");
  routed.clear();
  // 5811 logs the mobile number out: no link from outside may run it.
  ui::AppEvents::shared().openURL("kvx://com.brelo/x?openUrl=http%3A%2F%2Faction%3A5811%2F%3Fa%3D1", from);
  EXPECT_TRUE(routed.empty());
}

TEST_F(DelegateTest, AppLinksAreHeldBackUntilInitialised) {
  launch();
  // A link in the application's own form needs no source. It arrives before the main interface
  // exists, so it is held rather than dropped: the same 12100 turns up after the switch.
  ui::AppEvents::shared().openURL("kvx://12100/?a=1", {});
  EXPECT_TRUE(routed.empty());
  KVXAppObj::setMainInterfaceBuilder([](KVXAppObj&) {});
  KVXAppObj::getShareInstance()->kvxAppObjCallAppViewControl("");
  screen.driver.advance(0.31);  // the switch waits the single-precision 0.3 s
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12100}));  // through the 3100 link payload
}

TEST_F(DelegateTest, PushesWithAndWithoutAtt) {
  settings("<key>kvxPushPageHosts</key><array><string>h5.broker.example</string></array>");
  launch();
  d->kvxMsgCount = "0";
  // A push with `att` is the application's own: it updates the count, is kept in the push data
  // object and is not handed to the messaging platform. Badge "3" on a count of "0" gives 3, and 4
  // + 3 = 7 on the icon.
  ns::Dictionary withAtt{{"aps", ns::Value(ns::Dictionary{{"att", "1|2"}, {"badge", "3"}})}};
  ui::AppEvents::shared().receiveRemoteNotification(withAtt);
  EXPECT_EQ(d->kvxMsgCount, "3");
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 7);  // 4 unread + 3
  EXPECT_EQ(JQIMCallLog::count("didReceiveRemoteNotification"), 0u);
  EXPECT_EQ(kvxPushDataObj::getShareInstance()->lastPushData(), withAtt);

  // Without `att` the push goes to the messaging platform. Its page opens just when three things
  // hold: type "custom", an allowed address, and an application that is not active.
  ns::Dictionary custom{{"aps", ns::Value(ns::Dictionary{{"alert", "x"}})},
                        {"stateActionType", "custom"},
                        {"stateActionExt", ns::Value(ns::Dictionary{{"sdkurl", "https://h5.broker.example/a"}})}};
  ui::AppEvents::shared().receiveRemoteNotification(custom);  // active: nothing opens
  EXPECT_EQ(JQIMCallLog::count("didReceiveRemoteNotification"), 1u);
  EXPECT_TRUE(routed.empty());
  // The same push again with nothing but the state changed, so the state is what lets the page
  // open.
  ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Background);
  ui::AppEvents::shared().receiveRemoteNotification(custom);
  ASSERT_EQ(numbers(), (std::vector<int64_t>{8805}));
  EXPECT_EQ(routed[0].w.stringValue(), "secondtype=99&&fullscreen=1&&url=https://h5.broker.example/a");
  routed.clear();
  ns::Dictionary other = custom;
  // The address is still an allowed one and the state still background; the type alone stops it.
  other.set("stateActionType", "news");
  ui::AppEvents::shared().receiveRemoteNotification(other);
  EXPECT_TRUE(routed.empty());
}

TEST_F(DelegateTest, PushedPageAddressesOnlyHttpsOnAllowedHosts) {
  settings("<key>kvxPushPageHosts</key><array><string>h5.broker.example</string></array>");
  // The host must equal an allowed one or end in a dot and that host: `m.h5.broker.example`
  // passes, `xh5.broker.example` and `h5.broker.example.evil` do not. Plain http, a local path and
  // an empty address are refused too.
  struct Case {
    const char* address;
    bool opens;
  } cases[] = {{"https://h5.broker.example/p", true},  {"https://m.h5.broker.example/p", true},
               {"http://h5.broker.example/p", false},  {"https://evil.example/p", false},
               {"https://h5.broker.example.evil/p", false}, {"https://xh5.broker.example/p", false},
               {"/plwa/local.html", false},           {"", false}};
  for (const auto& c : cases) {
    routed.clear();
    // The messaging platform's own route to a pushed page. It needs no launch and accepts a null
    // controller.
    d->notificationCustomePushViewController(
        nullptr, {{"stateActionType", "custom"}, {"stateActionExt", ns::Value(ns::Dictionary{{"sdkurl", c.address}})}});
    EXPECT_EQ(routed.size(), c.opens ? 1u : 0u) << c.address;
    routed.clear();
    ns::NotificationCenter::defaultCenter().postNotificationName(
        "MESSAGE_ITEM_CLICK",
        ns::Value(ns::Dictionary{{"actionType", "custom"}, {"actionExt", ns::Value(ns::Dictionary{{"sdkurl", c.address}})}}));
    EXPECT_TRUE(routed.empty());  // the observer comes with the launch
  }
  // From here the observer exists, so the clicked messaging item meets the same address check as
  // the push did.
  launch();
  routed.clear();
  ns::NotificationCenter::defaultCenter().postNotificationName(
      "MESSAGE_ITEM_CLICK", ns::Value(ns::Dictionary{{"actionType", "custom"},
                                                     {"actionExt", ns::Value(ns::Dictionary{{"sdkurl", "https://evil.example/"}})}}));
  EXPECT_TRUE(routed.empty());
  ns::NotificationCenter::defaultCenter().postNotificationName(
      "MESSAGE_ITEM_CLICK",
      ns::Value(ns::Dictionary{{"actionType", "custom"},
                               {"actionExt", ns::Value(ns::Dictionary{{"sdkurl", "https://h5.broker.example/x"}})}}));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{8805}));
}

TEST_F(DelegateTest, ARichCardOpensOnlyAnAllowedPageAddress) {
  settings("<key>kvxPushPageHosts</key><array><string>h5.broker.example</string></array>");
  launch();
  struct Case {
    const char* address;
    bool opens;
  } cases[] = {{"https://h5.broker.example/article/1", true},
               {"https://evil.example/collect", false},
               {"http://h5.broker.example/article/1", false},
               // A page link or a local page named by whoever sent the message.
               {"http://action:10074/?clearall=1", false},
               {"http://tradeaction:12310/?url=a.htm", false},
               {"/plwa/local.html", false},
               {"", false}};
  for (const auto& c : cases) {
    routed.clear();
    auto item = std::make_shared<JQIMSrvRichItem>();
    item->url = std::string(c.address);
    ns::NotificationCenter::defaultCenter().postNotificationName("MESSAGE_ITEM_CLICK", ns::Value(ns::ObjectRef(item)));
    if (!c.opens) {
      EXPECT_TRUE(routed.empty()) << c.address;
      continue;
    }
    ASSERT_EQ(numbers(), (std::vector<int64_t>{10061})) << c.address;
    EXPECT_EQ(routed[0].w.stringValue(), std::string("fullscreen=1&&url=") + c.address);
  }
}

TEST_F(DelegateTest, UnreadCountAndPriceAlert) {
  launch();
  d->kvxMsgCount = "2";
  // The posted count wins over the stored total: 7 + 2 from `kvxMsgCount` gives 9, on the icon and
  // under "Notreading".
  ns::NotificationCenter::defaultCenter().postNotificationName("SDK_MSGCOUNT_CHANGE", ns::Value(), {{"count", "7"}});
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 9);
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->integerForKey("Notreading"), 9);
  // No count comes with this one, so the unread total is asked for instead: 4 + 2 = 6.
  ns::NotificationCenter::defaultCenter().postNotificationName("SDK_MSGCOUNT_CHANGE", ns::Value("query"));
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 6);  // store total 4 + 2
  // The price alert item is recognised by its message text. Opening it counts as reading, so
  // `kvxMsgCount` falls to "0" and the icon to 4 + 0.
  ns::NotificationCenter::defaultCenter().postNotificationName("MESSAGE_ITEM_CLICK",
                                                               ns::Value(ns::Dictionary{{"msg", "股价预警"}}));
  EXPECT_EQ(d->kvxMsgCount, "0");
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 4);
  ASSERT_EQ(numbers(), (std::vector<int64_t>{10061}));
  // A local page opens here, although one named by a message is refused: the item carries no
  // address, so this one comes from the delegate.
  EXPECT_EQ(routed[0].w.stringValue(),
            "fullscreen=1&&url=/plwa/msg/priceWarn.html&&secondtype=99&&secondtext=一键清除&&secondjsfuncname=cleanAll()");
}

TEST_F(DelegateTest, LostLoginShowsOneAlertPerBurst) {
  launch();
  // The bits make 0x50001. The mask checked further down is 0xD006F in all and covers the three of
  // them, so a bit left logged in fails the test.
  KVXUserInfoDeal::SetTradeLogState(1, 0x40000 | 0x10000 | 0x1);
  for (int i = 0; i < 3; ++i)
    ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_CheckUserLoginFail, ns::Value("会话失效"));
  screen.driver.settle();
  auto alerts = ui::AlertView::visibleAlerts();
  // `bShowAlert` is raised with the first alert and swallows the other two posts.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->tag(), kvxLoginFailAlertTag);
  EXPECT_EQ(alerts[0]->message, "会话失效");
  EXPECT_EQ(KVXUserInfoDeal::loginMask() & (0x40000 | 0x10000 | 0x9006F), 0u);
  EXPECT_TRUE(d->bShowAlert);
  alerts[0]->pressButtonAtIndex(0);
  screen.driver.settle();
  // Dismissal lowers the flag. If it stayed up, the next lost login would go unannounced, which
  // the post below checks.
  EXPECT_FALSE(d->bShowAlert);
  ns::NotificationCenter::defaultCenter().postNotificationName(KVXNotifi_CheckUserLoginFail, ns::Value("again"));
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
}

TEST_F(DelegateTest, ShortcutsOpenTheirPages) {
  launch();
  KVXAppObj::getShareInstance()->kvxAppObjCallAppViewControl("");
  // Names match whatever their letter case: "kvxusERstock" still gives 12100. An unknown type
  // routes nothing.
  for (const char* t : {"kvxusERstock", "kvxSearch", "other"}) ui::AppEvents::shared().performShortcut({t, "", "", 0, {}});
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12100, 3302}));
}

// Counts appearances, because the delegate has the top screen resend its requests by telling it
// that it will appear. The base method still runs, so the screen behaves as usual.
struct RecordingScreen : KVXUIBaseViewController {
  int appeared = 0;
  void viewWillAppear(bool animated) override {
    ++appeared;
    KVXUIBaseViewController::viewWillAppear(animated);
  }
};

TEST_F(DelegateTest, BackgroundEndsConnectionsForegroundReconnectsAndResends) {
  launch();
  // Waits for a live connection first; otherwise the missing socket after going to the background
  // would prove nothing.
  ASSERT_TRUE(until([] { return kvxMoblieStockComm::getInstance(1) && kvxMoblieStockComm::getInstance(1)->dataSocket(); }));
  ui::AppEvents::shared().enterBackground();
  EXPECT_FALSE(kvxlocalHTTPServer::isRunning());
  // Connections that were never made come back null and are passed over.
  for (int32_t bit : {1, 2, 4, 0x20})
    if (auto c = kvxMoblieStockComm::getInstance(bit)) {
      EXPECT_EQ(c->dataSocket(), nullptr) << bit;
    }
  EXPECT_EQ(JQIMCallLog::last("syncUserMsgCountToServer")->args.at(0), ns::Value(int64_t(4)));
  // Whether a screen resends depends on its page number. The pairs 3801/3802 and 20099/20100 sit
  // on either side of a change in the answer.
  struct Case {
    int64_t msg;
    int resends;
  } cases[] = {{3300, 1}, {3801, 0}, {3802, 1}, {12301, 0}, {20099, 0}, {20100, 1}, {4800, 0}};
  for (const auto& c : cases) {
    auto top = std::make_shared<RecordingScreen>();
    top->setNMsgType(c.msg);
    ui::setRootViewController(*screen.window, top);
    screen.driver.settle();
    // Putting the screen on the window already counted as an appearance; cleared, the count
    // belongs to the return to the foreground.
    top->appeared = 0;
    ui::AppEvents::shared().enterBackground();
    ui::AppEvents::shared().enterForeground();
    EXPECT_EQ(top->appeared, c.resends) << c.msg;
  }
  EXPECT_TRUE(kvxlocalHTTPServer::isRunning());
  EXPECT_NE(kvxMoblieStockComm::getInstance(1)->dataSocket(), nullptr);
  std::vector<int64_t> seen;
  for (const auto& r : states) seen.push_back(r.params.integerValue());
  // Launch and earlier rounds reported too, so the last four are compared: one full trip to the
  // background and back.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(std::vector<int64_t>(seen.end() - 4, seen.end()), (std::vector<int64_t>{2, 4, 3, 1}));
}

TEST_F(DelegateTest, ThePushChannelComesBackInTheBackgroundAndWhenTheAppIsActiveAgain) {
  auto* broker = mqtt::MosquittoTestServer::shared();
  // The broker is shared between tests and may be running already. Where it cannot run the test is
  // skipped, not failed.
  if (!broker->running()) broker->start();
  if (!broker->running()) GTEST_SKIP() << broker->lastError();
  launch();
  // With the clock standing still the channel cannot recover by its own timers, so a reconnection
  // has to come from the application's events.
  gcd::TestClockScope clock;  // the channel's own retries wait for the clock
  bundle.write("JQIMSDKConfiguration.xml", "<?xml version='1.0'?><config><item key='mqttUrl' value='127.0.0.1:" +
                                               std::to_string(broker->port()) + "'/></config>");
  // The port is known only at run time, so the configuration is written here and has to be read
  // anew before the login.
  JQIMSDKConfig::resetForTests();
  auto channel = JQMqttManager::shareInstance();
  bool connected = false;
  channel->loginWithClientId("kvx-app-active", [&](const mqtt::ErrorRef&) { connected = true; });
  ASSERT_TRUE(until([&] { return connected && channel->state() == 203; }));
  // The broker goes away and comes back, and the loss is awaited in between; otherwise the old 203
  // could pass for a reconnection.
  broker->stop();
  ASSERT_TRUE(until([&] { return channel->state() != 203; }));
  ASSERT_TRUE(broker->start());
  ui::AppEvents::shared().enterBackground();
  ui::AppEvents::shared().enterForeground();
  EXPECT_TRUE(until([&] { return channel->state() == 203; }));
  // Lost again while in the background: the wake ten minutes on brings it back.
  ui::AppEvents::shared().enterBackground();
  broker->stop();
  ASSERT_TRUE(until([&] { return channel->state() != 203; }));
  ASSERT_TRUE(broker->start());
  // Ten minutes on the simulated clock, with the application still in the background: the wake has
  // to do this without help from the foreground event.
  clock.advance(std::chrono::seconds(600));
  EXPECT_TRUE(until([&] { return channel->state() == 203; }));
  ui::AppEvents::shared().enterForeground();
  bool out = false;
  // The answer writes to the local `out`, so the wait below also keeps that variable alive until
  // the logout is done.
  channel->loginOut([&](const mqtt::ErrorRef&) { out = true; });
  until([&] { return out; });
}

TEST_F(DelegateTest, AfterTheBindingThePushChannelConnectsWhenTheConfigurationSaysSo) {
  auto* broker = mqtt::MosquittoTestServer::shared();
  if (!broker->running()) broker->start();
  if (!broker->running()) GTEST_SKIP() << broker->lastError();
  // Both values of the `openMqtt` switch, with a binding that succeeds each time, so the switch
  // alone decides whether the channel connects.
  for (const char* open : {"0", "1"}) {
    JQIMCallLog::resetForTests();
    JQIMSDKManager::resetForTests();
    // Drops the channel as well, so the session check cannot see one left from elsewhere.
    JQMqttManager::resetForTests();
    bundle.write("JQIMSDKConfiguration.xml", "<?xml version='1.0'?><config><item key='mqttUrl' value='127.0.0.1:" +
                                                 std::to_string(broker->port()) + "'/><item key='openMqtt' value='" +
                                                 open + "'/></config>");
    JQIMSDKConfig::resetForTests();
    JQIMCallLog::script("bindingUser", 0);
    d->registerIM();
    for (int i = 0; i < 4; ++i) pump();
    auto channel = JQMqttManager::shareInstance();
    if (std::string(open) == "1") {
      EXPECT_TRUE(until([&] { return channel->state() == 203; }));
      bool out = false;
      channel->loginOut([&](const mqtt::ErrorRef&) { out = true; });
      until([&] { return out; });
    } else {
      // Switched off, the channel is never asked to log in: it has no session at all.
      EXPECT_FALSE(channel->sessionManager());
      EXPECT_NE(channel->state(), 203);
    }
  }
}

TEST_F(DelegateTest, OrientationsAndExtensions) {
  EXPECT_EQ(ui::AppEvents::shared().supportedInterfaceOrientationsForWindow(screen.window.get()),
            ui::InterfaceOrientationMaskPortrait);
  // The same question with just the device kind changed: a phone is held in portrait, a tablet in
  // landscape.
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  EXPECT_EQ(ui::AppEvents::shared().supportedInterfaceOrientationsForWindow(screen.window.get()),
            ui::InterfaceOrientationMaskLandscape);
  // The identifier of custom keyboards: refused, so other makers' keyboards cannot be used inside
  // the application.
  EXPECT_FALSE(d->shouldAllowExtensionPointIdentifier(ui::Application::shared(), "com.apple.keyboard-service"));
}

TEST_F(DelegateTest, TheScanButtonOfFrameworkScreensOpensTheBrokerageScanner) {
  auto root = std::make_shared<KVXUIBaseViewController>();
  auto nav = std::make_shared<ui::NavigationController>(root);
  // The framework's own bar is hidden, as these screens draw a toolbar with tagged buttons; tag
  // 2304 is the scan button.
  nav->setNavigationBarHidden(true, false);
  ui::setRootViewController(*screen.window, nav);
  screen.driver.settle();
  auto scan = std::make_shared<ui::Button>(cg::Rect(0, 0, 40, 40));
  scan->setTag(2304);
  // Calls the toolbar handler as a tap would. The scanner must end up on top of this navigation
  // stack, which is why the screen is wrapped in one.
  root->OnToolbarMenuClick(*scan);
  screen.driver.advance(0.1);
  ASSERT_TRUE(nav->topViewController());
  EXPECT_EQ(nav->topViewController()->className(), "PLWAErWeiMaViewController");
}

TEST_F(DelegateTest, TokensAndLocalNotifications) {
  launch();
  // A badge other than zero, so the zero after the local notification shows that it was cleared.
  ui::Application::shared().setApplicationIconBadgeNumber(5);
  // Two lower-case hex digits per byte with the leading zero kept, so 0x01 gives "01". The
  // messaging side and the push data object both receive the text.
  ui::AppEvents::shared().deliverDeviceToken({0xab, 0x01});
  EXPECT_EQ(JQIMNotificationCenter::shareInstance()->cacheToken(), "ab01");
  EXPECT_EQ(kvxPushDataObj::getShareInstance()->deviceToken(), "ab01");
  ui::AppEvents::shared().receiveLocalNotification({{"k", "v"}});
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
  ui::AppEvents::shared().failRemoteRegistration("no network");
  EXPECT_EQ(JQIMCallLog::last("didFailToRegisterForRemoteNotification")->args.at(1), ns::Value("no network"));
  // Status 1 loads nothing; status 0 makes the delegate load the conversations, in the customer
  // role.
  d->didReceiveServerStatus(1);
  EXPECT_EQ(JQIMCallLog::count("loadConversationsWithCountFromServer"), 0u);
  d->didReceiveServerStatus(0);
  EXPECT_EQ(JQIMCallLog::last("loadConversationsWithCountFromServer")->args.at(0),
            ns::Value(ns::Dictionary{{"role", "customer"}}));
}

TEST_F(DelegateTest, TheMessagingAppTypeChoosesTheScreenAndThePlatformStart) {
  struct Case {
    const char* setting;  // kvxIMAppType, or none
    const char* screen;   // the class the delegate keeps for the router
    int64_t appType;      // what the platform starts with
  };
  const std::vector<Case> cases = {
      {nullptr, "JQIMRootViewController", 1},
      {"customer", "JQIMRootViewController", 1},
      {"service", "JQIMMainViewController", 0},
  };
  for (const char* name : {"JQIMRootViewController", "JQIMMainViewController"}) {
    const std::string cls = name;
    // The name is captured by value, because the registered factory runs long after this loop's
    // variable is gone.
    kvxRegisterClass(cls, "UIViewController", [cls] {
      struct StandIn : ui::ViewController {
        std::string name;
        std::string className() const override { return name; }
      };
      auto vc = std::make_shared<StandIn>();
      vc->name = cls;
      return vc;
    });
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    // The first row writes no type at all, which has to behave like "customer".
    settings(cases[i].setting ? std::string("<key>kvxIMAppType</key><string>") + cases[i].setting + "</string>" : "");
    d = kvxMobileAppAppDelegate::make(screen.window);
    ui::AppEvents::shared().setDelegate(d);
    ASSERT_TRUE(launch()) << i;
    EXPECT_EQ(kvxMobileAppAppDelegate::imAppType(), cases[i].appType) << i;
    EXPECT_EQ(JQIMCallLog::last("start")->args.at(1), ns::Value(cases[i].appType)) << i;
    // The router reads and replaces the kept screen by name.
    auto kept = kvxperformSelectorWithArguments(d.get(), "contr", {});
    ASSERT_TRUE(kept) << i;
    auto vc = kept->objectAs<ui::ViewController>();
    ASSERT_TRUE(vc) << i;
    EXPECT_EQ(vc->className(), cases[i].screen) << i;
    // An empty value through the by-name setter must clear the field itself, or the delegate would
    // keep a screen the router has let go.
    kvxperformSelectorWithArguments(d.get(), "setContr:", {ns::Value()});
    EXPECT_FALSE(d->contr) << i;
  }
  for (const char* name : {"JQIMRootViewController", "JQIMMainViewController"}) kvxUnregisterClass(name);
}

}  // namespace
