/*
 * Checks text editing, drawing and keyboard focus end to end on a simulated screen. A test puts a
 * view in the screen's window, acts on it through the driver or its own methods, lets the driver
 * settle or advance the clock, then reads back state or rendered pixels. Settling comes before
 * size and pixel checks because layout runs in a queued pass, not inside the edit. Two small
 * delegates count their calls, so the tests can tell a refused edit from one that was never asked
 * about.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Controls.h"
#include "TestSupport_test.h"
#include "TextInput.h"

using namespace ui;
using cg::Rect;

namespace {
struct Limit : TextViewDelegate {
  int changes = 0;
  bool textViewShouldChangeText(TextView& v, ns::Range r, const std::string& s) override {
    // The length the text would have after the edit, in UTF-16 units. With 40 units present,
    // typing one more gives 40 - 0 + 1 = 41 and is refused, while replacing one gives 40 - 1 + 1 =
    // 40 and passes.
    return ns::utf16Length(v.text()) - r.length + ns::utf16Length(s) <= 40;
  }
  void textViewDidChange(TextView&) override { ++changes; }
};

}  // namespace

TEST(TextView, EditsThroughItsDelegateAndGrowsItsContent) {
  uitest::Screen s;
  auto tv = std::make_shared<TextView>(Rect(10, 100, 150, 60));
  tv->setFont(cg::Font("HelveticaNeue", 17));
  s.window->addSubview(tv);
  // The view holds its delegate weakly, so this local pointer is what keeps it alive for the whole
  // test.
  auto d = std::make_shared<Limit>();
  tv->setDelegate(d);
  // The string has 44 units. The first 40 go in one at a time, each with its own change call, and
  // the last four are refused without one, hence 40 for both counts.
  s.driver.type(tv.get(), "今日大盘震荡上行，成交量放大。Market up on volume; 今日大盘震荡上行");
  EXPECT_EQ(ns::utf16Length(tv->text()), 40u);
  EXPECT_EQ(d->changes, 40);
  EXPECT_TRUE(tv->isFirstResponder());
  s.driver.settle();
  EXPECT_GT(tv->contentSize().height, 60);
  tv->setContentOffset({0, 20});
  EXPECT_EQ(tv->contentOffset(), (cg::Point{0, 20}));
  tv->editable = false;
  tv->insertText("x");
  EXPECT_EQ(ns::utf16Length(tv->text()), 40u);
}

// A long text typed key by key (laid out in blocks, again from each edit) takes the height one
// layout of it takes, and its last line is drawn.
TEST(TextView, ALongTypedTextTakesTheHeightOfOneLayoutAndDrawsItsEnd) {
  uitest::Screen s;
  auto tv = std::make_shared<TextView>(Rect(10, 40, 300, 600));
  const cg::Font font("HelveticaNeue", 15);
  tv->setFont(font);
  s.window->addSubview(tv);
  tv->becomeFirstResponder();
  std::string typed;
  for (int i = 0; ns::utf16Length(typed) < 700; ++i) {
    // Each key is one UTF-16 unit, so the loop runs 700 times. It mixes wide and narrow
    // characters, a space at every seventh key and a line break at i = 96, 193 and so on, to give
    // both wrapped and hard line ends.
    const std::string key = i % 97 == 96 ? "\n" : i % 7 == 6 ? " " : i % 3 ? "股" : "k";
    tv->insertText(key);
    typed += key;
    if (i % 41 == 0) tv->textHeight();  // as a layout pass asks while the text grows
  }
  // The frame takes the full text height, so the last line is on view without scrolling.
  tv->setFrame(Rect(10, 40, 300, tv->textHeight()));
  s.driver.settle();
  // The view wraps its text 10 points narrower than its frame, so the direct measurement uses 290.
  const double whole = cg::sizeWithFont(typed, font, {300 - 10, 0}, cg::LineBreakMode::WordWrap).height;
  EXPECT_NEAR(tv->textHeight(), whole + tv->textContainerInset.top + tv->textContainerInset.bottom, 0.01);
  auto bmp = s.driver.renderScreen(1);
  ASSERT_LT(40 + tv->textHeight(), bmp->size().height);
  int dark = 0;  // the last line's ink
  // Up from the text's bottom edge: frame top 40 plus height, less the bottom inset and one line.
  // At scale 1 points and pixels are the same.
  const double lastLine = 40 + tv->textHeight() - tv->textContainerInset.bottom - font.lineHeight();
  for (int y = static_cast<int>(lastLine); y < static_cast<int>(lastLine + font.lineHeight()); ++y)
    for (int x = 15; x < 300; ++x) dark += bmp->pixelAt(x, y).r < 128;
  EXPECT_GT(dark, 20);
}

TEST(ImageView, AnimatesFramesOnTheClockAndDriverFindsByClass) {
  uitest::Screen s;
  auto red = cg::Image::withColor(cg::Color::red(), {4, 4});
  auto blue = cg::Image::withColor(cg::Color::blue(), {4, 4});
  auto iv = std::make_shared<ImageView>(Rect(0, 100, 40, 40));
  iv->animationImages = {red, blue};
  iv->animationDuration = 1.0;
  iv->animationRepeatCount = 1;
  s.window->addSubview(iv);
  iv->startAnimating();
  EXPECT_EQ(iv->displayedImage(), red);
  // Two frames share one second, so the second image starts at 0.5. The next step reaches 1.1,
  // past the end of the single run.
  s.driver.advance(0.5);
  EXPECT_EQ(iv->displayedImage(), blue);
  s.driver.advance(0.6);
  EXPECT_FALSE(iv->isAnimating());
  EXPECT_EQ(s.driver.findByClass("UIImageView"), iv.get());
  // A stretchable image keeps its caps when the view is larger than the image.
  cg::BitmapContext src({9, 9}, 1);
  src.setFillColor(cg::Color::black());
  src.fillRect(Rect(0, 0, 9, 9));
  src.setFillColor(cg::Color::white());
  src.fillRect(Rect(2, 2, 5, 5));
  // Caps of 4 leave one middle column and row of the 9 to stretch. At 40 points wide, x = 38 falls
  // in the right cap and shows source column 7, which is black, while x = 20 shows the white
  // middle.
  iv->setImage(src.makeImage()->stretchableImage(4, 4));
  iv->stopAnimating();
  auto bmp = iv->renderToBitmap(1);
  EXPECT_EQ(bmp->pixelAt(1, 20), (cg::Pixel{0, 0, 0, 255}));
  EXPECT_EQ(bmp->pixelAt(20, 20), (cg::Pixel{255, 255, 255, 255}));
  EXPECT_EQ(bmp->pixelAt(38, 20), (cg::Pixel{0, 0, 0, 255}));
}

TEST(TextView, DrawsAttributedRunsInTheirColourAndPlainTextOrEditingDropsThem) {
  uitest::Screen s;
  Rect area(10, 100, 300, 120);
  auto tv = std::make_shared<TextView>(area);
  tv->setFont(cg::Font("HelveticaNeue", 17));
  s.window->addSubview(tv);
  cg::AttributedString a("委托账号: A880001001\r\n涨停价以上，交易可能不会成功。\r\n确认卖出该证券?");
  cg::TextAttributes red;
  red.foregroundColor = cg::Color::rgb255(228, 57, 60);
  // Attribute ranges count UTF-16 units, and the line break counts as two: the red run starts at
  // 18 and is 15 long.
  size_t at = ns::utf16Length("委托账号: A880001001\r\n");
  a.addAttributes(red, at, ns::utf16Length("涨停价以上，交易可能不会成功。"));
  tv->setAttributedText(a);
  EXPECT_EQ(tv->text(), a.string());
  s.driver.settle();
  // Three lines: plain, red, plain; the red rows lie between the plain ones and share none.
  auto rows = uitest::inkRows(s.driver, area);
  ASSERT_FALSE(rows.red.empty());
  ASSERT_FALSE(rows.dark.empty());
  EXPECT_LT(rows.dark.front(), rows.red.front());
  EXPECT_GT(rows.dark.back(), rows.red.back());
  for (int y : rows.red) EXPECT_TRUE(std::find(rows.dark.begin(), rows.dark.end(), y) == rows.dark.end()) << y;
  // The layout measures the attributed text: three lines of height.
  EXPECT_GT(tv->textHeight(), 3 * cg::Font("HelveticaNeue", 17).lineHeight());

  tv->editable = true;
  tv->insertText("!");
  EXPECT_FALSE(tv->attributedText());
  s.driver.settle();
  EXPECT_TRUE(uitest::inkRows(s.driver, area).red.empty());

  // Set again because the insert above has already dropped the runs; this time plain setText has
  // to drop them.
  tv->setAttributedText(a);
  tv->setText("plain");
  EXPECT_FALSE(tv->attributedText());
}

namespace {
struct TvtRefusingDelegate : ui::TextFieldDelegate {
  int asked = 0;
  bool textFieldShouldEndEditing(ui::TextField&) override {
    ++asked;
    return false;
  }
};
}  // namespace

TEST(EndEditing, ResignsInsideTheViewOnlyAndForceSkipsTheDelegate) {
  uitest::Screen screen;
  auto form = std::make_shared<ui::View>(cg::Rect(0, 64, 375, 200));
  auto other = std::make_shared<ui::View>(cg::Rect(0, 300, 375, 100));
  screen.window->addSubview(form);
  screen.window->addSubview(other);
  auto field = std::make_shared<ui::TextField>(cg::Rect(10, 10, 200, 30));
  form->addSubview(field);
  auto refusing = std::make_shared<TvtRefusingDelegate>();
  field->setDelegate(refusing);
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(ui::Application::shared().isKeyboardVisible());

  // Another view's end of editing leaves the field alone.
  EXPECT_TRUE(other->endEditing(true));
  EXPECT_TRUE(field->isFirstResponder());
  // Without force the delegate may keep the field editing.
  EXPECT_FALSE(form->endEditing(false));
  EXPECT_EQ(refusing->asked, 1);
  EXPECT_TRUE(field->isFirstResponder());
  // With force it is not asked, and the keyboard goes.
  EXPECT_TRUE(form->endEditing(true));
  // Still 1 from the unforced call before, which shows that the forced one went past the delegate.
  EXPECT_EQ(refusing->asked, 1);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(field->isEditing());
  EXPECT_FALSE(ui::Application::shared().isKeyboardVisible());
  EXPECT_FALSE(ui::View::isForcingEndEditing());
}
