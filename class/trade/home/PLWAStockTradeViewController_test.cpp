// The brokerage's reverse-repo trade screen: the title with the saved user line, one tab with
// the ordinary form in its reverse-repo mode and the bar at index 0, the re-selection by
// message number without a bar, and the form against the simulator's repo code.
#include <gtest/gtest.h>

#include "KVXUIBaseTitleView.h"
#include "PLWAStockTradeViewController.h"
#include "foundation/UserDefaults.h"
#include "kvxStockBuySellViewNew.h"
#include "kvxStockTradeViewController.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUITextField.h"
#include "kvxZJAccountInfo.h"

namespace {

const bool kBrokerResets = kvx::testing::registerReset("kvxBrokerageTrade", [] {
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

struct BrokerageTradeTest : tradetest::TradeFixture {
  void SetUp() override {
    TradeFixture::SetUp();
    kvxRegisterTradeHomeScreens();
  }
  void TearDown() override {
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    TradeFixture::TearDown();
  }
  std::shared_ptr<PLWAStockTradeViewController> open() {
    auto vc = std::make_shared<PLWAStockTradeViewController>();
    vc->bHiddenTagView = true;
    vc->setNMsgType(13311);
    nav->pushViewController(vc, false);
    screen.driver.settle();
    return vc;
  }
  kvxStockBuySellViewNew* form(PLWAStockTradeViewController& vc) {
    return dynamic_cast<kvxStockBuySellViewNew*>(
        vc.kvxBaseView()->viewWithTag(13311 + PLWAStockTradeViewController::kViewTagOffset));
  }
};

TEST(BrokerageTradeTitle, ReverseRepoAndTheUserLine) {
  EXPECT_EQ(PLWAStockTradeViewController::TitleText("", ""), "逆回购\\r\\n");
  EXPECT_EQ(PLWAStockTradeViewController::TitleText("", "演示客户 880***01"), "逆回购\\r\\n演示客户 880***01");
}

TEST_F(BrokerageTradeTest, OneHiddenTabWithTheReverseRepoForm) {
  ns::UserDefaults::standardUserDefaults()->removeObjectForKey("strUserInfo");
  loginOrdinary();
  auto vc = open();
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "逆回购\\r\\n");
  ASSERT_EQ(vc->ayViews.size(), 1u);
  auto* f = form(*vc);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->functionNumber, 13311);
  EXPECT_EQ(f->nMsgType, 13311);
  EXPECT_FALSE(f->bBuyFlag);
  EXPECT_FALSE(f->isHidden());
  EXPECT_TRUE(vc->kvxTagView->isHidden());
  EXPECT_EQ(vc->kvxTagView->nDefaultSelectIndex, 0);
  EXPECT_EQ(vc->nCurrentIndex, 0);
  // The tabs lie 2 points below the bar and end 46 points above the bottom.
  cg::Rect b = vc->kvxBounds();
  double titleH = vc->kvxTitleView()->frame().size.height;
  EXPECT_DOUBLE_EQ(f->frame().origin.y, titleH + 2);
  EXPECT_DOUBLE_EQ(f->frame().size.height, b.size.height - titleH - 2 - 44 - 2);

  f->pStockCode->setText("204001");
  f->kvxUIBaseView_textchange(*f->pStockCode, "204001");
  ASSERT_TRUE(until([&] { return !f->ayAccount.empty(); }));
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(f->pStockAmount->placeholder().value_or("").rfind("可融:", 0), 0u);
  // Back from elsewhere by number: the form is shown again and refreshes.
  sim.clearRecord();
  f->setHidden(true);
  vc->OnRequestData(13311);
  EXPECT_FALSE(f->isHidden());
  screen.driver.settle();
  png("brokerage_reverse_repo");
}

}  // namespace
