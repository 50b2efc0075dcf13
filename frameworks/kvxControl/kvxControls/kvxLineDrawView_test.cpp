/*
 * Drives the line view with simulated touches on a screen and checks the stored segments, the
 * rendered pixels and the image view's frame. The fixture adds a 200 by 200 view with a red line
 * of width 2, and segments() parses the stored texts so that tests compare points.
 */
#include "kvxLineDrawView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"

namespace {

struct LineDrawTest : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<kvxLineDrawView> view = std::make_shared<kvxLineDrawView>();
  LineDrawTest() {
    view->setFrame(cg::Rect(0, 0, 200, 200));
    view->setFLineWidth(2);
    view->setLineColor(cg::Color::red());
    screen.window->addSubview(view);
    screen.driver.settle();
  }
  std::vector<std::pair<cg::Point, cg::Point>> segments() const {
    std::vector<std::pair<cg::Point, cg::Point>> out;
    for (const auto& s : view->ayPoint()) out.emplace_back(kvxPointFromString(s[0]), kvxPointFromString(s[1]));
    return out;
  }
};

using Seg = std::pair<cg::Point, cg::Point>;

}  // namespace

TEST_F(LineDrawTest, EachTouchLeavesOneRubberBandSegment) {
  auto& d = screen.driver;
  auto t = d.touchDown({10, 10});
  d.touchMove(t, {50, 60});
  d.touchMove(t, {80, 20});
  d.touchUp(t);
  auto u = d.touchDown({5, 90});
  d.touchMove(u, {40, 90});
  d.touchUp(u);
  EXPECT_EQ(segments(), (std::vector<Seg>{{{10, 10}, {80, 20}}, {{5, 90}, {40, 90}}}));

  auto bitmap = view->renderToBitmap(1);
  // Halfway along the line: x is (10 + 80) / 2 = 45 and y is (10 + 20) / 2 = 15.
  auto onLine = bitmap->pixelAtPoint(45, 15);  // on (10,10)-(80,20)
  EXPECT_GT(onLine.r, 200);
  EXPECT_LT(onLine.g, 60);
  EXPECT_EQ(bitmap->pixelAtPoint(30, 60).a, 0);  // the rubber band's middle position is gone
  bitmap->writePNG((kvx::testing::appHome() / "line_draw.png").string());
}

TEST_F(LineDrawTest, ATouchWithoutMovementAddsNothingAndClearingEmpties) {
  auto& d = screen.driver;
  auto t = d.touchDown({30, 30});
  d.touchUp(t);
  // A segment is created on the first move, so down and up alone leave the list empty.
  EXPECT_TRUE(view->ayPoint().empty());

  t = d.touchDown({30, 30});
  d.touchMove(t, {60, 30});
  d.touchUp(t);
  ASSERT_EQ(view->ayPoint().size(), 1u);
  view->clearAllLines();
  EXPECT_TRUE(view->ayPoint().empty());
  auto blank = view->renderToBitmap(1);
  // This was the middle of the cleared segment from (30,30) to (60,30).
  EXPECT_EQ(blank->pixelAtPoint(45, 30).a, 0);

  t = d.touchDown({100, 100});
  d.touchMove(t, {120, 140});
  d.touchUp(t);
  EXPECT_EQ(segments(), (std::vector<Seg>{{{100, 100}, {120, 140}}}));
}

TEST_F(LineDrawTest, AnEmptyFrameIsIgnoredAndTheImageViewFollowsTheBounds) {
  // The rejected frame's origin must not be taken over either.
  view->setFrame(cg::Rect(10, 10, 0, 0));
  EXPECT_EQ(view->frame(), cg::Rect(0, 0, 200, 200));
  view->setFrame(cg::Rect(0, 0, 120, 80));
  ASSERT_TRUE(view->imageView());
  EXPECT_EQ(view->imageView()->frame(), cg::Rect(0, 0, 120, 80));
  EXPECT_EQ(view->imageView()->superviewPtr(), view.get());
}

TEST(kvxPointText, RoundTrips) {
  EXPECT_EQ(kvxStringFromPoint({10, 20.5}), "{10, 20.5}");
  EXPECT_EQ(kvxPointFromString("{10, 20.5}"), cg::Point(10, 20.5));
  // Text without an opening brace converts no number, which gives the zero point.
  EXPECT_EQ(kvxPointFromString("junk"), cg::Point());
}
