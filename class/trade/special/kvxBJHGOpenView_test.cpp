// The quoted repo form against the simulator: the product on the sixth character, the balance
// after each product answer, the order with and without an end date, the amount check.
#include <gtest/gtest.h>

#include "KVXUIMessageBox.h"
#include "SimTradeRepo.h"
#include "kvxBJHGOpenView.h"
#include "kvxTradeOutcomeCheck.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUICheckButton.h"
#include "kvxUITextField.h"
#include "kvxZJAccountInfo.h"

namespace {

const bool kQuotedRepoResets = kvx::testing::registerReset("kvxTradeQuotedRepo", [] {
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

TEST(QuotedRepoDate, TodayInShanghai) {
  EXPECT_EQ(kvxBJHGToday(1490198400), "20170323");      // 2017-03-22 16:00 UTC is midnight there
  EXPECT_EQ(kvxBJHGToday(1490198400 - 1), "20170322");
}

struct QuotedRepoTest : tradetest::TradeFixture {
  std::unique_ptr<kvxsim::TradeRepo> repo;
  std::shared_ptr<kvxBJHGOpenView> form;
  void SetUp() override {
    TradeFixture::SetUp();
    repo = std::make_unique<kvxsim::TradeRepo>(sim, *accounts);
    loginOrdinary();
    form = kvxBJHGOpenView::make();
    form->setNMsgType(13810);
    screen.window->addSubview(form);
    form->setFrame(cg::Rect(0, 64, 375, 560));
    screen.driver.settle();
  }
  void TearDown() override {
    form->removeFromSuperview();
    form.reset();
    sim.stop();
    repo.reset();
    TradeFixture::TearDown();
  }
  kvxUITextField& field(int64_t tag) { return *dynamic_cast<kvxUITextField*>(form->control(tag)); }
  void type(const std::string& code) {
    field(1000).setText(code);
    form->kvxUIBaseView_textchange(field(1000), code);
  }
};

TEST_F(QuotedRepoTest, ProductBalanceAndOrders) {
  type("20500");
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(380), 0u);
  type("205001");
  ASSERT_TRUE(until([&] { return !form->textOf(2001).empty(); }));
  EXPECT_EQ(sim.requestCount(380), 1u);
  EXPECT_EQ(sim.requestCount(381), 1u);
  EXPECT_EQ(form->textOf(2000), "报价回购7天");
  EXPECT_EQ(form->textOf(2002), "7");
  // Deleting one character empties the labels and sends nothing.
  type("20500");
  EXPECT_TRUE(form->textOf(2000).empty());
  type("205001");
  ASSERT_TRUE(until([&] { return !form->textOf(2001).empty(); }));

  field(1001).setText("0.009");
  form->OnTrade(false);
  EXPECT_EQ(lastBox(), "委托金额输入不正确!");
  closeBoxes();
  field(1001).setText("10000");
  form->OnTrade(false);
  EXPECT_EQ(lastBox(), " 证券代码:205001\r\n 证券名称:报价回购7天\r\n 委托金额:10000\r\n 确认委托？");
  closeBoxes();
  form->OnTrade(true);
  ASSERT_TRUE(until([&] { return sim.requestCount(382) >= 1u; }));
  auto o = sim.requests(382)[0];
  EXPECT_EQ(o.field("Direction"), "0");
  EXPECT_TRUE(o.field("endDate").empty());
  EXPECT_EQ(o.field("Volume"), "10000");
  ASSERT_TRUE(until([&] { return form->textOf(1000).empty(); }));
  closeBoxes();

  // Cleared, then the box ticked again: today's date stands in.
  type("205001");
  ASSERT_TRUE(until([&] { return !form->textOf(2001).empty(); }));
  auto* box = dynamic_cast<kvxUICheckButton*>(form->control(3000));
  box->setSelected(true);
  form->kvxUIBaseView_checked(*box, true);
  EXPECT_EQ(form->textOf(4000).size(), 8u);
  EXPECT_FALSE(form->control(4000)->isHidden());
  field(1001).setText("5000");
  screen.driver.settle();
  png("quoted_repo_end_date");
  EXPECT_TRUE(form->OnToolbarMenuClick(6801));
  EXPECT_NE(lastBox().find(" 终止日期:" + form->textOf(4000)), std::string::npos);
  closeBoxes();
  form->OnTrade(true);
  ASSERT_TRUE(until([&] { return sim.requestCount(382) >= 2u; }));
  auto o2 = sim.requests(382)[1];
  EXPECT_EQ(o2.field("Direction"), "1");
  EXPECT_EQ(o2.field("endDate").size(), 8u);
}

// A lost order answer: the quoted repo orders tell whether it stands, placed or not; an
// identical open one of this morning is not it. Nothing is sent again.
class QuotedRepoLostTest : public QuotedRepoTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QuotedRepoLostTest, ALostOrderIsLookedUpInTheRepoOrders) {
  const bool applied = GetParam();
  kvxsim::TradeRepo::seedOrders(*accounts);  // 205001 for 10000, open
  type("205001");
  ASSERT_TRUE(until([&] { return !form->textOf(2001).empty(); }));
  field(1001).setText("10000");
  accounts->dropAfterReading(382, applied);
  form->OnTrade(true);
  ASSERT_TRUE(until([&] { return sim.requestCount(382) >= 1u; }));  // after the repo orders
  const size_t asked = sim.requestCount(387);
  ASSERT_GE(asked, 1u);
  ASSERT_TRUE(until([&] { return boxShownContaining("委托结果未知"); }));
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return sim.requestCount(387) > asked && lastBox().rfind("当日委托中", 0) == 0;
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(lastBox(),
            applied ? "当日委托中已有该笔委托（已报），请勿重复下单。" : "当日委托中未找到该笔委托，可以重新下单。");
  EXPECT_FALSE(kvxTradeOutcomeCheck::shared()->pending());
  EXPECT_EQ(sim.requestCount(382), 1u);
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->repoOrders.size(), applied ? 2u : 1u);
  EXPECT_EQ(form->textOf(1001), "10000");  // the input stays
}

INSTANTIATE_TEST_SUITE_P(AppliedOrNot, QuotedRepoLostTest, ::testing::Bool());

}  // namespace
