// The listed-stock container over loopback with both of its tabs: the title, the tabs by
// tap and by a settled swipe, the shared wheel for each tab, the quote page of the host,
// the rebuild on every appearance; its pictures on both tabs; and the road a person takes
// in the app, from the home's row to a branch's profile card.
#include "WinnersDetailsController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WinnersTestSupport_test.h"
#include "ZRLBusinessHallVController.h"
#include "ZRLWinnersHomeController.h"
#include "ZRLWinnersScreens.h"

namespace {

class DetailContainer : public WinnersFixture {
 protected:
  void SetUp() override {
    WinnersFixture::SetUp();
    day = winners.days()[0];
    code = winners.listed(day).front();
  }
  // Without settling, the main queue keeps what it holds (a quick answer among it).
  std::shared_ptr<WinnersDetailsController> open(const std::string& name = "", bool settle = true) {
    auto detail = WinnersDetailsController::shareVCWithZRLDelegate(host);
    detail->setStockName(name);
    detail->setStockWinCode(code);
    detail->setDateStr(day);
    nav->pushViewController(detail, false);
    if (settle) driver->settle();
    return detail;
  }
  bool loaded(WinnersDetailsController& d, size_t detailRequests, size_t accountRequests) {
    return until([&] {
      return requests(kvxsim::kSimWinnersDetailPath) >= detailRequests &&
             requests(kvxsim::kSimWinnersAccountPath) >= accountRequests && d.cjmx() && !d.cjmx()->isGetDataING() &&
             d.cjtj() && !d.cjtj()->isGetDataING();
    });
  }
  bool selected(WinnersDetailsController& d, int page) {
    return wtSameColour(d.cjmxLabel()->textColor(), page == 0 ? "cc8b20" : "666666") &&
           wtSameColour(d.cjtjLabel()->textColor(), page == 0 ? "666666" : "cc8b20");
  }
  std::string day, code;
};

TEST_F(DetailContainer, TheLayoutAndTheTitle) {
  // The title before the details' answer can name the stock.
  auto d = open("", false);
  EXPECT_EQ(d->titleLabel()->text(), "(" + code + ")");
  driver->settle();
  ASSERT_TRUE(loaded(*d, 1, 1));
  const std::string name = market.find(code.substr(0, 6))->name;
  EXPECT_EQ(d->titleLabel()->text(), name + "(" + code + ")");
  d->CJMX_SetTitle("另一个名字");
  EXPECT_EQ(d->titleLabel()->text(), name + "(" + code + ")");
  EXPECT_DOUBLE_EQ(d->left(), 15);
  // Tabs under the bar, the pages between them and "查看详情".
  EXPECT_EQ(d->cjmxLabel()->text(), "成交明细");
  EXPECT_EQ(d->cjtjLabel()->text(), "成交统计");
  EXPECT_TRUE(selected(*d, 0));
  EXPECT_EQ(onScreen(d->cjmxLabel()), cg::Rect(0, 64, 187.5, 39));
  EXPECT_EQ(onScreen(d->lineImage()), cg::Rect(0, 64 + 39 - 3, 187.5, 2));
  EXPECT_TRUE(d->lineImage()->image());
  EXPECT_EQ(onScreen(d->ckxqLabel()), cg::Rect(0, 667 - 44, 375, 44));
  EXPECT_EQ(d->ckxqLabel()->text(), "查看详情");
  const double P = 667 - 64 - 39 - 44;
  EXPECT_EQ(onScreen(d->contentScroll()), cg::Rect(0, 64 + 39, 375, P));
  EXPECT_EQ(d->contentScroll()->contentSize(), cg::Size(750, P));
  EXPECT_EQ(d->contentScroll()->tag(), 11);
  EXPECT_EQ(d->cjmx()->H(), static_cast<float>(P));
  EXPECT_EQ(d->cjtj()->view()->frame(), cg::Rect(375, 0, 375, P));
  EXPECT_EQ(d->cjtj()->startDate(), day);
  EXPECT_EQ(d->cjtj()->zrlDelegate(), host);
  EXPECT_EQ(d->cjmx()->parentViewController(), d);
  EXPECT_EQ(d->cjtj()->parentViewController(), d);
  // The wheel is the last view, over everything.
  EXPECT_EQ(d->view()->subviews().back().get(), d->dateSelectView());
  png("winners_container_details");
}

TEST_F(DetailContainer, TabsByTapAndBySettledSwipe) {
  auto d = open("海岳银行");
  ASSERT_TRUE(loaded(*d, 1, 1));
  driver->tap(d->cjtjLabel());
  EXPECT_TRUE(selected(*d, 1));
  driver->advance(0.1);
  driver->settle();
  EXPECT_DOUBLE_EQ(d->lineImage()->frame().minX(), 187.5);
  driver->advance(0.5);
  EXPECT_DOUBLE_EQ(d->contentScroll()->contentOffset().x, 375);
  EXPECT_TRUE(selected(*d, 1));
  png("winners_container_statistics");
  driver->tap(d->cjmxLabel());
  driver->advance(0.6);
  EXPECT_DOUBLE_EQ(d->contentScroll()->contentOffset().x, 0);
  EXPECT_DOUBLE_EQ(d->lineImage()->frame().minX(), 0);
  EXPECT_TRUE(selected(*d, 0));

  // An offset between the pages changes nothing; a page boundary does.
  d->contentScroll()->setContentOffset(cg::Point(200, 0));
  EXPECT_TRUE(selected(*d, 0));
  d->contentScroll()->setContentOffset(cg::Point(375.4, 0));
  driver->advance(0.1);
  EXPECT_TRUE(selected(*d, 1));
  EXPECT_DOUBLE_EQ(d->lineImage()->frame().minX(), 187.5);
  d->contentScroll()->setContentOffset(cg::Point(0, 0));
  driver->advance(0.1);
  EXPECT_TRUE(selected(*d, 0));
  // An upward drag on a tab scrolls its table, not the pages.
  ui::TableView* details = d->cjmx()->TableView();
  ASSERT_GT(details->contentSize().height, details->bounds().height() + 100);
  driver->swipe(details, ui::TestDriver::Direction::Up, 150, 0.3);
  driver->advance(1);
  EXPECT_GT(details->contentOffset().y, 0);
  EXPECT_DOUBLE_EQ(d->contentScroll()->contentOffset().x, 0);
  EXPECT_TRUE(selected(*d, 0));
  // A swipe to the left, begun on the details table, settles on the statistics page.
  driver->swipe(d->contentScroll(), ui::TestDriver::Direction::Left, 200, 0.15);
  driver->advance(1);
  driver->settle();
  EXPECT_DOUBLE_EQ(d->contentScroll()->contentOffset().x, 375);
  EXPECT_TRUE(selected(*d, 1));
  EXPECT_DOUBLE_EQ(d->lineImage()->frame().minX(), 187.5);
}

TEST_F(DetailContainer, TheSharedWheelForEachTab) {
  auto d = open("海岳银行");
  ASSERT_TRUE(loaded(*d, 1, 1));
  const auto days = *d->cjtj()->dateStrArray_start();
  ASSERT_GE(days.size(), 2u);
  // The statistics tab's start box: the wheel with its days; the day reaches that tab only.
  driver->tap(d->cjtjLabel());
  driver->advance(0.6);
  driver->tap(d->cjtj()->startDateLabel());
  driver->advance(0.25);
  ASSERT_TRUE(d->dateSelectView()->isOpen());
  EXPECT_EQ(d->dateSelectView()->pickerViewDataArray(), days);
  d->dateSelectView()->pickerView()->userSelectRow(static_cast<int64_t>(days.size()) - 1, 0);
  driver->tap(d->dateSelectView()->confirmLabel());
  driver->advance(0.25);
  EXPECT_EQ(d->cjtj()->startDate(), days.back());
  EXPECT_EQ(d->cjtj()->startDateLabel()->text(), days.back());
  EXPECT_EQ(d->cjmx()->date(), day);
  linger();
  EXPECT_EQ(requests(kvxsim::kSimWinnersDetailPath), 1u);
  EXPECT_EQ(requests(kvxsim::kSimWinnersAccountPath), 1u);
  // The details tab's chip: its own days; the day reaches it, not the statistics tab.
  driver->tap(d->cjmxLabel());
  driver->advance(0.6);
  driver->tap(d->cjmx()->dateSelectLabel());
  driver->advance(0.25);
  ASSERT_TRUE(d->dateSelectView()->isOpen());
  EXPECT_EQ(d->dateSelectView()->pickerViewDataArray(), *d->cjmx()->dateStrArray());
  d->dateSelectView()->pickerView()->userSelectRow(1, 0);
  driver->tap(d->dateSelectView()->confirmLabel());
  driver->advance(0.25);
  ASSERT_TRUE(loaded(*d, 2, 1));
  EXPECT_EQ(d->cjmx()->date(), (*d->cjmx()->dateStrArray())[1]);
  EXPECT_EQ(d->cjtj()->startDate(), days.back());
  EXPECT_EQ(d->cjtj()->endDate(), day);
  // Asked by both, a day reaches both.
  d->cjtj()->endDateClick();
  d->cjmx()->dateSelectClick();
  d->ConfirmSelect(days[1]);
  EXPECT_EQ(d->cjtj()->endDate(), days[1]);
  EXPECT_EQ(d->cjmx()->date(), days[1]);

  // On the statistics page, the newest day as start and the oldest as end: the prompt.
  driver->tap(d->cjtjLabel());
  driver->advance(0.6);
  const size_t sent = requests(kvxsim::kSimWinnersAccountPath);
  driver->tap(d->cjtj()->startDateLabel());
  driver->advance(0.25);
  d->dateSelectView()->pickerView()->userSelectRow(0, 0);
  driver->tap(d->dateSelectView()->confirmLabel());
  driver->advance(0.25);
  driver->tap(d->cjtj()->endDateLabel());
  driver->advance(0.25);
  d->dateSelectView()->pickerView()->userSelectRow(static_cast<int64_t>(days.size()) - 1, 0);
  driver->tap(d->dateSelectView()->confirmLabel());
  driver->advance(0.25);
  EXPECT_EQ(d->cjtj()->startDate(), days.front());
  EXPECT_EQ(d->cjtj()->endDate(), days.back());
  driver->tap(driver->findByText("开始查询", d->cjtj()->view().get()));
  driver->advance(0.3);
  ASSERT_TRUE(driver->findByText("开始日期不能大于结束日期"));
  png("winners_container_prompt");
  linger();
  EXPECT_EQ(requests(kvxsim::kSimWinnersAccountPath), sent);
}

// The statistics tab's dates by the finger: a flick up carries the end wheel to the oldest
// day (the prompt, nothing sent), a slow drag down brings it back to the newest (sent).
TEST_F(DetailContainer, TheStatisticsWheelsFollowTheFinger) {
  auto d = open("海岳银行");
  ASSERT_TRUE(loaded(*d, 1, 1));
  const auto days = *d->cjtj()->dateStrArray_start();
  ASSERT_GE(days.size(), 3u);
  driver->tap(d->cjtjLabel());
  driver->advance(0.6);
  auto wheel = d->dateSelectView()->pickerView();
  auto band = [&] {
    cg::Rect f = wheel->convertRectToView(wheel->bounds(), nullptr);
    return cg::Point{f.x() + f.width() / 2, f.y() + f.height() / 2};
  };
  const size_t sent = requests(kvxsim::kSimWinnersAccountPath);
  driver->tap(d->cjtj()->endDateLabel());
  driver->advance(0.25);
  ASSERT_TRUE(d->dateSelectView()->isOpen());
  cg::Point at = band();
  driver->drag(at, {at.x, at.y - 160}, 0.08, 4);  // a flick
  driver->advance(4);
  EXPECT_EQ(wheel->selectedRowInComponent(0), static_cast<int64_t>(days.size()) - 1);
  png("winners_statistics_wheel_flicked");
  driver->tap(d->dateSelectView()->confirmLabel());
  driver->advance(0.25);
  EXPECT_EQ(d->cjtj()->endDate(), days.back());
  EXPECT_EQ(d->cjtj()->endDateLabel()->text(), days.back());
  driver->tap(driver->findByText("开始查询", d->cjtj()->view().get()));
  driver->advance(0.3);
  ASSERT_TRUE(driver->findByText("开始日期不能大于结束日期"));
  linger();
  EXPECT_EQ(requests(kvxsim::kSimWinnersAccountPath), sent);
  driver->advance(2);

  driver->tap(d->cjtj()->endDateLabel());
  driver->advance(0.25);
  const double row = wheel->rowHeight();
  at = band();
  driver->drag(at, {at.x, at.y + row * static_cast<double>(days.size() + 2)}, 2.0, 40);  // past the first row
  driver->advance(3);
  EXPECT_EQ(wheel->selectedRowInComponent(0), 0);
  driver->tap(d->dateSelectView()->confirmLabel());
  driver->advance(0.25);
  EXPECT_EQ(d->cjtj()->endDate(), days.front());
  driver->tap(driver->findByText("开始查询", d->cjtj()->view().get()));
  ASSERT_TRUE(loaded(*d, 1, sent + 1));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersAccountPath)[sent].value("endDate"), days.front());
  EXPECT_FALSE(driver->findByText("开始日期不能大于结束日期"));
}

TEST_F(DetailContainer, TheQuotePageOfTheHost) {
  struct Case {
    const char* code;
    const char* six;
    const char* market;
  };
  const Case cases[] = {{"600001.SH", "600001", "SH"},
                        {"000002.SZ", "000002", "SZ"},
                        {"ABCD", "A", "CD"},
                        {"ABC", "ABC", "ABC"},
                        {"", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto d = WinnersDetailsController::shareVCWithZRLDelegate(host);
    d->setStockName("海岳银行");
    d->setStockWinCode(c.code);
    d->setDateStr(day);
    nav->pushViewController(d, false);
    driver->settle();
    host->calls.clear();
    driver->tap(d->ckxqLabel());
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0].first, 1);
    const auto& info = host->calls[0].second;
    EXPECT_EQ(info.size(), 3u);
    EXPECT_EQ(info.get("Name").stringValue(), "海岳银行");
    EXPECT_EQ(info.get("Code").stringValue(), c.six);
    EXPECT_EQ(info.get("StockType").stringValue(), c.market);
    nav->popViewControllerAnimated(false);
    driver->settle();
  }
  // Without a host, nothing.
  auto alone = WinnersDetailsController::shareVCWithZRLDelegate({});
  alone->setStockWinCode("600001.SH");
  nav->pushViewController(alone, false);
  driver->settle();
  host->calls.clear();
  driver->tap(alone->ckxqLabel());
  EXPECT_TRUE(host->calls.empty());
}

TEST_F(DetailContainer, EveryAppearanceBuildsTheFirstTabAnew) {
  auto d = open("海岳银行");
  ASSERT_TRUE(loaded(*d, 1, 1));
  driver->tap(d->cjtjLabel());
  driver->advance(0.6);
  auto oldDetails = d->cjmx();
  auto oldStatistics = d->cjtj();
  // A screen it opened, and back.
  auto other = std::make_shared<ui::ViewController>();
  nav->pushViewController(other, false);
  driver->settle();
  d->setDateStr(winners.days()[1]);
  nav->popViewControllerAnimated(false);
  driver->settle();
  ASSERT_TRUE(loaded(*d, 2, 2));
  EXPECT_NE(d->cjmx(), oldDetails);
  EXPECT_NE(d->cjtj(), oldStatistics);
  EXPECT_FALSE(oldDetails->parentViewController());
  EXPECT_TRUE(selected(*d, 0));
  EXPECT_DOUBLE_EQ(d->contentScroll()->contentOffset().x, 0);
  EXPECT_DOUBLE_EQ(d->lineImage()->frame().minX(), 0);
  EXPECT_EQ(recorded(kvxsim::kSimWinnersDetailPath)[1].value("date"), winners.days()[1]);
  EXPECT_EQ(recorded(kvxsim::kSimWinnersAccountPath)[1].value("startDate"), winners.days()[1]);
  EXPECT_EQ(d->view()->subviews().size(), 3u);  // bar, body, wheel: nothing of the first build
}

TEST_F(DetailContainer, FromTheHomeRowToTheProfileCard) {
  // As in the app: the screens registered by name, the home's row, the statistics tab, a
  // branch, its card.
  ZRLWinnersRegisterScreens();
  auto home = ZRLWinnersHomeController::shareVCWithZRLDelegate(host, "u7");
  nav->pushViewController(home, false);
  driver->settle();
  ASSERT_TRUE(until([&] { return !home->stockArray().empty() && home->load()->isHidden(); }));
  home->didSelectRowAtIndexPath(*home->stockTableView(), {0, 0});
  driver->settle();
  auto d = std::dynamic_pointer_cast<WinnersDetailsController>(nav->topViewController());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->stockWinCode(), home->stockArray()[0]->code().value_or(""));
  ASSERT_TRUE(loaded(*d, 1, 1));
  driver->tap(d->cjtjLabel());
  driver->advance(0.6);
  auto& t = *d->cjtj()->TableView();
  ASSERT_GT(t.numberOfRowsInSection(2), 0);
  t.scrollToRowAtIndexPath({2, 0}, ui::TableViewScrollPosition::Top, false);
  driver->settle();
  const std::string branch = d->cjtj()->array()[1][0]->plateID().value_or("");
  driver->tap(t.cellForRowAtIndexPath({2, 0}).get());
  driver->advance(0.5);
  auto profile = std::dynamic_pointer_cast<ZRLBusinessHallVController>(nav->topViewController());
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->businessName(), branch);
  EXPECT_EQ(profile->bsckVC(), d);
  ASSERT_TRUE(until([&] { return profile->replies() == 1; }));
  EXPECT_NE(profile->titleL()->text(), "--");
  ASSERT_TRUE(driver->find<ZRLBusinessHallTopCell>(profile->view().get()));
  // Back: the container again, on its first tab.
  nav->popViewControllerAnimated(false);
  driver->settle();
  EXPECT_EQ(nav->topViewController(), d);
  EXPECT_TRUE(selected(*d, 0));
}

}  // namespace
