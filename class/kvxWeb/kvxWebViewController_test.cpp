// The web page screen through the test driver with real pages of the local server (the
// simulator's page site) in headless page views: page kinds and their bars, loading before
// and after layout, the HTML template, titles, the way back, and the photo and scanner
// results the pages ask for.
#include "kvxWebViewController.h"

#include "kvxWebScreenSimSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>

#include "BDIUtilities.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUserInfoDeal.h"
#include "kvxMoblieStockComm.h"
#include "device/Device.h"
#include "foundation/FileManager.h"
#include "graphics/Context.h"
#include "kvxCameraViewController.h"
#include "kvxChannelNumber.h"
#include "kvxHttpPrivate.h"
#include "kvxJYLoginInfo.h"
#include "kvxResourcePath.h"
#include "kvxPageRoutes.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "kvxUINavigationController.h"
#include "kvxUIViewControllerPrivate.h"

namespace {

const bool kWebScreenResets = kvx::testing::registerReset("kvxWebViewController", [] {
  KVXUserInfoDeal::resetForTests();
  kvxJYLoginInfo::resetForTests();
  dev::resetForTests();
  BDIUtilities::shareInstance().setAgent(nullptr);
});

struct WebScreenTest : kvxwebtest::ScreenOnSimTest {
  std::shared_ptr<kvxWebViewController> vc;
  std::vector<std::string> appeared;

  void SetUp() override {
    ScreenOnSimTest::SetUp();
    BDIUtilities::shareInstance().setOpenBDI(true);
    BDIUtilities::shareInstance().setAgent([this](const BDIUtilities::Report& r) {
      if (r.kind == BDIUtilities::Report::Kind::PageAppear && r.params.integerValue() == 0) appeared.push_back(r.name);
    });
    vc = std::make_shared<kvxWebViewController>();
  }
  void TearDown() override {
    BDIUtilities::shareInstance().setAgent(nullptr);
    vc.reset();
    ScreenOnSimTest::TearDown();
  }
  void show(bool pushed = false) { showScreen(vc, pushed); }
  bool loaded() { return loadedAt(); }
  // The titles of the bottom buttons, left to right.
  std::vector<std::string> bottomTitles() const {
    std::vector<std::pair<double, std::string>> found;
    for (const auto& v : vc->kvxBaseView()->subviews())
      if (auto* b = dynamic_cast<ui::Button*>(v.get()); b && v->frame().maxY() >= vc->kvxBounds().maxY() - 1 &&
                                                       v->frame().origin.y >= vc->kvxBounds().maxY() - 50)
        found.emplace_back(v->frame().origin.x, b->currentTitle());
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
  }
};

TEST(WebScreenItems, PageKindsChooseTheirToolBarOnPhonesAndTablets) {
  using V = std::vector<std::string>;
  struct Case {
    int64_t kind;
    V phone, pad;
  } cases[] = {
      {1, {"常见问题|3314", "全部提问|3307", "我的提问|3308", "客服热线|3309"},
       {"常见问题|3314", "全部提问|3307", "我的提问|3308", "客服热线|3309"}},
      {3, {"首页|3200", "收件箱|3210", "收藏夹|3211", "关闭|1234"}, {"收件箱|3210", "收藏夹|3211"}},
      {5, {"首页|3200", "快递|3209", "清空|6803", "关闭|1234"}, {"快递|3209", "清空|6803"}},
      {6, {"首页|3200", "快递|3209", "清空|6803", "关闭|1234"}, {"快递|3209", "清空|6803"}},
      {8, {}, {}},
      {10, {"签署|6818", "取消|1234"}, {"签署|6818", "取消|1234"}},
      {0, {"首页|3200", "关闭|1234"}, {"首页|3200", "关闭|1234"}},
      {4, {"首页|3200", "关闭|1234"}, {"首页|3200", "关闭|1234"}},
      {103, {"首页|3200", "关闭|1234"}, {"首页|3200", "关闭|1234"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kvxWebViewController::ToolBarItems(c.kind, false), c.phone) << c.kind;
    EXPECT_EQ(kvxWebViewController::ToolBarItems(c.kind, true), c.pad) << c.kind;
  }
}

TEST_F(WebScreenTest, AnAddressSetEarlyLoadsOnceLaidOutAndTheTitleFollowsThePage) {
  EXPECT_EQ(vc->nTitleType, 257);
  EXPECT_EQ(vc->nHasToolbar, 1);
  vc->setWebURL(base + "/jy/jy_index.html");
  EXPECT_EQ(vc->nsURL, base + "/jy/jy_index.html");
  EXPECT_FALSE(vc->pWebView);
  show();
  ASSERT_TRUE(loaded());
  ASSERT_EQ(vc->pWebView->GetAyWebViews().size(), 1u);
  EXPECT_EQ(page()->URL().rfind(base + "/jy/jy_index.html", 0), 0u) << page()->URL();
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "交易");
  EXPECT_EQ(vc->webTitle, "交易");
  // The page's own mark, once, under its first title (after the screen's own).
  EXPECT_EQ(std::count(appeared.begin(), appeared.end(), "交易"), 1);
  EXPECT_EQ(appeared.back(), "交易");
  // Below the title bar, above the default tool bar.
  const double top = vc->kvxTitleView()->frame().maxY();
  EXPECT_DOUBLE_EQ(vc->pWebView->frame().origin.y, top);
  EXPECT_DOUBLE_EQ(vc->pWebView->frame().size.height, vc->kvxBounds().maxY() - top - 44);
  // The home entry is left out of bottom rows.
  EXPECT_EQ(bottomTitles(), (std::vector<std::string>{"关闭"}));
  png("web_page_default_bar");

  // Again on the shown screen: the same page view loads it; the first title stays the page's name.
  vc->setWebURL(base + "/jy/rr_index.html");
  ASSERT_TRUE(loadedAt("/jy/rr_index.html"));
  EXPECT_EQ(page()->URL().find("/jy/rr_index.html") != std::string::npos, true) << page()->URL();
  EXPECT_EQ(vc->webTitle, "交易");
  // A trade page title switches the title bar to its trade type.
  vc->kvxWebViewDidFinishLoad_fail(*vc->pWebView, false);
  EXPECT_EQ(vc->kvxTitleView()->nTradeTitleType(), 1);
  EXPECT_EQ(vc->nsTitle(), "融资融券");
}

// A tab's page screen left for another tab gives up its page views (and with the last of
// them the web engine's process); shown again, it loads its page anew. A page pushed over a
// tab keeps its pages when the tab is left.
TEST_F(WebScreenTest, ATabsPageLeftForAnotherTabHoldsNoPageUntilItIsShownAgain) {
  vc->setWebURL(base + "/jy/jy_index.html");
  auto pageTab = kvxUINavigationController::make(vc);
  pageTab->setNavigationBarHidden(true, false);
  auto other = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({pageTab, other});
  ui::setRootViewController(*screen.window, tabs);
  watched = vc;
  screen.driver.settle();
  ASSERT_TRUE(loaded());
  std::weak_ptr<kvxUIWebView> shown = page();
  tabs->setSelectedIndex(1);
  screen.driver.settle();
  EXPECT_TRUE(vc->pagesReleased());
  EXPECT_FALSE(vc->pWebView->IsHaveWebView());
  EXPECT_TRUE(shown.expired()) << "the page view is gone, not kept elsewhere";
  tabs->setSelectedIndex(0);
  screen.driver.settle();
  EXPECT_FALSE(vc->pagesReleased());
  ASSERT_TRUE(loadedAt("/jy/jy_index.html"));
  EXPECT_EQ(vc->pWebView->GetAyWebViews().size(), 1u);
  // Pushed over the other tab's first screen, a page screen keeps its page.
  auto pushed = std::make_shared<kvxWebViewController>();
  pushed->setWebURL(base + "/jy/rr_index.html");
  tabs->setSelectedIndex(1);
  other->pushViewController(pushed, false);
  screen.driver.settle();
  watched = pushed;
  ASSERT_TRUE(loadedAt("/jy/rr_index.html"));
  tabs->setSelectedIndex(0);
  screen.driver.settle();
  EXPECT_FALSE(pushed->pagesReleased());
  EXPECT_TRUE(pushed->pWebView->IsHaveWebView());
  ui::setRootViewController(*screen.window, nullptr);
}

// A tab's page screen made with the tab bar, before its tab shows (as the app builds its
// tabs at launch), holds no page until the tab is chosen. Its stack of pages left for another
// tab comes back as it was: the same pages at the same addresses, each with its history and
// scrolled where it was.
// Headless, and with the web engine (the window's pages drawn, their processes gone while the
// tab is left).
struct TabPageReturn : WebScreenTest {
  bool engine = false;
  void SetUp() override {
    WebScreenTest::SetUp();
    for (const char* name : {"long", "next"})
      pages.page(std::string("/") + name + ".html", std::string("<html><head><title>") + name +
                                                        "</title></head><body style=\"height:3000px\">" + name +
                                                        "</body></html>");
  }
  double scrolledY() {
    if (!engine) return page()->scrollView().contentOffset().y;
    return std::atof(page()->stringByEvaluatingJavaScriptFromString("String(window.scrollY)").c_str());
  }
  void scrollTo(double y) {
    if (engine) page()->evaluateJavaScript("window.scrollTo(0, " + std::to_string(static_cast<int>(y)) + ")");
    else page()->scrollView().setContentOffset({0, y});
    ASSERT_TRUE(until([&] { return page()->scrollView().contentOffset().y == y; }));
  }
  void run() {
    // Views of the engine other tests' screens may still hold.
    const size_t others = web::WebView::engineViews().size();
    vc->setWebURL(base + "/jy/jy_index.html");
    auto pageTab = kvxUINavigationController::make(vc);
    pageTab->setNavigationBarHidden(true, false);  // the screen's view made, out of any window
    EXPECT_TRUE(vc->pagesReleased());
    EXPECT_FALSE(vc->pWebView->IsHaveWebView());
    auto other = kvxUINavigationController::make(std::make_shared<KVXUIBaseViewController>());
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({other, pageTab});
    ui::setRootViewController(*screen.window, tabs);
    watched = vc;
    screen.driver.settle();
    EXPECT_FALSE(vc->pWebView->IsHaveWebView()) << "the tab not chosen loads nothing";
    tabs->setSelectedIndex(1);
    screen.driver.settle();
    ASSERT_TRUE(loadedAt("/jy/jy_index.html"));
    EXPECT_FALSE(vc->pagesReleased());
    // A second page over the tab's first, scrolled down.
    const std::string second = pages.origin() + "/long.html";
    vc->pWebView->setWebURL(second);
    ASSERT_TRUE(loadedAt("/long.html"));
    ASSERT_EQ(vc->pWebView->GetAyWebViews().size(), 2u);
    // A link followed inside it: the page's own history.
    page()->followLink(pages.origin() + "/next.html");
    ASSERT_TRUE(loadedAt("/next.html"));
    ASSERT_EQ(vc->pWebView->GetAyWebViews().size(), 2u);
    scrollTo(240);
    if (engine) {
      ASSERT_EQ(web::WebView::engineViews().size(), others + 2);
    }

    tabs->setSelectedIndex(0);
    screen.driver.settle();
    EXPECT_TRUE(vc->pagesReleased());
    EXPECT_FALSE(vc->pWebView->IsHaveWebView());
    EXPECT_EQ(web::WebView::engineViews().size(), others) << "none of its page views of the engine is left";

    tabs->setSelectedIndex(1);
    screen.driver.settle();
    // Left again at once, its pages perhaps still being made again, and chosen again.
    tabs->setSelectedIndex(0);
    screen.driver.settle();
    EXPECT_TRUE(vc->pagesReleased());
    tabs->setSelectedIndex(1);
    screen.driver.settle();
    ASSERT_TRUE(until([&] { return loadedAt("/next.html") && !page()->isHidden(); }));
    const auto& stack = vc->pWebView->GetAyWebViews();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_NE(stack[0]->URL().find("/jy/jy_index.html"), std::string::npos) << stack[0]->URL();
    EXPECT_EQ(page(), stack[1]) << "the page shown last is on top again";
    EXPECT_TRUE(until([&] { return scrolledY() == 240; })) << scrolledY();
    ASSERT_TRUE(page()->canGoBack()) << "its history came back with it";
    if (engine) {
      // Drawn in the window as it was left: a snapshot taken after the page went back down.
      const uint64_t drawn = page()->snapshotCount();
      page()->takeSnapshot();
      EXPECT_TRUE(until([&] { return page()->snapshotCount() > drawn; })) << "drawn in the window";
      png("tab_page_back_as_it_was");
    }
    page()->goBack();
    EXPECT_TRUE(loadedAt("/long.html")) << page()->URL();
    ui::setRootViewController(*screen.window, nullptr);
  }
};

TEST_F(TabPageReturn, Headless) { run(); }

TEST_F(TabPageReturn, WithTheWebEngine) {
  if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
  engine = true;
  kvxWebViewController::setHeadlessPages(false);
  run();
}

TEST_F(WebScreenTest, AddressesWithoutSchemeGetHttpAndEmptyOnesChangeNothing) {
  vc->setWebURL("www.example.org/a");
  EXPECT_EQ(vc->nsURL, "http://www.example.org/a");
  vc->setWebURL("");
  EXPECT_EQ(vc->nsURL, "http://www.example.org/a");
  vc->setWebURL("https://x.example.org/");
  EXPECT_EQ(vc->nsURL, "https://x.example.org/");
}

TEST_F(WebScreenTest, KindEightHasNoBarAndItsBackButtonOnlyWhileThePageCanGoBack) {
  vc->nWebType = 8;
  vc->setWebURL(base + "/web/links.htm");
  show();
  ASSERT_TRUE(loaded());
  EXPECT_EQ(vc->nHasToolbar, 0);
  EXPECT_EQ(vc->nTitleType, 1);
  EXPECT_TRUE(bottomTitles().empty());
  const double top = vc->kvxTitleView()->frame().maxY();
  EXPECT_DOUBLE_EQ(vc->pWebView->frame().size.height, vc->kvxBounds().maxY() - top);
  ASSERT_TRUE(vc->kvxTitleView()->firstBtn());
  EXPECT_TRUE(vc->kvxTitleView()->firstBtn()->isHidden());
  page()->followLink(base + "/web/back.htm");
  ASSERT_TRUE(loadedAt("/web/back.htm"));
  EXPECT_FALSE(vc->kvxTitleView()->firstBtn()->isHidden());
  png("web_page_kind8_second_page");
  // Back: the first page again, the screen stays, the button hides.
  vc->OnReturnBack();
  ASSERT_TRUE(loaded());
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(vc->kvxTitleView()->firstBtn()->isHidden());
}

TEST_F(WebScreenTest, KindOneGetsTheQuestionsBarAndTheCloseButton) {
  vc->nWebType = 1;
  vc->setTitle("帮助");
  show();
  EXPECT_EQ(vc->nTitleType, 1);
  EXPECT_TRUE(vc->kvxTitleView()->bHasCloseBtn());
  EXPECT_EQ(bottomTitles(), (std::vector<std::string>{"常见问题", "全部提问", "我的提问", "客服热线"}));
  png("web_page_questions_bar");
}

TEST_F(WebScreenTest, PageKindsAndTheFunctionScreenSetTheirTitleTypes) {
  struct Case {
    int64_t kind, msg;
    int32_t titleType;
  } cases[] = {{9, 0, 1}, {103, 0, 5634}, {0, 13414, 1281}, {3, 0, 257}};
  for (const auto& c : cases) {
    vc = std::make_shared<kvxWebViewController>();
    vc->nWebType = c.kind;
    vc->setNMsgType(c.msg);
    show();
    EXPECT_EQ(vc->nTitleType, c.titleType) << c.kind << " " << c.msg;
  }
  // The function screen's fourth button reads "功能" and opens the function list.
  vc = std::make_shared<kvxWebViewController>();
  vc->setNMsgType(13414);
  show();
  auto fn = vc->kvxTitleView()->fourthBtn();
  ASSERT_TRUE(fn);
  EXPECT_EQ(fn->titleForState(ui::ControlStateNormal).value_or(""), "功能");
  routed.clear();
  fn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(routed, std::vector<std::string>{"13401:"});
}

TEST_F(WebScreenTest, HtmlTextShowsInsideTheThemeTemplateWithTheTitle) {
  vc->setTitle("公告");
  vc->LoadHtmlData("停牌 <b>通知</b>");
  EXPECT_EQ(vc->nWebType, 4);
  show();
  ASSERT_TRUE(page());
  screen.driver.settle();
  const std::string html = page()->html();
  EXPECT_NE(html.find("<title>公告</title>"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>停牌 <b>通知</b></p>"), std::string::npos) << html;
  EXPECT_EQ(html.find("%@"), std::string::npos);
  png("web_page_html_template");
}

TEST_F(WebScreenTest, WithoutTheTemplateTheTextStaysAsItIs) {
  std::filesystem::remove(bundle.root() / "kvx.bundle/plist/kvxhtmlblack.html");
  std::filesystem::remove(bundle.root() / "kvx.bundle/plist/kvxhtmlwhite.html");
  kvxResetResourceCachesForTests();
  vc->LoadHtmlData("<p>x %@ y</p>");
  EXPECT_EQ(vc->nsURL, "<p>x %@ y</p>");
}

TEST_F(WebScreenTest, BackClosesWhenNoPageIsLeftAndAlwaysForThreeTwoTwoOne) {
  struct Case {
    int64_t msg;
    size_t screensLeft;
  } cases[] = {{0, 2}, {3221, 1}, {10048, 1}};
  for (const auto& c : cases) {
    vc = std::make_shared<kvxWebViewController>();
    vc->setNMsgType(c.msg);
    vc->setWebURL(base + "/web/links.htm");
    show(true);
    ASSERT_TRUE(loaded());
    page()->followLink(base + "/web/back.htm");
    ASSERT_TRUE(loadedAt("/web/back.htm"));
    vc->OnReturnBack();
    screen.driver.settle();
    screen.driver.advance(1);
    EXPECT_EQ(nav->viewControllers().size(), c.screensLeft) << c.msg;
  }
  // A root screen's first page never closes it.
  EXPECT_EQ(vc->kvxWebViewIsRoot(*vc->pWebView), 0u);
  setVcShowType(*vc, ns::Value("-3"));
  EXPECT_EQ(vc->kvxWebViewIsRoot(*vc->pWebView), 1u);
}

TEST_F(WebScreenTest, AClosedPageScreenLeavesItsChannelAndGoes) {
  vc->setWebURL(base + "/web/links.htm");
  show(true);
  ASSERT_TRUE(loaded());
  ASSERT_TRUE(vc->pWebView);
  // The in-box clearing joins the page's channel.
  const int32_t bit = static_cast<int32_t>(vc->pWebView->_nSessionType);
  vc->pWebView->ClearInBox(true);
  auto channel = kvxMoblieStockComm::getShareInstance(bit);
  const int64_t key = vc->pWebView->kvxReceiverKey();
  ASSERT_TRUE(channel->hasReceiver(key));
  std::weak_ptr<kvxWebView> web = vc->pWebView;
  std::weak_ptr<kvxWebViewController> screenGone = vc;
  vc->OnReturnBack();
  screen.driver.settle();
  screen.driver.advance(1);
  vc.reset();
  watched.reset();
  screen.driver.settle();
  EXPECT_TRUE(screenGone.expired());
  EXPECT_FALSE(channel->hasReceiver(key));
  EXPECT_TRUE(web.expired());
}

TEST_F(WebScreenTest, ContactButtonOpensTheServiceOnlyForItsTitleType) {
  vc->nTitleType = 0x102;
  show(true);
  ui::Button b;
  vc->OnContactUS(b);
  EXPECT_EQ(routed, std::vector<std::string>{"5813:"});
  vc->nTitleType = 0x101;
  vc->OnContactUS(b);
  screen.driver.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(WebScreenTest, CleanWebURLPutsAFreshEmptyPageViewInPlace) {
  vc->nWebType = 8;
  vc->ViewTag = 77;
  vc->setWebURL(base + "/web/links.htm");
  show();
  ASSERT_TRUE(loaded());
  auto old = vc->pWebView;
  vc->CleanWebURL();
  ASSERT_NE(vc->pWebView, old);
  EXPECT_EQ(old->superview(), nullptr);
  EXPECT_EQ(vc->pWebView->frame(), old->frame());
  EXPECT_EQ(vc->pWebView->nWebType, 8);
  EXPECT_EQ(vc->pWebView->tag(), 0);
  EXPECT_FALSE(vc->IsHaveWebView());
  vc->setWebURL(base + "/web/back.htm");
  ASSERT_TRUE(loadedAt("/web/back.htm"));
  EXPECT_TRUE(vc->IsHaveWebView());
}

TEST_F(WebScreenTest, TradeTitlesCarryTheUserOfTheirLoginType) {
  vc->setTitle("交易");
  show();
  // No login type: unchanged, the title bar keeps its title.
  EXPECT_EQ(vc->getTitleText("买入"), "买入");
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "交易");
  struct Case {
    std::string type;
    std::string want;
  } cases[] = {{"1", "买入"}, {"2", "买入"}, {"0", "买入"}};
  for (const auto& c : cases) {
    vc->dictWebParams = ns::Dictionary{{"kvxlogintype", ns::Value(c.type)}};
    EXPECT_EQ(vc->getTitleText("买入"), c.want) << c.type;
    EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "") << c.type;
  }
  // An ordinary login: its user after the escaped line break.
  kvxwebtest::logInOrdinary("1001", ns::Dictionary{{"USERNAME", ns::Value("张三")}});
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  vc->dictWebParams = ns::Dictionary{{"kvxlogintype", ns::Value("0")}};
  const auto user = kvxJYLoginInfo::GetUserNameAndAccount(0);
  ASSERT_TRUE(user && !user->empty());
  EXPECT_EQ(vc->getTitleText("买入"), "买入\\r\\n" + *user);
  // The credit login is another: still unchanged.
  vc->dictWebParams = ns::Dictionary{{"kvxlogintype", ns::Value("1")}};
  EXPECT_EQ(vc->getTitleText("买入"), "买入");
}

std::shared_ptr<cg::Image> webTestPicture(double w, double h) {
  cg::BitmapContext ctx(cg::Size(w, h), 1, true);
  ctx.setFillColor(cg::Color(0.1, 0.6, 0.2, 1));
  ctx.fillRect(cg::Rect(0, 0, w, h));
  return ctx.makeImage();
}

TEST_F(WebScreenTest, APhotoIsStored640WideAndThePagePreviewsItWithTheReturnKind) {
  vc->setWebURL(base + "/web/photo.htm");
  show();
  ASSERT_TRUE(loaded());
  vc->photoFinished("upload/idcard.jpg", "/web/photo.htm?x=2&type=1'); alert('x", webTestPicture(1280, 960));
  const std::string file = kvxHttpfilepath("upload/idcard.jpg", kvxSessionKey(4));
  EXPECT_EQ(vc->strParam, file);
  auto bytes = ns::FileManager::contentsAtPath(file);
  ASSERT_TRUE(bytes);
  ASSERT_GE(bytes->size(), 3u);
  EXPECT_EQ((*bytes)[0], 0xFF);  // JPEG
  EXPECT_EQ((*bytes)[1], 0xD8);
  auto stored = cg::Image::fromData(std::vector<uint8_t>(bytes->begin(), bytes->end()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pixelWidth(), 640);
  EXPECT_EQ(stored->pixelHeight(), 480);
  // The kind reaches the page as one string, whatever it holds.
  ASSERT_FALSE(page()->evaluatedScripts().empty());
  EXPECT_EQ(page()->evaluatedScripts().back(), "getImgPriview(\"1\\'); alert(\\'x\")");
}

TEST_F(WebScreenTest, APhotoPathOutsideTheSiteWritesNothingAndRunsNoPreview) {
  vc->setWebURL(base + "/web/photo.htm");
  show();
  ASSERT_TRUE(loaded());
  const size_t scripts = page()->evaluatedScripts().size();
  for (const std::string bad : {"../../x.jpg", "/etc/x.jpg", "a/../../x.jpg", ""}) {
    vc->photoFinished(bad, "/web/photo.htm?type=1", webTestPicture(100, 100));
    EXPECT_TRUE(vc->strParam.empty()) << bad;
  }
  EXPECT_EQ(page()->evaluatedScripts().size(), scripts);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(kvxHttpRootFolder()).parent_path() / "x.jpg"));
  // A picture without size writes nothing (the preview still runs).
  vc->strParam = kvxHttpfilepath("upload/empty.jpg", kvxSessionKey(4));
  EXPECT_FALSE(vc->OnEditImage(nullptr, "1"));
  EXPECT_FALSE(std::filesystem::exists(vc->strParam));
}

TEST_F(WebScreenTest, ScanResultsReachThePageAsTwoStringLiterals) {
  vc->setWebURL(base + "/web/links.htm");
  show();
  ASSERT_TRUE(loaded());
  struct Case {
    std::string scan, script;
  } cases[] = {
      {"600000|1", R"(kvxqrcodescanresult("600000","1"))"},
      {"only", R"(kvxqrcodescanresult("only",""))"},
      {"a'b|c\"%27d", R"(kvxqrcodescanresult("a\'b","c\"%27d"))"},
      {"a|b|c", R"(kvxqrcodescanresult("a","b|c"))"},
      // Neither a line end inside the literal nor the end of a script element.
      {"</script>|a\u2028b\nc", R"(kvxqrcodescanresult("\x3c/script>","a\u2028b\nc"))"},
  };
  for (const auto& c : cases) {
    vc->jqChatDelegateResult(c.scan);
    EXPECT_EQ(page()->evaluatedScripts().back(), c.script) << c.scan;
  }
}

}  // namespace

// The photo screen opened for a page through the router's hook, its titles, and a picture
// taken there stored for the page and previewed.

namespace {

TEST_F(WebScreenTest, ThePhotoScreenOfAPageStoresThePictureAndThePagePreviewsIt) {
  kvxRegisterCameraViewController();
  kvxRegisterPageScreenRoutes();  // 10051's row
  vc->setWebURL(base + "/web/photo.htm");
  show();
  ASSERT_TRUE(loaded());
  // The page's link, as the router hands it on (val, return URL, kind).
  ASSERT_EQ(kvxUIBaseVCOtherMsg::OnMsg(10051, ns::Value("url=/web/photo.htm?type=1&val=upload/card.jpg"), ns::Value()), 1);
  screen.driver.settle();
  screen.driver.advance(1);
  auto camera = std::dynamic_pointer_cast<kvxCameraViewController>(vc->presentedViewController() ? vc->presentedViewController()
                                                                                                 : nav->presentedViewController());
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->nsURL, "upload/card.jpg");
  EXPECT_EQ(camera->backURL, "/web/photo.htm?type=1");
  EXPECT_EQ(camera->nPicType, 0);
  ASSERT_TRUE(camera->pCameraView);
  EXPECT_EQ(camera->pCameraView->nPicType, 0);
  EXPECT_EQ(camera->titleView()->titleLabel()->text(), "拍照");
  EXPECT_TRUE(!camera->titleView()->leftBtn() || camera->titleView()->leftBtn()->isHidden());
  EXPECT_DOUBLE_EQ(camera->pCameraView->frame().origin.y, camera->titleView()->frame().maxY());
  png("photo_screen");

  kvxCameraView::setCaptureSource([](int64_t) { return webTestPicture(2000, 1000); });
  // 拍照 takes the picture and shows it for review; 确定 hands it on.
  screen.driver.tap(camera->pCameraView->btnShutter.get());
  screen.driver.settle();
  screen.driver.advance(1);
  EXPECT_EQ(camera->pCameraView->nType, 1);
  EXPECT_EQ(camera->pCameraView->btnShutter->currentTitle(), "确定");
  screen.driver.tap(camera->pCameraView->btnShutter.get());
  screen.driver.settle();
  screen.driver.advance(1);
  kvxCameraView::setCaptureSource(nullptr);
  auto stored = cg::Image::fromFile(kvxHttpfilepath("upload/card.jpg", kvxSessionKey(4)));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->pixelWidth(), 640);
  EXPECT_EQ(stored->pixelHeight(), 320);
  EXPECT_FALSE(vc->presentedViewController() || nav->presentedViewController());
  EXPECT_EQ(page()->evaluatedScripts().back(), "getImgPriview(\"1\")");
}

}  // namespace
