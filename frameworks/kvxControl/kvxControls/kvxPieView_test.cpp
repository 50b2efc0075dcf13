/*
 * Drives a kvxPieView in a simulated window through a fixture whose data source and delegate are
 * plain recording structs. A test loads values, lets the screen's driver advance the clock, then
 * reads the slice layers back: angles, outlines, labels, colours and arrows. A reload sets the new
 * angles at once but shows them gradually, so checks on final outlines and on-screen state come
 * after the clock has passed the animation time, while checks on label text or model values can
 * follow the load directly.
 */
#include "kvxPieView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kvxControlsTestSupport.h"

namespace {

// colors and captions may be shorter than values: an index past their end yields nullopt, which
// sends the pie to its default colour or leaves the slice without a caption.
struct Source : kvxPieViewDataSource {
  std::vector<double> values;
  std::vector<cg::Color> colors;
  std::vector<std::string> captions;
  int64_t numberOfSlicesInPieView(kvxPieView*) override { return static_cast<int64_t>(values.size()); }
  double kvxPieView_valueForSliceAtIndex(kvxPieView*, int64_t i) override { return values[static_cast<size_t>(i)]; }
  std::optional<cg::Color> kvxPieView_colorForSliceAtIndex(kvxPieView*, int64_t i) override {
    if (static_cast<size_t>(i) < colors.size()) return colors[static_cast<size_t>(i)];
    return std::nullopt;
  }
  std::optional<std::string> kvxPieChart_textForSliceAtIndex(kvxPieView*, int64_t i) override {
    if (static_cast<size_t>(i) < captions.size()) return captions[static_cast<size_t>(i)];
    return std::nullopt;
  }
};

// Each callback appends its name and index to one shared log, so a test can compare the order
// across all four callbacks and not just their counts.
struct Calls : kvxPieViewDelegate {
  std::vector<std::string> log;
  bool kvxPieView_willSelectSlictAtIndex(kvxPieView*, int64_t i) override { return add("willSelect", i); }
  bool kvxPieView_didSelectSliceAtIndex(kvxPieView*, int64_t i) override { return add("didSelect", i); }
  bool kvxPieView_willDeselectSliceAtIndex(kvxPieView*, int64_t i) override { return add("willDeselect", i); }
  bool kvxPieView_didDeselectSliceAtIndex(kvxPieView*, int64_t i) override { return add("didDeselect", i); }
  bool add(const char* what, int64_t i) {
    log.push_back(std::string(what) + " " + std::to_string(i));
    return true;
  }
};

// The pie holds its data source weakly, so the fixture's own shared_ptr is what keeps the source
// alive for the length of a test.
struct PieTest : ::testing::Test {
  uitest::Screen screen;
  std::shared_ptr<Source> source = std::make_shared<Source>();
  std::shared_ptr<kvxPieView> pie = std::make_shared<kvxPieView>(cg::Rect(0, 100, 200, 200));
  PieTest() {
    pie->kvxDataSource = source;
    pie->fLabelRadius = 60;
    screen.window->addSubview(pie);
  }
  // Time does not move here; a test that needs the finished angles must advance the driver itself.
  void load(std::vector<double> v) {
    source->values = std::move(v);
    pie->reloadData();
  }
  // A point of the pie at an angle, half way out, in the inner view's coordinates.
  cg::Point at(double angle) const {
    // With the default frame the centre is (90, 90) and the radius 90, so an angle of π/2 gives
    // (90, 135), below the centre because y grows downwards.
    cg::Point c = pie->fPieCener();
    return {c.x + pie->fPieRadius() / 2 * std::cos(angle), c.y + pie->fPieRadius() / 2 * std::sin(angle)};
  }
};

// Equal to the default fStartPieAngle, 1.5π clockwise from three o'clock.
const double kTwelve = 4.71238898038469;  // three half turns

}  // namespace

TEST_F(PieTest, DefaultsFollowTheFrame) {
  // A 200-point frame less a margin of 10 on each side leaves an inner view of 180, hence the
  // radius of 90. The centre is in that inner view's coordinates, and a corner radius of half its
  // side makes it a circle.
  EXPECT_DOUBLE_EQ(pie->fPieRadius(), 90);
  EXPECT_EQ(pie->fPieCener(), cg::Point(90, 90));
  EXPECT_EQ(pie->pieView()->frame(), cg::Rect(10, 10, 180, 180));
  EXPECT_DOUBLE_EQ(pie->labelFont.pointSize(), 9);
  EXPECT_DOUBLE_EQ(pie->fSelectedSliceOffsetRadius, 10);
  EXPECT_DOUBLE_EQ(pie->pieView()->layer()->cornerRadius(), 90);
}

TEST_F(PieTest, AFirstLoadGrowsTheSlicesFromTwelveOClock) {
  load({1, 1, 1});
  const auto& s = pie->slices();
  ASSERT_EQ(s.size(), 3u);
  // The presentation value is the one on screen. No time has passed, so both angles still sit at
  // twelve even though the model already holds the targets.
  EXPECT_NEAR(s[0]->presentationDouble("startAngle"), kTwelve, 1e-9);
  EXPECT_NEAR(s[0]->presentationDouble("endAngle"), kTwelve, 1e-9);
  // Half of the default 0.5 second animation. Only a value strictly between start and target is
  // expected, so the test does not depend on the timing curve.
  screen.driver.advance(0.25);
  EXPECT_TRUE(pie->isAnimating());
  const double mid = s[0]->presentationDouble("endAngle");
  EXPECT_GT(mid, kTwelve);
  EXPECT_LT(mid, kTwelve + 2 * M_PI / 3);
  screen.driver.advance(1);
  EXPECT_FALSE(pie->isAnimating());
  EXPECT_NEAR(s[0]->startAngle(), kTwelve, 1e-9);
  EXPECT_NEAR(s[0]->endAngle(), kTwelve + 2 * M_PI / 3, 1e-9);  // to four o'clock
  EXPECT_NEAR(s[2]->endAngle(), kTwelve + 2 * M_PI, 1e-9);
  EXPECT_NEAR(s[1]->percentage, 1.0 / 3, 1e-12);
  // Two o'clock lies in the first slice, six in the second, ten in the third.
  ASSERT_TRUE(s[0]->path);
  EXPECT_TRUE(s[0]->path->contains(at(-M_PI / 3)));
  EXPECT_TRUE(s[1]->path->contains(at(M_PI / 2)));
  EXPECT_TRUE(s[2]->path->contains(at(-5 * M_PI / 6)));
  EXPECT_FALSE(s[0]->path->contains(at(M_PI / 2)));
  EXPECT_EQ(s[0]->labelLayer()->string(), "33.3%");
}

TEST_F(PieTest, ReloadingWithNothingCollapsesTheSlices) {
  load({2, 3});
  screen.driver.advance(1);
  // With a total of zero there are no shares to compute; the slices stay in the vector but close
  // up at the start angle with hidden labels.
  load({0, 0});
  screen.driver.advance(1);
  for (const auto& s : pie->slices()) {
    EXPECT_NEAR(s->startAngle(), kTwelve, 1e-9);
    EXPECT_NEAR(s->endAngle(), kTwelve, 1e-9);
    EXPECT_TRUE(s->labelLayer()->isHidden());
  }
  // A count of zero is different from zero values: the reload leaves the two existing slices in
  // place.
  load({});
  EXPECT_EQ(pie->slices().size(), 2u);
}

TEST_F(PieTest, ReloadReusesUnchangedSlicesAndDropsTheRest) {
  load({1, 2, 3});
  screen.driver.advance(1);
  auto first = pie->slices()[0];
  // Both loads total 6, so the first slice keeps its share of 1/6, and its layer must be the same
  // object afterwards.
  load({1, 5});
  screen.driver.advance(1);
  ASSERT_EQ(pie->slices().size(), 2u);
  EXPECT_EQ(pie->slices()[0], first);
  int sliceLayers = 0;
  // Counts layers in the tree as well as the vector, since a dropped slice left among the
  // sublayers would still be drawn.
  for (const auto& l : pie->pieView()->layer()->sublayers()) sliceLayers += std::dynamic_pointer_cast<kvxSliceLayer>(l) ? 1 : 0;
  EXPECT_EQ(sliceLayers, 2);
  EXPECT_NEAR(pie->slices()[1]->endAngle(), kTwelve + 2 * M_PI, 1e-9);
  load({1, 5, 2, 2});
  screen.driver.advance(1);
  EXPECT_EQ(pie->slices().size(), 4u);
}

TEST_F(PieTest, TinySlicesHideTheirLabels) {
  source->captions = {"主力", "散户", "大户"};
  pie->bShowInfo = true;
  // The values add up to 100, so each one is its own percentage: 0.0005 hides the label and its
  // sublayers, 0.5 leaves it visible but blank, and 99.4995 rounds to 99.5%.
  load({0.0005, 0.5, 99.4995});
  auto& s = pie->slices();
  EXPECT_TRUE(s[0]->labelLayer()->isHidden());
  for (const auto& sub : s[0]->labelLayer()->sublayers()) EXPECT_TRUE(sub->isHidden());
  // Under one per cent the label stays but shows nothing.
  EXPECT_FALSE(s[1]->labelLayer()->isHidden());
  EXPECT_EQ(s[1]->labelLayer()->string(), "");
  EXPECT_EQ(s[2]->labelLayer()->string(), "99.5%");
}

TEST_F(PieTest, DefaultColoursStepThroughHueAndSaturation) {
  // Nine slices are enough to see the saturation wrap: it starts at 0.3, rises by 0.1, and at
  // index 8 is back at 0.3 with the hue moved from 0.02 to 0.07.
  load(std::vector<double>(9, 1));
  auto hsb = [](double h, double s) { return cg::Color::fromHSB(h, s, 0.91, 1); };
  EXPECT_EQ(*pie->slices()[0]->fillColor, hsb(0.02, 0.3));
  EXPECT_EQ(*pie->slices()[1]->fillColor, hsb(0.02, 0.4));
  EXPECT_EQ(*pie->slices()[8]->fillColor, hsb(0.07, 0.3));
  source->colors = {cg::Color::red()};
  load(std::vector<double>(9, 1));
  EXPECT_EQ(*pie->slices()[0]->fillColor, cg::Color::red());
}

TEST_F(PieTest, ArrowShapesFollowWhereTheSliceLies) {
  pie->bShowInfo = true;
  source->captions = {"a", "b", "c"};
  load({1, 2.1, 4.9});  // ends at 0.785 and 2.43 from the start angle
  auto arrow = [&](size_t i) {
    // Relies on the order of the label's sublayers: the caption at 0, the arrow at 1.
    return std::dynamic_pointer_cast<kvxArrowLayer>(pie->slices()[i]->labelLayer()->sublayers()[1]);
  };
  EXPECT_EQ(arrow(0)->nPosition, 0);
  EXPECT_EQ(arrow(1)->nPosition, 1);
  EXPECT_EQ(arrow(2)->nPosition, 2);
  // The last slice ends at a full turn in both loads, yet its position changes from 2 to 3. Its
  // middle moves from about 4.36 to 5.89 past the start angle, so the end angle alone does not
  // decide the shape.
  load({5, 2, 1});
  EXPECT_EQ(arrow(2)->nPosition, 3);
  EXPECT_EQ(arrow(2)->drawColor, *pie->slices()[2]->fillColor);
  EXPECT_EQ(std::dynamic_pointer_cast<ui::TextLayer>(pie->slices()[0]->labelLayer()->sublayers()[0])->string(), "a");
  arrow(2)->nPosition = 7;
  EXPECT_TRUE(arrow(2)->arrowPath().boundingBox().isEmpty());
}

TEST_F(PieTest, PercentageLabels) {
  // One of eight is 12.5%. A reload writes one decimal, while setBShowPercentage rewrites the
  // labels with two, even when the flag keeps its value.
  load({1, 7});
  EXPECT_EQ(pie->slices()[0]->labelLayer()->string(), "12.5%");
  pie->setBShowPercentage(true);
  EXPECT_EQ(pie->slices()[0]->labelLayer()->string(), "12.50%");
  pie->setBShowPercentage(false);
  EXPECT_EQ(pie->slices()[1]->labelLayer()->string(), "7.00");
  // Assigning the radius does not touch the labels; the setter on the next line is what measures
  // them again.
  pie->fLabelRadius = 1;  // no room on the arc
  pie->setBShowPercentage(true);
  EXPECT_EQ(pie->slices()[0]->labelLayer()->string(), "");
}

TEST_F(PieTest, SelectionOperations) {
  auto calls = std::make_shared<Calls>();
  pie->kvxDelegate = calls;
  load({1, 1, 1});
  screen.driver.advance(1);
  EXPECT_EQ(pie->getCurrentSelectedOnTouch(at(M_PI / 2)), 1);
  EXPECT_DOUBLE_EQ(pie->slices()[1]->lineWidth, 3);
  EXPECT_EQ(pie->getCurrentSelectedOnTouch(cg::Point(-50, -50)), -1);
  // -1 stands for no previous selection, so only the two select callbacks are logged.
  pie->notifyDelegateOfSelectionChangeFrom(-1, 1);
  EXPECT_TRUE(pie->slices()[1]->isSelected);
  // When the selection moves, both will callbacks come before the first did callback.
  pie->notifyDelegateOfSelectionChangeFrom(1, 2);
  EXPECT_FALSE(pie->slices()[1]->isSelected);
  EXPECT_TRUE(pie->slices()[2]->isSelected);
  // Passing the same index twice acts as a toggle and deselects the slice.
  pie->notifyDelegateOfSelectionChangeFrom(2, 2);
  EXPECT_FALSE(pie->slices()[2]->isSelected);
  EXPECT_EQ(calls->log, (std::vector<std::string>{"willSelect 1", "didSelect 1", "willDeselect 1", "willSelect 2",
                                                  "didDeselect 1", "didSelect 2", "didDeselect 1", "willDeselect 2",
                                                  "didDeselect 2"}));
}

TEST_F(PieTest, RendersToPNG) {
  source->colors = {cg::Color::red(), cg::Color::blue()};
  pie->setPieBackgroudColor(cg::Color::white(0.9));
  load({1, 3});
  screen.driver.advance(1);
  auto bitmap = pie->renderToBitmap(1);
  ASSERT_TRUE(bitmap);
  EXPECT_TRUE(bitmap->writePNG((kvx::testing::appHome() / "pie_chart.png").string()));
  // The first quarter (12 to 3 o'clock) is red, the rest blue.
  cg::Point c(100, 100);
  // The bitmap covers the outer view, so the centre is (100, 100): the inner 90 plus the margin of
  // 10. A distance of 75 stays inside the radius of 90.
  auto px = [&](double angle) {
    return bitmap->pixelAtPoint(c.x + 75 * std::cos(angle), c.y + 75 * std::sin(angle));
  };
  cg::Pixel red = px(-M_PI / 4), blue = px(M_PI * 0.75);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.b, 60);
  EXPECT_GT(blue.b, 200);
  EXPECT_LT(blue.r, 60);
}
