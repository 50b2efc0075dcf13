// The quick order panel against the simulator's demo ordinary account over loopback: the
// trade bar's switch and setting, opening and closing by tag 17493, the chain, price-type
// and position cycling, credit fields, the order that closes the panel, full screen; a PNG.
#include <gtest/gtest.h>

#include "KVXCSystermConfig.h"
#include "KVXUIMessageBox.h"
#include "kvxFuctionListObj.h"
#include "kvxMoblieStockComm.h"
#include "kvxQuickStockBuySellView.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIProgressView.h"
#include "kvxUITextField.h"
#include "kvxZJAccountInfo.h"
#include "ui/Controls.h"

namespace {

// The variable exists for its initialiser, which registers the reset during static initialisation.
// The reset clears the account and communication singletons, whose state would otherwise carry
// over between tests.
const bool kQuickResets = kvx::testing::registerReset("kvxQuickOrder", [] {
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

// Checks the pure rules without a window or the simulator. The rows include the edges: 15014 and
// 15015 are credit numbers without a credit type, 3922 and 3925 have a type but the plain titles,
// and 10407 is a credit number with neither.
TEST(QuickOrderRules, NumbersTitlesCreditTypesAndFractions) {
  struct Case {
    int64_t n;
    bool buy, credit;
    const char *title, *creditType;
  } cases[] = {{12310, true, false, "立即买入", ""},   {12311, false, false, "立即卖出", ""},
               {15010, true, true, "担保品买入", "1"}, {15011, false, true, "担保品卖出", "2"},
               {15012, true, true, "融资买入", "3"},   {15013, false, true, "融券卖出", "4"},
               {15014, true, true, "买券还券", ""},    {15015, false, true, "卖券还款", ""},
               {3922, true, true, "立即买入", "1"},    {3925, false, true, "立即卖出", "4"},
               {10407, false, true, "立即卖出", ""}};
  for (const auto& c : cases) {
    bool buy = kvxQuickStockBuySellView::BuyFlagOf(c.n);
    EXPECT_EQ(buy, c.buy) << c.n;
    EXPECT_EQ(kvxQuickStockBuySellView::IsCreditNumber(c.n), c.credit) << c.n;
    EXPECT_EQ(kvxQuickStockBuySellView::OrderTitleOf(c.n, buy), c.title) << c.n;
    EXPECT_EQ(kvxQuickStockBuySellView::CreditTypeOf(c.n), c.creditType) << c.n;
  }
  kvxOrderSteps whole;
  whole.nAmountDotValid = 0;
  // Indexed by position: index 0 clears the field, and 1050 / 4 = 262.5 must be cut to 262, since
  // rounding up would ask for more than the fraction.
  const char* fractions[] = {"", "1050", "525", "350", "262"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kvxQuickStockBuySellView::PositionQuantity(i, "1050", whole), fractions[i]) << i;
  EXPECT_EQ(kvxQuickStockBuySellView::PositionQuantity(1, "--", whole), "");
  EXPECT_EQ(kvxQuickStockBuySellView::PositionQuantity(2, "", whole), "");
  kvxOrderSteps dec;
  // The negative value selects two decimals, so 10.00 / 3 prints as 3.33.
  dec.nAmountDotValid = -2;
  EXPECT_EQ(kvxQuickStockBuySellView::PositionQuantity(3, "10.00", dec), "3.33");
}

// The quick-trade switch lives in a shared object, so its value is saved before a test changes it
// and put back afterwards.
struct QuickOrderTest : tradetest::TradeFixture {
  bool switchBefore = true;
  void SetUp() override {
    TradeFixture::SetUp();
    switchBefore = kvxFuctionListObj::getShareInstance()->bShowQuickTrade();
    kvxRegisterOrderForms();
    loginOrdinary();
  }
  // The user's setting is forced back to "0", its off state, rather than to an earlier value. A
  // panel left open by a failed test is removed while the fixture's window still exists; otherwise
  // the next open would find the tag and merely close it.
  void TearDown() override {
    kvxFuctionListObj::getShareInstance()->setBShowQuickTrade(switchBefore);
    kvxUserSaveDataObj::getShareInstance()->setUserDataValue("0", "kvxstocktradesetting");
    if (auto* open = screen.window->viewWithTag(kvxQuickStockBuySellView::kTag)) open->removeFromSuperview();
    TradeFixture::TearDown();
  }
  // Looks the panel up by tag at every call, so null means that none is on the window. The raw
  // pointer owns nothing; a test that goes on using it after the panel closes needs its own
  // reference.
  kvxQuickStockBuySellView* panel() {
    return dynamic_cast<kvxQuickStockBuySellView*>(screen.window->viewWithTag(kvxQuickStockBuySellView::kTag));
  }
  // The open call's result is ignored and the panel is fetched from the window, which also proves
  // that it was attached. It then waits for the accounts and the quote request, because price
  // types and maximum are not usable before that. Calling it with a panel already open closes that
  // one and gives null.
  kvxQuickStockBuySellView* openChain(int64_t msg, const std::string& code) {
    kvxQuickStockBuySellView::kvxQuickStockBuySellView_andFuctionID_withDelegate(code, msg, nullptr);
    auto* p = panel();
    if (!p) return nullptr;
    EXPECT_TRUE(until([&] { return !p->ayAccount.empty() && p->bRequestStockHQ; }));
    screen.driver.settle();
    return p;
  }
  static std::string title(const ui::Button& b) { return b.titleForState(ui::ControlStateNormal).value_or(""); }
};

// Switch and setting are each tried alone first, to show that neither is enough.
TEST_F(QuickOrderTest, TradeBarNeedsTheSwitchAndTheSettingAndASecondPressCloses) {
  auto* sw = kvxFuctionListObj::getShareInstance().get();
  auto* user = kvxUserSaveDataObj::getShareInstance().get();
  sw->setBShowQuickTrade(true);
  user->setUserDataValue("0", "kvxstocktradesetting");
  EXPECT_FALSE(kvxQuickStockBuySellView::OnTradeBar(12310, "600000", nullptr));  // the full form instead
  user->setUserDataValue("1", "kvxstocktradesetting");
  sw->setBShowQuickTrade(false);
  EXPECT_FALSE(kvxQuickStockBuySellView::OnTradeBar(12310, "600000", nullptr));
  sw->setBShowQuickTrade(true);
  // Both conditions are on at this point, so the refusal can only come from the number.
  EXPECT_FALSE(kvxQuickStockBuySellView::OnTradeBar(12340, "600000", nullptr));  // not a trade-bar number
  // By name, as the detail screen's bar asks.
  auto took = kvxperformClassSelector("kvxQuickStockBuySellView", "OnTradeBar:stockCode:delegate:",
                                      {ns::Value(int64_t(12310)), ns::Value(std::string("600000"))});
  // The call by name passed two arguments and no delegate, so it also covers the null delegate of
  // the registered selector.
  ASSERT_TRUE(took && took->boolValue());
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 5061));
  // Still true although it closes: the result says the number was taken, not that a panel is open.
  EXPECT_TRUE(kvxQuickStockBuySellView::OnTradeBar(12310, "600000", nullptr));
  EXPECT_EQ(panel(), nullptr);  // the second press closed it and opened none
  // A code under 6 characters opens nothing.
  EXPECT_EQ(kvxQuickStockBuySellView::kvxQuickStockBuySellView_andFuctionID_withDelegate("60000", 12310, nullptr), nullptr);
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(QuickOrderTest, ChainPriceTypesPositionsAndPng) {
  auto* p = openChain(12310, "000002");  // a Shenzhen stock: six price types
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pButtonOK->kvxTitleForState(ui::ControlStateNormal), "立即买入");
  EXPECT_TRUE(p->pStockCode->isHidden());
  EXPECT_TRUE(p->wudang->isHidden());
  EXPECT_FALSE(p->pStockPrice->text().empty());
  ASSERT_GT(p->ayTransType.size(), 1u);
  p->OnSelectWTType();
  EXPECT_EQ(title(*p->pTypeButton), "市价");
  EXPECT_FALSE(p->pStockPrice->isEnabled());
  // Changing the type must ask the simulator again, so a second request 150 is awaited before its
  // price field is read.
  ASSERT_TRUE(until([&] { return sim.requestCount(150) >= 2; }));
  EXPECT_EQ(sim.requests(150).back().field("PRICE"), "1");
  // One press has been made already, so size - 1 more complete the cycle: with six types, five
  // presses go from index 1 through 5 and back to 0.
  for (size_t i = 1; i < p->ayTransType.size(); ++i) p->OnSelectWTType();
  EXPECT_EQ(title(*p->pTypeButton), "限价");
  EXPECT_TRUE(p->pStockPrice->isEnabled());
  EXPECT_EQ(p->pStockPrice->text(), p->nsNewPrice);
  // Read before the presses, so the expected quantity comes from the same maximum the button uses,
  // whatever the simulator's account holds.
  std::string max = p->ayStockNum.at(0);
  p->OnCWClick();
  EXPECT_EQ(title(*p->pCWButton), "全仓");
  EXPECT_EQ(p->pStockAmount->text(), kvxQuickStockBuySellView::PositionQuantity(1, max, p->steps));
  p->OnCWClick();
  EXPECT_EQ(title(*p->pCWButton), "1/2仓");
  // From index 2 three presses pass 3 and 4 and wrap to 0, where the quantity field must be empty
  // again.
  for (int i = 0; i < 3; ++i) p->OnCWClick();
  EXPECT_EQ(title(*p->pCWButton), "仓位");
  EXPECT_EQ(p->pStockAmount->text(), "");
  p->pStockAmount->setText("100");
  kvxUIProgressView::hidden();  // the last maximum's banner
  screen.driver.advance(1);     // the fade-in
  screen.driver.settle();
  png("trade_quick_order_panel");
  // Full screen hands the number and code to the router and closes the panel.
  p->OnFullScreen();
  EXPECT_EQ(panel(), nullptr);
}

TEST_F(QuickOrderTest, AnOrderIsSentOnceAndClosesThePanel) {
  auto* p = openChain(12310, "600000");
  ASSERT_NE(p, nullptr);
  // A successful order takes the panel off the window, so this reference keeps `p` valid for the
  // rest of the test.
  auto keep = std::static_pointer_cast<kvxQuickStockBuySellView>(p->shared_from_this());
  p->pStockPrice->setText("10.01");
  p->pStockAmount->setText("200");
  screen.driver.tap(p->pButtonOK.get());
  ASSERT_TRUE(p->bIsSending);
  // Index 0 is the confirming button. Answering twice imitates a box that reports twice; the
  // second answer must send nothing.
  p->OnConfirm(0);
  p->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 1; }));  // after today's orders
  ASSERT_TRUE(until([&] { return panel() == nullptr; }));
  // Counted after the panel has closed, when the order's answer has been handled, so a second
  // order sent by the repeated confirmation would show up here.
  EXPECT_EQ(sim.requestCount(110), 1u);
  auto o = sim.requests(110)[0];
  EXPECT_EQ(o.field("Volume"), "200");
  EXPECT_EQ(o.field("Direction"), "B");
  // The account is an ordinary one, and kvxAddRequestFields adds nothing for its number.
  EXPECT_TRUE(o.field("tokentype").empty());
}

TEST_F(QuickOrderTest, CreditPanelSendsTheTokenType) {
  // Opens the panel directly instead of through OnTradeBar, because the fixture has logged in just
  // the ordinary account and the credit login gates are not the subject here.
  kvxQuickStockBuySellView::kvxQuickStockBuySellView_andFuctionID_withDelegate("600000", 15012, nullptr);
  auto* p = panel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pButtonOK->kvxTitleForState(ui::ControlStateNormal), "融资买入");
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 5061));
  EXPECT_EQ(sim.requests(5061)[0].field("tokentype"), "1");
  // The number 15012 does have a credit type, "3", but 5061 is neither a maximum nor an order
  // request, so the field must be absent while "tokentype" is present.
  EXPECT_TRUE(sim.requests(5061)[0].field("CREDITTYPE").empty());
  p->OnCloseView();
  EXPECT_EQ(panel(), nullptr);
}

}  // namespace
