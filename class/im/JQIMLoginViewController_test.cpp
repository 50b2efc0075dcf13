#include "JQIMLoginViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JQCacheHelper.h"
#include "JQIMCacheHelper.h"
#include "JQIMAccountTestSupport_test.h"
#include "chat/JQIMChatScreens.h"
#include "JQIMMainViewController.h"
#include "JQIMSDKConfig.h"
#include "chat/JQIMRootViewController.h"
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

// The platform on the HTTP test server and alice on the test prosody: the login screen in a
// navigation controller under a holder that keeps the events reaching it.
const char* const kLoginTestModulus =
    "c2cba318de24e68fb38af341741fb5c55e2cf374303a6c7c4143c639c73015b16499eaab409f98cb0282c5d32ef718a7e48187ba366d0d3c"
    "a0d846f574ccf4f77de801dc1960cebd316f46504c98180a8bc323372a6f02b01015a33263ebb1eb08edf5fb8fe77b46ac719331c92b22"
    "379744f2c0593eb8e821f164947d1ca167";

class JQIMLoginBindingTest : public jqimat::AccountScreenTest {
 protected:
  void SetUp() override {
    jqimat::AccountScreenTest::SetUp();
    if (IsSkipped()) return;
    auto ca = server->caCertificate();
    fixture.putRoot("JQIMSDKConfiguration.xml",
                    jqimEngineConfig(server->port(), server->domain(),
                                     "<item key='xmppCACertificate' value='test-ca.pem'/><item key='generalUrl' value='" +
                                         sim->base() + "/fn'/><item key='sj1generalUrl' value='" + sim->base() +
                                         "/fn'/><item key='pushRsaModulus' value='" + kLoginTestModulus +
                                         "'/><item key='appkey' value='k'/>"));
    JQIMSDKConfig::resetForTests();
    JQIMSDKConfig::shareInstance()->applyToStorageAndModel();
    catcher = std::make_shared<EventCatcher>();
    ui::setRootViewController(*screen.window, catcher);
    nav->view()->setFrame(catcher->view()->bounds());
    catcher->addChildViewController(nav);
    nav->beginAppearanceTransition(true, false);
    catcher->view()->addSubview(nav->view());
    nav->endAppearanceTransition();
    driver().settle();
  }
  std::shared_ptr<JQIMLoginViewController> open() {
    auto login = std::dynamic_pointer_cast<JQIMLoginViewController>(
        kvxCreateObjectAs<ui::ViewController>("JQIMLoginViewController"));
    if (login) push(login);
    return login;
  }
  static std::string aliceRow() {
    return jqimHttpReply(ns::Array{ns::Dictionary{
        {"uid", "alice"}, {"pwd", "pw"}, {"puid", "P-1"}, {"nick_name", "Alice"}, {"invoke_ofserver", "0"}}});
  }
  static std::string storedUserName() {
    auto v = JQCacheHelper::getItemWithKey(ns::Value(std::string("User_Name")));
    return v && v->ifText() ? *v->ifText() : std::string("<none>");
  }
  std::shared_ptr<EventCatcher> catcher;
};

TEST_F(JQIMLoginBindingTest, TheFormAndItsFields) {
  JQCacheHelper::setItem(ns::Value(std::string("C-100")), ns::Value(std::string("User_Name")));
  JQIMSDKHelper::setLoginUserPassword(std::string("secret-pw"));
  auto login = open();
  ASSERT_TRUE(login);
  auto form = login->loginView();
  ASSERT_TRUE(form);
  struct Case {
    ui::View* view;
    cg::Rect frame;
  } cases[] = {
      {form->accountTextField().get(), {37.5, 33.35, 300, 40}},
      {form->pwdTextField().get(), {37.5, 78.35, 300, 40}},
      {form->registerButton().get(), {37.5, 138.35, 112.5, 45}},
      {form->loginButton().get(), {160, 138.35, 176.25, 45}},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.view->frame().x(), c.frame.x(), 0.01);
    EXPECT_NEAR(c.view->frame().y(), c.frame.y(), 0.01);
    EXPECT_NEAR(c.view->frame().width(), c.frame.width(), 0.01);
    EXPECT_NEAR(c.view->frame().height(), c.frame.height(), 0.01);
  }
  // Each field's icon comes from the messaging bundle.
  for (auto* field : {form->accountTextField().get(), form->pwdTextField().get()}) {
    auto* icon = dynamic_cast<ui::Button*>(field->leftView());
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->imageForState(ui::ControlStateNormal));
  }
  EXPECT_EQ(form->registerButton()->tag(), 1);
  EXPECT_EQ(form->loginButton()->tag(), 0);
  EXPECT_EQ(form->accountTextField()->text(), "C-100");
  // The saved password is not put on screen.
  EXPECT_EQ(form->pwdTextField()->text(), "");
  EXPECT_TRUE(form->pwdTextField()->secureTextEntry);
  writePng("im_login");
}

TEST_F(JQIMLoginBindingTest, TheMessageCentreButtonByAppType) {
  auto login = open();
  ASSERT_TRUE(login);
  JQIMCacheHelper::setValue(ns::Value("service"), "SDK_APP_TYPE_KEY");
  login->loginOrRegister(*login->loginView()->registerButton());
  driver().advance(1);
  ui::ViewControllerPtr shown;
  for (ui::ViewController* at : {static_cast<ui::ViewController*>(login.get()), static_cast<ui::ViewController*>(nav.get()),
                                 static_cast<ui::ViewController*>(catcher.get())})
    if (!shown) shown = at->presentedViewController();
  EXPECT_TRUE(std::dynamic_pointer_cast<JQIMMainViewController>(shown));
  if (shown) shown->dismissViewControllerAnimated(false);
  driver().advance(1);
  JQIMCacheHelper::setValue(ns::Value("customer"), "SDK_APP_TYPE_KEY");
  login->loginOrRegister(*login->loginView()->registerButton());
  driver().advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<JQIMRootViewController>(nav->topViewController()));
  // Neither opens a session.
  for (const char* no : {"1102897", "1102898", "1102899"}) EXPECT_TRUE(calls(no).empty()) << no;
  // The root's list asks the server for its rows: that request ends before the test does.
  ASSERT_TRUE(waitFor([&] { return !calls("1003047").empty(); }));
  driver().advance(1);
}

TEST_F(JQIMLoginBindingTest, ACustomerRegistersThenBindsAndTheRootHearsOfIt) {
  sim->script("{\"1102898\":" + jqimHttpReply({}) + ",\"1102897\":" + aliceRow() + ",\"1003047\":" + jqimHttpReply({}) + "}");
  auto login = open();
  ASSERT_TRUE(login);
  // Shown twice: one listener.
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  driver().advance(1);
  nav->popToViewController(login, false);
  driver().advance(1);
  login->loginView()->accountTextField()->setText("C-200");
  driver().tap(login->loginView()->loginButton().get());
  ASSERT_TRUE(waitFor([&] { return !catcher->names.empty(); }));
  EXPECT_EQ(catcher->names, std::vector<std::string>{"JQIMLoginSucEvent"});
  ASSERT_FALSE(calls("1102898").empty());
  EXPECT_EQ(calls("1102898")[0].fields()["app_type"], "customer");
  EXPECT_FALSE(calls("1102897").empty());
  ASSERT_TRUE(waitFor([&] { return storedUserName() == "C-200"; }));
}

TEST_F(JQIMLoginBindingTest, ARefusedRegistrationTipsAndBindsNothing) {
  JQCacheHelper::setItem(ns::Value(std::string("C-1")), ns::Value(std::string("User_Name")));
  sim->script(R"({"1102898": {"json": {"error_no": "-7", "error_info": "客户号不存在"}}})");
  auto login = open();
  ASSERT_TRUE(login);
  login->loginView()->accountTextField()->setText("C-404");
  driver().tap(login->loginView()->loginButton().get());
  ASSERT_TRUE(waitFor([&] { return driver().findByText("客户号不存在") != nullptr; }));
  EXPECT_TRUE(calls("1102897").empty());
  EXPECT_EQ(storedUserName(), "C-1");
  EXPECT_EQ(login->loginView()->accountTextField()->text(), "C-404");
  EXPECT_TRUE(catcher->names.empty());
}

TEST_F(JQIMLoginBindingTest, AnEmptyAccountBindsAGuestOnly) {
  JQCacheHelper::setItem(ns::Value(std::string("C-1")), ns::Value(std::string("User_Name")));
  sim->script("{\"1102899\":" + aliceRow() + ",\"1003047\":" + jqimHttpReply({}) + "}");
  auto login = open();
  ASSERT_TRUE(login);
  login->loginView()->accountTextField()->setText("");
  driver().tap(login->loginView()->loginButton().get());
  ASSERT_TRUE(waitFor([&] { return storedUserName().empty(); }));
  EXPECT_TRUE(calls("1102898").empty());
  EXPECT_FALSE(calls("1102899").empty());
  ASSERT_TRUE(waitFor([&] { return !catcher->names.empty(); }));
  EXPECT_EQ(catcher->names, std::vector<std::string>{"JQIMLoginSucEvent"});
}

TEST_F(JQIMLoginBindingTest, StatusesTipOrStaySilent) {
  auto login = open();
  ASSERT_TRUE(login);
  struct Case {
    int32_t code;
    bool tip;
  } cases[] = {{100, true}, {101, true}, {103, true}, {104, false}, {105, false}, {106, false}, {107, false},
               {108, true}, {111, true}, {112, false}, {113, false}, {999, false}};
  for (const auto& c : cases) {
    auto status = std::make_shared<JQIMStatus>();
    status->setStatusCode(c.code);
    const std::string text = "状态" + std::to_string(c.code);
    status->setStatusInfo(text);
    login->didReceiveServerStatus(status);
    driver().advance(0.2);
    EXPECT_EQ(driver().findByText(text) != nullptr, c.tip) << c.code;
    driver().advance(3);
  }
  EXPECT_TRUE(catcher->names.empty());
}

}  // namespace
