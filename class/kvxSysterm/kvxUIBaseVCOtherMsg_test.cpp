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
    for (const char* n : {"kvxUIChaoGenKlineViewController", "kvxUIFuctionListViewController", "QuvelWebViewController",
                          "kvxCameraViewController", "KVXIndexViewController", "kvxUISysLoginViewController",
                          "kvxUITradeLogindViewController", "UQChatControllerAC", "kvxWebViewController",
                          "kvx_qorb_pemu_LeftViewController"})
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

TEST_F(HookTest, FollowTradeKLine) {
  EXPECT_EQ(hook(3226, ns::Value("mobilecode_bz=139&stockcode=600000&date=2016-12-08")), 1);
  settle();
  auto k = lastMade("kvxUIChaoGenKlineViewController");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->arg("setNsBZPhone:"), ns::Value("139"));
  EXPECT_EQ(k->arg("setNsStockCode:"), ns::Value("600000"));
  EXPECT_EQ(k->arg("setNsDate:"), ns::Value("20161208"));
  EXPECT_EQ(home->topViewController(), k);
  // Anything but three parts, or a part shorter than its prefix, is not handled and nothing
  // is cut out of range.
  for (const char* bad : {"a&b", "a&b&c&d", "", "x&stockcode=1&date=1", "mobilecode_bz=1&s&date=1",
                          "mobilecode_bz=&stockcode=&date="}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(hook(3226, ns::Value(bad)), std::string(bad) == "mobilecode_bz=&stockcode=&date=" ? 1 : 0);
  }
}

TEST_F(HookTest, WatchListNumbersPassBothLoginsFirst) {
  EXPECT_EQ(hook(3304), 1);  // no ordinary login: the login page keeps the number
  settle();
  EXPECT_TRUE(confirms.empty());
  EXPECT_EQ(lastMade("kvxUITradeLogindViewController")->last("setMsgID:MsgInfo:LPARAM:").at(0), ns::Value(3304));
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  EXPECT_EQ(hook(3304), 1);
  EXPECT_EQ(hook(10103), 1);
  EXPECT_EQ(confirms, (std::vector<int>{4627, 4627}));  // the upload asks before it overwrites
}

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

TEST_F(HookTest, LoadingAnimationAndAccountOpeningPage) {
  auto manager = kvxCreateObjectAs<FakeObject>("LoadingGifManager");
  kvxRegisterClassSelector("LoadingGifManager", "sharedManager", [&](const ns::Array&) { return ns::Value(manager); });
  EXPECT_EQ(hook(8801, ns::Value("show=1")), 1);
  EXPECT_EQ(hook(8801, ns::Value("show=0")), 1);
  ASSERT_EQ(manager->calls.size(), 2u);
  EXPECT_EQ(manager->calls[0].selector, "show");
  EXPECT_EQ(manager->calls[1].selector, "hide");

  EXPECT_EQ(hook(8810, ns::Value("url=https%3A%2F%2Fkh.example%2Fopen%3Furl%3Dx")), 0);  // the router goes on
  auto page = lastMade("QuvelWebViewController");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->arg("initWithUrl:"), ns::Value("https://kh.example/open?x"));
  EXPECT_EQ(page->navigationController()->className(), "QuvelWebViewNavigationViewController");
  EXPECT_EQ(tabs->presentedViewController().get(), page->navigationController());

  // Never this machine (its cookie ignores ports), however spelled; nor a web address an app
  // link or a push names.
  const size_t made = madeCount("QuvelWebViewController");
  for (const char* url : {"url=http://localhost:8002/kh.html", "url=http%3A%2F%2F127.0.0.1%3A8004%2F",
                          "url=http://localhost:8002\\@kh.example/", "url=http://0x7f.1:8002/",
                          // without a page nothing is presented
                          "", "url="})
    EXPECT_EQ(hook(8810, ns::Value(url)), 0) << url;
  {
    kvxMsgOriginScope scope(kvxMsgOrigin::AppLink);
    EXPECT_EQ(hook(8810, ns::Value("url=https%3A%2F%2Fkh.example%2Fopen")), 0);
  }
  EXPECT_EQ(madeCount("QuvelWebViewController"), made);
}

TEST_F(HookTest, TextMessages) {
  kits::MessageComposeViewController::setAvailableForTesting(false);
  EXPECT_EQ(hook(10020, ns::Value("content=hi&&mobilecode=10086")), 0);
  settle();
  auto alert = std::dynamic_pointer_cast<ui::AlertController>(tabs->presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message, "iOS版本过低（iOS4.0以后）");
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[0]->title, "确定");
  EXPECT_EQ(alert->actions()[1]->title, "取消");
  alert->pressAction(0);
  settle();

  kits::MessageComposeViewController::setAvailableForTesting(true);
  EXPECT_EQ(hook(10020, ns::Value("content=hi&&mobilecode=10086")), 0);
  settle();
  alert = std::dynamic_pointer_cast<ui::AlertController>(tabs->presentedViewController());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "该设备没有发送短信的功能~");
  ASSERT_EQ(alert->actions().size(), 1u);
  alert->pressAction(0);
  settle();

  kits::MessageComposeViewController::setCanSendTextForTesting(true);
  EXPECT_EQ(hook(10020, ns::Value("content=%E4%BD%A0%E5%A5%BD&&mobilecode=10086")), 0);
  settle();
  auto composer = std::dynamic_pointer_cast<kits::MessageComposeViewController>(tabs->presentedViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->body, "你好");
  EXPECT_EQ(composer->recipients, std::vector<std::string>{"10086"});
  composer->send();  // the top screen, its delegate, closes it and tells the result
  settle();
  EXPECT_EQ(tabs->presentedViewController(), nullptr);
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back()->m_nsContent(), "发送成功");
}

TEST_F(HookTest, VideoWitnessAndPhotoCapture) {
  EXPECT_EQ(hook(10048), 1);
  EXPECT_EQ(hook(10050, ns::Value("type=1&&hostUrl=%3F%3Fhttps%3A%2F%2Fq.example%2Fq%3F&&jsessionIdpram=S1&&userId=u&&"
                                  "nickName=n&&orgId=o")),
            1);
  auto call = lastMade("UQChatControllerAC");
  ASSERT_TRUE(call);
  auto args = call->last("initChatWithDelegate:hostUrl:userId:nickName:orgId:userType:");
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[0].object(), home->topViewController());
  EXPECT_EQ(args[1], ns::Value("https://q.example/q;jsessionid=S1?"));
  EXPECT_EQ(args[2], ns::Value("u"));
  EXPECT_EQ(args[5], ns::Value(1));  // no user type: 1
  EXPECT_EQ(tabs->presentedViewController(), call);
  tabs->dismissViewControllerAnimated(false);
  settle();

  // Any other type is a photo capture with the same parameters.
  EXPECT_EQ(hook(10050, ns::Value("type=2&&url=back.htm%3Ftype%3D1%26val%3Dup.do")), 1);
  auto camera = lastMade("kvxCameraViewController");
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->arg("setNPicType:"), ns::Value(1));  // "url" is read raw: no "?" before its first "&"
  tabs->dismissViewControllerAnimated(false);
  settle();
  struct Case {
    const char* params;
    int64_t kind;
    const char* up;
    const char* back;
  };
  const Case cases[] = {
      {"url=back.htm?type=1&val=up.do", 0, "up.do", "back.htm?type=1"},
      {"url=back.htm?type=2&val=up.do", 1, "up.do", "back.htm?type=2"},
      {"url=back.htm&val=up.do", 1, "up.do", "back.htm"},
      {"url=back.htm?x=1&&type=1", 1, "", "back.htm?x=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(hook(10051, ns::Value(c.params)), 1);
    auto cam = lastMade("kvxCameraViewController");
    EXPECT_EQ(cam->arg("setNPicType:"), ns::Value(c.kind));
    EXPECT_EQ(cam->arg("setNsURL:").stringValue(), c.up);
    EXPECT_EQ(cam->arg("setBackURL:"), ns::Value(c.back));
    EXPECT_EQ(cam->arg("setKvxDelegate:").object(), home->topViewController());
    tabs->dismissViewControllerAnimated(false);
    settle();
  }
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
