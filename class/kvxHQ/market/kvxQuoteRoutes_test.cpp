// The quote screens' rows through the router, with recording fakes of the quote screens on
// the test clock.
#include "kvxQuoteRoutes.h"

#include <gtest/gtest.h>

#include "BDIUtilities.h"
#include "KVXInitReportMarketMenu.h"
#include "kvxResourcePath.h"
#include "kvxRouterSupport.h"
#include "kvxRouterTable.h"
#include "kvxStockInfo.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "kvxUserinfoEnv.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxSystermTestSupport_test.h"
#include "foundation/Plist.h"
#include "ui/Pasteboard.h"

namespace {

using namespace systest;

// Adds to the router fixture what the quote routes touch: fake screens under the class names the
// routes ask for, a local server, a table of web addresses and a fresh market menu object. Tests
// then send a message and look at which screens were made and what those were told.
struct HQTest : RouterFixture {
  std::vector<int64_t> menuMsgs;
  std::vector<std::string> menuIds;
  void SetUp() override {
    RouterFixture::SetUp();
    // Only the first call in the process adds rows; for later tests the routes are already in the
    // table.
    kvxRegisterQuoteScreenRoutes();
    // The routes make their screens by class name, so a name left out here would give them no
    // screen and the tests would see nothing made.
    for (const char* n : {"kvxWebViewController", "kvxMenuViewController_iphone", "kvxUIReportViewController_iphone",
                          "KVXUserStockDetailViewController", "kvxUISearchStockCodeVCEx", "kvxUIHisTrendViewController",
                          "kvxUISysLoginViewController"})
      registerScreen(n);
    registerView("kvxReportListView");
    // Puts a fixed host in front of the path, so the expected addresses show whether a page went
    // through the local server or was used as configured.
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
    // The first entry is a complete address for the page with local set to false; the others are
    // paths for the local server. The last is a template whose two %@ take the parts of a pushed
    // text.
    bundle.table("kvxapphttp",
                 "\"kvxurl_hudong\" = \"http://bbs.example/hd\";\n\"kvxurl_tzkd_main\" = \"tzkd/main.htm\";\n"
                 "\"kvxurl_inbox\" = \"inbox.htm\";\n\"kvxurl_collect\" = \"collect.htm\";\n"
                 "\"kvxurl_pushinfo\" = \"push/detail.htm?id=%@&type=%@\";\n");
    KVXInitReportMarketMenu::initShareInstance();
  }
  void TearDown() override {
    // Freed here so that the next test's SetUp starts with a new menu object, and before the base
    // fixture it was built on is taken down.
    KVXInitReportMarketMenu::freeShareInstance();
    RouterFixture::TearDown();
  }
  // Replaces the whole settings dictionary, so a test that calls this has no other setting in it.
  void fenShi(const char* v) {
    KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"FenShiShowType", ns::Value(v)}});
  }
  // Without a name the name is never set, which differs from an empty one: the detail route's
  // one-entry list depends on that difference.
  static std::shared_ptr<kvxStockInfo> stock(const std::string& code, int32_t type,
                                             std::optional<std::string> name = {}) {
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(code);
    s->setStockType(type);
    if (name) s->setStockName(*name);
    return s;
  }
};

TEST_F(HQTest, TheQuoteHomeFromTheHooksPart) {
  registerScreen("KVXIndexViewController");
  // Runs the hook's part directly, so the answer cannot come from a row in another part.
  for (int64_t n : {10601, 100001}) EXPECT_TRUE(kvxRouteRunPart(kvxRouteHookPart, n, ns::Value(), ns::Value())) << n;
  settle();
  auto index = lastMade("KVXIndexViewController");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->arg("setNTitleType:"), ns::Value(257));
  EXPECT_TRUE(index->hidesBottomBarWhenPushed);
  EXPECT_EQ(home->topViewController(), index);
  // One screen for each of the two numbers: the quote home is made anew, not found again.
  EXPECT_EQ(madeCount("KVXIndexViewController"), 2u);
}

TEST_F(HQTest, OlderNumbersForwardTheirMenuIds) {
  std::vector<std::string> forwarded;
  // Stands in front of the quote rows. It answers 0 to the older number, which lets that reach its
  // row, and 1 to the forwarded 12002, which is noted here and goes no further. The "+l" mark
  // would show a second value that slipped through.
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [&](const ns::Array& a) {
    if (a.at(0).integerValue() != 12002) return ns::Value(0);
    forwarded.push_back(a.at(1).stringValue() + (a.at(2).isNull() ? "" : "+l"));
    return ns::Value(1);
  });
  struct Case {
    int64_t number;
    const char* id;
  } cases[] = {{3202, "1"},   {12100, "1"}, {3203, "12"},  {12001, "12"}, {3204, "2"},  {12003, "2"},
               {3205, "9"},   {12009, "9"}, {3206, "4"},   {12013, "4"},  {3213, "6"},  {12005, "6"},
               {3214, "7"},   {12006, "7"}, {3220, "3"},   {12004, "3"},  {3250, "10"}, {12015, "10"},
               {12007, "11"}, {12008, "8"}, {12011, "14"}, {12014, "13"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    forwarded.clear();
    // Sends a text and a 3 along on purpose: the expected result for 3202 is just "1", so neither
    // value may be forwarded.
    EXPECT_TRUE(KVXUIBaseVCMsg::OnHQMsg(c.number, ns::Value("ignored"), ns::Value(3)));
    EXPECT_EQ(forwarded, std::vector<std::string>{c.id});
  }
}

TEST_F(HQTest, NumbersOfTheRangeThatAreNotQuoteMessagesAnswerNo) {
  // The numbers lie in the gaps between the registered ones and at their edges, so a row that
  // claimed a whole range would fail here.
  for (int64_t n : {3200, 3207, 3215,  3218,  3219,  3221,  3249,  3251,  3301,  3310,  3313,
                    3401, 3600, 12000, 12010, 12012, 12016, 12054, 12056, 12058, 12101, 12200}) {
    EXPECT_FALSE(KVXUIBaseVCMsg::OnHQMsg(n, ns::Value(), ns::Value())) << n;
  }
  // These four are registered but do nothing: they answer yes, and the check below confirms that
  // no screen was made.
  for (int64_t n : {3311, 3312, 12052, 12055}) EXPECT_TRUE(KVXUIBaseVCMsg::OnHQMsg(n, ns::Value(), ns::Value())) << n;
  EXPECT_EQ(made().size(), 0u);
}

TEST_F(HQTest, TwelveOOTwoWithoutAMenuGoesBackToTheQuotesRoot) {
  // A deeper quotes stack and another current tab make both halves visible: the pop to the root
  // and the switch to the quotes tab.
  pushPlain(quote, "QuoteDeep");
  kvxSetCurrentNavController(home);
  send(12002);
  settle();
  EXPECT_EQ(names(quote->viewControllers()), "QuoteRoot");
  EXPECT_EQ(tabs->selectedViewController(), quote);
  ASSERT_FALSE(g_ayOpenedVC.empty());
  EXPECT_EQ(g_ayOpenedVC.back(), quote->topViewController());
}

TEST_F(HQTest, MenusAgainstReportLists) {
  // The first two rows differ only in the case of the S mark. In the next two, 20196 is followed
  // by a bar and gives show type 2; the last has no such number and gives 1.
  struct Case {
    const char* id;
    const char* data;
    const char* cls;
    const char* showType;
  } cases[] = {
      {"5", "x|S|y", "kvxMenuViewController_iphone", "5"},
      {"5", "x|s|y", "kvxMenuViewController_iphone", "5"},
      {"7", "7|沪深|3201|4352#20196|1", "kvxUIReportViewController_iphone", "2"},
      {"9", "9|板块|3201|X#20196|", "kvxUIReportViewController_iphone", "2"},
      {"8", "8|港股|3201|8448#8449|1", "kvxUIReportViewController_iphone", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // Emptied for each case, so lastMade cannot return a screen left by the one before.
    made().clear();
    send(12002, ns::Value(c.id), ns::Value(c.data));
    settle();
    auto vc = lastMade(c.cls);
    ASSERT_TRUE(vc);
    // For a menu the show type is its id; for a report list it is the 1 or 2 worked out from the
    // data.
    EXPECT_EQ(getVcShowType(*vc).value_or(""), c.showType);
    EXPECT_EQ(home->topViewController(), vc);
    if (std::string(c.cls) == "kvxUIReportViewController_iphone") {
      EXPECT_EQ(vc->arg("RequestDefaultMenuData:"), ns::Value(c.id));
    }
  }
  // A second menu of show type 5 replaces the first one on the stack.
  send(12002, ns::Value("5"), ns::Value("a|S|b"));
  send(12002, ns::Value("5"), ns::Value("a|S|b"));
  settle();
  size_t menus = 0;
  // Counts by class over the whole stack, because looking at the top screen alone would not reveal
  // a second menu beneath it.
  for (const auto& vc : home->viewControllers()) menus += vc->className() == "kvxMenuViewController_iphone";
  EXPECT_EQ(menus, 1u);
  // No menu data anywhere: taken, nothing opened.
  made().clear();
  // Neither the message nor the menu table has data for this id, so the route ends before it looks
  // for a screen.
  send(12002, ns::Value("nope"));
  EXPECT_TRUE(made().empty());
}

TEST_F(HQTest, TheWatchListNeedsTheMobileLoginWhenTheSettingsSaySo) {
  // Both settings are needed for the gate to act: the first makes the route ask for a login on
  // menu 1, the second makes the login check ask for a registered number.
  KVXCSystermConfig::getShareClass()->setBUserStockNeedLogin(1);
  KVXCSystermConfig::getShareClass()->setBNeedRegist(1);
  // The gate opens its login page: the quote step answers NO.
  EXPECT_FALSE(KVXUIBaseVCMsg::OnHQMsg(12002, ns::Value("1"), ns::Value("1|自选|3201|x#y|1")));
  EXPECT_EQ(madeCount("kvxUISysLoginViewController"), 1u);
  // The false answer is not enough by itself: the list must not have been opened behind the login
  // page either.
  EXPECT_EQ(madeCount("kvxUIReportViewController_iphone"), 0u);
  // Another menu id passes.
  EXPECT_TRUE(KVXUIBaseVCMsg::OnHQMsg(12002, ns::Value("2"), ns::Value("2|排行|3201|x#y|1")));
  EXPECT_EQ(madeCount("kvxUIReportViewController_iphone"), 1u);
}

// The watch list on the server: the mobile number and the trade login of the application
// hook's part first, then the upload's confirmation.
struct WatchListServerTest : HQTest {
  std::vector<int> confirms;  // tags of the watch-list confirmations asked for
  void SetUp() override {
    // The base set-up comes first, since the screens and settings below are added to what it
    // prepares.
    HQTest::SetUp();
    for (const char* n : {"kvxUITradeLogindViewController", "kvxWebViewController"}) registerScreen(n);
    registerObject("kvxMobileAppAppDelegate");
    // Notes the tag and drops the callback, so the confirmation is never accepted and no upload
    // follows from these tests.
    kvxUserinfoEnvironment().confirm = [this](const std::string&, const std::string&, int tag, std::function<void()>) {
      confirms.push_back(tag);
    };
    // Registration is required but a mobile number is already saved, so the first login is met and
    // the trade login is what stops the message.
    KVXCSystermConfig::getShareClass()->setBNeedRegist(1);
    kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  }
  void TearDown() override {
    // Put back to an empty environment because the confirmation set above holds this fixture; left
    // in place, it would point to a destroyed object in later tests.
    kvxUserinfoEnvironment() = kvxUserinfoEnv{};
    HQTest::TearDown();
  }
  // Enters through the application hook with empty values and gives back its answer, where 1 means
  // the message was taken.
  static int64_t hook(int64_t n) { return kvxUIBaseVCOtherMsg::OnMsg(n, ns::Value(), ns::Value()); }
};

TEST_F(WatchListServerTest, WatchListNumbersPassBothLoginsFirst) {
  EXPECT_EQ(hook(3304), 1);  // no ordinary login: the login page keeps the number
  settle();
  EXPECT_TRUE(confirms.empty());
  // The first argument kept by the login page is the number that was stopped, so the page knows
  // which message it interrupted.
  EXPECT_EQ(lastMade("kvxUITradeLogindViewController")->last("setMsgID:MsgInfo:LPARAM:").at(0), ns::Value(3304));
  // With the trade login on record, the same number now gets past both logins.
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  EXPECT_EQ(hook(3304), 1);
  EXPECT_EQ(hook(10103), 1);
  // Two entries for two calls, 3304 and its twin 10103; the blocked first call left none.
  EXPECT_EQ(confirms, (std::vector<int>{4627, 4627}));  // the upload asks before it overwrites
}

TEST_F(HQTest, WebPagesAndTheirTabletSizes) {
  // One table serves both halves of the test. In the tablet columns -400 stands for the view's
  // width less 400, a positive number is taken as it is, and a height of 0 stands for the view's
  // full height.
  struct Case {
    int64_t number;
    const char* url;
    const char* title;
    int64_t webType;
    bool toolbarOff;
    double padW, padH;  // negative: view width/height minus
  } cases[] = {
      {3208, "http://bbs.example/hd", "互动社区", 2, true, -200, 0},
      {10319, "http://bbs.example/hd", "互动社区", 2, true, -200, 0},
      {3209, "http://127.0.0.1:8080/tzkd/main.htm", "投资快递", 3, false, 600, 650},
      {10414, "http://127.0.0.1:8080/tzkd/main.htm", "投资快递", 3, false, 600, 650},
      {3210, "http://127.0.0.1:8080/inbox.htm", "收件箱", 5, false, -400, 0},
      {3211, "http://127.0.0.1:8080/collect.htm", "收藏夹", 6, false, -400, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    made().clear();
    EXPECT_TRUE(KVXUIBaseVCMsg::OnHQMsg(c.number, ns::Value(), ns::Value()));
    settle();
    auto web = lastMade("kvxWebViewController");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->arg("setWebURL:"), ns::Value(c.url));
    EXPECT_EQ(web->nsTitle(), c.title);
    EXPECT_EQ(web->arg("setNWebType:"), ns::Value(c.webType));
    // The toolbar message is expected only where it is switched off; for the other pages the
    // screen must not have been told anything about it.
    EXPECT_EQ(web->told("setNHasToolbar:"), c.toolbarOff);
    EXPECT_EQ(web->nMsgType(), c.number);
    // The show type is the number that was sent, so twins such as 3208 and 10319 do not share a
    // screen although their address is the same.
    EXPECT_EQ(getVcShowType(*web).value_or(""), std::to_string(c.number));
  }
  // Tablet: a pop-over from the top screen, sized by the table.
  home->popToRootViewControllerAnimated(false);
  settle();
  // Changes only the kind of device; the same messages are then sent again to see the other way of
  // showing the screen.
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  auto top = pushPlain(home, "Top");
  // Read from the pushed screen because the pop-over sizes are worked out from the view on top,
  // not from the device's screen.
  cg::Size view = top->view()->frame().size;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    made().clear();
    KVXUIBaseVCMsg::OnHQMsg(c.number, ns::Value(), ns::Value());
    settle();
    auto web = lastMade("kvxWebViewController");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->preferredContentSize.width, c.padW < 0 ? view.width + c.padW : c.padW);
    EXPECT_EQ(web->preferredContentSize.height, c.padH == 0 ? view.height : c.padH);
    EXPECT_EQ(home->topViewController(), top);  // not pushed
  }
  top->PopViewControllerDismiss();
  settle();
}

TEST_F(HQTest, PushDetailFillsItsTemplateSafely) {
  // No "|": nothing.
  EXPECT_TRUE(KVXUIBaseVCMsg::OnHQMsg(3216, ns::Value("abc"), ns::Value()));
  // A null value counts as an empty text and is taken without opening anything, like the text
  // without a bar above.
  EXPECT_TRUE(KVXUIBaseVCMsg::OnHQMsg(3216, ns::Value(), ns::Value()));
  EXPECT_EQ(madeCount("kvxWebViewController"), 0u);
  // A pushed text with format directives stays text.
  EXPECT_TRUE(KVXUIBaseVCMsg::OnHQMsg(3216, ns::Value("7%n%s|2%@"), ns::Value()));
  settle();
  auto web = lastMade("kvxWebViewController");
  ASSERT_TRUE(web);
  // The %n, %s and %@ of the pushed text appear unchanged: they are neither read as directives nor
  // filled a second time.
  EXPECT_EQ(web->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/push/detail.htm?id=7%n%s&type=2%@"));
  EXPECT_EQ(web->nsTitle(), "详细信息");
  EXPECT_TRUE(web->told("setNHasToolbar:"));
  // Without the configured address: taken, nothing.
  made().clear();
  // The new table lacks the key of the pushed page, and the cached one must be dropped for the
  // change to be seen. Two good parts are sent, so only the missing address can stop the page.
  bundle.table("kvxapphttp", "\"other\" = \"x\";\n");
  kvxResetResourceCachesForTests();
  EXPECT_TRUE(KVXUIBaseVCMsg::OnHQMsg(3216, ns::Value("1|2"), ns::Value()));
  EXPECT_TRUE(made().empty());
}

TEST_F(HQTest, TelephoneOnTheDialSheetOrAsAURL) {
  // The settings file is written first and the configuration object made anew afterwards, since
  // one that already exists would not have read this number.
  bundle.write("kvx.bundle/plist/kvxSystermSetting.plist",
               *ns::plistToXml(ns::Dictionary{{KVXUIBaseViewController::kServicePhoneKey, "95500"}}));
  KVXCSystermConfig::resetForTests();
  KVXCSystermConfig::initShareClass();
  pushPlain(home, "Top");
  send(3217, ns::Value("10086"));
  settle();
  EXPECT_TRUE(screen.driver.findByText("拨打电话"));  // the dial sheet
  ASSERT_TRUE(screen.driver.findByText("10086"));
  screen.driver.tap(screen.driver.findByText("取消"));
  settle();
  // No base screen on top: the "tel:" address goes to the system, the configured number
  // when none is given; a page's text cannot add to the address.
  auto plain = std::make_shared<ui::ViewController>();
  // A bare view controller is not a KVXUIBaseViewController, so the route has no phone list to
  // call and turns to the system.
  home->pushViewController(plain, false);
  settle();
  send(3217, ns::Value(""));
  send(3217, ns::Value("110&x=1#y"));
  // The empty text falls back on the configured number. In the second address & becomes %26, =
  // becomes %3D and # becomes %23, so the page's text stays one piece.
  EXPECT_EQ(ui::URLOpener::shared().openedURLs(), (std::vector<std::string>{"tel:95500", "tel:110%26x%3D1%23y"}));
}

TEST_F(HQTest, WatchListDetailSettingsAndSecurityLists) {
  auto s = stock("600001", 0x1101, "海岳银行");
  fenShi("1");
  // With the setting at 1 a complete security still opens nothing; after it is changed to 2, only
  // the empty code stands in the way.
  send(3300, ns::Value(s));
  EXPECT_EQ(madeCount("KVXUserStockDetailViewController"), 0u);
  fenShi("2");
  send(3300, ns::Value(stock("", 0x1101)));
  EXPECT_EQ(madeCount("KVXUserStockDetailViewController"), 0u);

  auto list = std::make_shared<systest::FakeView>("kvxReportListView");
  ns::Array rows{ns::Value("a"), ns::Value("b")};
  // The fake list answers with two rows, so a count of 2 below shows that the route asked the view
  // for its data.
  kvxRegisterSelector("kvxReportListView", "ayStockData",
                      [rows](ns::Object&, const ns::Array&) { return ns::Value(rows); });
  // The count is the number of entries the detail screen must be given. Where the sent value holds
  // no rows it is 1, for the entry built from the security itself.
  struct Case {
    const char* what;
    ns::Value l;
    size_t entries;
  } cases[] = {
      {"nil", ns::Value(), 1},
      {"array", ns::Value(ns::Array{ns::Value(1), ns::Value(2), ns::Value(3)}), 3},
      {"empty array", ns::Value(ns::Array{}), 1},
      {"dictionary View", ns::Value(ns::Dictionary{{"View", ns::Value(ns::Array{ns::Value(1), ns::Value(2)})}}), 2},
      {"dictionary View list", ns::Value(ns::Dictionary{{"View", ns::Value(list)}}), 2},
      {"report list view", ns::Value(list), 2},
      {"other", ns::Value(7), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    send(3300, ns::Value(s), c.l);
    settle();
    auto detail = lastMade("KVXUserStockDetailViewController");
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->told("ClearData"));
    EXPECT_EQ(detail->arg("setStockArray:").array().size(), c.entries);
    // Compares the object, not just its code: the screen gets the very security that was sent.
    EXPECT_EQ(detail->arg("setPStockInfo:").object(), s);
    EXPECT_EQ(home->topViewController(), detail);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed);
  }
  // Only one detail screen stays on the stack.
  size_t details = 0;
  for (const auto& vc : home->viewControllers()) details += vc->className() == "KVXUserStockDetailViewController";
  // Seven messages were sent in the loop and one detail remains, so each new screen took the place
  // of the one before.
  EXPECT_EQ(details, 1u);
  EXPECT_TRUE(KVXCSystermConfig::getShareClass()->bWudangOnly());
  // The one-entry list of the security alone.
  auto nameless = stock("000001", 0x1201);
  send(3300, ns::Value(nameless));
  auto one = lastMade("KVXUserStockDetailViewController")->arg("setStockArray:").array();
  ASSERT_EQ(one.size(), 1u);
  // Code and name are nested under "value" while the type is plain text, the row shape the detail
  // screen is handed.
  EXPECT_EQ(one[0]["Code"]["value"], ns::Value("000001"));
  EXPECT_EQ(one[0]["Name"]["value"], ns::Value(""));
  EXPECT_EQ(one[0]["StockType"], ns::Value(std::to_string(0x1201)));
  // The route fills the missing name in on the sender's own security, which is why the object made
  // above now has an empty name.
  EXPECT_EQ(nameless->stockNameValue(), std::optional<std::string>(""));
}

TEST_F(HQTest, AHongKongCodeOfKindZeroAsksItsMarketFirst) {
  fenShi("2");
  // Type 0 and a leading H are enough to ask for the market, even without a dictionary.
  send(3300, ns::Value(stock("H00700", 0)));
  EXPECT_EQ(madeCount("KVXUserStockDetailViewController"), 0u);
  // This code does not start with H; here the dictionary alone leads to the market request, so
  // again no screen is made.
  send(3300, ns::Value(stock("600001", 0)), ns::Value(ns::Dictionary{{"wtaccounttype", ns::Value("hk")}}));
  EXPECT_EQ(madeCount("KVXUserStockDetailViewController"), 0u);
  // Kind 0 without a dictionary or "H": the detail screen.
  send(3300, ns::Value(stock("600001", 0)));
  EXPECT_EQ(madeCount("KVXUserStockDetailViewController"), 1u);
}

TEST_F(HQTest, TheTallPhonesTabBarMeetsTheScreensBottom) {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.screenSize = {375, 812}; });
  fenShi("2");
  auto* bar = tabs->tabBar();
  // The bar starts at y = 100, away from the bottom, so the move can be seen. At 83 points it is
  // over the 49 the route requires, and it should end at 812 - 83 = 729 with its height unchanged.
  cg::Rect f = bar->frame();
  f.size.height = 83;
  f.origin.y = 100;
  bar->setFrame(f);
  send(3300, ns::Value(stock("600001", 0x1101)));
  EXPECT_EQ(bar->frame().origin.y, 812 - 83);
  EXPECT_EQ(bar->frame().size.height, 83);
}

TEST_F(HQTest, SearchRankingAndHistoricalTrend) {
  std::vector<std::string> events;
  // Keeps reports of the event kind only, written as name and id, so other kinds cannot disturb
  // the exact comparison below.
  BDIUtilities::shareInstance().setAgent([&](const BDIUtilities::Report& r) {
    if (r.kind == BDIUtilities::Report::Kind::Event)
      events.push_back(r.name + ":" + r.params.dictionary().get("id").stringValue());
  });
  BDIUtilities::shareInstance().setOpenBDI(true);
  // Set to true beforehand, so the false read after the message can only come from the route.
  kvxUserData::getShareClass()->setBNeedShowLock(true);
  send(3302);
  settle();
  // The agent refers to the local list of events, so it is removed before the test can end.
  BDIUtilities::shareInstance().setAgent(nullptr);
  auto search = lastMade("kvxUISearchStockCodeVCEx");
  ASSERT_TRUE(search);
  EXPECT_EQ(search->nsTitle(), "个股查询");
  EXPECT_FALSE(kvxUserData::getShareClass()->bNeedShowLock());
  EXPECT_EQ(events, std::vector<std::string>{"MEvent:yorm_search"});
  BDIUtilities::shareInstance().setOpenBDI(false);

  send(12050);
  settle();
  auto rank = lastMade("kvxMenuViewController_iphone");
  ASSERT_TRUE(rank);
  EXPECT_EQ(rank->nsTitle(), "综合排名");
  // The ranking menu sent as 12050 still has the show type 12002, the one its twin 3212 uses.
  EXPECT_EQ(getVcShowType(*rank).value_or(""), "12002");

  // 3400: a parameter text, a code as text.
  send(3400, ns::Value("kvxHisDate=20170322&&kvxStock=600001"));
  auto his = lastMade("kvxUIHisTrendViewController");
  ASSERT_TRUE(his);
  EXPECT_EQ(his->arg("setNsHisDate:"), ns::Value("20170322"));
  auto req = his->last("setRequestDate:pStock_:");
  ASSERT_EQ(req.size(), 2u);
  // The code arrived as plain text but reaches the screen inside a security object made by the
  // route.
  EXPECT_EQ(req[1].objectAs<kvxStockInfo>()->stockCode(), "600001");
  // Not a dictionary: nothing.
  made().clear();
  // A number is neither a text to parse nor a dictionary, so the route stops before making a
  // screen.
  send(3400, ns::Value(5));
  EXPECT_TRUE(made().empty());
}

// The ranking lists' screens, recording what they are told.
struct QuoteListsTest : HQTest {
  void SetUp() override {
    HQTest::SetUp();
    for (const char* n : {"kvxUIReportViewController_iphone", "kvxFundFlowsViewController"}) {
      // Registered again for these tests, with each ranking message recorded by name and arguments
      // on the fake screen itself. That lets a test check both what was sent and what was left
      // out.
      registerScreen(n);
      for (const char* sel : {"setNReportType:", "setNsReqAction:", "setNsReqParam:", "setNsLead:", "setNsOrdered:",
                              "setNsDirection:", "setNsFirstID:"})
        kvxRegisterSelector(n, sel, [sel = std::string(sel)](ns::Object& self, const ns::Array& a) {
          // The handler keeps its own copy of the selector's name, because it runs long after this
          // loop has ended.
          dynamic_cast<Recorder&>(self).calls.push_back({sel, a});
          return ns::Value();
        });
    }
  }
};

TEST_F(QuoteListsTest, RankingAndFundFlowLists) {
  auto dict = [](std::initializer_list<std::pair<const char*, const char*>> kv) {
    ns::Dictionary d;
    for (auto& [k, v] : kv) d.set(k, ns::Value(v));
    return ns::Value(d);
  };
  // The dictionary holds only the action, so the code and the title must come from the security.
  send(1193046, ns::Value(stock("BK001", 0, "银行")), dict({{"Action", "20199"}}));
  settle();
  auto list = lastMade("kvxUIReportViewController_iphone");
  ASSERT_TRUE(list);
  EXPECT_EQ(getVcShowType(*list).value_or(""), "2");
  EXPECT_EQ(list->arg("setNReportType:"), ns::Value(5));
  EXPECT_EQ(list->arg("setNsReqParam:"), ns::Value("BK001"));
  EXPECT_EQ(list->nsTitle(), "银行\\r\\nBK001");
  // This kind of list is given no message type, unlike the general ranking below, which gets
  // 1193046.
  EXPECT_EQ(list->nMsgType(), 0);

  // Action 20620 leads to the money-flow screen only together with market 13; the first case below
  // sends it with market 12 and expects an ordinary list.
  send(1193046, ns::Value(), dict({{"Action", "20620"}, {"Market", "13"}, {"HQMenuID", "7"}, {"Name", "资金"}}));
  settle();
  auto flows = lastMade("kvxFundFlowsViewController");
  ASSERT_TRUE(flows);
  EXPECT_EQ(flows->arg("setNsMenuID:"), ns::Value("13"));
  EXPECT_EQ(flows->arg("setNsFirstID:"), ns::Value("7"));

  struct Case {
    const char* action;
    const char* market;
    const char* showType;
  };
  // The cases differ in action and market: 20196 gives show type 2, while the other two, one of
  // them an unknown action, give 1.
  for (const Case& c : {Case{"20620", "12", "1"}, Case{"20196", "", "2"}, Case{"abc", "", "1"}}) {
    SCOPED_TRACE(c.action);
    made().clear();
    send(1193046, ns::Value(),
         dict({{"Action", c.action},
               {"Market", c.market},
               {"AccountIndex", "3"},
               {"Direction", "1"},
               {"StockCode", "X"},
               {"Name", "榜"}}));
    settle();
    auto r = lastMade("kvxUIReportViewController_iphone");
    ASSERT_TRUE(r);
    EXPECT_EQ(getVcShowType(*r).value_or(""), c.showType);
    EXPECT_EQ(r->nMsgType(), 1193046);
    // The account index 3 is doubled to 6 on the way.
    EXPECT_EQ(r->arg("setNsOrdered:"), ns::Value("6"));
    EXPECT_EQ(r->arg("setNsReqParam:"), ns::Value("X"));
    // The dictionary has no "Lead", so the screen must not be told one, not even an empty one.
    EXPECT_FALSE(r->told("setNsLead:"));
    EXPECT_EQ(r->nsTitle(), "榜");
  }
  // An empty dictionary: every value empty, the parameter too (given, so the list asks).
  made().clear();
  // Even without an action the message opens the general ranking. The empty parameter must still
  // be sent, since the screen asks for its data with it.
  send(1193046, ns::Value(), ns::Value(ns::Dictionary{}));
  settle();
  ASSERT_TRUE(lastMade("kvxUIReportViewController_iphone"));
  EXPECT_EQ(lastMade("kvxUIReportViewController_iphone")->arg("setNsReqParam:"), ns::Value(""));
}

// The market menu object on the simulator: what the watch-list detail asks of it.
struct QuoteMarketLookupTest : apptest::AppFixture {
  // Works against the simulator instead of fake screens, so the market request really goes out and
  // its answer is routed back.
  void SetUp() override {
    apptest::AppFixture::SetUp();
    kvxRegisterQuoteScreenRoutes();
    // The application object installs the router the market menu sends its answer through.
    KVXAppObj::getShareInstance();
    KVXInitReportMarketMenu::initShareInstance();
  }
  void TearDown() override { KVXInitReportMarketMenu::freeShareInstance(); }
};

TEST_F(QuoteMarketLookupTest, TheWatchListDetailOfAKindZeroSecurityAsksItsMarketFirst) {
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"FenShiShowType", ns::Value("2")}});
  auto unknownKind = std::make_shared<kvxStockInfo>();
  // A code without a leading H and a type of 0: it is the dictionary in the message that sends
  // this security to the market lookup.
  unknownKind->setStockCode("600001");
  unknownKind->setStockType(0);
  EXPECT_TRUE(KVXUIBaseVCMsg::OnHQMsg(3300, ns::Value(unknownKind),
                                      ns::Value(ns::Dictionary{{"wtaccounttype", ns::Value("a")}})));
  // Both waits are needed: the request has to reach the simulator, and the answer then has to come
  // back through the router before it can be examined.
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(10), 32));
  ASSERT_TRUE(until([&] { return !routed.empty(); }));
  // The account type goes in as "a" and is expected in capitals in the request.
  EXPECT_EQ(sim.requests(32).at(0).fields.get("wtaccounttype").stringValue(), "A");
  ASSERT_EQ(routed[0].msg, 12051);
  // The answer returns as 12051 with the stock type filled in. As it is no longer below 1, the
  // detail route will not ask for the market again.
  EXPECT_EQ(routed[0].w.objectAs<kvxStockInfo>()->stockType(), 0x1101);
}

}  // namespace
