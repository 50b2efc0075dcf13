#include "kvxUISysLoginViewController.h"

#include <gtest/gtest.h>

#include <memory>

#include "SimStockSearch.h"
#include "kvxKeyChain.h"
#include "kvxMoblieStockComm.h"
#include "kvxRouterSupport.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxUIProgressView.h"
#include "kvxUISysLoginView.h"
#include "kvxUserData.h"
#include "kvxQuoteViewsTestSupport_test.h"

namespace {

using namespace tradetest;
using namespace std::chrono_literals;

struct SysLoginTest : TradeFixture {
  std::unique_ptr<kvxsim::StockSearch> verify;
  void SetUp() override {
    TradeFixture::SetUp();
    verify = std::make_unique<kvxsim::StockSearch>(sim);
    kvxRegisterSysLoginScreens();
    auto ch = kvxMoblieStockComm::getSharezxInstance();
    auto probe = std::make_shared<qvtest::ConnectProbe>();
    ch->addObj(probe);
    ch->onInitGCDDataSocket();
    ASSERT_TRUE(until([&] { return probe->connects > 0; }));
    ch->removeObj(probe);
  }
  void TearDown() override {
    verify.reset();
    TradeFixture::TearDown();
  }
  std::shared_ptr<kvxUISysLoginViewController> open(int64_t msg = 12310) {
    auto vc = std::dynamic_pointer_cast<kvxUISysLoginViewController>(kvxMakeScreen("kvxUISysLoginViewController"));
    EXPECT_TRUE(vc);
    kvxTell(vc, "setMsgID:MsgInfo:LPARAM:", {ns::Value(msg), ns::Value(), ns::Value()});
    return vc;
  }
  void show(const std::shared_ptr<kvxUISysLoginViewController>& vc) {
    nav->pushViewController(vc, false);
    screen.window->layoutIfNeeded();
    screen.driver.settle();
  }
  std::string sendTitle(kvxUISysLoginView& f) {
    auto state = f.pSendBtn->isEnabled() ? ui::ControlStateNormal : ui::ControlStateDisabled;
    return f.pSendBtn->titleForState(state).value_or("");
  }
};

TEST_F(SysLoginTest, CodeByTextMessageThenTheServerVerifiesIt) {
  auto vc = open();
  show(vc);
  auto& f = *vc->pLoginView;
  EXPECT_TRUE(f.pImageView->isHidden());
  EXPECT_FALSE(f.pInfoLabel->isHidden());
  // Ten digits: "下一步" stays grey and the code is not asked for.
  screen.driver.type(f.pPhone.get(), "1380000000");
  EXPECT_FALSE(f.pNextBtn->isEnabled());
  screen.driver.tap(f.pSendBtn.get());
  EXPECT_EQ(lastBox(), "手机号码输入有误，请重新输入!");
  closeBoxes();
  EXPECT_EQ(sim.requestCount(44050), 0u);
  screen.driver.type(f.pPhone.get(), "1");
  EXPECT_TRUE(f.pNextBtn->isEnabled());
  png("syslogin_entry");

  screen.driver.tap(f.pSendBtn.get());
  EXPECT_EQ(sendTitle(f), "重新发送(59)");
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 44050));
  EXPECT_EQ(sim.requests(44050)[0].exactField("MobileCode"), "13800000001");
  // Its answer comes in real time: moving the clock on before it is in would report the
  // request as timed out (a box over the form).
  ASSERT_TRUE(until([] { return kvxMoblieStockComm::getSharezxInstance()->sendObjectCount() == 0; }));
  screen.driver.advance(59);
  EXPECT_EQ(sendTitle(f), "重新发送(0)");
  EXPECT_FALSE(f.pSendBtn->isEnabled());
  screen.driver.advance(1);
  EXPECT_EQ(sendTitle(f), "获取验证码");
  EXPECT_TRUE(f.pSendBtn->isEnabled());

  // The number changed after the code was asked: the verification names the first one.
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  f.pPhone->setText("13900000000");
  screen.driver.type(f.pCode.get(), "000000");
  screen.driver.tap(f.pNextBtn.get());
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 44051));
  EXPECT_EQ(sim.requests(44051)[0].exactField("MobileCode"), "13800000001");
  EXPECT_EQ(sim.requests(44051)[0].exactField("Checkkey"), "000000");
  // The server refuses a wrong code: nothing stored, trade logins cleared.
  ASSERT_TRUE(until([&] { return !lastBox().empty(); }));
  EXPECT_EQ(lastBox(), "验证码错误");
  EXPECT_EQ(kvxKeyChain::load(kvxLogMobileKey).stringValue(), "");
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit));
  closeBoxes();

  f.pCode->setText("");
  screen.driver.type(f.pCode.get(), kvxsim::kSimDemoSmsCode);
  screen.driver.tap(f.pNextBtn.get());
  ASSERT_TRUE(sim.waitForRequests(2, 5s, 44051));
  ASSERT_TRUE(until([&] { return kvxUserData::getShareClass()->nsMobileCode() == "13800000001"; }));
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit));
  screen.driver.advance(0.5);
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit));
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(0x40000));
  EXPECT_EQ(kvxKeyChain::load(kvxLogMobileKey).stringValue(), "13800000001");
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxNeedReRegist").value_or(""), "0");
  // The screen closed and the held message went on.
  EXPECT_NE(nav->topViewController(), vc);
  ASSERT_FALSE(routed.empty());
  EXPECT_EQ(routed.back().msg, 12310);
}

TEST_F(SysLoginTest, TheFormIsFreedWithItsScreenOnceTheCountDownEnds) {
  auto vc = open();
  show(vc);
  std::weak_ptr<kvxUISysLoginView> form = vc->pLoginView;
  screen.driver.type(vc->pLoginView->pPhone.get(), "13800000001");
  screen.driver.tap(vc->pLoginView->pSendBtn.get());
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 44050));
  ASSERT_TRUE(until([] { return kvxMoblieStockComm::getSharezxInstance()->sendObjectCount() == 0; }));
  screen.driver.advance(61);
  ASSERT_EQ(sendTitle(*vc->pLoginView), "获取验证码");
  nav->popViewControllerAnimated(false);
  screen.driver.settle();
  vc.reset();
  EXPECT_TRUE(form.expired());
}

TEST_F(SysLoginTest, AStoredNumberLogsInByItself) {
  kvxUserData::getShareClass()->setNsMobileCode("13800000002");
  auto vc = open();
  kvxTell(vc, "setIsRegister:", {ns::Value(1)});
  bool registered = false;
  ns::NotificationCenter::defaultCenter().addObserver(this, [&](const ns::Notification&) { registered = true; },
                                                      "PLWARegisterSuccess");
  show(vc);
  EXPECT_FALSE(vc->pLoginView->pImageView->isHidden());
  png("syslogin_auto");
  screen.driver.advance(0.2);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 44051));
  auto r = sim.requests(44051)[0];
  EXPECT_EQ(r.exactField("MobileCode"), "13800000002");
  EXPECT_FALSE(r.fields.find("Checkkey"));
  ASSERT_TRUE(until([&] { return kvxKeyChain::load(kvxLogMobileKey).stringValue() == "13800000002"; }));
  screen.driver.advance(0.5);
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit));
  EXPECT_TRUE(registered);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(SysLoginTest, AcceptedErrorsLetInAndServerPathsAreNotReplayed) {
  verify->setCodeError(std::make_pair(-203011, "已注册"));
  auto vc = open();
  kvxTell(vc, "setBIsServer:", {ns::Value(1)});
  kvxTell(vc, "setIsNoFirstTime:", {ns::Value("8808")});
  show(vc);
  auto& f = *vc->pLoginView;
  screen.driver.type(f.pPhone.get(), "13800000003");
  screen.driver.tap(f.pSendBtn.get());
  ASSERT_TRUE(until([&] { return kvxKeyChain::load(kvxLogMobileKey).stringValue() == "13800000003"; }));
  screen.driver.advance(0.5);
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(KVXUserInfoDeal::kMobileLoginBit));
  EXPECT_EQ(kvxUserSaveDataObj::getShareInstance()->getUserDataValueForKey("kvxNeedReRegist").value_or(""), "1");
  EXPECT_TRUE(routed.empty());
  // Another error to 44050 shows the server's message and stores nothing.
  verify->setCodeError(std::make_pair(-9, "发送太频繁"));
  kvxKeyChain::save(kvxLogMobileKey, ns::Value(std::string()));
  auto again = open();
  show(again);
  screen.driver.type(again->pLoginView->pPhone.get(), "13800000004");
  screen.driver.tap(again->pLoginView->pSendBtn.get());
  ASSERT_TRUE(until([&] { return lastBox() == "发送太频繁"; }));
  EXPECT_EQ(kvxKeyChain::load(kvxLogMobileKey).stringValue(), "");
}

}  // namespace
