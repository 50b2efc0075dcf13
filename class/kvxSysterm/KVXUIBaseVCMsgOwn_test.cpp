// The router's own table through recording fakes of the later layers' screens, on the test
// clock: screens by class with their page, show type, reuse, properties and presentation,
// the functions that run at once, and the page-requested numbers behind the confirmation.
#include <gtest/gtest.h>

#include <filesystem>

#include "KVXUIBaseTabBarViewController.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessage.h"
#include "device/Location.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "kvxHttpPrivate.h"
#include "kvxKeyboardView.h"
#include "kvxNSLocation.h"
#include "kvxResourcePath.h"
#include "kvxStockInfo.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxThemeIndex.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Pasteboard.h"
#include "ui/ScrollView.h"

namespace {

using namespace systest;

const char* const kOwnExtraSelectors[] = {
    "IsHaveWebView", "LoadHtmlData:", "setClose_url:", "setPAyData:", "setNCurIndex:", "setPAyTitle:",
    "setPAyToolBar:", "setPDictIndex:", "setIsNoFirstTime:", "setIsRegister:", "setLParam:", "setBHidenAddBtn:",
    "setNReportType:", "setNsReqAction:", "setNsReqParam:", "setNsLead:", "setNsOrdered:", "setNsDirection:",
    "setNsFirstID:", "LoadWebURL:", "setPParentVC:", "viewContent:", "ShowLeftVC", "ShowRightVC"};

struct OwnTableTest : RouterFixture {
  std::vector<std::string> hookTrace;  // "mobile:<n>", "trade:<n>/<type>"
  int32_t sysLoginAnswer = 0;           // the mobile-number gate lets everything pass
  int32_t tradeLoginAnswer = -1;        // the trade login opens its page
  std::vector<ns::Dictionary> shared;

  static std::shared_ptr<kvxStockInfo> stock(const std::string& code, const std::string& name = "") {
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(code);
    if (!name.empty()) s->setStockName(name);
    return s;
  }
  void SetUp() override {
    RouterFixture::SetUp();
    for (const char* n : {"kvxWebViewController", "kvxWebInfoContentViewController", "PLWAWebViewController",
                          "kvxUserStockEditViewController", "kvxUISysLoginViewController",
                          "kvxCommRequstViewController", "kvxUIListDetailViewController", "kvxNativeWebViewController",
                          "kvxUISearchStockCodeVCEx", "kvxUIReportViewController_iphone",
                          "kvxFundFlowsViewController", "kvxUITradeLogindViewController"}) {
      registerScreen(n);
      for (const char* sel : kOwnExtraSelectors)
        kvxRegisterSelector(n, sel, [sel = std::string(sel)](ns::Object& self, const ns::Array& a) {
          dynamic_cast<Recorder&>(self).calls.push_back({sel, a});
          return ns::Value();
        });
    }
    registerView("PLWAGraphicsView");
    kvxRegisterSelector("PLWAGraphicsView", "viewContent:", [](ns::Object& self, const ns::Array& a) {
      dynamic_cast<Recorder&>(self).calls.push_back({"viewContent:", a});
      return ns::Value();
    });
    kvxRegisterSelector("PLWAGraphicsView", "graphicsJPEGData:", [](ns::Object&, const ns::Array&) {
      return ns::Value(ns::Data{0xFF, 0xD8, 0xFF, 0xFB});
    });
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
    kvxRegisterClassSelector("KVXShareObject", "addShareViewin:withDelegate:andInfo:", [this](const ns::Array& a) {
      shared.push_back(a.at(2).dictionary());
      return ns::Value();
    });
    kvxRegisterSelector("kvxUIBaseVCOtherMsg", "kvxSystermLogin:", [this](ns::Object&, const ns::Array& a) {
      auto m = a.at(0).objectAs<KVXUIMessage>();
      hookTrace.push_back("mobile:" + std::to_string(m->m_nMsgType()));
      return ns::Value(sysLoginAnswer);
    });
    kvxRegisterSelector("kvxUIBaseVCOtherMsg", "kvxTradeLogin:", [this](ns::Object&, const ns::Array& a) {
      auto m = a.at(0).objectAs<KVXUIMessage>();
      hookTrace.push_back("trade:" + std::to_string(m->m_nMsgType()) + "/" + std::to_string(m->m_lRev1()));
      return ns::Value(tradeLoginAnswer);
    });
    bundle.table("kvxapphttp",
                 "\"kvxurl_caijingzhongxin\" = \"http://news.example/cj?code=%@&x=%d%n\";\n"
                 "\"kvxurl_hq_warning_set\" = \"hq/warn.htm\";\n");
    ui::URLOpener::resetForTests();
    KVXUserInfoDeal::SetTradeLogState(0, 1 | 8 | 32 | 64);
  }
  void TearDown() override {
    dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Phone; });
    RouterFixture::TearDown();
  }
  // The addresses the router opened with 3230.
  std::vector<std::string> opened;
  void recordOpens() {
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      if (a.at(0).integerValue() != 3230) return ns::Value(0);
      opened.push_back(a.at(1).stringValue());
      return ns::Value(1);
    });
  }
};

TEST_F(OwnTableTest, WebScreensOpenOnTheirPagesWithTheirTitles) {
  struct Case {
    int64_t number;
    kvxUINavigationControllerPtr* page;
    const char* title;
  };
  // 0x10006 falls to the mine page, 0x10001 is home, 0x10000 the current (home).
  const Case cases[] = {{3606, &home, "财经中心"}, {10322, &home, "财经中心"}, {5806, &mine, "免责条款"},
                        {10317, &mine, "免责条款"}, {5805, &home, "版本信息"}};
  KVXCSystermConfig::getShareClass()->setStrMZTK("<p>mztk</p>");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    made().clear();
    kvxSetCurrentNavController(*c.page);  // the user is on that tab
    send(c.number);
    settle();
    auto web = lastMade("kvxWebViewController");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->nsTitle(), c.title);
    EXPECT_EQ(web->nMsgType(), c.number);
    EXPECT_EQ(web->arg("setNHasToolbar:"), ns::Value(0));
    EXPECT_EQ(getVcShowType(*web).value_or(""), std::to_string(c.number));
    EXPECT_EQ((*c.page)->topViewController(), web);
  }
  // Asked again from deeper in the stack, the same screen comes back on top.
  kvxSetCurrentNavController(mine);
  send(5806);
  settle();
  auto disclaimer = mine->topViewController();
  pushPlain(mine, "Other");
  made().clear();
  send(5806);
  settle();
  EXPECT_EQ(madeCount("kvxWebViewController"), 0u);
  EXPECT_EQ(mine->topViewController(), disclaimer);
}

TEST_F(OwnTableTest, ConfiguredTextsAreFilledNeverFormatted) {
  // The finance centre's address takes the code as text; other directives stay as they stand.
  send(3606, ns::Value(stock("600000")));
  settle();
  auto web = lastMade("kvxWebViewController");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->arg("setWebURL:"), ns::Value("http://news.example/cj?code=600000&x=%n"));
  // Without a security the value as it stands.
  home->popToRootViewControllerAnimated(false);
  send(10322);
  settle();
  EXPECT_EQ(lastMade("kvxWebViewController")->arg("setWebURL:"), ns::Value("http://news.example/cj?code=%@&x=%d%n"));

  // Version page: the configured address with the port of the running local server.
  auto server = kvxlocalHTTPServer::getShareInstance(0);
  auto port = kvxlocalHTTPServer::webServerPort();
  KVXCSystermConfig::getShareClass()->setPDict(
      ns::Dictionary{{"kvxAboutURL", ns::Value("http://127.0.0.1:%d/about.htm?s=%s")}});
  made().clear();
  send(5805);
  settle();
  web = lastMade("kvxWebViewController");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->arg("setWebURL:"),
            ns::Value("http://127.0.0.1:" + (port ? std::to_string(*port) : std::string()) + "/about.htm?s=%s"));
  EXPECT_FALSE(web->told("LoadHtmlData:"));
  kvxlocalHTTPServer::freeShareInstance();

  // Without it: the About text in the shipped template of the scheme.
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{});
  KVXCSystermConfig::getShareClass()->setStrAboutCopyright("v1 %s%n 100%");
  for (const char* name : {"kvxhtmlblack.html", "kvxhtmlwhite.html"}) {
    std::filesystem::create_directories(bundle.root() / "kvx.bundle/plist");
    std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/plist" / name,
                               bundle.root() / "kvx.bundle/plist" / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  kvxResetResourceCachesForTests();
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    kvxSetCurrentThemeIndex(theme);
    send(10315);
    settle();
    web = lastMade("kvxWebViewController");
    std::string html = web->arg("LoadHtmlData:").stringValue();
    EXPECT_NE(html.find("<title>版本信息</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p>v1 %s%n 100%</p>"), std::string::npos) << html;
    EXPECT_NE(html.find(theme ? "#ffffff" : "#16171b"), std::string::npos);
  }
  kvxSetCurrentThemeIndex(0);
  // No template: the About text alone.
  std::filesystem::remove_all(bundle.root() / "kvx.bundle/plist");
  kvxResetResourceCachesForTests();
  send(5805);
  settle();
  auto shown = std::dynamic_pointer_cast<FakeScreen>(kvxCurrentNavController()->topViewController());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->arg("LoadHtmlData:"), ns::Value("v1 %s%n 100%"));
}

TEST_F(OwnTableTest, PriceAlertPushesOnAPhoneAndPopsOverOnATablet) {
  send(3701, ns::Value(stock("000001")));
  settle();
  auto web = lastMade("kvxWebViewController");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->nsTitle(), "股价提醒");
  EXPECT_EQ(web->arg("setLocalWebURL:"), ns::Value("http://127.0.0.1:8080/hq/warn.htm?stockcode=000001"));
  EXPECT_EQ(home->topViewController(), web);
  EXPECT_TRUE(web->hidesBottomBarWhenPushed);
  // Tablet: a 400×600 pop-over from the top screen, nothing pushed.
  home->popToRootViewControllerAnimated(false);
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  auto top = pushPlain(home, "Top");
  for (int64_t n : {10419, 3702}) {
    SCOPED_TRACE(n);
    send(n);
    settle();
    auto pop = lastMade("kvxWebViewController");
    EXPECT_EQ(pop->preferredContentSize, cg::Size(400, 600));
    EXPECT_EQ(home->topViewController(), top);
    top->PopViewControllerDismiss();
    settle();
  }
  send(6808, ns::Value(ns::Dictionary{{"kvxMsgType", ns::Value("3304")}}));
  settle();
  EXPECT_EQ(lastMade("kvxUIListDetailViewController")->preferredContentSize, cg::Size(400, 500));
}

TEST_F(OwnTableTest, TabBarStateIsWrittenAndTheToolBarReloaded) {
  auto tabs = std::make_shared<KVXUIBaseTabBarViewController>();
  KVXAppObj::getShareInstance()->setRootTabBarController(tabs);
  send(1901, ns::Value("a=1&&b=2"));
  auto read = ns::readPlistFile(kvxHttpfilePathSite("kvxTabbarStatusFile"));
  ASSERT_TRUE(read && read->isDictionary());
  EXPECT_EQ((*read)["a"], ns::Value("1"));
  EXPECT_EQ((*read)["b"], ns::Value("2"));
  send(1901);
  read = ns::readPlistFile(kvxHttpfilePathSite("kvxTabbarStatusFile"));
  ASSERT_TRUE(read && read->isDictionary());
  EXPECT_TRUE(read->dictionary().empty());
}

TEST_F(OwnTableTest, DiscoverAndSettingsTabsComeBackToTheirRoots) {
  pushPlain(mine, "Deep");
  send(5801);
  settle();
  EXPECT_EQ(names(mine->viewControllers()), "MineRoot");
  EXPECT_EQ(g_ayOpenedVC.back(), mine->topViewController());
}

TEST_F(OwnTableTest, MobileLogoutClearsTheStoredNumberAndAsksTheGate) {
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  send(10314);
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile"), ns::Value(""));
  EXPECT_TRUE(kvxKeyChain::load("com.kvx.userinfo").isDictionary());
  EXPECT_EQ(hookTrace, std::vector<std::string>{"mobile:0"});
}

TEST_F(OwnTableTest, BrokeragePages) {
  auto sender = std::make_shared<KVXUIBaseViewController>();
  // "#!" rebuilt: the part after it escaped; "clsAd" ignored; the page is pushed full screen.
  send(8805, ns::Value("url=app/page.htm%23!a b#!c&&clsAd=1&&close_url=x&&fullscreen=1"), ns::Value(sender));
  settle();
  auto page = lastMade("PLWAWebViewController");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/app/page.htm#!a%20b"));
  EXPECT_EQ(page->arg("setClose_url:"), ns::Value("x"));
  EXPECT_EQ(page->arg("setNSecondType:"), ns::Value(int64_t{-1}));
  EXPECT_EQ(page->nMsgType(), 8805);
  EXPECT_EQ(home->topViewController(), page);
  // A whole page link, as function items carry it, gives its parameters.
  for (const char* link : {"http://action:8805/?secondtype=9&&url=plwa/list.html%3Fa%3D1",
                           "HTTP://ACTION:8805?secondtype=9&&url=plwa/list.html?a=1"}) {
    SCOPED_TRACE(link);
    made().clear();
    send(8805, ns::Value(link), ns::Value(sender));
    settle();
    auto linked = lastMade("PLWAWebViewController");
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->arg("setWebURL:").stringValue(), "http://127.0.0.1:8080/plwa/list.html?a=1");
    EXPECT_EQ(linked->arg("setNSecondType:"), ns::Value(int64_t{9}));
    home->popViewControllerAnimated(false);
    settle();
  }
  // An empty "url" builds the page and shows nothing.
  made().clear();
  send(8805, ns::Value("title=x&&url="), ns::Value(sender));
  settle();
  ASSERT_TRUE(lastMade("PLWAWebViewController"));
  EXPECT_EQ(home->topViewController(), page);
  EXPECT_FALSE(lastMade("PLWAWebViewController")->told("setWebURL:"));
  // Nothing at all for no parameters.
  made().clear();
  send(8805);
  send(10048, ns::Value(""));
  EXPECT_TRUE(made().empty());
  // The information page: no "#!" rebuild, a payload address goes on as 3100.
  std::vector<std::string> payloads;
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [&](const ns::Array& a) {
    if (a.at(0).integerValue() == 1234) payloads.push_back(a.at(1).stringValue());
    return ns::Value(0);
  });
  send(10061, ns::Value("url=info.htm#!a b"), ns::Value(sender));
  settle();
  auto info = lastMade("kvxWebInfoContentViewController");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->nMsgType(), 10061);
  EXPECT_EQ(info->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/info.htm#!a b"));
  send(10048, ns::Value("url=http%3A%2F%2Faction%3A1234%2F%3Fk%3Dv"), ns::Value(sender));
  EXPECT_EQ(payloads, std::vector<std::string>{"k=v"});
}

TEST_F(OwnTableTest, ShareDropsTheCheckKeyOrSharesTheDefault) {
  KVXCSystermConfig::getShareClass()->setStrMainTitle("Main");
  send(10055, ns::Value("KVXREQUESTCRC=1"));
  send(10055, ns::Value("&kvxrequestcrc=1&&title=t%20x"));
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"kvxDefaultShareURL", ns::Value("http://s.example")}});
  send(10055);
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_EQ(shared[0]["url"], ns::Value("lumivest"));
  EXPECT_EQ(shared[0]["title"], ns::Value("Main"));
  EXPECT_EQ(shared[0]["message"], ns::Value("Main"));
  EXPECT_EQ(shared[1].size(), 1u);
  EXPECT_EQ(shared[1]["title"], ns::Value("t x"));
  EXPECT_EQ(shared[2]["url"], ns::Value("http://s.example"));
}

TEST_F(OwnTableTest, PositionPageTakesTheCoordinatesOfTheLocationService) {
  kvxNSLocation::resetForTests();
  dev::LocationManager::setLocationServicesEnabled(true);
  dev::LocationManager::setAuthorizationStatus(dev::AuthorizationStatus::AuthorizedWhenInUse);
  send(10062, ns::Value("url=pos.htm?x=($kvxgpsx)&y=($kvxgpsy)"));
  EXPECT_EQ(madeCount("kvxWebViewController"), 0u);
  dev::LocationManager::deliverLocation(dev::Location{31.25, 121.5, 0});
  settle();
  auto web = lastMade("kvxWebViewController");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/pos.htm?x=121.500000&y=31.250000"));
  EXPECT_EQ(home->topViewController(), web);
  kvxNSLocation::resetForTests();
}

TEST_F(OwnTableTest, OtherApplicationsAndTheme) {
  send(10073, ns::Value("appurl=nope%3A%2F%2Fx&&downloadurl=https%3A%2F%2Fd.example%2Fapp"));
  send(10073, ns::Value("appurl=&&downloadurl="));
  send(10073, ns::Value("appurl=https%3A%2F%2Fa.example&&downloadurl=https%3A%2F%2Fd.example%2Fapp"));
  EXPECT_EQ(ui::URLOpener::shared().openedURLs(),
            (std::vector<std::string>{"https://d.example/app", "https://a.example"}));
  std::vector<std::string> themes;
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [&](const ns::Notification& n) { themes.push_back(n.object.stringValue()); }, "KVXNotifi_ChangeTheme");
  send(10083);
  send(10083, ns::Value("skintype=1"));
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_TRUE(kvxThemeIsWhite());
  EXPECT_EQ(themes.back(), "1");
  kvxSetCurrentThemeIndex(0);
}

TEST_F(OwnTableTest, ClearingFilesLeavesTheDocuments) {
  auto docs = ns::documentsDirectory() + "/keep.plist";
  ns::writeFile(docs, std::string_view("x"));
  auto cache = ns::cachesDirectory() + "/old.bin";
  ns::writeFile(cache, std::string_view("x"));
  auto site = kvxHttpfilePathSite("page.htm");
  ns::writeFile(site, std::string_view("x"));
  auto sender = std::make_shared<FakeScreen>("kvxWebViewController");
  send(10074, ns::Value("clearall=1&&JsFuncName=done()"), ns::Value(sender));
  settle();
  settle(1);
  EXPECT_TRUE(std::filesystem::exists(docs));
  EXPECT_FALSE(std::filesystem::exists(cache));
  EXPECT_FALSE(std::filesystem::exists(site));
  EXPECT_EQ(sender->arg("kvxStringByEvaluatingJavaScriptFromString:"), ns::Value("done()"));
}

TEST_F(OwnTableTest, AccountKindSwitchesOrLogsInFirst) {
  int changes = 0;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { ++changes; },
                                                      "KVXNotifi_ChangeAccountType");
  send(10079, ns::Value("accounttype=2"));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(hookTrace, (std::vector<std::string>{"mobile:10079", "trade:10079/1"}));
  KVXUserInfoDeal::SetTradeLogState(1, 8);
  send(10079, ns::Value("accounttype=2"));
  EXPECT_EQ(kvxCurrentTradeAccountKind(), 1);
  send(10079, ns::Value("accounttype=5"));  // unknown: the ordinary kind, no check
  EXPECT_EQ(kvxCurrentTradeAccountKind(), 0);
  EXPECT_EQ(changes, 2);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(OwnTableTest, LoginThenOpen) {
  recordOpens();
  struct Case {
    const char* params;
    uint64_t loggedIn;
    std::vector<std::string> trace;
    std::vector<std::string> opens;
  };
  const Case cases[] = {
      // Without "logintype": type 1; "url=" takes the rest of the text.
      {"x=1&&url=a&&b=c", 1, {}, {"a&&b=c"}},
      {"url=a%20b", 0, {"mobile:10090", "trade:3230/0"}, {}},
      {"logintype=2&&url=m.htm", 8, {}, {"m.htm"}},
      {"logintype=2&&url=m.htm", 0, {"mobile:10090", "trade:3230/1"}, {}},
      {"logintype=8&&JsFuncName=f()", 0, {"mobile:10090", "trade:3230/8"}, {}},
      {"logintype=9&&url=c.htm", 8 | 32, {}, {"c.htm"}},
      {"logintype=9&&url=c.htm", 8, {"trade:3230/9"}, {}},
      // The margin login replays 10090 itself.
      {"logintype=9&&url=c.htm", 0, {"mobile:10090", "trade:10090/1"}, {}},
      {"logintype=16&&url=o.htm", 8, {}, {"o.htm"}},
      {"logintype=16&&url=o.htm", 0, {"trade:3230/16"}, {}},
      {"logintype=3&&url=r.htm", 0, {"mobile:3230"}, {"r.htm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    hookTrace.clear();
    opened.clear();
    KVXUserInfoDeal::SetTradeLogState(0, 1 | 8 | 32 | 64);
    if (c.loggedIn) KVXUserInfoDeal::SetTradeLogState(1, c.loggedIn);
    send(10090, ns::Value(c.params));
    EXPECT_EQ(hookTrace, c.trace);
    EXPECT_EQ(opened, c.opens);
  }
  // The margin login done, the replay goes on to the second login.
  hookTrace.clear();
  KVXUserInfoDeal::SetTradeLogState(1, 8);
  send(10090, ns::Value("logintype=9&&url=c.htm"));
  EXPECT_EQ(hookTrace, std::vector<std::string>{"trade:3230/9"});
  // "quittrade" logs the ordinary account out first.
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  hookTrace.clear();
  send(10090, ns::Value("quittrade=1&&url=q.htm"));
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_EQ(hookTrace, (std::vector<std::string>{"mobile:10090", "trade:3230/0"}));
  // The gate keeps what it takes.
  sysLoginAnswer = -1;
  hookTrace.clear();
  send(10090, ns::Value("logintype=2&&url=m.htm"));
  EXPECT_EQ(hookTrace, std::vector<std::string>{"mobile:10090"});
}

TEST_F(OwnTableTest, PageKeyboardIsReusedAndScrollsThePage) {
  auto web = std::make_shared<ui::ScrollView>();
  web->setFrame(cg::Rect(0, 0, 375, 667));
  web->setContentSize(cg::Size(375, 2000));
  auto sender = std::make_shared<FakeScreen>("kvxWebViewController");
  kvxRegisterSelector("kvxWebViewController", "getCurWebView", [web](ns::Object&, const ns::Array&) {
    return ns::Value(std::static_pointer_cast<ns::Object>(web));
  });
  kvxRegisterSelector("UIScrollView", "lastPoint", [](ns::Object&, const ns::Array&) {
    return ns::Value(ns::Dictionary{{"x", ns::Value(10.0)}, {"y", ns::Value(500.0)}});
  });
  std::filesystem::create_directories(bundle.root() / "kvx.bundle/plist");
  std::filesystem::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/plist/kvxStockKeyboardView.plist",
                             bundle.root() / "kvx.bundle/plist/kvxStockKeyboardView.plist");
  kvxResetResourceCachesForTests();
  send(10081, ns::Value("inputid=amount&&jsfucname=onKey&&keyboardtype=3"), ns::Value(sender));
  settle(0.5);
  auto* key = ui::Application::shared().keyWindow();
  ASSERT_TRUE(key);
  auto* kb = key->viewWithTagAs<kvxKeyboardView>(kvxPageKeyboardTag);
  ASSERT_TRUE(kb);
  EXPECT_EQ(kb->nsInputID, "amount");
  EXPECT_EQ(kb->nsCallBack, "onKey");
  EXPECT_EQ(kb->frame(), cg::Rect(0, 667 - 216, 375, 216));
  // 500 > 667 - 304 = 363: the page scrolls by 500 - 363 + 20.
  EXPECT_DOUBLE_EQ(web->contentOffset().y, 157);
  send(10081, ns::Value("inputid=price&&jsfucname=onKey"), ns::Value(sender));
  settle(0.5);
  size_t count = 0;
  for (const auto& v : key->subviews()) count += v->tag() == kvxPageKeyboardTag;
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(kb->nsInputID, "price");
  kb->removeFromSuperview();
}

TEST_F(OwnTableTest, ValidityQueryIsReusedAndRowDetailLaysOutAgain) {
  kvxSetCurrentNavController(mine);
  send(5808);
  settle();
  auto first = lastMade("kvxCommRequstViewController");
  ASSERT_TRUE(first);
  pushPlain(mine, "Other");
  send(5808);
  settle();
  EXPECT_EQ(madeCount("kvxCommRequstViewController"), 1u);
  EXPECT_EQ(mine->topViewController(), first);

  ns::Dictionary row{{"kvxMsgType", ns::Value(int64_t{3304})}, {"CurIndex", ns::Value(int64_t{2})},
                     {"GridDATA", ns::Value(ns::Array{ns::Value("r")})}};
  send(6808, ns::Value(row));
  settle();
  auto detail = lastMade("kvxUIListDetailViewController");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->nMsgType(), 3304);
  EXPECT_EQ(detail->arg("setNCurIndex:"), ns::Value(int64_t{2}));
  EXPECT_EQ(getVcShowType(*detail).value_or(""), "3304");
  send(6808, ns::Value(row));
  settle();
  EXPECT_EQ(madeCount("kvxUIListDetailViewController"), 1u);
  EXPECT_TRUE(detail->told("LoadLayoutView"));
}

TEST_F(OwnTableTest, PictureCardIsSharedAsAPayload) {
  std::vector<std::string> payloads;
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [&](const ns::Array& a) {
    if (a.at(0).integerValue() == 10055) payloads.push_back(a.at(1).stringValue());
    return ns::Value(0);
  });
  send(8821, ns::Value("title=a"));
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(payloads[0], "contenttype=1&&image=%2F9j%2F%2Bw%3D%3D");
  EXPECT_EQ(lastMade<FakeView>("PLWAGraphicsView")->arg("viewContent:")["title"], ns::Value("a"));
}

TEST_F(OwnTableTest, PageRequestsOfDestructiveNumbersWaitForTheConfirmation) {
  auto page = std::make_shared<FakeView>("kvxBaseUIWebView");
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  KVXUIBaseVCMsg::OnMsgFrom(kvxMsgOrigin::Page, 3100, ns::Value("10314"), ns::Value(page));
  settle();
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile"), ns::Value("13800000000"));
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back()->m_nsContent(), "页面请求退出手机号登录，确定继续？");
  boxes.back()->OnButtonClick(boxes.back()->ButtonOK().get());
  settle(0.5);
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile"), ns::Value(""));
}

}  // namespace
