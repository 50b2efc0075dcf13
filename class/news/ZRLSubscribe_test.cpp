// The subscription screen against the simulator over loopback: its bar, the two tabs and the
// indicator's 0.15 s move, a swipe selecting only on a page boundary, the index bounds; the
// subscribed topics as the model's list, the empty state after the last unsubscription and
// its tap back to the hot topics, a failed fetch said instead of it; the back button.
#include "ZRLSubscribeController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MySubscribeController.h"
#include "NewsScreensTestSupport_test.h"
#include "ZhuTiListController.h"

namespace {

class SubscribeScreen : public NewsScreenFixture {
 protected:
  // Pushed for user u1, its hot-topic page and the subscriptions answered.
  std::shared_ptr<ZRLSubscribeController> open() {
    auto vc = ZRLSubscribeController::shareVCWithZRLDelegate(host, "u1");
    push(vc);
    EXPECT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 1));
    EXPECT_TRUE(answered(kvxsim::kSimNewsStockListPath, 1));
    EXPECT_TRUE(answered(kvxsim::kSimNewsQueryPath, 1));
    return vc;
  }
  static bool selected(const ZRLSubscribeController& vc, size_t i) { return vc.ItemBtnArray()[i]->isSelected(); }
  ZhuTiCell* topicCell(ui::TableView* table, int64_t row) {
    return dynamic_cast<ZhuTiCell*>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).get());
  }
};

TEST_F(SubscribeScreen, BarTabsAndPagesAndTheUserIdKept) {
  news.setSubscriptions("u1", {});
  auto vc = open();
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey").stringValue(), "u1");
  EXPECT_TRUE(vc->hidesBottomBarWhenPushed);
  ASSERT_NE(driver.findByText("订阅", vc->view().get()), nullptr);
  EXPECT_GT(near(cg::Rect(0, 0, W(), 64), "3b3a3e"), static_cast<size_t>(W() * 50));
  ASSERT_EQ(vc->ItemBtnArray().size(), 2u);
  // Two tabs share the width.
  EXPECT_EQ(vc->ItemBtnArray()[0]->frame(), cg::Rect(0, 0, W() / 2, 40));
  EXPECT_EQ(vc->ItemBtnArray()[1]->frame(), cg::Rect(W() / 2, 0, W() / 2, 40));
  EXPECT_EQ(vc->ItemBtnArray()[1]->titleForState(ui::ControlStateNormal), "我的订阅");
  EXPECT_TRUE(selected(*vc, 0));
  EXPECT_FALSE(selected(*vc, 1));
  EXPECT_EQ(vc->line()->frame(), cg::Rect(0, 37, W() / 2, 2));
  EXPECT_EQ(onScreen(vc->tabStrip()), cg::Rect(0, 64, W(), 40));
  // The paged area under the strip, one page per tab.
  EXPECT_EQ(vc->ScrollView()->tag(), ZRLSubscribeController::kPageAreaTag);
  EXPECT_EQ(onScreen(vc->ScrollView()), cg::Rect(0, 104, W(), H() - 104));
  EXPECT_EQ(vc->ScrollView()->contentSize(), cg::Size(W() * 2, H() - 104));
  EXPECT_EQ(vc->ZhuTiList()->view()->frame(), cg::Rect(0, 0, W(), H() - 104));
  EXPECT_EQ(vc->MyDingYue()->view()->frame(), cg::Rect(W(), 0, W(), H() - 104));
  EXPECT_EQ(vc->ZhuTiList()->array().size(), 20u);
  png("subscribe-hot-topics");
}

TEST_F(SubscribeScreen, ATabTapMovesTheIndicatorInAFewFramesAndScrollsToItsPage) {
  auto vc = open();
  driver.tap(vc->ItemBtnArray()[1].get());
  EXPECT_TRUE(selected(*vc, 1));
  EXPECT_FALSE(selected(*vc, 0));
  driver.advance(0.05);
  const double midway = vc->line()->layer()->presentationFrame().minX();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, W() / 2);
  driver.advance(0.15);
  EXPECT_EQ(vc->line()->frame().minX(), W() / 2);
  rest();
  EXPECT_EQ(vc->ScrollView()->contentOffset().x, W());
  // Back to the first tab.
  driver.tap(vc->ItemBtnArray()[0].get());
  rest();
  EXPECT_TRUE(selected(*vc, 0));
  EXPECT_EQ(vc->line()->frame().minX(), 0);
  EXPECT_EQ(vc->ScrollView()->contentOffset().x, 0);
}

TEST_F(SubscribeScreen, ASwipeSelectsATabOnlyOnAPageBoundary) {
  auto vc = open();
  struct Case {
    double x;
    size_t selected;
  };
  // Half-way and the first point past the left edge keep the selection.
  for (const Case& c : {Case{W() / 2, 0}, Case{W(), 1}, Case{W() - 20, 1}, Case{1, 1}, Case{0, 0}, Case{W(), 1}}) {
    vc->ScrollView()->setContentOffset(cg::Point(c.x, 0), false);
    driver.settle();
    EXPECT_TRUE(selected(*vc, c.selected)) << c.x;
    EXPECT_FALSE(selected(*vc, 1 - c.selected)) << c.x;
  }
  // A real swipe to the left.
  vc->ScrollView()->setContentOffset(cg::Point(0, 0), false);
  driver.settle();
  driver.drag(cg::Point(W() - 40, 400), cg::Point(40, 400), 0.15);
  rest();
  EXPECT_EQ(vc->ScrollView()->contentOffset().x, W());
  EXPECT_TRUE(selected(*vc, 1));
  EXPECT_EQ(vc->line()->frame().minX(), W() / 2);
}

TEST_F(SubscribeScreen, AnIndexOutsideTheTabsDoesNothing) {
  auto vc = open();
  vc->ItemClickWithIndex(1);
  rest();
  for (int64_t i : {-1, 2, 99}) {
    vc->ItemClickWithIndex(i);
    rest();
    EXPECT_TRUE(selected(*vc, 1)) << i;
    EXPECT_EQ(vc->ScrollView()->contentOffset().x, W()) << i;
  }
}

TEST_F(SubscribeScreen, SubscribedTopicsAreTheModelsListUntilTheLastGoes) {
  news.setSubscriptions("u1", {});
  auto vc = open();
  auto* hot = vc->ZhuTiList()->tableView();
  // Two topics subscribed on the hot-topic page.
  driver.tap(topicCell(hot, 0)->addBTN());
  ASSERT_TRUE(answered(kvxsim::kSimNewsAddPath, 1));
  driver.tap(topicCell(hot, 2)->addBTN());
  ASSERT_TRUE(answered(kvxsim::kSimNewsAddPath, 2));
  const std::string first = vc->ZhuTiList()->array()[0]->ID().value_or("");
  const std::string third = vc->ZhuTiList()->array()[2]->ID().value_or("");
  EXPECT_EQ(news.subscriptions("u1"), (std::vector<std::string>{third, first}));  // newest first
  driver.tap(vc->ItemBtnArray()[1].get());
  rest();
  idle();  // the page's ratios asked and drawn: a tap meanwhile lands on a row being replaced
  auto* mine = vc->MyDingYue()->tableView();
  const auto& model = *ZRLModel::shareZRLModel()->DYArray();
  ASSERT_EQ(mine->numberOfRowsInSection(0), static_cast<int64_t>(model.size()));
  ASSERT_EQ(model.size(), 2u);
  std::vector<std::string> shown;
  for (int64_t row = 0; row < 2; ++row) {
    auto* c = topicCell(mine, row);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->addBTN()->isSelected());
    shown.push_back(model[static_cast<size_t>(row)]->title().value_or(""));
    EXPECT_NE(driver.findByText(shown.back(), c), nullptr);
  }
  png("subscribe-mine");
  // Unsubscribing both: the rows go at once, then the empty state.
  driver.tap(topicCell(mine, 0)->addBTN());
  driver.settle();
  EXPECT_EQ(mine->numberOfRowsInSection(0), 1);
  ASSERT_TRUE(answered(kvxsim::kSimNewsDelPath, 1));
  driver.tap(topicCell(mine, 0)->addBTN());
  rest();
  EXPECT_EQ(mine->numberOfRowsInSection(0), 0);
  ASSERT_TRUE(answered(kvxsim::kSimNewsDelPath, 2));
  EXPECT_TRUE(news.subscriptions("u1").empty());
  ASSERT_NE(vc->MyDingYue()->noView()->superview(), nullptr);
  EXPECT_EQ(vc->MyDingYue()->noView()->window(), window.get());
  png("subscribe-mine-empty");
  // Its illustration leads back to the hot topics, where both rows read unsubscribed.
  driver.tap(vc->MyDingYue()->noImage());
  rest();
  EXPECT_TRUE(selected(*vc, 0));
  EXPECT_EQ(vc->ScrollView()->contentOffset().x, 0);
  EXPECT_FALSE(topicCell(hot, 0)->addBTN()->isSelected());
  EXPECT_FALSE(topicCell(hot, 2)->addBTN()->isSelected());
}

// ⊕ tapped while the subscriptions' fetch is out, its answer given before the subscribe
// reached the server (held back until then): 我的订阅 holds the topic before that answer
// lands and after it.
TEST_F(SubscribeScreen, ATopicSubscribedWhileTheListIsFetchedStaysOnMySubscriptions) {
  news.setSubscriptions("u1", {"101"});
  std::shared_ptr<ZRLSubscribeController> vc;
  std::string id;
  {
    auto held = sim.httpRoutes().hold(kvxsim::kSimNewsQueryPath);
    vc = ZRLSubscribeController::shareVCWithZRLDelegate(host, "u1");
    push(vc);
    auto* hot = vc->ZhuTiList()->tableView();
    // The hot topics and their stocks' changes shown (that answer reloads the table: under a
    // finger it would take the button away), the page at rest; every request still out is a
    // held subscriptions' list.
    ASSERT_TRUE(until([&] {
      return !vc->ZhuTiList()->array().empty() && count(kvxsim::kSimNewsStockListPath) >= 1 &&
             count(kvxsim::kSimNewsQueryPath) >= 1 && ZNetwork::pendingRequests() == count(kvxsim::kSimNewsQueryPath);
    }));
    rest();
    const size_t asked = count(kvxsim::kSimNewsQueryPath);
    int64_t row = 0;
    while (vc->ZhuTiList()->array()[static_cast<size_t>(row)]->ID().value_or("") == "101") ++row;
    id = vc->ZhuTiList()->array()[static_cast<size_t>(row)]->ID().value_or("");
    driver.tap(topicCell(hot, row)->addBTN());
    ASSERT_TRUE(until([&] {
      return news.subscriptions("u1") == std::vector<std::string>{id, "101"};
    })) << count(kvxsim::kSimNewsAddPath)
        << " " << ZRLModel::shareZRLModel()->getDYIDs() << " " << topicCell(hot, row)->addBTN()->isSelected();
    EXPECT_EQ(count(kvxsim::kSimNewsQueryPath), asked);  // every list asked before the subscribe
    driver.tap(vc->ItemBtnArray()[1].get());
    rest();
    ASSERT_EQ(vc->MyDingYue()->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_NE(driver.findByText(vc->ZhuTiList()->array()[static_cast<size_t>(row)]->title().value_or("?"),
                                topicCell(vc->MyDingYue()->tableView(), 0)),
              nullptr);
  }
  // The held answers ("101" alone) land.
  ASSERT_TRUE(answered(kvxsim::kSimNewsQueryPath, count(kvxsim::kSimNewsQueryPath)));
  vc->MyDingYue()->ReloadData();
  EXPECT_EQ(ZRLModel::shareZRLModel()->getDYIDs(), id + ",101");
  auto* mine = vc->MyDingYue()->tableView();
  ASSERT_EQ(mine->numberOfRowsInSection(0), 2);
  EXPECT_TRUE(topicCell(mine, 0)->addBTN()->isSelected());
  png("subscribe-mine-after-held-fetch");
}

TEST_F(SubscribeScreen, APullDownOnTheSubscribedTopicsFetchesThemAgain) {
  news.setSubscriptions("u1", {});
  auto vc = open();
  vc->ItemClickWithIndex(1);
  rest();
  EXPECT_EQ(vc->MyDingYue()->tableView()->numberOfRowsInSection(0), 0);
  // Subscribed elsewhere meanwhile.
  const std::string id = vc->ZhuTiList()->array()[3]->ID().value_or("");
  news.setSubscriptions("u1", {id});
  vc->MyDingYue()->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(answered(kvxsim::kSimNewsQueryPath, 2));
  EXPECT_FALSE(vc->MyDingYue()->refreshHeader()->isRefreshing());
  ASSERT_EQ(vc->MyDingYue()->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(ZRLModel::shareZRLModel()->getDYIDs(), id);
}

// A subscribed topic's leading stock reads the same ratio on 热门主题 and on 我的订阅, the
// one the service's stock list (and with it the feed) gives: never the list's zero.
TEST_F(SubscribeScreen, BothPagesShowATopicsStockRatioFromTheOneSource) {
  std::vector<std::string> ids;
  for (const auto* t : kvxsim::NewsData::hotTopics())
    if (!t->hotStocks.empty() && ids.size() < 3) ids.push_back(t->id);
  news.setSubscriptions("u1", ids);
  auto vc = open();
  const size_t asked = count(kvxsim::kSimNewsStockListPath);
  vc->ItemClickWithIndex(1);
  ASSERT_TRUE(answered(kvxsim::kSimNewsStockListPath, asked + 1));
  rest();
  auto* hot = vc->ZhuTiList()->tableView();
  auto* mine = vc->MyDingYue()->tableView();
  ASSERT_EQ(mine->numberOfRowsInSection(0), 3);
  size_t moved = 0;
  for (int64_t row = 0; row < 3; ++row) {
    const auto& subscribed = (*ZRLModel::shareZRLModel()->DYArray())[static_cast<size_t>(row)];
    SCOPED_TRACE(subscribed->title().value_or(""));
    const auto& listed = vc->ZhuTiList()->array();
    auto at = std::find_if(listed.begin(), listed.end(), [&](const auto& m) { return m->ID() == subscribed->ID(); });
    ASSERT_NE(at, listed.end());
    const std::string want = serviceRatio(subscribed->lihaoID().value_or(""));
    EXPECT_EQ(subscribed->lihao().value_or(""), want);
    EXPECT_EQ((*at)->lihao().value_or(""), want);
    moved += std::stod(want) != 0;
    ZhuTiCell* m = topicCell(mine, row);
    ZhuTiCell* h = topicCell(hot, static_cast<int64_t>(at - listed.begin()));
    ASSERT_TRUE(m && h);
    EXPECT_EQ(m->stockLabel1()->text(), h->stockLabel1()->text());
  }
  EXPECT_GT(moved, 0u);  // the market trades: a zero would pass unseen
}

// With no subscription to show, a pull the service does not answer says so rather than
// invite to subscribe; the next answered pull brings the illustration back.
TEST_F(SubscribeScreen, AFailedFetchWithNothingToShowSaysSo) {
  news.setSubscriptions("u1", {});
  auto vc = open();
  vc->ItemClickWithIndex(1);
  rest();
  MySubscribeController* mine = vc->MyDingYue().get();
  EXPECT_EQ(mine->failureView(), nullptr);
  size_t asked = 1;
  auto pull = [&](kvxsim::NewsFault fault) {
    news.script(kvxsim::kSimNewsQueryPath, fault);
    mine->refreshHeader()->beginRefreshing();
    return answered(kvxsim::kSimNewsQueryPath, ++asked) &&
           until([&] { return !mine->refreshHeader()->isRefreshing(); });
  };
  ASSERT_TRUE(pull(kvxsim::NewsFault::Status500));
  ASSERT_NE(mine->failureView(), nullptr);
  EXPECT_TRUE(mine->noView()->isHidden());
  EXPECT_TRUE(driver.findByText("加载失败,请稍后再尝试刷新"));
  png("subscribe-mine-failed");
  ASSERT_TRUE(pull(kvxsim::NewsFault::None));
  EXPECT_EQ(mine->failureView(), nullptr);
  EXPECT_FALSE(mine->noView()->isHidden());
}

TEST_F(SubscribeScreen, TheBackButtonPops) {
  auto vc = open();
  driver.tapAt(cg::Point(22, 42));
  rest();
  EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
