// The buy and sell order form: exact decimals, steps and price types; the request chain,
// answers, checks, confirmation and order against the simulator's demo ordinary account
// over loopback (logged in through the real login form); a lost order answer; PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseView.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "SimMarket.h"
#include "SimTradeAccounts.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxLinkDownStrip.h"
#include "kvxMoblieStockComm.h"
#include "kvxOrderFormKit.h"
#include "kvxNewReqno.h"
#include "kvxOrderDecimal.h"
#include "kvxStockBuySellViewNew.h"
#include "kvxTradeLoginView.h"
#include "kvxTradeListReader.h"
#include "kvxTradeOutcomeCheck.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIProgressView.h"
#include "kvxUITextField.h"
#include "kvxZJAccountInfo.h"
#include "ui/Controls.h"

namespace {

using namespace apptest;

const bool kOrderResets = kvx::testing::registerReset("kvxTradeOrderForm", [] {
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

TEST(OrderDecimal, ParsesComparesAndWritesExactly) {
  EXPECT_FALSE(kvxOrderDecimal::parse("--"));
  EXPECT_FALSE(kvxOrderDecimal::parse(""));
  EXPECT_FALSE(kvxOrderDecimal::parse("1e3"));
  EXPECT_FALSE(kvxOrderDecimal::parse("1.2.3"));
  EXPECT_FALSE(kvxOrderDecimal::parse("市价委托"));
  // As texts "9.99" > "10.89"; as numbers it is below.
  EXPECT_LT(*kvxOrderDecimal::parse("9.99"), *kvxOrderDecimal::parse("10.89"));
  EXPECT_EQ(*kvxOrderDecimal::parse("10.10"), *kvxOrderDecimal::parse("10.1"));
  EXPECT_EQ(kvxOrderNumber("0.1").plus(kvxOrderNumber("0.2")).text(2), "0.30");
  EXPECT_EQ(kvxOrderNumber("1.005").text(2), "1.01");
  EXPECT_EQ(kvxOrderNumber("-1.005").text(2), "-1.01");
  EXPECT_EQ(kvxOrderNumber("1234").text(-2), "1200");
  EXPECT_EQ(kvxOrderNumber("10.25").times(kvxOrderNumber("300")).text(2), "3075.00");
}

TEST(OrderSteps, PriceTypesStepsAndQuickQuantities) {
  struct TypeCase {
    const char* type;
    size_t n;
  } types[] = {{"SHACCOUNT", 3}, {"SZACCOUNT", 6}, {"SHBACCOUNT", 3}, {"HKACCOUNT", 1}, {"", 1}};
  for (const auto& c : types) {
    auto t = kvxOrderPriceTypesFor(c.type);
    EXPECT_EQ(t.codes.size(), c.n) << c.type;
    EXPECT_EQ(t.codes[0], "0");
    EXPECT_EQ(t.texts[0], "限价委托");
  }
  kvxOrderSteps s;
  s.takePriceStep("0.0010");
  EXPECT_EQ(s.nDotValid, 3);
  EXPECT_EQ(s.stepLabel(), "0.001");
  s.takePriceStep("1.000");
  EXPECT_EQ(s.nDotValid, 0);
  EXPECT_EQ(s.stepLabel(), "1");
  kvxOrderSteps q;
  q.takeQuoteDecimals(-2);
  EXPECT_EQ(q.priceStep, "100");
  EXPECT_EQ(q.stepLabel(), "100");

  kvxOrderSteps d;
  std::string p = "10.00";
  for (int i = 0; i < 3; ++i) p = kvxOrderStepPrice(p, d, false);
  EXPECT_EQ(p, "9.97");
  EXPECT_EQ(kvxOrderStepPrice("0.01", d, false), "0.00");
  EXPECT_EQ(kvxOrderStepAmount("100", d, false), "0");
  EXPECT_EQ(kvxOrderStepAmount("50", d, false), "0");
  EXPECT_EQ(kvxOrderStepAmount("", d, true), "100");

  EXPECT_EQ(kvxOrderQuickQuantity(500, "1234", d, false), "1234");  // sell the odd lot in full
  EXPECT_EQ(kvxOrderQuickQuantity(500, "1234", d, true), "1200");
  EXPECT_EQ(kvxOrderQuickQuantity(502, "1000", d, true), "300");
  EXPECT_EQ(kvxOrderQuickQuantity(501, "--", d, true), "");

  EXPECT_EQ(kvxOrderMoneyTip("10.25", "300", d), "3075.00");
  EXPECT_EQ(kvxOrderMoneyTip("1.10", "3", d), "3.30");
  EXPECT_EQ(kvxOrderMoneyTip("0.001", "300", d), "");  // below one step
  EXPECT_EQ(kvxOrderMoneyTip("10", "0", d), "");
  EXPECT_EQ(kvxOrderMoneyTip("市价委托", "100", d), "");
}

struct OrderFormTest : tradetest::TradeFixture {
  std::shared_ptr<kvxStockBuySellViewNew> form;

  void SetUp() override {
    TradeFixture::SetUp();
    kvxStockBuySellViewNew::forgetKeptOrder();
    loginOrdinary();
  }
  void TearDown() override {
    if (form) form->removeFromSuperview();
    kvxStockBuySellViewNew::forgetKeptOrder();
    TradeFixture::TearDown();
  }
  std::shared_ptr<kvxStockBuySellViewNew> open(int64_t msg) {
    form = kvxStockBuySellViewNew::make();
    form->setNMsgType(msg);
    screen.window->addSubview(form);
    form->setFrame(cg::Rect(0, 64, 375, 560));
    form->onSetViewRequest(true);
    screen.driver.settle();
    return form;
  }
  // The chain of one code: stock information, quote, maximum.
  void chain(const std::string& code) {
    form->setStockCode(code);
    ASSERT_TRUE(until([&] { return !form->ayAccount.empty() && form->bRequestStockHQ; }));
    screen.driver.settle();
  }
  static int64_t marker(const kvxsim::Request& r) {
    std::string reqno = r.reqno.empty() ? r.field("Reqno") : r.reqno;
    return kvxNewReqno::reqnoWithString(reqno)->getReqdefOne();
  }
  double available() { return accounts->customer(kvxsim::kSimPtAccount)->available; }
  // A request sent with the busy overlay has been answered: the overlay (shown through the
  // main queue) is gone.
  bool waitIdle() {
    screen.driver.settle();
    return until([] { return kvxUIProgressView::sharedOverlay() == nullptr; });
  }
};

TEST_F(OrderFormTest, BuyChainFillsTheFormFromOneCode) {
  open(12310);
  chain("600000");
  ASSERT_EQ(sim.requestCount(5061), 1u);
  ASSERT_EQ(sim.requestCount(33), 1u);
  ASSERT_EQ(sim.requestCount(150), 1u);
  EXPECT_EQ(sim.requestCount(151), 0u);
  auto q = sim.requests(33)[0];
  EXPECT_EQ(q.field("BuySell"), "0");
  EXPECT_EQ(marker(q), kvxStockBuySellViewNew::kChainMarker);
  auto m = sim.requests(150)[0];
  EXPECT_EQ(m.field("Direction"), "B");
  EXPECT_EQ(m.field("WTAccountType"), "SHACCOUNT");
  EXPECT_EQ(m.field("PriceType"), "0");
  EXPECT_EQ(marker(m), kvxStockBuySellViewNew::kChainMarker);
  // The chain ends with the marked maximum: nothing more is asked.
  screen.driver.advance(1);
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(33), 1u);
  EXPECT_EQ(sim.requestCount(150), 1u);

  EXPECT_EQ(form->CurStockName, "示范银行");
  EXPECT_EQ(form->pStockCode->text(), "600000(示范银行)");
  EXPECT_EQ(form->pStockPrice->text(), "10.01");  // the best ask for a buy
  EXPECT_EQ(form->panelTitle(5008), "10.01");     // ask 1
  EXPECT_EQ(form->panelTitle(5009), "10.00");     // bid 1
  EXPECT_EQ(form->panelTitle(5002), "10.89");
  EXPECT_EQ(form->panelTitle(5003), "8.91");
  EXPECT_EQ(form->panelTitle(5017), "25.00万");
  EXPECT_DOUBLE_EQ(form->fBuyTotal, 250000 + 220000 + 190000 + 160000 + 130000);
  EXPECT_EQ(form->ayAccount, (std::vector<std::string>{"A880001001"}));
  EXPECT_EQ(form->ayTransType, (std::vector<std::string>{"0", "U", "R"}));
  EXPECT_EQ(form->pStockAmount->placeholder().value_or(""), "可买:14900");
  EXPECT_EQ(form->lbCanUseMoney->text(), "可用资金 150000.00");
  // Volume bars from the raw volumes.
  EXPECT_GT(form->balanceBar->bidPart->frame().size.width, form->balanceBar->askPart->frame().size.width);
  png("order_buy_quote");
  // The step buttons by touch: one step down, and the maximum is asked again at that price.
  screen.driver.tap(form->pPriceDel.get());
  EXPECT_EQ(form->pStockPrice->text(), "10.00");
  ASSERT_TRUE(sim.waitForRequests(2, std::chrono::seconds(5), 150));
  EXPECT_EQ(sim.requests(150).back().field("PRICE"), "10.00");
}

TEST_F(OrderFormTest, LongPressOnThePanelLiftsTheRowUnderTheFingerAndTakesItsPriceOnLift) {
  open(12310);
  chain("600000");
  ASSERT_EQ(form->pStockPrice->text(), "10.01");
  auto rowOf = [&](int64_t tag) { return form->panelButton(tag)->superview(); };
  auto centre = [&](int64_t tag) {
    auto r = rowOf(tag);
    return r->convertPointToView({r->bounds().midX(), r->bounds().midY()}, nullptr);
  };
  auto lifted = [&](int64_t tag) { return rowOf(tag)->transform().a > 1.01; };
  // Held on ask 3 (row 3), slid to bid 2 (row 7): only the row under the finger is lifted
  // and the price waits for the lift.
  auto t = screen.driver.touchDown(centre(5006));
  screen.driver.advance(0.2);
  EXPECT_EQ(form->nCurSelPrice, 3);
  EXPECT_TRUE(lifted(5006));
  screen.driver.touchMove(t, centre(5010));
  EXPECT_EQ(form->nCurSelPrice, 7);
  EXPECT_EQ(form->nPreSelPrice, 7);
  EXPECT_FALSE(lifted(5006));
  EXPECT_TRUE(lifted(5010));
  EXPECT_EQ(form->pStockPrice->text(), "10.01");
  screen.driver.touchUp(t);
  EXPECT_EQ(form->pStockPrice->text(), form->panelTitle(5010));
  EXPECT_EQ(form->nCurSelPrice, -1);
  EXPECT_EQ(form->nPreSelPrice, -1);
  EXPECT_FALSE(lifted(5010));
  // The buy form asks its maximum again at the picked price.
  ASSERT_TRUE(sim.waitForRequests(2, std::chrono::seconds(5), 150));
  EXPECT_EQ(sim.requests(150).back().field("PRICE"), form->panelTitle(5010));
  // Until its answer the busy overlay covers the window and takes the next touch.
  ASSERT_TRUE(waitIdle());

  // Slid off the price rows (onto the latest-price row) before lifting: nothing is picked.
  std::string before = form->pStockPrice->text();
  t = screen.driver.touchDown(centre(5008));
  screen.driver.advance(0.2);
  EXPECT_TRUE(lifted(5008));
  screen.driver.touchMove(t, centre(4998));
  EXPECT_EQ(form->nCurSelPrice, -1);
  screen.driver.touchUp(t);
  EXPECT_EQ(form->pStockPrice->text(), before);
  for (int64_t tag = 5004; tag <= 5013; ++tag) EXPECT_FALSE(lifted(tag)) << tag;
  // A short tap is still a tap on the price.
  screen.driver.tap(form->panelButton(5008));
  EXPECT_EQ(form->pStockPrice->text(), "10.01");
}

TEST_F(OrderFormTest, CodeEntryCutsToSixAndShortTextClearsButStays) {
  open(12310);
  form->pStockCode->setText("6000001");
  form->kvxUIBaseView_textchange(*form->pStockCode, "6000001");
  ASSERT_TRUE(until([&] { return !form->ayAccount.empty(); }));
  EXPECT_EQ(form->CurStockCode, "600000");
  EXPECT_EQ(sim.requests(5061).at(0).field("StockCode"), "600000");
  form->pStockCode->setText("600");
  form->kvxUIBaseView_textchange(*form->pStockCode, "600");
  EXPECT_EQ(form->pStockCode->text(), "600");
  EXPECT_TRUE(form->CurStockCode.empty());
  EXPECT_TRUE(form->ayAccount.empty());
  EXPECT_EQ(form->panelTitle(5009), "--");
}

TEST_F(OrderFormTest, SellFormOf12319AsksItsMaximumAsABuy) {
  open(12319);
  EXPECT_FALSE(form->bBuyFlag);
  chain("600001");
  EXPECT_EQ(sim.requests(33).at(0).field("BuySell"), "1");
  ASSERT_EQ(sim.requestCount(150), 1u);
  EXPECT_EQ(sim.requests(150)[0].field("Direction"), "B");
  EXPECT_EQ(form->pStockPrice->text(), "10.20");  // the best bid for a sell
}

TEST_F(OrderFormTest, MarketTypeSendsPriceOneAndShowsTheText) {
  open(12311);
  chain("600001");
  EXPECT_EQ(form->pStockAmount->placeholder().value_or(""), "可卖:1000");
  form->pWTTypeList->setSelectindex(1);
  form->kvxDroplistView_didSelectIndex(*form->pWTTypeList, 1);
  EXPECT_EQ(form->pStockPrice->text(), "市价委托");
  ASSERT_TRUE(sim.waitForRequests(2, std::chrono::seconds(5), 151));
  ASSERT_TRUE(apptest::channelsCaughtUp());  // its answer hides the busy ring
  auto m = sim.requests(151).back();
  EXPECT_EQ(m.field("PRICE"), "1");
  EXPECT_EQ(m.field("PriceType"), "U");
  // Steps and panel taps leave the market price alone.
  form->OnButton(8001);
  form->OnButton(5009);
  EXPECT_EQ(form->pStockPrice->text(), "市价委托");
  form->pStockAmount->setText("300");
  ASSERT_TRUE(form->OnSendBuySell());
  EXPECT_NE(lastBox().find("委托方式: 最优五档即时成交剩余撤销"), std::string::npos);
  EXPECT_EQ(lastBox().find("委托价格"), std::string::npos);
  form->OnConfirm(1);
  closeBoxes();
  png("order_sell_market");
  closeBoxes();
  EXPECT_EQ(sim.requestCount(110), 0u);
}

TEST_F(OrderFormTest, ChecksInOrderAndWarningsComparedAsDecimals) {
  open(12310);
  form->goBuySell();
  EXPECT_EQ(lastBox(), "您好，请输入相关信息");
  closeBoxes();
  chain("600000");
  form->pStockPrice->setText("");
  form->goBuySell();
  EXPECT_EQ(lastBox(), "委托价格输入有误!");
  closeBoxes();
  form->pStockPrice->setText("9.99");  // below "10.89" as a number, above it as a text
  form->pStockAmount->setText("0");
  form->goBuySell();
  EXPECT_EQ(lastBox(), "委托数量输入有误!");
  closeBoxes();
  form->pStockAmount->setText("100");
  form->goBuySell();
  EXPECT_TRUE(form->bIsSending);
  EXPECT_EQ(lastBox(), "委托账号: A880001001\r\n证券代码: 600000\r\n证券名称: 示范银行\r\n委托价格: 9.99\r\n委托数量: "
                       "100\r\n确认买入该证券?");
  form->OnConfirm(1);
  EXPECT_FALSE(form->bIsSending);
  closeBoxes();
  form->pStockPrice->setText("8.90");
  form->goBuySell();
  EXPECT_NE(lastBox().find("\r\n\r\n委托价格低于跌停价，交易可能不会成功。\r\n确认买入"), std::string::npos);
  form->OnConfirm(1);
  closeBoxes();
  EXPECT_EQ(sim.requestCount(110), 0u);
}

// The transfer system's agreed trades need the agreement number (field 2003) and the other
// side's seat (2004) of the form's container; other forms do not ask for them.
TEST_F(OrderFormTest, AgreedTradesNeedTheAgreementAndTheSeat) {
  struct Case {
    int64_t msg;
    const char* agreement;
    const char* seat;
    const char* box;  // "" when the order goes on to its confirmation
  } cases[] = {
      {13012, "", "", "约定序号输入有误!"},     {13013, "", "", "约定序号输入有误!"},
      {3903, "", "", "约定序号输入有误!"},      {3904, "", "", "约定序号输入有误!"},
      {13012, "100231", "", "对方席位号输入有误!"}, {13013, "100231", "003300", ""},
      {12310, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.msg) + " " + c.agreement + "/" + c.seat);
    open(c.msg);
    chain("600000");
    for (auto [tag, text] : {std::pair{int64_t{2003}, c.agreement}, std::pair{int64_t{2004}, c.seat}}) {
      auto field = std::make_shared<ui::TextField>(cg::Rect(0, 0, 100, 30));
      field->setTag(tag);
      field->setText(text);
      form->kvxTradeView->addSubview(field);
    }
    form->pStockPrice->setText("9.99");
    form->pStockAmount->setText("100");
    closeBoxes();
    form->goBuySell();
    auto boxes = KVXUIMessageBox::shownBoxes();
    ASSERT_FALSE(boxes.empty());
    if (*c.box) {
      EXPECT_EQ(boxes.back()->m_nsContent(), c.box);
      EXPECT_EQ(boxes.back()->m_nsTitle(), "股转系统");
      EXPECT_FALSE(form->bIsSending);
    } else {
      EXPECT_TRUE(form->bIsSending);
      EXPECT_NE(boxes.back()->m_nsContent().find("确认"), std::string::npos) << boxes.back()->m_nsContent();
      form->OnConfirm(1);
    }
    closeBoxes();
    form->removeFromSuperview();
  }
  EXPECT_EQ(sim.requestCount(110), 0u);
}

TEST_F(OrderFormTest, SellAboveLimitUpAndMaximumShowsTheRedCombinedWarning) {
  open(12311);
  chain("600001");
  form->pStockPrice->setText("11.50");
  form->pStockAmount->setText("2000");
  ASSERT_TRUE(form->OnSendBuySell());
  std::string w = "委托价格超过涨停价，卖出数量大于最大可卖，交易可能不会成功。";
  EXPECT_NE(lastBox().find("\r\n\r\n" + w + "\r\n确认卖出该证券?"), std::string::npos);
  screen.driver.advance(0.5);
  png("order_confirm_red_warning");
  // The warning is drawn red between the plain order lines and the plain question.
  auto box = KVXUIMessageBox::shownBoxes().back();
  auto ink = uitest::inkRows(screen.driver, box->m_pTextView()->convertRectToView(box->m_pTextView()->bounds(), nullptr));
  ASSERT_FALSE(ink.red.empty());
  ASSERT_FALSE(ink.dark.empty());
  EXPECT_LT(ink.dark.front(), ink.red.front());
  EXPECT_GT(ink.dark.back(), ink.red.back());
  for (int y : ink.red) EXPECT_EQ(std::count(ink.dark.begin(), ink.dark.end(), y), 0) << y;
  form->OnConfirm(1);
  closeBoxes();
}

TEST_F(OrderFormTest, OneOrderFromDoubleTapsChangesFundsAndClearsTheForm) {
  onATradingMorning();
  open(12310);
  chain("600000");
  double before = available();
  form->pStockPrice->setText("10.01");  // crosses the ask: fills at once
  form->pStockAmount->setText("200");
  screen.driver.tap(form->pButtonOK.get());  // the order button
  ASSERT_TRUE(form->bIsSending);
  form->goBuySell();  // the confirmation is open: nothing more
  form->OnConfirm(0);
  form->OnConfirm(0);
  form->goBuySell();  // the order is outstanding
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 1; }));  // after today's orders
  auto o = sim.requests(110)[0];
  EXPECT_EQ(o.field("WTAccount"), "A880001001");
  EXPECT_EQ(o.field("WTAccountType"), "SHACCOUNT");
  EXPECT_EQ(o.field("Price"), "10.01");
  EXPECT_EQ(o.field("Volume"), "200");
  EXPECT_EQ(o.field("PriceType"), "0");
  EXPECT_EQ(o.field("Direction"), "B");
  EXPECT_EQ(o.field("CommBatchEntrustInfo"), "1");
  std::string reqno = o.reqno.empty() ? o.field("Reqno") : o.reqno;
  EXPECT_EQ(kvxNewReqno::reqnoWithString(reqno)->getPageData(), "12310+600000");
  ASSERT_TRUE(until([&] { return !form->bOrderOutstanding; }));
  EXPECT_NE(lastBox().find("委托成功"), std::string::npos);
  EXPECT_TRUE(form->CurStockCode.empty());
  EXPECT_TRUE(form->pStockCode->text().empty());
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(110), 1u);
  EXPECT_DOUBLE_EQ(available(), before - 2002.0);
  auto c = accounts->customer(kvxsim::kSimPtAccount);
  bool held = false;
  for (const auto& h : c->holdings) held = held || (h.code == "600000" && h.quantity == 200);
  EXPECT_TRUE(held);
  ASSERT_EQ(c->orders.size(), 1u);
  EXPECT_EQ(c->orders[0].status, "已成");
}

// The lost order is told from the orders like it that were there before it was sent (an
// identical open order, or a day with more orders than one page of today's orders holds,
// the new one on the second page), whether it was placed or not.
struct OrderLostCase {
  bool applied;
  int earlierLike;  // identical open orders placed before
};

class OrderLostTest : public OrderFormTest, public ::testing::WithParamInterface<OrderLostCase> {};

TEST_P(OrderLostTest, ADroppedOrderIsUnknownNeverResentAndLookedUp) {
  const auto [applied, earlierLike] = GetParam();
  // An open order of the same code, size and side at another price is not this one; nor
  // are the identical ones placed earlier.
  auto c = *accounts->customer(kvxsim::kSimPtAccount);
  c.orders.push_back({"7001", "600000", "B", "9.80", "100", "已报", "A880001001"});
  for (int i = 0; i < earlierLike; ++i)
    c.orders.push_back({std::to_string(7100 + i), "600000", "B", "9.50", "100", "已报", "A880001001"});
  accounts->setCustomer(c);
  open(12310);
  chain("600000");
  accounts->dropAfterReading(110, applied);
  form->pStockPrice->setText("9.50");  // stays open
  form->pStockAmount->setText("100");
  form->goBuySell();
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 1; }));  // after today's orders
  const size_t asked = sim.requestCount(113);
  // The answer never comes: the channel reports the loss at once (no clock moved), and
  // today's orders are asked once it is connected again.
  ASSERT_TRUE(until([&] { return boxShownContaining("委托结果未知"); }));
  ASSERT_TRUE(until([&] {
    screen.driver.advance(1);
    return sim.requestCount(113) > asked;
  }, std::chrono::seconds(20)));
  ASSERT_TRUE(until([&] { return lastBox().rfind("当日委托中", 0) == 0; }));
  EXPECT_EQ(lastBox(), applied ? "当日委托中已有该笔委托（已报），请勿重复下单。" : "当日委托中未找到该笔委托，可以重新下单。");
  // Every page was read, before the order and in the look-up.
  std::vector<std::string> starts;
  for (const auto& r : sim.requests(113)) starts.push_back(r.field("StartPos"));
  const int total = 1 + earlierLike + (applied ? 1 : 0);
  if (total > 100) {
    EXPECT_NE(std::find(starts.begin(), starts.end(), "101"), starts.end());
  }
  for (const auto& r : sim.requests(113)) EXPECT_EQ(r.field("MaxCount"), "100");
  if (applied) {
    // Found placed: settled as after its answer, the form cleared, so a second tap has
    // nothing to send.
    ASSERT_TRUE(until([&] { return form->CurStockCode.empty(); }));
    EXPECT_EQ(form->pStockCode->text(), "");
    EXPECT_EQ(form->pStockPrice->text(), "");
    EXPECT_EQ(form->pStockAmount->text(), "");
    EXPECT_EQ(form->lbCanUseMoney->text(), "");
    form->goBuySell();
    form->OnConfirm(0);
    ASSERT_TRUE(kvx::testing::mainQueueCaughtUp());
  } else {
    // Not found: the inputs stay for the user's decision.
    EXPECT_EQ(form->CurStockCode, "600000");
    EXPECT_EQ(form->pStockAmount->text(), "100");
  }
  // The order went out once.
  EXPECT_EQ(sim.requestCount(110), 1u);
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders.size(), static_cast<size_t>(total));
}

INSTANTIATE_TEST_SUITE_P(AppliedOrNot, OrderLostTest,
                         ::testing::Values(OrderLostCase{false, 0}, OrderLostCase{true, 0}, OrderLostCase{false, 1},
                                           OrderLostCase{true, 1}, OrderLostCase{false, 130},
                                           OrderLostCase{true, 130}));

// Today's orders could not be read before the order went: an identical earlier order may
// be this one or not, and the look-up says the outcome is still unknown.
TEST_F(OrderFormTest, WithoutTheEarlierOrdersALikeRowLeavesTheOutcomeUnknown) {
  auto c = *accounts->customer(kvxsim::kSimPtAccount);
  c.orders.push_back({"7002", "600000", "B", "9.50", "100", "已报", "A880001001"});
  accounts->setCustomer(c);
  open(12310);
  chain("600000");
  bool refused = false;
  sim.onFunction(113, [&](const kvxsim::Request& r) {
    if (refused) return queries->answer(r);
    refused = true;
    return kvxsim::Answer::error(-1, "系统忙");
  });
  accounts->dropAfterReading(110, false);
  form->pStockPrice->setText("9.50");
  form->pStockAmount->setText("100");
  form->goBuySell();
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 1; }));
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return lastBox().rfind("委托结果仍未知", 0) == 0;
      },
      std::chrono::seconds(20)));
  EXPECT_EQ(
      lastBox(),
      "委托结果仍未知：当日委托中有相同的委托（合同号7002），无法确认是否为该笔，请核对当日委托后再决定是否下单。");
  EXPECT_FALSE(kvxTradeOutcomeCheck::shared()->pending());
  EXPECT_EQ(sim.requestCount(110), 1u);
  sim.removeFunction(113);
}

// Pages of a list: the header on the first only, each further page from the record after
// the last one read; a list whose count moves while it is read is read again, and one that
// never holds still, or a page that brings nothing short of the count, is incomplete.
TEST_F(OrderFormTest, TheListReaderReadsEveryPageOrSaysItCouldNot) {
  struct Case {
    const char* name;
    int records;
    int growAt;      // the count grows by one at that page (0: never, -1: at every page)
    bool holeAt2;    // the second page comes back empty
    bool countless;  // no "MaxCount" in the answers
    bool complete;
    size_t pages;
  } cases[] = {
      {"empty", 0, 0, false, false, true, 1},         {"one page", 100, 0, false, false, true, 1},
      {"three pages", 250, 0, false, false, true, 3}, {"no count", 150, 0, false, true, true, 2},
      {"grows once", 150, 2, false, false, true, 4},  {"always grows", 150, -1, false, false, false, 6},
      {"hole", 150, 0, true, false, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int pages = 0, records = c.records;
    std::vector<std::string> starts;
    sim.onFunction(113, [&](const kvxsim::Request& r) {
      ++pages;
      starts.push_back(r.field("StartPos"));
      if (c.growAt == -1 || c.growAt == pages) ++records;
      long start = std::atol(r.field("StartPos").c_str());
      std::string grid = start == 0 ? "合同号|证券代码\r\n" : "";
      long from = start == 0 ? 1 : start;
      for (long i = from; i < from + 100 && i <= records && !(c.holeAt2 && pages == 2); ++i)
        grid += std::to_string(i) + "|600000\r\n";
      ns::Dictionary f{{"Grid", grid}, {"ContactIndex", "0"}};
      if (!c.countless) f.set("MaxCount", std::to_string(records));
      return kvxsim::Answer::reply(std::move(f));
    });
    std::optional<kvxTradeListReader::Result> got;
    auto reader = kvxTradeListReader::read("113", {}, [&](kvxTradeListReader::Result r) { got = std::move(r); });
    ASSERT_TRUE(until([&] { return got.has_value(); }));
    sim.removeFunction(113);
    EXPECT_EQ(got->error, 0);
    EXPECT_EQ(got->listing.complete, c.complete);
    EXPECT_EQ(static_cast<size_t>(pages), c.pages);
    EXPECT_EQ(starts.front(), "0");
    if (c.complete) {
      ASSERT_EQ(got->listing.rows.size(), static_cast<size_t>(records));
      for (size_t i = 0; i < got->listing.rows.size(); ++i)
        EXPECT_EQ(got->listing.column(got->listing.rows[i], "ContactIndex", nullptr), std::to_string(i + 1));
      EXPECT_EQ(got->listing.header, (std::vector<std::string>{"合同号", "证券代码"}));
    }
    if (std::string(c.name) == "three pages") {
      EXPECT_EQ(starts, (std::vector<std::string>{"0", "101", "201"}));
    }
  }
}

// The server is killed while the order's answer is out and started again forty seconds
// later, keeping its sessions or (as a restarted server does) without them: the order's
// fate is looked up as soon as the trade channel is back, after the login the box asks for
// when the session is gone.
class OrderServerRestartTest : public OrderFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OrderServerRestartTest, TheLostOrderIsLookedUpOnceTheServerIsBack) {
  const bool sessionsLost = GetParam();
  open(12310);
  chain("600000");
  accounts->dropAfterReading(110, true);  // placed, and the connection closes before the answer
  form->pStockPrice->setText("9.50");     // stays open: 已报
  form->pStockAmount->setText("100");
  form->goBuySell();
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 1; }));  // after today's orders
  sim.stop();
  // The loss is known at once: no 30 s of spinner.
  ASSERT_TRUE(until([&] { return boxShownContaining(kvxOutcomeUnknownOrder); }));
  EXPECT_FALSE(form->bOrderOutstanding);
  EXPECT_TRUE(kvxTradeOutcomeCheck::shared()->pending());
  auto trade = kvxMoblieStockComm::getInstance(2);
  ASSERT_TRUE(trade && trade->dataSocket());
  const int64_t lossesBefore = trade->dataSocket()->lossCount();
  for (int i = 0; i < 40; ++i) secondOfTradeChannel();
  // Tried again all along, at most once a second.
  const int64_t tries = trade->dataSocket()->lossCount() - lossesBefore;
  EXPECT_GE(tries, 4);
  EXPECT_LE(tries, 41);
  const size_t asked = sim.requestCount(113);  // today's orders before the order
  ASSERT_TRUE(sim.start()) << sim.lastError();
  if (sessionsLost) accounts->endSessions();
  ASSERT_TRUE(until([&] {
    secondOfTradeChannel();
    return sim.requestCount(113) > asked;
  }, std::chrono::seconds(30)));
  if (sessionsLost) {
    // Still unknown, and the login that will look it up is offered.
    ASSERT_TRUE(until([&] { return lastBox() == kvxOutcomeLoginOrder; }));
    EXPECT_FALSE(KVXUserInfoDeal::IsTradeLogin(1));
    screen.driver.advance(0.5);  // the box's animation
    png("order_unknown_login");
    auto* login = screen.driver.findByText("登录");
    ASSERT_TRUE(login);
    screen.driver.tap(login);
    screen.driver.settle();
    bool routedToTrade = false;
    for (const auto& r : routed) routedToTrade = routedToTrade || r.msg == 12310;
    EXPECT_TRUE(routedToTrade);
    // The login the trade screen's gate asks for (the real form), then the look-up.
    loginAgain();
    ASSERT_TRUE(until([&] { return sim.requestCount(113) >= asked + 2; }));
  }
  ASSERT_TRUE(until([&] { return lastBox().rfind("当日委托中", 0) == 0; }));
  EXPECT_EQ(lastBox(), "当日委托中已有该笔委托（已报），请勿重复下单。");
  screen.driver.advance(0.5);
  png(sessionsLost ? "order_unknown_found_after_login" : "order_unknown_found");
  EXPECT_FALSE(kvxTradeOutcomeCheck::shared()->pending());
  EXPECT_EQ(sim.requestCount(110), 1u);
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SessionsKeptOrLost, OrderServerRestartTest, ::testing::Bool());

// The session ends while an order is typed: the form logs out and asks for the trade again,
// and the form the login opens comes back with the code, account, price and quantity typed
// (the side is the form's own); a form opened on another code, or of the other side, starts
// empty, and the typed order comes back once only.
struct KeptOrderCase {
  const char* name;
  int64_t reopenedAs;
  const char* reopenedOn;  // the code the reopened form is given ("" as the router gives)
  bool framedFirst;        // the host lays the form out before it gives the code
  bool restored;
};

class KeptOrderTest : public OrderFormTest, public ::testing::WithParamInterface<KeptOrderCase> {};

TEST_P(KeptOrderTest, TheOrderTypedBeforeASessionEndComesBackAfterTheLogin) {
  const KeptOrderCase& c = GetParam();
  open(12310);
  chain("600000");
  form->pStockPrice->setText("9.50");
  form->pStockAmount->setText("200");
  accounts->endSessions();
  form->OnRefreshWithAccountType(form->nsWTAccountType, form->nsMarketNo);  // answered -204009
  ASSERT_TRUE(until([] { return !KVXUserInfoDeal::IsTradeLogin(1); }));
  EXPECT_TRUE(boxShownContaining("交易会话已失效"));
  routed.clear();
  screen.driver.advance(0.8);
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12310}));
  form->removeFromSuperview();
  closeBoxes();
  loginAgain();

  auto reopen = [&](int64_t msg, const std::string& code, bool framedFirst) {
    form = kvxStockBuySellViewNew::make();
    form->setNMsgType(msg);
    screen.window->addSubview(form);
    if (framedFirst) form->setFrame(cg::Rect(0, 64, 375, 560));
    form->onSetViewRequest(true);
    if (!code.empty()) form->setStockCode(code);  // hosts hand over no empty code
    if (!framedFirst) form->setFrame(cg::Rect(0, 64, 375, 560));
    screen.driver.settle();
  };
  sim.clearRecord();
  reopen(c.reopenedAs, c.reopenedOn, c.framedFirst);
  if (c.restored) {
    ASSERT_TRUE(until([&] { return !form->ayAccount.empty() && form->bRequestStockHQ; }));
    screen.driver.settle();
    EXPECT_EQ(form->CurStockCode, "600000");
    EXPECT_EQ(form->pStockCode->text(), "600000(示范银行)");
    EXPECT_EQ(form->pStockPrice->text(), "9.50");  // not the quote's best ask
    EXPECT_EQ(form->pStockAmount->text(), "200");
    EXPECT_EQ(form->nsWTAccount, "A880001001");
    ASSERT_GE(sim.requestCount(150), 1u);
    EXPECT_EQ(sim.requests(150).back().field("PRICE"), "9.50");
    png("order_kept_after_login");
    // Kept for the user to keep or type over: typing replaces, it does not append.
    EXPECT_TRUE(form->pStockPrice->allSelected());
    EXPECT_TRUE(form->pStockAmount->allSelected());
    screen.driver.type(form->pStockAmount.get(), "300");
    EXPECT_EQ(form->pStockAmount->text(), "300");
    screen.driver.type(form->pStockAmount.get(), "0");
    EXPECT_EQ(form->pStockAmount->text(), "3000");
    EXPECT_EQ(form->pStockPrice->text(), "9.50");
    form->pStockPrice->deleteBackward();
    EXPECT_EQ(form->pStockPrice->text(), "");
  } else if (std::string(c.reopenedOn).empty()) {
    EXPECT_TRUE(form->CurStockCode.empty());
    EXPECT_EQ(form->pStockCode->text(), "");
    EXPECT_EQ(form->pStockAmount->text(), "");
  } else {
    ASSERT_TRUE(until([&] { return !form->ayAccount.empty() && form->bRequestStockHQ; }));
    EXPECT_EQ(form->CurStockCode, c.reopenedOn);
    screen.driver.settle();
    EXPECT_EQ(form->pStockPrice->text(), form->panelTitle(5008));  // the quote's best ask
    EXPECT_EQ(form->pStockAmount->text(), "");
  }
  // Once only: the next buy form starts empty (the sell form left the typed buy alone).
  form->removeFromSuperview();
  reopen(12310, "", true);
  EXPECT_EQ(form->CurStockCode.empty(), c.reopenedAs == 12310);
  EXPECT_EQ(form->pStockAmount->text(), c.reopenedAs == 12310 ? "" : "200");
}

INSTANTIATE_TEST_SUITE_P(Reopened, KeptOrderTest,
                         ::testing::Values(KeptOrderCase{"ByTheRouter", 12310, "", true, true},
                                           KeptOrderCase{"CodeBeforeLayout", 12310, "", false, true},
                                           KeptOrderCase{"OnTheSameCode", 12310, "600000", true, true},
                                           KeptOrderCase{"OnAnotherCode", 12310, "600001", true, false},
                                           KeptOrderCase{"AsTheSellForm", 12311, "", true, false}),
                         [](const ::testing::TestParamInfo<KeptOrderCase>& i) { return std::string(i.param.name); });

// The server is gone before the order: nothing can be sent, which the user hears in the
// channel's words, and nothing is looked up; once the server is back the same order goes.
TEST_F(OrderFormTest, AnOrderOnADeadChannelIsNotSentAndSaysSo) {
  open(12310);
  chain("600000");
  form->pStockPrice->setText("9.50");
  form->pStockAmount->setText("100");
  auto* stale = screen.driver.findByText(kvxLinkDownStrip::kText, form.get());
  ASSERT_TRUE(stale);
  EXPECT_TRUE(stale->isHidden());
  sim.stop();
  secondOfTradeChannel();  // the channel hears of the drop and its own retry fails
  secondOfTradeChannel();
  // The panel's figures are the last ones the server gave: said so over its top row.
  EXPECT_FALSE(stale->isHidden());
  EXPECT_EQ(stale->superview().get(), form->panelButton(5004)->superview()->superview().get());
  closeBoxes();
  form->goBuySell();
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return boxShownContaining("网络连接断开!"); }));
  EXPECT_TRUE(boxShownContaining("委托未发送"));
  EXPECT_FALSE(boxShownContaining("委托结果未知"));
  EXPECT_FALSE(form->bOrderOutstanding);
  EXPECT_FALSE(form->bOrderUnknown);
  EXPECT_FALSE(kvxTradeOutcomeCheck::shared()->pending());
  EXPECT_TRUE(until([] { return kvxUIProgressView::sharedOverlay() == nullptr; }));
  screen.driver.advance(0.5);
  png("order_dead_channel");
  ASSERT_TRUE(sim.start()) << sim.lastError();
  closeBoxes();
  ASSERT_TRUE(until(
      [&] {
        secondOfTradeChannel();
        if (sim.requestCount(110) > 0) return true;
        if (!form->bOrderOutstanding && !form->bIsSending) {  // told the channel is still down: again
          closeBoxes();
          form->goBuySell();
          form->OnConfirm(0);
        }
        return false;
      },
      std::chrono::seconds(30)));
  ASSERT_TRUE(until([&] { return boxShownContaining("委托成功"); })) << lastBox();
  EXPECT_EQ(sim.requestCount(110), 1u);
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders.size(), 1u);
  // The levels' quote channel, asked back by the strip, reconnects on its own pause.
  EXPECT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return stale->isHidden();
      },
      std::chrono::seconds(30)));
}

// A server that reads the order, places it and never answers (the connection stays): the
// time-out on the test clock makes it unknown, and the look-up goes on the same connection.
// The server takes the order and says nothing more: the channel's answer deadline (well
// before the order's own time-out) makes it unknown, and the look-up finds it.
TEST_F(OrderFormTest, ASilentServerMakesTheOrderUnknownAtTheAnswerDeadline) {
  open(12310);
  chain("600000");
  sim.onFunction(110, [this](const kvxsim::Request& r) {
    accounts->answer(r);
    return kvxsim::Answer::ignore();
  });
  form->pStockPrice->setText("9.50");
  form->pStockAmount->setText("100");
  form->goBuySell();
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 1; }));  // after today's orders
  screen.driver.advance(kvxMoblieStockComm::answerDeadline() - 1);
  EXPECT_TRUE(form->bOrderOutstanding);
  EXPECT_EQ(sim.requestCount(113), 1u);  // only the one before the order
  ASSERT_TRUE(until([&] {
    screen.driver.advance(1);
    return lastBox().rfind("当日委托中", 0) == 0;
  }, std::chrono::seconds(10)));
  EXPECT_EQ(lastBox(), "当日委托中已有该笔委托（已报），请勿重复下单。");
  EXPECT_EQ(sim.requestCount(110), 1u);
  sim.removeFunction(110);
}

// A server that hangs (stopped, its connection kept) and later goes on: its answers are
// kept back from the hang on and go out, in order, when it goes on. Hung before the order,
// the order is held behind today's orders and the user hears it did not go; hung once the
// order is written, the order is unknown at the channel's answer deadline and looked up by its identity,
// the look-up asking again while the server stays silent, until it answers.
// A code typed while its server is silent: the stock information, lost at the channel's
// answer deadline, ends the code's chain and its busy ring. The quote and the maximum are not
// asked on a channel that has just gone silent (each would wait the same deadline again);
// the whole chain is asked again once the channel is back, and fills the form.
TEST_F(OrderFormTest, TheFirstFigureLostInAHangEndsTheChainUntilTheChannelIsBack) {
  open(12311);
  auto hang = std::make_unique<kvxsim::Hold>(sim.hold("hang"));
  sim.onFunction(5061, [&](const kvxsim::Request& r) { return accounts->answer(r).heldBy("hang"); });
  form->setStockCode("600000");
  ASSERT_TRUE(until([&] { return sim.held("hang") >= 1; }));
  screen.driver.advance(kvxMoblieStockComm::answerDeadline() - 1);
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return form->figuresLost_ || sim.requestCount(33) > 0;
      },
      std::chrono::seconds(10)));
  EXPECT_TRUE(until([] { return kvxUIProgressView::sharedOverlay() == nullptr; }));
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(33), 0u);
  EXPECT_EQ(sim.requestCount(151), 0u);
  sim.onFunction(5061, [&](const kvxsim::Request& r) { return accounts->answer(r); });
  hang.reset();
  ASSERT_TRUE(until(
      [&] {
        if (form->pStockCode->text() == "600000(示范银行)" && sim.requestCount(151) == 1) return true;
        screen.driver.advance(1);
        return false;
      },
      std::chrono::seconds(20)))
      << form->pStockCode->text();
  EXPECT_EQ(sim.requestCount(33), 1u);
}

class OrderServerHangTest : public OrderFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OrderServerHangTest, AHungServersOrderIsToldAndLookedUpWhenItGoesOn) {
  const bool afterTheOrder = GetParam();
  open(12310);
  chain("600000");
  std::atomic<bool> hung{!afterTheOrder};
  auto hang = std::make_unique<kvxsim::Hold>(sim.hold("hang"));
  sim.onFunction(113, [&](const kvxsim::Request& r) {
    auto a = queries->answer(r);
    return hung ? std::move(a).heldBy("hang") : a;
  });
  sim.onFunction(110, [&](const kvxsim::Request& r) {
    hung = true;
    return accounts->answer(r).heldBy("hang");
  });
  form->pStockPrice->setText("9.50");  // stays open: 已报
  form->pStockAmount->setText("100");
  form->goBuySell();
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.held("hang") >= 1; }));
  screen.driver.advance(kvxMoblieStockComm::answerDeadline() - 1);
  EXPECT_TRUE(form->bOrderOutstanding);
  ASSERT_TRUE(until(
      [&] {
        screen.driver.advance(1);
        return !form->bOrderOutstanding;
      },
      std::chrono::seconds(10)));
  EXPECT_TRUE(until([] { return kvxUIProgressView::sharedOverlay() == nullptr; }));
  if (!afterTheOrder) {
    ASSERT_TRUE(until([&] { return boxShownContaining("委托未发送"); }));
    EXPECT_EQ(lastBox(), kvxOrderNotSentMessage("网络请求超时!"));
    EXPECT_FALSE(boxShownContaining("委托结果未知"));
    EXPECT_FALSE(form->bOrderUnknown);
    EXPECT_FALSE(kvxTradeOutcomeCheck::shared()->pending());
    screen.driver.advance(0.5);
    png("order_hung_before_sent");
    hang.reset();
    ASSERT_TRUE(sim.waitForSent("hang", 1, std::chrono::seconds(5)));
    ASSERT_TRUE(apptest::channelsCaughtUp());
    EXPECT_EQ(sim.requestCount(110), 0u);
    EXPECT_TRUE(accounts->customer(kvxsim::kSimPtAccount)->orders.empty());
  } else {
    ASSERT_TRUE(until([&] { return boxShownContaining(kvxOutcomeUnknownOrder); }));
    EXPECT_TRUE(form->bOrderUnknown);
    EXPECT_TRUE(kvxTradeOutcomeCheck::shared()->pending());
    screen.driver.advance(0.5);
    png("order_hung_unknown");
    // The look-up asks while the server is silent, times out and asks again.
    const size_t before = sim.requestCount(113);
    ASSERT_TRUE(until(
        [&] {
          screen.driver.advance(1);
          return sim.requestCount(113) >= before + 2;
        },
        std::chrono::seconds(30)));
    EXPECT_FALSE(boxShownContaining("当日委托中"));
    hang.reset();  // the server goes on: the order's answer, then the look-ups'
    // The clock moves only once every answer asked for is in: moved while one is on its way
    // (a core away, under load), each look-up would time out before its answer, for ever.
    ASSERT_TRUE(until(
        [&] {
          if (!apptest::channelsCaughtUp()) return false;
          if (lastBox().rfind("当日委托中", 0) == 0) return true;
          screen.driver.advance(1);
          return false;
        },
        std::chrono::seconds(30)))
        << lastBox() << " (today's orders asked " << sim.requestCount(113) << " times)";
    EXPECT_EQ(lastBox(), "当日委托中已有该笔委托（已报），请勿重复下单。");
    EXPECT_FALSE(kvxTradeOutcomeCheck::shared()->pending());
    EXPECT_EQ(sim.requestCount(110), 1u);
    EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->orders.size(), 1u);
  }
  sim.removeFunction(110);
  sim.removeFunction(113);
}

INSTANTIATE_TEST_SUITE_P(BeforeOrAfterTheOrder, OrderServerHangTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "AfterTheOrder" : "BeforeTheOrder");
                         });

TEST_F(OrderFormTest, TwoSecuritiesOfOneCodeOfferAChoice) {
  open(12310);
  form->setStockCode("000010");
  ASSERT_TRUE(sim.waitForRequests(1, std::chrono::seconds(5), 5061));
  ASSERT_TRUE(until([&] { return form->nsWTAccountType.empty() && sim.requestCount(5061) == 1; }));
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(33), 0u);  // waits for the choice
  form->OnChooseSecurity("|000010 深市十号|000010|SZACCOUNT||100");
  ASSERT_TRUE(until([&] { return !form->ayAccount.empty(); }));
  EXPECT_EQ(sim.requests(33).at(0).field("WTAccountType"), "SZACCOUNT");
  EXPECT_EQ(marker(sim.requests(150).at(0)), kvxStockBuySellViewNew::kChainMarker);
  EXPECT_EQ(form->ayAccount, (std::vector<std::string>{"0880001002"}));
  EXPECT_EQ(form->ayTransType.size(), 6u);
}

TEST_F(OrderFormTest, RefreshOnlyOnTheTradeBitAfterAQuoteAndQuiet) {
  open(12310);
  EXPECT_EQ(form->RefreshOnMain(2), 0u);  // no quote yet
  chain("600000");
  EXPECT_EQ(form->RefreshOnMain(1), 0u);
  size_t quotes = sim.requestCount(33);
  EXPECT_EQ(form->RefreshOnMain(2), 1u);
  ASSERT_TRUE(sim.waitForRequests(quotes + 1, std::chrono::seconds(5), 33));
  auto q = sim.requests(33).back();
  EXPECT_NE(marker(q), kvxStockBuySellViewNew::kChainMarker);
  ASSERT_TRUE(apptest::channelsCaughtUp());
  EXPECT_EQ(sim.requestCount(150), 1u);  // a quiet quote asks no maximum
  form->setHidden(true);
  EXPECT_EQ(form->RefreshOnMain(2), 0u);
  // The channel's tick only hands itself to the main queue.
  form->setHidden(false);
  EXPECT_EQ(form->OnRequestData(2, 0).value_or(9), 0u);
  EXPECT_EQ(sim.requestCount(33), quotes + 1);
  ASSERT_TRUE(until([&] { return sim.requestCount(33) == quotes + 2; }));
}

TEST_F(OrderFormTest, ADelistingNoticeBlocksTheOrderButton) {
  open(12310);
  chain("600999");
  EXPECT_EQ(form->nLeadTSFlag, -1);
  ASSERT_FALSE(KVXUIMessageBox::shownBoxes().empty());
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().back()->tag(), kvxStockBuySellViewNew::kTagNotice);
  closeBoxes();
  form->pStockAmount->setText("100");
  form->goBuySell();
  ASSERT_FALSE(KVXUIMessageBox::shownBoxes().empty());
  auto box = KVXUIMessageBox::shownBoxes().back();
  EXPECT_EQ(box->tag(), kvxStockBuySellViewNew::kTagNotice);
  EXPECT_EQ(box->m_nType(), 3);
  routed.clear();
  form->KVXUIMessageBox_clickedButtonAtIndex(*box, 0);
  // Router message 3100 "10061/?fullscreen=1&&type=9&&url=..." reaches the page screen as 10061.
  ASSERT_EQ(numbers(), (std::vector<int64_t>{10061}));
  EXPECT_TRUE(form->CurStockCode.empty());
  EXPECT_EQ(sim.requestCount(110), 0u);
}

}  // namespace

namespace {

// The price text of the simulator's order quote for a code: its first security's last price.
std::string orderFormTestLast(const kvxsim::TradeAccounts& accounts, const std::string& code) {
  auto list = accounts.securities(code);
  if (list.empty()) return "";
  return kvxOrderDecimal::parse(std::to_string(list[0].last))->times(kvxOrderNumber("0.01")).text(2);
}

TEST_F(OrderFormTest, TheLatestRowShowsTheLatestPriceOfTheQuoteWithoutTheTrendPage) {
  KVXCSystermConfig::getShareClass()->setBBuySellWithTrend(false);
  accounts->priceFrom(&kvxsim::Market::demo());  // as kvxsim prices the order quote
  struct Case {
    const char* code;
    bool quotedByTheMarket;
  } cases[] = {{"600000", true}, {"600001", true}, {"000002", true}, {"600999", false}};
  for (const auto& c : cases) {
    if (form) form->removeFromSuperview();
    open(12310);
    chain(c.code);
    std::string last = orderFormTestLast(*accounts, c.code);
    ASSERT_FALSE(last.empty()) << c.code;
    if (c.quotedByTheMarket) {
      const kvxsim::Instrument* i = kvxsim::Market::demo().find(c.code);
      ASSERT_TRUE(i);
      auto q = kvxsim::Market::demo().quote(*i);
      EXPECT_EQ(last, kvxOrderNumber(std::to_string(q.last)).times(kvxOrderNumber("0.001")).text(2)) << c.code;
    }
    // The row's price cell shows the latest price; the amount stays beside it.
    EXPECT_EQ(form->panelTitle(4998), last) << c.code;
    EXPECT_FALSE(form->panelButton(4998)->isHidden()) << c.code;
    EXPECT_NE(form->panelTitle(4999), "--") << c.code;
    EXPECT_NE(form->panelTitle(4999), last) << c.code;
    // Every figure of the panel shows whole in its cell: the turnover in 万 was cut to "4412....".
    form->layoutIfNeeded();
    for (int64_t tag : {4998, 4999, 5004, 5009, 5017, 5022}) {
      ui::Label* l = form->panelButton(tag)->titleLabel();
      ASSERT_TRUE(l);
      l->layoutIfNeeded();
      EXPECT_FALSE(l->isTruncated()) << c.code << " " << tag << " " << l->text();
      EXPECT_LE(l->textSize().width, l->bounds().size.width) << c.code << " " << tag;
    }
    // The five levels lie around that price: the best bid is the latest price.
    EXPECT_EQ(form->panelTitle(5009), last) << c.code;
    if (std::string(c.code) == "600001") png("order_latest_price_600001");
  }
}

}  // namespace

namespace {

TEST_F(OrderFormTest, ThePriceFieldKeepsOnePointAndTheInstrumentsDecimals) {
  open(12310);
  chain("600001");
  // The simulator's step for the code gives its decimals.
  auto s = accounts->securities("600001");
  ASSERT_FALSE(s.empty());
  ASSERT_EQ(s[0].priceStep, "0.01");
  ASSERT_EQ(form->pStockPrice->kvxdotvalue, 2);
  struct Case {
    const char* before;
    const char* typed;
    const char* kept;
  } cases[] = {
      {"10.01", "9.95", "9.95"},   // typed into the filled field: replaces the offered price
      {"", "10.019.95", "10.01"},  // a whole run at once
      {"", "9.955", "9.95"},       // one decimal too many
      {"", "9.9", "9.9"},
      {"", "10", "10"},
  };
  for (const auto& c : cases) {
    form->pStockPrice->setText(c.before);
    ASSERT_TRUE(form->pStockPrice->becomeFirstResponder());
    form->pStockPrice->insertText(c.typed);
    screen.driver.settle();
    EXPECT_EQ(form->pStockPrice->text(), c.kept) << c.before << " + " << c.typed;
    form->pStockPrice->resignFirstResponder();
  }
  // Focus without a key leaves the price as it was; key by key replaces it at the first key.
  form->pStockPrice->setText("10.01");
  ASSERT_TRUE(form->pStockPrice->becomeFirstResponder());
  EXPECT_EQ(form->pStockPrice->placeholder().value_or(""), "10.01");
  form->pStockPrice->resignFirstResponder();
  EXPECT_EQ(form->pStockPrice->text(), "10.01");
  EXPECT_EQ(form->pStockPrice->placeholder().value_or(""), "委托价格");
  screen.driver.type(form->pStockPrice.get(), "9.9");
  EXPECT_EQ(form->pStockPrice->text(), "9.9");
  form->pStockPrice->resignFirstResponder();
}

// Ten quick +0.01 taps, each before the maximum at the last price has come back, all count:
// no busy overlay is put over the form between them.
TEST_F(OrderFormTest, QuickPriceStepsAllCount) {
  open(12310);
  chain("600001");
  ASSERT_TRUE(waitIdle());
  std::string start = form->pStockPrice->text();
  size_t asked = sim.requestCount(150);
  for (int i = 0; i < 10; ++i) screen.driver.tap(form->pPriceAdd.get());
  EXPECT_EQ(form->pStockPrice->text(), kvxOrderNumber(start).plus(kvxOrderNumber("0.10")).text(2));
  for (int i = 0; i < 10; ++i) screen.driver.tap(form->pPriceDel.get());
  EXPECT_EQ(form->pStockPrice->text(), start);
  ASSERT_TRUE(sim.waitForRequests(asked + 20, std::chrono::seconds(5), 150));
  EXPECT_EQ(sim.requests(150).back().field("PRICE"), start);
}

// The sell form's quantity steps by the board lot, as the buy form's does.
TEST_F(OrderFormTest, TheSellQuantityStepsByTheBoardLot) {
  open(12311);
  chain("600000");
  EXPECT_EQ(form->pLabelAmountAdd->text(), "100");
  screen.driver.tap(form->pAmountAdd.get());
  screen.driver.tap(form->pAmountAdd.get());
  EXPECT_EQ(form->pStockAmount->text(), "200");
  screen.driver.tap(form->pAmountDel.get());
  EXPECT_EQ(form->pStockAmount->text(), "100");
}

// A buy outside whole board lots goes to the brokerage, which refuses it in its own words.
TEST_F(OrderFormTest, ABuyOfAnOddLotIsRefusedByTheBrokerage) {
  open(12310);
  chain("600000");
  double before = available();
  form->pStockPrice->setText("10.01");
  // Letters and signs typed with a hardware keyboard stay out of the quantity.
  screen.driver.type(form->pStockAmount.get(), "x1y.0z0-");
  EXPECT_EQ(form->pStockAmount->text(), "100");
  form->pStockAmount->setText("");
  screen.driver.type(form->pStockAmount.get(), "150");
  screen.driver.tap(form->pButtonOK.get());
  ASSERT_TRUE(form->bIsSending);
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 1; }));  // after today's orders
  EXPECT_EQ(sim.requests(110)[0].field("Volume"), "150");
  ASSERT_TRUE(until([&] { return !form->bOrderOutstanding; }));
  EXPECT_NE(lastBox().find("买入数量必须为100股的整数倍"), std::string::npos) << lastBox();
  EXPECT_DOUBLE_EQ(available(), before);
  EXPECT_TRUE(accounts->customer(kvxsim::kSimPtAccount)->orders.empty());
  screen.driver.advance(0.5);  // the box's opening animation
  png("order_odd_lot_refused");
}

// Shares bought today are held but not sold before the next trading day: the sell form
// offers what had settled, and the brokerage refuses a sell of more in its own words.
TEST_F(OrderFormTest, TodaysBuyIsNotOfferedForSale) {
  onATradingMorning();
  open(12310);
  chain("600001");
  form->pStockPrice->setText("10.25");  // across the ask: fills at once
  form->pStockAmount->setText("200");
  screen.driver.tap(form->pButtonOK.get());
  ASSERT_TRUE(form->bIsSending);
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 1 && !form->bOrderOutstanding; }));
  EXPECT_NE(lastBox().find("委托成功"), std::string::npos) << lastBox();
  closeBoxes();
  form->removeFromSuperview();

  open(12311);
  chain("600001");
  EXPECT_EQ(form->pStockAmount->placeholder().value_or(""), "可卖:1000");
  form->pStockPrice->setText("10.20");
  form->pStockAmount->setText("1200");
  ASSERT_TRUE(form->OnSendBuySell());
  EXPECT_NE(lastBox().find("卖出数量大于最大可卖"), std::string::npos) << lastBox();
  form->OnConfirm(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(110) >= 2 && !form->bOrderOutstanding; }));
  EXPECT_NE(lastBox().find("可卖数量不足"), std::string::npos) << lastBox();
  auto c = accounts->customer(kvxsim::kSimPtAccount);
  for (const auto& h : c->holdings)
    if (h.code == "600001") {
      EXPECT_EQ(h.quantity, 1200);
    }
  screen.driver.advance(0.5);
  png("order_sell_of_todays_buy_refused");
}

TEST_F(OrderFormTest, TheMoneyTipLeavesTheQuantityFieldInSight) {
  open(12310);
  chain("600001");
  ASSERT_TRUE(form->labelMoneyTips);
  std::string price = form->pStockPrice->text();
  ASSERT_FALSE(price.empty());
  form->pStockAmount->setText("100");
  form->kvxUIBaseView_textchange(*form->pStockAmount, "100");
  screen.driver.settle();
  ASSERT_FALSE(form->labelMoneyTips->isHidden());
  // The tip shows price × quantity of the simulator's offered price.
  EXPECT_EQ(form->labelMoneyTips->text(), kvxOrderNumber(price).times(kvxOrderNumber("100")).text(2) + "  不含手续费");
  cg::Rect tip = form->labelMoneyTips->frame();
  for (ui::View* v : std::initializer_list<ui::View*>{form->pStockAmount.get(), form->pMinPrice.get(), form->pMaxPrice.get(),
                      form->lbCanUseMoney.get(), form->pButtonOK.get()})
    EXPECT_FALSE(tip.intersects(v->frame())) << "the tip covers " << v->frame().origin.y;
  png("order_money_tip");
}

}  // namespace
