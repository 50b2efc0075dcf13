// The T-trading branches over loopback against the simulator: the latest day with its date
// pill, load-more going back a day, the stock rows' colours and "0.00%", the replies that
// would wipe or repeat the list (no "date", the same date) ending the paging, and the
// screens the taps open.
#include "TSalesController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KDWString.h"
#include "TSalesCell.h"
#include "WinnersTestSupport_test.h"
#include "foundation/Json.h"

namespace {

class TSales : public WinnersFixture {
 protected:
  std::shared_ptr<TSalesController> open() {
    auto vc = TSalesController::shareVCWithZRLDelegate(host);
    nav->pushViewController(vc, false);
    driver->settle();
    return vc;
  }
  bool served(TSalesController& vc, size_t n) {
    return until([&] {
      return requests(kvxsim::kSimWinnersSalesPath) >= n && vc.load()->isHidden() &&
             (!vc.refreshFooter() || !vc.refreshFooter()->isRefreshing());
    });
  }
  // The branches of a day as the simulator serves them.
  ns::Array day(const std::string& date) {
    kvxsim::HttpRequest r;
    r.path = kvxsim::kSimWinnersSalesPath;
    r.query = {{"user", kvxsim::kSimNewsUser}, {"key", kvxsim::kSimNewsKey}, {"date", date}};
    auto parsed = ns::parseJson(winners.answer(r).body);
    return (*parsed.value)["data"]["list"].array();
  }
  ui::Label* pillOf(ui::View* header, const std::string& date) {
    return dynamic_cast<ui::Label*>(driver->findByText(date, header));
  }
};

TEST_F(TSales, TheLatestDayThenTheDayBeforeEachWithItsPill) {
  auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersSalesPath);
  auto vc = open();
  EXPECT_TRUE(vc->hidesBottomBarWhenPushed);
  EXPECT_NE(driver->findByText("做T营业部"), nullptr);
  EXPECT_FALSE(vc->load()->isHidden());
  held.release();
  ASSERT_TRUE(served(*vc, 1));
  const auto days = winners.days();
  EXPECT_EQ(recorded(kvxsim::kSimWinnersSalesPath)[0].value("date"), "");
  const ns::Array first = day("");
  ASSERT_EQ(vc->arraySection().size(), first.size());
  ASSERT_EQ(vc->arrayRow().size(), first.size());
  EXPECT_EQ(vc->dateStr(), days[0]);
  EXPECT_EQ(vc->arraySection()[0]->ranking(), days[0]);
  if (first.size() > 1) {
    EXPECT_EQ(vc->arraySection()[1]->ranking(), "");
  }
  EXPECT_EQ(vc->arraySection()[0]->contentID(), first[0]["storeName"].stringValue());
  EXPECT_EQ(static_cast<size_t>(vc->TableView()->numberOfRowsInSection(0)), first[0]["list"].array().size());

  // Header heights: the name's height + s(104) with the pill, + s(74) without.
  auto& t = *vc->TableView();
  const double H0 = GetTextHeight_Width(vc->arraySection()[0]->name().value_or(""), 345, 14, 2);
  EXPECT_DOUBLE_EQ(t.rectForHeaderInSection(0).height(), H0 + 104);
  EXPECT_DOUBLE_EQ(t.rectForRowAtIndexPath({0, 0}).height(), 45);
  if (first.size() > 1) {
    const double H1 = GetTextHeight_Width(vc->arraySection()[1]->name().value_or(""), 345, 14, 2);
    EXPECT_DOUBLE_EQ(t.rectForHeaderInSection(1).height(), H1 + 74);
  }
  ui::Label* pill = pillOf(t.headerViewForSection(0), days[0]);
  ASSERT_TRUE(pill);
  EXPECT_TRUE(wtSameColour(pill->backgroundColor().value_or(cg::Color::clear()), "83839d"));
  EXPECT_GT(near(onScreen(pill), "83839d", 6), 200u);
  EXPECT_NE(driver->findByText("股票/涨跌幅"), nullptr);
  EXPECT_NE(driver->findByText("净额(万)"), nullptr);
  png("winners_tsales");

  // The row's figures take the change's colour.
  auto* cell = dynamic_cast<TSalesCell*>(t.cellForRowAtIndexPath({0, 0}).get());
  ASSERT_TRUE(cell);
  const std::string zdf = first[0]["list"].array()[0]["zdf"].stringValue();
  EXPECT_EQ(cell->zdfLabel()->text(), zdf);
  EXPECT_EQ(cell->buyLabel()->text(), first[0]["list"].array()[0]["buy"].stringValue());
  EXPECT_TRUE(wtSameColour(cell->jingeLabel()->textColor(), TSalesChangeHex(zdf)));
  // The last branch's first stock came without a change: "0.00%" in grey, written in.
  // Scrolling there may reach the end, which starts the load-more: its answer is held, so
  // the one page asked for is the one looked at below, never a second one started meanwhile.
  auto more = sim.httpRoutes().hold(kvxsim::kSimWinnersSalesPath);
  const int64_t last = static_cast<int64_t>(first.size()) - 1;
  t.scrollToRowAtIndexPath({last, 0}, ui::TableViewScrollPosition::Middle, false);
  driver->settle();
  cell = dynamic_cast<TSalesCell*>(t.cellForRowAtIndexPath({last, 0}).get());
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->zdfLabel()->text(), "0.00%");
  EXPECT_EQ(vc->arrayRow()[static_cast<size_t>(last)][0]->percent(), "0.00%");
  for (auto* l : {cell->zdfLabel(), cell->buyLabel(), cell->sellLabel(), cell->jingeLabel()})
    EXPECT_TRUE(wtSameColour(l->textColor(), "6a6a6a"));

  // Reaching the end loads more: it sends the last reply's date and appends the day before,
  // pill and all.
  ASSERT_TRUE(vc->refreshFooter());
  t.setContentOffset({0, t.contentSize().height + t.contentInset().bottom - t.bounds().height()});
  driver->settle();
  EXPECT_TRUE(vc->refreshFooter()->isRefreshing());
  vc->refreshFooter()->beginRefreshing();  // a tap meanwhile asks nothing more
  ASSERT_TRUE(sim.waitForHeld(kvxsim::kSimWinnersSalesPath, 1, std::chrono::seconds(10)));
  more.release();
  ASSERT_TRUE(served(*vc, 2));
  EXPECT_EQ(requests(kvxsim::kSimWinnersSalesPath), 2u);
  EXPECT_EQ(recorded(kvxsim::kSimWinnersSalesPath)[1].value("date"), days[0]);
  const ns::Array second = day(days[0]);
  ASSERT_EQ(vc->arraySection().size(), first.size() + second.size());
  EXPECT_EQ(vc->dateStr(), days[1]);
  EXPECT_EQ(vc->arraySection()[first.size()]->ranking(), days[1]);
  EXPECT_EQ(vc->arrayRow()[first.size()][0]->ranking(), days[1]);
  EXPECT_FALSE(vc->refreshFooter()->isNoMoreData());
  EXPECT_TRUE(pillOf(t.headerViewForSection(static_cast<int64_t>(first.size())), days[1]));

  // A pull-down starts again from the latest day.
  vc->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersSalesPath) == 3 && !vc->refreshHeader()->isRefreshing(); }));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersSalesPath)[2].value("date"), "");
  EXPECT_EQ(vc->arraySection().size(), first.size());
  EXPECT_EQ(vc->dateStr(), days[0]);
}

TEST_F(TSales, RepliesThatWouldWipeOrRepeatTheListEndThePaging) {
  // Without "date": the day shows, and nothing asks for the latest day again.
  winners.scriptSales(kvxsim::WinnersSalesScript::NoDate);
  auto vc = open();
  ASSERT_TRUE(served(*vc, 1));
  const size_t n = vc->arraySection().size();
  ASSERT_GT(n, 0u);
  EXPECT_EQ(vc->dateStr(), "");
  EXPECT_EQ(vc->arraySection()[0]->ranking(), "");
  ASSERT_TRUE(vc->refreshFooter());
  EXPECT_TRUE(vc->refreshFooter()->isNoMoreData());
  // Scrolled to the end, the footer starts nothing.
  auto& t = *vc->TableView();
  t.setContentOffset({0, std::max(0.0, t.contentSize().height - t.bounds().height() + 44)});
  driver->settle();
  linger();
  EXPECT_EQ(requests(kvxsim::kSimWinnersSalesPath), 1u);

  // The same day again for a date: nothing added, no more pages.
  winners.scriptSales(kvxsim::WinnersSalesScript::SameDate);
  vc->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersSalesPath) == 2 && !vc->refreshHeader()->isRefreshing(); }));
  ASSERT_EQ(vc->dateStr(), winners.days()[0]);
  ASSERT_FALSE(vc->refreshFooter()->isNoMoreData());
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(served(*vc, 3));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersSalesPath)[2].value("date"), winners.days()[0]);
  EXPECT_EQ(vc->arraySection().size(), n);
  EXPECT_EQ(vc->dateStr(), winners.days()[0]);
  EXPECT_TRUE(vc->refreshFooter()->isNoMoreData());
}

TEST_F(TSales, AFailureKeepsTheListAndAFailedFirstPageLeavesItEmpty) {
  auto vc = open();
  ASSERT_TRUE(served(*vc, 1));
  const size_t n = vc->arraySection().size();
  winners.script(kvxsim::kSimWinnersSalesPath, kvxsim::NewsFault::Status500);
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(served(*vc, 2));
  EXPECT_EQ(vc->arraySection().size(), n);
  EXPECT_FALSE(vc->refreshFooter()->isNoMoreData());
  vc->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersSalesPath) == 3 && !vc->refreshHeader()->isRefreshing(); }));
  EXPECT_TRUE(vc->arraySection().empty());
  EXPECT_EQ(vc->TableView()->numberOfSections(), 0);
  EXPECT_TRUE(driver->findByText("加载失败,请稍后再尝试刷新"));
}

// A news service that does not answer, by kind: the empty list says the load failed; a
// pull, once the service is back, brings the branches.
TEST_F(TSales, AServiceThatDoesNotAnswerIsSaidAndAPullAsksAgain) {
  const ZNetworkSettings normal = NewsNetFixture::settingsFor(sim);
  const auto cases = newsOutages(sim, [&](kvxsim::NewsFault f) { winners.script(kvxsim::kSimWinnersSalesPath, f); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZNetworkSettings s = normal;
    c.apply(s);
    ZNetwork::setSettings(s);
    auto vc = open();
    ASSERT_TRUE(until([&] { return vc->failureView() != nullptr; }));
    linger();  // every request of the failed load has ended before the service is back
    EXPECT_TRUE(driver->findByText("加载失败,请稍后再尝试刷新"));
    EXPECT_TRUE(vc->load()->isHidden());
    if (std::string(c.what) == "refused") png("winners_tsales_failed");
    winners.script(kvxsim::kSimWinnersSalesPath, kvxsim::NewsFault::None);
    ZNetwork::setSettings(normal);
    vc->refreshHeader()->beginRefreshing();
    driver->settle();
    ASSERT_TRUE(until([&] { return !vc->arraySection().empty() && !vc->refreshHeader()->isRefreshing(); }));
    EXPECT_EQ(vc->failureView(), nullptr);
    nav->popViewControllerAnimated(false);
    driver->settle();
    linger();
  }
}

TEST_F(TSales, AStockOpensItsDayAndANameTheBranchsProfile) {
  auto vc = open();
  ASSERT_TRUE(served(*vc, 1));
  auto& t = *vc->TableView();
  const auto& row = *vc->arrayRow()[0][0];
  driver->tap(t.cellForRowAtIndexPath({0, 0}).get());
  WtFakeScreen* detail = topFake("WinnersDetailsController");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->host.lock(), host);
  EXPECT_EQ(detail->toldValue("setStockName:").stringValue(), row.name().value_or("?"));
  EXPECT_EQ(detail->toldValue("setStockWinCode:").stringValue(), row.code().value_or("?"));
  EXPECT_EQ(detail->toldValue("setDateStr:").stringValue(), winners.days()[0]);
  nav->popViewControllerAnimated(false);
  driver->settle();
  // A branch shown by its short name opens the profile by the full one.
  auto* name = driver->findByText(vc->arraySection()[0]->name().value_or("?"), t.headerViewForSection(0));
  ASSERT_TRUE(name);
  driver->tap(name);
  WtFakeScreen* profile = topFake("ZRLBusinessHallVController");
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->toldValue("setBusinessName:").stringValue(), vc->arraySection()[0]->contentID().value_or("?"));
}

}  // namespace
