// The treasury reverse repo screen: the order form configured to lend, against the
// simulator's repo code over loopback; the confirmation and the one order; a PNG.
#include <gtest/gtest.h>

#include "KVXUIBaseTitleView.h"
#include "KVXUIMessageBox.h"
#include "kvxGuoZhaiTradeView.h"
#include "kvxHKBuySellViewNew.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUIButton.h"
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
  // The screen as the router opens it for 12352, on a repo code.
  std::shared_ptr<kvxGuoZhaiTradeViewController> openRepo(const std::string& code) {
    auto vc = std::make_shared<kvxGuoZhaiTradeViewController>();
    vc->setNMsgType(12352);
    vc->CurStockCode = code;
    nav->pushViewController(vc, false);
    screen.driver.settle();
    return vc;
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
  auto vc = openRepo("204001");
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
  const double before = accounts->customer(kvxsim::kSimPtAccount)->available;
  ASSERT_TRUE(form->OnSendBuySell());
  EXPECT_NE(lastBox().find("确认借出该证券？"), std::string::npos) << lastBox();
  EXPECT_EQ(lastBox().find("买入"), std::string::npos) << lastBox();
  screen.driver.advance(0.3);
  png("reverse_repo_confirm");
  form->OnConfirm(0);
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 1; }));  // after today's orders
  auto o = sim.requests(110)[0];
  EXPECT_EQ(o.field("Direction"), "B");
  EXPECT_EQ(o.field("PriceType"), "0");
  EXPECT_EQ(o.field("StockCode"), "204001");
  ASSERT_TRUE(until([&] { return !form->bOrderOutstanding; }));
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(110), 1u);
  EXPECT_EQ(form->pLabelPriceAdd->text(), "0.001");  // cleared back to the defaults
  // The loan takes what the money tip named: 1000 units of 100 yuan, held while it waits for
  // the market, lent with its fee once it fills.
  auto c = accounts->customer(kvxsim::kSimPtAccount);
  const double fee = c->repoLoans.empty() ? 0 : c->repoLoans.back().fee;
  EXPECT_NEAR(before - c->available, 100000 + fee, 0.005);
}

TEST_F(ReverseRepoTest, AQuantityOutsideTheUnitIsToldBeforeTheConfirmation) {
  auto vc = openRepo("204001");
  auto form = vc->kvxTradeView;
  ASSERT_TRUE(form);
  ASSERT_TRUE(until([&] { return !form->ayAccount.empty() && form->bRequestStockHQ; }));
  ASSERT_TRUE(apptest::channelsCaughtUp());
  ASSERT_EQ(form->steps.amountStep, "1000");
  for (const char* quantity : {"10", "1500", "1000.5"}) {
    SCOPED_TRACE(quantity);
    form->pStockPrice->setText("2.500");
    form->pStockAmount->setText(quantity);
    EXPECT_FALSE(form->OnSendBuySell());
    EXPECT_EQ(lastBox(), "借出数量必须为1000张的整数倍");
    EXPECT_FALSE(form->bIsSending);
  }
  EXPECT_EQ(sim.requestCount(110), 0u);
}

TEST(ReverseRepoReturn, WhatALoanBringsAndDashesForWhatIsMissing) {
  struct Case {
    const char *price, *quantity, *days, *fee, *yield, *income, *feeText;
  } cases[] = {
      // 1000 units of 100 yuan for a day at 2.5%: 6.85 interest less 1.00 fee.
      {"2.500", "1000", "1", "0.00001", "2.135%", "5.85元", "1.00元"},
      {"3.200", "2000", "7", "0.00005", "2.939%", "112.74元", "10.00元"},
      {"2.500", "", "1", "0.00001", "2.135%", "--", "--"},     // no quantity yet: the yield alone
      {"2.500", "0", "1", "0.00001", "2.135%", "--", "--"},
      {"", "1000", "1", "0.00001", "--", "--", "--"},          // no price
      {"2.500", "1000", "", "0.00001", "--", "--", "--"},      // term not known
      {"2.500", "1000", "0", "0.00001", "--", "--", "--"},     // a zero term divides nothing
      {"2.500", "1000", "1", "", "--", "--", "--"},            // fee rate not known
      {"abc", "1000", "1", "0.00001", "--", "--", "--"},
      {"-1", "1000", "1", "0.00001", "--", "--", "--"},
  };
  for (const auto& c : cases) {
    auto r = kvxGuoZhaiTradeView::kvxRepoReturn(c.price, c.quantity, c.days, c.fee);
    SCOPED_TRACE(std::string(c.price) + " " + c.quantity + " " + c.days + " " + c.fee);
    EXPECT_EQ(r.yield, c.yield);
    EXPECT_EQ(r.income, c.income);
    EXPECT_EQ(r.fee, c.feeText);
  }
}

TEST_F(ReverseRepoTest, RowsFollowTheTypedPriceAndTheSteppedQuantityAndThePagesSitBelow) {
  auto vc = openRepo("204001");
  auto form = vc->kvxTradeView;
  ASSERT_TRUE(form);
  ASSERT_TRUE(until([&] { return !form->ayAccount.empty() && form->bRequestStockHQ; }));
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(form->nsRepoDays, "1");
  EXPECT_EQ(form->nsFeeRate, "0.00001");
  EXPECT_EQ(form->pLabelSYTitle->text(), "实际年化收益率:");
  EXPECT_EQ(form->pLabelYQSYTitle->text(), "预期收益:");
  EXPECT_EQ(form->pLabelSXFTitle->text(), "手续费参考:");
  EXPECT_EQ(form->pLabelYQSYValue->text(), "--");  // no quantity yet
  // Typed price, then one quantity step (the code's unit of 1000) by the plus button.
  form->pStockPrice->setText("");
  screen.driver.type(form->pStockPrice.get(), "2.500");
  EXPECT_EQ(form->pLabelSYValue->text(), "2.135%");
  screen.driver.tap(form->pAmountAdd.get());
  ASSERT_EQ(form->pStockAmount->text(), "1000");
  // The tip names the money the loan takes (units of 100 yuan), not the yield times the units.
  EXPECT_EQ(form->labelMoneyTips->text(), "100000.00  不含手续费");
  EXPECT_EQ(form->pLabelYQSYValue->text(), "5.85元");
  EXPECT_EQ(form->pLabelSXFValue->text(), "1.00元");
  // One price step (0.005) up by the plus button.
  screen.driver.tap(form->pPriceAdd.get());
  ASSERT_EQ(form->pStockPrice->text(), "2.505");
  EXPECT_EQ(form->pLabelSYValue->text(), "2.140%");
  EXPECT_EQ(form->pLabelYQSYValue->text(), "5.86元");
  ASSERT_TRUE(until([&] { return apptest::channelsCaughtUp(); }));
  // The column reads code, account, price, the yield, quantity, the income and the fee, then
  // the button; no price-type list and no limit row. The pages start below it all.
  auto in = [&](const ui::View& v) { return v.convertRectToView(v.bounds(), form.get()); };
  EXPECT_TRUE(form->pWTTypeList->isHidden());
  EXPECT_TRUE(form->pMaxPrice->isHidden());
  const std::vector<const ui::View*> column{
      form->pStockCode.get(),   form->pAccountList.get(),    form->pStockPrice.get(),    form->pLabelSYValue.get(),
      form->pStockAmount.get(), form->pLabelYQSYValue.get(), form->pLabelSXFValue.get(), form->pButtonOK.get()};
  for (size_t k = 1; k < column.size(); ++k) EXPECT_GE(in(*column[k]).origin.y, in(*column[k - 1]).maxY() - 0.01) << k;
  EXPECT_DOUBLE_EQ(in(*form->pLabelSYTitle).origin.y, in(*form->pLabelSYValue).origin.y);
  EXPECT_LE(in(*form->pLabelSYTitle).maxX(), in(*form->pLabelSYValue).origin.x + 0.01);
  EXPECT_GE(form->pMutilViews->frame().origin.y, in(*form->pButtonOK).maxY());
  EXPECT_LE(in(*form->pButtonOK).maxY(), form->kvxTradeView->frame().maxY() + 0.01);
  // The carousel without the trend setting: the ordinary account's positions page alone.
  ASSERT_EQ(form->pMutilViews->getPageViews().size(), 1u);
  EXPECT_EQ(form->currentPage(), 0);
  ASSERT_EQ(form->pageURLs().size(), 1u);
  EXPECT_NE(form->pageURLs()[0].find("pt_chicang"), std::string::npos) << form->pageURLs()[0];
  EXPECT_EQ(form->pageURLs()[0].back(), '0');  // the buy side's positions
  screen.driver.advance(0.3);
  png("reverse_repo_rows");
  // A different code clears the rows until its information comes.
  form->ClearData();
  EXPECT_EQ(form->pLabelSYValue->text(), "--");
  EXPECT_EQ(form->pLabelYQSYValue->text(), "--");
}

}  // namespace
