// The mine tab through the test driver on the test clock: the header of the current
// ordinary login, the account chooser and its choices, the settings button and the page
// scripts, with the page view headless (its record of loads and scripts).
#include "kvxMineViewController.h"
#include "kvxPageRoutes.h"

#include "kvxWebScreenTestSupport_test.h"
#include "kvxWebViewTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "BDIUtilities.h"
#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "NSString_kvxExtern.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "kvxAppRoutes.h"
#include "kvxFuctionListObj.h"
#include "kvxHTTPDataExten.h"
#include "kvxJYLoginInfo.h"
#include "kvxKeyChain.h"
#include "kvxNewMSParse.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxTestBundle.h"
#include "kvxToolbarMoreView.h"
#include "kvxUINavigationController.h"
#include "kvxUserData.h"
#include "kvxZJAccountInfo.h"
#include "kvx_testing.h"
#include "kvxlocalHTTPServer.h"
#include "ui/TestSupport_test.h"

namespace {

const bool kMineResets = kvx::testing::registerReset("kvxMineViewController", [] {
  kvxJYLoginInfo::resetForTests();
  KVXUserInfoDeal::resetForTests();
  kvxUserData::resetForTests();
  KVXCSystermConfig::resetForTests();
  kvxKeyChain::resetForTests();
  kvxFuctionListObj::resetForTests();
  kvxUINavigationController::resetForTests();
  kvxResetAppRoutesForTests();
  KVXAppObj::freeShareInstance();
  dev::resetForTests();
});

void mineLogIn(const std::string& fund, const std::string& name) {
  kvxwebtest::logInOrdinary(fund, ns::Dictionary{{"USERNAME", ns::Value(name)}});
  KVXUserInfoDeal::SetTradeLogState(1, 1);
}

struct MineTest : kvxWebScreenTest {
  std::shared_ptr<kvxMineViewController> mine;
  std::vector<std::string> events;

  void SetUp() override {
    kvxUserData::getShareClass();
    kvxWebScreenTest::SetUp();
    BDIUtilities::shareInstance().setOpenBDI(true);
    BDIUtilities::shareInstance().setAgent([this](const BDIUtilities::Report& r) {
      if (r.kind == BDIUtilities::Report::Kind::Event) events.push_back(r.name);
    });
  }
  void TearDown() override {
    BDIUtilities::shareInstance().setAgent(nullptr);
    kvxWebScreenTest::TearDown();
  }
  void show(bool multiAccount) {
    kvxFuctionListObj::getShareInstance()->setBShowMultiAccount(multiAccount);
    mine = kvxMineViewController::makeTabRoot();
    showScreen(mine);
  }
  KVXUIBaseTitleView& bar() { return *mine->kvxTitleView(); }
  ui::View* chooser() { return screen.window->viewWithTag(kvxMineChooserTag); }
};

TEST_F(MineTest, LoggedOutShowsThePlainTitleUnderWhichThePageLoads) {
  show(true);
  ASSERT_TRUE(mine->pWebView);
  // The local server's address of the mine page.
  EXPECT_EQ(mine->nsURL.rfind("http://localhost:", 0), 0u) << mine->nsURL;
  EXPECT_TRUE(mine->nsURL.ends_with("/mall/project/views/index.html")) << mine->nsURL;
  EXPECT_EQ(bar().nsTitle(), "我的");
  auto* arrow = bar().viewWithTag(kvxMineArrowTag);
  ASSERT_TRUE(arrow);
  EXPECT_TRUE(arrow->isHidden());
  ASSERT_TRUE(bar().viewWithTag(kvxMineTapAreaTag));
  // The page starts under the title bar: 64 points up on a 375 x 667 screen.
  cg::Rect b = mine->kvxBounds();
  EXPECT_DOUBLE_EQ(mine->pWebView->frame().origin.y, b.origin.y + bar().frame().size.height - 64);
  EXPECT_DOUBLE_EQ(mine->pWebView->frame().size.height, b.size.height - bar().frame().size.height + 64);
  // No saved login: a tap on the title opens nothing.
  screen.driver.tap(bar().viewWithTag(kvxMineTapAreaTag));
  screen.driver.advance(0.5);
  EXPECT_FALSE(chooser());
  png("mine_logged_out");
}

TEST_F(MineTest, TheHeaderNamesTheCurrentLoginAndTheChooserSwitchesIt) {
  mineLogIn("310000001234", "张三");
  mineLogIn("310000005678", "李四");
  show(true);
  // The second login is the current one.
  EXPECT_EQ(bar().nsTitle(), "李**\\r\\n" + kvxSecuretextEx(std::string("310000005678")));
  EXPECT_FALSE(bar().viewWithTag(kvxMineArrowTag)->isHidden());
  EXPECT_EQ(kvxMineViewController::chooserRows(),
            (std::vector<std::string>{"|资金帐号: " + kvxSecuretextEx(std::string("310000001234")) + "|310000001234|",
                                      "|资金帐号: " + kvxSecuretextEx(std::string("310000005678")) + "|310000005678|",
                                      "-4660|重新登录|kvxrelogin|"}));
  screen.driver.tap(bar().viewWithTag(kvxMineTapAreaTag));
  screen.driver.advance(0.5);
  ASSERT_TRUE(chooser());
  png("mine_chooser_open");
  // A second tap closes it.
  mine->OnUserInfoSelect();
  EXPECT_FALSE(chooser());
  mine->OnUserInfoSelect();
  ASSERT_TRUE(chooser());
  auto* more = dynamic_cast<kvxToolbarMoreView*>(chooser());
  ASSERT_TRUE(more);
  more->didSelectRow(0);
  screen.driver.advance(1);
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(0)->nsFundAccount(), "310000001234");
  EXPECT_EQ(bar().nsTitle(), "张**\\r\\n" + kvxSecuretextEx(std::string("310000001234")));
  // A row without a third field: nothing found, the login stays, the header is rebuilt.
  auto data = std::make_shared<kvxNineCellData>();
  data->cmdparam = "|x";
  mine->kvxNineGridView_clickCellData(nullptr, data);
  EXPECT_EQ(kvxJYLoginInfo::GetCurJYLoginInfo(0)->nsFundAccount(), "310000001234");
}

TEST_F(MineTest, ReloginOpensTheTradeLogin) {
  std::vector<int64_t> loginTypes;
  kvxRegisterClass("kvxUITradeLogindViewController", "KVXUIBaseViewController",
                   [] { return std::make_shared<KVXUIBaseViewController>(); });
  mineLogIn("310000001234", "王");
  show(true);
  EXPECT_EQ(bar().nsTitle(), "王**\\r\\n" + kvxSecuretextEx(std::string("310000001234")));
  mine->OnUserInfoSelect();
  ASSERT_TRUE(chooser());
  auto data = std::make_shared<kvxNineCellData>();
  data->cmdparam = "-4660|重新登录|KVXRELOGIN|";
  mine->kvxNineGridView_clickCellData(nullptr, data);
  screen.driver.advance(1);
  EXPECT_FALSE(chooser());
  auto top = std::dynamic_pointer_cast<KVXUIBaseViewController>(nav->topViewController());
  ASSERT_TRUE(top && top != mine);
  EXPECT_EQ(top->nMsgType(), 10401);
  EXPECT_TRUE(top->hidesBottomBarWhenPushed);
}

TEST_F(MineTest, SettingsButtonScriptsAndTheLoginState) {
  show(false);
  EXPECT_FALSE(bar().viewWithTag(kvxMineTapAreaTag));  // no account header
  auto settings = bar().fourthBtn();
  ASSERT_TRUE(settings);
  screen.driver.tap(settings.get());
  screen.driver.advance(0.5);
  EXPECT_EQ(routed, std::vector<std::string>{"3100:10061/?fullscreen=1&&secondtype=9&&url=/set/set_index.html"});
  EXPECT_EQ(events, std::vector<std::string>{"MEvent"});
  ASSERT_TRUE(mine->pWebView->getCurWebView());
  // Its first showing loads the page afresh; back over its page (a screen pushed over it
  // closed), the page is told so.
  EXPECT_TRUE(mine->pWebView->getCurWebView()->evaluatedScripts().empty());
  mine->viewWillAppear(false);
  const auto& scripts = mine->pWebView->getCurWebView()->evaluatedScripts();
  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts.front(), "GoBackOnLoad();");
  ns::NotificationCenter::defaultCenter().postNotificationName("PLWARegisterSuccess");
  EXPECT_EQ(mine->pWebView->getCurWebView()->evaluatedScripts().back(), "showLogin()");
}

// A login or a logout makes the page read its values again (its account, 登录, 退出登录).
TEST_F(MineTest, ALoginStateChangeRefreshesThePage) {
  show(false);
  auto page = mine->pWebView->getCurWebView();
  ASSERT_TRUE(page);
  const size_t before = page->evaluatedScripts().size();
  mineLogIn("310000001234", "张三");
  screen.driver.advance(0.5);
  const size_t in = page->evaluatedScripts().size();
  ASSERT_GT(in, before);
  EXPECT_EQ(page->evaluatedScripts().back(), "GoBackOnLoad();");
  EXPECT_EQ(kvxHTTPDataExten::getlocalValueExten("kvxmaskedfundaccount", kvxJYLoginInfo::GetCurJYLoginInfo(0).get()),
            "310**234");
  KVXUserInfoDeal::SetTradeLogState(1, 8);  // another kind's login: nothing the page shows
  screen.driver.advance(0.5);
  EXPECT_EQ(page->evaluatedScripts().size(), in);
  KVXUserInfoDeal::SetTradeLogState(0, 1);
  screen.driver.advance(0.5);
  ASSERT_EQ(page->evaluatedScripts().size(), in + 1);
  EXPECT_EQ(page->evaluatedScripts().back(), "GoBackOnLoad();");
}

// One rule masks an account wherever it shows: the mine header and chooser, the page's
// value and the trade titles.
TEST_F(MineTest, EveryScreenMasksAnAccountByTheOneRule) {
  struct Case {
    std::string account, masked;
  } cases[] = {
      {"880001", "88**01"},                                                  // six: the middle two hidden
      {"88001", "88*01"},                                                    // five: one
      {"C880001", "C88*001"},                                                // seven: one star
      {"88000123", "880**123"},                                              // eight and more: two
      {"310000001234", "310**234"}, {"账户一二三四五六", "账户一**四五六"},  // characters, not bytes
  };
  KVXAppObj::installUserinfoEnvironment();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.account);
    kvxJYLoginInfo::SetLoginAllOut(false);
    mineLogIn(c.account, "张三");
    EXPECT_EQ(kvxSecuretextEx(c.account), c.masked);
    EXPECT_EQ(kvxMineViewController::headerText(), "张**\\r\\n" + c.masked);
    EXPECT_EQ(kvxMineViewController::chooserRows().at(0), "|资金帐号: " + c.masked + "|" + c.account + "|");
    EXPECT_EQ(kvxHTTPDataExten::getlocalValueExten("kvxmaskedfundaccount", kvxJYLoginInfo::GetCurJYLoginInfo(0).get()),
              c.masked);
    // The credit trade title shows its fund account.
    auto answer = std::make_shared<kvxNewMSParse>();
    answer->setDictvalue(ns::Dictionary{{"FUNDACCOUNT", ns::Value(c.account)}, {"USERNAME", ns::Value("张三")}});
    kvxZJAccountInfo credit;
    credit.setNsAccount(c.account);
    ASSERT_TRUE(kvxJYLoginInfo::SetLoginInAccount(*answer, "pw", &credit, 1));
    KVXUserInfoDeal::SetTradeLogState(1, 8);
    EXPECT_EQ(kvxJYLoginInfo::GetUserNameAndAccount(1), "张**    信用资金账号:" + c.masked);
  }
  kvxJYLoginInfo::SetLoginAllOut(false);
  EXPECT_FALSE(kvxHTTPDataExten::getlocalValueExten("kvxmaskedfundaccount", nullptr));
}

TEST_F(MineTest, SettingsButtonOpensTheSettingsPageScreen) {
  kvxRegisterWebViewController();
  kvxRegisterPageScreenRoutes();
  kvxRegisterLocalHTTPServerSelectors();
  show(false);
  kvxSetRouterHandler([](int64_t m, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::OnMsg(m, w, l); });
  screen.driver.tap(bar().fourthBtn().get());
  screen.driver.advance(1);
  // The page-link screen exists, so the router pushes it over the mine screen.
  auto page = std::dynamic_pointer_cast<kvxWebViewController>(nav->topViewController());
  ASSERT_TRUE(page && page != mine);
  EXPECT_EQ(page->className(), "kvxWebInfoContentViewController");
  EXPECT_TRUE(page->nsURL.ends_with("/set/set_index.html")) << page->nsURL;
}

}  // namespace
