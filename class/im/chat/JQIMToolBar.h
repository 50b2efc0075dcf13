#pragma once
// The chat input bar at the bottom of a chat's message view: a growing rich text field
// with inline emoji pictures, the voice, emoji and more-tools buttons that swap the keyboard
// for their panel (JQIMRecordView, JQIMEmotionView, JQIMToolView) and back, and, in a chat
// with a service-account menu, a switch to the menu bar (JQIMMenuBar). It moves itself above
// the keyboard or the open panel and tells its delegate how much of the view is covered; it
// sends the text with each picture turned back into its code ("[@emoji_<picture name>]"),
// raises "JQIMRemindEvent" with its text field when "@" is typed, keeps the member picker's
// mentions (JQIMTextBinding) as one unit, and blanks itself ("全员禁言中") while its group is
// muted for the user. Panels' events reach it up the responder chain; the others go on up.
//
// Promises: main thread only; the delegate is held weakly; it listens to the keyboard
// notices and to the engine (mute notices) from creation until it goes; the moves are
// 0.25-second animations on the dispatch clock (the keyboard's own duration for it).
//
//   auto bar = JQIMToolBar::create(cg::Rect(0, listHeight, width, 50), 0);
//   bar->setDelegate(chatView);            // sendTxt, keyBoardShow, keyBoardHide
//   chatView->addSubview(bar);
//   bar->setMenusArray(items);             // a service account's menu, then:
//   if (!items.empty()) bar->setTooBarType(1);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMEmotionView.h"
#include "JQIMManagerDelegate.h"
#include "JQIMMenuBar.h"
#include "JQIMRecordView.h"
#include "JQIMRouterEvent.h"
#include "JQIMToolBarTextView.h"
#include "JQIMToolView.h"
#include "foundation/NotificationCenter.h"
#include "ui/Controls.h"

class JQIMToolBarDelegate {
 public:
  virtual ~JQIMToolBarDelegate() = default;
  // The text to send, emoji as codes.
  virtual void sendTxt(const std::string& text) = 0;
  // Points now covered below the bar (keyboard or panel) and the animation's seconds.
  virtual void keyBoardShow(double height, double duration) = 0;
  // Points no longer covered, and the animation's seconds.
  virtual void keyBoardHide(double height, double duration) = 0;
  // The input's text changed (typed, pasted, sent, blanked by a mute).
  virtual void textChanged() {}
};

class JQIMToolBar : public ui::View,
                    public ui::RichTextViewDelegate,
                    public JQIMManagerDelegate,
                    public JQIMRouterEventResponder {
 public:
  // Input modes.
  static constexpr int32_t kModeEmotion = 0, kModeKeyboard = 1, kModeVoice = 2, kModeTools = 3;
  static constexpr double kPanelSeconds = 0.25;

  // initWithFrame:toolBarType:, type 0 (input only) or 1 (with a service-account menu).
  static std::shared_ptr<JQIMToolBar> create(const cg::Rect& frame, int64_t toolBarType);
  explicit JQIMToolBar(const cg::Rect& frame);
  ~JQIMToolBar() override;
  std::string className() const override { return "JQIMToolBar"; }

  int64_t tooBarType() const { return tooBarType_; }
  // Stores the type and swaps the rows once.
  void setTooBarType(int64_t type);
  const JQIMMenuBar::Items& menusArray() const { return menusArray_; }
  void setMenusArray(const JQIMMenuBar::Items& menus);
  const std::shared_ptr<JQIMRoom>& group() const { return group_; }
  void setGroup(std::shared_ptr<JQIMRoom> room) { group_ = std::move(room); }
  void setDelegate(std::weak_ptr<JQIMToolBarDelegate> d) { delegate_ = std::move(d); }
  // The menu bar's height in menu mode, else the input row's.
  double height() const { return tooBarType_ != 0 ? menuBarHeight_ : toolBarHeight_; }
  const std::shared_ptr<JQIMToolBarTextView>& input() const { return input_; }
  // Closes the keyboard and the panel.
  void resignInputFirstResponder();
  // Between the input row and the menu bar.
  void switchToolBar();
  // The voice, emoji and more buttons' handler.
  void modeButtonClick(ui::Button& button);
  void send();

  // --- state, for the chat views and tests ---
  int32_t keyBoardType() const { return keyBoardType_; }
  double toolBarHeight() const { return toolBarHeight_; }
  double menuBarHeight() const { return menuBarHeight_; }
  double keyBoarHeight() const { return keyBoarHeight_; }
  double lineWidth() const { return lineWidth_; }
  cg::Rect previousRect() const { return previousRect_; }
  const std::optional<cg::AttributedString>& preInputStr() const { return preInputStr_; }
  // How far the bar is moved up now (keyboard or panel).
  double moveOffset() const { return moveOffset_; }
  const std::shared_ptr<ui::View>& activeBottomView() const { return activeBottomView_; }
  std::shared_ptr<ui::Button> activeButton() const { return activeButton_; }
  const std::shared_ptr<ui::View>& tooBar() const { return tooBar_; }
  const std::shared_ptr<ui::Button>& switchBar() const { return switchBar_; }
  const std::shared_ptr<ui::Button>& record() const { return record_; }
  const std::shared_ptr<ui::Button>& expression() const { return expression_; }
  const std::shared_ptr<ui::Button>& tool() const { return tool_; }
  // Made on first use.
  const std::shared_ptr<JQIMEmotionView>& emotionView();
  const std::shared_ptr<JQIMToolView>& toolView();
  const std::shared_ptr<JQIMRecordView>& recordView();
  const std::shared_ptr<JQIMMenuBar>& menuBar();
  const std::shared_ptr<ui::View>& gagView();
  const std::shared_ptr<ui::Label>& gagLabel();

  // --- the text field's delegate ---
  bool textViewShouldBeginEditing(ui::RichTextView& v) override;
  bool textViewShouldChangeText(ui::RichTextView& v, ns::Range r, const std::string& s) override;
  void textViewDidChange(ui::RichTextView& v) override;
  void textViewDidChangeSelection(ui::RichTextView& v) override;
  // The growth rule: the bar follows the caret of the text's end.
  void textDidChange();

  // --- engine listener ---
  bool respondsTo(JQIMListenerOp op) const override { return op == JQIMListenerOp::didReceiveGroupGag; }
  void didReceiveGroupGag(const JQIMRoomRef& room) override;

  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;
  void layoutSubviews() override;

 private:
  void setUp(int64_t type);
  void keyboardWillShow(const ns::Notification& n);
  void keyboardWillHide(const ns::Notification& n);
  // A panel stands where the keyboard would (not one sliding away).
  bool panelInPlace() const;
  void moveUp(double offset);
  void setBarHeight(double h);
  void placePanelAtBottom();
  // The panel leaves the bar; the bar takes back the input row's height.
  void removePanel();
  cg::ImagePtr normalImageOf(const ui::Button* b) const;
  std::shared_ptr<ui::View> panelFor(const ui::Button* b, int32_t* mode);
  void showPanelFor(const std::shared_ptr<ui::Button>& b);
  void insertEmotion(const ns::Value& entry);
  void deleteLastCharacter();
  std::shared_ptr<JQIMToolBarDelegate> delegate() const { return delegate_.lock(); }
  std::shared_ptr<ui::Button> makeButton(const std::string& image);

  int32_t keyBoardType_ = kModeKeyboard;
  double toolBarHeight_ = 0, menuBarHeight_ = 0, lineWidth_ = 1, keyBoarHeight_ = 0;
  cg::Rect previousRect_;
  std::optional<cg::AttributedString> preInputStr_;
  std::weak_ptr<JQIMToolBarDelegate> delegate_;
  int64_t tooBarType_ = 0;
  std::shared_ptr<JQIMRoom> group_;
  std::shared_ptr<JQIMToolBarTextView> input_;
  JQIMMenuBar::Items menusArray_;
  std::shared_ptr<ui::Button> expression_, tool_, record_;
  std::shared_ptr<JQIMEmotionView> emotionView_;
  std::shared_ptr<JQIMToolView> toolView_;
  std::shared_ptr<JQIMRecordView> recordView_;
  std::shared_ptr<ui::View> activeBottomView_;
  std::shared_ptr<ui::Button> activeButton_;
  std::shared_ptr<ui::View> tooBar_;
  std::shared_ptr<ui::Button> switchBar_;
  std::shared_ptr<ui::View> separator_;
  std::shared_ptr<JQIMMenuBar> menuBar_;
  std::shared_ptr<ui::Label> gagLabel_;
  std::shared_ptr<ui::View> gagView_;
  double moveOffset_ = 0;
  bool remindPending_ = false;
  std::weak_ptr<class JQIMManager> manager_;
};
