#include "JQIMLoginViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQIMChatScreens.h"
#include "JQIMRootViewController.h"
#include "JQIMScreens.h"
#include "dispatch/Clock.h"
#include "kvxSelector.h"
#include "ui/TestDriver.h"
#include "ui/Window.h"

namespace {

// A screen holding the login screen's navigation controller that keeps the events that reach it.
class EventCatcher : public ui::ViewController, public JQIMRouterEventResponder {
 public:
  bool routerEventWithName(const std::string& name, const ns::Value&) override {
    names.push_back(name);
    return true;
  }
  std::vector<std::string> names;
};

class JQIMLoginScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    JQIMRegisterChatScreens();
    JQIMRegisterScreens();
    window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
  }
  gcd::TestClockScope clock;
  ui::TestDriver driver;
  std::shared_ptr<ui::Window> window;
};

TEST_F(JQIMLoginScreenTest, StatusZeroTellsTheRootAndALogoutPops) {
  auto catcher = std::make_shared<EventCatcher>();
  auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
  catcher->addChildViewController(nav);
  catcher->view()->addSubview(nav->view());
  ui::setRootViewController(*window, catcher);
  auto login = std::dynamic_pointer_cast<JQIMLoginViewController>(kvxCreateObjectAs<ui::ViewController>("JQIMLoginViewController"));
  ASSERT_TRUE(login);
  nav->pushViewController(login, false);
  driver.settle();
  EXPECT_TRUE(driver.findByText("登录"));
  for (int32_t code : {101, 106, 0}) {
    auto status = std::make_shared<JQIMStatus>();
    status->setStatusCode(code);
    status->setStatusInfo(std::string("认证失败"));
    login->didReceiveServerStatus(status);
  }
  EXPECT_EQ(catcher->names, std::vector<std::string>{"JQIMLoginSucEvent"});
  // Other events go on up; a logout pops the screen.
  EXPECT_TRUE(JQIMRouterEvent(*login->view(), "Other"));
  EXPECT_EQ(catcher->names.back(), "Other");
  EXPECT_TRUE(JQIMRouterEvent(*login->view(), "JQIMLoginOutEvent"));
  driver.advance(1);
  EXPECT_NE(nav->topViewController(), login);
}

TEST_F(JQIMLoginScreenTest, TheRootShowsItAtLoad) {
  auto root = std::dynamic_pointer_cast<JQIMRootViewController>(kvxCreateObjectAs<ui::ViewController>("JQIMRootViewController"));
  ASSERT_TRUE(root);
  root->view();
  ASSERT_TRUE(root->login());
  EXPECT_EQ(root->login()->className(), "JQIMLoginViewController");
  EXPECT_EQ(root->currentCtl(), root->loginNav());
}

}  // namespace
