// A branch's profile with its history over loopback: the simulator's quiet branch falling
// back to one month (with the chooser open for the picture), then histories served by the
// test for the pages of 15, the cached periods, the pull-down, the rows' look and the
// footers, the faults mended (replies under their own period, a failed load-more asked
// again, no network), and the screens the row, the strip and the question mark open.
#include "ZRLBusinessHallVController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "KVXCSystermConfig.h"
#include "WinnersDetailsController.h"
#include "ZRLWinnersScreens.h"
#include "WinnersTestSupport_test.h"
#include "ZTipViews.h"

namespace {

// A period's pages as the test serves them: rows per page, the totals.
struct HistoryScript {
  // A (dateType, pageNo) pair that isn't listed gets an empty list, so a script names just the
  // pages that have rows: {{0, 1}, 15}, {{0, 2}, 14} is a day of 29 rows.
  std::map<std::pair<int, int>, int> rows;  // (dateType, pageNo) -> rows
  std::map<int, std::string> sumBuy;        // none: no "sumBuy"
  // A period left out here still gets "optTimes" in its reply, as 0; a missing "sumBuy", by
  // contrast, leaves its key out.
  std::map<int, int> optTimes;
  std::map<int, std::string> holdOf;  // dateType -> the hold its replies wait on (kvxsim::Server::hold)
  // They come on top of the count in `rows`: two special rows with {{0, 1}, 15} would make a first
  // page of 17.
  std::vector<ns::Dictionary> special;  // the first rows of (0, 1), before the made ones
  // Atomic because a test flips it after serve(), when the route may already be answering
  // requests; the other members are filled before serve().
  std::atomic<bool> fail{false};        // status 500
};

// Builds one history row with text values throughout. An empty argument stays in the row as an
// empty string, not as a missing key, which is how the tests reach the "--" texts.
ns::Dictionary bhRow(const std::string& date, const std::string& name, const std::string& code,
                     const std::string& zdf, const std::string& kind, const std::string& money) {
  return ns::Dictionary{{"date", ns::Value(date)},    {"name", ns::Value(name)},      {"winCode", ns::Value(code)},
                        {"zdf", ns::Value(zdf)},      {"buyOrSale", ns::Value(kind)}, {"money", ns::Value(money)}};
}

// Fixture for the profile screen. A test that needs its own histories fills `script` and calls
// serve() before open(), since opening already sends the first history request; without serve()
// the simulator's own data answers. After that, the reply counters of the screen tell when it is
// time to check.
class BranchProfile : public WinnersFixture {
 protected:
  void TearDown() override {
    // The configuration is a shared instance, so settings put in by one test would still be there
    // for the next one without this reset.
    KVXCSystermConfig::resetForTests();
    WinnersFixture::TearDown();
  }
  void serve(std::shared_ptr<HistoryScript> script) {
    // The route holds the script by shared pointer, not by copy: a later `script->fail = false`
    // takes effect from the next request on.
    sim.httpRoutes().on(kvxsim::kSimWinnersHistoryPath, [script](const kvxsim::HttpRequest& r) {
      // atoi turns a missing or unreadable parameter into 0, so a request without "dateType" would
      // be served as the latest day.
      const int type = std::atoi(r.value("dateType").c_str()), page = std::atoi(r.value("pageNo").c_str());
      ns::Array list;
      if (type == 0 && page == 1)
        for (const auto& d : script->special) list.push_back(ns::Value(d));
      auto it = script->rows.find({type, page});
      const int n = it == script->rows.end() ? 0 : it->second;
      // Dates and codes repeat after ten rows, while the name stays unique. Row k = 12 of period
      // 1, page 2 is "股票1-2-12", dated 2017-03-12, with code 600002.SH.
      for (int k = 0; k < n; ++k)
        list.push_back(ns::Value(bhRow("2017-03-" + std::to_string(10 + k % 10), "股票" + std::to_string(type) + "-" +
                                           std::to_string(page) + "-" + std::to_string(k),
                                       "60000" + std::to_string(k % 10) + ".SH", "1.00%", "买入", "100")));
      ns::Dictionary data{{"list", ns::Value(list)}};
      if (auto s = script->sumBuy.find(type); s != script->sumBuy.end()) data.set("sumBuy", ns::Value(s->second));
      // The count() check comes first because operator[] would add an entry for a period the
      // script doesn't list.
      data.set("optTimes", ns::Value(int64_t{script->optTimes.count(type) ? script->optTimes[type] : 0}));
      auto reply = script->fail ? kvxsim::HttpReply::text(500, "internal error")
                                : kvxsim::HttpReply::json(ns::Value(ns::Dictionary{
                                      {"code", ns::Value(int64_t{0})}, {"m", ns::Value("")}, {"data", ns::Value(data)}}));
      // Set after the reply is chosen, so a failure can be held back just like a good page.
      if (auto h = script->holdOf.find(type); h != script->holdOf.end()) reply.hold = h->second;
      return reply;
    });
  }
  std::shared_ptr<ZRLBusinessHallVController> open(const std::string& name, bool wait = true) {
    auto vc = ZRLBusinessHallVController::shareVCWithZRLDelegate(host);
    // The name has to be set before the push: loading the view starts the requests, and the
    // history request carries it as "name".
    vc->setBusinessName(name);
    nav->pushViewController(vc, false);
    driver->settle();
    // Waits for one profile and one history reply, failures included. Pass false when a reply is
    // held back or nothing is sent, as the counters would then not get there. EXPECT and not
    // ASSERT, because ASSERT can't be used in a function that returns a value.
    if (wait) {
      EXPECT_TRUE(until([&] { return vc->replies() >= 1 && vc->historyReplies() >= 1; }));
    }
    return vc;
  }
  // `n` is the total since the screen was made, over all periods, not the number of new replies.
  // It also waits for the header and footer to stop refreshing, so that the next beginRefreshing()
  // starts from rest. The footer may still be null when no page has brought rows.
  bool histories(ZRLBusinessHallVController& vc, int n) {
    return until([&] {
      return vc.historyReplies() >= n && (!vc.refreshFooter() || !vc.refreshFooter()->isRefreshing()) &&
             !vc.refreshHeader()->isRefreshing();
    });
  }
  // In the order of asking, failed requests included: after a failed load-more at index 1, its
  // repeat is at index 2.
  std::vector<kvxsim::HttpRequest> history() { return recorded(kvxsim::kSimWinnersHistoryPath); }
  // Opens the chooser and taps its button of that title.
  void choose(ZRLBusinessHallVController& vc, const std::string& title) {
    // The period button belongs to the section header and is held weakly by the screen, so the
    // header must be built and in view before the tap.
    showHistoryHeader(vc);
    driver->tap(vc.dateChoose());
    ASSERT_FALSE(vc.dateGapChooseView()->isHidden());
    ui::Button* pick = nullptr;
    for (auto* b : {vc.dateGapChooseView()->topButton(), vc.dateGapChooseView()->middleButton(),
                    vc.dateGapChooseView()->bottomButton()})
      if (b && b->currentTitle() == title) pick = b;
    // The chooser leaves out the period on show, so asking for the current one stops here. A
    // failed ASSERT leaves only this helper; the test itself goes on.
    ASSERT_TRUE(pick) << title;
    driver->tap(pick);
  }
  void showHistoryHeader(ZRLBusinessHallVController& vc) {
    auto& t = *vc.tableView();
    // Leaves 100 points above the header and doesn't scroll past the top: a header at 260 gives
    // offset 160, one at 60 gives 0.
    t.setContentOffset({0, std::max(0.0, t.rectForHeaderInSection(1).minY() - 100)});
    driver->settle();
  }
  ui::View* footer(ZRLBusinessHallVController& vc) { return vc.tableView()->footerViewForSection(1); }
  // The test framework makes a new fixture for each test, so a script is not carried over to the
  // next one.
  std::shared_ptr<HistoryScript> script = std::make_shared<HistoryScript>();
  std::string branch = kvxsim::WinnersData::branches()[0].storeName;
};

TEST_F(BranchProfile, AQuietLatestDayTurnsToOneMonthOnceBeforeAnyTap) {
  const std::string quiet = winners.quietBranch();
  ASSERT_FALSE(quiet.empty());
  auto vc = open(quiet);
  // open() waits for the day's reply only; the second one answers the request for one month that
  // the empty day sets off.
  ASSERT_TRUE(histories(*vc, 2));
  auto asked = history();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].value("dateType"), "0");
  EXPECT_EQ(asked[0].value("pageSize"), "15");
  EXPECT_EQ(asked[1].value("dateType"), "1");
  EXPECT_EQ(asked[1].value("pageNo"), "1");
  EXPECT_EQ(asked[1].value("name"), quiet);
  EXPECT_EQ(vc->dateType(), 1);
  // One page holds at most 15 rows: a history of 18 gives 15 here, one of 9 gives 9.
  EXPECT_EQ(vc->investDeatilArrays(1).size(), std::min<size_t>(15, winners.history(quiet, 20).size()));
  // Each period keeps its own flag, so the day stays marked as empty while the screen shows one
  // month.
  EXPECT_TRUE(vc->isNoDataOf(0));
  EXPECT_FALSE(vc->isNoDataOf(1));
  EXPECT_EQ(vc->titleL()->text(), vc->businessHallTopModel()->showName().value_or("?"));
  showHistoryHeader(*vc);
  ASSERT_TRUE(vc->dateChoose());
  EXPECT_EQ(vc->dateChoose()->currentTitle(), "一个月");
  // The header counts the whole history as the reply gives it, which can be more than the rows
  // loaded so far.
  EXPECT_EQ(vc->optTimesLabel()->text(), "操作次数:  " + std::to_string(winners.history(quiet, 20).size()) + "次");
  png("winners_profile");
  driver->tap(vc->dateChoose());
  auto* chooser = vc->dateGapChooseView();
  ASSERT_FALSE(chooser->isHidden());
  // The three buttons are the periods not on show, in their usual order; with one month chosen,
  // that one is skipped.
  EXPECT_EQ(chooser->topButton()->currentTitle(), "当天");
  EXPECT_EQ(chooser->middleButton()->currentTitle(), "三个月");
  EXPECT_EQ(chooser->bottomButton()->currentTitle(), "半年");
  // Looks at the drawn picture too, since a chooser can be unhidden and still paint nothing.
  EXPECT_GT(near(onScreen(chooser), "f4ce46", 8), 2000u);
  png("winners_profile_chooser");

  // Picking the day: its empty list again, "暂无数据", and no second turn to one month.
  driver->tap(chooser->topButton());
  EXPECT_TRUE(vc->isClickNowDate());
  EXPECT_EQ(vc->dateType(), 0);
  // The third reply shows that an empty period is asked for again when picked; only one with rows
  // shows without a request.
  ASSERT_TRUE(histories(*vc, 3));
  // Leaves time for an unwanted fourth request, which a count taken at once could miss.
  linger();
  EXPECT_EQ(history().size(), 3u);
  EXPECT_EQ(history()[2].value("dateType"), "0");
  EXPECT_EQ(vc->dateType(), 0);
  ASSERT_TRUE(footer(*vc));
  EXPECT_NE(driver->findByText("暂无数据", footer(*vc)), nullptr);
  EXPECT_EQ(vc->buttonTextArrays(), (std::vector<std::string>{"一个月", "三个月", "半年"}));
}

TEST_F(BranchProfile, PagesOf15AndA14RowPageEndsLoadingMore) {
  script->rows = {{{0, 1}, 15}, {{0, 2}, 14}};
  serve(script);
  auto vc = open(branch);
  ASSERT_TRUE(histories(*vc, 1));
  ASSERT_EQ(vc->investDeatilArrays(0).size(), 15u);
  ASSERT_TRUE(vc->refreshFooter());
  EXPECT_FALSE(vc->refreshFooter()->isNoMoreData());
  EXPECT_FALSE(vc->refreshFooter()->isHidden());
  EXPECT_DOUBLE_EQ(vc->tableView()->rectForRowAtIndexPath({1, 0}).height(), 34);
  EXPECT_DOUBLE_EQ(vc->tableView()->rectForHeaderInSection(1).height(), 112);
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(histories(*vc, 2));
  EXPECT_EQ(history()[1].value("pageNo"), "2");
  EXPECT_EQ(vc->investDeatilArrays(0).size(), 29u);
  // A page shorter than 15 is taken as the last. The full first page left loading open, 14 rows
  // close it.
  EXPECT_TRUE(vc->refreshFooter()->isNoMoreData());
}

TEST_F(BranchProfile, ACachedPeriodShowsWithoutARequestAndGoesOnAfterItsLastPage) {
  // One month has 15 + 15 + 3 = 33 rows over three pages, so that two pages can be loaded, the
  // period left, and the third asked for on return.
  script->rows = {{{0, 1}, 15}, {{1, 1}, 15}, {{1, 2}, 15}, {{1, 3}, 3}, {{2, 1}, 15}};
  script->sumBuy = {{0, "1.10"}, {1, "2.20"}, {2, "3.30"}};
  script->optTimes = {{0, 15}, {1, 33}, {2, 15}};
  serve(script);
  auto vc = open(branch);
  ASSERT_TRUE(histories(*vc, 1));
  choose(*vc, "一个月");
  ASSERT_TRUE(histories(*vc, 2));
  EXPECT_EQ(vc->dateType(), 1);
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(histories(*vc, 3));
  EXPECT_EQ(vc->investDeatilArrays(1).size(), 30u);
  choose(*vc, "三个月");
  ASSERT_TRUE(histories(*vc, 4));
  EXPECT_EQ(vc->sumBuy(), "3.30");
  // Back to one month: at once, its totals, and the next page after its last.
  choose(*vc, "一个月");
  linger();
  // Still the four from before: day, month page 1, month page 2, three months.
  EXPECT_EQ(history().size(), 4u);
  EXPECT_EQ(vc->tableView()->numberOfRowsInSection(1), 30);
  EXPECT_EQ(vc->sumBuy(), "2.20");
  EXPECT_EQ(vc->optTimes(), 33);
  showHistoryHeader(*vc);
  EXPECT_EQ(vc->sumBuyLabel()->text(), "买入合计: 2.20亿");
  EXPECT_EQ(vc->optTimesLabel()->text(), "操作次数:  33次");
  // pageNo() is not the period's page: it reads 1 here although two pages of this month are
  // loaded, and the next load-more asks for page 3.
  EXPECT_EQ(vc->pageNo(), 1);
  EXPECT_FALSE(vc->refreshFooter()->isNoMoreData());
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(histories(*vc, 5));
  EXPECT_EQ(history()[4].value("pageNo"), "3");
  EXPECT_EQ(history()[4].value("dateType"), "1");
  EXPECT_EQ(vc->investDeatilArrays(1).size(), 33u);
  EXPECT_TRUE(vc->refreshFooter()->isNoMoreData());

  // A pull-down: the profile and page 1 again, the list replaced, then page 2.
  const size_t profiles = requests(kvxsim::kSimWinnersRecordPath);
  // Replaces the 33 rows by the 15 of page 1 and sets the period's page back, so the load-more
  // after it asks for page 2 and not 4.
  vc->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(histories(*vc, 6));
  EXPECT_EQ(requests(kvxsim::kSimWinnersRecordPath), profiles + 1);
  EXPECT_EQ(history()[5].value("pageNo"), "1");
  EXPECT_EQ(vc->investDeatilArrays(1).size(), 15u);
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(histories(*vc, 7));
  EXPECT_EQ(history()[6].value("pageNo"), "2");
}

TEST_F(BranchProfile, TheRowsAndTotalsAsShown) {
  // Each row is a case of its own: a sale with a fall, a sale without name or money and with no
  // change, a purchase with a rise, and a row without date or change whose kind is neither
  // purchase nor sale.
  script->special = {bhRow("2017-03-22", "海岳银行", "600001.SH", "-3.1", "卖出", "12.5"),
                     bhRow("2017-03-21", "", "600002.SH", "0.00", "卖出", ""),
                     bhRow("2017-03-20", "华晟科技", "600003.SH", "2.5", "买入", "88"),
                     bhRow("", "东江", "600004.SH", "", "换手", "7")};
  serve(script);
  auto vc = open(branch);
  ASSERT_TRUE(histories(*vc, 1));
  showHistoryHeader(*vc);
  // The script gives no totals: both the 0 of "optTimes" and the missing "sumBuy" show as "--".
  EXPECT_EQ(vc->optTimesLabel()->text(), "操作次数:  --次");
  EXPECT_EQ(vc->sumBuyLabel()->text(), "买入合计: --亿");
  EXPECT_TRUE(wtSameColour(wtColourAt(*vc->optTimesLabel(), 0), "6f6f6f"));
  // Counted from 0, character 8 is the second dash, so this is the colour of the value and the
  // line above that of the caption.
  EXPECT_TRUE(wtSameColour(wtColourAt(*vc->optTimesLabel(), 8), "e2666d"));
  auto cell = [&](int64_t row) {
    return dynamic_cast<ZRLInvestDetailCell*>(vc->tableView()->cellForRowAtIndexPath({1, row}).get());
  };
  ASSERT_TRUE(cell(3));
  // The minus sign comes from the kind "卖出", as the reply's money is "12.5"; an empty amount, in
  // the next row, gets no sign.
  EXPECT_EQ(cell(0)->numL()->text(), "-12.5");
  EXPECT_TRUE(wtSameColour(cell(0)->numL()->textColor(), "4a9a69"));
  EXPECT_TRUE(wtSameColour(cell(0)->classesL()->textColor(), "4a9a69"));
  EXPECT_TRUE(wtSameColour(cell(0)->zdfL()->textColor(), "4a9a69"));
  EXPECT_EQ(cell(1)->numL()->text(), "--");
  EXPECT_EQ(cell(1)->stockNameL()->text(), "--");
  // This row is a sale too, yet its change is grey: the colour of the change follows its own
  // value, not the kind.
  EXPECT_TRUE(wtSameColour(cell(1)->zdfL()->textColor(), "66667a"));
  EXPECT_TRUE(wtSameColour(cell(2)->numL()->textColor(), "e2666d"));
  EXPECT_TRUE(wtSameColour(cell(2)->zdfL()->textColor(), "e2666d"));
  EXPECT_EQ(cell(3)->dateL()->text(), "--");
  EXPECT_EQ(cell(3)->zdfL()->text(), "--");
  EXPECT_TRUE(wtSameColour(cell(3)->classesL()->textColor(), "66667a"));
  EXPECT_GT(near(onScreen(cell(0)->numL()), "4a9a69", 40), 10u);
  // Four rows: the footer has nothing more and is shown under them.
  EXPECT_TRUE(vc->refreshFooter()->isNoMoreData());
}

TEST_F(BranchProfile, TheFootersOfAnEmptyList) {
  // Loading first, then the failure.
  auto dayPage = sim.hold("day page");
  script->holdOf = {{0, "day page"}};
  script->fail = true;
  serve(script);
  auto vc = open(branch, false);
  // Waiting until the reply is really held makes the spinner check independent of timing.
  ASSERT_TRUE(sim.waitForHeld("day page", 1, std::chrono::seconds(10)));
  EXPECT_TRUE(driver->find<InfoNewsLoadingTipView>(vc->view().get()));
  dayPage.release();
  ASSERT_TRUE(histories(*vc, 1));
  EXPECT_TRUE(vc->isRequestFailureOf(0));
  ASSERT_TRUE(footer(*vc));
  EXPECT_NE(driver->findByText("加载失败,请稍后再尝试刷新", footer(*vc)), nullptr);
  // 667 - 176 = 491, where 112 is the height of the section header: the footer fills the rest of
  // the screen.
  EXPECT_DOUBLE_EQ(vc->tableView()->rectForFooterInSection(1).height(), 667 - (64 + 112));
  png("winners_profile_failed");
  // A good pull-down clears the failure: an empty period says "暂无数据".
  script->fail = false;
  vc->refreshHeader()->beginRefreshing();
  // Three replies, not two: the day now comes back empty, and as no period was tapped yet, that
  // sets off the request for one month.
  ASSERT_TRUE(histories(*vc, 3));
  EXPECT_FALSE(vc->isRequestFailureOf(0));
  EXPECT_TRUE(vc->isNoDataOf(0));
}

TEST_F(BranchProfile, ALateReplyIsFiledUnderItsOwnPeriod) {
  script->rows = {{{0, 1}, 15}, {{2, 1}, 5}};
  auto dayPage = sim.hold("day page");
  script->holdOf = {{0, "day page"}};
  serve(script);
  auto vc = open(branch, false);
  ASSERT_TRUE(until([&] { return vc->replies() >= 1; }));
  ASSERT_TRUE(sim.waitForHeld("day page", 1, std::chrono::seconds(10)));
  // The user picks three months while the day's page is on its way; it comes after theirs.
  choose(*vc, "三个月");
  // This first history reply can only be that of three months, as the day's is still held.
  ASSERT_TRUE(until([&] { return vc->historyReplies() >= 1; }));
  EXPECT_EQ(vc->investDeatilArrays(2).size(), 5u);
  dayPage.release();
  ASSERT_TRUE(until([&] { return vc->historyReplies() >= 2; }));
  ASSERT_TRUE(histories(*vc, 2));
  EXPECT_EQ(vc->dateType(), 2);
  EXPECT_EQ(vc->investDeatilArrays(0).size(), 15u);
  EXPECT_EQ(vc->investDeatilArrays(2).size(), 5u);
  // The table keeps the 5 rows of the period on show; the day's 15 went to their own list without
  // touching it.
  EXPECT_EQ(vc->tableView()->numberOfRowsInSection(1), 5);
  EXPECT_FALSE(vc->isNoDataOf(2));
}

TEST_F(BranchProfile, AFailedLoadMoreIsAskedAgainAndNoNetworkSendsNothing) {
  script->rows = {{{0, 1}, 15}, {{0, 2}, 15}};
  serve(script);
  auto vc = open(branch);
  ASSERT_TRUE(histories(*vc, 1));
  script->fail = true;
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(histories(*vc, 2));
  // The load-more had moved on to page 2 and took it back on failure; otherwise the repeat would
  // ask for page 3 and 15 rows would be lost.
  EXPECT_EQ(vc->pageNoOf(0), 1);
  EXPECT_EQ(vc->investDeatilArrays(0).size(), 15u);
  script->fail = false;
  vc->refreshFooter()->beginRefreshing();
  ASSERT_TRUE(histories(*vc, 3));
  EXPECT_EQ(history()[2].value("pageNo"), "2");
  EXPECT_EQ(vc->investDeatilArrays(0).size(), 30u);

  // Offline: a pull-down sends nothing and ends.
  net::Reachability::setStatusForTesting(net::NotReachable);
  // Both counts are taken just before the pull-down, so any request it sent would show as a
  // difference.
  const size_t sent = history().size(), profiles = requests(kvxsim::kSimWinnersRecordPath);
  vc->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(until([&] { return !vc->refreshHeader()->isRefreshing(); }));
  linger();
  EXPECT_EQ(history().size(), sent);
  EXPECT_EQ(requests(kvxsim::kSimWinnersRecordPath), profiles);
  EXPECT_EQ(vc->investDeatilArrays(0).size(), 30u);
}

TEST_F(BranchProfile, OfflineAFreshProfileShowsTheFailure) {
  net::Reachability::setStatusForTesting(net::NotReachable);
  auto vc = open(branch, false);
  linger();
  EXPECT_EQ(requests(kvxsim::kSimWinnersHistoryPath), 0u);
  EXPECT_EQ(requests(kvxsim::kSimWinnersRecordPath), 0u);
  EXPECT_EQ(vc->titleL()->text(), "--");
  ASSERT_TRUE(footer(*vc));
  EXPECT_NE(driver->findByText("加载失败,请稍后再尝试刷新", footer(*vc)), nullptr);
}

TEST_F(BranchProfile, ARowGoesBackToItsStockOrToTheContainerOrOpensOne) {
  script->special = {bhRow("2017-03-22", "海岳银行", "600001.SH", "1.0", "买入", "10"),
                     bhRow("2017-03-21", "华晟科技", "600003.SH", "2.0", "买入", "20")};
  serve(script);
  ZRLWinnersRegisterScreens();
  // No container in the stack: a new one with the row's stock and day.
  auto vc = open(branch);
  ASSERT_TRUE(histories(*vc, 1));
  vc->didSelectRowAtIndexPath(*vc->tableView(), {1, 1});
  driver->settle();
  auto made = std::dynamic_pointer_cast<WinnersDetailsController>(nav->topViewController());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->stockWinCode(), "600003.SH");
  EXPECT_EQ(made->stockName(), "华晟科技");
  EXPECT_EQ(made->dateStr(), "2017-03-21");

  // From that container: the row of its own stock goes back to it.
  auto second = open(branch);
  // The stack is now root, profile, container, second profile, so going back to `made` removes
  // only the last.
  second->setBsckVC(made);
  ASSERT_TRUE(histories(*second, 1));
  second->didSelectRowAtIndexPath(*second->tableView(), {1, 1});
  driver->settle();
  EXPECT_EQ(nav->topViewController(), made);
  EXPECT_EQ(made->stockWinCode(), "600003.SH");

  // Another stock: back to the first container in the stack, with the row's stock and day.
  auto third = open(branch);
  // The container now shows 600003.SH while row 0 is 600001.SH, so it can't simply be returned to:
  // it has to take over the row's stock, name and day.
  third->setBsckVC(made);
  ASSERT_TRUE(histories(*third, 1));
  third->didSelectRowAtIndexPath(*third->tableView(), {1, 0});
  driver->settle();
  EXPECT_EQ(nav->topViewController(), made);
  EXPECT_EQ(made->stockWinCode(), "600001.SH");
  EXPECT_EQ(made->stockName(), "海岳银行");
  EXPECT_EQ(made->dateStr(), "2017-03-22");
  // Three profiles were opened, but going back removed the second and third, and no second
  // container was pushed.
  EXPECT_EQ(nav->viewControllers().size(), 3u);  // root, profile, container
}

TEST_F(BranchProfile, TheStripOpensTheSynergyBranchesAndTheQuestionMarkTheDescription) {
  KVXCSystermConfig::getShareClass()->setPDict(
      ns::Dictionary{{"ZRLNewsPageServerURL", ns::Value("http://" + sim.address() + "/")}});
  auto vc = open(branch);
  auto* card = driver->find<ZRLBusinessHallTopCell>(vc->view().get());
  ASSERT_TRUE(card);
  driver->tap(card->salesL());
  WtFakeScreen* synergy = topFake("ZRLSynergyBusinessVController");
  ASSERT_TRUE(synergy);
  EXPECT_EQ(synergy->host.lock(), host);
  // Two different names go along: the one the requests use and the one for display, which comes
  // from the profile's reply.
  EXPECT_EQ(synergy->toldValue("setBusinessName:").stringValue(), branch);
  EXPECT_EQ(synergy->toldValue("setShowName:").stringValue(), vc->businessHallTopModel()->showName().value_or("?"));
  // The profile must be on top again before the card's question mark can be tapped.
  nav->popViewControllerAnimated(false);
  driver->settle();
  driver->tap(card->questionImg());
  ASSERT_EQ(nav->details.size(), 1u);
  EXPECT_EQ(nav->details[0]->bannerType(), -1);
  // "description" is added straight to the server setting, which here ends with the slash.
  EXPECT_EQ(nav->details[0]->url(), "http://" + sim.address() + "/description");
  EXPECT_EQ(nav->details[0]->zrlDelegate(), host);
  // A setting of its own wins.
  KVXCSystermConfig::getShareClass()->setPDict(
      ns::Dictionary{{"ZRLBranchDescriptionURL", ns::Value("https://help.example/branch")}});
  // The changed setting shows at the next call, so the address isn't kept from the earlier tap.
  EXPECT_EQ(ZRLBranchDescriptionURL(), "https://help.example/branch");
}

}  // namespace
