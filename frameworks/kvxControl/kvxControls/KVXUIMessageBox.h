#pragma once
// The framework's modal message box: on a phone a view as large as the key window that
// dims the screen and draws a rounded panel with a title band, a scrolling content text and
// up to two buttons; on a tablet a platform alert in its place. The pressed button (0 OK,
// 1 cancel) goes to the completion block and then to the delegate. Only the newest of
// several shown boxes is visible; dismissing it brings the one before back.
// Main thread only.
//
//   kvxShowMessage("委托已提交");  // one OK button, titled "系统提示"
//   kvxShowMessageBox("确定撤单吗?", "撤单", {"确定", "取消"}, 3, [weak](int64_t index) {
//     if (auto s = weak.lock(); s && index == 0) s->withdraw();  // 0 OK, 1 cancel
//   });
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Font.h"
#include "graphics/Text.h"
#include "ui/Alert.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/TextInput.h"
#include "ui/View.h"

class KVXUIMessageBox;

class KVXUIMessageBoxDelegate {
 public:
  virtual ~KVXUIMessageBoxDelegate() = default;
  // KVXUIMessageBox:clickedButtonAtIndex: (renamed so it does not hide the class name in
  // receivers). Receivers tell boxes apart by the box's view tag.
  virtual void KVXUIMessageBox_clickedButtonAtIndex(KVXUIMessageBox& /*box*/, int64_t /*index*/) {}
};

// Default title, button texts and box type of the short entry points.
inline constexpr const char* kvxMsgBoxDefaultTitle = "系统提示";
inline constexpr const char* kvxMsgBoxDefaultOK = "确定";
inline constexpr const char* kvxMsgBoxDefaultCancel = "取消";
inline constexpr int32_t kvxMsgBoxDefaultType = 1;
// Fixed view tags.
inline constexpr int64_t kvxMsgBoxTagSepHorizontal = 17185;
inline constexpr int64_t kvxMsgBoxTagSepVertical = 17186;
inline constexpr int64_t kvxMsgBoxTagClose = 39030;
inline constexpr int64_t kvxTagDimmingView = 629145;

class KVXUIMessageBox : public ui::View,
                        public ui::GestureRecognizerDelegate,
                        public ui::AlertViewDelegate,
                        public ui::TextViewDelegate,
                        public ui::ViewAnimationDelegate {
 public:
  using Block = std::function<void(int64_t index)>;
  std::string className() const override { return "KVXUIMessageBox"; }

  // Box types: 0 no buttons (a touch dismisses), 1 OK, 2 one wide cancel, 3 OK and cancel.
  static std::shared_ptr<KVXUIMessageBox> initWithFrame(const cg::Rect& frame, int32_t nBoxType,
                                                        std::weak_ptr<KVXUIMessageBoxDelegate> delegate,
                                                        Block block = nullptr);
  explicit KVXUIMessageBox(const cg::Rect& frame);
  ~KVXUIMessageBox() override;

  void setButtonText(const std::string& ok, const std::string& cancel);
  // The view is not used: the box always goes on the key window.
  void showForView(ui::View* view, bool animated);
  void showForView(ui::View* view) { showForView(view, false); }
  // Dismisses without telling anyone.
  void hide();
  // Colours the first occurrence of the text inside the content.
  void setTextArrtibutes(const cg::TextAttributes& attributes, const std::string& text);
  void CreateButton();
  void OnButtonClick(ui::Button* button);
  // The pop-in (bShow) or the pop-out of a view; the view is hidden at once when hiding.
  static void showWithAnimated(ui::View* view, bool bShow);

  // Shown boxes, oldest first; the shown-box count.
  static std::vector<std::shared_ptr<KVXUIMessageBox>> shownBoxes();
  static int64_t shownBoxCount();
  static void resetForTests();

  // --- properties ---
  const std::string& m_nsTitle() const { return m_nsTitle_; }
  void setM_nsTitle(std::string t) { m_nsTitle_ = std::move(t); }
  const std::string& m_nsContent() const { return m_nsContent_; }
  void setM_nsContent(std::string c) { m_nsContent_ = std::move(c); }
  int64_t m_nType() const { return m_nType_; }
  void setM_nType(int64_t t) { m_nType_ = t; }
  const cg::Font& m_TitleFont() const { return m_TitleFont_; }
  void setM_TitleFont(cg::Font f) { m_TitleFont_ = std::move(f); }
  const cg::Font& m_ContentFont() const { return m_ContentFont_; }
  void setM_ContentFont(cg::Font f) { m_ContentFont_ = std::move(f); }
  double m_fBoxHeight() const { return m_fBoxHeight_; }
  const std::shared_ptr<ui::TextView>& m_pTextView() const { return m_pTextView_; }
  std::shared_ptr<KVXUIMessageBoxDelegate> m_pDelegate() const { return m_pDelegate_.lock(); }
  void setM_pDelegate(std::weak_ptr<KVXUIMessageBoxDelegate> d) { m_pDelegate_ = std::move(d); }
  const std::string& m_nsOK() const { return m_nsOK_; }
  const std::string& m_nsCancel() const { return m_nsCancel_; }
  const ui::AlertViewPtr& MacAlertView() const { return MacAlertView_; }
  bool bHasClose() const { return bHasClose_; }
  void setBHasClose(bool b) { bHasClose_ = b; }
  bool bDismiss() const { return bDismiss_; }
  const Block& blockcomple() const { return blockcomple_; }
  void setBlockcomple(Block b) { blockcomple_ = std::move(b); }
  const std::shared_ptr<ui::PanGestureRecognizer>& panRecognizer() const { return panRecognizer_; }
  uint32_t nTitleAligment() const { return nTitleAligment_; }
  uint32_t nSeperLineForBottom() const { return nSeperLineForBottom_; }
  const std::string& nsTitleBackColor() const { return nsTitleBackColor_; }
  void setNsTitleBackColor(std::string s) { nsTitleBackColor_ = std::move(s); }
  const std::string& nsBtnOKImg() const { return nsBtnOKImg_; }
  void setNsBtnOKImg(std::string s) { nsBtnOKImg_ = std::move(s); }
  const std::string& nsBtnOKTitleColor() const { return nsBtnOKTitleColor_; }
  void setNsBtnOKTitleColor(std::string s) { nsBtnOKTitleColor_ = std::move(s); }
  const std::string& nsBtnCancelImg() const { return nsBtnCancelImg_; }
  void setNsBtnCancelImg(std::string s) { nsBtnCancelImg_ = std::move(s); }
  const std::string& nsBtnCancelTitleColor() const { return nsBtnCancelTitleColor_; }
  void setNsBtnCancelTitleColor(std::string s) { nsBtnCancelTitleColor_ = std::move(s); }
  const std::string& nsBackColor() const { return nsBackColor_; }
  void setNsBackColor(std::string s) { nsBackColor_ = std::move(s); }
  const ui::ViewPtr& pBackView() const { return pBackView_; }
  bool bShowCancelLeft() const { return bShowCancelLeft_; }
  const std::shared_ptr<ui::Button>& ButtonOK() const { return ButtonOK_; }
  const std::shared_ptr<ui::Button>& ButtonCancel() const { return ButtonCancel_; }
  const std::shared_ptr<ui::Button>& ButtonClose() const { return ButtonClose_; }

  // View
  void drawRect(const cg::Rect& rect) override;
  // GestureRecognizerDelegate: notices touches; a type-0 box goes at the first one.
  bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch&) override;
  // End of a view animation the box delegates: it leaves the window (count and list stay).
  void animationDidStop(const std::string& animationID, bool finished, void* context) override;
  // AlertViewDelegate: the tablet alert's click, handled as the box's own buttons.
  void clickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;

 private:
  void pressed(int64_t index);
  double readMargin(const ns::Dictionary& style) const;
  ns::Dictionary styleDictionary();
  void applyStyle(const ns::Dictionary& style);
  double boxTop() const;

  std::string m_nsTitle_ = kvxMsgBoxDefaultTitle;
  std::string m_nsContent_;
  int64_t m_nType_ = 3;
  cg::Font m_TitleFont_{"HelveticaNeue-Bold", 22};
  cg::Font m_ContentFont_{"HelveticaNeue", 15};
  double m_fBoxHeight_ = 0;
  std::shared_ptr<ui::TextView> m_pTextView_;
  std::optional<cg::AttributedString> m_contentAttributed_;
  std::shared_ptr<ui::Button> ButtonOK_, ButtonCancel_, ButtonClose_;
  std::weak_ptr<KVXUIMessageBoxDelegate> m_pDelegate_;
  std::string m_nsOK_ = kvxMsgBoxDefaultOK;
  std::string m_nsCancel_ = kvxMsgBoxDefaultCancel;
  ui::AlertViewPtr MacAlertView_;
  bool bHasClose_ = false;
  bool bDismiss_ = false;
  Block blockcomple_;
  std::shared_ptr<ui::PanGestureRecognizer> panRecognizer_;
  uint32_t nTitleAligment_ = 0;
  uint32_t nSeperLineForBottom_ = 0;
  std::string nsBtnOKTitleColor_, nsBtnCancelTitleColor_;
  std::string nsBackColor_;
  ui::ViewPtr pBackView_;
  double fBorderCornerRadius_ = 0;
  bool bShowCancelLeft_ = false;
  std::string nsTitleBackColor_;
  std::string nsBtnOKImg_, nsBtnCancelImg_;
  double fMargin_ = 0;
};
using KVXUIMessageBoxPtr = std::shared_ptr<KVXUIMessageBox>;

// --- entry points for code without a view at hand; each returns the shown box, the
// platform alert shown instead (tablets), or nullptr ---
ui::ViewPtr kvxShowMessage(const std::string& content);
ui::ViewPtr kvxShowMessageWithTitle(const std::string& content, const std::string& title);
ui::ViewPtr kvxShowMessageWithTitleAnimated(const std::string& content, const std::string& title, bool animated);
ui::ViewPtr kvxShowMessageBoxAnimated(const std::string& content, const std::string& title,
                                      const std::vector<std::string>& buttons, int32_t nType,
                                      KVXUIMessageBox::Block block, bool animated);
ui::ViewPtr kvxShowMessageBox(const std::string& content, const std::string& title,
                              const std::vector<std::string>& buttons, int32_t nType, KVXUIMessageBox::Block block);
ui::ViewPtr kvxShowMessageBoxWithDelegate(const std::string& content, const std::string& title,
                                          const std::vector<std::string>& buttons, int32_t nType,
                                          std::weak_ptr<KVXUIMessageBoxDelegate> delegate,
                                          KVXUIMessageBox::Block block);
// Nothing for an empty content or when the key window's topmost view is a box with the
// same content (ignoring case). Buttons: the OK text, then the cancel text.
ui::ViewPtr kvxShowMessageBoxEx(const std::string& content, const std::string& title,
                                const std::vector<std::string>& buttons, int32_t nType,
                                std::weak_ptr<KVXUIMessageBoxDelegate> delegate, bool bHasClose,
                                KVXUIMessageBox::Block block, bool animated);

// --- UIView(UIView_kvxExtern): shows a box from any view; type 0 becomes type 1 ---
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType, int32_t nTag,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate, const std::string& title,
                                  const std::string& ok, const std::string& cancel, bool animated);
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate);
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType, int32_t nTag);
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType, int32_t nTag,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate);
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType, int32_t nTag,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate, const std::string& title);
KVXUIMessageBoxPtr showMessageBox(ui::View& view, const std::string& content, int32_t nType, int32_t nTag,
                                  std::weak_ptr<KVXUIMessageBoxDelegate> delegate, const std::string& title,
                                  const std::string& ok, const std::string& cancel);

// Keeps the main loop turning until the box is dismissed or the limit passes; true when
// it was dismissed.
bool kvxWaitForMessageBox(const KVXUIMessageBoxPtr& box, double limitSeconds);

// --- UIView(kvxblock): a completion block on a platform alert or action sheet. The block
// gets the pressed button's index; the view's earlier delegate is given back afterwards ---
void kvxconfig(ui::AlertView& alert, std::function<void(int64_t)> block);
void kvxconfig(ui::ActionSheet& sheet, std::function<void(int64_t)> block);
void kvxshowWithCompletionHandler(const ui::AlertViewPtr& alert, std::function<void(int64_t)> block);
void kvxshowInView(const ui::ActionSheetPtr& sheet, ui::View* view, std::function<void(int64_t)> block);
void kvxshowFromToolbar(const ui::ActionSheetPtr& sheet, ui::View* toolbar, std::function<void(int64_t)> block);
void kvxshowFromTabBar(const ui::ActionSheetPtr& sheet, ui::View* tabBar, std::function<void(int64_t)> block);
void kvxshowFromRect(const ui::ActionSheetPtr& sheet, const cg::Rect& rect, ui::View* view, bool animated,
                     std::function<void(int64_t)> block);
void kvxshowFromBarButtonItem(const ui::ActionSheetPtr& sheet, const ui::BarButtonItemPtr& item, bool animated,
                              std::function<void(int64_t)> block);
