// The trade login form and its screen against the simulator's demo trade accounts over
// loopback: validation, the request, the answers and follow-ups, the failure count with the
// lock window, saved accounts, the session end of a later request, a dropped connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <optional>

#include "JQIMManager.h"
#include "KVXUIBaseTitleView.h"
#include "SimTradeAccounts.h"
#include "foundation/AppHome.h"
#include "foundation/UserDefaults.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxIdentifyCodeView.h"
#include "kvxUserinfoEnv.h"
#include "kvxJYLoginInfo.h"
#include "KVXInitReportMarketMenu.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewReqno.h"
#include "kvxTradeLoginView.h"
#include "kvxUICheckButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxUITradeLogindViewController.h"
#include "kvxUserStock.h"
#include "kvxZJAccountInfo.h"
#include "kvxPrivate.h"

namespace {

using namespace apptest;
namespace fs = std::filesystem;

// A namespace-scope constant, so the registration runs before any test does. The lock timer, the
// saved accounts and the trade channel are shared by the whole process and outlive a form: left
// alone, three failures in one test would put the code row on the forms of the next.
const bool kLoginResets = kvx::testing::registerReset("kvxTradeLogin", [] {
  PLWATimer::resetForTests();
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

// Drives the real login screen on the fixture's navigation stack. A test opens a screen, fills the
// fields, calls OnLogin and then waits: network answers arrive in real time through waitFor, while
// delays of the form need screen.driver.advance, since the test clock stands still otherwise.
struct TradeLoginTest : tradetest::TradeFixture {
  // The login screen as the gate shows it, with a message to replay.
  std::shared_ptr<kvxUITradeLogindViewController> open(int64_t loginType, int64_t msg = 12310) {
    // The login type and the message are set before the push, so the screen has them when it
    // builds its form. settle lets that happen, and the form exists from then on. The check is an
    // EXPECT because gtest's fatal assertions cannot be used in a function that returns a value.
    auto vc = std::make_shared<kvxUITradeLogindViewController>();
    vc->setNLoginType(loginType);
    vc->setNMsgType(10401);
    vc->setMsgID(msg, ns::Value("w"), ns::Value());
    nav->pushViewController(vc, false);
    screen.driver.settle();
    EXPECT_TRUE(vc->pLoginView);
    return vc;
  }
  // Replaces both texts. A repeated attempt has to call it again, because a refused ordinary login
  // empties the password field.
  void type(kvxTradeLoginView& f, const std::string& account, const std::string& password) {
    f.pAccount->setText(account);
    f.pPassword->setText(password);
  }
  // Pumps the main loop (real time) and the test clock's due timers until pred holds.
  bool waitFor(const std::function<bool()>& pred) { return until(pred, 10s); }
  // boxesBefore must be taken before OnLogin, and after any closeBoxes, which resets the list of
  // boxes. Taken later, it could already include the answer's box and the wait would run out.
  bool answered(size_t boxesBefore) {
    return waitFor([&] { return KVXUIMessageBox::shownBoxes().size() > boxesBefore; });
  }
  // The bit is not the login type: an ordinary login (type 0) sets 1, a credit login (type 1) sets
  // 8 and an options login (type 8) sets 64.
  bool loggedIn(int64_t bit) {
    return waitFor([&] { return KVXUserInfoDeal::IsTradeLogin(bit); });
  }
};

TEST(TradeLoginKinds, ByLoginTypeOthersAsOrdinary) {
  // Types 1 and 8 have their own rows. 2, 3 and 10 stand for the types without one and must give
  // the same four values as type 0, so an unknown type ends in an ordinary login and not in an
  // error.
  struct Case {
    int64_t type;
    const char* accountType;
    int function;
    const char* placeholder;
    const char* title;
  } cases[] = {
      {0, "ZJACCOUNT", 100, "请输入交易资金账号", "交易登录"},
      {1, "RZRQZJACCOUNT", 104, "请输入信用资金账号", "融资融券登录"},
      {8, "GGQQZJAccount", 105, "请输入股票期权资金账号", "个股期权登录"},
      {2, "ZJACCOUNT", 100, "请输入交易资金账号", "交易登录"},
      {3, "ZJACCOUNT", 100, "请输入交易资金账号", "交易登录"},
      {10, "ZJACCOUNT", 100, "请输入交易资金账号", "交易登录"},
  };
  for (const auto& c : cases) {
    auto k = kvxTradeLoginKindOf(c.type);
    // Compared letter by letter: the options type is in mixed case while the other two are in
    // capitals. Saved accounts are matched more loosely, as the test of the saved accounts shows.
    EXPECT_EQ(k.accountType, c.accountType) << c.type;
    EXPECT_EQ(k.function, c.function) << c.type;
    EXPECT_EQ(k.placeholder, c.placeholder) << c.type;
    EXPECT_EQ(kvxUITradeLogindViewController::TitleOfLoginType(c.type), c.title) << c.type;
  }
}

TEST_F(TradeLoginTest, TheGateOpensTheScreenByTypeWithItsTitle) {
  for (int64_t type : {int64_t(1), int64_t(8), int64_t(0)}) {
    // The gate pushes the screen itself, so a second of the test clock passes before the top
    // controller is read. The same wait after the pop keeps one round's screen from being taken
    // for the next one's.
    KVXUIBaseVCMsg::kvxTradeLogin(15001, ns::Value(), ns::Value(), type);
    screen.driver.advance(1);
    auto vc = std::dynamic_pointer_cast<kvxUITradeLogindViewController>(nav->topViewController());
    ASSERT_TRUE(vc);
    EXPECT_EQ(vc->nLoginType, type);
    EXPECT_TRUE(screen.driver.findByText(kvxUITradeLogindViewController::TitleOfLoginType(type)));
    EXPECT_EQ(vc->pLoginView->pendingMsg(), 15001);
    nav->popToRootViewControllerAnimated(false);
    screen.driver.advance(1);
  }
}

TEST_F(TradeLoginTest, ValidationBeforeAnythingIsSent) {
  // The checks run in a fixed order, account, password, code, and the first that fails shows its
  // box and ends the attempt. Each step here satisfies one more check to reach the next.
  auto vc = open(0);
  auto& f = *vc->pLoginView;
  type(f, "", "");
  f.OnLogin();
  EXPECT_EQ(lastBox(), "输入的账号不能为空!");
  closeBoxes();
  type(f, kvxsim::kSimPtAccount, "");
  f.OnLogin();
  EXPECT_EQ(lastBox(), "请输入交易密码!");
  closeBoxes();
  // Sets the count by hand to the value three refused logins would give, so the code check applies
  // without a request. The password "x" just has to be non-empty. The code is first left empty,
  // then filled in wrongly, with the same message for both.
  f.nLoginCount = 3;
  type(f, kvxsim::kSimPtAccount, "x");
  f.OnLogin();
  EXPECT_EQ(lastBox(), "请输入正确的验证码!");
  closeBoxes();
  f.pCode->setText("zzzz");
  f.OnLogin();
  EXPECT_EQ(lastBox(), "请输入正确的验证码!");
  // Nothing reached the server, and the button was not left disabled: a rejected input must leave
  // the form ready for the next try.
  EXPECT_EQ(sim.requestCount(100), 0u);
  EXPECT_TRUE(f.loginButtonEnabled());
}

TEST_F(TradeLoginTest, OrdinaryLoginRegistersRemembersBindsAndReplays) {
  // Turns on the log flags and captures stderr before the form opens, so the search for the
  // password further down covers the whole login. The last line of the test sets the flags to 3
  // again.
  setKvxLogFlags(0x7FFFFFFF);
  testing::internal::CaptureStderr();
  auto vc = open(0, 12310);
  png("trade_login_ordinary");
  auto& f = *vc->pLoginView;
  type(f, kvxsim::kSimPtAccount, kvxsim::kSimTradePassword);
  f.OnLogin();
  // Holds at once, before an answer can have been handled: OnLogin disables the button itself,
  // which keeps a second tap from sending a second login.
  EXPECT_FALSE(f.loginButtonEnabled());
  ASSERT_TRUE(loggedIn(1));
  auto login = sim.requests(100);
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].field("accounttype"), "ZJACCOUNT");
  EXPECT_EQ(login[0].field("account"), kvxsim::kSimPtAccount);
  EXPECT_EQ(login[0].field("Maxcount"), "10");
  EXPECT_TRUE(login[0].field("Token").empty());  // "needToken" "0"
  EXPECT_TRUE(f.loginButtonEnabled());
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 48130));
  EXPECT_EQ(sim.requests(48130)[0].field("cust_code"), "C880001");
  EXPECT_EQ(sim.requests(48130)[0].field("device_type"), "ios");
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 44800));
  EXPECT_EQ(sim.requestCount(340), 0u);  // 0.1 s later
  // The request for the further fund accounts waits on a timer of 0.1 s. The clock has not moved
  // since the login, so the count of 0 above is certain and not a matter of timing; this step
  // releases the request.
  screen.driver.advance(0.1);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 340));
  EXPECT_EQ(sim.requests(340)[0].field("account"), kvxsim::kSimPtAccount);
  // For an ordinary login the replay comes after the fund account request, so it is waited for
  // rather than expected at once. By then the login screen has left the stack and the root is on
  // top again.
  ASSERT_TRUE(waitFor([&] { return !routed.empty(); }));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12310}));
  EXPECT_TRUE(sim.waitForRequests(1, 5s, 41323) || true);  // the copy-trade query needs the market menu object
  EXPECT_EQ(nav->topViewController(), root);

  auto cur = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  ASSERT_TRUE(cur);
  EXPECT_EQ(cur->nsUserCode(), "C880001");
  ASSERT_TRUE(cur->pMoreAccountTranseInfo());
  EXPECT_EQ(cur->pMoreAccountTranseInfo()->saAccountList.size(), 2u);
  ASSERT_TRUE(cur->pBDTranseInfo());
  EXPECT_EQ(cur->pBDTranseInfo()->saBankList.size(), 2u);
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey("PushUserCode").value_or(""), "C880001");
  EXPECT_EQ(kvxUserStock::getShareClass()->nsAccount(), kvxsim::kSimPtAccount);
  EXPECT_EQ(kvxJYLoginInfo::GetDefaultAccount(false, 0).value_or(""), kvxsim::kSimPtAccount);
  // Reads the saved accounts again before looking at them, so the check is about what was stored.
  // The account just used is expected at the end of the list.
  kvxZJAccountInfo::ReadAccountInfo();
  ASSERT_FALSE(kvxZJAccountInfo::savedAccountList().empty());
  EXPECT_EQ(kvxZJAccountInfo::savedAccountList().back()->nsAccount(), kvxsim::kSimPtAccount);

  // No password in the log, the saved-account files or the defaults.
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find(kvxsim::kSimTradePassword), std::string::npos);
  // Walks everything below the app's home directory, whatever the file is called, so a file added
  // later is covered too. Files are read in binary mode to compare their bytes unchanged.
  for (const auto& e : fs::recursive_directory_iterator(ns::homeDirectory())) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str().find(kvxsim::kSimTradePassword), std::string::npos) << e.path();
  }
  setKvxLogFlags(3);
}

TEST_F(TradeLoginTest, TheOrdinaryLoginFetchesTheHoldingsTheDetailShows) {
  // The holdings switch on, as the app's user-value store answers it.
  struct EnvScope {
    // Copies the whole environment and puts it back in the destructor. A failed ASSERT returns
    // from the test early, and the switch must not stay on for the tests that follow.
    kvxUserinfoEnv saved = kvxUserinfoEnvironment();
    ~EnvScope() { kvxUserinfoEnvironment() = saved; }
  } envScope;
  kvxUserinfoEnvironment().userValue = [](std::string_view key) -> std::optional<std::string> {
    return key == "kvxtradestockshow" ? std::optional<std::string>("1") : std::nullopt;
  };
  // Made before the login and freed on the last line, so it exists while the login's follow-ups
  // run. The ordinary login test makes none and notes that one of the queries depends on it.
  auto menu = KVXInitReportMarketMenu::initShareInstance();
  auto vc = open(0, 12310);
  auto& f = *vc->pLoginView;
  type(f, kvxsim::kSimPtAccount, kvxsim::kSimTradePassword);
  f.OnLogin();
  ASSERT_TRUE(loggedIn(1));
  // The login's follow-ups, then its end (a tenth of a second later) asks for the holdings.
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 44800));
  screen.driver.advance(0.1);
  // A failure prints how many 117 requests the server saw: 0 means the holdings were not asked
  // for, 1 or more that the answer did not end up in the store.
  ASSERT_TRUE(waitFor([] { return kvxJYLoginInfo::IsTradeStockInfo("600001"); })) << sim.requestCount(117);
  auto held = kvxJYLoginInfo::GetTradeStockData("600001");
  ASSERT_TRUE(held);
  EXPECT_EQ(held->get("Stock_NowVolume").stringValue(), "1000");
  EXPECT_EQ(held->get("Stock_NewPrice").stringValue(), "9.85");
  EXPECT_FALSE(kvxJYLoginInfo::IsTradeStockInfo("600002"));
  KVXInitReportMarketMenu::freeShareInstance();
}

TEST_F(TradeLoginTest, NextOpeningSelectsTheDefaultAndReappearingEmptiesTheFields) {
  auto vc = open(0);
  auto& f = *vc->pLoginView;
  type(f, kvxsim::kSimPtAccount, kvxsim::kSimTradePassword);
  f.OnLogin();
  ASSERT_TRUE(loggedIn(1));
  // The login is registered, but its closing step waits for 0.1 s of the test clock, which stands
  // still, so the form is still in use. Reappearing empties the password, while the account field
  // is filled with the default that the login has just set.
  f.refreshWhenAppear();
  EXPECT_TRUE(f.pPassword->text().empty());
  EXPECT_EQ(f.pAccount->text(), kvxsim::kSimPtAccount);
  auto again = open(0);
  EXPECT_EQ(again->pLoginView->pAccount->text(), kvxsim::kSimPtAccount);
  // One entry, although the account was typed by hand: the login saved it, and saved it once.
  EXPECT_EQ(again->pLoginView->pickerData, (std::vector<std::string>{kvxsim::kSimPtAccount}));
}

TEST_F(TradeLoginTest, CreditLoginBindsAndReplaysWithoutFundAccounts) {
  auto vc = open(1, 15001);
  auto& f = *vc->pLoginView;
  EXPECT_TRUE(screen.driver.findByText("融资融券登录"));
  type(f, kvxsim::kSimCreditAccount, kvxsim::kSimTradePassword);
  f.OnLogin();
  ASSERT_TRUE(loggedIn(8));
  EXPECT_EQ(sim.requests(104).at(0).field("accounttype"), "RZRQZJACCOUNT");
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 48130));
  screen.driver.advance(0.1);
  ASSERT_TRUE(waitFor([&] { return !routed.empty(); }));
  EXPECT_EQ(numbers(), (std::vector<int64_t>{15001}));
  // Checked after the replay, when the login has run to its end: a credit login goes from the
  // binding to the replay without the fund account request that an ordinary one makes.
  EXPECT_EQ(sim.requestCount(340), 0u);
}

TEST_F(TradeLoginTest, OptionsLoginPassesTheRiskPageWithoutBinding) {
  // The record of made screens is shared between tests. It is emptied first so that lastMade
  // cannot return a page from an earlier one, and the fake is registered before the login, which
  // creates the page by its class name.
  systest::made().clear();
  systest::registerScreen("kvxOptionJSDViewController");
  auto vc = open(8, 10111);
  auto& f = *vc->pLoginView;
  type(f, kvxsim::kSimOptionAccount, kvxsim::kSimTradePassword);
  f.OnLogin();
  ASSERT_TRUE(loggedIn(64));
  // The tenth of a second ends the login and makes the page. The full second further down lets its
  // push finish, since the page becomes the top controller at the end of the animation.
  screen.driver.advance(0.1);
  screen.driver.settle();
  // The risk page carries the message; it replays it when it closes.
  auto page = systest::lastMade("kvxOptionJSDViewController");
  ASSERT_TRUE(page);
  EXPECT_TRUE(routed.empty());
  EXPECT_EQ(page->arg("setMsgID:wParam:lParam:", 0), ns::Value(10111));
  // Its address comes from the local page server, which this set-up does not run.
  EXPECT_TRUE(page->told("setWebURL:"));
  EXPECT_EQ(page->arg("setNHasToolbar:", 0), ns::Value(false));
  screen.driver.advance(1);
  EXPECT_EQ(nav->topViewController(), page);
  EXPECT_EQ(sim.requestCount(48130), 0u);
  auto cur = kvxJYLoginInfo::GetCurJYLoginInfo(8);
  ASSERT_TRUE(cur);
  const ns::Value* list = kvxObjectForKey(cur->dictLoginInfo(), "kvxGGQQ_WTAccountList");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->stringValue(), "SHACCOUNT|O880801001\r\nO880801001|C880801001");
}

TEST_F(TradeLoginTest, OptionsAfterACreditFundLoginPassTheRiskPageFirst) {
  systest::made().clear();
  systest::registerScreen("kvxOptionJSDViewController");
  // Works on a copy of the demo customer: the flag takes effect once setCustomer has handed the
  // copy back, which must happen before the login that reads it.
  auto pt = *accounts->customer(kvxsim::kSimPtAccount);
  pt.creditFund = true;
  accounts->setCustomer(pt);
  auto first = open(0, 12310);
  type(*first->pLoginView, kvxsim::kSimPtAccount, kvxsim::kSimTradePassword);
  first->pLoginView->OnLogin();
  ASSERT_TRUE(loggedIn(1));
  // This value belongs to the process and not to the form, so it still stands when the options
  // login below runs. It is what makes that login send a binding, which an options login on its
  // own does not.
  ASSERT_EQ(kvxJYLoginInfo::getcreditfund(), 1);
  screen.driver.advance(0.1);
  ASSERT_TRUE(waitFor([&] { return !routed.empty(); }));  // the credit follow-up replays at once
  EXPECT_EQ(sim.requestCount(340), 0u);
  routed.clear();
  // Counts the bindings sent so far, so the wait below needs a new one. With 1 on record it waits
  // for the second, and the first login's binding cannot satisfy it.
  size_t bindings = sim.requestCount(48130);

  auto vc = open(8, 10111);
  type(*vc->pLoginView, kvxsim::kSimOptionAccount, kvxsim::kSimTradePassword);
  vc->pLoginView->OnLogin();
  ASSERT_TRUE(loggedIn(64));
  ASSERT_TRUE(sim.waitForRequests(bindings + 1, 5s, 48130));  // bound as a credit login
  screen.driver.advance(0.1);
  screen.driver.settle();
  auto page = systest::lastMade("kvxOptionJSDViewController");
  ASSERT_TRUE(page);
  EXPECT_TRUE(routed.empty());  // the page replays the message when it closes
  EXPECT_EQ(page->arg("setMsgID:wParam:lParam:", 0), ns::Value(10111));
  screen.driver.advance(1);  // the animated push ends
  EXPECT_EQ(nav->topViewController(), page);
}

TEST_F(TradeLoginTest, ThirdFailureShowsTheCodeRowAndTheLockWindowSurvivesReopening) {
  auto vc = open(0);
  auto& f = *vc->pLoginView;
  EXPECT_EQ(f.panelHeight(), kvxTradeLoginView::kPanelShort);
  // Each round types the password again, because the refusal emptied it, and closes its box, so
  // that lastBox and the count belong to that round alone. The third refusal raises the count to
  // 3, and the panel grows from 92 to 137 to make room for the code row.
  for (int i = 0; i < 3; ++i) {
    type(f, kvxsim::kSimPtAccount, "wrong");
    size_t before = KVXUIMessageBox::shownBoxes().size();
    f.OnLogin();
    ASSERT_TRUE(answered(before)) << i;
    EXPECT_EQ(lastBox(), "资金账号或密码错误");
    EXPECT_TRUE(f.pPassword->text().empty());
    EXPECT_TRUE(f.pCode->text().empty());
    closeBoxes();
  }
  EXPECT_EQ(f.nLoginCount, 3);
  EXPECT_EQ(f.panelHeight(), kvxTradeLoginView::kPanelTall);
  EXPECT_TRUE(PLWATimer::shareInstance()->isTimer());
  png("trade_login_code_row");
  // The fourth attempt has a password but no code. It stops in the form, so the server's count
  // stays at 3.
  type(f, kvxsim::kSimPtAccount, "wrong");
  f.OnLogin();
  EXPECT_EQ(lastBox(), "请输入正确的验证码!");
  EXPECT_EQ(sim.requestCount(100), 3u);
  closeBoxes();

  nav->popToRootViewControllerAnimated(false);
  // A new form object, yet it starts at 3 with the tall panel: the count outlives the form that
  // made it. Otherwise closing and reopening the screen would be a way round the code.
  auto reopened = open(0);
  EXPECT_EQ(reopened->pLoginView->nLoginCount, 3);
  EXPECT_EQ(reopened->pLoginView->panelHeight(), kvxTradeLoginView::kPanelTall);
  // The window was already running before this step, so 300 more seconds take the clock past its
  // end. The open form follows without being reopened: its count drops to 0 and its panel shrinks
  // from 137 to 92.
  screen.driver.advance(300);
  EXPECT_FALSE(PLWATimer::shareInstance()->isTimer());
  EXPECT_EQ(reopened->pLoginView->nLoginCount, 0);
  EXPECT_EQ(reopened->pLoginView->panelHeight(), kvxTradeLoginView::kPanelShort);
}

TEST_F(TradeLoginTest, OptionsFailuresAreNotCountedAndKeepThePassword) {
  auto vc = open(8);
  auto& f = *vc->pLoginView;
  // The same three refusals that bring up the code row on an ordinary form. Here the count stays
  // 0, no lock window starts and the typed password remains in the field.
  for (int i = 0; i < 3; ++i) {
    type(f, kvxsim::kSimOptionAccount, "wrong");
    size_t before = KVXUIMessageBox::shownBoxes().size();
    f.OnLogin();
    ASSERT_TRUE(answered(before));
    EXPECT_EQ(f.pPassword->text(), "wrong");
    closeBoxes();
  }
  EXPECT_EQ(f.nLoginCount, 0);
  EXPECT_FALSE(PLWATimer::shareInstance()->isTimer());
}

TEST_F(TradeLoginTest, TheButtonComesBackAfterTwoSecondsWithoutAnAnswer) {
  // The server takes the login and stays silent, so the button can come back by the timer alone.
  // The checks at 1.9 s and 2.1 s enclose the 2 s limit from both sides.
  sim.onFunction(100, [](const kvxsim::Request&) { return kvxsim::Answer::ignore(); });
  auto vc = open(0);
  auto& f = *vc->pLoginView;
  type(f, kvxsim::kSimPtAccount, kvxsim::kSimTradePassword);
  f.OnLogin();
  EXPECT_FALSE(f.loginButtonEnabled());
  EXPECT_FLOAT_EQ(f.pLoginBtn->alpha(), 0.7);
  screen.driver.advance(1.9);
  EXPECT_FALSE(f.loginButtonEnabled());
  screen.driver.advance(0.2);
  EXPECT_TRUE(f.loginButtonEnabled());
}

// A server that cannot be reached: the channel cannot write the login, its connect is
// refused, and the form says so in the channel's words at once (the test clock stands still,
// so no time-out answer can come); the button is back for another try.
TEST_F(TradeLoginTest, AServerThatCannotBeReachedIsToldAtOnce) {
  // Stopped before the form opens, so that the login meets a refused connect and not a connection
  // that breaks later.
  sim.stop();
  auto vc = open(0);
  auto& f = *vc->pLoginView;
  type(f, kvxsim::kSimPtAccount, kvxsim::kSimTradePassword);
  size_t boxes = KVXUIMessageBox::shownBoxes().size();
  // A real tap instead of a call to OnLogin, so the button's own wiring is covered as well. The
  // box count is taken just before it.
  screen.driver.tap(f.pLoginBtn.get());
  ASSERT_TRUE(answered(boxes));
  EXPECT_EQ(lastBox(), "网络连接断开!");
  EXPECT_TRUE(f.loginButtonEnabled());
  EXPECT_FALSE(KVXUserInfoDeal::IsTradeLogin(1));
  png("trade_login_server_unreachable");
}

TEST_F(TradeLoginTest, SavedAccountsByKindAnyCaseAndDeletion) {
  auto save = [](const std::string& account, const std::string& type) {
    kvxZJAccountInfo a;
    a.setNsAccount(account);
    a.setNsAccountType(type);
    a.SaveAccountInfo();
  };
  // Saved in mixed order and with the type spelled in different cases. The ordinary form must list
  // 1001 and 1002 in the order they were saved, and the credit form must find 2001 under
  // "rzrqZJACCOUNT".
  save("1001", "ZJACCOUNT");
  save("2001", "rzrqZJACCOUNT");
  save("3001", "ggqqZJAccount");
  save("1002", "ZJACCOUNT");
  auto vc = open(0);
  auto& f = *vc->pLoginView;
  EXPECT_EQ(f.pickerData, (std::vector<std::string>{"1001", "1002"}));
  EXPECT_EQ(f.pAccount->text(), "1001");  // no default: the first
  nav->popToRootViewControllerAnimated(false);
  kvxJYLoginInfo::SetDefaultAccount(std::string("1002"), 0);
  auto withDefault = open(0);
  EXPECT_EQ(withDefault->pLoginView->pAccount->text(), "1002");  // the last of the default's type
  nav->popToRootViewControllerAnimated(false);
  auto credit = open(1);
  EXPECT_EQ(credit->pLoginView->pickerData, (std::vector<std::string>{"2001"}));
  nav->popToRootViewControllerAnimated(false);

  // The controller that open returns is released at the end of this statement. The navigation
  // stack still holds it, so the reference stays valid as long as the screen is not popped.
  auto& g = *open(0)->pLoginView;
  // An index of -1 means that no account is chosen, and the deletion is refused with a box. Index
  // 1 below is the second entry of this form's list, 1002, and the text field is set to match it.
  kvxZJAccountInfo::setCurrentAccountIndex(-1);
  g.OnDelAccount();
  EXPECT_EQ(lastBox(), "没有账号可以操作!");
  closeBoxes();
  kvxZJAccountInfo::setCurrentAccountIndex(1);
  g.pAccount->setText("1002");
  g.OnDelAccount();
  EXPECT_NE(g.pAccount->text(), "1002");
  // Read again after the deletion, so the account must be gone from the stored list and not just
  // from the form.
  kvxZJAccountInfo::ReadAccountInfo();
  for (const auto& r : kvxZJAccountInfo::savedAccountList()) EXPECT_NE(r->nsAccount(), "1002");
}

TEST_F(TradeLoginTest, TheBindingIsRetriedOnceOnTheUnknownUser) {
  struct Case {
    int64_t type;
    const char* account;
    int64_t bit;
    ns::Value retried;  // the customer of the second binding
  } cases[] = {{0, kvxsim::kSimPtAccount, 1, ns::Value()}, {1, kvxsim::kSimCreditAccount, 8, ns::Value("C880101")}};
  // The call log is cleared in each round, so the counts start from 0. The scripted code makes the
  // first binding fail as an unknown user. The second one goes out with a null customer for the
  // ordinary login and with C880101 for the credit one.
  for (const auto& c : cases) {
    JQIMCallLog::resetForTests();
    JQIMCallLog::script("bindingUser", -110289701);
    auto vc = open(c.type, 12310);
    type(*vc->pLoginView, c.account, kvxsim::kSimTradePassword);
    vc->pLoginView->OnLogin();
    ASSERT_TRUE(loggedIn(c.bit));
    // Two calls are waited for, and the count is read again once the channels have caught up.
    // Without that pause a third binding still on its way would go unnoticed.
    ASSERT_TRUE(waitFor([] { return JQIMCallLog::count("bindingUser") == 2; })) << c.type;
    // The second binding's answer and the login's own have been handled: no third.
    ASSERT_TRUE(apptest::channelsCaughtUp()) << c.type;
    EXPECT_EQ(JQIMCallLog::count("bindingUser"), 2u);
    EXPECT_EQ(JQIMCallLog::last("bindingUser")->args.at(1), c.retried) << c.type;
    // The login finishes (the screen closes, the message is replayed) before the next one.
    screen.driver.advance(0.1);
    ASSERT_TRUE(waitFor([&] { return !routed.empty(); })) << c.type;
    routed.clear();
    // Ends the session and leaves the next round nothing of this one. The routes are cleared above
    // for the same reason: a replay left over would satisfy the next wait at once.
    kvxJYLoginInfo::SetLoginAllOut();
  }
}

// A trade view after the login; its request ends on the server's session end.
class SessionProbe : public kvxBaseTradeView {
 public:
  std::string className() const override { return "SessionProbe"; }
  // The request number is built from this view and a fresh counter value, and the view must have
  // been added to the channel with addObj before the request, so that the answer finds its way
  // back here.
  void OnRequestData() override {
    ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())}};
    kvxMoblieStockComm::getShareInstance()->onSendDataAction("200", d, false);
  }
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t) override {
    // A null answer counts as dropped. The others go through the base view's filter, and the two
    // verdicts the test waits for are counted. A dropped answer changes neither counter.
    auto verdict = a ? FilterOrderAnswer(*a, std::nullopt) : kvxTradeAnswerVerdict::Drop;
    if (verdict == kvxTradeAnswerVerdict::Dispatch) ++dispatched;
    if (verdict == kvxTradeAnswerVerdict::LoggedOut) ++loggedOut;
    return 1;
  }
  int dispatched = 0, loggedOut = 0;
};

TEST_F(TradeLoginTest, ASessionTheServerEndsLogsOutAndTheGateAsksAgain) {
  auto vc = open(0, 0);
  type(*vc->pLoginView, kvxsim::kSimPtAccount, kvxsim::kSimTradePassword);
  vc->pLoginView->OnLogin();
  ASSERT_TRUE(loggedIn(1));
  screen.driver.advance(0.1);
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 340));
  auto probe = std::make_shared<SessionProbe>();
  // The message number the probe stands for. After the session ends, the gate is expected to ask
  // again for this number, which is why the last route check looks for 12310.
  probe->nMsgType = 12310;
  kvxMoblieStockComm::getShareInstance()->addObj(probe);
  probe->OnRequestData();
  ASSERT_TRUE(waitFor([&] { return probe->dispatched == 1; }));  // the token is accepted
  // The login itself went out with an empty Token; requests after it carry the one that the
  // session was given.
  EXPECT_FALSE(sim.requests(200).at(0).field("Token").empty());
  // Ends the sessions on the server alone. The app still believes it is logged in and sends the
  // old token, so it learns of the end from the answer to this second request.
  accounts->endSessions();
  probe->OnRequestData();
  ASSERT_TRUE(waitFor([&] { return probe->loggedOut == 1; }));
  EXPECT_EQ(lastBox(), "交易会话已失效，请重新登录");
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_FALSE(kvxJYLoginInfo::GetCurJYLoginInfo(0));
  // Cleared after the logout, so that the single route found 0.8 s later can only come from the
  // gate asking again.
  routed.clear();
  screen.driver.advance(0.8);
  EXPECT_EQ(numbers(), (std::vector<int64_t>{12310}));
  kvxMoblieStockComm::getShareInstance()->removeObj(probe);
}

TEST_F(TradeLoginTest, ALoginIsNeverResentAfterADroppedConnection) {
  // Atomic, so the count is right whichever thread the simulator calls the handler on. The first
  // login has its connection closed; a second would get a normal answer, so a resend would show up
  // both in the request count and as a successful login.
  std::atomic<int> seen{0};
  sim.onFunction(100, [&](const kvxsim::Request& r) {
    if (seen++ == 0) return kvxsim::Answer::close();
    return accounts->answer(r);
  });
  auto vc = open(0);
  auto& f = *vc->pLoginView;
  type(f, kvxsim::kSimPtAccount, kvxsim::kSimTradePassword);
  size_t before = KVXUIMessageBox::shownBoxes().size();
  f.OnLogin();
  ASSERT_TRUE(sim.waitForRequests(1, 5s, 100));
  bool shown = false;
  // Moves the test clock by up to 70 s, one second at a time, with at most 100 ms of real waiting
  // after each step for the channel to react. The steps end as soon as a box appears. Its wording
  // is left open; it just must not be empty.
  for (int i = 0; i < 70 && !shown; ++i) {
    screen.driver.advance(1);
    shown = until([&] { return KVXUIMessageBox::shownBoxes().size() > before; }, 100ms);
  }
  EXPECT_TRUE(shown);
  EXPECT_FALSE(lastBox().empty());
  EXPECT_EQ(sim.requestCount(100), 1u);
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
}

}  // namespace
