// The dragon-tiger screens as the app reaches them, all registered by name and against the
// simulator over loopback: the home's row, the statistics tab, a branch's profile, its
// synergy branches, a stock of theirs, the container with its "查看详情" asking the host for
// the quote page; and the home's two cards opening the T-trading and active branches.
#include "ZRLWinnersScreens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ActiveController.h"
#include "TSalesController.h"
#include "WinnersDetailsController.h"
#include "WinnersTestSupport_test.h"
#include "ZRLBusinessHallVController.h"
#include "ZRLSynergyBusinessVController.h"
#include "ZRLWinnersHomeController.h"

namespace {

class WinnersScreens : public WinnersFixture {
 protected:
  void SetUp() override {
    WinnersFixture::SetUp();
    ZRLWinnersRegisterScreens();
  }
  template <class Screen>
  std::shared_ptr<Screen> top() {
    return std::dynamic_pointer_cast<Screen>(nav->topViewController());
  }
  std::shared_ptr<ZRLWinnersHomeController> home() {
    auto h = ZRLWinnersHomeController::shareVCWithZRLDelegate(host, "u7");
    nav->pushViewController(h, false);
    driver->settle();
    EXPECT_TRUE(until([&] { return !h->stockArray().empty() && h->load()->isHidden(); }));
    return h;
  }
  bool containerLoaded(WinnersDetailsController& d) {
    return until([&] { return d.cjmx() && !d.cjmx()->isGetDataING() && d.cjtj() && !d.cjtj()->isGetDataING(); });
  }
};

TEST_F(WinnersScreens, FromTheHomeRowThroughABranchAndItsSynergyToTheQuotePage) {
  auto h = home();
  driver->tap(h->stockTableView()->cellForRowAtIndexPath({0, 0}).get());
  driver->advance(0.5);
  auto container = top<WinnersDetailsController>();
  ASSERT_TRUE(container);
  ASSERT_TRUE(containerLoaded(*container));
  driver->tap(container->cjtjLabel());
  driver->advance(0.6);
  auto& stats = *container->cjtj()->TableView();
  ASSERT_GT(stats.numberOfRowsInSection(2), 0);
  stats.scrollToRowAtIndexPath({2, 0}, ui::TableViewScrollPosition::Top, false);
  driver->settle();
  // The first branch of the statistics that has synergy branches.
  int64_t row = -1;
  for (int64_t r = 0; r < stats.numberOfRowsInSection(2) && row < 0; ++r)
    if (!winners.synergy(container->cjtj()->array()[1][static_cast<size_t>(r)]->plateID().value_or("")).empty()) row = r;
  ASSERT_GE(row, 0);
  const std::string branch = container->cjtj()->array()[1][static_cast<size_t>(row)]->plateID().value_or("");
  container->cjtj()->didSelectRowAtIndexPath(stats, {2, row});
  driver->advance(0.5);
  auto profile = top<ZRLBusinessHallVController>();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->businessName(), branch);
  EXPECT_EQ(profile->bsckVC(), container);
  ASSERT_TRUE(until([&] { return profile->replies() >= 1 && profile->historyReplies() >= 1; }));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersHistoryPath)[0].value("name"), branch);

  // The card's strip: the synergy branches of that branch.
  auto* card = driver->find<ZRLBusinessHallTopCell>(profile->view().get());
  ASSERT_TRUE(card);
  driver->tap(card->salesL());
  driver->advance(0.5);
  auto synergy = top<ZRLSynergyBusinessVController>();
  ASSERT_TRUE(synergy);
  ASSERT_TRUE(until([&] { return synergy->replies() == 1; }));
  const auto mates = winners.synergy(branch);
  ASSERT_EQ(synergy->synergyDataArrays().size(), mates.size());
  EXPECT_EQ(synergy->titleL()->text(), profile->titleL()->text());

  // Its first stock: a container of the stock's latest listing day.
  auto* cell = dynamic_cast<ZRLSynergyBusinessCell*>(synergy->tableView()->cellForRowAtIndexPath({1, 0}).get());
  ASSERT_TRUE(cell);
  const std::string code = synergy->synergyDataArrays()[0]->stockWinCode(0);
  driver->tap(cell->stocksL());
  driver->advance(0.5);
  auto stock = top<WinnersDetailsController>();
  ASSERT_TRUE(stock);
  EXPECT_NE(stock, container);
  EXPECT_EQ(stock->stockWinCode(), code);
  EXPECT_EQ(stock->dateStr(), "");
  ASSERT_TRUE(containerLoaded(*stock));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersDetailPath).back().value("winCode"), code);

  // "查看详情": the host opens the quote page of the stock.
  driver->tap(stock->ckxqLabel());
  ASSERT_FALSE(host->calls.empty());
  EXPECT_EQ(host->calls.back().first, 1);
  EXPECT_EQ(host->calls.back().second.get("Code").stringValue(), code.substr(0, code.find('.')));
  EXPECT_EQ(host->calls.back().second.get("StockType").stringValue(), code.substr(code.find('.') + 1));

  // Back through the synergy list, the profile, to the first container.
  nav->popViewControllerAnimated(false);
  nav->popViewControllerAnimated(false);
  nav->popViewControllerAnimated(false);
  driver->settle();
  EXPECT_EQ(nav->topViewController(), container);
}

TEST_F(WinnersScreens, TheHomesCardsOpenTheTTradingAndActiveBranches) {
  auto h = home();
  driver->tap(h->salesCard());
  driver->advance(0.5);
  auto sales = top<TSalesController>();
  ASSERT_TRUE(sales);
  EXPECT_EQ(sales->zrlDelegate(), host);
  ASSERT_TRUE(until([&] { return !sales->arraySection().empty() && sales->load()->isHidden(); }));
  // A branch name opens its profile by the name the service knows.
  auto* name =
      driver->findByText(sales->arraySection()[0]->name().value_or("?"), sales->TableView()->headerViewForSection(0));
  ASSERT_TRUE(name);
  driver->tap(name);
  driver->advance(0.5);
  auto profile = top<ZRLBusinessHallVController>();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->businessName(), sales->arraySection()[0]->contentID().value_or("?"));
  ASSERT_TRUE(until([&] { return profile->replies() >= 1; }));
  EXPECT_NE(profile->titleL()->text(), "--");
  nav->popViewControllerAnimated(false);
  nav->popViewControllerAnimated(false);
  driver->settle();

  driver->tap(h->activeCard());
  driver->advance(0.5);
  auto active = top<ActiveController>();
  ASSERT_TRUE(active);
  ASSERT_TRUE(until([&] { return active->array().size() == 20 && active->load()->isHidden(); }));
  active->didSelectRowAtIndexPath(*active->TableView(), {0, 0});
  driver->advance(0.5);
  profile = top<ZRLBusinessHallVController>();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->businessName(), winners.active(1)[0].branch->storeName);
}

}  // namespace
