// The web pages' rows through the router, with recording fakes of the page screens on the
// test clock: the page a number opens, on which tab, with its title and address, reused when
// asked again, on a tablet as a pop-over; the pages a link rebuilds; the position page and
// the page keyboard.
#include "kvxPageRoutes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "KVXCSystermConfig.h"
#include "device/Location.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Plist.h"
#include "kvxHttpPrivate.h"
#include "kvxKeyboardView.h"
#include "kvxNSLocation.h"
#include "kvxOwnTableTestSupport_test.h"
#include "kvxResourcePath.h"
#include "kvxRouterAllowList.h"
#include "kvxRouterTable.h"
#include "kvxThemeIndex.h"
#include "kvx_testing.h"
#include "ui/Pasteboard.h"
#include "ui/ScrollView.h"

namespace {

using namespace systest;
using namespace owntest;

struct PageRoutesTest : OwnTableTest {
  void SetUp() override {
    OwnTableTest::SetUp();
    kvxRegisterPageScreenRoutes();
  }
};

TEST_F(PageRoutesTest, WebScreensOpenOnTheirPagesWithTheirTitles) {
  struct Case {
    int64_t number;
    kvxUINavigationControllerPtr* page;
    const char* title;
  };
  // 0x10006 falls to the mine page, 0x10001 is home, 0x10000 the current (home).
  const Case cases[] = {{3606, &home, "财经中心"},
                        {10322, &home, "财经中心"},
                        {5806, &mine, "免责条款"},
                        {10317, &mine, "免责条款"},
                        {5805, &home, "版本信息"}};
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

TEST_F(PageRoutesTest, ConfiguredTextsAreFilledNeverFormatted) {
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

TEST_F(PageRoutesTest, PriceAlertPushesOnAPhoneAndPopsOverOnATablet) {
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

TEST_F(PageRoutesTest, BrokeragePages) {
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

TEST_F(PageRoutesTest, PositionPageTakesTheCoordinatesOfTheLocationService) {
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

TEST_F(PageRoutesTest, PageKeyboardIsReusedAndScrollsThePage) {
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

TEST_F(PageRoutesTest, OnlineServicePages) {
  bundle.table("kvxapphttp",
               "\"kvxurl_online\" = \"service/online.htm\";\n\"kvxurl_onlinecjwt\" = \"service/faq.htm\";\n"
               "\"kvxurl_onlinehot\" = \"service/hot.htm\";\n");
  auto settings = page(0x10006, "SettingsRoot");
  tabs->setViewControllers({home, quote, settings});
  kvxSetCurrentNavController(settings);
  EXPECT_TRUE(KVXUIBaseVCMsg::OnSysMsg(10327, ns::Value(), ns::Value()));
  settle();
  auto web = lastMade("kvxWebViewController");
  ASSERT_TRUE(web);
  EXPECT_EQ(web->nMsgType(), 10327);
  EXPECT_EQ(web->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/service/faq.htm"));
  EXPECT_EQ(web->arg("setNWebType:"), ns::Value(1));
  EXPECT_EQ(web->nsTitle(), "在线客服");
  EXPECT_EQ(settings->topViewController(), web);
  // Missing from the table: the general page. The screen is reused, not pushed again.
  EXPECT_TRUE(KVXUIBaseVCMsg::OnSysMsg(10420, ns::Value(), ns::Value()));
  settle();
  EXPECT_EQ(madeCount("kvxWebViewController"), 1u);
  EXPECT_EQ(web->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/service/online.htm"));
  EXPECT_EQ(names(settings->viewControllers()), "SettingsRoot,kvxWebViewController");
  EXPECT_FALSE(KVXUIBaseVCMsg::OnSysMsg(10322, ns::Value(), ns::Value()));
  EXPECT_FALSE(KVXUIBaseVCMsg::OnSysMsg(10400, ns::Value(), ns::Value()));
  // The page each number opens is its row's.
  const kvxRoute* row = kvxRouteOfPart("online", 10327);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->settings.get("page"), ns::Value("kvxurl_onlinecjwt"));
  EXPECT_EQ(kvxOutsideAccessOf(10316), kvxOutsideAccess::Screen);
}

TEST_F(PageRoutesTest, OnlineServiceOnATablet) {
  auto facts = dev::facts();
  facts.idiom = dev::InterfaceIdiom::Pad;
  dev::setFacts(facts);
  bundle.table("kvxapphttp", "\"kvxurl_online\" = \"service/online.htm\";\n");
  EXPECT_TRUE(KVXUIBaseVCMsg::OnSysMsg(10321, ns::Value(), ns::Value()));
  settle();
  // No settings page in this tab bar: the mine page stands in and shows the pop-over.
  EXPECT_EQ(kvxCurrentNavController(), mine);
  auto top = std::dynamic_pointer_cast<KVXUIBaseViewController>(mine->topViewController());
  ASSERT_TRUE(top);
  ASSERT_TRUE(top->popoverController());
  // Anchored at the centre of the top screen's view, its width less 200 by its height.
  cg::Point c = top->popoverAnchor().origin;
  EXPECT_EQ(top->popoverController()->popoverContentSize, cg::Size(c.x * 2 - 200, c.y * 2));
  EXPECT_DOUBLE_EQ(c.x * 2, top->view()->frame().size.width);
}

}  // namespace
