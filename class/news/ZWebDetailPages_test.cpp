// The web detail page with the news vendor's real pages in the web engine, from the
// simulator on two loopback origins: the addresses the servers see, the page functions in
// order with their answers, the token only on the news origins and intact through the
// escaping, every action link clicked on the page, the prompt, confirm, alert and new
// window, the fading header over a dark page, pull-to-refresh (ended on commit or after
// 5 s of the test clock) and a load that fails before it commits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NewsDetailTestSupport_test.h"
#include "ZRLSubscribeController.h"
#include "foundation/Bundle.h"
#include "net/TestServers.h"

namespace {

std::vector<std::string> wdpNames(const std::vector<kvxsim::NewsPageCall>& calls) {
  std::vector<std::string> out;
  for (const auto& c : calls) out.push_back(c.fn);
  return out;
}

}  // namespace

class WebDetailPages : public NewsDetailFixture {
 protected:
  void SetUp() override {
    NewsDetailFixture::SetUp();
    if (IsSkipped()) return;
    page = standAlonePage();
  }
  // Loads and waits until the page reported its last app-to-page call.
  void show(kvxsim::NewsPages& pages, const std::string& id, int32_t type, int32_t subType = 0, bool huiCe = false,
            const std::string& url = "") {
    pages.clearCalls();
    page->SetContent_ID(id, type, huiCe, "标题", url, subType);
    ASSERT_TRUE(loaded(*page)) << id << " " << type;
    ASSERT_TRUE(reported(pages, "getOptionalCodes")) << id << " " << type;
    // The reports travel apart: wait for the rest of this page's calls.
    const std::vector<std::string> expected = loadCalls(*page);
    ASSERT_TRUE(web::WebView::waitFor(
        [&] {
          return std::all_of(expected.begin(), expected.end(), [&](const auto& fn) { return !pages.calls(fn).empty(); });
        },
        10))
        << id << " " << type;
  }
  std::string lastTarget(kvxsim::Server& server) {
    auto all = server.httpRoutes().requests();
    const auto& prefixes = kvxsim::NewsPages::pagePrefixes();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      const bool pagePath = it->path == kvxsim::kSimNewsTimeMachinePath ||
                            std::any_of(prefixes.begin(), prefixes.end(),
                                        [&](const std::string& p) { return it->path.rfind(p, 0) == 0; });
      if (pagePath) return it->target;
    }
    return {};
  }

  std::shared_ptr<ZWebDetailController> page;
};

TEST_F(WebDetailPages, TheAddressesAsTheServersSeeThem) {
  const std::string tm = siteBase() + "external/timeMachine/appInside?strategyId=2201&stockCode=600001.SH";
  const struct {
    int32_t type;
    std::string id;
    int32_t subType;
    bool huiCe;
    std::string url;
    bool onSite;
    std::string target;
  } cases[] = {
      {1, "9001", 0, false, "", false, "/importantnews/appInside/1/9001"},
      {64, "7", 0, false, "", false, "/importantnews/appInside/64/7"},
      {17, "5", 0, false, "", true, "/v1.5.0/todayknow/appInside/5"},
      {20, "600001.SH", 0, false, "", true, "/v1.6.0/fundamentalStock/appInside/600001.SH"},
      {39, "117", 0, false, "", false, "/hotTuyere/appInside/117?type=39?channel=1&from=singlemessage"},
      {22, "2201", 0, false, "", false, "/hotTuyere/appInside/2201?type=22?channel=1&from=singlemessage"},
      {41, "9", 2, false, "", true, "/v1.6.0/eventDriven/appInside/9?shiguangji"},
      {41, "9", 3, false, "", true, "/v1.6.0/eventDriven/appInside/9?huice"},
      {41, "9", 0, true, "", true, "/v1.6.0/eventDriven/appInside/9?huice"},
      {41, "9", 0, false, "", true, "/v1.6.0/eventDriven/appInside/9"},
      {49, "12", 0, false, "", true, "/v1.7.0/special/appInside/12"},
      {54, "A?B", 0, false, "", true, "/v1.6.0/reportDetail/appInside/A?B"},
      {-1, "", 0, false, tm, true, "/external/timeMachine/appInside?strategyId=2201&stockCode=600001.SH"},
      {31, "", 0, false, tm, true, "/external/timeMachine/appInside?strategyId=2201&stockCode=600001.SH"},
  };
  for (const auto& c : cases) {
    kvxsim::NewsPages& pages = c.onSite ? sitePages : serverPages;
    show(pages, c.id, c.type, c.subType, c.huiCe, c.url);
    EXPECT_EQ(lastTarget(c.onSite ? site : pageServer), c.target) << c.type << " " << c.id;
  }
  // The report page keeps its id up to the "?" (this page names no identity of its own);
  // its refresh loads that id alone.
  kvxsim::NewsPageScript quiet;
  quiet.infoIdType = "";
  sitePages.script("A", quiet);
  show(sitePages, "A?B", 54);
  EXPECT_EQ(page->ID(), "A");
  sitePages.clearCalls();
  page->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(reported(sitePages, "getOptionalCodes"));
  EXPECT_EQ(lastTarget(site), "/v1.6.0/reportDetail/appInside/A");
}

TEST_F(WebDetailPages, TheScriptsInOrderAndTheirAnswers) {
  kvxsim::NewsPageScript s;
  s.infoIdType = "infoId=9&infoType=41&subType=2";
  s.hiddenComment = "true";
  sitePages.script("9", s);
  show(sitePages, "9", 41, 2);
  driver->settle();
  EXPECT_EQ(wdpNames(sitePages.calls()),
            (std::vector<std::string>{"setInfoIdType", "setAddBTN", "hiddenComment", "updateCommentList", "getIosUidToken",
                                      "getAppVersionCode", "getOptionalCodes"}));
  for (const auto& c : sitePages.calls()) EXPECT_EQ(c.origin, site.address()) << c.fn;
  EXPECT_EQ(sitePages.calls("getAppVersionCode")[0].args,
            std::vector<std::string>{ns::Bundle::mainBundle()->shortVersionString()});
  EXPECT_EQ(sitePages.calls("getOptionalCodes")[0].args, (std::vector<std::string>{"", "", ""}));
  ASSERT_TRUE(web::WebView::waitFor([&] { return pageHost->calls.size() >= 3; }, 10));
  EXPECT_EQ(pageHost->calls, (std::vector<std::string>{"setShareButton", "Count", "setCommentView yes"}));
  EXPECT_EQ(page->ID(), "9");
  EXPECT_EQ(page->bannerType(), 41);
  EXPECT_EQ(page->subType(), 2);
  const double H = ui::Screen::mainScreen().bounds().height();
  // A dark-header page from the top of the screen, 54 points kept for the comment bar.
  EXPECT_EQ(page->scrollView()->frame(), cg::Rect(0, 0, 375, H - 54));
  EXPECT_EQ(page->WebView()->frame().height(), H - 54);

  // "1" asks for the bar too; "false" not. Type 54 pages start under the header.
  const struct {
    const char* answer;
    double height;
    const char* call;
  } cases[] = {{"1", H - 64 - 54, "setCommentView yes"}, {"false", H - 64, "setCommentView no"}};
  for (const auto& c : cases) {
    kvxsim::NewsPageScript r;
    r.hiddenComment = c.answer;
    sitePages.script("R1", r);
    pageHost->calls.clear();
    show(sitePages, "R1", 54);
    ASSERT_TRUE(web::WebView::waitFor(
        [&] { return std::find(pageHost->calls.begin(), pageHost->calls.end(), c.call) != pageHost->calls.end(); }, 10))
        << c.answer;
    EXPECT_EQ(page->scrollView()->frame().height(), c.height) << c.answer;
    EXPECT_EQ(page->scrollView()->frame().minY(), 64) << c.answer;
  }
}

TEST_F(WebDetailPages, TheTokenOnlyForTheNewsOriginsAndIntactThroughTheEscaping) {
  const std::string uid = "u'1\"</script>\\n", token = "t\n2\u2028x'); alert(1); ('";
  KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(uid), "ZK_MyUID_Key");
  KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(token), "ZK_Token_Key");
  for (auto* pages : {&serverPages, &sitePages}) {
    show(*pages, "9001", pages == &serverPages ? 1 : 17);
    auto calls = pages->calls("getIosUidToken");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{uid, token}));
    EXPECT_TRUE(pages->calls("alert").empty());
  }
  // The same server under another name is another origin: no token.
  const std::string foreign = "http://localhost:" + std::to_string(pageServer.port()) + "/importantnews/appInside/1/9001";
  show(serverPages, "", -1, 0, false, foreign);
  EXPECT_EQ(page->WebView()->URL(), foreign);
  EXPECT_TRUE(serverPages.calls("getIosUidToken").empty());
  ASSERT_FALSE(serverPages.calls("getAppVersionCode").empty());
  EXPECT_EQ(serverPages.calls("getAppVersionCode")[0].origin, "localhost:" + std::to_string(pageServer.port()));
  KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(""), "ZK_MyUID_Key");
  KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value(""), "ZK_Token_Key");
}

TEST_F(WebDetailPages, EveryActionLinkClickedOnThePage) {
  show(serverPages, "9001", 1);
  const std::string address = page->WebView()->URL();
  const size_t pageLoads = pageServer.httpRoutes().requestCount("/importantnews/appInside/1/9001");
  size_t pushedLoads = 0;
  struct Seen {
    size_t host, pageHost, stack, subs;
  };
  auto now = [&] {
    return Seen{host->calls.size(), pageHost->calls.size(), nav->viewControllers().size(),
                news.subscriptions("u1").size()};
  };
  const struct {
    std::string word;
    bool acts;
  } words[] = {
      {"share", false},        {"setAddStock", true},   {"stockdetails", true},   {"eventlist", false},
      {"updateVersion", false}, {"headnode", false},     {"report", false},        {"newsdetails", true},
      {"homedetails", true},   {"platedetails", true},  {"login", true},          {"addoptional", false},
      {"canceloptional", false}, {"addsubscibe", true}, {"cancelsubscibe", true}, {"topiclist", true},
      {"timeMachine", true},   {"detailCommentList", true}, {"biZhiMoreList", false}, {"BiZhiClassifyList", false},
      {"back", true},
  };
  ASSERT_EQ(std::size(words), kvxsim::NewsPages::actionLinks("9001").size());
  // A loaded page may still be reporting to its hosts (a busy machine delays the scripts):
  // start once its answers to the app have been handled.
  ASSERT_TRUE(pageCaughtUp(*page));
  // The questions the engine asks the page about its navigations, seen on the way.
  auto tap = std::make_shared<NdNavigationTap>(page);
  page->WebView()->setDelegate(tap);
  for (const auto& w : words) {
    const Seen before = now();
    const size_t asked = tap->asked.size();
    click(*page, "act-" + w.word);
    auto changed = [&] {
      driver->settle();
      const Seen n = now();
      return n.host != before.host || n.pageHost != before.pageHost || n.stack != before.stack || n.subs != before.subs;
    };
    if (w.acts) {
      ASSERT_TRUE(web::WebView::waitFor(changed, 10)) << w.word;
    } else {
      // The engine asked about the link, the action the page put on the main queue has
      // run, and what it started is over: what it did is there to see.
      ASSERT_TRUE(web::WebView::waitFor([&] { return tap->asked.size() > asked; }, 10)) << w.word;
      EXPECT_EQ(tap->asked.back().rfind("morv://", 0), 0u) << tap->asked.back();
      ASSERT_TRUE(appQuiet()) << w.word;
      EXPECT_FALSE(changed()) << w.word;
    }
    if (w.word == "setAddStock") {
      ASSERT_FALSE(pageHost->models.empty());
      EXPECT_EQ(*pageHost->models.back().name(), "浦发银行");
      EXPECT_EQ(*pageHost->models.back().contentID(), "9001");
    } else if (w.word == "stockdetails") {
      EXPECT_EQ(host->calls.back().first, 1);
      EXPECT_EQ(host->calls.back().second.get("stockData").array().size(), 2u);
    } else if (w.word == "homedetails" || w.word == "platedetails" || w.word == "newsdetails" || w.word == "timeMachine") {
      driver->advance(1);
      auto d = std::dynamic_pointer_cast<ZHomeDetailsController>(nav->viewControllers().back());
      ASSERT_TRUE(d) << w.word;
      if (w.word == "timeMachine") {
        EXPECT_EQ(d->bannerType(), 31);
        // The pushed screen loads the site's page with the page's values as query components.
        ASSERT_TRUE(seen(site, kvxsim::kSimNewsTimeMachinePath));
        auto r = site.httpRoutes().requests(kvxsim::kSimNewsTimeMachinePath).back();
        EXPECT_EQ(r.target, std::string(kvxsim::kSimNewsTimeMachinePath) +
                                "?strategyId=2201&stockCode=600001.SH&contentId=9001&offset=3%26debug%3D1");
        EXPECT_EQ(r.value("offset"), "3&debug=1");
        EXPECT_FALSE(r.has("debug"));
      } else if (w.word == "platedetails") {
        EXPECT_EQ(d->bannerType(), 39);
        EXPECT_EQ(d->TitleStr(), "5G通信");
      } else if (w.word == "newsdetails") {
        // The link names no title: the header shows the article's own once it is loaded.
        auto shown = d->centerWeb();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(web::WebView::waitFor(
            [&] { return !shown->WebView()->isLoading() && !shown->WebView()->title().empty(); }, 10));
        ASSERT_TRUE(web::WebView::waitFor([&] { return !shown->titleLabel()->text().empty(); }, 5));
        EXPECT_EQ(shown->titleLabel()->text(), shown->WebView()->title());
        ++pushedLoads;  // the pushed screen's own load of the same article
      }
      nav->popToViewController(holder, false);
      driver->settle();
    } else if (w.word == "topiclist") {
      driver->advance(1);
      EXPECT_EQ(nav->viewControllers().back()->className(), "ZRLSubscribeController");
      nav->popToViewController(holder, false);
      driver->settle();
    } else if (w.word == "back") {
      driver->advance(1);
      EXPECT_EQ(nav->viewControllers().back(), root);
    } else if (w.word == "addsubscibe") {
      EXPECT_EQ(news.subscriptions("u1"), std::vector<std::string>{"104"});
    } else if (w.word == "cancelsubscibe") {
      EXPECT_TRUE(news.subscriptions("u1").empty());
    }
    // The page stays where it was: no link navigates it.
    EXPECT_EQ(page->WebView()->URL(), address) << w.word;
  }
  page->WebView()->setDelegate(page);
  EXPECT_EQ(pageServer.httpRoutes().requestCount("/importantnews/appInside/1/9001"), pageLoads + pushedLoads);
  EXPECT_EQ(pageHost->calls.back(), "pushCommentVC");
}

// The demo's own pages: a feed item's article as a reader meets it (title, source, time,
// paragraphs, the stocks it names) and a tap on one of its stocks opens that stock's quote.
TEST_F(WebDetailPages, TheDemoArticleReadsAsAnArticleAndItsStocksOpenTheirQuotes) {
  serverPages.setArticles(&news);
  const kvxsim::TopicNewsItem* named = nullptr;
  auto items = news.news({"117", "104", "101"}, news.nowSeconds());
  for (const auto& i : items)
    if (!i.stocks.empty() && !named) named = &i;
  ASSERT_TRUE(named);
  show(serverPages, named->id, 1);
  ASSERT_TRUE(pageDrawn(*page));
  EXPECT_EQ(js(*page, "document.getElementById('title').textContent"), named->title);
  EXPECT_EQ(js(*page, "document.getElementById('source').textContent"), "模拟财经");
  EXPECT_GE(std::stoi(js(*page, "String(document.querySelectorAll('#article p').length)")), 3);
  EXPECT_EQ(js(*page, "String(document.querySelectorAll('.stocks a').length)"), std::to_string(named->stocks.size()));
  EXPECT_EQ(js(*page, "String(!!document.getElementById('act-share'))"), "false");
  driver->advance(0.5);
  png("news_demo_article");
  const size_t before = host->calls.size();
  click(*page, "stock-" + named->stocks.front());
  ASSERT_TRUE(web::WebView::waitFor(
      [&] {
        driver->settle();
        return host->calls.size() > before;
      },
      10));
  EXPECT_EQ(host->calls.back().first, 1);
  EXPECT_EQ(host->calls.back().second.get("stockData").array().size(), 1u);
  serverPages.setArticles(nullptr);
}

TEST_F(WebDetailPages, PromptConfirmAlertAndNoNewWindow) {
  show(serverPages, "9001", 1);
  const std::string address = page->WebView()->URL();
  const size_t stack = nav->viewControllers().size();
  click(*page, "ask-prompt");
  ASSERT_TRUE(reported(serverPages, "prompt"));
  EXPECT_EQ(serverPages.calls("prompt")[0].args, std::vector<std::string>{"http"});
  click(*page, "ask-confirm");
  ASSERT_TRUE(reported(serverPages, "confirm"));
  EXPECT_EQ(serverPages.calls("confirm")[0].args, std::vector<std::string>{"true"});
  click(*page, "ask-alert");
  ASSERT_TRUE(reported(serverPages, "alert"));
  EXPECT_EQ(serverPages.calls("alert")[0].args, std::vector<std::string>{"done"});

  // The new window goes to a view nobody sees; this page and the screens stay.
  click(*page, "new-window");
  ASSERT_TRUE(seen(pageServer, kvxsim::kSimNewsPageOpenedPath));
  driver->settle();
  EXPECT_EQ(page->WebView()->URL(), address);
  EXPECT_EQ(nav->viewControllers().size(), stack);
  EXPECT_EQ(page->view()->window(), window.get());
  size_t webViews = 0;
  std::function<void(ui::View&)> count = [&](ui::View& v) {
    if (dynamic_cast<web::WebView*>(&v)) ++webViews;
    for (const auto& c : v.subviews()) count(*c);
  };
  count(*window);
  EXPECT_EQ(webViews, 1u);
}

TEST_F(WebDetailPages, TheHeaderFadesInOverADarkPage) {
  show(serverPages, "117", 39);
  driver->advance(0.2);  // the header fades out after the load
  EXPECT_EQ(page->naviView()->alpha(), 0);
  EXPECT_EQ(page->titleLabel()->alpha(), 0);
  EXPECT_EQ(page->scrollView()->frame().minY(), 0);
  auto& scroll = page->WebView()->scrollView();
  ASSERT_TRUE(web::WebView::waitFor([&] { return scroll.contentSize().height > 1000; }, 10));
  const struct {
    double offset, header, title;
  } cases[] = {{10, 0, 0}, {70, 0.5, 0}, {130, 130.0 / 140.0, 130.0 / 140.0}, {200, 1, 1}};
  for (const auto& c : cases) {
    scroll.setContentOffset({0, c.offset});
    EXPECT_NEAR(page->naviView()->alpha(), c.header, 1e-6) << c.offset;
    EXPECT_NEAR(page->titleLabel()->alpha(), c.title, 1e-6) << c.offset;
  }
  // Half faded: the header at 0.5 over the page scrolled past its own dark bar.
  scroll.setContentOffset({0, 70});
  ASSERT_EQ(page->naviView()->alpha(), 0.5);
  ASSERT_TRUE(web::WebView::waitFor([&] { return page->WebView()->scrollView().contentOffset().y == 70; }, 5));
  // The engine scrolls and draws on its own time, and a picture from before the scroll shows
  // white below the dark bar too: each fresh picture is judged whole until one shows the
  // header half faded over the page's white body, its dark bar scrolled away.
  decltype(driver->renderScreen(1)) shot;
  const bool halfFaded = web::WebView::waitFor(
      [&] {
        if (!pageDrawn(*page, 5)) return false;
        shot = driver->renderScreen(1);
        // Dark 3b3a3e at half over white: about 9d9c9e across the header.
        return near(*shot, cg::Rect(0, 0, 375, 60), "9d9c9e", 12) > 375u * 40 &&
               near(*shot, cg::Rect(0, 70, 375, 60), "3b3a3e", 12) < 375u * 5;
      },
      20);
  png("news_dark_page_half_faded");
  ASSERT_TRUE(shot);
  EXPECT_TRUE(halfFaded) << "header pixels near 9d9c9e: " << near(*shot, cg::Rect(0, 0, 375, 60), "9d9c9e", 12)
                         << ", dark bar pixels under it: " << near(*shot, cg::Rect(0, 70, 375, 60), "3b3a3e", 12);
  // Back over the top the header goes.
  scroll.setContentOffset({0, -5});
  EXPECT_EQ(page->naviView()->alpha(), 0);
}

TEST_F(WebDetailPages, PullToRefreshEndsOnCommitOrAfterFiveSeconds) {
  show(serverPages, "9001", 1);
  click(*page, "act-setAddStock");
  ASSERT_TRUE(web::WebView::waitFor([&] { return page->addModel()->ID().value_or("") == "600001.SH"; }, 10));
  const std::string path = "/importantnews/appInside/1/9001";
  const size_t loads = pageServer.httpRoutes().requestCount(path);

  // Ended by the new page's commit; the follow subject starts empty again.
  page->refreshHeader()->beginRefreshing();
  driver->settle();
  EXPECT_TRUE(page->refreshHeader()->isRefreshing());
  EXPECT_EQ(page->addModel()->ID().value_or("-"), "");
  ASSERT_TRUE(seen(pageServer, path, loads + 1));
  ASSERT_TRUE(web::WebView::waitFor([&] { return !page->refreshHeader()->isRefreshing(); }, 20));
  EXPECT_FALSE(page->IsRefresh());
  ASSERT_TRUE(loaded(*page));

  // A page that never answers: the header ends after 5 s of the clock, not at the
  // first refresh's earlier cap.
  driver->advance(3);
  kvxsim::NewsPageScript silent;
  silent.silent = true;
  serverPages.script("9001", silent);
  page->refreshHeader()->beginRefreshing();
  driver->settle();
  ASSERT_TRUE(seen(pageServer, path, loads + 2));
  driver->advance(2.5);  // past the first refresh's cap
  EXPECT_TRUE(page->refreshHeader()->isRefreshing());
  driver->advance(2.4);
  EXPECT_TRUE(page->refreshHeader()->isRefreshing());
  driver->advance(0.2);
  EXPECT_FALSE(page->refreshHeader()->isRefreshing());
  page->WebView()->stopLoading();
}

TEST_F(WebDetailPages, ALoadThatFailsBeforeItCommitsHidesTheCoverAndTheLoading) {
  net::testing::RefusingPort closed;
  ASSERT_NE(closed.port(), 0);
  const std::string url = "http://" + closed.address() + "/importantnews/appInside/1/1";
  page->SetContent_ID("", -1, false, "", url, 0);
  EXPECT_FALSE(page->zload()->isHidden());
  EXPECT_FALSE(page->mengView()->isHidden());
  ASSERT_TRUE(web::WebView::waitFor([&] { return page->zload()->isHidden(); }, 20));
  EXPECT_TRUE(page->mengView()->isHidden());
  EXPECT_TRUE(pageHost->calls.empty());  // no page to ask
}
