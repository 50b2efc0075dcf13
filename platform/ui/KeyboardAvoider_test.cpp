// The keyboard-avoidance helper: an input low on the screen is lifted to the margin above
// the keyboard and put back when it hides; inputs it was not told about, or already clear
// of the keyboard, move nothing.
#include "KeyboardAvoider.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestSupport_test.h"
#include "TextInput.h"

using namespace ui;
using cg::Rect;

namespace {

struct Form {
  uitest::Screen s;
  std::shared_ptr<View> host = std::make_shared<View>(s.window->bounds());
  std::shared_ptr<TextField> low = std::make_shared<TextField>(Rect(10, 600, 200, 40));
  std::shared_ptr<TextField> high = std::make_shared<TextField>(Rect(10, 100, 200, 40));
  std::shared_ptr<TextField> other = std::make_shared<TextField>(Rect(10, 620, 200, 40));
  std::unique_ptr<KeyboardAvoider> avoider = std::make_unique<KeyboardAvoider>(10);
  Form() {
    s.window->addSubview(host);
    for (auto& f : {low, high, other}) host->addSubview(f);
    avoider->setHostView(host);
    avoider->setInputsWhenKeyboardAppears([this] { return std::vector<std::shared_ptr<View>>{low, high}; });
  }
  double keyboardTop() const { return Application::shared().keyboardFrame().minY(); }
};

TEST(KeyboardAvoider, LiftsTheEditedInputToTheMarginAboveTheKeyboardAndPutsItBack) {
  Form f;
  EXPECT_EQ(f.avoider->topMargin(), 10);
  f.low->becomeFirstResponder();
  f.s.driver.advance(1);
  ASSERT_TRUE(Application::shared().isKeyboardVisible());
  const Rect inWindow = f.low->convertRectToView(f.low->bounds(), nullptr);
  EXPECT_NEAR(inWindow.maxY() + 10, f.keyboardTop(), 1e-6);
  EXPECT_NEAR(f.avoider->offset(), 640 + 10 - f.keyboardTop(), 1e-6);
  // Another input of the list, clear of the keyboard: the host goes back down.
  f.high->becomeFirstResponder();
  f.s.driver.advance(1);
  EXPECT_EQ(f.avoider->offset(), 0);
  EXPECT_EQ(f.host->frame().origin.y, 0);
  f.low->becomeFirstResponder();
  f.s.driver.advance(1);
  EXPECT_GT(f.avoider->offset(), 0);
  f.low->resignFirstResponder();
  f.s.driver.advance(1);
  EXPECT_FALSE(Application::shared().isKeyboardVisible());
  EXPECT_EQ(f.avoider->offset(), 0);
  EXPECT_EQ(f.host->frame().origin.y, 0);
}

TEST(KeyboardAvoider, InputsItWasNotToldAboutMoveNothing) {
  Form f;
  f.other->becomeFirstResponder();
  f.s.driver.advance(1);
  ASSERT_TRUE(Application::shared().isKeyboardVisible());
  EXPECT_EQ(f.avoider->offset(), 0);
  EXPECT_EQ(f.host->frame().origin.y, 0);
  // Gone: it no longer observes.
  f.avoider.reset();
  f.other->resignFirstResponder();
  f.low->becomeFirstResponder();
  f.s.driver.advance(1);
  EXPECT_EQ(f.host->frame().origin.y, 0);
}

}  // namespace
