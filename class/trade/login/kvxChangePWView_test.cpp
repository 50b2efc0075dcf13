// The password change against the simulator's demo ordinary account: the kinds by the
// settings, the four input messages, the confirmation, one request per confirmation, the fund
// password keeping the login, the trade password logging out to the next login and the login
// screen, the demo password really changing; the screen and its PNG.
#include "kvxChangePWView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "SimTradeBank.h"
#include "kvxJYLoginInfo.h"
#include "kvxNewMSParse.h"
#include "kvxTestBundle.h"
#include "kvxTradeBankTestSupport_test.h"
#include "kvx_testing.h"
#include "kvxUIVCBaseView.h"

namespace {

using namespace std::chrono_literals;

// Adds the form and box helpers to the bank fixture. Boxes are looked up in the global list of
// shown boxes, so a test must close old ones before it checks for a new one.
struct ChangePWTest : tradetest::TradeBankFixture {
  std::shared_ptr<kvxChangePWView> form;

  void SetUp() override {
    TradeBankFixture::SetUp();
    kvxRegisterChangePWScreens();
  }
  // The trade channel has known the form since make(), so it is removed there before the pointer
  // is dropped.
  void dropForm() override {
    if (form)
      if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(form);
    form.reset();
  }
  // The frame comes before SetDefaultData, because setFrame creates the table that fill() and the
  // list of kinds need.
  void open() {
    form = kvxChangePWView::make();
    form->nMsgType = 3807;
    screen.window->addSubview(form);
    form->setFrame(cg::Rect(0, 20, 375, 600));
    form->SetDefaultData();
  }
  void fill(const std::string& old, const std::string& fresh, const std::string& again) {
    form->kvxTableView->setEditorText(old, std::nullopt, 2000);
    form->kvxTableView->setEditorText(fresh, std::nullopt, 2001);
    form->kvxTableView->setEditorText(again, std::nullopt, 2002);
  }
  std::shared_ptr<KVXUIMessageBox> box() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
  // Each try moves the driver on a little, so answers and boxes can appear while waiting. The text
  // has to match in full.
  bool waitBox(const std::string& text) {
    return until([&] {
      screen.driver.advance(0.05);
      auto b = box();
      return b && b->m_nsContent() == text;
    });
  }
};

TEST_F(ChangePWTest, KindsFollowTheSettings) {
  auto config = KVXCSystermConfig::getShareClass();
  config->setBSupportChangeFundPW(false);
  config->setBSupportChangeTXPW(false);
  open();
  EXPECT_EQ(form->ayPWData, (std::vector<std::string>{"交易密码"}));
  config->setBSupportChangeFundPW(true);
  config->setBSupportChangeTXPW(true);
  // The settings changed after the form was filled, so it is asked to fill again. The lists are
  // rebuilt rather than extended: three entries, not four.
  form->SetDefaultData();
  EXPECT_EQ(form->ayPWData, (std::vector<std::string>{"交易密码", "资金密码", "通讯密码"}));
  EXPECT_EQ(form->ayPWType, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(form->nPWType, 1);
}

TEST_F(ChangePWTest, InputMessagesInOrderAndNothingSent) {
  open();
  // Each row passes the checks before its own. The second and third rows also have passwords that
  // differ, yet the message about the empty field wins because it is tested earlier.
  const struct {
    const char *old, *fresh, *again, *message;
  } cases[] = {{"", "1", "1", "请输入旧密码!"},
               {"1", "", "2", "请输入新密码!"},
               {"1", "2", "", "请再次输入新密码!"},
               {"1", "222222", "222223", "确认密码和新密码必须一致!"}};
  for (const auto& c : cases) {
    fill(c.old, c.fresh, c.again);
    EXPECT_FALSE(form->CheckInputPW());
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->m_nsContent(), c.message);
    // Closed so that the next row cannot pass on this row's box.
    closeBoxes();
  }
  EXPECT_EQ(sim.requestCount(112), 0u);
}

TEST_F(ChangePWTest, FundPasswordChangeKeepsTheLogin) {
  loginOrdinary();
  open();
  // 1000 is the tag under which the form fills its list of kinds.
  auto list = std::dynamic_pointer_cast<kvxUIDroplistView>(form->kvxTableView->getViewWithTag(1000));
  ASSERT_TRUE(list);
  // With the default settings the second entry is the fund password, so index 1 gives type 2,
  // which goes out as "PASSWORDTYPE" "1".
  form->kvxDroplistView_didSelectIndex(*list, 1);
  EXPECT_EQ(form->nPWType, 2);
  fill(kvxsim::kSimTradePassword, "222222", "222222");
  form->OnToolbarMenuClick(6801);
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "确认修改密码?");
  EXPECT_EQ(box()->tag(), kvxChangePWView::kConfirmTag);
  // The box is held so that the same confirmation can be given twice, as with a double tap.
  auto confirm = box();
  form->KVXUIMessageBox_clickedButtonAtIndex(*confirm, 0);
  form->KVXUIMessageBox_clickedButtonAtIndex(*confirm, 0);  // one request per change
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 112));
  EXPECT_EQ(sim.requests(112)[0].field("PASSWORDTYPE"), "1");
  EXPECT_EQ(sim.requests(112)[0].exactField("NewPassword"), "222222");
  ASSERT_TRUE(waitBox("资金密码修改成功!"));
  // Counted after the success box, by which time a second request would have had the length of a
  // whole exchange to arrive.
  EXPECT_EQ(sim.requestCount(112), 1u);
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(1));
  // The fallback "x" differs from the expected empty text, so a field that cannot be read fails
  // the check.
  EXPECT_EQ(form->kvxTableView->GetEidtorText(2000).value_or("x"), "");
}

TEST_F(ChangePWTest, TradePasswordChangeLogsOutAndTheOldPasswordFails) {
  loginOrdinary();
  open();
  // This is not the demo account's password, so the simulator refuses the change. OnChangePW is
  // called directly, which skips the confirmation box.
  fill("000000", "333333", "333333");
  form->OnChangePW();
  ASSERT_TRUE(waitBox("原密码错误"));
  // A failure keeps the fields for another try.
  EXPECT_EQ(form->kvxTableView->GetEidtorText(2001).value_or(""), "333333");
  closeBoxes();
  fill(kvxsim::kSimTradePassword, "333333", "333333");
  form->OnChangePW();
  ASSERT_TRUE(waitBox("密码修改成功，请重新登录!"));
  // The last request is read, since the refused attempt is in the list too. Type 1, the trade
  // password, goes out as "2".
  EXPECT_EQ(sim.requests(112).back().field("PASSWORDTYPE"), "2");
  EXPECT_EQ(box()->tag(), kvxChangePWView::kDoneTag);
  // The logout hangs on this button: until it is pressed the login stays, although the password
  // has already changed.
  form->KVXUIMessageBox_clickedButtonAtIndex(*box(), 0);
  screen.driver.settle();
  EXPECT_FALSE(KVXUserInfoDeal::IsTradeLogin(1));
  EXPECT_FALSE(kvxJYLoginInfo::GetCurJYLoginInfo(0));
  // "10090/?logintype=1": the trade login of the ordinary kind.
  ASSERT_EQ(numbers(), (std::vector<int64_t>{10090}));
  const ns::Value& w = routed[0].w;
  EXPECT_EQ(w.isDictionary() ? w.dictionary().get("logintype").stringValue() : w.stringValue(), "10090/?logintype=1");
  // The simulator's own record is read, which shows that the change took effect there and not just
  // in the messages.
  EXPECT_EQ(accounts->customer(kvxsim::kSimPtAccount)->password, "333333");
  // The old password is refused now.
  closeBoxes();
  // A login form is built by hand to try the old password. It is registered on the trade channel
  // like the other form, so the end of the test removes it there and from the window.
  auto login = kvxTradeLoginView::make();
  screen.window->addSubview(login);
  login->setFrame(cg::Rect(0, 0, 375, 300));
  login->pAccount->setText(kvxsim::kSimPtAccount);
  login->pPassword->setText(kvxsim::kSimTradePassword);
  login->OnLogin();
  // The text is searched for and not compared in full, since the refusal may say more around it.
  ASSERT_TRUE(until([&] {
    screen.driver.advance(0.05);
    auto b = box();
    return b && b->m_nsContent().find("密码错误") != std::string::npos;
  }));
  EXPECT_FALSE(KVXUserInfoDeal::IsTradeLogin(1));
  if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(login);
  login->removeFromSuperview();
}

// The records are made without the simulator. F1 is logged in before F2, and the later login is
// the current one.
TEST_F(ChangePWTest, LoggingOutTheCurrentLoginMakesTheNextCurrent) {
  kvxZJAccountInfo acc;
  for (const char* fund : {"F1", "F2"}) {
    acc.setNsAccount(fund);
    auto a = std::make_shared<kvxNewMSParse>();
    a->setDictvalue(ns::Dictionary{{"FUNDACCOUNT", std::string(fund)}});
    ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*a, "pw", &acc, 0));
  }
  ASSERT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(0)->nsFundAccount(), "F2");
  // F2 goes and F1 moves up, so the trade state still counts as logged in. The second call removes
  // the last login, and the state falls with it.
  kvxChangePWView::SetOutCurLoginAccount(0);
  ASSERT_TRUE(kvxJYLoginInfo::GetCurJYLoginInfo(0));
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(0)->nsFundAccount(), "F1");
  EXPECT_TRUE(KVXUserInfoDeal::IsTradeLogin(1));
  kvxChangePWView::SetOutCurLoginAccount(0);
  EXPECT_FALSE(KVXUserInfoDeal::IsTradeLogin(1));
}

TEST_F(ChangePWTest, TheRouterOpensTheScreen) {
  loginOrdinary();
  // The number takes the real route: it finds the class registered in SetUp and pushes its screen.
  KVXUIBaseVCMsg::OnTradeMsg(3807, ns::Value(), ns::Value());
  screen.driver.settle();
  auto vc = std::dynamic_pointer_cast<kvxUIChangePWViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  ASSERT_TRUE(vc->pChangeView);
  // The screen hands its message number on to the form it creates.
  EXPECT_EQ(vc->pChangeView->nMsgType, 3807);
  EXPECT_EQ(vc->nsTitle(), "修改密码");
  // Text is put in the old password field so that the picture shows it filled.
  vc->pChangeView->kvxTableView->setEditorText("111111", std::nullopt, 2000);
  screen.driver.advance(0.5);
  png("trade_change_password");
}

}  // namespace
