/*
 * Exercises the news service by handing built requests straight to answer() and reading the JSON
 * that comes back; the last test alone starts the server. A test's queries go through call(), and
 * its replies through json() and ids(), so a case reads as path, query and expected ids. Every
 * test has its own server, market, subscriptions and faults, so the order of the tests does not
 * matter. Release times and prices follow the market clock, so the tests that compare them set it
 * first.
 */
#include "SimNewsData.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/Json.h"
#include "foundation/Plist.h"

namespace {

// The order of the members matters: news keeps references to sim and market, so it is built after
// them and destroyed before them. It is built with install false because the tests call answer()
// themselves and need no routes on the server.
struct SimNewsDataFixture : ::testing::Test {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::NewsData news{sim, market, false};

  // With credentials the user and the key go in front of the test's own pairs; without them the
  // query is sent exactly as given, which lets a test leave them out or send wrong ones.
  kvxsim::HttpReply call(const std::string& path, std::vector<std::pair<std::string, std::string>> query,
                         bool credentials = true) {
    kvxsim::HttpRequest r;
    r.method = "GET";
    r.path = path;
    if (credentials) {
      query.insert(query.begin(), {"key", kvxsim::kSimNewsKey});
      query.insert(query.begin(), {"user", kvxsim::kSimNewsUser});
    }
    r.query = std::move(query);
    return news.answer(r);
  }
  // A body that does not parse gives a default Value, so the test goes on to its expectations
  // instead of dereferencing a missing result.
  static ns::Value json(const kvxsim::HttpReply& reply) {
    auto v = ns::parseJson(reply.body);
    return v ? *v.value : ns::Value();
  }
  // The ids of the "data" rows in the order of the reply, joined by ",", with "" for an empty
  // list. Strategies and topics keep their id under different names, so businessType decides which
  // one is read.
  static std::string ids(const ns::Value& reply) {
    std::string out;
    for (const auto& e : reply["data"].array()) {
      if (!out.empty()) out += ",";
      out += e["businessType"].integerValue() == 22 ? e["strategyId"].stringValue() : e["topicId"].stringValue();
    }
    return out;
  }
};

TEST_F(SimNewsDataFixture, ThirtyTopicsAndStrategiesOnDemoShares) {
  const auto& all = kvxsim::NewsData::topics();
  EXPECT_EQ(all.size(), 30u);
  std::set<std::string> seen;
  size_t strategies = 0, threeStocks = 0;
  for (const auto& t : all) {
    // insert() reports false in second for an id already in the set, so a repeated id fails here
    // and is named.
    EXPECT_TRUE(seen.insert(t.id).second) << t.id;
    strategies += t.businessType == 22;
    threeStocks += t.hotStocks.size() == 3;
    EXPECT_LE(t.hotStocks.size(), 3u);
    for (const auto& code : t.hotStocks) {
      // The market finds a share by its bare six digits, "600001" for "600001.SH". Building the
      // code again from the instrument then proves that the suffix names the right exchange, which
      // the lookup alone would not notice.
      const kvxsim::Instrument* i = market.find(code.substr(0, 6));
      ASSERT_NE(i, nullptr) << code;
      EXPECT_EQ(kvxsim::NewsData::windCode(*i), code);
    }
  }
  EXPECT_GE(strategies, 5u);
  EXPECT_GE(threeStocks, 5u);
  EXPECT_EQ(kvxsim::NewsData::topic("nope"), nullptr);
}

// The two kinds of refusal use different fields: a wrong user or key sets "e" and leaves
// "respCode" at 0, a missing or empty userId does the reverse.
TEST_F(SimNewsDataFixture, CredentialsAndUserAreChecked) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> query;
    int64_t respCode, e;
    std::string message;  // "m" when e is set, else "respMsg"
  } cases[] = {
      {{{"user", "mwrp"}, {"key", "0123"}, {"userId", "u1"}}, 0, 1, "key无效"},
      {{{"user", "mwrp"}, {"userId", "u1"}}, 0, 1, "key无效"},
      {{{"user", "other"}, {"key", kvxsim::kSimNewsKey}, {"userId", "u1"}}, 0, 1, "user无效"},
      {{{"user", "mwrp"}, {"key", kvxsim::kSimNewsKey}}, 1, 0, "缺少userId"},
      {{{"user", "mwrp"}, {"key", kvxsim::kSimNewsKey}, {"userId", ""}}, 1, 0, "缺少userId"},
  };
  for (const auto& c : cases) {
    // The last argument keeps call() from adding the valid pair, which would otherwise stand in
    // front of the bad values of the table.
    auto ro = json(call(kvxsim::kSimNewsQueryPath, c.query, false))["ro"];
    EXPECT_EQ(ro["respCode"].integerValue(), c.respCode);
    EXPECT_EQ(ro["e"].integerValue(), c.e);
    EXPECT_EQ(ro[c.e ? "m" : "respMsg"].stringValue(), c.message);
  }
}

TEST_F(SimNewsDataFixture, SubscriptionsAddAtTheFrontAndDelete) {
  EXPECT_EQ(ids(json(call(kvxsim::kSimNewsQueryPath, {{"userId", "u1"}}))), "");
  EXPECT_EQ(json(call(kvxsim::kSimNewsAddPath, {{"userId", "u1"}, {"topicIds", "103"}}))["ro"]["e"].integerValue(), 0);
  call(kvxsim::kSimNewsAddPath, {{"userId", "u1"}, {"topicIds", "2201,105"}});
  call(kvxsim::kSimNewsAddPath, {{"userId", "u1"}, {"topicIds", "103"}});  // already there
  auto reply = json(call(kvxsim::kSimNewsQueryPath, {{"userId", "u1"}}));
  // 103 came first, then 2201 and 105 went in front of it in the order given. Adding 103 a second
  // time neither doubles it nor moves it to the front.
  EXPECT_EQ(ids(reply), "2201,105,103");
  EXPECT_FALSE(reply.dictionary().contains("topicIds"));
  // The strategy's own fields, its three hot stocks named from the market.
  const ns::Value& strategy = reply["data"].at(0);
  EXPECT_EQ(strategy["strategyName"].stringValue(), "龙头战法");
  ASSERT_EQ(strategy["hotStock"].count(), 3u);
  EXPECT_EQ(strategy["hotStock"].at(0)["windStockCode"].stringValue(), "600008.SH");
  EXPECT_EQ(strategy["hotStock"].at(0)["stockCnName"].stringValue(), market.find("600008")->name);
  // The second row is topic 105, whose id has to be a JSON number; ids() would read a text just as
  // well and not show the difference.
  EXPECT_TRUE(reply["data"].at(1)["topicId"].isInteger());

  // An unknown id adds nothing, the known one beside it neither.
  auto refused = json(call(kvxsim::kSimNewsAddPath, {{"userId", "u1"}, {"topicIds", "101,999"}}));
  EXPECT_EQ(refused["ro"]["e"].integerValue(), 1);
  EXPECT_EQ(refused["ro"]["m"].stringValue(), "主题不存在:999");
  // 105 goes and 777, which was not subscribed, is passed over. The list that remains, 2201 and
  // 103, also shows that the refused call above did not leave 101 behind.
  call(kvxsim::kSimNewsDelPath, {{"userId", "u1"}, {"topicIds", "105,777"}});
  auto ids2 = json(call(kvxsim::kSimNewsQueryPath, {{"userId", "u1"}, {"needExistSub", "true"}}));
  EXPECT_EQ(ids2["topicIds"].stringValue(), "2201,103");
  EXPECT_EQ(ids(ids2), "2201,103");
  // Another user's list is apart.
  EXPECT_EQ(news.subscriptions("u2").size(), 0u);
}

// With a file to keep them in, the subscriptions are there for the next start of the server
// (a damaged file set aside, unknown ids dropped).
TEST_F(SimNewsDataFixture, KeptSubscriptionsOutliveTheServer) {
  // TempDir() ends in a slash: the name is joined as a path, so that the clean-up below, which
  // compares it with the folder's entries, finds the copy set aside.
  const std::string name = "kvxsim-news-" + std::to_string(::getpid()) + ".plist";
  // The process id in the name keeps test processes that run at the same time from sharing a file.
  const std::string file = (std::filesystem::path(::testing::TempDir()) / name).string();
  // A file left by an earlier process with the same id would be taken as kept subscriptions. With
  // none there, keepSubscriptionsIn() still has to return true.
  std::remove(file.c_str());
  ASSERT_TRUE(news.keepSubscriptionsIn(file));
  call(kvxsim::kSimNewsAddPath, {{"userId", "u1"}, {"topicIds", "103,2201"}});
  call(kvxsim::kSimNewsAddPath, {{"userId", "u2"}, {"topicIds", "105"}});
  call(kvxsim::kSimNewsDelPath, {{"userId", "u1"}, {"topicIds", "103"}});
  {
    // A second service on the same file stands for the restarted server. It sees u1 with 2201
    // alone, so the deletion was written as well as the additions.
    kvxsim::NewsData again{sim, market, false};
    ASSERT_TRUE(again.keepSubscriptionsIn(file));
    EXPECT_EQ(again.subscriptions("u1"), std::vector<std::string>{"2201"});
    EXPECT_EQ(again.subscriptions("u2"), std::vector<std::string>{"105"});
  }
  // The file reads as a property list but holds bad entries: the unknown 999 is dropped while 101
  // beside it stays, and the text of u3 counts as no subscriptions. Such a file is still taken, so
  // the call returns true.
  ASSERT_TRUE(ns::writePlistFile(file, ns::Dictionary{{"u1", ns::Array{"999", "101"}}, {"u3", "not a list"}}));
  {
    kvxsim::NewsData again{sim, market, false};
    ASSERT_TRUE(again.keepSubscriptionsIn(file));
    EXPECT_EQ(again.subscriptions("u1"), std::vector<std::string>{"101"});
    EXPECT_TRUE(again.subscriptions("u3").empty());
  }
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    // Breaks off inside an element, so the file as a whole cannot be read. That is the case in
    // which the call returns false and the file leaves its place.
    std::fputs("<plist><dict><key>u1", f);
    std::fclose(f);
    kvxsim::NewsData again{sim, market, false};
    EXPECT_FALSE(again.keepSubscriptionsIn(file));
    EXPECT_TRUE(again.subscriptions("u1").empty());
    EXPECT_FALSE(std::filesystem::exists(file));  // set aside
  }
  // Matching by the start of the name catches the file itself and a copy set aside under a longer
  // name.
  for (const auto& e : std::filesystem::directory_iterator(::testing::TempDir()))
    if (e.path().filename().string().rfind(name, 0) == 0) std::filesystem::remove(e.path());
}

TEST_F(SimNewsDataFixture, StockListPricesComeFromTheMarket) {
  // Fixes the moment, so that the quote computed below is the one the service used for its rows.
  market.setTime({20170322, 10, 30});
  auto reply = json(call(kvxsim::kSimNewsStockListPath, {{"codeStr", "600001.SH,000001.SZ,600001.SZ,nope,300002.SZ"}}));
  const auto& rows = reply["data"].array();
  // Five codes give three rows: 600001 is a Shanghai share, so "600001.SZ" matches nothing, and
  // "nope" is no code at all. Both are left out without an empty row in their place.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["code"].stringValue(), "600001.SH");
  EXPECT_EQ(rows[2]["code"].stringValue(), "300002.SZ");
  const kvxsim::Instrument* bank = market.find("600001");
  kvxsim::Quote q = market.quote(*bank);
  char last[32], change[32];
  // Market prices are whole thousandths, so 12340 is shown as "12.34".
  std::snprintf(last, sizeof last, "%.2f", q.last / 1000.0);
  // The cast makes this a floating-point division. A previous close of 10000 and a last price of
  // 10154 give 154 / 10000, written "0.0154".
  std::snprintf(change, sizeof change, "%.4f", static_cast<double>(q.last - bank->prevClose) / bank->prevClose);
  EXPECT_EQ(rows[0]["zxj"].stringValue(), last);
  EXPECT_EQ(rows[0]["zdf"].stringValue(), change);
  EXPECT_EQ(rows[0]["name"].stringValue(), bank->name);
}

TEST_F(SimNewsDataFixture, ScriptedFaultsPerPath) {
  news.setSubscriptions("u1", {"101"});
  struct Case {
    kvxsim::NewsFault fault;
    int status;
    const char* bodyStart;
    bool stored;  // whether the add took effect
  } cases[] = {
      {kvxsim::NewsFault::NotJson, 200, "<html>", false},
      {kvxsim::NewsFault::TopLevelArray, 200, "[", false},
      {kvxsim::NewsFault::NoEnvelope, 200, "{", true},
      {kvxsim::NewsFault::RespCodeAsText, 200, "{\"ro\":{\"respCode\":\"0\"", true},
      {kvxsim::NewsFault::Status500, 500, "internal", false},
  };
  for (const auto& c : cases) {
    // Starts each case from one topic again, so that afterwards a size of 2 means the add took
    // effect and 1 that it did not.
    news.setSubscriptions("u1", {"101"});
    news.script(kvxsim::kSimNewsAddPath, c.fault);
    auto reply = call(kvxsim::kSimNewsAddPath, {{"userId", "u1"}, {"topicIds", "102"}});
    EXPECT_EQ(reply.status, c.status);
    // rfind() from position 0 matches only at the very start, so this tests how the body begins.
    EXPECT_EQ(reply.body.rfind(c.bodyStart, 0), 0u) << reply.body;
    EXPECT_EQ(news.subscriptions("u1").size(), c.stored ? 2u : 1u) << reply.body;
    // The other paths answer as usual.
    EXPECT_EQ(json(call(kvxsim::kSimNewsQueryPath, {{"userId", "u1"}}))["ro"]["respCode"].integerValue(), 0);
  }
  // A silent reply is told by its kind alone, as there is no status or body to compare.
  news.script(kvxsim::kSimNewsAddPath, kvxsim::NewsFault::Silent);
  EXPECT_EQ(call(kvxsim::kSimNewsAddPath, {{"userId", "u1"}, {"topicIds", "103"}}).kind,
            kvxsim::HttpReply::Kind::Silent);
  news.script(kvxsim::kSimNewsQueryPath, kvxsim::NewsFault::TopLevelArray);
  // The body is the array itself, so count() gives the number of topics. It is 1, since neither
  // the last case of the table nor the silent call stored anything beside 101.
  EXPECT_EQ(json(call(kvxsim::kSimNewsQueryPath, {{"userId", "u1"}})).count(), 1u);
  news.script(kvxsim::kSimNewsAddPath, kvxsim::NewsFault::None);
  EXPECT_EQ(json(call(kvxsim::kSimNewsAddPath, {{"userId", "u1"}, {"topicIds", "103"}}))["ro"]["e"].integerValue(), 0);
}

TEST_F(SimNewsDataFixture, HotTopicRankingInPages) {
  // 20, then the last 7, then nothing; the order is the ranking's, by five-day rise.
  auto page = [&](const char* offset) {
    return json(call(kvxsim::kSimNewsHotTopicPath, {{"offset", offset}, {"hotNum", "20"}}));
  };
  auto first = page("0"), second = page("20"), third = page("40");
  ASSERT_EQ(first["data"].count(), 20u);
  ASSERT_EQ(second["data"].count(), 7u);
  EXPECT_EQ(third["data"].count(), 0u);
  // An offset past the end is a normal answer with an empty list, not an error.
  EXPECT_EQ(third["ro"]["respCode"].integerValue(), 0);
  const auto& ranking = kvxsim::NewsData::hotTopics();
  ASSERT_EQ(ranking.size(), kvxsim::kSimNewsHotTopicCount);
  std::string want;
  for (const auto* t : ranking) want += (want.empty() ? "" : ",") + t->id;
  // Comparing the joined pages with the whole ranking shows a gap, a repeat or a swap at the page
  // border.
  EXPECT_EQ(ids(first) + "," + ids(second), want);
  for (size_t i = 1; i < ranking.size(); ++i) EXPECT_GE(ranking[i - 1]->avgRiseTotal, ranking[i]->avgRiseTotal);
  // Strategies and topics both in the first page; a topic without hot stocks too.
  size_t strategies = 0, bare = 0;
  for (const auto& e : first["data"].array()) {
    strategies += e["businessType"].integerValue() == 22;
    EXPECT_TRUE(e["businessType"].integerValue() == 22 || e["businessType"].integerValue() == 39);
    bare += e["hotStock"].count() == 0;
  }
  EXPECT_GE(strategies, 2u);
  EXPECT_GE(bare, 1u);
  // hotNum absent: 20; no user id needed.
  EXPECT_EQ(json(call(kvxsim::kSimNewsHotTopicPath, {}))["data"].count(), 20u);
  // Five are asked for from offset 25, but the ranking has 27 entries, so two are left.
  EXPECT_EQ(json(call(kvxsim::kSimNewsHotTopicPath, {{"offset", "25"}, {"hotNum", "5"}}))["data"].count(), 2u);
  EXPECT_EQ(json(call(kvxsim::kSimNewsHotTopicPath, {}, false))["ro"]["e"].integerValue(), 1);
}

TEST_F(SimNewsDataFixture, TopicNewsPagesRelativeToTheReleaseTime) {
  market.setTime({20170322, 10, 30});
  const int64_t now = news.nowSeconds();
  EXPECT_EQ(now, 1490149800);  // 2017-03-22 10:30 Beijing time
  auto page = [&](const char* pageNum, const std::string& releaseTime, const char* topics = "101,2201,117") {
    return json(call(kvxsim::kSimNewsTopicNewsPath, {{"topicIds", topics},
                                                      {"pageNum", pageNum},
                                                      {"pageSize", "20"},
                                                      {"releaseTime", releaseTime}}));
  };
  auto first = page("1", "");
  ASSERT_EQ(first["data"].count(), 20u);
  const ns::Value& top = first["data"].at(0);
  const std::string release = top["releasedTime"].stringValue();
  // Release times are texts in milliseconds, 13 digits at this date; news() and nowSeconds() count
  // in seconds, hence the division by 1000 below.
  ASSERT_EQ(release.size(), 13u);
  EXPECT_LE(std::stoll(release) / 1000, now);
  // Newest first; every entry of one of the topics, with the fields the feed reads.
  int64_t last = INT64_MAX;
  // The set lives on through the later pages, so an item that turns up on two pages is caught too.
  std::set<std::string> newsIds;
  for (const auto& e : first["data"].array()) {
    const int64_t t = std::stoll(e["releasedTime"].stringValue());
    EXPECT_LE(t, last);
    last = t;
    EXPECT_TRUE(newsIds.insert(e["id"].stringValue()).second);
    const std::string topic = e["topicId"].stringValue();
    EXPECT_TRUE(topic == "101" || topic == "2201" || topic == "117") << topic;
    EXPECT_EQ(e["topicType"].stringValue(), topic == "2201" ? "22" : "39");
    EXPECT_EQ(e["topicName"].stringValue(), kvxsim::NewsData::topic(topic)->name);
    EXPECT_FALSE(e["title"].stringValue().empty());
    EXPECT_FALSE(e["abstract"].stringValue().empty());
    EXPECT_EQ(e["infoType"].stringValue(), "1");
    EXPECT_LE(e["stockList"].count(), 5u);
    for (const auto& st : e["stockList"].array()) {
      const std::string wind = st["stockWindCode"].stringValue();
      EXPECT_EQ(wind.substr(0, 6), st["stockCode"].stringValue());
      EXPECT_EQ(st["stockName"].stringValue(), market.find(wind.substr(0, 6))->name);
    }
  }
  // Pages relative to the first page's newest item do not move when time passes: three
  // topics of 36 items are 108, so pages 2 to 5 hold 20, 20, 20, 8, page 6 none.
  market.setTime({20170322, 14, 55});
  // Without a release time the first page follows the clock and now starts with a newer item. The
  // pages below pass the old first item's time instead and so continue the first list.
  EXPECT_NE(page("1", "")["data"].at(0)["id"].stringValue(), top["id"].stringValue());
  size_t total = first["data"].count();
  for (const char* n : {"2", "3", "4", "5", "6"}) {
    // The value of last still comes from the end of the first page, so the order is checked across
    // the page borders as well.
    auto p = page(n, release);
    for (const auto& e : p["data"].array()) {
      EXPECT_TRUE(newsIds.insert(e["id"].stringValue()).second) << n;
      EXPECT_LE(std::stoll(e["releasedTime"].stringValue()), last);
      last = std::stoll(e["releasedTime"].stringValue());
    }
    total += p["data"].count();
  }
  EXPECT_EQ(total, 3 * kvxsim::kSimNewsItemsPerTopic);
  // Abstracts of one to five sentences, none to five stocks, over the whole feed.
  std::set<size_t> sentences, stocks;
  for (const auto& item : news.news({"101", "2201", "117"}, now)) {
    size_t n = 0;
    // The full stop "。" takes three bytes in UTF-8, so the search goes on three bytes further.
    for (size_t at = 0; (at = item.abstract.find("。", at)) != std::string::npos; at += 3) ++n;
    sentences.insert(n);
    stocks.insert(item.stocks.size());
  }
  EXPECT_EQ(sentences, (std::set<size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(stocks, (std::set<size_t>{0, 1, 2, 3, 4, 5}));
  // No topics, unknown topics: an empty list; a repeated id counts once.
  EXPECT_EQ(page("1", "", "")["data"].count(), 0u);
  EXPECT_EQ(page("1", "", "999,nope")["data"].count(), 0u);
  EXPECT_EQ(news.news({"101", "101"}, now).size(), kvxsim::kSimNewsItemsPerTopic);
  EXPECT_EQ(page("1", "", "101")["data"].count(), 20u);
}

TEST_F(SimNewsDataFixture, AThousandItemFeed) {
  std::string all;
  for (const auto& t : kvxsim::NewsData::topics()) all += (all.empty() ? "" : ",") + t.id;
  // Thirty topics of 36 items are up to 1080, enough to fill the largest page and to show that a
  // request for 5000 is cut to 1000.
  auto reply = news.feedReply(all, 1, 1000, "");
  EXPECT_EQ(reply.get("data").count(), 1000u);
  EXPECT_EQ(news.feedReply(all, 1, 5000, "").get("data").count(), 1000u);  // at most 1000 a page
}

// Does without the fixture, which leaves the routes out: here the default of install puts them on
// the server. A path below the same root that is not one of them must stay free.
TEST(SimNewsDataLoopback, ServedOnTheServersPort) {
  kvxsim::Server sim;
  kvxsim::Market market;
  kvxsim::NewsData news(sim, market);
  ASSERT_TRUE(sim.start()) << sim.lastError();
  EXPECT_TRUE(sim.httpRoutes().handles(kvxsim::kSimNewsAddPath));
  EXPECT_TRUE(sim.httpRoutes().handles(kvxsim::kSimNewsHotTopicPath));
  EXPECT_TRUE(sim.httpRoutes().handles(kvxsim::kSimNewsTopicNewsPath));
  EXPECT_FALSE(sim.httpRoutes().handles("/zrlnews/v1/other"));
}

}  // namespace
