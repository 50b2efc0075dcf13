// The order form's variants against the simulator's demo ordinary account: without the
// trend page the input column takes the latest price, the funds and the maximum in place
// of the panel (and the other quote values besides it); the reverse-repo form's look.
#include <gtest/gtest.h>

#include <map>

#include "KVXCSystermConfig.h"
#include "kvxFormatAmountUnit.h"
#include "kvxStockBuySellViewNew.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUIButton.h"
#include "ui/Controls.h"

namespace {

struct OrderVariantTest : tradetest::TradeFixture {
  std::shared_ptr<kvxStockBuySellViewNew> form;
  bool trendBefore = false;

  void SetUp() override {
    TradeFixture::SetUp();
    trendBefore = KVXCSystermConfig::getShareClass()->bBuySellWithTrend();
    loginOrdinary();
  }
  void TearDown() override {
    KVXCSystermConfig::getShareClass()->setBBuySellWithTrend(trendBefore);
    if (form) form->removeFromSuperview();
    TradeFixture::TearDown();
  }
  std::shared_ptr<kvxStockBuySellViewNew> open(int64_t msg, int64_t function = 0) {
    if (form) form->removeFromSuperview();
    form = kvxStockBuySellViewNew::make();
    form->setNMsgType(msg);
    form->functionNumber = function;
    screen.window->addSubview(form);
    form->setFrame(cg::Rect(0, 64, 375, 560));
    form->onSetViewRequest(true);
    screen.driver.settle();
    return form;
  }
  void chain(const std::string& code) {
    form->setStockCode(code);
    ASSERT_TRUE(until([&] { return !form->ayAccount.empty() && form->bRequestStockHQ; }));
    screen.driver.settle();
  }
  // A cell of the input column by tag, as a form list that carries it would place it.
  std::shared_ptr<ui::Button> columnCell(int64_t tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    b->setTitle(std::string("--"), ui::ControlStateNormal);
    form->kvxTradeView->addSubview(b);
    return b;
  }
  static std::string title(const ui::Button& b) { return b.titleForState(ui::ControlStateNormal).value_or(""); }
};

TEST_F(OrderVariantTest, WithoutTheTrendTheInputColumnTakesLatestFundsAndMaximum) {
  KVXCSystermConfig::getShareClass()->setBBuySellWithTrend(false);
  open(12310);
  EXPECT_EQ(form->pMutilViews->getPageViews().size(), 1u);  // the positions page alone
  EXPECT_FALSE(form->pMutilViews->bSupportLoop);
  // One page, nothing to swipe to: no page dot at the form's bottom.
  EXPECT_TRUE(form->pMutilViews->hidePagecontrol);
  std::map<int64_t, std::shared_ptr<ui::Button>> column;
  for (int64_t t : {4998, 5000, 5001, 5009}) column[t] = columnCell(t);
  chain("600000");
  // The column's own three: not on the panel.
  EXPECT_EQ(title(*column[4998]), "10.00");
  EXPECT_EQ(title(*column[5000]), kvxFormatAmountUnit("150000.00", 2));
  EXPECT_EQ(title(*column[5001]), kvxFormatAmountUnit(form->ayStockNum[0], 2));
  for (int64_t t : {4998, 5000, 5001}) {
    EXPECT_EQ(form->panelTitle(t), "--") << t;
    EXPECT_TRUE(form->panelButton(t)->isHidden()) << t;  // never written there
  }
  // The other quote values: on both.
  EXPECT_EQ(form->panelTitle(5009), "10.00");
  EXPECT_EQ(title(*column[5009]), "10.00");
  png("trade_order_without_trend");

  // With the trend page the panel has them all and the column none.
  KVXCSystermConfig::getShareClass()->setBBuySellWithTrend(true);
  open(12310);
  EXPECT_EQ(form->pMutilViews->getPageViews().size(), 3u);
  EXPECT_FALSE(form->pMutilViews->hidePagecontrol);
  // Three pages loop and open on the positions page.
  EXPECT_TRUE(form->pMutilViews->bSupportLoop);
  EXPECT_EQ(form->pMutilViews->nCurPage, 1);
  EXPECT_EQ(form->currentPage(), 1);
  column.clear();
  for (int64_t t : {4998, 5000, 5009}) column[t] = columnCell(t);
  chain("600000");
  EXPECT_EQ(form->panelTitle(4998), "10.00");
  EXPECT_EQ(form->panelTitle(5000), kvxFormatAmountUnit("150000.00", 2));
  EXPECT_EQ(form->panelTitle(5001), kvxFormatAmountUnit(form->ayStockNum[0], 2));
  for (int64_t t : {4998, 5000, 5009}) EXPECT_EQ(title(*column[t]), "--") << t;
  EXPECT_EQ(form->currentPage(), 0);  // a code handed over shows the trend page
  png("trade_order_with_trend");
  EXPECT_FALSE(form->panelButton(4998)->isHidden());
}

// As the trade home builds its tabs: a frame and no request. A form that shows at once
// loads its positions page then (the trade home's first tab gets no request); a hidden one
// waits until it is asked; the withdraw page waits until it is shown.
TEST_F(OrderVariantTest, AShownFormLoadsItsPositionsPageAtOnceAHiddenOneWhenAsked) {
  for (bool trend : {false, true}) {
    KVXCSystermConfig::getShareClass()->setBBuySellWithTrend(trend);
    const size_t positions = trend ? 1 : 0;
    for (int64_t msg : {12310, 12311}) {
      SCOPED_TRACE(std::to_string(msg) + (trend ? " with the trend" : ""));
      auto shown = kvxStockBuySellViewNew::make();
      shown->setNMsgType(msg);
      screen.window->addSubview(shown);
      shown->setFrame(cg::Rect(0, 64, 375, 560));
      ASSERT_EQ(shown->pageURLs().size(), trend ? 3u : 1u);
      const std::string url = shown->pageURLs()[positions];
      EXPECT_NE(url.find("chicang"), std::string::npos) << url;
      EXPECT_EQ(url.back(), msg == 12310 ? '0' : '1');
      if (trend) { EXPECT_TRUE(shown->pageURLs()[2].empty()); }
      shown->removeFromSuperview();

      auto hidden = kvxStockBuySellViewNew::make();
      hidden->setNMsgType(msg);
      hidden->setHidden(true);
      screen.window->addSubview(hidden);
      hidden->setFrame(cg::Rect(0, 64, 375, 560));
      for (const auto& u : hidden->pageURLs()) EXPECT_TRUE(u.empty()) << u;
      hidden->setHidden(false);
      hidden->onSetViewRequest(true);
      EXPECT_EQ(hidden->pageURLs()[positions].back(), msg == 12310 ? '0' : '1');
      hidden->onSetViewRequest(false);
      hidden->removeFromSuperview();
    }
  }
}

TEST_F(OrderVariantTest, TheReverseRepoFormLooksItsOwn) {
  KVXCSystermConfig::getShareClass()->setBBuySellWithTrend(true);
  open(13311, 13311);
  EXPECT_FALSE(form->bBuyFlag);
  ASSERT_TRUE(form->pButtonOK);
  EXPECT_EQ(form->pButtonOK->kvxTitleForState(ui::ControlStateNormal), "下单");
  EXPECT_DOUBLE_EQ(form->pButtonOK->valuebtn->layer()->cornerRadius(), 2.5);
  EXPECT_FALSE(form->labelMoneyTips);  // no money tip
  // No trend and no withdraw page, though the setting asks for them; the one page has no dots.
  EXPECT_FALSE(form->pBuyTrendView);
  EXPECT_FALSE(form->pTradeWithDraw);
  ASSERT_EQ(form->pMutilViews->getPageViews().size(), 1u);
  EXPECT_TRUE(form->pMutilViews->hidePagecontrol);
  form->kvxMutilPageViewDidAppear(0);
  ASSERT_EQ(form->pageURLs().size(), 1u);
  EXPECT_NE(form->pageURLs()[0].find("/plwa/gzReverse/myReTrade.html?type=1&oType=rqgh"), std::string::npos)
      << form->pageURLs()[0];
  EXPECT_EQ(form->pageURLs()[0].back(), 'h');  // no buy or sell suffix
  png("trade_order_reverse_repo");

  // The ordinary sell form keeps its square button and its suffixed positions page.
  open(12311);
  EXPECT_EQ(form->pButtonOK->kvxTitleForState(ui::ControlStateNormal), "立即卖出");
  EXPECT_DOUBLE_EQ(form->pButtonOK->valuebtn->layer()->cornerRadius(), 0);
  form->kvxMutilPageViewDidAppear(1);
  EXPECT_EQ(form->pageURLs()[1].back(), '1');
}

}  // namespace
