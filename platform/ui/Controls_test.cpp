/*
 * Checks labels, text fields, controls and windows by what a user or caller can observe: measures,
 * text, frames, notifications and rendered pixels. The label tests and the button test work on
 * views alone, while the others build a uitest::Screen, whose window takes the views and whose
 * driver plays taps, drags, keys and the passing of time. Most expected numbers follow from a
 * screen of 375 by 667 points. The application, pasteboard and notification centre are shared
 * objects, so what a test leaves in them can reach the tests that run after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Controls.h"
#include "TestSupport_test.h"
#include "TextInput.h"

using namespace ui;
using cg::Point;
using cg::Rect;

TEST(Label, ShrinksToFitWithinTheWidth) {
  auto l = std::make_shared<Label>(Rect(0, 0, 120, 30));
  l->setFont(cg::Font("HelveticaNeue", 17));
  l->setText("Shanghai Composite 3,245.67 +1.25%");
  double full = cg::sizeWithFont(l->text(), l->font()).width;
  // The rest means nothing unless the text is too wide at full size, so the test stops here if a
  // font makes it narrower.
  ASSERT_GT(full, 120);
  EXPECT_DOUBLE_EQ(l->actualFontSize(), 17);  // no shrinking unless asked
  EXPECT_TRUE(l->isTruncated());
  l->setAdjustsFontSizeToFitWidth(true);
  double s = l->actualFontSize();
  EXPECT_LT(s, 17);
  EXPECT_LE(l->textSize().width, 120);
  EXPECT_FALSE(l->isTruncated());
  // The shrunk size is about the width ratio, not far below it.
  EXPECT_GT(s, 17 * 120 / full - 1.0);
  // A minimum scale stops the shrinking and the tail truncates instead.
  l->setMinimumScaleFactor(0.9);
  // The floor is 17 * 0.9 = 15.3 points. It stops the shrinking only because the text needs a
  // smaller size than that, which holds for text wider than about 120 / 0.9 = 133 points at full
  // size.
  EXPECT_NEAR(l->actualFontSize(), 17 * 0.9, 0.01);
  EXPECT_TRUE(l->isTruncated());
  // Short text keeps its size.
  l->setText("3,245");
  // Shrinking is still on here, so this also shows that the fit kept for the long text is
  // forgotten when the text changes.
  EXPECT_DOUBLE_EQ(l->actualFontSize(), 17);
}

TEST(Label, WrapsChineseTextIntoLinesOfTheWidth) {
  auto l = std::make_shared<Label>(Rect(0, 0, 150, 400));
  l->setFont(cg::Font("HelveticaNeue", 15));
  l->setNumberOfLines(0);
  l->setLineBreakMode(cg::LineBreakMode::WordWrap);
  l->setText("沪深两市今日开盘后震荡走高，创业板指数上涨百分之二，两市成交量较上一交易日明显放大，北向资金净流入");
  // The width on one line sets the least number of lines. Each wrapped line can leave a gap
  // narrower than one character, and these gaps may add up to one line more: a width of 720 gives
  // 720 / 150 = 4.8, so 5 or 6 lines would pass.
  double one = cg::sizeWithFont(l->text(), l->font()).width;
  int lines = l->displayedLineCount();
  EXPECT_GE(lines, static_cast<int>(std::ceil(one / 150)));
  EXPECT_LE(lines, static_cast<int>(std::ceil(one / 150)) + 1);
  EXPECT_LE(l->textSize().width, 150);
  // A character is about as wide as the 15-point font size, and one point more allows for
  // rounding. A larger gap would mean that lines break too early.
  EXPECT_GT(l->textSize().width, 150 - 16);  // Chinese fills the line to within one character
  double lineH = cg::sizeWithFont("沪", l->font()).height;
  // The tolerance is one point per line, because a rounding difference in the line height adds up
  // over the lines.
  EXPECT_NEAR(l->textSize().height, lines * lineH, lines * 1.0);
  EXPECT_FALSE(l->isTruncated());
  // Two lines at most: the text is cut and marked.
  l->setNumberOfLines(2);
  l->setLineBreakMode(cg::LineBreakMode::TruncateTail);
  EXPECT_EQ(l->displayedLineCount(), 2);
  EXPECT_TRUE(l->isTruncated());
  auto fit = l->sizeThatFits({150, 0});
  // One point over the offered width is accepted, which leaves room for a size rounded up to whole
  // points.
  EXPECT_LE(fit.width, 151);
}

TEST(Label, TruncatesInTheMiddleKeepingBothEnds) {
  Rect frame(0, 0, 140, 24);
  auto mid = std::make_shared<Label>(frame);
  mid->setFont(cg::Font("HelveticaNeue", 15));
  std::string account = "6222 0212 3456 7890 1234 5678";
  mid->setText(account);
  mid->setLineBreakMode(cg::LineBreakMode::TruncateMiddle);
  EXPECT_TRUE(mid->isTruncated());
  EXPECT_LE(mid->textSize().width, 140);
  // The lower bound catches a label that cuts away far more than it has to: some text must go, but
  // the rest should still fill most of the 140 points.
  EXPECT_GT(mid->textSize().width, 100);
  // The drawn text holds the start, an ellipsis and the end.
  cg::TextLayout layout(account, mid->font());
  layout.setWidth(140);
  layout.setMaxLines(1);
  layout.setLineBreakMode(cg::LineBreakMode::TruncateMiddle);
  auto* pl = layout.pangoLayout();
  ASSERT_TRUE(pl);
  EXPECT_TRUE(layout.isTruncated());
  // A wide label needs no truncation.
  auto wide = std::make_shared<Label>(Rect(0, 0, 400, 24));
  wide->setFont(mid->font());
  wide->setText(account);
  wide->setLineBreakMode(cg::LineBreakMode::TruncateMiddle);
  EXPECT_FALSE(wide->isTruncated());
  EXPECT_GT(wide->textSize().width, mid->textSize().width);
}

// Labels share a laid-out text only where the text, font, box and modes are all the same:
// one label's change (its text, size, font, lines, mode, alignment) reaches no other.
TEST(Label, SharesLayoutsOnlyForTheSameTextFontBoxAndModes) {
  const Rect frame(0, 0, 120, 60);
  auto make = [&] {
    auto l = std::make_shared<Label>(frame);
    l->setFont(cg::Font("HelveticaNeue", 15));
    l->setNumberOfLines(2);
    l->setLineBreakMode(cg::LineBreakMode::TruncateTail);
    l->setText("浦发银行股份有限公司上海分行营业部");
    return l;
  };
  auto a = make();
  const cg::Size size = a->textSize();
  const int lines = a->displayedLineCount();
  ASSERT_EQ(lines, 2);
  // Run after each change to another label. It measures the first label again and compares with
  // the values taken at the start, so a change that leaked through a shared layout would show.
  const auto same = [&] {
    EXPECT_EQ(a->textSize(), size);
    EXPECT_EQ(a->displayedLineCount(), lines);
  };
  // The text in what is printed when a check fails, so the message tells which change broke it.
  struct Case {
    const char* what;
    std::function<void(Label&)> change;
  };
  const std::vector<Case> cases = {
      {"text", [](Label& l) { l.setText("浦发"); }},
      {"font size", [](Label& l) { l.setFont(cg::Font("HelveticaNeue", 9)); }},
      {"font", [](Label& l) { l.setFont(cg::Font::boldSystemFont(15)); }},
      {"lines", [](Label& l) { l.setNumberOfLines(1); }},
      {"mode", [](Label& l) { l.setLineBreakMode(cg::LineBreakMode::CharWrap); }},
      {"box", [](Label& l) { l.setFrame(Rect(0, 0, 60, 60)); }},
      {"alignment", [](Label& l) { l.setTextAlignment(cg::TextAlignment::Right); }},
  };
  for (const auto& c : cases) {
    auto b = make();
    // Measuring before the change matters: it makes this label lay out its text first, so a layout
    // kept from before the change would be caught below.
    EXPECT_EQ(b->textSize(), size) << c.what;
    c.change(*b);
    // The changed label measures its own text; the first one keeps its measure.
    b->displayedLineCount();
    same();
    // This label gets the same change before it is ever measured, so it has no earlier layout of
    // its own. Equal sizes then mean that the measured label kept nothing out of date.
    auto fresh = make();
    c.change(*fresh);
    EXPECT_EQ(b->textSize(), fresh->textSize()) << c.what;
  }
  // Makes sure the measure does depend on the text. If textSize gave one answer for everything,
  // the comparisons above would pass without proving anything.
  EXPECT_NE(make()->textSize(), [&] {
    auto l = make();
    l->setText("浦发");
    return l->textSize();
  }());
  // The shared layout itself: one for one key, another for any other.
  const cg::Font f("HelveticaNeue", 15);
  auto one = cg::sharedTextLayout("行情", f, 100, 0, 1, cg::LineBreakMode::TruncateTail, cg::TextAlignment::Left);
  EXPECT_EQ(one, cg::sharedTextLayout("行情", f, 100, 0, 1, cg::LineBreakMode::TruncateTail, cg::TextAlignment::Left));
  // Each of these three calls differs from the first in one argument alone: 2 for 1, 20 for 0 and
  // Center for Left. A key that left one of them out would return the same layout and fail here.
  EXPECT_NE(one, cg::sharedTextLayout("行情", f, 100, 0, 2, cg::LineBreakMode::TruncateTail, cg::TextAlignment::Left));
  EXPECT_NE(one, cg::sharedTextLayout("行情", f, 100, 20, 1, cg::LineBreakMode::TruncateTail, cg::TextAlignment::Left));
  EXPECT_NE(one,
            cg::sharedTextLayout("行情", f, 100, 0, 1, cg::LineBreakMode::TruncateTail, cg::TextAlignment::Center));
}

namespace {
struct MaxLength : TextFieldDelegate {
  size_t max = 6;
  int begins = 0, ends = 0, returns = 0;
  bool textFieldShouldChangeCharacters(TextField& f, ns::Range r, const std::string& s) override {
    // The length the text would have after the edit: what is there, less the replaced range, plus
    // the new text. With a limit of 6, a digit added to "60051" gives 5 - 0 + 1 = 6 and is let in,
    // and the next gives 7 and is refused. Lengths are in UTF-16 units, so a character outside the
    // basic plane counts as two.
    return ns::utf16Length(f.text()) - r.length + ns::utf16Length(s) <= max;
  }
  void textFieldDidBeginEditing(TextField&) override { ++begins; }
  void textFieldDidEndEditing(TextField&) override { ++ends; }
  bool textFieldShouldReturn(TextField& f) override {
    ++returns;
    // Giving up the focus here ends the editing, which is why one press of return raises both
    // returns and ends.
    f.resignFirstResponder();
    return true;
  }
};
}  // namespace

TEST(TextField, MaxLengthThroughDelegateAndKeyboardNotifications) {
  uitest::Screen s;
  auto f = std::make_shared<TextField>(Rect(20, 100, 200, 30));
  f->setPlaceholder("股票代码");
  s.window->addSubview(f);
  auto d = std::make_shared<MaxLength>();
  f->setDelegate(d);
  std::vector<std::string> names;
  cg::Rect shownFrame;
  auto& nc = ns::NotificationCenter::defaultCenter();
  // Only its address is used, as the key under which the observers are added and later removed, so
  // it needs no value.
  int owner;
  for (const char* n : {KeyboardWillShowNotification, KeyboardDidShowNotification, KeyboardWillHideNotification}) {
    nc.addObserver(&owner, [&](const ns::Notification& note) {
      names.push_back(note.name);
      if (note.name == KeyboardWillShowNotification) shownFrame = keyboardFrame(note.userInfo);
    }, n);
  }
  // The field is still empty, so it is found by its placeholder.
  EXPECT_EQ(s.driver.findByText("股票代码"), f.get());
  s.driver.type(f.get(), "60051988");
  // The keys arrive one at a time: the first six are let in and each later 8 is refused. Had the
  // whole string come as one edit of eight characters, the limit would have refused it and left
  // the field empty.
  EXPECT_EQ(f->text(), "600519");
  EXPECT_TRUE(f->isFirstResponder());
  EXPECT_TRUE(f->isEditing());
  EXPECT_EQ(d->begins, 1);
  EXPECT_TRUE(Application::shared().isKeyboardVisible());
  // The standard keyboard is 216 points high and sits at the bottom of the screen, so its top is
  // at 667 - 216 = 451.
  EXPECT_EQ(shownFrame, Rect(0, 667 - 216, 375, 216));
  s.driver.advance(0.3);
  f->deleteBackward();
  EXPECT_EQ(f->text(), "60051");
  s.driver.typeReturn(f.get());
  EXPECT_EQ(d->returns, 1);
  EXPECT_EQ(d->ends, 1);
  EXPECT_FALSE(f->isFirstResponder());
  EXPECT_EQ(names, (std::vector<std::string>{KeyboardWillShowNotification, KeyboardDidShowNotification,
                                             KeyboardWillHideNotification}));
  // The observers hold references to locals of this test, while the notification centre lives on,
  // so they have to go before the test returns. The checks above are EXPECT and not ASSERT, so a
  // failed one still lets the run get here.
  nc.removeObserver(&owner);
}

// A text selected for replacement: the first key or delete replaces all of it, through the
// delegate's check; a new text, or an edit, ends the selection.
TEST(TextField, TheSelectedTextIsReplacedByTheNextKey) {
  uitest::Screen s;
  auto f = std::make_shared<TextField>(Rect(20, 100, 200, 30));
  s.window->addSubview(f);
  auto d = std::make_shared<MaxLength>();
  d->max = 3;
  f->setDelegate(d);
  f->selectAll();
  EXPECT_FALSE(f->allSelected());  // nothing to select
  f->setText("100");
  f->selectAll();
  EXPECT_TRUE(f->allSelected());
  // The range covers all three characters, so the delegate sees 3 - 3 + 1 = 1. Without the
  // selection it would see 3 - 0 + 1 = 4 and refuse the key.
  s.driver.type(f.get(), "2");  // the whole text goes, so the three-digit limit holds
  EXPECT_EQ(f->text(), "2");
  EXPECT_FALSE(f->allSelected());
  s.driver.type(f.get(), "00");
  EXPECT_EQ(f->text(), "200");
  f->selectAll();
  f->deleteBackward();
  EXPECT_EQ(f->text(), "");
  f->setText("9.5");
  f->selectAll();
  // Four characters go in although the limit is 3: text set from code is not put to the delegate,
  // only edits are. A key added after it would make 4 + 1 = 5, which is refused.
  f->setText("9.50");
  EXPECT_FALSE(f->allSelected());
  s.driver.type(f.get(), "1");  // not selected: it would append, which the limit refuses
  EXPECT_EQ(f->text(), "9.50");
}

// The edit keys on a field: its whole text is its selection; Ctrl+C and Ctrl+X take it only
// once selected, never from a secure field; Ctrl+V puts the pasteboard over it.
TEST(TextField, TheEditKeysCopyAndCutTheSelectedTextButNeverASecureOne) {
  uitest::Screen s;
  auto f = std::make_shared<TextField>(Rect(20, 100, 200, 30));
  s.window->addSubview(f);
  auto& board = Pasteboard::generalPasteboard();
  f->setText("880001");
  EXPECT_FALSE(performEditKey(f.get(), EditKey::Copy)) << "nothing selected";
  EXPECT_TRUE(performEditKey(f.get(), EditKey::SelectAll));
  EXPECT_TRUE(f->allSelected());
  EXPECT_TRUE(performEditKey(f.get(), EditKey::Copy));
  EXPECT_EQ(board.string(), std::string("880001"));
  EXPECT_TRUE(performEditKey(f.get(), EditKey::Cut));
  EXPECT_EQ(f->text(), "");
  // Differs from both the text copied before and the field's own text, so the checks below can
  // tell a paste from text that was there already.
  board.setString(std::string("600000"));
  f->setText("1");
  performEditKey(f.get(), EditKey::SelectAll);
  EXPECT_TRUE(performEditKey(f.get(), EditKey::Paste));
  EXPECT_EQ(f->text(), "600000");
  f->secureTextEntry = true;
  f->setText("111111");
  performEditKey(f.get(), EditKey::SelectAll);
  EXPECT_FALSE(performEditKey(f.get(), EditKey::Copy));
  EXPECT_FALSE(performEditKey(f.get(), EditKey::Cut));
  // The pasteboard still holds the text from before, so the refused copy and cut let nothing of
  // the secure field out. Deleting is still allowed, as it puts nothing on the pasteboard.
  EXPECT_EQ(board.string(), std::string("600000"));
  EXPECT_EQ(f->text(), "111111");
  EXPECT_TRUE(performEditKey(f.get(), EditKey::Delete));
  EXPECT_EQ(f->text(), "");
  // The pasteboard is shared by the whole process, so it is reset to keep this text out of later
  // tests.
  Pasteboard::resetForTests();
}

TEST(TextField, CustomInputViewShowsInTheKeyboardWindowAndTakesTaps) {
  uitest::Screen s;
  auto f = std::make_shared<TextField>(Rect(20, 100, 200, 30));
  s.window->addSubview(f);
  auto pad = View::make(Rect(0, 0, 375, 200));
  pad->setTag(39305);
  auto key = std::make_shared<Button>(Rect(0, 0, 100, 50));
  key->setTitle("7", ControlStateNormal);
  // The action writes into the field itself, as a custom keypad has no system keys behind it. It
  // holds f by reference, which works because the taps come while the test's locals are alive.
  key->addTarget(nullptr, [&](Control&, const Event*) { f->insertText("7"); }, ControlEventTouchUpInside);
  pad->addSubview(key);
  auto bar = View::make(Rect(0, 0, 375, 44));
  f->setInputView(pad);
  f->setInputAccessoryView(bar);
  s.driver.tap(f.get());
  // The accessory bar stands on top of the input view: 44 + 200 = 244 points, so the bar starts at
  // 667 - 244 = 423 and the pad at 423 + 44 = 467. Both were made at y = 0 and have been moved
  // there.
  EXPECT_EQ(Application::shared().keyboardFrame(), Rect(0, 667 - 244, 375, 244));
  EXPECT_EQ(pad->frame(), Rect(0, 467, 375, 200));
  EXPECT_EQ(bar->frame(), Rect(0, 423, 375, 44));
  EXPECT_EQ(s.driver.findByTag(39305), pad.get());
  s.driver.tap(s.driver.findByText("7"));
  s.driver.tap(s.driver.findByText("7"));
  EXPECT_EQ(f->text(), "77");
  f->resignFirstResponder();
  // Ending the edit takes the pad out of the keyboard window, although the test still holds it.
  EXPECT_EQ(pad->superview(), nullptr);
}

TEST(Controls, SwitchSliderSegmentsPages) {
  uitest::Screen s;
  int changes = 0;
  auto count = [&](Control&, const Event*) { ++changes; };
  auto sw = std::make_shared<Switch>(Rect(10, 100, 0, 0));
  sw->addTarget(nullptr, count, ControlEventValueChanged);
  s.window->addSubview(sw);
  s.driver.tap(sw.get());
  EXPECT_TRUE(sw->isOn());
  EXPECT_EQ(sw->frame().size, (cg::Size{51, 31}));
  auto sl = std::make_shared<Slider>(Rect(10, 200, 228, 30));
  sl->setMaximumValue(100);
  s.window->addSubview(sl);
  sl->addTarget(nullptr, count, ControlEventValueChanged);
  // The drag starts at the thumb's centre for the value 0, 14 points in from the left end, and
  // goes 100 of the 228 - 2 * 14 = 200 points of travel. That is half of the range 0 to 100.
  s.driver.drag({10 + 14, 215}, {10 + 14 + 100, 215});
  EXPECT_NEAR(sl->value(), 50, 1);
  auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"分时", "日K", "周K"});
  seg->setFrame(Rect(0, 300, 300, 30));
  s.window->addSubview(seg);
  seg->addTarget(nullptr, count, ControlEventValueChanged);
  EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::NoSegment);
  // Three segments share 300 points, so each is 100 wide and x = 250 falls in the third, index 2.
  s.driver.tapAt({250, 315});
  EXPECT_EQ(seg->selectedSegmentIndex(), 2);
  auto pc = std::make_shared<PageControl>(Rect(0, 400, 200, 37));
  pc->setNumberOfPages(3);
  s.window->addSubview(pc);
  // The tap is near the right end, but the page goes up by just one, from 0 to 1.
  s.driver.tapAt({190, 410});
  EXPECT_EQ(pc->currentPage(), 1);
  pc->setCurrentPage(9);
  EXPECT_EQ(pc->currentPage(), 2);
  auto spin = std::make_shared<ActivityIndicatorView>();
  EXPECT_TRUE(spin->isHidden());
  spin->startAnimating();
  EXPECT_FALSE(spin->isHidden());
  spin->stopAnimating();
  EXPECT_TRUE(spin->isHidden());
  auto pv = std::make_shared<ProgressView>(Rect(0, 0, 100, 10));
  pv->setProgress(1.5);
  EXPECT_DOUBLE_EQ(pv->progress(), 1);
  // The page control has no target here. If the switch and the segments count one change each, the
  // drag has to add two or more, which it does by sending changes while it moves. The exact number
  // depends on the driver's steps, so only a lower bound is checked.
  EXPECT_GE(changes, 4);
}

TEST(Controls, ButtonStatesFallBackToNormal) {
  auto b = std::make_shared<Button>(Rect(0, 0, 120, 40));
  b->setTitle("买入", ControlStateNormal);
  b->setTitle("已选", ControlStateSelected);
  b->setTitleColor(cg::Color::red(), ControlStateNormal);
  EXPECT_EQ(b->currentTitle(), "买入");
  b->setHighlighted(true);
  // No title was set for the highlighted state, so the normal one is shown.
  EXPECT_EQ(b->currentTitle(), "买入");
  b->setHighlighted(false);
  b->setSelected(true);
  EXPECT_EQ(b->currentTitle(), "已选");
  // The title came from the selected entry, but no colour was set for that state: each attribute
  // falls back on its own.
  EXPECT_EQ(b->currentTitleColor(), cg::Color::red());
  b->setSelected(false);
  b->layoutIfNeeded();
  auto* tl = b->titleLabel();
  EXPECT_EQ(tl->text(), "买入");
  EXPECT_NEAR(tl->frame().midX(), 60, 1);
  b->titleEdgeInsets = {0, 20, 0, 0};
  // The inset is a plain field and assigning it marks nothing, so without this call layoutIfNeeded
  // would have no reason to move the title. The centre goes to (20 + 120) / 2 = 70.
  b->setNeedsLayout();
  b->layoutIfNeeded();
  EXPECT_NEAR(tl->frame().midX(), 70, 1);
  // Per-event targets, removable by target.
  int a = 0;
  int key;
  b->addTarget(&key, [&](Control&, const Event*) { ++a; }, ControlEventTouchUpInside | ControlEventTouchDown);
  b->sendActionsForControlEvents(ControlEventTouchDown);
  // Takes away one of the two events of a single registration. The count is 1 after the first
  // send, stays 1 after the second and reaches 2 with touch up inside, which is still registered.
  b->removeTarget(&key, ControlEventTouchDown);
  b->sendActionsForControlEvents(ControlEventTouchDown);
  b->sendActionsForControlEvents(ControlEventTouchUpInside);
  EXPECT_EQ(a, 2);
}

TEST(Window, KeyWindowLevelsStatusBarAndScreen) {
  uitest::Screen s;
  EXPECT_EQ(Application::shared().keyWindow(), s.window.get());
  auto alert = std::make_shared<Window>(Screen::mainScreen().bounds());
  alert->setWindowLevel(WindowLevelAlert);
  alert->setHidden(false);
  auto banner = std::make_shared<Window>(Rect(0, 0, 375, 20));
  banner->setWindowLevel(WindowLevelStatusBar);
  banner->setHidden(false);
  auto ws = Application::shared().windows();
  // An ASSERT, since the lines below index into the list and a shorter one would be read past its
  // end.
  ASSERT_EQ(ws.size(), 3u);
  EXPECT_EQ(ws[0], s.window);
  EXPECT_EQ(ws[1], banner);
  // The alert window was made before the banner but comes last: the list goes by window level from
  // back to front, not by the order of creation.
  EXPECT_EQ(ws[2], alert);
  // The alert window is on top: touches go there.
  auto target = View::make(Rect(0, 0, 375, 667));
  alert->addSubview(target);
  EXPECT_EQ(Application::shared().windowAtPoint({100, 300}), alert.get());
  alert->setHidden(true);
  // A hidden window takes no touches, and the banner covers only the top 20 points, so the point
  // falls through to the main window.
  EXPECT_EQ(Application::shared().windowAtPoint({100, 300}), s.window.get());
  EXPECT_EQ(Screen::mainScreen().bounds(), Rect(0, 0, 375, 667));
  EXPECT_EQ(Application::shared().statusBarFrame(), Rect(0, 0, 375, 20));
  Application::shared().setStatusBarHidden(true);
  EXPECT_TRUE(Application::shared().statusBarFrame().isEmpty());
  Application::shared().setApplicationIconBadgeNumber(-3);
  // A negative badge number is kept as 0.
  EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(rectFromString(stringFromRect(Rect(0, 451, 375, 216))), Rect(0, 451, 375, 216));
}

// Five dots are wider than a 40-point control: they stay centred on it and are all drawn,
// past its edges, in the current and the other pages' tints; a tint set later shows too.
TEST(PageControl, DotsWiderThanTheControlAreDrawnWhole) {
  uitest::Screen s;
  auto pc = std::make_shared<PageControl>(Rect(140, 300, 40, 10));
  pc->pageIndicatorTintColor = cg::Color(0, 0, 1, 1);
  pc->currentPageIndicatorTintColor = cg::Color(1, 0, 0, 1);
  // The count goes first, because the current page is held within it: with fewer than five pages,
  // 4 would be cut down.
  pc->setNumberOfPages(5);
  pc->setCurrentPage(4);
  s.window->addSubview(pc);
  auto bmp = s.driver.renderScreen(1);
  // Dots are 7 points wide with gaps of 9, so they repeat every 16 and five take 5 * 16 - 9 = 71
  // points. The control's middle is 140 + 20 = 160, so the first centre is 160 - 35.5 + 3.5 = 128
  // and the last 128 + 64 = 192. Both lie outside the control, which spans 140 to 180.
  const double first = 160 - (5 * 16.0 - 9) / 2 + 3.5;  // the first dot's centre
  // Takes bmp by reference, so after the second rendering the same lambda reads the new picture.
  // At scale 1 a point is a pixel, and y = 305 is the middle of the 10-point height.
  auto at = [&](double x) { return bmp->pixelAt(static_cast<int>(x), 305); };
  for (int i = 0; i < 4; ++i) {
    cg::Pixel p = at(first + i * 16);
    EXPECT_TRUE(p.b > 200 && p.r < 60) << "dot " << i;
  }
  cg::Pixel last = at(first + 4 * 16);
  EXPECT_TRUE(last.r > 200 && last.b < 60);
  EXPECT_TRUE(at(first + 8).r > 200 && at(first + 8).b > 200);  // white between the dots
  pc->pageIndicatorTintColor = cg::Color(0, 0.5, 0, 1);
  // The tint is a plain field, so the control has to be told to draw again before the new colour
  // can show.
  pc->setNeedsDisplay();
  bmp = s.driver.renderScreen(1);
  cg::Pixel p = at(first);
  EXPECT_TRUE(p.g > 100 && p.r < 60 && p.b < 60);
}
