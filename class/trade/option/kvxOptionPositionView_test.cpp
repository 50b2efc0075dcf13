// Close from a position and option exercise: the held-contract lists, the contract by code,
// the closable or exercisable quantity and the order against the demo options account; by
// hand the choice among several contracts, the empty holdings and the order counter.
#include <gtest/gtest.h>

#include <cstdio>

#include "KVXUIMessageBox.h"
#include "SimOptionChain.h"
#include "SimTestRequest.h"
#include "KVXUserInfoDeal.h"
#include "kvxAddDelTextView.h"
#include "kvxJYLoginInfo.h"
#include "kvxOptionFormCommon.h"
#include "kvxOptionPositionView.h"
#include "kvxOptionTestSupport_test.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxTradeLoginView.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxUITradeLogindViewController.h"

namespace {

using namespace optiontest;

// Fixture for forms that act on a held contract. Each test starts logged in to the demo options
// account with an empty request record. Tests then drive a form by calling its delegate methods
// directly, wait for the requests it sends, and compare what it shows with the demo server's own
// ledger. It holds one form at a time.
struct HeldForms : OptionFixture {
  std::shared_ptr<kvxOptionPositionView> form;

  // The base goes first because loginOptions uses the navigation, simulator and accounts it
  // prepares. A fatal failure in the login ends SetUp, and gtest then skips the test body.
  void SetUp() override {
    OptionFixture::SetUp();
    useFormResources();
    loginOptions();
  }
  void TearDown() override {
    // Empty when a test made no form, as the router test does, or has already dropped its own.
    if (form) {
      // The form is told to stop, taken off the window and released before the base fixture tears
      // down what it runs on.
      form->onSetViewRequest(false);
      form->removeFromSuperview();
      form.reset();
    }
    OptionFixture::TearDown();
  }
  // Goes through the real login screen, so the forms find the same login state and token that a
  // user's login leaves behind.
  void loginOptions() {
    auto vc = std::make_shared<kvxUITradeLogindViewController>();
    vc->setNLoginType(8);
    vc->setNMsgType(10401);
    vc->setMsgID(17611, ns::Value("w"), ns::Value());
    nav->pushViewController(vc, false);
    screen.driver.settle();
    vc->pLoginView->pAccount->setText(kvxsim::kSimOptionAccount);
    vc->pLoginView->pPassword->setText(kvxsim::kSimTradePassword);
    vc->pLoginView->OnLogin();
    // The login is answered asynchronously, so the screen may only be popped once the login state
    // is set.
    ASSERT_TRUE(until([] { return KVXUserInfoDeal::IsTradeLogin(64); }));
    screen.driver.advance(0.1);
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    closeBoxes();
    routed.clear();
    // Clears the login's own traffic. The tests count requests from 1 and read them with at(0), so
    // anything left here would shift those counts.
    sim.clearRecord();
  }
  template <class T>
  std::shared_ptr<T> make(int64_t msg) {
    // The number is set before the view joins the window and gets its frame, because the button,
    // direction and request fields follow from it.
    auto f = kvxOptionOpenView::make<T>();
    f->setNMsgType(msg);
    screen.window->addSubview(f);
    f->setFrame(cg::Rect(0, 64, 375, 603));
    screen.driver.settle();
    // Only the latest form is remembered, and TearDown removes only that one. A test that needs a
    // second form takes the first off the window itself.
    form = f;
    return f;
  }
  // Builds a scripted server answer. The caller passes the number the form keeps for that kind of
  // request: nkvxReqNo for the holdings, _nkvxHqReq for the contract, nOrderReqNo for the order.
  // That number ties the answer to its request.
  std::shared_ptr<kvxNewMSParse> to(int32_t reqno, int action, ns::Dictionary fields) {
    return answerTo(*form, reqno, action, std::move(fields));
  }
  // The box shown last, or null when none is up. Earlier boxes stay in the list, so a test that
  // needs a fresh one closes the old ones first.
  KVXUIMessageBoxPtr box() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
  // Reads the ledger itself and not the screen. Quantities are summed because a contract may fill
  // more than one holding row; a contract that is not held gives 0.
  int heldOf(const std::string& market, const std::string& code) {
    auto c = accounts->customer(kvxsim::kSimOptionAccount);
    int n = 0;
    for (const auto& h : c->holdings)
      if (h.market == market && h.code == code) n += h.quantity;
    return n;
  }
};

// Follows one close from start to end: holdings list, contract, quote, closable quantity,
// confirmation, order, and the lower holding in the ledger.
TEST_F(HeldForms, SellToCloseFromTheHoldingsListLowersTheHolding) {
  auto f = make<kvxOptionPositionView>(17613);
  EXPECT_EQ(f->pBtnOK->kvxTitleForState(ui::ControlStateNormal), "卖出平仓");
  EXPECT_TRUE(f->pDateListView->isHidden());
  // This is the callback the list makes when it needs its rows. Calling it by hand sends the 5411
  // holdings request without a tap.
  f->kvxDroplistViewGetData(*f->pStockCodeList);
  ASSERT_TRUE(waitFor(5411, 1));
  EXPECT_EQ(seen(5411).at(0).field("optionside"), "0");
  EXPECT_EQ(seen(5411).at(0).field("tokentype"), "8");
  // A recorded request does not mean its answer has been handled, so the rows are waited for
  // separately.
  ASSERT_TRUE(until([&] { return f->ayContactData.size() == 1; }));
  // rfind with position 0 can only match at the start, so this checks that the row text begins
  // with the code and an opening bracket.
  EXPECT_EQ(f->pStockCodeList->ayValue()->at(0).rfind("10001350(", 0), 0u);
  f->pStockCodeList->setSelectindex(0);
  // The test makes the delegate call itself after setting the index. Choosing the row sets off the
  // contract request, then the quote and the closable quantity.
  f->kvxDroplistView_didSelectIndex(*f->pStockCodeList, 0);
  f->pStockCodeList->doHideList();
  ASSERT_TRUE(waitFor(5402, 1));
  EXPECT_EQ(seen(5402).at(0).field("optionCode"), "10001350");
  EXPECT_EQ(seen(5402).at(0).field("NewMarketNo"), "6100");
  ASSERT_TRUE(waitFor(33, 1));
  EXPECT_EQ(seen(33).at(0).field("BuySell"), "1");
  ASSERT_TRUE(waitFor(5406, 1));
  auto usable = seen(5406).at(0);
  EXPECT_EQ(usable.field("octype"), "C");
  EXPECT_EQ(usable.field("Direction"), "S");
  ASSERT_TRUE(until([&] { return f->nsCanUseAmount == "5"; }));
  EXPECT_EQ(f->pContactAmount->textField->placeholder(), "可用数量:5");
  // A price step does not ask the closable quantity again.
  size_t asked = seen(5406).size();
  f->kvxAddDelTextView_onButtonClick(*f->pContactPrice, *f->pContactPrice->buttonRight, 1);
  screen.driver.settle();
  EXPECT_EQ(seen(5406).size(), asked);
  screen.driver.settle();
  png("option_close_resolved");

  f->pContactAmount->setText("2", std::nullopt, false);
  f->OnSendBuySellData();
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_NE(b->m_nsContent().find("合约代码:10001350"), std::string::npos);
  // Sending only puts up the box. Running its block with 0 confirms, and the 5404 order follows.
  b->blockcomple()(0);
  ASSERT_TRUE(waitFor(5404, 1));
  auto order = seen(5404).at(0);
  EXPECT_EQ(order.field("octype"), "C");
  EXPECT_EQ(order.field("Direction"), "S");
  EXPECT_EQ(order.field("coveredflag"), "0");
  EXPECT_EQ(order.field("volume"), "2");
  // The form clears its code once the order's answer is in, so the ledger is read after this wait.
  // Two of the five held are sold, which leaves 3.
  ASSERT_TRUE(until([&] { return f->CurStockCode.empty(); }));
  EXPECT_TRUE(f->ayContactData.empty());
  EXPECT_EQ(heldOf("OPTB", "10001350"), 3);
}

// Covers choosing by typed code, the fields of a covered close, and a holdings answer with no
// rows.
TEST_F(HeldForms, TypedCodesCoveredCloseFieldsAndEmptyHoldings) {
  auto f = make<kvxOptionPositionView>(17617);
  auto* code = f->pStockCodeList->textfield.get();
  // Seven characters are one short of a full code, so nothing may be asked. The eighth completes
  // it and sends the contract request.
  f->kvxUIBaseView_textchange(*code, "1000117");
  screen.driver.settle();
  EXPECT_EQ(sim.requestCount(5402), 0u);
  f->kvxUIBaseView_textchange(*code, "10001370");
  ASSERT_TRUE(waitFor(5402, 1));
  ASSERT_TRUE(waitFor(33, 1));
  // The quote side does not follow the order direction. Here 17617 asks for side 1 and orders B,
  // while 17613 asks for side 1 and orders S.
  EXPECT_EQ(seen(33).at(0).field("BuySell"), "1");
  ASSERT_TRUE(waitFor(5406, 1));
  EXPECT_EQ(seen(5406).at(0).field("Direction"), "B");
  EXPECT_EQ(seen(5406).at(0).field("coveredflag"), "1");
  // Holdings without a row.
  f->OnCommNotify(to(f->nkvxReqNo, 5411, {{"Grid", "合约代码|合约名称\r\n"}, {"OPTIONCODEINDEX", "0"}}), 0);
  // The scripted grid has its heading line and nothing below it. The user gets a message in place
  // of an empty list.
  EXPECT_EQ(lastBox(), "查无相关数据!");
}

// One code can come back with several rows. The form then offers a menu, and the chosen row
// decides the name and the account type.
TEST_F(HeldForms, SeveralContractsOfferAChoiceWhoseNameKeepsItsDashes) {
  auto f = make<kvxOptionPositionView>(17611);
  // The code is set directly and OnRefresh sends the request, so _nkvxHqReq holds a current number
  // for the scripted answer to carry.
  f->CurStockCode = "10001351";
  f->OnRefresh();
  // A price typed before the choice, so that the later check for an empty field shows that taking
  // a contract drops it.
  f->pContactPrice->setText("0.5000", std::nullopt, false);
  f->OnCommNotify(
      to(f->_nkvxHqReq, 5402,
         {{"Grid", "代码|名称|类别|单位\r\n10001351|A-沽-1|SHACCOUNT|10000\r\n10001351|A-沽-2|SZACCOUNT|10000\r\n"},
          {"OPTIONCODEINDEX", "0"},
          {"OPTIONNAMEINDEX", "1"},
          {"WTAccountTypeIndex", "2"},
          {"OPTIONUNITINDEX", "3"}}),
      0);
  auto* menu = dynamic_cast<kvxPopMenuListView*>(screen.driver.findByClass("kvxPopMenuListView"));
  ASSERT_TRUE(menu);
  // Index 1 is the second row, which differs from the first in its name and account type. Both
  // must come from that row, and the dashes in the name must not cut it short.
  f->kvxPopMenuListView_didSelectAtIndex(*menu, 1, ns::Value());
  EXPECT_EQ(f->pContactName->text(), "A-沽-2");
  EXPECT_EQ(f->nsWTAccountType, "SZACCOUNT");
  EXPECT_EQ(f->pContactPrice->GetText(), "");
  EXPECT_EQ(f->pWTTypeListView->ayValue()->size(), 7u);
  EXPECT_TRUE(f->_bInquireHQData);
}

// The same list callback as on the close form leads here to 5456, because the exercise form
// overrides the holdings request.
TEST_F(HeldForms, ExerciseFromTheExercisableListIsRecorded) {
  auto f = make<kvxOptionExerciseView>(17618);
  EXPECT_EQ(f->pBtnOK->kvxTitleForState(ui::ControlStateNormal), "行权");
  f->kvxDroplistViewGetData(*f->pStockCodeList);
  ASSERT_TRUE(waitFor(5456, 1));
  ASSERT_TRUE(until([&] { return !f->ayContactData.empty(); }));
  f->pStockCodeList->setSelectindex(0);
  f->kvxDroplistView_didSelectIndex(*f->pStockCodeList, 0);
  f->pStockCodeList->doHideList();
  // The exercise price comes with the contract answer and is placed in the price field; the user
  // does not type it.
  ASSERT_TRUE(until([&] { return !f->nsXQPrice.empty(); }));
  EXPECT_EQ(f->pContactPrice->GetText(), f->nsXQPrice);
  ASSERT_TRUE(waitFor(5406, 1));
  auto usable = seen(5406).at(0);
  EXPECT_EQ(usable.field("octype"), "X");
  EXPECT_EQ(usable.field("entrustprop"), "100");
  ASSERT_TRUE(until([&] { return !f->nsCanUseAmount.empty(); }));
  // The maximum tells the exercise day beside it.
  const auto* held = kvxsim::OptionChain::demo().find("10001350");
  ASSERT_TRUE(held);
  char md[16];
  // The expiry is one integer in yyyyMMdd order. Dividing by 100 drops the day and % 100 keeps the
  // month, so an expiry ending in 1224 gives 12-24.
  std::snprintf(md, sizeof md, "%02d-%02d", held->expiry / 100 % 100, held->expiry % 100);
  // On this form the order type list's text carries the maximum and the exercise day. There is no
  // order type to choose, so the confirmation must not name one.
  EXPECT_EQ(f->pWTTypeListView->text(), "最大可行:" + f->nsCanUseAmount + "(行权日" + md + ")");
  // Panel taps leave the exercise price.
  f->OnPanelTag(5009, "9.9999");
  EXPECT_EQ(f->pContactPrice->GetText(), f->nsXQPrice);
  screen.driver.settle();
  png("option_exercise_resolved");
  f->pContactAmount->setText("1", std::nullopt, false);
  f->OnSendBuySellData();
  auto b = box();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->m_nsContent().find("委托方式"), std::string::npos);
  b->blockcomple()(0);
  ASSERT_TRUE(waitFor(5404, 1));
  auto order = seen(5404).at(0);
  EXPECT_EQ(order.field("Direction"), "S");
  EXPECT_EQ(order.field("octype"), "X");
  EXPECT_EQ(order.field("entrustprop"), "100");
  EXPECT_EQ(order.field("Price"), f->nsXQPrice);
  ASSERT_TRUE(until([&] { return f->CurStockCode.empty(); }));
  // Taken on the exercise day, it holds the position until the day is over.
  EXPECT_EQ(heldOf("OPTB", "10001350"), 5);
  // The exercise is recorded as reported, not filled. A close lowers the holding at once, whereas
  // this order leaves all five in place.
  EXPECT_EQ(accounts->customer(kvxsim::kSimOptionAccount)->orders.back().status, "已报");
}

// The exercise form shows the strike as 行权价格 with no steps or limit prices, warns of an
// out-of-the-money exercise, is taken on the contract's exercise day (the demo market's day is
// the first month's expiry) and refused before it with the server's words.
TEST_F(HeldForms, ExerciseShowsTheStrikeWarnsOutOfTheMoneyAndFollowsTheExerciseDay) {
  // The buys go straight to the ledger and not through a form, so the account holds one of each
  // contract before the exercise form asks about them.
  for (const char* code : {"10001360", "10001460"}) {  // a step above the money: this month, the next
    auto buy = accounts->answer(kvxsim::simRequest(5404, {{"Token", accounts->tokenOf(kvxsim::kSimOptionAccount)},
                                                          {"optionCode", code},
                                                          {"volume", "1"},
                                                          {"Direction", "B"},
                                                          {"entrustprop", "134"},
                                                          {"octype", "O"},
                                                          {"coveredflag", "0"},
                                                          {"WTAccount", "O880801001"}}));
    // An empty ErrorNo means the buy was accepted. Without the holding the rest of the test would
    // have nothing to exercise, so it stops here with the server's message.
    ASSERT_EQ(kvxsim::simField(buy, "ErrorNo"), "") << kvxsim::simField(buy, "ErrorMessage");
  }
  auto f = make<kvxOptionExerciseView>(17618);
  // Takes one contract through the form, confirms it and returns the text of the confirmation. Old
  // boxes are closed first so that box() finds this round's.
  auto exercise = [&](const std::string& code) {
    closeBoxes();
    f->setStockCode(code);
    // The lambda returns a string, so a gtest ASSERT, which returns void, cannot be used in it. A
    // quantity of "0" also ends the wait, because only an empty text means no answer yet.
    EXPECT_TRUE(until([&] { return !f->nsXQPrice.empty() && !f->nsCanUseAmount.empty(); })) << code;
    f->pContactAmount->setText("1", std::nullopt, false);
    f->OnSendBuySellData();
    auto b = box();
    // With no box the text stays empty, so the caller's searches fail with a readable message and
    // nothing is dereferenced.
    std::string shown = b ? b->m_nsContent() : "";
    if (b) b->blockcomple()(0);
    return shown;
  };
  std::string confirm = exercise("10001360");
  const auto* contract = kvxsim::OptionChain::demo().find("10001360");
  ASSERT_TRUE(contract);
  char strike[16];
  // The strike is held in ten-thousandths. A value of 20500 gives 2 and 0500, printed as 2.0500;
  // the padding keeps the zero after the point.
  std::snprintf(strike, sizeof strike, "%d.%04d", contract->strike / 10000, contract->strike % 10000);
  EXPECT_EQ(f->nsXQPrice, strike);  // four decimals, as the board and the lists
  EXPECT_NE(confirm.find(std::string("行权价格:") + strike), std::string::npos) << confirm;
  EXPECT_EQ(confirm.find("委托价格"), std::string::npos) << confirm;
  // The warning below applies to a call only while the underlying is under the strike. This checks
  // that the demo prices really make that case.
  ASSERT_LT(ns::textDoubleValue(f->nsUnderlyingPrice), ns::textDoubleValue(f->nsXQPrice));
  EXPECT_NE(
      confirm.find("该合约为价外期权(标的现价" + f->nsUnderlyingPrice + ",行权价格" + strike + "),行权将产生亏损"),
      std::string::npos)
      << confirm;
  EXPECT_TRUE(f->pContactPrice->buttonLeft->isHidden());
  EXPECT_TRUE(f->pContactPrice->buttonRight->isHidden());
  EXPECT_TRUE(f->btnZTValue->isHidden());
  EXPECT_TRUE(f->btnDTValue->isHidden());
  EXPECT_TRUE(screen.driver.findByText("行权价格"));
  // The box is matched by part of its text, because the success message may carry more than these
  // words.
  ASSERT_TRUE(until([&] { return lastBox().find("委托成功") != std::string::npos; })) << lastBox();
  EXPECT_EQ(accounts->customer(kvxsim::kSimOptionAccount)->orders.back().status, "已报");

  const auto* next = kvxsim::OptionChain::demo().find("10001460");
  ASSERT_TRUE(next);
  char day[16];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", next->expiry / 10000, next->expiry / 100 % 100, next->expiry % 100);
  // Counted before the attempt, so that the refused exercise can be shown to have added no order.
  const size_t orders = accounts->customer(kvxsim::kSimOptionAccount)->orders.size();
  // Before the confirmation the form says there is nothing to exercise today, and when it may
  // be; the confirmation names the day too.
  confirm = exercise("10001460");
  EXPECT_EQ(f->nsCanUseAmount, "0");
  // The list shows only month and day, so substr(5) drops the four year digits and the first dash.
  // The confirmation gives the full date.
  EXPECT_EQ(f->pWTTypeListView->text(), "最大可行:0(行权日" + std::string(day).substr(5) + ")");
  EXPECT_NE(confirm.find(std::string("行权日期:") + day), std::string::npos) << confirm;
  // A maximum of 0 does not stop the form from sending a quantity of 1. The refusal comes back
  // from the server and is shown word for word.
  ASSERT_TRUE(until([&] { return lastBox() == std::string("非行权日,不能行权!该合约行权日为") + day; })) << lastBox();
  EXPECT_EQ(accounts->customer(kvxsim::kSimOptionAccount)->orders.size(), orders);
  EXPECT_EQ(heldOf("OPTB", "10001460"), 1);
}

// Two separate rules: an answer with more than one row fills in no exercise price, and an order's
// answer still reaches the form after another request has gone out.
TEST_F(HeldForms, ExerciseOrderAnswerSurvivesAListOpenedMeanwhileAndTwoRowsLeaveNoPrice) {
  auto f = make<kvxOptionExerciseView>(17619);
  f->CurStockCode = "10001350";
  f->OnRefresh();
  // Built on each call so that it carries the request number current at that moment. Both rows
  // give the same price, 2.400, and still neither is taken.
  auto twoRows = [&] {
    return to(f->_nkvxHqReq, 5402,
              {{"Grid", "代码|名称|类别|行权价\r\n10001350|购|SHACCOUNT|2.400\r\n10001350|购|SHACCOUNT|2.400\r\n"},
               {"OPTIONCODEINDEX", "0"},
               {"OPTIONNAMEINDEX", "1"},
               {"WTAccountTypeIndex", "2"},
               {"ExercisePriceIndex", "3"}});
  };
  f->OnCommNotify(twoRows(), 0);
  EXPECT_EQ(f->pContactPrice->GetText(), "");
  // Code and quantity are filled in so that the price is the one thing missing, and the message
  // must name it.
  f->pStockCodeList->setText("10001350");
  f->pContactAmount->setText("1", std::nullopt, false);
  f->OnSendBuySellData();
  EXPECT_EQ(lastBox(), "请输入委托价格!");
  closeBoxes();
  // One row: the price, then an order; the list is opened before the order's answer.
  f->OnCommNotify(to(f->_nkvxHqReq, 5402,
                     {{"Grid", "代码|名称|类别|行权价\r\n10001350|购|SHACCOUNT|2.400\r\n"},
                      {"OPTIONCODEINDEX", "0"},
                      {"OPTIONNAMEINDEX", "1"},
                      {"WTAccountTypeIndex", "2"},
                      {"ExercisePriceIndex", "3"}}),
                  0);
  // The price is shown as the answer wrote it, with three decimals, and is not brought to four.
  EXPECT_EQ(f->pContactPrice->GetText(), "2.400");
  f->pContactAmount->setText("1", std::nullopt, false);
  f->OnSendBuySellData();
  ASSERT_TRUE(box());
  box()->blockcomple()(0);
  closeBoxes();
  // Asks for the holdings between the order and its answer. The order keeps its own number in
  // nOrderReqNo, so the later request must not make the form ignore the order's answer.
  f->InquireChicangContactData();
  f->OnCommNotify(to(f->nOrderReqNo, 5404, {{"ErrorMessage", "行权委托已受理"}}), 0);
  EXPECT_TRUE(f->CurStockCode.empty());
  EXPECT_EQ(lastBox(), "行权委托已受理");
}

// The router knows screens by class name and reaches them through selector names. A missing
// registration would still compile and would only show at run time, so it is checked here.
TEST_F(HeldForms, TheRouterMakesTheScreensByName) {
  for (const char* cls : {"kvxOptionOpenViewController", "kvxOptionPositionViewController",
                          "kvxOptionExerciseViewController"}) {
    auto vc = kvxMakeScreen(cls);
    ASSERT_TRUE(vc) << cls;
    EXPECT_TRUE(kvxRespondsToSelector(vc.get(), "setCurStockCode:")) << cls;
    EXPECT_TRUE(kvxRespondsToSelector(vc.get(), "onRequestData")) << cls;
  }
}

}  // namespace

#include "kvxOptionQuickTradeView.h"

namespace {

using namespace optiontest;

// The quick form replaces its entry number 17609 with that of the chosen direction, 17610 at the
// start. The same form then serves each direction by switching the number.
TEST_F(HeldForms, QuickOrderByCodeDirectionsAndAnOrderInTheAccount) {
  auto f = make<kvxOptionQuickTradeView>(17609);
  EXPECT_EQ(f->nMsgType, 17610);
  EXPECT_EQ(f->pBtnOK->kvxTitleForState(ui::ControlStateNormal), "买入开仓下单");
  // The labels inside a direction button are found by tag. They show dashes until a quote arrives,
  // which is what the wait further down relies on.
  auto* first = dynamic_cast<ui::Label*>(f->directionButtons[0]->viewWithTag(4132));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text(), "--");
  EXPECT_EQ(dynamic_cast<ui::Label*>(f->directionButtons[0]->viewWithTag(4133))->text(), "买开");
  f->pStockCodeList->setText("10001310");
  f->kvxUIBaseView_textchange(*f->pStockCodeList->textfield, "10001310");
  ASSERT_TRUE(waitFor(5402, 1));
  auto info = seen(5402).at(0);
  EXPECT_EQ(info.field("optionCode"), "10001310");
  EXPECT_EQ(info.field("fundaccount"), kvxsim::kSimOptionAccount);
  EXPECT_FALSE(info.field("UserCode").empty());
  ASSERT_TRUE(waitFor(33, 1));
  EXPECT_EQ(seen(33).at(0).field("BuySell"), "0");
  ASSERT_TRUE(waitFor(5406, 1));
  EXPECT_EQ(seen(5406).at(0).field("octype"), "O");
  ASSERT_TRUE(until([&] { return first->text() != "--"; }));
  // Buy open shows the best ask, sell close (second) the best bid.
  auto* second = dynamic_cast<ui::Label*>(f->directionButtons[1]->viewWithTag(4132));
  EXPECT_EQ(first->text(), f->panelTitle(5008));
  EXPECT_EQ(second->text(), f->panelTitle(5009));
  screen.driver.settle();
  png("option_quick_resolved");
  // Sell close: the contract asked again, the closing fields.
  f->switchDirection(5103);
  EXPECT_EQ(f->nMsgType, 17613);
  EXPECT_EQ(f->pBtnOK->kvxTitleForState(ui::ControlStateNormal), "卖出平仓下单");
  // The counts run on from the start of the test, so the second contract request is the one caused
  // by the switch.
  ASSERT_TRUE(waitFor(5402, 2));
  ASSERT_TRUE(waitFor(5406, 2));
  EXPECT_EQ(seen(5406).back().field("octype"), "C");
  EXPECT_EQ(seen(5406).back().field("Direction"), "S");
  // Back to buy open, and an order that lands in the account.
  f->switchDirection(5100);
  ASSERT_TRUE(waitFor(5406, 3));
  // The price is filled in again after the switch. Sending before that would stop at the check for
  // a missing price.
  ASSERT_TRUE(until([&] { return !f->pContactPrice->GetText().empty(); }));
  f->pContactAmount->setText("1", std::nullopt, false);
  f->OnSendBuySellData();
  ASSERT_TRUE(box());
  box()->blockcomple()(0);
  ASSERT_TRUE(waitFor(5404, 1));
  EXPECT_EQ(seen(5404).at(0).field("octype"), "O");
  EXPECT_EQ(seen(5404).at(0).field("Direction"), "B");
  // The demo login's exchange account and its child account.
  EXPECT_EQ(seen(5404).at(0).field("WTAccount"), "O880801001");
  EXPECT_EQ(seen(5404).at(0).field("ChildAccount"), "C880801001");
  ASSERT_TRUE(until([&] { return f->CurStockCode.empty(); }));
  EXPECT_EQ(heldOf("OPTB", "10001310"), 1);
}

TEST_F(HeldForms, QuickOrderEntryNamesKeepTheirDashes) {
  auto f = make<kvxOptionQuickTradeView>(17609);
  f->CurStockCode = "10001310";
  // The leading bar makes the first part empty, so the first real part is the code and name joined
  // by a dash. The name is everything after the first dash, and its own dashes stay.
  f->applyEntry("|10001310-50ETF-购-12月|10001310|SHACCOUNT|SHACCOUNT|0.1200|10000|C|到期提示|0");
  EXPECT_EQ(f->CurContactName, "50ETF-购-12月");
  EXPECT_EQ(f->pContactName->text(), "50ETF-购-12月");
  EXPECT_EQ(f->pContactPrice->GetText(), "0.1200");
  EXPECT_EQ(f->nsContactUnit, "10000");
  EXPECT_EQ(f->nsRemindMsg, "到期提示");
  // With the empty part before the leading bar this text has exactly three parts, the largest
  // number that is still ignored. The earlier name must stay.
  f->applyEntry("|a|b");  // three parts or fewer: nothing
  EXPECT_EQ(f->CurContactName, "50ETF-购-12月");
}

}  // namespace

namespace {

using namespace optiontest;

// Every form of the family sends the order the box showed, whatever changes meanwhile.
TEST_F(HeldForms, CloseAndQuickFormsSendTheConfirmedOrder) {
  struct {
    bool quick;
    int64_t msg;
  } cases[] = {{false, 17611}, {true, 17609}};
  for (const auto& c : cases) {
    // Each round waits for its first 5404 and reads at(0), so the previous round's order must be
    // gone.
    sim.clearRecord();
    std::shared_ptr<kvxOptionPositionView> f =
        c.quick ? std::static_pointer_cast<kvxOptionPositionView>(make<kvxOptionQuickTradeView>(c.msg))
                : make<kvxOptionPositionView>(c.msg);
    f->CurStockCode = "10001351";
    f->pStockCodeList->setText("10001351");
    f->OnRefresh();
    // Taking a contract can empty the price field, so the price is typed only after the contract
    // has been handled.
    ASSERT_TRUE(until([&] { return f->_bInquireHQData; })) << c.msg;
    f->pContactPrice->setText("0.0500", std::nullopt, false);
    f->pContactAmount->setText("1", std::nullopt, false);
    f->OnSendBuySellData();
    auto b = box();
    ASSERT_TRUE(b) << c.msg;
    // Both fields are changed while the box is up. The order must still carry 0.0500 and 1, as
    // confirmed, and not 0.9000 and 7.
    f->pContactPrice->setText("0.9000", std::nullopt, false);
    f->pContactAmount->setText("7", std::nullopt, false);
    b->blockcomple()(0);
    ASSERT_TRUE(waitFor(5404, 1)) << c.msg;
    EXPECT_EQ(seen(5404).at(0).field("Price"), "0.0500") << c.msg;
    EXPECT_EQ(seen(5404).at(0).field("volume"), "1") << c.msg;
    ASSERT_TRUE(until([&] { return f->CurStockCode.empty(); })) << c.msg;
    closeBoxes();
    // The same steps as TearDown, done in each round because the next round makes a new form in
    // the same window.
    f->onSetViewRequest(false);
    f->removeFromSuperview();
    form.reset();
  }
}

}  // namespace

#include "KVXUIBaseVCMsg.h"
#include "KVXUIReportGridView.h"
#include "kvxOptionSearchView.h"

namespace {

using namespace optiontest;

// Gives 0 while there is no grid or no data, so it can be polled before the first answer arrives.
size_t dayListRows(const kvxTradeSearchView& l) {
  return l.pGridView ? l.pGridView->ayData().value_or(KVXGridRows{}).size() : 0;
}

// Needs a grid with data and an existing row, so callers wait on dayListRows first. Rows and
// columns count from 0.
std::string dayListCell(const kvxTradeSearchView& l, size_t row, size_t column) {
  return kvxTradeSearchView::CellText(l.pGridView->ayData()->at(row), static_cast<int64_t>(column));
}

// The query page's 当日委托 and 当日成交: the morning's orders from the demo server with the
// options token, then a close placed on the form joins both lists on 刷新.
// One options ledger behind the screens: a filled opening buy shows in 持仓查询 and in what the
// sell-to-close and exercise lists offer; its exercise answers, and 行权查询 lists it.
TEST_F(HeldForms, AnOpeningBuyIsHeldOfferedToCloseAndExercisedOnEveryScreen) {
  // The buy is placed in the ledger without a form. Everything after it checks that separate
  // screens read this one holding.
  auto buy = accounts->answer(kvxsim::simRequest(5404, {{"Token", accounts->tokenOf(kvxsim::kSimOptionAccount)},
                                                        {"optionCode", "10001310"},
                                                        {"Price", "0.1000"},
                                                        {"volume", "3"},
                                                        {"Direction", "B"},
                                                        {"entrustprop", "130"},
                                                        {"octype", "O"},
                                                        {"coveredflag", "0"},
                                                        {"WTAccount", "O880801001"}}));
  ASSERT_EQ(kvxsim::simField(buy, "ErrorNo"), "");

  KVXUIBaseVCMsg::OnTradeOptionMsg(17622, ns::Value(), ns::Value());
  screen.driver.advance(1);
  auto vc = std::dynamic_pointer_cast<kvxOptionSearchViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "持仓查询");
  ASSERT_TRUE(waitFor(5410, 1));
  EXPECT_EQ(seen(5410).at(0).field("tokentype"), "8");
  // The query sends no side and so lists every position, while the sell to close form sends "0"
  // and gets the long ones only.
  EXPECT_EQ(seen(5410).at(0).field("optionside"), "");
  // Three positions are there already and the new one comes last, at index 3.
  ASSERT_TRUE(until([&] { return dayListRows(*vc->pSearchView()) == 4; }));
  EXPECT_EQ(dayListCell(*vc->pSearchView(), 3, 0), "10001310");
  EXPECT_EQ(dayListCell(*vc->pSearchView(), 3, 2), "权利仓");
  EXPECT_EQ(dayListCell(*vc->pSearchView(), 3, 3), "3");
  png("option_positions_query");
  nav->popToRootViewControllerAnimated(false);
  screen.driver.settle();

  // What a sell closes: the long contracts, the new one among them.
  auto close = make<kvxOptionPositionView>(17613);
  close->kvxDroplistViewGetData(*close->pStockCodeList);
  ASSERT_TRUE(until([&] { return close->ayContactData.size() == 2; }));
  EXPECT_EQ(kvxOptionText(close->ayContactData[1].dictionary(), "kvxOptionContactCode"), "10001310");
  close->pStockCodeList->doHideList();
  // The close form leaves the window before the exercise form is made, since the fixture will only
  // track the newer one.
  form->removeFromSuperview();
  form.reset();

  auto f = make<kvxOptionExerciseView>(17618);
  f->kvxDroplistViewGetData(*f->pStockCodeList);
  ASSERT_TRUE(until([&] { return f->ayContactData.size() == 2; }));
  f->pStockCodeList->setSelectindex(1);
  f->kvxDroplistView_didSelectIndex(*f->pStockCodeList, 1);
  f->pStockCodeList->doHideList();
  // The new contract allows 3 and the other held one 5, so this value also shows that the second
  // row was the one taken.
  ASSERT_TRUE(until([&] { return f->nsCanUseAmount == "3"; }));
  f->pContactAmount->setText("2", std::nullopt, false);
  f->OnSendBuySellData();
  ASSERT_TRUE(box());
  box()->blockcomple()(0);
  ASSERT_TRUE(until([&] { return lastBox().find("委托成功") != std::string::npos; })) << lastBox();
  EXPECT_EQ(heldOf("OPTB", "10001310"), 3);  // held back until the exercise day is over
  closeBoxes();
  form->removeFromSuperview();
  form.reset();

  KVXUIBaseVCMsg::OnTradeOptionMsg(17623, ns::Value(), ns::Value());
  screen.driver.advance(1);
  auto exercises = std::dynamic_pointer_cast<kvxOptionSearchViewController>(nav->topViewController());
  ASSERT_TRUE(exercises);
  EXPECT_EQ(exercises->kvxTitleView()->nsTitle(), "行权查询");
  // The request asks for octype X, so the opening buy from the start of the test is not listed and
  // the exercise stands alone.
  ASSERT_TRUE(until([&] { return dayListRows(*exercises->pSearchView()) == 1; }));
  EXPECT_EQ(dayListCell(*exercises->pSearchView(), 0, 1), "行权");
  EXPECT_EQ(dayListCell(*exercises->pSearchView(), 0, 3), "2");
  EXPECT_EQ(dayListCell(*exercises->pSearchView(), 0, 4), "已报");
  EXPECT_EQ(seen(5412).back().field("octype"), "X");
}

// Checks that the order list and the fill list both pick up an order placed while the list's
// screen is still on the navigation stack.
TEST_F(HeldForms, TheDaysOrdersAndFillsListTheMorningsAndTheOnePlaced) {
  KVXUIBaseVCMsg::OnTradeOptionMsg(17620, ns::Value(), ns::Value());
  screen.driver.advance(1);  // the push slides in
  auto vc = std::dynamic_pointer_cast<kvxOptionSearchViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "当日委托");
  auto list = vc->pSearchView();
  ASSERT_TRUE(list);
  ASSERT_TRUE(waitFor(5412, 1));
  EXPECT_EQ(seen(5412).at(0).field("tokentype"), "8");
  ASSERT_TRUE(until([&] { return dayListRows(*list) == 2; }));
  EXPECT_EQ(dayListCell(*list, 0, 1), "买入开仓");
  EXPECT_EQ(dayListCell(*list, 0, 2), "0.0500");
  EXPECT_EQ(dayListCell(*list, 0, 4), "已成");
  EXPECT_EQ(dayListCell(*list, 1, 4), "已撤");
  EXPECT_EQ(dayListCell(*list, 1, 7), "10001361");
  png("option_day_orders");

  // A sell to close of two, confirmed on the form.
  auto f = make<kvxOptionPositionView>(17613);
  f->kvxDroplistViewGetData(*f->pStockCodeList);
  ASSERT_TRUE(until([&] { return f->ayContactData.size() == 1; }));
  f->pStockCodeList->setSelectindex(0);
  f->kvxDroplistView_didSelectIndex(*f->pStockCodeList, 0);
  f->pStockCodeList->doHideList();
  ASSERT_TRUE(until([&] { return f->nsCanUseAmount == "5"; }));
  f->pContactAmount->setText("2", std::nullopt, false);
  f->OnSendBuySellData();
  auto b = box();
  ASSERT_TRUE(b);
  b->blockcomple()(0);
  ASSERT_TRUE(waitFor(5404, 1));
  ASSERT_TRUE(until([&] { return heldOf("OPTB", "10001350") == 3; }));
  ASSERT_TRUE(until([&] { return f->CurStockCode.empty(); }));  // the answer is in
  closeBoxes();
  form->removeFromSuperview();
  form.reset();

  // The search is limited to this screen's view, so a button with the same words elsewhere cannot
  // be tapped by mistake.
  ui::View* refresh = screen.driver.findByText("刷新", vc->view().get());
  ASSERT_TRUE(refresh);
  screen.driver.tap(refresh);
  ASSERT_TRUE(waitFor(5412, 2));
  ASSERT_TRUE(until([&] { return dayListRows(*list) == 3; }));
  EXPECT_EQ(dayListCell(*list, 2, 1), "卖出平仓");
  EXPECT_EQ(dayListCell(*list, 2, 3), "2");
  EXPECT_EQ(dayListCell(*list, 2, 7), "10001350");

  // The router's 当日成交 while the list is open opens its own screen.
  KVXUIBaseVCMsg::OnTradeOptionMsg(17621, ns::Value(), ns::Value());
  screen.driver.advance(1);
  auto fills = std::dynamic_pointer_cast<kvxOptionSearchViewController>(nav->topViewController());
  ASSERT_TRUE(fills);
  ASSERT_NE(fills, vc);
  EXPECT_EQ(fills->kvxTitleView()->nsTitle(), "当日成交");
  // Of the three orders one was cancelled and has no fill, which leaves two: the morning's
  // purchase and the close just placed.
  ASSERT_TRUE(until([&] { return dayListRows(*fills->pSearchView()) == 2; }));
  EXPECT_EQ(dayListCell(*fills->pSearchView(), 0, 4), "2500.00");
  EXPECT_EQ(dayListCell(*fills->pSearchView(), 1, 1), "卖出平仓");
  png("option_day_fills");
}

// The options account's money: 资金查询 and 资金流水 ask the ordinary lists' functions with the
// options token, so they read the options account (where premiums and strikes are paid).
TEST_F(HeldForms, TheMoneyListsReadTheOptionsAccount) {
  struct {
    int64_t msg;
    int action;
    const char* title;
  } lists[] = {{17624, 116, "资金查询"}, {17625, 125, "资金流水"}};
  for (const auto& l : lists) {
    KVXUIBaseVCMsg::OnTradeOptionMsg(l.msg, ns::Value(), ns::Value());
    screen.driver.advance(1);
    auto vc = std::dynamic_pointer_cast<kvxOptionSearchViewController>(nav->topViewController());
    ASSERT_TRUE(vc) << l.msg;
    EXPECT_EQ(vc->kvxTitleView()->nsTitle(), l.title);
    // The two lists use different functions, so the first request of each can be read without
    // clearing the record between rounds.
    ASSERT_TRUE(waitFor(l.action, 1)) << l.msg;
    EXPECT_EQ(seen(l.action).at(0).field("tokentype"), "8");
    if (l.action == 116) {
      char balance[32];
      // The expected text is made from the ledger's balance with two decimals, so a list that read
      // a different account would not match.
      std::snprintf(balance, sizeof balance, "%.2f", accounts->customer(kvxsim::kSimOptionAccount)->balance);
      ASSERT_TRUE(until([&] { return dayListRows(*vc->pSearchView()) == 1; }));
      EXPECT_EQ(dayListCell(*vc->pSearchView(), 0, 1), balance);
      png("option_funds");
    }
    // Back to the root, so that the top screen in the next round is the one that round opened.
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
  }
}

}  // namespace
