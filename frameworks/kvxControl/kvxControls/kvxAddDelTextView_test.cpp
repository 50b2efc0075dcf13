/*
 * Checks the stepper view (a text field between two image buttons) built from property strings,
 * both alone and inside a form section. Bundle tests write their pictures first, because button
 * widths, and through them the field's frame, come from the pictures during initWithProperty.
 * Layout tests compare frames straight after construction, while tap tests put the view in a
 * window, let it settle and read the press types gathered by a recording delegate.
 */
#include "kvxAddDelTextView.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"
#include "kvxUIBaseControlsView.h"
#include "kvxUIButton.h"
#include "kvxUITextField.h"
#include "ui/TextInput.h"

namespace {
// Gives the picture an exact pixel size, since the tests derive the expected button widths from w
// and h. The bytes land under the bundle's image folder, so a property string needs just the bare
// file name.
void addDelTextViewWriteImage(const kvxtest::Bundle& bundle, const std::string& name, double w, double h) {
  auto png = cg::Image::withColor(cg::Color::red(), {w, h})->pngData();
  bundle.write("kvx.bundle/image/" + name, std::string(png.begin(), png.end()));
}

// Keeps the press types in arrival order, so one comparison checks both which button fired and
// when.
struct Presses : ns::Object, kvxAddDelTextViewDelegate {
  std::vector<int64_t> types;
  void kvxAddDelTextView_onButtonClick(kvxAddDelTextView&, kvxUIButton&, int64_t type) override {
    types.push_back(type);
  }
};

void setScreen(double w, double h) {
  dev::modifyFacts([&](dev::DeviceFacts& f) { f.screenSize = {w, h}; });
}
}  // namespace

// The buttons keep their picture's proportions at the view's height of 30: 40x40 shrinks to 30
// wide, 20x30 stays 20 wide. The field takes what is left less a gap of 1 on each side, from 31 to
// 179, so it is 148 wide.
TEST(kvxAddDelTextView, ButtonsTakeRescaledImageWidths) {
  kvxtest::Bundle bundle;
  addDelTextViewWriteImage(bundle, "minus.png", 40, 40);
  addDelTextViewWriteImage(bundle, "plus.png", 20, 30);
  auto v = kvxAddDelTextView::initWithProperty("leftimage=minus.png|rightimage=plus.png|tag=77|rect=0,0,200,30");
  ASSERT_TRUE(v->buttonLeft && v->buttonRight);
  EXPECT_EQ(v->buttonLeft->frame(), cg::Rect(0, 0, 30, 30));
  EXPECT_EQ(v->buttonRight->frame(), cg::Rect(180, 0, 20, 30));
  EXPECT_EQ(v->textField->frame(), cg::Rect(31, 0, 148, 30));
  EXPECT_EQ(v->kvxtagcode(), "77");
  EXPECT_EQ(v->buttonLeft->kvxtagcode(), "4641");
  EXPECT_EQ(v->buttonRight->kvxtagcode(), "4642");
  EXPECT_EQ(v->GetLeftButtonSize(), cg::Size(30, 30));
}

// With no picture there is no button object at all, so both pointers are null, yet the gap of 1 at
// each end stays: 200 - 2 = 198.
TEST(kvxAddDelTextView, WithoutImagesTheFieldSpansTheWidth) {
  auto v = kvxAddDelTextView::initWithProperty("rect=0,0,200,30");
  EXPECT_FALSE(v->buttonLeft);
  EXPECT_FALSE(v->buttonRight);
  EXPECT_EQ(v->textField->frame(), cg::Rect(1, 0, 198, 30));
}

// Blank rect parts take defaults and a percentage is taken of a base length. On the 340-point
// screen the width is 50% of 320 = 160, with x 5, y 7 and height 30 filled in. On the tablet y
// defaults to 2, and a height of 50% gives 17.5, half of 35.
TEST(kvxAddDelTextView, RectPercentagesAndDefaults) {
  setScreen(340, 600);  // 320 after the 20-point margin
  auto v = kvxAddDelTextView::initWithProperty("rect=,,50%,");
  EXPECT_EQ(v->frame(), cg::Rect(5, 7, 160, 30));
  kvxtest::setTablet();
  auto t = kvxAddDelTextView::initWithProperty("rect=,,,50%");
  EXPECT_EQ(t->frame(), cg::Rect(5, 2, 320, 17.5));
}

// The left button reports 0 and the right one 1; tapping right first makes the expected list 1, 0,
// which would expose swapped types. Disabling the view must reach both buttons and the field, and
// the last tap proves it by leaving the count at 2.
TEST(kvxAddDelTextView, TapsReportTheButtonType) {
  kvxtest::Bundle bundle;
  addDelTextViewWriteImage(bundle, "minus.png", 30, 30);
  addDelTextViewWriteImage(bundle, "plus.png", 30, 30);
  uitest::Screen s;
  auto presses = std::make_shared<Presses>();
  auto v = kvxAddDelTextView::initWithProperty("leftimage=minus.png|rightimage=plus.png|rect=10,100,200,30");
  v->setKvxdelegate(presses);
  s.window->addSubview(v);
  s.driver.settle();
  s.driver.tap(v->buttonRight.get());
  s.driver.tap(v->buttonLeft.get());
  EXPECT_EQ(presses->types, (std::vector<int64_t>{1, 0}));
  v->setEnabled(false);
  EXPECT_FALSE(v->buttonLeft->isEnabled());
  EXPECT_FALSE(v->buttonRight->isEnabled());
  EXPECT_FALSE(v->textField->isEnabled());
  s.driver.tap(v->buttonRight.get());
  EXPECT_EQ(presses->types.size(), 2u);
}

// A post needs both a changed text and the flag set to true. The second call repeats "10.5", so it
// posts nothing but still replaces the placeholder; the third changes the text with the flag off,
// so the count stays at 1.
TEST(kvxAddDelTextView, SetTextNotifiesOnlyOnChange) {
  auto v = kvxAddDelTextView::initWithProperty("rect=0,0,200,30|placeholder=价格");
  int posts = 0;
  ns::NotificationCenter::defaultCenter().addObserver(&posts, [&](const ns::Notification&) { ++posts; },
                                                      ui::TextFieldTextDidChangeNotification);
  v->setText("10.5", std::nullopt, true);
  EXPECT_EQ(posts, 1);
  v->setText("10.5", std::string("新"), true);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(v->textField->placeholder(), "新");
  v->setText("11", std::nullopt, false);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(v->GetText(), "11");
  // The observer captures the local counter by reference, so it has to be removed before the test
  // returns.
  ns::NotificationCenter::defaultCenter().removeObserver(&posts);
}

// Each label is a third of the button's height: 30 / 3 = 10. Its top at 18 leaves 2 points below
// it (18 + 10 = 28). The frame is in the button's own coordinates, because the label is a subview
// of the button and not of the stepper.
TEST(kvxAddDelTextView, UnitLabelsSitInTheLowerThird) {
  kvxtest::Bundle bundle;
  addDelTextViewWriteImage(bundle, "minus.png", 30, 30);
  addDelTextViewWriteImage(bundle, "plus.png", 30, 30);
  auto v = kvxAddDelTextView::initWithProperty(
      "leftimage=minus.png|rightimage=plus.png|showlabelunit=1|labeltextcolor=255,0,0|rect=0,0,200,30");
  ASSERT_TRUE(v->labelLeft && v->labelRight);
  v->setLabelText(std::string("0.01"), std::string("100"));
  EXPECT_EQ(v->labelLeft->text(), "0.01");
  EXPECT_EQ(v->nsRightUnit, "100");
  EXPECT_EQ(v->labelLeft->frame(), cg::Rect(0, 18, 30, 10));
  EXPECT_EQ(v->labelLeft->superview().get(), static_cast<ui::View*>(v->buttonLeft.get()));
}

// The owner is set as delegate of the section alone, so the recorded press shows that the section
// passes the stepper's callback on. The stepper is found by its property tag "2001", whereas its
// numeric tag, 10101, is given by the section, whose own tag is 10000.
TEST(kvxAddDelTextView, FormSectionBuildsAndRelaysTheStepper) {
  kvxtest::Bundle bundle;
  addDelTextViewWriteImage(bundle, "minus.png", 30, 30);
  addDelTextViewWriteImage(bundle, "plus.png", 30, 30);
  uitest::Screen s;
  struct Owner : Presses {};
  auto owner = std::make_shared<Owner>();
  auto section = kvxUIBaseControlsView::initWithFrame(cg::Rect(0, 20, 320, 300));
  section->setTag(10000);
  section->setKvxdelegate(owner);
  s.window->addSubview(section);
  ns::Array items{ns::Dictionary{{"itemtype", "KVXTextFieldEx"},
                                 {"itemproperty", "tag=2001|leftimage=minus.png|rightimage=plus.png|rect=,,200,"}}};
  section->setTableinfo(ns::Dictionary{
      {"tablelist", ns::Array{ns::Dictionary{{"Image", "price"}, {"itemarray", items}}}}});
  auto stepper = std::dynamic_pointer_cast<kvxAddDelTextView>(section->getkvxUIBaseViewWithTag("2001"));
  ASSERT_TRUE(stepper);
  EXPECT_EQ(stepper->tag(), 10101);
  s.driver.settle();
  s.driver.tap(stepper->buttonRight.get());
  EXPECT_EQ(owner->types, (std::vector<int64_t>{1}));
}
