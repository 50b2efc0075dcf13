// The chat input bar in a chat view: modes and panels, the keyboard, growth with the text,
// sending with emoji codes, "@" and mentions, the delete and send events, the menu bar
// switch, the group mute, paste; the voice panel on the recorder stand-in; and the
// customer-service bar and receiving tip.
#include "JQIMToolBar.h"

#include <gtest/gtest.h>

#include <cmath>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "JQIMInputBarTestSupport_test.h"
#include "JQIMKeFuMenuView.h"
#include "JQIMLayerUtils.h"
#include "JQIMRecordView.h"
#include "JQIMSDKConfig.h"
#include "JQIMTextBinding.h"
#include "dispatch/Clock.h"
#include "foundation/FileManager.h"
#include "kits/Audio.h"
#include "kits/Photos.h"
#include "ui/Pasteboard.h"

namespace {

// The mute test varies these three values: the bar compares the id with its own group and the
// owner with the user before it obeys the flag.
std::shared_ptr<JQIMRoom> room(const std::string& id, const std::string& owner, bool gag) {
  auto r = std::make_shared<JQIMRoom>();
  r->setRoomId(id);
  r->setRoomOwner(owner);
  r->setIsGag(gag);
  return r;
}

// An entry of the shape getConfigDataByKey builds. The value is what ends up in the message:
// "3.gif" is sent as "[@emoji_3.gif]". The key is the same for each picture.
ns::Value emojiEntry(const std::string& value) {
  ns::Dictionary d;
  d.set("key", "[x]");
  d.set("value", value);
  return ns::Value(std::move(d));
}

class JQIMToolBarTest : public jqimib::InputBarScreen {
 protected:
  // The pasteboard is shared by the whole process, so text left there by one test could be pasted
  // by the next.
  void TearDown() override {
    JQIMLayerUtils::resetForTests();
    ui::Pasteboard::resetForTests();
    jqimib::InputBarScreen::TearDown();
  }
  // Inserts "@" and a mention of the name as the member picker does: "@name" bound, then a blank.
  void mention(const std::string& name) {
    auto& in = *bar->input();
    jqimib::typeInto(in, "@");
    // Typing leaves the caret just behind the "@", so one back is the place of the "@" itself. In
    // "hi @" the caret is at 4 and at is 3.
    const size_t at = in.selectedRange().location - 1;
    cg::AttributedString rest(name + " ", in.typingAttributes());
    in.replaceCharacters({at + 1, 0}, rest);
    // Counted in the attributed string's own units, not in bytes of the std::string: "王明" is 2
    // here, which with the "@" makes 3.
    const size_t n = 1 + cg::AttributedString(name).length();
    // The bound range ends before the blank. That is why the first backspace after a mention takes
    // the blank alone and the second takes the mention.
    in.addCustomAttribute(JQIMTextBinding::kAttributeName, std::any(JQIMTextBinding::bindingWithDeleteConfirm(true)),
                          {at, n});
    // Behind the blank: with at = 3 and n = 3 the caret goes to 7, the end of "hi @王明 ".
    in.setSelectedRange({at + n + 1, 0});
  }
  // The lower edge in the chat's coordinates. It stays put when the bar grows upwards or makes
  // room for a panel, and moves when the keyboard lifts the bar.
  double barBottom() const { return bar->frame().maxY(); }
};

TEST_F(JQIMToolBarTest, LaysOutTheRowAndItsButtons) {
  makeBar();
  const double w = chat->bounds().width();
  EXPECT_EQ(bar->keyBoardType(), JQIMToolBar::kModeKeyboard);
  EXPECT_DOUBLE_EQ(bar->height(), 50);
  // No menus are set here, so the switch button takes up no room and the row begins with the
  // record button.
  EXPECT_TRUE(jqimsb::rectNear(bar->switchBar()->frame(), cg::Rect()));
  EXPECT_TRUE(jqimsb::rectNear(bar->record()->frame(), cg::Rect(3, 4, 42, 42)));
  EXPECT_TRUE(jqimsb::rectNear(bar->input()->frame(), cg::Rect(47, 8, w - 136, 34)));
  // The button starts 2 behind the field. In a chat 375 wide the field runs from 47 to 286 and
  // this button from 288 to 330.
  EXPECT_TRUE(jqimsb::rectNear(bar->expression()->frame(), cg::Rect(47 + w - 136 + 2, 4, 42, 42)));
  EXPECT_NEAR(bar->tool()->frame().maxX(), w - 3, 1e-9);
  EXPECT_EQ(bar->input()->returnKeyType, ui::ReturnKeyType::Send);
  EXPECT_EQ(bar->tooBar()->superviewPtr(), bar.get());
  jqimib::typeInto(*bar->input(), "今天行情怎么样");
  cg::AttributedString pic;
  driver().settle();
  bar->routerEventWithName("JQIMEmotionClickEvent", emojiEntry("2.gif"));
  mention("王明");
  driver().advance(0.5);
  png("JQIMToolBar_text");
  // The text, the emoji and the mention are drawn in the field.
  auto ink = uitest::inkRows(driver(), bar->input()->convertRectToView(bar->input()->bounds(), nullptr));
  // Looks at the rendered screen and not at the text model, so a field that holds its text but
  // draws nothing fails here.
  EXPECT_FALSE(ink.dark.empty());
}

// One continuous session: each step starts from the state the step before left, and the recorded
// shows add up to 1, 2 and 3. A step put in between shifts the counts that follow.
TEST_F(JQIMToolBarTest, ModeButtonsSwapPanelsAndTellTheirHeights) {
  makeBar();
  const double w = chat->bounds().width();
  // The resting position with nothing below the row. The later positions are compared with it, so
  // it has to be read before the first tap.
  const double bottom = barBottom();
  driver().tap(bar->expression().get());
  EXPECT_EQ(bar->keyBoardType(), JQIMToolBar::kModeEmotion);
  EXPECT_EQ(bar->activeBottomView(), bar->emotionView());
  EXPECT_EQ(bar->expression()->imageForState(ui::ControlStateNormal), JQIMSourceHelper::getImage("im_icon_keyboard_nor"));
  ASSERT_EQ(delegate->shows.size(), 1u);
  // Three rows of square cells, seven to the width, plus 40: a chat 350 wide gives 150 + 40 = 190.
  EXPECT_NEAR(delegate->shows[0].first, w * 3 / 7 + 40, 1e-9);
  EXPECT_DOUBLE_EQ(delegate->shows[0].second, 0.25);
  driver().advance(0.3);
  // A panel is a child of the bar, so the bar's own frame takes in its height. The keyboard is
  // not, and lifts the bar instead.
  EXPECT_NEAR(bar->frame().height(), 50 + w * 3 / 7 + 40, 1e-9);
  EXPECT_NEAR(barBottom(), bottom, 1e-9) << "the panel sits at the chat's bottom";
  EXPECT_NEAR(bar->emotionView()->frame().minY(), 50, 1e-9);
  png("JQIMToolBar_emotion");

  // Emoji then more: one panel at a time, each height told.
  driver().tap(bar->tool().get());
  EXPECT_EQ(bar->keyBoardType(), JQIMToolBar::kModeTools);
  EXPECT_EQ(bar->emotionView()->superviewPtr(), nullptr);
  EXPECT_EQ(bar->toolView()->superviewPtr(), bar.get());
  EXPECT_EQ(bar->expression()->imageForState(ui::ControlStateNormal), JQIMSourceHelper::getImage("im_icon_face_normal"));
  ASSERT_EQ(delegate->shows.size(), 2u);
  // Half the width plus 30, so 205 in a chat 350 wide. The told height is that of the new panel,
  // not the difference from the emoji panel.
  EXPECT_NEAR(delegate->shows[1].first, w / 2 + 30, 1e-9);
  driver().advance(0.3);
  EXPECT_NEAR(barBottom(), bottom, 1e-9);
  EXPECT_EQ(bar->toolView()->pageControl(), nullptr);
  png("JQIMToolBar_tools");

  // Keyboard notices change nothing under a panel.
  const cg::Rect before = bar->frame();
  // A made-up keyboard notice in the form the bar listens for: a frame 216 high from 451 to 667,
  // passed as text, and a duration.
  ns::Dictionary info;
  info.set(ui::KeyboardFrameEndUserInfoKey, ui::stringFromRect(cg::Rect(0, 451, w, 216)));
  info.set(ui::KeyboardAnimationDurationUserInfoKey, 0.25);
  ns::NotificationCenter::defaultCenter().postNotificationName(ui::KeyboardWillShowNotification, ns::Value(), info);
  ns::NotificationCenter::defaultCenter().postNotificationName(ui::KeyboardWillHideNotification, ns::Value(), info);
  // Lets time pass before comparing frames, so that a move the notices had wrongly started would
  // show.
  driver().advance(0.3);
  EXPECT_EQ(bar->frame(), before);
  EXPECT_EQ(delegate->shows.size(), 2u);
  EXPECT_TRUE(delegate->hides.empty());

  // The active button again: the keyboard.
  driver().tap(bar->tool().get());
  EXPECT_EQ(bar->keyBoardType(), JQIMToolBar::kModeKeyboard);
  EXPECT_EQ(bar->activeBottomView(), nullptr);
  // The field takes the focus by itself when its panel is closed through the button; the test
  // doesn't tap the field.
  EXPECT_TRUE(bar->input()->isFirstResponder());
  driver().advance(0.5);
  ASSERT_EQ(delegate->shows.size(), 3u);
  EXPECT_DOUBLE_EQ(delegate->shows[2].first, 216) << "the keyboard's own notice";
  // The bar is back to its row alone, and its lower edge rests on top of the 216 high keyboard.
  EXPECT_NEAR(barBottom(), bottom - 216, 1e-9);

  // Closing: the keyboard's hide undoes the move.
  bar->resignInputFirstResponder();
  driver().advance(0.5);
  EXPECT_NEAR(barBottom(), bottom, 1e-9);
  ASSERT_FALSE(delegate->hides.empty());
  // Looks at the last hide, as the list holds those of the whole session so far.
  EXPECT_DOUBLE_EQ(delegate->hides.back().first, 216);

  // The voice panel, then a tap in the field: back to the keyboard.
  driver().tap(bar->record().get());
  EXPECT_EQ(bar->keyBoardType(), JQIMToolBar::kModeVoice);
  driver().advance(0.3);
  png("JQIMToolBar_voice");
  // The field isn't being edited here, yet the call closes the open panel. The hide it reports is
  // the panel's height, not the keyboard's.
  bar->resignInputFirstResponder();
  EXPECT_NEAR(delegate->hides.back().first, w / 2 + 30, 1e-9);
  driver().advance(0.3);
  EXPECT_EQ(bar->activeBottomView(), nullptr);
  EXPECT_NEAR(barBottom(), bottom, 1e-9);
  EXPECT_DOUBLE_EQ(bar->keyBoarHeight(), 0);
}

// With the keyboard up, one tap on + or the face opens its panel in the keyboard's place: the
// keyboard goes, the panel sits at the chat's bottom under the bar.
TEST_F(JQIMToolBarTest, OneTapOnAModeButtonOverTheKeyboardOpensItsPanel) {
  makeBar();
  const double bottom = barBottom();
  // Takes the addresses of the bar's own pointers, so both buttons go through the same steps
  // without copies.
  for (auto* button : {&bar->tool(), &bar->expression()}) {
    driver().tap(bar->input().get());
    driver().advance(0.5);
    ASSERT_TRUE(bar->input()->isFirstResponder());
    // Each round has to start with the keyboard up. Without this check a button that merely opened
    // its panel from rest would pass.
    ASSERT_NEAR(barBottom(), bottom - 216, 1e-9);
    driver().tap(button->get());
    driver().advance(0.5);
    EXPECT_NE(bar->keyBoardType(), JQIMToolBar::kModeKeyboard);
    ASSERT_NE(bar->activeBottomView(), nullptr);
    EXPECT_EQ(bar->activeBottomView()->superviewPtr(), bar.get());
    EXPECT_FALSE(bar->input()->isFirstResponder());
    // The lift of 216 is undone although a panel opens: its height goes into the bar's frame,
    // which the next check reads from whichever panel is open.
    EXPECT_NEAR(barBottom(), bottom, 1e-9);
    EXPECT_NEAR(bar->frame().height(), 50 + bar->activeBottomView()->frame().height(), 1e-9);
    // Closes the panel so that the second round starts from rest; otherwise its first tap would
    // meet the panel left open by the first.
    bar->resignInputFirstResponder();
    driver().advance(0.5);
  }
}

// A tap in the field under an open panel: the chat view closes the panel as the finger goes
// down (its touch climbs out of the field), the field takes the keyboard as it lifts, in the
// one turn. The keyboard comes up at once, the bar above it, the panel gone.
TEST_F(JQIMToolBarTest, ATapInTheFieldUnderAPanelBringsTheKeyboardAtOnce) {
  makeBar();
  const double bottom = barBottom();
  driver().tap(bar->tool().get());
  driver().advance(0.3);
  ASSERT_EQ(bar->keyBoardType(), JQIMToolBar::kModeTools);
  // Stands for what the chat view does as the finger goes down. No time passes before the tap, so
  // the field asks for the keyboard while the panel is still sliding out.
  bar->resignInputFirstResponder();
  driver().tap(bar->input().get());
  driver().advance(0.5);
  EXPECT_TRUE(bar->input()->isFirstResponder());
  EXPECT_EQ(bar->keyBoardType(), JQIMToolBar::kModeKeyboard);
  EXPECT_EQ(bar->activeBottomView(), nullptr);
  ASSERT_FALSE(delegate->shows.empty());
  EXPECT_DOUBLE_EQ(delegate->shows.back().first, 216) << "the keyboard's own notice";
  EXPECT_NEAR(barBottom(), bottom - 216, 1e-9);
  // The height is back to the row alone. A slide-out that finished late and kept the panel's
  // height would show here, even with the lower edge right.
  EXPECT_NEAR(bar->frame().height(), 50, 1e-9);

  // And the keyboard sent away while a panel slides out: the bar goes back down.
  bar->input()->resignFirstResponder();
  driver().advance(0.5);
  driver().tap(bar->tool().get());
  driver().advance(0.3);
  bar->resignInputFirstResponder();
  driver().tap(bar->input().get());
  // Again without time in between: the keyboard is called and sent away while the panel's slide
  // still runs. Whichever ends last, the bar must come to rest at the bottom.
  bar->input()->resignFirstResponder();
  driver().advance(0.5);
  EXPECT_NEAR(barBottom(), bottom, 1e-9);
  EXPECT_EQ(bar->activeBottomView(), nullptr);
}

TEST_F(JQIMToolBarTest, GrowsAndShrinksWithTheCaretUpToTheCap) {
  makeBar();
  auto& in = *bar->input();
  in.becomeFirstResponder();
  driver().advance(0.5);
  const double bottom = barBottom();
  // The limit is set on the caret's top in the field, not on the bar's height. A screen 667 high
  // gives about 100.
  const double cap = 0.15 * ui::Screen::mainScreen().bounds().height();
  jqimib::typeInto(in, "第一行");
  EXPECT_DOUBLE_EQ(bar->toolBarHeight(), 50) << "one line keeps the bar";
  // Pasted lines (return sends, so only a paste brings line breaks).
  auto lines = [](int n) {
    // lines(3) gives "第1行", "第2行" and "第3行" with line breaks between them and none at the end, so
    // n is the number of lines.
    std::string t = "第1行";
    for (int i = 2; i <= n; ++i) t += "\n第" + std::to_string(i) + "行";
    return t;
  };
  std::vector<double> heights, carets;
  // Each round pastes over everything, but the bar keeps the height of the round before. So every
  // step tests growth by one line, not a fresh layout.
  for (int n = 1; n <= 8; ++n) {
    ui::Pasteboard::generalPasteboard().setString(lines(n));
    in.selectAll();
    in.paste();
    heights.push_back(bar->toolBarHeight());
    // The top of the last line, which is what the bar's growth follows.
    carets.push_back(in.caretRectForPosition(in.length()).minY());
    EXPECT_NEAR(barBottom(), bottom, 1e-6) << n << " lines: the bar grows upwards";
    // The field keeps 8 above and 8 below it in the row: a bar of 50 leaves a field of 34.
    EXPECT_NEAR(bar->input()->frame().height(), bar->toolBarHeight() - 16, 1e-9) << n;
  }
  EXPECT_DOUBLE_EQ(heights[0], 50);
  // The second line grows the bar by the caret's move from the first line's caret height,
  // every further line by the line's height, until the caret reaches the cap.
  const double caretH = in.caretRectForPosition(0).height();
  EXPECT_NEAR(heights[1] - heights[0], carets[1] - caretH, 0.5);
  EXPECT_NEAR(heights[2] - heights[1], carets[2] - carets[1], 0.5);
  // Shows that the text really went past the limit; otherwise the equal heights in the next check
  // would prove nothing.
  EXPECT_GT(carets[7], cap);
  EXPECT_NEAR(heights[7], heights[6], 1e-9) << "capped";
  // It stops within a line of the cap where the field, scrolled to the caret, shows whole
  // lines: no line is cut at its top.
  const double stop = bar->previousRect().minY();
  EXPECT_LE(stop, cap);
  EXPECT_GT(stop, cap - caretH);
  // The single steps cancel out when added: (c1 - caretH) + (c2 - c1) + ... leaves stop - caretH,
  // on top of the 50 for one line.
  EXPECT_NEAR(heights[7], 50 + stop - caretH, 1);
  // Brings the layout up to date first, since the scroll offset is read right after it.
  in.layoutIfNeeded();
  const double shownFrom = in.contentOffset().y;
  EXPECT_GT(shownFrom, 0) << "scrolled to the caret";
  // The remainder is the signed distance to the nearest line edge. With lines of 18, an offset of
  // 35 gives -1; fmod would give 17 and fail although the edge is one point off.
  const double intoLine = std::remainder(shownFrom - in.textContainerInset.top, caretH);
  EXPECT_NEAR(intoLine, 0, 1.5) << "the top edge falls between two lines";
  // Fewer lines shrink it by the caret's movement, back to one line.
  ui::Pasteboard::generalPasteboard().setString(lines(2));
  in.selectAll();
  in.paste();
  // The height for two lines is the same whether reached by growing or by shrinking, so no error
  // builds up as the text changes.
  EXPECT_NEAR(bar->toolBarHeight(), heights[1], 1e-6);
  ui::Pasteboard::generalPasteboard().setString(std::string("一"));
  in.selectAll();
  in.paste();
  EXPECT_NEAR(bar->toolBarHeight(), 50, 0.5);
  EXPECT_NEAR(barBottom(), bottom, 1e-6);
}

TEST_F(JQIMToolBarTest, SendsTextWithEmojiCodesAndNewlineSends) {
  makeBar();
  auto& in = *bar->input();
  bar->send();
  EXPECT_TRUE(delegate->sent.empty()) << "nothing to send";
  jqimib::typeInto(in, "   ");
  in.pressReturn();
  // A field of blanks counts as text, unlike the empty field above, and is sent untrimmed.
  ASSERT_EQ(delegate->sent, std::vector<std::string>{"   "}) << "spaces are kept";
  EXPECT_EQ(in.length(), 0u);
  jqimib::typeInto(in, "好");
  bar->routerEventWithName("JQIMEmotionClickEvent", emojiEntry("3.gif"));
  jqimib::typeInto(in, "的");
  // Puts the caret between "好" and the picture, so the second picture goes in ahead of the first.
  // The sent text therefore has 1.gif before 3.gif.
  in.setSelectedRange({1, 0});
  bar->routerEventWithName("JQIMEmotionClickEvent", emojiEntry("1.gif"));
  EXPECT_EQ(in.selectedRange(), (ns::Range{2, 0})) << "the caret after the inserted picture";
  ASSERT_EQ(in.attributedText().attachments().size(), 2u);
  // Attachments come in text order, so index 0 is the picture inserted last.
  EXPECT_TRUE(jqimsb::rectNear(in.attributedText().attachments()[0].second->bounds,
                               cg::Rect(0, -4, in.font().lineHeight(), in.font().lineHeight())));
  // The emoji panel's send sends too.
  driver().tap(bar->expression().get());
  // Raised at the panel and not handed to the bar, so it has to climb through the views. The
  // result tells that someone on the way took it.
  EXPECT_TRUE(kvxRaiseRouterEvent(*bar->emotionView(), "JQIMEmotionSendEvent"));
  ASSERT_EQ(delegate->sent.size(), 2u);
  EXPECT_EQ(delegate->sent[1], "好[@emoji_1.gif][@emoji_3.gif]的");
  EXPECT_EQ(in.text(), "") << "emptied";
  EXPECT_TRUE(chat->events.empty()) << "the bar took the panel's events";
  // Other events go on up.
  driver().tap(bar->tool().get());
  kvxRaiseRouterEvent(*bar->toolView(), "JQIMSendLocationEvent");
  // The contrast to the send event: this one isn't the bar's, so it reaches the chat.
  EXPECT_EQ(names(), std::vector<std::string>{"JQIMSendLocationEvent"});
}

TEST_F(JQIMToolBarTest, DeleteEventTakesTheLastCharacterWhereverTheCaret) {
  makeBar();
  auto& in = *bar->input();
  jqimib::typeInto(in, "ab");
  bar->routerEventWithName("JQIMEmotionClickEvent", emojiEntry("4.gif"));
  // With the caret at the start a normal backspace would have nothing to delete; the event works
  // from the end of the text all the same.
  in.setSelectedRange({0, 0});
  bar->routerEventWithName("JQIMEmotionDeleteEvent", ns::Value());
  EXPECT_EQ(in.text(), "ab") << "the picture was one character";
  bar->routerEventWithName("JQIMEmotionDeleteEvent", ns::Value());
  EXPECT_EQ(in.text(), "a");
  bar->routerEventWithName("JQIMEmotionDeleteEvent", ns::Value());
  // One deletion more than there are characters: on an empty field the event changes nothing.
  bar->routerEventWithName("JQIMEmotionDeleteEvent", ns::Value());
  EXPECT_EQ(in.text(), "");
}

TEST_F(JQIMToolBarTest, AtRaisesTheRemindEventAndMentionsActAsOneUnit) {
  makeBar();
  auto& in = *bar->input();
  jqimib::typeInto(in, "hi ");
  // Typed apart from "hi " so that the "@" arrives as an insertion of its own.
  jqimib::typeInto(in, "@");
  ASSERT_EQ(names(), std::vector<std::string>{"JQIMRemindEvent"});
  // The event carries the field itself, which lets its receiver put the chosen name in.
  EXPECT_EQ(chat->events[0].second.objectAs<JQIMToolBarTextView>(), bar->input());
  EXPECT_EQ(in.text(), "hi @") << "the @ is inserted";
  // mention() types its own "@", so this one has to go first or the text would have two.
  in.deleteBackward();
  mention("王明");
  EXPECT_EQ(in.text(), "hi @王明 ");
  // Backspace after the blank takes the blank, the next one the whole mention.
  in.deleteBackward();
  EXPECT_EQ(in.text(), "hi @王明");
  // The caret now touches the end of the bound range, so one backspace takes all three characters
  // of "@王明".
  in.deleteBackward();
  EXPECT_EQ(in.text(), "hi ");
  EXPECT_EQ(in.selectedRange(), (ns::Range{3, 0}));
  // A mention at position 0: deleting its first character is never a mention deletion.
  in.setText("");
  mention("李");
  // The mention covers 0 to 2, and a caret at 1 is exactly halfway. Such a tie goes to the start.
  in.setSelectedRange({1, 0});
  EXPECT_EQ(in.selectedRange(), (ns::Range{0, 0})) << "snapped out";
  // Replaces the "@" directly by its range, not by backspace. The change is allowed and takes that
  // one character, leaving the rest of the mention as text.
  EXPECT_TRUE(in.replaceRange({0, 1}, ""));
  EXPECT_EQ(in.text(), "李 ") << "only the character at 0";
}

TEST_F(JQIMToolBarTest, TheCaretSnapsOutOfAMention) {
  makeBar();
  auto& in = *bar->input();
  struct Case {
    size_t caret, expected;
  };
  // "ab" then "@张三丰" (s = 2, n = 4) then " x".
  jqimib::typeInto(in, "ab");
  mention("张三丰");
  jqimib::typeInto(in, "x");
  // The mention covers 2 to 6. Its edges are allowed places; inside, 3 goes to 2 and 5 to 6, while
  // 4, in the middle, goes to 2. Outside it, 1 and 7 stay.
  const Case cases[] = {{2, 2}, {3, 2}, {4, 2}, {5, 6}, {6, 6}, {7, 7}, {1, 1}};
  for (const auto& c : cases) {
    // Starts each case from the same caret, so the result can't depend on where the case before
    // left it.
    in.setSelectedRange({0, 0});
    in.setSelectedRange({c.caret, 0});
    EXPECT_EQ(in.selectedRange().location, c.expected) << "L = " << c.caret;
  }
}

TEST_F(JQIMToolBarTest, PasteGoesInAtTheCaretOrOverTheSelectionOnly) {
  makeBar();
  auto& in = *bar->input();
  struct Case {
    const char* what;
    ns::Range selection;
    const char* expected;
    size_t caret;
  };
  // A selection is a location and a length, so {0, 1} covers the "A". The expected caret is the
  // location plus 2, the length of "P2", whether or not something was replaced.
  const Case cases[] = {
      {"at the end", {2, 0}, "ABP2", 4},      {"in the middle", {1, 0}, "AP2B", 3}, {"at the start", {0, 0}, "P2AB", 2},
      {"over a selection", {0, 1}, "P2B", 2}, {"over everything", {0, 2}, "P2", 2},
  };
  for (const auto& c : cases) {
    // Emptied by selection and deletion, so each case starts with nothing but a freshly typed
    // "AB".
    in.selectAll();
    in.deleteBackward();
    jqimib::typeInto(in, "AB");
    in.setSelectedRange(c.selection);
    ui::Pasteboard::generalPasteboard().setString(std::string("P2"));
    // Goes in by the editing key and not by a direct call to paste, so the path from the key to
    // the field is tested too.
    ASSERT_TRUE(ui::performEditKey(&in, ui::EditKey::Paste)) << c.what;
    EXPECT_EQ(in.text(), c.expected) << c.what;
    EXPECT_EQ(in.selectedRange().location, c.caret) << c.what << ": the caret after the pasted text";
    EXPECT_EQ(in.selectedRange().length, 0u) << c.what;
  }
}

TEST_F(JQIMToolBarTest, PasteShowsCodesAsPicturesAndTellsTheBar) {
  makeBar();
  auto& in = *bar->input();
  jqimib::typeInto(in, "前后");
  in.setSelectedRange({1, 0});
  ui::Pasteboard::generalPasteboard().setString(std::string("看[@emoji_5.gif]\n第二行"));
  in.performAction(ui::EditAction::Paste);
  // The three bytes are U+FFFC in UTF-8, the character that holds a picture's place in the plain
  // text.
  EXPECT_EQ(in.text(), "前看\xEF\xBF\xBC\n第二行后");
  ASSERT_EQ(in.attributedText().attachments().size(), 1u);
  EXPECT_EQ(in.attributedText().attachments()[0].second->accessibilityIdentifier, "5.gif");
  // Nothing here calls the bar, so its height can change only if the paste was reported to it.
  EXPECT_GT(bar->toolBarHeight(), 50) << "the delegate heard of the change";
  // Copied back, the picture is its code again.
  ui::Pasteboard::generalPasteboard().setString(std::nullopt);
  ASSERT_TRUE(ui::performEditKey(&in, ui::EditKey::SelectAll));
  ASSERT_TRUE(ui::performEditKey(&in, ui::EditKey::Copy));
  // The pasteboard was cleared before the copy, so this text can't be what is left of the earlier
  // paste.
  EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), std::string("前看[@emoji_5.gif]\n第二行后"));
  in.pressReturn();
  EXPECT_EQ(delegate->sent.back(), "前看[@emoji_5.gif]\n第二行后");
  ui::Pasteboard::generalPasteboard().setString(std::string(""));
  jqimib::typeInto(in, "kept");
  in.performAction(ui::EditAction::Paste);
  EXPECT_EQ(in.text(), "kept");
}

TEST_F(JQIMToolBarTest, MuteBlanksTheBarForItsGroupOnlyAndRestoresTheText) {
  makeBar();
  bar->setGroup(room("g1", "owner01", false));
  auto& in = *bar->input();
  jqimib::typeInto(in, "草稿");
  bar->routerEventWithName("JQIMEmotionClickEvent", emojiEntry("6.gif"));
  // A copy taken before the mute, since the field itself is emptied by it. It holds a picture, so
  // a restore that kept just the plain text would be caught below.
  const cg::AttributedString draft = in.attributedText();
  bar->didReceiveGroupGag(room("g2", "owner01", true));
  // The id matches this time; the owner alone makes the bar ignore the mute.
  bar->didReceiveGroupGag(room("g1", "me", true));
  EXPECT_EQ(bar->gagView()->superviewPtr(), nullptr) << "another group, or one the user owns";
  EXPECT_EQ(in.text(), draft.string());
  bar->didReceiveGroupGag(room("g1", "owner01", true));
  EXPECT_EQ(bar->gagView()->superviewPtr(), bar->tooBar().get());
  EXPECT_EQ(bar->gagLabel()->text(), "全员禁言中");
  // The draft has left the field and waits in preInputStr until the unmute.
  EXPECT_EQ(in.length(), 0u);
  EXPECT_FALSE(in.isFirstResponder());
  driver().settle();
  png("JQIMToolBar_mute");
  bar->didReceiveGroupGag(room("g1", "owner01", false));
  EXPECT_EQ(bar->gagView()->superviewPtr(), nullptr);
  EXPECT_EQ(in.text(), draft.string());
  ASSERT_EQ(in.attributedText().attachments().size(), 1u);
  EXPECT_EQ(in.attributedText().attachments()[0].second->accessibilityIdentifier, "6.gif");
  // What was kept is given up once it is back in the field, which the next step depends on.
  EXPECT_FALSE(bar->preInputStr());
  // An unmute with nothing kept empties the field.
  jqimib::typeInto(in, "x");
  // The same unmute again, without a mute before it. With nothing kept, it clears the typed "x"
  // instead of leaving it.
  bar->didReceiveGroupGag(room("g1", "owner01", false));
  EXPECT_EQ(in.length(), 0u);
  // Through the engine's listeners too.
  bar->didReceiveGroupGag(room("g1", "owner01", true));
  EXPECT_EQ(bar->gagView()->superviewPtr(), bar->tooBar().get());
}

TEST_F(JQIMToolBarTest, SwitchesBetweenTheInputRowAndTheMenuBar) {
  makeBar();
  auto sub = std::make_shared<JQIMMenuBarItem>();
  sub->menu_name = "开户";
  sub->type = "link";
  auto item = std::make_shared<JQIMMenuBarItem>();
  item->menu_name = "服务";
  item->type = "click";
  // The same item three times is enough, as the pop-up is only opened and none of its rows is
  // tapped.
  item->subMenus = {sub, sub, sub};
  auto news = std::make_shared<JQIMMenuBarItem>();
  news->menu_name = "资讯";
  news->type = "click";
  news->key = "NEWS";
  // The order decides the buttons: index 0 raises an event, index 1 opens the pop-up.
  bar->setMenusArray({news, item});
  bar->setTooBarType(1);
  driver().settle();
  EXPECT_EQ(bar->menuBar()->superviewPtr(), bar.get());
  EXPECT_EQ(bar->tooBar()->superviewPtr(), nullptr);
  EXPECT_TRUE(jqimsb::rectNear(bar->switchBar()->frame(), cg::Rect(0, 0, 50, 50)));
  ASSERT_EQ(bar->menuBar()->itemButtons().size(), 2u);
  driver().tap(bar->menuBar()->itemButtons()[1].get());
  driver().advance(0.3);
  png("JQIMToolBar_menu_popup");
  ASSERT_NE(bar->menuBar()->popView(), nullptr);
  // The pop-up hangs in the chat and not in the bar, so taking the menu bar away doesn't remove
  // it; the switch has to close it as well.
  EXPECT_EQ(bar->menuBar()->popView()->superviewPtr(), chat.get());
  // The keyboard button closes the pop-up and brings the input row back.
  driver().tap(bar->menuBar()->switchBar().get());
  EXPECT_EQ(bar->tooBar()->superviewPtr(), bar.get());
  EXPECT_EQ(bar->menuBar()->superviewPtr(), nullptr);
  driver().advance(0.3);
  // The view object still exists after closing, so it is its lack of a parent that shows it is
  // gone, after the time to slide out.
  EXPECT_EQ(bar->menuBar()->popView()->superviewPtr(), nullptr);
  // With menus set, the row makes room for the switch button: the field starts at 94 instead of 47
  // and is 50 narrower than without them.
  EXPECT_TRUE(jqimsb::rectNear(bar->input()->frame(), cg::Rect(94, 8, chat->bounds().width() - 186, 34)));
  // And the row's switch button back to the menu, closing the keyboard.
  bar->input()->becomeFirstResponder();
  driver().tap(bar->switchBar().get());
  EXPECT_EQ(bar->menuBar()->superviewPtr(), bar.get());
  EXPECT_FALSE(bar->input()->isFirstResponder());
  driver().tap(bar->menuBar()->itemButtons()[0].get());
  // The list covers the whole test, so this also shows that opening the pop-up and switching bars
  // raised no event in the chat.
  EXPECT_EQ(names(), std::vector<std::string>{"JQIMMenuBarOnclickEvent"});
}

// --- the voice panel -----------------------------------------------------------------------

class JQIMRecordViewTest : public jqimib::InputBarScreen {
 protected:
  void SetUp() override {
    jqimib::InputBarScreen::SetUp();
    const double w = chat->bounds().width();
    // Made with create and not with make_shared alone, because create calls awake, where a panel
    // draws its content. Otherwise there would be no button to press.
    panel = JQIMToolBarBottomBaseView::create<JQIMRecordView>(cg::Rect(0, chat->bounds().height() - (w / 2 + 30), w, w / 2 + 30));
    chat->addSubview(panel);
    driver().settle();
  }
  void TearDown() override {
    JQIMLayerUtils::resetForTests();
    jqimib::InputBarScreen::TearDown();
  }
  // Holds the button for the seconds, moving to dy above the panel's top on the way.
  void hold(double seconds, double liftY, std::vector<double> via = {}) {
    // Heights are given from the panel's top edge, negative above it: a liftY of -51 lets go 51
    // above the panel. The finger stays on the button's middle line.
    const cg::Point start = ui::TestDriver::screenCenter(panel->recordButton().get());
    auto t = driver().touchDown(start);
    driver().advance(0.01);
    const double top = panel->convertPointToView(cg::Point(0, 0), nullptr).y;
    for (double y : via) {
      driver().touchMove(t, cg::Point(start.x, top + y));
      hints.push_back(panel->audioPowerLabel()->text());
    }
    // The time passes before the last move, so the recording's length is the given seconds plus
    // the short wait after the touch.
    driver().advance(seconds);
    driver().touchMove(t, cg::Point(start.x, top + liftY));
    driver().touchUp(t);
    // What the release started (the recorder's report, the tip) has run, on a quarter
    // second of the test clock.
    gcd::TestClock().advance(gcd::seconds(0.25));
    driver().settle();
  }
  bool overlayShown() const { return panel->audioPowerView()->superviewPtr() != nullptr; }
  std::shared_ptr<JQIMRecordView> panel;
  std::vector<std::string> hints;
};

TEST_F(JQIMRecordViewTest, APressRecordsAndALongEnoughReleaseSendsAnAudioMessage) {
  kits::AudioSession::sharedInstance().answerRecordPermissionForTesting(true);
  EXPECT_EQ(panel->row(), 1);
  EXPECT_EQ(panel->cloum(), 1);
  EXPECT_EQ(panel->pageControl(), nullptr);
  // A one-column grid gives its cell the panel's height less 30. For a width of 375 that is 187.5,
  // and the button is 112.5 wide.
  const double h = panel->bounds().height() - 30;
  EXPECT_NEAR(panel->recordButton()->frame().width(), 0.6 * h, 1e-9);
  const cg::Point start = ui::TestDriver::screenCenter(panel->recordButton().get());
  auto t = driver().touchDown(start);
  driver().advance(0.01);
  // Raised on the press, before it is known whether the recording will be sent, cancelled or too
  // short.
  EXPECT_EQ(names(), std::vector<std::string>{"JQAudioRecordEvent"}) << "at once";
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(panel->audioPowerLabel()->text(), "手指上滑,取消发送");
  // 0.45 / 0.00625 is 72, so the power is -88. Counted up from -160 in steps of 0.00625 it gives a
  // level of 0.45, which takes the fourth picture.
  kits::AudioRecorder::setAveragePowerForTesting(-160 + 0.45 / 0.00625);
  driver().advance(0.3);
  driver().settle();
  png("JQIMRecordView_overlay");
  EXPECT_EQ(panel->audioPowerImageView()->image(), JQIMSourceHelper::getImage("im_record_animate_04"));
  const double top = panel->convertPointToView(cg::Point(0, 0), nullptr).y;
  driver().touchMove(t, cg::Point(start.x, top - 60));
  EXPECT_EQ(panel->audioPowerLabel()->text(), "松开手指,取消发送");
  // Back within the limit but still above the panel: the hint returns to the first text, so the
  // cancel zone can be left again without letting go.
  driver().touchMove(t, cg::Point(start.x, top - 10));
  EXPECT_EQ(panel->audioPowerLabel()->text(), "手指上滑,取消发送");
  driver().advance(3);
  // The limit itself still sends; the next test lets go one point higher, at 51, and loses the
  // recording.
  driver().touchMove(t, cg::Point(start.x, top - 50));
  driver().touchUp(t);
  EXPECT_FALSE(overlayShown());
  // The overlay goes with the release, but the message follows once the recorder has reported, so
  // the test waits for it.
  ASSERT_TRUE(pump([&] { return names().size() == 2; }));
  EXPECT_EQ(names()[1], "JQAudioSendEvent") << "exactly 50 above sends";
  auto msg = chat->events[1].second.objectAs<JQIMAudioMessage>();
  ASSERT_NE(msg, nullptr);
  EXPECT_EQ(msg->type(), JQIMMsgTypeAudio);
  EXPECT_TRUE(msg->isSender());
  // The sum of the waits while the finger was down: 0.01 + 0.3 + 3 is 3.31, within the tolerance.
  EXPECT_NEAR(msg->audioDuration(), 3.3, 0.05);
  ASSERT_TRUE(msg->localUrl());
  ASSERT_TRUE(msg->fileName());
  EXPECT_NE(msg->localUrl()->find(*msg->fileName()), std::string::npos);
  EXPECT_TRUE(ns::FileManager::fileExists(msg->localUrl()->substr(2)));
  // Put back to the first picture, so the next press doesn't open with the last level of this one.
  EXPECT_EQ(panel->audioPowerImageView()->image(), JQIMSourceHelper::getImage("im_record_animate_01"));
}

TEST_F(JQIMRecordViewTest, ReleasingInTheCancelZoneOrTooSoonDropsTheRecording) {
  kits::AudioSession::sharedInstance().answerRecordPermissionForTesting(true);
  // Has to exist before the press: the path of the dropped file is known here only from the log.
  jqimct::LogLines log;
  // Three seconds are long enough to send, so the height of the release alone can be what drops
  // this one.
  hold(3, -51);
  EXPECT_EQ(names(), std::vector<std::string>{"JQAudioRecordEvent"});
  EXPECT_EQ(driver().findByText("录音时间太短"), nullptr) << "no tip";
  // The file is gone.
  std::string file;
  // The searched text is 10 characters long, so the path starts 10 further on. If several lines
  // match, the last one counts.
  for (const auto& l : log.lines())
    if (auto at = l.find("file path:"); at != std::string::npos) file = l.substr(at + 10);
  ASSERT_FALSE(file.empty());
  EXPECT_FALSE(ns::FileManager::fileExists(file));

  // Let go inside the panel, outside the cancel zone, so here the short time alone is the reason.
  hold(0.5, 20);
  EXPECT_EQ(names().size(), 2u) << "only the second press's record event";
  EXPECT_NE(driver().findByText("录音时间太短"), nullptr);
}

TEST_F(JQIMRecordViewTest, LevelsPickTheirPictures) {
  // 0.5 and 0.55 lie on two sides of one change of picture. A level below zero takes the first
  // picture, like zero itself.
  struct Case {
    double level;
    const char* image;
  } cases[] = {{-1, "01"}, {0, "01"}, {0.05, "02"}, {0.1, "02"}, {0.2, "03"}, {0.3, "03"}, {0.5, "04"},
               {0.55, "05"}, {0.7, "06"}, {0.8, "07"}, {0.95, "07"}, {1, "07"}};
  for (const auto& c : cases)
    EXPECT_EQ(JQIMRecordView::voiceImageName(c.level), std::string("im_record_animate_") + c.image) << c.level;
  // The same choice made through the panel, to show that the picture is also put into the view.
  panel->audioPowerChange(0.1);
  EXPECT_EQ(panel->audioPowerImageView()->image(), JQIMSourceHelper::getImage("im_record_animate_02"));
}

TEST_F(JQIMRecordViewTest, WithoutTheMicrophoneOnlyTheHelpersPromptShows) {
  kits::AudioSession::sharedInstance().answerRecordPermissionForTesting(false);
  hold(2, 20);
  EXPECT_FALSE(overlayShown());
  // The press is announced even when the microphone is refused, but after two seconds of holding
  // no send event follows.
  EXPECT_EQ(names(), std::vector<std::string>{"JQAudioRecordEvent"});
  ASSERT_NE(panel->audioHelper()->microphoneAlert(), nullptr);
  EXPECT_EQ(panel->audioHelper()->microphoneAlert()->message, "需要启用您的麦克风\n请启用麦克风-设置/隐私/麦克风");
  // Closes the prompt so that it isn't left on the screen after the test.
  panel->audioHelper()->microphoneAlert()->dismissWithClickedButtonIndex(0, false);
}

// --- the customer-service bar -------------------------------------------------------------

class JQIMKeFuTest : public jqimib::InputBarScreen {
 protected:
  // The settings and the list of opened addresses are shared by the process, so each test has to
  // leave them empty.
  void TearDown() override {
    JQIMLayerUtils::resetForTests();
    JQIMSDKConfig::resetForTests();
    ui::URLOpener::resetForTests();
    jqimib::InputBarScreen::TearDown();
  }
  std::shared_ptr<JQIMKeFuMenuView> make(const ns::Value& phone) {
    auto user = std::make_shared<JQIMUser>();
    user->setUserID("kefu01");
    user->setRemark(std::string("在线客服小美"));
    ns::Dictionary ext;
    // A null phone leaves the entry out altogether, which makes a missing number a case of its own
    // beside an empty one.
    if (!phone.isNull()) ext.set("phone", phone);
    user->setUserExt(ext);
    auto v = std::make_shared<JQIMKeFuMenuView>();
    v->setFrame(cg::Rect(0, 80, chat->bounds().width(), 44));
    v->setBackgroundColor(cg::Color::white());
    v->setUser(user);
    chat->addSubview(v);
    driver().settle();
    return v;
  }
  static std::vector<std::string> opened() { return ui::URLOpener::shared().openedURLs(); }
};

TEST_F(JQIMKeFuTest, PictureAndNameAreCentredTogether) {
  auto v = make(ns::Value());
  const double w = v->bounds().width();
  const double nameWidth = v->centerMenuBtn()->frame().width();
  EXPECT_GT(nameWidth, 50);
  // Picture and name are centred as one block, with 50 for the picture and the gap. For a width of
  // 375 and a name of 90 the block is 140, so the picture starts at 117.5 and the name ends at
  // 257.5.
  EXPECT_NEAR(v->face()->frame().minX(), w / 2 - (nameWidth + 50) / 2, 1e-9);
  EXPECT_NEAR(v->centerMenuBtn()->frame().minX(), v->face()->frame().maxX() + 10, 1e-9);
  EXPECT_NEAR((v->face()->frame().minX() + v->centerMenuBtn()->frame().maxX()) / 2, w / 2, 1e-9);
  EXPECT_TRUE(jqimsb::rectNear(v->rightMenuBtn()->frame(), cg::Rect(w - 50, 0, 50, 44)));
  // One point wide and directly left of the button, which begins at w - 50.
  EXPECT_TRUE(jqimsb::rectNear(v->line2()->frame(), cg::Rect(w - 51, 0, 1, 44)));
  EXPECT_EQ(v->centerMenuBtn()->currentTitle(), "在线客服小美");
  EXPECT_EQ(v->face()->image(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  EXPECT_TRUE(v->reddot()->isHidden());
  v->showReddot(true);
  EXPECT_FALSE(v->reddot()->isHidden());
  auto tip = std::make_shared<JQIMAcceptOrderTip>(cg::Rect((chat->bounds().width() - 150) / 2, 300, 150, 35));
  chat->addSubview(tip);
  driver().settle();
  png("JQIMKeFuMenuView_and_tip");
  // At scale 1 a point is one pixel, so view coordinates can be used for the picture without
  // conversion.
  auto bmp = driver().renderScreen(1);
  auto dot = v->reddot()->convertRectToView(v->reddot()->bounds(), nullptr);
  auto p = bmp->pixelAt(static_cast<int>(dot.midX()), static_cast<int>(dot.midY()));
  // Bounds and not an exact colour, so slight differences in drawing the dot don't matter.
  EXPECT_TRUE(p.r > 200 && p.g < 60 && p.b < 60);
  v->showReddot(false);
  EXPECT_TRUE(v->reddot()->isHidden());
  EXPECT_EQ(tip->titleLable()->text(), "消息收取中");
  EXPECT_TRUE(tip->indicator()->isAnimating());
  // The label takes the 100 to the right of the indicator's part, which fills the tip's width of
  // 150.
  EXPECT_TRUE(jqimsb::rectNear(tip->titleLable()->frame(), cg::Rect(50, 0, 100, 35)));
  EXPECT_TRUE(jqimsb::rectNear(tip->indicator()->frame(), cg::Rect(20, 0, 20, 35)));
  auto grey = bmp->pixelAt(static_cast<int>(tip->frame().minX() + 140), static_cast<int>(64 + 300 + 3));
  EXPECT_NEAR(grey.r, 0x66, 3);
  int called = 0;
  v->setBlock([&] { ++called; });
  driver().tap(v->leftMenuBtn().get());
  EXPECT_EQ(called, 1);
}

TEST_F(JQIMKeFuTest, DialsTheAgentsNumberElseTheConfiguredOneElseShowsATip) {
  // The fallback for each case below whose own number can't be dialled.
  JQIMSDKConfig::setItemsOverFile(ns::Dictionary{{JQIMKeFuMenuView::kTelephoneSetting, "95500"}});
  // Digits with blanks, "+", "-", "#" and "*" are dialled, with all of these but "-"
  // percent-encoded. Text with other characters is refused as a whole and not trimmed to its
  // digits, and a number that isn't text is refused too.
  struct Case {
    ns::Value phone;
    const char* url;
  } cases[] = {
      {ns::Value("400 820-8888"), "tel:400%20820-8888"},
      {ns::Value("+86 10 1234#5*"), "tel:%2B86%2010%201234%235%2A"},
      {ns::Value(""), "tel:95500"},
      {ns::Value(), "tel:95500"},
      {ns::Value("1;rm -rf"), "tel:95500"},
      {ns::Value("123/../x"), "tel:95500"},
      {ns::Value(int64_t(12345)), "tel:95500"},
  };
  for (const auto& c : cases) {
    // Empties the list, so that exactly one address is expected in each round.
    ui::URLOpener::resetForTests();
    auto v = make(c.phone);
    driver().tap(v->rightMenuBtn().get());
    EXPECT_EQ(opened(), std::vector<std::string>{c.url}) << c.phone.stringValue();
    // The next view gets the same frame, so this one is taken away before the next tap.
    v->removeFromSuperview();
  }
  ui::URLOpener::resetForTests();
  JQIMSDKConfig::resetForTests();
  // The configured number has to pass the same test as the agent's: this text fails it, so nothing
  // is dialled and the tip is shown.
  JQIMSDKConfig::setItemsOverFile(ns::Dictionary{{JQIMKeFuMenuView::kTelephoneSetting, "call me"}});
  auto v = make(ns::Value(""));
  driver().tap(v->rightMenuBtn().get());
  EXPECT_TRUE(opened().empty());
  EXPECT_NE(driver().findByText("未获取到客服电话号码"), nullptr);
  driver().advance(1.6);
  EXPECT_EQ(driver().findByText("未获取到客服电话号码"), nullptr) << "gone after a second";
}

}  // namespace
