// The router's dispatch order, its page-link payload paths, opening an address and the
// short message, through recording fakes of the later layers on the test clock.
#include "KVXUIBaseVCMsg.h"

#include <gtest/gtest.h>

#include "KVXUIMessage.h"
#include "kvxSystermTestSupport_test.h"

namespace {

using namespace systest;

// One message as a handler saw it.
struct Seen {
  std::string where;
  int64_t number;
  ns::Value w, l;
};

struct RouterTest : RouterFixture {
  std::vector<Seen> seen;
  int32_t sysLoginAnswer = 1;    // the hook's mobile-number handler: in place
  int32_t tradeLoginAnswer = 1;  // the hook's trade-login handler: in place
  std::vector<int64_t> tradeLoginTypes;
  std::vector<std::string> where() const {
    std::vector<std::string> out;
    for (const auto& s : seen) out.push_back(s.where + ":" + std::to_string(s.number));
    return out;
  }
  void SetUp() override {
    RouterFixture::SetUp();
    registerQuoteMenuStandIn();
    for (const char* n : {"kvxWebViewController", "kvxWebInfoContentViewController", "kvxTradeHisSearchViewController",
                          "KvxViewController"})
      registerScreen(n);
    registerView("kvxBaseUIWebView");
    registerObject("PLWAUIImagePicker");
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      seen.push_back({"hook", a.at(0).integerValue(), a.at(1), a.at(2)});
      return ns::Value(0);
    });
    kvxRegisterSelector("kvxUIBaseVCOtherMsg", "kvxSystermLogin:", [this](ns::Object&, const ns::Array& a) {
      auto m = a.at(0).objectAs<KVXUIMessage>();
      seen.push_back({"mobile", int64_t(m->m_nMsgType()), m->pWParam(), m->pLParam()});
      return ns::Value(sysLoginAnswer);
    });
    kvxRegisterSelector("kvxUIBaseVCOtherMsg", "kvxTradeLogin:", [this](ns::Object&, const ns::Array& a) {
      auto m = a.at(0).objectAs<KVXUIMessage>();
      seen.push_back({"trade", int64_t(m->m_nMsgType()), m->pWParam(), m->pLParam()});
      tradeLoginTypes.push_back(int64_t(m->m_lRev1()));
      return ns::Value(tradeLoginAnswer);
    });
    // Registration is required and a number is stored: the framework gates let messages pass
    // when the hook says the logins are in place.
    KVXCSystermConfig::getShareClass()->setBNeedRegist(1);
    kvxKeyChain::save("com.kvx.logmobile", ns::Value("13800000000"));
    KVXUserInfoDeal::SetTradeLogState(1, 1 | 8 | 64 | KVXUserInfoDeal::kMobileLoginBit);
    bundle.table("kvxapphttp", "\"kpage\" = \"trade/page.htm\";\n");
  }
};

TEST_F(RouterTest, DispatchOrder) {
  struct Case {
    int64_t number;
    std::vector<std::string> trace;
  };
  const Case cases[] = {
      {3150, {"hook:3150"}},                         // 3101..3199 end at the menu step
      {3307, {"hook:3307"}},                         // not in the mobile-login set
      {3308, {"hook:3308", "mobile:3308"}},          // in it
      {5809, {"hook:5809"}},
      {5817, {"hook:5817", "mobile:5817"}},
      {10116, {"hook:10116"}},                       // not an option number: on to the menu step
      {10120, {"hook:10120"}},
      {12301, {"hook:12301", "mobile:12301", "trade:12301"}},  // then the trade step's own gate
      {3413, {"hook:3599"}},                         // the second hook sends back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    seen.clear();
    send(c.number);
    EXPECT_EQ(where(), c.trace);
  }
  // The first hook opens the hub page for 3101 before anyone else hears of it.
  seen.clear();
  send(3101);
  settle();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,KvxViewController");
  // A hook that takes the message ends it.
  kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
    seen.push_back({"hook", a.at(0).integerValue(), a.at(1), a.at(2)});
    return ns::Value(1);
  });
  seen.clear();
  send(3308);
  EXPECT_EQ(where(), std::vector<std::string>{"hook:3308"});
}

TEST_F(RouterTest, TheMobileGateKeepsWhatItTakes) {
  sysLoginAnswer = -1;  // the hook opened its own login page
  send(3308, ns::Value("a"), ns::Value(7));
  EXPECT_EQ(where(), (std::vector<std::string>{"hook:3308", "mobile:3308"}));
  EXPECT_EQ(seen[1].w, ns::Value("a"));
  EXPECT_EQ(seen[1].l, ns::Value(7));
}

TEST_F(RouterTest, ActionPayloads) {
  auto sender = std::make_shared<KVXUIBaseViewController>();
  send(3100, ns::Value("12345?x=1"), ns::Value(sender));
  send(3100, ns::Value("12100"), ns::Value(sender));
  send(3100, ns::Value("12100/?"), ns::Value());
  send(3100, ns::Value("abc/?x=1"), ns::Value());  // number 0: nothing
  // 12100 goes on to the quotes tab's menu 12002.
  ASSERT_EQ(where(), (std::vector<std::string>{"hook:1234", "hook:12100", "hook:12002", "hook:12100", "hook:12002"}));
  EXPECT_EQ(seen[0].w, ns::Value("x=1"));
  EXPECT_EQ(seen[0].l.object(), sender);
  EXPECT_TRUE(seen[1].w.isNull());
  EXPECT_TRUE(seen[3].w.isNull());
  // The hook is not asked for 3100 itself; old numbers are translated first.
  seen.clear();
  send(3100, ns::Value("1000"), ns::Value());
  EXPECT_EQ(where(), std::vector<std::string>{"hook:3200"});
}

TEST_F(RouterTest, TradeActionPayloadsAskForTheirLogin) {
  // The payload's gate, then (for gated numbers) the trade step's own gate of the number.
  const std::pair<const char*, std::vector<int64_t>> cases[] = {
      {"3921/?x=1", {0}}, {"3920/?x=1", {1, 1}}, {"17601/?x=1", {0}}, {"17606/?x=1", {8, 8}}, {"17998/?x=1", {0}},
  };
  for (const auto& [payload, types] : cases) {
    SCOPED_TRACE(payload);
    tradeLoginTypes.clear();
    send(3102, ns::Value(payload));
    EXPECT_EQ(tradeLoginTypes, types);
  }
  // No trade login at all for 3802; a login not in place stops the payload.
  tradeLoginTypes.clear();
  seen.clear();
  send(3102, ns::Value("3802/?x=1"));
  EXPECT_TRUE(tradeLoginTypes.empty());
  EXPECT_EQ(where(), std::vector<std::string>{"hook:3802"});
  tradeLoginAnswer = -1;
  seen.clear();
  send(3102, ns::Value("3920/?x=1"));
  EXPECT_EQ(where(), (std::vector<std::string>{"mobile:3102", "trade:3102"}));
  EXPECT_EQ(seen[1].w, ns::Value("3920/?x=1"));  // the login page replays the whole payload
  // A payload in the mobile-login set meets that gate first, with the whole payload.
  sysLoginAnswer = -1;
  seen.clear();
  send(3102, ns::Value("3209/?url=kpage"));
  EXPECT_EQ(where(), std::vector<std::string>{"mobile:3102"});
}

TEST_F(RouterTest, TradeActionPayloadsWithoutPageGoOnWithTheirDictionary) {
  send(3102, ns::Value("3920/?url=missing&&a=%41"));
  send(3102, ns::Value("12310/?url=kpage&&stockcode=600000"));
  send(3102, ns::Value("3920"));
  // Each number sent on meets its own gates again.
  ASSERT_EQ(where(), (std::vector<std::string>{"mobile:3102", "trade:3102", "hook:3920", "mobile:3920", "trade:3920",
                                               "mobile:3102", "trade:3102", "hook:12310", "mobile:12310", "trade:12310",
                                               "mobile:3102", "trade:3102", "hook:3920", "mobile:3920", "trade:3920"}));
  EXPECT_EQ(seen[2].w, ns::Value(ns::Dictionary{{"url", "missing"}, {"a", "A"}}));  // values decoded
  EXPECT_EQ(seen[7].w.dictionary().get("url"), ns::Value("kpage"));
  EXPECT_TRUE(seen[12].w.isNull());  // no parameters
  EXPECT_EQ(madeCount("kvxWebInfoContentViewController"), 0u);
}

TEST_F(RouterTest, TradeActionPagesOpenUnderTheirOwnNumber) {
  auto sender = std::make_shared<KVXUIBaseViewController>();
  send(3102, ns::Value("3920/?url=kpage&&secondtype=2&&firsturl=a%20b&&x=1"), ns::Value(sender));
  settle();
  auto page = lastMade("kvxWebInfoContentViewController");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->nMsgType(), 3102);
  EXPECT_EQ(page->arg("setNHasToolbar:"), ns::Value(0));
  EXPECT_EQ(page->arg("setNSecondType:"), ns::Value(2));
  EXPECT_EQ(page->arg("setNFullScreen:"), ns::Value(1));  // the trade-action default
  EXPECT_EQ(page->arg("setNsFirstURL:"), ns::Value("a%20b"));
  EXPECT_EQ(page->arg("setNsCurrenctURL:"), ns::Value("trade/page.htm"));
  EXPECT_EQ(page->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/trade/page.htm"));
  EXPECT_EQ(page->arg("setDictWebParams:").dictionary().get("x"), ns::Value("1"));
  EXPECT_EQ(page->dictOption().get("x"), ns::Value("1"));
  EXPECT_EQ(home->topViewController(), page);
  EXPECT_TRUE(page->hidesBottomBarWhenPushed);  // full screen
  // A date-range page opens the history query with the payload's own number.
  send(3102, ns::Value("3925/?url=kpage&&datetype=1&&fullscreen=0"));
  settle();
  auto history = lastMade("kvxTradeHisSearchViewController");
  ASSERT_TRUE(history);
  EXPECT_EQ(history->nMsgType(), 3925);
  EXPECT_EQ(history->arg("setStrURL:"), ns::Value("trade/page.htm"));
  EXPECT_FALSE(history->hidesBottomBarWhenPushed);
  EXPECT_EQ(home->topViewController(), history);
}

TEST_F(RouterTest, OpeningAnAddressFollowsItsPrefix) {
  auto sender = std::make_shared<KVXUIBaseViewController>();
  send(3230, ns::Value("http://action:12100"), ns::Value(sender));
  send(3230, ns::Value("http://tradeaction:3802/?x=1"), ns::Value(sender));
  send(3230, ns::Value("http://tel:13800000000"), ns::Value(sender));
  send(3230, ns::Value("http://tel:中文"), ns::Value(sender));
  send(3230, ns::Value(""), ns::Value(sender));
  send(3230, ns::Value(ns::Dictionary{{"URL", "http://tel:1"}}), ns::Value());  // "url" is exact
  ASSERT_EQ(where(), (std::vector<std::string>{"hook:3230", "hook:12100", "hook:12002", "hook:3230", "hook:3802",
                                               "hook:3230", "hook:3217", "hook:3230", "hook:3217", "hook:3230",
                                               "hook:3230"}));
  EXPECT_EQ(seen[6].w, ns::Value("13800000000"));
  EXPECT_EQ(seen[6].l, ns::Value(11));  // the length in UTF-16 units
  EXPECT_EQ(seen[8].l, ns::Value(2));
  EXPECT_EQ(madeCount("kvxWebViewController"), 0u);
}

TEST_F(RouterTest, AddressesFromAPageViewRunInIt) {
  auto page = std::dynamic_pointer_cast<FakeView>(kvxCreateObject("kvxBaseUIWebView"));
  send(3230, ns::Value("JsFuncName=alert%281%29"), ns::Value(page));
  send(3230, ns::Value("jsfuncname"), ns::Value(page));
  send(3230, ns::Value("help/a.htm"), ns::Value(page));
  EXPECT_EQ(page->count("kvxStringByEvaluatingJavaScriptFromString:"), 1u);
  EXPECT_EQ(page->arg("kvxStringByEvaluatingJavaScriptFromString:"), ns::Value("alert(1)"));
  EXPECT_EQ(page->calls.at(1).selector, "setWebURL:");
  EXPECT_EQ(page->calls.at(1).args.at(0), ns::Value("http://127.0.0.1:8080/jsfuncname"));
  EXPECT_EQ(page->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/help/a.htm"));
  EXPECT_EQ(madeCount("kvxWebViewController"), 0u);
}

TEST_F(RouterTest, AddressesReuseAnOpenWebScreen) {
  send(3230, ns::Value(ns::Dictionary{{"url", "a.htm"}, {"k", "v"}}));
  settle();
  auto first = lastMade("kvxWebViewController");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->arg("setDictWebParams:").dictionary().get("k"), ns::Value("v"));
  EXPECT_EQ(first->arg("setNHasToolbar:"), ns::Value(1));
  EXPECT_EQ(first->arg("setNWebType:"), ns::Value(8));
  // On top: it is reused and loads the new page.
  send(3230, ns::Value("b.htm"));
  settle();
  EXPECT_EQ(madeCount("kvxWebViewController"), 1u);
  EXPECT_TRUE(first->told("CleanWebURL"));
  EXPECT_EQ(first->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/b.htm"));
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,kvxWebViewController");
  // Below the top: it comes back on top (it used to leave its stack and load unseen).
  pushPlain(home, "Other");
  send(3230, ns::Value("c.htm"));
  settle();
  EXPECT_EQ(madeCount("kvxWebViewController"), 1u);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,Other,kvxWebViewController");
  EXPECT_EQ(first->arg("setWebURL:"), ns::Value("http://127.0.0.1:8080/c.htm"));
  EXPECT_EQ(g_ayOpenedVC.back(), first);
  // A web address gets a screen of its own and loads as it is.
  send(3230, ns::Value("http://x.example/p"));
  settle();
  EXPECT_EQ(madeCount("kvxWebViewController"), 2u);
  EXPECT_EQ(lastMade("kvxWebViewController")->arg("setWebURL:"), ns::Value("http://x.example/p"));
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,Other,kvxWebViewController,kvxWebViewController");
}

TEST_F(RouterTest, TheRootOfATabPageIsNeverReusedForAnAddress) {
  auto root = std::dynamic_pointer_cast<FakeScreen>(kvxCreateObject("kvxWebViewController"));
  auto nav = kvxUINavigationController::make(root);  // marks its root "-3"
  nav->setNPageID(0x10003);
  tabs->setViewControllers({home, nav});
  kvxSetCurrentNavController(nav);
  send(3230, ns::Value("a.htm"));
  settle();
  EXPECT_FALSE(root->told("setWebURL:"));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(RouterTest, ThePhotoOfAPageGoesToItsScript) {
  send(3230, ns::Value("a.htm"));
  settle();
  auto web = lastMade("kvxWebViewController");
  KVXUIBaseVCMsg::OnMsg(100);
  auto picker = lastMade<FakeObject>("PLWAUIImagePicker");
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->arg("openPhontoFuntionWithPresentVC:").object(), home);
  ASSERT_TRUE(kvxCallBlock(picker->arg("setImageBase64:"), {ns::Value("QUJD")}));
  EXPECT_EQ(web->scripts, std::vector<std::string>{"setPhoneImageData(\"QUJD\")"});
  // Without a web screen on top the picture is not taken.
  home->popToRootViewControllerAnimated(false);
  KVXUIBaseVCMsg::OnMsg(100);
  EXPECT_FALSE(lastMade<FakeObject>("PLWAUIImagePicker")->told("setImageBase64:"));
  KVXUIBaseVCMsg::OnMsg(101);
  EXPECT_EQ(madeCount("PLWAUIImagePicker"), 2u);
}

TEST_F(RouterTest, UnregisteredScreensMakeNothing) {
  kvxUnregisterClass("kvxWebViewController");
  send(3230, ns::Value("a.htm"));
  send(3101);
  kvxUnregisterClass("KvxViewController");
  send(3101);
  settle();
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot,KvxViewController");
}

}  // namespace
