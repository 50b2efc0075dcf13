/*
 * Builds and runs the chat input bar. Its state is shared by three sources of events: taps on the
 * mode buttons, the keyboard notices and the text field's callbacks. The mode (keyBoardType_) and
 * the open panel decide whether a keyboard notice may move the bar, so these are updated before
 * the field gains or loses focus. The bar's height is the input row plus an open panel, while its
 * distance from its resting place is kept apart in moveOffset_. Edits end in textDidChange, which
 * resizes the row and tells the delegate.
 */
#include "JQIMToolBar.h"

#include <algorithm>
#include <cmath>

#include "JQIMColorHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKHelper.h"
#include "JQIMSourceHelper.h"
#include "JQIMTextBinding.h"
#include "JQViewTheme.h"
#include "ui/Window.h"

namespace {

cg::Color toolBarGrey() { return JQIMColorHelper::stringToColor(std::string("#cccccc")).value_or(cg::Color::lightGray()); }

// The UTF-16 range of the text's last code point.
ns::Range lastCodePoint(const cg::AttributedString& a) {
  const std::string& s = a.string();
  // Steps back over UTF-8 continuation bytes (10xxxxxx), then over the lead byte. For "a" followed
  // by a four-byte emoji, i goes from 5 to 2 and then to 1; the tail is two UTF-16 units long, so
  // the result is {1, 2}. Empty text gives {0, 0}.
  size_t i = s.size();
  while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i;
  if (i > 0) --i;
  const size_t n = cg::AttributedString(s.substr(i)).length();
  return {a.length() - n, n};
}

}  // namespace

std::shared_ptr<JQIMToolBar> JQIMToolBar::create(const cg::Rect& frame, int64_t toolBarType) {
  auto bar = std::make_shared<JQIMToolBar>(frame);
  // setUp calls shared_from_this, which needs a shared_ptr that already owns the bar, so this work
  // can't be done in the constructor. A bar made without create has no field or buttons.
  bar->setUp(toolBarType);
  return bar;
}

JQIMToolBar::JQIMToolBar(const cg::Rect& frame) : ui::View(frame) {}

JQIMToolBar::~JQIMToolBar() {
  // Walks the members, not the getters, so panels that were never opened stay null and are skipped
  // instead of being built here.
  for (const auto& panel : std::vector<std::shared_ptr<ui::View>>{emotionView_, toolView_, recordView_})
    if (panel) removeCss(panel);
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  if (auto m = manager_.lock()) m->unRegisterDelegate(this);
}

std::shared_ptr<ui::Button> JQIMToolBar::makeButton(const std::string& image) {
  auto b = std::make_shared<ui::Button>();
  b->setImage(JQIMSourceHelper::getImage(image), ui::ControlStateNormal);
  b->imageEdgeInsets = cg::EdgeInsets(3, 3, 3, 3);
  // The handler is stored in the button itself; capturing the shared_ptr would make the button own
  // itself and never be freed.
  ui::Button* raw = b.get();
  b->addTarget(this, [this, raw](ui::Control&, const ui::Event*) { modeButtonClick(*raw); }, ui::ControlEventTouchUpInside);
  return b;
}

void JQIMToolBar::setUp(int64_t type) {
  const cg::Rect f = frame();
  // Both heights start equal. toolBarHeight_ then follows the text, while menuBarHeight_ keeps
  // this starting value.
  toolBarHeight_ = menuBarHeight_ = f.height();
  tooBarType_ = type;
  keyBoardType_ = kModeKeyboard;
  const double scale = ui::Screen::mainScreen().scale();
  // One physical pixel in points: a scale of 3 gives 1/3. A scale of 0 falls back to 1 instead of
  // dividing by zero.
  lineWidth_ = scale > 0 ? 1 / scale : 1;
  layer()->setBorderWidth(lineWidth_);
  layer()->setBorderColor(toolBarGrey());
  addCssClass(std::static_pointer_cast<ui::View>(shared_from_this()), ".IMBground");

  tooBar_ = std::make_shared<ui::View>(cg::Rect(0, 0, f.width(), toolBarHeight_));
  tooBar_->setBackgroundColor(cg::Color::clear());
  switchBar_ = std::make_shared<ui::Button>();
  switchBar_->setImage(JQIMSourceHelper::getImage("im_but_keyboardDown"), ui::ControlStateNormal);
  switchBar_->addTarget(this, [this](ui::Control&, const ui::Event*) { switchToolBar(); }, ui::ControlEventTouchUpInside);
  tooBar_->addSubview(switchBar_);
  separator_ = std::make_shared<ui::View>();
  separator_->setBackgroundColor(toolBarGrey());
  tooBar_->addSubview(separator_);

  const double h0 = f.height();
  record_ = makeButton("im_icon_voice");
  // A square with 4 points above and below: 42 x 42 in a bar 50 high. layoutSubviews takes the
  // size and y of all three mode buttons from this frame, so it must be set before the first
  // layout.
  record_->setFrame(cg::Rect(3, 4, h0 - 8, h0 - 8));
  tooBar_->addSubview(record_);

  input_ = std::make_shared<JQIMToolBarTextView>(cg::Rect(0, 0, 100, 34));
  input_->setBackgroundColor(cg::Color::white());
  input_->setFont(cg::Font::systemFont(15));
  input_->layer()->setBorderWidth(lineWidth_);
  input_->layer()->setBorderColor(toolBarGrey());
  input_->layer()->setCornerRadius(5);
  input_->setClipsToBounds(true);
  input_->returnKeyType = ui::ReturnKeyType::Send;
  input_->setDelegate(std::static_pointer_cast<JQIMToolBar>(shared_from_this()));
  tooBar_->addSubview(input_);

  expression_ = makeButton("im_icon_face_normal");
  tooBar_->addSubview(expression_);
  tool_ = makeButton("im_but_tool");
  tooBar_->addSubview(tool_);
  layoutSubviews();
  // The first line's caret is where the growth rule starts from.
  previousRect_ = cg::Rect(0, input_->caretRectForPosition(0).height(), 0, 0);

  if (tooBarType_ != 0)
    addSubview(menuBar());
  else
    addSubview(tooBar_);

  // The handlers hold the bar weakly; a strong pointer in the notification center would keep it
  // alive, and the destructor that removes the observers would never run.
  std::weak_ptr<JQIMToolBar> weak = std::static_pointer_cast<JQIMToolBar>(shared_from_this());
  auto& nc = ns::NotificationCenter::defaultCenter();
  nc.addObserver(
      this,
      [weak](const ns::Notification& n) {
        if (auto self = weak.lock()) self->keyboardWillShow(n);
      },
      ui::KeyboardWillShowNotification);
  nc.addObserver(
      this,
      [weak](const ns::Notification& n) {
        if (auto self = weak.lock()) self->keyboardWillHide(n);
      },
      ui::KeyboardWillHideNotification);
  auto manager = JQIMManager::shareInstance();
  manager->registerDelegate(std::static_pointer_cast<JQIMToolBar>(shared_from_this()));
  manager_ = manager;
}

void JQIMToolBar::layoutSubviews() {
  // A layout can come before setUp has made the parts.
  if (!input_) return;
  const double w = bounds().width();
  switchBar_->setFrame(tooBarType_ != 0 ? cg::Rect(0, 0, 50, 50) : cg::Rect());
  // An empty button would still draw its picture at its own size.
  switchBar_->setHidden(tooBarType_ == 0);
  separator_->setHidden(tooBarType_ != 1);
  separator_->setFrame(cg::Rect(switchBar_->frame().maxX(), 0, lineWidth_, toolBarHeight_ - 6));
  // Without the switch button its frame is empty, so maxX is 0 and the row starts at 3.
  const double left = switchBar_->frame().maxX() > 0 ? switchBar_->frame().maxX() : 3;
  cg::Rect vf = record_->frame();
  vf.origin.x = left;
  record_->setFrame(vf);
  // The field starts right of the voice button, so that the button stays reachable.
  const double y = vf.minY() + 4;
  // The width leaves room for three buttons, the gaps and the switch button. With w = 375, type 0
  // and buttons of 42, the field starts at 47 and is 375 - 126 - 10 = 239 wide; the emoji button
  // is at 288, the tools button at 330, and 3 points stay free. The height is the row's less 8
  // above and below, so the field grows as much as toolBarHeight_ does, while the buttons keep
  // their size and stay at the top.
  input_->setFrame(cg::Rect(vf.maxX() + 2, y, w - 3 * vf.width() - 10 - switchBar_->frame().width(),
                            toolBarHeight_ - 2 * y));
  expression_->setFrame(cg::Rect(input_->frame().maxX() + 2, vf.minY(), vf.width(), vf.height()));
  tool_->setFrame(cg::Rect(expression_->frame().maxX(), vf.minY(), vf.width(), vf.height()));
}

// --- parts made on first use -------------------------------------------------------------

const std::shared_ptr<JQIMEmotionView>& JQIMToolBar::emotionView() {
  if (!emotionView_) {
    const double w = bounds().width();
    // Width 375 gives a height of about 200.7. The y is the row's height at the time of creation;
    // the panel is reused later, when the row may be taller, and placePanelAtBottom then corrects
    // it.
    emotionView_ = JQIMToolBarBottomBaseView::create<JQIMEmotionView>(cg::Rect(0, toolBarHeight_, w, w * 3 / 7 + 40));
    emotionView_->setBackgroundColor(cg::Color::white());
    addCssClass(emotionView_, ".IMBground");
  }
  return emotionView_;
}

const std::shared_ptr<JQIMToolView>& JQIMToolBar::toolView() {
  if (!toolView_) {
    const double w = bounds().width();
    toolView_ = JQIMToolBarBottomBaseView::create<JQIMToolView>(cg::Rect(0, toolBarHeight_, w, w / 2 + 30));
    toolView_->setIsShowPageCount(false);
    toolView_->setBackgroundColor(cg::Color::white());
    addCssClass(toolView_, ".IMBground");
  }
  return toolView_;
}

const std::shared_ptr<JQIMRecordView>& JQIMToolBar::recordView() {
  if (!recordView_) {
    const double w = bounds().width();
    recordView_ = JQIMToolBarBottomBaseView::create<JQIMRecordView>(cg::Rect(0, toolBarHeight_, w, w / 2 + 30));
    recordView_->setBackgroundColor(cg::Color::white());
    addCssClass(recordView_, ".IMBground");
  }
  return recordView_;
}

const std::shared_ptr<JQIMMenuBar>& JQIMToolBar::menuBar() {
  if (!menuBar_) {
    // menuBarHeight_ is used, not the current height, because the input row may have grown before
    // the menu is first shown.
    menuBar_ = std::make_shared<JQIMMenuBar>(cg::Rect(0, 0, bounds().width(), menuBarHeight_));
    menuBar_->setBackgroundColor(cg::Color::clear());
    menuBar_->setItemList(menusArray_);
  }
  return menuBar_;
}

const std::shared_ptr<ui::Label>& JQIMToolBar::gagLabel() {
  if (!gagLabel_) {
    gagLabel_ = std::make_shared<ui::Label>(input_->frame());
    gagLabel_->setText("全员禁言中");
    gagLabel_->setFont(cg::Font::systemFont(15));
    gagLabel_->setTextColor(cg::Color::gray());
    gagLabel_->setTextAlignment(cg::TextAlignment::Center);
    gagLabel_->setBackgroundColor(cg::Color::clear());
  }
  return gagLabel_;
}

const std::shared_ptr<ui::View>& JQIMToolBar::gagView() {
  if (!gagView_) {
    // The starting height is enough: a mute blanks the text before this view is added, which
    // brings the row back to one line.
    gagView_ = std::make_shared<ui::View>(cg::Rect(0, 0, bounds().width(), menuBarHeight_));
    cg::Color c = toolBarGrey();
    c.a = 0.2;
    gagView_->setBackgroundColor(c);
    gagView_->addSubview(gagLabel());
  }
  return gagView_;
}

// --- menu ---------------------------------------------------------------------------------

void JQIMToolBar::setTooBarType(int64_t type) {
  tooBarType_ = type;
  // The swap depends on which row is attached, not on the type, so a second call with the same
  // type swaps back.
  switchToolBar();
  setNeedsLayout();
}

void JQIMToolBar::setMenusArray(const JQIMMenuBar::Items& menus) {
  // Stored first, because menuBar() fills a newly made menu bar from this member; the call below
  // updates one that already exists.
  menusArray_ = menus;
  menuBar()->setItemList(menus);
}

void JQIMToolBar::switchToolBar() {
  auto keep = shared_from_this();
  // What the input row has grown by. With a row of 68 and a menu of 50, showing the menu lowers
  // the top by 18 and showing the row raises it by 18, so the bottom edge stays in place.
  const double diff = toolBarHeight_ - menuBarHeight_;
  cg::Rect f = frame();
  if (menuBar_ && menuBar_->superviewPtr() == this) {
    menuBar_->hidePopView();
    menuBar_->removeFromSuperview();
    addSubview(tooBar_);
    setFrame(cg::Rect(f.x(), f.y() - diff, f.width(), toolBarHeight_));
  } else if (tooBar_->superviewPtr() == this) {
    resignInputFirstResponder();
    tooBar_->removeFromSuperview();
    addSubview(menuBar());
    // Read again, since closing the keyboard or a panel can move the bar after the first reading.
    f = frame();
    setFrame(cg::Rect(f.x(), f.y() + diff, f.width(), menuBarHeight_));
  }
}

// --- geometry -----------------------------------------------------------------------------

void JQIMToolBar::moveUp(double offset) {
  cg::Rect f = frame();
  // The offset is absolute and only the difference from the last one is applied: going from a
  // panel of 200 to a keyboard of 300 moves the bar up by 100, and repeating a value moves
  // nothing. This holds as long as moveOffset_ is changed nowhere else.
  f.origin.y += moveOffset_ - offset;
  moveOffset_ = offset;
  setFrame(f);
}

void JQIMToolBar::setBarHeight(double h) {
  cg::Rect f = frame();
  f.size.height = h;
  setFrame(f);
}

void JQIMToolBar::placePanelAtBottom() {
  if (!activeBottomView_) return;
  const cg::Rect p = activeBottomView_->frame();
  activeBottomView_->setFrame(cg::Rect(0, bounds().height() - p.height(), p.width(), p.height()));
}

void JQIMToolBar::removePanel() {
  // Two closes during one slide end in two calls; the second finds no panel and leaves the height
  // alone.
  if (!activeBottomView_) return;
  activeBottomView_->removeFromSuperview();
  activeBottomView_.reset();
  setBarHeight(toolBarHeight_);
}

// --- modes --------------------------------------------------------------------------------

cg::ImagePtr JQIMToolBar::normalImageOf(const ui::Button* b) const {
  if (b == expression_.get()) return JQIMSourceHelper::getImage("im_icon_face_normal");
  if (b == record_.get()) return JQIMSourceHelper::getImage("im_icon_voice");
  return JQIMSourceHelper::getImage("im_but_tool");
}

std::shared_ptr<ui::View> JQIMToolBar::panelFor(const ui::Button* b, int32_t* mode) {
  if (b == expression_.get()) {
    *mode = kModeEmotion;
    return emotionView();
  }
  if (b == record_.get()) {
    *mode = kModeVoice;
    return recordView();
  }
  *mode = kModeTools;
  return toolView();
}

// Sets the mode and the active panel together, as panelInPlace needs both. The delegate hears the
// new height before the caller starts the animation.
void JQIMToolBar::showPanelFor(const std::shared_ptr<ui::Button>& b) {
  b->setImage(JQIMSourceHelper::getImage("im_icon_keyboard_nor"), ui::ControlStateNormal);
  int32_t mode = kModeKeyboard;
  activeBottomView_ = panelFor(b.get(), &mode);
  keyBoardType_ = mode;
  activeButton_ = b;
  addSubview(activeBottomView_);
  if (auto d = delegate()) d->keyBoardShow(activeBottomView_->frame().height(), kPanelSeconds);
}

void JQIMToolBar::modeButtonClick(ui::Button& button) {
  auto keep = shared_from_this();
  std::shared_ptr<ui::Button> tapped = &button == record_.get()       ? record_
                                       : &button == expression_.get() ? expression_
                                                                      : tool_;
  // Takes the old panel off the screen but keeps the pointer, which the branches below replace or
  // reset.
  if (activeBottomView_) activeBottomView_->removeFromSuperview();
  if (keyBoardType_ == kModeKeyboard) {
    // Must come before the field loses focus. With the panel and its mode already set,
    // keyboardWillHide returns early; otherwise it would drop the bar to the bottom just as the
    // panel opens.
    showPanelFor(tapped);
    if (input_->isEditing() || input_->isFirstResponder()) input_->resignFirstResponder();
  } else {
    if (activeButton_) activeButton_->setImage(normalImageOf(activeButton_.get()), ui::ControlStateNormal);
    if (tapped == activeButton_) {
      // Back to keyboard mode before the field gets focus, or keyboardWillShow would take the
      // panel as still in place and not move the bar. moveOffset_ is left as it is, so the bar
      // goes straight from the panel's height to the keyboard's.
      keyBoardType_ = kModeKeyboard;
      activeBottomView_.reset();
      activeButton_.reset();
      setBarHeight(toolBarHeight_);
      // The keyboard takes the panel's place (its notice moves the bar and tells the delegate).
      input_->becomeFirstResponder();
    } else {
      showPanelFor(tapped);
    }
  }
  if (!activeBottomView_) return;
  const double ph = activeBottomView_->frame().height();
  std::weak_ptr<JQIMToolBar> weak = std::static_pointer_cast<JQIMToolBar>(shared_from_this());
  ui::View::animate(
      kPanelSeconds,
      [weak, ph] {
        auto self = weak.lock();
        if (!self) return;
        // The bar grows downwards by the panel's height and moves up by the same amount, so its
        // bottom edge ends where the bare row's was. A row of 50 with a panel of 217.5 becomes
        // 267.5 high and sits 217.5 higher.
        self->setBarHeight(self->toolBarHeight_ + ph);
        self->keyBoarHeight_ = ph;
        self->moveUp(ph);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->placePanelAtBottom();
      });
}

void JQIMToolBar::resignInputFirstResponder() {
  auto keep = shared_from_this();
  keyBoarHeight_ = 0;
  input_->resignFirstResponder();
  // With just the keyboard open the work ends here: its hide notice lowers the bar and tells the
  // delegate.
  if (!activeBottomView_) return;
  const double ph = activeBottomView_->frame().height();
  if (auto d = delegate()) d->keyBoardHide(ph, kPanelSeconds);
  if (activeButton_) activeButton_->setImage(normalImageOf(activeButton_.get()), ui::ControlStateNormal);
  activeButton_.reset();
  // The mode changes now, but the panel stays attached until the slide ends. In between,
  // panelInPlace is false and keyboard notices are obeyed.
  keyBoardType_ = kModeKeyboard;
  std::weak_ptr<JQIMToolBar> weak = std::static_pointer_cast<JQIMToolBar>(shared_from_this());
  ui::View::animate(
      kPanelSeconds,
      [weak] {
        if (auto self = weak.lock()) self->moveUp(0);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->removePanel();
      });
}

// --- keyboard -----------------------------------------------------------------------------

// A panel on its way out (the mode already back to the keyboard, its slide still running)
// leaves the keyboard's notices to move the bar: a tap in the field that closed a panel
// brings the keyboard up at once.
bool JQIMToolBar::panelInPlace() const { return activeBottomView_ && keyBoardType_ != kModeKeyboard; }

void JQIMToolBar::keyboardWillShow(const ns::Notification& n) {
  // The panel already set the bar's position and told the delegate.
  if (panelInPlace()) return;
  keyBoarHeight_ = ui::keyboardFrame(n.userInfo).height();
  const double duration = n.userInfo.get(ui::KeyboardAnimationDurationUserInfoKey).doubleValue();
  if (auto d = delegate()) d->keyBoardShow(keyBoarHeight_, duration);
  std::weak_ptr<JQIMToolBar> weak = std::static_pointer_cast<JQIMToolBar>(shared_from_this());
  const double h = keyBoarHeight_;
  ui::View::animate(duration, [weak, h] {
    if (auto self = weak.lock()) self->moveUp(h);
  });
}

void JQIMToolBar::keyboardWillHide(const ns::Notification& n) {
  if (panelInPlace()) return;
  const double h = ui::keyboardFrame(n.userInfo).height();
  const double duration = n.userInfo.get(ui::KeyboardAnimationDurationUserInfoKey).doubleValue();
  // The bar drops at once, unlike the animated rise, and before the delegate is called, so a
  // delegate that reads its frame sees the final place.
  ui::View::performWithoutAnimation([this] { moveUp(0); });
  if (auto d = delegate()) d->keyBoardHide(h, duration);
}

// --- the text field -----------------------------------------------------------------------

bool JQIMToolBar::textViewShouldBeginEditing(ui::RichTextView&) {
  // A tap in the field while a panel is open. The panel goes without a slide and the bar stays
  // raised, because the keyboard's show notice moves it from there to its own height.
  if (keyBoardType_ != kModeKeyboard) {
    if (activeBottomView_) activeBottomView_->removeFromSuperview();
    activeBottomView_.reset();
    if (activeButton_) activeButton_->setImage(normalImageOf(activeButton_.get()), ui::ControlStateNormal);
    activeButton_.reset();
    keyBoardType_ = kModeKeyboard;
    setBarHeight(toolBarHeight_);
  }
  return true;
}

bool JQIMToolBar::textViewShouldChangeText(ui::RichTextView& v, ns::Range r, const std::string& s) {
  // Return sends, and false keeps the line break out of the text. The test is on the whole
  // replacement, so pasted text that merely contains a line break goes in as it is.
  if (s == "\n") {
    send();
    return false;
  }
  if (s == "@") {
    // The "@" is not in the text yet; the event waits for textViewDidChange.
    remindPending_ = true;
    return true;
  }
  if (s.empty() && r.location > 0) {
    auto binding = JQIMTextBinding::bindingAt(v.attributedText(), r.location);
    if (binding && binding->deleteConfirm()) {
      // Deleting one character of a mention removes the whole run. With a mention at 3 to 7, a
      // backspace with range {7, 1} finds the run {3, 5}, removes it and puts the caret at 3.
      // False stops the field's own deletion, so textDidChange is called by hand.
      if (auto run = JQIMTextBinding::runAt(v.attributedText(), r.location)) {
        v.replaceCharacters(*run, cg::AttributedString());
        v.setSelectedRange({run->location, 0});
        textDidChange();
        return false;
      }
    }
  }
  return true;
}

void JQIMToolBar::textViewDidChange(ui::RichTextView&) {
  textDidChange();
  if (remindPending_) {
    // Cleared before the event is raised, so that a text change made by its handler doesn't raise
    // it again.
    remindPending_ = false;
    JQIMRouterEvent(*this, "JQIMRemindEvent", ns::Value(std::static_pointer_cast<ns::Object>(input_)));
  }
}

void JQIMToolBar::textViewDidChangeSelection(ui::RichTextView& v) {
  const ns::Range sel = v.selectedRange();
  const size_t at = sel.location;
  // Real selections are left alone. The test for 0 also protects at - 1 below, which would wrap
  // round in an unsigned type.
  if (sel.length != 0 || at == 0 || v.length() == 0) return;
  auto binding = JQIMTextBinding::bindingAt(v.attributedText(), at - 1);
  if (!binding) return;
  auto run = JQIMTextBinding::runAt(v.attributedText(), at - 1);
  if (!run) return;
  const size_t s = run->location, n = run->length;
  if (!(s < at && at < s + n)) return;
  // Moves a caret inside a mention to its nearer edge. For a run at 3 of length 5, position 5 goes
  // to 3 (2 is not above 5 / 2 = 2) and position 6 goes to 8. Both edges fail the test above, so a
  // further call caused by this move changes nothing.
  v.setSelectedRange({at - s > n / 2 ? s + n : s, 0});
}

void JQIMToolBar::textDidChange() {
  auto keep = shared_from_this();
  // Measured at the end of the text, not at the user's cursor, so moving the cursor doesn't resize
  // the bar.
  const cg::Rect caret = input_->caretRectForPosition(input_->length());
  const cg::Size content = input_->contentSize();
  ui::View::performWithoutAnimation([&] {
    input_->scrollRectToVisible(cg::Rect(0, content.height - 15, content.width, 5), false);
  });
  double y = caret.minY();
  // The first line counts as one caret height, whatever its top. With lines of 18 and tops at 8,
  // 26 and 44, y is 18, 26 and 44, and a bar of 50 becomes 58 and then 76.
  if (y < caret.height()) {
    y = caret.height();
  } else {
    // Past the cap the bar stops where the field, scrolled to the caret, shows whole lines
    // above its bottom inset: its top line is not cut. The field grows as the caret's y.
    const double line = std::max(1.0, caret.height());
    const double cap = 0.15 * ui::Screen::mainScreen().bounds().height();
    if (y > cap) {
      const double prevY = previousRect_.minY() > 0 ? previousRect_.minY() : caret.height();
      // The field's height grows together with prevY, so r stays the same from call to call and
      // the capped y doesn't creep. With a caret of 18, a bottom inset of 8 and a one-line field
      // of 34, r is -8.
      const double r = prevY + input_->textContainerInset.bottom - input_->frame().height();
      // On a screen 667 high the cap is 100.05: floor(108.05 / 18) = 6 lines, so y = -8 + 108 =
      // 100. The field is then 116 high, which is six whole lines plus the inset, and further
      // lines scroll.
      y = std::max(caret.height(), r + std::floor((cap - r) / line) * line);
    }
  }
  const double prev = previousRect_.minY();
  // Less than half a point comes from font fallback (a CJK line is a little higher than a
  // Latin one), not from a new line: the bar keeps its height then.
  const bool moved = std::abs(y - prev) >= 0.5;
  // The second half lets the bar shrink back to one line, where y equals the caret height. A
  // previous y of 0 means no line was measured yet, so a single line then causes no resize.
  if ((y > caret.height() && moved) || (moved && prev != 0)) {
    const double delta = y - prev;
    toolBarHeight_ += delta;
    cg::Rect f = frame();
    // The top moves by delta and the bottom edge stays, above the keyboard or around the panel. A
    // negative delta shrinks the bar the same way.
    setFrame(cg::Rect(f.x(), f.y() - delta, f.width(), f.height() + delta));
    tooBar_->setFrame(cg::Rect(0, 0, bounds().width(), toolBarHeight_));
    placePanelAtBottom();
    // Called directly, because the field's new height is needed by the next run of the cap rule.
    layoutSubviews();
    if (auto d = delegate()) d->keyBoardShow(keyBoarHeight_, kPanelSeconds);
  }
  // Keeps the adjusted y, not the caret's raw top, since the next difference is taken against it.
  previousRect_ = cg::Rect(caret.minX(), y, caret.width(), caret.height());
  if (auto d = delegate()) d->textChanged();
}

void JQIMToolBar::send() {
  auto keep = shared_from_this();
  const cg::AttributedString& rich = input_->attributedText();
  if (rich.length() == 0) return;
  // Without a delegate the text stays in the field. With one, the coded text is made before the
  // field is emptied, and textDidChange then shrinks the bar.
  if (auto d = delegate()) {
    d->sendTxt(JQIMToolBarTextView::codedText(rich));
    input_->setAttributedText(cg::AttributedString());
  }
  textDidChange();
}

// --- panels' events -----------------------------------------------------------------------

void JQIMToolBar::insertEmotion(const ns::Value& entry) {
  const ns::Dictionary* d = entry.ifDictionary();
  if (!d) return;
  const std::string value = d->get("value").stringValue();
  auto attachment = std::make_shared<cg::TextAttachment>();
  attachment->image = JQIMSourceHelper::getImage(value);
  // The image alone doesn't say which emoji it is, so the name is kept on the attachment.
  attachment->accessibilityIdentifier = value;
  const double lh = input_->font().lineHeight();
  attachment->bounds = cg::Rect(0, -4, lh, lh);
  cg::AttributedString picture;
  picture.appendAttachment(attachment);
  const ns::Range sel = input_->selectedRange();
  input_->replaceCharacters(sel, picture);
  // The picture string was built without a font, so the field's font is applied again after the
  // insertion.
  input_->setFont(input_->font());
  // The picture counts as one unit: replacing the selection {4, 2} leaves the caret at 5.
  input_->setSelectedRange({sel.location + 1, 0});
  textDidChange();
}

void JQIMToolBar::deleteLastCharacter() {
  const auto& a = input_->attributedText();
  if (a.length() == 0) return;
  // Works at the end of the text, not at the cursor, and takes a whole code point so that a
  // surrogate pair is not split.
  input_->replaceCharacters(lastCodePoint(a), cg::AttributedString());
  textDidChange();
}

bool JQIMToolBar::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  if (name == "JQIMEmotionClickEvent") {
    insertEmotion(userInfo);
    return true;
  }
  if (name == "JQIMEmotionDeleteEvent") {
    deleteLastCharacter();
    return true;
  }
  if (name == "JQIMEmotionSendEvent") {
    send();
    return true;
  }
  if (name == "JQIMSwitchTooBarEvent") {
    switchToolBar();
    return true;
  }
  // The :: is needed: without it the name would find this member function instead of the free one
  // that passes the event on.
  return ::routerEventWithName(*this, name, userInfo);
}

// --- group mute ---------------------------------------------------------------------------

void JQIMToolBar::didReceiveGroupGag(const JQIMRoomRef& room) {
  if (!group_ || !room || room->roomId() != group_->roomId()) return;
  // The group's owner is not muted, so the input stays as it is.
  if (room->roomOwner() == JQIMSDKHelper::getLoginUserName().value_or("")) return;
  auto keep = shared_from_this();
  if (room->isGag()) {
    // Closing comes first: it sets keyBoarHeight_ to 0, which textDidChange then reports if the
    // row shrinks. The draft is saved before the field is blanked.
    resignInputFirstResponder();
    preInputStr_ = input_->attributedText();
    input_->setAttributedText(cg::AttributedString());
    textDidChange();
    tooBar_->addSubview(gagView());
  } else {
    input_->setAttributedText(preInputStr_.value_or(cg::AttributedString()));
    textDidChange();
    preInputStr_.reset();
    // Tests the member rather than calling gagView(), which would build the overlay just to remove
    // it.
    if (gagView_) gagView_->removeFromSuperview();
  }
}
