// The active hot-money branches over loopback against the simulator: the first page of the
// day with the loader, ranks and their colours across pages, the period tabs with their own
// lists and page counters, a late reply filed under its own period, a failed load-more
// taken back, a failed first page said in the table, and the profile a row opens.
#include "ActiveController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ActiveCell.h"
#include "KDWString.h"
#include "WinnersTestSupport_test.h"
#include "ZCommon.h"

namespace {

class ActiveBranches : public WinnersFixture {
 protected:
  std::shared_ptr<ActiveController> open() {
    auto vc = ActiveController::shareVCWithZRLDelegate(host);
    nav->pushViewController(vc, false);
    driver->settle();
    return vc;
  }
  bool served(size_t n) {
    return until([&] { return requests(kvxsim::kSimWinnersActivePath) >= n && replies_done(); });
  }
  bool replies_done() { return !vc_ || (vc_->load()->isHidden() && !vc_->refreshFooter()->isRefreshing()); }
  ActiveCell* cell(int64_t row) {
    // The floating section header would cover a row scrolled to the top.
    if (row == 0)
      vc_->TableView()->setContentOffset({0, 0});
    else
      vc_->TableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
    driver->settle();
    return dynamic_cast<ActiveCell*>(vc_->TableView()->cellForRowAtIndexPath({0, row}).get());
  }
  void tapTab(size_t i) {
    driver->tap(vc_->tabs()[i].get());
    driver->advance(0.2);
  }
  std::shared_ptr<ActiveController> vc_;
};

TEST_F(ActiveBranches, TheDayFirstWithTheLoaderThenRanksOnAcrossPages) {
  winners.leaveOutActiveCount(3);  // a service that lost one count
  auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersActivePath);
  vc_ = open();
  EXPECT_TRUE(vc_->hidesBottomBarWhenPushed);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_NE(driver->findByText("活跃游资"), nullptr);
  EXPECT_EQ(vc_->timeArr(), (std::vector<std::string>{"当天", "近5天", "近10天", "近1月"}));
  EXPECT_TRUE(wtSameColour(vc_->tabs()[0]->textColor(), "cc8b20"));
  EXPECT_TRUE(wtSameColour(vc_->tabs()[1]->textColor(), "666666"));
  EXPECT_FALSE(vc_->load()->isHidden());
  held.release();
  ASSERT_TRUE(served(1));
  auto asked = recorded(kvxsim::kSimWinnersActivePath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].value("days"), "1");
  EXPECT_EQ(asked[0].value("pageNo"), "1");
  EXPECT_EQ(asked[0].value("pageSize"), "20");

  const auto rows = winners.active(1);
  ASSERT_EQ(vc_->array().size(), 20u);
  EXPECT_EQ(vc_->array()[0]->contentID(), rows[0].branch->storeName);
  EXPECT_FALSE(vc_->refreshFooter()->isNoMoreData());
  // A name and chip on one line make a row of s(50).
  for (size_t k = 0; k < vc_->array().size(); ++k) {
    const auto& r = *vc_->array()[k];
    EXPECT_EQ(r.nowRanking(), std::to_string(k + 1));
    const double h = ZCommon::GetViewHeight_Content(r.name().value_or(""), r.average().value_or(""), 171, 14, 3);
    EXPECT_DOUBLE_EQ(vc_->TableView()->rectForRowAtIndexPath({0, static_cast<int64_t>(k)}).height(),
                     h <= 16 ? 50 : h + 33);
  }
  // Names that are no names show the branch's own.
  for (const auto& r : vc_->array()) EXPECT_TRUE(isEffective(r->name())) << *r->contentID();

  // The badges: 1 to 3 white on their colours, 4 grey on clear; an empty count is "--".
  struct Case {
    int64_t row;
    const char* background;
    const char* text;
  };
  for (const Case& c : {Case{0, "e2666d", "ffffff"}, Case{1, "f29200", "ffffff"}, Case{2, "f4ce46", "ffffff"},
                        Case{3, nullptr, "999999"}}) {
    ActiveCell* cl = cell(c.row);
    ASSERT_TRUE(cl);
    EXPECT_TRUE(wtSameColour(cl->orderLabel()->textColor(), c.text)) << c.row;
    if (c.background) {
      EXPECT_TRUE(wtSameColour(cl->orderLabel()->backgroundColor().value_or(cg::Color::clear()), c.background)) << c.row;
    } else {
      EXPECT_EQ(cl->orderLabel()->backgroundColor().value_or(cg::Color::clear()).a, 0) << c.row;
    }
  }
  EXPECT_EQ(cell(3)->numLabel()->text(), "--");
  EXPECT_EQ(cell(4)->numLabel()->text(), std::to_string(rows[4].times) + "次");
  EXPECT_EQ(cell(4)->buyLabel()->text(), vc_->array()[4]->percent().value_or("?"));
  EXPECT_GT(near(onScreen(cell(0)->orderLabel()), "e2666d"), 100u);
  png("winners_active");

  // Page 2: seven rows ranked on from 21, and no more to load.
  vc_->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(served(2));
  asked = recorded(kvxsim::kSimWinnersActivePath);
  EXPECT_EQ(asked[1].value("pageNo"), "2");
  EXPECT_EQ(asked[1].value("days"), "1");
  ASSERT_EQ(vc_->array().size(), 27u);
  EXPECT_EQ(vc_->array()[20]->nowRanking(), "21");
  EXPECT_EQ(vc_->pageNumOf(1), 2);
  EXPECT_TRUE(vc_->refreshFooter()->isNoMoreData());
  EXPECT_TRUE(wtSameColour(cell(20)->orderLabel()->textColor(), "999999"));
}

TEST_F(ActiveBranches, EachPeriodKeepsItsListAndPageAndAReturnCostsNoRequest) {
  vc_ = open();
  ASSERT_TRUE(served(1));
  vc_->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(served(2));
  ASSERT_TRUE(vc_->refreshFooter()->isNoMoreData());

  tapTab(1);
  EXPECT_EQ(vc_->timeNum(), 5);
  EXPECT_TRUE(wtSameColour(vc_->tabs()[1]->textColor(), "cc8b20"));
  EXPECT_TRUE(wtSameColour(vc_->tabs()[0]->textColor(), "666666"));
  EXPECT_DOUBLE_EQ(vc_->lineImage()->frame().minX(), 375.0 / 4);
  ASSERT_TRUE(served(3));
  auto asked = recorded(kvxsim::kSimWinnersActivePath);
  EXPECT_EQ(asked[2].value("days"), "5");
  EXPECT_EQ(asked[2].value("pageNo"), "1");
  ASSERT_EQ(vc_->array().size(), 20u);
  EXPECT_EQ(vc_->array()[0]->contentID(), winners.active(5)[0].branch->storeName);

  // Back to the day: its 27 rows at once, and a footer that can load again (page 3).
  tapTab(0);
  linger();
  EXPECT_EQ(requests(kvxsim::kSimWinnersActivePath), 3u);
  EXPECT_EQ(vc_->array().size(), 27u);
  EXPECT_EQ(vc_->TableView()->numberOfRowsInSection(0), 27);
  EXPECT_FALSE(vc_->refreshFooter()->isNoMoreData());
  vc_->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(served(4));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersActivePath)[3].value("pageNo"), "3");
  EXPECT_EQ(vc_->array().size(), 27u);
  EXPECT_TRUE(vc_->refreshFooter()->isNoMoreData());

  // A pull-down starts the period again from page 1.
  vc_->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersActivePath) == 5 && !vc_->refreshHeader()->isRefreshing(); }));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersActivePath)[4].value("pageNo"), "1");
  EXPECT_EQ(vc_->array().size(), 20u);
  EXPECT_EQ(vc_->pageNumOf(1), 1);
  EXPECT_EQ(vc_->array()[0]->nowRanking(), "1");
}

TEST_F(ActiveBranches, ALateReplyGoesToThePeriodItWasAskedFor) {
  vc_ = open();
  ASSERT_TRUE(served(1));
  // The five days answer late: the user is back on the day before they come.
  auto fiveDays = sim.hold("five days");
  kvxsim::WinnersData* data = &winners;
  sim.httpRoutes().on(kvxsim::kSimWinnersActivePath, [data](const kvxsim::HttpRequest& r) {
    auto reply = data->answer(r);
    if (r.value("days") == "5") reply.hold = "five days";
    return reply;
  });
  tapTab(1);
  ASSERT_TRUE(sim.waitForHeld("five days", 1, std::chrono::seconds(10)));
  tapTab(0);
  fiveDays.release();
  ASSERT_TRUE(until([&] { return vc_->arrayOf(5).size() == 20; }));
  EXPECT_EQ(vc_->arrayOf(1).size(), 20u);
  EXPECT_EQ(vc_->array().size(), 20u);
  EXPECT_EQ(vc_->array()[0]->contentID(), winners.active(1)[0].branch->storeName);
  EXPECT_EQ(vc_->arrayOf(5)[0]->nowRanking(), "1");
  EXPECT_EQ(vc_->TableView()->numberOfRowsInSection(0), 20);
  // The day's footer was not told the other period's page was its last.
  EXPECT_FALSE(vc_->refreshFooter()->isNoMoreData());
}

TEST_F(ActiveBranches, AFailedLoadMoreAsksForTheSamePageAgain) {
  vc_ = open();
  ASSERT_TRUE(served(1));
  winners.script(kvxsim::kSimWinnersActivePath, kvxsim::NewsFault::Status500);
  vc_->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(served(2));
  EXPECT_EQ(vc_->pageNumOf(1), 1);
  EXPECT_EQ(vc_->pageNum(), 1);
  EXPECT_EQ(vc_->array().size(), 20u);
  EXPECT_FALSE(vc_->refreshFooter()->isRefreshing());
  winners.script(kvxsim::kSimWinnersActivePath, kvxsim::NewsFault::None);
  vc_->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(served(3));
  auto asked = recorded(kvxsim::kSimWinnersActivePath);
  EXPECT_EQ(asked[1].value("pageNo"), "2");
  EXPECT_EQ(asked[2].value("pageNo"), "2");
  EXPECT_EQ(vc_->array().size(), 27u);
}

// A period whose first page failed says so in the table; a pull that is answered, or another
// period, takes the failure away. A failed load-more keeps the rows and says nothing.
TEST_F(ActiveBranches, AFailedFirstPageSaysSoUntilAnAnswer) {
  winners.script(kvxsim::kSimWinnersActivePath, kvxsim::NewsFault::Status500);
  vc_ = open();
  ASSERT_TRUE(served(1));
  ASSERT_NE(vc_->failureView(), nullptr);
  EXPECT_TRUE(driver->findByText("加载失败,请稍后再尝试刷新"));
  png("winners_active_failed");
  {
    // Another period: the failure was the other's, whatever its own request will bring.
    auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersActivePath);
    tapTab(1);
    EXPECT_EQ(vc_->failureView(), nullptr);
  }
  ASSERT_TRUE(served(2));
  ASSERT_NE(vc_->failureView(), nullptr);
  winners.script(kvxsim::kSimWinnersActivePath, kvxsim::NewsFault::None);
  vc_->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(served(3));
  ASSERT_TRUE(until([&] { return !vc_->refreshHeader()->isRefreshing(); }));
  EXPECT_EQ(vc_->failureView(), nullptr);
  EXPECT_FALSE(vc_->array().empty());
  winners.script(kvxsim::kSimWinnersActivePath, kvxsim::NewsFault::Status500);
  vc_->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(served(4));
  EXPECT_EQ(vc_->failureView(), nullptr);
  EXPECT_FALSE(vc_->array().empty());
}

TEST_F(ActiveBranches, AnEmptyListKeepsItsHeaderAndAScreenTallFooter) {
  sim.httpRoutes().on(kvxsim::kSimWinnersActivePath, [](const kvxsim::HttpRequest&) {
    ns::Dictionary reply{{"ro", ns::Value(ns::Dictionary{{"respCode", ns::Value(int64_t{0})}})},
                         {"data", ns::Value(ns::Dictionary{{"list", ns::Value(ns::Array{})}})}};
    return kvxsim::HttpReply::json(ns::Value(reply));
  });
  vc_ = open();
  ASSERT_TRUE(served(1));
  EXPECT_TRUE(vc_->array().empty());
  EXPECT_TRUE(vc_->refreshFooter()->isNoMoreData());
  EXPECT_DOUBLE_EQ(vc_->TableView()->rectForHeaderInSection(0).height(), 38);
  EXPECT_DOUBLE_EQ(vc_->TableView()->rectForFooterInSection(0).height(), 667);
  EXPECT_NE(driver->findByText("操作次数"), nullptr);
}

TEST_F(ActiveBranches, ARowOpensTheProfileByTheBranchsName) {
  vc_ = open();
  ASSERT_TRUE(served(1));
  driver->tap(cell(1));
  WtFakeScreen* profile = topFake("ZRLBusinessHallVController");
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->host.lock(), host);
  EXPECT_EQ(profile->toldValue("setBusinessName:").stringValue(), winners.active(1)[1].branch->storeName);
}

}  // namespace
