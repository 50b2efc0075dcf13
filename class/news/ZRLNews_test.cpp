// The module's root and its hosts against the simulator over loopback: the root's header
// and tab switch, tab and page in step only on whole pages, "订阅" with and without a mobile
// number (the phone login, then the subscription host on return), the hosts' answers and
// the placeholder pages of screens not in the app, and the registration by name.
#include "ZRLNews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "KVXUIBaseViewController.h"
#include "NewsScreensTestSupport_test.h"
#include "ZRLHostSupport.h"
#include "ZRLMyNewsController.h"
#include "ZRLSubscribe.h"
#include "ZRLSubscribeController.h"
#include "ZRLWinners.h"
#include "ZhuTiListController.h"
#include "kvxSelector.h"
#include "kvxUIViewControllerPrivate.h"
#include "kvxUserData.h"

namespace {

// A stand-in of the app's phone login screen.
class FakeLogin : public KVXUIBaseViewController {
 public:
  std::string className() const override { return "kvxUISysLoginViewController"; }
};

class NewsRoot : public NewsScreenFixture {
 protected:
  void SetUp() override {
    NewsScreenFixture::SetUp();
    kvxRegisterClass("kvxUISysLoginViewController", "KVXUIBaseViewController",
                     [] { return std::static_pointer_cast<ns::Object>(std::make_shared<FakeLogin>()); });
    ZRLRegisterScreens();
  }
  // The root for a user with a number, its feed answered.
  std::shared_ptr<ZRLNews> open(const std::string& mobile = "13800138000") {
    kvxUserData::getShareClass()->setNsMobileCode(mobile);
    auto vc = ZRLNews::shareVC();
    push(vc);
    EXPECT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, 1));
    return vc;
  }
  kvxRegistryScope registry;
};

TEST_F(NewsRoot, HeaderWithTwoOverlappingTabsOverTwoPages) {
  const std::string uid = ZRLHostUserID("13800138000", ZRLHostAppID());
  news.setSubscriptions(uid, {kvxsim::NewsData::hotTopics()[1]->id, kvxsim::NewsData::hotTopics()[3]->id});
  auto vc = open();
  ASSERT_TRUE(answered(kvxsim::kSimNewsStockListPath, 1));
  EXPECT_TRUE(vc->hidesBottomBarWhenPushed);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_GT(near(cg::Rect(0, 0, W(), 20), "3b3a3e"), static_cast<size_t>(W() * 18));
  // The feed is the user's: the id of the stored number.
  EXPECT_EQ(requests(kvxsim::kSimNewsQueryPath).back().value("userId"), uid);
  EXPECT_EQ(vc->myNewsPage()->array().size(), 20u);
  // Tabs of U = min((W - 2E) / 2, 100) with E = 1.5 x 44; the second a point early.
  const double U = std::min((W() - 2 * 66) / 2, 100.0);
  ASSERT_EQ(vc->itemBtnArr().size(), 2u);
  EXPECT_EQ(vc->itemSup()->frame(), cg::Rect((W() - 2 * U) / 2, 20 + 7, 2 * U, 30));
  EXPECT_EQ(vc->itemBtnArr()[0]->frame(), cg::Rect(0, 0, U, 30));
  EXPECT_EQ(vc->itemBtnArr()[1]->frame(), cg::Rect(U - 1, 0, U + 1, 30));
  EXPECT_TRUE(vc->itemBtnArr()[0]->isSelected());
  EXPECT_EQ(vc->itemBtnArr()[1]->titleForState(ui::ControlStateNormal), "个股雷达");
  ASSERT_NE(driver.findByText("订阅", vc->view().get()), nullptr);
  // The pages: the feed, then the radar (a placeholder while it is not in the app).
  EXPECT_EQ(onScreen(vc->ScrollView()), cg::Rect(0, 64, W(), H() - 64));
  EXPECT_EQ(vc->ScrollView()->contentSize(), cg::Size(2 * W(), H() - 64));
  EXPECT_EQ(vc->myNewsPage()->view()->frame(), cg::Rect(0, 0, W(), H() - 64));
  EXPECT_EQ(vc->radarPage()->view()->frame(), cg::Rect(W(), 0, W(), H() - 64));
  EXPECT_NE(driver.findByText("个股雷达\n即将开放", vc->radarPage()->view().get()), nullptr);
  png("news-root");
  // The radar tab.
  driver.tap(vc->itemBtnArr()[1].get());
  rest();
  EXPECT_TRUE(vc->itemBtnArr()[1]->isSelected());
  EXPECT_FALSE(vc->itemBtnArr()[0]->isSelected());
  EXPECT_EQ(vc->ScrollView()->contentOffset().x, W());
  png("news-root-radar");
  // The back button pops the root.
  driver.tapAt(cg::Point(22, 42));
  rest();
  EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(NewsRoot, TabAndPageInStepOnlyOnWholePages) {
  auto vc = open();
  struct Case {
    double x;
    size_t selected;
  };
  for (const Case& c : {Case{W(), 1}, Case{W() / 2, 1}, Case{0.5, 1}, Case{0, 0}, Case{W() - 0.5, 0}}) {
    vc->ScrollView()->setContentOffset(cg::Point(c.x, 0), false);
    vc->scrollViewDidEndDecelerating(*vc->ScrollView());
    EXPECT_TRUE(vc->itemBtnArr()[c.selected]->isSelected()) << c.x;
    EXPECT_FALSE(vc->itemBtnArr()[1 - c.selected]->isSelected()) << c.x;
  }
  // A flick over to the radar page.
  vc->ScrollView()->setContentOffset(cg::Point(0, 0), false);
  rest();
  driver.drag(cg::Point(W() - 30, 400), cg::Point(30, 400), 0.15);
  rest(2);
  EXPECT_EQ(vc->ScrollView()->contentOffset().x, W());
  EXPECT_TRUE(vc->itemBtnArr()[1]->isSelected());
  // By index, as the router's selector does.
  ASSERT_TRUE(kvxperformSelector(vc.get(), ns::Value("setSelectedIndex:"), ns::Value(0)));
  rest();
  EXPECT_EQ(vc->selectedIndex(), 0);
  EXPECT_TRUE(vc->itemBtnArr()[0]->isSelected());
  EXPECT_EQ(vc->ScrollView()->contentOffset().x, 0);
}

TEST_F(NewsRoot, SubscribeWithANumberOpensTheSubscriptionHost) {
  auto vc = open();
  driver.tap(driver.findByText("订阅", vc->view().get()));
  rest();
  auto host = std::dynamic_pointer_cast<ZRLSubscribe>(nav->topViewController());
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(vc->isCheckRegist());
  ASSERT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 1));
  // The subscription screen fills the host and reads the user's id.
  EXPECT_EQ(host->subscribeController()->view()->frame(), ui::Screen::mainScreen().bounds());
  EXPECT_EQ(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey").stringValue(),
            ZRLHostUserID("13800138000", ZRLHostAppID()));
  EXPECT_EQ(host->subscribeController()->ZhuTiList()->array().size(), 20u);
  png("news-subscribe-host");
}

TEST_F(NewsRoot, SubscribeWithoutANumberAsksForThePhoneLoginFirst) {
  auto vc = open("1380013800");  // ten digits: no usable number
  driver.tap(driver.findByText("订阅", vc->view().get()));
  rest();
  auto login = std::dynamic_pointer_cast<FakeLogin>(nav->topViewController());
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(vc->isCheckRegist());
  EXPECT_EQ(getVcShowKind(*login), 65543);
  EXPECT_EQ(login->nMsgType(), 10301);
  EXPECT_TRUE(login->hidesBottomBarWhenPushed);
  // Back without a number: nothing opens, the flag is cleared.
  nav->popViewControllerAnimated(false);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), vc);
  EXPECT_FALSE(vc->isCheckRegist());
  // Again, and this time the user logs in: back on the root, the subscription host opens.
  driver.tap(driver.findByText("订阅", vc->view().get()));
  rest();
  ASSERT_NE(std::dynamic_pointer_cast<FakeLogin>(nav->topViewController()), nullptr);
  kvxUserData::getShareClass()->setNsMobileCode("13800138000");
  nav->popViewControllerAnimated(false);
  rest();
  EXPECT_NE(std::dynamic_pointer_cast<ZRLSubscribe>(nav->topViewController()), nullptr);
  EXPECT_FALSE(vc->isCheckRegist());
  // Once: its own return to the root opens nothing more.
  nav->popViewControllerAnimated(false);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), vc);
}

// A new user's way: no number, the phone login, the subscription screen, two topics, back
// on the root: the feed of those topics.
TEST_F(NewsRoot, ANewUsersTopicsFillTheFeedOnTheWayBack) {
  auto vc = open("");
  EXPECT_FALSE(vc->myNewsPage()->noView()->isHidden());
  driver.tap(driver.findByText("订阅", vc->view().get()));
  rest();
  kvxUserData::getShareClass()->setNsMobileCode("13800138000");
  nav->popViewControllerAnimated(true);
  rest();
  auto host = std::dynamic_pointer_cast<ZRLSubscribe>(nav->topViewController());
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(answered(kvxsim::kSimNewsHotTopicPath, 1));
  auto* list = host->subscribeController()->ZhuTiList().get();
  ZRLModel::AddDelDY(list->array()[0]);
  ZRLModel::AddDelDY(list->array()[1]);
  ASSERT_TRUE(answered(kvxsim::kSimNewsAddPath, 2));
  const std::string uid = ZRLHostUserID("13800138000", ZRLHostAppID());
  EXPECT_EQ(news.subscriptions(uid).size(), 2u);
  const size_t feeds = count(kvxsim::kSimNewsTopicNewsPath);
  driver.tapAt(cg::Point(22, 42));
  rest();
  ASSERT_EQ(nav->topViewController(), vc);
  ASSERT_TRUE(answered(kvxsim::kSimNewsTopicNewsPath, feeds + 1));
  EXPECT_EQ(requests(kvxsim::kSimNewsTopicNewsPath).back().value("topicIds"), ZRLModel::shareZRLModel()->getDYIDs());
  EXPECT_EQ(vc->myNewsPage()->array().size(), 20u);
  EXPECT_TRUE(vc->myNewsPage()->noView()->isHidden());
}

TEST_F(NewsRoot, EveryHostAnswersDetailsAndOpensStocksThroughTheRouter) {
  kvxUserData::getShareClass()->setNsMobileCode("13800138000");
  auto newsRoot = ZRLNews::shareVC();
  auto subscribe = ZRLSubscribe::shareVC();
  auto winners = ZRLWinners::shareVC();
  const ns::Dictionary stock{{"Code", ns::Value("600007")}, {"Name", ns::Value("x")}, {"StockType", ns::Value("SH")}};
  for (ZRLDelegate* h : {static_cast<ZRLDelegate*>(newsRoot.get()), static_cast<ZRLDelegate*>(subscribe.get()),
                         static_cast<ZRLDelegate*>(winners.get())}) {
    EXPECT_EQ(h->ZRLDelegate_OperateType(2, {{"ID", ns::Value("1")}}), (ns::Dictionary{{"pushType", ns::Value("1")}}));
    EXPECT_EQ(h->ZRLDelegate_OperateType(7, {}), ns::Dictionary());
    routed.clear();
    EXPECT_EQ(h->ZRLDelegate_OperateType(1, stock), ns::Dictionary());
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].msg, 12051);
  }
  // The list home is not in the app: its placeholder fills the host.
  EXPECT_TRUE(winners->hidesBottomBarWhenPushed);
  EXPECT_NE(driver.findByText("龙虎榜\n即将开放", winners->homeController()->view().get()), nullptr);
}

TEST_F(NewsRoot, TheHostsAreMadeByNameAndTheListHomeByItsClassOperation) {
  for (const char* name : {"ZRLNews", "ZRLSubscribe", "ZRLWinners"}) {
    auto made = kvxCreateObjectAs<ui::ViewController>(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->className(), name);
  }
  // A list home registered: made with the host and the user's id.
  kvxUserData::getShareClass()->setNsMobileCode("13800138000");
  auto home = std::make_shared<ui::ViewController>();
  ns::Array args;
  kvxRegisterClass("ZRLWinnersHomeController", "", [home] { return std::static_pointer_cast<ns::Object>(home); });
  kvxRegisterClassSelector("ZRLWinnersHomeController", "shareVCWithZRLDelegate:UserID:", [&](const ns::Array& a) {
    args = a;
    return ns::Value(std::static_pointer_cast<ns::Object>(home));
  });
  auto winners = ZRLWinners::shareVC();
  EXPECT_EQ(winners->homeController(), home);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<ZRLWinners>(args[0].object()), winners);
  EXPECT_EQ(args[1].stringValue(), ZRLHostUserID("13800138000", ZRLHostAppID()));
  EXPECT_EQ(home->view()->superview(), winners->view());
}

}  // namespace
