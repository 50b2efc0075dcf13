#include "kvxShellUtilities.h"

#include <gtest/gtest.h>

#include "graphics/Context.h"
#include "ui/TestSupport_test.h"
#include "ui/Window.h"

namespace {

// The fills a page-dot view draws into a recording context of its size.
std::vector<cg::Rect> shellDotFills(kvxPageDotsView& v) {
  cg::BitmapContext ctx(v.bounds().size);
  ctx.setRecording(true);
  cg::pushContext(&ctx);
  v.drawRect(v.bounds());
  cg::popContext();
  std::vector<cg::Rect> out;
  for (const auto& r : ctx.recordsOf("fill")) out.push_back(r.bounds);
  return out;
}

TEST(kvxPageDotsView, OnePageDrawsNothingAndTheCurrentDotIsLineWidthLarger) {
  kvxPageDotsView v(cg::Rect(0, 0, 100, 10));
  v.setNumberOfPages(1);
  EXPECT_TRUE(shellDotFills(v).empty());
  v.setNumberOfPages(3);
  v.setCurrentPage(1);
  v.setLineWidth(2);
  auto fills = shellDotFills(v);
  ASSERT_EQ(fills.size(), 3u);
  // D = 10 - 4 = 6; the row is 4 + 18 + 20 = 42 wide from x 29.
  EXPECT_NEAR(fills[0].size.width, 6, 1);
  EXPECT_NEAR(fills[1].size.width, 8, 1);
  EXPECT_NEAR(fills[0].origin.x, 29, 1);
  EXPECT_NEAR(fills[1].origin.x, 29 + 6 + 10, 1);
  EXPECT_NEAR(fills[2].origin.x, 29 + 16 + 10 + 8, 1);
  // Without a line width every dot is as tall as the view.
  v.setLineWidth(0);
  for (const auto& f : shellDotFills(v)) EXPECT_NEAR(f.size.height, 10, 1);
  // Right-aligned: the row ends one dot before the right edge.
  v.setAlignment(2);
  fills = shellDotFills(v);
  EXPECT_NEAR(fills.back().origin.x + fills.back().size.width, 100 - 10, 1);
}

TEST(kvxPageDotsView, DrawsAsDotsOnScreen) {
  uitest::Screen screen;
  auto dots = std::make_shared<kvxPageDotsView>(cg::Rect(100, 100, 80, 12));
  dots->setNumberOfPages(4);
  dots->setCurrentPage(2);
  dots->setCurrentPageColor(cg::Color(1, 0, 0));
  screen.window->addSubview(dots);
  auto bmp = dots->renderToBitmap(1);
  // The current dot's centre: x = 80/2 - (12*4 + 30)/2 + 2*(12+10) + 6 = 51.
  EXPECT_EQ(bmp->pixelAtPoint(51, 6), (cg::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(bmp->pixelAtPoint(1.5, 0.5).a, 0);  // outside the first dot
}

TEST(kvxScrollInfoView, EmptyFramesAreIgnored) {
  kvxScrollInfoView v;
  v.setFrame(cg::Rect(0, 0, 320, 40));
  for (const cg::Rect& r : {cg::Rect(), cg::Rect(5, 5, 0, 10), cg::Rect(5, 5, 10, 0)}) {
    v.setFrame(r);
    EXPECT_EQ(v.frame(), cg::Rect(0, 0, 320, 40));
  }
  v.setFrame(cg::Rect(0, 10, 300, 30));
  EXPECT_EQ(v.frame(), cg::Rect(0, 10, 300, 30));
}

TEST(ShellStatusBar, AViewAtTheTopMovesBelowTheBarAndAFullOneShortens) {
  uitest::Screen screen;
  const double screenHeight = ui::Screen::mainScreen().bounds().size.height;
  const double bar = ui::Application::shared().statusBarFrame().size.height;
  ASSERT_GT(bar, 0);
  auto fullVc = std::make_shared<ui::ViewController>();
  auto& full = *fullVc;
  full.view()->setFrame(cg::Rect(0, 0, 375, screenHeight));
  layoutstatusbar(full);
  EXPECT_EQ(full.view()->frame(), cg::Rect(0, bar, 375, screenHeight - bar));
  EXPECT_EQ(full.edgesForExtendedLayout, ui::RectEdgeNone);
  EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
  auto partVc = std::make_shared<ui::ViewController>();
  auto& part = *partVc;
  part.view()->setFrame(cg::Rect(0, 0, 375, 300));
  layoutstatusbar(part);
  EXPECT_EQ(part.view()->frame(), cg::Rect(0, bar, 375, 300));
  auto belowVc = std::make_shared<ui::ViewController>();
  auto& below = *belowVc;
  below.view()->setFrame(cg::Rect(0, 64, 375, 300));
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
  layoutstatusbar(below);
  EXPECT_EQ(below.view()->frame(), cg::Rect(0, 64, 375, 300));
  EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
}

struct ShellEventView : ui::View, kvxRouterEventResponder {
  std::vector<std::string> heard;
  bool routerEventWithName(const std::string& name, const ns::Value& info) override {
    heard.push_back(name + ":" + info.stringValue());
    return true;
  }
};

TEST(ShellResponderChain, ANamedEventReachesTheFirstResponderThatHandlesIt) {
  auto outer = std::make_shared<ShellEventView>();
  auto middle = ui::View::make();
  auto inner = ui::View::make();
  outer->addSubview(middle);
  middle->addSubview(inner);
  routerEventWithName(*inner, "tapCell", ns::Value("7"));
  EXPECT_EQ(outer->heard, (std::vector<std::string>{"tapCell:7"}));
  routerEventWithName(*outer, "up", ns::Value());  // nobody above: nothing
  EXPECT_EQ(outer->heard.size(), 1u);
}

}  // namespace
