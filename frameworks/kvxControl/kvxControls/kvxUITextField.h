#pragma once
// The single-line text input of forms, configured from a property string. It reports
// focus, every change and the maximum length to its delegate, and enforces the maximum
// length and (on a tablet) the number of decimal places.
// Main thread only, like every view.
//
//   auto price = kvxUITextField::initWithProperty(
//       "tag=2001|keyboardtype=number|placeholder=委托价格|maxlen=9|type=noabc&isnumber|textalignment=center|");
//   price->setKvxdelegate(form);  // held weakly: told of focus, every change and the length
//   form->addSubview(price);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/NotificationCenter.h"
#include "kvxUIBaseViewDelegate.h"
#include "ui/TextInput.h"

// Keyboard-type bits, shared with the custom keyboard.
enum kvxKeyboardTypeBits : int32_t {
  kvxKeyboardIsNumber = 1,
  kvxKeyboardNoAbc = 2,
  kvxKeyboardNoDot = 4,
  kvxKeyboardIsSys = 8,
  kvxKeyboardStockNum = 16,
};

class kvxUITextField : public ui::TextField, public kvxUIBaseViewDelegate {
 public:
  kvxUITextField();
  ~kvxUITextField() override;
  std::string className() const override { return "kvxUITextField"; }
  static std::shared_ptr<kvxUITextField> initWithProperty(std::string_view property);

  void setProperty(std::string_view property) override;
  void setKvxdelegate(std::weak_ptr<ns::Object> d);
  std::shared_ptr<ns::Object> kvxdelegate() const { return delegate_.lock(); }

  std::string getkvxUIBaseViewValue() override { return text(); }
  void setkvxUIBaseViewValue(const std::string& value) override { setText(value); }
  std::optional<std::string> kvxtagcode() const override { return tag_; }
  void setKvxtagcode(std::optional<std::string> tag) override { tag_ = std::move(tag); }
  std::optional<bool> onCheckdata() override;
  std::optional<std::string> placeholder() const override { return ui::TextField::placeholder(); }

  // Selects the platform keyboard, or on a phone the framework's custom keyboard for
  // numeric entry unless the system keyboard was asked for.
  void setKeyboardType(ui::KeyboardType type);
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // The decimal-places rule: false when a number has more decimals than allowed.
  bool CheckValid(const std::string& text) const;
  void textFieldDidChange(const ns::Notification& n);
  void OnClearText();
  // The clear button shows only while editing a text, 3 points from the right edge.
  void layoutSubviews() override;

  bool kvxcheckdate = false;
  bool kvxsendaction = false;
  bool kvxalignment = false;
  bool kvxBPlaceChange = false;
  bool kvxHasTips = false;
  int32_t kvxKeyboardType = 0;
  int64_t maxlen = 0;
  int64_t kvxdotvalue = 2;
  std::optional<cg::Color> clPlaceHolder;
  std::optional<cg::Color> clBackGroundColor;
  // Set while the custom keyboard stands in for the system one.
  bool usesCustomKeyboard() const { return customKeyboard_; }

 protected:
  void reportChange();
  std::weak_ptr<ns::Object> delegate_;

 private:
  std::optional<std::string> tag_;
  bool customKeyboard_ = false;
};

// A text field with its own focus colours, made directly by screens.
class KVXUITextField : public kvxUITextField {
 public:
  std::string className() const override { return "KVXUITextField"; }
  static std::shared_ptr<KVXUITextField> initWithProperty(std::string_view property);
  bool becomeFirstResponder() override;
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override;
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override;
  bool bNeedCheck = false;
  int64_t nNumberofRow = 0;
  std::shared_ptr<ns::Object> m_pDelegate;
};
