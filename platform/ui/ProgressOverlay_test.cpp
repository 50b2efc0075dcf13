// The progress overlay: an error shown in the key window's middle with its text, gone by
// itself after its time on the test clock, replaced (never doubled) by a newer status, and
// letting touches through to the screen.
#include "ProgressOverlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Controls.h"
#include "TestSupport_test.h"
#include "kvx_test_png.h"

using namespace ui;

namespace {

TEST(ProgressOverlay, AnErrorShowsItsTextInTheMiddleAndGoesByItself) {
  uitest::Screen s;
  ProgressOverlay::showErrorWithStatus("身份证信息不能为空!");
  s.driver.settle();
  auto o = ProgressOverlay::current();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->kind(), ProgressOverlay::Kind::Error);
  EXPECT_EQ(o->status(), "身份证信息不能为空!");
  EXPECT_TRUE(s.driver.findByText("身份证信息不能为空!"));
  const cg::Rect panel = o->panel()->convertRectToView(o->panel()->bounds(), nullptr);
  const cg::Rect screen = s.window->bounds();
  EXPECT_NEAR(panel.midX(), screen.midX(), 1);
  EXPECT_NEAR(panel.midY(), screen.midY(), 1);
  // A dark panel behind white text.
  auto shot = s.driver.renderScreen(1);
  auto p = shot->pixelAt(static_cast<int>(panel.minX()) + 4, static_cast<int>(panel.midY()));
  EXPECT_LT(p.r, 80);
  if (auto pngFile = kvx::testing::pngPath("ui_progress_error")) s.driver.writeScreenPNG(*pngFile);

  const double stay = ProgressOverlay::displayDurationForString("身份证信息不能为空!");
  EXPECT_GE(stay, 1.5);
  EXPECT_LE(stay, 5);
  s.driver.advance(stay - 0.1);
  EXPECT_TRUE(ProgressOverlay::isVisible());
  s.driver.advance(1);
  EXPECT_FALSE(ProgressOverlay::isVisible());
  EXPECT_FALSE(s.driver.findByText("身份证信息不能为空!"));
  EXPECT_DOUBLE_EQ(ProgressOverlay::displayDurationForString(std::string(200, 'x')), 5);
}

TEST(ProgressOverlay, ANewStatusReplacesTheShownOneAndTouchesPassThrough) {
  uitest::Screen s;
  int taps = 0;
  auto button = std::make_shared<Button>(s.window->bounds());
  button->addTarget(nullptr, [&](Control&, const Event*) { ++taps; }, ControlEventTouchUpInside);
  s.window->addSubview(button);
  ProgressOverlay::showWithStatus("请稍候");
  ProgressOverlay::showErrorWithStatus("请使用身份证正面重新扫描!");
  s.driver.settle();
  EXPECT_EQ(s.driver.findAllByClass("ProgressOverlay").size(), 1u);
  EXPECT_FALSE(s.driver.findByText("请稍候"));
  s.driver.tapAt({s.window->bounds().midX(), s.window->bounds().midY()});
  EXPECT_EQ(taps, 1);
  // The first error's timer does not take the newer overlay away early.
  ProgressOverlay::showSuccessWithStatus("");
  s.driver.advance(1.4);
  EXPECT_TRUE(ProgressOverlay::isVisible());
  ProgressOverlay::showWithStatus("请稍候");
  s.driver.advance(10);
  EXPECT_TRUE(ProgressOverlay::isVisible());  // busy stays
  ProgressOverlay::dismiss();
  EXPECT_FALSE(ProgressOverlay::isVisible());
  EXPECT_TRUE(s.driver.findAllByClass("ProgressOverlay").empty());
}

}  // namespace
