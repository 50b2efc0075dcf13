// The trade folder's rows through the router: the gates of the account kinds, then the
// screens each number opens, with recording fakes of the trade screens on the test clock.
#include <gtest/gtest.h>

#include "kvxStockInfo.h"
#include "kvxSystermTestSupport_test.h"
#include "kvxTradeRoutes.h"
#include "kvxUIBaseVCOtherMsg.h"
#include "kvxUserStock.h"

namespace {

using namespace systest;

// SetUp registers a recording fake under each of these names, so a handler that makes its screen
// by class name gets a recorder. A test that opens another class registers it itself, as the
// follow-trade test does with kvxUIChaoGenKlineViewController.
const char* const kTradeScreens[] = {"kvxWebViewController",
                                     "kvxStockTradeViewController",
                                     "kvxUITradeLogindViewController",
                                     "kvxUIFuctionListViewController",
                                     "kvxUITradeSearchViewController",
                                     "kvxWebTradeWithDrawViewController",
                                     "kvxTradeHisSearchViewController",
                                     "kvxUITradeWithDrawViewController",
                                     "kvxRZRQBuySellReturnViewController",
                                     "kvxUIRZRQWithDrawViewController",
                                     "kvxUIRZRQSearchViewController",
                                     "kvxStockBankCardViewController",
                                     "kvxUISBTradeBuySellViewController",
                                     "kvxOptionMainViewController",
                                     "kvxOptionTTypeViewController",
                                     "kvxOptionQuickTradeViewController",
                                     "kvxOptionOpenViewController",
                                     "kvxOptionPositionViewController",
                                     "kvxOptionExerciseViewController",
                                     "kvxUserStockEditViewController",
                                     "kvxUITradeZYHGTradeViewController",
                                     "kvxUITradeBJHGSearchViewController",
                                     "kvxGuoZhaiTradeViewController",
                                     "kvxUIChangePWViewController",
                                     "kvxUISBTradeWithDrawViewController"};

// Starts each test with the login bits set, the trade navigation controller current and the rows
// registered. A test about missing logins or another tab has to change that state itself before
// its first send.
struct TradeTest : RouterFixture {
  std::vector<std::string> actions;  // 3100 payloads
  void SetUp() override {
    RouterFixture::SetUp();
    kvxRegisterTradeScreenRoutes();
    for (const char* n : kTradeScreens) registerScreen(n);
    // Answers with a fixed local prefix plus the page name, so the handlers of the web forms get a
    // complete address without a server running.
    kvxRegisterClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", [](const ns::Array& a) {
      return ns::Value("http://127.0.0.1:8080/" + a.at(0).text());
    });
    // The pages the handlers open through page links arrive here as their numbers.
    kvxRegisterClassSelector("kvxUIBaseVCOtherMsg", "OnMsg:wParam:lParam:", [this](const ns::Array& a) {
      // Takes three page-link numbers and answers 0 for the others, which leaves those unhandled
      // here. A link 16099 with the parameter "open=1" is kept as "16099/?open=1", the form the
      // tests compare.
      int64_t n = a.at(0).integerValue();
      if (n != 13099 && n != 16099 && n != 10061) return ns::Value(0);
      actions.push_back(std::to_string(n) + "/?" + a.at(1).stringValue());
      return ns::Value(1);
    });
    // The bits add up to 73 and cover the logins these tests need, so numbers reach their handlers
    // rather than a login page. GatesByAccountKind takes them away again.
    KVXUserInfoDeal::SetTradeLogState(1, 1 | 8 | 64);
    // Screens are expected on the current navigation controller, and top() looks only at the trade
    // one. After a switch to home a test must read home's stack instead.
    kvxSetCurrentNavController(trade);
    // Link templates looked up by key. In the first, the two %@ take the code and then the buy
    // flag: 830001 and 1 give "13099/?stockcode=830001&&buy=1".
    bundle.table(
        "kvxapphttp",
        "\"kvxurl_gz_qrbuysell\" = \"13099/?stockcode=%@&&buy=%@\";\n\"kvxurl_hk_open\" = \"16099/?open=1\";\n");
  }
  // Builds the security passed as wParam. The type matters as much as the code: the order screen
  // takes the code of a 0x1101 security but not that of one with type 16.
  static std::shared_ptr<kvxStockInfo> stock(const std::string& code, int32_t type) {
    auto s = std::make_shared<kvxStockInfo>();
    s->setStockCode(code);
    s->setStockType(type);
    return s;
  }
  // Empty when the top controller is no FakeScreen, so a test checks the result before using it
  // wherever a push might not have happened.
  std::shared_ptr<FakeScreen> top() const { return std::dynamic_pointer_cast<FakeScreen>(trade->topViewController()); }
};

// Sends numbers first without a login and then with it. A gate that opens its login page counts as
// having taken the number, so true here does not mean that the handler itself ran.
TEST_F(TradeTest, GatesByAccountKind) {
  // Undoes the login made by SetUp; with it in place the gates would open no login page and the
  // expected types below could not appear.
  KVXUserInfoDeal::SetTradeLogState(0, 1 | 8 | 64);
  struct Case {
    int64_t number;
    std::optional<int64_t> loginType;  // the login page opened, of this type
    bool taken;
  } cases[] = {
      {3920, 1, true},             // margin gate, login page, taken
      {3921, std::nullopt, true},  // margin function list without the gate
      {15001, std::nullopt, true},
      {4500, 0, true},              // ordinary gate
      {17606, 8, true},             // option gate
      {17603, std::nullopt, true},  // option quote without a login
      {3818, std::nullopt, true},   // exempt
      {4799, 0, true},              // its own gate names type 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // Without this, the login page made for 17606 would still be found by lastMade for 17603, the
    // next row, which expects none.
    made().clear();
    EXPECT_EQ(KVXUIBaseVCMsg::OnTradeMsg(c.number, ns::Value(), ns::Value()), c.taken);
    auto login = lastMade("kvxUITradeLogindViewController");
    // Compares both ways: a login page that is missing fails, and so does one opened for a row
    // with no type, such as 3921 or 15001.
    ASSERT_EQ(bool(login), c.loginType.has_value());
    if (login) {
      EXPECT_EQ(login->arg("setNLoginType:"), ns::Value(*c.loginType));
    }
  }
  // With the logins in place: 4500 is nobody's number, 3920 the margin handler's NO.
  KVXUserInfoDeal::SetTradeLogState(1, 1 | 8 | 64);
  // The same 4500 answered true above because its gate opened the login page. With the login in
  // place the gate lets it through and the answer is that of the routing behind it.
  EXPECT_FALSE(KVXUIBaseVCMsg::OnTradeMsg(4500, ns::Value(), ns::Value()));
  EXPECT_FALSE(KVXUIBaseVCMsg::OnTradeMsg(3920, ns::Value(), ns::Value()));
  EXPECT_TRUE(KVXUIBaseVCMsg::OnTradeMsg(4300, ns::Value(), ns::Value()));
  EXPECT_TRUE(KVXUIBaseVCMsg::OnTradeMsg(13250, ns::Value(), ns::Value()));
  // These stay unhandled even with the logins set, so their false comes from behind the gate and
  // not from a missing login.
  for (int64_t n : {3806, 3812, 3819, 3830, 3843, 10404, 15204, 15264, 13018, 4016})
    EXPECT_FALSE(KVXUIBaseVCMsg::OnTradeMsg(n, ns::Value(), ns::Value())) << n;
}

// Follows one order screen through reuse, replacement and new options. Each step relies on what
// the previous one left on top of the stack, so the order of the sends matters.
TEST_F(TradeTest, OrderScreenPlacement) {
  send(3803, ns::Value(stock("600001", 0x1101)));
  // Lets the push finish before top() is read. The refreshes further down leave the stack as it is
  // and are checked without it.
  settle();
  auto first = top();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->className(), "kvxStockTradeViewController");
  EXPECT_EQ(first->arg("setNsStockCode:"), ns::Value("600001"));
  EXPECT_EQ(first->arg("setNsPlistName:"), ns::Value("kvxStockTradeTagSetting"));
  EXPECT_TRUE(first->hidesBottomBarWhenPushed);
  // Same kind on top: refreshed, not a new one; a kind that fails the test sets no code.
  send(3804, ns::Value(stock("H1", 16)));
  EXPECT_EQ(top(), first);
  // A reused screen learns which number arrived through OnRequestData:, so 3804 has to show up
  // here although the screen was opened by 3803.
  EXPECT_EQ(first->arg("OnRequestData:"), ns::Value(3804));
  // Still the one call made by the first send: type 16 is refused, whereas 0x1101 was accepted.
  // The count shows this where the last argument alone could not.
  EXPECT_EQ(first->count("setNsStockCode:"), 1u);
  // A credit order screen on top counts as none: a new ordinary one.
  send(3924, ns::Value("stockcode=600000"));
  settle();
  auto credit = top();
  ASSERT_NE(credit, first);
  // Two numbers are kept apart: the screen's message type becomes 15010, while setNFuctionID: gets
  // 3924 as sent. The next send gives 15011 and 3925 in the same way.
  EXPECT_EQ(credit->nMsgType(), 15010);
  EXPECT_EQ(credit->arg("setNFuctionID:"), ns::Value(3924));
  EXPECT_EQ(credit->arg("setNsStockCode:"), ns::Value("600000"));
  EXPECT_EQ(credit->arg("setNsTitle:"), ns::Value("信用交易"));
  // Ordinary and credit orders share one class, so the trace name gets the suffix XY to tell them
  // apart.
  EXPECT_EQ(getKvxVcTraceName(*credit).value_or(""), "kvxStockTradeViewControllerXY");
  send(3925);
  EXPECT_EQ(top(), credit);  // the same kind: refreshed
  EXPECT_EQ(credit->nMsgType(), 15011);
  EXPECT_EQ(credit->arg("setNFuctionID:"), ns::Value(3925));
  send(3803);
  settle();
  // The ordinary number does not reuse the credit screen on top, even though the class is the
  // same; the kind set by setNStockTradeVCType: is 0 on the new one.
  EXPECT_NE(top(), credit);
  EXPECT_EQ(top()->arg("setNStockTradeVCType:"), ns::Value(0));
  // Options come from a dictionary lParam; a dictionary wParam wins and gives its code.
  send(3803, ns::Value(ns::Dictionary{{"stockcode", ns::Value("000002")}, {"w", ns::Value(1)}}),
       ns::Value(ns::Dictionary{{"l", ns::Value(1)}}));
  // Only "w" arrives and "l" does not, so the two dictionaries are not merged: lParam counts only
  // when wParam brings no dictionary.
  EXPECT_EQ(top()->dictOption().get("w").stringValue(), "1");
  EXPECT_FALSE(top()->dictOption().contains("l"));
  EXPECT_EQ(top()->arg("setNsStockCode:"), ns::Value("000002"));
}

// Several number ranges share a few screens here. The tests pin down which number a screen shows
// as its message type, which one it gets as its function, and that one instance serves the whole
// group.
TEST_F(TradeTest, TransferSystemAndAgreedTrade) {
  send(13014);
  settle();
  auto sb = top();
  // The message type is folded to 13010 while the function id keeps 13014. The next send does the
  // same with 13011 and 13015, on the same screen.
  EXPECT_EQ(sb->nMsgType(), 13010);
  EXPECT_EQ(sb->arg("setNFuctionID:"), ns::Value(13014));
  EXPECT_EQ(sb->arg("setNsTitle:"), ns::Value("股转交易"));
  send(13015);
  EXPECT_EQ(top(), sb);
  EXPECT_EQ(sb->nMsgType(), 13011);
  EXPECT_EQ(sb->arg("OnRequestData:"), ns::Value(13015));

  // The older numbers of the priced orders are their newer twins on the same screen.
  struct Twin {
    // The number sent, then the message type and function id expected. 3905 must end as 13010 with
    // function 13014, just as if 13014 had been sent.
    int64_t older, msg, function;
  } twins[] = {{3901, 13010, 13010}, {3902, 13011, 13011}, {3905, 13010, 13014}, {3906, 13011, 13015}};
  for (const auto& t : twins) {
    send(t.older);
    settle();
    // The screen opened by 13014 is still on top, so each older number must refresh it and not
    // push a second one.
    EXPECT_EQ(top(), sb) << t.older;
    EXPECT_EQ(sb->nMsgType(), t.msg) << t.older;
    EXPECT_EQ(sb->arg("setNFuctionID:"), ns::Value(t.function)) << t.older;
  }
  // 3907 lists the withdrawable orders.
  send(3907);
  settle();
  EXPECT_EQ(top()->className(), "kvxUISBTradeWithDrawViewController");
  EXPECT_EQ(top()->nMsgType(), 3907);

  // Buy and sell alternate from row to row, so a reused screen that kept the flag of the previous
  // number would fail at once.
  struct Case {
    int64_t number;
    bool buy;
  } cases[] = {{3903, true}, {3904, false}, {13012, true}, {13013, false}, {13016, true}, {13017, false}};
  for (const auto& c : cases) {
    send(c.number, ns::Value("stockcode=830001"));
    settle();
    auto bs = top();
    ASSERT_EQ(bs->className(), "kvxUISBTradeBuySellViewController") << c.number;
    EXPECT_EQ(bs->arg("setBBuyFlag:"), ns::Value(c.buy)) << c.number;
    EXPECT_EQ(bs->arg("setCurStockCode:"), ns::Value("830001"));
  }
  // The first row makes the screen and the other five reuse it, setting the flag and the code
  // again each time.
  EXPECT_EQ(madeCount("kvxUISBTradeBuySellViewController"), 1u);
}

// Covers reuse when the wanted screen lies under another one: the stack has to go back to it and
// the new number has to reach it.
TEST_F(TradeTest, AScreenFoundBelowTheTopIsShownAgainBeforeItsRefresh) {
  send(3926);
  settle();
  auto back = top();
  ASSERT_EQ(back->className(), "kvxRZRQBuySellReturnViewController");
  // Hides the screen under a plain controller. Were it still on top, the next send would only
  // repeat the simple refresh case.
  pushPlain(trade, "Above");
  send(3927);
  settle();
  EXPECT_EQ(top(), back);
  EXPECT_EQ(back->arg("OnRequestData:"), ns::Value(3927));
  // One instance made in all: the screen on top again is the first one and not a copy.
  EXPECT_EQ(madeCount("kvxRZRQBuySellReturnViewController"), 1u);
  // The agreed-trade screen likewise.
  send(3903);
  settle();
  auto agreed = top();
  pushPlain(trade, "Above2");
  send(3904);
  settle();
  EXPECT_EQ(top(), agreed);
  // The agreed-trade screen was opened by 3903 and must now have been asked with 3904, the number
  // that brought it back.
  EXPECT_EQ(agreed->arg("OnRequestData:"), ns::Value(3904));
}

// One number can lead to a web form or a built-in screen. In these rows 3810 without an address
// opens the search screen; with one, datetype "0" opens the web withdrawal form and "1" the range
// screen.
TEST_F(TradeTest, WebFormsOrScreensByAddressAndDateType) {
  struct Case {
    int64_t number;
    ns::Value w;
    const char* cls;
  } cases[] = {
      {3810, ns::Value(), "kvxUITradeSearchViewController"},
      {3810, ns::Value(ns::Dictionary{{"url", ns::Value("q.htm")}, {"datetype", ns::Value("0")}}),
       "kvxWebTradeWithDrawViewController"},
      {3810, ns::Value(ns::Dictionary{{"url", ns::Value("q.htm")}, {"datetype", ns::Value("1")}}),
       "kvxTradeHisSearchViewController"},
      {3807, ns::Value(ns::Dictionary{{"url", ns::Value("pw.htm")}}), "kvxWebViewController"},
      {3807, ns::Value(), "kvxUIChangePWViewController"},
      {3808, ns::Value(), "kvxStockBankCardViewController"},
      {15003, ns::Value(), "kvxStockBankCardViewController"},
      {15121, ns::Value(ns::Dictionary{{"url", ns::Value("w.htm")}, {"datetype", ns::Value("0")}}),
       "kvxWebTradeWithDrawViewController"},
      {15121, ns::Value(), "kvxUIRZRQWithDrawViewController"},
      {15205, ns::Value(), "kvxUIRZRQSearchViewController"},
      // A history number without an address: the range screen with its own list.
      {12383, ns::Value(), "kvxTradeHisSearchViewController"},
      {3823, ns::Value(), "kvxUITradeWithDrawViewController"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // Starts the record afresh for each row. After the last row it holds only what 3823 made,
    // which the checks below the loop depend on.
    made().clear();
    send(c.number, c.w);
    settle();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->className(), c.cls);
    // Here the screen keeps the number as it was sent, unlike the transfer-system screens, whose
    // message type is folded to another number.
    EXPECT_EQ(top()->nMsgType(), c.number);
  }
  EXPECT_EQ(lastMade("kvxUITradeWithDrawViewController")->nMsgType(), 3823);
  // 3823 again: the screen of the same show type on the stack is dropped for a new one.
  size_t before = madeCount("kvxUITradeWithDrawViewController");
  send(3823);
  settle();
  EXPECT_EQ(madeCount("kvxUITradeWithDrawViewController"), before + 1);
}

// The answer to 3818 depends on the navigation controller that is current, so the test sends it
// twice, from trade and from home.
TEST_F(TradeTest, FunctionListsTabSwitchAndLogOutAll) {
  // On the trade page 3818 returns to its root.
  pushPlain(trade, "Deep");
  send(3818);
  settle();
  EXPECT_EQ(names(trade->viewControllers()), "TradeRoot");
  // Away from the trade page there is no trade root to return to, so the same number pushes the
  // function list onto home's stack.
  kvxSetCurrentNavController(home);
  send(3818);
  settle();
  auto list = std::dynamic_pointer_cast<FakeScreen>(home->topViewController());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->className(), "kvxUIFuctionListViewController");
  EXPECT_EQ(list->arg("setProfileName:"), ns::Value("kvxUITradeListSetting"));
  EXPECT_EQ(list->arg("SetTitle:"), ns::Value("委托交易"));
  // 4799: option login in place, a tab index past the four: the home page.
  kvxSetCurrentNavController(trade);
  // Gives home something to drop. The check for "HomeRoot" below then shows that the tab switch
  // also returns the stack to its root.
  pushPlain(home, "HomeDeep");
  send(4799, ns::Value("8"), ns::Value("9"));
  settle();
  EXPECT_EQ(tabs->selectedViewController(), home);
  EXPECT_EQ(names(home->viewControllers()), "HomeRoot");
  send(10405);
  // The test began with this login bit set by SetUp, so false here is the work of 10405.
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(1));
}

// The rights flags of the login decide first: only when they do not redirect does the number reach
// its own screen. The test adds the flags midway, so the screen checks have to come before them.
TEST_F(TradeTest, ConnectRightsRedirectAndConnectScreens) {
  // Stored as the current login under 0. The handler reads the two rights flags from its
  // dictionary, which holds neither of them yet.
  auto login = std::make_shared<kvxJYLoginInfo>();
  login->setNsAccount("310000123456");
  kvxJYLoginInfo::SetCurJYLoginInfo(0, login);
  // Flags absent: the order screen; a security of a connect kind gives its code.
  send(16001, ns::Value(stock("00700", 0x2001)));
  settle();
  ASSERT_EQ(top()->className(), "kvxStockTradeViewController");
  EXPECT_EQ(top()->arg("setNStockTradeVCType:"), ns::Value(2));
  EXPECT_EQ(top()->arg("setNsStockCode:"), ns::Value("00700"));
  EXPECT_EQ(top()->arg("setNsTitle:"), ns::Value("港股通交易"));
  send(16010, ns::Value(stock("00701", 0x2301)));
  EXPECT_EQ(top()->count("setNsStockCode:"), 1u);  // 0x300 bits: no code
  // Opens with its own title and with the tag strip hidden, since setBHiddenTagView: gets true.
  send(16016);
  settle();
  EXPECT_EQ(top()->arg("setNsTitle:"), ns::Value("零股卖出"));
  EXPECT_EQ(top()->arg("setBHiddenTagView:"), ns::Value(true));
  // Taken before the sends that must make no screen. It is compared after 16005 and again after
  // the two redirects.
  size_t screens = made().size();
  send(16005);
  EXPECT_EQ(made().size(), screens);
  // Both flags "0": the connect opening page, whatever the number.
  login->dictLoginInfo().set("ISHKACCOUNT", ns::Value("0"));
  // Set on the object handed over earlier, without storing the login again; the sends that follow
  // already act on the new flags.
  login->dictLoginInfo().set("ISHKSZACCOUNT", ns::Value("0"));
  send(16001);
  send(16400);
  // 16001 and 16400 differ, yet both leave the same link, and the count of made screens does not
  // move.
  EXPECT_EQ(actions, (std::vector<std::string>{"16099/?open=1", "16099/?open=1"}));
  EXPECT_EQ(made().size(), screens);
  // The application's own check may take it.
  kvxRegisterSelector("kvxUIBaseVCOtherMsg", "OnCheckHKAccountRight",
                      [](ns::Object&, const ns::Array&) { return ns::Value(1); });
  send(16001);
  // Both flags are still "0", but the check registered above answers 1 and ends the matter, so no
  // third link joins the two.
  EXPECT_EQ(actions.size(), 2u);
}

// The code reaches the link from a security, a parameter string or a dictionary. 13091 fills in
// buy=1 and 13090 buy=0.
TEST_F(TradeTest, QuoteDrivenBuySellPageIsFilledAsATemplate) {
  send(13091, ns::Value(stock("830001", 0x1105)));
  // The code itself contains percent signs. They must come out unchanged as "%n%s", which shows
  // that the inserted text is not read as a format a second time.
  send(13090, ns::Value("stockcode=%n%s"));
  send(13090, ns::Value(ns::Dictionary{{"stockcode", ns::Value("830002")}}));
  EXPECT_EQ(actions, (std::vector<std::string>{"13099/?stockcode=830001&&buy=1", "13099/?stockcode=%n%s&&buy=0",
                                               "13099/?stockcode=830002&&buy=0"}));
}

// Walks through the option screens on one stack and ends with the logout, which has to clear all
// that was pushed before.
TEST_F(TradeTest, OptionScreensAndLogout) {
  send(17609, ns::Value(ns::Dictionary{{"optioncode", ns::Value("10000001")}}));
  settle();
  EXPECT_EQ(top()->className(), "kvxOptionQuickTradeViewController");
  EXPECT_EQ(top()->arg("setCurStockCode:"), ns::Value("10000001"));
  send(17610, ns::Value(ns::Dictionary{{"optioncode", ns::Value("10000001")}}));
  settle();
  EXPECT_EQ(top()->className(), "kvxOptionOpenViewController");
  // Same dictionary as for 17609, but this screen does not take the code, so the setter must not
  // have been called at all.
  EXPECT_FALSE(top()->told("setCurStockCode:"));
  send(17611);
  settle();
  auto position = top();
  send(17613);
  EXPECT_EQ(top(), position);
  // This screen is refreshed by onRequestData, which has no argument; the new number reaches it as
  // its message type instead. The option quote screen below gets its number through
  // OnRequestData:.
  EXPECT_TRUE(position->told("onRequestData"));
  EXPECT_EQ(position->nMsgType(), 17613);
  send(17603);
  settle();
  auto quoteScreen = top();
  EXPECT_EQ(quoteScreen->className(), "kvxOptionMainViewController");
  EXPECT_EQ(getKvxVcTraceName(*quoteScreen).value_or(""), "kvxOptionMainViewController");
  send(10120);
  EXPECT_EQ(top(), quoteScreen);
  EXPECT_EQ(quoteScreen->arg("OnRequestData:"), ns::Value(10120));
  send(12032);
  settle();
  auto t = top();
  send(12032);
  EXPECT_EQ(top(), t);
  // The second 12032 finds the screen on top and makes no other.
  EXPECT_EQ(madeCount("kvxOptionTTypeViewController"), 1u);
  send(12033);
  // A web page and not a screen: the number arrives as a page link caught by the hook in SetUp.
  EXPECT_EQ(actions.back(), "10061/?fullscreen=1&&url=jy/ggqq/ggqq_ctbj.html&&secondtype=9");
  size_t screens = made().size();
  send(17650);
  EXPECT_EQ(made().size(), screens);

  // 17998: Cancel keeps the option login, OK clears it and returns to the root.
  send(17998);
  // The router only shows the question; nothing is logged out until a button is pressed, so the
  // test presses the buttons on the recorded box.
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->m_nsContent(), "确定退出个股期权账户？");
  EXPECT_EQ(boxes[0]->m_nType(), 3);
  boxes[0]->OnButtonClick(boxes[0]->ButtonCancel().get());
  settle();
  EXPECT_TRUE(KVXUserInfoDeal::IsHaveTradeLogin(64));
  send(17998);
  // Takes the newest box afresh from the record, as the second 17998 brought its own and the copy
  // above was taken before it.
  KVXUIMessageBox::shownBoxes().back()->OnButtonClick(KVXUIMessageBox::shownBoxes().back()->ButtonOK().get());
  settle();
  EXPECT_FALSE(KVXUserInfoDeal::IsHaveTradeLogin(64));
  // The option screens opened throughout the test are gone, not just the one on top.
  EXPECT_EQ(names(trade->viewControllers()), "TradeRoot");
}

// The list is shared static state: the test first finds it empty and leaves it empty again.
TEST_F(TradeTest, OptionWatchList) {
  auto option = stock("10000001", 0x6101);
  option->setStockName("50ETF购3月2500");
  send(10111, ns::Value(ns::Dictionary{{"Code", ns::Value("x")}}));  // a dictionary does nothing
  EXPECT_TRUE(kvxUserStock::GetGGQQUserStockArray().empty());
  send(10111, ns::Value(option));
  ASSERT_EQ(kvxUserStock::GetGGQQUserStockArray().size(), 1u);
  // Same type but another code. The entry stays, so the removal goes by the code and not by the
  // type alone.
  send(10112, ns::Value(stock("10000009", 0x6101)));  // not in the list: nothing
  EXPECT_EQ(kvxUserStock::GetGGQQUserStockArray().size(), 1u);
  send(10112, ns::Value(option));
  EXPECT_TRUE(kvxUserStock::GetGGQQUserStockArray().empty());
  send(10110);
  settle();
  EXPECT_EQ(top()->className(), "kvxUserStockEditViewController");
  EXPECT_EQ(top()->nsTitle(), "编辑股票期权自选");
}

TEST_F(TradeTest, FollowTradeKLineFromTheHooksPart) {
  registerScreen("kvxUIChaoGenKlineViewController");
  // Calls the function directly. Going through the class selector would end in the recording hook
  // that SetUp put under the same class name.
  auto hook = [](int64_t n, const ns::Value& w) { return kvxUIBaseVCOtherMsg::OnMsg(n, w, ns::Value()); };
  EXPECT_EQ(hook(3226, ns::Value("mobilecode_bz=139&stockcode=600000&date=2016-12-08")), 1);
  settle();
  auto k = lastMade("kvxUIChaoGenKlineViewController");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->arg("setNsBZPhone:"), ns::Value("139"));
  EXPECT_EQ(k->arg("setNsStockCode:"), ns::Value("600000"));
  // The dashes are dropped: 2016-12-08 becomes 20161208, the eight-digit form in which the chart
  // view compares days.
  EXPECT_EQ(k->arg("setNsDate:"), ns::Value("20161208"));
  EXPECT_EQ(trade->topViewController(), k);
  // Anything but three parts, or a part shorter than its prefix, is not handled and nothing
  // is cut out of range.
  for (const char* bad :
       {"a&b", "a&b&c&d", "", "x&stockcode=1&date=1", "mobilecode_bz=1&s&date=1", "mobilecode_bz=&stockcode=&date="}) {
    SCOPED_TRACE(bad);
    // Only the last text is handled: its parts are just as long as their prefixes (14, 10 and 5
    // characters) and give empty values. "x" and "s" are shorter than theirs.
    EXPECT_EQ(hook(3226, ns::Value(bad)), std::string(bad) == "mobilecode_bz=&stockcode=&date=" ? 1 : 0);
  }
}

}  // namespace
