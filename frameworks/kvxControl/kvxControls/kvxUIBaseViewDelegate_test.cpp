/*
 * Checks the text conventions shared by the controls' property strings, at two levels. Tables of
 * cases call the parsing helpers directly, from splitting a string into keys to turning rectangle
 * and colour texts into values. The later tests build whole controls with initWithProperty and use
 * them through kvxUIBaseViewDelegate, which shows what a control makes of the same kind of text.
 */
#include "kvxUIBaseViewDelegate.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport_test.h"
#include "kvxUILabel.h"
#include "kvxUITextField.h"

TEST(PropertyString, ReadsPairsAsTheControlsExpect) {
  struct Case {
    const char* property;
    const char* key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"tag=7|tag=8", "tag", "8"},                       // a later key wins
      {"text=a=b=c|", "text", "a=b=c"},                  // everything after the first "="
      {"TextColor=1,2,3", "textcolor", "1,2,3"},         // keys lower-cased
      {"text= spaced |", "text", " spaced "},            // values not trimmed
      {"noequals|font=12", "noequals", std::nullopt},    // a piece without "=" is skipped
      {"noequals|font=12", "font", "12"},
      {"||font=9||", "font", "9"},
      {"text=|", "text", ""},                            // an empty value is still a value
      {"", "tag", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    // A missing key gives nullopt while "text=|" gives an empty string; comparing optionals keeps
    // the two apart.
    EXPECT_EQ(kvxPropText(kvxReadProperty(c.property), c.key), c.value);
  }
}

TEST(PropertyString, RectFieldsKeepDefaultsAndReadPercentages) {
  // The default width of 300 differs from the reference width of 200 passed below, so 50% reading
  // as 100 shows which one a percentage uses. Vertical percentages go by the row: 50% of 44 is 22,
  // not 15 from the default height.
  const cg::Rect def(5, 7, 300, 30);
  struct Case {
    std::optional<std::string> rect;
    cg::Rect expected;
  };
  const Case cases[] = {
      {std::nullopt, def},
      {",,,", def},
      {",,50%,", {5, 7, 100, 30}},              // width of the reference width
      {"10,20", {10, 20, 300, 30}},
      {"10,20%", {10, 8.8, 300, 30}},           // y of the 44-point row
      {"1,2,3,4,5,6", {1, 2, 3, 4}},            // fields after the fourth ignored
      {",,,50%", {5, 7, 300, 22}},
      {"abc,,,", {0, 7, 300, 30}},              // a non-numeric field reads as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rect.value_or("<none>"));
    EXPECT_EQ(kvxRectFromText(c.rect, def, 200), c.expected);
  }
}

TEST(PropertyString, ColourTextsFillMissingParts) {
  struct Case {
    const char* text;
    cg::Color expected;
  };
  const Case cases[] = {
      {"255,0,0", cg::Color(1, 0, 0, 1)},
      {"0,0", cg::Color(0, 0, 1, 1)},            // missing blue counts as 255
      {"0,0,0,0.5", cg::Color(0, 0, 0, 0.5)},
      {"", cg::Color(0, 1, 1, 1)},               // one empty part: red 0
      {"10,20,30,abc", cg::Color(10 / 255.0, 20 / 255.0, 30 / 255.0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    cg::Color got = kvxColorFromText(c.text);
    // Red, green and blue are divided by 255, hence the tolerance. Alpha is taken as written, so
    // 0.5 stays 0.5.
    EXPECT_NEAR(got.r, c.expected.r, 1e-6);
    EXPECT_NEAR(got.g, c.expected.g, 1e-6);
    EXPECT_NEAR(got.b, c.expected.b, 1e-6);
    EXPECT_NEAR(got.a, c.expected.a, 1e-6);
  }
  EXPECT_EQ(kvxBackgroundFromText("ClearColor"), cg::Color::clear());
}

TEST(PropertyString, TabletRowsAre35PointsHigh) {
  EXPECT_EQ(kvxStandardRowHeight(), 44);
  kvxtest::setTablet();
  EXPECT_EQ(kvxStandardRowHeight(), 35);
  // A 30-point control leaves 5 points of a 35-point row and starts at 2; in the 44-point row it
  // starts at 7.
  EXPECT_EQ(kvxDefaultControlRect(30).origin.y, 2);
}

TEST(ControlContract, TextFieldRectWithEmptyFieldsAndAPercentage) {
  auto f = kvxUITextField::initWithProperty("rect=,,50%,");
  // This width is both the field's default and the base of its percentages, so "50%" halves it
  // while the empty fields fall back to 5, 7 and 30.
  double w = kvxScreenWidth() - 20;
  EXPECT_EQ(f->frame(), cg::Rect(5, 7, w / 2, 30));
  auto g = kvxUITextField::initWithProperty("rect=10,20");
  EXPECT_EQ(g->frame(), cg::Rect(10, 20, w, 30));
}

TEST(ControlContract, ValuesGotAndSetThroughTheProtocol) {
  std::vector<std::shared_ptr<ui::View>> keep;
  auto check = [&](const std::shared_ptr<ui::View>& v, const std::string& in, const std::string& out) {
    auto* c = dynamic_cast<kvxUIBaseViewDelegate*>(v.get());
    // A failed ASSERT leaves only the lambda, so the other controls are still checked.
    ASSERT_NE(c, nullptr);
    c->setkvxUIBaseViewValue(in);
    EXPECT_EQ(c->getkvxUIBaseViewValue(), out) << v->className() << " given " << in;
  };
  check(kvxUILabel::initWithProperty("text=a"), "b", "b");
  check(kvxUITextField::initWithProperty("text=a"), "123", "123");
  check(kvxUIButton::initWithProperty("title=OK"), "Go", "Go");
  EXPECT_EQ(kvxUIButton::initWithProperty("title=OK")->getkvxUIBaseViewValue(), "OK");
}

TEST(ControlContract, TagTextFromTheLastTagKey) {
  auto f = kvxUITextField::initWithProperty("tag=7|tag=8");
  EXPECT_EQ(f->kvxtagcode(), "8");
  // An empty tag counts as no tag, not as an empty text.
  auto l = kvxUILabel::initWithProperty("tag=|text=x");
  EXPECT_EQ(l->kvxtagcode(), std::nullopt);
  // The text field keeps an earlier tag when the new string has none.
  f->setProperty("text=1");
  // A kvxUIButton differs here: its setProperty clears the tag before reading the new string.
  EXPECT_EQ(f->kvxtagcode(), "8");
}

TEST(ControlContract, HiddenControlsPassTheInputCheck) {
  auto f = kvxUITextField::initWithProperty("checkdata=1|placeholder=请输入价格");
  // The placeholder does not count as input, so a required field showing one still fails.
  EXPECT_EQ(f->onCheckdata(), false);
  EXPECT_EQ(f->placeholder(), "请输入价格");
  f->setHidden(true);
  EXPECT_EQ(f->onCheckdata(), true);
  f->setHidden(false);
  f->setkvxUIBaseViewValue("10");
  EXPECT_EQ(f->onCheckdata(), true);
  // A label is never checked.
  EXPECT_EQ(kvxUILabel::initWithProperty("text=x")->onCheckdata(), std::nullopt);
}
