// The brokerage label and button widgets: "--" for empty texts, the rolling text on the
// test clock, the button layout kinds as a table of rectangles, the badge per screen height
// and its two marks, and the remembered button settings.
#include <gtest/gtest.h>

#include <cmath>

#include "PLWAButton.h"
#include "PLWAButtonSetting.h"
#include "PLWALabel.h"
#include "PLWATestSupport_test.h"
#include "PLWAUtils.h"
#include "ui/Layer.h"

namespace {

using plwatest::RectsNear;

// Where the label's centre is drawn at this moment: the animation moves the layer's presentation
// value, while center() keeps the model value. Without a position the result is NaN, which no
// EXPECT_NEAR accepts.
double plwaCentreXNow(const ui::View& v) {
  auto p = v.layer()->presentationValue("position");
  return p ? std::get<cg::Point>(*p).x : std::nan("");
}

TEST(PLWALabel, DashesForEmptyTextsOnlyWhenAllowed) {
  plwatest::Screen screen;
  auto label = PLWALabel::createPLWALabel(cg::Rect(10, 10, 100, 20), cg::Font::systemFont(14),
                                          cg::TextAlignment::Right, cg::Color::red());
  EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
  EXPECT_EQ(label->precision(), 2);
  EXPECT_DOUBLE_EQ(label->lbInitWidth(), 100);
  EXPECT_EQ(label->textAlignment(), cg::TextAlignment::Right);
  EXPECT_EQ(label->textColor(), cg::Color::red());
  label->setText("");
  EXPECT_EQ(label->text(), "");
  label->setAllowShowLine(true);
  // Set once more after the flag, so the check is on what setText() does with an empty text, not
  // on what the flag does to a text already there.
  label->setText("");
  EXPECT_EQ(label->text(), "--");
  label->setText("12.50");
  EXPECT_EQ(label->text(), "12.50");
  label->setText(std::string());
  EXPECT_EQ(label->text(), "--");
  // A plain label: shrinking on, two decimals, no initial width.
  PLWALabel plain(cg::Rect(0, 0, 50, 20));
  EXPECT_TRUE(plain.adjustsFontSizeToFitWidth());
  EXPECT_EQ(plain.precision(), 2);
  EXPECT_DOUBLE_EQ(plain.lbInitWidth(), 0);
}

// A font size at which the text is about the width (text width grows with the size).
cg::Font plwaFontForWidth(const std::string& text, double width) {
  // First guess by proportion: if the text is 800 wide at size 100, a width of 160 needs size 20.
  const double at100 = PLWAUtils::getSizeWithString(text, cg::Font::systemFont(100)).width;
  double size = 100 * width / at100;
  // Corrects the size by the remaining ratio, as the width need not grow quite in step with the
  // size. The loop may end after 20 rounds without coming within half a point, so the caller
  // checks the width itself.
  for (int i = 0; i < 20; ++i) {
    const double w = PLWAUtils::getSizeWithString(text, cg::Font::systemFont(size)).width;
    if (std::fabs(w - width) < 0.5) break;
    size *= width / w;
  }
  return cg::Font::systemFont(size);
}

// With the numbers filled in: the label is 100 wide at x 20 and the text about 160, so the label
// grows to 160 and its centre stands at 100. The excess of 60 is the way to slide: with the centre
// at 40 the frame runs from -20 to 120, and 120 is where the old right edge was.
TEST(PLWALabel, ARollingTextSlidesToAndFroAndALaterShortTextStopsIt) {
  plwatest::Screen screen;
  const std::string text = "ABCDEFGHIJKL";
  const cg::Font font = plwaFontForWidth(text, 160);
  const double w = PLWAUtils::getSizeWithString(text, font).width;
  ASSERT_NEAR(w, 160, 0.5);
  auto label = PLWALabel::createPLWALabel(cg::Rect(20, 100, 100, 24), font, cg::TextAlignment::Left, cg::Color::black());
  screen.window->addSubview(label);
  label->setIsShowRollAnimation(true);
  EXPECT_FALSE(label->adjustsFontSizeToFitWidth());
  label->setText(text);
  EXPECT_NEAR(label->frame().size.width, 160, 0.5);
  EXPECT_DOUBLE_EQ(label->frame().origin.x, 20);
  ASSERT_TRUE(label->layer()->animationForKey(PLWALabel::kRollAnimationKey));
  // Read after the text is set, because the wider frame has moved the model centre from 70 to 100.
  const double centre = label->center().x;
  // A step of zero time lets the animation begin, so the steps that follow are counted from its
  // start: 3, 6, 12 and 18 seconds in, with the centre at about 70, 40, 100 and 40.
  screen.driver.advance(0);
  EXPECT_TRUE(label->animationStart());
  EXPECT_NEAR(plwaCentreXNow(*label), centre, 1e-6);
  screen.driver.advance(3);  // half way, by the ease-in-ease-out curve's symmetry
  EXPECT_NEAR(plwaCentreXNow(*label), centre - (w - 100) / 2, 0.05);
  screen.driver.advance(3);
  EXPECT_NEAR(plwaCentreXNow(*label), centre - 60, 0.5);  // the text's end at the old right edge
  screen.png("plwa_label_rolled");
  screen.driver.advance(6);
  EXPECT_NEAR(plwaCentreXNow(*label), centre, 1e-6);  // back after 12 seconds
  screen.driver.advance(6);
  EXPECT_NEAR(plwaCentreXNow(*label), centre - (w - 100), 1e-6);  // and again, for ever

  // A text that fits stops the rolling; the width stays.
  const cg::Font same = font;
  std::string shortText = "ABCDEF";
  ASSERT_LT(PLWAUtils::getSizeWithString(shortText, same).width, 100);
  label->setText(shortText);
  EXPECT_FALSE(label->layer()->animationForKey(PLWALabel::kRollAnimationKey));
  EXPECT_FALSE(label->animationStart());
  EXPECT_NEAR(label->frame().size.width, 160, 0.5);
  EXPECT_NEAR(plwaCentreXNow(*label), label->center().x, 1e-9);
  // Turning rolling off does not turn shrinking back on.
  label->setIsShowRollAnimation(false);
  EXPECT_FALSE(label->adjustsFontSizeToFitWidth());
}

// Made by the constructor, the label starts with an initial width of 0. The first text then takes
// the frame's 50 as that width, and it must do so before widening the frame, or the wider value
// would be remembered.
TEST(PLWALabel, WithoutAnInitialWidthTheFrameAtTheFirstTextCounts) {
  plwatest::Screen screen;
  auto label = std::make_shared<PLWALabel>(cg::Rect(0, 0, 50, 20));
  label->setFont(cg::Font::systemFont(14));
  label->setIsShowRollAnimation(true);
  label->setText("一段比五十点宽得多的滚动文字");
  EXPECT_DOUBLE_EQ(label->lbInitWidth(), 50);
  EXPECT_GT(label->frame().size.width, 50);
  EXPECT_TRUE(label->layer()->animationForKey(PLWALabel::kRollAnimationKey));
}

// A font whose one-line title is the height within a hundredth of a point (line heights
// grow with the size), for the kind-1 example.
std::optional<cg::Font> plwaFontOfHeight(const std::string& title, double height) {
  // Bisection between sizes 4 and 40: a line too low raises the lower end, otherwise the upper end
  // comes down. The first try is size 22.
  double lo = 4, hi = 40;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    const double h = PLWAUtils::getSizeWithString(title, cg::Font::systemFont(mid)).height;
    if (std::fabs(h - height) < 0.01) return cg::Font::systemFont(mid);
    (h < height ? lo : hi) = mid;
  }
  // Line heights may move in steps, so a height can lie between two of them; then 60 halvings find
  // nothing and the caller has to test for it.
  return std::nullopt;
}

TEST(PLWAButton, LayoutKindsAsATableOfRectangles) {
  plwatest::Screen screen;
  const std::string title = "资讯";
  const cg::Font font = cg::Font::systemFont(14);
  const cg::Size t = PLWAUtils::getSizeWithString(title, font);
  const double bw = 80, bh = 70, iw = 30, ih = 30, g = 5;
  // One row gives the kind, right edge and image rectangle put in, then the image and title
  // rectangles and the alignment expected. With an image 30 by 30 in a button 80 by 70, kind 2
  // with edge 6 puts the image at x 80 - 30 - 6 = 44 and y 20; kind 3 starts the title at 4 + 30 +
  // 5 = 39. The title rectangles are as wide as the button, so some reach past its right edge.
  struct Case {
    int32_t kind;
    double rightEdge;
    cg::Rect imgRect, image, title;
    cg::TextAlignment align;
  } cases[] = {
      {0, 0, {0, 0, iw, ih}, {0, 0, bw, bh}, {(bw - t.width) / 2, (bh - t.height) / 2, bw, t.height}, cg::TextAlignment::Left},
      {1, 0, {0, 0, iw, ih}, {(bw - iw) / 2, (bh - g - t.height - ih) / 2, iw, ih},
       {0, bh - (bh - g - t.height - ih) / 2 - t.height, bw, t.height}, cg::TextAlignment::Center},
      {2, 0, {0, 0, iw, ih}, {bw - iw, (bh - ih) / 2, iw, ih}, {(bw - t.width - iw) / 2, (bh - t.height) / 2, bw, t.height},
       cg::TextAlignment::Left},
      {2, 6, {0, 0, iw, ih}, {bw - iw - 6, (bh - ih) / 2, iw, ih}, {6, (bh - t.height) / 2, bw, t.height},
       cg::TextAlignment::Left},
      {3, 0, {4, 0, iw, ih}, {4, (bh - ih) / 2, iw, ih}, {4 + iw + g, (bh - t.height) / 2, bw, t.height},
       cg::TextAlignment::Left},
      {4, 0, {0, 0, iw, ih}, {0, 0, bw, bh}, {0, 0, bw, bh}, cg::TextAlignment::Left},
      {7, 0, {0, 0, iw, ih}, {0, 0, bw, bh}, {0, 0, bw, bh}, cg::TextAlignment::Left},
      {1, 0, {0, 0, 0, ih}, {0, 0, 0, 0}, {0, bh - (bh - g - t.height - ih) / 2 - t.height, bw, t.height},
       cg::TextAlignment::Center},  // no image width: no image
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " edge " + std::to_string(c.rightEdge));
    auto b = PLWAButton::buttonWithPLWAType(c.kind, c.imgRect, font);
    b->setFrame(cg::Rect(0, 0, bw, bh));
    b->setImgTitleInterval(g);
    b->setRightEdge(c.rightEdge);
    PLWAButtonSetting::setNormalTitle(*b, title);
    EXPECT_EQ(b->PLWAButtonType(), c.kind);
    EXPECT_EQ(b->tintColor(), cg::Color::clear());
    // The content rectangle passed in has nothing to do with the button's size: the results must
    // come from the frame and settings given above, not from the argument.
    EXPECT_PRED_FORMAT2(RectsNear, b->imageRectForContentRect(cg::Rect(5, 5, 1, 1)), c.image);
    EXPECT_PRED_FORMAT2(RectsNear, b->titleRectForContentRect(cg::Rect(5, 5, 1, 1)), c.title);
    EXPECT_EQ(b->titleLabel()->textAlignment(), c.align);
    // After a real layout the label has to sit where the method said, so the two cannot drift
    // apart.
    b->layoutIfNeeded();
    EXPECT_PRED_FORMAT2(RectsNear, b->titleLabel()->frame(), c.title);
  }
  // Without a title font there is no title rectangle.
  auto bare = PLWAButton::buttonWithPLWAType(1, cg::Rect(0, 0, iw, ih), std::nullopt);
  bare->setFrame(cg::Rect(0, 0, bw, bh));
  EXPECT_EQ(bare->titleRectForContentRect(bare->bounds()), cg::Rect());

  // The example: image 30 high, gap 5, a title 15 high in a button 70 high.
  auto fifteen = plwaFontOfHeight(title, 15);
  ASSERT_TRUE(fifteen) << "no font size gives a 15-point line";
  auto b = PLWAButton::buttonWithPLWAType(1, cg::Rect(0, 0, 30, 30), *fifteen);
  b->setFrame(cg::Rect(0, 0, 75, 70));
  b->setImgTitleInterval(5);
  PLWAButtonSetting::setNormalTitle(*b, title);
  // The free height is 70 - 5 - 15 - 30 = 20, half of it above the image, so the image starts at
  // 10 and the title at 10 + 30 + 5 = 45. The tolerance of 0.01 covers the font height found by
  // bisection.
  EXPECT_NEAR(b->imageRectForContentRect(b->bounds()).origin.y, 10, 0.01);
  EXPECT_NEAR(b->titleRectForContentRect(b->bounds()).origin.y, 45, 0.01);
}

TEST(PLWAButton, TheBadgePerScreenHeightAndItsTwoMarks) {
  // a is added to the image's width, b to its top, and c is both sides of the badge. They follow
  // the screen height and are rounded down: 812 × 14 / 667 is 17.04, so 17.
  struct Case {
    plwatest::ScreenSize size;
    double a, b, c;
  } cases[] = {
      {plwatest::kScreenSizes[0], 17, 4, 11},
      {plwatest::kScreenSizes[1], 20, 5, 14},
      {plwatest::kScreenSizes[2], 24, 6, 17},  // ⌊812 × 20 / 667⌋, ⌊812 × 5 / 667⌋, ⌊812 × 14 / 667⌋
      {plwatest::kScreenSizes[3], 26, 6, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size.name);
    // The size has to be in force before the button is made: the badge's frame is read without a
    // layout pass, so it is settled at creation. For the second row it comes to (58, 8, 14, 14).
    plwatest::useScreenSize(c.size);
    auto b = PLWAButton::buttonWithPLWAType(1, cg::Rect(0, 3, 38, 38), cg::Font::systemFont(15));
    ASSERT_TRUE(b->stateBtn());
    EXPECT_PRED_FORMAT2(RectsNear, b->stateBtn()->frame(), cg::Rect(38 + c.a, 3 + c.b, c.c, c.c));
    EXPECT_TRUE(b->stateBtn()->isHidden());
    EXPECT_FALSE(b->showState());
  }
  plwatest::useScreenSize(plwatest::kScreenSizes[1]);
  auto b = PLWAButton::buttonWithPLWAType(1, cg::Rect(0, 0, 38, 38), cg::Font::systemFont(15));
  auto del = cg::Image::named("h_sc_btn.png"), add = cg::Image::named("h_tj_btn.png");
  // Without these two checks, images that failed to load would be null on both sides and compare
  // equal.
  ASSERT_TRUE(del);
  ASSERT_TRUE(add);
  EXPECT_EQ(PLWAButtonSetting::normalImage(*b->stateBtn()), del);
  EXPECT_EQ(PLWAButtonSetting::selectedImage(*b->stateBtn()), add);
  b->setShowState(true);
  EXPECT_FALSE(b->stateBtn()->isHidden());
  b->setIsAbleAdd(true);
  EXPECT_EQ(b->stateBtn()->currentImage(), add);
  b->setIsAbleAdd(false);
  EXPECT_EQ(b->stateBtn()->currentImage(), del);
  b->setShowState(false);
  EXPECT_TRUE(b->stateBtn()->isHidden());

  b->setShowClickedColor(true);
  EXPECT_EQ(b->titleColorForState(ui::ControlStateHighlighted), cg::Color::rgb255(105, 75, 21));
  b->setShowClickedColor(false);  // changes no colour
  EXPECT_EQ(b->titleColorForState(ui::ControlStateHighlighted), cg::Color::rgb255(105, 75, 21));
  b->setShowShadow(true);
  EXPECT_EQ(b->layer()->shadowOffset(), cg::Size(1, 1));
  EXPECT_DOUBLE_EQ(b->layer()->shadowOpacity(), 0.8);
  EXPECT_EQ(b->layer()->shadowColor(), cg::Color::lightGray());
}

TEST(PLWAButton, ALayoutPassLeavesTheButtonLaidOut) {
  // Keeping the badge on top must not ask for another layout each time: a laid-out button
  // stays laid out, so the screen settles.
  plwatest::Screen screen;
  auto b = PLWAButton::buttonWithPLWAType(1, cg::Rect(0, 0, 38, 38), cg::Font::systemFont(12));
  b->setFrame(cg::Rect(10, 100, 75, 90));
  PLWAButtonSetting::setNormalTitle(*b, "资讯");
  b->addSubview(std::make_shared<ui::View>(cg::Rect(0, 0, 4, 4)));  // above the badge for now
  screen.window->addSubview(b);
  ui::runLayoutPass();  // raises the badge, which asks for one more layout
  EXPECT_EQ(b->subviews().back(), b->stateBtn());
  ui::runLayoutPass();
  EXPECT_FALSE(b->needsLayout());
  ui::runLayoutPass();
  EXPECT_FALSE(b->needsLayout());
  EXPECT_FALSE(screen.window->needsLayout());
}

TEST(PLWAButtonSetting, RemembersWhatWasSetLast) {
  auto b = PLWAButtonSetting::buttonWithType(ui::ButtonType::Custom, cg::Rect(1, 2, 3, 4));
  EXPECT_EQ(b->frame(), cg::Rect(1, 2, 3, 4));
  EXPECT_FALSE(PLWAButtonSetting::normalTitleColor(*b));
  EXPECT_FALSE(PLWAButtonSetting::normalTitle(*b));
  EXPECT_FALSE(PLWAButtonSetting::normalImage(*b));
  PLWAButtonSetting::setNormalTitleColor(*b, cg::Color::red());
  PLWAButtonSetting::setSelectedTitleColor(*b, cg::Color::blue());
  PLWAButtonSetting::setHighlightTitleColor(*b, cg::Color::gray());
  PLWAButtonSetting::setNormalTitle(*b, "一");
  PLWAButtonSetting::setNormalTitle(*b, "二");
  PLWAButtonSetting::setSelectedTitle(*b, "选中");
  auto img = cg::Image::withColor(cg::Color::red(), {2, 2});
  PLWAButtonSetting::setNormalImage(*b, img);
  PLWAButtonSetting::setSelectedImage(*b, img);
  EXPECT_EQ(PLWAButtonSetting::normalTitleColor(*b), cg::Color::red());
  EXPECT_EQ(PLWAButtonSetting::selectedTitleColor(*b), cg::Color::blue());
  EXPECT_EQ(PLWAButtonSetting::highlightTitleColor(*b), cg::Color::gray());
  EXPECT_EQ(PLWAButtonSetting::normalTitle(*b), "二");
  EXPECT_EQ(PLWAButtonSetting::selectedTitle(*b), "选中");
  EXPECT_EQ(PLWAButtonSetting::normalImage(*b), img);
  EXPECT_EQ(PLWAButtonSetting::selectedImage(*b), img);
  // The getters above read the remembered values; these two ask the button itself, so remembering
  // without applying would be noticed.
  EXPECT_EQ(b->titleForState(ui::ControlStateNormal), "二");
  EXPECT_EQ(b->titleColorForState(ui::ControlStateSelected), cg::Color::blue());
  // The one-call forms set both and remember nothing.
  auto other = PLWAButtonSetting::buttonWithType(ui::ButtonType::Custom, cg::Rect());
  PLWAButtonSetting::normalStateTitle(*other, "普通", img);
  PLWAButtonSetting::selectedStateTitle(*other, "选中", img);
  EXPECT_EQ(other->titleForState(ui::ControlStateNormal), "普通");
  EXPECT_EQ(other->imageForState(ui::ControlStateSelected), img);
  EXPECT_FALSE(PLWAButtonSetting::normalTitle(*other));
  // A button made after another went away is a new one.
  b.reset();
  // The new button may be given the address of the freed one, so settings looked up by a stale
  // address would turn up here.
  auto fresh = PLWAButtonSetting::buttonWithType(ui::ButtonType::Custom, cg::Rect());
  EXPECT_FALSE(PLWAButtonSetting::normalTitle(*fresh));
}

TEST(PLWAWidgets, APanelOfLabelsAndButtons) {
  plwatest::Screen screen;
  auto add = [&](const std::shared_ptr<ui::View>& v) { screen.window->addSubview(v); };
  auto dash = PLWALabel::createPLWALabel(cg::Rect(20, 40, 100, 24), cg::Font::systemFont(16), cg::TextAlignment::Left,
                                         cg::Color::black());
  dash->setAllowShowLine(true);
  dash->setText("");
  add(dash);
  const char* names[] = {"plwa_func_news", "plwa_func_trade", "plwa_func_quote", "plwa_func_transfer", "plwa_func_add"};
  for (int kind = 0; kind <= 4; ++kind) {
    auto b = PLWAButton::buttonWithPLWAType(kind, cg::Rect(kind == 3 ? 6 : 0, 0, 38, 38), cg::Font::systemFont(14));
    b->setImgTitleInterval(8);
    // Three to a row: kind 4 has column 1 and row 1 and lands at (130, 210).
    b->setFrame(cg::Rect(10 + 120.0 * (kind % 3), 100 + 110.0 * (kind / 3), 110, 90));
    PLWAButtonSetting::setNormalImage(*b, cg::Image::named(names[kind]));
    PLWAButtonSetting::setNormalTitle(*b, "功能" + std::to_string(kind));
    PLWAButtonSetting::setNormalTitleColor(*b, cg::Color::rgb255(51, 51, 51));
    b->setBackgroundColor(cg::Color::rgb255(240, 240, 242));
    if (kind == 1) b->setShowState(true);
    add(b);
  }
  screen.driver.settle();
  screen.png("plwa_widgets");
  EXPECT_TRUE(screen.driver.findByText("--"));
  // Kind 1's badge: the red delete mark at (image width + 20, 5) of the button, above its bar.
  auto bmp = screen.driver.renderScreen(1);
  // The second button starts at (130, 100). Its badge begins 38 + 20 to the right and 5 down and
  // is 14 wide, so adding 7 and 2 gives (195, 107), the middle column near the top. These offsets
  // hold for the second screen size.
  const auto mark = bmp->pixelAt(130 + 38 + 20 + 7, 100 + 5 + 2);
  EXPECT_GT(mark.r, 150);
  EXPECT_LT(mark.g, 90);
}

}  // namespace
