// The hot-topic ranking against the simulator over loopback: pages of 20 and the last 7
// with their orders, the next offset, the strategies, the one change-ratio request with its
// "(null)" places and the ratios merged, the archive of the first 100; row, stock and
// subscribe taps with their payloads and what they open or redraw; pull-down, failures,
// and the full-screen form's own bar.
#include "ZhuTiListController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "NewsScreensTestSupport_test.h"
#include "ZHomeDetailsController.h"
#include "foundation/Json.h"

namespace {

// Counts the rows the table asks for.
class CountingList : public ZhuTiListController {
 public:
  std::vector<int64_t> asked;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    asked.push_back(ip.row);
    return ZhuTiListController::cellForRowAtIndexPath(t, ip);
  }
};

class HotTopics : public NewsScreenFixture {
 protected:
  void SetUp() override {
    NewsScreenFixture::SetUp();
    KORDWEN::NSUserDefaults_SetObject_WithObject(ns::Value("u1"), "ZK_SaveUIDKey");
  }
  // The list as a page (no bar of its own), pushed, its first page and ratios answered.
  std::shared_ptr<CountingList> open(bool waitForRatios = true) {
    auto list = std::make_shared<CountingList>();
    list->setViewFrame(cg::Rect(0, 0, W(), H() - 104));
    list->setZrlDelegate(host);
    push(list);
    EXPECT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 1));
    if (waitForRatios) {
      EXPECT_TRUE(answered(kvxsim::kSimNewsStockListPath, 1));
    }
    return list;
  }
  ZhuTiCell* cell(ZhuTiListController& list, int64_t row) {
    return dynamic_cast<ZhuTiCell*>(list.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).get());
  }
  static std::string order(const ZNewsModelArray& a) {
    std::string out;
    for (const auto& m : a) out += (out.empty() ? "" : ",") + m->order().value_or("-");
    return out;
  }
};

TEST_F(HotTopics, PagesOfTwentyThenTheLastSevenInRankingOrder) {
  auto list = open();
  ASSERT_EQ(list->array().size(), 20u);
  EXPECT_TRUE(list->zload()->isHidden());
  ASSERT_NE(list->refreshFooter(), nullptr);  // installed by the first page
  EXPECT_EQ(list->refreshFooter()->state(), ui::RefreshState::Idle);
  const auto& ranking = kvxsim::NewsData::hotTopics();
  for (size_t i = 0; i < 20; ++i) {
    const ZNewsModel& m = *list->array()[i];
    EXPECT_EQ(m.ID().value_or(""), ranking[i]->id);
    EXPECT_EQ(m.title().value_or(""), ranking[i]->name);
    EXPECT_EQ(m.order().value_or(""), std::to_string(i + 1));
    EXPECT_EQ(m.infoType().value_or(""), std::to_string(ranking[i]->businessType));
  }
  // A strategy carries its own id and name and info type 22.
  EXPECT_EQ(list->array()[0]->ID().value_or(""), "2206");
  EXPECT_EQ(list->array()[0]->title().value_or(""), "均线多头");
  EXPECT_EQ(list->array()[0]->infoType().value_or(""), "22");

  // The load-more footer asks offset 20: seven more, ordered on.
  list->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 2));
  ASSERT_EQ(list->array().size(), 27u);
  EXPECT_EQ(list->array()[26]->order().value_or(""), "27");
  EXPECT_EQ(list->Offset(), 20);
  // The next trigger asks offset 40, which holds nothing: no more data.
  list->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 3));
  EXPECT_EQ(list->Offset(), 40);
  EXPECT_EQ(list->array().size(), 27u);
  EXPECT_TRUE(list->refreshFooter()->isNoMoreData());
  std::vector<std::string> offsets;
  for (const auto& r : requests(kvxsim::kSimNewsHotTopicPath)) {
    offsets.push_back(r.value("offset"));
    EXPECT_EQ(r.value("hotNum"), "20");
    EXPECT_EQ(r.value("user"), "mwrp");
    EXPECT_EQ(r.value("key"), kvxsim::kSimNewsKey);
    EXPECT_TRUE(r.has("sys_type")) << r.target;  // the news GET's device fields
  }
  EXPECT_EQ(offsets, (std::vector<std::string>{"0", "20", "40"}));
  EXPECT_EQ(order(list->array()).substr(0, 6), "1,2,3,");
}

TEST_F(HotTopics, OneRatioRequestForAllHotStocksMergedIntoTheRows) {
  auto list = open();
  // Every row's two codes in list order; a missing one is "(null)".
  std::string want;
  for (size_t i = 0; i < 20; ++i) {
    const auto* t = kvxsim::NewsData::hotTopics()[i];
    want += (want.empty() ? "" : ",") + (t->hotStocks.empty() ? std::string("(null)") : t->hotStocks.front()) + "," +
            (t->hotStocks.size() < 2 ? std::string("(null)") : t->hotStocks.back());
  }
  auto asked = requests(kvxsim::kSimNewsStockListPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].value("codeStr"), want);
  EXPECT_NE(want.find("(null),(null)"), std::string::npos);  // the topic without hot stocks
  // The ratios as the service gives them; a row without a second stock keeps none there.
  auto zdf = [&](const std::string& code) { return serviceRatio(code); };
  for (const auto& m : list->array()) {
    if (m->lihaoID()) {
      EXPECT_EQ(m->lihao().value_or(""), zdf(*m->lihaoID())) << *m->lihaoID();
    } else {
      EXPECT_FALSE(m->lihao());
    }
    if (m->lihaoID2()) {
      EXPECT_EQ(m->lihao2().value_or(""), zdf(*m->lihaoID2())) << *m->lihaoID2();
    }
  }
  // The rows kept for a later start.
  auto kept = KORDWEN::Archiver_GetObjectFromFile_WithFileName("ZK_CacheFileName_ReMenFKList");
  ASSERT_TRUE(kept && kept->isArray());
  EXPECT_EQ(kept->array().size(), 20u);
  png("hot-topic-list");
}

TEST_F(HotTopics, OnlyTheFirstHundredAreKept) {
  // A service with 150 topics in one page.
  kvxsim::Server big;
  big.httpRoutes().on(kvxsim::kSimNewsHotTopicPath, [](const kvxsim::HttpRequest& r) {
    ns::Array data;
    if (r.value("offset") == "0")
      for (int i = 0; i < 150; ++i)
        data.push_back(ns::Value(ns::Dictionary{{"topicId", ns::Value(int64_t{1000 + i})},
                                                {"topicName", ns::Value("主题" + std::to_string(i))},
                                                {"businessType", ns::Value(int64_t{39})}}));
    return kvxsim::HttpReply::json(ns::Value(ns::Dictionary{
        {"ro", ns::Value(ns::Dictionary{{"respCode", ns::Value(int64_t{0})}, {"e", ns::Value(int64_t{0})}})},
        {"data", ns::Value(std::move(data))}}));
  });
  big.httpRoutes().on(kvxsim::kSimNewsStockListPath, [](const kvxsim::HttpRequest&) {
    return kvxsim::HttpReply::json(ns::Value(ns::Dictionary{{"data", ns::Value(ns::Array{})}}));
  });
  ASSERT_TRUE(big.start()) << big.lastError();
  ZNetwork::setSettings(NewsNetFixture::settingsFor(big));
  auto list = ZhuTiListController::shareVC_Frame(cg::Rect(0, 0, W(), H() - 104), host);
  push(list);
  ASSERT_TRUE(until([&] { return big.httpRoutes().requestCount(kvxsim::kSimNewsStockListPath) >= 1; }));
  idle();
  EXPECT_EQ(list->array().size(), 150u);
  EXPECT_EQ(list->array()[149]->order().value_or(""), "150");
  auto kept = KORDWEN::Archiver_GetObjectFromFile_WithFileName("ZK_CacheFileName_ReMenFKList");
  ASSERT_TRUE(kept && kept->isArray());
  ASSERT_EQ(kept->array().size(), 100u);
  EXPECT_EQ(kept->array()[99].objectAs<ZNewsModel>()->order().value_or(""), "100");
  idle();
}

TEST_F(HotTopics, ARowAsksTheHostAndOpensTheDetailOnlyWhenTold) {
  auto list = open();
  // The host does not answer "pushType" "1": the list stays.
  host->answer2 = ns::Dictionary{{"pushType", ns::Value("0")}};
  driver.tap(cell(*list, 1));
  rest();
  ASSERT_EQ(host->calls.size(), 1u);
  EXPECT_EQ(host->calls[0].first, 2);
  const ZNewsModel& second = *list->array()[1];
  EXPECT_EQ(host->calls[0].second, (ns::Dictionary{{"ID", ns::Value(second.ID().value_or(""))},
                                                   {"name", ns::Value(second.title().value_or(""))},
                                                   {"type", ns::Value(second.infoType().value_or(""))}}));
  EXPECT_EQ(nav->topViewController(), list);
  // Told to: the detail screen of the strategy in row 0.
  host->answer2 = ns::Dictionary{{"pushType", ns::Value("1")}};
  driver.tap(cell(*list, 0));
  rest();
  auto detail = std::dynamic_pointer_cast<ZHomeDetailsController>(nav->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->bannerType(), 22);
  EXPECT_EQ(detail->ID(), "2206");
  EXPECT_EQ(detail->TitleStr(), "均线多头");
  EXPECT_EQ(detail->zrlDelegate(), host);
  EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());  // deselected
}

TEST_F(HotTopics, StockLabelsHandTheStockToTheHost) {
  auto list = open();
  // Row 0 (均线多头) has one hot stock: its second label is hidden and, asked anyway, gives
  // empty texts.
  driver.tap(cell(*list, 0)->stockLabel1());
  EXPECT_TRUE(cell(*list, 0)->stockLabel2()->isHidden());
  list->stock2Click(*cell(*list, 0));
  ASSERT_EQ(host->calls.size(), 2u);
  const kvxsim::Instrument* i = market.find("600007");
  EXPECT_EQ(host->calls[0], std::make_pair(int32_t{1}, ns::Dictionary{{"Name", ns::Value(i->name)},
                                                                       {"Code", ns::Value("600007")},
                                                                       {"StockType", ns::Value("SH")}}));
  EXPECT_EQ(host->calls[1].second, (ns::Dictionary{{"Name", ns::Value("")}, {"Code", ns::Value("")},
                                                   {"StockType", ns::Value("")}}));
  // A row of three hot stocks: the second label is the third stock.
  for (int64_t row = 0; row < 20; ++row) {
    const auto* t = kvxsim::NewsData::hotTopics()[static_cast<size_t>(row)];
    if (t->hotStocks.size() != 3) continue;
    host->calls.clear();
    list->tableView()->scrollToRowAtIndexPath(ui::IndexPath::forRow(row, 0), ui::TableViewScrollPosition::Top, false);
    driver.settle();
    driver.tap(cell(*list, row)->stockLabel2());
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0].second.get("Code").stringValue() + "." + host->calls[0].second.get("StockType").stringValue(),
              t->hotStocks[2]);
    break;
  }
}

TEST_F(HotTopics, SubscribingRedrawsOnlyItsRow) {
  auto list = open();
  EXPECT_FALSE(list->array()[1]->isAdd());
  list->asked.clear();
  driver.tap(cell(*list, 1)->addBTN());
  driver.settle();
  EXPECT_EQ(list->asked, std::vector<int64_t>{1});
  EXPECT_TRUE(list->array()[1]->isAdd());
  EXPECT_TRUE(cell(*list, 1)->addBTN()->isSelected());
  const std::string id = list->array()[1]->ID().value_or("");
  EXPECT_EQ(ZRLModel::shareZRLModel()->getDYIDs(), id);
  ASSERT_TRUE(answered(kvxsim::kSimNewsAddPath, 1));
  EXPECT_EQ(news.subscriptions("u1"), std::vector<std::string>{id});
  // Again: unsubscribed.
  driver.tap(cell(*list, 1)->addBTN());
  ASSERT_TRUE(answered(kvxsim::kSimNewsDelPath, 1));
  EXPECT_FALSE(list->array()[1]->isAdd());
  EXPECT_TRUE(news.subscriptions("u1").empty());
}

TEST_F(HotTopics, APullDownRefreshesTheSubscriptionsAndStartsAgain) {
  auto list = open();
  list->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 2));
  ASSERT_EQ(list->array().size(), 27u);
  news.setSubscriptions("u1", {"117"});
  const size_t queries = count(kvxsim::kSimNewsQueryPath);
  list->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 3));
  ASSERT_TRUE(answered(kvxsim::kSimNewsQueryPath, queries + 1));
  EXPECT_EQ(requests(kvxsim::kSimNewsHotTopicPath).back().value("offset"), "0");
  EXPECT_EQ(list->Offset(), 0);
  EXPECT_EQ(list->array().size(), 20u);  // the first page replaced the list
  EXPECT_FALSE(list->refreshHeader()->isRefreshing());
  // The redrawn rows show the subscription the refresh brought.
  for (const auto& m : list->array()) EXPECT_EQ(m->isAdd() || m->ID() != "117", true);
  const auto it = std::find_if(list->array().begin(), list->array().end(), [](const auto& m) { return m->ID() == "117"; });
  ASSERT_NE(it, list->array().end());
  EXPECT_TRUE((*it)->isAdd());
}

TEST_F(HotTopics, AFailedPageOnlyStopsTheIndicators) {
  news.script(kvxsim::kSimNewsHotTopicPath, kvxsim::NewsFault::Status500);
  auto list = open(false);
  EXPECT_TRUE(list->array().empty());
  EXPECT_TRUE(list->zload()->isHidden());
  EXPECT_EQ(list->refreshFooter(), nullptr);  // no page came
  EXPECT_EQ(count(kvxsim::kSimNewsStockListPath), 0u);  // nothing to ask ratios for
  ASSERT_TRUE(list->failureView());
  EXPECT_TRUE(driver.findByText("加载失败,请稍后再尝试刷新"));
  png("hot_topics_failed");
  // A later pull brings the list.
  news.script(kvxsim::kSimNewsHotTopicPath, kvxsim::NewsFault::None);
  list->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 2));
  EXPECT_EQ(list->array().size(), 20u);
  EXPECT_EQ(list->failureView(), nullptr);
}

TEST_F(HotTopics, FullScreenItDrawsItsOwnBar) {
  auto list = ZhuTiListController::shareVC_Frame(ui::Screen::mainScreen().bounds(), host);
  push(list);
  ASSERT_TRUE(answered(kvxsim::kSimNewsStockListPath, 1));
  EXPECT_EQ(list->tableView()->frame(), cg::Rect(0, 64, W(), H() - 64));
  auto* title = dynamic_cast<ui::Label*>(driver.findByText("热门主题", list->view().get()));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->frame(), cg::Rect(0, 20, W(), 44));
  EXPECT_GT(near(cg::Rect(0, 0, W(), 64), "3b3a3e"), static_cast<size_t>(W() * 50));
  // The back button pops it.
  driver.tapAt(cg::Point(22, 42));
  rest();
  EXPECT_NE(nav->topViewController(), list);
  // As a page, no bar.
  auto page = ZhuTiListController::shareVC_Frame(cg::Rect(0, 0, W(), H() - 104), host);
  push(page);
  EXPECT_EQ(page->tableView()->frame(), cg::Rect(0, 0, W(), H() - 104));
  EXPECT_EQ(driver.findByText("热门主题", page->view().get()), nullptr);
}

}  // namespace
