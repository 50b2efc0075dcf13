#pragma once
// The base of every screen view (KVXUIBaseView), the container under a screen that
// remembers its tool bars (kvxBaseViewUIView), the speech-bubble hint (kvxTipsInfoView), and
// the lookups of function titles, action titles and page values in the framework's strings
// tables.
//
// Promises: main queue only, as every view. A KVXUIBaseView is a channel receiver
// (kvxSocketDataDelegate) with its own receiver key: the channel it registers on holds it
// strongly until it is taken off (kvxMoblieStockComm::removeObj). Its delegate, the screen, is
// held weakly. A touch that ends on it takes the keyboard away from the whole tree under it.
//
//   class kvxMyPanel : public KVXUIBaseView {
//     std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& a, int64_t bit) override;
//   };
//   auto panel = std::make_shared<kvxMyPanel>(cg::Rect(0, 64, 375, 200));
//   panel->setPDelegate(screen);  // OnReturnBack and the tool bars go to the screen
//   kvxMoblieStockComm::getSharehqInstance()->addObj(panel);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KVXUIMessageBox.h"
#include "graphics/Color.h"
#include "kvxSocketDataDelegate.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

// What a screen view asks of its screen; every operation is optional.
class KVXUIBaseViewDelegate {
 public:
  virtual ~KVXUIBaseViewDelegate() = default;
  // Whether the receiver implements OnReturnBack.
  virtual bool respondsToOnReturnBack() const { return false; }
  virtual void OnReturnBack() {}
  virtual void OnOK() {}
  virtual std::vector<ui::ViewPtr> GetAyToolBar() { return {}; }
  virtual void OnPopSelf() {}
};

class KVXUIBaseView : public ui::View,
                      public ui::ScrollViewDelegate,
                      public kvxSocketDataDelegate,
                      public KVXUIMessageBoxDelegate {
 public:
  explicit KVXUIBaseView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "KVXUIBaseView"; }

  // Rounds the view's corners by the theme's corner size when a corner type is attached.
  void layoutSubviews() override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& e) override;
  // Makes the whole tree under the view give up the keyboard; answers false.
  static bool OnCloseKeybord(ui::View* view);
  // Answers false: the base view handles no tool bar button.
  virtual bool OnToolbarMenuClick(ui::Button* button);
  // Hands the request to go back to the delegate when it implements it.
  virtual void OnReturnBack();

  std::shared_ptr<KVXUIBaseViewDelegate> pDelegate() const { return pDelegate_.lock(); }
  void setPDelegate(std::weak_ptr<KVXUIBaseViewDelegate> d) { pDelegate_ = std::move(d); }
  const std::string& nsStockCode() const { return nsStockCode_; }
  void setNsStockCode(std::string code) { nsStockCode_ = std::move(code); }
  // The security the view shows.
  const ns::ObjectRef& pStockInfo() const { return pStockInfo_; }
  void setPStockInfo(ns::ObjectRef info) { pStockInfo_ = std::move(info); }
  int64_t nMsgType() const { return nMsgType_; }
  void setNMsgType(int64_t t) { nMsgType_ = t; }
  int16_t nkvxReqNo() const { return nkvxReqNo_; }
  void setNkvxReqNo(int16_t n) { nkvxReqNo_ = n; }

 private:
  std::weak_ptr<KVXUIBaseViewDelegate> pDelegate_;
  std::string nsStockCode_;
  ns::ObjectRef pStockInfo_;
  int64_t nMsgType_ = 0;
  int16_t nkvxReqNo_ = 0;
};

class kvxBaseViewUIView : public ui::View {
 public:
  using ui::View::View;
  std::string className() const override { return "kvxBaseViewUIView"; }
  // The caller adds the tool bar to the view tree itself.
  void addToolBar(const ui::ViewPtr& toolBar) { ayToolBar_.push_back(toolBar); }
  const std::vector<ui::ViewPtr>& GetAyToolBar() const { return ayToolBar_; }
  const std::vector<ui::ViewPtr>& ayToolBar() const { return ayToolBar_; }
  // Takes every remembered tool bar out of its superview, in order, and forgets them.
  void removeAllToolBar();

 private:
  std::vector<ui::ViewPtr> ayToolBar_;
};

class kvxTipsInfoView : public ui::View {
 public:
  explicit kvxTipsInfoView(const cg::Rect& frame = cg::Rect()) : ui::View(cg::Rect()) { setFrame(frame); }
  std::string className() const override { return "kvxTipsInfoView"; }
  // An empty or null rectangle is ignored.
  void setFrame(const cg::Rect& frame) override;
  void setText(const std::string& text);
  void setBackColor(const cg::Color& color);
  void setClTextColor(const cg::Color& color);
  void setFFontSize(double size);
  void drawRect(const cg::Rect& rect) override;

  const std::string& text() const { return text_; }
  const cg::Color& clBackground() const { return clBackground_; }
  const cg::Color& clTextColor() const { return clTextColor_; }
  double fFontSize() const { return fFontSize_; }
  const std::shared_ptr<ui::Label>& labelView() const { return labelView_; }

 private:
  cg::Font labelFont() const;
  double labelWidth() const;
  std::string text_;
  cg::Color clBackground_ = cg::Color::black();
  cg::Color clTextColor_ = cg::Color::white();
  double fFontSize_ = 0;
  std::shared_ptr<ui::Label> labelView_;
};

// "Fuction:<n>" in the strings table "kvxLocalizable" of the framework's resource bundle,
// then of the fall-back bundle; nullopt when neither has a title (the key itself when no
// bundle exists).
std::optional<std::string> kvxFunctionTitle(int64_t nFunction);
// "Action:<n>", looked up the same way.
std::optional<std::string> kvxActionTitle(int64_t nAction);
// The value of the key in "kvxapphttp" (the key with the configured version suffix first);
// the key itself when there is none, the empty text for an empty value.
std::string kvxAppHttpString(std::string_view key);
