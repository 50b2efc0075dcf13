/*
 * Shows message boxes through the public entry points on a test screen 667 points high, taps their
 * buttons and checks what the block, the delegate, the window and the list of shown boxes report.
 * The fixture brings a new screen for each test, while the style hook, the device facts, the theme
 * and the shown-box list are global. Hence a hook, the tablet idiom or the theme has to be in
 * place before the box is made. Layout is checked by frame arithmetic, and the look by reading
 * pixels from a rendered screen.
 */
#include "KVXUIMessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>
#include <algorithm>

#include "device/Device.h"
#include "dispatch/Queue.h"
#include "kvxControlsTestSupport.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "ui/Controls.h"

namespace {

// Box and entry points take the delegate as a weak_ptr, so a test must hold its recorder in a
// shared_ptr for as long as it expects clicks.
struct MessageBoxRecorder : KVXUIMessageBoxDelegate {
  std::vector<std::pair<int64_t, int64_t>> clicks;  // box tag, index
  void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& box, int64_t index) override {
    clicks.emplace_back(box.tag(), index);
  }
};

// The application's style hook, as the app object supplies it.
struct StyleHook {
  // The hook is registered under class and selector name, not for one box, so it styles the boxes
  // made while this object lives. Entries of extra are put in last, on top of the defaults.
  explicit StyleHook(ns::Dictionary extra = {}) {
    // extra is captured by value because the hook runs long after the constructor's argument is
    // gone.
    kvxRegisterSelector("KVXUIMessageBox", "kvxMsgBoxSetProperties:", [extra](ns::Object& self, const ns::Array&) {
      // The hook can style in two ways: by setting properties on the box itself, as with this
      // font, and by the dictionary it returns. StyleHookLook checks both.
      if (auto* box = dynamic_cast<KVXUIMessageBox*>(&self)) box->setM_TitleFont(cg::Font("HelveticaNeue", 18));
      ns::Dictionary d{{"kvxMsgBoxXMargin", "30"},
                       {"kvxMsgBoxBackColor", "255,255,255,0.9"},
                       {"kvxMsgBoxTitleBackColor", "241,241,241,0.9"},
                       {"kvxMsgBoxCornRadius", "4.5"},
                       {"kvxMsgBoxTitleAlignment", "center"},
                       {"kvxMsgBoxSepLinePos", "top"}};
      for (const auto& [k, v] : extra) d.set(k, v);
      return ns::Value(d);
    });
  }
  // Without this, boxes of later tests would still be styled, and those that count on the plain
  // look would fail.
  ~StyleHook() { kvxUnregisterSelector("KVXUIMessageBox", "kvxMsgBoxSetProperties:"); }
};

class MessageBoxTest : public ::testing::Test {
 protected:
  uitest::Screen screen;
  // Gives nullptr when nothing was shown and also when a platform alert came back instead, so
  // callers assert the result before using it.
  KVXUIMessageBoxPtr box(const ui::ViewPtr& v) { return std::dynamic_pointer_cast<KVXUIMessageBox>(v); }
  ui::Button* button(const std::string& title) {
    return dynamic_cast<ui::Button*>(screen.driver.findByText(title));
  }
  // Cut to whole points, because the expected text heights are multiples of the truncated line
  // height plus 3.
  double lineHeight() const { return std::trunc(cg::Font("HelveticaNeue", 15).lineHeight()); }
  // Ink of the box's content area.
  uitest::InkRows contentInk(KVXUIMessageBox& b) {
    // Pending animation has to finish first, otherwise the ink would be read from a box still on
    // its way to its final place.
    screen.driver.settle();
    return uitest::inkRows(screen.driver, b.m_pTextView()->convertRectToView(b.m_pTextView()->bounds(), nullptr));
  }
};

}  // namespace

TEST_F(MessageBoxTest, EmptyContentAndDuplicatesShowNothing) {
  EXPECT_EQ(kvxShowMessage(""), nullptr);
  auto first = kvxShowMessage("Network error");
  ASSERT_TRUE(first);
  // Must run while the first box is still up: the comparison is with the box on top of the window,
  // ignoring case, not with earlier messages.
  EXPECT_EQ(kvxShowMessage("NETWORK ERROR"), nullptr);
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().size(), 1u);
  auto b = box(first);
  EXPECT_EQ(b->m_nsTitle(), "系统提示");
  EXPECT_EQ(b->m_nType(), 1);
  EXPECT_TRUE(button("确定"));
  EXPECT_FALSE(b->bDismiss());
}

TEST_F(MessageBoxTest, ContentHeightByLines) {
  auto one = box(kvxShowMessageBox("short", "", {}, 1, nullptr));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->m_pTextView()->frame().size.height, 30);
  EXPECT_EQ(one->m_pTextView()->textAlignment, cg::TextAlignment::Center);
  // Box height is the text height plus fixed parts: 94 + 30 + 50 = 174 for a single line.
  EXPECT_EQ(one->m_fBoxHeight(), 94 + 30 + 50);
  one->hide();

  // Where 60 letters wrap depends on the font's widths, so three to five lines are accepted. With
  // a line height of 17, that would be 60, 80 or 100 points.
  auto two = box(kvxShowMessageBox(std::string(60, 'w'), "", {}, 1, nullptr));
  ASSERT_TRUE(two);
  double L = lineHeight();
  double h = two->m_pTextView()->frame().size.height;
  EXPECT_TRUE(h == 3 * (L + 3) || h == 4 * (L + 3) || h == 5 * (L + 3)) << h;
  EXPECT_EQ(two->m_pTextView()->textAlignment, cg::TextAlignment::Left);
  two->hide();

  std::string longText;
  // 200 times 8 characters make 1600, far more than fits, so the height limit takes effect.
  for (int i = 0; i < 200; ++i) longText += "一行很长的内容。";
  auto big = box(kvxShowMessageBox(longText, "", {}, 3, nullptr));
  ASSERT_TRUE(big);
  // The limit is 667 - 20 - 88 = 559. The box becomes 559 + 50 = 609 high and the text view 559 -
  // 70 = 489; the rest of the text has to be scrolled.
  double cap = 667 - 20 - 88;
  EXPECT_EQ(big->m_fBoxHeight(), cap + 50);
  EXPECT_EQ(big->m_pTextView()->frame().size.height, cap - 70);
}

TEST_F(MessageBoxTest, ButtonIndexesByType) {
  // The index follows the button's role, not its place: with cancel on the left, cancel still
  // reports 1 and OK 0. A type 2 box has cancel as its single button, and there it reports 0.
  struct Case {
    int32_t type;
    const char* press;
    int64_t index;
    bool leftCancel;
  } cases[] = {{1, "确定", 0, false}, {2, "取消", 0, false}, {3, "确定", 0, false},
               {3, "取消", 1, false}, {3, "取消", 1, true},  {3, "确定", 0, true}};
  for (const auto& c : cases) {
    // Made before the box and destroyed at the end of the pass, so a left-cancel setting does not
    // reach the next case.
    StyleHook hook(c.leftCancel ? ns::Dictionary{{"kvxMsgBoxLeftCancel", "1"}} : ns::Dictionary{});
    auto rec = std::make_shared<MessageBoxRecorder>();
    std::vector<int64_t> blockIndexes;
    auto b = box(kvxShowMessageBoxWithDelegate("content", "", {}, c.type, rec,
                                               [&](int64_t i) { blockIndexes.push_back(i); }));
    ASSERT_TRUE(b);
    // Left and right are compared just for type 3, the type that shows both buttons.
    if (c.type == 3) {
      double okX = b->ButtonOK()->frame().origin.x, cancelX = b->ButtonCancel()->frame().origin.x;
      EXPECT_EQ(okX < cancelX, !c.leftCancel);
    }
    auto* btn = button(c.press);
    ASSERT_TRUE(btn) << c.press;
    screen.driver.tap(btn);
    EXPECT_EQ(blockIndexes, std::vector<int64_t>{c.index}) << c.type << c.press;
    ASSERT_EQ(rec->clicks.size(), 1u);
    EXPECT_EQ(rec->clicks[0].second, c.index);
    EXPECT_TRUE(b->bDismiss());
    EXPECT_FALSE(b->superview());
    EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 0);
  }
}

TEST_F(MessageBoxTest, TypeZeroGoesAtFirstTouchAndCloseButtonTellsNobody) {
  auto rec = std::make_shared<MessageBoxRecorder>();
  bool called = false;
  // The Ex form is used because it passes type 0 on as it is and takes the close-button flag; the
  // form called on a view would turn 0 into 1.
  auto b = box(kvxShowMessageBoxEx("touch me", "", {}, 0, rec, false, [&](int64_t) { called = true; }, false));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->ButtonOK()->isHidden());
  screen.driver.tapAt(cg::Point(30, 30));
  screen.driver.settle();
  EXPECT_TRUE(b->bDismiss());
  EXPECT_FALSE(b->superview());

  auto c = box(kvxShowMessageBoxEx("with close", "", {}, 3, rec, true, [&](int64_t) { called = true; }, false));
  ASSERT_TRUE(c && c->ButtonClose());
  EXPECT_EQ(c->ButtonClose()->tag(), kvxMsgBoxTagClose);
  screen.driver.tap(c->ButtonClose().get());
  EXPECT_TRUE(c->bDismiss());
  // Block and recorder are shared by both boxes, so these two checks cover the touch on the type 0
  // box as well as the close button.
  EXPECT_FALSE(called);
  EXPECT_TRUE(rec->clicks.empty());
}

TEST_F(MessageBoxTest, StyleHookLook) {
  StyleHook hook;
  auto b = box(kvxShowMessage("styled"));
  ASSERT_TRUE(b);
  // The margin of 30 from the hook moves the text view to x = 47, that is 30 + 17.
  EXPECT_EQ(b->m_pTextView()->frame().origin.x, 47);
  EXPECT_EQ(b->m_TitleFont().fontName(), "HelveticaNeue");
  EXPECT_EQ(b->m_TitleFont().pointSize(), 18);
  EXPECT_EQ(b->nTitleAligment(), 1u);
  EXPECT_EQ(b->nsBackColor(), "255,255,255,0.9");
  EXPECT_EQ(b->nsTitleBackColor(), "241,241,241,0.9");
  // The shipped button pictures load, so no separator lines are drawn.
  EXPECT_TRUE(b->ButtonOK()->currentBackgroundImage());
  EXPECT_FALSE(b->viewWithTag(kvxMsgBoxTagSepHorizontal));
}

TEST_F(MessageBoxTest, MissingPicturesBringSeparatorLines) {
  kvxtest::Bundle bundle;  // an app bundle without pictures
  auto b = box(kvxShowMessageBox("lines", "", {}, 3, nullptr));
  ASSERT_TRUE(b);
  auto* h = b->viewWithTag(kvxMsgBoxTagSepHorizontal);
  auto* v = b->viewWithTag(kvxMsgBoxTagSepVertical);
  ASSERT_TRUE(h && v);
  EXPECT_EQ(b->nSeperLineForBottom(), 1u);
  // The text view's lower edge is truncated before the offsets are added. An edge at 204.6 counts
  // as 204, which puts the line at 214 and the buttons at 224.
  double bottom = std::trunc(b->m_pTextView()->frame().origin.y + b->m_pTextView()->frame().size.height);
  EXPECT_EQ(h->frame().origin.y, bottom + 10);
  EXPECT_EQ(b->ButtonOK()->frame().origin.y, bottom + 20);
}

TEST_F(MessageBoxTest, SecondBoxHidesFirstAndBringsItBack) {
  auto first = box(kvxShowMessage("first"));
  auto second = box(kvxShowMessage("second"));
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->isHidden());
  EXPECT_FALSE(second->isHidden());
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 2);
  // Both boxes have a button with this text, and the tap has to land on the visible one. The same
  // lookup further down reaches the first box, since the second has gone by then.
  screen.driver.tap(button("确定"));
  EXPECT_TRUE(second->bDismiss());
  EXPECT_FALSE(first->isHidden());
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().size(), 1u);
  // The dimming view belongs to the first box and stays while it is up.
  EXPECT_TRUE(screen.window->viewWithTag(kvxTagDimmingView));
  screen.driver.tap(button("确定"));
  EXPECT_FALSE(screen.window->viewWithTag(kvxTagDimmingView));
}

TEST_F(MessageBoxTest, ViewFormTurnsTypeZeroIntoOneAndKeepsTag) {
  auto rec = std::make_shared<MessageBoxRecorder>();
  auto b = showMessageBox(*screen.window, "from a view", 0, 77, rec);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->m_nType(), 1);
  EXPECT_EQ(b->tag(), 77);
  // Another tag does not make it another message: the content alone, ignoring case, decides that
  // this is a duplicate.
  EXPECT_EQ(showMessageBox(*screen.window, "FROM A VIEW", 1, 78), nullptr);
  screen.driver.tap(button("确定"));
  ASSERT_EQ(rec->clicks.size(), 1u);
  EXPECT_EQ(rec->clicks[0], (std::pair<int64_t, int64_t>{77, 0}));
}

TEST_F(MessageBoxTest, BlockMayShowAnotherBoxAsIfAlone) {
  KVXUIMessageBoxPtr inner;
  // The block opens a new box while the press on the old one is still being handled. Afterwards
  // the inner box must be visible and the one box listed and counted, not hidden behind or counted
  // with the outer one.
  kvxShowMessageBox("outer", "", {}, 1, [&](int64_t) { inner = box(kvxShowMessage("inner")); });
  screen.driver.tap(button("确定"));
  ASSERT_TRUE(inner);
  EXPECT_FALSE(inner->isHidden());
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().size(), 1u);
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 1);
}

TEST_F(MessageBoxTest, CallerWaitsByRunningTheMainLoop) {
  auto b = box(kvxShowMessageBox("wait", "", {}, 3, nullptr));
  ASSERT_TRUE(b);
  // The press is queued on the main queue, which this test is itself occupying, so it can run only
  // when the wait turns the loop. If the wait merely blocked, it would reach the limit and return
  // false. The capture by value keeps the box alive until then.
  gcd::async(gcd::mainQueue(), [b] { b->OnButtonClick(b->ButtonCancel().get()); });
  EXPECT_TRUE(kvxWaitForMessageBox(b, 1.0));
}

TEST_F(MessageBoxTest, TabletShowsPlatformAlerts) {
  // The idiom decides between the drawn box and a platform alert, so it is switched before the
  // first message.
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
  std::vector<int64_t> got;
  auto v = kvxShowMessageBox("pad", "", {"Yes", "No"}, 3, [&](int64_t i) { got.push_back(i); });
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(v);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "Yes");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "No");
  alert->pressButtonAtIndex(1);
  EXPECT_EQ(got, std::vector<int64_t>{1});

  // The box's own road: the second button always reads the default cancel text.
  auto rec = std::make_shared<MessageBoxRecorder>();
  auto b = KVXUIMessageBox::initWithFrame(ui::Screen::mainScreen().bounds(), 3, rec);
  b->setM_nsContent("own road");
  b->setButtonText("OK", "Not now");
  // On a tablet the box stays off the window and serves as the alert's delegate. Pressing the
  // alert's button 0 therefore passes through the box to the recorder with the same index.
  b->showForView(nullptr, false);
  ASSERT_TRUE(b->MacAlertView());
  EXPECT_EQ(b->MacAlertView()->buttonTitleAtIndex(1), "取消");
  EXPECT_FALSE(b->superview());
  b->MacAlertView()->pressButtonAtIndex(0);
  ASSERT_EQ(rec->clicks.size(), 1u);
  EXPECT_EQ(rec->clicks[0].second, 0);
  dev::resetForTests();
}

TEST(kvxblock, BlockGetsIndexAndDelegateComesBack) {
  uitest::Screen screen;
  struct D : ui::AlertViewDelegate {
    int clicks = 0;
    void clickedButtonAtIndex(ui::AlertView&, int64_t) override { ++clicks; }
  };
  auto d = std::make_shared<D>();
  auto alert = std::make_shared<ui::AlertView>("t", "m", d, "OK", std::vector<std::string>{"Other"});
  int64_t got = -1;
  kvxconfig(*alert, [&](int64_t i) { got = i; });
  // A second block replaces the first instead of joining it: pressing button 1 gives 1 + 100 =
  // 101, where the first block would have left 1.
  kvxshowWithCompletionHandler(alert, [&](int64_t i) { got = i + 100; });
  alert->pressButtonAtIndex(1);
  EXPECT_EQ(got, 101);
  EXPECT_EQ(d->clicks, 0);
  // After two configurations in a row, the delegate given back is still the original one, although
  // it saw no click itself.
  EXPECT_EQ(alert->delegate().lock(), d);

  auto sheet = std::make_shared<ui::ActionSheet>("s", std::weak_ptr<ui::ActionSheetDelegate>(), "Cancel",
                                                 std::nullopt, std::vector<std::string>{"A"});
  int64_t sheetGot = -1;
  // The sheet has no delegate of its own, and the block must still get the index.
  kvxshowInView(sheet, screen.window.get(), [&](int64_t i) { sheetGot = i; });
  sheet->pressButtonAtIndex(0);
  EXPECT_EQ(sheetGot, 0);
}

TEST_F(MessageBoxTest, RenderedOverScreenInBothThemes) {
  StyleHook hook;
  for (int theme : {0, 1}) {
    // Set before the page is built, because the page and label colours are read from the current
    // theme.
    kvxSetCurrentThemeIndex(theme);
    auto page = ui::View::make(screen.window->bounds());
    page->setBackgroundColor(kvxThemeBackgroundColor());
    auto label = std::make_shared<ui::Label>(cg::Rect(20, 80, 335, 30));
    label->setText("自选股  600000  浦发银行");
    label->setTextColor(kvxThemeTextColorLabel());
    page->addSubview(label);
    screen.window->addSubview(page);
    auto b = box(kvxShowMessageBox("委托已提交，合同号 12345。是否继续下单？", "", {}, 3, nullptr));
    ASSERT_TRUE(b);
    screen.driver.advance(0.5);
    auto path = kvx::testing::appHome() / (theme == 0 ? "msgbox_dark.png" : "msgbox_white.png");
    ASSERT_TRUE(screen.driver.writeScreenPNG(path.string(), 1));
    // At scale 1 a pixel equals a point, so frame values can be used directly as pixel positions.
    auto bmp = screen.driver.renderScreen(1);
    // Outside the panel: the page under the 30 % dimming.
    cg::Pixel outside = bmp->pixelAt(5, 600);
    // Red value of the page in each theme. Dimmed by 30 % it becomes 48 * 0.7 = 33.6 or 249 * 0.7
    // = 174.3, with 3 allowed for rounding.
    double base = theme == 0 ? 48 : 249;
    EXPECT_NEAR(outside.r, base * 0.7, 3);
    // Inside the panel below the title band: white at 90 % over the dimmed page.
    double top = 667 / 2.0 - std::round(b->m_fBoxHeight() / 2);
    cg::Pixel panel = bmp->pixelAt(187, static_cast<int>(top + 70));
    EXPECT_GT(panel.r, 225);
    // The title band is light grey, darker than the panel.
    cg::Pixel band = bmp->pixelAt(30, static_cast<int>(top + 8));
    EXPECT_LT(band.r, panel.r + 1);
    // Box and page both go before the next pass, so the second theme is drawn with one page and
    // one dimming.
    b->hide();
    page->removeFromSuperview();
  }
}

TEST_F(MessageBoxTest, AnimationStopTakesBoxOffTheWindowOnly) {
  auto b = box(kvxShowMessage("stop"));
  ASSERT_TRUE(b);
  // Called directly and with an arbitrary animation name. Afterwards the box is dismissed and off
  // the window yet still listed, so being in the list does not prove that a box is on screen.
  b->animationDidStop("any", true, nullptr);
  EXPECT_TRUE(b->bDismiss());
  EXPECT_FALSE(b->superview());
  EXPECT_FALSE(screen.window->viewWithTag(kvxTagDimmingView));
  EXPECT_EQ(KVXUIMessageBox::shownBoxCount(), 1);  // count and list untouched
  EXPECT_EQ(KVXUIMessageBox::shownBoxes().size(), 1u);
}

TEST_F(MessageBoxTest, TextAttributesColourTheFirstOccurrenceOnly) {
  std::string warning = "委托价格超过涨停价，交易可能不会成功。";
  std::string notice = "该股票已进入退市整理期。";
  std::string content = "委托账号: A880001001\r\n证券代码: 600001\r\n\r\n" + warning + "\r\n确认卖出该证券?\r\n\r\n" + notice;
  auto b = box(kvxShowMessageBox(content, "", {}, 3, nullptr));
  ASSERT_TRUE(b);
  screen.driver.advance(0.5);
  EXPECT_TRUE(contentInk(*b).red.empty());  // plain until asked

  cg::TextAttributes red;
  red.foregroundColor = cg::Color::rgb255(228, 57, 60);
  red.font = cg::Font::named("HelveticaNeue", 13);
  b->setTextArrtibutes(red, warning);
  b->setTextArrtibutes(red, notice);  // runs pile up
  // A text that does not occur and an empty text are both accepted and must leave the string and
  // the earlier colours as they were.
  b->setTextArrtibutes(red, "not in the box");
  b->setTextArrtibutes(red, "");
  const auto& a = b->m_pTextView()->attributedText();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->string(), content);
  auto colourAt = [&](const std::string& part) {
    // find counts bytes, while attributes are addressed in UTF-16 units, so the part before the
    // match is converted. The warning starts at byte 50 but at unit 34, as each of the 8 Chinese
    // characters before it takes 3 bytes and one unit.
    return a->attributesAt(ns::utf16Length(content.substr(0, content.find(part)))).foregroundColor;
  };
  EXPECT_EQ(colourAt(warning), red.foregroundColor);
  EXPECT_EQ(colourAt(notice), red.foregroundColor);
  // No colour is stored at all for untouched text, as opposed to a dark one being set.
  EXPECT_FALSE(colourAt("确认卖出"));
  EXPECT_FALSE(colourAt("委托账号"));

  // Drawn: the account and code lines above the warning are dark, the warning red, the
  // question between the two red parts dark again; no row carries both.
  auto ink = contentInk(*b);
  const auto& redRows = ink.red;
  const auto& darkRows = ink.dark;
  ASSERT_FALSE(redRows.empty());
  ASSERT_FALSE(darkRows.empty());
  EXPECT_LT(darkRows.front(), redRows.front());
  bool darkBetween = std::any_of(darkRows.begin(), darkRows.end(),
                                 [&](int y) { return y > redRows.front() && y < redRows.back(); });
  EXPECT_TRUE(darkBetween);
  for (int y : redRows) EXPECT_EQ(std::count(darkRows.begin(), darkRows.end(), y), 0) << y;
}

TEST_F(MessageBoxTest, TextAttributesSetBeforeShowingAreDrawnAndANewContentStartsPlain) {
  // Built by hand because the entry points show the box at once, leaving no moment to set
  // attributes beforehand.
  auto b = KVXUIMessageBox::initWithFrame(cg::Rect(), 1, {});
  b->setM_nsContent("普通文字\r\n红色文字");
  cg::TextAttributes red;
  red.foregroundColor = cg::Color::rgb255(228, 57, 60);
  b->setTextArrtibutes(red, "红色文字");
  b->showForView(screen.window.get());
  ASSERT_TRUE(b->m_pTextView()->attributedText());
  EXPECT_FALSE(contentInk(*b).red.empty());
  b->hide();
  // The new content contains the coloured words again, which shows that old attributes are dropped
  // rather than matched anew.
  b->setM_nsContent("红色文字 no more");
  b->showForView(screen.window.get());
  EXPECT_FALSE(b->m_pTextView()->attributedText());
}

// The style's see-through colours tint the box, but a red button under it does not show through.
TEST_F(MessageBoxTest, ThePanelHidesWhatLiesUnderIt) {
  StyleHook hook;
  auto page = ui::View::make(screen.window->bounds());
  // On this page green tells most: it is 57 here, against at least 235 expected on the box.
  page->setBackgroundColor(cg::Color::rgb255(228, 57, 60));
  screen.window->addSubview(page);
  auto b = box(kvxShowMessageBox("买入数量必须为100股的整数倍", "", {}, 3, nullptr));
  ASSERT_TRUE(b);
  screen.driver.advance(0.5);
  auto bmp = screen.driver.renderScreen(1);
  double top = 667 / 2.0 - std::round(b->m_fBoxHeight() / 2);
  // One row in the title band and one in the panel below it, as the two have separate see-through
  // colours.
  for (int y : {static_cast<int>(top + 24), static_cast<int>(top + 70)}) {
    cg::Pixel p = bmp->pixelAt(187, y);
    // Plain blending of 90 % white over the dimmed page would give green 229.5 + 4 = 233.5 and red
    // 229.5 + 16 = 245.5. That misses both this bound and the tolerance of 2 between red and
    // green.
    EXPECT_GE(static_cast<int>(p.g), 235) << "red under the box at y " << y;
    EXPECT_NEAR(static_cast<int>(p.r), static_cast<int>(p.g), 2) << y;
  }
  b->hide();
  page->removeFromSuperview();
}
