// The trade home: tab lists (built-in, settings file, credit), views by class name with
// their tags, the calls by name on tap, swipe and re-selection, web tabs, the title with the
// user line, the logout; the buy tab's real form against the simulator; a PNG.
#include <gtest/gtest.h>

#include <cstdio>

#include "KVXAppObj.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "PLWAStockTradeViewController.h"
#include "SimMarket.h"
#include "SimTradeAccounts.h"
#include "dispatch/Queue.h"
#include "foundation/UserDefaults.h"
#include "kvxAppObjTestSupport_test.h"
#include "kvxTradeTestSupport_test.h"
#include "kvxMoblieStockComm.h"
#include "NSString_kvxExtern.h"
#include "kvxNewReqno.h"
#include "kvxResourcePath.h"
#include "kvxStockInfo.h"
#include "kvxStockBuySellViewNew.h"
#include "kvxStockTradeViewController.h"
#include "kvxTradeLoginView.h"
#include "kvxUINavigationController.h"
#include "ui/Controls.h"
#include "kvxUIButton.h"
#include "kvxUserinfoEnv.h"
#include "kvxUIDroplistView.h"
#include "kvxUITextField.h"
#include "kvxZJAccountInfo.h"

namespace {

using namespace apptest;

const bool kHomeResets = kvx::testing::registerReset("kvxTradeHome", [] {
  kvxZJAccountInfo::resetForTests();
  kvxMoblieStockComm::resetForTests();
});

// A tab view that records the calls it gets by name.
class HomeProbeTab : public ui::View {
 public:
  std::string className() const override { return "HomeProbeTab"; }
  std::vector<std::string> calls;
};

// The web layer's page view as the trade home tells it by name.
class HomeProbeWeb : public ui::View {
 public:
  std::string className() const override { return "kvxWebView"; }
  std::string nsURL;
  bool swipes = false;
  std::vector<std::string> scripts;
};

// A trade channel receiver that counts, on the main queue, the refresh passes reaching it.
class HomeTickProbe : public ns::Object, public kvxSocketDataDelegate {
 public:
  std::string className() const override { return "HomeTickProbe"; }
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override {
    std::weak_ptr<ns::Object> weak = weak_from_this();
    gcd::async(gcd::mainQueue(), [weak] {
      if (auto s = std::static_pointer_cast<HomeTickProbe>(weak.lock())) ++s->seen;
    });
    return 0;
  }
  int seen = 0;
};

void registerHomeProbe() {
  kvxRegisterClass("kvxWebView", "UIView", [] { return std::make_shared<HomeProbeWeb>(); });
  auto web = [](ns::Object& o) -> HomeProbeWeb& { return static_cast<HomeProbeWeb&>(o); };
  kvxRegisterSelector("kvxWebView", "setWebURL:", [web](ns::Object& o, const ns::Array& a) {
    web(o).nsURL = a.empty() ? "" : a[0].stringValue();
    return ns::Value();
  });
  kvxRegisterSelector("kvxWebView", "nsURL", [web](ns::Object& o, const ns::Array&) { return ns::Value(web(o).nsURL); });
  kvxRegisterSelector("kvxWebView", "setBAddSwipe:", [web](ns::Object& o, const ns::Array& a) {
    web(o).swipes = !a.empty() && a[0].boolValue();
    return ns::Value();
  });
  kvxRegisterSelector("kvxWebView", "kvxStringByEvaluatingJavaScriptFromString:",
                      [web](ns::Object& o, const ns::Array& a) {
                        web(o).scripts.push_back(a.empty() ? "" : a[0].stringValue());
                        return ns::Value("");
                      });
  kvxRegisterClass("HomeProbeTab", "UIView", [] { return std::make_shared<HomeProbeTab>(); });
  auto rec = [](const char* name) {
    return [name](ns::Object& o, const ns::Array& a) {
      std::string c = name;
      for (const auto& v : a) c += " " + v.stringValue();
      static_cast<HomeProbeTab&>(o).calls.push_back(c);
      return ns::Value();
    };
  };
  for (const char* s : {"onSetViewRequest:", "setStockCode:Request:", "setWTAccount:andAccountType:", "setStockCode:"})
    kvxRegisterSelector("HomeProbeTab", s, rec(s));
}

struct TradeHomeTest : tradetest::TradeFixture {
  void SetUp() override {
    TradeFixture::SetUp();
    kvxRegisterTradeHomeScreens();
    registerHomeProbe();
  }
  void TearDown() override {
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
    TradeFixture::TearDown();
  }
  std::shared_ptr<kvxStockTradeViewController> open(int64_t msg, const std::vector<std::string>& tabs = {}) {
    if (!tabs.empty()) {
      ns::Array list;
      for (const auto& t : tabs) list.push_back(ns::Value(t));
      kvxSaveDictionaryPlist(ns::Dictionary{{"tagheight", int64_t{40}}, {"hassepline", int64_t{1}},
                                            {"stocklistsetting", ns::Value(list)}},
                             "kvxHomeTestTabs");
    }
    auto vc = std::make_shared<kvxStockTradeViewController>();
    vc->nsPlistName = tabs.empty() ? "kvxNoSuchTabSetting" : "kvxHomeTestTabs";
    vc->setNMsgType(msg);
    nav->pushViewController(vc, false);
    screen.driver.settle();
    return vc;
  }
  ui::View* tab(kvxStockTradeViewController& vc, int64_t msg) {
    return vc.kvxBaseView()->viewWithTag(msg + kvxStockTradeViewController::kViewTagOffset);
  }
};

TEST(TradeHomeTables, SwapPartnersAndTitle) {
  for (auto [a, b] : {std::pair<int64_t, int64_t>{13010, 13011}, {13014, 13015}, {15010, 15011}, {15012, 15013}}) {
    EXPECT_EQ(kvxStockTradeViewController::SwapPartner(a), b);
    EXPECT_EQ(kvxStockTradeViewController::SwapPartner(b), a);
  }
  EXPECT_FALSE(kvxStockTradeViewController::SwapPartner(12310));
  EXPECT_EQ(kvxStockTradeViewController::TitleWithUser("", "演示客户 880***01"), "委托交易\\r\\n演示客户 880***01");
  EXPECT_EQ(kvxStockTradeViewController::TitleWithUser("信用交易", ""), "信用交易");
}

TEST_F(TradeHomeTest, BuiltInTabsTheBuyFormAndTheUserLine) {
  loginOrdinary();
  auto vc = open(12310);
  EXPECT_EQ(vc->ayData, kvxStockTradeViewController::OrdinaryTabs());
  ASSERT_EQ(vc->ayViews.size(), 5u);
  for (int64_t m : {12310, 12311, 12340, 12342, 12303}) EXPECT_TRUE(tab(*vc, m)) << m;
  auto* buy = dynamic_cast<kvxStockBuySellViewNew*>(tab(*vc, 12310));
  auto* sell = dynamic_cast<kvxStockBuySellViewNew*>(tab(*vc, 12311));
  ASSERT_TRUE(buy && sell);
  EXPECT_TRUE(buy->bBuyFlag);
  EXPECT_FALSE(sell->bBuyFlag);
  EXPECT_FALSE(buy->isHidden());
  EXPECT_TRUE(sell->isHidden());
  // The withdraw, position and query tabs are the native lists (made by the query layer).
  for (int64_t m : {12340, 12342, 12303}) {
    ui::View* t = tab(*vc, m);
    ASSERT_TRUE(t) << m;
    EXPECT_EQ(t->className(), "kvxTradeTabListView") << m;
  }
  std::string user = ns::UserDefaults::standardUserDefaults()->stringForKey("strUserInfo").value_or("");
  EXPECT_FALSE(user.empty());
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "委托交易\\r\\n" + user);

  // The shown form trades: a code handed over runs the chain.
  vc->nsStockCode = "600000";
  vc->kvxTagView_OnButtonClick(*vc->kvxTagView, vc->kvxTagView->ayButton[0].get(), 0);
  ASSERT_TRUE(until([&] { return !buy->ayAccount.empty(); }));
  screen.driver.settle();
  png("trade_home_buy");
  EXPECT_EQ(buy->pStockCode->text(), "600000(示范银行)");
}

// The title's account is masked by the app's one rule, as the 我的 page masks its account:
// the customer code C880001 reads C88*001; with "titleshowaccount" 1 (as shipped) the title
// shows the fund account 我的 shows, 88**01.
TEST_F(TradeHomeTest, TheTitleMasksTheAccountByTheAppsRule) {
  struct Restore {
    decltype(kvxUserinfoEnvironment().secureTextEx) was = kvxUserinfoEnvironment().secureTextEx;
    decltype(kvxUserinfoEnvironment().systemSetting) setting = kvxUserinfoEnvironment().systemSetting;
    ~Restore() {
      kvxUserinfoEnvironment().secureTextEx = was;
      kvxUserinfoEnvironment().systemSetting = setting;
    }
  } restore;
  KVXAppObj::installUserinfoEnvironment();
  loginOrdinary();
  struct Case {
    const char* showAccount;
    std::string account, masked;
  } cases[] = {{"0", std::string("C") + kvxsim::kSimPtAccount, "C88*001"}, {"1", kvxsim::kSimPtAccount, "88**01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.showAccount);
    const auto shipped = restore.setting;
    kvxUserinfoEnvironment().systemSetting = [shipped, c](std::string_view key) -> std::optional<std::string> {
      if (key == "titleshowaccount") return std::string(c.showAccount);
      return shipped ? shipped(key) : std::nullopt;
    };
    auto vc = open(12310);
    EXPECT_EQ(kvxSecuretextEx(c.account), c.masked);
    EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "委托交易\\r\\n演**    资金账号:" + c.masked);
    nav->popToRootViewControllerAnimated(false);
    screen.driver.settle();
  }
  open(12310);
  png("trade_home_title_mask");
}

// The trade channel's own refresh tick: only the form on the shown tab asks its quote again,
// quietly (no chain marker, no maximum); a form on a hidden tab asks nothing.
TEST_F(TradeHomeTest, TheChannelsTickRefreshesTheShownFormOnly) {
  // The channel's own timer runs on the wall clock: off, so that only the ticks below count.
  int32_t setting = kvxRefreshSetting();
  kvxSetRefreshSetting(0);
  struct Restore {
    int32_t s;
    ~Restore() { kvxSetRefreshSetting(s); }
  } restore{setting};
  loginOrdinary();
  auto vc = open(12310);
  auto* buy = dynamic_cast<kvxStockBuySellViewNew*>(tab(*vc, 12310));
  ASSERT_TRUE(buy);
  vc->nsStockCode = "600000";
  auto select = [&](int64_t index) {
    vc->kvxTagView_OnButtonClick(*vc->kvxTagView, vc->kvxTagView->ayButton[static_cast<size_t>(index)].get(), index);
    screen.driver.settle();
  };
  select(0);
  ASSERT_TRUE(until([&] { return !buy->ayAccount.empty() && buy->bRequestStockHQ; }));
  // The chain's last step (the maximum asked once more) may still be on its way when the wait
  // above ends: the record is read once it has come back, or the count below would take it
  // for the next chain's and the tick would find the form still in its chain.
  ASSERT_TRUE(channelsCaughtUp());
  auto trade = kvxMoblieStockComm::getInstance(2);
  ASSERT_TRUE(trade);
  auto quiet = [&] {
    size_t n = 0;
    for (const auto& r : sim.requests(33)) {
      std::string reqno = r.reqno.empty() ? r.field("Reqno") : r.reqno;
      if (kvxNewReqno::reqnoWithString(reqno)->getReqdefOne() != kvxStockBuySellViewNew::kChainMarker) ++n;
    }
    return n;
  };
  // A receiver of its own tells when a tick's pass on the channel's queue has reached it.
  auto probe = std::make_shared<HomeTickProbe>();
  trade->addObj(probe);
  auto tick = [&] {
    int before = probe->seen;
    trade->OnRequestData(0, 0);
    ASSERT_TRUE(until([&] { return probe->seen > before; }));
  };
  size_t maxima = sim.requestCount(150);
  tick();
  ASSERT_TRUE(until([&] { return quiet() == 1; }));
  ASSERT_TRUE(channelsCaughtUp());
  // The positions tab in front: the buy form is hidden and the tick passes it by. A second
  // pass begins only when the first has ended, so nothing of the first is still under way.
  select(3);
  ASSERT_TRUE(buy->isHidden());
  tick();
  tick();
  // Back on the buy tab (its chain runs again), one more tick: one more quiet quote only,
  // so the tick while hidden asked nothing.
  select(0);
  ASSERT_TRUE(until([&] { return sim.requestCount(150) == maxima + 1 && buy->bRequestStockHQ; }));
  // The chain's last answer handled before the tick: a tick while it is still out would ask
  // a quote the chain's own answer then drops.
  ASSERT_TRUE(channelsCaughtUp());
  tick();
  ASSERT_TRUE(until([&] { return quiet() == 2; }));
  screen.driver.settle();
  ASSERT_TRUE(channelsCaughtUp());  // whatever else the tick asked has been seen
  EXPECT_EQ(quiet(), 2u);
  EXPECT_EQ(sim.requestCount(150), maxima + 1);  // quiet quotes ask no maximum
  trade->removeObj(probe);
}

// 买入 on a security's detail screen: the router's trade step for 12310 with the security
// opens the trade home, its buy form filled with the code, the name and the prices of the market's quote.
TEST_F(TradeHomeTest, ABuyFromTheDetailScreenFillsTheFormFromTheMarketsQuote) {
  kvxsim::Market market;
  market.setTime({20170322, 10, 45});
  accounts->priceFrom(&market);
  loginOrdinary();
  const kvxsim::Instrument* i = market.find("600005");
  ASSERT_TRUE(i);
  const kvxsim::Quote q = market.quote(*i);
  ASSERT_TRUE(q.trading);
  auto cents = [](int32_t thousandths) {
    char b[32];
    std::snprintf(b, sizeof b, "%d.%02d", thousandths / 1000, thousandths % 1000 / 10);
    return std::string(b);
  };
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode("600005");
  stock->setStockName(i->name);
  stock->setStockType(i->kind);
  KVXUIBaseVCMsg::OnTradeMsg(12310, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value());
  screen.driver.advance(1);  // the push is animated
  auto vc = std::dynamic_pointer_cast<kvxStockTradeViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  auto* buy = dynamic_cast<kvxStockBuySellViewNew*>(tab(*vc, 12310));
  ASSERT_TRUE(buy);
  ASSERT_TRUE(until([&] { return !buy->ayAccount.empty() && buy->bRequestStockHQ; }));
  screen.driver.settle();
  EXPECT_FALSE(buy->isHidden());
  EXPECT_EQ(buy->pStockCode->text(), "600005(" + i->name + ")");
  // The latest price and the book are the market's; a buy is offered the best ask.
  EXPECT_EQ(buy->panelTitle(4998), cents(q.last));
  EXPECT_EQ(buy->panelTitle(5009), cents(q.bid[0].price));
  if (q.ask[0].price > 0) {
    EXPECT_EQ(buy->panelTitle(5008), cents(q.ask[0].price));
    EXPECT_EQ(buy->pStockPrice->text(), cents(q.ask[0].price));
  } else {
    EXPECT_EQ(buy->panelTitle(5008), "--");
    EXPECT_EQ(buy->pStockPrice->text(), cents(q.last));
  }
  EXPECT_EQ(buy->pMaxPrice->titleForState(ui::ControlStateNormal).value_or(""), cents(q.limitUp));
  png("trade_buy_from_detail");
}

// The session ends while an order is typed on the trade home: the form logs out and asks the
// router for the trade again; after the login the trade home the router opens shows the buy
// form filled as it was.
TEST_F(TradeHomeTest, TheOrderTypedBeforeASessionEndIsThereAfterTheLogin) {
  kvxStockBuySellViewNew::forgetKeptOrder();
  loginOrdinary();
  KVXUIBaseVCMsg::OnTradeMsg(12310, ns::Value(), ns::Value());
  screen.driver.advance(1);
  auto vc = std::dynamic_pointer_cast<kvxStockTradeViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  auto* buy = dynamic_cast<kvxStockBuySellViewNew*>(tab(*vc, 12310));
  ASSERT_TRUE(buy);
  buy->pStockCode->setText("600000");
  buy->setStockCode("600000");
  ASSERT_TRUE(until([&] { return !buy->ayAccount.empty() && buy->bRequestStockHQ; }));
  buy->pStockPrice->setText("9.80");
  buy->pStockAmount->setText("300");
  accounts->endSessions();
  buy->OnRefreshWithAccountType(buy->nsWTAccountType, buy->nsMarketNo);
  ASSERT_TRUE(until([] { return !KVXUserInfoDeal::IsTradeLogin(1); }));
  routed.clear();
  screen.driver.advance(0.8);
  ASSERT_EQ(numbers(), (std::vector<int64_t>{12310}));
  EXPECT_EQ(nav->topViewController(), root);  // back to the root, the trade asked again
  closeBoxes();
  loginAgain();
  KVXUIBaseVCMsg::OnTradeMsg(routed[0].msg, routed[0].w, routed[0].l);  // the login's replay
  screen.driver.advance(1);
  auto again = std::dynamic_pointer_cast<kvxStockTradeViewController>(nav->topViewController());
  ASSERT_TRUE(again && again != vc);
  auto* form = dynamic_cast<kvxStockBuySellViewNew*>(tab(*again, 12310));
  ASSERT_TRUE(form && !form->isHidden());
  ASSERT_TRUE(until([&] { return !form->ayAccount.empty() && form->bRequestStockHQ; }));
  screen.driver.settle();
  EXPECT_EQ(form->pStockCode->text(), "600000(示范银行)");
  EXPECT_EQ(form->pStockPrice->text(), "9.80");
  EXPECT_EQ(form->pStockAmount->text(), "300");
  png("trade_home_order_kept_after_login");
  kvxStockBuySellViewNew::forgetKeptOrder();
}

// The brokerage's reverse-repo screen through the router: one tab, the ordinary form in its
// reverse-repo mode, no tab bar on the phone, and a second 13311 shows and refreshes it.
TEST_F(TradeHomeTest, TheReverseRepoScreenHoldsTheFormInItsReverseRepoMode) {
  EXPECT_EQ(PLWAStockTradeViewController::TitleText("", ""), "逆回购\\r\\n");
  EXPECT_EQ(PLWAStockTradeViewController::TitleText("", "演** 资金账号:C8***01"), "逆回购\\r\\n演** 资金账号:C8***01");
  EXPECT_EQ(PLWAStockTradeViewController::TitleText("国债逆回购", "x"), "国债逆回购");
  loginOrdinary();
  ns::UserDefaults::standardUserDefaults()->removeObjectForKey("strUserInfo");
  KVXUIBaseVCMsg::OnTradeMsg(13311, ns::Value(), ns::Value());
  screen.driver.advance(1);  // the push is animated
  auto vc = std::dynamic_pointer_cast<PLWAStockTradeViewController>(nav->topViewController());
  ASSERT_TRUE(vc);
  EXPECT_EQ(vc->kvxTitleView()->nsTitle(), "逆回购\\r\\n");
  EXPECT_TRUE(vc->bHiddenTagView);
  EXPECT_TRUE(vc->kvxTagView->isHidden());
  EXPECT_FALSE(vc->kvxTitleView()->fourthBtn() && !vc->kvxTitleView()->fourthBtn()->isHidden() &&
               vc->kvxTitleView()->fourthBtn()->titleForState(ui::ControlStateNormal).value_or("") == "退出登录");
  ASSERT_EQ(vc->ayViews.size(), 1u);
  auto form = std::dynamic_pointer_cast<kvxStockBuySellViewNew>(vc->ayViews[0]);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->tag(), 13311 + PLWAStockTradeViewController::kViewTagOffset);
  EXPECT_EQ(form->functionNumber, 13311);
  EXPECT_EQ(form->nMsgType, 13311);
  EXPECT_FALSE(form->bBuyFlag);
  EXPECT_FALSE(form->isHidden());
  EXPECT_EQ(form->pButtonOK->kvxTitleForState(ui::ControlStateNormal), "下单");
  // The form lies 2 points below the title bar and ends 46 points above the bottom.
  double titleH = vc->kvxTitleView()->frame().size.height;
  EXPECT_DOUBLE_EQ(form->frame().origin.y, titleH + 2);
  EXPECT_DOUBLE_EQ(form->frame().origin.y + form->frame().size.height,
                   vc->kvxBounds().size.height - 46);
  png("trade_reverse_repo_screen");

  // Opened again: the same screen shows the form again and refreshes its positions page.
  form->setHidden(true);
  size_t screens = nav->viewControllers().size();
  KVXUIBaseVCMsg::OnTradeMsg(13311, ns::Value(), ns::Value());
  screen.driver.advance(1);
  EXPECT_EQ(nav->viewControllers().size(), screens);
  EXPECT_EQ(nav->topViewController().get(), vc.get());
  EXPECT_FALSE(form->isHidden());
  ASSERT_EQ(form->pageURLs().size(), 1u);
  EXPECT_NE(form->pageURLs()[0].find("/plwa/gzReverse/myReTrade.html?type=1&oType=rqgh"), std::string::npos);
}

TEST_F(TradeHomeTest, TapsSwipesAndReselectionSendTheCallsInOrder) {
  auto vc = open(20002, {"甲|20001|HomeProbeTab", "乙|20002|HomeProbeTab", "丙|20003||", "丁|20004|kvxNotBuiltHere",
                         "短|20005"});
  // The entry without a class adds a placeholder; the short one is skipped.
  EXPECT_TRUE(vc->kvxBaseView()->viewWithTag(20003 + kvxStockTradeViewController::kPlaceholderTagOffset));
  ui::View* unbuilt = tab(*vc, 20004);
  ASSERT_TRUE(unbuilt);
  EXPECT_EQ(unbuilt->className(), "kvxNotBuiltHere");
  auto* a = dynamic_cast<HomeProbeTab*>(tab(*vc, 20001));
  auto* b = dynamic_cast<HomeProbeTab*>(tab(*vc, 20002));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->isHidden());
  EXPECT_FALSE(b->isHidden());
  EXPECT_EQ(b->calls, (std::vector<std::string>{"setWTAccount:andAccountType:  ", "setStockCode: "}));
  a->calls.clear();
  b->calls.clear();
  vc->kvxTagView->kvxTagView_setSelectIndex(0);
  EXPECT_FALSE(a->isHidden());
  EXPECT_TRUE(b->isHidden());
  EXPECT_EQ(a->calls, (std::vector<std::string>{"onSetViewRequest: 1", "setStockCode:Request: 1 1",
                                                "setWTAccount:andAccountType:  ", "setStockCode: "}));
  EXPECT_EQ(b->calls, (std::vector<std::string>{"onSetViewRequest: 0"}));
  // A swipe to the left on the last tab view shows the first.
  a->calls.clear();
  vc->kvxOnSwipe(2, *unbuilt);
  EXPECT_EQ(vc->kvxTagView->nPreSelectIndex, 0);
  // Selecting by a number without a tab falls back to the screen's own.
  vc->OnRequestData(29999);
  EXPECT_FALSE(b->isHidden());
  EXPECT_FALSE(vc->bNeedUse);
}

TEST_F(TradeHomeTest, CreditFunctionForcesTheCreditListAndSwapsTheSellForm) {
  auto vc = open(15010, {"甲|20001|HomeProbeTab"});
  vc->setNFuctionID(15012);
  vc->LoadLayoutView();
  EXPECT_EQ(vc->ayData, kvxStockTradeViewController::CreditTabs());
  for (int64_t m : {15010, 15011, 15120, 15001}) EXPECT_TRUE(tab(*vc, m)) << m;
  for (int64_t m : {15120, 15001}) {
    ui::View* t = tab(*vc, m);
    ASSERT_TRUE(t) << m;
    EXPECT_EQ(t->className(), "kvxTradeTabListView") << m;
  }
}

TEST_F(TradeHomeTest, WebTabsLoadTheirPageThenRunTheGoBackScript) {
  bundle.table("kvxapphttp", "\"kvxurl_pt_withdraw_detail\" = \"/trade/pt/withdraw_detail.html\";\n");
  kvxResetResourceCachesForTests();
  auto vc = open(12310, {"买入|12310|HomeProbeTab", "卖出|12311|HomeProbeTab",
                         "撤单|12340|kvxWebView|kvxurl_pt_withdraw_detail"});
  auto* web = dynamic_cast<HomeProbeWeb*>(tab(*vc, 12340));
  ASSERT_TRUE(web);
  EXPECT_TRUE(web->nsURL.empty());  // loaded when first shown
  vc->kvxTagView->kvxTagView_setSelectIndex(2);
  EXPECT_NE(web->nsURL.find("/trade/pt/withdraw_detail.html"), std::string::npos);
  EXPECT_TRUE(web->scripts.empty());
  vc->kvxTagView->kvxTagView_setSelectIndex(0);
  vc->kvxTagView->kvxTagView_setSelectIndex(2);
  EXPECT_EQ(web->scripts, (std::vector<std::string>{"GoBackOnLoad();"}));
}

TEST_F(TradeHomeTest, LogoutAsksThenSendsTheLogoutPage) {
  auto vc = open(12310);
  vc->OnRightItem();
  auto boxes = KVXUIMessageBox::shownBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back()->m_nsContent(), "确定退出当前登录账号？");
  EXPECT_EQ(boxes.back()->m_nType(), 3);
  routed.clear();
  ui::Button ok;
  ok.setTag(0);  // the box's first button
  boxes.back()->OnButtonClick(&ok);
  // Router message 3100 "10402/?&&url=&&logintype=1" reaches the logout page as 10402.
  ASSERT_FALSE(routed.empty());
  EXPECT_EQ(numbers().back(), 10402);
  for (auto& b : KVXUIMessageBox::shownBoxes()) b->hide();
  KVXUIMessageBox::resetForTests();
  vc->kvxLoginStateChanged("1|0");
  EXPECT_FALSE(vc->ShowTitleRightButton());
}

}  // namespace
