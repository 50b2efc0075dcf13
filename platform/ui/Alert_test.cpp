/*
 * Drives alerts, action sheets and alert controllers through simulated taps on their real buttons,
 * then checks what reached the delegate or handler. AlertSpy records the callbacks as strings, so
 * one comparison covers both their order and their indices. Button titles serve as the lookup
 * keys, and each test sets up a uitest::Screen before showing anything.
 */
#include "Alert.h"

#include <gtest/gtest.h>

#include "TestSupport_test.h"

namespace {

// Registered during static initialization, so it is in place before the first test; it covers
// presented controllers as well as alerts and sheets.
const bool kResetAlerts = kvx::testing::registerReset("ui alerts", [] {
  ui::resetAlertsForTests();
  ui::resetControllersForTests();
});

// Serves both delegate interfaces; the overloads differ only in their first parameter, hence the
// separate "clicked" and "sheet" prefixes. A sheet's dismissal is not recorded.
struct AlertSpy : ui::AlertViewDelegate, ui::ActionSheetDelegate {
  std::vector<std::string> calls;
  void clickedButtonAtIndex(ui::AlertView&, int64_t i) override { calls.push_back("clicked " + std::to_string(i)); }
  void didDismissWithButtonIndex(ui::AlertView&, int64_t i) override { calls.push_back("dismissed " + std::to_string(i)); }
  void clickedButtonAtIndex(ui::ActionSheet&, int64_t i) override { calls.push_back("sheet " + std::to_string(i)); }
};

TEST(Alert, ButtonPressReachesTheDelegate) {
  uitest::Screen screen;
  // The alert holds its delegate weakly, so this local pointer must live until the last expected
  // call.
  auto spy = std::make_shared<AlertSpy>();
  auto alert = std::make_shared<ui::AlertView>("提示", "确定退出吗?", spy, "取消", std::vector<std::string>{"确定"});
  alert->show();
  EXPECT_TRUE(alert->isVisible());
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
  auto* ok = screen.driver.findByText("确定");
  ASSERT_NE(ok, nullptr);
  screen.driver.tap(ok);
  // The click is reported before the dismissal, and both carry index 1 because cancel took 0.
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"clicked 1", "dismissed 1"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
  alert->pressButtonAtIndex(0);  // no longer shown: nothing happens
  EXPECT_EQ(spy->calls.size(), 2u);
}

TEST(Alert, TextFieldsFollowTheStyle) {
  uitest::Screen screen;
  auto alert = std::make_shared<ui::AlertView>("登录", "", std::weak_ptr<ui::AlertViewDelegate>(), "取消");
  // The default style has no fields, so even index 0 gives null; changing the style below makes
  // the next call build two.
  EXPECT_EQ(alert->textFieldAtIndex(0), nullptr);
  alert->alertViewStyle = ui::AlertViewStyle::LoginAndPasswordInput;
  ASSERT_NE(alert->textFieldAtIndex(1), nullptr);
  EXPECT_TRUE(alert->textFieldAtIndex(1)->secureTextEntry);
  EXPECT_FALSE(alert->textFieldAtIndex(0)->secureTextEntry);
  EXPECT_EQ(alert->textFieldAtIndex(2), nullptr);
}

TEST(Alert, ActionSheetButtonsInOrder) {
  uitest::Screen screen;
  auto spy = std::make_shared<AlertSpy>();
  // The constructor's arguments run cancel, destructive, others, but the indices run destructive
  // 0, others 1 and 2, cancel 3.
  auto sheet = std::make_shared<ui::ActionSheet>("", spy, "取消", "删除", std::vector<std::string>{"拍照", "相册"});
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  sheet->showInView(screen.window.get());
  screen.driver.tap(screen.driver.findByText("相册"));
  // One entry only: the sheet is dismissed too, but the spy leaves that callback at its empty
  // default.
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"sheet 2"}));
}

TEST(Alert, AlertControllerActionDismissesThenRunsItsHandler) {
  uitest::Screen screen;
  auto root = std::make_shared<ui::ViewController>();
  ui::setRootViewController(*screen.window, root);
  std::string ran;
  auto ac = ui::AlertController::alertControllerWithTitle("标题", "内容", ui::AlertControllerStyle::Alert);
  ac->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
  // Second in the list, so its button reports index 1 although it is drawn above the cancel
  // button.
  ac->addAction(ui::AlertAction::actionWithTitle("好", ui::AlertActionStyle::Default, [&](ui::AlertAction& a) {
    ran = a.title;
  }));
  ac->addTextFieldWithConfigurationHandler([](ui::TextField& f) { f.secureTextEntry = true; });
  root->presentViewController(ac, false);
  EXPECT_EQ(root->presentedViewController(), ac);
  EXPECT_TRUE(root->isViewVisible());  // an alert does not cover its presenter
  screen.driver.tap(screen.driver.findByText("好"));
  // The handler receives the action itself, which is how the title gets here.
  EXPECT_EQ(ran, "好");
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace

// An alert-level overlay shown after the alert (a tutorial) lies under it: taps on the box and
// beside it never reach the overlay.
TEST(Alert, AnOverlayShownLaterStaysUnderTheOpenAlert) {
  uitest::Screen screen;
  auto spy = std::make_shared<AlertSpy>();
  // Without a cancel title the only button has index 0, so the calls below end in 0.
  auto alert = std::make_shared<ui::AlertView>("免责条款", "条款", spy, std::nullopt, std::vector<std::string>{"确定"});
  alert->show();
  auto overlay = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
  // One level below the box's window, which uses WindowLevelAlert + 1; the level decides here, not
  // the order of showing.
  overlay->setWindowLevel(ui::WindowLevelAlert);
  int overlayTaps = 0;
  // Covers the whole overlay, so a tap that got through anywhere would be counted.
  auto cover = std::make_shared<ui::Button>(overlay->bounds());
  cover->addTarget(cover.get(), [&](ui::Control&, const ui::Event*) { ++overlayTaps; }, ui::ControlEventTouchUpInside);
  overlay->addSubview(cover);
  overlay->setHidden(false);
  screen.driver.settle();
  screen.driver.tapAt(cg::Point(20, 600));  // beside the box
  auto* ok = screen.driver.findByText("确定");
  ASSERT_NE(ok, nullptr);
  screen.driver.tap(ok);
  // The tap beside the box is absorbed by the alert's full-screen window and does not dismiss the
  // alert either, since the button is still found afterwards.
  EXPECT_EQ(overlayTaps, 0);
  EXPECT_EQ(spy->calls, (std::vector<std::string>{"clicked 0", "dismissed 0"}));
  overlay->setHidden(true);
}
