/*
 * Checks the strip's geometry, its switch states and its lookup by tag. The geometry cases set the
 * buttons and then call setFrame, which places them, and compare frames worked out from the
 * default widths of 40 and 8. The state case never lays the buttons out, since checking and lookup
 * work on the stored list.
 */
#include "kvxUIFunctionView.h"

#include <gtest/gtest.h>

#include <numbers>

#include "kvxControlsTestSupport.h"

namespace {

std::vector<ui::ViewPtr> switches(int n) {
  std::vector<ui::ViewPtr> out;
  for (int i = 0; i < n; ++i) {
    auto s = kvxUISwitch::init();
    s->setTag(2000 + i);
    out.push_back(s);
  }
  return out;
}

TEST(kvxUIFunctionView, EqualButtonsWithSeparatorsFixedButtonAndArrow) {
  uitest::Screen screen;
  auto v = std::make_shared<kvxUIFunctionView>(cg::Rect(0, 0, 320, 40));
  auto buttons = switches(4);
  v->setAyBtnData(buttons);
  v->fixBtn = ui::Button::buttonWithType(ui::ButtonType::Custom);
  v->fixBtn->setTag(77);
  // The constructor ran setFrame before there were buttons, so the same frame is set again to
  // place them.
  v->setFrame(v->frame());
  screen.window->addSubview(v);
  screen.driver.settle();
  // One point of the height of 40 goes to separator mode, leaving 39. The next button starts at 67
  // + 1 = 68.
  EXPECT_EQ(buttons[0]->frame(), cg::Rect(0, 0, 67.5, 39));
  EXPECT_EQ(buttons[1]->frame().origin.x, 68);
  EXPECT_EQ(buttons[3]->superview().get(), v.get());
  ASSERT_TRUE(v->viewWithTag(kvxUIFunctionView::kTagSepBase + 3));
  EXPECT_EQ(v->viewWithTag(kvxUIFunctionView::kTagSepBase + 3)->frame(), cg::Rect(3 * 68 + 67, 0, 1, 39));
  EXPECT_EQ(v->fixBtn->frame(), cg::Rect(272, 0, 48, 39));
  ASSERT_TRUE(v->fixArrow());
  EXPECT_EQ(v->fixArrow()->frame(), cg::Rect(320 - 8 - 20, 14, 8, 12));
  EXPECT_FALSE(v->fixArrow()->isUserInteractionEnabled());
}

TEST(kvxUIFunctionView, StateAndLookupByFunctionNumber) {
  auto v = std::make_shared<kvxUIFunctionView>(cg::Rect(0, 0, 320, 40));
  auto buttons = switches(3);
  v->setAyBtnData(buttons);
  v->setBtnState(buttons[1].get());
  auto checked = [&](int i) { return static_cast<kvxUISwitch*>(buttons[static_cast<size_t>(i)].get())->checked; };
  EXPECT_FALSE(checked(0));
  EXPECT_TRUE(checked(1));
  v->setBtnState(buttons[2].get());
  EXPECT_FALSE(checked(1));
  EXPECT_TRUE(checked(2));
  EXPECT_EQ(v->setBtnSelectWithFunctionID(2001), buttons[1].get());
  EXPECT_EQ(v->setBtnSelectWithFunctionID(9), nullptr);
  EXPECT_TRUE(checked(2));  // the lookup changes nothing
}

TEST(kvxUIFunctionView, WithoutSeparatorsOnlyTheLastHasAShortOne) {
  auto v = std::make_shared<kvxUIFunctionView>();
  v->bNeedSepLine = false;
  auto buttons = switches(2);
  v->setAyBtnData(buttons);
  v->setFrame(cg::Rect(0, 0, 248, 40));
  // Here (248 - 40 - 8) / 2 = 100 with nothing taken off for a separator, plus the half point of
  // overlap.
  EXPECT_EQ(buttons[0]->frame(), cg::Rect(0, 0, 100.5, 40));
  EXPECT_EQ(buttons[1]->frame().origin.x, 100);
  auto* sep = v->viewWithTag(2 + kvxUIFunctionView::kTagHidden);
  ASSERT_TRUE(sep);
  // The short line follows the second button at 100 + 100 and is centred by (40 - 18) / 2 = 11.
  EXPECT_EQ(sep->frame(), cg::Rect(200, 11, 1, 18));
  EXPECT_FALSE(v->viewWithTag(kvxUIFunctionView::kTagSepBase));
  // An empty frame is ignored; a turned arrow swaps its sides.
  v->setFrame(cg::Rect());
  EXPECT_EQ(v->frame().size.width, 248);
  v->fixArrow()->setTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));
  // The arrow picks up its turned shape when setFrame runs, so the frame is set again after the
  // transform.
  v->setFrame(cg::Rect(0, 0, 248, 40));
  EXPECT_NEAR(v->fixArrow()->frame().size.width, 12, 1e-9);
}

}  // namespace
