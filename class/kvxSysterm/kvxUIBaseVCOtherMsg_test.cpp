// This application's hook: each row of its table, the logout (its sign-out against the
// simulator), the login-state follow-up and the message box style.
#include "kvxUIBaseVCOtherMsg.h"

#include <gtest/gtest.h>

#include "KVXAppObj.h"
#include "SimServer.h"
#include "foundation/Plist.h"
#include "kits/MessageCompose.h"
#include "kvxGCDDataSocket.h"
#include "kvxMobileInitParams.h"
#include "kvxPushDataObj.h"
#include "kvxResourcePath.h"
#include "kvxRouterAllowList.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxUserinfoEnv.h"
#include "kvxZJAccountInfo.h"
#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"
#include "kvxFuctionListObj.h"
#include "kvxMoblieStockComm.h"

using namespace std::chrono_literals;

namespace {

using namespace systest;

const bool kResetComposer = kvx::testing::registerReset("kvxUIBaseVCOtherMsg_test", [] {
  kits::MessageComposeViewController::resetForTests();
  kvxUserinfoEnvironment() = kvxUserinfoEnv{};
  kvxPushDataObj::freeShareInstance();
  kvxMoblieStockComm::resetForTests();
  g_nConnectMode.store(0);
  kvxMobileInitParams::resetForTests();
});

struct HookTest : RouterFixture {
  std::vector<int> confirms;  // tags of the watch-list confirmations asked for
  void SetUp() override {
    RouterFixture::SetUp();
    for (const char* n : {"kvxUIFuctionListViewController", "KVXIndexViewController", "kvxUISysLoginViewController",
                          "kvxUITradeLogindViewController", "kvxWebViewController", "kvx_qorb_pemu_LeftViewController"})
      registerScreen(n);
    kvxRegisterClass("QuvelWebViewNavigationViewController", "UINavigationController",
                     [] { return std::make_shared<FakeNav>("QuvelWebViewNavigationViewController"); });
    registerObject("LoadingGifManager");
    registerObject("kvxMobileAppAppDelegate");
    kvxUserinfoEnvironment().confirm = [this](const std::string&, const std::string&, int tag, std::function<void()>) {
      confirms.push_back(tag);
    };
    KVXCSystermConfig::getShareClass()->setBNeedRegist(1);
    kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  }
  static int64_t hook(int64_t n, const ns::Value& w = ns::Value(), const ns::Value& l = ns::Value()) {
    return kvxUIBaseVCOtherMsg::OnMsg(n, w, l);
  }
};

TEST_F(HookTest, TradeFunctionListsBehindBothLogins) {
  bundle.table("kvxLocalizable", "\"Fuction:3818\" = \"普通交易\";\n");
  EXPECT_EQ(hook(3818), 1);
  settle();
  EXPECT_EQ(madeCount("kvxUIFuctionListViewController"), 0u);
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  EXPECT_EQ(hook(3818), 1);
  EXPECT_EQ(hook(12701), 1);
  settle();
  auto lists = std::vector<std::shared_ptr<FakeScreen>>{};
  for (auto& m : made())
    if (m->className() == "kvxUIFuctionListViewController") lists.push_back(std::dynamic_pointer_cast<FakeScreen>(m));
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0]->nsTitle(), "普通交易");
  EXPECT_EQ(lists[0]->arg("setProfileName:"), ns::Value("kvxUIStockTradeListSetting"));
  EXPECT_EQ(getVcShowType(*lists[0]), "3818");
  EXPECT_EQ(lists[1]->arg("setProfileName:"), ns::Value("kvxUITradeFundListSetting"));
  EXPECT_EQ(names(home->viewControllers()),
            "HomeRoot,kvxUITradeLogindViewController,kvxUIFuctionListViewController,kvxUIFuctionListViewController");
}

TEST_F(HookTest, UnknownNumbersAreLeftToTheRouter) {
  EXPECT_EQ(hook(3200), 0);
  EXPECT_EQ(hook(99999), 0);
}

TEST_F(HookTest, LogoutAsksFirstUnlessTheSenderSaysOne) {
  KVXUserInfoDeal::SetTradeLogState(1, 1 | 8);
  pushPlain(quote, "DeepQuote");
  pushPlain(home, "Deep");
  EXPECT_EQ(hook(10302, ns::Value(), ns::Value(home->topViewController())), 1);
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->m_nsContent(), "确定退出当前登录账号？");
  EXPECT_EQ(boxes[0]->m_nType(), 3);
  EXPECT_EQ(boxes[0]->tag(), kvxLogoutConfirmAlertTag);  // the application object's log-out confirmation
  settle();
  png("logout_box");
  boxes[0]->OnButtonClick(boxes[0]->ButtonCancel().get());  // the second button logs nothing out
  settle();
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 0);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,Deep");
  hook(10302, ns::Value(), ns::Value(home->topViewController()));
  KVXUIMessageBox::shownBoxes().back()->OnButtonClick(KVXUIMessageBox::shownBoxes().back()->ButtonOK().get());
  settle();
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1 | 8));
  ASSERT_EQ(KVXUIMessageBox::shownBoxCount(), 1);
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().back()->m_nsContent(), "账号退出成功!");
  png("logout_done");
  KVXUIMessageBox::shownBoxes().back()->hide();
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot");
  EXPECT_EQ(names(quote->viewControllers()), "QuoteRoot");  // the quote page goes back to its root too
  // lParam 1: at once.
  KVXUserInfoDeal::SetTradeLogState(1, 8);
  EXPECT_EQ(hook(10302, ns::Value(), ns::Value(1)), 1);
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 0);
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(8));
}

TEST_F(HookTest, LoginStateChanges) {
  auto panel = kvxCreateObjectAs<FakeScreen>("kvx_qorb_pemu_LeftViewController");
  kvxSetSidePanelHandler([panel] {
    kvxSidePanelState s;
    s.leftVC = panel;
    return s;
  });
  auto tradeRoot = kvxCreateObjectAs<FakeScreen>("kvxWebViewController");
  auto tradeNav = kvxUINavigationController::make(tradeRoot);
  tradeNav->setNPageID(0x10004);
  tabs->setViewControllers({home, quote, tradeNav, mine});
  auto quick = ui::View::make(cg::Rect(0, 0, 10, 10));
  quick->setTag(17493);
  screen.window->addSubview(quick);
  auto hookObj = kvxUIBaseVCOtherMsg::getShareInstance();
  hookObj->kvxLoginStateChanged(ns::Notification{"KVXNotifi_ChangeLoginState", ns::Value("1|0"), {}});
  EXPECT_EQ(quick->superview(), nullptr);
  EXPECT_EQ(tradeRoot->arg("RefreshWebView:"), ns::Value(-1));
  EXPECT_TRUE(panel->told("kvxTradeLogOut"));
  hookObj->kvxLoginStateChanged(ns::Notification{"KVXNotifi_ChangeLoginState", ns::Value("9|1"), {}});
  EXPECT_TRUE(panel->told("kvxTradeLogIn"));
  // No ordinary bit, an empty text, or a page that asked for its version: nothing more.
  panel->calls.clear();
  hookObj->kvxLoginStateChanged(ns::Notification{"", ns::Value("8|1"), {}});
  hookObj->kvxLoginStateChanged(ns::Notification{"", ns::Value(""), {}});
  kvxUIBaseVCOtherMsg::setPageVersionSwitch([] { return true; });
  hookObj->kvxLoginStateChanged(ns::Notification{"", ns::Value("1|1"), {}});
  EXPECT_TRUE(panel->calls.empty());
}

TEST_F(HookTest, MessageBoxStyle) {
  auto box = KVXUIMessageBox::initWithFrame(screen.window->bounds(), 1, {});
  auto style = kvxUIBaseVCOtherMsg::kvxMsgBoxSetProperties(*box);
  EXPECT_EQ(style.get("kvxMsgBoxBackColor"), ns::Value("255,255,255,0.9"));
  EXPECT_EQ(style.get("kvxMsgBoxTitleBackColor"), ns::Value("241,241,241,0.9"));
  EXPECT_EQ(style.get("kvxMsgBoxCornRadius"), ns::Value("4.5"));
  EXPECT_EQ(style.get("kvxMsgBoxTitleAlignment"), ns::Value("center"));
  EXPECT_EQ(style.get("kvxMsgBoxSepLinePos"), ns::Value("top"));
  EXPECT_EQ(style.get("kvxMsgBoxXMargin"), ns::Value("30"));
  EXPECT_EQ(style.size(), 6u);
  EXPECT_EQ(box->m_TitleFont().fontName(), "HelveticaNeue");
  EXPECT_DOUBLE_EQ(box->m_TitleFont().pointSize(), 18);
  // Every box asks for it by name.
  auto shown = KVXUIMessageBox::initWithFrame(screen.window->bounds(), 1, {});
  shown->setM_nsContent("x");
  shown->showForView(screen.window.get());
  settle();
  EXPECT_EQ(shown->nsBackColor(), "255,255,255,0.9");
}

// --- the logout and its sign-out, against the simulator over loopback (real time) ---

struct ExitTest : ::testing::Test {
  kvxRegistryScope registry;
  kvx::testing::TestBundle bundle;
  kvxsim::Server sim;
  void SetUp() override {
    ASSERT_TRUE(sim.start()) << sim.lastError();
    bundle.table("kvxappserver", "\"kvxserver_maxnum\" = \"6\";\n\"kvxserver_3\" = \"0\";\n\"kvxserver_list\" = \"" +
                                     sim.address() + "\";\n\"kvxver\" = \"1.01.001\";\n");
    kvxResetResourceCachesForTests();
    g_nConnectMode.store(1);
    kvxUserData::getShareClass();
    auto login = std::make_shared<kvxJYLoginInfo>();
    login->setNsAccount("310000123456");
    login->setNsKHBranch("0101");
    kvxJYLoginInfo::SetCurJYLoginInfo(0, login);
    kvxKeyChain::saveEx("com.kvx.uniqueid", ns::Value("U-1"), false);
    kvxMobileInitParams::getShareInstance()->setG_nsUpVersion("2.0.1");
    KVXUserInfoDeal::SetTradeLogState(1, 1 | 8 | 0x10000);
    kvxUserData::getShareClass()->setAccountToken("T", 3, 1);
  }
  // The flag's text; the file is a property list holding it.
  static std::string loginFlag() {
    auto path = kvxDocumentsPlistPath("kvxLoginFlag", false);
    if (!path) return "missing";
    auto v = ns::readPlistFile(*path);
    return v && v->isText() ? v->text() : "no plist";
  }
};

TEST_F(ExitTest, LogsOutAndSignsTheAccountOutOfThePushService) {
  kvxUIBaseVCOtherMsg::ExitCurrentAccount(std::nullopt);
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44801));
  auto req = sim.requests(44801).at(0);
  EXPECT_EQ(req.fields.get("Account"), ns::Value("310000123456"));
  EXPECT_EQ(req.fields.get("uniqueid"), ns::Value("U-1"));
  EXPECT_EQ(req.fields.get("version"), ns::Value("2.0.1"));
  EXPECT_EQ(req.fields.get("khbranch"), ns::Value("0101"));
  EXPECT_EQ(loginFlag(), "0");
  EXPECT_EQ(KVXUserInfoDeal::loginMask() & 589935, 0u);
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(0), nullptr);
  EXPECT_EQ(kvxUserData::getShareClass()->getAccountTokenOfKind(3, 1), "");
}

TEST_F(ExitTest, AnotherAccountThanTheCustomerOnlySignsOut) {
  KVXUserInfoDeal::SetTradeLogState(1, 0x80000);
  kvxZJAccountInfo saved;
  saved.setNsAccount("C-9");
  saved.SaveCurrentData(10, "kvxCustomerFile");
  kvxUIBaseVCOtherMsg::ExitCurrentAccount(std::string("someone-else"));
  ASSERT_TRUE(sim.waitForRequests(1, 10s, 44801));
  EXPECT_EQ(loginFlag(), "0");
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(1));
  EXPECT_NE(kvxJYLoginInfo::GetCurJYLoginInfo(0), nullptr);
  // The customer account itself, in any letter case, logs everything out.
  kvxUIBaseVCOtherMsg::ExitCurrentAccount(std::string("c-9"));
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1 | 0x80000));
  ASSERT_TRUE(sim.waitForRequests(2, 10s, 44801));
}

TEST(kvxPushDataObj, NoSignOutForAnEmptyAccount) {
  kvxsim::Server sim;
  ASSERT_TRUE(sim.start());
  kvxPushDataObj::getShareInstance()->kvxRequestSignOutTrade("");
  EXPECT_EQ(sim.requestCount(44801), 0u);
}

}  // namespace
