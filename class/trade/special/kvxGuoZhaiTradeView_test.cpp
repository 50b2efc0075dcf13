// The treasury reverse repo screen: the order form configured to lend, against the
// simulator's repo code over loopback; the confirmation and the one order; a PNG.
#include <gtest/gtest.h>

#include "KVXUIBaseTitleView.h"
#include "KVXUIMessageBox.h"
#include "kvxGuoZhaiTradeView.h"
#include "kvxHKBuySellViewNew.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxZJAccountInfo.h"

namespace {

const bool kRepoResets = kvx::testing::registerReset("kvxTradeRepoForm", [] {
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

struct ReverseRepoTest : tradetest::TradeFixture {
  void SetUp() override {
    TradeFixture::SetUp();
    kvxRegisterHKOrderForm();
    loginOrdinary();
  }
  void TearDown() override {
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    TradeFixture::TearDown();
  }
};

TEST(ReverseRepoDefaults, ThreeDecimalsAndTheLendingWords) {
  auto form = kvxGuoZhaiTradeView::make();
  form->setNMsgType(12352);
  EXPECT_TRUE(form->bBuyFlag);
  EXPECT_EQ(form->steps.priceStep, "0.001");
  EXPECT_EQ(form->steps.nDotValid, 3);
  EXPECT_EQ(form->steps.amountLabel(), "1000");
  EXPECT_EQ(form->config.buyTitle, "立即借出");
  // No step from the stock information yet: the quick keys still divide by a whole step.
  form->steps.amountStep = "0";
  EXPECT_EQ(kvxOrderQuickQuantity(501, "3000", form->steps, true), "1500");
}

TEST_F(ReverseRepoTest, LendsThroughTheOrderFormOnce) {
  auto vc = std::make_shared<kvxGuoZhaiTradeViewController>();
  vc->setNMsgType(12352);
  vc->CurStockCode = "204001";
  nav->pushViewController(vc, false);
  screen.driver.settle();
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "国债逆回购");
  auto form = vc->kvxTradeView;
  ASSERT_TRUE(form);
  ASSERT_TRUE(until([&] { return !form->ayAccount.empty() && form->bRequestStockHQ; }));
  ASSERT_TRUE(apptest::channelsCaughtUp());
  ASSERT_GE(sim.requestCount(33), 1u);
  EXPECT_EQ(sim.requests(33)[0].field("BuySell"), "1");
  auto m = sim.requests(150).back();
  EXPECT_EQ(m.field("Direction"), "B");
  EXPECT_EQ(m.field("PriceType"), "0");
  EXPECT_EQ(sim.requestCount(151), 0u);
  EXPECT_EQ(form->pStockAmount->placeholder().value_or("").rfind("可借:", 0), 0u);
  EXPECT_EQ(form->ayTransType, std::vector<std::string>{"0"});
  EXPECT_EQ(form->pLabelPriceAdd->text(), "0.005");  // the code's step from the stock information
  form->pStockPrice->setText("2.500");
  form->pStockAmount->setText("1000");
  ASSERT_TRUE(form->OnSendBuySell());
  EXPECT_NE(lastBox().find("确认借出该证券？"), std::string::npos) << lastBox();
  EXPECT_EQ(lastBox().find("买入"), std::string::npos) << lastBox();
  screen.driver.advance(0.3);
  png("reverse_repo_confirm");
  form->OnConfirm(0);
  form->OnConfirm(0);
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 110));
  auto o = sim.requests(110)[0];
  EXPECT_EQ(o.field("Direction"), "B");
  EXPECT_EQ(o.field("PriceType"), "0");
  EXPECT_EQ(o.field("StockCode"), "204001");
  ASSERT_TRUE(until([&] { return !form->bOrderOutstanding; }));
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(110), 1u);
  EXPECT_EQ(form->pLabelPriceAdd->text(), "0.001");  // cleared back to the defaults
}

}  // namespace
