// The segmented tool bars: no selection at first, an index that names no item, the top
// bar's line sliding under the tapped title on the test clock, a report per selection (the
// selected item again too), and the bottom bar's delegate only when it answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "PLWATestSupport_test.h"
#include "PLWATheme.h"
#include "PLWAToolBar.h"
#include "PLWAUtils.h"
#include "ui/Layer.h"

namespace {

using plwatest::RectsNear;

// One funcid is the number 102 and the others are strings, so tests that read back 102 and 104
// cover both forms arriving as the same kind of integer.
ns::Array plwaTopItems() {
  return {ns::Value(ns::Dictionary{{"title", ns::Value("要闻")}, {"funcid", ns::Value("101")}}),
          ns::Value(ns::Dictionary{{"title", ns::Value("公司公告")}, {"funcid", ns::Value(102)}}),
          ns::Value(ns::Dictionary{{"title", ns::Value("研报")}, {"funcid", ns::Value("103")}}),
          ns::Value(ns::Dictionary{{"title", ns::Value("7x24")}, {"funcid", ns::Value("104")}})};
}

// Normal and selected picture names differ within an item, which the bottom bar test needs when it
// checks that the two states show different images.
ns::Array plwaBottomItems() {
  auto item = [](const char* title, const char* funcid, const char* normal, const char* selected) {
    return ns::Value(ns::Dictionary{{"title", ns::Value(title)},
                                    {"funcid", ns::Value(funcid)},
                                    {"normalImage", ns::Value(normal)},
                                    {"selectedImage", ns::Value(selected)}});
  };
  return {item("行情", "1", "plwa_func_quote", "plwa_func_ranking"),
          item("交易", "2", "plwa_func_trade", "plwa_func_transfer"),
          item("资讯", "3", "plwa_func_news", "plwa_func_repo")};
}

// The rectangle of a view as shown at this moment of an animation, where frame() already gives the
// end value. The layer's position is taken as the centre, so half the size is subtracted: centre
// (120, 39) with size 80 × 2 gives origin (80, 38).
cg::Rect plwaFrameNow(const ui::View& v) {
  auto p = v.layer()->presentationValue("position");
  auto b = v.layer()->presentationValue("bounds");
  // Without both values the origin cannot be worked out, so the view's own frame stands in.
  if (!p || !b) return v.frame();
  const cg::Point c = std::get<cg::Point>(*p);
  const cg::Rect r = std::get<cg::Rect>(*b);
  return cg::Rect(c.x - r.size.width / 2, c.y - r.size.height / 2, r.size.width, r.size.height);
}

// One call of a bar's selection block, in the order of its arguments.
struct Report {
  int64_t index, funcId;
};

// Nothing is selected here, neither by setting the items nor by an index out of range, so the
// block must stay uncalled throughout.
TEST(PLWATopToolBar, ANewBarHasNoSelectionAndAnIndexPastTheItemsIsIgnored) {
  plwatest::useScreenSize(plwatest::kScreenSizes[0]);
  plwatest::Screen screen;
  std::vector<Report> reports;
  auto bar = PLWATopToolBar::initWithFrame(cg::Rect(0, 100, 320, 40),
                                           [&](int64_t i, int64_t f) { reports.push_back({i, f}); });
  EXPECT_EQ(bar->selectIndex(), -1);
  ns::Array three = plwaTopItems();
  three.pop_back();
  bar->setToolItems(three);
  EXPECT_EQ(bar->selectIndex(), -1);
  // Tried first well past the end and then with 3, the first index past three items (0 to 2), so a
  // bound that is off by one is caught.
  bar->setSelectIndex(5);
  EXPECT_EQ(bar->selectIndex(), -1);
  bar->setSelectIndex(3);
  EXPECT_EQ(bar->selectIndex(), -1);
  EXPECT_TRUE(reports.empty());
  for (const auto& b : bar->buttons()) EXPECT_FALSE(b->isSelected());
  // The scroll view: the bar's bounds, clear, no horizontal indicator; the buttons on it.
  ASSERT_TRUE(bar->backgroundScrollView());
  EXPECT_PRED_FORMAT2(RectsNear, bar->backgroundScrollView()->frame(), cg::Rect(0, 0, 320, 40));
  EXPECT_EQ(bar->backgroundScrollView()->backgroundColor(), cg::Color::clear());
  EXPECT_FALSE(bar->backgroundScrollView()->showsHorizontalScrollIndicator);
  ASSERT_EQ(bar->buttons().size(), 3u);
  EXPECT_EQ(bar->buttons()[2]->superview().get(), static_cast<ui::View*>(bar->backgroundScrollView().get()));
  // With no selection the function id reads 0, while the index reads -1.
  EXPECT_EQ(bar->itemFuncId(), 0);
}

TEST(PLWATopToolBar, TappingTheSecondOfFourSlidesTheLineThereAndReportsOnce) {
  plwatest::useScreenSize(plwatest::kScreenSizes[0]);
  plwatest::Screen screen;
  std::vector<Report> reports;
  // The block holds reports by reference, so reports is declared before the bar and outlives it.
  auto bar = PLWATopToolBar::initWithFrame(cg::Rect(0, 100, 320, 40),
                                           [&](int64_t i, int64_t f) { reports.push_back({i, f}); });
  const cg::Color grey = cg::Color::rgb255(120, 120, 120), red = cg::Color::rgb255(230, 40, 40);
  // The colours are given before the items, and the buttons are then checked for them; the test
  // says nothing of recolouring buttons that exist already.
  bar->setItemNormalColor(grey);
  bar->setItemSelectedColor(red);
  bar->setToolItems(plwaTopItems());
  screen.window->addSubview(bar);
  screen.driver.settle();
  auto buttons = bar->buttons();
  ASSERT_EQ(buttons.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // Four items share the 320 points evenly, so button i starts at 80 × i and fills the bar's
    // height of 40.
    EXPECT_PRED_FORMAT2(RectsNear, buttons[i]->frame(), cg::Rect(80.0 * static_cast<double>(i), 0, 80, 40)) << i;
    // Tags count from 1, so the tag of a button is its index plus one.
    EXPECT_EQ(buttons[i]->tag(), static_cast<int64_t>(i) + 1);
  }
  EXPECT_EQ(buttons[0]->titleColorForState(ui::ControlStateNormal), grey);
  EXPECT_EQ(buttons[0]->titleColorForState(ui::ControlStateSelected), red);
  // Font sizes scale with the screen width against a base of 375: 14 becomes about 11.95 at 320.
  EXPECT_DOUBLE_EQ(buttons[0]->titleLabel()->font().pointSize(), 320 * 14 / 375.0);
  ASSERT_TRUE(bar->showLineView());
  // Before any selection the line lies under the first button at that button's full width, on the
  // bar's last two points (40 - 2 = 38).
  EXPECT_PRED_FORMAT2(RectsNear, bar->showLineView()->frame(), cg::Rect(0, 38, 80, 2));

  // The line is as wide as the title in the bold font of size 20 scaled to the screen, but at
  // least 35 scaled, about 29.87 here. It is centred under its button, hence the start at 80 plus
  // half of what the line leaves free.
  const double titleWidth = PLWAUtils::getSizeWithString("公司公告", cg::Font::boldSystemFont(320 * 20 / 375.0)).width;
  const double lineWidth = std::max(titleWidth, 320 * 35 / 375.0);
  const cg::Rect target(80 + (80 - lineWidth) / 2, 38, lineWidth, 2);
  screen.driver.tap(buttons[1].get());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, 1);
  EXPECT_EQ(reports[0].funcId, 102);
  EXPECT_EQ(bar->selectIndex(), 1);
  EXPECT_EQ(bar->itemFuncId(), 102);
  EXPECT_TRUE(buttons[1]->isSelected());
  EXPECT_FALSE(buttons[0]->isSelected());
  // The frame holds the target as soon as the tap is handled; what is drawn gets there later, so
  // plwaFrameNow is asked only after the clock has moved on.
  EXPECT_PRED_FORMAT2(RectsNear, bar->showLineView()->frame(), target);
  screen.driver.advance(0.3);
  EXPECT_PRED_FORMAT2(RectsNear, plwaFrameNow(*bar->showLineView()), target);
  // The end of the slide must not report the selection a second time.
  EXPECT_EQ(reports.size(), 1u);
  screen.png("plwa_top_toolbar_320x568");

  // The selected item again reports again; a short title gets the least width.
  screen.driver.tap(buttons[1].get());
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].index, 1);
  // Selecting from code reports just as a tap does, so a caller that sets the index must expect
  // its block to run.
  bar->setSelectIndex(3);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2].funcId, 104);
  // The fourth button starts at 3 × 80 = 240; the same width rule applies to its title.
  const double shortWidth =
      std::max(PLWAUtils::getSizeWithString("7x24", cg::Font::boldSystemFont(320 * 20 / 375.0)).width, 320 * 35 / 375.0);
  EXPECT_PRED_FORMAT2(RectsNear, bar->showLineView()->frame(), cg::Rect(240 + (80 - shortWidth) / 2, 38, shortWidth, 2));
}

// Samples the slide on the test clock at 0.15 s, when the line must be under way, and at 0.35 s,
// when it must have arrived.
TEST(PLWATopToolBar, TheLineSlidesInAThirdOfASecond) {
  plwatest::useScreenSize(plwatest::kScreenSizes[1]);
  plwatest::Screen screen;
  auto bar = PLWATopToolBar::initWithFrame(cg::Rect(0, 100, 375, 40), nullptr);
  bar->setToolItems(plwaTopItems());
  screen.window->addSubview(bar);
  bar->setSelectIndex(0);  // no block: nothing to report to
  // Lets the first slide finish, so that x0 is a place of rest and not a point on the way.
  screen.driver.advance(0.5);
  const double x0 = plwaFrameNow(*bar->showLineView()).origin.x;
  bar->setSelectIndex(2);
  const double x2 = bar->showLineView()->frame().origin.x;
  // Two buttons of 93.75 make a move of 187.5 between slots; 150 leaves room for lines of
  // different widths.
  EXPECT_GT(x2, x0 + 150);
  screen.driver.advance(0.15);
  const double mid = plwaFrameNow(*bar->showLineView()).origin.x;
  // The margin of one point on both sides rules out a line that has not started as well as one
  // that jumped to its end.
  EXPECT_GT(mid, x0 + 1);
  EXPECT_LT(mid, x2 - 1);
  screen.driver.advance(0.2);
  EXPECT_NEAR(plwaFrameNow(*bar->showLineView()).origin.x, x2, 1e-6);
}

// Runs the layout rules of the 320 wide test on each listed size, with a fresh screen and bar per
// round.
TEST(PLWATopToolBar, OnEveryScreenSize) {
  for (const auto& size : plwatest::kScreenSizes) {
    plwatest::useScreenSize(size);
    plwatest::Screen screen;
    // The style is set before the theme colours below are looked up and handed to the bar.
    PLWATheme::defaultTheme().setThemeStyle(1);
    auto bar = PLWATopToolBar::initWithFrame(cg::Rect(0, 60, size.width, 44), nullptr);
    bar->setItemNormalColor(PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
    bar->setItemSelectedColor(PLWAThemeColorOfType(PLWAColorTypeToolBarSelectedColor));
    bar->setToolItems(plwaTopItems());
    bar->setBackgroundColor(cg::Color::rgb255(245, 245, 245));
    screen.window->addSubview(bar);
    bar->setSelectIndex(2);
    screen.driver.advance(0.3);
    const double s = size.width / 4, W = size.width;
    // The third button starts at 2s and the line's top is 44 - 2 = 42. At width 375, s is 93.75,
    // the slot starts at 187.5 and the least line width is 35.
    const double lw =
        std::max(PLWAUtils::getSizeWithString("研报", cg::Font::boldSystemFont(W * 20 / 375)).width, W * 35 / 375);
    EXPECT_PRED_FORMAT2(RectsNear, plwaFrameNow(*bar->showLineView()), cg::Rect(2 * s + (s - lw) / 2, 42, lw, 2))
        << size.name;
    // The size's name goes into the picture's name, so one round does not overwrite another's.
    screen.png(std::string("plwa_top_toolbar_") + size.name);
  }
}

// Says that it answers, so the bar is expected to call it; it keeps the indexes in order of
// arrival.
class PLWAAnsweringDelegate : public PLWABaseToolBarDelegate {
 public:
  bool respondsToDidSelectItemAtIndex() const override { return true; }
  void didSelectItemAtIndex(int64_t index, const ns::Value& options) override {
    calls.push_back(index);
    // Once a call brings options that are not null this stays false, whatever follows. It starts
    // as true, so it means something only together with a check of calls.
    optionsWereNull = optionsWereNull && options.isNull();
  }
  std::vector<int64_t> calls;
  bool optionsWereNull = true;
};

// Leaves respondsToDidSelectItemAtIndex as the base class has it. It still records calls, so a bar
// that skips the question is found out.
class PLWASilentDelegate : public PLWABaseToolBarDelegate {
 public:
  void didSelectItemAtIndex(int64_t index, const ns::Value&) override { calls.push_back(index); }
  std::vector<int64_t> calls;
};

TEST(PLWABottomToolBar, ReportsToTheBlockThenToADelegateThatAnswers) {
  plwatest::useScreenSize(plwatest::kScreenSizes[1]);
  plwatest::Screen screen;
  std::vector<std::string> order;
  std::vector<Report> reports;
  auto bar = PLWABottomToolBar::initWithFrame(cg::Rect(0, 600, 375, 49), [&](int64_t i, int64_t f) {
    reports.push_back({i, f});
    order.push_back("block");
  });
  auto answering = std::make_shared<PLWAAnsweringDelegate>();
  bar->setDelegate(answering);
  bar->setToolItems(plwaBottomItems());
  screen.window->addSubview(bar);
  auto buttons = bar->buttons();
  ASSERT_EQ(buttons.size(), 3u);
  // Three items share 375 points, 125 each, so the third starts at 250.
  EXPECT_PRED_FORMAT2(RectsNear, buttons[2]->frame(), cg::Rect(250, 0, 125, 49));
  EXPECT_TRUE(buttons[0]->imageForState(ui::ControlStateNormal));
  EXPECT_TRUE(buttons[0]->imageForState(ui::ControlStateSelected));
  EXPECT_NE(buttons[0]->imageForState(ui::ControlStateNormal), buttons[0]->imageForState(ui::ControlStateSelected));
  EXPECT_EQ(buttons[1]->titleForState(ui::ControlStateNormal), "交易");
  EXPECT_EQ(buttons[1]->titleColorForState(ui::ControlStateNormal), PLWAThemeColorOfType(PLWAColorTypeTabBarNormalColor));
  EXPECT_EQ(buttons[1]->titleColorForState(ui::ControlStateSelected),
            PLWAThemeColorOfType(PLWAColorTypeTabBarSelectedColor));

  screen.driver.tap(buttons[2].get());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, 2);
  EXPECT_EQ(reports[0].funcId, 3);
  EXPECT_EQ(answering->calls, std::vector<int64_t>({2}));
  EXPECT_TRUE(answering->optionsWereNull);
  EXPECT_TRUE(buttons[2]->isSelected());
  EXPECT_FALSE(buttons[0]->isSelected());
  screen.driver.tap(buttons[2].get());  // again
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_EQ(answering->calls, std::vector<int64_t>({2, 2}));
  bar->setSelectIndex(7);  // names no item: the current selection is shown and reported again
  EXPECT_EQ(bar->selectIndex(), 2);

  // The delegate is not kept by the bar.
  answering.reset();
  // The test held the last owning pointer, so the bar's delegate must now read as empty; the tap
  // that follows must still select.
  EXPECT_FALSE(bar->delegate());
  screen.driver.tap(buttons[0].get());
  EXPECT_EQ(bar->selectIndex(), 0);
  screen.driver.settle();
  screen.png("plwa_bottom_toolbar_375x667");
}

TEST(PLWABottomToolBar, ADelegateThatDoesNotAnswerHearsNothing) {
  plwatest::useScreenSize(plwatest::kScreenSizes[0]);
  plwatest::Screen screen;
  std::vector<Report> reports;
  auto bar = PLWABottomToolBar::initWithFrame(cg::Rect(0, 519, 320, 49),
                                              [&](int64_t i, int64_t f) { reports.push_back({i, f}); });
  auto silent = std::make_shared<PLWASilentDelegate>();
  bar->setDelegate(silent);
  EXPECT_EQ(bar->selectIndex(), -1);
  bar->setToolItems(plwaBottomItems());
  // Index 3 is the first past three items. With nothing selected yet there is no current selection
  // to report again, unlike in the test above.
  bar->setSelectIndex(3);  // past the items
  EXPECT_TRUE(reports.empty());
  screen.window->addSubview(bar);
  screen.driver.tap(bar->buttons()[1].get());
  // The block hears of the tap whether or not the delegate answers.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, 1);
  EXPECT_EQ(reports[0].funcId, 2);
  EXPECT_TRUE(silent->calls.empty());
}

}  // namespace
