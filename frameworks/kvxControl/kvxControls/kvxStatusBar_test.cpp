/*
 * Drives the shared banner through its static calls and checks when it opens, scrolls, closes and
 * reports taps. The tests move time with screen.driver.advance. A banner counts as shown while its
 * window exists, and the window goes only after the 0.4-second fade, so the waits run a little
 * past each deadline.
 */
#include "kvxStatusBar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kvxControlsTestSupport.h"

namespace {

struct StatusBarClicks : kvxStatusBarDelegate {
  std::vector<kvxStatusBar*> banners;
  ns::Dictionary payload;
  void kvxStatusBarClicked(kvxStatusBar* banner) override {
    banners.push_back(banner);
    // Copied during the callback, which shows that the payload is readable at that moment. The
    // text view may send nullptr, hence the check.
    if (banner) payload = banner->kvxUserInfo();
  }
};

struct BannerTest : ::testing::Test {
  uitest::Screen screen;
  // Asks for the window without making one; overlayWindow() would create it and the answer would
  // always be true.
  bool shown() { return kvxStatusBar::sharedView()->overlayWindowIfMade() != nullptr; }
};

const cg::Color kBlue = cg::Color::rgb255(67, 148, 255);

}  // namespace

TEST_F(BannerTest, OneLineClosesAfterFirstTick) {
  kvxStatusBar::kvxShowMessageInStatus("行情连接已恢复");
  ASSERT_TRUE(shown());
  auto banner = kvxStatusBar::sharedView();
  EXPECT_EQ(banner->topBar()->frame(), cg::Rect(0, 0, 375, 20));
  EXPECT_EQ(banner->overlayWindowIfMade()->windowLevel(), ui::WindowLevelStatusBar);
  EXPECT_FALSE(banner->pBtnClick());
  EXPECT_EQ(banner->stringLabel()->text(), "行情连接已恢复");
  // The tick comes at 5 seconds and the fade ends at about 5.4, between the two checks at 4.9 and
  // 5.5.
  screen.driver.advance(4.9);
  EXPECT_TRUE(shown());
  screen.driver.advance(0.6);
  EXPECT_FALSE(shown());
}

TEST_F(BannerTest, LongTextScrollsLineByLine) {
  std::string text = "第一行消息内容\n第二行消息内容\n第三行消息内容\n第四行消息内容";
  kvxStatusBar::kvxShowMessageInStatusBar(text, kBlue, cg::Color::white(), 0, {}, 1);
  auto label = kvxStatusBar::sharedView()->stringLabel();
  // Truncated as in onTick, so the offsets compare exactly.
  double h = std::trunc(label->font().lineHeight());
  screen.driver.advance(5.5);
  ASSERT_TRUE(shown());
  EXPECT_EQ(label->contentOffset().y, h);
  screen.driver.advance(5);
  EXPECT_EQ(label->contentOffset().y, 2 * h);
  // The cap of ten keeps the loop finite if the banner never closes.
  int ticks = 0;
  while (shown() && ticks++ < 10) screen.driver.advance(5);
  EXPECT_FALSE(shown());
  EXPECT_LE(ticks, 3);
}

TEST_F(BannerTest, TimeOutAndNoTimeOut) {
  kvxStatusBar::kvxShowMessageInStatusBar("短消息", kBlue, cg::Color::white(), 2, {});
  // Two seconds plus the fade end before 2.5. The second message has no time-out, and its first
  // tick is still ahead at 2.5.
  screen.driver.advance(2.5);
  EXPECT_FALSE(shown());
  kvxStatusBar::kvxShowMessageInStatusBar("短消息", kBlue, cg::Color::white(), 0, {});
  screen.driver.advance(2.5);
  EXPECT_TRUE(shown());
}

TEST_F(BannerTest, TapOnTextTellsDelegateWithPayload) {
  auto clicks = std::make_shared<StatusBarClicks>();
  ns::Dictionary payload{{"aps", ns::Dictionary{{"alert", "您有一条新消息"}}}, {"msgid", "42"}};
  kvxStatusBar::kvxShowPushInfoInStatusBar(payload, kBlue, cg::Color::white(), 0, clicks, 1);
  ASSERT_TRUE(shown());
  auto banner = kvxStatusBar::sharedView();
  EXPECT_EQ(banner->stringLabel()->text(), "您有一条新消息");
  cg::Rect bar = banner->topBar()->frame();
  EXPECT_EQ(bar, cg::Rect(0, 667 - 35, 375, 35));
  EXPECT_EQ(banner->pBtnClick()->frame(), cg::Rect(375 - 35, bar.origin.y - 35, 35, 35));
  screen.driver.tap(banner->stringLabel().get());
  ASSERT_EQ(clicks->banners.size(), 1u);
  // The banner's own pointer, not the nullptr the text view sends, shows that the tap was passed
  // on by the banner.
  EXPECT_EQ(clicks->banners[0], banner.get());
  EXPECT_EQ(clicks->payload.get("msgid").text(), "42");
  screen.driver.advance(0.5);
  EXPECT_FALSE(shown());
}

TEST_F(BannerTest, CloseButtonClosesSilently) {
  auto clicks = std::make_shared<StatusBarClicks>();
  kvxStatusBar::kvxShowMessageInStatusBar("推送", kBlue, cg::Color::white(), 0, clicks, 1);
  // The button calls kvxDismiss directly, bypassing kvxStatusBarClicked.
  screen.driver.tap(kvxStatusBar::sharedView()->pBtnClick().get());
  screen.driver.advance(0.5);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(clicks->banners.empty());
}

TEST_F(BannerTest, PayloadWithoutAlertShowsNothing) {
  kvxStatusBar::kvxShowPushInfoInStatusBar(ns::Dictionary{{"aps", ns::Dictionary{}}}, kBlue, cg::Color::white(), 0,
                                           {}, 1);
  EXPECT_FALSE(shown());
  // Here "aps" is missing as well, so the chained lookup must cope with a null at its first step.
  kvxStatusBar::kvxShowPushInfoInStatusBar(ns::Dictionary{}, kBlue, cg::Color::white(), 0, {}, 1);
  EXPECT_FALSE(shown());
}

TEST_F(BannerTest, TouchesOutsideTheBarReachTheScreen) {
  // The button spans y 300 to 340, clear of the bar at 632 and the close button at 597, but under
  // the full-screen banner window.
  auto button = std::make_shared<ui::Button>(cg::Rect(100, 300, 100, 40));
  int taps = 0;
  button->addTarget(nullptr, [&](ui::Control&, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
  screen.window->addSubview(button);
  kvxStatusBar::kvxShowMessageInStatusBar("推送", kBlue, cg::Color::white(), 0, {}, 1);
  screen.driver.tap(button.get());
  EXPECT_EQ(taps, 1);
  EXPECT_TRUE(shown());
}
