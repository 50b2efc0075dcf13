// The my-news feed against the simulator over loopback: the topic ids and their fallback,
// the feed URL, pages relative to the newest item, load-more up to the no-more-data state,
// the one quote request, the empty state and what it opens, the host's payloads, changed
// topics on appearing, and replies that come late or fail.
#include "ZRLMyNewsController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NewsScreensTestSupport_test.h"
#include "ZHomeDetailsController.h"
#include "ZRLSubscribeController.h"
#include "ZhuTiListController.h"
#include "foundation/Json.h"

namespace {

class MyNews : public NewsScreenFixture {
 protected:
  void SetUp() override {
    NewsScreenFixture::SetUp();
    const auto& hot = kvxsim::NewsData::hotTopics();
    a = hot[0]->id;
    b = hot[1]->id;
  }
  // The feed as the root's page, pushed for user u1, its first page (and its quotes) answered.
  std::shared_ptr<ZRLMyNewsController> open(size_t feeds = 1) {
    auto vc = ZRLMyNewsController::shareVCWithViewFrame(cg::Rect(0, 0, W(), H() - 64), host, "u1");
    push(vc);
    EXPECT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, feeds));
    return vc;
  }
  // The ids of the feed page the service gives.
  std::vector<std::string> expected(const std::string& ids, int64_t page, const std::string& releaseTime = "") {
    std::vector<std::string> out;
    const ns::Dictionary reply = news.feedReply(ids, page, 20, releaseTime);
    for (const auto& e : reply.get("data").array())
      out.push_back(e.dictionary().get("id").stringValue());
    return out;
  }
  static std::vector<std::string> shown(const ZRLMyNewsController& vc) {
    std::vector<std::string> out;
    for (const auto& m : vc.array()) out.push_back(m->ID().value_or(""));
    return out;
  }
  MyNewsCell* newsCell(ZRLMyNewsController& vc, int64_t row) {
    return dynamic_cast<MyNewsCell*>(vc.TableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).get());
  }
  std::string a, b;
};

TEST_F(MyNews, TheSubscribedTopicsFeedInPagesOfTwentyFromTheNewest) {
  news.setSubscriptions("u1", {a, b});
  auto vc = open();
  EXPECT_EQ(vc->topicIDs(), a + "," + b);
  const auto feed = requests(kvxsim::kSimNewsTopicNewsPath);
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_EQ(feed[0].value("user"), kvxsim::kSimNewsUser);
  EXPECT_EQ(feed[0].value("key"), kvxsim::kSimNewsKey);
  EXPECT_EQ(feed[0].value("topicIds"), a + "," + b);
  EXPECT_EQ(feed[0].value("pageNum"), "1");
  EXPECT_EQ(feed[0].value("pageSize"), "20");
  EXPECT_EQ(feed[0].value("releaseTime"), "");
  EXPECT_EQ(shown(*vc), expected(a + "," + b, 1));
  EXPECT_TRUE(vc->zload()->isHidden());
  EXPECT_TRUE(vc->noView()->isHidden());
  // Later pages ask relative to the newest item.
  const std::string newest =
      news.feedReply(a + "," + b, 1, 20, "").get("data").at(0).dictionary().get("releasedTime").stringValue();
  EXPECT_EQ(vc->releaseTime(), newest);
  // Heights were measured as the items came.
  for (const auto& m : vc->array()) EXPECT_GT(m->cell_H(), 0);
  ASSERT_TRUE(answered(kvxsim::kSimNewsStockListPath, 1));
  png("my-news-feed");
}

TEST_F(MyNews, WithoutIdsFromTheServiceTheModelsIdsAreUsed) {
  // The subscription cannot be asked: the model's ids (none yet) and still a feed request.
  news.script(kvxsim::kSimNewsQueryPath, kvxsim::NewsFault::Status500);
  auto vc = open();
  EXPECT_EQ(vc->topicIDs(), "");
  EXPECT_EQ(requests(kvxsim::kSimNewsTopicNewsPath)[0].value("topicIds"), "");
  EXPECT_TRUE(vc->array().empty());
  EXPECT_FALSE(vc->noView()->isHidden());
  EXPECT_EQ(vc->refreshFooter(), nullptr);
  png("my-news-empty");
}

TEST_F(MyNews, LoadMoreUntilAnEmptyPageThenAPullDownStartsAgain) {
  news.setSubscriptions("u1", {a});  // 36 items
  auto vc = open();
  ASSERT_NE(vc->refreshFooter(), nullptr);
  const std::string first = vc->releaseTime();
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 2));
  auto page2 = requests(kvxsim::kSimNewsTopicNewsPath)[1];
  EXPECT_EQ(page2.value("pageNum"), "2");
  EXPECT_EQ(page2.value("releaseTime"), first);
  ASSERT_EQ(vc->array().size(), kvxsim::kSimNewsItemsPerTopic);
  EXPECT_EQ(vc->refreshFooter()->state(), ui::RefreshState::Idle);
  // The third page is empty: no more data, the page stays advanced.
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 3));
  EXPECT_EQ(vc->refreshFooter()->state(), ui::RefreshState::NoMoreData);
  EXPECT_EQ(vc->pageNum(), 3);
  EXPECT_EQ(vc->array().size(), kvxsim::kSimNewsItemsPerTopic);
  // A pull-down: the topic ids again, page 1 replacing the list, a working footer.
  const size_t queries = count(kvxsim::kSimNewsQueryPath);
  vc->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 4));
  EXPECT_EQ(requests(kvxsim::kSimNewsTopicNewsPath)[3].value("pageNum"), "1");
  EXPECT_EQ(requests(kvxsim::kSimNewsTopicNewsPath)[3].value("releaseTime"), "");
  EXPECT_EQ(count(kvxsim::kSimNewsQueryPath), queries + 2);  // the model's list and the topic ids
  EXPECT_EQ(vc->array().size(), 20u);
  EXPECT_EQ(vc->pageNum(), 1);
  EXPECT_EQ(vc->refreshFooter()->state(), ui::RefreshState::Idle);
  EXPECT_FALSE(vc->refreshHeader()->isRefreshing());
}

TEST_F(MyNews, OneQuoteRequestFillsEveryChipOfItsCode) {
  news.setSubscriptions("u1", {a, b});
  auto vc = open();
  ASSERT_TRUE(answered(kvxsim::kSimNewsStockListPath, 1));
  std::string codes;
  std::map<std::string, int> seen;
  for (const auto& m : vc->array())
    for (const auto& chip : *m->Arr()) {
      codes += (codes.empty() ? "" : ",") + chip->stockWindCode().value_or("");
      ++seen[chip->stockWindCode().value_or("")];
    }
  EXPECT_EQ(requests(kvxsim::kSimNewsStockListPath)[0].value("codeStr"), codes);
  // Some code is on several items, and every chip of it shows the same price.
  bool repeated = false;
  for (const auto& [code, n] : seen) repeated = repeated || n > 1;
  EXPECT_TRUE(repeated);
  kvxsim::HttpRequest q;
  q.path = kvxsim::kSimNewsStockListPath;
  q.query = {{"user", kvxsim::kSimNewsUser}, {"key", kvxsim::kSimNewsKey}, {"codeStr", codes}};
  auto reply = ns::parseJson(news.answer(q).body);
  ASSERT_TRUE(reply);
  std::map<std::string, std::pair<std::string, std::string>> quotes;
  for (const auto& row : (*reply.value)["data"].array())
    quotes[row.dictionary().get("code").stringValue()] = {row.dictionary().get("zxj").stringValue(),
                                                          row.dictionary().get("zdf").stringValue()};
  for (const auto& m : vc->array())
    for (const auto& chip : *m->Arr()) {
      const auto& want = quotes[chip->stockWindCode().value_or("")];
      EXPECT_EQ(chip->wuriValue().value_or(""), want.first) << chip->stockWindCode().value_or("");
      EXPECT_EQ(chip->winRate().value_or(""), want.second);
    }
}

TEST_F(MyNews, ChipsTopicsAndRowsGoToTheHost) {
  news.setSubscriptions("u1", {a});
  auto vc = open();
  ASSERT_TRUE(answered(kvxsim::kSimNewsStockListPath, 1));
  // The first row with a chip.
  int64_t row = 0;
  while (row < static_cast<int64_t>(vc->array().size()) && vc->array()[static_cast<size_t>(row)]->Arr()->empty()) ++row;
  ASSERT_LT(row, static_cast<int64_t>(vc->array().size()));
  vc->TableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Top, false);
  driver.settle();
  const auto item = vc->array()[static_cast<size_t>(row)];
  const auto& chip = *(*item->Arr())[0];
  auto* c = newsCell(*vc, row);
  ASSERT_NE(c, nullptr);
  ASSERT_FALSE(c->stockSup()->subviews().empty());
  driver.tap(c->stockSup()->subviews()[0].get());
  ASSERT_EQ(host->calls.size(), 1u);
  const std::string wind = chip.stockWindCode().value_or("");
  EXPECT_EQ(host->calls[0], std::make_pair(int32_t{1}, ns::Dictionary{{"Name", ns::Value(chip.stockName().value_or(""))},
                                                                       {"Code", ns::Value(wind.substr(0, 6))},
                                                                       {"StockType", ns::Value(wind.substr(7))}}));
  // A chip index past the item's chips does nothing.
  vc->MyNewsCellDelegate_StockClick(*c, 99);
  EXPECT_EQ(host->calls.size(), 1u);
  // The topic line: type 2 with the topic; "pushType" "1" opens the topic's detail.
  driver.tap(c->topic());
  ASSERT_EQ(host->calls.size(), 2u);
  const std::string type = item->tagContent().value_or("");
  EXPECT_EQ(type, std::to_string(kvxsim::NewsData::topic(a)->businessType));
  EXPECT_EQ(host->calls[1], std::make_pair(int32_t{2}, ns::Dictionary{{"ID", ns::Value(a)},
                                                                       {"name", ns::Value(item->tag().value_or(""))},
                                                                       {"type", ns::Value(type)}}));
  rest();
  auto detail = std::dynamic_pointer_cast<ZHomeDetailsController>(nav->topViewController());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->ID(), a);
  EXPECT_EQ(detail->bannerType(), kvxsim::NewsData::topic(a)->businessType);
  nav->popViewControllerAnimated(false);
  driver.settle();
  // A row: type 2 with the item; without "pushType" "1" nothing opens.
  host->answer2 = ns::Dictionary{{"pushType", ns::Value("0")}};
  driver.tap(newsCell(*vc, row)->title());
  ASSERT_EQ(host->calls.size(), 3u);
  EXPECT_EQ(host->calls[2], std::make_pair(int32_t{2}, ns::Dictionary{{"ID", ns::Value(item->ID().value_or(""))},
                                                                       {"name", ns::Value(item->title().value_or(""))},
                                                                       {"type", ns::Value("1")}}));
  rest();
  EXPECT_EQ(nav->topViewController(), vc);
}

TEST_F(MyNews, TheEmptyStateOpensTheSubscriptionScreenAndNewTopicsReloadOnReturn) {
  auto vc = open();
  ASSERT_FALSE(vc->noView()->isHidden());
  driver.tap(vc->noButton());
  rest();
  auto subscribe = std::dynamic_pointer_cast<ZRLSubscribeController>(nav->topViewController());
  ASSERT_NE(subscribe, nullptr);
  ASSERT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 1));
  // Two topics subscribed there, then back.
  ZRLModel::AddDelDY(subscribe->ZhuTiList()->array()[0]);
  ZRLModel::AddDelDY(subscribe->ZhuTiList()->array()[1]);
  ASSERT_TRUE(answered(kvxsim::kSimNewsAddPath, 2));
  const std::string ids = ZRLModel::shareZRLModel()->getDYIDs();
  nav->popViewControllerAnimated(false);
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 2));
  EXPECT_EQ(requests(kvxsim::kSimNewsTopicNewsPath)[1].value("topicIds"), ids);
  EXPECT_EQ(requests(kvxsim::kSimNewsTopicNewsPath)[1].value("pageNum"), "1");
  EXPECT_EQ(shown(*vc), expected(ids, 1));
  EXPECT_TRUE(vc->noView()->isHidden());
  // The same topics on the next return: no request.
  push(std::make_shared<ui::ViewController>());
  nav->popViewControllerAnimated(false);
  idle();
  EXPECT_EQ(count(kvxsim::kSimNewsTopicNewsPath), 2u);
}

TEST_F(MyNews, ChangedTopicsAfterSomePagesStartFromTheFirstPage) {
  news.setSubscriptions("u1", {a});
  auto vc = open();
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 2));
  push(std::make_shared<ui::ViewController>());
  ZRLModel::AddDelDY(ZRLModel::shareZRLModel()->DYArray()->front());  // unsubscribed elsewhere
  ASSERT_TRUE(answered(kvxsim::kSimNewsDelPath, 1));
  nav->popViewControllerAnimated(false);
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 3));
  const auto r = requests(kvxsim::kSimNewsTopicNewsPath)[2];
  EXPECT_EQ(r.value("topicIds"), "");
  EXPECT_EQ(r.value("pageNum"), "1");
  EXPECT_EQ(r.value("releaseTime"), "");
  // An empty first page keeps the list shown.
  EXPECT_EQ(vc->array().size(), kvxsim::kSimNewsItemsPerTopic);
}

TEST_F(MyNews, ALateFirstPageOfAReplacedListIsDropped) {
  news.setSubscriptions("u1", {a});
  auto vc = open();
  // The next feed page is held until the one after it has been shown.
  auto firstPage = sim.hold("first page");
  auto seen = std::make_shared<std::atomic<int>>(0);
  sim.httpRoutes().on(kvxsim::kSimNewsTopicNewsPath, [this, seen](const kvxsim::HttpRequest& r) {
    kvxsim::HttpReply reply = news.answer(r);
    if ((*seen)++ == 0) reply.hold = "first page";
    return reply;
  });
  // Subscribed to b elsewhere: a pull-down asks b's feed.
  news.setSubscriptions("u1", {b});
  vc->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(until([&] { return sim.held("first page") == 1; }));
  EXPECT_EQ(vc->topicIDs(), b);
  // Meanwhile a is subscribed again on another screen; back here, its feed is asked.
  push(std::make_shared<ui::ViewController>());
  auto topic = std::make_shared<ZNewsModel>();
  topic->setID(a);
  ZRLModel::AddDelDY(topic);
  nav->popViewControllerAnimated(false);
  const std::string both = ZRLModel::shareZRLModel()->getDYIDs();
  EXPECT_EQ(both, a + "," + b);
  ASSERT_TRUE(until([&] { return count(kvxsim::kSimNewsTopicNewsPath) >= 3 && shown(*vc) == expected(both, 1); }));
  EXPECT_EQ(requests(kvxsim::kSimNewsTopicNewsPath)[2].value("topicIds"), both);
  // Then the slow answer for b alone comes: the list stays the later request's.
  firstPage.release();
  ASSERT_TRUE(sim.waitForSent("first page", 1, std::chrono::seconds(10)));
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 3));
  EXPECT_EQ(*seen, 2);
  EXPECT_EQ(shown(*vc), expected(both, 1));
  EXPECT_FALSE(vc->refreshHeader()->isRefreshing());
}

TEST_F(MyNews, AFailedNextPageIsAskedAgain) {
  news.setSubscriptions("u1", {a});
  auto vc = open();
  news.script(kvxsim::kSimNewsTopicNewsPath, kvxsim::NewsFault::Status500);
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 2));
  EXPECT_EQ(vc->array().size(), 20u);
  EXPECT_FALSE(vc->refreshFooter()->isRefreshing());
  EXPECT_TRUE(vc->noView()->isHidden());
  news.script(kvxsim::kSimNewsTopicNewsPath, kvxsim::NewsFault::None);
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 3));
  EXPECT_EQ(requests(kvxsim::kSimNewsTopicNewsPath)[2].value("pageNum"), "2");
  EXPECT_EQ(vc->array().size(), kvxsim::kSimNewsItemsPerTopic);
}

// A news service that does not answer, by kind: the feed says the load failed (not the
// invitation to subscribe) and a pull, once the service is back, brings the news.
TEST_F(MyNews, AServiceThatDoesNotAnswerIsSaidAndAPullAsksAgain) {
  news.setSubscriptions("u1", {a});
  const ZNetworkSettings normal = NewsNetFixture::settingsFor(sim);
  const auto cases = newsOutages(sim, [&](kvxsim::NewsFault f) { news.script(kvxsim::kSimNewsTopicNewsPath, f); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZNetworkSettings s = normal;
    c.apply(s);
    ZNetwork::setSettings(s);
    auto vc = ZRLMyNewsController::shareVCWithViewFrame(cg::Rect(0, 0, W(), H() - 64), host, "u1");
    push(vc);
    ASSERT_TRUE(until([&] { return vc->failureView() != nullptr; }));
    // The first load asks the feed, the topics and then the feed again: all of it has ended
    // before the service is back, so the pull below is the only request for the feed.
    idle();
    EXPECT_TRUE(vc->array().empty());
    EXPECT_TRUE(vc->noView()->isHidden());
    EXPECT_TRUE(driver.findByText("加载失败,请稍后再尝试刷新"));
    EXPECT_TRUE(vc->zload()->isHidden());
    if (std::string(c.what) == "refused") png("my_news_failed");
    news.script(kvxsim::kSimNewsTopicNewsPath, kvxsim::NewsFault::None);
    ZNetwork::setSettings(normal);
    const size_t before = count(kvxsim::kSimNewsTopicNewsPath);
    vc->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, before + 1));
    EXPECT_EQ(vc->array().size(), 20u);
    EXPECT_EQ(vc->failureView(), nullptr);
    EXPECT_FALSE(driver.findByText("加载失败,请稍后再尝试刷新"));
    nav->popToRootViewControllerAnimated(false);
    idle();
  }
}

TEST_F(MyNews, EntriesThatAreNoItemsAreSkipped) {
  // A first page whose first entry is no dictionary: releaseTime stays, the rest are items.
  news.setSubscriptions("u1", {a});
  sim.httpRoutes().on(kvxsim::kSimNewsTopicNewsPath, [this](const kvxsim::HttpRequest& r) {
    ns::Dictionary reply = news.feedReply(r.value("topicIds"), 1, 20, "");
    ns::Array data = reply.get("data").array();
    data.insert(data.begin(), ns::Value("not an item"));
    data.push_back(ns::Value(ns::Dictionary()));
    reply.set("data", ns::Value(std::move(data)));
    return kvxsim::HttpReply::json(ns::Value(std::move(reply)));
  });
  auto vc = open();
  EXPECT_EQ(vc->array().size(), 20u);
  EXPECT_EQ(vc->releaseTime(), "");
  // A row beyond the list: height 0, an empty cell.
  EXPECT_EQ(vc->heightForRowAtIndexPath(*vc->TableView(), ui::IndexPath::forRow(20, 0)), 0.0);
  EXPECT_EQ(dynamic_cast<MyNewsCell*>(vc->cellForRowAtIndexPath(*vc->TableView(), ui::IndexPath::forRow(20, 0)).get()),
            nullptr);
  EXPECT_EQ(ZRLMyNewsController::ItemFromEntry(ns::Value(ns::Dictionary())), nullptr);
  EXPECT_EQ(ZRLMyNewsController::ItemFromEntry(ns::Value(3)), nullptr);
}

}  // namespace
