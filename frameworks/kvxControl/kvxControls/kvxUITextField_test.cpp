/*
 * Types and taps into real fields on a test screen and compares the delegate calls and keyboard
 * notifications with the expected order. FieldScreen sends both kinds of event into one log, so a
 * test can check how they interleave as well as what they say. Other tests read the state that a
 * property string leaves behind, without a screen where focus plays no part. The multi-line text
 * view and the field variant with its own focus colours are covered near the end.
 */
#include "kvxUITextField.h"

#include <gtest/gtest.h>

#include "kvxControlsTestSupport_test.h"
#include "kvxUITextView.h"

using kvxtest::Recorder;

namespace {
struct FieldScreen : uitest::Screen {
  std::shared_ptr<Recorder> owner = std::make_shared<Recorder>();
  // The notes write into the owner's log, so owner has to be declared, and thus built, before
  // them.
  kvxtest::KeyboardNotes notes{&owner->log};
  std::shared_ptr<kvxUITextField> add(const std::string& property) {
    auto f = kvxUITextField::initWithProperty(property);
    // The owner is attached after the property string has been applied, so setting the field up
    // leaves no entries in the log.
    f->setKvxdelegate(owner);
    window->addSubview(f);
    driver.settle();
    return f;
  }
};
}  // namespace

TEST(TextField, ReportsInOrderWhileEditing) {
  FieldScreen s;
  auto f = s.add("tag=1002|text=");
  // The second field sits at y = 60, clear of the first, so that the tap reaches it.
  auto other = s.add("tag=1003|rect=,60,,");
  s.driver.type(f.get(), "12");
  s.driver.tap(other.get());
  // Each typed character is one change. The first field finishes, with its focus report and hide
  // notification, before the second one announces itself.
  std::vector<std::string> want = {"KVX_ShowKeyBoard", "begin:", "change:1", "change:12", "focus:12",
                                   "KVX_HideKeyBoard", "KVX_ShowKeyBoard", "begin:"};
  EXPECT_EQ(s.owner->log, want);
}

TEST(TextField, MaximumLengthReportsThenClosesTheKeyboard) {
  FieldScreen s;
  auto f = s.add("maxlen=6|maxaction=1");
  EXPECT_TRUE(f->kvxsendaction);
  s.driver.type(f.get(), "12345");
  s.owner->log.clear();
  s.driver.type(f.get(), "6");
  std::vector<std::string> want = {"change:123456", "maxlen:123456", "focus:123456", "KVX_HideKeyBoard"};
  EXPECT_EQ(s.owner->log, want);
  EXPECT_FALSE(f->isFirstResponder());

  // A change that makes the text 8 long keeps the first 6 and reports the same.
  f->setText("");
  // Reaching the maximum closed the keyboard, so the field needs a new tap before it can be edited
  // again.
  s.driver.tap(f.get());
  s.owner->log.clear();
  // The whole text arrives as a single change, the way a paste does.
  f->replaceRange({0, 0}, "87654321");
  EXPECT_EQ(f->text(), "876543");
  ASSERT_GE(s.owner->log.size(), 2u);
  EXPECT_EQ(s.owner->log[0], "change:876543");
  EXPECT_EQ(s.owner->log[1], "maxlen:876543");
}

TEST(TextField, MaxActionWithoutMaxLengthNeverReportsTheMaximum) {
  FieldScreen s;
  auto f = s.add("maxaction=1");
  EXPECT_FALSE(f->kvxsendaction);
  s.driver.type(f.get(), "1234567890");
  // rfind with position 0 tests for a prefix: it gives 0 only when the entry starts with
  // "maxlen:".
  for (const auto& l : s.owner->log) EXPECT_NE(l.rfind("maxlen:", 0), 0u) << l;
  EXPECT_EQ(f->text(), "1234567890");
}

TEST(TextField, TooManyDecimalsOnATabletDropTheLastCharacter) {
  // The tablet has to be set before the field is made, because the property string picks the
  // keyboard at once.
  kvxtest::setTablet();
  FieldScreen s;
  auto f = s.add("type=isnumber&issys|dotvalue=2");
  EXPECT_EQ(f->kvxKeyboardType, kvxKeyboardIsNumber | kvxKeyboardIsSys);
  s.driver.type(f.get(), "1.23");
  // Two decimals are just within the limit, so focus stays; the "4" is the third and ends editing.
  EXPECT_TRUE(f->isFirstResponder());
  s.driver.type(f.get(), "4");
  EXPECT_EQ(f->text(), "1.23");
  EXPECT_FALSE(f->isFirstResponder());
  // Editing ends before the change is reported.
  std::vector<std::string> tail(s.owner->log.end() - 3, s.owner->log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"focus:1.23", "KVX_HideKeyBoard", "change:1.23"}));
  EXPECT_FALSE(f->CheckValid("1.234"));
  EXPECT_TRUE(f->CheckValid("1.23.456"));  // only up to the second dot counts
}

TEST(TextField, OnAPhoneDecimalsAreLeftToTheKeyboard) {
  FieldScreen s;
  auto f = s.add("type=isnumber|dotvalue=2");
  s.driver.type(f.get(), "1.234");
  // Three decimals stay although dotvalue is 2: the field trims decimals on a tablet only.
  EXPECT_EQ(f->text(), "1.234");
}

// Letters and signs typed past the keypad (a hardware keyboard, a paste) stay out of number
// fields; a quantity takes no point, a price keeps it.
TEST(TextField, NumberFieldsKeepDigitsOnly) {
  struct Case {
    const char* property;
    const char* typed;
    const char* kept;
  } cases[] = {
      {"type=noabc&isnumber&stocknum|dotvalue=0", "x1y0z0-", "100"},
      {"type=noabc&isnumber&stocknum|dotvalue=0", "abc-1e5", "15"},
      {"type=noabc&isnumber&stocknum|dotvalue=0", "1.5", "15"},
      {"type=noabc&isnumber&stocknum|dotvalue=2", "1.5", "1.5"},  // units with decimals
      {"type=noabc&isnumber", "a9.9b5", "9.95"},
      {"type=isnumber&nodot", "1.5", "15"},
      {"type=nodot", "abc", "abc"},  // not a number field
  };
  // One screen serves all cases, so each field gives up focus and leaves the window before the
  // next is added at the same place.
  FieldScreen s;
  for (const auto& c : cases) {
    auto f = s.add(c.property);
    s.driver.type(f.get(), c.typed);
    EXPECT_EQ(f->text(), c.kept) << c.property << " + " << c.typed;
    f->resignFirstResponder();
    f->removeFromSuperview();
  }
}

TEST(TextField, KeyboardChoice) {
  struct Case {
    const char* property;
    bool custom;
    ui::KeyboardType type;
  };
  const Case cases[] = {
      {"keyboardtype=number", true, ui::KeyboardType::ASCIICapable},
      {"text=", true, ui::KeyboardType::ASCIICapable},  // no "keyboardtype": the custom keyboard too
      {"keyboardtype=NumberOnly", false, ui::KeyboardType::NumberPad},
      {"keyboardtype=chinese", false, ui::KeyboardType::Default},
      {"keyboardtype=email", false, ui::KeyboardType::EmailAddress},
      {"keyboardtype=other", false, ui::KeyboardType::NumbersAndPunctuation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    auto f = kvxUITextField::initWithProperty(c.property);
    EXPECT_EQ(f->usesCustomKeyboard(), c.custom);
    EXPECT_EQ(f->keyboardType, c.type);
  }
  // The switch to a tablet comes last, since it would change the custom-keyboard cases above.
  // There even "number" uses the platform keyboard.
  kvxtest::setTablet();
  EXPECT_FALSE(kvxUITextField::initWithProperty("keyboardtype=number")->usesCustomKeyboard());
}

TEST(TextField, CentredWithTextUntilItGainsFocus) {
  FieldScreen s;
  auto f = s.add("text=12");
  EXPECT_EQ(f->textAlignment, cg::TextAlignment::Center);
  s.driver.tap(f.get());
  // No alignment was given, so the centring of the preset text gives way to the left at focus. The
  // next field names one and keeps it.
  EXPECT_EQ(f->textAlignment, cg::TextAlignment::Left);
  auto g = s.add("text=12|textalignment=RIGHT|rect=,60,,");
  s.driver.tap(g.get());
  EXPECT_EQ(g->textAlignment, cg::TextAlignment::Right);  // the field ignores case
}

TEST(TextField, ClearButtonAndValueSetting) {
  FieldScreen s;
  auto f = s.add("text=99");
  f->setkvxUIBaseViewValue("100");
  // A value set from code is silent, while OnClearText reports the empty text even though the
  // field never had focus.
  EXPECT_TRUE(s.owner->log.empty());
  EXPECT_EQ(f->getkvxUIBaseViewValue(), "100");
  f->OnClearText();
  EXPECT_EQ(f->text(), "");
  ASSERT_FALSE(s.owner->log.empty());
  EXPECT_EQ(s.owner->log.back(), "change:");
}

TEST(TextField, ResetsOnEveryPropertyString) {
  auto f = kvxUITextField::initWithProperty("checkdata=1|dotvalue=4|type=isnumber|maxlen=5|maxaction=1");
  EXPECT_TRUE(f->kvxcheckdate);
  f->setProperty("text=1");
  EXPECT_FALSE(f->kvxcheckdate);
  EXPECT_EQ(f->kvxdotvalue, 2);
  EXPECT_EQ(f->kvxKeyboardType, 0);
  // The limit of 5 survives the second string but the request to report it does not, so the text
  // would still be cut, without a "maxlen" call.
  EXPECT_FALSE(f->kvxsendaction);
  EXPECT_EQ(f->maxlen, 5);  // kept
}

TEST(TextView, LineBreakEscapesAndGrowthByLines) {
  uitest::Screen s;
  auto owner = std::make_shared<Recorder>();
  // The property text holds a backslash and an "n", two characters, which the view turns into one
  // real line break.
  auto v = kvxUITextView::initWithProperty("text=a\\nb|maxlines=3|rect=,,200,");
  EXPECT_EQ(v->text(), "a\nb");
  v->setKvxdelegate(owner);
  s.window->addSubview(v);
  v->setText("");
  // The frame is set again with the text cleared, to get the starting height that the later ones
  // are compared with.
  v->setFrame(v->frame());
  double one = v->frame().size.height;
  s.driver.type(v.get(), "x\ny");
  double two = v->frame().size.height;
  EXPECT_GT(two, one);
  // This takes the text from two lines to five, past the maxlines of 3, so the height read next is
  // the capped one.
  s.driver.type(v.get(), "\nz\nw\nq");
  double capped = v->frame().size.height;
  EXPECT_GE(capped, two);
  EXPECT_LE(capped, v->maxHeight);
  s.driver.type(v.get(), "\nmore");
  EXPECT_EQ(v->frame().size.height, capped);  // at three lines it stops growing
  bool heard = false;
  for (const auto& l : owner->log) heard = heard || l.rfind("height:", 0) == 0;
  EXPECT_TRUE(heard);
  // onCheckdata returns an optional; comparing it with true also requires that it holds a value.
  EXPECT_EQ(v->onCheckdata(), true);
}

TEST(TextView, MaximumLengthEndsEditingAtExactlyTheMaximum) {
  uitest::Screen s;
  auto owner = std::make_shared<Recorder>();
  auto v = kvxUITextView::initWithProperty("maxlen=3|maxaction=1");
  v->setKvxdelegate(owner);
  s.window->addSubview(v);
  s.driver.type(v.get(), "ab");
  s.driver.type(v.get(), "c");
  EXPECT_FALSE(v->isFirstResponder());
  // Taking the last two entries also shows that nothing is logged after the report of the maximum.
  std::vector<std::string> tail(owner->log.end() - 2, owner->log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"change:abc", "maxlen:abc"}));
}

TEST(TextField, ClearButtonShowsWhileEditingAText) {
  FieldScreen s;
  auto f = s.add("text=|rect=,,200,");
  ui::View* clear = f->rightView();
  ASSERT_NE(clear, nullptr);
  s.driver.tap(f.get());
  s.driver.settle();
  // Focus alone is not enough: the button stays hidden until there is a text to clear.
  EXPECT_TRUE(clear->isHidden());
  s.driver.type(f.get(), "88");
  s.driver.settle();
  EXPECT_FALSE(clear->isHidden());
  // The button is 18 wide and sits 3 points from the right edge of the 200-point field, at x =
  // 179.
  EXPECT_EQ(clear->frame().origin.x, 200 - 18 - 3);
  s.owner->log.clear();
  s.driver.tap(clear);
  EXPECT_EQ(f->text(), "");
  // Keyboard notifications go into this log too, so the single entry shows that the tap on the
  // button did not take focus away.
  EXPECT_EQ(s.owner->log, std::vector<std::string>{"change:"});
}

TEST(TextField, FocusColoursOfTheScreenVariant) {
  uitest::Screen s;
  auto f = KVXUITextField::initWithProperty("text=12|textalignment=left");
  s.window->addSubview(f);
  s.driver.settle();
  std::vector<std::string> notes;
  kvxtest::KeyboardNotes n(&notes);
  s.driver.tap(f.get());
  EXPECT_TRUE(f->isFirstResponder());
  EXPECT_EQ(f->layer()->borderColor(), cg::Color::gray());  // focus came at the touch's end
  // The variant centres its text at focus even though the string asked for left.
  EXPECT_EQ(f->textAlignment, cg::TextAlignment::Center);
  // Both the base class and the variant post the notification, so one focus gives two.
  EXPECT_EQ(notes, (std::vector<std::string>{"KVX_ShowKeyBoard", "KVX_ShowKeyBoard"}));
  EXPECT_TRUE(f->becomeFirstResponder());
}
