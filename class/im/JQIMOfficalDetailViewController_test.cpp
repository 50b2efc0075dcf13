/*
 * Tests a screen that shows one web page, on three levels. Plain tests call its static helpers,
 * which turn a given text into a loadable address and cut a long title. One fixture drives the
 * screen in a window under a test clock. The other loads pages of local test servers in the web
 * engine, and skips when the engine or the server does not run. The engine tests mostly follow one
 * path: set the properties, push the screen, wait until the load has ended, then check title,
 * address or failure label.
 */
#include "JQIMOfficalDetailViewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMHttpTestSupport_test.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "JQIMSDKConfig.h"
#include "JQIMScreens.h"
#include "WebTestPages.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "net/TestServers.h"
#include "dispatch/Clock.h"
#include "kvxAppRoutes.h"
#include "kvxSelector.h"
#include "ui/TestDriver.h"
#include "ui/Window.h"

namespace {

TEST(JQIMOfficalDetailViewController, OnlyWebAddressesLoad) {
  struct Case {
    std::string given;
    std::optional<std::string> loaded;
  };
  const std::vector<Case> cases = {
      {"www.kvx.test/a?b=1", "http://www.kvx.test/a?b=1"},
      {"HTTPS://www.kvx.test", "HTTPS://www.kvx.test"},
      {"http://x.cn", "http://x.cn"},
      {"a.cn", "http://a.cn"},          // five characters or fewer: the scheme in front
      {"www.kvx.test:8080/p", "http://www.kvx.test:8080/p"},
      {"javascript:alert(1)", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"kvx://router?no=3100", std::nullopt},
      {"tel:95500", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(JQIMOfficalDetailViewController::webAddressOf(c.given), c.loaded) << c.given;
}

// A card's path is a page of the messaging file server; a path that names another host, or
// one without a file server configured, loads nothing.
TEST(JQIMOfficalDetailViewController, APathIsAPageOfTheFileServer) {
  struct Case {
    std::string server, given;
    std::optional<std::string> loaded;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8080", "/demo/morning", "http://127.0.0.1:8080/demo/morning"},
      {"http://127.0.0.1:8080/", "/demo/ipo?x=1", "http://127.0.0.1:8080/demo/ipo?x=1"},
      {"http://127.0.0.1:8080", "//elsewhere.test/a", std::nullopt},
      {"http://127.0.0.1:8080", "/\\elsewhere.test/a", std::nullopt},
      {"", "/demo/morning", std::nullopt},
  };
  for (const auto& c : cases) {
    // The configuration is one shared instance. Resetting it first leaves the server set on the
    // next line as the only setting a case depends on.
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->setFileUpDownUrl(c.server);
    EXPECT_EQ(JQIMOfficalDetailViewController::webAddressOf(c.given), c.loaded) << c.server << " " << c.given;
  }
  // The shared instance outlives this test; a server left in it would change what later tests in
  // the same process get for a path.
  JQIMSDKConfig::resetForTests();
}

TEST(JQIMOfficalDetailViewController, PageTitlesBeyondTenCharactersAreCut) {
  // The limit counts characters, not bytes: these ten take 30 bytes in UTF-8 and still pass whole.
  // Eleven become the first nine and the ellipsis, so a cut title is ten characters long as well.
  EXPECT_EQ(JQIMOfficalDetailViewController::shortTitle("一二三四五六七八九十"), "一二三四五六七八九十");
  EXPECT_EQ(JQIMOfficalDetailViewController::shortTitle("一二三四五六七八九十一"), "一二三四五六七八九…");
}

class JQIMOfficalDetailScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // make() asks for the screen by its class name, so the names have to be registered before a
    // test body runs.
    JQIMRegisterScreens();
    holder = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    ui::setRootViewController(*window, holder);
    window->makeKeyAndVisible();
    driver.settle();
  }
  std::shared_ptr<JQIMOfficalDetailViewController> make() {
    return std::dynamic_pointer_cast<JQIMOfficalDetailViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController"));
  }
  // Declared first, so it exists before the driver and the windows and is destroyed after them.
  gcd::TestClockScope clock;
  ui::TestDriver driver;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> holder;
};

TEST_F(JQIMOfficalDetailScreenTest, TitlesByOpenerAndNoLoadForAnotherScheme) {
  // A card from a chat: the chat's title. Its page is served here, so its load succeeds.
  web::testing::PageServer pages;
  pages.page("/news/1", "<html><head><title>要闻全文</title></head><body><p>要闻</p></body></html>");
  const std::string host = pages.origin().substr(std::string("http://").size());
  auto card = make();
  ASSERT_TRUE(card);
  auto item = std::make_shared<JQIMSrvRichItem>();
  item->url = host + "/news/1";
  item->title = "要闻";
  // The properties are set by selector name with boxed values, as a route does it, so a renamed or
  // unregistered selector fails here although the C++ setters would still compile.
  kvxperformSelectorWithArguments(card.get(), "setItem:", {ns::Value(ns::ObjectRef(item))});
  kvxperformSelectorWithArguments(card.get(), "setIsAutoTitle:", {ns::Value(false)});
  kvxperformSelectorWithArguments(card.get(), "setNavtitle:", {ns::Value("投资顾问王明")});
  EXPECT_EQ(card->url(), pages.url("/news/1"));
  holder->pushViewController(card, false);
  driver.settle();
  EXPECT_EQ(card->title(), "投资顾问王明");
  EXPECT_TRUE(card->webview()->superviewPtr());
  // The delegate method is called directly, so its answer is tested without a real tap: false for
  // the app's own scheme, true for a web address.
  web::URLRequest other("kvx://router?no=3100");
  EXPECT_FALSE(card->shouldStartLoadWithRequest(*card->webview(), other, web::NavigationType::LinkClicked));
  web::URLRequest page("https://www.kvx.test/next");
  EXPECT_TRUE(card->shouldStartLoadWithRequest(*card->webview(), page, web::NavigationType::LinkClicked));

  // A menu link keeps its name; one that is no web address loads nothing.
  auto menu = make();
  auto entry = std::make_shared<JQIMMenuBarItem>();
  // The key of a menu entry carries its address, so a key that is no web address must leave url()
  // empty while the name still becomes the title.
  entry->key = "javascript:alert(1)";
  entry->menu_name = "开户";
  kvxperformSelectorWithArguments(menu.get(), "setMenuItem:", {ns::Value(ns::ObjectRef(entry))});
  EXPECT_EQ(menu->url(), "");
  holder->pushViewController(menu, false);
  driver.settle();
  EXPECT_EQ(menu->title(), "开户");
  // It says so in the page's place; the card that loads says nothing.
  ASSERT_TRUE(menu->failureLabel());
  EXPECT_FALSE(menu->failureLabel()->isHidden());
  EXPECT_EQ(menu->failureLabel()->text(), JQIMOfficalDetailViewController::kLoadFailedText);
  // The card's load may still be running under the menu screen. Without this wait the check below
  // could pass simply because a failure had not been reported yet.
  ASSERT_TRUE(web::WebView::waitFor(
      [&] {
        driver.settle();
        return !card->progressView()->superviewPtr();
      },
      20));
  EXPECT_FALSE(card->failureLabel());
}

// Real pages of the HTTP test server in the web engine (needs a display: run under
// xvfb-run -a; skips without one).
class JQIMOfficalDetailEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body is then not run, so the members set further
    // down may stay null. TearDown runs all the same.
    if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    sim = &JQIMHttpSim::shared();
    if (!sim->running()) GTEST_SKIP() << "the HTTP test server did not start";
    JQIMRegisterScreens();
    nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*screen.window, nav);
    screen.driver.settle();
    ns::setLogSink([this](std::string_view line) { logged.emplace_back(line); });
  }
  // The sink captures the fixture, so it has to be removed before the fixture goes; a line logged
  // later would be written into a destroyed vector.
  void TearDown() override { ns::setLogSink(nullptr); }
  // A page of the server; kept back while the test holds "page" when held.
  std::string page(const std::string& title, bool held = false) {
    // The title travels in the query, so it is percent-encoded: a raw & in it would end the
    // parameter early.
    std::string url = sim->base() + "/page/p?title=" + ns::percentEncode(title, "");
    if (held) url += "&hold=page";
    return url;
  }
  // Runs set before the push, so the screen has its item or menu entry by the time it appears.
  // Returns null when no such screen could be made, which callers assert on.
  std::shared_ptr<JQIMOfficalDetailViewController> open(const std::function<void(JQIMOfficalDetailViewController&)>& set) {
    auto d = std::dynamic_pointer_cast<JQIMOfficalDetailViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMOfficalDetailViewController"));
    if (!d) return nullptr;
    set(*d);
    nav->pushViewController(d, false);
    screen.driver.settle();
    return d;
  }
  // Waits for the progress bar to leave its superview. That marks the end of a load but not its
  // success: the test of failed loads waits on it too. Gives false when the time runs out.
  bool loaded(JQIMOfficalDetailViewController& d) {
    return web::WebView::waitFor(
        [&] {
          screen.driver.settle();
          return !d.progressView()->superviewPtr();
        },
        20);
  }
  JQIMSrvRichItemRef item(const std::string& url, const std::string& title = "") {
    auto i = std::make_shared<JQIMSrvRichItem>();
    i->url = url;
    i->title = title;
    return i;
  }

  // Points at the shared server, which the fixture does not own. It stays null when there is no
  // display.
  JQIMHttpSim* sim = nullptr;
  uitest::Screen screen;
  std::shared_ptr<ui::NavigationController> nav;
  std::vector<std::string> logged;
};

TEST_F(JQIMOfficalDetailEngineTest, AutoTitlesAreCutBeyondTenCharactersAndTheBarGoesAfterTheLoad) {
  struct Case {
    std::string pageTitle, shown;
  };
  const std::vector<Case> cases = {{"一二三四五六七八九十一", "一二三四五六七八九…"},
                                   {"一二三四五六七八九十", "一二三四五六七八九十"}};
  for (const auto& c : cases) {
    // The hold is taken before the screen opens. Otherwise the server could answer at once and the
    // checks of the unfinished state would depend on timing.
    auto held = sim->hold("page");
    auto d = open([&](JQIMOfficalDetailViewController& v) {
      // With the auto title on, the page's own title replaces the item's once it is known; until
      // then the item's 标题 stands.
      v.setIsAutoTitle(true);
      v.setItem(item(page(c.pageTitle, true), "标题"));
    });
    ASSERT_TRUE(d);
    // While the page is held: the bar at 0.7 under the title of the item.
    EXPECT_NEAR(d->progressView()->progress(), 0.7, 1e-9) << c.pageTitle;
    EXPECT_TRUE(d->progressView()->superviewPtr());
    EXPECT_EQ(d->title(), "标题");
    held.release();
    ASSERT_TRUE(loaded(*d)) << c.pageTitle;
    EXPECT_NEAR(d->progressView()->progress(), 1.0, 1e-9);
    // The title has a wait of its own, because the end of the load does not promise that the
    // page's title has already reached the screen.
    ASSERT_TRUE(web::WebView::waitFor(
        [&] {
          screen.driver.settle();
          return d->title() == c.shown;
        },
        10))
        << c.pageTitle << " shows " << d->title();
    // Only the cut title is drawn to a file: the second case shows its title unchanged, so it
    // writes nothing and does not replace the picture.
    if (c.shown != c.pageTitle) jqimsb::writePng(screen.driver, "offical-detail-auto-title");
    nav->popViewControllerAnimated(false);
    screen.driver.settle();
  }
}

TEST_F(JQIMOfficalDetailEngineTest, AMenuEntryKeepsItsNameAndACardTheOpenersTitle) {
  const std::string address = page("线上开户指南");
  auto menu = open([&](JQIMOfficalDetailViewController& v) {
    auto entry = std::make_shared<JQIMMenuBarItem>();
    entry->menu_name = "开户";
    entry->key = address;
    v.setMenuItem(entry);
  });
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->url(), address) << "as the menu gave it";
  ASSERT_TRUE(loaded(*menu));
  // loaded() tells only that the load ended. Waiting for the address makes sure that the scripts
  // below run in the wanted page and not in a blank one.
  ASSERT_TRUE(web::WebView::waitFor([&] { return menu->webview()->URL() == address; }, 10));
  // The page does have a title, and a different one, so the next check shows that the menu's name
  // was kept and not that there was nothing to replace it.
  EXPECT_EQ(menu->webview()->stringByEvaluatingJavaScriptFromString("document.title"), "线上开户指南");
  EXPECT_EQ(menu->title(), "开户");
  // typeof gives "undefined" for a name that does not exist instead of throwing, so the script
  // returns a text to compare either way.
  EXPECT_EQ(menu->webview()->stringByEvaluatingJavaScriptFromString("typeof MyWebView"), "undefined")
      << "no native bridge";
  jqimsb::writePng(screen.driver, "offical-detail-menu-link");
  nav->popViewControllerAnimated(false);

  auto card = open([&](JQIMOfficalDetailViewController& v) {
    v.setItem(item(page("早报全文"), "今日早报"));
    // With the auto title off, the opener's 财富资讯 wins over both the item's 今日早报 and the page's
    // 早报全文.
    v.setIsAutoTitle(false);
    v.setNavtitle("财富资讯");
  });
  ASSERT_TRUE(loaded(*card));
  screen.driver.settle();
  EXPECT_EQ(card->title(), "财富资讯");
}

// The listener lives only inside its own block: it hands over its port number and is destroyed at
// the closing brace, before the first address is opened.
TEST_F(JQIMOfficalDetailEngineTest, AFailedLoadSaysSoOnAWhitePageWithoutTheBar) {
  // A port nobody listens on (any longer); not one the engine refuses to use (port 1 is).
  int port = 0;
  { net::testing::LoopbackServer gone([](int) {}, false); port = gone.port(); }
  // No server there, and a server whose answer is its not-found page: the engine draws
  // that page as a browser does, and the card still says it failed.
  const std::vector<std::string> addresses = {"http://127.0.0.1:" + std::to_string(port) + "/none",
                                              sim->base() + "/missing"};
  for (const auto& address : addresses) {
    auto d = open([&](JQIMOfficalDetailViewController& v) { v.setItem(item(address, "无页面")); });
    ASSERT_TRUE(d) << address;
    ASSERT_TRUE(loaded(*d)) << address;
    EXPECT_NEAR(d->progressView()->progress(), 1.0, 1e-9);
    screen.driver.settle();
    const cg::Rect f = d->view()->convertRectToView(d->view()->bounds(), nullptr);
    // Samples the middle column at a tenth and at nine tenths of the height. For a view from y 64
    // to 664 these are y 124 and y 604, so both ends of the page must be white.
    for (double y : {0.1, 0.9}) {
      const cg::Pixel p = jqimsb::pixelAt(screen.driver, f.midX(), f.minY() + f.height() * y);
      EXPECT_EQ(p, (cg::Pixel{255, 255, 255, 255})) << y << " " << address;
    }
    ASSERT_TRUE(d->failureLabel()) << address;
    EXPECT_FALSE(d->failureLabel()->isHidden()) << address;
    EXPECT_NE(screen.driver.findByText(JQIMOfficalDetailViewController::kLoadFailedText), nullptr) << address;
    jqimsb::writePng(screen.driver, address == addresses[0] ? "offical-detail-failed" : "offical-detail-not-found");
    EXPECT_EQ(d->title(), "无页面") << address;
    nav->popViewControllerAnimated(false);
    screen.driver.settle();
  }
}

// A card's address of this machine that is no configured server, in the resolver's short
// forms too: nothing of it shows, and the page says the address is not opened in the app.
TEST_F(JQIMOfficalDetailEngineTest, AnAddressTheViewsDoNotOpenIsToldSo) {
  // Both scopes last to the end of the test and stand before the first load, so each address is
  // judged under the same settings.
  web::testing::NoAppPagesScope noAppPages;
  web::testing::ConfiguredServersScope configured({});
  // The server's handler may run on another thread than the checks, hence the atomic counter.
  std::atomic<int> heard{0};
  // The listener answers with a complete page, the three bytes HIT. A request that got through
  // would therefore be counted and would load, and could not pass for an ordinary failed load.
  net::testing::LoopbackServer listener{[&heard](int fd) {
    ++heard;
    net::testing::sendAll(fd, std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nHIT"));
  }};
  const std::string port = std::to_string(listener.port());
  for (const std::string& address :
       {"http://127.0.0.1:" + port + "/c", "http://127.1:" + port + "/c", "http://0x7f.1:" + port + "/c"}) {
    SCOPED_TRACE(address);
    auto d = open([&](JQIMOfficalDetailViewController& v) { v.setItem(item(address, "卡片")); });
    ASSERT_TRUE(d);
    ASSERT_TRUE(web::WebView::waitFor([&] { return d->failureLabel() && !d->failureLabel()->isHidden(); }, 10));
    EXPECT_EQ(d->failureLabel()->text(), kvxAddressNotOpenedText);
    nav->popViewControllerAnimated(false);
    screen.driver.settle();
  }
  // The label shows only what the user is told; the counter shows that no request went out for any
  // of the three spellings.
  EXPECT_EQ(heard.load(), 0);
}

TEST_F(JQIMOfficalDetailEngineTest, AnotherSchemeLoadsNothingAndIsLogged) {
  auto d = open([&](JQIMOfficalDetailViewController& v) { v.setItem(item("javascript:alert(1)", "x")); });
  ASSERT_TRUE(d);
  EXPECT_EQ(d->url(), "");
  EXPECT_FALSE(d->webview()->isLoading());
  bool said = false;
  // Other code may log during the test as well, so the message is searched for in all lines
  // collected since SetUp and no position is assumed.
  for (auto& l : logged) said = said || l.find("not a web address: javascript:alert(1)") != std::string::npos;
  EXPECT_TRUE(said);
}

// A rich card's page never leads the view to another port of this machine, however it
// spells the address.
TEST_F(JQIMOfficalDetailEngineTest, APageLeadsTheViewToNoOtherPortOfThisMachine) {
  web::testing::NoAppPagesScope noAppPages;
  std::atomic<int> reached{0};
  net::testing::LoopbackServer listener([&](int) { ++reached; });
  auto d = open([&](JQIMOfficalDetailViewController& v) { v.setItem(item(page("卡片"), "卡片")); });
  ASSERT_TRUE(d);
  ASSERT_TRUE(loaded(*d));
  // A JSON string is also a valid script literal, so the spellings can be put into page script
  // whatever characters they hold.
  auto quote = [](const std::string& t) { return ns::toJson(ns::Value(t)).text.value_or("''"); };
  // The spellings that got through are compared with an empty list, so a failure prints exactly
  // those.
  EXPECT_EQ(web::testing::navigationsNotRefused(*d->webview(), web::testing::localSpellings(std::to_string(listener.port())),
                                                 quote),
            std::vector<std::string>{});
  EXPECT_EQ(reached, 0);
}

// A card whose own address names this machine by a name (localhost in its spellings, names
// under it) is not loaded at all: its first load keeps the rule its page's later ones keep.
TEST_F(JQIMOfficalDetailEngineTest, ACardsOwnAddressOnThisMachineIsNotLoaded) {
  web::testing::NoAppPagesScope noAppPages;
  std::atomic<int> reached{0};
  net::testing::LoopbackServer listener([&](int) { ++reached; });
  const std::string port = std::to_string(listener.port());
  // The second spelling differs in case and ends with the dot of the DNS root, and the third is a
  // name under localhost. All three stand for this machine.
  for (const std::string& url : {"http://localhost:" + port + "/card", "http://LOCALHOST.:" + port + "/card",
                                 "http://card.localhost:" + port + "/card"}) {
    auto d = open([&](JQIMOfficalDetailViewController& v) { v.setItem(item(url, "卡片")); });
    ASSERT_TRUE(d) << url;
    // The refusal may come after open() has returned, so it is waited for. The view's address is
    // checked only then, when the decision has been made.
    EXPECT_TRUE(web::WebView::waitFor([&] { return d->webview()->refusedNavigations() > 0; })) << url;
    EXPECT_NE(d->webview()->URL(), url);
    nav->popViewControllerAnimated(false);
    screen.driver.settle();
  }
  EXPECT_EQ(reached, 0);
}

}  // namespace
