// The login gates: the framework's own (with the application's login handlers taken away)
// and this application's handlers; a login screen keeps the message and replays it once.
#include <gtest/gtest.h>

#include "KVXUIMessage.h"
#include "device/Device.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxUIBaseVCOtherMsg.h"

namespace {

using namespace systest;

// A login screen of the later layers: after a successful login it closes and sends the
// message it kept through the router, as the real ones do; leaving it sends nothing.
void succeed(const std::shared_ptr<FakeScreen>& login) {
  // The kept message is read before the screen is popped. An array that does not have three
  // entries means the screen was given no message, and nothing is replayed below.
  auto kept = login->last("setMsgID:MsgInfo:LPARAM:");
  // The pop comes before the replay, so whatever the message opens lands on the stack without the
  // login under it. The replay test relies on this when it expects HomeRoot followed directly by
  // the web page.
  if (auto* nav = login->navigationController()) nav->popViewControllerAnimated(false);
  // The number must be positive and the server flag down. Only SystermLogin tells its screen that
  // flag; a trade login is never told it and has to read as false here for its replay to run.
  if (kept.size() == 3 && kept[0].integerValue() > 0 && !login->arg("setBIsServer:").boolValue())
    KVXUIBaseVCMsg::OnMsg(kept[0].integerValue(), kept[1], kept[2]);
}
// Pops the login like succeed does but sends nothing, so a message that turns up afterwards could
// only come from the screen itself.
void leave(const std::shared_ptr<FakeScreen>& login) {
  if (auto* nav = login->navigationController()) nav->popViewControllerAnimated(false);
}

struct GateTest : RouterFixture {
  std::vector<int64_t> reached;  // numbers the application hook was asked for
  void SetUp() override {
    RouterFixture::SetUp();
    // These are the screens the gates and the replayed addresses create by name. SystermLogin
    // drops the message when its login screen cannot be made, so the tests could not inspect it
    // without the registration.
    for (const char* n : {"kvxUISysLoginViewController", "kvxUITradeLogindViewController",
                          "kvxWebInfoContentViewController"})
      registerScreen(n);
    registerView("kvxDBPPTLoginView");
    // Stands in for the local page server: it turns a page name into a loopback address, so an
    // address message can be followed without a server running.
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
    // Answering 0 leaves the message to the framework's router, so the gates and the page opening
    // behind the hook still run.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      reached.push_back(a.at(0).integerValue());
      return ns::Value(0);
    });
    // Gives the key used by the url=kpage messages below a page to resolve to.
    bundle.table("kvxapphttp", "\"kpage\" = \"p.htm\";\n");
    // Registration must be asked for, or SystermLogin returns false before it looks at the stored
    // number and no mobile login would appear in any test.
    KVXCSystermConfig::getShareClass()->setBNeedRegist(1);
  }
  // The framework's gates alone: the application's login handlers are taken away.
  void frameworkOnly() {
    // With the selector gone, hookTook gets no -1 and returns false, so the gate goes on to its
    // own checks.
    kvxUnregisterSelector("kvxUIBaseVCOtherMsg", "kvxSystermLogin:");
    kvxUnregisterSelector("kvxUIBaseVCOtherMsg", "kvxTradeLogin:");
  }
};

// The gate passes a number only when its UTF-16 length is greater than 10: ten digits give 10 >
// 10, false, and the login opens; eleven give 11 > 10 and the message goes on.
TEST_F(GateTest, TenStoredCharactersAreNoRegisteredNumberElevenAre) {
  frameworkOnly();
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("1380000000"));
  // True from this gate means that it took the message and the caller must stop. kvxTradeLogin
  // answers the other way round.
  EXPECT_TRUE(KVXUIBaseVCMsg::SystermLogin(3308, ns::Value("w"), ns::Value(5)));
  settle();
  auto login = lastMade("kvxUISysLoginViewController");
  ASSERT_TRUE(login);
  EXPECT_EQ(home->topViewController(), login);
  EXPECT_EQ(login->nMsgType(), 10301);
  EXPECT_TRUE(login->hidesBottomBarWhenPushed);
  // Number, wParam and lParam, in the order in which succeed reads them back for the replay.
  EXPECT_EQ(login->last("setMsgID:MsgInfo:LPARAM:"), (ns::Array{ns::Value(3308), ns::Value("w"), ns::Value(5)}));
  EXPECT_EQ(login->arg("setBIsServer:"), ns::Value(false));
  // The login screen from the first call is still on the stack. This call returns before a screen
  // is made, which is why the count at the end stays at 1.
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  EXPECT_FALSE(KVXUIBaseVCMsg::SystermLogin(3308, ns::Value(), ns::Value()));
  // No registration asked for: everything passes.
  KVXCSystermConfig::getShareClass()->setBNeedRegist(0);
  // Even an empty number passes now, because the gate returns on the registration setting before
  // it loads the key chain.
  kvxKeyChain::save("com.kvx.logmobile", ns::Value(""));
  EXPECT_FALSE(KVXUIBaseVCMsg::SystermLogin(3308, ns::Value(), ns::Value()));
  EXPECT_EQ(madeCount("kvxUISysLoginViewController"), 1u);
}

// Nothing was saved in the key chain here, so the number that passes the length check must come
// from the user data. The gate copies it only while the mobile login bit is down, then raises the
// bit so that the next call skips the copy.
TEST_F(GateTest, TheDeviceRecordsNumberCountsAndIsCopied) {
  frameworkOnly();
  kvxUserData::getShareClass()->setNsMobileCode("13900000000");
  EXPECT_FALSE(KVXUIBaseVCMsg::SystermLogin(3308, ns::Value(), ns::Value()));
  EXPECT_EQ(kvxKeyChain::load("com.kvx.logmobile"), ns::Value("13900000000"));
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(0x10000));
  EXPECT_EQ(madeCount("kvxUISysLoginViewController"), 0u);
}

// The idiom has to be changed before the gate runs, since showLogin asks for it at that moment.
// The pop-over hangs on the top screen and is not pushed, so the navigation stack still holds
// HomeRoot alone.
TEST_F(GateTest, ATabletShowsTheLoginAsAPopover) {
  frameworkOnly();
  auto facts = dev::facts();
  facts.idiom = dev::InterfaceIdiom::Pad;
  dev::setFacts(facts);
  EXPECT_TRUE(KVXUIBaseVCMsg::SystermLogin(3308, ns::Value(), ns::Value()));
  settle();
  auto root = std::dynamic_pointer_cast<KVXUIBaseViewController>(home->topViewController());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->PopViewController(), lastMade("kvxUISysLoginViewController"));
  EXPECT_EQ(root->popoverController()->popoverContentSize, cg::Size(500, 500));
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot");
}

// Here true means go on and false means stop. Type 16 accepts bit 1 or bit 8, type 1 needs bit 8,
// type 0 needs bit 1, and a type outside the table is refused whatever bits are set.
TEST_F(GateTest, TradeLoginTypes) {
  frameworkOnly();
  EXPECT_FALSE(KVXUIBaseVCMsg::kvxTradeLogin(3920, ns::Value(), ns::Value(), 16));
  settle();
  // Bit 8 alone satisfies types 16 and 1 but not type 0, so the next three calls give true, true,
  // false.
  KVXUserInfoDeal::SetTradeLogState(1, 8);
  EXPECT_TRUE(KVXUIBaseVCMsg::kvxTradeLogin(3920, ns::Value(), ns::Value(), 16));
  EXPECT_TRUE(KVXUIBaseVCMsg::kvxTradeLogin(3920, ns::Value(), ns::Value(), 1));
  EXPECT_FALSE(KVXUIBaseVCMsg::kvxTradeLogin(3920, ns::Value(), ns::Value(), 0));
  settle();
  EXPECT_FALSE(KVXUIBaseVCMsg::kvxTradeLogin(3920, ns::Value(), ns::Value(), 4));  // not in the table
  settle();
  auto login = lastMade("kvxUITradeLogindViewController");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->nMsgType(), 10401);
  EXPECT_EQ(login->arg("setNLoginType:"), ns::Value(4));
  // Each refused call makes a new screen; the two that passed made none.
  EXPECT_EQ(madeCount("kvxUITradeLogindViewController"), 3u);  // 16 (before the login), 0 and 4
  EXPECT_EQ(home->topViewController(), login);
}

// Type 9 gets a view over the key window instead of a screen. The gated number 3999 is replaced by
// 3230 while both parameters are kept, so the login leads to the address and not back to the gated
// message.
TEST_F(GateTest, TheMarginModulesOverlayFadesInAndReplaysTheAddress) {
  frameworkOnly();
  EXPECT_FALSE(KVXUIBaseVCMsg::kvxTradeLogin(3999, ns::Value("p=1"), ns::Value(3), 9));
  auto overlay = lastMade<FakeView>("kvxDBPPTLoginView");
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->superview().get(), screen.window.get());
  EXPECT_EQ(overlay->frame(), screen.window->bounds());
  EXPECT_EQ(overlay->last("setMsgID:wParam:lParam:"), (ns::Array{ns::Value(3230), ns::Value("p=1"), ns::Value(3)}));
  // The presentation value is the one that moves during the fade. It is 0 at the start, between 0
  // and 1 after 0.1 of the 0.2 seconds, and 1 after 0.1 + 0.15 = 0.25 seconds.
  EXPECT_NEAR(overlay->layer()->presentationDouble("opacity"), 0, 1e-9);
  screen.driver.advance(0.1);
  EXPECT_GT(overlay->layer()->presentationDouble("opacity"), 0);
  EXPECT_LT(overlay->layer()->presentationDouble("opacity"), 1);
  screen.driver.advance(0.15);
  EXPECT_DOUBLE_EQ(overlay->layer()->presentationDouble("opacity"), 1);
  // Bit 32 is the one type 9 asks for. The check comes before the overlay branch, so a logged-in
  // account gets true and no second overlay.
  KVXUserInfoDeal::SetTradeLogState(1, 32);
  EXPECT_TRUE(KVXUIBaseVCMsg::kvxTradeLogin(3999, ns::Value(), ns::Value(), 9));
}

// Follows one message through the whole round: router, gate, login screen, and router again.
TEST_F(GateTest, ALoginThatSucceedsReplaysTheKeptMessageOnceLeavingDropsIt) {
  frameworkOnly();
  send(3102, ns::Value("3209/?url=kpage"));
  settle();
  auto login = lastMade("kvxUISysLoginViewController");
  ASSERT_TRUE(login);
  EXPECT_EQ(madeCount("kvxWebInfoContentViewController"), 0u);
  // The number must be stored before succeed, because the replay meets the same gate again; with
  // no number it would open a second login instead of the page.
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));  // the login stored the number
  succeed(login);
  settle();
  EXPECT_EQ(madeCount("kvxWebInfoContentViewController"), 1u);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,kvxWebInfoContentViewController");
  // Left, a login screen takes its message with it.
  kvxKeyChain::save("com.kvx.logmobile", ns::Value(""));
  KVXUserInfoDeal::SetTradeLogState(0, 0x10000);
  send(3102, ns::Value("3210/?url=kpage"));
  settle();
  // The second message is dropped with its screen. Storing a valid number afterwards must not
  // bring it back, so the page count stays at 1.
  leave(lastMade("kvxUISysLoginViewController"));
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  settle();
  EXPECT_EQ(madeCount("kvxWebInfoContentViewController"), 1u);
}

TEST_F(GateTest, ATradeLoginReplaysThroughTheRouter) {
  frameworkOnly();
  // The mobile number is in place first, so the message gets past that gate and it is the trade
  // login that stops it.
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  send(3102, ns::Value("3920/?url=kpage"));
  settle();
  auto login = lastMade("kvxUITradeLogindViewController");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->arg("setNLoginType:"), ns::Value(1));
  // Type 1 needs bit 8. It is set before the replay for the same reason as the mobile number
  // above: the router asks the trade gate again.
  KVXUserInfoDeal::SetTradeLogState(1, 8);
  succeed(login);
  settle();
  EXPECT_EQ(madeCount("kvxWebInfoContentViewController"), 1u);
}

// --- the application's handlers ---

TEST_F(GateTest, TheHooksMobileHandlerAnswersMinusOneZeroOrOne) {
  // The handlers stay registered from here on. Called directly, this one answers 0 when no
  // registration is asked for, 1 when a full number is stored, and -1 when it opened the login
  // page, which is the only answer hookTook treats as taken.
  auto hook = kvxUIBaseVCOtherMsg::getShareInstance();
  KVXCSystermConfig::getShareClass()->setBNeedRegist(0);
  EXPECT_EQ(hook->kvxSystermLogin(ns::Value()), 0);
  KVXCSystermConfig::getShareClass()->setBNeedRegist(1);
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  EXPECT_EQ(hook->kvxSystermLogin(ns::Value()), 1);
  // The handler copies from the key chain to the user data, the opposite direction to the
  // framework gate's copy.
  EXPECT_EQ(kvxUserData::getShareClass()->nsMobileCode(), "13800000000");
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(0x10000));
  EXPECT_EQ(kvxUIBaseVCOtherMsg::registeredNumber(), "13800000000");
  // The level-2 login always opens the page; a message is kept.
  auto m = std::make_shared<KVXUIMessage>();
  m->setM_nMsgType(3308);
  m->setPWParam(ns::Value("w"));
  // The full number is still stored, yet this request gets -1 and the page.
  EXPECT_EQ(hook->kvxSystermLogin(ns::Value("leve2Login")), -1);
  settle();
  EXPECT_EQ(hook->kvxSystermLogin(ns::Value(m)), 1);
  // Back to ten characters, so the same message that was just answered with 1 now gets -1.
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("1380000000"));
  EXPECT_EQ(hook->kvxSystermLogin(ns::Value(m)), -1);
  settle();
  // One page, made once and found again (show type "10401", reuse allowed).
  EXPECT_EQ(madeCount("kvxUISysLoginViewController"), 1u);
  auto login = lastMade("kvxUISysLoginViewController");
  // The page was opened by the level-2 request and reused for the ordinary one, which must leave
  // this flag false.
  EXPECT_EQ(login->arg("setNLevel2Login:"), ns::Value(false));
  EXPECT_EQ(login->last("setMsgID:MsgInfo:LPARAM:"), (ns::Array{ns::Value(3308), ns::Value("w"), ns::Value()}));
  EXPECT_EQ(getVcShowType(*login), "10401");
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,kvxUISysLoginViewController");
  // Through the gate: the page is the hook's and the gate takes the message.
  EXPECT_TRUE(KVXUIBaseVCMsg::SystermLogin(3308, ns::Value(), ns::Value()));
}

TEST_F(GateTest, TheHooksTradeHandler) {
  auto hook = kvxUIBaseVCOtherMsg::getShareInstance();
  // Builds the record as kvxTradeLogin does, with the login type in m_lRev1, where the handler
  // looks for it.
  auto message = [](int64_t type) {
    auto m = std::make_shared<KVXUIMessage>();
    m->setM_nMsgType(3920);
    m->setM_lRev1(uint64_t(type));
    return ns::Value(m);
  };
  KVXUserInfoDeal::SetTradeLogState(1, 1 | 8);
  EXPECT_EQ(hook->kvxTradeLogin(message(0)), 1);
  EXPECT_EQ(hook->kvxTradeLogin(message(1)), 1);
  EXPECT_EQ(hook->kvxTradeLogin(message(9)), 0);  // the framework's overlay goes on
  // The framework's table would let type 16 pass here, since bits 1 and 8 are set. The handler is
  // asked first, so its page wins.
  EXPECT_EQ(hook->kvxTradeLogin(message(16)), -1);  // not in its list: the page at once
  settle();
  EXPECT_EQ(hook->kvxTradeLogin(message(8)), -1);
  settle();
  // One page for type 16 and one for type 8.
  EXPECT_EQ(madeCount("kvxUITradeLogindViewController"), 2u);  // no reuse
  EXPECT_EQ(lastMade("kvxUITradeLogindViewController")->arg("setNLoginType:"), ns::Value(8));
  // Through the gate the hook's -1 stops the caller.
  EXPECT_FALSE(KVXUIBaseVCMsg::kvxTradeLogin(3920, ns::Value(), ns::Value(), 8));
}

// Checks the order of the combined call: the mobile login is asked for first, and a trade login
// only once a full number is stored.
TEST_F(GateTest, BothLoginsInOneCall) {
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("1380000000"));
  EXPECT_FALSE(kvxUIBaseVCOtherMsg::CheckSysAndTradeLogin(3921, ns::Value("a"), ns::Value()));
  settle();
  auto sys = lastMade("kvxUISysLoginViewController");
  ASSERT_TRUE(sys);
  // Reads the first argument alone, the kept message number.
  EXPECT_EQ(sys->arg("setMsgID:MsgInfo:LPARAM:"), ns::Value(3921));
  kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
  frameworkOnly();
  EXPECT_FALSE(kvxUIBaseVCOtherMsg::CheckSysAndTradeLogin(3921, ns::Value(), ns::Value()));
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(0x10000));
  EXPECT_EQ(lastMade("kvxUITradeLogindViewController")->arg("setNLoginType:"), ns::Value(1));
  // The login type depends on the message number: 3921 asked for type 1, 17601 asks for type 8.
  EXPECT_FALSE(kvxUIBaseVCOtherMsg::CheckSysAndTradeLogin(17601, ns::Value(), ns::Value()));
  EXPECT_EQ(lastMade("kvxUITradeLogindViewController")->arg("setNLoginType:"), ns::Value(8));
  // Bit 1 alone is enough for 12301, while type 1 would need bit 8 and type 8 would need bit 64.
  KVXUserInfoDeal::SetTradeLogState(1, 1);
  EXPECT_TRUE(kvxUIBaseVCOtherMsg::CheckSysAndTradeLogin(12301, ns::Value(), ns::Value()));
}

}  // namespace
