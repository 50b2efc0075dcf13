// The logout pages ask for (3802/10402 ordinary, 3999/10407/15499 margin): boxes, the
// three-second guard, the notice flags and the follow-ups, on the test clock; the push
// service's sign-out against the simulator over loopback.
#include <gtest/gtest.h>

#include <chrono>

#include "SimServer.h"
#include "kvxGCDDataSocket.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxSystermTestSupport_test.h"

namespace {

using namespace systest;
using namespace std::chrono_literals;

// Sends logout messages through the router with all four trade bits set and a current ordinary
// account, so a test can see exactly which bits and which account a request removes.
struct LogoutTest : RouterFixture {
  std::vector<std::string> routed;
  void SetUp() override {
    RouterFixture::SetUp();
    // The guard and notice flags are globals that outlive a test; one left raised would silently
    // swallow the next test's first request.
    KVXUIBaseVCMsg::resetPageTradeLogoutForTests();
    // Answering 0 lets the logout numbers through to the framework. Other numbers are recorded as
    // number:wParam and answered with 1, so follow-ups are seen here without opening anything.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      int64_t n = a.at(0).integerValue();
      if (n == 3802 || n == 3999 || n == 10402 || n == 10407 || n == 15499) return ns::Value(0);
      routed.push_back(std::to_string(n) + ":" + a.at(1).stringValue());
      return ns::Value(1);
    });
    KVXUserInfoDeal::SetTradeLogState(1, 1 | 8 | 32 | 64);
    auto login = std::make_shared<kvxJYLoginInfo>();
    login->setNsAccount("310000123456");
    kvxJYLoginInfo::SetCurJYLoginInfo(0, login);
  }
  void TearDown() override {
    KVXUIBaseVCMsg::resetPageTradeLogoutForTests();
    RouterFixture::TearDown();
  }
  // The last box shown is taken as the current one, since a follow-up notice can come after a
  // confirmation.
  static KVXUIMessageBoxPtr box() {
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? nullptr : boxes.back();
  }
  void press(bool ok) {
    auto b = box();
    ASSERT_TRUE(b);
    b->OnButtonClick(ok ? b->ButtonOK().get() : b->ButtonCancel().get());
    settle(0.5);
  }
};

// Type 0 needs bit 1. With it cleared the request ends before the follow-up, so the address is not
// opened and the account stays current.
TEST_F(LogoutTest, NotLoggedInTakesTheMessageAndChangesNothing) {
  KVXUserInfoDeal::SetTradeLogState(0, 1);
  send(3802, ns::Value("url=http://action:3200"));
  EXPECT_TRUE(routed.empty());
  EXPECT_NE(kvxJYLoginInfo::GetCurJYLoginInfo(0), nullptr);
}

// The upper-case address also checks that a native link is recognised whatever its case.
TEST_F(LogoutTest, DirectFormLogsOutOncePerThreeSeconds) {
  pushPlain(home, "Deep");
  send(3802, ns::Value("url=HTTP://ACTION:3200"));
  settle(0.5);
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  // The registry lets the account go as the confirmed form does.
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(0), nullptr);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot");
  // The router unpacks the link, so the hook sees the target number 3200 with an empty parameter.
  EXPECT_EQ(routed, std::vector<std::string>{"3200:"});
  // Within three seconds nothing runs, of either form.
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  send(3802, ns::Value("url=http://action:3201"));
  send(3999, ns::Value("url=http://action:3201"));
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(1 | 8));
  EXPECT_EQ(routed.size(), 1u);
  // Together with the half second above, 3.5 seconds have passed and the guard is down.
  settle(3);
  send(10402, ns::Value("url=http://tradeaction:3201"));
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_EQ(routed.back(), "3201:");
}

// Type "2" clears bit 8 and bit 32 with it, "8" and "9" clear their own bit, and an empty or
// unlisted type such as "5" falls back to bit 1.
TEST_F(LogoutTest, AccountKindsOfTheOrdinaryForm) {
  struct Case {
    const char* loginType;
    uint64_t cleared;
  } cases[] = {{"2", 8 | 32}, {"8", 64}, {"9", 32}, {"", 1}, {"5", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loginType);
    KVXUserInfoDeal::SetTradeLogState(1, 1 | 8 | 32 | 64);
    send(3802, ns::Value(std::string("logintype=") + c.loginType + "&&url=x.htm"));
    EXPECT_EQ(KVXUserInfoDeal::loginMask() & (1 | 8 | 32 | 64), (1u | 8 | 32 | 64) & ~c.cleared);
    // Waits out the guard; otherwise the next case would be ignored and its bits would all stay
    // set.
    settle(3.1);
  }
}

// Bits 32 and 8 go in every case, besides the bit of the type. For "1" the bits 1, 8 and 32 are
// cleared and only 64 is left; for "8" only bit 1 is left.
TEST_F(LogoutTest, MarginFormClearsItsBitAndPopsOneScreen) {
  struct Case {
    const char* loginType;
    uint64_t bit;
  } cases[] = {{"1", 1}, {"3", 8}, {"8", 64}, {"9", 32}, {"12", 8}, {"", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loginType);
    KVXUserInfoDeal::SetTradeLogState(1, 1 | 8 | 32 | 64);
    // Two screens are needed to tell one pop from a return to the root: A must remain.
    pushPlain(home, "A");
    pushPlain(home, "B");
    send(10407, ns::Value(std::string("logintype=") + c.loginType + "&&url=x.htm"));
    settle(0.5);
    // The registry's logout of the credit account takes its bit with it.
    EXPECT_EQ(KVXUserInfoDeal::loginMask() & (1 | 8 | 32 | 64), (1u | 8 | 32 | 64) & ~(c.bit | 32 | 8));
    EXPECT_EQ(names(home->viewControllers()), "HomeRoot,A");
    // Removes A, so the next case starts from HomeRoot again.
    home->popToRootViewControllerAnimated(false);
    settle(3);
  }
}

TEST_F(LogoutTest, ConfirmationBoxesOfBothForms) {
  // The text arrives percent-encoded and must be shown decoded. The ordinary form asks for box
  // type 3, the margin form for type 1.
  send(3802, ns::Value("context=%E7%A1%AE%E5%AE%9A%E9%80%80%E5%87%BA%3F&&url=done.htm"));
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "确定退出?");
  EXPECT_EQ(box()->m_nType(), 3);
  settle();
  png("page_logout_confirm");
  press(false);  // Cancel: nothing, and the notice flag is down again
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  // The cancelled request had raised the guard as well, so the next one has to wait for it.
  settle(3);
  send(3802, ns::Value("context=sure&&url=Done.HTM"));
  press(true);
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_EQ(routed, std::vector<std::string>{"3230:Done.HTM"});  // the address keeps its case
  settle(3);
  // Has no address, so confirming it leads to the default notice instead of a routed message.
  send(3999, ns::Value("context=margin"));
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nType(), 1);
  press(true);
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(8));
  // No address after a confirmed logout: the default notice.
  auto last = box();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->m_nsContent(), "交易账号已登出");
}

// Without text or address the logout runs at once and shows its notice, whose flag then blocks the
// form for as long as the box is open.
TEST_F(LogoutTest, TheFinalNoticeHoldsOffTheSameForm) {
  send(3802, ns::Value("logintype=0"));
  ASSERT_TRUE(box());
  EXPECT_EQ(box()->m_nsContent(), "交易账号已登出");
  EXPECT_EQ(box()->m_nType(), 1);
  size_t boxes = KVXUIMessageBox::shownBoxes().size();
  // Past three seconds the guard is down, so only the open notice can stop the next request.
  settle(3.1);
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  send(3802, ns::Value("logintype=0"));
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().size(), boxes);
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(1));  // the notice is up: nothing ran
  press(true);
  // The request stopped by the notice had already raised the guard, so closing the box is not
  // enough and the wait is needed.
  settle(3.1);
  send(3802, ns::Value("jsfuncname=reload%28%29"));
  EXPECT_EQ(routed, std::vector<std::string>{"3230:jsfuncname=reload()"});
}

// --- the sign-out of the ordinary account, against the simulator (real time) ---

struct LogoutSignOutTest : ::testing::Test {
  // This fixture runs in real time, so its tests lower the guard with the reset function instead
  // of waiting three seconds.
  kvxRegistryScope registry;
  kvx::testing::TestBundle bundle;
  kvxsim::Server sim;
  void SetUp() override {
    ASSERT_TRUE(sim.start()) << sim.lastError();
    // Makes the simulator's address the server list the application connects to.
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     sim.address() + "\";\n");
    // The server table was just replaced; values cached from an earlier one must not be used.
    kvxResetResourceCachesForTests();
    g_nConnectMode.store(1);
    kvxUserData::getShareClass();
    KVXUIBaseVCMsg::resetPageTradeLogoutForTests();
    kvxSetRouterHandler([](int64_t m, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::OnMsg(m, w, l); });
  }
  void TearDown() override { KVXUIBaseVCMsg::resetPageTradeLogoutForTests(); }
  static void login(const std::string& account) {
    auto l = std::make_shared<kvxJYLoginInfo>();
    l->setNsAccount(account);
    kvxJYLoginInfo::SetCurJYLoginInfo(0, l);
  }
};

// The request has no login type, so account type 0 is logged out, the one kind that is reported.
// The account in the request shows that it was read before the registry let it go.
TEST_F(LogoutSignOutTest, TheOrdinaryAccountIsSignedOutOfThePushService) {
  login("310000123456");
  KVXUserInfoDeal::SetTradeLogState(1, 1 | 8);
  KVXUIBaseVCMsg::OnPageTradeLogout(ns::Value("url=x.htm"), ns::Value(), false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44801));
  EXPECT_EQ(sim.requests(44801).at(0).fields.get("Account"), ns::Value("310000123456"));
}

TEST_F(LogoutSignOutTest, OtherAccountKindsAreNotSignedOut) {
  login("310000123456");
  KVXUserInfoDeal::SetTradeLogState(1, 1 | 8);
  KVXUIBaseVCMsg::OnPageTradeLogout(ns::Value("logintype=2&&url=x.htm"), ns::Value(), false);
  KVXUIBaseVCMsg::resetPageTradeLogoutForTests();
  KVXUIBaseVCMsg::OnPageTradeLogout(ns::Value("url=x.htm"), ns::Value(), true);
  // The margin form never tells the push service; a later ordinary logout does, first.
  KVXUIBaseVCMsg::resetPageTradeLogoutForTests();
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  // A different account marks the last logout. Had the logintype=2 request sent a sign-out, the
  // first one received would carry the earlier account.
  login("310000999999");
  KVXUIBaseVCMsg::OnPageTradeLogout(ns::Value("url=x.htm"), ns::Value(), false);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44801));
  EXPECT_EQ(sim.requests(44801).at(0).fields.get("Account"), ns::Value("310000999999"));
}

}  // namespace
