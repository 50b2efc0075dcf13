// The transfer form and its screens against the simulator's demo accounts: the lists from
// the login's model, the password rows by the bank's flag, the amount checks, the
// confirmation, one request per confirmation, the passwords leaving the model, demo money
// moving and the funds asked again, the credit funds (406), the lost answer; the tab screen,
// the multi-bank screen and PNGs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <initializer_list>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUIMessageBox.h"
#include "SimTradeBank.h"
#include "kvxBankDealerView.h"
#include "kvxCardBankTransform.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxRouterSupport.h"
#include "kvxStockBankCardViewController.h"
#include "kvxTestBundle.h"
#include "kvxTradeBankTestSupport_test.h"
#include "kvxUIDroplistView.h"
#include "kvx_testing.h"
#include "kvxUIBaseControlsView.h"
#include "kvxUITradeWithDrawViewController.h"
#include "kvxUIVCBaseView.h"

namespace {

using namespace std::chrono_literals;

// The fixture keeps a single form in `form`, and rowShown, label and type go straight through it,
// so open() has to run before them. The screen tests at the end leave it null and use the forms
// that the screens build.
struct BankTest : tradetest::TradeBankFixture {
  std::shared_ptr<kvxBankDealerView> form;

  void SetUp() override {
    TradeBankFixture::SetUp();
    kvxRegisterTradeQueryScreens();
    kvxRegisterTradeBankScreens();
  }
  // make() put the form on the trade channel, so it is taken off there before the pointer is let
  // go. With no trade channel there is nothing to remove it from and the reset alone is enough.
  void dropForm() override {
    if (form)
      if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(form);
    form.reset();
  }
  // nMsgType has to be set before setFrame, because setFrame lays out from that number's form file
  // and asks the funds by it. A form left alone after make() would lay out as 3808.
  std::shared_ptr<kvxBankDealerView> open(int64_t msg) {
    form = kvxBankDealerView::make();
    form->nMsgType = msg;
    screen.window->addSubview(form);
    form->setFrame(cg::Rect(0, 20, 375, 600));
    screen.driver.settle();
    return form;
  }
  // False means either that the layout has no such row or that the row is hidden. A false result
  // therefore doesn't tell the two apart, while a true one proves that the row is present and
  // visible.
  bool rowShown(const char* image) {
    auto* cell = form->kvxTableView->getCellWithFlag(image);
    return cell && !cell->isHidden();
  }
  std::string label(int64_t tag) { return form->kvxTableView->GetLabelText(tag).value_or(""); }
  void type(int64_t tag, const std::string& text) { form->kvxTableView->setEditorText(text, std::nullopt, tag); }
  std::shared_ptr<KVXUIMessageBox> box() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
  // Moves the screen's clock on by 0.05 s per try, so timers and answers can run between looks. It
  // looks at the last shown box and matches a part of its text, so whatever else the message says
  // doesn't matter.
  bool waitBox(const std::string& part) {
    return until([&] {
      screen.driver.advance(0.05);
      auto b = box();
      return b && b->m_nsContent().find(part) != std::string::npos;
    });
  }
};

TEST_F(BankTest, SecuritiesToBankMovesDemoMoneyAndAsksTheFundsAgain) {
  loginOrdinary();
  open(3809);
  // The fund query on layout feeds the available amount of the selected bank.
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 194));
  // The request having reached the simulator doesn't mean the form has handled the answer, hence
  // the polling. On failure the message prints model=0 for no model, 1 for a model without bank
  // information and 2 for one that has it.
  ASSERT_TRUE(until([&] { return label(3000) == "150000.00"; })) << "label=" << label(3000) << " banks=" << form->ayBank.size() << " model=" << (form->model() ? (form->model()->HaveBankInfo() ? 2 : 1) : 0) << " table=" << (form->kvxTableView->getViewWithTag(3000) ? 1 : 0) << " acct=" << label(3001);
  EXPECT_EQ(form->ayMoney, (std::vector<std::string>{"人民币", "美元"}));
  EXPECT_EQ(form->ayBank, (std::vector<std::string>{"海岳银行", "青川银行"}));
  EXPECT_EQ(label(3001), "88**01");  // masked as on every screen; the request below has it whole
  // "3245": no bank password out, the fund password.
  EXPECT_FALSE(rowShown("KVXYHMM"));
  EXPECT_TRUE(rowShown("KVXZJMM"));

  // A positive amount can still be refused: 0.001 is less than a hundredth, and it gets the
  // invalid amount text instead of the confirmation box.
  type(2000, "0.001");
  form->Check();
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "输入金额无效，请重新输入!");
  closeBoxes();

  type(2000, "100");
  type(2002, kvxsim::kSimTradePassword);
  form->Check();
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->tag(), kvxBankDealerView::kConfirmTag);
  EXPECT_EQ(box()->m_nsContent(), "转账币种: 人民币\r\n转账银行: 海岳银行\r\n转账金额: 100\r\n\r\n确认操作？");
  // The box is kept because it is answered twice below. After the first answer box() could return
  // another box or null. Index 0 is the button that confirms.
  auto confirm = box();
  form->KVXUIMessageBox_clickedButtonAtIndex(*confirm, 0);
  // Both typed passwords left the model with the request; a second confirmation waits.
  EXPECT_EQ(form->model()->sDealerPW, "");
  EXPECT_EQ(form->model()->sBankPW, "");
  EXPECT_TRUE(form->TransferOutstanding());
  // The same box is confirmed again while the transfer is outstanding, and the single 126 request
  // counted at the end shows that this sent nothing. Check() is also silent in that state, which
  // is tested by the number of boxes staying the same, whatever that number is.
  form->KVXUIMessageBox_clickedButtonAtIndex(*confirm, 0);
  size_t boxes = KVXUIMessageBox::shownBoxCount();
  form->Check();
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), boxes);

  ASSERT_TRUE(sim.waitForRequests(1, 5s, 126));
  auto req = sim.requests(126)[0];
  // "1" is the direction from securities to bank; the credit test further down sees "0" for money
  // coming in from the bank.
  EXPECT_EQ(req.field("BANKDIRECTION"), "1");
  EXPECT_EQ(req.field("ACCOUNT"), kvxsim::kSimPtAccount);
  EXPECT_EQ(req.field("BANKVOLUME"), "100");
  EXPECT_EQ(req.field("BANKINDENT"), "1001");
  ASSERT_TRUE(waitBox("证券转银行成功"));
  // The fallback "x" makes a missing editor fail the comparison; with an empty fallback it would
  // pass as a cleared one.
  EXPECT_EQ(form->kvxTableView->GetEidtorText(2000).value_or("x"), "");
  EXPECT_EQ(form->kvxTableView->GetEidtorText(2002).value_or("x"), "");
  // 0.1 s later the funds again, and they show the move.
  size_t asked = sim.requests(194).size();
  // kRequeryMs is 100, so 0.11 s takes the clock just past the delayed query. waitForRequests
  // takes the total so far, which is why the earlier count plus one is awaited.
  screen.driver.advance(0.11);
  ASSERT_TRUE(sim.waitForRequests(asked + 1, 5s, 194));
  ASSERT_TRUE(until([&] { return label(3000) == "149900.00"; }));
  // The bank side is counted in hundredths: the 100 sent adds 10000 here, and the 50 drawn in the
  // next test takes 5000. The form's label shows whole units, 150000.00 less 100 giving 149900.00.
  EXPECT_EQ(bank->bankBalance(kvxsim::kSimPtAccount, "1001"), 5010000);
  EXPECT_EQ(sim.requestCount(126), 1u);
}

TEST_F(BankTest, BankToSecuritiesShowsBothPasswordsAndTheCounterChecksThem) {
  loginOrdinary();
  open(3808);
  EXPECT_TRUE(rowShown("KVXYHMM"));
  EXPECT_TRUE(rowShown("KVXZJMM"));
  EXPECT_FALSE(rowShown("KVXKYJE"));
  EXPECT_EQ(sim.requestCount(194), 0u);  // no fund query for this type
  type(2000, "50");
  // A wrong bank password. The form doesn't judge it: the confirmation still comes up, the request
  // goes out and the refusal arrives as the answer.
  type(2001, "000000");
  type(2002, kvxsim::kSimTradePassword);
  png("bank_transfer_form_both_passwords");
  form->Check();
  form->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  ASSERT_TRUE(waitBox("银行密码错误"));
  // A refusal is an answer too, so it ends the outstanding transfer. If it didn't, the doOK()
  // below would do nothing.
  EXPECT_FALSE(form->TransferOutstanding());
  closeBoxes();
  // A bank with the flag "0" asks none, and its request carries no bank password.
  form->kvxTableView->setComBoxText("青川银行", 1001);
  form->model()->SetBank("青川银行");
  type(2000, "50");
  // A bank password is typed on purpose although this bank asks none; the request must leave it
  // out and not pass on what the editor holds.
  type(2001, "999999");
  // doOK() sends at once, without the confirmation box that Check() puts up first.
  form->doOK();
  // The refused transfer above was the first 126, so this one is the second and is read at index
  // 1.
  ASSERT_TRUE(sim.waitForRequests(2, 5s, 126));
  EXPECT_EQ(sim.requests(126)[1].field("BANKPASSWORD"), "");
  EXPECT_EQ(sim.requests(126)[1].field("BANKPWDFLAG"), "0");
  ASSERT_TRUE(waitBox("银行转证券成功"));
  EXPECT_EQ(bank->bankBalance(kvxsim::kSimPtAccount, "1002"), 2995000);
  // Any amount, even none, is taken for a balance query: the message is the answer.
}

TEST_F(BankTest, ChoosingACurrencyRebuildsTheBanks) {
  loginOrdinary();
  open(3811);
  form->kvxTableView->setComBoxText("美元", 1000);
  auto list = std::dynamic_pointer_cast<kvxUIDroplistView>(form->kvxTableView->getViewWithTag(1000));
  ASSERT_TRUE(list);
  // Index 1 is 美元 in ayMoney. The two banks offered for 人民币 shrink to the one that handles
  // dollars, and the bank list shows it without a further choice.
  form->kvxDroplistView_didSelectIndex(*list, 1);
  EXPECT_EQ(form->ayBank, (std::vector<std::string>{"海岳银行"}));
  EXPECT_EQ(form->kvxTableView->getComBoxText(1001), "海岳银行");
  type(2001, kvxsim::kSimBankPassword);
  // No amount was typed: a balance query passes the check without one, and its confirmation text
  // has no amount line.
  form->Check();
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "查询币种: 美元\r\n查询银行: 海岳银行\r\n\r\n确认操作？");
  form->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 128));
  // The request carries the currency's code, not the name shown in the list.
  EXPECT_EQ(sim.requests(128)[0].field("MONEYTYPE"), "1");
  ASSERT_TRUE(waitBox("海岳银行余额"));
}

TEST_F(BankTest, CreditFundsSkipTheHeaderAndTheTransferCarriesTheTokenType) {
  loginCredit();
  open(3951);
  // The credit account has its own numbers: 406 asks the funds where the ordinary form sends 194,
  // and 425 carries the transfer where it sends 126. Both bear the tokentype field.
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 406));
  EXPECT_EQ(sim.requests(406)[0].field("tokentype"), "1");
  ASSERT_TRUE(until([&] { return label(3000) == "300000.00"; }));
  EXPECT_EQ(form->nsKYMoney, "300000.00");
  type(2000, "10");
  type(2002, kvxsim::kSimTradePassword);
  form->doOK();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 425));
  EXPECT_EQ(sim.requests(425)[0].field("tokentype"), "1");
  EXPECT_EQ(sim.requests(425)[0].field("ACCOUNT"), kvxsim::kSimCreditAccount);
  ASSERT_TRUE(waitBox("证券转银行成功"));
}

TEST_F(BankTest, InternalTransferNeedsBothAccounts) {
  loginOrdinary();
  // The further fund accounts (340) as the login screen stores them.
  auto more = std::make_shared<kvxNewMSParse>();
  // The first line holds the column titles and the others one account each. Account and bank name
  // become the entry, so 880001 with 海岳银行 gives "(880001)海岳银行". The two numbers differ in length,
  // which gives the mask two cases to handle.
  more->setDictvalue(ns::Dictionary{{"GRID", "资金账号|银行代码|银行名称|币种代码|币种\r\n880001|1001|海岳银行|0|人民币\r\n"
                                             "8800012|1002|青川银行|0|人民币\r\n"}});
  // This has to come before open(), because the form fills its account lists from the login while
  // it lays itself out.
  kvxJYLoginInfo::GetCurJYLoginInfo(0)->saveMoreAccountToDealerInfo(*more);
  open(3845);
  EXPECT_EQ(form->ayAccount, (std::vector<std::string>{"(880001)海岳银行", "(8800012)青川银行"}));
  type(2000, "5");
  // One list is emptied at a time so that each refusal can be told by its text: 1003 is the
  // account paid from, 1002 the account paid into.
  form->kvxTableView->setComBoxText("", 1003);
  form->doOK();
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "转出账号不能为空！");
  closeBoxes();
  form->kvxTableView->setComBoxText("(880001)海岳银行", 1003);
  form->kvxTableView->setComBoxText("", 1002);
  form->doOK();
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "转入账号不能为空！");
  EXPECT_EQ(sim.requestCount(344), 0u);
  closeBoxes();
  // The lists show the accounts by the app's one mask; the transfer sends them whole.
  auto list = [&](int64_t tag) {
    return std::dynamic_pointer_cast<kvxUIDroplistView>(form->kvxTableView->getViewWithTag(tag));
  };
  for (int64_t tag : {1002, 1003}) {
    ASSERT_TRUE(list(tag));
    // The mask keeps two digits at either end of the six-digit account and three at either end of
    // the seven-digit one. The shown texts must stay distinct, since the form finds the whole
    // entry again by the shown one.
    EXPECT_EQ(*list(tag)->ayValue(), (std::vector<std::string>{"(88**01)海岳银行", "(880*012)青川银行"})) << tag;
  }
  list(1003)->setSelectindex(0);
  form->kvxDroplistView_didSelectIndex(*list(1003), 0);
  list(1002)->setSelectindex(1);
  form->kvxDroplistView_didSelectIndex(*list(1002), 1);
  EXPECT_EQ(form->kvxTableView->getComBoxText(1002), "(880*012)青川银行");
  form->doOK();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 344));
  // The way back from the list: "(880*012)青川银行" leads to the whole entry "(8800012)青川银行", and the
  // text between its brackets is sent. A masked number in either field would name no account.
  EXPECT_EQ(sim.requests(344)[0].field("OUTFUNDACCOUNT"), "880001");
  EXPECT_EQ(sim.requests(344)[0].field("INFUNDACCOUNT"), "8800012");
}

TEST_F(BankTest, ADroppedTransferIsUnknownNotResentAndTheFundsAskedOnceConnected) {
  loginOrdinary();
  open(3809);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 194));
  // The simulator reads the 126 and then loses the connection, yet the money does move, as the
  // final 149900.00 shows. In this case sending again would pay twice.
  accounts->dropAfterReading(126, true);
  type(2000, "100");
  type(2002, kvxsim::kSimTradePassword);
  form->doOK();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 126));
  // Counted after the transfer has arrived, so a higher number later can come only from the query
  // made once the channel is back.
  size_t asked = sim.requests(194).size();
  ASSERT_TRUE(until([&] {
    screen.driver.advance(1);
    auto b = box();
    return b && b->m_nsContent().find("转账结果未知") != std::string::npos;
  }, 20s));
  ASSERT_TRUE(until([&] {
    screen.driver.advance(1);
    return sim.requests(194).size() > asked;
  }, 30s));
  ASSERT_TRUE(until([&] { return label(3000) == "149900.00"; }));
  // The loss ended the outstanding state just as an answer would, so the form can be used again,
  // and the count below shows that the transfer was not repeated.
  EXPECT_FALSE(form->TransferOutstanding());
  EXPECT_EQ(sim.requestCount(126), 1u);
}

TEST_F(BankTest, NoPasswordReachesTheLogWithEveryLogFlagOn) {
  loginOrdinary();
  // The flags outlive this test, so the old value is kept and put back. 0x7fffffff sets all the
  // bits of a non-negative int32_t.
  int32_t flags = kvxLogFlags();
  setKvxLogFlags(0x7fffffff);
  ::testing::internal::CaptureStderr();
  open(3808);
  type(2000, "20");
  // Two different strings, so a hit in the log tells which password got there. The bank password
  // is a wrong one, which still brings an answer, so sending and receiving both run with logging
  // on.
  type(2001, "864213");
  type(2002, "246813");
  form->doOK();
  // The result is stored and asserted later, because a failing ASSERT returns at once and would
  // leave stderr captured and the log flags on.
  bool answered = waitBox("银行密码错误");
  std::string err = ::testing::internal::GetCapturedStderr();
  setKvxLogFlags(flags);
  ASSERT_TRUE(answered);
  ASSERT_EQ(sim.requests(126).size(), 1u);
  EXPECT_EQ(sim.requests(126)[0].field("FETCHPASSWORD"), "246813");  // it did go out
  std::ifstream in(kvxLogFilePath(), std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string* text : {&err, &log}) {
    EXPECT_EQ(text->find("864213"), std::string::npos);
    EXPECT_EQ(text->find("246813"), std::string::npos);
  }
  EXPECT_EQ(form->model()->sBankPW, "");
  EXPECT_EQ(form->model()->sDealerPW, "");
}

// --- screens ---

TEST_F(BankTest, TheTabScreenSelectsTheFirstTabWhenNoneMatchesAndOpensTheHistory) {
  loginOrdinary();
  // No tab has the number 3809; the tabs are 12330 to 12332. The screen falls back to the first
  // one and takes over its number.
  KVXUIBaseVCMsg::OnTradeMsg(3809, ns::Value(), ns::Value());
  screen.driver.settle();
  auto vc = std::dynamic_pointer_cast<kvxStockBankCardViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  ASSERT_EQ(vc->ayViews.size(), 3u);
  EXPECT_EQ(vc->nMsgType(), 12330);
  EXPECT_FALSE(vc->ayViews[0]->isHidden());
  EXPECT_TRUE(vc->ayViews[1]->isHidden());
  EXPECT_TRUE(vc->ayViews[2]->isHidden());
  for (int64_t m : {12330, 12331, 12332})
    EXPECT_TRUE(vc->kvxBaseView()->viewWithTag(m + kvxStockBankCardViewController::kViewTagOffset));
  // The chosen tab asks its funds.
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 194));
  screen.driver.advance(0.5);
  png("bank_transfer_tabs");
  // Swiping left on the last tab slides to the first.
  ASSERT_TRUE(vc->kvxTagView->kvxTagView_setSelectIndex(2));
  // From index 2, the last of three tabs, the swipe wraps round to index 0. The slide runs on the
  // screen's clock, so 0.3 s pass before the hidden flags are read.
  vc->kvxOnSwipe(2, *vc->ayViews[2]);
  screen.driver.advance(0.3);
  EXPECT_FALSE(vc->ayViews[0]->isHidden());
  EXPECT_TRUE(vc->ayViews[2]->isHidden());
  // The toolbar's 3302 leads to the history by message number, which for the tab 12330 is 12363.
  vc->OnToolbarMenuTag(3302);
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12363}));
}

// The credit menu's 银证转账 (15003) is no form's number: its screen holds the credit tabs,
// whose forms move the credit account's money on the credit session.
TEST_F(BankTest, TheCreditMenusTransferOpensTheCreditFormsOnTheCreditAccount) {
  loginCredit();
  KVXUIBaseVCMsg::OnTradeMsg(15003, ns::Value(), ns::Value());
  screen.driver.settle();
  auto vc = std::dynamic_pointer_cast<kvxStockBankCardViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->ayData, kvxStockBankCardViewController::BuiltInTabsOf(15100));
  EXPECT_EQ(vc->nMsgType(), 15100);
  EXPECT_EQ(kvxStockBankCardViewController::HistoryMsgOf(vc->nMsgType()), 15202);
  auto in = std::dynamic_pointer_cast<kvxBankDealerView>(vc->ayViews.at(0));
  ASSERT_TRUE(in);
  EXPECT_FALSE(in->isHidden());
  EXPECT_EQ(in->nMsgType, 15100);
  auto credit = kvxJYLoginInfo::GetCurJYLoginInfo(1);
  ASSERT_TRUE(credit);
  // The form must hold the very model of the credit login, entry 1, and not a copy or the ordinary
  // login's; the lists and the request are built from it.
  EXPECT_EQ(in->model(), credit->pBDTranseInfo());
  const double before = accounts->customer(kvxsim::kSimCreditAccount)->available;
  const double ordinary = accounts->customer(kvxsim::kSimPtAccount)->available;
  // The fixture's type() writes to `form`, which is null here, so the editors are filled through
  // the tab's own table.
  in->kvxTableView->setEditorText("10", std::nullopt, 2000);
  in->kvxTableView->setEditorText(kvxsim::kSimBankPassword, std::nullopt, 2001);
  in->kvxTableView->setEditorText(kvxsim::kSimTradePassword, std::nullopt, 2002);
  in->doOK();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 425));
  EXPECT_EQ(sim.requestCount(126), 0u);
  EXPECT_EQ(sim.requests(425)[0].field("tokentype"), "1");
  EXPECT_EQ(sim.requests(425)[0].field("BANKDIRECTION"), "0");
  ASSERT_TRUE(until([&] {
    screen.driver.advance(0.05);
    // The account gains 10; the limit of 9.99 leaves room for rounding in the doubles. The
    // ordinary account must not change at all.
    return accounts->customer(kvxsim::kSimCreditAccount)->available > before + 9.99;
  }));
  EXPECT_DOUBLE_EQ(accounts->customer(kvxsim::kSimPtAccount)->available, ordinary);
}

TEST_F(BankTest, TheCreditTabsSelectTheirNumberAndTheMultiBankScreenHasItsTitle) {
  loginCredit();
  auto vc = std::dynamic_pointer_cast<kvxStockBankCardViewController>(kvxMakeScreen("kvxStockBankCardViewController"));
  ASSERT_TRUE(vc);
  vc->setNMsgType(15101);
  nav->pushViewController(vc, false);
  screen.driver.settle();
  EXPECT_EQ(vc->ayData, kvxStockBankCardViewController::BuiltInTabsOf(15101));
  // 15101 is itself one of the credit tabs, so it is selected in its own place, the second, with
  // no fall back to the first.
  EXPECT_EQ(vc->nCurrentIndex, 1);
  EXPECT_FALSE(vc->ayViews[1]->isHidden());
  EXPECT_EQ(kvxStockBankCardViewController::HistoryMsgOf(vc->nMsgType()), 15202);
  // Back to the root without animation, so the multi-bank screen is pushed onto a stack that no
  // longer holds the tab screen.
  nav->popToRootViewControllerAnimated(false);

  auto multi = std::dynamic_pointer_cast<kvxUIDFCGBankDealerViewController>(
      kvxMakeScreen("kvxUIDFCGBankDealerViewController"));
  ASSERT_TRUE(multi);
  multi->setNMsgType(12510);
  nav->pushViewController(multi, false);
  screen.driver.settle();
  EXPECT_EQ(multi->kvxTitleView()->nsTitle(), "卡转证券");
  EXPECT_TRUE(multi->kvxBaseView()->viewWithTag(6801));
  EXPECT_TRUE(multi->kvxBaseView()->viewWithTag(3599));
  EXPECT_EQ(kvxUIDFCGBankDealerViewController::DefaultTitleOf(3845), "资金内转");
  EXPECT_EQ(kvxUIBankDealerViewController::DefaultTitleOf(3850), "银行余额");
}

}  // namespace
