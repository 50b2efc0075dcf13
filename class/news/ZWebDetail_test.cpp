// The web detail page: its page table and address rules, the script literals and the
// origins the user's token may go to, the page's answers (scripted by the test) and what
// they change, the follow subject and the follow button through the subscription model at
// the simulator, every "morv://" action word and the order in which words are matched, the
// stock links and the host's payloads. The page's requests go to the simulator's pages;
// scripts are answered by the test, so these run with or without the web engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "NewsDetailTestSupport_test.h"
#include "web/HeadlessPage.h"
#include "ZRLSubscribeController.h"
#include "foundation/Text.h"
#include "net/LocalHost.h"
#include "web/WebView.h"
#include "kvx_test_queues.h"

namespace {

std::string wdModel(const searchModel& m) {
  return "ID=" + m.ID().value_or("-") + " name=" + m.name().value_or("-") + " code=" + m.code().value_or("-") +
         " type=" + m.type().value_or("-") + " content=" + m.contentID().value_or("-") + (m.isAdd() ? " added" : "");
}

std::string wdStock(const ns::Value& s) {
  return "[" + s["Name"].stringValue() + " " + s["Code"].stringValue() + " " + s["StockType"].stringValue() + "]";
}

std::string wdHostCall(int32_t type, const ns::Dictionary& info) {
  std::string out = "host " + std::to_string(type);
  if (type == 1) {
    if (const ns::Value* list = info.find("stockData")) {
      out += " index=" + info.get("index").stringValue() + " ";
      for (const auto& s : list->array()) out += wdStock(s);
      EXPECT_EQ(info.size(), 2u);
    } else {
      out += " " + wdStock(ns::Value(info));
      EXPECT_EQ(info.size(), 3u);
    }
    return out;
  }
  for (const auto& [k, v] : info) out += " " + k + "=" + v.stringValue();
  return out;
}

class WebDetailLinks : public NewsDetailHeadlessFixture {
 protected:
  void SetUp() override {
    NewsDetailHeadlessFixture::SetUp();
    if (IsSkipped()) return;
    page = standAlonePage();
    page->SetContent_ID("9001", 1, false, "要闻", "", 0);
    ASSERT_TRUE(loaded(*page));
    mark();
  }
  void mark() {
    hostMark = host->calls.size();
    pageMark = pageHost->calls.size();
    modelMark = pageHost->models.size();
    subscribed = news.subscriptions("u1");
    localIDs = ZRLModel::shareZRLModel()->getDYIDs();
  }
  // What happened since the mark, one line each.
  std::vector<std::string> effects() {
    driver->settle();
    driver->advance(1);  // pushes and pops end
    ZRLModel::shareZRLModel();
    std::vector<std::string> out;
    for (size_t i = hostMark; i < host->calls.size(); ++i) out.push_back(wdHostCall(host->calls[i].first, host->calls[i].second));
    size_t m = modelMark;
    for (size_t i = pageMark; i < pageHost->calls.size(); ++i) {
      std::string c = "page " + pageHost->calls[i];
      if (pageHost->calls[i] == "setAddButton" && m < pageHost->models.size()) c += " " + wdModel(pageHost->models[m++]);
      out.push_back(c);
    }
    const auto& stack = nav->viewControllers();
    if (std::find(stack.begin(), stack.end(), holder) == stack.end()) {
      out.push_back("pop");
      nav->pushViewController(holder, false);
    } else if (stack.back() != holder) {
      if (auto d = std::dynamic_pointer_cast<ZHomeDetailsController>(stack.back())) {
        out.push_back("push detail " + std::to_string(d->bannerType()) + " ID=" + d->ID() + " url=" + d->url() +
                      " title=" + d->TitleStr());
        EXPECT_EQ(d->zrlDelegate(), host);
      } else {
        out.push_back("push " + stack.back()->className());
      }
      nav->popToViewController(holder, false);
    }
    driver->settle();
    // A subscription changes the local list at once and reaches the server in the background.
    if (ZRLModel::shareZRLModel()->getDYIDs() != localIDs) {
      web::WebView::waitFor([&] { return news.subscriptions("u1") != subscribed; }, 10);
      std::string now;
      for (const auto& id : news.subscriptions("u1")) now += (now.empty() ? "" : ",") + id;
      out.push_back("subscriptions [" + now + "]");
    }
    mark();
    return out;
  }
  // The page's decision on a link, and what it did.
  // A link of the page itself: the engine names the page's own origin as the asker.
  std::vector<std::string> follow(const std::string& url, bool* allowed = nullptr) {
    web::URLRequest r(url);
    r.frameOrigin = net::browserOriginOf(page->WebView()->URL()).value_or("");
    bool ok = page->shouldStartLoadWithRequest(*page->WebView(), r, web::NavigationType::LinkClicked);
    if (allowed) *allowed = ok;
    EXPECT_FALSE(ok) << url;
    return effects();
  }

  std::shared_ptr<ZWebDetailController> page;
  size_t hostMark = 0, pageMark = 0, modelMark = 0;
  std::vector<std::string> subscribed;
  std::string localIDs;
};

using Effects = std::vector<std::string>;

TEST_F(NewsDetailHeadlessFixture, PageTableAndAddressRules) {
  const std::string server = serverBase(), s = siteBase();
  const struct {
    int32_t type;
    std::string base;
  } table[] = {
      {17, s + "v1.5.0/todayknow/appInside/"},      {18, s + "v1.5.0/onlooker/appInside/"},
      {19, s + "v1.5.0/stockradar/appInside/"},     {20, s + "v1.6.0/fundamentalStock/appInside/"},
      {21, s + "v1.5.0/predict/appInside/"},        {22, server + "hotTuyere/appInside/"},
      {39, server + "hotTuyere/appInside/"},        {37, s + "v1.5.0/notice/appInside/"},
      {38, s + "v1.6.0/monsterStock/appInside/"},   {41, s + "v1.6.0/eventDriven/appInside/"},
      {47, s + "v1.7.0/newbieFinance/appInside/"},  {49, s + "v1.7.0/special/appInside/"},
      {54, s + "v1.6.0/reportDetail/appInside/"},   {-1, ""},
      {1, server + "importantnews/appInside/1/"},   {6, server + "importantnews/appInside/6/"},
      {15, server + "importantnews/appInside/15/"}, {31, server + "importantnews/appInside/31/"},
      {64, server + "importantnews/appInside/64/"}, {-7, server + "importantnews/appInside/-7/"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(ZWebDetailController::GetBaseUrl_Type(row.type, 0), row.base) << row.type;
    EXPECT_EQ(ZWebDetailController::GetBaseUrl_Type(row.type, 3), row.base) << row.type;  // the sub type takes no part
  }
  const std::string b = "B/";
  const struct {
    int32_t type;
    bool huice;
    int32_t sub;
    std::string url;
  } rules[] = {
      {22, false, 0, "B/7?type=22?channel=1&from=singlemessage"}, {39, true, 2, "B/7?type=39?channel=1&from=singlemessage"},
      {41, false, 0, "B/7"},           {41, false, 2, "B/7?shiguangji"}, {41, true, 2, "B/7?shiguangji"},
      {41, false, 3, "B/7?huice"},     {41, true, 0, "B/7?huice"},       {41, true, 1, "B/7?huice"},
      {1, true, 3, "B/7"},             {54, false, 0, "B/7"},
  };
  for (const auto& r : rules) EXPECT_EQ(ZWebDetailController::GetUrl_Type(r.type, b, "7", r.huice, r.sub), r.url) << r.type;
  EXPECT_EQ(ZWebDetailController::GetUrl_Type(1, "", "7", false, 0), "");
  EXPECT_EQ(ZWebDetailController::GetUrl_Type(-1, "", "7", false, 0), "");

  // Without the settings there is no page server or site: only the creator's address.
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary());
  EXPECT_EQ(ZWebDetailController::GetBaseUrl_Type(1, 0), "");
  EXPECT_EQ(ZWebDetailController::GetBaseUrl_Type(41, 0), "");
  // A base without its final "/" gets one.
  KVXCSystermConfig::getShareClass()->setPDict(ns::Dictionary{{"ZRLNewsSiteURL", ns::Value("http://site.example")}});
  EXPECT_EQ(ZWebDetailController::GetBaseUrl_Type(17, 0), "http://site.example/v1.5.0/todayknow/appInside/");

  // The small operations.
  EXPECT_EQ(ZWebDetailController::addShareChannel(3, "http://a/b"), "http://a/b?channel=3");
  EXPECT_EQ(ZWebDetailController::addShareChannel(3, "http://a/b?x=1"), "http://a/b?x=1&channel=3");
  for (int32_t t = -3; t <= 66; ++t) EXPECT_EQ(ZWebDetailController::SetUrlWithID_Type(t), t >= -1 && t <= 63) << t;
}

TEST_F(NewsDetailHeadlessFixture, ScriptLiteralsAndTheNewsOrigins) {
  const struct {
    std::string text, literal;
  } literals[] = {
      {"", "''"},
      {"u1", "'u1'"},
      {"a'b", "'a\\'b'"},
      {"a\\b", "'a\\\\b'"},
      {"x');alert(1);('", "'x\\');alert(1);(\\''"},
      {"line\nnext\r", "'line\\nnext\\r'"},
      {"</script>", "'\\x3c/script>'"},
      {"\"q\"", "'\\\"q\\\"'"},
      {std::string("a\x01" "b"), "'a\\x01b'"},
      {"甲\u2028乙\u2029", "'甲\\u2028乙\\u2029'"},
      {"资讯", "'资讯'"},
  };
  for (const auto& l : literals) EXPECT_EQ(ZWebDetailController::ScriptLiteral(l.text), l.literal) << l.text;

  const std::string serverHost = pageServer.address(), siteHost = site.address();
  const struct {
    std::string url;
    bool news;
  } origins[] = {
      {"http://" + serverHost + "/importantnews/appInside/1/9", true},
      {"http://" + siteHost + "/v1.6.0/eventDriven/appInside/9?huice", true},
      {"HTTP://" + siteHost + "/x", true},
      {"http://localhost:" + std::to_string(site.port()) + "/x", false},  // the same server, another origin
      {"https://" + siteHost + "/x", false},
      {"http://127.0.0.1:1/x", false},
      {"http://evil.example/?u=http://" + siteHost + "/", false},
      {"file:///etc/passwd", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto& o : origins) EXPECT_EQ(ZWebDetailController::IsNewsOrigin(o.url), o.news) << o.url;
  KVXCSystermConfig::getShareClass()->setPDict(
      ns::Dictionary{{"ZRLNewsPageServerURL", ns::Value("https://pages.example")}});
  EXPECT_TRUE(ZWebDetailController::IsNewsOrigin("https://pages.example:443/a"));
  EXPECT_FALSE(ZWebDetailController::IsNewsOrigin("https://pages.example:8443/a"));
}

TEST_F(NewsDetailHeadlessFixture, ThePageAnswersChangeItsIdentityAndLayout) {
  auto page = standAlonePage();
  std::map<std::string, ns::Value> answers;
  page->WebView()->setScriptAnswerer([&](const std::string& s) -> std::optional<ns::Value> {
    auto it = answers.find(s);
    if (it == answers.end()) return std::nullopt;
    return it->second;
  });
  const double H = 667, N = 64;
  const struct {
    ns::Value identity, comment;
    std::string ID;
    int32_t type, sub;
    std::vector<std::string> calls;
    double height;
  } cases[] = {
      // infoId 9, infoType 41, subType 2: share, then Count; a dark-header kind starts at the top.
      {ns::Value("infoId=9&infoType=41&subType=2"), ns::Value("true"), "9", 41, 2,
       {"setShareButton", "Count", "setCommentView yes"}, H - 54},
      {ns::Value("infoId=10&infoType=1"), ns::Value("1"), "10", 1, 0, {"setShareButton", "setCommentView yes"}, H - N - 54},
      {ns::Value("infoId=10&infoType=1"), ns::Value(true), "10", 1, 0, {"setShareButton", "setCommentView yes"}, H - N - 54},
      {ns::Value("infoId=10&infoType=1"), ns::Value("false"), "10", 1, 0, {"setShareButton", "setCommentView no"}, H - N},
      {ns::Value("infoId=10&infoType=1"), ns::Value("yes"), "10", 1, 0, {"setShareButton", "setCommentView no"}, H - N},
      // Fewer than two parts and no comment answer: nothing changes.
      {ns::Value("9001"), ns::Value(""), "9001", 1, 0, {}, H - N},
      {ns::Value(), ns::Value(), "9001", 1, 0, {}, H - N},
  };
  for (const auto& c : cases) {
    answers = {{"setInfoIdType();", c.identity}, {"hiddenComment();", c.comment}, {"setAddBTN();", ns::Value("")}};
    pageHost->calls.clear();
    page->SetContent_ID("9001", 1, false, "要闻", "", 0);
    ASSERT_TRUE(loaded(*page));
    ASSERT_TRUE(web::WebView::waitFor([&] { return pageHost->calls.size() >= c.calls.size(); }, 5));
    driver->settle();
    EXPECT_EQ(pageHost->calls, c.calls) << c.identity.description();
    EXPECT_EQ(page->ID(), c.ID);
    EXPECT_EQ(page->bannerType(), c.type);
    EXPECT_EQ(page->subType(), c.sub);
    EXPECT_NEAR(page->scrollView()->frame().height(), c.height, 1e-6) << c.identity.description();
    EXPECT_NEAR(page->WebView()->frame().height(), c.height, 1e-6);
    EXPECT_NEAR(page->scrollView()->frame().y(), c.type == 41 ? 0 : N, 1e-6);
  }
  // After a load, the page is asked in this order, and the facts go in as literals.
  const auto& scripts = page->WebView()->evaluatedScripts();
  ASSERT_GE(scripts.size(), 7u);
  const std::vector<std::string> last(scripts.end() - 7, scripts.end());
  EXPECT_EQ(last[0], "setInfoIdType();");
  EXPECT_EQ(last[1], "setAddBTN();");
  EXPECT_EQ(last[2], "hiddenComment();");
  EXPECT_EQ(last[3], "updateCommentList();");
  EXPECT_EQ(last[4], "getIosUidToken('','');");  // nothing stored yet; the page is on the page server
  EXPECT_EQ(last[5], "getAppVersionCode(" + ZWebDetailController::ScriptLiteral(ns::Bundle::mainBundle()->shortVersionString()) + ");");
  EXPECT_EQ(last[6], "getOptionalCodes('','','');");
  // The title: shown when effective.
  EXPECT_EQ(page->titleLabel()->text(), "要闻");
  page->SetContent_ID("9001", 1, false, "<null>", "", 0);
  EXPECT_EQ(page->titleLabel()->text(), "");
}

// Without the engine the page's text stands in once the cover lifts: the article is read,
// not a white screen; a page that fails to load takes the text of the one before away.
TEST_F(NewsDetailHeadlessFixture, TheArticleIsReadWithoutTheEngineAndAFailedLoadLeavesNoOldText) {
  serverPages.setArticles(&news);
  auto items = news.news({"117", "104", "101"}, news.nowSeconds());
  ASSERT_FALSE(items.empty());
  const kvxsim::TopicNewsItem& item = items.front();
  auto page = standAlonePage();
  auto standIn = [&]() -> std::shared_ptr<web::HeadlessPageView> {
    for (const auto& v : page->WebView()->subviews())
      if (auto t = std::dynamic_pointer_cast<web::HeadlessPageView>(v)) return t;
    return nullptr;
  };
  page->SetContent_ID(item.id, 1, false, "要闻", "", 0);
  ASSERT_TRUE(loaded(*page));
  driver->settle();
  EXPECT_TRUE(page->mengView()->isHidden());
  auto text = standIn();
  ASSERT_TRUE(text);
  std::vector<std::string> read;
  for (const auto& b : text->blocks()) read.push_back(b.text);
  ASSERT_GE(read.size(), 4u);
  EXPECT_EQ(read[0], item.title);
  EXPECT_NE(read[1].find("模拟财经"), std::string::npos);
  // Ink under the header where the article's title is drawn.
  auto bmp = driver->renderScreen(1);
  const cg::Rect firstBlock = text->convertRectToView(text->blockFrames().front(), window.get());
  EXPECT_LT(near(*bmp, firstBlock, "ffffff", 40), static_cast<size_t>(firstBlock.width() * firstBlock.height()));
  png("news_article_headless");

  page->SetContent_ID("no-such-article", 1, false, "要闻", "", 0);
  ASSERT_TRUE(loaded(*page));
  driver->settle();
  EXPECT_FALSE(standIn()) << "the earlier article's text is still shown";
  serverPages.setArticles(nullptr);
}

TEST_F(NewsDetailHeadlessFixture, AnswersOfThePageShownBeforeNewContentAreDropped) {
  auto page = standAlonePage();
  std::map<std::string, ns::Value> answers = {{"setInfoIdType();", ns::Value("infoId=9001&infoType=1")},
                                              {"setAddBTN();", ns::Value("id=117&name=人工智能&type=2")},
                                              {"hiddenComment();", ns::Value("true")}};
  page->WebView()->setScriptAnswerer([&](const std::string& s) -> std::optional<ns::Value> {
    auto it = answers.find(s);
    if (it == answers.end()) return std::nullopt;
    return it->second;
  });
  page->SetContent_ID("9001", 1, false, "要闻", "", 0);
  ASSERT_TRUE(loaded(*page));
  driver->settle();
  // The old page is asked again, and new content comes before its answers.
  answers["setInfoIdType();"] = ns::Value("infoId=OLD&infoType=41&subType=2");
  page->SetWebView();
  answers = {{"setInfoIdType();", ns::Value("infoId=9002&infoType=1")}, {"setAddBTN();", ns::Value("")},
             {"hiddenComment();", ns::Value("false")}};
  pageHost->calls.clear();
  pageHost->models.clear();
  page->SetContent_ID("9002", 1, false, "要闻", "", 0);
  ASSERT_TRUE(loaded(*page));
  ASSERT_TRUE(web::WebView::waitFor([&] { return pageHost->calls.size() >= 2; }, 5));
  driver->settle();
  EXPECT_EQ(pageHost->calls, (std::vector<std::string>{"setShareButton", "setCommentView no"}));
  EXPECT_TRUE(pageHost->models.empty());  // the old topic is not offered for the new page
  EXPECT_EQ(page->ID(), "9002");
  EXPECT_EQ(page->bannerType(), 1);
  EXPECT_EQ(page->subType(), 0);
}

TEST_F(NewsDetailHeadlessFixture, TheFollowSubjectAndTheFollowButtonThroughTheSubscriptionModel) {
  auto page = standAlonePage();
  std::string addAnswer;
  page->WebView()->setScriptAnswerer([&](const std::string& s) -> std::optional<ns::Value> {
    if (s == "setAddBTN();") return ns::Value(addAnswer);
    return std::nullopt;
  });
  ZRLModel::shareZRLModel();
  news.setSubscriptions("u1", {"118"});
  bool refreshed = false;
  ZRLModel::shareZRLModel()->updateDYArray_succ([&](bool, const ns::Dictionary&) { refreshed = true; }, nullptr);
  ASSERT_TRUE(web::WebView::waitFor([&] { return refreshed; }, 10));
  auto load = [&](const std::string& answer) {
    addAnswer = answer;
    pageHost->calls.clear();
    pageHost->models.clear();
    page->SetContent_ID("117", 39, false, "人工智能", "", 0);
    EXPECT_TRUE(loaded(*page));
    // The loaded page's answers reach the controller through the main queue.
    EXPECT_TRUE(kvx::testing::mainQueueCaughtUp());
    driver->settle();
  };
  const struct {
    std::string answer;
    std::vector<std::string> models;  // what the host was given
  } cases[] = {
      {"", {}},  // nothing to follow, nothing stored
      {"id=117&name=人工智能&type=2", {"ID=117 name=人工智能 code= type=2 content=-"}},
      {"id=118&name=5G通信&type=2", {"ID=118 name=5G通信 code= type=2 content=- added"}},
      // The last effective value of each key wins; a stock is no topic of the list.
      {"http://p/x?a=1?id=118&id=&name=&name=银行&windcode=600001.SH&type=1", {"ID=118 name=银行 code=600001.SH type=1 content=-"}},
      {"type=4&id=118", {"ID=118 name= code= type=4 content=- added"}},
  };
  for (const auto& c : cases) {
    load(c.answer);
    std::vector<std::string> got;
    for (const auto& m : pageHost->models) got.push_back(wdModel(m));
    EXPECT_EQ(got, c.models) << c.answer;
  }

  // The follow button: the topic's subscription goes to the server and the state flips.
  load("id=117&name=人工智能&type=2");
  pageHost->models.clear();
  page->AddZXDY();
  ASSERT_TRUE(web::WebView::waitFor([&] { return news.subscriptions("u1").size() == 2; }, 10));
  EXPECT_EQ(news.subscriptions("u1"), (std::vector<std::string>{"117", "118"}));
  auto adds = pageServer.httpRoutes().requests(kvxsim::kSimNewsAddPath);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].value("topicIds"), "117");
  EXPECT_EQ(adds[0].value("userId"), "u1");
  ASSERT_EQ(pageHost->models.size(), 1u);
  EXPECT_TRUE(pageHost->models[0].isAdd());
  page->AddZXDY();
  ASSERT_TRUE(web::WebView::waitFor([&] { return news.subscriptions("u1").size() == 1; }, 10));
  EXPECT_EQ(pageServer.httpRoutes().requests(kvxsim::kSimNewsDelPath).size(), 1u);
  ASSERT_EQ(pageHost->models.size(), 2u);
  EXPECT_FALSE(pageHost->models[1].isAdd());

  // A stock subject is for the watch list, which is not kept here: nothing is sent.
  load("id=600001.SH&name=浦发银行&type=1");
  pageHost->models.clear();
  page->AddZXDY();
  driver->settle();
  EXPECT_EQ(pageHost->models.size(), 1u);
  EXPECT_EQ(pageServer.httpRoutes().requestCount(kvxsim::kSimNewsAddPath), 1u);

  // Without a subject (a page that offered none) the page is asked again.
  auto fresh = standAlonePage();
  std::string freshAnswer;
  fresh->WebView()->setScriptAnswerer([&](const std::string& s) -> std::optional<ns::Value> {
    if (s == "setAddBTN();") return ns::Value(freshAnswer);
    return std::nullopt;
  });
  fresh->SetContent_ID("117", 39, false, "人工智能", "", 0);
  ASSERT_TRUE(loaded(*fresh));
  driver->settle();
  pageHost->models.clear();
  size_t asked = fresh->WebView()->evaluatedScripts().size();
  freshAnswer = "id=117&name=人工智能&type=2";
  fresh->AddZXDY();
  EXPECT_EQ(fresh->WebView()->evaluatedScripts().size(), asked + 1);
  EXPECT_EQ(fresh->WebView()->evaluatedScripts().back(), "setAddBTN();");
  ASSERT_TRUE(web::WebView::waitFor([&] { return pageHost->models.size() == 1; }, 5));
  EXPECT_EQ(*pageHost->models[0].ID(), "117");
  EXPECT_EQ(pageServer.httpRoutes().requestCount(kvxsim::kSimNewsAddPath), 1u);  // asked, not toggled
}

TEST_F(WebDetailLinks, EveryActionWordAsATable) {
  const std::string id = "9001";
  std::map<std::string, Effects> want = {
      {"share", {}},
      {"setAddStock", {"page setAddButton ID=600001.SH name=浦发银行 code=600001.SH type=1 content=9001"}},
      {"stockdetails", {"host 1 index=1 [浦发银行 600001 SH][万科A 000002 SZ]"}},
      {"eventlist", {}},
      {"back", {"pop"}},
      {"updateVersion", {}},
      {"headnode", {}},
      {"report", {}},
      {"newsdetails", {"host 2 ID=9001 name= type=1", "push detail 1 ID=9001 url=9001 title="}},
      {"homedetails", {"host 2 ID=117 name=人工智能 type=39", "push detail 39 ID=117 url=117 title=人工智能"}},
      {"platedetails", {"push detail 39 ID=118 url=118 title=5G通信"}},
      {"login", {"page login"}},
      {"addoptional", {}},
      {"canceloptional", {}},
      {"addsubscibe", {"subscriptions [104]"}},
      {"cancelsubscibe", {"subscriptions []"}},
      {"topiclist", {"push ZRLSubscribeController"}},
      {"timeMachine",
       {"push detail 31 ID= url=" + siteBase() +
        "external/timeMachine/appInside?strategyId=2201&stockCode=600001.SH&contentId=9001&offset=3%26debug%3D1 title="}},
      {"detailCommentList", {"page pushCommentVC"}},
      {"biZhiMoreList", {}},
      {"BiZhiClassifyList", {}},
  };
  const auto links = kvxsim::NewsPages::actionLinks(id);
  ASSERT_EQ(links.size(), want.size());
  for (const auto& [word, href] : links) {
    ASSERT_TRUE(want.count(word)) << word;
    EXPECT_EQ(follow(href), want[word]) << word << ": " << href;
  }
  // The topic list keeps the stored user.
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey").stringValue(), "u1");
}

// The page's actions run only for pages of the news origin: a page of another site asking
// them gets nothing done.
TEST_F(WebDetailLinks, ActionsOfAPageOfAnotherOriginAreDropped) {
  auto other = std::make_shared<web::WebView>();
  other->setHeadless(true);
  other->loadHTMLString("<html><body>outside</body></html>", "https://outside.example/a.html");
  ASSERT_TRUE(web::WebView::waitFor([&] { return other->URL() == "https://outside.example/a.html" && !other->isLoading(); }, 5));
  for (const char* action : {"morv://back", "morv://topiclist?id=1", "morv://addsubscibe?id=104&type=2"}) {
    EXPECT_FALSE(page->shouldStartLoadWithRequest(*other, web::URLRequest(action), web::NavigationType::LinkClicked));
    EXPECT_EQ(effects(), std::vector<std::string>{}) << action;
  }
  // A frame of another site inside the news page, or an asker the engine cannot name, gets
  // nothing done either.
  for (const char* asker : {"https://outside.example", ""}) {
    web::URLRequest r("morv://back");
    r.frameOrigin = asker;
    EXPECT_FALSE(page->shouldStartLoadWithRequest(*page->WebView(), r, web::NavigationType::LinkClicked));
    EXPECT_EQ(effects(), std::vector<std::string>{}) << asker;
  }
  // The news page's own still run.
  EXPECT_EQ(follow("morv://back"), std::vector<std::string>{"pop"});
}

TEST_F(WebDetailLinks, WordsAreMatchedInTableOrderAnywhereBeforeTheQuery) {
  const struct {
    std::string url;
    Effects effects;
  } cases[] = {
      {"morv://feedback", {"pop"}},                         // "back" anywhere
      {"morv://sharelogin", {}},                            // "share" before "login"
      {"morv://loginback", {"pop"}},                        // "back" before "login"
      {"morv://canceloptionalback", {"pop"}},
      {"morv://homedetailsnewsdetails?id=5&type=1", {"host 2 ID=5 name= type=1", "push detail 1 ID=5 url=5 title="}},
      {"morv://reportlogin", {}},                           // "report" before "login"
      {"morv://Back", {}},                                  // words are case-sensitive
      {"morv://unknown?id=1", {}},
      {"http://x.example/morv://login?id=1", {"page login"}},  // "morv://" anywhere before the "?"
      {"morv://setAddStock?id=1&name=&windcode=W&type=1", {}},  // each step needs the one before
      {"morv://setAddStock?id=%E4%B8%AD&name=%E4%B8%AD%E5%9B%BD&windcode=600001.SH&type=1",
       {"page setAddButton ID=中 name=中国 code=600001.SH type=1 content=9001"}},
  };
  for (const auto& c : cases) EXPECT_EQ(follow(c.url), c.effects) << c.url;
  // Links without "morv://" before the query load as they are.
  for (const std::string& url : std::vector<std::string>{"http://a.example/?u=morv://back", "https://news.example/p?x=morv://login",
                                serverBase() + "importantnews/appInside/1/2"}) {
    EXPECT_TRUE(page->shouldStartLoadWithRequest(*page->WebView(), web::URLRequest(url), web::NavigationType::LinkClicked))
        << url;
    EXPECT_TRUE(effects().empty()) << url;
  }
}

TEST_F(WebDetailLinks, StockLinksAndTheHostsAnswers) {
  const struct {
    std::string url;
    Effects effects;
  } cases[] = {
      {"morv://stockdetails?id=600001.SH,000002.SZ&name=A,B&click=1", {"host 1 index=1 [A 600001 SH][B 000002 SZ]"}},
      // One name and two codes: one stock of the whole texts.
      {"morv://stockdetails?id=600001.SH,000002.SZ&name=A&click=0", {"host 1 [A 600001.SH,000002 SZ]"}},
      // Codes of three characters or fewer are used whole for both; four are cut.
      {"morv://stockdetails?id=ABC&name=X&click=0", {"host 1 index=0 [X ABC ABC]"}},
      {"morv://stockdetails?id=6000&name=X", {"host 1 index= [X 6 00]"}},
      {"morv://stockdetails", {"host 1 index= [  ]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(follow(c.url), c.effects) << c.url;

  // DetailsWithModel by type: 2 a sector page, 4 a topic page, others nothing.
  const struct {
    const char* type;
    Effects effects;
  } models[] = {{"2", {"push detail 39 ID=117 url=117 title=人工智能"}},
                {"4", {"push detail 22 ID=117 url=117 title=人工智能"}},
                {"3", {}},
                {"x", {}}};
  for (const auto& m : models) {
    auto model = std::make_shared<searchModel>();
    model->setID("117");
    model->setName("人工智能");
    model->setType(std::string(m.type));
    page->DetailsWithModel(model);
    EXPECT_EQ(effects(), m.effects) << m.type;
  }

  // A detail opens only on "pushType" "1"; without a host nothing is asked.
  const struct {
    ns::Dictionary answer;
    bool opens;
  } answers[] = {{ns::Dictionary(), false},
                 {ns::Dictionary{{"pushType", ns::Value("0")}}, false},
                 {ns::Dictionary{{"pushType", ns::Value("<null>")}}, false},
                 {ns::Dictionary{{"pushType", ns::Value(1)}}, true},
                 {ns::Dictionary{{"pushType", ns::Value("1")}}, true}};
  for (const auto& a : answers) {
    host->answer2 = a.answer;
    Effects news = follow("morv://newsdetails?id=9&type=15");
    Effects home = follow("morv://homedetails?id=117&type=39&title=%E6%99%BA");
    ASSERT_FALSE(news.empty());
    EXPECT_EQ(news[0], "host 2 ID=9 name= type=15");
    EXPECT_EQ(home[0], "host 2 ID=117 name=智 type=39");
    EXPECT_EQ(news.size(), a.opens ? 2u : 1u);
    EXPECT_EQ(home.size(), a.opens ? 2u : 1u);
    if (a.opens) {
      EXPECT_EQ(news[1], "push detail 15 ID=9 url=9 title=");
      EXPECT_EQ(home[1], "push detail 39 ID=117 url=117 title=智");
    }
  }
  // A sector page without a title of its own takes this page's title when this page is one.
  page->SetContent_ID("117", 39, false, "人工智能", "", 0);
  ASSERT_TRUE(loaded(*page));
  effects();
  EXPECT_EQ(follow("morv://platedetails?id=118"), (Effects{"push detail 39 ID=118 url=118 title=人工智能"}));
  page->setZrlDelegate(std::weak_ptr<ZRLDelegate>());
  EXPECT_EQ(follow("morv://stockdetails?id=600001.SH&name=A"), Effects{});
  EXPECT_EQ(follow("morv://newsdetails?id=9&type=1"), Effects{});
}

TEST_F(WebDetailLinks, NoContentIdLoadsTheCreatorsAddressAndAnEmptyOneLoadsNothing) {
  // The time machine's detail screen: type 31 without an id shows its own address.
  const std::string machine = ZWebDetailController::TimeMachineURL("2201", "600001.SH", "9&x=1", "a b");
  EXPECT_EQ(machine, siteBase() + "external/timeMachine/appInside?strategyId=2201&stockCode=600001.SH&contentId=9%26x%3D1&offset=a%20b");
  page->SetContent_ID("", 31, false, "", machine, 0);
  ASSERT_TRUE(loaded(*page));
  auto seenMachine = site.httpRoutes().requests(kvxsim::kSimNewsTimeMachinePath);
  ASSERT_EQ(seenMachine.size(), 1u);
  EXPECT_EQ(seenMachine[0].query.size(), 4u);
  EXPECT_EQ(seenMachine[0].value("contentId"), "9&x=1");
  EXPECT_EQ(seenMachine[0].value("offset"), "a b");
  // Type -1 without an address: nothing to load, and the screen does not wait.
  page->SetContent_ID("", -1, false, "", "", 0);
  EXPECT_TRUE(page->zload()->isHidden());
  EXPECT_TRUE(page->mengView()->isHidden());
}

}  // namespace
