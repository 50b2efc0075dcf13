// The dragon-tiger list home against the simulator over loopback: the first load with an
// empty date, the day summary's badge and amount, the rows and their heights, a date from
// the sheet (a day without rows too), a pull, a failed load, and the screens its taps open
// by name (recording fakes).
#include "ZRLWinnersHomeController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KDWString.h"
#include "WinnersListCell.h"
#include "WinnersTestSupport_test.h"
#include "ZRLWinnersScreens.h"
#include "net/HttpClient.h"

namespace {

class WinnersHome : public WinnersFixture {
 protected:
  std::shared_ptr<ZRLWinnersHomeController> open() {
    auto home = ZRLWinnersHomeController::shareVCWithZRLDelegate(host, "uid-42");
    nav->pushViewController(home, false);
    driver->settle();
    EXPECT_TRUE(until([&] { return !home->stockArray().empty() && !home->activeNewsLabel()->text().empty(); }));
    return home;
  }
  double W() const { return 375; }
};

TEST_F(WinnersHome, FirstLoadWithAnEmptyDateThenTheFirstItemsDate) {
  auto home = ZRLWinnersHomeController::shareVCWithZRLDelegate(host, "uid-42");
  EXPECT_TRUE(home->hidesBottomBarWhenPushed);
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey").stringValue(), "uid-42");
  nav->pushViewController(home, false);
  // Before the main queue runs again: a quick loopback answer may already wait there.
  EXPECT_EQ(home->stockDesc()->text(), "当日上榜: --");
  EXPECT_FALSE(home->load()->isHidden());
  driver->settle();
  ASSERT_TRUE(until([&] { return !home->stockArray().empty() && !home->activeNewsLabel()->text().empty(); }));
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_NE(driver->findByText("龙虎榜"), nullptr);

  auto lists = recorded(kvxsim::kSimWinnersListPath);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(lists[0].has("date"));
  EXPECT_EQ(lists[0].value("date"), "");
  EXPECT_EQ(home->dateLabel()->text(), "2017-03-22");
  const auto codes = winners.listed("2017-03-22");
  ASSERT_EQ(home->stockArray().size(), codes.size());
  EXPECT_EQ(home->stockDesc()->text(), "当日上榜: " + std::to_string(codes.size()) + "只");
  EXPECT_EQ(*home->stockArray().front()->code(), codes.front());
  EXPECT_TRUE(home->load()->isHidden());
  EXPECT_TRUE(home->notWinnersImage()->isHidden());

  // The summary: the day's buying and the badge of its T-trading branches.
  auto summary = recorded(kvxsim::kSimWinnersNumPath);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].value("user"), kvxsim::kSimNewsUser);
  EXPECT_NE(home->activeNewsLabel()->text().find("当天买入"), std::string::npos);
  EXPECT_EQ(home->activeNewsLabel()->text().substr(home->activeNewsLabel()->text().size() - 3), "亿");
  EXPECT_FALSE(home->salesNewsLabel()->isHidden());
  EXPECT_EQ(home->salesNewsDate(), "2017-03-22");

  // Rows s(50) high, the last 20 more; the table's header s(48).
  auto* table = home->stockTableView();
  const int64_t n = static_cast<int64_t>(codes.size());
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 50);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, n - 1}).height(), 70);
  EXPECT_EQ(table->rectForHeaderInSection(0).height(), 48);
  EXPECT_NE(driver->findByText("股票名称"), nullptr);
  EXPECT_NE(driver->findByText("涨跌幅/\n净买入(万)"), nullptr);

  // The badge is drawn red where it stands.
  const cg::Rect badge = onScreen(home->salesNewsLabel());
  EXPECT_GT(near(badge.insetBy(3, 3), "e2666d"), 60u);
  png("winners_home");
}

TEST_F(WinnersHome, TheBadgeRule) {
  auto home = open();
  struct Case {
    const char* count;
    bool shown;
    bool widened;
  };
  const Case cases[] = {{"3", true, false},  {"25", true, true},  {"21", true, false}, {"91", true, false},
                        {"92", true, true},  {"0", false, false}, {"x", false, false}, {"-4", false, false},
                        {"1.5", false, false}};
  auto* badge = home->salesNewsLabel();
  for (const auto& c : cases) {
    badge->setFrame(cg::Rect(W() - 32 - 22, 19, 22, 22));
    badge->setHidden(true);
    home->setSalesNewsLabel(c.count, "2017-03-21");
    EXPECT_EQ(!badge->isHidden(), c.shown) << c.count;
    if (!c.shown) continue;
    EXPECT_EQ(badge->text(), c.count);
    const double w = c.widened ? GetWidth_WithHeight(c.count, 16, 14) + 10 : 22;
    EXPECT_DOUBLE_EQ(badge->frame().width(), w) << c.count;
    EXPECT_DOUBLE_EQ(badge->frame().minX(), W() - 32 - w) << c.count;
    EXPECT_EQ(badge->frame().minY(), 19);
  }
}

TEST_F(WinnersHome, TheBadgeStaysHiddenForTheDayWhoseTTradingListWasOpened) {
  auto home = open();
  ASSERT_FALSE(home->salesNewsLabel()->isHidden());
  driver->tap(home->salesCard());
  WtFakeScreen* sales = topFake("TSalesController");
  ASSERT_TRUE(sales);
  EXPECT_EQ(sales->host.lock(), host);
  EXPECT_TRUE(home->salesNewsLabel()->isHidden());
  EXPECT_EQ(home->salesNewsDate(), "");
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_WinnersListSalesNewsDate_Key").stringValue(), "2017-03-22");
  nav->popViewControllerAnimated(false);
  driver->settle();

  // The same day's summary again (a pull): still hidden; a new day shows it.
  const size_t before = requests(kvxsim::kSimWinnersNumPath);
  home->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersNumPath) > before && !home->refreshHeader()->isRefreshing(); }));
  EXPECT_TRUE(home->salesNewsLabel()->isHidden());
  home->setSalesNewsLabel("5", "2017-03-23");
  EXPECT_FALSE(home->salesNewsLabel()->isHidden());
  EXPECT_EQ(home->salesNewsDate(), "2017-03-23");
}

TEST_F(WinnersHome, RowAndCardTapsOpenTheirScreensWithTheirValues) {
  auto home = open();
  const auto first = home->stockArray().front();
  driver->tap(home->stockTableView()->cellForRowAtIndexPath({0, 0}).get());
  WtFakeScreen* detail = topFake("WinnersDetailsController");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->host.lock(), host);
  EXPECT_EQ(detail->toldValue("setStockName:").stringValue(), *first->name());
  EXPECT_EQ(detail->toldValue("setStockWinCode:").stringValue(), *first->code());
  EXPECT_EQ(detail->toldValue("setDateStr:").stringValue(), "2017-03-22");
  EXPECT_FALSE(home->stockTableView()->indexPathForSelectedRow());
  nav->popViewControllerAnimated(false);
  driver->settle();
  driver->tap(home->activeCard());
  WtFakeScreen* active = topFake("ActiveController");
  ASSERT_TRUE(active);
  EXPECT_EQ(active->host.lock(), host);
  nav->popViewControllerAnimated(false);
  driver->settle();
  // An unregistered screen: the tap does nothing.
  registry.reset();
  registry = std::make_unique<kvxRegistryScope>();
  kvxUnregisterClass("ActiveController");
  driver->tap(home->activeCard());
  EXPECT_EQ(nav->topViewController(), home);
}

// A pull asks for the shown day again; before its answer comes the user picks another
// day. The late answer of the day left behind changes neither the rows nor the date.
TEST_F(WinnersHome, ALateAnswerForTheDayLeftBehindChangesNothing) {
  auto home = open();
  const std::string shown = home->dateLabel()->text();
  auto late = sim.hold("day left behind");
  kvxsim::WinnersData* data = &winners;
  sim.httpRoutes().on(kvxsim::kSimWinnersListPath, [data, shown](const kvxsim::HttpRequest& r) {
    auto reply = data->answer(r);
    if (r.value("date") == shown) reply.hold = "day left behind";
    return reply;
  });
  home->refreshHeader()->beginRefreshing();
  driver->settle();
  ASSERT_TRUE(sim.waitForHeld("day left behind", 1, std::chrono::seconds(10)));
  driver->tap(home->dateBox());
  driver->advance(0.25);
  ASSERT_TRUE(home->dateSelectView()->isOpen());
  home->dateSelectView()->datePicker()->userPickDate(newsMoment(2017, 3, 17, 12, 0));
  driver->tap(home->dateSelectView()->confirmLabel());
  const size_t picked = winners.listed("2017-03-17").size();
  ASSERT_TRUE(until([&] { return home->stockArray().size() == picked; }));
  late.release();
  ASSERT_TRUE(sim.waitForSent("day left behind", 1, std::chrono::seconds(10)));
  ASSERT_TRUE(until([&] { return net::HttpClient::shared().runningCount() == 0; }));
  EXPECT_EQ(home->dateLabel()->text(), "2017-03-17");
  EXPECT_EQ(home->stockArray().size(), picked);
  EXPECT_EQ(home->stockDesc()->text(), "当日上榜: " + std::to_string(picked) + "只");
  EXPECT_FALSE(home->refreshHeader()->isRefreshing());
}

TEST_F(WinnersHome, ADateFromTheSheetAndADayWithoutRows) {
  auto home = open();
  driver->tap(home->dateBox());
  driver->advance(0.25);
  ASSERT_TRUE(home->dateSelectView()->isOpen());
  png("winners_home_date_sheet");
  // The calendar shows today: confirming it asks for that day. The answer is held while
  // the emptied list is checked, or a quick one could fill it during the tap.
  home->dateSelectView()->datePicker()->userPickDate(newsMoment(2017, 3, 17, 12, 0));
  auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersListPath);
  driver->tap(home->dateSelectView()->confirmLabel());
  EXPECT_EQ(home->dateLabel()->text(), "2017-03-17");
  EXPECT_TRUE(home->stockArray().empty());  // emptied at once
  EXPECT_EQ(home->stockDesc()->text(), "当日上榜: --");
  held.release();
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersListPath) == 2 && !home->stockArray().empty(); }));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersListPath)[1].value("date"), "2017-03-17");
  EXPECT_EQ(home->stockArray().size(), winners.listed("2017-03-17").size());
  EXPECT_EQ(requests(kvxsim::kSimWinnersNumPath), 1u);  // the summary is not asked again

  // A Saturday: no rows, the picture and "--".
  driver->advance(0.3);
  home->dateSelectView()->showOrHidden();
  driver->advance(0.25);
  home->dateSelectView()->datePicker()->userPickDate(newsMoment(2017, 3, 18, 12, 0));
  driver->tap(home->dateSelectView()->confirmLabel());
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersListPath) == 3 && home->load()->isHidden(); }));
  driver->advance(0.3);
  EXPECT_TRUE(home->stockArray().empty());
  EXPECT_EQ(home->stockDesc()->text(), "当日上榜: --");
  EXPECT_FALSE(home->notWinnersImage()->isHidden());
  ASSERT_TRUE(home->notWinnersImage()->image());
  EXPECT_EQ(home->dateLabel()->text(), "2017-03-18");
  png("winners_home_no_rows");
}

// The same by the finger: the day wheel dragged back to an earlier trading day, a tap on the
// row below it (a Saturday, no rows), and the wheel dragged back again: the list comes back.
TEST_F(WinnersHome, TheDateWheelFollowsTheFingerAndADayWithoutRowsIsNotTheEnd) {
  auto home = open();
  auto picker = home->dateSelectView()->datePicker();
  // The day wheel is the right third of the picker; rows are 36 points apart.
  auto dayWheel = [&] {
    cg::Rect f = picker->convertRectToView(picker->bounds(), nullptr);
    return cg::Point{f.x() + f.width() * 5 / 6, f.y() + f.height() / 2};
  };
  auto chooseByDrag = [&](double rows) {
    driver->tap(home->dateBox());
    driver->advance(0.25);
    ASSERT_TRUE(home->dateSelectView()->isOpen());
    cg::Point at = dayWheel();
    driver->drag(at, {at.x, at.y + 36 * rows}, 0.6 * rows, 30);  // slowly: it stops with the finger
    driver->advance(3);
  };
  const std::string today = home->dateLabel()->text();  // the demo's latest day: 2017-03-22
  ASSERT_EQ(today, "2017-03-22");
  chooseByDrag(5);  // five rows down: the 17th
  png("winners_home_wheel_dragged");
  driver->tap(home->dateSelectView()->confirmLabel());
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersListPath) == 2 && !home->stockArray().empty(); }));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersListPath)[1].value("date"), "2017-03-17");
  EXPECT_EQ(home->dateLabel()->text(), "2017-03-17");
  EXPECT_EQ(home->stockArray().size(), winners.listed("2017-03-17").size());

  // The sheet keeps the wheel where it was: a tap one row below the band is Saturday the 18th.
  driver->advance(0.3);
  driver->tap(home->dateBox());
  driver->advance(0.25);
  cg::Point at = dayWheel();
  driver->tapAt({at.x, at.y + 36});
  driver->advance(1);
  driver->tap(home->dateSelectView()->confirmLabel());
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersListPath) == 3 && home->load()->isHidden(); }));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersListPath)[2].value("date"), "2017-03-18");
  EXPECT_TRUE(home->stockArray().empty());
  EXPECT_FALSE(home->notWinnersImage()->isHidden());
  EXPECT_EQ(home->notWinnersLabel()->text(), "当日无上榜股票");
  EXPECT_FALSE(home->notWinnersLabel()->isHidden());

  // Back to a trading day by the wheel: the 16th (two rows up from the 18th).
  driver->advance(0.3);
  chooseByDrag(2);
  driver->tap(home->dateSelectView()->confirmLabel());
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersListPath) == 4 && !home->stockArray().empty(); }));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersListPath)[3].value("date"), "2017-03-16");
  EXPECT_TRUE(home->notWinnersImage()->isHidden());
  driver->advance(0.3);
  png("winners_home_back_to_a_trading_day");
}

TEST_F(WinnersHome, APullKeepsTheDateAndAFailedLoadShowsThePicture) {
  auto home = open();
  home->ConfirmSelect("2017-03-20");
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersListPath) == 2 && !home->stockArray().empty(); }));
  const size_t rows = home->stockArray().size();
  home->refreshHeader()->beginRefreshing();
  driver->settle();
  EXPECT_EQ(home->stockArray().size(), rows);  // a pull keeps the rows until the reply
  EXPECT_TRUE(home->load()->isHidden());
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersListPath) == 3 && !home->refreshHeader()->isRefreshing(); }));
  linger();  // the summary's reply may end the pull before the list's reply is in
  EXPECT_EQ(recorded(kvxsim::kSimWinnersListPath)[2].value("date"), "2017-03-20");
  EXPECT_EQ(home->stockArray().size(), rows);

  winners.script(kvxsim::kSimWinnersListPath, kvxsim::NewsFault::NotJson);
  home->ConfirmSelect("2017-03-21");
  ASSERT_TRUE(until([&] { return requests(kvxsim::kSimWinnersListPath) == 4 && home->load()->isHidden(); }));
  EXPECT_TRUE(home->stockArray().empty());
  EXPECT_FALSE(home->notWinnersImage()->isHidden());
  EXPECT_EQ(home->stockDesc()->text(), "当日上榜: --");
}

// A news service that does not answer, by kind: the empty list says the load failed, and a
// pull once the service is back brings the day's stocks.
TEST_F(WinnersHome, AServiceThatDoesNotAnswerIsSaidAndAPullAsksAgain) {
  const ZNetworkSettings normal = NewsNetFixture::settingsFor(sim);
  const auto cases = newsOutages(sim, [&](kvxsim::NewsFault f) { winners.script(kvxsim::kSimWinnersListPath, f); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ZNetworkSettings s = normal;
    c.apply(s);
    ZNetwork::setSettings(s);
    auto home = ZRLWinnersHomeController::shareVCWithZRLDelegate(host, "uid-42");
    nav->pushViewController(home, false);
    ASSERT_TRUE(until([&] { return !home->notWinnersLabel()->isHidden(); }));
    linger();  // every request of the failed load has ended before the service is back
    EXPECT_EQ(home->notWinnersLabel()->text(), "加载失败,请稍后再尝试刷新");
    EXPECT_FALSE(home->notWinnersImage()->isHidden());
    EXPECT_TRUE(home->load()->isHidden());
    if (std::string(c.what) == "refused") png("winners_home_failed");
    winners.script(kvxsim::kSimWinnersListPath, kvxsim::NewsFault::None);
    ZNetwork::setSettings(normal);
    home->refreshHeader()->beginRefreshing();
    driver->settle();
    ASSERT_TRUE(until([&] { return !home->stockArray().empty() && !home->refreshHeader()->isRefreshing(); }));
    EXPECT_TRUE(home->notWinnersLabel()->isHidden());
    EXPECT_TRUE(home->notWinnersImage()->isHidden());
    nav->popViewControllerAnimated(false);
    driver->settle();
    linger();
  }
}

TEST_F(WinnersHome, ReachedByNameAndByTheRouterNumber) {
  ZRLWinnersRegisterScreens();
  auto made = kvxperformClassSelector("ZRLWinnersHomeController", "shareVCWithZRLDelegate:UserID:",
                                      {ZRLWinnersDelegateValue(host), ns::Value("u7")});
  ASSERT_TRUE(made && made->isObject());
  auto home = std::dynamic_pointer_cast<ZRLWinnersHomeController>(made->object());
  ASSERT_TRUE(home);
  EXPECT_EQ(home->zrlDelegate(), host);
  EXPECT_TRUE(home->hidesBottomBarWhenPushed);
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey").stringValue(), "u7");
  // A host that is no screen object travels boxed.
  struct PlainHost : ZRLDelegate {
    ns::Dictionary ZRLDelegate_OperateType(int32_t, const ns::Dictionary&) override { return {}; }
  };
  auto plain = std::make_shared<PlainHost>();
  EXPECT_EQ(ZRLWinnersDelegateFrom(ZRLWinnersDelegateValue(plain)).lock(), plain);
  EXPECT_TRUE(ZRLWinnersDelegateFrom(ns::Value()).expired());
  EXPECT_TRUE(ZRLWinnersDelegateFrom(ns::Value("text")).expired());
}

}  // namespace
