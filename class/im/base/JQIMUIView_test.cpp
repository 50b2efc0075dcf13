/*
 * Checks the view helpers in two ways: keyboard dismissal is driven through a simulated screen
 * with real taps, and the sub-view and frame helpers run on bare views. The keyboard tests read
 * the number of recognisers on the form as the sign of whether the dismissing tap is installed.
 * That number follows the keyboard's show and hide notifications, so the order of taps, setup and
 * resigning matters in each test.
 */
#include "JQIMUIView.h"

#include <gtest/gtest.h>

#include "JQIMScreenBaseTestSupport_test.h"
#include "ui/Controls.h"
#include "ui/TextInput.h"

namespace {

// A form with a text field at the top and a caption well below it, so a tap on the caption falls
// inside the form but outside the field (y 20 to 60 against 200 to 240). The screen is declared
// first and so exists before the views that are put in its window.
struct JuvForm {
  uitest::Screen s;
  std::shared_ptr<ui::View> form = std::make_shared<ui::View>(cg::Rect(0, 64, 375, 400));
  std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>(cg::Rect(20, 20, 300, 40));
  std::shared_ptr<ui::Label> caption = std::make_shared<ui::Label>(cg::Rect(20, 200, 300, 40));
  JuvForm() {
    form->setBackgroundColor(cg::Color::white());
    s.window->addSubview(form);
    form->addSubview(field);
    caption->setText("空白处");
    form->addSubview(caption);
    s.driver.settle();
  }
  // Counts every recogniser on the form. The form starts with none, so the number equals those
  // added by setupForDismissKeyboard().
  size_t taps() const { return form->gestureRecognizers().size(); }
};

// A label that counts the taps that reach it.
struct JuvCountingLabel : ui::Label {
  using ui::Label::Label;
};

}  // namespace

TEST(JQIMUIView, TapRecogniserOnlyWhileTheKeyboardIsUpAndATapEndsEditing) {
  JuvForm f;
  // Without it a tap beside the field leaves the keyboard up.
  f.s.driver.tap(f.field.get());
  f.s.driver.tap(f.caption.get());
  EXPECT_TRUE(f.field->isFirstResponder());
  // The keyboard has to be down before the setup: the recogniser is added by a will-show
  // notification, and one posted earlier would not be seen.
  f.field->resignFirstResponder();

  setupForDismissKeyboard(f.form);
  EXPECT_EQ(f.taps(), 0u);
  f.s.driver.tap(f.field.get());
  ASSERT_TRUE(f.field->isFirstResponder());
  EXPECT_TRUE(ui::Application::shared().isKeyboardVisible());
  EXPECT_EQ(f.taps(), 1u);
  f.s.driver.type(f.field.get(), "abc");
  // A tap anywhere else on the form closes the keyboard and takes the recogniser away.
  f.s.driver.tap(f.caption.get());
  EXPECT_FALSE(f.field->isFirstResponder());
  EXPECT_FALSE(ui::Application::shared().isKeyboardVisible());
  EXPECT_EQ(f.taps(), 0u);
  // Ending the editing keeps what was typed.
  EXPECT_EQ(f.field->text(), "abc");
  // Again with the keyboard up once more.
  f.s.driver.tap(f.field.get());
  EXPECT_EQ(f.taps(), 1u);
  // Closes the keyboard without a tap, which shows that the removal hangs on the hide notification
  // and not on the recogniser having fired.
  f.field->resignFirstResponder();
  EXPECT_EQ(f.taps(), 0u);
}

TEST(JQIMUIView, SettingUpTwiceAddsTwoRecognisersEachClosingTheKeyboard) {
  JuvForm f;
  setupForDismissKeyboard(f.form);
  setupForDismissKeyboard(f.form);
  f.s.driver.tap(f.field.get());
  ASSERT_EQ(f.taps(), 2u);
  // Loops over a copy, because ending the editing hides the keyboard and so takes recognisers off
  // the form's own list during the loop. The copied pointers also keep each one alive.
  for (const auto& g : std::vector<ui::GestureRecognizerPtr>(f.form->gestureRecognizers())) {
    // The round before closed the keyboard, so the field must take focus again for the next check
    // to mean anything.
    ASSERT_TRUE(f.field->becomeFirstResponder());
    tapAnywhereToDismissKeyboard(*f.form, *g);
    EXPECT_FALSE(f.field->isFirstResponder());
  }
}

TEST(JQIMUIView, AViewThatGoesLeavesTheObservationsHarmless) {
  uitest::Screen s;
  auto field = std::make_shared<ui::TextField>(cg::Rect(20, 100, 300, 40));
  s.window->addSubview(field);
  std::weak_ptr<ui::View> weak;
  {
    // The only strong reference ends with this block; the expired pointer below proves that
    // neither the observers nor the recogniser own the view.
    auto gone = std::make_shared<ui::View>();
    weak = gone;
    setupForDismissKeyboard(gone);
  }
  EXPECT_TRUE(weak.expired());
  // Showing the keyboard now runs the observers left behind by the destroyed view; their weak
  // pointer no longer locks, and they do nothing.
  s.driver.tap(field.get());
  EXPECT_TRUE(field->isFirstResponder());
  field->resignFirstResponder();
}

TEST(JQIMUIView, DirectSubViewsOnlyAndTheExactClass) {
  auto root = std::make_shared<ui::View>();
  auto child = std::make_shared<ui::View>();
  auto grandchild = std::make_shared<ui::Label>();
  root->addSubview(child);
  child->addSubview(grandchild);
  EXPECT_TRUE(containsSubView(*root, child.get()));
  EXPECT_FALSE(containsSubView(*root, grandchild.get()));
  EXPECT_FALSE(containsSubView(*root, nullptr));
  EXPECT_FALSE(containsSubView(*root, root.get()));
  // The child is a plain ui::View, so its dynamic type matches exactly.
  EXPECT_TRUE(containsSubViewOfClassType<ui::View>(*root));
  EXPECT_FALSE(containsSubViewOfClassType<ui::Label>(*root));  // a grandchild
  // A subclass is not the class.
  auto other = std::make_shared<ui::View>();
  other->addSubview(std::make_shared<JuvCountingLabel>());
  EXPECT_FALSE(containsSubViewOfClassType<ui::Label>(*other));
  EXPECT_TRUE(containsSubViewOfClassType<JuvCountingLabel>(*other));
  // The base class does not match either: the dynamic type of the sub-view is JuvCountingLabel.
  EXPECT_FALSE(containsSubViewOfClassType<ui::View>(*other));
}

TEST(JQIMUIView, FrameComponentsOneAtATime) {
  using namespace jqim;
  // One row per setter: the change to make and the whole frame expected after it, so a setter that
  // disturbs another component fails as well.
  struct Case {
    const char* name;
    std::function<void(ui::View&)> change;
    cg::Rect expected;
  };
  // Each starts from (10, 20, 50, 30).
  const Case cases[] = {
      {"left", [](ui::View& v) { setLeft(v, 5); }, {5, 20, 50, 30}},
      {"top", [](ui::View& v) { setTop(v, 7); }, {10, 7, 50, 30}},
      {"right", [](ui::View& v) { setRight(v, 100); }, {50, 20, 50, 30}},
      {"bottom", [](ui::View& v) { setBottom(v, 100); }, {10, 70, 50, 30}},
      {"width", [](ui::View& v) { setWidth(v, 80); }, {10, 20, 80, 30}},
      {"height", [](ui::View& v) { setHeight(v, 12.5); }, {10, 20, 50, 12.5}},
      {"centerX", [](ui::View& v) { setCenterX(v, 100); }, {75, 20, 50, 30}},
      {"centerY", [](ui::View& v) { setCenterY(v, 100); }, {10, 85, 50, 30}},
      {"origin", [](ui::View& v) { setOrigin(v, {1, 2}); }, {1, 2, 50, 30}},
      {"size", [](ui::View& v) { setSize(v, {3, 4}); }, {10, 20, 3, 4}},
  };
  // A fresh view for every row keeps the changes from adding up. The moved origins follow from the
  // size 50 by 30: right 100 - 50 = 50, bottom 100 - 30 = 70, centre x 100 - 25 = 75, centre y 100
  // - 15 = 85.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::View v(cg::Rect(10, 20, 50, 30));
    c.change(v);
    EXPECT_TRUE(jqimsb::rectNear(v.frame(), c.expected));
  }
  ui::View v(cg::Rect(10, 20, 50, 30));
  EXPECT_DOUBLE_EQ(left(v), 10);
  EXPECT_DOUBLE_EQ(top(v), 20);
  EXPECT_DOUBLE_EQ(right(v), 60);
  EXPECT_DOUBLE_EQ(bottom(v), 50);
  EXPECT_DOUBLE_EQ(width(v), 50);
  EXPECT_DOUBLE_EQ(height(v), 30);
  // 10 + 50 / 2 and 20 + 30 / 2 both come to 35.
  EXPECT_DOUBLE_EQ(centerX(v), 35);
  EXPECT_DOUBLE_EQ(centerY(v), 35);
  EXPECT_EQ(origin(v), (cg::Point{10, 20}));
  EXPECT_EQ(size(v), (cg::Size{50, 30}));
}
