#pragma once
// The multi-line text input of forms. With line counts set it grows with its text between
// its minimum and maximum number of lines, then scrolls.
//
// Main thread only; the delegate (the form) is held weakly.
//
//   auto note = kvxUITextView::initWithProperty("maxlines=3|rect=,,200,");
//   note->setMinNumberOfLines(1);  // grows from one line to three, then scrolls
//   note->setkvxUIBaseViewValue("备注");
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NotificationCenter.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/TextInput.h"

class kvxUITextView : public ui::TextView, public kvxUIBaseViewDelegate {
 public:
  kvxUITextView();
  ~kvxUITextView() override;
  std::string className() const override { return "kvxUITextView"; }
  static std::shared_ptr<kvxUITextView> initWithProperty(std::string_view property);

  void setProperty(std::string_view property) override;
  void setKvxdelegate(std::weak_ptr<ns::Object> d);
  std::shared_ptr<ns::Object> kvxdelegate() const { return delegate_.lock(); }

  std::string getkvxUIBaseViewValue() override { return text(); }
  void setkvxUIBaseViewValue(const std::string& value) override { setText(value); }
  std::optional<std::string> kvxtagcode() const override { return tag_; }
  void setKvxtagcode(std::optional<std::string> tag) override { tag_ = std::move(tag); }
  std::optional<bool> onCheckdata() override { return true; }

  void setKeyboardType(ui::KeyboardType type);
  void setEditable(bool e);
  void setKvxFont(const cg::Font& f);
  void setMaxNumberOfLines(int32_t n);
  void setMinNumberOfLines(int32_t n);
  void setFrame(const cg::Rect& f) override;
  void textViewDidChange(const ns::Notification& n);
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  double minHeight = 0;
  double maxHeight = std::numeric_limits<double>::max();
  bool animateHeightChange = true;
  int32_t maxlen = 0;
  bool kvxcheckdate = false;
  bool kvxsendaction = false;
  int32_t maxNumberOfLines = 0, minNumberOfLines = 0;
  int32_t kvxKeyboardType = 8;
  bool usesCustomKeyboard() const { return customKeyboard_; }

 private:
  // Height of n lines of the font, with the text insets.
  double linesHeight(int32_t n) const;
  double measuredTextHeight() const;
  std::weak_ptr<ns::Object> delegate_;
  std::optional<std::string> tag_;
  bool customKeyboard_ = false;
};
