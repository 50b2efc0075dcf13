#pragma once
// The on-screen keyboard for stock codes, prices and quantities. One shared instance is the
// input view of the framework's text controls and edits the bound control itself (decimal
// rules included); a separate instance serves a hybrid page's input and reports every key to
// a script function of the page. The keys come from the layout resource
// "kvxStockKeyboardView" (a property list of views); the type bits choose the keys shown.
//
// Main thread only; the bound control and the delegate are held weakly.
//
//   field->setInputView(kvxKeyboardView::shareKeyboardView());  // the text controls do this
//   auto page = kvxKeyboardView::CreateKeyboard();                 // page mode
//   page->setTextView(field);
//   page->setKvxdotvalue(3);
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/View.h"

class kvxKeyboardView;

inline constexpr int64_t kvxPageKeyboardTag = 39305;
// Only set by code, never by a property word: shuffle the digit keys.
inline constexpr int32_t kvxKeyboardShuffle = 32;

// Told of every key press, in both modes, when the delegate adopts it.
class kvxKeyboardViewDelegate {
 public:
  virtual ~kvxKeyboardViewDelegate() = default;
  virtual void kvxKeyBoard_didClickWithButton(kvxKeyboardView& /*keyboard*/, ui::Button& /*key*/) {}
};

// The page side of page mode: the framework's web view adopts it, so a delegate that does
// is taken as a page.
class kvxKeyboardPageDelegate {
 public:
  virtual ~kvxKeyboardPageDelegate() = default;
  virtual void kvxStringByEvaluatingJavaScriptFromString(const std::string& script) = 0;
};

class kvxKeyboardView : public ui::View {
 public:
  explicit kvxKeyboardView(const cg::Rect& frame = cg::Rect());
  ~kvxKeyboardView() override;
  std::string className() const override { return "kvxKeyboardView"; }

  // The shared keyboard of the text controls; nullptr when the layout cannot be loaded.
  static std::shared_ptr<kvxKeyboardView> shareKeyboardView();
  // A new keyboard (page mode); nullptr when the layout cannot be loaded.
  static std::shared_ptr<kvxKeyboardView> CreateKeyboard();
  // Tests: forget the shared keyboard.
  static void resetForTests();

  int32_t keyboardViewType() const { return type_; }
  void setKeyboardViewType(int32_t type);
  int64_t kvxdotvalue = 2;
  void setKvxdotvalue(int64_t v) { kvxdotvalue = v; }
  // The bound control, held weakly: it holds the keyboard as its input view. nullptr once
  // the control is gone.
  std::shared_ptr<ui::View> textView() const { return textView_.lock(); }
  void setTextView(const std::shared_ptr<ui::View>& v) { textView_ = v; }
  std::shared_ptr<ns::Object> kvxDelegate() const { return delegate_.lock(); }
  void setKvxDelegate(std::weak_ptr<ns::Object> d) { delegate_ = std::move(d); }
  std::string nsInputID, nsCallBack;
  void setNsInputID(std::string s) { nsInputID = std::move(s); }
  void setNsCallBack(std::string s) { nsCallBack = std::move(s); }
  cg::Point lastPoint;
  void setLastPoint(cg::Point p) { lastPoint = p; }
  // Home frame of each digit key (rectangle text), by tag.
  std::map<int64_t, std::string> dictNumberRect;
  std::shared_ptr<ui::Button> pBtnAll, pBtnTwo, pBtnThree, pBtnFour, pBtn00, pBtn000;
  std::shared_ptr<ui::Button> customButton;
  std::vector<std::shared_ptr<ui::Button>> ayCustomButton;

  // The overlay over the platform keyboard's key of that name; the title is not used.
  void addCustomButton(const std::string& name, const std::string& title);
  void removeCustomButton();
  void onClick123();
  // The platform keyboard's key view of that name (any name when empty), or nullptr.
  ui::View* findKeyView(const std::string& name) const;

  void onButtonPressed(ui::Button& key);
  // The insertion rules; in decimal mode the keyboard writes the text itself and answers
  // false, so the caller inserts nothing more.
  bool CanInsert(ui::Button& key);

  // The page script for a key: "callback('input','key');" with the input id and the key
  // quoted and escaped; empty when the callback is not a plain identifier.
  static std::string pageScript(const std::string& callback, const std::string& inputID, int64_t key);

  void setFrame(const cg::Rect& frame) override;
  void layoutSubviews() override;

 private:
  static std::shared_ptr<kvxKeyboardView> load();
  std::shared_ptr<ui::Button>& createdKeyFor(int64_t placeholder);
  bool pageMode(ui::Button& key);
  void insert(const std::string& text);
  void switchToSystemKeyboard();
  std::string controlText() const;
  void setControlText(const std::string& text);

  int32_t type_ = 0;
  std::weak_ptr<ui::View> textView_;
  std::weak_ptr<ns::Object> delegate_;
};
