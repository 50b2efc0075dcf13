/*
 * Exercises the button, check box, label and switch controls built from property strings, either
 * by direct calls or by touches on a uitest screen. Callbacks end up as short texts in a
 * Recorder's log, so one comparison covers which calls came and in what order. The controls are
 * given their recorder after construction, so the log starts with what happens from then on. Each
 * recorder stays in a local variable for the length of its test, because kvxUIButton holds its
 * delegate weakly.
 */
#include "kvxUIButton.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport_test.h"
#include "kvxUICheckButton.h"
#include "kvxUILabel.h"
#include "kvxThemeColor.h"
#include "kvxUISwitch.h"

using kvxtest::Recorder;

TEST(Button, TypeChoosesTheValueButton) {
  auto plain = kvxUIButton::initWithProperty("title=OK");
  EXPECT_EQ(plain->valuebtn->buttonType(), ui::ButtonType::System);
  // Clipping is what separates the two System cases: a missing type leaves it off, an unrecognised
  // word turns it on.
  EXPECT_FALSE(plain->valuebtn->clipsToBounds());
  auto custom = kvxUIButton::initWithProperty("type=custom");
  EXPECT_EQ(custom->valuebtn->buttonType(), ui::ButtonType::Custom);
  EXPECT_TRUE(custom->valuebtn->clipsToBounds());
  auto other = kvxUIButton::initWithProperty("type=Custom");  // exact words only
  EXPECT_EQ(other->valuebtn->buttonType(), ui::ButtonType::System);
  EXPECT_TRUE(other->valuebtn->clipsToBounds());
  EXPECT_EQ(kvxUIButton::initWithProperty("type=contactadd")->valuebtn->buttonType(), ui::ButtonType::ContactAdd);
}

TEST(Button, ImageButtonPlacesTheImageAfterTheTitle) {
  auto b = kvxUIButton::initWithProperty(
      "type=imagebutton|valueimage=kvxcheckbox.png|imagealignment=right|title=更多|rect=,,200,30");
  ASSERT_TRUE(b->imagebtn);
  EXPECT_EQ(b->image, 2);
  b->layoutSubviews();
  double tw = cg::sizeWithFont("更多", kvxStandardFont()).width;
  // Repeats the arithmetic of layoutSubviews, rounding included, because the title's width depends
  // on the font. The 20 is the picture's width.
  double cw = std::floor(tw + 20);
  double slack = (200 - cw) / 4;
  EXPECT_EQ(b->valuebtn->frame(), cg::Rect(0, 0, 200 - 20 - slack, 30));
  // The picture keeps its 20-point height and is centred in the 30-point button, hence y is 5.
  EXPECT_EQ(b->imagebtn->frame(), cg::Rect(200 - 20 - slack, 5, 20, 20));
  auto left = kvxUIButton::initWithProperty("type=imagebutton|valueimage=kvxcheckbox.png|title=更多|rect=,,200,30");
  // Without "imagealignment" the picture goes to the left of the title.
  EXPECT_EQ(left->image, 1);
  left->layoutSubviews();
  EXPECT_EQ(left->imagebtn->frame().origin.x, slack);
  EXPECT_EQ(left->valuebtn->frame().origin.x, slack + 20);
}

TEST(Button, BackImageIgnoresRadiusAndBackColor) {
  auto b = kvxUIButton::initWithProperty("backimage=KVXButtonBackSmall.png|radius=8|backcolor=255,0,0");
  EXPECT_EQ(b->layer()->cornerRadius(), 0);
  EXPECT_FALSE(b->valuebtn->backgroundColor().has_value());
  // As this is not an image button, the picture lands on the value button and not on the
  // container.
  EXPECT_NE(b->valuebtn->backgroundImageForState(ui::ControlStateNormal), nullptr);
  auto c = kvxUIButton::initWithProperty("radius=8|backcolor=255,0,0");
  EXPECT_EQ(c->layer()->cornerRadius(), 8);
  EXPECT_EQ(c->valuebtn->backgroundColor(), cg::Color(1, 0, 0));
}

TEST(Button, HeightComesFromTheHeightKey) {
  // The default of 30 applies only once the string holds at least one pair, so an empty string
  // leaves the height at 0.
  EXPECT_EQ(kvxUIButton::initWithProperty("")->frame().size.height, 0);
  EXPECT_EQ(kvxUIButton::initWithProperty("title=a")->frame().size.height, 30);
  EXPECT_EQ(kvxUIButton::initWithProperty("height=40")->frame().size.height, 40);
  EXPECT_EQ(kvxUIButton::initWithProperty("rect=,,50%,", 200)->frame().size.width, 100);
}

TEST(Button, ClickAsksTheCheckFirst) {
  uitest::Screen s;
  auto owner = std::make_shared<Recorder>();
  auto b = kvxUIButton::initWithProperty("title=确定|checkdata=1");
  b->setKvxdelegate(owner);
  s.window->addSubview(b);
  // The value button gets its frame in layoutSubviews, so the layout has to happen before it can
  // be tapped.
  s.driver.settle();
  owner->checkAnswer = false;
  s.driver.tap(b->valuebtn.get());
  // The refusal stops the click after the check, so no "click" entry follows.
  EXPECT_EQ(owner->log, std::vector<std::string>{"check"});
  owner->checkAnswer = std::nullopt;  // not implemented: the click goes ahead
  s.driver.tap(b->valuebtn.get());
  EXPECT_EQ(owner->log, (std::vector<std::string>{"check", "check", "click"}));
  EXPECT_FALSE(b->isHighlighted());
  // This asks the button itself, which answers true regardless of its owner; the owner's answer
  // matters only during a click.
  EXPECT_EQ(b->onCheckdata(), true);
}

TEST(CheckBox, TitlesFollowTheState) {
  uitest::Screen s;
  auto owner = std::make_shared<Recorder>();
  auto only = kvxUICheckButton::initWithProperty("title=记住账号");
  only->setKvxdelegate(owner);
  s.window->addSubview(only);
  // A lone "title" serves both states, so the text must be the same before and after the tap.
  EXPECT_EQ(only->infolab->text(), "记住账号");
  s.driver.tap(only.get());
  EXPECT_TRUE(only->isSelected());
  EXPECT_EQ(only->infolab->text(), "记住账号");
  EXPECT_EQ(owner->log, std::vector<std::string>{"checked:1"});

  auto both = kvxUICheckButton::initWithProperty("notitle=未同意|yestitle=已同意|type=right");
  EXPECT_FALSE(both->checkleft);
  EXPECT_EQ(both->infolab->text(), "未同意");
  // Calls the toggle directly, so this box needs neither a window nor a touch.
  both->checkboxButton();
  EXPECT_EQ(both->infolab->text(), "已同意");
  EXPECT_EQ(both->getkvxUIBaseViewValue(), "1");
}

TEST(CheckBox, ValueOnlyOneChecks) {
  auto owner = std::make_shared<Recorder>();
  auto c = kvxUICheckButton::initWithProperty("text=1|title=a");
  EXPECT_TRUE(c->isSelected());
  c->setKvxdelegate(owner);
  for (const char* v : {"yes", "true", "", "2"}) {
    // Ticks the box again in each round; otherwise only the first value would have a tick to
    // remove.
    c->setkvxUIBaseViewValue("1");
    c->setkvxUIBaseViewValue(v);
    EXPECT_FALSE(c->isSelected()) << v;
  }
  // The box was already ticked by "text=1", so this first entry shows that setting a value reports
  // even when the state stays the same.
  EXPECT_EQ(owner->log.front(), "checked:1");
  EXPECT_EQ(owner->log.back(), "checked:0");
}

TEST(CheckBox, RequiredBoxMustBeTickedUnlessHidden) {
  auto c = kvxUICheckButton::initWithProperty("checkdata=1|title=同意协议");
  EXPECT_EQ(c->onCheckdata(), false);
  c->setHidden(true);
  EXPECT_EQ(c->onCheckdata(), true);
  c->setHidden(false);
  c->setkvxUIBaseViewValue("1");
  EXPECT_EQ(c->onCheckdata(), true);
  // A new property string resets the state from "text", with a report.
  auto owner = std::make_shared<Recorder>();
  c->setKvxdelegate(owner);
  // The string has no "text", so the tick set above is removed, and exactly one report is expected
  // for it.
  c->setProperty("title=x");
  EXPECT_FALSE(c->isSelected());
  EXPECT_EQ(owner->log, std::vector<std::string>{"checked:0"});
}

TEST(Label, DefaultHeightsAndFonts) {
  // Without a "height" key or a cell height the label has no height at all.
  EXPECT_EQ(kvxUILabel::initWithProperty("text=a")->frame().size.height, 0);
  EXPECT_EQ(kvxUILabel::initWithProperty("text=a|height=20")->frame().size.height, 20);
  // A cell height of 44 gives a label 33 high, while a cell height of 0 falls back to 30.
  EXPECT_EQ(kvxUILabel::initWithProperty("text=a", 320, 44)->frame(), cg::Rect(5, 7, 90, 33));
  EXPECT_EQ(kvxUILabel::initWithProperty("text=a", 320, 0)->frame().size.height, 30);
  EXPECT_EQ(kvxUILabel::initWithProperty("rect=,,50%,", 300, 44)->frame().size.width, 150);
  auto l = kvxUILabel::initWithProperty("font=0|lines=3|adjustsfontsizetofitwidth=1|textalignment=Center");
  // A font size of 0 stands for the default of 15 points. Fitting the text to the width goes with
  // a single line here, in spite of "lines=3".
  EXPECT_EQ(l->font().pointSize(), 15);
  EXPECT_EQ(l->numberOfLines(), 1);
  EXPECT_TRUE(l->adjustsFontSizeToFitWidth());
  EXPECT_EQ(l->textAlignment(), cg::TextAlignment::Left);  // labels compare words exactly
  EXPECT_EQ(kvxUILabel::initWithProperty("textalignment=center")->textAlignment(), cg::TextAlignment::Center);
}

TEST(Label, ColourTextsStayThroughLaterPropertyStrings) {
  auto l = kvxUILabel::initWithProperty("text=a|textcolor=255,0,0");
  l->setProperty("text=b");
  // Colours are applied during layout, so without this call the test would not show whether the
  // red survived the second string.
  l->layoutSubviews();
  EXPECT_EQ(l->textColor(), cg::Color(1, 0, 0));
  EXPECT_EQ(l->text(), "b");
}

TEST(Label, InsetsMoveTheText) {
  auto plain = kvxUILabel::initWithProperty("text=中|textalignment=left|rect=0,0,100,30|height=30");
  auto inset = kvxUILabel::initWithProperty("text=中|textalignment=left|rect=0,0,100,30|height=30");
  inset->setUIEdgeInsets({0, 10, 0, 0});
  // Black on white lets a single channel tell the glyph from the background.
  plain->setStrBackgroundColor("255,255,255");
  inset->setStrBackgroundColor("255,255,255");
  plain->setStrTextColor("0,0,0");
  inset->setStrTextColor("0,0,0");
  // Scans column by column from the left, so the first dark pixel gives the smallest x; -1 means
  // that nothing was drawn.
  auto leftmost = [](const std::shared_ptr<cg::BitmapContext>& bmp) {
    for (int x = 0; x < static_cast<int>(bmp->size().width); ++x)
      for (int y = 0; y < static_cast<int>(bmp->size().height); ++y)
        if (bmp->pixelAt(x, y).r < 128) return x;
    return -1;
  };
  int a = leftmost(plain->renderToBitmap(1)), b = leftmost(inset->renderToBitmap(1));
  // If the plain label drew nothing, its -1 could still lie close to 10 below the other result and
  // let the comparison pass.
  ASSERT_GE(a, 0);
  EXPECT_NEAR(b - a, 10, 1);
}

TEST(Switch, SwitchTypeTogglesAndOtherTypesTurnOn) {
  uitest::Screen s;
  auto owner = std::make_shared<Recorder>();
  auto sw = kvxUISwitch::initWithProperty("title=自动登录");
  sw->setKvxdelegate(owner);
  s.window->addSubview(sw);
  s.driver.tap(sw.get());
  s.driver.tap(sw.get());
  // A switch without a type toggles, so two taps bring it back to off.
  EXPECT_FALSE(sw->checked);
  EXPECT_EQ(owner->log, (std::vector<std::string>{"checked:1", "checked:0"}));

  // Both controls share the window; y 60 moves this one away from the first switch so that the
  // taps reach it.
  auto radio = kvxUISwitch::initWithProperty("type=radio|title=买入|rect=,60,,");
  auto o2 = std::make_shared<Recorder>();
  radio->setKvxdelegate(o2);
  s.window->addSubview(radio);
  s.driver.tap(radio.get());
  s.driver.tap(radio.get());
  EXPECT_TRUE(radio->checked);
  // The second tap leaves the radio checked but is still reported.
  EXPECT_EQ(o2->log, (std::vector<std::string>{"checked:1", "checked:1"}));
}

TEST(Switch, ValueCheckAndTitleFonts) {
  auto sw = kvxUISwitch::initWithProperty("notitle=关|yestitle=开|font=12");
  for (const char* v : {"0", "true", ""}) {
    // Switched on first, so that each value has to turn it off.
    sw->setkvxUIBaseViewValue("1");
    sw->setkvxUIBaseViewValue(v);
    EXPECT_FALSE(sw->checked) << v;
  }
  EXPECT_EQ(sw->titleLabel()->font().pointSize(), 12);
  EXPECT_EQ(sw->currentTitle(), "关");
  sw->setkvxUIBaseViewValue("1");
  EXPECT_EQ(sw->getkvxUIBaseViewValue(), "1");
  // In the on state this switch shows its "yestitle" in bold at 14 points, although the string
  // asks for 12.
  EXPECT_EQ(sw->titleLabel()->font().pointSize(), 14);
  EXPECT_TRUE(sw->titleLabel()->font().isBold());
  EXPECT_EQ(sw->currentTitle(), "开");
  auto plain = kvxUISwitch::initWithProperty("title=x|text=1");
  // With neither "font" nor "yestitle" the title is 16 points, even though "text=1" has switched
  // it on.
  EXPECT_EQ(plain->titleLabel()->font().pointSize(), 16);
  EXPECT_EQ(plain->currentTitle(), "x");  // without "yestitle" the on-title is the off-title
  auto req = kvxUISwitch::initWithProperty("checkdata=1");
  EXPECT_EQ(req->onCheckdata(), false);
  // Hiding lifts the requirement while the switch is still off.
  req->setHidden(true);
  EXPECT_EQ(req->onCheckdata(), true);
}

TEST(Switch, PropertyStringsResetTitlesAndImagesOnly) {
  auto sw = kvxUISwitch::initWithProperty("notitle=关|yestitle=开|text=1|font=12|yesimage=KVXButtonBackSmall.png");
  EXPECT_NE(sw->yesImage, nullptr);
  // This string names only the type, so whatever keeps its value below was left alone by
  // setProperty.
  sw->setProperty("type=radio");
  EXPECT_FALSE(sw->switched);
  EXPECT_EQ(sw->yestitle, std::nullopt);
  EXPECT_EQ(sw->yesImage, nullptr);
  EXPECT_TRUE(sw->checked);      // kept
  EXPECT_EQ(sw->fontSize, 12);  // kept
  EXPECT_EQ(sw->currentTitle(), "开");  // no title to apply: the button keeps the one it had
}

TEST(Button, DragsReportInAndOut) {
  uitest::Screen s;
  auto owner = std::make_shared<Recorder>();
  // Writes the drags into the same log as the inherited entries, so their order relative to the
  // click can be compared.
  struct Drags : Recorder {
    void OnButtonDragIn(kvxUIButton&) override { log.push_back("in"); }
    void OnButtonDragOut(kvxUIButton&) override { log.push_back("out"); }
  };
  auto drags = std::make_shared<Drags>();
  auto b = kvxUIButton::initWithProperty("title=拖动|rect=20,100,200,40|height=40");
  b->setKvxdelegate(drags);
  s.window->addSubview(b);
  s.driver.settle();
  // The button covers y 100 to 140, so the touch starts inside, leaves at 400 and returns at 121.
  auto t = s.driver.touchDown({120, 120});
  EXPECT_TRUE(b->isHighlighted());
  s.driver.touchMove(t, {120, 400});
  EXPECT_FALSE(b->isHighlighted());
  s.driver.touchMove(t, {120, 121});
  s.driver.touchUp(t);
  // Leaving the button does not end the touch: once the finger is back inside, lifting it still
  // counts as a click.
  EXPECT_EQ(drags->log, (std::vector<std::string>{"out", "in", "click"}));
  EXPECT_FALSE(b->isHighlighted());
}

TEST(Label, ThemeChangeShowsAtTheNextLayout) {
  // The theme is not tied to any object, so the test sets its own starting theme instead of
  // relying on what earlier tests left.
  kvxSetCurrentThemeIndex(0);
  auto l = kvxUILabel::initWithProperty("text=a");
  l->layoutSubviews();
  cg::Color dark = l->textColor();
  // The label gets no call of its own here; it picks up the new colour when it is next laid out.
  kvxChangeTheme(1);
  l->layoutSubviews();
  // The first check shows that the colour changed, the second that it is the label colour of the
  // current theme.
  EXPECT_NE(l->textColor(), dark);
  EXPECT_EQ(l->textColor(), kvxThemeTextColorLabel());
}
