/*
 * Drives a text switch and the radio group in a test window with simulated taps and a clock the
 * test advances. Each test settles or advances the screen before checking, because sliding takes
 * clock time and the radio boxes exist only after a layout. Owner reports are collected in a list,
 * so their number and values can both be checked.
 */
#include "kvxGroupRadioView.h"

#include <gtest/gtest.h>

#include "CUCustomSwitch.h"
#include "kvxControlsTestSupport.h"
#include "kvxControlsTestSupport_test.h"
#include "kvxUICheckButton.h"

namespace {
// The group holds its owner weakly, so a test must keep its own shared_ptr to this recorder for
// the reports to arrive.
class GroupRadioViewPicks : public ns::Object, public kvxGroupRadioViewDelegate {
 public:
  std::vector<std::pair<int64_t, bool>> picks;
  void kvxGroupRadioView_selectAtIndex(kvxGroupRadioView&, int64_t i, bool s) override { picks.push_back({i, s}); }
};

// Null until the group's first layout has created the box, or when the index is out of range.
kvxUICheckButton* box(kvxGroupRadioView& g, int64_t i) {
  return dynamic_cast<kvxUICheckButton*>(g.viewWithTag(kvxGroupRadioTagBase + i));
}

struct SwitchScreen : uitest::Screen {
  std::shared_ptr<CUCustomSwitch> sw = CUCustomSwitch::initWithFrame(cg::Rect(20, 100, 80, 30));
  int changes = 0;
  SwitchScreen() {
    window->addSubview(sw);
    // Counts value-changed events, which lets the tests tell a silent state change from a reported
    // one.
    sw->addTarget(this, [this](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEventValueChanged);
    driver.settle();
  }
};
}  // namespace

TEST(TextSwitch, TouchFlipsWithASlideAndReportsAfterIt) {
  SwitchScreen s;
  EXPECT_FALSE(s.sw->on());
  EXPECT_EQ(s.sw->imgSlider->frame(), cg::Rect(0, 0, 40, 30));
  EXPECT_EQ(s.sw->lblOn->text(), "ON");
  EXPECT_EQ(s.sw->lblOff->text(), "OFF");
  s.driver.tap(s.sw.get());
  EXPECT_TRUE(s.sw->on());
  s.driver.advance(0.1);
  // The state flips at the tap, but the event waits for the slide: none after 0.1 s, one by 0.4 s.
  EXPECT_EQ(s.changes, 0);  // still sliding
  s.driver.advance(0.3);
  EXPECT_EQ(s.changes, 1);
  EXPECT_EQ(s.sw->imgSlider->frame(), cg::Rect(40, 0, 40, 30));
  // On: the off label lies on the slider and takes the text colour.
  EXPECT_TRUE(kvxtest::sameRGB(s.sw->lblOff->textColor(), 255, 255, 255));
  EXPECT_NEAR(s.sw->lblOn->textColor().r, 0.5, 0.01);  // gray
  EXPECT_NEAR(s.sw->lblOn->textColor().b, 0.5, 0.01);
}

TEST(TextSwitch, SetOnAnimatesEvenToTheSameStateButNotWithoutAnimation) {
  SwitchScreen s;
  s.sw->setOn(false);
  s.driver.advance(0.5);
  // The switch was already off, yet the animated call still reports once. The unanimated call
  // below moves the slider to 40 and leaves the count at 1.
  EXPECT_EQ(s.changes, 1);
  s.sw->setOn(true, false);
  s.driver.advance(0.5);
  EXPECT_EQ(s.changes, 1);
  EXPECT_EQ(s.sw->imgSlider->frame().origin.x, 40);
}

TEST(TextSwitch, NewTextsShowWithoutChangingTheStoredOnes) {
  SwitchScreen s;
  s.sw->setOnText("开");
  s.sw->setOffText("关");
  EXPECT_EQ(s.sw->lblOn->text(), "开");
  // setOnText and setOffText change only the labels; the onText and offText fields keep their
  // initial values.
  EXPECT_EQ(s.sw->onText, "ON");
  EXPECT_EQ(s.sw->offText, "OFF");
  s.sw->setTextColor(cg::Color::red());
  EXPECT_TRUE(kvxtest::sameRGB(s.sw->lblOn->textColor(), 255, 0, 0));
  s.sw->setTextColor(std::nullopt);  // cleared: white at the next recolouring
  // Clearing the colour does not repaint by itself, so this call forces a recolouring. With the
  // switch off, the on label is the one taking the text colour.
  s.sw->setOn(false, false);
  EXPECT_TRUE(kvxtest::sameRGB(s.sw->lblOn->textColor(), 255, 255, 255));
}

TEST(RadioGroup, ChoosingOneUnchecksTheOthers) {
  uitest::Screen s;
  auto picks = std::make_shared<GroupRadioViewPicks>();
  auto g = std::make_shared<kvxGroupRadioView>(cg::Rect(0, 100, 300, 30),
                                               std::vector<std::string>{"限价|r.png", "市价", "", "对手方"}, nullptr);
  g->kvxDelegate = picks;
  s.window->addSubview(g);
  s.driver.settle();
  ASSERT_EQ(g->ayItems.size(), 3u);  // the empty item is skipped
  EXPECT_EQ(g->ayItems[1]["kvxGroupRadioImage"].stringValue(), "");
  EXPECT_EQ(g->ayItems[2]["kvxGroupRadioTitle"].stringValue(), "对手方");
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(box(*g, i), nullptr);
    EXPECT_FALSE(box(*g, i)->isSelected());
    // Three kept items share the width of 300, so each box is 100 wide and starts at 0, 100 or
    // 200.
    EXPECT_EQ(box(*g, i)->frame(), cg::Rect(100.0 * i, 0, 100, 30));
  }
  s.driver.tap(box(*g, 1));
  EXPECT_TRUE(box(*g, 1)->isSelected());
  EXPECT_FALSE(box(*g, 0)->isSelected());
  EXPECT_EQ(g->selectedIndex, 1);
  ASSERT_EQ(picks->picks.size(), 1u);
  EXPECT_EQ(picks->picks[0], (std::pair<int64_t, bool>(1, true)));
  s.driver.tap(box(*g, 2));
  // The group cleared this box, since the tap went to box 2 only.
  EXPECT_FALSE(box(*g, 1)->isSelected());
  EXPECT_TRUE(box(*g, 2)->isSelected());
}

TEST(RadioGroup, TappingTheCheckedItemAgain) {
  // The tap first turns box 0 off. With bNeedChecked the group checks it again; without it the box
  // stays off.
  for (bool needChecked : {false, true}) {
    uitest::Screen s;
    auto picks = std::make_shared<GroupRadioViewPicks>();
    auto g = std::make_shared<kvxGroupRadioView>(cg::Rect(0, 100, 300, 30),
                                                 std::vector<std::string>{"a", "b", "c"}, nullptr, 0);
    g->kvxDelegate = picks;
    g->bNeedChecked = needChecked;
    s.window->addSubview(g);
    s.driver.settle();
    EXPECT_TRUE(box(*g, 0)->isSelected());
    s.driver.tap(box(*g, 0));
    EXPECT_EQ(box(*g, 0)->isSelected(), needChecked);
    ASSERT_EQ(picks->picks.size(), 1u);
    // Both runs report true, because the tapped index equals the selected one.
    EXPECT_EQ(picks->picks[0], (std::pair<int64_t, bool>(0, true)));
  }
}
