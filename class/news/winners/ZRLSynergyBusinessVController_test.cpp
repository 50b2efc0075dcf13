// The synergy branches of a branch: the simulator's list (the explanation, the columns, a
// panel opened for the picture), then lists served by the test for the row heights on 375
// points, the panel's flow, the arrow, the taps, and the empty, failed and offline states.
#include "ZRLSynergyBusinessVController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WinnersTestSupport_test.h"
#include "ZTipViews.h"

namespace {

// Builds one row as the service sends it. Stock k is named "股票k" with code "60000k.SH", so up to
// ten stocks keep six-digit codes. An empty show leaves the "showName" key out altogether, which
// exercises the fallback to the name.
ns::Dictionary syRow(const std::string& name, const std::string& show, const std::string& leader, int stocks) {
  ns::Array list;
  for (int k = 0; k < stocks; ++k)
    list.push_back(ns::Value(ns::Dictionary{{"name", ns::Value("股票" + std::to_string(k))},
                                            {"winCode", ns::Value("60000" + std::to_string(k) + ".SH")}}));
  ns::Dictionary d{{"name", ns::Value(name)}, {"times", ns::Value("7")}, {"leader", ns::Value(leader)},
                   {"stock", ns::Value(list)}};
  if (!show.empty()) d.set("showName", ns::Value(show));
  return d;
}

class Synergy : public WinnersFixture {
 protected:
  // Decides what later requests get; the rows are captured by value, so they outlive the call.
  // With fail set the answer is still well-formed JSON, but with code 1 and no data, and the tests
  // expect that to reach the controller as a failure.
  void serve(const ns::Array& rows, bool fail = false) {
    sim.httpRoutes().on(kvxsim::kSimWinnersXtPath, [rows, fail](const kvxsim::HttpRequest&) {
      if (fail)
        return kvxsim::HttpReply::json(
            ns::Value(ns::Dictionary{{"code", ns::Value(int64_t{1})}, {"m", ns::Value("服务维护中")}}));
      return kvxsim::HttpReply::json(ns::Value(ns::Dictionary{
          {"code", ns::Value(int64_t{0})},
          {"data", ns::Value(ns::Dictionary{{"list", ns::Value(rows)}})}}));
    });
  }
  // Sets both names before the push, because loading the view sends the request. Pass 0 replies
  // when none can come, as offline, or the wait would run out and fail the test.
  std::shared_ptr<ZRLSynergyBusinessVController> open(const std::string& name, const std::string& show,
                                                      int replies = 1) {
    auto vc = ZRLSynergyBusinessVController::shareVCWithZRLDelegate(host);
    vc->setBusinessName(name);
    vc->setShowName(show);
    nav->pushViewController(vc, false);
    driver->settle();
    if (replies) {
      EXPECT_TRUE(until([&] { return vc->replies() >= replies; }));
    }
    return vc;
  }
  // Scrolls the row into view first, so that the table has a cell for it. The plain pointer is
  // owned by the table: fetch it again after the row has been reloaded.
  ZRLSynergyBusinessCell* cell(ZRLSynergyBusinessVController& vc, int64_t row) {
    vc.tableView()->scrollToRowAtIndexPath({1, row}, ui::TableViewScrollPosition::Middle, false);
    driver->settle();
    return dynamic_cast<ZRLSynergyBusinessCell*>(vc.tableView()->cellForRowAtIndexPath({1, row}).get());
  }
  // The empty, loading and failed states are drawn in the footer of section 1, so the text
  // searches are limited to it.
  ui::View* footer(ZRLSynergyBusinessVController& vc) { return vc.tableView()->footerViewForSection(1); }
};

TEST_F(Synergy, TheSimulatorsListUnderTheExplanation) {
  const auto& b = kvxsim::WinnersData::branches()[0];
  auto vc = open(b.storeName, b.showName);
  EXPECT_TRUE(vc->hidesBottomBarWhenPushed);
  EXPECT_EQ(vc->titleL()->text(), b.showName);
  // The request carries the full store name, while the title above shows the display name.
  EXPECT_EQ(recorded(kvxsim::kSimWinnersXtPath).back().value("name"), b.storeName);
  const auto mates = winners.synergy(b.storeName);
  ASSERT_EQ(vc->synergyDataArrays().size(), mates.size());
  ASSERT_FALSE(mates.empty());
  EXPECT_EQ(vc->synergyDataArrays()[0]->name(), mates[0].branch->storeName);
  EXPECT_NE(driver->findByText("什么是协同营业部?"), nullptr);
  EXPECT_NE(driver->findByText(kZRLSynergyDefinition), nullptr);
  for (const char* title : {"协同营业部", "出现次数", "参与个股"}) EXPECT_NE(driver->findByText(title), nullptr) << title;
  EXPECT_DOUBLE_EQ(vc->tableView()->rectForHeaderInSection(1).height(), 39);
  // The small footer of 20 shows that the table took the state with rows, not the tip of 300.
  EXPECT_DOUBLE_EQ(vc->tableView()->rectForFooterInSection(1).height(), 20);
  // A row with more than one stock, opened for the picture.
  for (int64_t r = 0; r < static_cast<int64_t>(mates.size()); ++r)
    if (mates[static_cast<size_t>(r)].winCodes.size() >= 2) {
      // Only the first branch with at least two stocks is opened, since a row with one stock has
      // no arrow to tap.
      auto* c = cell(*vc, r);
      ASSERT_TRUE(c);
      driver->tap(c->downImgV());
      break;
    }
  // Looking for the cell may have scrolled the list, so it goes back to the top to bring the
  // explanation into the picture.
  vc->tableView()->setContentOffset({0, 0});
  driver->settle();
  EXPECT_GT(near(onScreen(vc->titleL()), "3b3a3e", 4), 1000u);
  png("winners_synergy");
}

TEST_F(Synergy, RowHeightsOn375PointsAndThePanelFourToALine) {
  // Four shapes of a row: one stock with a leader, three without a leader, five with a leader but
  // no display name, and no stock at all.
  serve(ns::Array{ns::Value(syRow("甲营业部全称", "甲营业部", "东湖居士", 1)),
                  ns::Value(syRow("乙营业部全称", "乙营业部", "", 3)),
                  ns::Value(syRow("丙营业部全称", "", "北岸老刘", 5)), ns::Value(syRow("丁营业部全称", "丁", "", 0))});
  auto vc = open("某营业部", "某");
  // A reference into the controller, valid here because no further request replaces the list
  // during the test.
  const auto& rows = vc->synergyDataArrays();
  ASSERT_EQ(rows.size(), 4u);
  auto& t = *vc->tableView();
  // The name height depends on how the font measures the text, so it is read from the model, and
  // the expectations below fix only what is added to it.
  const double B0 = rows[0]->nameHeight(), B1 = rows[1]->nameHeight(), B2 = rows[2]->nameHeight();
  EXPECT_DOUBLE_EQ(t.rectForRowAtIndexPath({1, 0}).height(), 25 + B0);
  EXPECT_DOUBLE_EQ(t.rectForRowAtIndexPath({1, 1}).height(), 20 + B1);
  EXPECT_DOUBLE_EQ(t.rectForRowAtIndexPath({1, 2}).height(), 20 + B2);
  // A missing display name shows the name, and so does one the service wrote as "(null)".
  EXPECT_EQ(rows[2]->shownName(), "丙营业部全称");
  rows[3]->setShowName(std::string("(null)"));
  EXPECT_EQ(rows[3]->shownName(), "丁营业部全称");

  // One stock: no arrow, no panel; none: no first stock either.
  auto* one = cell(*vc, 0);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->stocksL()->text(), "股票0");
  EXPECT_TRUE(one->downImgV()->frame().isEmpty());
  EXPECT_EQ(one->timesL()->text(), "7次");
  auto* none = cell(*vc, 3);
  EXPECT_TRUE(none->stocksL()->frame().isEmpty());
  EXPECT_TRUE(none->downImgV()->frame().isEmpty());

  // The arrow opens five stocks on two lines: only its row changes.
  auto* five = cell(*vc, 2);
  ASSERT_TRUE(five);
  ASSERT_FALSE(five->downImgV()->frame().isEmpty());
  driver->tap(five->downImgV());
  EXPECT_TRUE(rows[2]->isUnFold());
  // The panel starts at 24 and is 73 high, so it ends at 97, one point above the end of the row at
  // 98, each time plus the name height.
  EXPECT_DOUBLE_EQ(t.rectForRowAtIndexPath({1, 2}).height(), 98 + B2);
  EXPECT_DOUBLE_EQ(t.rectForRowAtIndexPath({1, 1}).height(), 20 + B1);
  EXPECT_DOUBLE_EQ(rows[2]->stocksTF().minY(), 24 + B2);
  EXPECT_DOUBLE_EQ(rows[2]->stocksTF().height(), 73);
  // The tap reloaded the row, so the cell is looked up again before its labels are read.
  five = cell(*vc, 2);
  const auto& labels = five->stocksContentV()->subviews();
  ASSERT_EQ(labels.size(), 5u);
  for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(labels[k]->frame().minY(), 9) << k;
  // Each label is a quarter of the content width: 345 / 4 = 86.25, so the fourth starts at 15 +
  // 258.75 = 273.75.
  EXPECT_DOUBLE_EQ(labels[3]->frame().minX(), 15 + 3 * 345.0 / 4);
  EXPECT_DOUBLE_EQ(labels[4]->frame().minX(), 15);
  // The fifth label wraps to the left edge, 32 points below the first line: 9 + 32 = 41.
  EXPECT_DOUBLE_EQ(labels[4]->frame().minY(), 41);
  // The tag equals the position in the stock list; the controller uses it to find the tapped
  // stock.
  EXPECT_EQ(labels[4]->tag(), 4);
  // Twice: closed again.
  driver->tap(five->downImgV());
  EXPECT_FALSE(rows[2]->isUnFold());
  EXPECT_DOUBLE_EQ(t.rectForRowAtIndexPath({1, 2}).height(), 20 + B2);
}

TEST_F(Synergy, TapsOpenTheProfileByNameAndTheContainerWithoutADay) {
  serve(ns::Array{ns::Value(syRow("乙营业部全称", "乙营业部", "", 5))});
  auto vc = open("某营业部", "某");
  auto* c = cell(*vc, 0);
  ASSERT_TRUE(c);
  driver->tap(c->synergyView());
  WtFakeScreen* profile = topFake("ZRLBusinessHallVController");
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->host.lock(), host);
  // The profile is given the full name, although the row shows the shorter display name.
  EXPECT_EQ(profile->toldValue("setBusinessName:").stringValue(), "乙营业部全称");
  nav->popViewControllerAnimated(false);
  driver->settle();
  // The first stock's label has its own callback, which opens index 0 without reading a tag.
  driver->tap(c->stocksL());
  WtFakeScreen* detail = topFake("WinnersDetailsController");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->toldValue("setStockName:").stringValue(), "股票0");
  EXPECT_EQ(detail->toldValue("setStockWinCode:").stringValue(), "600000.SH");
  // Tells an empty text that was really passed from a date that was never set; the empty string
  // compared below could not show that alone.
  EXPECT_TRUE(detail->toldValue("setDateStr:").isText());
  EXPECT_EQ(detail->toldValue("setDateStr:").stringValue(), "");
  nav->popViewControllerAnimated(false);
  driver->settle();
  driver->tap(c->downImgV());
  // Opening the panel reloads the row, so the cell is fetched anew before the fifth stock is
  // tapped.
  c = cell(*vc, 0);
  driver->tap(c->stocksContentV()->subviews()[4].get());
  detail = topFake("WinnersDetailsController");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->toldValue("setStockWinCode:").stringValue(), "600004.SH");
}

TEST_F(Synergy, EmptyFailedAndOffline) {
  serve(ns::Array{});
  auto vc = open("某营业部", "某");
  EXPECT_TRUE(vc->isNoData());
  ASSERT_TRUE(footer(*vc));
  EXPECT_NE(driver->findByText("暂无数据", footer(*vc)), nullptr);
  EXPECT_DOUBLE_EQ(vc->tableView()->rectForFooterInSection(1).height(), 300);
  png("winners_synergy_empty");

  serve(ns::Array{}, true);
  // A second controller, so the failure is seen on a screen that has never had rows.
  auto failed = open("某营业部", "某");
  EXPECT_TRUE(failed->isRequestFailure());
  EXPECT_NE(driver->findByText("加载失败,请稍后再尝试刷新", footer(*failed)), nullptr);

  // After rows, a failed pull-down keeps them.
  serve(ns::Array{ns::Value(syRow("乙营业部全称", "乙营业部", "", 2))});
  failed->refreshHeader()->beginRefreshing();
  // open() already waited for the first reply, so the pull-down brings the count to 2. The header
  // is awaited too, because the count goes up before finish() ends the refresh.
  ASSERT_TRUE(until([&] { return failed->replies() == 2 && !failed->refreshHeader()->isRefreshing(); }));
  EXPECT_FALSE(failed->isRequestFailure());
  serve(ns::Array{}, true);
  failed->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(until([&] { return failed->replies() == 3 && !failed->refreshHeader()->isRefreshing(); }));
  EXPECT_TRUE(failed->isRequestFailure());
  // The single row from the reply before is still there: the failure path does not touch the list.
  EXPECT_EQ(failed->tableView()->numberOfRowsInSection(1), 1);

  // Offline: nothing sent, the failure instead of a spinner for ever, a pull-down ends.
  net::Reachability::setStatusForTesting(net::NotReachable);
  // Counted before the screen opens, so an equal count later shows that neither the load nor the
  // pull-down sent anything.
  const size_t sent = requests(kvxsim::kSimWinnersXtPath);
  auto offline = open("某营业部", "某", 0);
  // Leaves time for a request to arrive, since checking at once could pass before a wrongly sent
  // one is counted.
  linger();
  EXPECT_EQ(requests(kvxsim::kSimWinnersXtPath), sent);
  EXPECT_NE(driver->findByText("加载失败,请稍后再尝试刷新", footer(*offline)), nullptr);
  offline->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(until([&] { return !offline->refreshHeader()->isRefreshing(); }));
  EXPECT_EQ(requests(kvxsim::kSimWinnersXtPath), sent);
}

}  // namespace
