// A listed stock's trade statistics over loopback: the simulator's range (the request, the
// split of its "range", the reasons and the branches), then replies served by the test on
// the same path for the rows' fields and colours, the date order and its prompt, the date
// choice, the empty state, failures, and the one row kind that opens a screen.
#include "CJTJController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CJTJCell.h"
#include "WinnersTestSupport_test.h"
#include "ZPrompt.h"

namespace {

// The listed-stock container as the tab sees it.
struct TjContainer : ui::ViewController, CJTJControllerDelegate {
  std::string className() const override { return "TjContainer"; }
  int starts = 0, ends = 0;
  void CJTJ_DateClick_start() override { ++starts; }
  void CJTJ_DateClick_end() override { ++ends; }
};

ns::Dictionary tjShop(const std::string& name, const std::string& show, const std::string& clear,
                      ns::Dictionary more = {}) {
  ns::Dictionary d{{"name", ns::Value(name)},   {"showName", ns::Value(show)},  {"leader", ns::Value("")},
                   {"buy", ns::Value("100")},   {"sale", ns::Value("50")},      {"clear", ns::Value(clear)},
                   {"fundSize", ns::Value("")}, {"optionTimes", ns::Value("")}, {"isT", ns::Value("0")},
                   {"isXt", ns::Value("0")},    {"xtBGColor", ns::Value("")}};
  for (const auto& [k, v] : more) d.set(k, v);
  return d;
}

ns::Dictionary tjData(const std::string& range, ns::Value listDate, ns::Array ydData, ns::Array listShop) {
  return ns::Dictionary{{"range", ns::Value(range)},
                        {"listDate", std::move(listDate)},
                        {"ydData", ns::Value(std::move(ydData))},
                        {"listShop", ns::Value(std::move(listShop))}};
}

class TradeStatistics : public WinnersFixture {
 protected:
  // Replies of the test on the statistics path: the data given, in the service's envelope.
  void serve(const ns::Value& data) {
    sim.httpRoutes().on(kvxsim::kSimWinnersAccountPath, [data](const kvxsim::HttpRequest&) {
      ns::Dictionary reply{
          {"ro", ns::Value(ns::Dictionary{{"respCode", ns::Value(int64_t{0})}, {"e", ns::Value(int64_t{0})}})},
          {"data", data}};
      return kvxsim::HttpReply::json(ns::Value(reply));
    });
  }
  std::shared_ptr<CJTJController> open(const std::string& date, const std::string& code) {
    container = std::make_shared<TjContainer>();
    nav->pushViewController(container, false);
    driver->settle();
    const double H = 667 - 64 - 39 - 44;
    auto tab = CJTJController::shareVCWithHeight(static_cast<float>(H), container, date, "海岳银行", code, host);
    container->addChildViewController(tab);
    tab->view()->setFrame(cg::Rect(0, 64 + 39, 375, H));
    container->view()->addSubview(tab->view());
    driver->settle();
    return tab;
  }
  bool loaded(CJTJController& tab, size_t requestsSeen) {
    return until([&] { return requests(kvxsim::kSimWinnersAccountPath) >= requestsSeen && !tab.isGetDataING(); });
  }
  // The label of the visible section header that reads the text.
  ui::Label* header(CJTJController& tab, const std::string& text) {
    return dynamic_cast<ui::Label*>(driver->findByText(text, tab.TableView()));
  }
  // A stock of the simulator with at least three listing days.
  std::string busyStock(std::vector<std::string>* days) {
    for (const auto& c : winners.listed(winners.days()[0])) {
      std::vector<std::string> listed;
      for (const auto& d : winners.days())
        if (!winners.reasons(d, c).empty()) listed.push_back(d);
      if (listed.size() >= 3) {
        *days = listed;
        return c;
      }
    }
    return {};
  }
  std::shared_ptr<TjContainer> container;
};

TEST_F(TradeStatistics, ARangeOfTheSimulator) {
  std::vector<std::string> days;
  const std::string code = busyStock(&days);
  ASSERT_FALSE(code.empty());
  auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersAccountPath);
  auto tab = open(days.front(), code);
  // Before the reply: only the date bar and the loader; the empty text waits for the reply.
  EXPECT_EQ(tab->TableView()->numberOfSections(), 1);
  EXPECT_FALSE(tab->load()->isHidden());
  EXPECT_TRUE(tab->notDataLabel()->isHidden());
  EXPECT_EQ(tab->startDateLabel()->text(), days.front());
  EXPECT_FALSE(tab->dateStrArray_start());
  held.release();
  ASSERT_TRUE(loaded(*tab, 1));
  const auto r = recorded(kvxsim::kSimWinnersAccountPath).front();
  EXPECT_EQ(NewsNetFixture::names(r).front(), "winCode");
  EXPECT_EQ(r.value("winCode"), code);
  EXPECT_EQ(r.value("startDate"), days.front());
  EXPECT_EQ(r.value("endDate"), days.front());
  EXPECT_TRUE(tab->load()->isHidden());
  EXPECT_TRUE(tab->notDataLabel()->isHidden());
  ASSERT_EQ(tab->array().size(), 2u);
  EXPECT_EQ(tab->array()[0].size(), winners.reasons(days.front(), code).size());
  EXPECT_EQ(tab->array()[1].size(), winners.rangeSeats(code, days.front(), days.front()).size());
  ASSERT_TRUE(tab->dateStrArray_start());
  EXPECT_EQ(tab->dateStrArray_start()->size(), days.size());
  EXPECT_EQ(tab->dateStrArray_end(), tab->dateStrArray_start());

  // A wider range: the start moved by the date wheel, then the query.
  tab->startDateClick();
  EXPECT_EQ(container->starts, 1);
  tab->ConfirmSelect(days.back());
  EXPECT_EQ(tab->startDateLabel()->text(), days.back());
  EXPECT_EQ(requests(kvxsim::kSimWinnersAccountPath), 1u);  // nothing sent by the choice
  driver->tap(driver->findByText("开始查询", tab->view().get()));
  ASSERT_TRUE(loaded(*tab, 2));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersAccountPath)[1].value("startDate"), days.back());
  // The reply's range (blanks and line breaks around "至") sets both dates.
  EXPECT_EQ(tab->startDate(), days.back());
  EXPECT_EQ(tab->endDate(), days.front());
  const auto reasons = winners.rangeReasons(code, days.back(), days.front());
  ASSERT_EQ(tab->array()[0].size(), reasons.size());
  for (size_t k = 0; k < reasons.size(); ++k) {
    EXPECT_EQ(tab->array()[0][k]->content(), reasons[k]);  // trimmed
    EXPECT_EQ(tab->array()[0][k]->order(), std::to_string(k));
  }
  ASSERT_TRUE(header(*tab, "异动(" + days.back() + " 至 " + days.front() + ")"));
  EXPECT_TRUE(header(*tab, "营业部"));
  EXPECT_TRUE(header(*tab, "净额(万)"));
  const auto seats = winners.rangeSeats(code, days.back(), days.front());
  ASSERT_EQ(tab->array()[1].size(), seats.size());
  EXPECT_EQ(tab->array()[1][0]->plateID(), seats[0].branch->storeName);
  png("winners_statistics_tab");
}

TEST_F(TradeStatistics, TheRowsOfAServedReply) {
  ns::Array shops{
      ns::Value(tjShop("甲营业部", "(null)", "-12.5",
                       {{"isXt", ns::Value("1")},
                        {"xtBGColor", ns::Value("#cfda4c")},
                        {"isT", ns::Value("true")},
                        {"leader", ns::Value("东湖居士")}})),
      ns::Value(tjShop("乙营业部", "乙", "0.00",
                       {{"isXt", ns::Value("true")},
                        {"xtBGColor", ns::Value("f29200")},
                        {"isT", ns::Value("TRUE")},
                        {"fundSize", ns::Value("亿元级")}})),
      ns::Value(tjShop("丙营业部", "", "",
                       {{"isXt", ns::Value("TRUE")}, {"isT", ns::Value("0")}, {"optionTimes", ns::Value("126次")}})),
      ns::Value(tjShop("丁营业部", "丁", "3.1", {{"isXt", ns::Value("0")}, {"isT", ns::Value("1")}})),
  };
  serve(ns::Value(tjData("2017-03-01 \n 至\r\n 2017-03-22",
                         ns::Value(ns::Array{ns::Value("2017-03-22"), ns::Value(int64_t{7}), ns::Value("2017-03-01")}),
                         ns::Array{ns::Value("  日涨幅偏离值达7%的证券\n"), ns::Value("b"), ns::Value("c"),
                                   ns::Value("d"), ns::Value(ns::Array{}),
                                   ns::Value("连续三个交易日内，涨幅偏离值累计达20%的证券，且换手率连续三日超过20%")},
                         shops)));
  auto tab = open("2017-03-22", "600001.SH");
  ASSERT_TRUE(loaded(*tab, 1));
  EXPECT_EQ(tab->startDate(), "2017-03-01");
  EXPECT_EQ(tab->endDate(), "2017-03-22");
  EXPECT_EQ(tab->startDateLabel()->text(), "2017-03-01");
  EXPECT_TRUE(header(*tab, "异动(2017-03-01 至 2017-03-22)"));
  // Only the texts of "listDate" reach the wheel.
  EXPECT_EQ(*tab->dateStrArray_start(), (std::vector<std::string>{"2017-03-22", "2017-03-01"}));

  // Reasons: trimmed, their index kept, a one-line reason s(14) + 2 + s(15) high, the
  // element that is no text left out.
  const auto& reasons = tab->array()[0];
  ASSERT_EQ(reasons.size(), 5u);
  EXPECT_EQ(reasons[0]->content(), "日涨幅偏离值达7%的证券");
  EXPECT_DOUBLE_EQ(reasons[0]->cell_H(), 14 + 2 + 15);
  EXPECT_EQ(reasons[4]->order(), "5");
  EXPECT_GT(reasons[4]->cell_H(), 31);
  const char* dots[] = {"f4ce46", "cfda4c", "77aa3c", "78cbcf", "78cbcf"};
  for (size_t k = 0; k < reasons.size(); ++k) {
    auto cell =
        std::dynamic_pointer_cast<CJTJCell_news>(tab->TableView()->cellForRowAtIndexPath({1, static_cast<int64_t>(k)}));
    if (!cell) continue;  // scrolled out
    EXPECT_TRUE(wtSameColour(*cell->dotView()->backgroundColor(), dots[k])) << k;
  }

  // Branches: the display name or the name, the tag and "T" only from "true" and "1".
  const auto& rows = tab->array()[1];
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]->plateID(), "甲营业部");
  EXPECT_EQ(rows[0]->content(), "甲营业部");
  EXPECT_EQ(rows[0]->tag(), "协同");
  EXPECT_EQ(rows[0]->stockCode2(), "T");
  EXPECT_EQ(rows[0]->origin_name(), "东湖居士");
  EXPECT_EQ(rows[1]->tag(), "协同");
  EXPECT_EQ(rows[1]->stockCode2(), "");
  EXPECT_EQ(rows[2]->content(), "丙营业部");
  EXPECT_EQ(rows[2]->tag(), "");
  EXPECT_EQ(rows[3]->tag(), "");
  EXPECT_EQ(rows[3]->stockCode2(), "T");
  EXPECT_EQ(CJTJChips(*rows[0]), (std::vector<std::string>{"东湖居士", "T"}));
  EXPECT_EQ(CJTJChips(*rows[2]), (std::vector<std::string>{"126次"}));

  // Scroll the branches into view and look at their cells.
  tab->TableView()->scrollToRowAtIndexPath({2, 0}, ui::TableViewScrollPosition::Top, false);
  driver->settle();
  const char* nets[] = {"4a9a69", "3c3c3c", "3c3c3c", "e2666d"};
  for (int64_t k = 0; k < 4; ++k) {
    auto cell = std::dynamic_pointer_cast<CJTJCell_sales>(tab->TableView()->cellForRowAtIndexPath({2, k}));
    ASSERT_TRUE(cell) << k;
    EXPECT_TRUE(wtSameColour(cell->amountLabel()->textColor(), nets[k])) << k;
    EXPECT_EQ(cell->bayLabel()->text(), "100");
    EXPECT_EQ(cell->saleLabel()->text(), "50");
    EXPECT_DOUBLE_EQ(onScreen(cell->bayLabel()).maxX(), 375 - 147);
    EXPECT_DOUBLE_EQ(onScreen(cell->saleLabel()).maxX(), 375 - 78);
    EXPECT_DOUBLE_EQ(onScreen(cell->amountLabel()).maxX(), 375 - 15);
  }
  // The tag's colour only from six characters: "#cfda4c" keeps the red.
  auto first = std::dynamic_pointer_cast<CJTJCell_sales>(tab->TableView()->cellForRowAtIndexPath({2, 0}));
  auto second = std::dynamic_pointer_cast<CJTJCell_sales>(tab->TableView()->cellForRowAtIndexPath({2, 1}));
  auto* tag1 = dynamic_cast<ui::Label*>(driver->findByText("协同", first->authorView()));
  auto* tag2 = dynamic_cast<ui::Label*>(driver->findByText("协同", second->authorView()));
  ASSERT_TRUE(tag1 && tag2);
  EXPECT_TRUE(wtSameColour(*tag1->backgroundColor(), "e2666d"));
  EXPECT_TRUE(wtSameColour(*tag2->backgroundColor(), "f29200"));
  png("winners_statistics_rows");
}

TEST_F(TradeStatistics, TheDateOrderAndThePrompt) {
  serve(
      ns::Value(tjData("2017-03-22至2017-03-22", ns::Value(ns::Array{ns::Value("2017-03-22"), ns::Value("2017-03-17")}),
                       ns::Array{ns::Value("a")}, ns::Array{ns::Value(tjShop("甲", "甲", "1"))})));
  auto tab = open("2017-03-22", "600001.SH");
  ASSERT_TRUE(loaded(*tab, 1));
  // Equal dates are accepted and sent.
  driver->tap(driver->findByText("开始查询", tab->view().get()));
  ASSERT_TRUE(loaded(*tab, 2));
  EXPECT_EQ(recorded(kvxsim::kSimWinnersAccountPath)[1].value("startDate"), "2017-03-22");
  EXPECT_EQ(recorded(kvxsim::kSimWinnersAccountPath)[1].value("endDate"), "2017-03-22");
  // The end before the start: the prompt, no request, a pull-down ended at once.
  tab->endDateClick();
  EXPECT_EQ(container->ends, 1);
  tab->ConfirmSelect("2017-03-17");
  EXPECT_EQ(tab->endDate(), "2017-03-17");
  EXPECT_EQ(tab->endDateLabel()->text(), "2017-03-17");
  driver->tap(driver->findByText("开始查询", tab->view().get()));
  auto* prompt = driver->findByText("开始日期不能大于结束日期");
  ASSERT_TRUE(prompt);
  driver->advance(0.1);
  png("winners_statistics_prompt");
  tab->refreshHeader()->beginRefreshing();
  driver->settle();
  EXPECT_FALSE(tab->refreshHeader()->isRefreshing());
  linger();
  EXPECT_EQ(requests(kvxsim::kSimWinnersAccountPath), 2u);
  // The lists of the dates before go; the empty list says why, after the prompt too.
  EXPECT_TRUE(tab->array().empty());
  driver->advance(1.5);
  EXPECT_EQ(driver->findByText("开始日期不能大于结束日期"), tab->notDataLabel());
  EXPECT_FALSE(tab->notDataLabel()->isHidden());
  // A query of good dates takes the note back to the empty-list text.
  tab->endDateClick();
  tab->ConfirmSelect("2017-03-22");
  driver->tap(driver->findByText("开始查询", tab->view().get()));
  ASSERT_TRUE(loaded(*tab, 3));
  EXPECT_EQ(tab->notDataLabel()->text(), CJTJController::kNoDataText);

  struct Case {
    const char* start;
    const char* end;
    bool accepted;
  };
  const Case cases[] = {{"2017-03-22", "2017-03-22", true},
                        {"2017-03-17", "2017-03-22", true},
                        {"2017-03-22", "2017-03-17", false},
                        {"2017-3-9", "2017-03-10", true},
                        {"2017-03-09", "2017-3-10", true},
                        {"2017-12-01", "2017-9-30", false},
                        {"", "", true},
                        {"2017-03-22", "", false}};
  for (const auto& c : cases) EXPECT_EQ(CJTJDateOrderAccepted(c.start, c.end), c.accepted) << c.start << " " << c.end;
}

TEST_F(TradeStatistics, AChoiceNeedsATapOnABox) {
  serve(ns::Value(tjData("x", ns::Value(), {}, {})));
  auto tab = open("2017-03-22", "600001.SH");
  ASSERT_TRUE(loaded(*tab, 1));
  // A range that does not split in two leaves the dates; a missing "listDate" gives no days.
  EXPECT_EQ(tab->startDate(), "2017-03-22");
  EXPECT_FALSE(tab->dateStrArray_start());
  tab->ConfirmSelect("2017-03-01");
  EXPECT_EQ(tab->startDate(), "2017-03-22");
  EXPECT_EQ(tab->endDate(), "2017-03-22");
  // The boxes by tap: the start box, then the end box.
  const cg::Rect start = onScreen(tab->startDateLabel()), end = onScreen(tab->endDateLabel());
  driver->tapAt(cg::Point(start.midX(), start.midY()));
  EXPECT_EQ(container->starts, 1);
  EXPECT_TRUE(tab->isSelectDate());
  EXPECT_TRUE(tab->operateStartDate());
  tab->ConfirmSelect("2017-03-01");
  EXPECT_EQ(tab->startDate(), "2017-03-01");
  EXPECT_FALSE(tab->isSelectDate());
  tab->ConfirmSelect("2017-02-01");  // no second taking
  EXPECT_EQ(tab->startDate(), "2017-03-01");
  driver->tapAt(cg::Point(end.midX(), end.midY()));
  EXPECT_EQ(container->ends, 1);
  EXPECT_FALSE(tab->operateStartDate());
  tab->ConfirmSelect("2017-03-10");
  EXPECT_EQ(tab->endDate(), "2017-03-10");
  EXPECT_EQ(tab->startDate(), "2017-03-01");
  // "至" twice: no split either.
  serve(ns::Value(tjData("2017-01-01至2017-02-01至2017-03-01", ns::Value(ns::Array{}), {}, {})));
  tab->queryClick();
  ASSERT_TRUE(loaded(*tab, 2));
  EXPECT_EQ(tab->startDate(), "2017-03-01");
  EXPECT_EQ(tab->endDate(), "2017-03-10");
  EXPECT_TRUE(tab->dateStrArray_start() && tab->dateStrArray_start()->empty());
  // Without an owner the boxes do nothing.
  auto alone = CJTJController::shareVCWithHeight(100, {}, "2017-03-22", "", "600001.SH", host);
  alone->startDateClick();
  alone->endDateClick();
  EXPECT_FALSE(alone->isSelectDate());
}

TEST_F(TradeStatistics, EmptyListsFailuresAndTheEmptyText) {
  serve(ns::Value(tjData("2017-03-22至2017-03-22", ns::Value(ns::Array{}), {}, {})));
  auto tab = open("2017-03-22", "600001.SH");
  ASSERT_TRUE(loaded(*tab, 1));
  // Both headers, no rows, no empty text.
  EXPECT_EQ(tab->TableView()->numberOfSections(), 3);
  EXPECT_EQ(tab->TableView()->numberOfRowsInSection(1), 0);
  EXPECT_EQ(tab->TableView()->numberOfRowsInSection(2), 0);
  EXPECT_TRUE(header(*tab, "异动(2017-03-22 至 2017-03-22)"));
  EXPECT_TRUE(header(*tab, "买入(万)"));
  EXPECT_TRUE(tab->notDataLabel()->isHidden());

  // A good reply whose "data" is no object changes nothing.
  serve(ns::Value("busy"));
  tab->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(loaded(*tab, 2));
  EXPECT_EQ(tab->array().size(), 2u);
  // A failed pull-down keeps the lists; a failed query leaves them empty and says it failed.
  sim.httpRoutes().on(kvxsim::kSimWinnersAccountPath, [](const kvxsim::HttpRequest&) {
    return kvxsim::HttpReply::text(200, "<html><body>服务繁忙</body></html>", "text/html; charset=utf-8");
  });
  tab->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(loaded(*tab, 3));
  EXPECT_FALSE(tab->refreshHeader()->isRefreshing());
  EXPECT_EQ(tab->array().size(), 2u);
  EXPECT_TRUE(tab->notDataLabel()->isHidden());
  auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersAccountPath);
  tab->queryClick();
  EXPECT_TRUE(tab->array().empty());
  EXPECT_TRUE(tab->notDataLabel()->isHidden());  // while the request runs
  EXPECT_FALSE(tab->load()->isHidden());
  held.release();
  ASSERT_TRUE(loaded(*tab, 4));
  EXPECT_TRUE(tab->load()->isHidden());
  EXPECT_FALSE(tab->notDataLabel()->isHidden());
  EXPECT_EQ(tab->notDataLabel()->text(), "加载失败,请稍后再尝试刷新");
  EXPECT_EQ(tab->TableView()->numberOfSections(), 1);
  // The next query that is answered without lists has the empty text again.
  serve(ns::Value("busy"));
  tab->queryClick();
  ASSERT_TRUE(loaded(*tab, 5));
  EXPECT_FALSE(tab->notDataLabel()->isHidden());
  EXPECT_EQ(tab->notDataLabel()->text(), "暂无数据, 请选择其他日期");
}

TEST_F(TradeStatistics, OnlyBranchRowsHighlightAndOpenTheProfile) {
  serve(ns::Value(tjData("2017-03-22至2017-03-22", ns::Value(ns::Array{}), ns::Array{ns::Value("a")},
                         ns::Array{ns::Value(tjShop("甲证券营业部", "甲", "1"))})));
  auto tab = open("2017-03-22", "600001.SH");
  ASSERT_TRUE(loaded(*tab, 1));
  auto& t = *tab->TableView();
  EXPECT_FALSE(tab->shouldHighlightRowAtIndexPath(t, {1, 0}));
  EXPECT_TRUE(tab->shouldHighlightRowAtIndexPath(t, {2, 0}));
  // A reason row and the date bar outside its boxes: nothing.
  driver->tap(t.cellForRowAtIndexPath({1, 0}).get());
  const cg::Rect bar = onScreen(tab->startDateLabel());
  driver->tapAt(cg::Point(8, bar.midY()));
  EXPECT_EQ(nav->topViewController(), container);
  EXPECT_EQ(container->starts, 0);
  // A branch row: the profile with the branch's name and the container to come back to.
  driver->tap(t.cellForRowAtIndexPath({2, 0}).get());
  WtFakeScreen* profile = topFake("ZRLBusinessHallVController");
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->host.lock(), host);
  EXPECT_EQ(profile->toldValue("setBusinessName:").stringValue(), "甲证券营业部");
  EXPECT_EQ(profile->toldValue("setBsckVC:").object(), container);
  EXPECT_FALSE(t.cellForRowAtIndexPath({2, 0}) && t.cellForRowAtIndexPath({2, 0})->isSelected());
}

}  // namespace
