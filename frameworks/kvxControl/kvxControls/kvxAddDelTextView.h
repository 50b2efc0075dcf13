#pragma once
// The stepper field of order forms: a text field between a minus and a plus button, each
// optionally carrying a small unit text. A press is only reported; the owner computes the
// new value and writes it back.
//
// Main thread only; the delegate is held weakly.
//
//   auto price = kvxAddDelTextView::initWithFrame(cg::Rect(0, 0, 200, 36));
//   price->setKvxdelegate(form);  // kvxAddDelTextView_onButtonClick(view, button, 0 or 1)
//   price->setDotValue(3);        // three decimal places may be typed
//   price->setText("10.250", std::string("买入价格"), false);
//   std::string typed = price->GetText();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kvxUIBaseViewDelegate.h"
#include "ui/View.h"

class kvxAddDelTextView;
class kvxUIButton;
class kvxUITextField;
namespace ui {
class Label;
}

class kvxAddDelTextViewDelegate {
 public:
  virtual ~kvxAddDelTextViewDelegate() = default;
  // type: 0 the minus (left) button, 1 the plus button.
  virtual void kvxAddDelTextView_onButtonClick(kvxAddDelTextView& /*view*/, kvxUIButton& /*button*/,
                                               int64_t /*type*/) {}
};

class kvxAddDelTextView : public ui::View, public kvxUIButtonDelegate, public kvxUIBaseViewDelegate {
 public:
  kvxAddDelTextView();
  std::string className() const override { return "kvxAddDelTextView"; }
  static std::shared_ptr<kvxAddDelTextView> init();
  static std::shared_ptr<kvxAddDelTextView> initWithFrame(const cg::Rect& frame);
  static std::shared_ptr<kvxAddDelTextView> initWithProperty(std::string_view property);

  void setProperty(std::string_view property) override;
  void setKvxdelegate(std::weak_ptr<ns::Object> d);
  std::shared_ptr<ns::Object> kvxdelegate() const { return delegate_.lock(); }

  // The control contract: the value is the inner field's text.
  std::string getkvxUIBaseViewValue() override;
  void setkvxUIBaseViewValue(const std::string& value) override;
  std::optional<std::string> kvxtagcode() const override { return kvxtagcode_; }
  void setKvxtagcode(std::optional<std::string> tag) override { kvxtagcode_ = std::move(tag); }
  std::optional<bool> onCheckdata() override;
  std::optional<std::string> placeholder() const override;

  void OnButtonClick(kvxUIButton& button) override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // The inner field's focus.
  bool isFirstResponder() const;
  void setDotValue(int64_t places);
  void setEnabled(bool enabled);
  void setText(const std::string& text, const std::optional<std::string>& placeholder, bool notify);
  std::string GetText() const;
  void setLabelText(const std::optional<std::string>& left, const std::optional<std::string>& right);
  void setImage(const std::string& left, const std::string& right);
  cg::Size GetLeftButtonSize() const;
  void setFrame(const cg::Rect& f) override;

  std::shared_ptr<kvxUITextField> textField;
  std::shared_ptr<kvxUIButton> buttonLeft, buttonRight;
  std::shared_ptr<ui::Label> labelLeft, labelRight;
  cg::Size szImageLeft, szImageRight;
  std::string nsLeftUnit, nsRightUnit;
  int64_t kvxDotValue = 2;
  int64_t kvxKeyboardType = 0;
  bool bShowLabelUnit = false;

 private:
  std::shared_ptr<kvxUIButton> makeButton(const std::string& property, const std::string& tagcode,
                                          const std::string& image, std::shared_ptr<ui::Label>& label,
                                          const cg::Color& labelColour);
  void layout();
  std::weak_ptr<ns::Object> delegate_;
  std::optional<std::string> kvxtagcode_;
};
