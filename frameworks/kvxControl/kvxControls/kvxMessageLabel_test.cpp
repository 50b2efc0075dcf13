/*
 * Runs toasts and alerts on a simulated screen whose clock the driver advances, so the 2-second
 * display and the fades can be checked step by step. The toast tests look at the label's frame and
 * alignment, the toast's place in the window and the dimming view found by tag; the alert test
 * counts close buttons and follows a press to the delegate.
 */
#include "kvxMessageLabel.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxSize.h"
#include "ui/Window.h"

namespace {

// Has to equal the constant in kvxMessageLabel.cpp, which is local to that file.
constexpr int64_t kDimTag = 629145;

struct ToastTest : ::testing::Test {
  uitest::Screen screen;
  // The Ha of ShowForView on this 667-point-high screen: 563.
  double availableHeight() const { return 667 - 20 - 84; }
};

}  // namespace

TEST_F(ToastTest, EmptyTextShowsNothing) {
  auto toast = kvxShowToast("");
  EXPECT_FALSE(toast->superview());
  EXPECT_FALSE(screen.window->viewWithTag(kDimTag));
  // Long enough to pass the 2-second timer, had one been started.
  screen.driver.advance(3);
  EXPECT_FALSE(toast->pLabel());
}

TEST_F(ToastTest, OneLineUsesMinimumHeightCentred) {
  auto toast = kvxShowToast("已添加到自选股");
  ASSERT_TRUE(toast->pLabel());
  cg::Rect r = toast->pLabel()->frame();
  EXPECT_EQ(r.size.height, 62);
  EXPECT_EQ(r.origin.x, 34);
  EXPECT_EQ(r.size.width, 375 - 68);
  EXPECT_EQ(r.origin.y, (availableHeight() - 62) / 2 + 39);
  EXPECT_EQ(toast->pLabel()->textAlignment(), cg::TextAlignment::Center);
  EXPECT_TRUE(screen.window->viewWithTag(kDimTag));
}

TEST_F(ToastTest, ManyLinesAreLeftAlignedUnlessTold) {
  std::string text = "第一行\n第二行\n第三行\n第四行\n第五行\n第六行";
  cg::Font font("HelveticaNeue", 14);
  int64_t L = static_cast<int64_t>(font.lineHeight());
  int64_t mh = static_cast<int64_t>(kvxSizeWithFont(text, font, cg::Size(307, availableHeight()),
                                                    cg::LineBreakMode::CharWrap).height);
  // Repeats the toast's own rounding with its default font; the 307 above is 375 - 68. More than
  // four lines selects the 20-per-line height.
  int64_t n = (mh + L - 1) / L;
  ASSERT_GE(n, 6);
  auto toast = kvxShowToast(text);
  EXPECT_EQ(toast->pLabel()->frame().size.height, 20.0 * n);
  EXPECT_EQ(toast->pLabel()->textAlignment(), cg::TextAlignment::Left);

  kvxToastAttributes attrs;
  attrs.kvxLabelTextAligment = 2;
  attrs.kvxLabelShowPosition = 2;
  auto right = kvxShowToast(text, attrs);
  EXPECT_EQ(right->pLabel()->textAlignment(), cg::TextAlignment::Right);
  EXPECT_EQ(right->pLabel()->frame().origin.y, 83);
}

TEST_F(ToastTest, FadesAfterTwoSecondsOrOnTap) {
  auto toast = kvxShowToast("保存成功");
  // Past the 0.5-second fade-in.
  screen.driver.advance(0.6);
  EXPECT_EQ(toast->alpha(), 1);
  // Now at 2.1 seconds: the timer has fired, and the next 0.3 covers the 0.2-second fade-out.
  screen.driver.advance(1.5);
  screen.driver.advance(0.3);
  EXPECT_FALSE(toast->superview());
  EXPECT_FALSE(screen.window->viewWithTag(kDimTag));

  auto tapped = kvxShowToast("再次保存");
  // The checks end 0.9 seconds after showing, before the timer, so only the tap can close this
  // toast.
  screen.driver.advance(0.6);
  screen.driver.tap(tapped->pLabel().get());
  screen.driver.advance(0.3);
  EXPECT_FALSE(tapped->superview());
}

TEST_F(ToastTest, DimmingViewIsShared) {
  auto a = kvxShowToast("一");
  auto b = kvxShowToast("二");
  EXPECT_EQ(a->pBackView(), b->pBackView());
  int dims = 0;
  for (const auto& v : screen.window->subviews()) dims += v->tag() == kDimTag;
  EXPECT_EQ(dims, 1);
}

TEST(kvxUIAlertView, CloseButtonOnlyForTypeZero) {
  uitest::Screen screen;
  struct D : ui::AlertViewDelegate {
    int64_t dismissed = -1;
    void willDismissWithButtonIndex(ui::AlertView&, int64_t i) override { dismissed = i; }
  };
  auto d = std::make_shared<D>();
  auto one = std::make_shared<kvxUIAlertView>("t", "m", d, "取消", "确定", 1);
  EXPECT_FALSE(one->viewWithTag(kvxUIAlertView::kCloseTag));
  auto zero = std::make_shared<kvxUIAlertView>("t", "m", d, "取消", "确定", 0);
  auto* close = dynamic_cast<ui::Button*>(zero->viewWithTag(kvxUIAlertView::kCloseTag));
  ASSERT_TRUE(close);
  EXPECT_EQ(close->frame(), cg::Rect(254, 4, 20, 20));
  // A second setFrame must reuse the button the constructor made.
  zero->setFrame(cg::Rect(0, 0, 280, 150));
  int closes = 0;
  for (const auto& v : zero->subviews()) closes += v->tag() == kvxUIAlertView::kCloseTag;
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(zero->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(zero->buttonTitleAtIndex(1), "确定");
  zero->show();
  ASSERT_TRUE(zero->isVisible());
  close->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(zero->isVisible());
  // The close button reports index 0, the same as the left button.
  EXPECT_EQ(d->dismissed, 0);
}
