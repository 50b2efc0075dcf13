/*
 * Exercises the entry screen and, through it, the conversation list it holds. The fixture keeps a
 * holding navigation controller in a window and registers recording screens for the login,
 * settings and detail names, so a test can count what was opened. Tests push the entry screen,
 * send it named events, view data or notifications, and check the branch shown, the bar, the
 * status head or an alert. Logging out is answered asynchronously, so those steps wait on the main
 * loop; the others are checked directly or after the driver has run.
 */
#include "JQIMRootViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMChatScreens.h"
#include "JQIMConverseViewController.h"
#include "JQIMManager.h"
#include "JQIMRouterEvent.h"
#include "JQIMScreenBaseTestSupport_test.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"
#include "ui/Alert.h"
#include "ui/TestDriver.h"
#include "ui/Window.h"

namespace {

// A screen registered under a name the messaging screens make by name.
class NamedStandIn : public ui::ViewController {
 public:
  explicit NamedStandIn(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  ns::Array items;

 private:
  std::string name_;
};

// Having "JQIMLoginViewController" registered matters: the entry screen builds its login branch
// only when that name can be created.
class JQIMRootScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JQIMRegisterChatScreens();
    for (const char* name : {"JQIMLoginViewController", "JQFriendListSetViewController", "JQIMOfficalDetailViewController"}) {
      // The maker runs long after the loop, so it captures its own copy of the name.
      const std::string n = name;
      kvxRegisterClass(n, "UIViewController", [this, n] {
        auto vc = std::make_shared<NamedStandIn>(n);
        made.push_back(vc);
        return vc;
      });
    }
    kvxRegisterSelector("JQIMOfficalDetailViewController", "setItem:", [](ns::Object& self, const ns::Array& a) {
      // Keeps the arguments, so that a test can read the item the detail screen was given.
      static_cast<NamedStandIn&>(self).items = a;
      return ns::Value();
    });
    // Plays the app's outer navigation stack, whose bar the entry screen hides and gives back.
    holder = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::setRootViewController(*screen.window, holder);
    screen.driver.settle();
  }
  void TearDown() override {
    kvxUnregisterSelector("JQIMOfficalDetailViewController", "setItem:");
    for (const char* name : {"JQIMLoginViewController", "JQFriendListSetViewController", "JQIMOfficalDetailViewController"})
      kvxUnregisterClass(name);
  }
  // Created by its registered name, so the registration is exercised along with the screen.
  std::shared_ptr<JQIMRootViewController> makeRoot() {
    return std::dynamic_pointer_cast<JQIMRootViewController>(kvxCreateObjectAs<ui::ViewController>("JQIMRootViewController"));
  }
  // Counts screens ever created under a name, including those popped since, so tests compare
  // totals or differences.
  size_t madeOf(const std::string& name) const {
    size_t n = 0;
    for (const auto& m : made) n += m->className() == name;
    return n;
  }
  // The alert shown over the screens, wherever it was presented from.
  std::shared_ptr<ui::AlertController> shownAlert() const {
    // Follows the chain of presented screens from the holder and returns the first alert in it, or
    // null at its end.
    for (ui::ViewControllerPtr vc = holder; vc; vc = vc->presentedViewController())
      if (auto a = std::dynamic_pointer_cast<ui::AlertController>(vc)) return a;
    return nullptr;
  }
  // Runs the main loop while waiting, since the logout result is handed over on the main queue; a
  // plain sleep would keep it from arriving. It gives up after five seconds.
  static bool waitFor(const std::function<bool()>& pred) {
    return gcd::runMainLoopUntil(pred, std::chrono::seconds(5));
  }
  uitest::Screen screen;
  std::shared_ptr<ui::NavigationController> holder;
  std::vector<std::shared_ptr<NamedStandIn>> made;
};

TEST_F(JQIMRootScreenTest, TheLoginBranchAtLoadAndTheListOnEveryAppearance) {
  auto root = makeRoot();
  // Asking for the view loads it without an appearance, which is the one moment the login branch
  // is current before the list takes over.
  root->view();
  ASSERT_TRUE(root->loginNav());
  EXPECT_EQ(root->currentCtl(), root->loginNav());
  holder->pushViewController(root, false);
  screen.driver.settle();
  // The push made the screen appear, and each appearance switches to the main branch.
  EXPECT_EQ(root->currentCtl(), root->mainNav());
  EXPECT_TRUE(screen.driver.findByText("消息中心"));
  // Logged out: the login branch, until the login succeeds.
  EXPECT_TRUE(JQIMRouterEvent(*root->main()->view(), "JQIMLoginOutEvent"));
  // The switch waits for the manager's answer, unlike the one after a successful login, which is
  // done by the time the event returns.
  ASSERT_TRUE(waitFor([&] { return root->currentCtl() == root->loginNav(); }));
  EXPECT_TRUE(JQIMRouterEvent(*root->login()->view(), "JQIMLoginSucEvent"));
  EXPECT_EQ(root->currentCtl(), root->mainNav());
  // Switching to the branch shown does nothing; other events end here.
  root->switchToCtl(root->mainNav());
  EXPECT_EQ(root->currentCtl(), root->mainNav());
  EXPECT_TRUE(JQIMRouterEvent(*root->main()->view(), "Anything"));
  // Logged out again, the list comes back with the next appearance.
  JQIMRouterEvent(*root->main()->view(), "JQIMLoginOutEvent");
  ASSERT_TRUE(waitFor([&] { return root->currentCtl() == root->loginNav(); }));
  holder->popViewControllerAnimated(false);
  screen.driver.settle();
  // The bar was visible when the screen was pushed, so leaving has to bring it back.
  EXPECT_FALSE(holder->isNavigationBarHidden());
  holder->pushViewController(root, false);
  screen.driver.settle();
  EXPECT_TRUE(holder->isNavigationBarHidden());
  EXPECT_EQ(root->currentCtl(), root->mainNav());
  jqimsb::writePng(screen.driver, "im_root_list");
}

TEST_F(JQIMRootScreenTest, ViewDataRunsOnceAndAPushActionAtOnce) {
  auto root = makeRoot();
  // The action's value is JSON held in a string, not a nested dictionary.
  const ns::Dictionary remind{{"stateActionType", "app"}, {"stateActionValue", "{\"ios\":\"settingList\"}"}};
  // Set before the view is loaded, when no list exists yet, so the entry screen has to hold the
  // data until it appears.
  root->setViewDataInfo(remind);
  holder->pushViewController(root, false);
  screen.driver.settle();
  EXPECT_EQ(madeOf("JQFriendListSetViewController"), 1u);
  // Both copies must be empty, or the next appearance would run the action again.
  EXPECT_FALSE(root->viewDataInfo());
  EXPECT_FALSE(root->main()->viewDataInfo());
  root->mainNav()->popToRootViewControllerAnimated(false);
  // Covering the screen and coming back causes a second appearance, and the count staying at 1
  // shows that nothing was left to run.
  holder->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen.driver.settle();
  holder->popViewControllerAnimated(false);
  screen.driver.settle();
  EXPECT_EQ(madeOf("JQFriendListSetViewController"), 1u);
  // Shown: the notification's action runs at once.
  ns::NotificationCenter::defaultCenter().postNotificationName("JQIMSDK_GO_H5", ns::Value(), remind);
  // One from the first appearance and one from the notification. Nothing is awaited in between, so
  // the action runs within the post.
  EXPECT_EQ(madeOf("JQFriendListSetViewController"), 2u);
}

TEST_F(JQIMRootScreenTest, AUrlActionOpensOnlyWebPages) {
  auto root = makeRoot();
  holder->pushViewController(root, false);
  screen.driver.settle();
  struct Case {
    std::string url;
    bool opens;
  };
  // The upper-case scheme shows that case is ignored. The refused ones cover script, file, an app
  // scheme and no address.
  const std::vector<Case> cases = {{"https://news.kvx.test/a", true}, {"HTTP://news.kvx.test/b", true},
                                   {"javascript:alert(1)", false},     {"file:///etc/passwd", false},
                                   {"kvx://10061", false},             {"", false}};
  for (const auto& c : cases) {
    // The total grows over the cases, so the difference tells whether this one opened a page.
    const size_t before = madeOf("JQIMOfficalDetailViewController");
    root->main()->setViewDataInfo(ns::Dictionary{
        {"stateActionType", "url"}, {"stateActionValue", "{\"url\":\"" + c.url + "\",\"title\":\"公告\"}"}});
    EXPECT_EQ(madeOf("JQIMOfficalDetailViewController") - before, c.opens ? 1u : 0u) << c.url;
    // Only then is the last screen created the detail page of this case.
    if (c.opens) {
      ASSERT_EQ(made.back()->items.size(), 1u);
      EXPECT_EQ(made.back()->items[0].objectAs<JQIMSrvRichItem>()->url, c.url);
      EXPECT_EQ(made.back()->title(), "公告");
    }
    screen.driver.advance(1);
    // The next case starts from the list again, with no page left above it.
    root->mainNav()->popToRootViewControllerAnimated(false);
    screen.driver.advance(1);
  }
  // Unparsable values do nothing.
  root->main()->setViewDataInfo(ns::Dictionary{{"stateActionType", "url"}, {"stateActionValue", "{bad"}});
  // An empty array is well-formed JSON but holds no named values, so it has to be ignored just
  // like the broken text above it.
  root->main()->setViewDataInfo(ns::Dictionary{{"stateActionType", "activity"}, {"stateActionValue", "[]"}});
  EXPECT_EQ(root->mainNav()->topViewController(), root->main());
}

TEST_F(JQIMRootScreenTest, TheStatusHeadAndTheGroupAlerts) {
  auto root = makeRoot();
  holder->pushViewController(root, false);
  screen.driver.settle();
  auto list = root->main();
  struct Case {
    int32_t code;
    std::string info, head;  // head "": not shown
  };
  // Every failure says so, with the way to try again unless its text asks already; logging
  // in and logging out hide the head.
  const std::vector<Case> cases = {{102, "服务器异常，是否重新连接？", "服务器异常，是否重新连接？"},
                                   {0, "登录成功", ""},
                                   {108, "网络连接不可用，请检查网络设置", "网络连接不可用，请检查网络设置，点击重新连接"},
                                   {105, "连接断开", "连接断开，点击重新连接"},
                                   {111, "连接被拒", "连接被拒，点击重新连接"},
                                   {106, "退出成功", ""},
                                   {112, "", "服务器连接异常，点击重新连接"},
                                   {0, "登录成功", ""}};
  // The cases share one list and their order counts: a successful login after a failure shows that
  // a visible head is taken away. Code 102 already asks, so nothing is added to it, while 112
  // comes without text and gets a default one with the retry words.
  for (const Case& c : cases) {
    auto status = std::make_shared<JQIMStatus>();
    status->setStatusCode(c.code);
    status->setStatusInfo(c.info);
    list->didReceiveServerStatus(status);
    // An empty expected text stands for a hidden head, so the tip is compared only when there is
    // one.
    EXPECT_EQ(list->converseView()->isHeadShown(), !c.head.empty()) << c.code;
    if (!c.head.empty()) {
      EXPECT_EQ(list->converseView()->headTip()->text(), c.head) << c.code;
    }
  }
}

TEST_F(JQIMRootScreenTest, BanAndDissolveAlerts) {
  struct Case {
    bool ban;
    std::string text;
  };
  // Both callbacks take the same room, and the wording alone tells being removed from the group's
  // end.
  for (const auto& c : std::vector<Case>{{true, "您已被从群组“价值投资交流群”中移出"}, {false, "群组“价值投资交流群”已被解散"}}) {
    // A new entry screen for each case, so that the second alert comes from a list without earlier
    // state.
    auto root = makeRoot();
    holder->pushViewController(root, false);
    screen.driver.settle();
    auto room = std::make_shared<JQIMRoom>();
    room->setRoomName("价值投资交流群");
    if (c.ban) {
      root->main()->didReceiveBeBanFromGroup(room);
    } else {
      root->main()->didReceiveGroupDestroy(room);
    }
    screen.driver.advance(1);
    // Searched from the holder because the alert may be presented by any screen in the chain.
    auto alert = shownAlert();
    ASSERT_TRUE(alert) << c.text;
    EXPECT_EQ(alert->message, c.text);
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title, "确定");
    // The alert has to be dismissed before the next case, or the search would find the old one
    // first.
    alert->pressAction(0);
    screen.driver.advance(1);
    holder->popToRootViewControllerAnimated(false);
    screen.driver.advance(1);
  }
}

}  // namespace
