/*
 * Drives the main screen of the messaging client on a test clock, with no chat server behind it.
 * The fixture registers the screens and puts a navigation controller in a key window; tests then
 * make the main screen by name and push it there. Server statuses and messages are handed straight
 * to its callbacks, and the results are read from its alert, its tabs and the scheduled local
 * notifications. The automatic login gets no answer in such a run, so its alert is dismissed
 * before later steps. The preview test needs no screen, as it calls a static function on plain
 * messages.
 */
#include "JQIMScreens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMConverseViewController.h"
#include "JQIMMainViewController.h"
#include "JQIMPacketListController.h"
#include "JQIMSDKHelper.h"
#include "JQIMSDKUserSet.h"
#include "JQIMSourceHelper.h"
#include "foundation/Log.h"
#include "ui/ApplicationDelegate.h"
#include "ui/UserNotificationSettings.h"
#include "dispatch/Clock.h"
#include "kvxSelector.h"
#include "ui/TestDriver.h"
#include "ui/Window.h"
#include "kvx_test_png.h"

namespace {

class JQIMScreensTest : public ::testing::Test {
 protected:
  // Registration comes first because the main screen is made from its class name. The plain root
  // controller stays below it, so popping the main screen has somewhere to return to.
  void SetUp() override {
    JQIMRegisterChatScreens();
    JQIMRegisterScreens();
    holder = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    ui::setRootViewController(*window, holder);
    window->makeKeyAndVisible();
    driver.settle();
  }
  // Gives null when the name makes no object or one of another class, so callers assert the result
  // before using it. The advance lets the push and the first loading work run on the test clock.
  std::shared_ptr<JQIMMainViewController> pushMain() {
    auto main = std::dynamic_pointer_cast<JQIMMainViewController>(kvxCreateObjectAs<ui::ViewController>("JQIMMainViewController"));
    if (!main) return nullptr;
    holder->pushViewController(main, false);
    driver.advance(1);
    return main;
  }
  // The text carries the code, so status(107) reads "状态107".
  static JQIMStatusRef status(int32_t code) {
    auto s = std::make_shared<JQIMStatus>();
    s->setStatusCode(code);
    s->setStatusInfo(std::string("状态") + std::to_string(code));
    return s;
  }

  void writePng(const std::string& name) {
    if (auto pngFile = kvx::testing::pngPath(name)) driver.writeScreenPNG(*pngFile);
  }

  // Members are built in this order and destroyed in reverse: the test clock is in place before
  // the driver and the controllers exist, and goes after them.
  gcd::TestClockScope clock;
  ui::TestDriver driver;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::NavigationController> holder;
};

TEST_F(JQIMScreensTest, TheMainScreenHasThreeTabsAndHidesTheHoldingBar) {
  auto main = pushMain();
  ASSERT_TRUE(main);
  EXPECT_TRUE(holder->isNavigationBarHidden());
  const auto& tabs = main->tabBarCtl()->viewControllers();
  ASSERT_EQ(tabs.size(), 3u);
  std::vector<std::string> titles;
  for (const auto& t : tabs) titles.push_back(t->tabBarItem()->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"消息", "联系人", "设置"}));
  // The first tab is the conversation list.
  EXPECT_TRUE(driver.findByText("消息中心"));
  // The automatic login has no server here: its alert goes first.
  driver.advance(15);
  if (main->alert()) main->alert()->pressAction(0);
  driver.advance(3);
  writePng("im_main_messages");
  // Each tab its pictures; the settings tab one for both states.
  const char* pictures[][2] = {{"im_icon_converse_unselect", "im_icon_converse_select"},
                               {"im_icon_friend_unselect", "im_icon_friend_select"},
                               {"im_icon_set_select", "im_icon_set_select"}};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(tabs[i]->tabBarItem()->image) << i;
    EXPECT_EQ(tabs[i]->tabBarItem()->image, JQIMSourceHelper::getImage(pictures[i][0])) << i;
    EXPECT_EQ(tabs[i]->tabBarItem()->selectedImage, JQIMSourceHelper::getImage(pictures[i][1])) << i;
  }
  // The contacts tab: the friend groups.
  main->tabBarCtl()->setSelectedIndex(1);
  driver.advance(1);
  // Each tab holds a navigation controller of its own, so the friend groups are its root and not
  // the tab's controller itself.
  EXPECT_EQ(main->friendgroup(), std::dynamic_pointer_cast<ui::NavigationController>(tabs[1])->viewControllers()[0]);
  EXPECT_TRUE(driver.findByText("好友"));
  EXPECT_TRUE(driver.findByText("搜索"));
  driver.advance(3);
  writePng("im_main_contacts");
  main->tabBarCtl()->setSelectedIndex(2);
  driver.advance(1);
  // The settings tab is the app's account list.
  EXPECT_TRUE(driver.findByText("头像"));
  EXPECT_TRUE(driver.findByText("姓名"));
  EXPECT_TRUE(driver.findByText("消息开关设置"));
  writePng("im_main_settings");
  // The main screen hides the bar of the controller that holds it, so leaving must bring the bar
  // back for the screen below.
  holder->popViewControllerAnimated(false);
  driver.advance(1);
  EXPECT_FALSE(holder->isNavigationBarHidden());
}

TEST_F(JQIMScreensTest, ConnectionFailuresAskWhatToDo) {
  auto main = pushMain();
  ASSERT_TRUE(main);
  // The automatic login on loading has no server here: its failure is answered first.
  driver.advance(15);
  // The loop below counts on starting without an alert: one left over from the login would keep
  // the first case's alert from appearing.
  if (main->alert()) driver.tap(driver.findByText("退出"));
  driver.advance(1);
  ASSERT_FALSE(main->alert());
  struct Case {
    int32_t code;
    const char* button;  // the second button, or none: no alert
  };
  // The second button follows the code: 101 offers to verify again, 107 to log in again, and 100,
  // 102, 103, 108 and 111 to reconnect. Codes 104 and 0 raise no alert.
  const std::vector<Case> cases = {
      {100, "重新连接"}, {101, "重新验证"}, {102, "重新连接"}, {103, "重新连接"}, {107, "重新登录"},
      {108, "重新连接"}, {111, "重新连接"}, {104, nullptr},   {0, nullptr},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    main->didReceiveServerStatus(status(cases[i].code));
    driver.advance(1);
    if (!cases[i].button) {
      EXPECT_FALSE(main->alert()) << i;
      continue;
    }
    ASSERT_TRUE(main->alert()) << i;
    if (cases[i].code == 107) writePng("im_main_status_alert");
    ASSERT_EQ(main->alert()->actions().size(), 2u) << i;
    EXPECT_EQ(main->alert()->actions()[0]->title, "退出") << i;
    EXPECT_EQ(main->alert()->actions()[1]->title, cases[i].button) << i;
    // One alert at a time: a second failure while it is up adds none.
    auto shown = main->alert();
    main->didReceiveServerStatus(status(cases[i].code));
    EXPECT_EQ(main->alert(), shown) << i;
    // 退出 (the retry would connect again).
    driver.tap(driver.findByText("退出"));
    driver.advance(1);
    EXPECT_FALSE(main->alert()) << i;
  }
}

TEST_F(JQIMScreensTest, AutoLoginAndALocalNotificationOnlyWhileListening) {
  // The saved password comes from the keychain and shows in no log line.
  JQIMSDKHelper::setLoginUserName("alice");
  JQIMSDKHelper::setLoginUserPassword("s3cret-pw");
  std::vector<std::string> lines;
  // The sink copies each line, because a string_view need not outlive the call. It is set before
  // the screen is made, so the lines of the automatic login are caught too.
  ns::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
  auto main = pushMain();
  ASSERT_TRUE(main);
  driver.advance(15);
  ns::setLogSink(nullptr);
  for (const auto& l : lines) EXPECT_EQ(l.find("s3cret-pw"), std::string::npos) << l;
  if (main->alert()) main->alert()->pressAction(0);
  driver.advance(1);
  // In the background with notices allowed: a picture shows as "[图片]", while listening only.
  ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Background);
  ui::setCurrentUserNotificationTypes(7);
  auto set = JQIMSDKUserSet::shareInstance();
  set->setIsShowNotifyContent(true);
  set->setIsOpenHarassMode(false);
  // The scheduled notifications belong to a shared object, so the test compares with the count it
  // finds here and does not assume zero.
  const size_t before = ui::AppEvents::shared().scheduledLocalNotifications().size();
  auto picture = std::make_shared<JQIMMessage>();
  picture->setType(1);
  picture->setSenderName(std::string("鲍勃"));
  main->didReceiveMessage(picture);
  driver.advance(1);
  const auto& shown = ui::AppEvents::shared().scheduledLocalNotifications();
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_EQ(shown.back().alertBody, "鲍勃:[图片]");
  // Disappearing ends the listening. The same picture sent again must leave the count at before +
  // 1, although the app is still in the background and notices are still allowed.
  main->viewWillDisappear(false);
  main->didReceiveMessage(picture);
  driver.advance(1);
  EXPECT_EQ(ui::AppEvents::shared().scheduledLocalNotifications().size(), before + 1);
  ui::AppEvents::shared().setApplicationState(ui::ApplicationState::Active);
}

TEST(JQIMScreens, NotificationPreviews) {
  struct Case {
    int64_t type;
    const char* text;
    const char* preview;
  };
  // Types 0, 6 and 11 show their own text; types 1 to 5 have an empty text here and show a fixed
  // word in brackets. Type 6 keeps its "|" unsplit.
  const std::vector<Case> cases = {
      {0, "你好", "你好"}, {1, "", "[图片]"}, {2, "", "[视频]"}, {3, "", "[语音]"},
      {4, "", "[位置]"},   {5, "", "[文件]"}, {6, "卡片|说明", "卡片|说明"}, {11, "好评", "好评"},
  };
  for (const auto& c : cases) {
    JQIMMessage m;
    m.setType(c.type);
    m.setText(std::string(c.text));
    EXPECT_EQ(JQIMMainViewController::previewText(m), c.preview) << c.type;
  }
}

}  // namespace
