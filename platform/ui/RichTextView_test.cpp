// The rich text view: runs, attachments and custom attributes kept through typing and the
// program's edits, the delegate's check and reports, the caret's rectangle as lines grow,
// taps that place the caret, paste, the edit keys over the selection, and the drawn text and
// pictures.
#include "RichTextView.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include <any>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "Pasteboard.h"
#include "TestSupport_test.h"
#include "graphics/Image.h"

using namespace ui;
using cg::Rect;

namespace {

struct RichTextRecorder : RichTextViewDelegate {
  std::vector<std::pair<ns::Range, std::string>> asked;
  int changes = 0, selections = 0;
  bool refuseAt = false;
  bool textViewShouldChangeText(RichTextView&, ns::Range r, const std::string& s) override {
    asked.emplace_back(r, s);
    return !(refuseAt && s == "@");
  }
  void textViewDidChange(RichTextView&) override { ++changes; }
  void textViewDidChangeSelection(RichTextView&) override { ++selections; }
};

std::shared_ptr<cg::TextAttachment> richPicture(const std::string& id, const cg::Color& colour) {
  auto a = std::make_shared<cg::TextAttachment>();
  a->image = cg::Image::withColor(colour, {20, 20});
  a->bounds = Rect(0, -4, 18, 18);
  a->accessibilityIdentifier = id;
  return a;
}

struct RichTextFixture {
  uitest::Screen s;
  std::shared_ptr<RichTextView> view = std::make_shared<RichTextView>(Rect(20, 100, 220, 34));
  std::shared_ptr<RichTextRecorder> d = std::make_shared<RichTextRecorder>();
  RichTextFixture() {
    view->setFont(cg::Font::systemFont(15));
    view->setDelegate(d);
    s.window->addSubview(view);
    s.driver.settle();
  }
};

}  // namespace

TEST(RichTextView, TypesAtTheCaretAskingTheDelegateAndKeepsPicturesAndCustomAttributes) {
  RichTextFixture f;
  f.view->becomeFirstResponder();
  EXPECT_TRUE(f.view->isEditing());
  EXPECT_TRUE(Application::shared().isKeyboardVisible());
  for (const char* ch : {"a", "b", "c"}) f.view->insertText(ch);
  EXPECT_EQ(f.view->text(), "abc");
  EXPECT_EQ(f.d->changes, 3);
  EXPECT_EQ(f.view->selectedRange(), (ns::Range{3, 0}));

  // The program puts a picture in the middle and marks a run; typing goes on at the caret.
  cg::AttributedString pic;
  pic.appendAttachment(richPicture("7.gif", cg::Color::red()));
  f.view->replaceCharacters({1, 0}, pic);
  EXPECT_EQ(f.view->length(), 4u);
  EXPECT_EQ(f.view->selectedRange(), (ns::Range{4, 0})) << "the caret after the edit moves with its text";
  f.view->addCustomAttribute("Mark", std::any(42), {0, 2});
  f.view->setSelectedRange({2, 0});
  f.view->insertText("x");
  const auto& a = f.view->attributedText();
  EXPECT_EQ(a.string(), "a\xEF\xBF\xBCxbc");
  ASSERT_EQ(a.attachments().size(), 1u);
  EXPECT_EQ(a.attachments()[0].first, 1u);
  EXPECT_EQ(a.attachments()[0].second->accessibilityIdentifier, "7.gif");
  ASSERT_NE(a.customAttributeAt("Mark", 0), nullptr);
  EXPECT_EQ(std::any_cast<int>(*a.customAttributeAt("Mark", 1)), 42);
  EXPECT_EQ(a.customAttributeAt("Mark", 2), nullptr) << "typed text takes no custom attribute";
  EXPECT_EQ(a.attributesAt(2).attachment, nullptr);

  // The delegate saw each user edit with its range and replacement, and may refuse one.
  EXPECT_EQ(f.d->asked.back(), (std::pair<ns::Range, std::string>{{2, 0}, "x"}));
  f.d->refuseAt = true;
  f.view->insertText("@");
  EXPECT_EQ(f.view->length(), 5u);

  // Backspace takes a picture as one character, then a whole code point.
  f.view->setSelectedRange({3, 0});
  f.view->deleteBackward();
  EXPECT_EQ(f.view->attributedText().attachments().size(), 1u);
  EXPECT_EQ(f.view->length(), 4u);
  f.view->deleteBackward();
  EXPECT_TRUE(f.view->attributedText().attachments().empty());
  EXPECT_EQ(f.view->text(), "abc");
  f.view->setSelectedRange({0, 0});
  f.view->deleteBackward();
  EXPECT_EQ(f.view->text(), "abc") << "nothing before the caret";
  f.view->setText("a😀");
  f.view->deleteBackward();
  EXPECT_EQ(f.view->text(), "a");
}

TEST(RichTextView, ReportsEverySelectionChangeAndClampsIt) {
  RichTextFixture f;
  f.view->setText("hello");
  int before = f.d->selections;
  f.view->setSelectedRange({2, 0});
  f.view->setSelectedRange({2, 0});
  f.view->setSelectedRange({9, 4});
  EXPECT_EQ(f.view->selectedRange(), (ns::Range{5, 0}));
  EXPECT_EQ(f.d->selections - before, 2);
  // A selection is replaced by what is typed.
  f.view->setSelectedRange({1, 3});
  f.view->insertText("EY");
  EXPECT_EQ(f.view->text(), "hEYo");
  EXPECT_EQ(f.view->selectedRange(), (ns::Range{3, 0}));
}

TEST(RichTextView, CaretRectangleFollowsLinesAndTapsPlaceTheCaret) {
  RichTextFixture f;
  const Rect first = f.view->caretRectForPosition(0);
  EXPECT_NEAR(first.minY(), 8, 0.01) << "the first line starts at the container's top inset";
  EXPECT_NEAR(first.minX(), 5, 0.01);
  EXPECT_GT(first.height(), 10);
  f.view->setText("一二三");
  const Rect end = f.view->caretRectForPosition(3);
  EXPECT_GT(end.minX(), first.minX());
  EXPECT_NEAR(end.minY(), first.minY(), 0.01);
  f.view->setText("一二三\n");
  const Rect second = f.view->caretRectForPosition(4);
  EXPECT_GT(second.minY(), first.maxY() - 1) << "after a break the caret is on the next line";
  EXPECT_NEAR(second.minX(), first.minX(), 0.01);
  // Long text wraps and the text needs more height.
  f.view->setText(std::string(60, 'w'));
  EXPECT_GT(f.view->caretRectForPosition(60).minY(), first.minY() + first.height() - 1);
  EXPECT_GT(f.view->textHeight(), 40);

  // A tap near the right of the second character puts the caret after it.
  f.view->setText("一二三");
  f.s.driver.settle();
  const Rect c2 = f.view->caretRectForPosition(2);
  const cg::Point p = f.view->convertPointToView(cg::Point(c2.minX() - 3, c2.midY()), nullptr);
  f.s.driver.tapAt(p);
  EXPECT_TRUE(f.view->isFirstResponder());
  EXPECT_EQ(f.view->selectedRange(), (ns::Range{2, 0}));
}

TEST(RichTextView, PasteInsertsThePasteboardTextAtTheSelection) {
  RichTextFixture f;
  f.view->setText("ab");
  f.view->setSelectedRange({1, 0});
  Pasteboard::generalPasteboard().setString(std::string("XY\nZ"));
  EXPECT_TRUE(f.view->canPerformAction(EditAction::Paste));
  f.view->performAction(EditAction::Paste);
  EXPECT_EQ(f.view->text(), "aXY\nZb");
  EXPECT_EQ(f.d->changes, 1);
  Pasteboard::generalPasteboard().setString(std::string());
  EXPECT_FALSE(f.view->canPerformAction(EditAction::Paste));
  Pasteboard::resetForTests();
}

// The edit keys over the selection: Ctrl+A selects everything (drawn so, no caret), Ctrl+C
// copies it without the pictures, the next key replaces it through the delegate, Backspace,
// Delete and Ctrl+X remove it (the cut on the pasteboard), a tap puts the caret back.
TEST(RichTextView, TheEditKeysActOnTheSelectionAllOfItAfterCtrlA) {
  RichTextFixture f;
  auto& board = Pasteboard::generalPasteboard();
  f.view->becomeFirstResponder();
  cg::AttributedString a("ab", f.view->typingAttributes());
  a.appendAttachment(richPicture("1.gif", cg::Color::red()));
  a.append("cd", f.view->typingAttributes());
  f.view->setAttributedText(a);
  EXPECT_FALSE(performEditKey(f.view.get(), EditKey::Copy)) << "nothing selected";
  EXPECT_FALSE(board.string().has_value());
  ASSERT_TRUE(performEditKey(f.view.get(), EditKey::SelectAll));
  EXPECT_EQ(f.view->selectedRange(), (ns::Range{0, 5}));
  f.s.driver.settle();
  auto bmp = f.s.driver.renderScreen(1);
  int tinted = 0, caret = 0;
  for (int y = 100; y < 134; ++y)
    for (int x = 20; x < 240; ++x) {
      const cg::Pixel px = bmp->pixelAt(x, y);
      tinted += px.b > 240 && px.r > 180 && px.r < 230;
      caret += px.b > 200 && px.r < 60 && px.g < 160;
    }
  EXPECT_GT(tinted, 100) << "the selection is drawn";
  EXPECT_EQ(caret, 0);
  ASSERT_TRUE(performEditKey(f.view.get(), EditKey::Copy));
  EXPECT_EQ(board.string(), std::string("abcd"));
  EXPECT_EQ(f.view->length(), 5u);
  f.d->asked.clear();
  f.view->insertText("X");
  EXPECT_EQ(f.view->text(), "X");
  ASSERT_EQ(f.d->asked.size(), 1u);
  EXPECT_EQ(f.d->asked[0].first, (ns::Range{0, 5}));
  EXPECT_TRUE(f.view->attributedText().attachments().empty());

  struct Case {
    const char* key;
    std::function<void(RichTextView&)> press;
    std::optional<std::string> cut;
  };
  const Case removing[] = {
      {"Backspace", [](RichTextView& v) { v.deleteBackward(); }, std::nullopt},
      {"Delete", [](RichTextView& v) { EXPECT_TRUE(performEditKey(&v, EditKey::Delete)); }, std::nullopt},
      {"Ctrl+X", [](RichTextView& v) { EXPECT_TRUE(performEditKey(&v, EditKey::Cut)); }, "一二三"},
  };
  for (const Case& c : removing) {
    board.setString(std::nullopt);
    f.view->setText("一二三");
    ASSERT_TRUE(performEditKey(f.view.get(), EditKey::SelectAll)) << c.key;
    c.press(*f.view);
    EXPECT_EQ(f.view->text(), "") << c.key;
    EXPECT_EQ(f.view->selectedRange(), (ns::Range{0, 0})) << c.key;
    EXPECT_EQ(board.string(), c.cut) << c.key;
  }

  // Delete without a selection takes the character after the caret; at the end, nothing.
  f.view->setText("一二三");
  f.view->setSelectedRange({1, 0});
  EXPECT_TRUE(performEditKey(f.view.get(), EditKey::Delete));
  EXPECT_EQ(f.view->text(), "一三");
  f.view->setSelectedRange({2, 0});
  EXPECT_FALSE(performEditKey(f.view.get(), EditKey::Delete));
  EXPECT_EQ(f.view->text(), "一三");

  // A tap ends the selection where it lands.
  performEditKey(f.view.get(), EditKey::SelectAll);
  f.s.driver.settle();
  const Rect c1 = f.view->caretRectForPosition(1);
  f.s.driver.tapAt(f.view->convertPointToView(cg::Point(c1.minX() + 1, c1.midY()), nullptr));
  EXPECT_EQ(f.view->selectedRange(), (ns::Range{1, 0}));

  // A view that is not editable copies but does not cut.
  f.view->editable = false;
  performEditKey(f.view.get(), EditKey::SelectAll);
  board.setString(std::nullopt);
  EXPECT_FALSE(performEditKey(f.view.get(), EditKey::Cut));
  EXPECT_EQ(f.view->text(), "一三");
  EXPECT_TRUE(performEditKey(f.view.get(), EditKey::Copy));
  EXPECT_EQ(board.string(), std::string("一三"));
  Pasteboard::resetForTests();
}

TEST(RichTextView, DrawsTextPicturesAndTheCaret) {
  RichTextFixture f;
  f.view->becomeFirstResponder();
  cg::AttributedString a("ab", f.view->typingAttributes());
  a.appendAttachment(richPicture("1.gif", cg::Color::red()));
  f.view->setAttributedText(a);
  f.s.driver.settle();
  auto bmp = f.s.driver.renderScreen(1);
  // The picture is drawn red after the text; the caret (blue) after the picture.
  int red = 0, blue = 0, dark = 0;
  for (int y = 100; y < 134; ++y)
    for (int x = 20; x < 240; ++x) {
      cg::Pixel px = bmp->pixelAt(x, y);
      red += px.r > 200 && px.g < 60 && px.b < 60;
      blue += px.b > 200 && px.r < 60 && px.g < 160;
      dark += px.r < 80 && px.g < 80 && px.b < 80;
    }
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 10);
  EXPECT_GT(dark, 10);
  f.view->resignFirstResponder();
  f.s.driver.settle();
  bmp = f.s.driver.renderScreen(1);
  blue = 0;
  for (int y = 100; y < 134; ++y)
    for (int x = 20; x < 240; ++x) {
      cg::Pixel px = bmp->pixelAt(x, y);
      blue += px.b > 200 && px.r < 60 && px.g < 160;
    }
  EXPECT_EQ(blue, 0) << "no caret once editing ended";
}

namespace {
// Pixels of text ink (dark) and of the caret (blue) inside the view's frame on screen.
struct RichInk {
  int dark = 0, blue = 0;
};
RichInk richInkIn(const cg::BitmapContext& bmp, const Rect& r) {
  RichInk ink;
  for (int y = static_cast<int>(r.y()); y < static_cast<int>(r.maxY()); ++y)
    for (int x = static_cast<int>(r.x()); x < static_cast<int>(r.maxX()); ++x) {
      const cg::Pixel px = bmp.pixelAt(x, y);
      ink.dark += px.r < 80 && px.g < 80 && px.b < 80;
      ink.blue += px.b > 200 && px.r < 60 && px.g < 160;
    }
  return ink;
}
}  // namespace

// A text far longer than the view: typing keeps the caret in sight at the bottom, the lines
// shown are drawn wherever the view stands in the text, and the height follows each edit.
TEST(RichTextView, ALongTextFollowsTheCaretAndDrawsTheLinesShown) {
  RichTextFixture f;
  f.view->becomeFirstResponder();
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "今天大盘震荡走高 ";
  f.view->insertText(longText);
  f.view->insertText("尾");
  f.s.driver.settle();
  const double height = f.view->textHeight();
  ASSERT_GT(height, 200);
  EXPECT_DOUBLE_EQ(f.view->contentSize().height, height);
  // Scrolled to the end: the caret's line is inside the view, with the caret drawn.
  const Rect caret = f.view->caretRectForPosition(f.view->length());
  const double top = f.view->contentOffset().y;
  EXPECT_GT(top, 100);
  EXPECT_GE(caret.y(), top);
  EXPECT_LE(caret.maxY(), top + f.view->bounds().height());
  auto bmp = f.s.driver.renderScreen(1);
  RichInk end = richInkIn(*bmp, f.view->frame());
  EXPECT_GT(end.dark, 20);
  EXPECT_GT(end.blue, 5);
  // A caret moved to the start brings the first line back, drawn, and no caret at the end.
  f.view->setSelectedRange({0, 0});
  f.s.driver.settle();
  EXPECT_DOUBLE_EQ(f.view->contentOffset().y, 0);
  bmp = f.s.driver.renderScreen(1);
  RichInk start = richInkIn(*bmp, f.view->frame());
  EXPECT_GT(start.dark, 20);
  EXPECT_GT(start.blue, 5);
  // Deleting the text shrinks the height with it (no layout of the old text kept).
  f.view->setSelectedRange({0, f.view->length()});
  f.view->deleteBackward();
  f.s.driver.settle();
  EXPECT_LT(f.view->textHeight(), 40);
  EXPECT_DOUBLE_EQ(f.view->contentOffset().y, 0);
  // A wider view lays the same text out again at its width.
  f.view->insertText(longText);
  f.s.driver.settle();
  const double narrow = f.view->textHeight();
  f.view->setFrame(Rect(0, 100, 375, 34));
  f.s.driver.settle();
  EXPECT_LT(f.view->textHeight(), narrow);
}

// The view lays a long text out in blocks of lines and lays out again only from an edit on:
// its lines must be the ones one layout of the whole text makes, after typing at the end,
// an edit in the middle and a deletion that lets a word move back up a line.
TEST(RichTextView, ALongTypedTextBreaksItsLinesAsOneLayoutOfItDoes) {
  RichTextFixture f;
  f.view->becomeFirstResponder();
  const std::vector<std::string> words{
      "今天大盘震荡走高，", "volume ", "up ", "3.5%，", "关注成交量变化", "averyveryverylongwordwithoutanyspaceinit ",
      "北向资金。",         "\n"};
  auto sameAsOneLayout = [&](const char* when) {
    SCOPED_TRACE(when);
    auto whole = f.view->makeLayout();
    const cg::Point o = f.view->textOrigin();
    EXPECT_NEAR(f.view->textHeight(),
                whole->size().height + f.view->textContainerInset.top + f.view->textContainerInset.bottom, 0.01);
    const auto lines = whole->lines();
    ASSERT_GT(lines.size(), 40u);
    // The caret everywhere where the whole layout puts it.
    const std::string text = f.view->text();
    for (size_t i = 0; i <= f.view->length(); i += 7) {
      PangoRectangle strong{};
      pango_layout_get_cursor_pos(whole->pangoLayout(), static_cast<int>(cg::utf16ToByteOffset(text, i)), &strong,
                                  nullptr);
      const Rect caret = f.view->caretRectForPosition(i);
      ASSERT_NEAR(caret.y(), o.y + strong.y / double(PANGO_SCALE), 0.01) << "at " << i;
      ASSERT_NEAR(caret.x(), o.x + strong.x / double(PANGO_SCALE), 0.01) << "at " << i;
    }
    for (const auto& line : lines) {
      const Rect caret = f.view->caretRectForPosition(line.location);
      // A tap a little into the line finds a character of it.
      const size_t at = f.view->characterIndexAtPoint({o.x + line.origin.x + 1, caret.midY()});
      ASSERT_GE(at, line.location);
      ASSERT_LE(at, line.location + 1);
    }
  };
  size_t keys = 0;
  while (f.view->length() < 1500) {
    const std::string& w = words[keys % words.size()];
    for (size_t i = 0; i < w.size();) {
      const unsigned char c = static_cast<unsigned char>(w[i]);
      const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : 3;
      f.view->insertText(w.substr(i, len));
      i += len;
      // As the bar asks after each key, now and then: the blocks are made as the text grows.
      if (++keys % 37 == 0) f.view->caretRectForPosition(f.view->length());
    }
  }
  sameAsOneLayout("typed");
  f.view->setSelectedRange({700, 0});
  f.view->insertText("插入的一句话 and words ");
  sameAsOneLayout("an edit in the middle");
  // A line's first characters deleted one by one: the rest of its word may fit above.
  auto whole = f.view->makeLayout();
  const size_t lineStart = whole->lines()[20].location;
  for (int i = 0; i < 6; ++i) {
    f.view->setSelectedRange({lineStart + 1, 0});
    f.view->deleteBackward();
    f.view->caretRectForPosition(lineStart);
  }
  sameAsOneLayout("deleted at a line's start");
}
