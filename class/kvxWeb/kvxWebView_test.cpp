// The web view screens create, with headless page views: the placeholder site, token
// cookies, the risk questionnaire, swipes, the tool-bar buttons and the inbox clearing
// against the simulator (41047).
#include "kvxWebView.h"

#include <gtest/gtest.h>

#include "KVXUIMessageBox.h"
#include "SimAppServices.h"
#include "foundation/FileManager.h"
#include "foundation/URL.h"
#include "kvxHttpPrivate.h"
#include "kvxNewMSParse.h"
#include "kvxWebViewTestSupport_test.h"
#include "kvxZJAccountInfo.h"
#include "ui/Controls.h"

namespace {

using kvxwebtest::BrowserTest;

void webLogIn(const std::string& token) {
  kvxwebtest::logInOrdinary("880001", ns::Dictionary{{"USER_TOKEN", ns::Value(token)}});
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_TRUE(login);
  login->dictLoginInfo().set("User_Token", ns::Value(token));
}

class WebViewTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    pages.page("/a.html", "<html><head><title>a</title></head><body>a</body></html>");
    pages.page("/site/p.html", "<html><head><title>p</title></head><body>p</body></html>");
    web->setWebURL(pages.url("/a.html"));
    ASSERT_TRUE(settle());
  }
  std::optional<web::Cookie> cookie(const std::string& name) {
    for (const auto& c : web::CookieStore::shared().allCookies())
      if (c.name == name) return c;
    return std::nullopt;
  }
};

TEST_F(WebViewTest, PlaceholderSiteLinksAreFilledOnceAndSecretsStayOut) {
  settings("\"kvxapp_placeholder_sites\" = \"" + pages.url("/site/") + "|https://secure.example.net/site/\";\n");
  kvxHTTPData::getShareInstance()->setlocalValue("stockcode", "600000");
  kvxHTTPData::getShareInstance()->setlocalValue("KVXTOKEN_0", "TOKEN-SECRET");
  struct Case {
    std::string query;
    std::string want;  // the query loaded ("" for the link as it was)
  } cases[] = {
      {"Code=($STOCKCODE)&x=1", "code=600000&x=1"},
      {"a=($stockcode)-($stockcode)", "a=600000-600000"},
      {"a=($stockcode&b=2", "b=2"},                 // no closing bracket: left out
      // Filled as far as it goes; the second pass then leaves the unclosed value out.
      {"a=($stockcode)($nothing&b=2", "b=2"},
      {"t=($KVXTOKEN_0)&c=($stockcode)", "c=600000"},  // a secret never reaches another site
      {"a==1&&b=($stockcode)", "b=600000"},
      {"x=1&y=2", ""},                              // nothing to fill: loads unchanged
  };
  for (const auto& c : cases) {
    const std::string link = pages.url("/site/p.html?" + c.query);
    follow(link);
    ASSERT_TRUE(settle());
    std::string want = c.want.empty() ? link : pages.url("/site/p.html?" + c.want);
    EXPECT_EQ(top()->URL(), want) << c.query;
  }
}

TEST_F(WebViewTest, TokenCookiesGoOnlyToHttpsHostsOfTheConfiguredDomains) {
  struct Case {
    std::string url;
    std::optional<std::string> domain;
  } cases[] = {
      {"https://m.example.net/a", ".example.net"},
      {"https://example.net/a", ".example.net"},
      {"https://A.B.Demo.org/x", ".demo.org"},
      {"http://m.example.net/a", std::nullopt},                   // plain http: no token
      {"https://evil.com/?r=.example.net", std::nullopt},         // the domain only in the text
      {"https://m.example.net.evil.com/", std::nullopt},
      {"https://notexample.net/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(kvxWebView::tokenCookieDomain(c.url), c.domain) << c.url;

  // No login and no mobile number: an empty token, no mobile cookie.
  web->isAuthed = true;  // no pre-load for these hosts
  follow("https://m.example.net/a");
  auto token = cookie("user_token");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->value, "");
  EXPECT_EQ(token->domain, ".example.net");
  EXPECT_TRUE(token->secure);
  EXPECT_EQ(token->path, "/");
  ASSERT_TRUE(token->expires);
  double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_NEAR(*token->expires, now + 3600, 5);
  EXPECT_FALSE(cookie("mobilecode"));

  web::CookieStore::shared().deleteAllCookies();
  webLogIn("TOK-1");
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  follow("http://m.example.net/a");
  EXPECT_FALSE(cookie("user_token"));
  follow("https://m.example.net/a");
  ASSERT_TRUE(cookie("user_token"));
  EXPECT_EQ(cookie("user_token")->value, "TOK-1");
  ASSERT_TRUE(cookie("mobilecode"));
  EXPECT_EQ(cookie("mobilecode")->value, "13800000000");
  settle();
}

TEST_F(WebViewTest, RiskQuestionnaireScoreGoesToTheOwnerAndNeverLoads) {
  web->setTag(1122);
  const std::string scored = pages.url("/a.html?sum=37");
  follow(scored);
  EXPECT_EQ(top()->URL(), pages.url("/a.html"));  // refused also without a taker
  owner->takesScore = true;
  follow(scored);
  EXPECT_EQ(owner->scores, std::vector<int64_t>{37});
  follow(pages.url("/a.html?sum="));  // no score: loads
  ASSERT_TRUE(settle());
  EXPECT_EQ(top()->URL(), pages.url("/a.html?sum="));
  EXPECT_EQ(owner->scores.size(), 1u);
}

TEST_F(WebViewTest, SwipesAndToolbarButtons) {
  web->setBAddSwipe(true);
  auto left = web->swipeLeft;
  web->setBAddSwipe(false);
  web->setBAddSwipe(true);
  EXPECT_EQ(web->swipeLeft, left);  // made once
  ASSERT_TRUE(web->swipeRight);
  screen.driver.swipe(web.get(), ui::TestDriver::Direction::Left);
  screen.driver.swipe(web.get(), ui::TestDriver::Direction::Right);
  EXPECT_EQ(owner->swipes, 2);

  ui::Button b;
  struct Case {
    int64_t tag;
    int32_t kind;
    bool handled;
    std::string box;  // the box it asks with, "" for none
  } cases[] = {
      {6818, 0, true, ""}, {6803, 5, true, "确定清空收件箱？ "}, {6803, 6, true, "确定清空收藏夹记录？ "},
      {6803, 0, true, ""}, {77, 5, false, ""},
  };
  for (const auto& c : cases) {
    b.setTag(c.tag);
    web->nWebType = c.kind;
    EXPECT_EQ(web->OnToolbarMenuClick(b), c.handled) << c.tag;
    screen.driver.settle();
    auto* box = screen.driver.find<KVXUIMessageBox>();
    EXPECT_EQ(box != nullptr, !c.box.empty()) << c.tag << "/" << c.kind;
    if (box) {
      EXPECT_EQ(box->tag(), c.kind == 5 ? 4370 : 4369);
      EXPECT_EQ(box->m_nsTitle(), c.kind == 5 ? "清空收件箱" : "清空收藏夹");
      screen.driver.tap(screen.driver.findByText("取消"));
      screen.driver.settle();
    }
  }
  EXPECT_EQ(owner->tools, 1);

  // Favourites: confirmed, the list file is emptied and the page reloaded.
  std::string file = kvxHttpfilePathSite("InfoCenterMyNews");
  ns::FileManager::createDirectory(ns::deletingLastPathComponent(file), true);
  ns::writeFile(file, std::string_view("[1,2]"));
  web->nsURL = pages.url("/a.html");
  size_t starts = web->started.size();
  web->nWebType = 6;
  b.setTag(6803);
  web->OnToolbarMenuClick(b);
  screen.driver.settle();
  screen.driver.tap(screen.driver.findByText("清空"));
  screen.driver.settle();
  EXPECT_EQ(ns::readFileText(file), "");
  EXPECT_EQ(web->started.size(), starts + 1);
  settle();

  // Kind 8: back first removes a follow-trade chart laid over the page.
  struct Chart : ui::View {
    std::string className() const override { return "kvxChaoGenKLineView"; }
  };
  web->nWebType = 8;
  auto chart = std::make_shared<Chart>();
  web->addSubview(chart);
  EXPECT_TRUE(web->OnReturnBack());
  EXPECT_EQ(chart->superview(), nullptr);
  EXPECT_EQ(web->GetAyWebViews().size(), 1u);
}

TEST_F(WebViewTest, InboxClearingAsksTheServerAndShowsItsError) {
  kvxsim::AppServices services(sim);
  connectChannel(4);
  web->nsURL = pages.url("/a.html");
  size_t starts = web->started.size();
  web->ClearInBox(true);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::milliseconds(5000), 41047));
  EXPECT_EQ(sim.requests(41047).at(0).fields.get("id"), ns::Value("!"));
  ASSERT_TRUE(web::WebView::waitFor([&] { return web->started.size() > starts; }));
  EXPECT_EQ(screen.driver.findByClass("KVXUIMessageBox"), nullptr);
  settle();

  services.setInboxClearFailure(std::make_pair(-7, std::string("收件箱正忙")));
  starts = web->started.size();
  web->ClearInBox(true);
  ASSERT_TRUE(web::WebView::waitFor([&] { return screen.driver.findByText("收件箱正忙") != nullptr; }));
  EXPECT_EQ(screen.driver.find<KVXUIMessageBox>()->m_nsTitle(), "清空收件箱");
  EXPECT_EQ(web->started.size(), starts);  // the page stays as it is

  // The request counter wraps from 65534 to 1; answers to older numbers are not taken.
  web->_nkvxReqNo = 65534;
  web->ClearInBox(true);
  EXPECT_EQ(web->_nkvxReqNo, 1);
  auto stale = std::make_shared<kvxNewMSParse>();
  EXPECT_EQ(web->OnCommNotify(stale, 4), 0u);
}

}  // namespace
