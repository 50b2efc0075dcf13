// A listed stock's per-day trade details over loopback: the simulator's day with two
// listing reasons (five sections, headers, totals), then replies served by the test on the
// same path for the figures, the follow-up of an empty date, the chips across pulls, the
// date choice, the empty state, and the screens a row and a chip open.
#include "CJMXController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CJMXCell.h"
#include "KDWString.h"
#include "WinnersDetailsController.h"
#include "WinnersTestSupport_test.h"
#include "ZCommon.h"
#include "ZRLWinnersScreens.h"
#include "foundation/Json.h"

namespace {

// The listed-stock container as the tab sees it.
struct CjContainer : ui::ViewController, CJMXControllerDelegate {
  std::string className() const override { return "CjContainer"; }
  int dateClicks = 0;
  std::vector<std::string> titles;
  void CJMX_DateClick() override { ++dateClicks; }
  void CJMX_SetTitle(const std::string& name) override { titles.push_back(name); }
};

ns::Dictionary cjSeat(const std::string& store, const std::string& show, const std::string& buy,
                      const std::string& sale) {
  return ns::Dictionary{{"storeName", ns::Value(store)}, {"showName", ns::Value(show)}, {"id", ns::Value("B9")},
                        {"leader", ns::Value("")},       {"fundSize", ns::Value("")}, {"optionTimes", ns::Value("")},
                        {"isT", ns::Value("0")},         {"isXt", ns::Value("0")},    {"xtBGColor", ns::Value("")},
                        {"buy", ns::Value(buy)},         {"buyRate", ns::Value(buy.empty() ? "" : "1.00%")},
                        {"sale", ns::Value(sale)},       {"saleRate", ns::Value(sale.empty() ? "" : "0.50%")}};
}

ns::Dictionary cjDay(const ns::Value& listDate, const ns::Array& topics, ns::Dictionary stock = {}) {
  if (stock.empty())
    stock = ns::Dictionary{{"zxj", ns::Value("10.15")}, {"zdf", ns::Value("0.0136")}, {"zf", ns::Value("0.05")},
                           {"cjl", ns::Value("35.6万")}, {"hsl", ns::Value("0.1234")}, {"syl", ns::Value("12.0")}};
  ns::Array buy{ns::Value(cjSeat("甲证券营业部", "(null)", "856", "")), ns::Value(cjSeat("乙证券营业部", "乙", "500", "12"))};
  ns::Array sale{ns::Value(cjSeat("丙证券营业部", "丙", "", "300"))};
  ns::Dictionary shop{{"upReason", ns::Value("日涨幅偏离值达7%的证券")}, {"buySumBuy", ns::Value("1356")},
                      {"buySumBuyRate", ns::Value("6.78%")},         {"buySumSale", ns::Value("")},
                      {"buySumSaleRate", ns::Value("")},             {"saleSumSale", ns::Value("300")},
                      {"saleSumSaleRate", ns::Value("1.50%")},       {"saleSumBuy", ns::Value("0")},
                      {"saleSumBuyRate", ns::Value("0.00%")},        {"buy", ns::Value(buy)},
                      {"sale", ns::Value(sale)}};
  return ns::Dictionary{{"bondName", ns::Value("海岳银行")}, {"upTimes", ns::Value("4")},
                        {"listDate", listDate},             {"stock", ns::Value(stock)},
                        {"topics", ns::Value(topics)},      {"shopData", ns::Value(ns::Array{ns::Value(shop)})}};
}

ns::Array cjTopics(const std::vector<std::pair<int64_t, std::string>>& list) {
  ns::Array out;
  for (const auto& [id, name] : list)
    out.push_back(ns::Value(ns::Dictionary{{"topicId", ns::Value(id)}, {"topicName", ns::Value(name)}}));
  return out;
}

class DayDetails : public WinnersFixture {
 protected:
  // Replies of the test on the details path: the data given, in the service's envelope.
  void serve(const ns::Dictionary& data) {
    sim.httpRoutes().on(kvxsim::kSimWinnersDetailPath, [data](const kvxsim::HttpRequest&) {
      ns::Dictionary reply{{"ro", ns::Value(ns::Dictionary{{"respCode", ns::Value(int64_t{0})},
                                                           {"e", ns::Value(int64_t{0})}})},
                           {"data", ns::Value(data)}};
      return kvxsim::HttpReply::json(ns::Value(reply));
    });
  }
  std::shared_ptr<CJMXController> open(const std::string& date, const std::string& code, const std::string& name = "") {
    container = std::make_shared<CjContainer>();
    nav->pushViewController(container, false);
    driver->settle();
    const double H = 667 - 64 - 39 - 44;
    auto tab = CJMXController::shareVCWithHeight(static_cast<float>(H), container, date, name, code, host);
    container->addChildViewController(tab);
    tab->view()->setFrame(cg::Rect(0, 64 + 39, 375, H));
    container->view()->addSubview(tab->view());
    driver->settle();
    return tab;
  }
  bool loaded(CJMXController& tab, size_t requestsSeen) {
    return until([&] { return requests(kvxsim::kSimWinnersDetailPath) >= requestsSeen && !tab.isGetDataING(); });
  }
  std::vector<std::string> dates() {
    std::vector<std::string> out;
    for (const auto& r : recorded(kvxsim::kSimWinnersDetailPath)) out.push_back(r.value("date"));
    return out;
  }
  // The value label under a figure's title in the card.
  ui::Label* figure(CJMXController& tab, const std::string& title) {
    auto* t = driver->findByText(title, tab.view().get());
    if (!t || !t->superview()) return nullptr;
    for (const auto& v : t->superview()->subviews())
      if (auto* l = dynamic_cast<ui::Label*>(v.get()); l && l != t && l->frame().minX() == t->frame().minX()) return l;
    return nullptr;
  }
  std::shared_ptr<CjContainer> container;
};

TEST_F(DayDetails, TwoReasonsGiveFiveSectionsFromTheSimulator) {
  // A day of the simulator on which a stock was listed for two reasons.
  std::string day, code;
  for (const auto& d : winners.days()) {
    for (const auto& c : winners.listed(d))
      if (winners.reasons(d, c).size() == 2) {
        day = d;
        code = c;
        break;
      }
    if (!code.empty()) break;
  }
  ASSERT_FALSE(code.empty());
  auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersDetailPath);
  auto tab = open(day, code, "");
  EXPECT_FALSE(tab->load()->isHidden());
  held.release();
  ASSERT_TRUE(loaded(*tab, 1));
  auto r = recorded(kvxsim::kSimWinnersDetailPath).front();
  EXPECT_EQ(r.value("date"), day);
  EXPECT_EQ(r.value("winCode"), code);
  EXPECT_EQ(r.value("key"), kvxsim::kSimNewsKey);
  // The name comes from the reply and goes to the container.
  const std::string name = market.find(code.substr(0, 6))->name;
  EXPECT_EQ(tab->stockName(), name);
  EXPECT_EQ(container->titles, std::vector<std::string>{name});

  ASSERT_EQ(tab->arraySection().size(), 5u);
  const std::vector<bool> sides{true, false, true, false};
  for (size_t k = 1; k < 5; ++k) {
    EXPECT_EQ(tab->arraySection()[k]->isTop(), sides[k - 1]) << k;
    EXPECT_EQ(tab->arrayRow()[k].size(), 5u) << k;
    EXPECT_EQ(tab->TableView()->numberOfRowsInSection(static_cast<int64_t>(k)), 5);
  }
  EXPECT_TRUE(tab->arrayRow()[0].empty());
  const auto reasons = winners.reasons(day, code);
  EXPECT_EQ(*tab->arraySection()[1]->title(), reasons[0].upReason);
  EXPECT_EQ(*tab->arraySection()[3]->title(), reasons[1].upReason);
  EXPECT_EQ(*tab->arraySection()[2]->title(), "");
  // Header heights: the card s(164) + the chips, a buy side the reason + s(68), a sell side s(58).
  const double T = tab->arrayZhuTi().empty() ? 0 : ZCommon::GetHeight_SSZT_ZTArray(tab->arrayZhuTi());
  EXPECT_DOUBLE_EQ(tab->TableView()->rectForHeaderInSection(0).height(), 164 + T);
  const double TH = GetTextHeight_Width("上榜理由: " + reasons[0].upReason, 345, 14, 3);
  EXPECT_DOUBLE_EQ(tab->TableView()->rectForHeaderInSection(1).height(), TH + 68);
  EXPECT_DOUBLE_EQ(tab->TableView()->rectForHeaderInSection(2).height(), 58);
  EXPECT_DOUBLE_EQ(tab->TableView()->rectForFooterInSection(1).height(), 38);
  // The rows keep their height rule.
  for (size_t k = 1; k < 5; ++k)
    for (const auto& row : tab->arrayRow()[k]) EXPECT_EQ(row->cell_H(), CJMXCellHeight(*row));
  EXPECT_NE(driver->findByText("上榜理由: " + reasons[0].upReason, tab->view().get()), nullptr);
  EXPECT_NE(driver->findByText("买入前5", tab->view().get()), nullptr);
  EXPECT_NE(driver->findByText("合计", tab->view().get()), nullptr);
  EXPECT_TRUE(tab->notCJMX()->isHidden());
  png("winners_details_two_reasons");
  tab->TableView()->setContentOffset({0, 600}, false);
  driver->settle();
  png("winners_details_two_reasons_lists");
  // Each total fits its label whole (the demo's totals are a digit longer than a row's).
  size_t totals = 0;
  driver->forEachView(tab->view().get(), [&](ui::View* v) {
    auto* l = dynamic_cast<ui::Label*>(v);
    if (!l || l->text().find('/') == std::string::npos || !l->superview()) return;
    bool footer = false;
    for (const auto& sibling : l->superview()->subviews())
      if (auto* t = dynamic_cast<ui::Label*>(sibling.get()); t && t->text() == "合计") footer = true;
    if (!footer) return;
    ++totals;
    EXPECT_LE(l->sizeThatFits({1e6, 1e6}).width, l->frame().width()) << l->text();
  });
  EXPECT_GE(totals, 2u);
}

TEST_F(DayDetails, TheCardsFigures) {
  struct Case {
    const char* zdf;
    const char* shown;
    const char* colour;
  };
  const Case cases[] = {{"0.0136", "+1.36%", "fd4d4d"}, {"-0.021", "-2.10%", "4a9a69"}, {"0", "0.00%", "2E2E37"},
                        {"", "--", "2E2E37"}};
  for (const auto& c : cases) {
    serve(cjDay(ns::Value(ns::Array{ns::Value("2017-03-22")}), {},
                ns::Dictionary{{"zxj", ns::Value("10.15")}, {"zdf", ns::Value(c.zdf)}, {"zf", ns::Value("0.05")},
                               {"cjl", ns::Value("35.6万")}, {"hsl", ns::Value("0.1234")}}));
    const size_t before = requests(kvxsim::kSimWinnersDetailPath);
    auto tab = open("2017-03-22", "600001.SH", "海岳银行");
    ASSERT_TRUE(loaded(*tab, before + 1));
    ui::Label* rise = figure(*tab, "涨跌幅");
    ASSERT_TRUE(rise) << c.zdf;
    EXPECT_EQ(rise->text(), c.shown);
    EXPECT_TRUE(wtSameColour(rise->textColor(), c.colour)) << c.zdf;
    EXPECT_EQ(figure(*tab, "股价")->text(), "10.15");
    EXPECT_TRUE(wtSameColour(figure(*tab, "股价")->textColor(), c.colour)) << c.zdf;  // a fall green
    EXPECT_EQ(figure(*tab, "振幅")->text(), "5.00%");
    EXPECT_EQ(figure(*tab, "成交量")->text(), "35.6万");
    EXPECT_EQ(figure(*tab, "换手率")->text(), "12.34%");
    EXPECT_NE(driver->findByText("最近半年上榜次数: 4次", tab->view().get()), nullptr);
    EXPECT_EQ(tab->dateSelectLabel()->text(), "2017-03-22");
    EXPECT_EQ(tab->stockNameLabel()->text(), "海岳银行");
    EXPECT_TRUE(container->titles.empty());  // a name given at creation is kept
    // The rows of the served lists: a "(null)" display name shows the store name; the
    // totals as received, an empty one left empty.
    EXPECT_EQ(*tab->arrayRow()[1][0]->title(), "甲证券营业部");
    EXPECT_EQ(*tab->arrayRow()[1][0]->plateID(), "甲证券营业部");
    EXPECT_EQ(*tab->arraySection()[1]->lihao2(), "");
    nav->popToRootViewControllerAnimated(false);
    driver->settle();
  }
}

TEST_F(DayDetails, AnEmptyDateFollowsUpOnceWithTheFirstRealListingDay) {
  struct Case {
    ns::Value listDate;
    std::vector<std::string> kept;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {ns::Value(ns::Array{ns::Value("2017-03-22"), ns::Value("2017-03-17")}), {"2017-03-22", "2017-03-17"},
       {"", "2017-03-22"}},
      // Only texts are kept for the wheel.
      {ns::Value(ns::Array{ns::Value(int64_t{20170322}), ns::Value("2017-03-21"), ns::Value()}), {"2017-03-21"},
       {"", "2017-03-21"}},
      // A first entry that is no real date sends no follow-up (it would ask for ever).
      {ns::Value(ns::Array{ns::Value(""), ns::Value("2017-03-21")}), {"", "2017-03-21"}, {""}},
      {ns::Value(ns::Array{ns::Value("(null)")}), {"(null)"}, {""}},
      {ns::Value("2017-03-22"), {}, {""}},
  };
  for (const auto& c : cases) {
    sim.httpRoutes().clearRecord();
    serve(cjDay(c.listDate, {}));
    auto tab = open("", "600001.SH");
    ASSERT_TRUE(loaded(*tab, c.sent.size()));
    linger();
    ASSERT_TRUE(until([&] { return !tab->isGetDataING(); }));
    EXPECT_EQ(dates(), c.sent);
    ASSERT_TRUE(tab->dateStrArray());
    EXPECT_EQ(*tab->dateStrArray(), c.kept);
    EXPECT_EQ(tab->date(), c.sent.back());
    EXPECT_EQ(tab->dateSelectLabel()->text(), c.sent.back());
    nav->popToRootViewControllerAnimated(false);
    driver->settle();
  }
}

TEST_F(DayDetails, APullKeepsTheContentAndTheChipsOfEqualIds) {
  serve(cjDay(ns::Value(ns::Array{ns::Value("2017-03-22")}), cjTopics({{101, "新能源汽车"}, {117, "人工智能"}})));
  auto tab = open("2017-03-22", "600001.SH", "海岳银行");
  ASSERT_TRUE(loaded(*tab, 1));
  ASSERT_EQ(tab->arrayZhuTi().size(), 2u);
  const auto chip0 = tab->arrayZhuTi()[0];
  EXPECT_NE(driver->findByText("所属主题:", tab->view().get()), nullptr);
  EXPECT_NE(driver->findByText("人工智能", tab->view().get()), nullptr);

  // The same ids in another order, answered late: the content stays meanwhile, no loader.
  serve(cjDay(ns::Value(ns::Array{ns::Value("2017-03-22")}), cjTopics({{117, "人工智能"}, {101, "新能源汽车"}})));
  auto late = sim.httpRoutes().hold(kvxsim::kSimWinnersDetailPath);
  tab->refreshHeader()->beginRefreshing();
  driver->settle();
  ASSERT_TRUE(sim.waitForHeld(kvxsim::kSimWinnersDetailPath, 1, std::chrono::seconds(10)));
  ASSERT_TRUE(until([&] { return tab->isGetDataING(); }, 2));
  EXPECT_EQ(tab->arraySection().size(), 3u);
  EXPECT_TRUE(tab->load()->isHidden());
  EXPECT_EQ(figure(*tab, "股价")->text(), "10.15");
  late.release();
  ASSERT_TRUE(loaded(*tab, 2));
  EXPECT_FALSE(tab->refreshHeader()->isRefreshing());
  ASSERT_EQ(tab->arrayZhuTi().size(), 2u);
  EXPECT_EQ(tab->arrayZhuTi()[0], chip0);  // kept, not rebuilt

  // One id differs: replaced.
  serve(cjDay(ns::Value(ns::Array{ns::Value("2017-03-22")}), cjTopics({{117, "人工智能"}, {118, "5G通信"}})));
  tab->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(loaded(*tab, 3));
  ASSERT_EQ(tab->arrayZhuTi().size(), 2u);
  EXPECT_EQ(*tab->arrayZhuTi()[1]->ID(), "118");
  // No topics in a reply: the chips stay.
  serve(cjDay(ns::Value(ns::Array{ns::Value("2017-03-22")}), {}));
  tab->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(loaded(*tab, 4));
  EXPECT_EQ(tab->arrayZhuTi().size(), 2u);
}

TEST_F(DayDetails, ChoosingTheDate) {
  serve(cjDay(ns::Value(ns::Array{ns::Value("2017-03-22"), ns::Value("2017-03-17")}), cjTopics({{101, "新能源汽车"}})));
  auto tab = open("2017-03-22", "600001.SH", "海岳银行");
  ASSERT_TRUE(loaded(*tab, 1));
  // Not asked for: a confirmed day is for the other tab.
  tab->ConfirmSelect("2017-03-17");
  EXPECT_EQ(requests(kvxsim::kSimWinnersDetailPath), 1u);

  driver->tap(tab->dateSelectLabel());
  EXPECT_EQ(container->dateClicks, 1);
  EXPECT_TRUE(tab->isSelectDate());
  // The day already shown: nothing reloads, and the choice ends.
  tab->ConfirmSelect("2017-03-22");
  EXPECT_FALSE(tab->isSelectDate());
  tab->ConfirmSelect("2017-03-17");  // later, chosen for the statistics tab
  linger();
  EXPECT_EQ(requests(kvxsim::kSimWinnersDetailPath), 1u);

  // Another day: the card blanks at once, then the day loads.
  auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersDetailPath);
  driver->tap(tab->dateSelectLabel());
  tab->ConfirmSelect("2017-03-17");
  driver->settle();
  EXPECT_EQ(tab->arraySection().size(), 1u);
  EXPECT_TRUE(tab->arrayZhuTi().empty());
  EXPECT_EQ(*tab->arraySection()[0]->rise(), "");
  EXPECT_FALSE(tab->load()->isHidden());
  EXPECT_EQ(tab->dateSelectLabel()->text(), "2017-03-17");
  EXPECT_EQ(figure(*tab, "涨跌幅")->text(), "--");
  EXPECT_EQ(figure(*tab, "股价")->text(), "--");
  EXPECT_EQ(driver->findByText("所属主题:", tab->view().get()), nullptr);
  held.release();
  ASSERT_TRUE(loaded(*tab, 2));
  EXPECT_EQ(dates(), (std::vector<std::string>{"2017-03-22", "2017-03-17"}));
  EXPECT_EQ(tab->arraySection().size(), 3u);
}

TEST_F(DayDetails, TheEmptyStateAndAFailure) {
  winners.script(kvxsim::kSimWinnersDetailPath, kvxsim::NewsFault::NotJson);
  auto held = sim.httpRoutes().hold(kvxsim::kSimWinnersDetailPath);
  auto tab = open("2017-03-22", "600001.SH");
  EXPECT_TRUE(tab->notCJMX()->isHidden());  // a request in flight
  held.release();
  ASSERT_TRUE(loaded(*tab, 1));
  // A reply that is no answer: the failure, where the empty text would stand.
  EXPECT_FALSE(tab->notCJMX()->isHidden());
  EXPECT_EQ(tab->notCJMX()->text(), "加载失败,请稍后再尝试刷新");
  png("winners_cjmx_failed");
  EXPECT_TRUE(tab->load()->isHidden());
  EXPECT_FALSE(tab->dateStrArray());
  // An unknown code: an empty "data" changes nothing, and the page is empty, not failed.
  winners.script(kvxsim::kSimWinnersDetailPath, kvxsim::NewsFault::None);
  tab->GetData_Date("2017-03-22", "999999.SH", false);
  ASSERT_TRUE(loaded(*tab, 2));
  EXPECT_TRUE(tab->arraySection().empty());
  EXPECT_FALSE(tab->notCJMX()->isHidden());
  EXPECT_EQ(tab->notCJMX()->text(), "暂无上榜数据");
}

TEST_F(DayDetails, RowsAndChipsOpenTheirScreens) {
  serve(cjDay(ns::Value(ns::Array{ns::Value("2017-03-22")}), cjTopics({{117, "人工智能"}})));
  auto tab = open("2017-03-22", "600001.SH", "海岳银行");
  ASSERT_TRUE(loaded(*tab, 1));
  // A branch row: the profile with its store name and the container to come back to.
  tab->didSelectRowAtIndexPath(*tab->TableView(), {1, 0});
  WtFakeScreen* profile = topFake("ZRLBusinessHallVController");
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->host.lock(), host);
  EXPECT_EQ(profile->toldValue("setBusinessName:").stringValue(), "甲证券营业部");
  EXPECT_EQ(profile->toldValue("setBsckVC:").object(), container);
  nav->popViewControllerAnimated(false);
  driver->settle();

  // One chip: a single page of type 39.
  auto* chip = driver->findByText("人工智能", tab->view().get());
  ASSERT_TRUE(chip);
  driver->tap(chip);
  ASSERT_EQ(nav->details.size(), 1u);
  auto d = nav->details[0];
  EXPECT_EQ(d->bannerType(), 39);
  EXPECT_EQ(d->ID(), "117");
  EXPECT_EQ(d->url(), "117");
  EXPECT_EQ(d->pageType(), "PageType");
  EXPECT_EQ(d->TitleStr(), "人工智能");
  EXPECT_FALSE(d->modelArray());
  EXPECT_TRUE(d->hidesBottomBarWhenPushed);
  EXPECT_EQ(d->zrlDelegate(), host);

  // Three chips, the second tapped: the paged detail with its count and index.
  serve(cjDay(ns::Value(ns::Array{ns::Value("2017-03-22")}),
              cjTopics({{101, "新能源汽车"}, {117, "人工智能"}, {118, "5G通信"}})));
  tab->refreshHeader()->beginRefreshing();
  ASSERT_TRUE(loaded(*tab, 2));
  driver->tap(driver->findByText("人工智能", tab->view().get()));
  ASSERT_EQ(nav->details.size(), 2u);
  d = nav->details[1];
  EXPECT_EQ(d->bannerType(), 39);
  EXPECT_EQ(d->ID(), "117");
  EXPECT_EQ(d->TitleStr(), "人工智能");
  EXPECT_EQ(d->pageNum(), 3);
  EXPECT_EQ(d->currentNum(), 1);
  ASSERT_TRUE(d->modelArray());
  EXPECT_EQ(d->modelArray()->size(), 3u);
}

TEST_F(DayDetails, TheLeastContainerHandsTheWheelAndTheTitle) {
  ZRLWinnersRegisterScreens();
  // The reply held, so the title is seen before the name arrives.
  serve(cjDay(ns::Value(ns::Array{ns::Value("2017-03-22"), ns::Value("2017-03-17")}), cjTopics({{101, "新能源汽车"}})));
  auto late = sim.httpRoutes().hold(kvxsim::kSimWinnersDetailPath);
  auto detail = WinnersDetailsController::shareVCWithZRLDelegate(host);
  detail->setStockWinCode("600001.SH");
  detail->setDateStr("2017-03-22");
  nav->pushViewController(detail, false);
  driver->settle();
  EXPECT_EQ(detail->titleLabel()->text(), "(600001.SH)");
  ASSERT_TRUE(detail->cjmx());
  late.release();
  ASSERT_TRUE(loaded(*detail->cjmx(), 1));
  EXPECT_EQ(detail->titleLabel()->text(), "海岳银行(600001.SH)");
  detail->CJMX_SetTitle("另一个名字");
  EXPECT_EQ(detail->titleLabel()->text(), "海岳银行(600001.SH)");
  driver->tap(detail->cjmx()->dateSelectLabel());
  driver->advance(0.25);
  ASSERT_TRUE(detail->dateSelectView()->isOpen());
  EXPECT_EQ(detail->dateSelectView()->pickerViewDataArray(), (std::vector<std::string>{"2017-03-22", "2017-03-17"}));
  detail->dateSelectView()->pickerView()->userSelectRow(1, 0);
  driver->tap(detail->dateSelectView()->confirmLabel());
  driver->advance(0.25);
  ASSERT_TRUE(loaded(*detail->cjmx(), 2));
  EXPECT_EQ(dates(), (std::vector<std::string>{"2017-03-22", "2017-03-17"}));
  EXPECT_EQ(detail->cjmx()->date(), "2017-03-17");
}

}  // namespace
