/*
 * Checks the news pages by handing built requests straight to the server's route set and searching
 * the returned HTML as plain text; the tests never start the server. Constructing the pages object
 * on a server is what makes its routes answer, so each test builds the server first and the pages
 * last, and destruction runs the other way round. Two tests run without news data and get the test
 * page, with default answers or ones scripted per content id. The last test passes the demo's news
 * data and gets articles, topics and not-found pages instead.
 */
#include "SimNewsPages.h"
#include "SimNewsData.h"

#include <gtest/gtest.h>

#include "foundation/Date.h"

#include <string>

namespace {

// Cuts the target at its first question mark and splits what follows into pairs, with no
// percent-decoding. A second question mark stays inside a value:
// "?type=22?channel=1&from=singlemessage" gives type = "22?channel=1" and from = "singlemessage".
kvxsim::HttpRequest simPagesRequest(const std::string& target) {
  kvxsim::HttpRequest r;
  r.method = "GET";
  r.target = target;
  size_t q = target.find('?');
  // Without a question mark q is npos, so substr takes the whole target as the path and the query
  // fields stay untouched.
  r.path = target.substr(0, q);
  if (q != std::string::npos) {
    r.rawQuery = target.substr(q + 1);
    std::string rest = *r.rawQuery;
    size_t at = 0;
    // The last part has no ampersand after it, so amp becomes the size and at ends one beyond it,
    // which stops the loop. A trailing ampersand gives one more round with an empty part, skipped
    // below.
    while (at <= rest.size()) {
      size_t amp = rest.find('&', at);
      if (amp == std::string::npos) amp = rest.size();
      std::string part = rest.substr(at, amp - at);
      size_t eq = part.find('=');
      // A part without an equals sign, such as "shiguangji", becomes a name with an empty value.
      // Only the first equals sign splits; a later one stays in the value.
      if (!part.empty()) r.query.emplace_back(part.substr(0, eq), eq == std::string::npos ? "" : part.substr(eq + 1));
      at = amp + 1;
    }
  }
  // A reported call takes its origin from this header, which the second test reads back.
  r.headers["host"] = "127.0.0.1:1";
  return r;
}

// The text of KVX_PAGE's field in a page, as the page holds it.
bool simPagesHas(const std::string& html, const std::string& text) { return html.find(text) != std::string::npos; }

// The expected type comes from different places: the path segment before the id for
// "importantnews", the type value up to the second question mark for "hotTuyere", and the path's
// kind where the target carries no type. The time machine path has no id part, so its infoId is
// empty even though the query has contentId=3.
TEST(SimNewsPages, EveryRowOfThePageTableAnswersWithItsKindAndContent) {
  kvxsim::Server sim;
  kvxsim::NewsPages pages(sim);
  const struct {
    const char* target;
    const char* infoIdType;
    bool darkHeader;
  } cases[] = {
      {"/importantnews/appInside/1/9001", "infoId=9001&infoType=1", false},
      {"/importantnews/appInside/63/77", "infoId=77&infoType=63", false},
      {"/hotTuyere/appInside/117?type=22?channel=1&from=singlemessage", "infoId=117&infoType=22", true},
      {"/hotTuyere/appInside/118?type=39?channel=1&from=singlemessage", "infoId=118&infoType=39", true},
      {"/v1.5.0/todayknow/appInside/5", "infoId=5&infoType=17", false},
      {"/v1.6.0/fundamentalStock/appInside/5", "infoId=5&infoType=20", true},
      {"/v1.6.0/eventDriven/appInside/9?shiguangji", "infoId=9&infoType=41", true},
      {"/v1.6.0/reportDetail/appInside/A?B", "infoId=A&infoType=54", false},
      {"/v1.7.0/special/appInside/3", "infoId=3&infoType=49", true},
      {"/external/timeMachine/appInside?strategyId=1&stockCode=2&contentId=3&offset=4", "infoId=&infoType=31", true},
  };
  for (const auto& c : cases) {
    auto reply = sim.httpRoutes().answer(simPagesRequest(c.target));
    ASSERT_EQ(reply.status, 200) << c.target;
    EXPECT_EQ(reply.contentType.rfind("text/html", 0), 0u);
    // The closing quote is part of the search, so the whole answer has to match: an infoType of 41
    // would not pass for 4.
    EXPECT_TRUE(simPagesHas(reply.body, std::string("\"infoIdType\":\"") + c.infoIdType + "\"")) << c.target;
    EXPECT_EQ(simPagesHas(reply.body, "id=\"bar\""), c.darkHeader) << c.target;
    for (const char* fn : {"function setInfoIdType()", "function setAddBTN()", "function hiddenComment()",
                           "function getIosUidToken(uid, token)", "function getAppVersionCode(v)",
                           "function getOptionalCodes(a, b, c)", "function updateCommentList()"})
      EXPECT_TRUE(simPagesHas(reply.body, fn)) << c.target << " " << fn;
    EXPECT_TRUE(simPagesHas(reply.body, "target=\"_blank\""));
  }
  // Every action word has its link; the values are encoded in them.
  auto reply = sim.httpRoutes().answer(simPagesRequest("/importantnews/appInside/1/9001"));
  const auto links = kvxsim::NewsPages::actionLinks("9001");
  // A new action word changes this count, and one placed among the first eighteen also moves
  // links[17], read by position below.
  EXPECT_EQ(links.size(), 21u);
  for (const auto& [word, href] : links) {
    EXPECT_TRUE(simPagesHas(reply.body, "id=\"act-" + word + "\"")) << word;
    EXPECT_EQ(href.rfind("morv://" + word, 0), 0u) << word;
  }
  // %26 and %3D are an encoded ampersand and equals sign, so the offset is the one value
  // "3&debug=1". Unencoded, it would end at 3 and debug would become a parameter of its own.
  EXPECT_TRUE(simPagesHas(links[17].second, "offset=3%26debug%3D1"));
  // A topic page offers its topic to follow; other pages nothing.
  EXPECT_TRUE(simPagesHas(sim.httpRoutes().answer(simPagesRequest("/hotTuyere/appInside/117?type=39")).body,
                          "\"addBTN\":\"id=117&name=人工智能&type=2\""));
  EXPECT_TRUE(simPagesHas(reply.body, "\"addBTN\":\"\""));
}

TEST(SimNewsPages, ScriptedAnswersSilenceAndTheReportedCallsInPageOrder) {
  kvxsim::Server sim;
  kvxsim::NewsPages pages(sim);
  kvxsim::NewsPageScript nine;
  nine.infoIdType = "infoId=9&infoType=41&subType=2";
  nine.addBTN = "id=1&type=2";
  nine.hiddenComment = "1";
  pages.script("9", nine);
  auto reply = sim.httpRoutes().answer(simPagesRequest("/v1.6.0/eventDriven/appInside/9"));
  // The scripted text replaces the default as a whole; by default this path answers
  // "infoId=9&infoType=41", without a subType.
  EXPECT_TRUE(simPagesHas(reply.body, "\"infoIdType\":\"infoId=9&infoType=41&subType=2\""));
  EXPECT_TRUE(simPagesHas(reply.body, "\"hiddenComment\":\"1\""));
  // Page text cannot end the script element.
  kvxsim::NewsPageScript markup;
  markup.addBTN = "</script><b>";
  pages.script("x", markup);
  // HTML ends a script element at the first closing tag, even inside a string literal, so the raw
  // sequence must not reach the body.
  EXPECT_FALSE(simPagesHas(sim.httpRoutes().answer(simPagesRequest("/importantnews/appInside/1/x")).body,
                           "</script><b>"));
  kvxsim::NewsPageScript silent;
  silent.silent = true;
  // A second script for the same id takes over from the first, and the next request for the same
  // path already sees it.
  pages.script("9", silent);
  EXPECT_EQ(sim.httpRoutes().answer(simPagesRequest("/v1.6.0/eventDriven/appInside/9")).kind,
            kvxsim::HttpReply::Kind::Silent);

  // Reports may arrive out of order; they are read back in the page's order.
  for (const char* t : {"/newsPages/call?p=2&n=1&fn=getAppVersionCode&a0=1.0", "/newsPages/call?p=1&n=2&fn=setAddBTN",
                        "/newsPages/call?p=1&n=1&fn=getIosUidToken&a0=u&a1=t"})
    EXPECT_EQ(sim.httpRoutes().answer(simPagesRequest(t)).status, 200);
  // p numbers the page and n the call within it. The reports arrive as (2,1), (1,2), (1,1) and are
  // read back as (1,1), (1,2), (2,1).
  auto calls = pages.calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].fn, "getIosUidToken");
  EXPECT_EQ(calls[0].args, (std::vector<std::string>{"u", "t"}));
  EXPECT_EQ(calls[0].origin, "127.0.0.1:1");
  EXPECT_EQ(calls[1].fn, "setAddBTN");
  // This report had no a0, which gives an empty list rather than one empty argument.
  EXPECT_TRUE(calls[1].args.empty());
  EXPECT_EQ(pages.calls("getAppVersionCode").size(), 1u);
  pages.clearCalls();
  EXPECT_TRUE(pages.calls().empty());
}

}  // namespace

namespace {

// With the demo's news data each page is the brokerage's own: the article of a feed item
// (title, source, time, paragraphs, its stocks opening their quotes), a topic with its hot
// stocks and news, a missing id said so; no test page, the app's page functions kept.
TEST(SimNewsPages, WithTheNewsDataThePagesAreTheArticlesAndTopics) {
  kvxsim::Server sim;
  kvxsim::NewsData data(sim, kvxsim::Market::demo());
  // The pages keep a plain pointer to the data without owning it, so the data is declared first
  // and outlives them.
  kvxsim::NewsPages pages(sim, &data);
  auto items = data.news({"117", "104"}, data.nowSeconds());
  ASSERT_FALSE(items.empty());
  const kvxsim::TopicNewsItem* named = nullptr;
  // Ends on the last item that names a stock. The pointer refers into items, which must stay
  // unchanged while named is used.
  for (const auto& i : items)
    if (!i.stocks.empty()) named = &i;
  ASSERT_TRUE(named);
  auto same = data.item(named->id);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->title, named->title);
  EXPECT_EQ(same->stocks, named->stocks);

  auto reply = sim.httpRoutes().answer(simPagesRequest("/importantnews/appInside/1/" + named->id));
  ASSERT_EQ(reply.status, 200);
  const std::string& html = reply.body;
  EXPECT_TRUE(simPagesHas(html, "<title>" + named->title + "</title>"));
  EXPECT_TRUE(simPagesHas(html, "<h1 id=\"title\">" + named->title + "</h1>"));
  EXPECT_TRUE(simPagesHas(html, "<span id=\"source\">模拟财经</span>"));
  // Its release in Beijing time, as every screen shows times, whatever the machine's zone.
  const std::string beijing = ns::DateFormatter("yyyy-MM-dd HH:mm", "Asia/Shanghai")
                                  .stringFromDate(ns::Date{static_cast<double>(same->released)});
  EXPECT_TRUE(simPagesHas(html, "<span id=\"time\">" + beijing + "</span>")) << beijing;
  EXPECT_TRUE(simPagesHas(html, "相关股票"));
  for (const auto& code : named->stocks) {
    // A code is read as six characters, one separator and a suffix; the link puts a dot where the
    // separator was. A code shorter than seven characters would make substr(7) throw.
    EXPECT_TRUE(simPagesHas(html, "morv://stockdetails?id=" + code.substr(0, 6) + "." + code.substr(7))) << code;
    EXPECT_TRUE(simPagesHas(html, data.stockName(code))) << code;
    // A chip is a list of one stock: the tapped one is its first (index 0), or the app opens nothing.
    EXPECT_TRUE(simPagesHas(html, "&click=0\"><b>" + data.stockName(code) + "</b>")) << code;
  }
  EXPECT_TRUE(simPagesHas(html, "\"infoIdType\":\"infoId=" + named->id + "&infoType=1\""));
  EXPECT_TRUE(simPagesHas(html, "function setAddBTN()"));
  // These texts and element ids belong to the test page, so finding one would mean the wrong kind
  // of page was served.
  for (const char* test : {"演示资讯页", "act-share", "ask-prompt", "new-window"}) EXPECT_FALSE(simPagesHas(html, test)) << test;

  auto topic = sim.httpRoutes().answer(simPagesRequest("/hotTuyere/appInside/117?type=39"));
  ASSERT_EQ(topic.status, 200);
  EXPECT_TRUE(simPagesHas(topic.body, "<h1 id=\"title\">人工智能</h1>"));
  EXPECT_TRUE(simPagesHas(topic.body, "热门股票"));
  EXPECT_TRUE(simPagesHas(topic.body, "最新资讯"));
  EXPECT_TRUE(simPagesHas(topic.body, "morv://newsdetails?id="));
  EXPECT_TRUE(simPagesHas(topic.body, "\"addBTN\":\"id=117&name=人工智能&type=2\""));

  // The brokerage home's item of topic 101 reads as its article too.
  auto home = sim.httpRoutes().answer(simPagesRequest("/importantnews/appInside/1/10101"));
  ASSERT_EQ(home.status, 200);
  // Only the end of the heading is matched, so the words before it may vary.
  EXPECT_TRUE(simPagesHas(home.body, "板块异动，资金抢筹龙头</h1>"));
  EXPECT_TRUE(simPagesHas(home.body, "morv://stockdetails?id="));

  for (const char* target : {"/importantnews/appInside/1/999999999", "/importantnews/appInside/1/99901", "/importantnews/appInside/1/abc",
                             "/v1.6.0/eventDriven/appInside/"}) {
    // A numeric id without an item, a non-numeric id and an empty id all get status 404 together
    // with a readable page, not an empty reply.
    auto missing = sim.httpRoutes().answer(simPagesRequest(target));
    EXPECT_EQ(missing.status, 404) << target;
    EXPECT_TRUE(simPagesHas(missing.body, "没有找到这篇资讯")) << target;
  }
}

}  // namespace
