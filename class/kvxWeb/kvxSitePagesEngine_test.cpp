// The shipped hybrid site in the web engine, against the demo server's page site and news:
// the information columns and their articles, the mine page's login state and entries (one
// request per tap), the not-found page, and the same pages without the engine. The engine
// tests need a display (ctest runs the program under xvfb-run) and skip without one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "KVXUserInfoDeal.h"
#include "NSString_kvxExtern.h"
#include "SimMarket.h"
#include "SimNews.h"
#include "SimOptionChain.h"
#include "SimPriceAlert.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "graphics/Image.h"
#include "kvxHTTPData.h"
#include "kvxGCDDataSocket.h"
#include "kvxHTTPDataExten.h"
#include "kvxLocalService.h"
#include "kvxMoblieStockComm.h"
#include "kvxWebViewTestSupport_test.h"
#include "web/HeadlessPage.h"

namespace {

namespace fs = std::filesystem;

std::string sitePagesShippedSite() { return (kvx::testing::sourceDir() / "resources/kvx.bundle/site").string(); }

class SitePagesFixture : public kvxwebtest::BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    sim.onFunction(255, kvxsim::pageSiteHandler(sitePagesShippedSite()));
    news = std::make_unique<kvxsim::News>(sim);
    // The app's page values (login state, accounts) and the action service the page action
    // route reaches the router through.
    kvxHTTPDataExten::registerHooks();
    kvxRegisterLocalService();
    // The shipped not-found page.
    const fs::path plist = bundle.root() / "kvx.bundle/plist";
    fs::create_directories(plist);
    fs::copy_file(kvx::testing::sourceDir() / "resources/kvx.bundle/plist/kvx404.html", plist / "kvx404.html",
                  fs::copy_options::overwrite_existing);
    kvxResetResourceCachesForTests();
  }
  void TearDown() override {
    news.reset();
    BrowserTest::TearDown();
  }
  bool open(const std::string& path) {
    size_t before = owner->finishes.size();
    web->setWebURL(base + path);
    return web::WebView::waitFor([&] { return owner->finishes.size() > before && top() && !top()->isLoading(); }, 20);
  }
  std::unique_ptr<kvxsim::News> news;
};

class SitePagesEngine : public SitePagesFixture {
 protected:
  bool headless() const override { return false; }
  void SetUp() override {
    if (!web::WebView::engineAvailable()) GTEST_SKIP() << "no display: the engine does not run";
    SitePagesFixture::SetUp();
  }
  std::string js(const std::string& script) { return top()->stringByEvaluatingJavaScriptFromString(script); }
  // Waits until the script's filled element says it is done.
  bool filled(const std::string& id, const std::string& state = "filled") {
    return web::WebView::waitFor(
        [&] { return js("(document.getElementById('" + id + "')||{getAttribute(){}}).getAttribute('data-state')") == state; },
        20);
  }
  // An element's box in the page (CSS pixels are points here), by selector.
  cg::Rect box(const std::string& selector) {
    std::string r = js("(function(){var e=document.querySelector('" + selector +
                       "');if(!e)return '';var b=e.getBoundingClientRect();return [b.left,b.top,b.width,b.height].join(',');})()");
    auto v = ns::componentsSeparatedByString(r, ",");
    if (v.size() != 4) return cg::Rect();
    return cg::Rect(std::stod(v[0]), std::stod(v[1]), std::stod(v[2]), std::stod(v[3]));
  }
  // Waits for a snapshot that shows text inside the box: its pixels darker than the limit.
  int darkPixels(const cg::Rect& r, int redBelow = 110) {
    int dark = 0;
    web::WebView::waitFor([&] {
      top()->takeSnapshot();
      auto img = top()->pageSnapshot();
      if (!img || img->size().width <= 0) return false;
      const double s = img->pixelWidth() / img->size().width;
      dark = 0;
      for (int y = int(r.minY() * s); y < int(r.maxY() * s) && y < img->pixelHeight(); ++y)
        for (int x = int(r.minX() * s); x < int(r.maxX() * s) && x < img->pixelWidth(); ++x)
          if (y >= 0 && x >= 0 && img->pixelAt(x, y).r < redBelow) ++dark;
      return dark > 20;
    });
    return dark;
  }
  // A tap on the middle of an element, through the window (the browser's frame starts at y 64).
  void tapOn(const std::string& selector) {
    cg::Rect b = box(selector);
    ASSERT_GT(b.width(), 0) << selector;
    screen.driver.tapAt({b.midX(), 64 + b.midY()});
  }
};

TEST_F(SitePagesEngine, ColumnsListTheDemoServersHeadlinesAndOpenTheirArticles) {
  struct Case {
    const char* page;
    const char* column;
  } cases[] = {{"/zx/zx_jrtt.html", "jrtt"}, {"/zx/zx_ssgd.html", "ssgd"}, {"/zx/zx_zxg.html", "zxg"},
               {"/zx/zx_gsyj.html", "gsyj"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    make();
    ASSERT_TRUE(open(c.page));
    ASSERT_TRUE(filled("zx-list")) << js("document.body.innerText");
    auto items = kvxsim::News::shownItems(c.column);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(js("String(document.querySelectorAll('#zx-list a').length)"), std::to_string(items.size()));
    EXPECT_EQ(js("document.querySelector('#zx-list .zx-title').textContent"), items[0].second->title);
    EXPECT_EQ(js("document.querySelector('#zx-list .zx-meta').children[0].textContent"), items[0].first.substr(5));
    EXPECT_EQ(js("document.querySelector('#zx-list .zx-meta').children[1].textContent"), items[0].second->source);
    EXPECT_EQ(owner->titles.back(), kvxsim::News::columnTitle(c.column));
    // The demo server was asked through the channel route, for this column.
    auto asked = sim.requests(kvxsim::kSimNewsList);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().field("column"), c.column);
    // The first headline is drawn inside the view.
    cg::Rect first = box("#zx-list li");
    EXPECT_GE(first.minY(), 0);
    EXPECT_LE(first.maxY(), 603);
    EXPECT_GT(darkPixels(first), 20);
    png(std::string("site_zx_") + c.column);
  }
  // The last column's first row opens its article as a page over the list.
  const kvxsim::NewsItem* item = kvxsim::News::shownItems("gsyj")[0].second;
  tapOn("#zx-list a");
  ASSERT_TRUE(web::WebView::waitFor([&] { return web->GetAyWebViews().size() == 2 && !top()->isLoading(); }, 20));
  ASSERT_TRUE(filled("zx-article")) << js("document.body.innerText");
  EXPECT_EQ(js("document.querySelector('#zx-article h1').textContent"), item->title);
  EXPECT_EQ(js("String(document.querySelectorAll('#zx-article p').length)"), std::to_string(item->paragraphs.size()));
  EXPECT_EQ(sim.requests(kvxsim::kSimNewsArticle).back().field("id"), item->id);
  EXPECT_GT(darkPixels(box("#zx-article h1")), 20);
  png("site_zx_article");
}

// The options pages name the demo chain's months and expiry days as the demo server has them
// (its market's date), not fixed ones.
TEST_F(SitePagesEngine, OptionPagesTakeTheMonthsAndExpiryDaysOfTheDemoChain) {
  // The first call of 510001 in the k-th month listed.
  auto monthOf = [](size_t k) {
    std::vector<int32_t> expiries;
    for (const auto& c : kvxsim::OptionChain::demo().contracts())
      if (c.underlying == "510001" && (expiries.empty() || expiries.back() != c.expiry)) {
        expiries.push_back(c.expiry);
        if (expiries.size() == k + 1) return c;
      }
    return kvxsim::OptionContract{};
  };
  auto near = monthOf(0), next = monthOf(1);
  ASSERT_FALSE(near.month.empty());
  ASSERT_FALSE(next.month.empty());
  auto monthText = [](const kvxsim::OptionContract& c) { return std::to_string(std::stoi(c.month.substr(2, 2))) + "月"; };
  const std::string day = std::to_string(near.expiry / 10000) + "年" + std::to_string(near.expiry / 100 % 100) + "月" +
                          std::to_string(near.expiry % 100) + "日";
  make();
  ASSERT_TRUE(open("/jy/ggqq/ggqq_ctbj.html"));
  const std::string first = "section[data-code=\"510001\"] ";
  // Every month and day of the page named, both underlyings'.
  const std::string unnamed =
      "String([].filter.call(document.querySelectorAll('.m1,.d1'),function(e){return e.textContent==='近月'||e.textContent==='--';}).length)";
  ASSERT_TRUE(web::WebView::waitFor([&] { return js(unnamed) == "0"; }, 20)) << js("document.body.innerText");
  EXPECT_EQ(js("document.querySelector('" + first + ".d1').textContent"), day);
  EXPECT_EQ(js("document.querySelector('" + first + "td.c').textContent"), "50ETF购" + monthText(near) + "2300");
  // Each row's code is the listed contract's, its month digit included.
  EXPECT_EQ(js("document.querySelector('" + first + "td').textContent"), near.code);
  EXPECT_FALSE(sim.requests(20411).empty());
  png("site_option_quotes");
  make();
  ASSERT_TRUE(open("/jy/ggqq/ggqq_tjhy.html"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("String(document.querySelectorAll('.m2').length)") != "0" &&
                                                   js("String([].filter.call(document.querySelectorAll('.m1,.m2'),function(e){return e.textContent==='近月'||e.textContent==='次月';}).length)") == "0"; }, 20));
  EXPECT_EQ(js("document.querySelector('" + first + ".m1').textContent"), monthText(near));
  EXPECT_EQ(js("document.querySelector('" + first + ".m2').textContent"), monthText(next));
}

// An article opened from a column is left by its 返回, and the column's headlines are there
// again; asked to go back to its start (the screen shown again, as after a stock it names was
// opened and closed) it stays as it was.
TEST_F(SitePagesEngine, AnArticleOverItsColumnIsLeftByItsBackControlAndStaysWhenTheScreenComesBack) {
  ASSERT_TRUE(open("/zx/zx_jrtt.html"));
  ASSERT_TRUE(filled("zx-list"));
  // The headline's own click (a tap on it is the test above): the article over the column.
  auto openFirst = [&] {
    ASSERT_GT(darkPixels(box("#zx-list a")), 20);
    js("document.querySelector('#zx-list a').click(); ''");
    ASSERT_TRUE(web::WebView::waitFor([&] { return web->GetAyWebViews().size() == 2 && !top()->isLoading(); }, 20));
    ASSERT_TRUE(filled("zx-article"));
  };
  openFirst();
  EXPECT_EQ(js("document.getElementById('zx-back').textContent"), "‹ 返回");
  EXPECT_GT(darkPixels(box("#zx-back"), 230), 20);
  png("site_zx_article_back");
  tapOn("#zx-back");
  ASSERT_TRUE(web::WebView::waitFor([&] { return web->GetAyWebViews().size() == 1; }, 20));
  EXPECT_EQ(js("document.body.getAttribute('data-column')"), "jrtt");
  ASSERT_TRUE(filled("zx-list"));
  EXPECT_EQ(js("String(document.querySelectorAll('#zx-list a').length)"),
            std::to_string(kvxsim::News::shownItems("jrtt").size()));
  // The screen asks the top page to go back to its start when it is shown again.
  openFirst();
  const std::string title = js("document.querySelector('#zx-article h1').textContent");
  top()->evaluateJavaScript("GoBackOnLoad();");
  js("''");  // the script above has run once this answers
  EXPECT_EQ(web->GetAyWebViews().size(), 2u);
  EXPECT_EQ(js("document.querySelector('#zx-article h1').textContent"), title);
}

// The detail screen's 预警 page over a demo market at 10:31: the security's quote as the
// market has it, an alert saved and cleared on the demo server, a wrong one refused.
class AlertPageEngine : public SitePagesEngine {
 protected:
  void SetUp() override {
    SitePagesEngine::SetUp();
    if (IsSkipped()) return;
    market.setTime({20170322, 10, 31});
    alerts = std::make_unique<kvxsim::PriceAlerts>(sim, market);
  }
  void TearDown() override {
    alerts.reset();
    SitePagesEngine::TearDown();
  }
  std::string fixed(int32_t v, const kvxsim::Instrument& i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", i.decimals, v / static_cast<double>(i.divisor));
    return buf;
  }
  std::string text(const char* id) { return js(std::string("document.getElementById('") + id + "').textContent"); }
  void fill(const char* id, const std::string& value) {
    js(std::string("document.getElementById('") + id + "').value='" + value + "'");
  }
  kvxsim::Market market;
  std::unique_ptr<kvxsim::PriceAlerts> alerts;
};

TEST_F(AlertPageEngine, TheQuoteOfTheSecurityAndItsAlertSavedAndCleared) {
  const kvxsim::Instrument* i = market.find("600005");
  ASSERT_TRUE(i);
  const kvxsim::Quote q = market.quote(*i);
  ASSERT_TRUE(q.trading);
  ASSERT_TRUE(open("/hq/hq_warning_set.html?stockcode=600005"));
  ASSERT_TRUE(filled("alert-note", "loaded")) << text("alert-note");
  EXPECT_EQ(owner->titles.back(), "股价提醒");
  EXPECT_EQ(text("alert-name"), i->name);
  EXPECT_EQ(text("alert-code"), "600005");
  EXPECT_EQ(text("alert-price"), fixed(q.last, *i));
  EXPECT_EQ(text("alert-change"), (q.change() > 0 ? "+" : "") + fixed(q.change(), *i));
  EXPECT_EQ(text("alert-note"), "尚未设置提醒");
  EXPECT_EQ(sim.requests(kvxsim::kSimPriceAlert).back().field("code"), "600005");
  EXPECT_GT(darkPixels(box("#alert-name")), 20);

  // Above and below the price: kept by the demo server, shown again when the page reloads.
  const std::string up = fixed(q.last + 50, *i), down = fixed(q.last - 50, *i);
  fill("alert-up", up);
  fill("alert-down", down);
  fill("alert-rise", "5");
  tapOn("#alert-save");
  ASSERT_TRUE(filled("alert-note", "saved")) << text("alert-note");
  EXPECT_EQ(text("alert-note"), "提醒已保存");
  kvxsim::SimAlert kept = alerts->alertOf("600005");
  EXPECT_EQ(kept.up, up);
  EXPECT_EQ(kept.down, down);
  EXPECT_EQ(kept.rise, "5");
  fill("alert-up", "");
  js("GoBackOnLoad()");
  ASSERT_TRUE(web::WebView::waitFor([&] { return text("alert-note") == "已设置提醒"; }, 10)) << text("alert-note");
  EXPECT_EQ(js("document.getElementById('alert-up').value"), up);
  // The picture waits for a snapshot of the changed page.
  const uint64_t shots = top()->snapshotCount();
  top()->takeSnapshot();
  ASSERT_TRUE(web::WebView::waitFor([&] { return top()->snapshotCount() > shots; }));
  screen.driver.settle();
  png("site_price_alert");

  // "涨到" at the price is refused on the page; the server is not asked.
  const size_t asked = sim.requests(kvxsim::kSimPriceAlert).size();
  fill("alert-up", fixed(q.last, *i));
  tapOn("#alert-save");
  ASSERT_TRUE(filled("alert-note", "error"));
  EXPECT_EQ(text("alert-note"), "涨到的价格应高于最新价");
  EXPECT_EQ(sim.requests(kvxsim::kSimPriceAlert).size(), asked);
  EXPECT_EQ(alerts->alertOf("600005").up, up);

  tapOn("#alert-clear");
  ASSERT_TRUE(filled("alert-note", "cleared")) << text("alert-note");
  EXPECT_TRUE(alerts->alertOf("600005").up.empty());
  EXPECT_EQ(js("document.getElementById('alert-up').value"), "");
}

TEST_F(AlertPageEngine, AnUnknownSecuritySaysSo) {
  ASSERT_TRUE(open("/hq/hq_warning_set.html?stockcode=999999"));
  ASSERT_TRUE(filled("alert-note", "error"));
  EXPECT_EQ(text("alert-note"), "没有这个证券: 999999");
  ASSERT_TRUE(open("/hq/hq_warning_set.html"));
  ASSERT_TRUE(filled("alert-note", "error"));
  EXPECT_EQ(text("alert-note"), "没有指定证券");
}

TEST_F(SitePagesEngine, AnArticleThatIsNotThereSaysSo) {
  ASSERT_TRUE(open("/zx/zx_article.html?id=9999"));
  ASSERT_TRUE(filled("zx-article", "error"));
  EXPECT_EQ(js("document.querySelector('#zx-article').innerText"), "没有找到这篇资讯");
}

// The news server gone (the connection closed unanswered) or failing: a column or an
// article says its load failed, not that there is no news. After either, the page shown
// again asks again and the next page opened loads.
class SitePagesNewsFails : public SitePagesEngine {
 protected:
  void check(const std::string& page, const std::string& box) {
    struct Case {
      const char* what;
      kvxsim::Answer answer;
    } cases[] = {{"an error", kvxsim::Answer::error(-1, "系统繁忙")}, {"closed", kvxsim::Answer::close()}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      for (int fn : {kvxsim::kSimNewsList, kvxsim::kSimNewsArticle})
        sim.onFunction(fn, [a = c.answer](const kvxsim::Request&) { return a; });
      make();
      ASSERT_TRUE(open(page));
      ASSERT_TRUE(filled(box, "error")) << js("document.body.innerText");
      EXPECT_EQ(js("document.getElementById('" + box + "').innerText"), "加载失败,请稍后再尝试刷新");
      news.reset();
      news = std::make_unique<kvxsim::News>(sim);
      if (c.answer.kind == kvxsim::Answer::Kind::Close) {
        // The channel reconnects after the drop once its least pause between connects has
        // passed on the dispatch clock, which stands still here: the page's next request
        // before that waits for it.
        screen.clock.advance(std::chrono::duration<double>(kvxGCDDataSocket::kMinConnectInterval));
        ASSERT_TRUE(web::WebView::waitFor(
            [] {
              auto s = kvxMoblieStockComm::getShareInstance(2)->dataSocket();
              return s && s->isConnected() && !s->isDisConnected();
            },
            20));
      }
      js("GoBackOnLoad()");
      EXPECT_TRUE(filled(box)) << js("document.body.innerText");
      // The next page opened over the same server loads too.
      make();
      ASSERT_TRUE(open(page));
      EXPECT_TRUE(filled(box)) << js("document.body.innerText");
    }
  }
};

TEST_F(SitePagesNewsFails, AColumnSaysItsLoadFailed) { check("/zx/zx_jrtt.html", "zx-list"); }

TEST_F(SitePagesNewsFails, AnArticleSaysItsLoadFailed) {
  check("/zx/zx_article.html?id=" + kvxsim::News::shownItems("jrtt")[0].second->id, "zx-article");
}

TEST_F(SitePagesEngine, MinePageShowsTheLoginStateAndEachTapIsOneRequest) {
  ASSERT_TRUE(open("/mall/project/views/index.html"));
  ASSERT_TRUE(filled("mine-state", "out"));
  EXPECT_EQ(js("document.getElementById('mine-state').textContent"), "未登录");
  EXPECT_EQ(js("String(document.getElementById('mine-login').hidden)"), "false");
  EXPECT_EQ(js("String(document.getElementById('mine-logout').hidden)"), "true");  // nothing to log out
  EXPECT_EQ(owner->titles.back(), "我的");
  EXPECT_GT(darkPixels(box("ul li")), 20);
  png("site_mine");

  struct Case {
    const char* selector;
    std::string routed;
  } cases[] = {
      {"#mine-login", "3100:10401/?"},
      {"a[data-action*=\"12342\"]", "3102:12342/?"},
      {"a[data-action*=\"12341\"]", "3102:12341/?"},
      {"a[data-action*=\"12330\"]", "3102:12330/?"},
      {"a[data-action*=\"10061\"]", "3100:10061/?fullscreen=1&&secondtype=9&&url=/set/set_index.html"},
  };
  std::vector<std::string> expected;
  routed.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    expected.push_back(c.routed);
    tapOn(c.selector);
    ASSERT_TRUE(web::WebView::waitFor([&] { return routed.size() >= expected.size(); }, 10));
    // Each tap's one request: a second one of a tap would stand before the next tap's.
    EXPECT_EQ(routed, expected);
  }
  // The page stayed: the entries are no links for the view to open as pages.
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
  EXPECT_NE(top()->URL().find("/mall/project/views/index.html"), std::string::npos) << top()->URL();

  // After a trade login the page shows the account when the screen comes back.
  // A ten-character account: the page masks it by the app's one rule, as the titles do.
  const std::string account = "8800000123";
  kvxwebtest::logInOrdinary(account, {});
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  kvxHTTPDataExten::refreshSnapshot();  // what the route reads off the main thread
  js("GoBackOnLoad()");
  ASSERT_TRUE(filled("mine-state", "in")) << js("document.getElementById('mine-state').textContent");
  EXPECT_EQ(kvxSecuretextEx(account), "880**123");
  EXPECT_EQ(js("document.getElementById('mine-state').textContent"), "资金账号 " + kvxSecuretextEx(account));
  EXPECT_EQ(js("String(document.getElementById('mine-login').hidden)"), "true");
  // Logged in, the page offers the app's logout (which asks first).
  EXPECT_EQ(js("String(document.getElementById('mine-logout').hidden)"), "false");
  routed.clear();
  tapOn("#mine-logout a");
  ASSERT_TRUE(web::WebView::waitFor([&] { return !routed.empty(); }, 10));
  EXPECT_EQ(routed, std::vector<std::string>{"3100:10302/?"});
  // The picture waits for a snapshot of the changed page.
  const uint64_t shots = top()->snapshotCount();
  top()->takeSnapshot();
  ASSERT_TRUE(web::WebView::waitFor([&] { return top()->snapshotCount() > shots; }));
  screen.driver.settle();
  png("site_mine_logged_in");
}

// The service pages show the logged-in account as the app masks it, never whole and never
// by a rule of their own: the demo's six-character account as on 我的 and the trade titles.
TEST_F(SitePagesEngine, ServicePagesShowTheAccountByTheAppsMask) {
  kvxwebtest::logInOrdinary("880001", {});
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  kvxHTTPDataExten::refreshSnapshot();
  ASSERT_EQ(kvxSecuretextEx(std::string("880001")), "88**01");
  struct Case {
    const char* page;
    const char* id;
  } cases[] = {{"/plwa/left/login.html", "lf-account"},
               {"/plwa/hudong/index.html", "hd-who"},
               {"/plwa/chaogen/shareset.html", "sh-who"},
               {"/trade/hk/open.html", "hk-who"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_TRUE(open(c.page));
    ASSERT_TRUE(filled(c.id, "in")) << js(std::string("document.getElementById('") + c.id + "').textContent");
    const std::string shown = js(std::string("document.getElementById('") + c.id + "').textContent");
    EXPECT_NE(shown.find("资金账号 88**01"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("880001"), std::string::npos) << shown;
  }
}

// The wealth pages show the products the home's cards were built from, by id: the card's
// own terms, never another product's.
TEST_F(SitePagesEngine, WealthPagesShowTheCardsOwnProduct) {
  const char* store = "PLWA_RXLC_PRODUCTS";
  const std::string dir = "/mall/project/views/lct/cjgy/";
  // Before the home had its list the page says what to do, whatever the id.
  kvxHTTPData::getShareInstance()->setlocalValue(store, std::nullopt);
  ASSERT_TRUE(open(dir + "detail.html?productId=P10001&productNm=x"));
  ASSERT_TRUE(filled("terms", "error"));
  EXPECT_EQ(js("document.getElementById('terms').textContent"), "暂无产品信息，请返回首页刷新后再试");
  kvxHTTPData::getShareInstance()->setlocalValue(
      store, std::string(R"([{"product_id":"P10001","product_name":"甲","card_yield":"4.85%","card_min":"1万元起购",)"
                         R"("card_risk":"中等风险","page_url":"detail.html?productId=P10001"},)"
                         R"({"product_id":"B30001","product_name":"乙","card_yield":"5.67%","card_min":"5万元起购",)"
                         R"("card_risk":"中高风险","page_url":"detailBk.html?productId=B30001"}])"));
  struct Case {
    const char* page;
    const char* id;
    const char* state;
    const char* text;
  } cases[] = {
      {"detailBk.html", "B30001", "filled",
       "产品名称乙产品代码B30001近3个月收益率5.67%起购金额5万元起购风险等级中高风险"},
      {"detail.html", "P10001", "filled",
       "产品名称甲产品代码P10001近3个月收益率4.85%起购金额1万元起购风险等级中等风险"},
      {"detail.html", "P99999", "empty", "未找到产品丙，请返回首页刷新后再试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(open(dir + c.page + "?productId=" + c.id +
                     "&productStatus=1&tacode=98&productNm=" + ns::percentEncode("丙", "")));
    ASSERT_TRUE(filled("terms", c.state)) << js("document.body.innerText");
    EXPECT_EQ(js("document.getElementById('terms').textContent"), c.text);
  }
  png("site_wealth_product");
  // The list: every product, each a link to its own page.
  ASSERT_TRUE(open(dir + "productList.html?pgtype=bk"));
  ASSERT_TRUE(filled("list")) << js("document.body.innerText");
  EXPECT_EQ(js("String(document.querySelectorAll('#list a').length)"), "2");
  EXPECT_EQ(js("document.querySelectorAll('#list a')[1].getAttribute('href')"), "detailBk.html?productId=B30001");
  EXPECT_EQ(js("document.querySelector('#list .kvx-meta').textContent"), "近3个月收益率 4.85%　1万元起购　中等风险");
}

// The audio page shows the entry the home's marquee showed, and its player says there is
// no sound here instead of changing nothing.
TEST_F(SitePagesEngine, AudioPageShowsTheMarqueesEntryAndSaysItCannotPlay) {
  kvxHTTPData::getShareInstance()->setlocalValue(
      "PLWA_MORNING_MEETING",
      std::string(R"([{"id":"3001","info_id":"88001","title":"晨会纪要：甲","publish_date":"2026-12-28"}])"));
  ASSERT_TRUE(open("/plwa/discover/audio.html?id=3001&catalog_id=88001"));
  ASSERT_TRUE(
      web::WebView::waitFor([&] { return js("document.getElementById('title').textContent") == "晨会纪要：甲"; }, 20));
  EXPECT_EQ(js("document.getElementById('date').textContent"), "2026-12-28");
  js("document.getElementById('play').click()");
  EXPECT_EQ(js("document.getElementById('state').textContent"), "演示环境暂无音频，无法播放");
  ASSERT_TRUE(open("/plwa/discover/audio.html?id=9999&catalog_id=88001"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.getElementById('state').textContent") != ""; }, 20));
  EXPECT_EQ(js("document.getElementById('state').textContent"), "未找到该期晨会，请返回首页刷新后再试");
}

TEST_F(SitePagesEngine, TheNotFoundPageLaysOutInsideTheView) {
  ASSERT_TRUE(open("/zx/zx_none.html"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return js("document.getElementById('kvxpath').textContent") != ""; }, 10));
  EXPECT_EQ(js("document.getElementById('kvxpath').textContent"), "/zx/zx_none.html");
  // Every part from the picture down lies inside the view, clear of a title bar floating
  // over its top 64 points (the mine screen's), the picture drawn.
  for (const char* part : {".pic", "h1", "#kvxpath", ".btn"}) {
    cg::Rect b = box(part);
    EXPECT_GE(b.minY(), 64) << part;
    EXPECT_LE(b.maxY(), 603) << part;
    EXPECT_GT(b.height(), 0) << part;
  }
  EXPECT_EQ(js("String(document.scrollingElement.scrollTop)"), "0");
  EXPECT_GT(darkPixels(box("h1")), 20);
  EXPECT_GT(darkPixels(box(".pic"), 215), 20);  // its grey ring on the lighter ground
  png("site_not_found");
}

// Without the engine: the page's text stands in for it.
class SitePagesHeadless : public SitePagesFixture {};

TEST_F(SitePagesHeadless, PagesShowTheirStaticText) {
  struct Case {
    const char* page;
    std::vector<std::string> texts;
  } cases[] = {
      {"/mall/project/views/index.html", {"我的", "交易账户", "未登录", "登录", "持仓", "委托", "银证转账", "设置"}},
      {"/zx/zx_jrtt.html", {"今日头条", "正在加载…"}},
      {"/set/set_index.html", {"设置", "行情刷新设置", "K线设置", "服务器设置", "推送时间设置", "推荐给好友", "关于"}},
      // The local server's "not found" answer is a page too (its path is a script's).
      {"/zx/zx_none.html", {"Opps！", "没有找到您要的页面", "重新加载"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    make();
    ASSERT_TRUE(open(c.page));
    std::shared_ptr<web::HeadlessPageView> text;
    for (const auto& v : top()->subviews())
      if (auto t = std::dynamic_pointer_cast<web::HeadlessPageView>(v)) text = t;
    ASSERT_TRUE(text);
    std::vector<std::string> shown;
    for (const auto& b : text->blocks()) shown.push_back(b.text);
    EXPECT_EQ(shown, c.texts);
    EXPECT_EQ(text->frame(), top()->bounds());
  }
  // Drawn: dark text in the rows of the mine page's entries.
  make();
  ASSERT_TRUE(open("/mall/project/views/index.html"));
  screen.driver.settle();
  auto bmp = screen.window->renderToBitmap(1);
  int dark = 0;
  for (int y = 64; y < 64 + 300; ++y)
    for (int x = 0; x < 200; ++x)
      if (bmp->pixelAt(x, y).r < 110) ++dark;
  EXPECT_GT(dark, 200);
  png("site_mine_headless");
}

}  // namespace
